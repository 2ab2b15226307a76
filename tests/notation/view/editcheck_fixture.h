// The edit checker's fixture (editcheck_test.cpp tells what it checks):
// the piece opened in a score window, what stands on its page, the edits
// made through the window's messages, and the checks after each edit.
// The fixture's parts are defined by topic: editcheck_piece.cpp (the piece
// and what stands), editcheck_drags.cpp and editcheck_edits.cpp (the
// edits), editcheck_kept.cpp and editcheck_checks.cpp (the checks),
// editcheck_test.cpp (the seeded runs).
//
// User-interface thread (the test's).
#pragma once

#include "app/addmeasuresdlg.h"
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
#include "notation/tools/insertcursor.h"
#include "notation/tools/lyriccursor.h"
#include "notation/tools/lyricedit.h"
#include "notation/tools/musiccursor.h"
#include "notation/view/viewids.h"
#include "platform/ui/dialog_script.h"
#include "sequencer/performers.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/pages/inspector_beside.h"
#include "tests/notation/support/drawnplaces.h"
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

namespace edit_check {

constexpr UINT IDR_EDITCHECK_MAIN = 29931;
constexpr UINT IDR_EDITCHECK_DOC = 29932;

constexpr int EDITS_PER_SEQUENCE = 6;
// The seeds the suite runs, 1 to SUITE_SEEDS, by tests of SEEDS_PER_TEST.
constexpr uint32_t SUITE_SEEDS = 300;
constexpr uint32_t SEEDS_PER_TEST = 10;
// The checks that are switched on and off (editcheck_test.cpp's top): a
// check switched off names what must hold before it is switched on.
struct CheckSwitch {
    const char* name;
    bool set;
    const char* waitsFor;
};
// (b): a chord's arpeggio or trill stays while a note stands at its time
// (an arpeggio while two notes of one length do).
constexpr CheckSwitch kChordMarks{"chord marks", true, nullptr};
// (h): every head and rest is drawn where a fresh notation draws it.
constexpr CheckSwitch kDrawnAsAfresh{"drawn as afresh", true, nullptr};
// (h): every staff mark is drawn where a fresh notation draws it, not only
// one placed from the palette.
constexpr CheckSwitch kMarksAsAfresh{"marks as afresh", true, nullptr};
// (n): every head stands on its own staff (whatever mark joins it to the
// other staff's notes), on the page and reopened.
constexpr CheckSwitch kHeadsOnStaves{"heads on their staves", true, nullptr};
// (h): every mark that stands on notes is drawn in their bar and column.
constexpr CheckSwitch kMarksOnNotes{"marks on their notes", true, nullptr};
// (i): the page has the bars its notes opened from its MIDI file make.
constexpr CheckSwitch kBarsAsAFile{"bars as a file", true, nullptr};
// (j): after the palette's Dot the page shows what it lengthens at the
// dotted value of what it showed, or nothing changed.
constexpr CheckSwitch kDottedValue{"dotted value", true, nullptr};
// (k): no pedal mark, tempo mark, syllable or trill is drawn over a head,
// stem, beam or ledger line of its staff, and no dynamic over a head: one
// switch a kind of mark (a fermata is a tempo mark).
constexpr CheckSwitch kTempoClear{"tempo marks clear of notes", true, nullptr};
constexpr CheckSwitch kTrillsClear{"trills clear of notes", true, nullptr};
constexpr CheckSwitch kSyllablesClear{"syllables clear of notes", true, nullptr};
constexpr CheckSwitch kPedalClear{"pedal marks clear of notes", true, nullptr};
constexpr CheckSwitch kDynamicsClear{"dynamics clear of heads", true, nullptr};
// (l): after the palette's Triplet placed where a note of its key is
// shown, no key is struck more often than before.
constexpr CheckSwitch kStruckOnce{"struck once", true, nullptr};
// (p): a lone note dragged, or a chord dragged whole, takes its marks to
// where its notes now stand (on their tied parts too).
constexpr CheckSwitch kDraggedMarks{"dragged marks", true, nullptr};
inline bool On(const CheckSwitch& check) {
    return SwitchedOn(check.name, check.set);
}
// A switched-off check switched on for a test's lifetime, as naming it in
// STAFFWRIGHT_EDITCHECK_ENABLE does (added to what the run names).
class ScopedEnable {
public:
    explicit ScopedEnable(const CheckSwitch& check) {
        const char* named = std::getenv("STAFFWRIGHT_EDITCHECK_ENABLE");
        if (named)
            m_saved = named;
        const std::string now = m_saved ? *m_saved + "," + check.name : std::string(check.name);
        setenv("STAFFWRIGHT_EDITCHECK_ENABLE", now.c_str(), 1);
    }
    ~ScopedEnable() {
        if (m_saved)
            setenv("STAFFWRIGHT_EDITCHECK_ENABLE", m_saved->c_str(), 1);
        else
            unsetenv("STAFFWRIGHT_EDITCHECK_ENABLE");
    }
    ScopedEnable(const ScopedEnable&) = delete;
    ScopedEnable& operator=(const ScopedEnable&) = delete;

private:
    std::optional<std::string> m_saved;
};
constexpr int kGate = 66;   // percent of a note's value a note placed with the tool plays
constexpr unsigned char kCrescendo = 14;
// The palette's buttons.
constexpr UINT kRestButtons[] = {31936, 31937, 31938};   // half, quarter, eighth
constexpr UINT kTempoButton = 31998;
constexpr UINT kNoteButtons[] = {IDC_SYMBOL_HALF_NOTE, IDC_SYMBOL_QUARTER_NOTE, 31933};   // half, quarter, eighth
constexpr UINT kDotButton = 31942;
constexpr UINT kForteButton = 31994;
constexpr UINT kLyricButton = 32000;
constexpr UINT kTextButton = 31999;
constexpr UINT kPedalButton = 32001;
constexpr UINT kSlurButton = 31944;
constexpr int kResolution = 64;   // the notation's finest division, in ticks
constexpr int kLowestTreble = 60;   // a grand staff's treble takes C4 and up
// How far, in view units, a placed mark may stand from where a fresh
// notation draws it: the rounding of a text's centring, far less than a
// pixel.
constexpr int kPlaceSlack = 2;
// How far, in view units, a head or a rest may stand from where a fresh
// notation draws it, and how far a mark's end from the heads it stands on
// (two heads' width: a slur ends, and a trill begins, clear of the signs
// before a chord's heads).
constexpr int kDrawnSlack = 2;
constexpr int kOnNotesSlack = 320;

inline MCTime Time(int ticks) {
    return MCTime(static_cast<float>(ticks) / TICKS);
}
inline int Ticks(const MCTime* time) {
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

inline std::string Show(const Sounding& s) {
    std::ostringstream text;
    text << s.kind << "/" << s.start << "/" << s.length;
    if (s.value)
        text << " (" << s.value << ")";
    return text.str();
}

// A tempo mark's type and tempo as one number (type * 1000 + quarters a
// minute); a pause sign by its type alone, for it sets no tempo.
inline int TempoValue(ECTempo* tempo) {
    const int type = tempo->GetTempoType() * 1000;
    return tempo->IsPause() ? type : type + static_cast<int>(std::lround(tempo->GetTempo(1.0f)));
}

// A played note and where the page shows it: from its notated start to the
// notated end of the last note tied to it, ticks.
struct Placed {
    Sounding sound;
    int from = 0;
    int to = 0;
    int voice = 0;   // its staff and voice, as one number
    auto operator<=>(const Placed&) const = default;
};

// What the checks compare before and after an edit.
struct Snapshot {
    std::vector<Sounding> notes;        // played notes by key
    std::vector<Sounding> shown;        // the same, each with the length the page shows as its value
    std::vector<Placed> placed;         // the same, each with where the page shows it
    std::vector<std::vector<Sounding>> slurs;   // each slur's notes
    std::vector<Sounding> chordMarks;   // arpeggios and trills by type, where the page shows their chords
    // Each of them with the first notes of the tie chains its chord holds:
    // a chain notated anew carries the mark to the part the page now shows.
    std::vector<std::pair<Sounding, std::vector<Sounding>>> chordMarkChains;
    std::vector<Sounding> spans;        // the pedal and the hairpin by type
    std::vector<Sounding> tempi;        // tempo marks and fermatas
    std::vector<Sounding> staffMarks;   // dynamics, pedal marks, syllables and texts by type, start and length
    // Those of them standing on a note the page shows after its bar line,
    // struck before it, each with where the page shows the note (`from`).
    std::vector<Placed> earlyMarks;
    std::set<int> chords;               // where a voice strikes two notes of one length, or the page shows a chord
    std::vector<std::vector<Sounding>> pageChords;   // the played notes of each chord the page shows, sorted
    int bars = 0;
    int end = 0;                        // where the last bar ends, in ticks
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
    // A meter change the run held goes with it, and the bars after the gap
    // that stood in that meter are barred again in the meter before the
    // run: their notes keep their times, and what follows them (from
    // `rebarredFrom`, in ticks once the run is gone) moves `rebarredBy`.
    int rebarredFrom = -1, rebarredBy = 0;
    std::vector<Sounding> shownAsPlayed;    // notes the page must still show as they sound
    std::vector<Sounding> chordMates;       // (c): the notes the page shows in one chord with notes dragged in pitch only
    int placedMark = 0;                     // the type of a mark placed from the palette (ET_DYNAMIC, ET_LYRIC)
    int placedAt = -1;                      // its time in ticks
    std::vector<Sounding> revoiced;         // notes the user sent to another voice
    // Added measures: where they went in (ticks), their length, whether at
    // the end of the piece, and the times of the notes struck a hair
    // before that bar line that the page shows after it (they move with
    // the bar after it, and so do the marks on them).
    int insertedAt = -1, insertedLength = 0;
    bool insertedAtTheEnd = false;
    std::vector<int> insertedEarly;
    // The played notes the user tied to a note shown from that bar line:
    // they sound on over the new measures, to the end of that note.
    std::vector<Sounding> insertedHeldOn;
    std::vector<Sounding> dotted;           // (j): the struck notes the Dot lengthens, as they stood
    int dottedFrom = -1;                    // (j): ticks, where the page showed them
    int dottedValue = 0;                    // (j): the value it showed them at, dotted (0: none asked)
    // A drag: the notes it took along go with their chord's marks, which
    // are looked for where the notes now stand.
    bool dragged = false;
    // (l): after the palette's Triplet that turns a note into its first,
    // how often each key was struck before it (empty: no such Triplet).
    std::map<int, int> struckBefore;
    // The palette's Triplet clicked on a note or a rest: the played note of the
    // triplet's key shown where the triplet starts, in no triplet yet,
    // which becomes the triplet's first note, struck where it was at its
    // velocity, at the length of the triplet's first note (kind 0: none).
    Sounding turned;
    int turnedVelocity = 0;
    int turnedLength = 0;
    // (m): syllables typed with the lyric tool, in the order typed, each
    // stepped to the next with Space.
    std::vector<std::string> typed;
};

class EditCheck : public tool_test::InsertView {
protected:
    EditCheck() : InsertView(IDR_EDITCHECK_MAIN, IDR_EDITCHECK_DOC) {}

    void SetUp() override {
        InsertView::SetUp();
        gate = std::make_unique<notation_test::DurationGate>(kGate);
        copy = MakeDocument();
        unrecorded = MakeDocument();
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->clear();
    }
    void TearDown() override {
        copy.reset();
        unrecorded.reset();
        inspector.Close();
        InsertView::TearDown();
        gate.reset();
    }

    // The seed's piece played as editgen.h's TimingOf says, or as `timing`
    // says whatever the seed (a sequence kept for a fault found so).
    bool RunSequence(uint32_t seed, bool verbose, std::optional<Timing> timing);
    // The seeds from first to last, or those the environment names (see
    // the top).
    void RunSeeds(uint32_t first, uint32_t last, std::optional<Timing> timing = std::nullopt);
    // Kinds a sequence written down before they came is made without.
    std::vector<EditKind> kindsLeftOut;
    // Add Measures came after the sequences written down for faults found:
    // only the suite's seeded runs (and the seeds the environment names)
    // draw it.
    bool drawsAddMeasures = false;
    // Slurs over both staves, typed syllables, edits while recording and
    // Tie Notes came after those too: only the suite's seeded runs (and the
    // seeds the environment names) draw them.
    bool drawsLaterKinds = false;
    // One edit on `piece`, opened, aimed at its played note of `key` (the
    // first): what it did in words, and after it the played notes (key,
    // start, length; ticks); none when the piece did not open, the key is
    // not played or the edit was skipped.
    std::pair<std::string, std::vector<Sounding>> EditOnce(const Piece& piece, Edit edit, int key);
    // Meters placed on `piece`, opened, at bar lines in the order given,
    // then Remove Measures of `count` bars from bar `from`, with the checks
    // after each: the played notes after the removal (none when the piece
    // did not open).
    struct MeterAt {
        int bar = 1;
        int numerator = 4, denominator = 4;
    };
    std::vector<Sounding> RemoveMeasuresAfterMeters(const Piece& piece, const std::vector<MeterAt>& meters, int from,
                                                    int count);
    // `piece`, opened, edited by `edits` in turn, with the checks after
    // each (and after the opening): false when the piece did not open.
    bool EditInTurn(const Piece& piece, const std::vector<Edit>& edits);

private:
    static int FailuresSoFar() {
        return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    }

    // ---- the piece
    // ----------------------------------------------------------------------------
    bool Open(const edit_check::Piece& piece);
    void CloseLast();
    void AddUnder(ECBase* mark, ECBase* parent, int start);
    ECBase* Staff() { return Measure(1)->GetAncestor(ET_STAFF, -1); }
    ECBase* ConductorStaff() { return Conductor()->GetDescendant(ET_CONDUCTORSTAFF, -1); }
    // Bars as the conductor bars the piece: a meter placed on the way (an
    // edit while recording places some) makes bars of another length than
    // the opening one. Bar `bar` (1 on) starts at BarStart; bars past the
    // last go on at the last one's length.
    int BarStart(int bar);
    int BarLength(int bar) { return BarStart(bar + 1) - BarStart(bar); }
    int PieceEnd() { return BarStart(Conductor()->GetMaxMeasureNumber() + 1); }

    // Marks placed from the palette once the piece is notated, under the
    // notes struck before their bars (a forte, a syllable, a text and a
    // pedal mark in turn, a bar's first note each), and a trill on the
    // first lone note's tied part (editcheck_early.cpp).
    void MarkEarlyNotes();
    void TrillOnATiedPart();
    // The lyric tool's box, open at a note: a syllable typed, Enter.
    void TypeSyllable();

    // ---- what stands
    // --------------------------------------------------------------------------
    // The dynamics, pedal marks, syllables and texts (editcheck_early.cpp).
    void TakeStaffMarks(Snapshot& shot);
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
    // writes it. A chord's notes share one value: a note of a chord may be
    // written as long as the read-back length of the longest of them.
    static bool ShownAsPlayed(ECNote* note) {
        CTie chain;
        ECNote* head = chain.GetHeadOfTie(note);
        ECNote* tail = chain.GetTailOfTie(note);
        if (!head || !tail)
            return false;
        const int start = Ticks(note->GetTime());
        const int played = Ticks(note->GetDuration());
        const auto readBackEnd = [](ECBase* struck) {
            const MCTime heard = ECNote::ScaleDuration(struck->GetDuration(), 1);
            return Ticks(struck->GetTime()) + Ticks(&heard);
        };
        int longest = readBackEnd(note);
        ECBase* chord = notation_dump::ParentOfType(head, ET_CHORD);
        MCEventList* members = chord ? chord->GetChildren() : nullptr;
        for (POSITION pos = members ? members->GetHeadPosition() : nullptr; pos;)
            if (ECBase* member = members->GetNext(pos); member->GetClassType() == ET_NOTE && member->GetDuration())
                longest = std::max(longest, readBackEnd(member));
        const int shown = Ticks(tail->GetTime()) + ShownLength(tail) - Ticks(head->GetTime());
        // (A read-back length, in whole ticks, may fall a tick short of the
        // value written for it.)
        return Ticks(head->GetTime()) == start && shown >= played && shown <= std::max(played, longest - start + 1);
    }
    // The time a note's value takes on the page, ticks: in the measure's
    // plain division, so a tuplet's note counts at its share of the beat
    // (a triplet eighth 85, where its stored value in the tuplet's own
    // division is 128).
    static int ShownLength(ECNote* note) {
        return std::max(0, NotateTickDuration(GetNotateData(note), DCctTuplet::TICKS_NORMAL));
    }
    // Where the page shows a note, a rest or a chord: its measure's time
    // plus its notated start there (a note struck a little before a bar
    // line is shown in the bar after it), ticks; its own time where it is
    // not notated.
    static int NotatedStart(ECBase* element) { return drawn_places::ShownStart(element); }
    // Where the page shows the note: from its head's notated start to the
    // notated end of the last note tied to it, ticks.
    static std::pair<int, int> ShownSpan(ECNote* note) {
        CTie chain;
        ECNote* head = chain.GetHeadOfTie(note);
        ECNote* tail = chain.GetTailOfTie(note);
        if (!head || !tail)
            return {Ticks(note->GetTime()), Ticks(note->GetTime())};
        return {NotatedStart(head), NotatedStart(tail) + ShownLength(tail)};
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
    static int VelocityOf(ECNote* note) {
        auto* performer = dynamic_cast<DCsqMidi*>(note->GetData(DK_SEQUENCER, 0));
        return performer ? performer->GetMidiData().GetDataByte2() : -1;
    }
    static Sounding SoundOf(ECNote* note) {
        return {GetPlayedKey(note), Ticks(note->GetTime()), Ticks(note->GetDuration()), 0};
    }

    // ---- the edits, through the window
    // --------------------------------------------------------
    std::string Apply(const Edit& edit, Aim& aim);
    // One step of a sequence: the edit applied, then the checks: what it
    // did in words, with the counts of notes, chord marks and slurs before
    // and after it; the piece dumped after it when `verbose`.
    std::string ApplyAndCheck(const Edit& edit, bool verbose);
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
    // The played notes of `key` the page shows in a triplet.
    std::vector<ECNote*> TripletNotes(int key);
    std::string Dot(const Edit& edit, Aim& aim);
    // The note the Dot aims at: now and then (a group edit) one the page
    // shows as an eighth with a note struck where it ends, else any.
    ECNote* DotTarget(const Edit& edit, const std::vector<ECNote*>& notes);
    // (j): what the Dot promises of `parent` (the note or chord the tool
    // takes), recorded in `aim`.
    void AimDot(ECBase* parent, Aim& aim);
    std::string PlaceMark(const Edit& edit, Aim& aim);
    std::string Slur(const Edit& edit, Aim& aim);
    // A slur over notes of both staves of a grand staff: the palette's Slur
    // dragged as a rectangle over both, or Slur Notes over a selection of
    // both (editcheck_marks.cpp).
    std::string SlurBothStaves(const Edit& edit, Aim& aim);
    // The lyric tool clicked under a note (a chord the page shows where
    // there is one), three syllables typed, Space after each but the last,
    // Return (editcheck_lyrics.cpp).
    std::string TypeLyrics(const Edit& edit, Aim& aim);
    int syllablesTyped = 0;   // in the sequence, to tell each edit's syllables apart
    // Record, one to three measure or meter commands, Stop; then the same
    // commands run one by one, not recording, on the piece as it stood
    // read back and notated afresh, and the played notes of the two
    // compared (editcheck_recording.cpp).
    std::string RecordEdits(const Edit& edit, Aim& aim);
    struct MeasureCommand {
        enum Kind { REMOVE, ADD, METER } kind = REMOVE;
        int bar = 1;        // from, before, or where the meter goes
        int count = 1;      // bars removed or added
        int numerator = 3;  // a meter's, over quarters or eighths
        int denominator = 4;
    };
    std::string RunCommand(const MeasureCommand& command, MCOpusDoc* on);
    std::unique_ptr<MCOpusDoc> unrecorded;   // the piece before a recording, run one by one
    std::string SecondVoice(const Edit& edit, Aim& aim);
    std::string AddMeasures(const Edit& edit, Aim& aim);   // editcheck_added.cpp
    // Add Measures through the dialog, `count` of them before bar `before`
    // (bars + 1: at the end); `up` says it as "after the bar before".
    std::string AddMeasuresBefore(int before, int count, bool up, Aim& aim);
    // Remove Measures of `count` bars from bar `from`.
    std::string RemoveMeasuresFrom(int from, int count, Aim& aim);
    // What barring again a removal of those bars brings (Aim::rebarredFrom).
    void AimRebarring(int from, int count, Aim& aim);
    // Edit > Tie Notes over two notes of one key the tie tool joins, and an
    // edit aimed at the tie after it (editcheck_ties.cpp).
    std::string TieNotes(const Edit& edit, Aim& aim);
    std::string AfterTie(const Edit& edit, Aim& aim);
    // The played note the last Tie Notes made the head of a tie, as it
    // sounded then; none when that edit joined nothing.
    std::optional<Sounding> lastTie;
    // A dragged note standing alone in its voice takes its own marks with
    // it, even where another voice sounds at its time (two voices strike
    // no chord), as a deleted one does.
    static void LoneNotesTakeTheirMarks(const std::vector<ECNote*>& dragged, Aim& aim) {
        for (ECNote* note : dragged)
            if (!notation_dump::ParentOfType(note, ET_CHORD))
                aim.marks.push_back({-1, NotatedStart(note), 0, 0});
    }
    // Where a drag onto another note, into its middle or onto the last
    // beats takes the pressed note's head; false when nowhere.
    bool OntoTarget(const Edit& edit, ECNote* pressed, CPoint& target, std::string& where);
    // `key`, or where the staff gives it no degree of its own at the tick
    // of the bar, its neighbour a semitone over it (`toward` 1) or under it
    // (-1) when that one has a degree (a click or a drop lands on a
    // degree); `key` when neither has.
    int KeyOnADegree(int bar, int tick, int key, int toward) {
        return ReadsKey(bar, tick, key) || !ReadsKey(bar, tick, key + toward) ? key : key + toward;
    }
    // The last two beats' starts.
    int LastBeat(bool veryLast) {
        const int end = PieceEnd();
        return end - TICKS * (veryLast ? 1 : 2);
    }
    // A point between the staves of a grand staff at a tick of a bar (under
    // the staff when it is one), device pixels.
    CPoint BetweenStaves(int bar, int tick);

    // Whether the note tool finds a staff measure to place in at the device
    // point.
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
    std::pair<int, int> BarAndTick(int ticks);
    // Whether the page draws bar `bar`: a note played past the piece's end
    // can stand in a bar made after the last one the page lays out, and
    // there is no place on the page to aim at in it.
    bool OnPage(int bar) {
        ECMeasure* measure = bar >= 1 ? Measure(bar) : nullptr;
        return Column(bar) && measure && measure->GetData(DK_NOTATION, 0);
    }

    // ---- the checks
    // ---------------------------------------------------------------------------
    void CheckAfter(const Snapshot& before, const Aim& aim);
    void CheckKept(const Snapshot& before, const Snapshot& after, const Aim& aim);
    void CheckShown(const Snapshot& before, const Snapshot& after, const Aim& aim);
    int ToTheLastBarLine(const Sounding& sound, const Snapshot& after);
    void CheckDotted(const Snapshot& before, const Snapshot& after, const Aim& aim);
    // (l) after the palette's Triplet no key is struck more often than
    // before (editcheck_ties.cpp).
    void CheckStrikes(const Aim& aim);
    // (k) marks stand clear of the notes in the drawing (editcheck_clear.cpp).
    void CheckMarksClear();
    // (m) each syllable typed stands on the stop after the one before it,
    // as the page shows the stops (editcheck_lyrics.cpp).
    void CheckTyped(const Aim& aim);
    // A dragged chord's (or lone note's) marks, looked for where its notes
    // now stand, found among `marks` and taken from them (editcheck_kept.cpp).
    bool WentWithItsNotes(const Snapshot& before, const Snapshot& after, const Aim& aim, const Sounding& stood,
                          std::vector<std::pair<Sounding, std::vector<Sounding>>>& marks);
    // (e), and after a removed run (g): the exported file's notes are those
    // that sound (`notes`, when given).
    void CheckTempoMap(const Snapshot& after, const std::vector<Sounding>* notes);
    // (b) a mark standing on a note struck before its bar goes where the
    // note goes (editcheck_early.cpp).
    void CheckMarksOnEarlyNotes(const Snapshot& before, const Snapshot& after, const Aim& aim);
    // (b) a chord's mark on a tied part is asked for wherever it stood, not
    // only where a head is shown: while the chain it stood on still sounds
    // there, not aimed at by the edit (editcheck_early.cpp). `heads` are
    // the heads of the chains the mark stood on; `mostInOneVoice`, when
    // given, is set to the most of those chains one voice shows there.
    static bool TiedPartStillSounds(const Snapshot& before, const Snapshot& after, const Sounding& mark,
                                    const std::vector<Sounding>& heads, const Aim& aim,
                                    int* mostInOneVoice = nullptr);
    // The tempo map every half beat from the start to `until` ticks.
    std::vector<float> TempoMap(ECConductor* conductor, int until);
    // A bar past the last of the piece as the snapshot found it.
    int MapEnd(const Snapshot& shot) { return shot.end + BarLength(shot.bars); }

    std::unique_ptr<notation_test::DurationGate> gate;
    std::unique_ptr<MCOpusDoc> copy;   // what the piece is read back into
    bool playedTiming = false;         // the sequence's piece is played, not on the grid
    tool_test::PaletteBeside palette;
    page_test::InspectorBeside inspector;  // made for the first edit through it
};

// ---- what a run of removed measures leaves, and lists of sounds
// (editcheck_kept.cpp)

// Where a note or span stands after the aim's run was removed; false when
// nothing of it is left.
bool AfterRemoval(Sounding& s, const Aim& aim, bool lasts);
// A time past the removed run, `shown` where the page shows what stands
// there, once the run is gone and the bars after it are barred again.
int PastTheRun(int start, int shown, const Aim& aim);
// What a removed run leaves of a played note, judged by where the page
// shows it: the sounds it may leave; none when it goes.
std::vector<Sounding> RemovalLeaves(const Placed& note, const Aim& aim);
// The same for measures added (editcheck_added.cpp): where a note or span
// stands after them, and what they leave of a played note; the two above
// answer these when the aim added measures.
bool AfterInsertion(Sounding& s, const Aim& aim, bool lasts);
std::vector<Sounding> InsertionLeaves(const Placed& note, const Aim& aim);
// Where the played note `sound` was shown in `shot`, or null.
const Placed* PlaceOf(const Snapshot& shot, const Sounding& sound);
// How long a note plays: up to where its key is struck again.
int Heard(const std::vector<Sounding>& notes, const Sounding& note);
// What stands of a kind (a key, a type), for a failure's message.
std::string Listed(const std::vector<Sounding>& after, int kind);
// Whether `wanted` stands in `after`; taken from it when it does.
bool Holds(std::vector<Sounding>& after, const Sounding& wanted);

}  // namespace edit_check
