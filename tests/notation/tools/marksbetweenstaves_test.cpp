// Marks placed between the two staves of a grand staff from the palette:
// each is drawn where a fresh notation of the saved piece draws it, and
// nothing of it reaches the next system; a dynamic stands between the
// staves, in a loaded piece and in a File > New piano score alike. The
// syllables of a system stand on one line clear of its notes: between the
// staves over the lower hand's up-stems, or under the lower staff where the
// hands leave the gap no room, and under a lone staff's lowest notes.
#include "interface/document/opusheader.h"
#include "interface/glyphbox/glyphbox.h"
#include "model/markings.h"
#include "model/measure.h"
#include "model/modifiers.h"
#include "model/staff.h"
#include "model/textmarks.h"
#include "notation/autonote/notekey.h"
#include "notation/display/base.h"
#include "notation/display/dynamic.h"
#include "notation/display/measure.h"
#include "notation/display/split.h"
#include "notation/layout/musicfont.h"
#include "notation/view/cantrel.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/inkcheck.h"
#include "tests/notation/support/markplaces.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/pagerecorder.h"
#include "tests/notation/support/renotation.h"
#include "tests/notation/tools/lyricbox_support.h"
#include "tests/notation/tools/markview_support.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/platform/file_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT IDR_BETWEEN_MAIN = 29987;
constexpr UINT IDR_BETWEEN_DOC = 29988;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_BETWEEN_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_BETWEEN_DOC, kDocMenu);

// The palette's buttons.
constexpr UINT kForteButton = 31994;
constexpr UINT kLyricButton = 32000;
constexpr UINT kCrescendoButton = 31996;
constexpr UINT kTextButton = 31999;
constexpr UINT kPedalButton = 32001;
constexpr UINT kOctaveButton = 32002;
constexpr UINT kTrillButton = 31963;
// Layout units: a pixel of the screen at its zoom spans 15.
constexpr int kTolerance = 15;
constexpr int kMeasures = 6;   // two systems of three
constexpr int kQuarter = 256;  // display ticks

// Six measures of quarters for the right hand, C5 on every beat: the left
// hand's staff stays empty, so nothing of the notes stands between the
// staves.
// A chord for the first beat of a measure, over the staff on ledger lines.
const std::vector<int> kHighChord = {84, 88, 91};

// With `chord`, the first beat of measure `at` holds that chord in place of
// its C5.
std::vector<uint8_t> PianoPiece(const std::vector<int>& chord = {}, int at = 0) {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::Track staff;
    for (int beat = 0; beat < 4 * kMeasures; ++beat) {
        const std::vector<int> keys = beat == 4 * (at - 1) && !chord.empty() ? chord : std::vector<int>{72};
        for (int key : keys)
            staff.NoteOn(0, 0, key, 90);
        for (size_t i = 0; i < keys.size(); ++i)
            staff.NoteOff(i == 0 ? tool_test::kDivision : 0, 0, keys[i]);
    }
    staff.End();
    smf_support::File file(1, tool_test::kDivision);
    file.Add(conductor);
    file.Add(staff);
    return file.GetBytes();
}

// Two hands in the second measure: G5 on every beat for the right hand,
// its stems down inside its staff (or `rightKey`), and for the left C2
// with A3 (or `leftTop`) on every beat, their stems up from C2 past A3
// into the gap between the staves. The other measures hold C5 quarters.
std::vector<uint8_t> TwoHandPiece(int rightKey = 79, int leftTop = 57) {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    constexpr int kBeat = tool_test::kDivision;
    std::vector<notation_test::PlayedNote> notes;
    for (int beat = 0; beat < 4 * kMeasures; ++beat) {
        const bool second = beat / 4 == 1;
        notes.push_back({second ? rightKey : 72, beat * kBeat, kBeat});
        if (second) {
            notes.push_back({leftTop, beat * kBeat, kBeat});
            notes.push_back({36, beat * kBeat, kBeat});
        }
    }
    smf_support::File file(1, tool_test::kDivision);
    file.Add(conductor);
    file.Add(notation_test::MelodyTrack(notes, 0));
    return file.GetBytes();
}

