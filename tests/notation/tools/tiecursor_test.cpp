// The tie and slur tools in a score window: a click or a band picks notes,
// and the release joins them with a tie (the first two that follow one
// another at one pitch) or a slur (all of them); a mark that cannot be made
// is let go, nothing changes and a message says why. Tie Notes and Slur
// Notes of the Edit menu
// do the same over the selection.
#include "notation/tools/tiecursor.h"

#include "model/basiccommands.h"
#include "model/command.h"
#include "model/groupmarks.h"
#include "model/meter.h"
#include "model/metercommands.h"
#include "notation/display/note.h"
#include "notation/display/tiechains.h"
#include "notation/view/viewids.h"
#include "platform/core/resources.h"
#include "platform/ui/cmdui.h"
#include "platform/ui/menu.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/durationgate.h"
#include "tests/notation/support/melody.h"
#include "tests/interface/document/doc_support.h"
#include "tests/notation/support/renotation.h"
#include "tests/notation/tools/insertview_support.h"
#include "tests/platform/file_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

constexpr UINT IDR_TIES_MAIN = 29957;
constexpr UINT IDR_TIES_DOC = 29958;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_TIES_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{
    {MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}},
    {MF_POPUP, 0, "&Edit", {
        {MF_STRING, ID_NOTES_TIE, "&Tie Notes"},
        {MF_STRING, ID_NOTES_SLUR, "&Slur Notes"},
    }},
}};
MENU_RESOURCE(IDR_TIES_DOC, kDocMenu);

using tool_test::kDivision;
using tool_test::kG4;
using tool_test::kB4;

// One treble staff in 4/4. Measure 1: G4 G4 G4 B4, quarters; measure 2:
// five eighths C5 D5 E5 F5 G5; measure 3: G4 on beat 4; measure 4: G4 on
// beat 1.
std::vector<uint8_t> JoinPiece() {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::Track staff;
    for (int key : {kG4, kG4, kG4, kB4})
        staff.NoteOn(0, 0, key, 90).NoteOff(kDivision, 0, key);
    for (int key : {72, 74, 76, 77, 79})
        staff.NoteOn(0, 0, key, 90).NoteOff(kDivision / 2, 0, key);
    const uint32_t bar = 4 * kDivision;
    staff.NoteOn(bar + 3 * kDivision - 5 * kDivision / 2, 0, kG4, 90).NoteOff(kDivision, 0, kG4);
    staff.NoteOn(0, 0, kG4, 90).NoteOff(kDivision, 0, kG4);
    staff.End(3 * kDivision);
    smf_support::File file(1, kDivision);
    file.Add(conductor);
    file.Add(staff);
    return file.GetBytes();
}

// Marks that count how many of them are alive: one the palette handed out
// and nothing took must be gone once the tool is done.
struct CountedTie : ECTie {
    CountedTie() { ++alive; }
    ~CountedTie() override { --alive; }
    static inline int alive = 0;
};
struct CountedSlur : ECSlur {
    CountedSlur() { ++alive; }
    ~CountedSlur() override { --alive; }
    static inline int alive = 0;
};

// How many add commands reached the performance.
struct AddLog {
    int adds = 0;
    static int Record(ECBase*, int phase, void* data, void* user) {
        if (phase != 0)
            return 1;
        auto* batch = static_cast<MCCommandList*>(data);
        for (POSITION pos = batch->GetHeadPosition(); pos;)
            if (batch->GetNext(pos)->GetCommandId() == CMD_ADD)
                ++static_cast<AddLog*>(user)->adds;
        return 1;
    }
};

bool Dark(QRgb pixel) {
    return qGray(pixel) < 128;
}

class JoinToolTest : public tool_test::InsertView {
protected:
    JoinToolTest() : InsertView(IDR_TIES_MAIN, IDR_TIES_DOC) {}

    void TearDown() override {
        if (performance)
            performance->RemoveCommandHandler(&AddLog::Record, &commands);
        InsertView::TearDown();
        EXPECT_EQ(CountedTie::alive, 0) << "every tie went with the score";
        EXPECT_EQ(CountedSlur::alive, 0) << "every slur went with the score";
    }

    // The piece opened with the palette offering `make`'s marks (none: select mode).
    bool Open(std::function<ECBase*()> make) {
        const int mode = make ? STATE_MODE_INSERT : STATE_MODE_SELECT;
        if (make)
            UsePrototype(std::move(make));
        if (!OpenPiece(mode, JoinPiece()))
            return false;
        performance->AddCommandHandler(&AddLog::Record, &commands);
        return true;
    }
    bool OpenTie() {
        return Open([] { return new CountedTie; });
    }

