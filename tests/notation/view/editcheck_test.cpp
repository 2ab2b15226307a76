// The edit checker: seeded sequences of the edits a user makes in a score
// window, made through the window's own mouse and key messages, the symbol
// palette and the real commands, on generated pieces (editgen.h) that hold
// chords with arpeggios and trills, chords that strike one key twice, notes
// tied over bar lines, slurs over bar lines, a pedal mark and a hairpin, a
// tempo change and a fermata, one in three on a grand staff; one seed in
// three plays its piece as a person does, a few ticks off the beat and held
// a little shorter or longer than written (editgen.h). The edits:
// notes and groups dragged, pressed at any point of a head where the view's
// own hit test takes that note, by any travel that lands within a staff's
// reach (none at all with the pointer drifting a few pixels and back, or a
// staff step with no travel in time), or onto another note's start (a
// longer one where there is one), into the middle of a held note, or onto
// the last beats of the piece; a note or a chord copied and pasted onto
// another note or chord, longer or shorter, or at the last beats; Delete
// and Ctrl+Up/Down on notes and on a chord's notes; a half, quarter or
// eighth placed with the note tool into a chord; rests placed from the
// palette; the palette's Triplet clicked on a note or a rest, its Dot on a
// note; a forte or a lyric placed from the palette between the staves of
// the grand staff (under a lone staff); Delete on rests, fermatas and tempo
// marks; a tempo mark placed from the palette; Remove Measures over one or
// two bars, now and then a run that ends in the bar where a slur starts.
//
// After each edit:
//   (a) the page is what a fresh notation of the piece, saved and read
//       back, shows (the renotation checker's comparison, renotation.h),
//       and a mark placed from the palette is drawn, from its notes and
//       staff (markplaces.h), where the fresh notation draws it;
//   (b) every note, span and tempo mark the edit did not aim at keeps its
//       sounding time and length, moved by removed measures; what a run
//       takes is what the page shows in it, a note judged by where the
//       page shows it, not where it is struck (a note shown over the run's
//       start ends there, keeping its part past the run when shown tied
//       past it, as does one shown from inside the run; one shown after
//       the run keeps its end where its start cannot go before the piece's;
//       one that starts in a run ending the piece goes whole; see
//       RemovalLeaves), a note shown wholly inside the run leaves nothing
//       behind, and a slur over such notes keeps
//       those of them left when two or more are, and a chord's
//       trill stays while a note stands at its time, its arpeggio while
//       one voice strikes two notes of one length there (a note alone
//       holds no arpeggio);
//   (c) a drag with no travel changes nothing, in the sound or on the
//       page, and one with no travel in time keeps the dragged notes'
//       times, a note moved so in pitch only staying in the chord the page
//       shows it in;
//   (d) every voice of every bar adds up to its meter;
//   (e) the tempo map of the open piece is that of the piece read back and
//       of its exported MIDI file read in;
//   (f) the page shows no less than sounds: no note the edit did not aim at
//       is shown (from its head's notated start to the notated end of the
//       last note tied to it) shorter than before the edit (a note cut by
//       a removed run aside, and one cut where its own key is struck again
//       shown as it plays), and every note the edit placed, moved or
//       lengthened is shown as long as it sounds read back through the
//       view's gate (on the notation's grid), less at most a played-short
//       overlap of the resolution;
//   (g) after a removed run, the exported MIDI file's notes are those the
//       piece plays.
// Played notes are judged against what a fresh notation of the same
// played notes shows, as a loaded file shows them: notes struck together
// with other lengths shown at the shorter, a chord whose notes are struck
// either side of a rounding point shown as two.
// A failing seed prints its piece and the edits up to the failure.
//
// The kinds of edit are switched on and off in the generator's table
// (editgen.cpp), the check of a chord's marks here (kCheckChordMarks); a
// switched-off kind or check can be turned on for a run by naming it in
// STAFFWRIGHT_EDITCHECK_ENABLE, or every one with
//     STAFFWRIGHT_EDITCHECK_ENABLE=all
// (the sequences then differ from the suite's: the kinds drawn from are
// others). Every kind is on.
//
// A seed's piece is on the grid, or played as a person plays it (editgen.h):
// one seed in three (those a multiple of three), every seed of a run with
//     STAFFWRIGHT_EDITCHECK_PLAYED=1
// and none with STAFFWRIGHT_EDITCHECK_PLAYED=0.
//
// To follow one seed step by step, with the dumps:
//     STAFFWRIGHT_EDITCHECK_SEED=17 ./bin/notation_tests --gtest_filter='EditCheck.*'
// and to run other seeds than the first 300 (in the first of the seeded
// tests; the others are then skipped):
//     STAFFWRIGHT_EDITCHECK_SEEDS=301-3000 ./bin/notation_tests --gtest_filter='EditCheck.*'
#include "app/removemeasuresdlg.h"
#include "interface/document/midiread.h"
#include "interface/document/midiwrite.h"
#include "interface/glyphbox/glyphbox.h"
#include "model/basiccommands.h"
#include "model/conductorstaff.h"
#include "model/markings.h"
#include "model/modifiers.h"
#include "model/staff.h"
#include "model/tempo.h"
#include "model/textmarks.h"
#include "model/voicetrackactions.h"
#include "notation/autonote/notekey.h"
#include "notation/display/notatelinks.h"
#include "notation/display/tiechains.h"
#include "notation/display/tuplet.h"
#include "notation/tools/lyriccursor.h"
#include "notation/tools/lyricedit.h"
#include "notation/tools/musiccursor.h"
#include "notation/view/viewids.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/dump.h"
#include "tests/notation/support/durationgate.h"
#include "tests/notation/support/editgen.h"
#include "tests/notation/support/markplaces.h"
#include "tests/notation/support/renotation.h"
#include "tests/notation/support/voicecheck.h"
#include "tests/notation/tools/insertview_support.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/support/seed_range.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr UINT IDR_EDITCHECK_MAIN = 29931;
constexpr UINT IDR_EDITCHECK_DOC = 29932;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_EDITCHECK_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&Edit", {
    {MF_STRING, ID_EDIT_CUT, "Cu&t"},
    {MF_STRING, ID_EDIT_COPY, "&Copy"},
    {MF_STRING, ID_EDIT_PASTE, "&Paste"},
}}}};
MENU_RESOURCE(IDR_EDITCHECK_DOC, kDocMenu);

using edit_check::Edit;
using edit_check::EditKind;
using edit_check::TICKS;

constexpr int EDITS_PER_SEQUENCE = 6;
// The seeds the suite runs, 1 to SUITE_SEEDS, by tests of SEEDS_PER_TEST.
constexpr uint32_t SUITE_SEEDS = 300;
constexpr uint32_t SEEDS_PER_TEST = 10;
// Whether (b) asks a chord's arpeggio or trill to stay while a note stands
// at its time (an arpeggio while two notes of one length do).
constexpr bool kCheckChordMarks = true;
constexpr int kGate = 66;   // percent of a note's value a note placed with the tool plays
constexpr unsigned char kCrescendo = 14;
// The palette's buttons.
constexpr UINT kRestButtons[] = {31936, 31937, 31938};   // half, quarter, eighth
constexpr UINT kTempoButton = 31998;
constexpr UINT kNoteButtons[] = {IDC_SYMBOL_HALF_NOTE, IDC_SYMBOL_QUARTER_NOTE, 31933};   // half, quarter, eighth
constexpr UINT kDotButton = 31942;
constexpr UINT kForteButton = 31994;
constexpr UINT kLyricButton = 32000;
constexpr int kResolution = 64;   // the notation's finest division, in ticks
constexpr int kLowestTreble = 60;   // a grand staff's treble takes C4 and up
// How far, in view units, a placed mark may stand from where a fresh
// notation draws it: the rounding of a text's centring, far less than a
// pixel.
constexpr int kPlaceSlack = 2;

MCTime Time(int ticks) {
    return MCTime(static_cast<float>(ticks) / TICKS);
}
int Ticks(const MCTime* time) {
    return time ? time->GetTicks(TICKS) : 0;
}

// A note as it sounds, or a mark as it stands: kind (a key, or an element
// type), start and length in ticks, and a value (a tempo mark's tempo type
// and quarters a minute).
struct Sounding {
    int kind = 0;
    int start = 0;
    int length = 0;
    int value = 0;
    auto operator<=>(const Sounding&) const = default;
};

std::string Show(const Sounding& s) {
    std::ostringstream text;
    text << s.kind << "/" << s.start << "/" << s.length;
    if (s.value)
        text << " (" << s.value << ")";
    return text.str();
}

// A tempo mark's type and tempo as one number (type * 1000 + quarters a
// minute); a pause sign by its type alone, for it sets no tempo.
int TempoValue(ECTempo* tempo) {
    const int type = tempo->GetTempoType() * 1000;
    return tempo->IsPause() ? type : type + static_cast<int>(std::lround(tempo->GetTempo(1.0f)));
}

// A played note and where the page shows it: from its notated start to the
// notated end of the last note tied to it, ticks.
struct Placed {
    Sounding sound;
    int from = 0;
    int to = 0;
    auto operator<=>(const Placed&) const = default;
};

// What the checks compare before and after an edit.
struct Snapshot {
    std::vector<Sounding> notes;        // played notes by key
    std::vector<Sounding> shown;        // the same, each with the length the page shows as its value
    std::vector<Placed> placed;         // the same, each with where the page shows it
    std::vector<std::vector<Sounding>> slurs;   // each slur's notes
    std::vector<Sounding> chordMarks;   // arpeggios and trills by type, where the page shows their chords
    std::vector<Sounding> spans;        // the pedal and the hairpin by type
    std::vector<Sounding> tempi;        // tempo marks and fermatas
    std::set<int> chords;               // where a voice strikes two notes of one length, or the page shows a chord
    std::vector<std::vector<Sounding>> pageChords;   // the played notes of each chord the page shows, sorted
    int bars = 0;
    std::string page;                   // the notation dump
};

// What an edit aimed at, and what it promised of it.
struct Aim {
    std::vector<Sounding> notes;        // the notes it aimed at, as they stood
    std::vector<Sounding> marks;        // chord marks or tempi it aimed at (chord marks moved with their chord)
    bool skipped = false;
    bool placesTempo = false;           // a tempo mark placed: tempi that are no pause may go
    bool noTravel = false;              // (c): nothing changes
    bool noTravelInTime = false;        // (c): the dragged notes keep their starts and lengths
    int transposedBy = 0;               // Ctrl+Up/Down: the aimed notes keep their times, their keys move so
    int removedFrom = -1, removedTo = -1;   // ticks of a removed run
    bool removedToTheEnd = false;           // the run ends the piece: no bar after it takes what is held past it
    std::vector<Sounding> shownAsPlayed;    // notes the page must still show as they sound
    std::vector<Sounding> chordMates;       // (c): the notes the page shows in one chord with notes dragged in pitch only
    int placedMark = 0;                     // the type of a mark placed from the palette (ET_DYNAMIC, ET_LYRIC)
    int placedAt = -1;                      // its time in ticks
};

class EditCheck : public tool_test::InsertView {
protected:
    EditCheck() : InsertView(IDR_EDITCHECK_MAIN, IDR_EDITCHECK_DOC) {}