class MarksBetweenStavesTest : public tool_test::MarkView {
protected:
    MarksBetweenStavesTest() : MarkView(IDR_BETWEEN_MAIN, IDR_BETWEEN_DOC) {}

    // The piano piece as a file holding it opens: made a grand staff,
    // saved, and the saved file opened in a score window of its own, which
    // the test goes on in.
    bool OpenPianoPiece(const std::vector<int>& chord = {}, int at = 0) {
        if (!OpenPiece(STATE_MODE_SELECT, PianoPiece(chord, at)))
            return false;
        MakeGrandStaff();
        return SaveAndReopen(folder.File("opened.mmm"));
    }
    // The marks of `type` drawn over a head, stem, beam or ledger line of
    // their staff on the printed page, one a line; empty when none is.
    std::string OverTheNotes(int type) {
        using page_check::InkKind;
        const page_check::RecordedPages recorded = page_check::RecordPrint(*view);
        EXPECT_TRUE(recorded.printed);
        std::string covered;
        for (const page_check::Collision& collision : page_check::MarksOverInk(
                 recorded.marks, {{type, {InkKind::Notehead, InkKind::Stem, InkKind::Beam, InkKind::LedgerLine}}}))
            covered += "\n    " + collision.Describe();
        return covered;
    }
    // A piece read as a grand staff (its notes divided between the hands
    // at the split key, as a file holding a grand staff opens), saved, and
    // the saved file opened in a score window of its own.
    bool OpenAsGrandStaff(const std::vector<uint8_t>& bytes) {
        const auto makeGrand = [](MCOpusDoc* read) {
            static constexpr unsigned char kGrandStaff = 1;
            ECPerformance* base = read->GetBaseEvent();
            if (auto* staff = dynamic_cast<ECStaff*>(base ? base->GetConductor()->GetDescendant(ET_STAFF, -1) : nullptr))
                staff->SetStaffType(kGrandStaff);
        };
        return OpenPiece(STATE_MODE_SELECT, bytes, makeGrand) && SaveAndReopen(folder.File("opened.mmm"));
    }
    // A File > New piano score: the program's piano template opened as New
    // opens it.
    bool OpenNewPianoScore() {
        view = OpenScore();
        document = view ? static_cast<MCOpusDoc*>(view->GetDocument()) : nullptr;
        const std::string path = std::string(STAFFWRIGHT_PROGRAM_FOLDER) + "/Templates/Piano.mmt";
        return document && document->OnOpenDocument(path.c_str()) && ShowOpened();
    }
    // The gap between the grand staff's staves in measure `number`: the
    // upper staff's lowest line and the lower staff's top line (y grows
    // upwards).
    struct Gap {
        int upperLowestLine = 0;
        int lowerTopLine = 0;
        int lowerLowestLine = 0;
    };
    Gap GapOf(int number) {
        auto* staff = dynamic_cast<DCctMeasure*>(NotationDisplayOf(Measure(number)));
        if (!staff)
            return {};
        return {staff->GetY() - (staff->GetHeight() + staff->GetLeftHandOffset()),
                staff->GetY() + staff->GetLeftHandOffset(), staff->GetY() - staff->GetHeight()};
    }
    // Halfway between the two staves of measure `number`, at a beat's note.
    CPoint BetweenStaves(int number, int tick) {
        const CRect frame = FrameOf(Measure(number));
        return ToDevice(CPoint(BeatTop(number, tick).x + 20, frame.CenterPoint().y));
    }
    // Between the staves of measure `number`, a quarter of the gap under
    // the upper staff, at a beat's note.
    CPoint NearerTheUpperStaff(int number, int tick) {
        const Gap gap = GapOf(number);
        const int y = gap.upperLowestLine - (gap.upperLowestLine - gap.lowerTopLine) / 4;
        return ToDevice(CPoint(BeatTop(number, tick).x + 20, y));
    }
    // Each mark stands clear of the ruler strip over the second system
    // (measure 4), and every staff mark stands where a fresh notation of
    // the piece saved and read back puts it. y grows upwards: a frame's top
    // is its lowest ink, the strip's bottom its upper edge.
    void ExpectPlacedAsAfresh(const std::vector<ECBase*>& marks) {
        const int nextSystem = FrameOf(Conductor()->GetMeasure(TRACK_CONDUCTOR, 4)).bottom;
        for (ECBase* mark : marks) {
            const CRect frame = FrameOf(mark);
            ASSERT_FALSE(frame.IsRectEmpty()) << "type " << mark->GetClassType();
            EXPECT_GT(frame.top, nextSystem) << "type " << mark->GetClassType() << " reaches the next system";
        }
        const std::vector<mark_places::MarkPlace> placed = mark_places::PlacesOf(performance);
        std::unique_ptr<MCOpusDoc> reopened =
            SavedAndReopened(*document, folder.File("piano.mmm"), folder.File("copy.mmm"));
        ASSERT_NE(reopened, nullptr) << prompts.GetLast().text;
        CClientDC dc(view);
        view->OnPrepareDC(&dc);
        EXPECT_TRUE(mark_places::SamePlaces(placed, mark_places::FreshPlaces(*reopened, &dc), kTolerance));
    }
    // A syllable typed at each of `points`, clicked with the lyric tool;
    // the syllables then in the piece, each framed on the page.
    std::vector<CRect> SyllablesTypedAt(const std::vector<CPoint>& points) {
        for (const CPoint& point : points) {
            palette.Choose(main, document, kLyricButton);
            Click(point);
            tool_test::TypeSyllable(view, "la");
            Settle();
        }
        Repaint();
        std::vector<CRect> frames;
        for (ECBase* lyric : All(ET_LYRIC))
            frames.push_back(FrameOf(lyric));
        return frames;
    }
    // The lowest and highest ink of the notes of measure `number` of the
    // hand whose voices are from `fromVoice` on and before `toVoice`.
    std::pair<int, int> NotesInk(int number, int fromVoice, int toVoice) {
        int lowest = INT_MAX;
        int highest = INT_MIN;
        for (ECBase* note : doc_support::FindEvents(Measure(number), ET_NOTE)) {
            const int voice = note->GetVoiceTrack() ? note->GetVoiceTrack()->GetVoice() : 0;
            if (voice < fromVoice || voice >= toVoice)
                continue;
            const CRect ink = FrameOf(note);
            lowest = std::min(lowest, ink.top);
            highest = std::max(highest, ink.bottom);
        }
        return {lowest, highest};
    }
    void Repaint() {
        view->Invalidate(FALSE);
        view->UpdateWindow();
    }