    CJoinCursor* Tool() { return dynamic_cast<CJoinCursor*>(view->GetMusicCursor()); }

    void Select(std::initializer_list<ECBase*> elements) {
        auto* selection = new SCSelection(STATE_SELECTION_REPLACE);
        for (ECBase* element : elements)
            selection->AddToSelection(element);
        selection->Apply(performance);
        Settle();
        log.Clear();
    }
    void Repaint() {
        view->Invalidate(FALSE);
        view->UpdateWindow();
    }
    // Pixels dark now and not in `before`, between two notes' heads (device).
    int InkGainedBetween(const QImage& before, ECBase* left, ECBase* right) {
        const CPoint a = HeadPoint(left), b = HeadPoint(right);
        const QImage& after = Surface();
        int gained = 0;
        for (int y = std::max(0, int(a.y) - 25); y <= std::min(after.height() - 1, int(a.y) + 25); ++y)
            for (int x = a.x + 6; x <= b.x - 6; ++x)
                gained += Dark(after.pixel(x, y)) && !Dark(before.pixel(x, y));
        return gained;
    }
    // Whether the main window's Edit menu offers the command now.
    bool Offered(UINT id) {
        CMenu* bar = main->GetMenu();
        CMenu* edit = bar ? bar->GetSubMenu(1) : nullptr;
        if (!edit)
            return false;
        RunMenuCmdUI(edit, main);
        return (edit->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) == 0;
    }
    // The command chosen from the main window's menu.
    void Choose(UINT id) {
        main->SendMessage(WM_COMMAND, id);
        Settle();
        Repaint();
    }

    AddLog commands;
};

TEST_F(JoinToolTest, EachMarkGetsItsToolWithTheCrossCursor) {
    ASSERT_TRUE(OpenTie());
    const struct {
        int type;
        bool tie;
    } cases[] = {{ET_TIE, true}, {ET_SLUR, false}};
    for (const auto& c : cases) {
        std::unique_ptr<CMusicCursor> tool(view->CreateMusicCursor(STATE_MODE_INSERT, c.type));
        ASSERT_NE(tool, nullptr) << c.type;
        EXPECT_EQ(dynamic_cast<CTieCursor*>(tool.get()) != nullptr, c.tie) << c.type;
        EXPECT_NE(dynamic_cast<CJoinCursor*>(tool.get()), nullptr) << c.type;
        EXPECT_EQ(tool->GetCursor(), LoadStandardCursor(IDC_CROSS)) << c.type;
        EXPECT_EQ(tool->IsSnap(), 1) << c.type;
        EXPECT_EQ(tool->GetEventTypes(), std::vector<int>{ET_NOTE}) << c.type;
        for (int type : {int(ET_TIE), int(ET_SLUR), int(ET_NOTE), -2})
            EXPECT_EQ(tool->CanInsert(type), 0) << c.type << ": nothing pasted or dropped goes through it";
    }
}

TEST_F(JoinToolTest, HoveringShowsTheNoteSelectedAndTheTime) {
    ASSERT_TRUE(OpenTie());
    const std::vector<ECNote*> notes = Notes(1);
    ASSERT_EQ(notes.size(), 4u);
    Move(HeadPoint(notes[1]));
    Settle();
    EXPECT_EQ(Tool()->GetParent(), notes[1]);
    EXPECT_EQ(Tool()->GetShown(), notes[1]);
    const CRect head(HeadPoint(notes[1]) - CSize(3, 3), CSize(7, 7));
    EXPECT_GT(ColourIn(head, Rgb(SCSelection::GetColor())), 0) << "drawn selected";
    EXPECT_TRUE(Selected().empty()) << "but not selected";
    ASSERT_FALSE(log.statusTexts.empty());
    EXPECT_EQ(log.statusTexts.back(), "001:02:000");
}