    void SetUp() override {
        InsertView::SetUp();
        gate = std::make_unique<notation_test::DurationGate>(kGate);
        copy = MakeDocument();
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->clear();
    }
    void TearDown() override {
        copy.reset();
        InsertView::TearDown();
        gate.reset();
    }

    // The seed's piece played or on the grid as editgen.h's PlaysSeed
    // says, or on the grid or played whatever it says (a sequence kept for
    // a fault found so).
    enum class Timing { AS_THE_SEED_SAYS, ON_THE_GRID, PLAYED };
    bool RunSequence(uint32_t seed, bool verbose, Timing timing);
    // The seeds from first to last, or those the environment names (see
    // the top).
    void RunSeeds(uint32_t first, uint32_t last, Timing timing = Timing::AS_THE_SEED_SAYS);

private:
    static int FailuresSoFar() {
        return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    }

    // ---- the piece ----------------------------------------------------------------------------
    bool Open(const edit_check::Piece& piece);
    void CloseLast();
    void AddUnder(ECBase* mark, ECBase* parent, int start);
    ECBase* Staff() { return Measure(1)->GetAncestor(ET_STAFF, -1); }
    ECBase* ConductorStaff() { return Conductor()->GetDescendant(ET_CONDUCTORSTAFF, -1); }
    int BarTicks() {
        ECMeter* meter = Conductor()->GetMeterAtTime(MCTime(0.0f));
        return meter ? meter->GetTicksPerMeasure(TICKS) : 4 * TICKS;
    }

    // ---- what stands --------------------------------------------------------------------------
    std::vector<ECNote*> PlayedNotes();
    Snapshot Take();
    // The notes struck with `note` with its length, and those the page
    // shows in one chord with it (played notes of a chord are struck a few
    // ticks apart and held a little longer or shorter): its chord, itself
    // included.
    std::vector<ECNote*> ChordOf(ECNote* note);
    std::string Describe(ECNote* note) {
        return std::to_string(GetPlayedKey(note)) + "/" + std::to_string(Ticks(note->GetTime())) + "/" +
               std::to_string(Ticks(note->GetDuration()));
    }
    // Whether the page shows the note as it sounds: from its head to the
    // end of the last note tied to it, its played start and a length from
    // its played one to that length read back through the view's gate. The
    // page writes a played note at the length that, gated, plays as long;
    // where a voice cuts a note at the next one it is shown as played, but
    // a note with room before it (tied into measures an edit appended at the
    // end) is written at its full read-back length, as a fresh notation
    // writes it.
    static bool ShownAsPlayed(ECNote* note) {
        CTie chain;
        MCTime start, end;
        chain.GetTieRange(note, start, end);
        const int played = Ticks(note->GetDuration());
        const MCTime heard = ECNote::ScaleDuration(note->GetDuration(), 1);
        const int readBack = Ticks(&heard);
        const int shown = Ticks(&end) - Ticks(&start);
        return Ticks(&start) == Ticks(note->GetTime()) && shown >= played && shown <= std::max(played, readBack);
    }
    // Where the page shows a note, a rest or a chord: its measure's time
    // plus its notated start there (a note struck a little before a bar
    // line is shown in the bar after it), ticks; its own time where it is
    // not notated.
    static int NotatedStart(ECBase* element) {
        DCBase* display = GetNotateData(element);
        ECBase* measure = element->GetAncestor(ET_MEASURE, -1);
        const int start = NotateTickStart(display, DCctTuplet::TICKS_NORMAL);
        if (!measure || !measure->GetTime() || start < 0)
            return Ticks(element->GetTime());
        return Ticks(measure->GetTime()) + start;
    }
    // Where the page shows the note: from its head's notated start to the
    // notated end of the last note tied to it, ticks.
    static std::pair<int, int> ShownSpan(ECNote* note) {
        CTie chain;
        ECNote* head = chain.GetHeadOfTie(note);
        ECNote* tail = chain.GetTailOfTie(note);
        if (!head || !tail)
            return {Ticks(note->GetTime()), Ticks(note->GetTime())};
        const int length = NotateTickDuration(GetNotateData(tail), 1);
        return {NotatedStart(head), NotatedStart(tail) + std::max(0, length)};
    }
    // The length the note reads back with through the view's gate, on the
    // notation's grid (the nearest division of the resolution, one at least).
    static int ReadLength(const Sounding& note) {
        const MCTime played = Time(note.length);
        const int read = ECNote::ScaleDuration(&played, 1).GetTicks(TICKS);
        return std::max(kResolution, (read + kResolution / 2) / kResolution * kResolution);
    }
    // A chord's mark's time: its own, else its chord's.
    static const MCTime* OwnTime(ECBase* mark) {
        if (mark->GetTime() && *mark->GetTime() != MCTime::TimeNull())
            return mark->GetTime();
        MCEventList* parents = mark->GetParents();
        return parents && !parents->IsEmpty() ? parents->GetHead()->GetTime() : nullptr;
    }
    static Sounding SoundOf(ECNote* note) {
        return {GetPlayedKey(note), Ticks(note->GetTime()), Ticks(note->GetDuration()), 0};
    }

    // ---- the edits, through the window --------------------------------------------------------
    std::string Apply(const Edit& edit, Aim& aim);
    std::string Drag(const Edit& edit, Aim& aim);
    std::string Paste(const Edit& edit, Aim& aim);
    std::string DeleteNote(const Edit& edit, Aim& aim);
    std::string Transpose(const Edit& edit, Aim& aim);
    std::string AddToChord(const Edit& edit, Aim& aim);
    std::string PlaceRest(const Edit& edit, Aim& aim);
    std::string DeleteRest(const Edit& edit, Aim& aim);
    std::string DeleteTempo(const Edit& edit, Aim& aim);
    std::string PlaceTempo(const Edit& edit, Aim& aim);
    std::string RemoveMeasures(const Edit& edit, Aim& aim);
    std::string Tuplet(const Edit& edit, Aim& aim);
    std::string Dot(const Edit& edit, Aim& aim);
    std::string PlaceMark(const Edit& edit, Aim& aim);
    // Where a drag onto another note, into its middle or onto the last
    // beats takes the pressed note's head; false when nowhere.
    bool OntoTarget(const Edit& edit, ECNote* pressed, CPoint& target, std::string& where);
    // The last two beats' starts.
    int LastBeat(bool veryLast) {
        const int end = Conductor()->GetMaxMeasureNumber() * BarTicks();
        return end - TICKS * (veryLast ? 1 : 2);
    }
    // A point between the staves of a grand staff at a tick of a bar (under
    // the staff when it is one), device pixels.
    CPoint BetweenStaves(int bar, int tick);

    void Select(const std::vector<ECBase*>& elements) {
        MCEventList list;
        for (ECBase* element : elements)
            list.AddTail(element);
        (new SCSelection(STATE_SELECTION_REPLACE, &list))->Apply(performance);
        Settle();
    }
    // Whether the note tool finds a staff measure to place in at the device point.
    bool InReach(CPoint point) {
        std::unique_ptr<CMusicCursor> tool(view->CreateMusicCursor(STATE_MODE_INSERT, ET_NOTE));
        if (!tool)
            return false;
        tool->Update(point, 0);
        return tool->GetParent() != nullptr;
    }
    // A click that starts no drag of what it lands on.
    void PlainClick(CPoint point) {
        CDragScript drag;
        drag.Detect(false);
        Click(point);
        Settle();
    }
    void BackToSelect() {
        SCMode::s_nMode = STATE_MODE_SELECT;
        SCMode select(STATE_MODE_SELECT);
        document->UpdateAllViews(nullptr, STATE_MODE_SELECT, &select);
        Settle();
    }
    void Redraw() {
        Settle();
        view->UpdateWindow();
    }
    // The view scrolled, as a person would, until the element stands well
    // inside the window: the lower staff of a grand staff's last system
    // can stand below it, and a press there reaches nothing. Answers how
    // far it scrolled (view units), to scroll back once the edit is done,
    // so that the edits after it aim at the page as they would have.
    CSize ScrollToShow(ECBase* element) {
        const CRect area = view->GetViewArea();
        CRect inner = area;
        inner.DeflateRect(area.Width() / 8, area.Height() / 8);
        const CPoint head = HeadPoint(element);
        if (inner.PtInRect(head))
            return CSize(0, 0);
        const CSize scrolled = view->ScrollBy(ToView(head) - ToView(area.CenterPoint()), TRUE);
        Redraw();
        return scrolled;
    }
    void ScrollBack(CSize scrolled) {
        if (scrolled == CSize(0, 0))
            return;
        view->ScrollBy(-scrolled, TRUE);
        Redraw();
    }
    // The bar (1 on) and the tick in it of a time in ticks.
    std::pair<int, int> BarAndTick(int ticks) { return {ticks / BarTicks() + 1, ticks % BarTicks()}; }
    // Whether the page draws bar `bar`: a note played past the piece's end
    // can stand in a bar made after the last one the page lays out, and
    // there is no place on the page to aim at in it.
    bool OnPage(int bar) {
        ECMeasure* measure = bar >= 1 ? Measure(bar) : nullptr;
        return Column(bar) && measure && measure->GetData(DK_NOTATION, 0);
    }

    // ---- the checks ---------------------------------------------------------------------------
    void CheckAfter(const Snapshot& before, const Aim& aim);
    void CheckKept(const Snapshot& before, const Snapshot& after, const Aim& aim);
    void CheckShown(const Snapshot& before, const Snapshot& after, const Aim& aim);
    // (e), and after a removed run (g): the exported file's notes are those
    // that sound (`notes`, when given).
    void CheckTempoMap(int bars, const std::vector<Sounding>* notes);
    std::vector<float> TempoMap(ECConductor* conductor, int bars);

    std::unique_ptr<notation_test::DurationGate> gate;
    std::unique_ptr<MCOpusDoc> copy;   // what the piece is read back into
    bool playedTiming = false;         // the sequence's piece is played, not on the grid
    tool_test::PaletteBeside palette;
};

// ---- the piece ------------------------------------------------------------------------------------

void EditCheck::CloseLast() {
    if (!document)
        return;
    performance->RemoveStateHandler(&tool_test::StateLog::Record, &log);
    document->SetModifiedFlag(FALSE);
    document->OnCloseDocument();
    Settle();
    document = nullptr;
    performance = nullptr;
    view = nullptr;
}

void EditCheck::AddUnder(ECBase* mark, ECBase* parent, int start) {
    const MCTime time = Time(start);
    mark->SetTime(&time);
    const MCVoiceTrack* word = parent->GetVoiceTrack();
    ACSetVoiceTrack place(word ? word->GetTrack() : TRACK_NONE, 0);
    place.Apply(mark);
    (new CCAdd(mark, parent))->Apply(performance);
    Settle();
}