    tool_test::PaletteBeside palette;
    file_test::TempFolder folder;
};

// A forte and a syllable clicked between the staves at the first note of
// the second measure: both stand between the staves, the syllable's line
// under the forte, where the piece saved and notated afresh has them, and
// above the next system's ruler.
TEST_F(MarksBetweenStavesTest, AForteAndASyllableStandWhereAFreshNotationPutsThem) {
    ASSERT_TRUE(OpenPianoPiece());
    ASSERT_NE(Column(4), nullptr);
    ASSERT_TRUE(Column(4)->IsHeadOfSystem()) << "measure 4 begins the second system";

    palette.Choose(main, document, kForteButton);
    Click(BetweenStaves(2, 0));
    Settle();
    palette.Choose(main, document, kLyricButton);
    Click(BetweenStaves(2, 0));
    tool_test::TypeSyllable(view, "la");
    Settle();
    Repaint();
    if (const char* shot = std::getenv("MARKS_SHOT"))
        Surface().save(shot);

    const std::vector<ECBase*> dynamics = All(ET_DYNAMIC);
    const std::vector<ECBase*> lyrics = All(ET_LYRIC);
    ASSERT_EQ(dynamics.size(), 1u);
    ASSERT_EQ(lyrics.size(), 1u);
    EXPECT_EQ(*dynamics[0]->GetTime(), *Measure(2)->GetTime());
    EXPECT_EQ(*lyrics[0]->GetTime(), *Measure(2)->GetTime());

    // y grows upwards: a frame's bottom is its upper edge.
    const Gap gap = GapOf(2);
    EXPECT_LT(FrameOf(dynamics[0]).bottom, gap.upperLowestLine) << "the forte between the staves";
    EXPECT_LT(FrameOf(lyrics[0]).bottom, FrameOf(dynamics[0]).top) << "the syllable's line under the forte";
    EXPECT_GT(FrameOf(lyrics[0]).top, gap.lowerTopLine) << "the syllable between the staves";

    ExpectPlacedAsAfresh({dynamics[0], lyrics[0]});
}