TEST_F(JoinToolTest, ABandOverThreeEqualQuartersTiesTheFirstTwo) {
    ASSERT_TRUE(OpenTie());
    const std::vector<ECNote*> notes = Notes(1);
    ASSERT_EQ(notes.size(), 4u);
    const QImage before = Surface().copy();
    Band(notes[0], notes[2]);

    const std::vector<ECBase*> ties = Marks(ET_TIE);
    ASSERT_EQ(ties.size(), 1u);
    EXPECT_EQ(Members(ties[0]), (std::vector<ECBase*>{notes[0], notes[1]}));
    EXPECT_EQ(*ties[0]->GetTime(), *notes[0]->GetTime());
    CTie chain;
    EXPECT_EQ(chain.GetNext(notes[0], TIE_FORWARD), notes[1]);
    EXPECT_EQ(chain.FindTieParent(notes[2], TIE_BACKWARD), nullptr) << "the third stays free";
    EXPECT_EQ(commands.adds, 1);
    EXPECT_TRUE(Selected().empty()) << "the selection is cleared";
    EXPECT_GE(log.Count(STATE_SELECTION_CLEAR), 1);
    EXPECT_TRUE(document->IsModified());
    EXPECT_NE(ties[0]->GetData(DK_NOTATION, 0), nullptr);
    Repaint();
    EXPECT_GT(InkGainedBetween(before, notes[0], notes[1]), 10) << "the tie drawn between the first two";
    EXPECT_LE(InkGainedBetween(before, notes[1], notes[2]), 2) << "and nothing between the second and third";
}

TEST_F(JoinToolTest, ASlurOverFiveNotesHoldsThemAllFromTheFirst) {
    ASSERT_TRUE(Open([] { return new CountedSlur; }));
    const std::vector<ECNote*> notes = Notes(2);
    ASSERT_EQ(notes.size(), 5u);
    Band(notes[0], notes[4]);

    const std::vector<ECBase*> slurs = Marks(ET_SLUR);
    ASSERT_EQ(slurs.size(), 1u);
    EXPECT_EQ(Members(slurs[0]), (std::vector<ECBase*>(notes.begin(), notes.end())));
    EXPECT_EQ(*slurs[0]->GetTime(), *notes[0]->GetTime());
    EXPECT_EQ(*slurs[0]->GetVoiceTrack(), *notes[0]->GetVoiceTrack());
    EXPECT_EQ(commands.adds, 1);
    EXPECT_TRUE(Selected().empty());
    EXPECT_NE(slurs[0]->GetData(DK_NOTATION, 0), nullptr) << "laid out";
}

TEST_F(JoinToolTest, WhatCannotBeJoinedMakesNothing) {
    ASSERT_TRUE(OpenTie());
    const std::vector<ECNote*> notes = Notes(1);

    // One note clicked: it is picked, and nothing more.
    Click(HeadPoint(notes[0]));
    Settle();
    EXPECT_EQ(Selected(), std::vector<ECBase*>{notes[0]});
    EXPECT_EQ(commands.adds, 0);

    // G4 and B4 in a band: no tie joins them, and a message says why; the
    // mark goes, the selection too.
    Band(notes[2], notes[3]);
    EXPECT_TRUE(Marks(ET_TIE).empty());
    ASSERT_EQ(prompts.GetCount(), 1u);
    EXPECT_EQ(prompts.GetLast().stringId, CTieCursor::IDS_TIE_OTHER_PITCH);
    EXPECT_EQ(commands.adds, 0);
    EXPECT_EQ(CountedTie::alive, 0) << "the refused tie was let go";
    EXPECT_TRUE(Selected().empty()) << "the selection is cleared all the same";
    EXPECT_FALSE(document->IsModified());
}

// Which notes a tie may join, of a list in any order (indexes into the
// piece's notes: measure 1's four, then measure 3's and measure 4's G4), and
// why none when there are none.
TEST_F(JoinToolTest, TheTieKeepsTheFirstTwoNotesThatFollowAtOnePitch) {
    ASSERT_TRUE(OpenTie());
    const std::vector<ECNote*> first = Notes(1);
    std::vector<ECBase*> all(first.begin(), first.end());
    all.push_back(Notes(3).at(0));
    all.push_back(Notes(4).at(0));
    ASSERT_EQ(all.size(), 6u);
    using Refusal = CTieCursor::Refusal;
    const struct {
        const char* name;
        std::vector<int> list, kept;
        Refusal refusal;
    } cases[] = {
        {"three in a row", {0, 1, 2}, {0, 1}, Refusal::kNone},
        {"another pitch between", {0, 3, 1}, {0, 1}, Refusal::kNone},
        {"picked backwards", {2, 3, 1}, {1, 2}, Refusal::kNone},
        {"over the barline", {5, 4}, {4, 5}, Refusal::kNone},
        {"another pitch", {2, 3}, {}, Refusal::kOtherPitch},
        {"a beat apart", {0, 3, 2}, {}, Refusal::kApart},
        {"one note", {1}, {}, Refusal::kTooFew},
    };
    const auto check = [&](const char* name, const std::vector<int>& indexes, const std::vector<int>& kept,
                           Refusal refusal) {
        MCEventList list;
        for (int i : indexes)
            list.AddTail(all[static_cast<size_t>(i)]);
        CTieCursor tool(view, nullptr);
        EXPECT_EQ(tool.FilterSelection(list) != 0, refusal == Refusal::kNone) << name;
        EXPECT_EQ(tool.GetRefusal(), refusal) << name;
        std::vector<ECBase*> got, want;
        for (POSITION pos = list.GetHeadPosition(); pos;)
            got.push_back(list.GetNext(pos));
        for (int i : kept)
            want.push_back(all[static_cast<size_t>(i)]);
        EXPECT_EQ(got, want) << name;
    };
    for (const auto& c : cases)
        check(c.name, c.list, c.kept, c.refusal);

    // A note that starts a tie already starts no other.
    Band(all[0], all[1]);
    ASSERT_EQ(Marks(ET_TIE).size(), 1u);
    check("tied already", {0, 1}, {}, Refusal::kAlreadyTied);
    check("the tied note's next", {0, 1, 2}, {1, 2}, Refusal::kNone);
}

