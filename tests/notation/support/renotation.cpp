// The renotation checker's fixture (renotation.h).
#include "tests/notation/support/renotation.h"

#include "interface/document/opusdoc.h"
#include "interface/document/opusheader.h"
#include "model/basiccommands.h"
#include "model/command.h"
#include "model/conductor.h"
#include "model/conductorstaff.h"
#include "model/editstates.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/groupmarks.h"
#include "model/markings.h"
#include "model/measure.h"
#include "model/measurecommands.h"
#include "model/meter.h"
#include "model/metercommands.h"
#include "model/notes.h"
#include "model/performance.h"
#include "model/staff.h"
#include "notation/autonote/autonote.h"
#include "notation/autonote/timerange.h"
#include "notation/display/base.h"
#include "notation/display/tiechains.h"
#include "notation/view/cantrel.h"
#include "notation/view/pagenate.h"
#include "platform/core/archive.h"
#include "platform/core/file.h"
#include "platform/ui/paint.h"
#include "sequencer/performer.h"
#include "tests/interface/document/doc_support.h"
#include "tests/notation/support/dump.h"
#include "tests/notation/support/viewdriver.h"
#include "tests/notation/support/voicecheck.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <vector>

namespace renotation_check {
namespace {

constexpr int STAFF = 1;
constexpr int VELOCITY = 90;
constexpr uint32_t NOTE_ON = 0x90;         // channel 1
constexpr int METER_VOICE = 14;            // the conductor staff's word
constexpr unsigned char METER_TYPE = 255;  // worked out from the fraction

MCTime Ticks(int ticks) {
    MCTime time;
    time.SetTicks(ticks, TICKS);
    return time;
}

int TicksOf(const MCTime& time) {
    return time.GetTicks(TICKS);
}

// The note-on word of an added note: its performer plays this key.
FCMidi NoteOn(int key) {
    return FCMidi(NOTE_ON | (static_cast<uint32_t>(key) << 8) | (static_cast<uint32_t>(VELOCITY) << 16));
}

// The key a note plays; 0 for a tied continuation, which plays nothing.
int PlayedKey(ECBase* note) {
    auto* performer = dynamic_cast<DCsqNote*>(DCsqBase::GetPerformer(note, 0));
    return performer ? performer->GetNoteOnData().GetDataByte1() : 0;
}

// The notes of the staff, measure by measure, each measure's in child order.
std::vector<ECNote*> StaffNotes(ECConductor* conductor, bool playedOnly) {
    std::vector<ECNote*> notes;
    for (int bar = 1; bar <= conductor->GetMaxMeasureNumber(); ++bar)
        for (ECNote* note : notation_check::NotesIn(conductor->GetMeasure(STAFF, bar)))
            if (!playedOnly || PlayedKey(note) != 0)
                notes.push_back(note);
    return notes;
}

// The elements of a type under an element, in walk order.
std::vector<ECBase*> Find(ECBase* root, int type) {
    std::vector<ECBase*> found;
    if (!root)
        return found;
    ACFindEvents find;
    find.AddEvtType(type);
    find.Apply(root);
    MCEventList& events = find.GetEvents();
    for (POSITION pos = events.GetHeadPosition(); pos;)
        found.push_back(events.GetNext(pos));
    return found;
}

// Those not standing at the piece's start, which every piece keeps.
std::vector<ECBase*> Changes(const std::vector<ECBase*>& marks) {
    std::vector<ECBase*> changes;
    for (ECBase* mark : marks)
        if (mark->GetTime() && *mark->GetTime() != MCTime::TimeZero())
            changes.push_back(mark);
    return changes;
}

std::string Describe(ECNote* note) {
    std::ostringstream text;
    text << "note " << (PlayedKey(note) ? std::to_string(PlayedKey(note)) : std::string("(tied)")) << " at "
         << TicksOf(*note->GetTime()) << " length " << TicksOf(*note->GetDuration());
    return text.str();
}

}  // namespace

bool RenotationFixture::Start(const StartingPiece& piece) {
    std::vector<std::vector<notation_test::PlayedNote>> staves = {piece.played};
    if (!piece.lower.empty())
        staves.push_back(piece.lower);
    if (LoadMidi(notation_test::StavesFile(staves, TICKS, piece.meter)) != 1)
        return false;
    if (piece.upper.empty())
        return true;
    std::vector<CCBase*> batch;
    for (const notation_test::PlayedNote& played : piece.upper) {
        auto* note = new ECNote(Ticks(played.start), Ticks(played.length));
        note->SetVoiceTrack(1, STAFF);
        batch.push_back(new CCAdd(note, Conductor()->GetMeasure(STAFF, Ticks(played.start), 0, 1), NoteOn(played.key)));
    }
    RunBatch(batch);
    return true;
}

bool RenotationFixture::PlaceIn(unsigned pick, int offset, int& bar, int& ticks) {
    const int bars = Conductor()->GetMaxMeasureNumber();
    if (bars < 1)
        return false;
    bar = static_cast<int>(pick % static_cast<unsigned>(bars)) + 1;
    ECMeasure* measure = Conductor()->GetMeasure(TRACK_CONDUCTOR, bar);
    if (!measure || !measure->GetTime())
        return false;
    const MCTime start = *measure->GetTime();
    ECMeter* meter = Conductor()->GetMeterAtTime(start);
    const int length = meter ? meter->GetTicksPerMeasure(TICKS) : 4 * TICKS;
    ticks = TicksOf(start) + offset % length;
    return true;
}

std::string RenotationFixture::Apply(const Edit& edit) {
    switch (edit.kind) {
    case EditKind::ADD_NOTE: return AddNote(edit);
    case EditKind::REMOVE_NOTE: return RemoveNote(edit);
    case EditKind::MOVE_NOTE: return MoveNote(edit);
    case EditKind::LENGTHEN_NOTE: return LengthenNote(edit);
    case EditKind::INSERT_MEASURES: return InsertMeasures(edit);
    case EditKind::REMOVE_MEASURES: return RemoveMeasures(edit);
    case EditKind::ADD_METER: return AddMeter(edit);
    case EditKind::REMOVE_METER: return RemoveMeter(edit);
    case EditKind::ADD_KEY:
    case EditKind::ADD_CLEF: return AddMark(edit);
    case EditKind::REMOVE_KEY: return RemoveMark(edit, ET_KEY);
    case EditKind::REMOVE_CLEF: return RemoveMark(edit, ET_CLEF);
    }
    return "skip: unknown edit";
}

std::string RenotationFixture::AddNote(const Edit& edit) {
    int bar = 0, at = 0;
    if (!PlaceIn(edit.pick, edit.offset, bar, at))
        return "skip add: no measures";
    ECMeasure* measure = Conductor()->GetMeasure(STAFF, Ticks(at), 0, 1);
    if (!measure)
        return "skip add: the piece has no staff";   // an add with nowhere to go would leave its note to us
    auto* note = new ECNote(Ticks(at), Ticks(edit.length));
    note->SetVoiceTrack(edit.voice, STAFF);
    RunBatch({new CCAdd(note, measure, NoteOn(edit.key))});
    std::ostringstream text;
    text << "add note " << edit.key << " at " << at << " length " << edit.length << " voice " << edit.voice;
    return text.str();
}

std::string RenotationFixture::RemoveNote(const Edit& edit) {
    const std::vector<ECNote*> notes = StaffNotes(Conductor(), false);
    if (notes.empty())
        return "skip remove: no notes";
    ECNote* note = notes[edit.pick % notes.size()];
    const std::string text = "remove " + Describe(note);
    RunBatch({new CCRemove(note)});
    return text;
}

std::string RenotationFixture::MoveNote(const Edit& edit) {
    const std::vector<ECNote*> notes = StaffNotes(Conductor(), true);
    int bar = 0, at = 0;
    if (notes.empty() || !PlaceIn(edit.pick / 7, edit.offset, bar, at))
        return "skip move: no played notes";
    ECNote* note = notes[edit.pick % notes.size()];
    const std::string text = "move " + Describe(note) + " to " + std::to_string(at);
    auto* state = new SCEventEdit(STATE_EVENTS_EDITED);
    state->AddItem(note, Conductor()->GetMeasure(STAFF, Ticks(at), 0, 1), Ticks(at));
    SendState(state);
    return text;
}

std::string RenotationFixture::LengthenNote(const Edit& edit) {
    const std::vector<ECNote*> notes = StaffNotes(Conductor(), true);
    if (notes.empty())
        return "skip lengthen: no played notes";
    ECNote* note = notes[edit.pick % notes.size()];
    const std::string text = "lengthen " + Describe(note) + " to " + std::to_string(edit.length);
    // As a property page does: the element changed, then the edit announced.
    const MCTime length = Ticks(edit.length);
    note->SetDuration(&length);
    auto* state = new SCEventEdit(STATE_EVENTS_EDITED);
    state->AddItem(note, EDITITEM_EVENT);
    SendState(state);
    return text;
}

std::string RenotationFixture::InsertMeasures(const Edit& edit) {
    const int bars = Conductor()->GetMaxMeasureNumber();
    const int index = static_cast<int>(edit.pick % static_cast<unsigned>(bars + 1));   // bars: appended
    RunBatch({new CCAddMeasure(edit.count, index)});
    return "insert " + std::to_string(edit.count) + " measure(s) before bar " + std::to_string(index + 1);
}

std::string RenotationFixture::RemoveMeasures(const Edit& edit) {
    const int bars = Conductor()->GetMaxMeasureNumber();
    if (bars - edit.count < 2)
        return "skip remove measures: the piece keeps two";
    const int index = static_cast<int>(edit.pick % static_cast<unsigned>(bars - edit.count + 1));
    RunBatch({new CCRemoveMeasure(edit.count, index)});
    return "remove " + std::to_string(edit.count) + " measure(s) from bar " + std::to_string(index + 1);
}

std::string RenotationFixture::AddMeter(const Edit& edit) {
    int bar = 0, at = 0;
    if (!PlaceIn(edit.pick, 0, bar, at))
        return "skip add meter: no measures";
    auto* meter = new ECMeter(static_cast<unsigned char>(edit.numerator), static_cast<unsigned char>(edit.denominator),
                              METER_TYPE);
    const MCTime time = Ticks(at);
    meter->SetTime(&time);
    meter->SetVoiceTrack(METER_VOICE, TRACK_CONDUCTOR);
    RunBatch({new CCAddMeter(meter)});
    return "add meter " + std::to_string(edit.numerator) + "/" + std::to_string(edit.denominator) + " at bar " +
           std::to_string(bar);
}

std::string RenotationFixture::RemoveMeter(const Edit& edit) {
    const std::vector<ECBase*> meters = Changes(Find(ConductorStaffOf(Conductor()), ET_METER));
    if (meters.empty())
        return "skip remove meter: none after the first";
    auto* meter = static_cast<ECMeter*>(meters[edit.pick % meters.size()]);
    const std::string text = "remove meter at bar " + std::to_string(Conductor()->GetMeasureNumberAtTime(*meter->GetTime()));
    RunBatch({new CCRemoveMeter(meter)});
    return text;
}

std::string RenotationFixture::AddMark(const Edit& edit) {
    const int bars = Conductor()->GetMaxMeasureNumber();
    int bar = 0, at = 0;
    // A change from the second bar on: the opening clef and key stay.
    if (bars < 2 || !PlaceIn(edit.pick % static_cast<unsigned>(bars - 1) + 1, 0, bar, at))
        return "skip add key or clef: one bar";
    const bool key = edit.kind == EditKind::ADD_KEY;
    ECBase* mark = key ? static_cast<ECBase*>(new ECKey(static_cast<short>(edit.accidentals), 0))
                       : new ECClef(static_cast<unsigned char>(edit.clef));
    const MCTime time = Ticks(at);
    mark->SetTime(&time);
    mark->SetVoiceTrack(0, STAFF);
    std::string text = std::string(key ? "add key " + std::to_string(edit.accidentals)
                                       : "add clef " + std::to_string(edit.clef)) +
                       " at bar " + std::to_string(bar);
    // As the key and clef tools do: one standing there already is replaced
    // (taken out in the same batch, the engine told so), never doubled.
    ECBase* replaced = nullptr;
    for (ECBase* standing : Find(Conductor()->GetTrack(TRACK_STAFF, STAFF, 0), key ? ET_KEY : ET_CLEF))
        if (standing->GetTime() && *standing->GetTime() == time)
            replaced = standing;
    if (!replaced) {
        RunBatch({new CCAdd(mark, Conductor()->GetMeasure(STAFF, time, 0, 1))});
        return text;
    }
    Engine().SetReplaceEvent(1);
    RunBatch({new CCRemove(replaced), new CCAdd(mark, Conductor()->GetMeasure(STAFF, time, 0, 1))});
    return text + " (replacing the one there)";
}

std::string RenotationFixture::RemoveMark(const Edit& edit, int type) {
    const std::vector<ECBase*> marks = Changes(Find(Conductor()->GetTrack(TRACK_STAFF, STAFF, 0), type));
    const char* name = type == ET_KEY ? "key" : "clef";
    if (marks.empty())
        return std::string("skip remove ") + name + ": none after the opening";
    ECBase* mark = marks[edit.pick % marks.size()];
    const std::string text = std::string("remove ") + name + " at bar " +
                             std::to_string(Conductor()->GetMeasureNumberAtTime(*mark->GetTime()));
    RunBatch({new CCRemove(mark)});
    return text;
}

bool ReadBack(MCOpusDoc& document, MCOpusDoc& into) {
    into.DeleteContents();
    document.GetHeader()->SetFormat(DF_NATIVE);
    CMemFile written;
    {
        CArchive ar(&written, CArchive::store);
        ar.m_pDocument = &document;
        document.Serialize(ar);
        ar.Close();
    }
    try {
        CMemFile read(written.Detach());
        CArchive ar(&read, CArchive::load | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = &into;
        into.Serialize(ar);
        ar.Close();
    } catch (const CException& e) {
        into.DeleteContents();
        ADD_FAILURE() << "the written piece did not read back: " << e.what();
        return false;
    }
    return true;
}

void NotateAfresh(MCOpusDoc& reopened, CDC* layout, const std::function<void(CCantrel&, ECPerformance&)>& read) {
    if (ECPerformance* performance = reopened.GetBaseEvent()) {
        std::vector<ChordMark> marks = StripNotation(performance);
        CCantrel view;
        notation_test::ViewDriver driver(view);
        driver.LayOutAfterRuns(layout);
        driver.Attach(performance);
        // With its chords' marks back, the piece is laid out again whole,
        // the staves' rooms measured with the marks.
        if (GiveBackChordMarks(performance, marks) && layout) {
            CPagenate& pagenate = view.GetPagenate();
            pagenate.SetNotateInfo(&view.GetAutoNote().GetNotateInfo(), &view.GetAutoNote().GetDirtyRect());
            pagenate.SetRepagenateAll(1);
            pagenate.Prepare(layout);
            pagenate.BeginPagenate();
        }
        read(view, *performance);
        driver.Detach();
    }
    reopened.DeleteContents();   // the tree goes on a release thread, as a closed document's does
}

std::string FreshNotation(MCOpusDoc& reopened, CDC* layout) {
    std::string dump;
    NotateAfresh(reopened, layout,
                 [&](CCantrel&, ECPerformance& performance) { dump = notation_dump::DumpPiece(performance.GetConductor()); });
    return dump;
}

MCOpusDoc* RenotationFixture::Reopened(Through through) {
    // One document reads every copy (making a document is the slow part of
    // a fresh notation); it lets go of the last one first.
    if (!m_reopened)
        m_reopened = doc_support::DocumentParts::MakeDocument();
    MCOpusDoc* reopened = m_reopened.get();
    if (through == Through::MEMORY)
        return ReadBack(*Document(), *reopened) ? reopened : nullptr;
    reopened->DeleteContents();
    Document()->GetHeader()->SetFormat(DF_NATIVE);
    const std::string path = m_folder.File("piece.mmm");
    if (!Document()->OnSaveDocument(path.c_str())) {
        ADD_FAILURE() << "the piece was not saved: " << m_prompts.GetLast().text;
        return nullptr;
    }
    // The document keeps the file it saved to open (as the product does,
    // to save again in place): a copy is opened, as another program would.
    const std::string copy = m_folder.File("copy.mmm");
    std::error_code error;
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, error);
    if (error || !reopened->OnOpenDocument(copy.c_str())) {
        ADD_FAILURE() << "the saved piece did not open: " << m_prompts.GetLast().text;
        return nullptr;
    }
    return reopened;
}

std::string RenotationFixture::FreshDump(Through through) {
    MCOpusDoc* reopened = Reopened(through);
    return reopened ? FreshNotation(*reopened) : std::string();
}

std::vector<ChordMark> StripNotation(ECPerformance* performance) {
    std::vector<ChordMark> marks;
    ECConductor* conductor = performance ? performance->GetConductor() : nullptr;
    if (!conductor)
        return marks;
    std::lock_guard tree(performance->GetLock());
    // A chord's children other than its notes and dots are the user's marks.
    for (ECBase* chord : Find(performance, ET_CHORD)) {
        MCEventList* children = chord->GetChildren();
        const POSITION first = children ? children->FindEvent(ET_NOTE) : nullptr;
        for (POSITION pos = first ? children->GetHeadPosition() : nullptr; pos;) {
            ECBase* child = children->GetNext(pos);
            if (child->GetClassType() == ET_NOTE || child->GetClassType() == ET_DOT)
                continue;
            ECBase* note = children->GetAt(first);
            child->Ref();
            note->Ref();   // a tied continuation goes with the strip
            marks.push_back({child, note, chord->GetAncestor(ET_MEASURE, -1), *chord->GetTime(),
                             *chord->GetVoiceTrack()});
        }
    }
    // Groups first: a chord or tuplet leaving hands its notes to its measure.
    // A tuplet the user placed is the user's music, kept as the document
    // keeps it; the passes time its notes and fill it with rests again. So
    // is a tie the user placed, with the note it leads to.
    const auto placed = [](ECBase* element) {
        if (auto* tuplet = dynamic_cast<ECTuplet*>(element))
            return tuplet->IsPlaced();
        auto* tie = dynamic_cast<ECTie*>(element);
        return tie && tie->IsPlaced();
    };
    CCBase derived;
    for (int type : {ET_CHORD, ET_TUPLET, ET_BEAM, ET_TIE, ET_REST, ET_DOT})
        for (ECBase* element : Find(performance, type))
            if (!placed(element))
                derived.Discard(element);
    for (ECBase* note : Find(performance, ET_NOTE)) {
        if (PlayedKey(note) != 0 || placed(CTie().FindTieParent(static_cast<ECNote*>(note), TIE_BACKWARD)))
            continue;
        // A tied continuation: the value pass makes it. A mark the user hung
        // on it alone (a trill on a held note's tied part) goes with it and
        // back on the part made again where it stood.
        if (!notation_dump::ParentOfType(note, ET_CHORD))
            if (MCEventList* children = note->GetChildren())
                for (POSITION pos = children->GetHeadPosition(); pos;) {
                    ECBase* child = children->GetNext(pos);
                    if (child->GetClassType() == ET_ACCIDENTAL || child->GetClassType() == ET_DOT)
                        continue;
                    child->Ref();
                    note->Ref();
                    marks.push_back({child, note, note->GetAncestor(ET_MEASURE, -1), *note->GetTime(),
                                     *note->GetVoiceTrack()});
                }
        derived.Discard(note);
    }
    derived.Process();
    // An accidental sign is the record of a note's spelling (the user's or
    // the spelling pass's): the pass spells a note by the sign it carries,
    // and decides again whether to show it.
    for (ECBase* accidental : Find(performance, ET_ACCIDENTAL))
        if (DCctBase* display = dynamic_cast<DCctBase*>(accidental->GetData(DK_NOTATION, 0)))
            display->SetHidden(0);

    ACSetDirty dirty(8);
    for (uint8_t kind : {DCctBase::DIRTY_TIME, DCctBase::DIRTY_MULTIVOICE, DCctBase::DIRTY_VALUE,
                         DCctBase::DIRTY_SPELLING, DCctBase::DIRTY_STEM, DCctBase::DIRTY_BEAM,
                         DCctBase::DIRTY_CHORD, DCctBase::DIRTY_REST})
        dirty.AddDirtyKind(kind);
    dirty.Apply(performance);
    return marks;
}

namespace {

// The chord of `voice` at `time` among the measure's children, else its
// lone note there; `otherwise` when there is neither.
ECBase* ChordAt(ECBase* measure, const MCTime& time, const MCVoiceTrack& voice, ECBase* otherwise) {
    MCEventList* children = measure->GetChildren();
    ECBase* lone = nullptr;
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        ECBase* child = children->GetNext(pos);
        if (!child->GetTime() || !(*child->GetTime() == time) || !(*child->GetVoiceTrack() == voice))
            continue;
        if (child->GetClassType() == ET_CHORD)
            return child;
        if (child->GetClassType() == ET_NOTE && !lone)
            lone = child;
    }
    return lone ? lone : otherwise;
}

}  // namespace

