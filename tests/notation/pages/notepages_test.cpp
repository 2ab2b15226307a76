// The note and tuplet pages on real elements of an opened score: what they
// show for a selection, and what Apply writes (one 1200, the items each
// element gets).
#include "notation/pages/notepages.h"

#include "model/groupmarks.h"
#include "model/modifiers.h"
#include "notation/autonote/autonote.h"
#include "notation/autonote/notekey.h"
#include "notation/display/gracenote.h"
#include "notation/display/note.h"
#include "notation/display/rest.h"
#include "notation/display/tuplet.h"
#include "platform/ui/lists.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/pages/inspector_fixture.h"
#include "tests/notation/support/dump.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/renotation.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

namespace {

class NotePagesTest : public page_test::InspectorFixture {
protected:
    void SetUp() override {
        InspectorFixture::SetUp();
        ASSERT_TRUE(OpenWithInspector());
    }

    static DCctNote* Data(ECBase* note) { return dynamic_cast<DCctNote*>(note->GetData(DK_NOTATION, 0)); }
    static int VoiceOf(ECBase* note) { return note->GetVoiceTrack()->GetValue() & 0xF; }
    static int TrackOf(ECBase* note) { return (note->GetVoiceTrack()->GetValue() >> 4) & 0x7FF; }
    static void SetVoice(ECBase* note, int voice) {
        MCVoiceTrack* word = note->GetVoiceTrack();
        word->SetValue(static_cast<unsigned short>((word->GetValue() & ~0xFu) | static_cast<unsigned>(voice)));
    }
    // The note moved into `voice` by the edit a drag into another voice sends.
    void IntoVoice(ECNote* note, int voice) {
        SetVoice(note, voice);
        auto* edit = new SCEventEdit(STATE_EVENTS_EDITED);
        edit->AddItem(note, EDITITEM_VOICETRACK);
        edit->Apply(performance);
        Settle();
    }
    // The voice of the dump line of measure 2 holding the note of `key`; -1 when none does.
    int DumpedVoiceOf(int key) {
        std::istringstream lines(notation_dump::DumpMeasure(Measure(2), 1, 2));
        const std::string wanted = " key=" + std::to_string(key) + " ";
        for (std::string line; std::getline(lines, line);) {
            const size_t voice = line.find(" voice ");
            if (voice != std::string::npos && line.find(wanted) != std::string::npos)
                return std::stoi(line.substr(voice + 7));
        }
        return -1;
    }
    static QListWidget* VoiceList(CWnd& page) {
        CWnd* list = page.GetDlgItem(IDC_NOTE_VOICE);
        return list ? qobject_cast<QListWidget*>(list->GetWidget()) : nullptr;
    }
};

}  // namespace

TEST_F(NotePagesTest, VoiceListShowsTheSelectionAndAChosenVoiceKeepsTheTrack) {
    std::vector<ECNote*> notes = Notes(2);
    ASSERT_GE(notes.size(), 2u);
    SetVoice(notes[0], 1);
    SetVoice(notes[1], 2);
    const int track = TrackOf(notes[0]);

    Select({notes[0], notes[1]});
    auto* page = Shown<PCctNote>();
    ASSERT_NE(page, nullptr);
    auto* voices = DYNAMIC_DOWNCAST(CListBox, page->GetDlgItem(IDC_NOTE_VOICE));
    ASSERT_NE(voices, nullptr);
    EXPECT_EQ(voices->GetCount(), 8);
    EXPECT_EQ(voices->GetCurSel(), -1) << "voices 1 and 2 differ";
    EXPECT_FALSE(page->IsModified()) << "loading changes nothing";

    // A notehead alone: no voice item, each voice kept.
    Notify(*page, IDC_NOTE_HEAD_FIRST + 2, BN_CLICKED);
    Apply();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(ItemsOf(notes[0]), std::vector<int>{EDITITEM_NOTATION_DATA});
    EXPECT_EQ(VoiceOf(notes[0]), 1);
    EXPECT_EQ(VoiceOf(notes[1]), 2);

    // "3": voice 2 for each, announced before the display item.
    Select({notes[0], notes[1]});
    page = Shown<PCctNote>();
    CDialogScript::Choose(*page, IDC_NOTE_VOICE, 2);
    Apply();
    ASSERT_EQ(edits.size(), 1u);
    for (ECNote* note : {notes[0], notes[1]}) {
        EXPECT_EQ(ItemsOf(note), (std::vector<int>{EDITITEM_VOICETRACK, EDITITEM_NOTATION_DATA}));
        EXPECT_EQ(VoiceOf(note), 2);
        EXPECT_EQ(TrackOf(note), track);
    }
}