// The other marks a click between the staves places: a hairpin, a pedal
// and an octave mark (each over two beats, clicked at both ends) and a text,
// each in a measure of its own.
TEST_F(MarksBetweenStavesTest, OtherMarksStandWhereAFreshNotationPutsThem) {
    ASSERT_TRUE(OpenPianoPiece());
    ASSERT_NE(Column(4), nullptr);
    ASSERT_TRUE(Column(4)->IsHeadOfSystem()) << "measure 4 begins the second system";
    const struct {
        UINT button;
        int measure;
        int type;
        bool lasts;
    } marks[] = {
        {kCrescendoButton, 1, ET_DYNAMIC, true},
        {kPedalButton, 2, ET_PEDAL, true},
        {kOctaveButton, 3, ET_TRANSPOSE, true},
        {kTextButton, 2, ET_TEXT, false},
    };
    std::vector<ECBase*> placedMarks;
    for (const auto& mark : marks) {
        const std::vector<ECBase*> before = All(mark.type);
        palette.Choose(main, document, mark.button);
        Click(BetweenStaves(mark.measure, 0));
        if (mark.lasts)
            Click(BetweenStaves(mark.measure, 2 * kQuarter));
        Settle();
        std::vector<ECBase*> now = All(mark.type);
        std::erase_if(now, [&](ECBase* old) { return std::find(before.begin(), before.end(), old) != before.end(); });
        ASSERT_EQ(now.size(), 1u) << "type " << mark.type;
        placedMarks.push_back(now[0]);
    }
    Repaint();
    if (const char* shot = std::getenv("MARKS_SHOT_OTHERS"))
        Surface().save(shot);

    ExpectPlacedAsAfresh(placedMarks);
}

// A crescendo from the first measure's second beat to the second measure's
// third, then a long syllable typed at the second measure's first note: the
// measure is spaced anew round the syllable, its later notes move, and the
// hairpin, begun a measure before, still ends at its note as in a fresh
// notation.
TEST_F(MarksBetweenStavesTest, AHairpinEndsAtItsNoteAfterTheMeasureItEndsInIsSpacedAnew) {
    ASSERT_TRUE(OpenPianoPiece());
    palette.Choose(main, document, kCrescendoButton);
    Click(BetweenStaves(1, kQuarter));
    Click(BetweenStaves(2, 2 * kQuarter));
    Settle();
    const std::vector<ECBase*> hairpins = All(ET_DYNAMIC);
    ASSERT_EQ(hairpins.size(), 1u);
    ASSERT_LT(*hairpins[0]->GetTime(), *Measure(2)->GetTime()) << "the hairpin begins before the measure";
    const int endNote = BeatTop(2, 2 * kQuarter).x;

    palette.Choose(main, document, kLyricButton);
    Click(BetweenStaves(2, 0));
    tool_test::TypeSyllable(view, "lalalalala");
    Settle();
    Repaint();
    ASSERT_EQ(All(ET_LYRIC).size(), 1u);
    ASSERT_NE(BeatTop(2, 2 * kQuarter).x, endNote) << "the syllable moves the third beat's note";
    ExpectPlacedAsAfresh({hairpins[0], All(ET_LYRIC)[0]});
}