bool GiveBackChordMarks(ECPerformance* performance, std::vector<ChordMark>& marks) {
    if (marks.empty())
        return false;
    {
        std::lock_guard tree(performance->GetLock());
        for (const ChordMark& kept : marks) {
            MCEventList* parents = kept.note->GetParents();
            const POSITION chord = parents ? parents->FindEvent(ET_CHORD) : nullptr;
            ECBase* parent = chord ? parents->GetAt(chord) : kept.note;
            if ((!parents || parents->IsEmpty()) && kept.measure)
                parent = ChordAt(kept.measure, kept.time, kept.voice, parent);
            if (parent->GetParents() && !parent->GetParents()->IsEmpty())
                parent->AddChild(kept.mark, SORTED);
            if (DCctBase* display = NotationDisplayOf(parent))
                display->SetFrameDirty(1);
        }
    }
    for (const ChordMark& kept : marks) {
        kept.mark->Unref(1);
        kept.note->Unref(1);
    }
    marks.clear();
    return true;
}

// The differences from a fresh notation that are no fault, each with the
// reason: what a pattern matches is written the same way on both sides.
struct Allowance {
    const char* reason;
    std::regex pattern;
    const char* as;
};

const std::vector<Allowance>& Allowances() {
    static const std::vector<Allowance> table = {
        {"A spelled pitch counts as spelled, whichever spelling: a note keeps the spelling it has (its accidental "
         "sign records it), so the letter chosen for it may depend on the notes it stood beside when it was first "
         "spelled. An unknown pitch stays unknown.",
         std::regex(R"(pitch=[^ ?][^ ]*)"), "pitch=*"},
        {"Rests side by side under the same beam mark count by the gap they fill (from the first one's start "
         "to whatever follows them): a renotation keeps the rests beside what it changed and divides only the "
         "part of the gap it opened, so the same silence may come in another order of values than a fresh "
         "notation gives it.",
         std::regex(R"(rest\(at=(-?\d+) value=[^ )]+ beam=([^ )]+)\)(?: rest\(at=-?\d+ value=[^ )]+ beam=\2\))*)"),
         "rests(at=$1 beam=$2)"},
    };
    return table;
}