// A note placed from the palette beside a note of the file: with the other
// note of its chord in the band, it is tied to the file's note of its pitch
// on the next beat, by the tool and by Tie Notes of the Edit menu.
TEST_F(JoinToolTest, APaletteNoteInAChordTiesToTheFilesNoteOfItsPitchAfterIt) {
    constexpr int kC5 = 72;
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::Track staff;
    for (int bar = 0; bar < 2; ++bar)
        for (int key : {kB4, kC5, 74, 76})
            staff.NoteOn(0, 0, key, 90).NoteOff(kDivision, 0, key);
    staff.End(kDivision);
    smf_support::File file(1, kDivision);
    file.Add(conductor);
    file.Add(staff);
    // The palette's quarter plays shortened and reads back as a quarter, as
    // in the program.
    notation_test::DurationGate gate(CCantrel::kDefaultDurationGate);
    UsePrototype([] { return static_cast<ECBase*>(new ECNote(MCTime(0.0f), MCTime(1.0f))); });
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT, file.GetBytes()));
    // A C5 from the palette on beat 1 of each measure, beside its B4.
    for (int number : {1, 2}) {
        Click(PitchPoint(number, 0, kC5));
        Settle();
        ASSERT_EQ(Notes(number).size(), 5u) << "measure " << number;
    }
    // Each measure's B4 and palette C5 on beat 1, and the file's C5 on beat 2.
    struct Beat {
        ECNote *b4 = nullptr, *placed = nullptr, *next = nullptr;
    };
    const auto beats = [&](int number) {
        Beat beat;
        const MCTime start = *Measure(number)->GetTime();
        for (ECNote* note : Notes(number))
            if (*note->GetTime() > start && !beat.next)
                beat.next = note;
        const auto spelling = [](ECNote* note) {
            return dynamic_cast<DCctNote*>(note->GetData(DK_NOTATION, 0))->GetSpelling();
        };
        for (ECNote* note : Notes(number))
            if (*note->GetTime() == start)
                (spelling(note) == spelling(beat.next) ? beat.placed : beat.b4) = note;
        return beat;
    };
    const Beat first = beats(1), second = beats(2);
    ASSERT_TRUE(first.b4 && first.placed && first.next && second.b4 && second.placed && second.next);

    // The tie tool's band over measure 1's chord and the C5 after it.
    UsePrototype([] { return static_cast<ECBase*>(new CountedTie); });
    (new SCMode(STATE_MODE_INSERT))->Apply(performance);
    Settle();
    ASSERT_NE(dynamic_cast<CTieCursor*>(Tool()), nullptr);
    Band(first.b4, first.next);
    ASSERT_EQ(Marks(ET_TIE).size(), 1u);
    EXPECT_EQ(Members(Marks(ET_TIE)[0]), (std::vector<ECBase*>{first.placed, first.next}));

    // Tie Notes over measure 2's three, picked from the last.
    Select({second.next, second.b4, second.placed});
    Choose(ID_NOTES_TIE);
    ASSERT_EQ(Marks(ET_TIE).size(), 2u);
    CTie chain;
    EXPECT_EQ(chain.GetNext(second.placed, TIE_FORWARD), second.next);
    EXPECT_EQ(chain.FindTieParent(second.b4, TIE_FORWARD), nullptr);
    EXPECT_EQ(prompts.GetCount(), 0u) << "nothing to tell";
}