bool EditCheck::Open(const edit_check::Piece& piece) {
    CloseLast();
    smf_support::Track conductor;
    conductor.TimeSignature(0, piece.meter.numerator, piece.meter.power);
    int at = 0;
    for (const edit_check::TempoChange& tempo : piece.tempi) {
        conductor.Tempo(static_cast<uint32_t>(tempo.start - at), static_cast<uint32_t>(60000000 / tempo.quartersPerMinute));
        at = tempo.start;
    }
    conductor.End();
    smf_support::File file(1, TICKS);
    file.Add(conductor);
    file.Add(notation_test::MelodyTrack(piece.notes, 0));
    // A grand staff is made so before the window notates the piece, as a
    // file holding one opens.
    bool grand = !piece.grandStaff;
    const auto makeGrand = [&](MCOpusDoc* read) {
        static constexpr unsigned char kGrandStaff = 1;
        ECPerformance* base = piece.grandStaff ? read->GetBaseEvent() : nullptr;
        ECBase* staff = base ? base->GetConductor()->GetDescendant(ET_STAFF, -1) : nullptr;
        if (auto* made = dynamic_cast<ECStaff*>(staff)) {
            made->SetStaffType(kGrandStaff);
            grand = true;
        }
    };
    if (!OpenPiece(STATE_MODE_SELECT, file.GetBytes(), makeGrand) || !grand)
        return false;
    for (const edit_check::PieceMark& mark : piece.marks) {
        switch (mark.kind) {
        case edit_check::PieceMark::ARPEGGIO:
        case edit_check::PieceMark::TRILL:
            // On the chord the page shows there (played, it is struck a
            // few ticks off).
            for (ECBase* chord : doc_support::FindEvents(Staff(), ET_CHORD))
                if (NotatedStart(chord) == mark.start) {
                    ECBase* modifier = mark.kind == edit_check::PieceMark::ARPEGGIO ? static_cast<ECBase*>(new ECArpeggio)
                                                                                      : new ECTrill(0);
                    modifier->SetTime(chord->GetTime());
                    modifier->SetVoiceTrack(chord->GetVoiceTrack());
                    (new CCAddNoteModifier(modifier, chord))->Apply(performance);
                    Settle();
                    break;
                }
            break;
        case edit_check::PieceMark::PEDAL: AddUnder(new ECPedal(0, Time(mark.length)), Staff(), mark.start); break;
        case edit_check::PieceMark::HAIRPIN:
            AddUnder(new ECDynamic(kCrescendo, Time(mark.length)), Staff(), mark.start);
            break;
        case edit_check::PieceMark::FERMATA:
            AddUnder(new ECTempo(ECTempo::TEMPO_FERMATA, MCTime()), ConductorStaff(), mark.start);
            break;
        case edit_check::PieceMark::SLUR: {
            // The lowest treble note of each time the page shows, by the
            // view's Slur Notes.
            std::vector<ECNote*> treble;
            for (ECNote* note : PlayedNotes())
                if (GetPlayedKey(note) >= kLowestTreble)
                    treble.push_back(note);
            std::stable_sort(treble.begin(), treble.end(), [](ECNote* a, ECNote* b) {
                return std::make_pair(NotatedStart(a), GetPlayedKey(a)) < std::make_pair(NotatedStart(b), GetPlayedKey(b));
            });
            std::vector<ECNote*> slurred;
            for (ECNote* note : treble) {
                const int start = NotatedStart(note);
                if (start >= mark.start && start < mark.start + mark.length &&
                    (slurred.empty() || NotatedStart(slurred.back()) != start))
                    slurred.push_back(note);
            }
            if (slurred.size() > 1)
                SlurNotes(slurred);
            break;
        }
        }
    }
    Redraw();
    document->SetModifiedFlag(FALSE);
    return true;
}

// ---- what stands ----------------------------------------------------------------------------------

std::vector<ECNote*> EditCheck::PlayedNotes() {
    std::vector<ECNote*> notes;
    for (ECBase* found : doc_support::FindEvents(Staff(), ET_NOTE)) {
        auto* note = static_cast<ECNote*>(found);
        if (GetPlayedKey(note) > 0 && std::find(notes.begin(), notes.end(), note) == notes.end())
            notes.push_back(note);
    }
    std::stable_sort(notes.begin(), notes.end(), [](ECNote* a, ECNote* b) {
        return std::make_pair(Ticks(a->GetTime()), GetPlayedKey(a)) < std::make_pair(Ticks(b->GetTime()), GetPlayedKey(b));
    });
    return notes;
}

std::vector<ECNote*> EditCheck::ChordOf(ECNote* note) {
    std::vector<ECNote*> chord;
    ECBase* shown = notation_dump::ParentOfType(note, ET_CHORD);
    for (ECNote* other : PlayedNotes())
        if ((Ticks(other->GetTime()) == Ticks(note->GetTime()) &&
             Ticks(other->GetDuration()) == Ticks(note->GetDuration())) ||
            (shown && notation_dump::ParentOfType(other, ET_CHORD) == shown))
            chord.push_back(other);
    return chord;
}

Snapshot EditCheck::Take() {
    Snapshot shot;
    std::set<std::tuple<int, int, int, int>> struck;   // staff, voice, start, length
    std::set<ECBase*> pageChords;
    for (ECNote* note : PlayedNotes()) {
        shot.notes.push_back(SoundOf(note));
        Sounding shown = SoundOf(note);
        const auto [from, to] = ShownSpan(note);
        shown.value = to - from;
        shot.shown.push_back(shown);
        shot.placed.push_back({SoundOf(note), from, to});
        // A chord the page shows: played notes struck a few ticks apart.
        if (ECBase* chord = notation_dump::ParentOfType(note, ET_CHORD)) {
            MCEventList* members = chord->GetChildren();
            int played = 0;
            for (POSITION pos = members ? members->GetHeadPosition() : nullptr; pos;) {
                ECBase* member = members->GetNext(pos);
                played += member->GetClassType() == ET_NOTE && GetPlayedKey(static_cast<ECNote*>(member)) > 0;
            }
            if (played > 1)
                shot.chords.insert(NotatedStart(chord));
            if (played > 1 && pageChords.insert(chord).second) {
                std::vector<Sounding> sounds;
                for (POSITION pos = members->GetHeadPosition(); pos;) {
                    ECBase* member = members->GetNext(pos);
                    if (member->GetClassType() == ET_NOTE && GetPlayedKey(static_cast<ECNote*>(member)) > 0)
                        sounds.push_back(SoundOf(static_cast<ECNote*>(member)));
                }
                std::sort(sounds.begin(), sounds.end());
                shot.pageChords.push_back(sounds);
            }
        }
        const MCVoiceTrack* word = note->GetVoiceTrack();
        const auto at = std::make_tuple(word ? word->GetTrack() : 0, word ? word->GetVoice() : 0,
                                        Ticks(note->GetTime()), Ticks(note->GetDuration()));
        if (!struck.insert(at).second)
            shot.chords.insert(NotatedStart(note));
    }
    std::set<ECBase*> seen;
    for (ECBase* slur : doc_support::FindEvents(Staff(), ET_SLUR)) {
        if (!seen.insert(slur).second)
            continue;
        // Its members are notes and chords, a chord's notes its children.
        std::vector<Sounding> members;
        const auto add = [&members](ECBase* member) {
            if (member->GetClassType() == ET_NOTE && GetPlayedKey(static_cast<ECNote*>(member)) > 0)
                members.push_back(SoundOf(static_cast<ECNote*>(member)));
        };
        MCEventList* joined = slur->GetChildren();
        for (POSITION pos = joined ? joined->GetHeadPosition() : nullptr; pos;) {
            ECBase* member = joined->GetNext(pos);
            add(member);
            MCEventList* notes = member->GetClassType() == ET_CHORD ? member->GetChildren() : nullptr;
            for (POSITION at = notes ? notes->GetHeadPosition() : nullptr; at;)
                add(notes->GetNext(at));
        }
        std::sort(members.begin(), members.end());
        members.erase(std::unique(members.begin(), members.end()), members.end());
        shot.slurs.push_back(members);
    }
    for (int type : {ET_ARPEGGIO, ET_TRILL})
        for (ECBase* mark : doc_support::FindEvents(Staff(), type))
            if (seen.insert(mark).second) {
                // Where the page shows its chord: a played chord's time is
                // its first struck note's, which goes where that note goes.
                MCEventList* parents = mark->GetParents();
                ECBase* chord = parents && !parents->IsEmpty() ? parents->GetHead() : nullptr;
                shot.chordMarks.push_back({type, chord ? NotatedStart(chord) : Ticks(OwnTime(mark)), 0, 0});
            }
    for (int type : {ET_PEDAL, ET_DYNAMIC})
        for (ECBase* mark : doc_support::FindEvents(Staff(), type))
            if (seen.insert(mark).second)
                shot.spans.push_back({type, Ticks(mark->GetTime()), Ticks(mark->GetDuration()), 0});
    for (ECBase* found : doc_support::FindEvents(ConductorStaff(), ET_TEMPO)) {
        auto* tempo = static_cast<ECTempo*>(found);
        if (seen.insert(tempo).second)
            shot.tempi.push_back({ET_TEMPO, Ticks(tempo->GetTime()), Ticks(tempo->GetDuration()), TempoValue(tempo)});
    }
    for (auto* list : {&shot.notes, &shot.shown, &shot.chordMarks, &shot.spans, &shot.tempi})
        std::sort(list->begin(), list->end());
    std::sort(shot.placed.begin(), shot.placed.end());
    shot.bars = Conductor()->GetMaxMeasureNumber();
    shot.page = notation_dump::DumpPiece(Conductor());
    return shot;
}

// ---- the edits ------------------------------------------------------------------------------------

std::string EditCheck::Apply(const Edit& edit, Aim& aim) {
    std::string done;
    switch (edit.kind) {
    case EditKind::DRAG:
    case EditKind::DRAG_IN_PLACE:
    case EditKind::DRAG_A_STEP:
    case EditKind::DRAG_ONTO: done = Drag(edit, aim); break;
    case EditKind::PASTE:
    case EditKind::PASTE_AT_END: done = Paste(edit, aim); break;
    case EditKind::DELETE_NOTE: done = DeleteNote(edit, aim); break;
    case EditKind::TRANSPOSE: done = Transpose(edit, aim); break;
    case EditKind::ADD_TO_CHORD: done = AddToChord(edit, aim); break;
    case EditKind::PLACE_REST: done = PlaceRest(edit, aim); break;
    case EditKind::DELETE_REST: done = DeleteRest(edit, aim); break;
    case EditKind::DELETE_TEMPO: done = DeleteTempo(edit, aim); break;
    case EditKind::PLACE_TEMPO: done = PlaceTempo(edit, aim); break;
    case EditKind::REMOVE_MEASURES: done = RemoveMeasures(edit, aim); break;
    case EditKind::TUPLET: done = Tuplet(edit, aim); break;
    case EditKind::DOT: done = Dot(edit, aim); break;
    case EditKind::PLACE_MARK: done = PlaceMark(edit, aim); break;
    }
    Redraw();
    return done;
}