// Where a bar holds several voices, a rest of one voice that stands where
// a rest of another stands, of the same length, is shown once, as the
// lower voice's. Whether two rests meet so depends on how each voice's
// silence is divided, which a renotation may do otherwise than a fresh
// notation (see the allowance of rests above; a rest the user placed
// divides a silence until a fresh notation makes its rests anew). So in
// such a bar the rests are left out of the comparison: the notes of every
// voice are compared, and that each voice fills its bar is checked apart
// (voicecheck.h).
std::string WithoutRestsOfSharedBars(const std::string& dump) {
    static const std::regex kBarLine(R"(^(staff \d+ bar \d+) voice \d+:)");
    static const std::regex kRests(R"( rests?\([^()]*\))");
    std::vector<std::string> lines;
    std::map<std::string, int> voices;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        std::smatch bar;
        if (std::regex_search(line, bar, kBarLine))
            ++voices[bar[1].str()];
        lines.push_back(line);
    }
    std::string out;
    for (const std::string& line : lines) {
        std::smatch bar;
        const bool shared = std::regex_search(line, bar, kBarLine) && voices[bar[1].str()] > 1;
        out += (shared ? std::regex_replace(line, kRests, "") : line) + "\n";
    }
    return out;
}

std::string WithAllowances(std::string dump) {
    for (const Allowance& allowance : Allowances())
        dump = std::regex_replace(dump, allowance.pattern, allowance.as);
    return dump;
}