TEST_F(JoinToolTest, TieNotesFromTheEditMenuJoinsOnlyEqualNotes) {
    ASSERT_TRUE(Open(nullptr));
    const std::vector<ECNote*> notes = Notes(1);
    Select({notes[0]});
    EXPECT_FALSE(Offered(ID_NOTES_TIE)) << "one note";

    // Two notes a beat apart: offered, and nothing comes of it but a
    // message saying why.
    Select({notes[0], notes[2]});
    EXPECT_TRUE(Offered(ID_NOTES_TIE));
    EXPECT_TRUE(Offered(ID_NOTES_SLUR));
    Choose(ID_NOTES_TIE);
    EXPECT_TRUE(Marks(ET_TIE).empty());
    ASSERT_EQ(prompts.GetCount(), 1u);
    EXPECT_EQ(prompts.GetLast().stringId, CTieCursor::IDS_TIE_APART);
    EXPECT_NE(LoadString(CTieCursor::IDS_TIE_APART).find("start where the first one ends"), std::string::npos);
    CTie chain;
    EXPECT_EQ(chain.FindTieParent(notes[0], TIE_FORWARD), nullptr) << "no tie left on the notes";
    EXPECT_EQ(chain.FindTieParent(notes[2], TIE_BACKWARD), nullptr);
    EXPECT_EQ(commands.adds, 0);
    EXPECT_FALSE(document->IsModified());

    // Two equal ones: tied, drawn, and kept in the saved file.
    Select({notes[1], notes[2]});
    const QImage before = Surface().copy();
    Choose(ID_NOTES_TIE);
    ASSERT_EQ(Marks(ET_TIE).size(), 1u);
    EXPECT_EQ(Members(Marks(ET_TIE)[0]), (std::vector<ECBase*>{notes[1], notes[2]}));
    EXPECT_EQ(commands.adds, 1);
    EXPECT_TRUE(document->IsModified());
    EXPECT_GT(InkGainedBetween(before, notes[1], notes[2]), 10);

    file_test::TempFolder folder;
    const std::string saved = folder.File("tied.mmm"), path = folder.File("copy.mmm");
    document->GetHeader()->SetFormat(DF_NATIVE);
    ASSERT_TRUE(document->OnSaveDocument(saved.c_str()));
    std::filesystem::copy_file(saved, path);
    std::unique_ptr<MCOpusDoc> reopened = doc_support::DocumentParts::MakeDocument();
    ASSERT_TRUE(reopened->OnOpenDocument(path.c_str())) << prompts.GetLast().text;
    ECMeasure* measure = reopened->GetBaseEvent()->GetConductor()->GetMeasure(1, 1);
    ASSERT_NE(measure, nullptr);
    ECBase* tie = measure->GetAncestor(ET_STAFF, -1)->GetDescendant(ET_TIE, 1);
    ASSERT_NE(tie, nullptr) << "the tie is in the file";
    ASSERT_EQ(tie->GetChildren()->GetCount(), 2);
    EXPECT_EQ(*tie->GetChildren()->GetHead()->GetTime(), *notes[1]->GetTime());
    EXPECT_EQ(*tie->GetChildren()->GetTail()->GetTime(), *notes[2]->GetTime());
}

TEST_F(JoinToolTest, SlurNotesFromTheEditMenuSlursTheSelection) {
    ASSERT_TRUE(Open(nullptr));
    const std::vector<ECNote*> notes = Notes(2);
    Select({notes[1], notes[2], notes[3]});
    Choose(ID_NOTES_SLUR);
    const std::vector<ECBase*> slurs = Marks(ET_SLUR);
    ASSERT_EQ(slurs.size(), 1u);
    EXPECT_EQ(Members(slurs[0]), (std::vector<ECBase*>{notes[1], notes[2], notes[3]}));
    EXPECT_EQ(*slurs[0]->GetTime(), *notes[1]->GetTime());
    EXPECT_EQ(Selected().size(), 3u) << "the command keeps the selection";
}