// A trill on a high chord at the head of the second system, put there as
// the tool puts it: the systems stand where a fresh notation of the saved
// piece lays them out, the second lowered to hold the trill in both.
TEST_F(MarksBetweenStavesTest, TheSystemsMakeRoomForAChordsTrillAsAFreshNotationDoes) {
    ASSERT_TRUE(OpenPianoPiece(kHighChord, 4));
    MarkChord(4, new ECTrill(0));
    ASSERT_EQ(All(ET_TRILL).size(), 1u);
    // A palette mark far from the chord lays the page out again.
    palette.Choose(main, document, kForteButton);
    Click(BetweenStaves(1, 0));
    Settle();
    std::vector<int> shown;
    for (int number = 1; number <= kMeasures; ++number)
        shown.push_back(NotationDisplayOf(Measure(number))->GetVirtualPosition().y);
    std::unique_ptr<MCOpusDoc> reopened =
        SavedAndReopened(*document, folder.File("piano.mmm"), folder.File("copy.mmm"));
    ASSERT_NE(reopened, nullptr) << prompts.GetLast().text;
    CClientDC dc(view);
    view->OnPrepareDC(&dc);
    std::vector<int> fresh;
    renotation_check::NotateAfresh(*reopened, &dc, [&](CCantrel& notated, ECPerformance& piece) {
        notated.PositionEventsBetween(MCTime(0.0f), MCTime::TimeMax());
        for (int number = 1; number <= kMeasures; ++number)
            fresh.push_back(NotationDisplayOf(piece.GetConductor()->GetMeasure(1, number))->GetVirtualPosition().y);
    });
    EXPECT_EQ(shown, fresh) << "the measures' heights on the page and in a fresh notation";
}

// A trill clicked on a chord (D5 with F4) after a forte and a crescendo
// between the staves grew its system: the trill stands just over the
// chord's stem, where a fresh notation of the saved piece puts it.
TEST_F(MarksBetweenStavesTest, ATrillClickedOnAChordAfterDynamicsStandsJustOverIt) {
    ASSERT_TRUE(OpenPianoPiece({74, 65}, 2));
    palette.Choose(main, document, kForteButton);
    Click(BetweenStaves(2, 0));
    Settle();
    palette.Choose(main, document, kCrescendoButton);
    Click(BetweenStaves(1, kQuarter));
    Click(BetweenStaves(2, 2 * kQuarter));
    Settle();
    ECBase* chord = ChordIn(2);
    ASSERT_NE(chord, nullptr);
    palette.Choose(main, document, kTrillButton);
    Click(HeadPoint(chord->GetDescendant(ET_NOTE, 1)));
    Settle();
    Repaint();
    const std::vector<ECBase*> trills = All(ET_TRILL);
    ASSERT_EQ(trills.size(), 1u);
    // y grows upwards: a frame's top is its lowest ink, its bottom its highest.
    auto* drawn = dynamic_cast<DCctSplit*>(NotationDisplayOf(trills[0]));
    ASSERT_TRUE(drawn && drawn->GetSplitCount() == 1);
    CRect trill = drawn->GetPieceFrame(0);
    trill.NormalizeRect();
    const CRect under = FrameOf(chord);
    const int space = MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT);
    EXPECT_GE(trill.top, under.bottom) << "over the chord";
    EXPECT_LE(trill.top, under.bottom + 2 * space) << "just over it, not " << (trill.top - under.bottom) / double(space)
                                                    << " spaces";
    ExpectPlacedAsAfresh(trills);
}

// A trill clicked on the left hand's B3 under a right-hand chord of C6
// and C4, whose stem points down into the room between the staves: the
// trill cannot stand over B3 clear of that stem, so it stands under the
// lower staff, clear of every head, stem and ledger line of the grand
// staff, on the printed page and where a fresh notation puts it.
TEST_F(MarksBetweenStavesTest, ALeftHandTrillUnderTheRightHandsStemStandsClearOfIt) {
    constexpr int kB3 = 59, kC4 = 60, kC6 = 84;
    ASSERT_TRUE(OpenAsGrandStaff(PianoPiece({kC6, kC4, kB3}, 2)));
    ECBase* low = nullptr;
    for (ECBase* note : All(ET_NOTE))
        if (note->GetAncestor(ET_MEASURE, -1) == Measure(2) && GetPlayedKey(static_cast<ECNote*>(note)) == kB3)
            low = note;
    ASSERT_NE(low, nullptr);
    palette.Choose(main, document, kTrillButton);
    Click(HeadPoint(low));
    Settle();
    Repaint();
    const std::vector<ECBase*> trills = All(ET_TRILL);
    ASSERT_EQ(trills.size(), 1u);
    ASSERT_EQ(trills[0]->GetAncestor(ET_NOTE, 1), low) << "the trill is on B3";
    const std::string covered = OverTheNotes(ET_TRILL);
    EXPECT_TRUE(covered.empty()) << "the trill drawn over notes:" << covered;
    ExpectPlacedAsAfresh(trills);
}