// Where a chord's note stands among the others: its spelled pitch in
// semitones (a percussion note's staff degree), or its key while it is not
// spelled; a note with neither goes last.
int PitchOrderOf(const std::string& note) {
    static const std::regex kSpelled(R"(pitch=([A-G])(bb|b|#|x)?(-?\d+))");
    static const std::regex kPercussion(R"(pitch=perc(-?\d+))");
    static const std::regex kKey(R"(key=(\d+))");
    static const int kLetter[] = {9, 11, 0, 2, 4, 5, 7};   // A..G above C
    std::smatch found;
    if (std::regex_search(note, found, kSpelled)) {
        const std::string sign = found[2].str();
        const int accidental = sign == "bb" ? -2 : sign == "b" ? -1 : sign == "#" ? 1 : sign == "x" ? 2 : 0;
        return (std::stoi(found[3].str()) + 1) * 12 + kLetter[found[1].str()[0] - 'A'] + accidental;
    }
    if (std::regex_search(note, found, kPercussion) || std::regex_search(note, found, kKey))
        return std::stoi(found[1].str());
    return std::numeric_limits<int>::max();
}

// A chord's notes are a set to the page: it draws them, sets its heads
// aside and ties them in pitch order, finds its outer notes by pitch, and
// every note of it has the chord's value, start and stem direction. The
// order of its children is only the order they joined it in, which a
// renotation (continuations added to a chord that stood already) and a
// fresh notation (the chord built in one pass) may give otherwise. So each
// chord's notes are compared in pitch order, lowest first; notes of one
// pitch by the rest of their text, as compared.
std::string WithChordNotesInPitchOrder(const std::string& dump) {
    static const std::string kNotesFrom = "[note(";
    static const std::string kBetween = ") note(";
    std::string out;
    size_t done = 0;
    for (size_t chord = dump.find("chord("); chord != std::string::npos; chord = dump.find("chord(", done)) {
        const size_t open = dump.find('[', chord);
        const size_t close = open == std::string::npos ? open : dump.find(']', open);
        if (close == std::string::npos || dump.compare(open, kNotesFrom.size(), kNotesFrom) != 0)
            break;
        // The notes hold no brackets, and a note's text no ") note(".
        std::vector<std::string> notes;
        const std::string inside = dump.substr(open + 1, close - open - 1);
        for (size_t from = 0;;) {
            const size_t next = inside.find(kBetween, from);
            notes.push_back(inside.substr(from, next == std::string::npos ? next : next + 1 - from));
            if (next == std::string::npos)
                break;
            from = next + 2;
        }
        std::stable_sort(notes.begin(), notes.end(), [](const std::string& a, const std::string& b) {
            const int pitchA = PitchOrderOf(a);
            const int pitchB = PitchOrderOf(b);
            return pitchA != pitchB ? pitchA < pitchB : WithAllowances(a) < WithAllowances(b);
        });
        out += dump.substr(done, open + 1 - done);
        for (size_t i = 0; i < notes.size(); ++i)
            out += (i ? " " : "") + notes[i];
        done = close;
    }
    return out + dump.substr(done);
}