std::string EditCheck::Drag(const Edit& edit, Aim& aim) {
    const std::vector<ECNote*> notes = PlayedNotes();
    if (notes.empty()) {
        aim.skipped = true;
        return "skip drag: no notes";
    }
    ECNote* pressed = notes[edit.pick % notes.size()];
    std::vector<ECNote*> group = {pressed};
    if (edit.group) {
        group = ChordOf(pressed);
        if (group.size() == 1) {
            const auto next = std::find(notes.begin(), notes.end(), pressed) + 1;
            if (next != notes.end())
                group.push_back(*next);
        }
    }
    struct ScrolledBack {
        EditCheck& check;
        CSize by;
        ~ScrolledBack() { check.ScrollBack(by); }
    } back{*this, ScrollToShow(pressed)};
    // Only where a press takes the note itself: elsewhere on its head a
    // neighbour, a tie or a stem is what the press would drag.
    const std::vector<CPoint> points = PressPoints(pressed);
    if (points.empty()) {
        aim.skipped = true;
        return "skip drag: no point of " + Describe(pressed) + "'s head takes it";
    }
    const CPoint press = points[edit.press % points.size()];
    CSize travel(edit.travelX, edit.travelY);
    std::string onto;
    if (edit.kind == EditKind::DRAG_ONTO) {
        CPoint target;
        if (!OntoTarget(edit, pressed, target, onto)) {
            aim.skipped = true;
            return "skip drag onto: " + onto;
        }
        travel = target - HeadPoint(pressed);
    } else if (edit.kind == EditKind::DRAG_IN_PLACE) {
        travel = CSize(0, 0);
        aim.noTravel = true;
    } else if (edit.kind == EditKind::DRAG_A_STEP) {
        // A staff step: from G4's line to A4's space, at the note's place.
        const auto [bar, tick] = BarAndTick(Ticks(pressed->GetTime()));
        if (!OnPage(bar)) {
            aim.skipped = true;
            return "skip drag a step: " + Describe(pressed) + " sounds in bar " + std::to_string(bar) +
                   ", not on the page";
        }
        const int step = PitchPoint(bar, tick, 69).y - PitchPoint(bar, tick, 67).y;
        travel = CSize(0, edit.up ? step : -step);
        aim.noTravelInTime = true;
        // A note moved in pitch only stays in the chord the page shows it in.
        if (ECBase* chord = notation_dump::ParentOfType(pressed, ET_CHORD))
            for (ECNote* mate : PlayedNotes())
                if (notation_dump::ParentOfType(mate, ET_CHORD) == chord &&
                    std::find(group.begin(), group.end(), mate) == group.end())
                    aim.chordMates.push_back(SoundOf(mate));
    }
    // The tools place a drop from the staff measure under the pressed
    // note's moved place; one beyond every measure's reach (far below or
    // above the staff) places nothing.
    if (!InReach(HeadPoint(pressed) + travel)) {
        aim.skipped = true;
        return "skip drag: " + Describe(pressed) + " moved by (" + std::to_string(travel.cx) + "," +
               std::to_string(travel.cy) + ") is beyond the staff's reach";
    }
    std::ostringstream text;
    text << KindName(edit.kind) << " of";
    std::vector<ECBase*> selection;
    for (ECNote* note : group) {
        text << " " << Describe(note);
        aim.notes.push_back(SoundOf(note));
        selection.push_back(note);
    }
    if (group.size() == ChordOf(pressed).size() && group.size() > 1) {
        // The chord's marks go with it.
        ECBase* chord = notation_dump::ParentOfType(pressed, ET_CHORD);
        aim.marks.push_back({-1, NotatedStart(chord ? chord : pressed), 0, 0});
    }
    text << " pressed on " << Describe(pressed) << " at (" << press.x - HeadPoint(pressed).x << ","
         << press.y - HeadPoint(pressed).y << ") from its middle, travel (" << travel.cx << "," << travel.cy
         << "), drift " << edit.drift << onto;
    Select(selection);
    const CPoint target = press + travel;
    CDragScript drag;
    drag.Move(view, CPoint(press.x + edit.drift, press.y), MK_LBUTTON);
    drag.Move(view, CPoint(target.x + edit.drift, target.y), MK_LBUTTON);
    drag.Move(view, target, MK_LBUTTON);
    drag.Drop();
    Press(press);
    Release(press);
    Settle();
    return text.str();
}

bool EditCheck::OntoTarget(const Edit& edit, ECNote* pressed, CPoint& target, std::string& where) {
    const std::vector<ECNote*> notes = PlayedNotes();
    // Times where the page shows them: a note is aimed at where it is seen.
    const int from = NotatedStart(pressed);
    int at = -1;
    int key = GetPlayedKey(pressed);
    switch (edit.target % 4) {
    case 0:
    case 1: {
        // Onto the start of a note of another time, a longer one where there is one.
        std::vector<ECNote*> others, longer;
        for (ECNote* note : notes)
            if (NotatedStart(note) != from && (GetPlayedKey(note) >= kLowestTreble) == (key >= kLowestTreble)) {
                others.push_back(note);
                if (Ticks(note->GetDuration()) > Ticks(pressed->GetDuration()))
                    longer.push_back(note);
            }
        const std::vector<ECNote*>& among = longer.empty() ? others : longer;
        if (among.empty()) {
            where = "no note at another time";
            return false;
        }
        ECNote* onto = among[(edit.target / 4) % among.size()];
        at = NotatedStart(onto);
        key = GetPlayedKey(onto) + (edit.up ? 2 : -3);
        where = ", onto " + Describe(onto);
        break;
    }
    case 2: {
        // Into a note held past the next eighth, an eighth or more after its start.
        std::vector<std::pair<ECNote*, int>> inside;
        for (ECNote* note : notes)
            for (int into = TICKS / 2; into < Ticks(note->GetDuration()); into += TICKS / 2)
                if (NotatedStart(note) + into != from)
                    inside.emplace_back(note, into);
        if (inside.empty()) {
            where = "no note held past an eighth";
            return false;
        }
        const auto& [into, by] = inside[(edit.target / 4) % inside.size()];
        at = NotatedStart(into) + by;
        key = GetPlayedKey(into) + (edit.up ? 3 : -2);
        where = ", " + std::to_string(by) + " into " + Describe(into);
        break;
    }
    default:
        at = LastBeat(edit.up);
        where = ", onto the last beats";
        break;
    }
    if (at == from) {
        where = "the note stands there";
        return false;
    }
    const auto [bar, tick] = BarAndTick(at);
    const auto [pressedBar, pressedTick] = BarAndTick(from);
    if (!OnPage(bar) || !OnPage(pressedBar)) {
        where = "bar " + std::to_string(OnPage(bar) ? pressedBar : bar) + " is not on the page";
        return false;
    }
    // The head's offset from its beat and from its key's height kept.
    const CPoint head = HeadPoint(pressed);
    const CPoint own = PitchPoint(pressedBar, pressedTick, GetPlayedKey(pressed));
    const CPoint there = PitchPoint(bar, tick, key);
    target = CPoint(there.x + head.x - own.x, there.y + head.y - own.y);
    where += " (to " + std::to_string(at) + " key " + std::to_string(key) + ")";
    return true;
}

std::string EditCheck::Paste(const Edit& edit, Aim& aim) {
    const std::vector<ECNote*> notes = PlayedNotes();
    if (notes.size() < 2) {
        aim.skipped = true;
        return "skip paste: too few notes";
    }
    ECNote* source = notes[edit.pick % notes.size()];
    std::vector<ECNote*> copied = edit.group ? ChordOf(source) : std::vector<ECNote*>{source};
    // Onto the start of another note or chord, where the page shows it.
    std::vector<int> starts;
    for (ECNote* note : notes)
        if (NotatedStart(note) != NotatedStart(source))
            starts.push_back(NotatedStart(note));
    if (starts.empty()) {
        aim.skipped = true;
        return "skip paste: one time only";
    }
    const int at = edit.kind == EditKind::PASTE_AT_END ? LastBeat(edit.up) : starts[edit.target % starts.size()];
    std::ostringstream text;
    text << "paste of";
    std::vector<ECBase*> selection;
    for (ECNote* note : copied) {
        text << " " << Describe(note);
        selection.push_back(note);
    }
    // What the paste lands on, shown as it sounds, is shown so after it;
    // a key the paste strikes again there is one note with it (below).
    for (ECNote* note : notes) {
        const bool struckAgain = std::any_of(copied.begin(), copied.end(), [&](ECNote* pasted) {
            return GetPlayedKey(pasted) == GetPlayedKey(note);
        });
        // (A played note struck off the page's place is shown from that
        // place, not as it sounds.)
        if (NotatedStart(note) == at && Ticks(note->GetTime()) == at && ShownAsPlayed(note) && !struckAgain)
            aim.shownAsPlayed.push_back(SoundOf(note));
    }
    // What sounds there in the copied keys may merge with what is pasted.
    for (ECNote* note : notes)
        for (ECNote* pasted : copied)
            if (GetPlayedKey(note) == GetPlayedKey(pasted) && note != pasted)
                aim.notes.push_back(SoundOf(note));
    const auto [bar, tick] = BarAndTick(at);
    if (!OnPage(bar)) {
        aim.skipped = true;
        return "skip paste: bar " + std::to_string(bar) + " is not on the page";
    }
    text << " at " << at << " (bar " << bar << ")";
    // The pointer at the beat, on a line no head there stands near (a
    // click on a head would select it).
    int height = 64;   // E4
    for (ECNote* note : notes)
        if (Ticks(note->GetTime()) <= at && at < Ticks(note->GetTime()) + Ticks(note->GetDuration()) &&
            std::abs(GetPlayedKey(note) - height) < 5)
            height = 79;   // G5
    Select(selection);
    CtrlKey('C');
    PlainClick(PitchPoint(bar, tick, height));
    CtrlKey('V');
    return text.str();
}

std::string EditCheck::DeleteNote(const Edit& edit, Aim& aim) {
    const std::vector<ECNote*> notes = PlayedNotes();
    if (notes.size() < 2) {
        aim.skipped = true;
        return "skip delete: too few notes";
    }
    ECNote* note = notes[edit.pick % notes.size()];
    aim.notes.push_back(SoundOf(note));
    const std::string text = "delete note " + Describe(note);
    Select({note});
    Key(VK_DELETE);
    Settle();
    return text;
}

std::string EditCheck::Transpose(const Edit& edit, Aim& aim) {
    const std::vector<ECNote*> notes = PlayedNotes();
    if (notes.empty()) {
        aim.skipped = true;
        return "skip transpose: no notes";
    }
    ECNote* note = notes[edit.pick % notes.size()];
    const std::vector<ECNote*> group = edit.group ? ChordOf(note) : std::vector<ECNote*>{note};
    std::ostringstream text;
    text << (edit.up ? "Ctrl+Up" : "Ctrl+Down") << " on";
    std::vector<ECBase*> selection;
    for (ECNote* member : group) {
        text << " " << Describe(member);
        aim.notes.push_back(SoundOf(member));
        selection.push_back(member);
    }
    aim.transposedBy = edit.up ? 1 : -1;
    Select(selection);
    CtrlKey(edit.up ? VK_UP : VK_DOWN);
    return text.str();
}