// A crescendo dragged between the staves, nearer the upper, over the
// second measure, where the left hand's stems rise into the gap: the
// hairpin stands between the staves' lines clear of the ink of every note
// of both hands it passes, where a fresh notation of the saved piece puts
// it.
TEST_F(MarksBetweenStavesTest, ACrescendoDraggedBetweenTheStavesStandsClearOfBothHandsNotes) {
    ASSERT_TRUE(OpenAsGrandStaff(TwoHandPiece()));
    palette.Choose(main, document, kCrescendoButton);
    const CPoint from = NearerTheUpperStaff(2, 0);
    const CPoint to = NearerTheUpperStaff(2, 3 * kQuarter);
    Move(from);
    Press(from);
    Move(CPoint((from.x + to.x) / 2, from.y), MK_LBUTTON);
    Move(to, MK_LBUTTON);
    Release(to);
    Settle();
    Repaint();
    if (const char* shot = std::getenv("MARKS_SHOT_HAIRPIN"))
        Surface().save(shot);
    const std::vector<ECBase*> hairpins = All(ET_DYNAMIC);
    ASSERT_EQ(hairpins.size(), 1u);
    auto* display = dynamic_cast<DCctDynamic*>(NotationDisplayOf(hairpins[0]));
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(display->GetLocation(), DCctDynamic::LOCATION_BETWEEN);

    // y grows upwards: a frame's top is its lowest ink, its bottom its highest.
    const CRect hairpin = FrameOf(hairpins[0]);
    const Gap gap = GapOf(2);
    EXPECT_LT(hairpin.bottom, gap.upperLowestLine) << "under the upper staff's lines";
    EXPECT_GT(hairpin.top, gap.lowerTopLine) << "over the lower staff's lines";
    int leftHandUnder = 0;
    for (ECBase* note : doc_support::FindEvents(Measure(2), ET_NOTE)) {
        const CRect ink = FrameOf(note);
        if (ink.right <= hairpin.left || ink.left >= hairpin.right)
            continue;
        const int key = GetNoteKey(note);
        if (key < 60 && ink.bottom > (gap.upperLowestLine + gap.lowerTopLine) / 2)
            ++leftHandUnder;
        EXPECT_TRUE(ink.bottom < hairpin.top || ink.top > hairpin.bottom)
            << "key " << key << " [" << ink.top << ", " << ink.bottom << "] under the hairpin [" << hairpin.top
            << ", " << hairpin.bottom << "]";
    }
    EXPECT_GT(leftHandUnder, 0) << "the left hand's stems rise past the middle of the gap under the hairpin";
    ExpectPlacedAsAfresh(hairpins);
}

// A forte and a crescendo clicked between the staves of a File > New piano
// score (the program's piano template, one grand staff): each stands
// between the staves, where the Inspector's "Between staves" puts it, not
// under the lower staff.
TEST_F(MarksBetweenStavesTest, MarksClickedBetweenTheStavesOfANewPianoScoreStandBetweenThem) {
    ASSERT_TRUE(OpenNewPianoScore());
    palette.Choose(main, document, kForteButton);
    Click(BetweenStaves(2, 0));
    Settle();
    palette.Choose(main, document, kCrescendoButton);
    Click(BetweenStaves(3, 0));
    Click(BetweenStaves(3, 2 * kQuarter));
    Settle();
    const std::vector<ECBase*> dynamics = All(ET_DYNAMIC);
    ASSERT_EQ(dynamics.size(), 2u);
    for (ECBase* dynamic : dynamics) {
        const int type = static_cast<ECDynamic*>(dynamic)->GetDynamicType();
        auto* display = dynamic_cast<DCctDynamic*>(NotationDisplayOf(dynamic));
        ASSERT_NE(display, nullptr) << "type " << type;
        EXPECT_EQ(display->GetLocation(), DCctDynamic::LOCATION_BETWEEN) << "type " << type;
        // y grows upwards: a frame's top is its lowest ink.
        const Gap gap = GapOf(2);
        const CRect frame = FrameOf(dynamic);
        EXPECT_GT(frame.top, gap.lowerTopLine) << "type " << type << " clear of the lower staff";
        EXPECT_LT(frame.bottom, gap.upperLowestLine) << "type " << type << " clear of the upper staff";
    }
}