std::string Compared(const std::string& dump) {
    return WithoutRestsOfSharedBars(WithAllowances(WithChordNotesInPitchOrder(dump)));
}

// The lines of a text.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The spelled pitches of a line of a dump, in order.
std::vector<std::string> SpellingsOf(const std::string& line) {
    static const std::regex kSpelling(R"(pitch=([^ ]+))");
    std::vector<std::string> spelled;
    for (std::sregex_iterator it(line.begin(), line.end(), kSpelling), end; it != end; ++it)
        spelled.push_back((*it)[1].str());
    std::sort(spelled.begin(), spelled.end());
    return spelled;
}

// Whether two lines of the dumps (one voice of one bar), as compared, differ
// only in their stems where a note of them is spelled otherwise: a stem's
// direction follows the written pitches of its chord or beam group (D sharp
// 5 stands a step lower than E flat 5), and a note keeps the spelling it
// was given (see the allowance of spellings above).
bool StemsFollowOtherSpellings(const std::string& renotated, const std::string& fresh,
                               const std::string& renotatedCompared, const std::string& freshCompared) {
    static const std::regex kStem(R"( stem=[a-z]+)");
    return SpellingsOf(renotated) != SpellingsOf(fresh) &&
           std::regex_replace(renotatedCompared, kStem, "") == std::regex_replace(freshCompared, kStem, "");
}