// A voice chosen in the list as a user chooses it, by a click or by the
// arrow keys, enables Apply, and Apply moves the note into that voice: the
// notation shows it there and the page, read again, shows the voice.
TEST_F(NotePagesTest, AVoiceChosenByMouseOrKeysMovesTheNoteIntoIt) {
    const struct {
        const char* name;
        std::function<void(QListWidget&)> choose;
        int voice;   // the note's after Apply; the list shows it as voice + 1
    } cases[] = {
        {"a click on \"1\"",
         [](QListWidget& list) {
             QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                               list.visualItemRect(list.item(0)).center());
         },
         0},
        {"the up arrow from \"2\"", [](QListWidget& list) { QTest::keyClick(&list, Qt::Key_Up); }, 0},
        {"the down arrow from \"2\"", [](QListWidget& list) { QTest::keyClick(&list, Qt::Key_Down); }, 2},
    };
    for (const auto& c : cases) {
        ECNote* b4 = nullptr;
        for (ECNote* note : Notes(2))
            if (GetPlayedKey(note) == tool_test::kB4)
                b4 = note;
        ASSERT_NE(b4, nullptr) << c.name;
        IntoVoice(b4, 1);
        ASSERT_EQ(DumpedVoiceOf(tool_test::kB4), 1) << c.name;
        const int track = TrackOf(b4);

        Select({b4});
        auto* page = Shown<PCctNote>();
        ASSERT_NE(page, nullptr) << c.name;
        QListWidget* list = VoiceList(*page);
        ASSERT_NE(list, nullptr) << c.name;
        EXPECT_EQ(list->currentRow(), 1) << c.name << ": the list shows \"2\"";
        EXPECT_FALSE(ApplyEnabled()) << c.name;

        c.choose(*list);
        Settle();
        EXPECT_EQ(list->currentRow(), c.voice) << c.name;
        EXPECT_TRUE(ApplyEnabled()) << c.name << ": a chosen voice is a change to apply";
        Apply();
        ASSERT_EQ(edits.size(), 1u) << c.name;
        EXPECT_EQ(ItemsOf(b4), (std::vector<int>{EDITITEM_VOICETRACK, EDITITEM_NOTATION_DATA})) << c.name;
        EXPECT_EQ(VoiceOf(b4), c.voice) << c.name;
        EXPECT_EQ(TrackOf(b4), track) << c.name;
        EXPECT_EQ(DumpedVoiceOf(tool_test::kB4), c.voice) << c.name << ": notated in the voice chosen";

        Select({b4});
        page = Shown<PCctNote>();
        ASSERT_NE(page, nullptr) << c.name;
        auto* voices = DYNAMIC_DOWNCAST(CListBox, page->GetDlgItem(IDC_NOTE_VOICE));
        ASSERT_NE(voices, nullptr) << c.name;
        EXPECT_EQ(voices->GetCurSel(), c.voice) << c.name << ": the page shows the note's voice";
        EXPECT_FALSE(ApplyEnabled()) << c.name;
    }
}