std::string EditCheck::AddToChord(const Edit& edit, Aim& aim) {
    std::vector<ECNote*> chords;
    for (ECNote* note : PlayedNotes())
        if (ChordOf(note).size() > 1 && ChordOf(note).front() == note)
            chords.push_back(note);
    if (chords.empty()) {
        aim.skipped = true;
        return "skip add to chord: no chords";
    }
    ECNote* chord = chords[edit.pick % chords.size()];
    std::vector<int> keys;
    for (ECNote* member : ChordOf(chord))
        keys.push_back(GetPlayedKey(member));
    int key = edit.key;
    while (std::find(keys.begin(), keys.end(), key) != keys.end())
        ++key;
    const auto [bar, tick] = BarAndTick(NotatedStart(chord));
    // What sounds in that key may meet the new note.
    for (ECNote* note : PlayedNotes())
        if (GetPlayedKey(note) == key)
            aim.notes.push_back(SoundOf(note));
    const unsigned value = edit.value;
    palette.Choose(main, document, kNoteButtons[value % std::size(kNoteButtons)]);
    Click(PitchPoint(bar, tick, key));
    Settle();
    BackToSelect();
    static const char* const kNames[] = {"half", "quarter", "eighth"};
    return std::string("note tool: ") + kNames[value % std::size(kNoteButtons)] + " key " + std::to_string(key) +
           " into the chord at " + std::to_string(Ticks(chord->GetTime()));
}

std::string EditCheck::PlaceRest(const Edit& edit, Aim& aim) {
    const int bars = Conductor()->GetMaxMeasureNumber();
    const int beats = BarTicks() / TICKS;
    const int bar = static_cast<int>(edit.target % static_cast<unsigned>(bars)) + 1;
    const int beat = static_cast<int>(edit.pick % static_cast<unsigned>(beats));
    const UINT button = kRestButtons[edit.press % std::size(kRestButtons)];
    (void)aim;
    palette.Choose(main, document, button);
    Click(StaffPoint(bar, beat * TICKS));
    Settle();
    BackToSelect();
    static const char* const kNames[] = {"half", "quarter", "eighth"};
    return std::string("palette ") + kNames[edit.press % std::size(kRestButtons)] + " rest at bar " +
           std::to_string(bar) + " beat " + std::to_string(beat + 1);
}

std::string EditCheck::DeleteRest(const Edit& edit, Aim& aim) {
    std::vector<ECBase*> rests;
    for (ECBase* rest : doc_support::FindEvents(Staff(), ET_REST))
        if (std::find(rests.begin(), rests.end(), rest) == rests.end())
            rests.push_back(rest);
    if (rests.empty()) {
        aim.skipped = true;
        return "skip delete rest: no rests";
    }
    ECBase* rest = rests[edit.pick % rests.size()];
    ECBase* measure = rest->GetAncestor(ET_MEASURE, -1);
    const std::string text = "delete rest at " + std::to_string(Ticks(rest->GetTime())) + " (bar " +
                             std::to_string(measure ? Conductor()->GetMeasureNumberAtTime(*measure->GetTime()) : 0) +
                             ")";
    Select({rest});
    Key(VK_DELETE);
    Settle();
    return text;
}

std::string EditCheck::DeleteTempo(const Edit& edit, Aim& aim) {
    std::vector<ECTempo*> marks;
    for (ECBase* tempo : doc_support::FindEvents(ConductorStaff(), ET_TEMPO))
        if (Ticks(tempo->GetTime()) > 0)
            marks.push_back(static_cast<ECTempo*>(tempo));
    if (marks.empty()) {
        aim.skipped = true;
        return "skip delete tempo: none after the start";
    }
    ECTempo* tempo = marks[edit.pick % marks.size()];
    aim.marks.push_back({ET_TEMPO, Ticks(tempo->GetTime()), Ticks(tempo->GetDuration()), TempoValue(tempo)});
    const std::string text = std::string("delete ") + (tempo->IsPause() ? "fermata" : "tempo mark") + " at " +
                             std::to_string(Ticks(tempo->GetTime()));
    Select({tempo});
    Key(VK_DELETE);
    Settle();
    return text;
}

std::string EditCheck::PlaceTempo(const Edit& edit, Aim& aim) {
    const int bars = Conductor()->GetMaxMeasureNumber();
    const int beats = BarTicks() / TICKS;
    const int bar = static_cast<int>(edit.target % static_cast<unsigned>(bars)) + 1;
    const int beat = static_cast<int>(edit.pick % static_cast<unsigned>(beats));
    aim.placesTempo = true;
    palette.Choose(main, document, kTempoButton);
    Click(StaffPoint(bar, beat * TICKS));
    Settle();
    BackToSelect();
    return "palette tempo mark (60) at bar " + std::to_string(bar) + " beat " + std::to_string(beat + 1);
}

std::string EditCheck::RemoveMeasures(const Edit& edit, Aim& aim) {
    const int bars = Conductor()->GetMaxMeasureNumber();
    if (bars - edit.count < 2) {
        aim.skipped = true;
        return "skip remove measures: the piece keeps two";
    }
    int from = static_cast<int>(edit.pick % static_cast<unsigned>(bars - edit.count + 1)) + 1;
    // Now and then a run that ends in the bar where a slur starts.
    const Snapshot now = Take();
    if (edit.group && !now.slurs.empty() && !now.slurs[edit.target % now.slurs.size()].empty()) {
        const int start = now.slurs[edit.target % now.slurs.size()].front().start;
        from = std::clamp(BarAndTick(start).first - edit.count + 1, 1, bars - edit.count + 1);
    }
    aim.removedFrom = (from - 1) * BarTicks();
    aim.removedTo = aim.removedFrom + edit.count * BarTicks();
    aim.removedToTheEnd = from + edit.count > bars;
    const int count = edit.count;
    CDialogScript script;
    script.Queue(IDD_REMOVE_MEASURES, [from, count](CWnd& dlg) {
        dlg.GetDlgItem(IDC_REMMEAS_FROM)->SetFocus();
        CDialogScript::SetText(dlg, IDC_REMMEAS_FROM, std::to_string(from).c_str());
        dlg.GetDlgItem(IDC_REMMEAS_COUNT)->SetFocus();
        CDialogScript::SetText(dlg, IDC_REMMEAS_COUNT, std::to_string(count).c_str());
        dlg.GetDlgItem(IDCANCEL)->SetFocus();
        CDialogScript::Click(dlg, IDOK);
    });
    CRemoveMeasuresDlg dialog;
    dialog.Run(document);
    Settle();
    return "remove " + std::to_string(count) + " measure(s) from bar " + std::to_string(from);
}

std::string EditCheck::Tuplet(const Edit& edit, Aim& aim) {
    // On a note's head, or on a rest.
    std::vector<ECBase*> rests;
    for (ECBase* rest : doc_support::FindEvents(Staff(), ET_REST))
        if (std::find(rests.begin(), rests.end(), rest) == rests.end())
            rests.push_back(rest);
    const std::vector<ECNote*> notes = PlayedNotes();
    const bool onRest = edit.up && !rests.empty();
    if (!onRest && notes.empty()) {
        aim.skipped = true;
        return "skip tuplet: nothing to click on";
    }
    ECBase* on = onRest ? rests[edit.pick % rests.size()] : notes[edit.pick % notes.size()];
    std::string text = std::string("palette triplet on the ") + (onRest ? "rest" : "note") + " at " +
                       std::to_string(Ticks(on->GetTime()));
    if (!onRest)
        text += " (" + Describe(static_cast<ECNote*>(on)) + ")";
    const CPoint point = HeadPoint(on);
    palette.Choose(main, document, IDC_SYMBOL_TRIPLET);
    Click(point);
    Settle();
    BackToSelect();
    return text;
}

std::string EditCheck::Dot(const Edit& edit, Aim& aim) {
    const std::vector<ECNote*> notes = PlayedNotes();
    if (notes.empty()) {
        aim.skipped = true;
        return "skip dot: no notes";
    }
    ECNote* note = notes[edit.pick % notes.size()];
    const std::string text = "palette dot on " + Describe(note);
    // The dot lengthens the note, or the chord the page shows it in (its
    // notes may sound of other lengths, cut to one by the voice rule).
    std::vector<ECNote*> lengthened = ChordOf(note);
    ECBase* chord = notation_dump::ParentOfType(note, ET_CHORD);
    if (chord)
        for (ECNote* member : PlayedNotes())
            if (notation_dump::ParentOfType(member, ET_CHORD) == chord &&
                std::find(lengthened.begin(), lengthened.end(), member) == lengthened.end())
                lengthened.push_back(member);
    // Only where the tool, under the pointer, takes the note or its chord:
    // the head's middle, else another point of the head. Where the head of
    // a note of another voice covers it all (a unison of two voices drawn on
    // one spot) no click can tell the two apart, and the edit is skipped.
    palette.Choose(main, document, kDotButton);
    const auto takes = [&](CPoint point) {
        Move(point);
        Settle();
        CMusicCursor* tool = view->GetMusicCursor();
        ECBase* parent = tool ? tool->GetParent() : nullptr;
        return parent && (parent == note || parent == chord);
    };
    std::optional<CPoint> point;
    if (takes(HeadPoint(note)))
        point = HeadPoint(note);
    for (const CPoint& other : HeadPoints(note))
        if (!point && takes(other))
            point = other;
    if (!point) {
        BackToSelect();
        aim.skipped = true;
        return "skip dot: no point of " + Describe(note) + "'s head takes it";
    }
    for (ECNote* member : lengthened)
        aim.notes.push_back(SoundOf(member));
    Click(*point);
    Settle();
    BackToSelect();
    return text;
}

CPoint EditCheck::BetweenStaves(int bar, int tick) {
    const int x = BeatTop(bar, tick).x;
    auto* display = dynamic_cast<DCctMeasure*>(Measure(bar)->GetData(DK_NOTATION, 0));
    const CRect frame = FrameOf(Measure(bar));
    // The treble's bottom line (E4) and the bass's top line (A3), each
    // where the measure reads that key in its own staff's voices.
    int upper = INT_MIN, lower = INT_MAX;
    for (int y = frame.top - frame.Height(); display && y <= frame.bottom + frame.Height(); ++y) {
        UINT voice = CCantrel::VOICE_ALL;
        const int pitch = display->GetMidiPitchForYPosition(CPoint(x, y), voice);
        if (pitch == 64 && voice < 4)
            upper = y;
        if (pitch == 57 && voice >= 4 && lower == INT_MAX)
            lower = y;
    }
    if (upper == INT_MIN || lower == INT_MAX || lower == upper)
        return PitchPoint(bar, tick, 55);   // one staff: under it
    return ToDevice(CPoint(x, (upper + lower) / 2));
}