::testing::AssertionResult SameNotation(const std::string& renotatedDump, const std::string& freshDump) {
    const std::string renotated = Compared(renotatedDump);
    const std::string fresh = Compared(freshDump);
    if (renotated == fresh)
        return ::testing::AssertionSuccess();
    // Line by line, where the lines pair up: stems may follow spellings.
    const std::vector<std::string> rawA = LinesOf(renotatedDump), rawB = LinesOf(freshDump);
    const std::vector<std::string> comparedA = LinesOf(renotated), comparedB = LinesOf(fresh);
    if (rawA.size() == rawB.size() && comparedA.size() == rawA.size() && comparedB.size() == rawB.size()) {
        bool alike = true;
        for (size_t i = 0; i < rawA.size() && alike; ++i)
            alike = comparedA[i] == comparedB[i] ||
                    StemsFollowOtherSpellings(rawA[i], rawB[i], comparedA[i], comparedB[i]);
        if (alike)
            return ::testing::AssertionSuccess();
    }
    std::istringstream a(renotatedDump);
    std::istringstream b(freshDump);
    std::string lineA, lineB;
    std::ostringstream differ;
    int shown = 0;
    while (shown < 4) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB)
            break;
        if (moreA && moreB && Compared(lineA) == Compared(lineB))
            continue;
        differ << "\n  renotated: " << (moreA ? lineA : "(none)") << "\n  fresh:     " << (moreB ? lineB : "(none)");
        ++shown;
    }
    return ::testing::AssertionFailure() << "the renotated piece differs from a fresh notation of it:" << differ.str();
}

::testing::AssertionResult PageAsFresh(MCOpusDoc& document, CCantrel& view) {
    ECPerformance* performance = document.GetBaseEvent();
    const std::string page = notation_dump::DumpPiece(performance ? performance->GetConductor() : nullptr);
    std::unique_ptr<MCOpusDoc> copy = doc_support::DocumentParts::MakeDocument();
    if (!ReadBack(document, *copy))
        return ::testing::AssertionFailure() << "the piece did not read back";
    CClientDC dc(&view);
    view.OnPrepareDC(&dc);
    return SameNotation(page, FreshNotation(*copy, &dc));
}

}  // namespace renotation_check