TEST_F(NotePagesTest, HeadAndStemButtonsShowTheNoteAndAChangeRenotatesIt) {
    ECNote* note = Notes(2)[0];
    const struct {
        const char* name;
        BYTE style;
        int direction, side;
        int head, stem;   // pressed, -1 none
    } shown[] = {
        {"normal, up", 0, 0, 1, 0, 0},
        {"x, down", 1, 1, 0, 3, 1},
        {"a style no button has", 9, 0, 1, 0, 0},
        {"direction 0 on side 0", 0, 0, 0, 0, -1},
    };
    for (const auto& c : shown) {
        Data(note)->SetNoteheadStyle(c.style, 1);
        Data(note)->SetStemDirection(c.direction, 1);
        Data(note)->SetStemSide(c.side, 1);
        Select({note});
        auto* page = Shown<PCctNote>();
        ASSERT_NE(page, nullptr) << c.name;
        EXPECT_EQ(Pressed(*page, IDC_NOTE_HEAD_FIRST, PCctNote::kHeadCount), c.head) << c.name;
        EXPECT_EQ(Pressed(*page, IDC_NOTE_STEM_UP, PCctNote::kStemCount), c.stem) << c.name;
        EXPECT_FALSE(page->IsModified()) << c.name;
    }

    Data(note)->SetNoteheadStyle(0, 1);
    Data(note)->SetStemDirection(0, 1);
    Data(note)->SetStemSide(1, 1);
    Select({note});
    ASSERT_TRUE(Relayout());
    const CRect before = FrameOf(note);
    auto* page = Shown<PCctNote>();
    Notify(*page, IDC_NOTE_HEAD_FIRST + 1, BN_CLICKED);   // "Diamond"
    Notify(*page, IDC_NOTE_STEM_DOWN, BN_CLICKED);        // "Stem Down"
    EXPECT_EQ(Pressed(*page, IDC_NOTE_HEAD_FIRST, PCctNote::kHeadCount), 1);
    Apply();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(ItemsOf(note), std::vector<int>{EDITITEM_NOTATION_DATA});
    EXPECT_EQ(doneCount, 1);
    EXPECT_EQ(Data(note)->GetNoteheadStyle(), 2);
    EXPECT_EQ(Data(note)->GetStemDirection(), 1);
    EXPECT_EQ(Data(note)->GetStemSide(), 0);
    // Renotated: the stem now hangs below the head.
    EXPECT_NE(FrameOf(note), before) << "renotated: the stem goes the other way";
}

TEST_F(NotePagesTest, DifferentStemHeightsShowIndeterminateAndATypedOneSetsEach) {
    std::vector<ECNote*> notes = Notes(2);
    Data(notes[0])->SetStemLength(10, 0, 1);
    Data(notes[1])->SetStemLength(12, 0, 1);
    Select({notes[0], notes[1]});
    auto* page = Shown<PCctNote>();
    ASSERT_NE(page, nullptr);
    auto* height = DYNAMIC_DOWNCAST(MCSpinEdit, page->GetDlgItem(IDC_NOTE_STEMHEIGHT));
    ASSERT_NE(height, nullptr);
    EXPECT_TRUE(height->GetIndeterminate());
    EXPECT_EQ(CDialogScript::GetText(*page, IDC_NOTE_STEMHEIGHT), "");

    for (char digit : {'1', '4'})   // typed, as a user types
        height->SendMessage(WM_CHAR, static_cast<WPARAM>(digit), 1);
    EXPECT_EQ(CDialogScript::GetText(*page, IDC_NOTE_STEMHEIGHT), "14");
    EXPECT_TRUE(page->IsModified());
    Apply();
    ASSERT_EQ(edits.size(), 1u);
    for (ECNote* note : {notes[0], notes[1]}) {
        EXPECT_GE(Data(note)->GetStemLength(), 14);
        EXPECT_EQ(ItemsOf(note), std::vector<int>{EDITITEM_NOTATION_DATA});
    }
}

TEST_F(NotePagesTest, TupletSampleHidesWithoutTermsAndTheBracketCheckIsWritten) {
    auto* empty = Add(new ECTuplet(0, 0, 3), Measure(3), 8.0f);
    auto* triplet = Add(new ECTuplet(3, 2, 3), Measure(3), 9.0f);
    auto* display = dynamic_cast<DCctTuplet*>(triplet->GetData(DK_NOTATION, 0));
    ASSERT_NE(display, nullptr);
    display->SetBracket(1, 1);

    const struct {
        const char* name;
        ECBase* tuplet;
        bool sampleShown;
        int bracket;
    } cases[] = {
        {"terms 0", empty, false, BST_CHECKED},
        {"3 in 2, number only", triplet, true, BST_UNCHECKED},
    };
    for (const auto& c : cases) {
        Select({c.tuplet});
        auto* page = Shown<PCctTuple>();
        ASSERT_NE(page, nullptr) << c.name;
        EXPECT_EQ(page->GetSample().IsWindowVisible() != FALSE, c.sampleShown) << c.name;
        EXPECT_EQ(page->IsDlgButtonChecked(IDC_TUPLE_BRACKET), static_cast<UINT>(c.bracket)) << c.name;
    }

    auto* page = Shown<PCctTuple>();
    CDialogScript::Click(*page, IDC_TUPLE_BRACKET);   // ticked
    EXPECT_EQ(page->IsDlgButtonChecked(IDC_TUPLE_BRACKET), static_cast<UINT>(BST_CHECKED));
    Apply();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(display->GetBracket(), 0);
    EXPECT_EQ(triplet->GetIrregular(), 3);
    EXPECT_EQ(triplet->GetNormal(), 2);
    EXPECT_EQ(ItemsOf(triplet), std::vector<int>{EDITITEM_NOTATION_DATA});
}