std::string EditCheck::PlaceMark(const Edit& edit, Aim& aim) {
    const int bars = Conductor()->GetMaxMeasureNumber();
    const int beats = BarTicks() / TICKS;
    const int bar = static_cast<int>(edit.target % static_cast<unsigned>(bars)) + 1;
    const int beat = static_cast<int>(edit.pick % static_cast<unsigned>(beats));
    const bool lyric = edit.up;
    const int type = lyric ? ET_LYRIC : ET_DYNAMIC;
    const std::vector<ECBase*> had = doc_support::FindEvents(Conductor(), type);
    const CPoint point = BetweenStaves(bar, beat * TICKS);
    palette.Choose(main, document, lyric ? kLyricButton : kForteButton);
    Click(point);
    Settle();
    if (lyric) {
        // The box opens at the note nearest the click: a syllable typed, Enter.
        auto* tool = dynamic_cast<CLyricCursor*>(view->GetMusicCursor());
        CLyricEdit* box = tool ? tool->GetEditBox() : nullptr;
        auto* field = box ? qobject_cast<QLineEdit*>(box->GetWidget()) : nullptr;
        if (field && box->IsWindowVisible()) {
            field->clear();
            QTest::keyClicks(field, "la");
            QTest::keyClick(field, Qt::Key_Return);
            Settle();
        }
    }
    BackToSelect();
    for (ECBase* mark : doc_support::FindEvents(Conductor(), type))
        if (std::find(had.begin(), had.end(), mark) == had.end() && mark->GetTime()) {
            aim.placedMark = type;
            aim.placedAt = Ticks(mark->GetTime());
        }
    return std::string("palette ") + (lyric ? "lyric" : "forte") + " between the staves at bar " + std::to_string(bar) +
           " beat " + std::to_string(beat + 1) +
           (aim.placedMark ? " (placed at " + std::to_string(aim.placedAt) + ")" : " (nothing placed)");
}

// ---- the checks -----------------------------------------------------------------------------------

// Where a note or span stands after the aim's run [from, to) was removed:
// moved earlier when after it, cut to its parts outside it when over it
// (the part held past a run that ends the piece goes with the run when it
// starts there: no bar is left to take it); false when nothing of it is left.
bool AfterRemoval(Sounding& s, const Aim& aim, bool lasts) {
    const int from = aim.removedFrom, to = aim.removedTo;
    if (from < 0)
        return true;
    const int end = s.start + s.length;
    const int run = to - from;
    if (s.start >= to) {
        s.start -= run;
        return true;
    }
    if (!lasts)
        return s.start < from;
    if (s.start < from) {
        s.length = std::min(end, from) - s.start + std::max(0, end - to);
        return true;
    }
    if (end > to && !aim.removedToTheEnd) {
        s.start = from;
        s.length = end - to;
        return true;
    }
    return false;
}

// What a removed run [from, to) leaves of a played note, judged by where
// the page shows it (what the run takes is what the page shows in it): a
// note shown after the run moves back by the run, its end kept where its
// start cannot go before the piece's; one shown ending by the run's start
// stays (or, held into the run as played, ends where the run starts); one
// shown from before the run into it ends where the run starts, keeping its
// part past the run only when shown tied past it; one shown from inside the
// run keeps its part past the run only when shown tied past it (and a bar
// after the run is left to take it), else goes whole. The answers are the
// sounds it may leave; none when it goes.
std::vector<Sounding> RemovalLeaves(const Placed& note, const Aim& aim) {
    const Sounding& s = note.sound;
    const int from = aim.removedFrom, to = aim.removedTo;
    if (from < 0)
        return {s};
    const int run = to - from;
    const int end = s.start + s.length;
    if (note.from >= to) {
        const int start = std::max(0, s.start - run);
        return {{s.kind, start, end - run - start, s.value}};
    }
    if (note.to <= from) {
        if (end <= from)
            return {s};
        return {s, {s.kind, s.start, from - s.start, s.value}};
    }
    if (note.from < from)
        return {{s.kind, s.start, std::min(end, from) - s.start + (note.to > to ? std::max(0, end - to) : 0), s.value}};
    if (note.to > to && end > to && !aim.removedToTheEnd)
        return {{s.kind, from, end - to, s.value}};
    return {};
}

// Where the played note `sound` was shown in `shot`, or null.
const Placed* PlaceOf(const Snapshot& shot, const Sounding& sound) {
    for (const Placed& placed : shot.placed)
        if (placed.sound == sound)
            return &placed;
    return nullptr;
}

// How long a note plays: a key struck again while it sounds cuts it there
// (an instrument has one string a key), so a note held past its key's next
// note is heard, and shown, only up to it.
int Heard(const std::vector<Sounding>& notes, const Sounding& note) {
    int heard = note.length;
    for (const Sounding& other : notes)
        if (other.kind == note.kind && other.start > note.start)
            heard = std::min(heard, other.start - note.start);
    return heard;
}

// What stands of a kind (a key, a type), for a failure's message.
std::string Listed(const std::vector<Sounding>& after, int kind) {
    std::string text = "there stand:";
    for (const Sounding& s : after)
        if (s.kind == kind)
            text += " " + Show(s);
    return text;
}

bool Holds(std::vector<Sounding>& after, const Sounding& wanted) {
    const auto found = std::find(after.begin(), after.end(), wanted);
    if (found == after.end())
        return false;
    after.erase(found);
    return true;
}

void EditCheck::CheckKept(const Snapshot& before, const Snapshot& after, const Aim& aim) {
    // (b) notes.
    std::vector<Sounding> left = after.notes;
    std::vector<Sounding> aimed = aim.notes;
    std::vector<Placed> taken;   // notes shown wholly inside a removed run
    for (const Placed& placed : before.placed) {
        const Sounding& note = placed.sound;
        if (Holds(aimed, note))
            continue;
        const std::vector<Sounding> leaves = RemovalLeaves(placed, aim);
        if (leaves.empty()) {
            taken.push_back(placed);
            continue;
        }
        const bool kept = std::any_of(leaves.begin(), leaves.end(), [&](const Sounding& each) { return Holds(left, each); });
        EXPECT_TRUE(kept) << "the note " << Show(note) << " (key/start/length, shown " << placed.from << " to "
                          << placed.to << ") no longer sounds " << (aim.removedFrom < 0 ? "so" : "as the run leaves it")
                          << " (" << Show(leaves.front()) << "); " << Listed(after.notes, note.kind);
    }
    // (c) what the edit aimed at, where it promised something of it.
    for (Sounding note : aim.notes) {
        if (aim.transposedBy) {
            note.kind += aim.transposedBy;
            EXPECT_TRUE(Holds(left, note)) << "the note moved to " << Show(note) << " is not there";
        } else if (aim.noTravel) {
            EXPECT_TRUE(Holds(left, note)) << "the note " << Show(note) << " dragged with no travel did not stay";
        } else if (aim.noTravelInTime) {
            const auto same = std::find_if(left.begin(), left.end(), [&](const Sounding& s) {
                return s.start == note.start && s.length == note.length && s.kind != note.kind;
            });
            EXPECT_TRUE(same != left.end()) << "the note " << Show(note)
                                            << " dragged a step with no travel in time did not keep its time; "
                                            << Listed(after.notes, note.kind) << "; a step up or down,"
                                            << Listed(after.notes, note.kind + 1) << Listed(after.notes, note.kind + 2)
                                            << Listed(after.notes, note.kind - 1) << Listed(after.notes, note.kind - 2);
            if (same == left.end())
                continue;
            const bool unison = std::any_of(aim.chordMates.begin(), aim.chordMates.end(),
                                            [&](const Sounding& mate) { return mate.kind == same->kind; });
            if (!aim.chordMates.empty() && !unison) {
                const bool inChord =
                    std::any_of(after.pageChords.begin(), after.pageChords.end(), [&](const std::vector<Sounding>& c) {
                        return std::find(c.begin(), c.end(), *same) != c.end() &&
                               std::all_of(aim.chordMates.begin(), aim.chordMates.end(), [&](const Sounding& mate) {
                                   return std::find(c.begin(), c.end(), mate) != c.end();
                               });
                    });
                EXPECT_TRUE(inChord) << "the note " << Show(note) << " dragged a step left the chord the page showed it in ("
                                     << aim.chordMates.size() << " other note(s))";
            }
            left.erase(same);
        }
    }
    if (aim.noTravel) {
        EXPECT_TRUE(left.empty()) << "a drag with no travel added " << (left.empty() ? "" : Show(left.front()));
        // Nor on the page: the notes stay in their chords and voices.
        EXPECT_TRUE(renotation_check::SameNotation(after.page, before.page)) << "a drag with no travel changed the page";
    }
    // A note the page showed wholly inside a removed run leaves nothing
    // behind: every note that sounds after the removal is one that stood
    // before it, as the run leaves it.
    if (aim.removedFrom >= 0)
        for (const Sounding& stray : left) {
            std::string inside;
            for (const Placed& placed : taken)
                if (placed.sound.kind == stray.kind)
                    inside += " " + Show(placed.sound) + " (shown " + std::to_string(placed.from) + " to " +
                              std::to_string(placed.to) + ")";
            ADD_FAILURE() << "the note " << Show(stray) << " (key/start/length) sounds after the run "
                          << aim.removedFrom << " to " << aim.removedTo << " was removed, where nobody played it"
                          << (inside.empty() ? std::string() : "; the run took" + inside);
        }
    // Slurs: one over notes the edit did not aim at keeps those of them
    // left, when two or more are.
    for (const std::vector<Sounding>& slur : before.slurs) {
        std::vector<std::vector<Sounding>> kept;   // each note left, as the sounds it may be left as
        bool aimedAt = false;
        std::string over;
        for (Sounding member : slur) {
            over += " " + Show(member);
            aimedAt = aimedAt || std::find(aim.notes.begin(), aim.notes.end(), member) != aim.notes.end();
            const Placed* placed = PlaceOf(before, member);
            if (placed) {
                if (std::vector<Sounding> leaves = RemovalLeaves(*placed, aim); !leaves.empty())
                    kept.push_back(leaves);
            } else if (AfterRemoval(member, aim, true)) {
                kept.push_back({member});
            }
        }
        if (aimedAt || kept.size() < 2)
            continue;
        const bool stands = std::any_of(after.slurs.begin(), after.slurs.end(), [&](const std::vector<Sounding>& s) {
            return std::all_of(kept.begin(), kept.end(), [&](const std::vector<Sounding>& leaves) {
                return std::any_of(leaves.begin(), leaves.end(), [&](const Sounding& each) {
                    return std::find(s.begin(), s.end(), each) != s.end();
                });
            });
        });
        EXPECT_TRUE(stands) << "the slur over" << over << " lost its notes left after the edit (" << kept.size()
                            << " of them); " << after.slurs.size() << " slur(s) stand";
    }
    // Spans and tempo marks.
    std::vector<Sounding> spans = after.spans;
    for (Sounding span : before.spans)
        if (AfterRemoval(span, aim, true)) {
            EXPECT_TRUE(Holds(spans, span)) << "the span " << Show(span) << " (type/start/length) was lost or moved; "
                                            << Listed(after.spans, span.kind);
        }
    std::vector<Sounding> tempi = after.tempi;
    std::vector<Sounding> aimedMarks = aim.marks;
    for (Sounding tempo : before.tempi) {
        if (Holds(aimedMarks, tempo) || (aim.placesTempo && tempo.value % 1000 != 0 && tempo.value / 1000 < 24))
            continue;
        if (AfterRemoval(tempo, aim, false)) {
            EXPECT_TRUE(Holds(tempi, tempo)) << "the tempo mark " << Show(tempo) << " (type*1000+tempo) was lost or moved; "
                                             << Listed(after.tempi, tempo.kind);
        }
    }
    // A chord's marks stay while a note stands at its time.
    if (!edit_check::SwitchedOn("chord marks", kCheckChordMarks))
        return;
    std::vector<Sounding> marks = after.chordMarks;
    for (Sounding mark : before.chordMarks) {
        const bool moved = std::any_of(aim.marks.begin(), aim.marks.end(),
                                       [&](const Sounding& m) { return m.kind == -1 && m.start == mark.start; });
        // Judged by where the page shows its chord (struck a few ticks
        // before a bar line, it is shown in the bar after).
        if (moved || !AfterRemoval(mark, aim, false))
            continue;
        // An arpeggio spreads a chord: it stays while one voice strikes two
        // notes of one length at its time (a note alone holds none, nor do
        // notes of two voices, which stand in no chord).
        const bool struck = mark.kind == ET_ARPEGGIO
                                ? after.chords.count(mark.start) > 0
                                : std::any_of(after.placed.begin(), after.placed.end(),
                                              [&](const Placed& note) { return note.from == mark.start; });
        if (struck) {
            EXPECT_TRUE(Holds(marks, mark)) << "the chord at " << mark.start << " lost its "
                                            << (mark.kind == ET_ARPEGGIO ? "arpeggio" : "trill") << "; "
                                            << Listed(after.chordMarks, mark.kind);
        }
    }
}