// Slur Notes over the part the notation cut from G4, held from beat 3 over
// the bar line, and C5 after it: the slur joins G4 as struck, and joins the
// same notes in a fresh notation of the saved piece, which cuts the parts
// again.
TEST_F(JoinToolTest, SlurNotesOverAHeldNotesTiedPartJoinsTheNoteStruck) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT,
                          notation_test::MelodyFile({{64, 0, 2 * kDivision}, {kG4, 2 * kDivision, 4 * kDivision},
                                                     {72, 6 * kDivision, 2 * kDivision}},
                                                    kDivision, notation_test::Meter{})));
    ECBase* bar2 = Conductor()->GetMeasure(1, 2);
    ECBase* part = nullptr;
    ECBase* struck = nullptr;
    ECBase* c5 = nullptr;
    for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE)) {
        if (note->GetAncestor(ET_MEASURE, -1) == bar2 && *note->GetTime() == *bar2->GetTime())
            part = note;
        else if (GetNoteKey(note) == kG4)
            struck = note;
        else if (GetNoteKey(note) == 72)
            c5 = note;
    }
    ASSERT_TRUE(part && struck && c5) << "G4's part in bar 2";
    Select({part, c5});
    Choose(ID_NOTES_SLUR);
    const std::vector<ECBase*> slurs = Marks(ET_SLUR);
    ASSERT_EQ(slurs.size(), 1u);
    EXPECT_EQ(Members(slurs[0]), (std::vector<ECBase*>{struck, c5}));
    std::vector<MCTime> joined;
    for (ECBase* member : Members(slurs[0]))
        joined.push_back(*member->GetTime());

    file_test::TempFolder folder;
    std::unique_ptr<MCOpusDoc> reopened =
        SavedAndReopened(*document, folder.File("slurred.mmm"), folder.File("copy.mmm"));
    ASSERT_NE(reopened, nullptr);
    std::vector<MCTime> rejoined;
    size_t kept = 0;
    renotation_check::NotateAfresh(*reopened, nullptr, [&](CCantrel&, ECPerformance& piece) {
        const std::vector<ECBase*> slurs = doc_support::FindEvents(piece.GetConductor(), ET_SLUR);
        kept = slurs.size();
        for (ECBase* member : slurs.empty() ? std::vector<ECBase*>{} : Members(slurs[0]))
            rejoined.push_back(*member->GetTime());
    });
    ASSERT_EQ(kept, 1u) << "the slur is kept";
    EXPECT_EQ(rejoined, joined) << "the slur joins the notes it joined on the page";
}

// A slur joins only notes that stand in the piece. The notes a meter
// re-bars into others leave the selection with the edit; a note out of the
// piece selected anyway is left out of the slur, which then joins too few
// (held by the slur alone, it would still play, and be saved with no place
// in the score).
TEST_F(JoinToolTest, OnlyNotesInThePieceAreSlurred) {
    ASSERT_TRUE(Open(nullptr));
    // The quarters of measure 1 held over the bar lines of 3/8: each is
    // shown as two tied notes, and the re-barring makes them afresh.
    auto* meter = new ECMeter(3, 8, 255);
    meter->SetTime(&MCTime::TimeZero());
    auto* rebar = new CCAddMeter(meter);
    rebar->SetSynchronous(1);
    ASSERT_EQ(rebar->Apply(performance), 1);
    Settle();
    std::vector<ECBase*> shown;
    for (int number = 1; number <= Conductor()->GetMaxMeasureNumber(); ++number)
        for (ECNote* note : Notes(number))
            shown.push_back(note);
    auto* selection = new SCSelection(STATE_SELECTION_REPLACE);
    for (ECBase* note : shown)
        selection->AddToSelection(note);
    selection->Apply(performance);
    Settle();
    // The test's own references: the notes can be asked about once out.
    std::vector<std::unique_ptr<ECBase, void (*)(ECBase*)>> held;
    for (ECBase* note : shown) {
        note->Ref();
        held.emplace_back(note, [](ECBase* kept) { kept->Unref(1); });
    }
    auto* back = new ECMeter(4, 4, 255);
    back->SetTime(&MCTime::TimeZero());
    rebar = new CCAddMeter(back);
    rebar->SetSynchronous(1);
    ASSERT_EQ(rebar->Apply(performance), 1);
    Settle();
    const auto isOut = [](ECBase* note) { return !CCAdd::IsInPiece(note); };
    ASSERT_GT(std::count_if(shown.begin(), shown.end(), isOut), 0) << "the meter re-barred selected notes into others";
    for (ECBase* selected : Selected())
        EXPECT_TRUE(CCAdd::IsInPiece(selected));

    ECBase* gone = *std::find_if(shown.begin(), shown.end(), isOut);
    Select({Notes(1).front(), gone});
    Choose(ID_NOTES_SLUR);
    EXPECT_TRUE(Marks(ET_SLUR).empty());
    EXPECT_TRUE(gone->GetParents()->IsEmpty());
}

}  // namespace