TEST_F(NotePagesTest, GracePageKeepsTheVoiceAndWritesSlashAndSlurUnlessMixed) {
    auto* first = Add(new ECGraceNote, Measure(3), 8.0f);
    auto* second = Add(new ECGraceNote, Measure(3), 9.0f);
    auto grace = [](ECBase* note) { return dynamic_cast<DCctGraceNote*>(note->GetData(DK_NOTATION, 0)); };
    ASSERT_NE(grace(first), nullptr);
    ASSERT_NE(grace(second), nullptr);
    grace(first)->SetSlash(0, 1);
    grace(second)->SetSlash(0, 1);
    grace(first)->SetSlur(0, 1);
    grace(second)->SetSlur(0, 1);

    Select({first, second});
    auto* page = Shown<PCctGraceNote>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->GetDlgItem(IDC_NOTE_VOICE)->IsWindowEnabled());
    CDialogScript::Click(*page, IDC_GRACE_SLASH);
    EXPECT_TRUE(page->IsModified());
    Apply();
    ASSERT_EQ(edits.size(), 1u);
    for (ECBase* note : {first, second}) {
        EXPECT_EQ(grace(note)->GetSlash(), 1);
        EXPECT_EQ(grace(note)->GetSlur(), 0);
    }

    // Mixed slashes: shown indeterminate and each kept, whether the slur
    // changes or another field alone does (the common slur written as shown).
    const struct {
        const char* name;
        int id;
        bool checkBox;   // clicked as a check box, else a music button's press
        int slur;        // both notes' after Apply
    } mixed[] = {
        {"the slur ticked", IDC_GRACE_SLUR, true, 1},
        {"a notehead alone", IDC_NOTE_HEAD_FIRST + 2, false, 0},
    };
    for (const auto& c : mixed) {
        grace(first)->SetSlash(1, 1);
        grace(second)->SetSlash(0, 1);
        grace(first)->SetSlur(0, 1);
        grace(second)->SetSlur(0, 1);
        Select({first, second});
        page = Shown<PCctGraceNote>();
        ASSERT_NE(page, nullptr) << c.name;
        EXPECT_EQ(page->IsDlgButtonChecked(IDC_GRACE_SLASH), static_cast<UINT>(BST_INDETERMINATE)) << c.name;
        if (c.checkBox)
            CDialogScript::Click(*page, c.id);
        else
            Notify(*page, c.id, BN_CLICKED);
        Apply();
        ASSERT_EQ(edits.size(), 1u) << c.name;
        EXPECT_EQ(grace(first)->GetSlash(), 1) << c.name;
        EXPECT_EQ(grace(second)->GetSlash(), 0) << c.name;
        EXPECT_EQ(grace(first)->GetSlur(), c.slur) << c.name;
        EXPECT_EQ(grace(second)->GetSlur(), c.slur) << c.name;
    }
}

namespace {

// One staff in 4/4 at 256 ticks a quarter: E4-G4-C5 on beat 1 of measure 1,
// then C4, D4 and C4, under the staff, where a lower voice's rests stand;
// C4 through measure 2.
std::vector<uint8_t> ChordThenLowQuartersFile() {
    constexpr int kC4 = 60, kD4 = 62, kC5 = 72;
    const std::vector<notation_test::PlayedNote> notes = {
        {tool_test::kE4, 0, 256}, {tool_test::kG4, 0, 256}, {kC5, 0, 256}, {kC4, 256, 256},
        {kD4, 512, 256},          {kC4, 768, 256},          {kC4, 1024, 1024}};
    return notation_test::MelodyFile(notes, 256, notation_test::Meter{4, 2});
}

class SecondVoiceTest : public NotePagesTest {
protected:
    void SetUp() override {
        InspectorFixture::SetUp();
        ASSERT_TRUE(OpenWithInspector(ChordThenLowQuartersFile()));
    }