// (f): no note the edit did not aim at is shown shorter than before (on
// the grid, nor shorter than it reads back through the gate, less a
// played-short overlap, where it was shown longer), and every note it
// placed, moved or lengthened is shown as long as it reads back, less at
// most a played-short overlap.
void EditCheck::CheckShown(const Snapshot& before, const Snapshot& after, const Aim& aim) {
    std::vector<Sounding> stood;       // what stood before, as the edit leaves it (aimed notes too)
    std::vector<Sounding> untouched;   // notes it did not aim at, moved by removed measures, with their shown lengths
    std::vector<Sounding> aimed = aim.notes;
    for (const Placed& placed : before.placed) {
        const Sounding& note = placed.sound;
        const bool aimedAt = Holds(aimed, note);
        const std::vector<Sounding> leaves = RemovalLeaves(placed, aim);
        stood.insert(stood.end(), leaves.begin(), leaves.end());
        const auto whole = std::find_if(leaves.begin(), leaves.end(), [&](const Sounding& s) { return s.length == note.length; });
        if (aimedAt || whole == leaves.end())
            continue;   // a note cut by a removed run shows what is left
        // What of its showing a removed run leaves, judged on the page.
        Sounding showing{note.kind, placed.from, placed.to - placed.from, 0};
        if (!AfterRemoval(showing, aim, true))
            continue;
        // On the grid a note shown longer than it sounds (a legato length
        // read back past the next note's start) may give back what it shows
        // past its sound, less a played-short overlap, as a placed note may
        // (below). A played note is held to what a fresh notation of the
        // played notes showed: its played length read back says little of
        // what the page shows (notes struck together with other lengths are
        // shown at the shorter); where the page showed it held past its
        // sound (its length read back through the gate), it may give back
        // what it showed past the end of its sound, on the notation's grid,
        // less a played-short overlap, as on the grid.
        Sounding moved = *whole;
        const int toItsEnd = moved.start + moved.length - showing.start;
        const int onTheGrid = std::max(kResolution, (toItsEnd + kResolution / 2) / kResolution * kResolution);
        moved.value = playedTiming ? std::min(showing.length, onTheGrid - kResolution)
                                   : std::min(showing.length, ReadLength(note) - kResolution);
        // A note cut where its own key is struck again is shown as it
        // plays: up to where the page shows that key struck again, also
        // where the page had shown it held past its sound into that time.
        for (const Placed& next : after.placed)
            if (next.sound.kind == moved.kind && next.sound.start > moved.start && next.from > showing.start)
                moved.value = std::min(moved.value, next.from - showing.start);
        untouched.push_back(moved);
    }
    // The longest shown first, so each meets the longest showing of its sound.
    const auto longer = [](const Sounding& a, const Sounding& b) { return a.value > b.value; };
    std::vector<Sounding> shown = after.shown;
    std::stable_sort(shown.begin(), shown.end(), longer);
    std::stable_sort(untouched.begin(), untouched.end(), longer);
    for (const Sounding& note : untouched) {
        const auto same = std::find_if(shown.begin(), shown.end(), [&](const Sounding& s) {
            return s.kind == note.kind && s.start == note.start && s.length == note.length;
        });
        if (same == shown.end())
            continue;   // lost: (b) says so
        EXPECT_GE(same->value, note.value) << "the note " << Show({note.kind, note.start, note.length, 0})
                                           << " (key/start/length) the edit did not aim at is shown " << same->value
                                           << " ticks long, less than before it and than it sounds (" << note.value
                                           << ")";
        shown.erase(same);
    }
    // What the edit placed, moved or lengthened. A played note it moved,
    // copied, transposed or lengthened is held to no less than a fresh
    // notation of the played notes showed it, or the notes it aimed at,
    // before the edit: what the page shows of a played length depends on
    // the notes struck with it and after it, as a loaded file shows it.
    int shownBefore = INT_MAX;
    for (const Sounding& note : before.shown) {
        Sounding sound = note;
        sound.value = 0;
        if (std::find(aim.notes.begin(), aim.notes.end(), sound) != aim.notes.end())
            shownBefore = std::min(shownBefore, note.value);
    }
    for (const Sounding& note : after.shown) {
        Sounding sound = note;
        sound.value = 0;
        if (Holds(stood, sound))
            continue;
        int read = ReadLength(sound);
        if (const int heard = Heard(after.notes, sound); heard < sound.length)
            read = std::min(read, std::max(kResolution, heard));
        int floor = read - kResolution;
        if (playedTiming) {
            int was = shownBefore;
            for (const Sounding& old : before.shown)
                if (old.kind == sound.kind && old.length == sound.length)
                    was = std::min(was, old.value);
            floor = std::min(floor, was);
        }
        EXPECT_GE(note.value, floor) << "the note " << Show(sound) << " (key/start/length) the edit placed is shown "
                                     << note.value << " ticks long; it reads back " << read << " long"
                                     << (playedTiming ? " and was shown " + std::to_string(floor) + " before" : "");
    }
}

std::vector<float> EditCheck::TempoMap(ECConductor* conductor, int bars) {
    std::vector<float> seconds;
    if (!conductor)
        return seconds;
    for (int ticks = 0; ticks <= (bars + 1) * BarTicks(); ticks += TICKS / 2)
        seconds.push_back(conductor->TranslateTime(Time(ticks)).GetSeconds());
    return seconds;
}

::testing::AssertionResult SameMap(const std::vector<float>& open, const std::vector<float>& other) {
    for (size_t i = 0; i < std::min(open.size(), other.size()); ++i)
        if (std::fabs(open[i] - other[i]) > 1e-3f)
            return ::testing::AssertionFailure() << "at " << i * (TICKS / 2) << " ticks the open piece is at "
                                                 << open[i] << " s, the other at " << other[i] << " s";
    if (open.size() != other.size())
        return ::testing::AssertionFailure() << "the maps differ in length";
    return ::testing::AssertionSuccess();
}

void EditCheck::CheckTempoMap(int bars, const std::vector<Sounding>* notes) {
    const std::vector<float> open = TempoMap(Conductor(), bars);
    // The exported MIDI file read into a piece of its own, written at the
    // resolution File > Save As writes (a mark placed off the ruler's marks
    // lies on a tick of it, not necessarily on one of a coarser resolution).
    CMemFile written;
    {
        CArchive ar(&written, CArchive::store);
        MCMidiWrite writer;
        EXPECT_EQ(writer.SaveMidiFile(ar, document, 1, MCTime::GlobalPPQ), 1);
        ar.Close();
    }
    copy->DeleteContents();
    {
        CMemFile read(written.Detach());
        CArchive ar(&read, CArchive::load | CArchive::bNoFlushOnDelete);
        MCMidiRead reader;
        EXPECT_EQ(reader.LoadMidiFile(ar, copy.get()), 1);
    }
    ECPerformance* midi = copy->GetBaseEvent();
    EXPECT_TRUE(SameMap(open, TempoMap(midi ? midi->GetConductor() : nullptr, bars))) << "the exported MIDI file's tempo map";
    if (notes && midi) {
        // Each note as it sounds, to a tick either way (the file's
        // resolution is not the notation's). A key struck again while it
        // sounds is left out: a MIDI file cannot say which release ends
        // which of its notes.
        std::set<int> struckAgain;
        for (const Sounding& note : *notes)
            if (Heard(*notes, note) < note.length)
                struckAgain.insert(note.kind);
        std::vector<Sounding> exported;
        std::set<ECBase*> seen;
        for (ECBase* found : doc_support::FindEvents(midi->GetConductor(), ET_NOTE))
            if (seen.insert(found).second && GetPlayedKey(static_cast<ECNote*>(found)) > 0 &&
                !struckAgain.count(GetPlayedKey(static_cast<ECNote*>(found))))
                exported.push_back(SoundOf(static_cast<ECNote*>(found)));
        for (const Sounding& note : *notes) {
            if (struckAgain.count(note.kind))
                continue;
            const auto same = std::find_if(exported.begin(), exported.end(), [&](const Sounding& e) {
                return e.kind == note.kind && std::abs(e.start - note.start) <= 1 &&
                       std::abs(e.start + e.length - note.start - note.length) <= 1;
            });
            if (same != exported.end()) {
                exported.erase(same);
                continue;
            }
            ADD_FAILURE() << "the note " << Show(note) << " (key/start/length) sounds in the piece but not so in its "
                          << "exported MIDI file; " << Listed(exported, note.kind);
        }
        for (const Sounding& stray : exported) {
            ADD_FAILURE() << "the exported MIDI file holds " << Show(stray) << " (key/start/length), which the piece "
                          << "does not play";
        }
    }
    copy->DeleteContents();
}

void EditCheck::CheckAfter(const Snapshot& before, const Aim& aim) {
    const Snapshot after = Take();
    // (a)
    const std::string page = notation_dump::DumpPiece(Conductor());
    if (renotation_check::ReadBack(*document, *copy)) {
        ECPerformance* reopened = copy->GetBaseEvent();
        // (e), the piece read back.
        EXPECT_TRUE(SameMap(TempoMap(Conductor(), after.bars),
                            TempoMap(reopened ? reopened->GetConductor() : nullptr, after.bars)))
            << "the read-back piece's tempo map";
        // Laid out as the window lays out its own piece; a mark placed
        // from the palette drawn where the fresh notation draws it.
        CClientDC dc(view);
        view->OnPrepareDC(&dc);
        std::string fresh;
        std::vector<mark_places::MarkPlace> freshMarks;
        renotation_check::NotateAfresh(*copy, &dc, [&](CCantrel& notated, ECPerformance& piece) {
            fresh = notation_dump::DumpPiece(piece.GetConductor());
            if (aim.placedMark) {
                // Placed as a window places what it draws.
                notated.PositionEventsBetween(MCTime(0.0f), MCTime::TimeMax());
                freshMarks = mark_places::PlacesOf(&piece);
            }
        });
        EXPECT_TRUE(renotation_check::SameNotation(page, fresh));
        if (aim.placedMark) {
            EXPECT_TRUE(mark_places::SamePlaces(mark_places::PlacesOf(performance), freshMarks, kPlaceSlack));
        }
    }
    // (b), (c), (f)
    if (!aim.skipped) {
        CheckKept(before, after, aim);
        CheckShown(before, after, aim);
    }
    // (a), the notes a paste landed on shown as they sound.
    for (const Sounding& wanted : aim.shownAsPlayed)
        for (ECNote* note : PlayedNotes())
            if (SoundOf(note) == wanted) {
                EXPECT_TRUE(ShownAsPlayed(note)) << "the note " << Show(wanted)
                                                 << " a paste landed on is not shown as it sounds";
            }
    // (d)
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    // (e), the exported file; (g) after a removed run, its notes too.
    CheckTempoMap(after.bars, aim.removedFrom >= 0 ? &after.notes : nullptr);
}