// A quarter entered on the treble staff of a File > New piano score, then
// a forte clicked just under its head, on the treble staff's lines: the
// forte is the right hand's, under the treble staff at that note (between
// the staves), not under the bass staff.
TEST_F(MarksBetweenStavesTest, AForteClickedUnderATrebleNoteOfANewPianoScoreStandsUnderTheTrebleStaff) {
    ASSERT_TRUE(OpenNewPianoScore());
    constexpr int kB4 = 71;   // the treble staff's middle line
    palette.Choose(main, document, IDC_SYMBOL_QUARTER_NOTE);
    Click(PitchPoint(2, kQuarter, kB4));
    Settle();
    const std::vector<ECBase*> notes = All(ET_NOTE);
    ASSERT_EQ(notes.size(), 1u);
    ASSERT_EQ(GetPlayedKey(notes[0]), kB4);
    palette.Choose(main, document, kForteButton);
    Click(HeadPoint(notes[0]) + CSize(0, 8));   // a staff step or two lower
    Settle();
    const std::vector<ECBase*> dynamics = All(ET_DYNAMIC);
    ASSERT_EQ(dynamics.size(), 1u);
    EXPECT_EQ(*dynamics[0]->GetTime(), *notes[0]->GetTime());
    // y grows upwards: a frame's top is its lowest ink.
    const Gap gap = GapOf(2);
    const CRect frame = FrameOf(dynamics[0]);
    EXPECT_GT(frame.top, gap.lowerTopLine) << "over the bass staff";
    EXPECT_LT(frame.bottom, gap.upperLowestLine) << "under the treble staff";
    ExpectPlacedAsAfresh(dynamics);
}

// A forte clicked between the staves of the second measure, where the
// right hand's C4 on its ledger line and the left hand's stems rising from
// C2 past A3 leave the gap no room for it: it stands under the lower staff,
// clear of the ink of every note of both hands in its columns, where a
// fresh notation of the saved piece puts it.
TEST_F(MarksBetweenStavesTest, AForteTheHandsLeaveNoRoomBetweenTheStavesStandsUnderTheLowerStaff) {
    ASSERT_TRUE(OpenAsGrandStaff(TwoHandPiece(60)));
    palette.Choose(main, document, kForteButton);
    Click(BetweenStaves(2, kQuarter));
    Settle();
    Repaint();
    const std::vector<ECBase*> dynamics = All(ET_DYNAMIC);
    ASSERT_EQ(dynamics.size(), 1u);
    auto* display = dynamic_cast<DCctDynamic*>(NotationDisplayOf(dynamics[0]));
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(display->GetLocation(), DCctDynamic::LOCATION_BETWEEN);

    // y grows upwards: a frame's top is its lowest ink, its bottom its highest.
    const CRect forte = FrameOf(dynamics[0]);
    EXPECT_LT(forte.bottom, GapOf(2).lowerLowestLine) << "under the lower staff's lines";
    int columnNotes = 0;
    for (ECBase* note : doc_support::FindEvents(Measure(2), ET_NOTE)) {
        const CRect ink = FrameOf(note);
        if (ink.right <= forte.left || ink.left >= forte.right)
            continue;
        ++columnNotes;
        EXPECT_TRUE(ink.bottom < forte.top || ink.top > forte.bottom)
            << "key " << GetNoteKey(note) << " [" << ink.top << ", " << ink.bottom << "] on the forte [" << forte.top
            << ", " << forte.bottom << "]";
    }
    EXPECT_GE(columnNotes, 3) << "both hands' notes stand in the forte's columns";
    ExpectPlacedAsAfresh(dynamics);
}

