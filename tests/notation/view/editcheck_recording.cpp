// The edit checker's edits while recording: Record, one to three measure or
// meter commands, Stop, and the piece held to the same commands run one by
// one without recording (editcheck_fixture.h).
#include "tests/notation/view/editcheck_fixture.h"

#include "model/meter.h"
#include "model/metercommands.h"
#include "sequencer/enginestates.h"

#include <random>

namespace edit_check {

namespace {

// The transport's state, as the document hands it to its views.
void Transport(MCOpusDoc* document, unsigned code) {
    SCBase state(code);
    document->UpdateAllViews(nullptr, code, &state);
}

// The played notes of a piece, sorted.
std::vector<Sounding> PlayedIn(ECPerformance* piece) {
    std::vector<Sounding> notes;
    std::set<ECBase*> seen;
    for (ECBase* found : doc_support::FindEvents(piece->GetConductor(), ET_NOTE)) {
        auto* note = static_cast<ECNote*>(found);
        if (seen.insert(note).second && GetPlayedKey(note) > 0)
            notes.push_back({GetPlayedKey(note), Ticks(note->GetTime()), Ticks(note->GetDuration()), 0});
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

}  // namespace

std::string EditCheck::RunCommand(const MeasureCommand& command, MCOpusDoc* on) {
    switch (command.kind) {
    case MeasureCommand::REMOVE:
        RemoveMeasure(command.bar, command.count, on);
        return "remove " + std::to_string(command.count) + " measure(s) from bar " + std::to_string(command.bar);
    case MeasureCommand::ADD:
        ToolView::AddMeasures(command.count, CAddMeasuresDlg::POSITION_BEFORE, command.bar, on);
        return "add " + std::to_string(command.count) + " measure(s) before bar " + std::to_string(command.bar);
    case MeasureCommand::METER: {
        // As the meter tool places one: on the bar line, in the conductor's
        // voice and track.
        ECPerformance* piece = on->GetBaseEvent();
        ECMeasure* bar = piece->GetConductor()->GetMeasure(TRACK_CONDUCTOR, command.bar);
        if (!bar || !bar->GetTime())
            return "no bar " + std::to_string(command.bar) + " for a meter";
        auto* meter = new ECMeter(static_cast<unsigned char>(command.numerator),
                                  static_cast<unsigned char>(command.denominator), 2);
        meter->SetTime(bar->GetTime());
        *meter->GetVoiceTrack() = MCVoiceTrack(0, 0);
        auto add = std::make_unique<CCAddMeter>();
        add->AddMeter(meter);
        add.release()->Apply(piece);
        Settle();
        return std::to_string(command.numerator) + "/" + std::to_string(command.denominator) + " at bar " +
               std::to_string(command.bar);
    }
    }
    return "?";
}

std::vector<Sounding> EditCheck::RemoveMeasuresAfterMeters(const Piece& piece, const std::vector<MeterAt>& meters,
                                                           int from, int count) {
    if (!Open(piece))
        return {};
    for (const MeterAt& at : meters) {
        MeasureCommand meter;
        meter.kind = MeasureCommand::METER;
        meter.bar = at.bar;
        meter.numerator = at.numerator;
        meter.denominator = at.denominator;
        RunCommand(meter, document);
        Redraw();
    }
    Aim placed;
    placed.skipped = true;
    CheckAfter(Take(), placed);
    const Snapshot before = Take();
    Aim aim;
    RemoveMeasuresFrom(from, count, aim);
    Redraw();
    CheckAfter(before, aim);
    return PlayedIn(performance);
}

std::string EditCheck::RecordEdits(const Edit& edit, Aim& aim) {
    if (Conductor()->GetMaxMeasureNumber() < 3) {
        aim.skipped = true;
        return "skip record edits: the piece keeps two bars";
    }
    // The piece as it stands, for the run one by one.
    if (!renotation_check::ReadBack(*document, *unrecorded)) {
        aim.skipped = true;
        return "skip record edits: the piece did not read back";
    }
    // The one-by-one run below is judged, not this edit's kept notes: the
    // checks after it see what a fresh notation of the recorded piece shows.
    aim.skipped = true;
    std::minstd_rand numbers(edit.pick | 1u);
    const int commands = 1 + static_cast<int>(numbers() % 3);
    std::vector<MeasureCommand> made;
    std::string text = "record;";
    Transport(document, STATE_PERFORM_RECORD);
    Settle();
    for (int i = 0; i < commands; ++i) {
        const int bars = Conductor()->GetMaxMeasureNumber();
        MeasureCommand command;
        command.kind = static_cast<MeasureCommand::Kind>(numbers() % 3);
        if (command.kind == MeasureCommand::REMOVE && bars < 3)
            command.kind = MeasureCommand::ADD;
        command.bar = 1 + static_cast<int>(numbers() % static_cast<unsigned>(bars));
        command.count = command.kind == MeasureCommand::ADD ? 1 + static_cast<int>(numbers() % 2) : 1;
        static constexpr std::pair<int, int> kMeters[] = {{3, 4}, {6, 8}, {4, 4}, {2, 4}};
        const auto [numerator, denominator] = kMeters[numbers() % std::size(kMeters)];
        command.numerator = numerator;
        command.denominator = denominator;
        text += " " + RunCommand(command, document) + ";";
        made.push_back(command);
        Redraw();
    }
    Transport(document, STATE_PERFORM_STOP);
    Settle();
    text += " stop";
    const std::vector<Sounding> recorded = PlayedIn(performance);
    const int recordedBars = Conductor()->GetMaxMeasureNumber();
    // The same commands one by one, not recording, on the piece as it stood.
    std::vector<Sounding> oneByOne;
    int bars = 0;
    CClientDC dc(view);
    view->OnPrepareDC(&dc);
    renotation_check::NotateAfresh(*unrecorded, &dc, [&](CCantrel&, ECPerformance& piece) {
        for (const MeasureCommand& command : made)
            RunCommand(command, unrecorded.get());
        oneByOne = PlayedIn(&piece);
        bars = piece.GetConductor()->GetMaxMeasureNumber();
    });
    EXPECT_EQ(recordedBars, bars) << "bars after " << text << ", and after the same commands one by one";
    std::vector<Sounding> left = recorded;
    std::string lost, added;
    for (const Sounding& note : oneByOne)
        if (!Holds(left, note))
            lost += " " + Show(note);
    for (const Sounding& note : left)
        added += " " + Show(note);
    EXPECT_TRUE(lost.empty() && added.empty())
        << "after " << text << " the piece plays otherwise than after the same commands run one by one, not "
        << "recording: missing (key/start/length)" << (lost.empty() ? " none" : lost) << "; played besides"
        << (added.empty() ? " none" : added);
    return text;
}

}  // namespace edit_check