bool EditCheck::RunSequence(uint32_t seed, bool verbose, Timing timing) {
    const int failuresBefore = FailuresSoFar();
    const auto failed = [&] { return FailuresSoFar() != failuresBefore; };
    edit_check::Generator generator(seed);
    edit_check::Piece piece = generator.MakePiece();
    playedTiming = timing == Timing::PLAYED || (timing == Timing::AS_THE_SEED_SAYS && edit_check::PlaysSeed(seed));
    if (playedTiming)
        generator.Play(piece);
    std::string story = "seed " + std::to_string(seed) + ": " + edit_check::Describe(piece);
    if (!Open(piece)) {
        ADD_FAILURE() << story << "\n  the piece did not open";
        return false;
    }
    if (verbose)
        std::cout << story << "\n" << notation_dump::DumpPiece(Conductor()) << std::endl;
    Aim loaded;
    loaded.skipped = true;
    CheckAfter(Take(), loaded);
    for (int step = 1; !failed() && step <= EDITS_PER_SEQUENCE; ++step) {
        const Edit edit = generator.NextEdit();
        const Snapshot before = Take();
        Aim aim;
        std::string done = std::to_string(step) + ". " + Apply(edit, aim);
        const Snapshot now = Take();
        done += " (notes " + std::to_string(before.notes.size()) + " -> " + std::to_string(now.notes.size()) +
                ", chord marks " + std::to_string(before.chordMarks.size()) + " -> " +
                std::to_string(now.chordMarks.size()) + ", slurs " + std::to_string(before.slurs.size()) + " -> " +
                std::to_string(now.slurs.size()) + ")";
        story += "\n  " + done;
        if (verbose)
            std::cout << done << "\n" << notation_dump::DumpPiece(Conductor()) << std::endl;
        CheckAfter(before, aim);
    }
    if (!failed())
        return true;
    ADD_FAILURE() << "the sequence that failed above:\n" << story;
    return false;
}

// Suite seeds that find a fault not mended yet, with what they wait for:
// the suite skips them and says so; a run the environment names the seeds
// of runs them, to try a mend. None waits now.
struct WaitingSeed {
    uint32_t seed;
    const char* waitsFor;
};
constexpr std::array<WaitingSeed, 0> kWaitingSeeds{};

const char* WaitsFor(uint32_t seed) {
    for (const auto& waiting : kWaitingSeeds)
        if (waiting.seed == seed)
            return waiting.waitsFor;
    return nullptr;
}

// The suite's 300 seeds run in thirty tests of ten (a sequence's checks
// notate the piece afresh after every edit, and a grand staff's pieces are
// twice the notes), each well within a test's time on a loaded machine
// under the sanitizers; seeds the environment names run in the first, the
// others then skipped.
void EditCheck::RunSeeds(uint32_t first, uint32_t last, Timing timing) {
    const std::optional<uint32_t> followed = seed_range::Followed("STAFFWRIGHT_EDITCHECK_SEED");
    const seed_range::Range named = followed ? seed_range::Range{*followed, *followed}
                                             : seed_range::FromEnvironment("STAFFWRIGHT_EDITCHECK_SEEDS", {0, 0});
    if (named.first != 0) {
        if (first != 1)
            GTEST_SKIP() << "the environment names the seeds; they run in the first test";
        first = named.first;
        last = named.last;
    }
    // A run the environment times says so first.
    static bool told = false;
    if (const std::string asked = edit_check::RunTiming(); !asked.empty() && !told) {
        std::cout << "edit checker: " << asked << ", seeds " << first << " to " << last << std::endl;
        told = true;
    }
    int failed = 0;
    for (uint32_t seed = first; seed <= last; ++seed) {
        if (const char* waitsFor = WaitsFor(seed); waitsFor && named.first == 0) {
            std::cout << "seed " << seed << " skipped: it waits for a mend of " << waitsFor << std::endl;
            continue;
        }
        failed += !RunSequence(seed, followed.has_value(), timing);
        ClosePiece();
    }
    EXPECT_EQ(failed, 0) << "of the sequences of seeds " << first << " to " << last;
}

TEST_F(EditCheck, SeededSequencesThroughTheView) {
    RunSeeds(1, SEEDS_PER_TEST);
}

class EditCheckSeeds : public EditCheck, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(EditCheckSeeds, SeededSequencesThroughTheView) {
    RunSeeds(GetParam(), GetParam() + SEEDS_PER_TEST - 1);
}

INSTANTIATE_TEST_SUITE_P(Suite, EditCheckSeeds,
                         ::testing::Range(SEEDS_PER_TEST + 1, SUITE_SEEDS + 1, SEEDS_PER_TEST),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return "From" + std::to_string(info.param);
                         });

// Sequences past the suite's seeds that place a forte under a chord whose
// stems an earlier edit changed after the chord had measured its box round
// them: a second voice added to the chord's measure turned them (2284), a
// beam set their ends (3621). The forte kept clear of the stems as they
// had stood.
TEST_F(EditCheck, AForteUnderAChordWhoseStemsAnEditChangedStandsAsAfresh) {
    for (const uint32_t seed : {2284u, 3621u})
        RunSeeds(seed, seed, Timing::ON_THE_GRID);
}

// A sequence past the suite's seeds (6640) that deletes a flat from a chord
// at the head of the last system, under a tempo mark: the measure narrows,
// the last one moves along the system, and a pedal held to the end of the
// piece was placed with the tempo mark while the last staff measure still
// stood where it had, its release sign past the final barline.
TEST_F(EditCheck, APedalPlacedWithATempoMarkOverAnEditEndsAtTheSystemsEdge) {
    RunSeeds(6640, 6640, Timing::ON_THE_GRID);
}

// A played sequence past the suite's seeds (2363) on 3/4: F sharp and D,
// beamed in a bar's first voice under a slur from the bar before, beside a
// C held over the bar line in its second voice; the palette's Dot on the C
// notates the bar again, and the edit clears the old beam. Clearing it
// took its notes' performers too: the notes stayed on the page but were
// no longer played nor written to the MIDI file.
TEST_F(EditCheck, NotesABeamJoinedSoundOnWhenAnEditClearsTheBeam) {
    RunSeeds(2363, 2363, Timing::PLAYED);
}

// A sequence past the suite's seeds (10208) on a 3/4 grand staff whose left
// hand holds F sharp over a bar line and goes down to F in the next bar. A
// measure's spelling reads on into the next bar's first notes of its
// voice; notated whole as the piece opened, the next bar's notes stood in
// their staves' voices only after the measure was spelled, so the page
// wrote F sharp where a fresh notation writes G flat, a step higher, and a
// forte placed from the palette between the staves under the held note was
// lowered to clear the lower head.
TEST_F(EditCheck, AForteUnderANoteSpelledTowardTheNextBarStandsAsAfresh) {
    RunSeeds(10208, 10208);
}

// Sequences past the suite's seeds on played grand staves (1362, 1623,
// 1635) that place a syllable, and a forte (1362), between the staves
// under a note struck a few ticks off its beat, after edits that refit the
// measure in place. The syllable stands on the mark the note is shown on,
// the forte stood between that mark and the next, as far along as the
// time lies between them: where the two marks stand apart as a fresh
// notation spaces them otherwise, it stood elsewhere under its note.
TEST_F(EditCheck, MarksUnderANoteStruckOffItsBeatStandAsAfresh) {
    for (const uint32_t seed : {1362u, 1623u, 1635u})
        RunSeeds(seed, seed);
}

// A sequence past the suite's seeds on a played lone staff (2592) whose
// chord, struck a few ticks early, is shown tied on to the beat, the
// arpeggio on the chord of the beat; a forte placed under it keeps clear
// of the arpeggio. A fresh notation made the tied-on chord again and left
// its arpeggio out, and stood the forte higher.
TEST_F(EditCheck, AForteUnderAnArpeggioOnAChordTiedOnStandsAsAfresh) {
    RunSeeds(2592, 2592);
}

// A sequence of the grid (1007) that drags a chord onto a beat where a
// chord held from the bar before still sounds, so that the chord shown
// there holds both the struck notes and the held chord's tied part; the
// held chord's bar is then removed. What the removal leaves of the held
// chord goes to another voice, and the arpeggio of the struck chord was
// lost with the chord it had shared.
TEST_F(EditCheck, AnArpeggioStaysWithTheStruckNotesWhenTheTiedPartsItsChordHeldGoToAnotherVoice) {
    RunSeeds(1007, 1007, Timing::ON_THE_GRID);
}

// A played sequence (2584) that removes measures under a hairpin held past
// them while two notes are struck together a hair before the measure after
// the run. The hairpin, moved to the run's end, stood before both in the
// player's list; put back in order one at a time, the two found their place
// beside each other, still behind the hairpin, and swapped places for ever:
// the program hung.
TEST_F(EditCheck, RemovedMeasuresUnderAHairpinLeaveThePlayersListInOrder) {
    RunSeeds(2584, 2584, Timing::PLAYED);
}

// A played sequence (2467) whose palette dot splits a beam: B4, a sixteenth
// in it, becomes an eighth with a flag. Its measure's ruler read the room
// B4 took before it was sized again, a head without the flag, and the
// measure stood narrower than a fresh layout makes it; a forte placed under
// B4 then reached the next chord's sharp and was lowered to clear it.
TEST_F(EditCheck, AForteUnderANoteThatLeftItsBeamStandsAsAfresh) {
    RunSeeds(2467, 2467, Timing::PLAYED);
}

// A played sequence (800) that places a syllable under a note struck a
// hair before its bar. The syllable stands in that bar, under the note;
// the checker read it from the end of the bar before, across the bar line,
// where the two layouts space the first note from the bar line otherwise.
TEST_F(EditCheck, ASyllableUnderANoteStruckJustBeforeItsBarIsReadFromThatBar) {
    RunSeeds(800, 800, Timing::PLAYED);
}

// A played sequence (2345) after whose edits the page keeps a measure on
// its system where a fresh layout pulls it up onto the one before: a pedal
// over it is drawn in one piece on one page and in two on the other, and
// is only looked for there.
TEST_F(EditCheck, AMarkOverMeasuresTheLayoutsBreakOtherwiseIsOnlyLookedFor) {
    RunSeeds(2345, 2345, Timing::PLAYED);
}

}  // namespace