// Syllables under the first beat of measure 1 and the second of measure 2,
// where the left hand's stems rise from E3 into the gap: one line for the
// system, between the staves, under the right hand's notes and over the
// left hand's stems, clear of every note, where a fresh notation puts it.
TEST_F(MarksBetweenStavesTest, SyllablesBetweenTheStavesShareALineOverTheLowerHandsStems) {
    constexpr int kE3 = 52;
    ASSERT_TRUE(OpenAsGrandStaff(TwoHandPiece(79, kE3)));
    const std::vector<CRect> syllables = SyllablesTypedAt({BetweenStaves(1, 0), BetweenStaves(2, kQuarter)});
    ASSERT_EQ(syllables.size(), 2u);
    EXPECT_EQ(syllables[0].bottom, syllables[1].bottom) << "one line across the system";
    // y grows upwards: a frame's top is its lowest ink, its bottom its highest.
    const Gap gap = GapOf(2);
    const auto [rightLowest, rightHighest] = NotesInk(2, 0, DCctMeasure::LOWER_HAND_FIRST_VOICE);
    const auto [leftLowest, leftHighest] = NotesInk(2, DCctMeasure::LOWER_HAND_FIRST_VOICE, INT_MAX);
    ASSERT_GT(leftHighest, gap.lowerTopLine) << "the left hand's stems rise into the gap";
    for (const CRect& frame : syllables) {
        EXPECT_LT(frame.bottom, std::min(gap.upperLowestLine, rightLowest)) << "under the right hand";
        EXPECT_GT(frame.top, leftHighest) << "over the left hand's stems";
    }
    const std::string covered = OverTheNotes(ET_LYRIC);
    EXPECT_TRUE(covered.empty()) << "syllables drawn over notes:" << covered;
    ExpectPlacedAsAfresh(All(ET_LYRIC));
}

// Where the right hand's C4 and the left hand's stems leave the gap no room
// for a syllable, the system's line goes under the lower staff, under both
// hands' notes.
TEST_F(MarksBetweenStavesTest, SyllablesTheHandsLeaveNoRoomBetweenTheStavesStandUnderTheLowerStaff) {
    ASSERT_TRUE(OpenAsGrandStaff(TwoHandPiece(60)));
    const std::vector<CRect> syllables = SyllablesTypedAt({BetweenStaves(1, 0), BetweenStaves(2, kQuarter)});
    ASSERT_EQ(syllables.size(), 2u);
    EXPECT_EQ(syllables[0].bottom, syllables[1].bottom) << "one line across the system";
    const int lowest = std::min(GapOf(2).lowerLowestLine, NotesInk(2, 0, INT_MAX).first);
    for (const CRect& frame : syllables)
        EXPECT_LT(frame.bottom, lowest) << "under the lower staff and its notes";
    const std::string covered = OverTheNotes(ET_LYRIC);
    EXPECT_TRUE(covered.empty()) << "syllables drawn over notes:" << covered;
    ExpectPlacedAsAfresh(All(ET_LYRIC));
}

// Under a lone staff, an E3 on ledger lines in measure 2 takes the line of
// the whole system under it: the syllable of measure 1 too.
TEST_F(MarksBetweenStavesTest, SyllablesUnderALoneStaffStandUnderTheLowestNoteOfTheirSystem) {
    constexpr int kE3 = 52;
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, PianoPiece({kE3}, 2)));
    ASSERT_TRUE(SaveAndReopen(folder.File("opened.mmm")));
    ASSERT_FALSE(Column(2)->IsHeadOfSystem()) << "measures 1 and 2 share a system";
    const std::vector<CRect> syllables =
        SyllablesTypedAt({PitchPoint(1, 0, 55), PitchPoint(2, kQuarter, 55)});
    ASSERT_EQ(syllables.size(), 2u);
    EXPECT_EQ(syllables[0].bottom, syllables[1].bottom) << "one line across the system";
    const int lowest = NotesInk(2, 0, INT_MAX).first;
    for (const CRect& frame : syllables)
        EXPECT_LT(frame.bottom, lowest) << "under the E3";
    const std::string covered = OverTheNotes(ET_LYRIC);
    EXPECT_TRUE(covered.empty()) << "syllables drawn over notes:" << covered;
    ExpectPlacedAsAfresh(All(ET_LYRIC));
}

}  // namespace