    // A rest as the page draws it: its measure and voice, its start into
    // the measure (256 a quarter), its frame's top and bottom from its staff
    // measure's, and whether it covers a notehead of another voice.
    struct RestPlace {
        int measure, voice, tick, top, bottom;
        bool onAHead;
        auto operator<=>(const RestPlace&) const = default;
        friend void PrintTo(const RestPlace& rest, std::ostream* out) {
            *out << "{measure " << rest.measure << ", voice " << rest.voice << ", tick " << rest.tick << ", y "
                 << rest.top << " to " << rest.bottom << (rest.onAHead ? ", on a head}" : "}");
        }
    };
    // Voice 2 chosen for `note` in the Inspector's voice list by a click,
    // and applied.
    void ChooseSecondVoice(ECNote* note) {
        Select({note});
        auto* page = Shown<PCctNote>();
        ASSERT_NE(page, nullptr);
        QListWidget* list = VoiceList(*page);
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(1)).center());
        Settle();
        Apply();
        ASSERT_EQ(VoiceOf(note), 1) << "in voice 2";
    }
    // The note of `key` struck at `tick` (256 a quarter) of measure 1.
    ECNote* NoteAt(int key, int tick) {
        for (ECNote* note : Notes(1))
            if (GetPlayedKey(note) == key && note->GetTime()->GetTicks(256) == tick)
                return note;
        return nullptr;
    }
    static std::vector<RestPlace> RestPlaces(ECConductor* conductor) {
        std::vector<RestPlace> places;
        for (int number = 1; number <= conductor->GetMaxMeasureNumber(); ++number) {
            ECMeasure* measure = conductor->GetMeasure(1, number);
            if (!measure)
                continue;
            const CRect staff = FrameOf(measure);
            std::vector<std::pair<int, CRect>> heads;
            for (ECBase* note : doc_support::FindEvents(measure, ET_NOTE)) {
                auto* display = Data(note);
                CRect head;
                display->GetNoteheadFrame(&head);
                head.OffsetRect(display->GetVirtualPosition() - display->GetPosition());
                head.NormalizeRect();
                heads.emplace_back(VoiceOf(note), head);
            }
            for (ECBase* rest : doc_support::FindEvents(measure, ET_REST)) {
                const CRect frame = FrameOf(rest);
                const int voice = VoiceOf(rest);
                const bool onAHead = std::any_of(heads.begin(), heads.end(), [&](const auto& head) {
                    CRect both;
                    return head.first != voice && both.IntersectRect(head.second, frame);
                });
                places.push_back({number, voice, rest->GetTime()->GetTicks(256) - measure->GetTime()->GetTicks(256),
                                  frame.top - staff.top, frame.bottom - staff.top, onAHead});
            }
        }
        std::sort(places.begin(), places.end());
        return places;
    }
};

}  // namespace

// The lowest note of a chord given voice 2 on the Inspector's note page:
// the rests the new voice takes after it stand clear of the first voice's
// heads on the page the edit lays out, where the piece read back and laid
// out afresh places them.
TEST_F(SecondVoiceTest, TheRestsOfAVoiceChosenForAChordNoteStandWhereAFreshPagePlacesThem) {
    ECNote* e4 = NoteAt(tool_test::kE4, 0);
    ASSERT_NE(e4, nullptr);
    ASSERT_NE(e4->GetAncestor(ET_CHORD, -1), nullptr) << "a note of the chord";
    ChooseSecondVoice(e4);

    const std::vector<RestPlace> shown = RestPlaces(Conductor());
    ASSERT_FALSE(shown.empty()) << "the new voice rests after E4";
    for (const RestPlace& rest : shown)
        EXPECT_FALSE(rest.onAHead) << "the rest of voice " << rest.voice << " at tick " << rest.tick;
    std::unique_ptr<MCOpusDoc> copy = doc_support::DocumentParts::MakeDocument();
    ASSERT_TRUE(renotation_check::ReadBack(*document, *copy));
    CClientDC dc(view);
    view->OnPrepareDC(&dc);
    std::vector<RestPlace> fresh;
    renotation_check::NotateAfresh(*copy, &dc,
                                   [&](CCantrel&, ECPerformance& piece) { fresh = RestPlaces(piece.GetConductor()); });
    EXPECT_EQ(shown, fresh);
}

// A rest steps off another voice's head of its own column that it stands
// on, not off one whose side its frame grazes by less than a pixel (its
// glyph reaches that far left of its column), nor off a head of another
// column however near it: how near the measure's spacing stands the
// columns is the layout's, and an edit's refit spaces them otherwise than
// the piece opened again. The rest of voice 2 after E4, on beat 2, with the
// first voice's C4 under it, in its column, moved to graze the frame's left
// side; D4 of beat 3 then moved a third of a head into the frame, at C4's
// height; then C4 moved a third of a head into it.
TEST_F(SecondVoiceTest, ARestStepsOffAHeadOfItsColumnItStandsOnNotOneItGrazes) {
    ChooseSecondVoice(NoteAt(tool_test::kE4, 0));
    ECNote* c4 = NoteAt(60, 256);
    ASSERT_NE(c4, nullptr);
    ASSERT_EQ(VoiceOf(c4), 0);
    DCctRest* rest = nullptr;
    for (ECBase* event : doc_support::FindEvents(Measure(1), ET_REST))
        if (VoiceOf(event) == 1 && event->GetTime()->GetTicks(256) == 256)
            rest = dynamic_cast<DCctRest*>(NotationDisplayOf(event));
    ASSERT_NE(rest, nullptr) << "voice 2 rests on beat 2";
    const int h = MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT);
    const struct {
        int key, tick;
        int into;   // how far the head reaches into the rest's frame
        bool steps;
    } cases[] = {{60, 256, h / 16, false}, {62, 512, h / 3, false}, {60, 256, h / 3, true}};
    for (const auto& c : cases) {
        ECNote* note = NoteAt(c.key, c.tick);
        ASSERT_NE(note, nullptr);
        ASSERT_EQ(VoiceOf(note), 0);
        DCctNote* head = Data(note);
        ASSERT_EQ(rest->Position(nullptr, nullptr, nullptr, nullptr), 1);
        const int standing = rest->GetY();
        CRect frame, notehead;
        rest->GetFrame(&frame, 0);
        head->SetY(Data(c4)->GetY());
        head->GetNoteheadFrame(&notehead);
        const int reach = std::max(notehead.left, notehead.right) - std::min(frame.left, frame.right);
        head->SetX(head->GetX() - reach + c.into);
        ASSERT_TRUE(rest->ClearVoices());
        EXPECT_EQ(rest->GetY() != standing, c.steps)
            << "a head of the note at " << c.tick << " " << c.into << " units into the rest";
    }
}

// A chord's arpeggio and trill stay with the chord the page shows when one
// of its notes goes to voice 2: with the notes left in the first voice,
// whichever note leaves, on the page and in the piece read back.
TEST_F(SecondVoiceTest, AChordKeepsItsMarksWhenOneOfItsNotesGoesToVoiceTwo) {
    constexpr int kC5 = 72;
    for (const int leaving : {tool_test::kE4, tool_test::kG4, kC5}) {
        SCOPED_TRACE(leaving);
        if (leaving != tool_test::kE4) {
            ClosePiece();
            ASSERT_TRUE(OpenWithInspector(ChordThenLowQuartersFile()));
        }
        MarkChord(1, new ECArpeggio);
        MarkChord(1, new ECTrill);
        ASSERT_EQ(CountInPiece(ET_ARPEGGIO) + CountInPiece(ET_TRILL), 2u);
        ECNote* note = NoteAt(leaving, 0);
        ASSERT_NE(note, nullptr);
        ChooseSecondVoice(note);

        ECBase* chord = ChordIn(1);
        ASSERT_NE(chord, nullptr) << "the two notes left stand in a chord";
        EXPECT_EQ(VoiceOf(chord), 0);
        for (const int type : {ET_ARPEGGIO, ET_TRILL}) {
            ECBase* mark = chord->GetDescendant(type, 1);
            ASSERT_NE(mark, nullptr) << "the chord keeps its " << (type == ET_ARPEGGIO ? "arpeggio" : "trill");
            EXPECT_NE(mark->GetData(DK_NOTATION, 0), nullptr) << "shown";
        }
        EXPECT_EQ(CountInPiece(ET_ARPEGGIO) + CountInPiece(ET_TRILL), 2u) << "nothing doubled";
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
    }
}
