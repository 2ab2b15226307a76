// The note commands in a score window: each is one edit state of the
// selection's elements, and the score is drawn as the command says (stems
// up, the note respelled, the note nudged); the context menus offer them as
// the selection asks, a double-click asks for the properties.
#include "app/removemeasuresdlg.h"
#include "model/basiccommands.h"
#include "model/editstates.h"
#include "model/modifiers.h"
#include "notation/autonote/autonote.h"
#include "notation/autonote/notekey.h"
#include "notation/display/notate.h"
#include "notation/display/tiechains.h"
#include "notation/view/viewids.h"
#include "platform/ui/cmdui.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/uiresources.h"
#include "sequencer/performers.h"
#include "tests/notation/support/dump.h"
#include "tests/notation/support/renotation.h"
#include "tests/notation/tools/toolview_support.h"
#include "tests/platform/file_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

namespace {

// Menu resource ids for this fixture, registered the same way as the frame tests' menus.
constexpr UINT IDR_NOTECMDS_MAIN = 29911;
constexpr UINT IDR_NOTECMDS_DOC = 29912;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_NOTECMDS_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_NOTECMDS_DOC, kDocMenu);

// MIDI key numbers, with 60 as C4: 66 is F sharp 4 or G flat 4, and 72 to 77 are C5 to F5. kStemUp
// and kStemDown are the values GetStemDirection returns.
constexpr int kFSharp4 = 66;
constexpr int kStemUp = 0, kStemDown = 1;
constexpr int kC5 = 72, kD5 = 74, kE5 = 76, kF5 = 77;

// One treble staff in 4/4: key 66 (F sharp 4 or G flat 4) on beat 1 of
// measure 1; measure 2 starts with four eighths, C5 D5 E5 F5, beamed
// together.
std::vector<uint8_t> SpelledPiece() {
    using tool_test::kDivision;
    // Tempo of 500000 µs per quarter and a 4/4 time signature (denominator given as the power of
    // two, 2 for a quarter).
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::Track staff;
    staff.NoteOn(0, 0, kFSharp4, 90).NoteOff(kDivision, 0, kFSharp4);
    // The first note ends after one quarter, and 3 more quarters of wait puts C5 at 4 quarters,
    // the start of measure 2. Each eighth lasts kDivision / 2 and the wait is reset to 0, so the
    // rest follow without gaps. The last ends at 6 quarters and the track at 8.
    uint32_t wait = 3 * kDivision;
    for (int key : {kC5, kD5, kE5, kF5}) {
        staff.NoteOn(wait, 0, key, 90).NoteOff(kDivision / 2, 0, key);
        wait = 0;
    }
    staff.End(2 * kDivision);
    smf_support::File file(1, kDivision);
    file.Add(conductor);
    file.Add(staff);
    return file.GetBytes();
}

// One treble staff in 4/4: E4 and G4 struck together on beat 4 of measure 1
// and held a half note, a chord tied over the bar line into measure 2.
std::vector<uint8_t> HeldChordPiece() {
    using tool_test::kDivision;
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::Track staff;
    // Both keys start 3 quarters in (beat 4) and end 2 quarters later, on beat 2 of measure 2.
    staff.NoteOn(3 * kDivision, 0, tool_test::kE4, 90).NoteOn(0, 0, tool_test::kG4, 90);
    staff.NoteOff(2 * kDivision, 0, tool_test::kE4).NoteOff(0, 0, tool_test::kG4);
    staff.End(6 * kDivision);
    smf_support::File file(1, kDivision);
    file.Add(conductor);
    file.Add(staff);
    return file.GetBytes();
}

// A main window that counts the Properties commands it receives.
class CPropertiesFrame : public CMDIFrameWnd {
public:
    // Counted by the message map below whenever ID_EDIT_PROPERTIES reaches the main window.
    int properties = 0;
    afx_msg void OnProperties() { ++properties; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPropertiesFrame, CMDIFrameWnd)
    ON_COMMAND(ID_EDIT_PROPERTIES, &CPropertiesFrame::OnProperties)
END_MESSAGE_MAP()

// The items of every edit state (1200), as (element, kind), one list per state.
using EditItems = std::vector<std::pair<ECBase*, int>>;
struct EditLog {
    std::vector<EditItems> edits;
    // A performance state handler. Any state that is not an SCEventEdit with code
    // STATE_EVENTS_EDITED is ignored. Otherwise the edit list is copied in order as (event, edit
    // code) pairs and appended to the EditLog passed as `user`. It always returns 0.
    static int Record(ECBase*, int, void* data, void* user) {
        auto* edit = dynamic_cast<SCEventEdit*>(static_cast<SCBase*>(data));
        if (!edit || edit->GetCode() != STATE_EVENTS_EDITED)
            return 0;
        EditItems items;
        for (POSITION pos = edit->GetEditList().GetHeadPosition(); pos;) {
            auto* item = static_cast<SCEventEditItem*>(edit->GetEditList().GetNext(pos));
            items.emplace_back(item->GetEvent(), item->GetEditCode());
        }
        static_cast<EditLog*>(user)->edits.push_back(items);
        return 0;
    }
};

// Where ink came and went inside a rectangle between two pictures.
struct InkChange {
    // Counts of pixels that turned dark or light, and their summed coordinates, which become
    // centroids once divided.
    int gained = 0, lost = 0;
    double gainedX = 0, gainedY = 0, lostX = 0, lostY = 0;   // centroids
};

bool Dark(QRgb pixel) {
    return qGray(pixel) < 128;
}

// Unlike InkIn, right and bottom are inclusive. The loop is clipped to the after image, and both
// pictures must be the same size. Centroids are divided only for non-zero counts, so an empty
// change stays at 0.
InkChange CompareInk(const QImage& before, const QImage& after, const CRect& rect) {
    InkChange change;
    for (int y = std::max(0, int(rect.top)); y <= std::min(after.height() - 1, int(rect.bottom)); ++y)
        for (int x = std::max(0, int(rect.left)); x <= std::min(after.width() - 1, int(rect.right)); ++x) {
            const bool was = Dark(before.pixel(x, y)), is = Dark(after.pixel(x, y));
            if (is && !was) {
                ++change.gained;
                change.gainedX += x;
                change.gainedY += y;
            } else if (was && !is) {
                ++change.lost;
                change.lostX += x;
                change.lostY += y;
            }
        }
    if (change.gained) {
        change.gainedX /= change.gained;
        change.gainedY /= change.gained;
    }
    if (change.lost) {
        change.lostX /= change.lost;
        change.lostY /= change.lost;
    }
    return change;
}

class NoteCommandsTest : public tool_test::ToolView {
protected:
    NoteCommandsTest() : ToolView(IDR_NOTECMDS_MAIN, IDR_NOTECMDS_DOC) {}

    // The fixture's main window is replaced by the counting one, and a pointer is kept to read its
    // count.
    CMDIFrameWnd* MakeMainFrame() override { return mainFrame = new CPropertiesFrame; }
    void TearDown() override {
        // The handler is removed while the performance still exists, and the noted modifier keys
        // are reset so no Ctrl state is carried into the next test.
        if (performance)
            performance->RemoveStateHandler(&EditLog::Record, &edits);
        platform_detail::NoteModifiers(false, false, false);
        ToolView::TearDown();
    }

    bool Open(const std::vector<uint8_t>& bytes = tool_test::PieceFile()) {
        // The edit log is attached only after the piece opened, so opening itself is never logged.
        if (!OpenPiece(STATE_MODE_SELECT, bytes))
            return false;
        performance->AddStateHandler(&EditLog::Record, &edits);
        return true;
    }
    void Select(std::initializer_list<ECBase*> elements) {
        // The selection is replaced through a state applied to the performance. Both logs are then
        // cleared, so a test sees only what the following command produced.
        auto* selection = new SCSelection(STATE_SELECTION_REPLACE);
        for (ECBase* element : elements)
            selection->AddToSelection(element);
        selection->Apply(performance);
        Settle();
        log.Clear();
        edits.edits.clear();
    }
    void Command(UINT id) {
        // Settled and repainted so Surface() shows the command's result.
        view->SendMessage(WM_COMMAND, id);
        Settle();
        Repaint();
    }
    void CtrlKey(UINT key) {
        ToolView::CtrlKey(key);
        Repaint();
    }
    void Repaint() {
        // FALSE: the invalid area is not erased before painting.
        view->Invalidate(FALSE);
        view->UpdateWindow();
    }
    // The device rectangle around an element's frame, widened by `margin` pixels.
    CRect DeviceFrame(ECBase* element, int margin) {
        // Both corners are mapped to device pixels separately and normalized before widening.
        const CRect frame = FrameOf(element);
        CRect device(ToDevice(frame.TopLeft()), ToDevice(frame.BottomRight()));
        device.NormalizeRect();
        device.InflateRect(margin, margin);
        return device;
    }
    // Whether each command of the note menu is enabled now, asked as the
    // main window asks when the menu opens.
    std::map<UINT, bool> Enabled() {
        // Break Primary Beam is appended to the loaded popup before the update handlers run
        // through the main frame. An entry counts as enabled when MF_GRAYED is not set.
        std::unique_ptr<CMenu> menu = LoadMenu(IDR_NOTES_MENU);
        CMenu* popup = menu->GetSubMenu(0);
        popup->AppendMenu(MF_STRING, ID_BEAM_BREAK_PRIMARY, "Break &Primary Beam");
        RunMenuCmdUI(popup, mainFrame);
        std::map<UINT, bool> enabled;
        for (UINT id : {ID_NOTES_TIE, ID_NOTES_SLUR, ID_STEMS_UP, ID_STEMS_DOWN, ID_ACCIDENTALS_ENHARMONIC,
                        ID_TIES_CONSOLIDATE, ID_BEAM_BREAK_PRIMARY})
            enabled[id] = (popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) == 0;
        return enabled;
    }
    // The page as the window shows it against a fresh notation of the piece
    // read back.
    ::testing::AssertionResult PageAsFresh() { return renotation_check::PageAsFresh(*document, *view); }
    ECBase* Rest(int number) {
        // The first rest of the measure, or null if it has none.
        ACFindEvents find;
        find.AddEvtType(ET_REST);
        find.Apply(Measure(number));
        return find.GetEvents().IsEmpty() ? nullptr : find.GetEvents().GetHead();
    }

    CPropertiesFrame* mainFrame = nullptr;   // deletes itself with its window
    EditLog edits;
};

// ---- the note commands --------------------------------------------------------------------

TEST_F(NoteCommandsTest, StemsDownThenUpTurnEveryNoteAndRestInOneEdit) {
    ASSERT_TRUE(Open());
    // The selection is three notes and the rest of measure 2. Stems down must flip B4 in a single
    // edit before stems up is checked.
    const std::vector<ECNote*> notes = Notes(2);
    ECBase* rest = Rest(2);
    ASSERT_NE(rest, nullptr);
    auto* b4 = dynamic_cast<DCctNotate*>(notes[1]->GetData(DK_NOTATION, 0));
    ASSERT_EQ(b4->GetStemDirection(), kStemUp) << "the notes start with their stems up";
    Select({notes[0], notes[1], rest, notes[2]});
    Command(ID_STEMS_DOWN);
    ASSERT_EQ(edits.edits.size(), 1u);
    EXPECT_EQ(b4->GetStemDirection(), kStemDown);
    rest = Rest(2);   // the measure was notated again: a rest of its own
    ASSERT_NE(rest, nullptr);
    Select({notes[0], notes[1], rest, notes[2]});
    // Read in selection order before the command, because the expected edit list follows that
    // order. Each element gets a notation item and a voice-track item: 4 × 2 = 8.
    const std::vector<ECBase*> selected = Selected();
    const QImage before = Surface().copy();
    Command(ID_STEMS_UP);

    ASSERT_EQ(edits.edits.size(), 1u);
    EditItems expected;
    for (ECBase* element : selected)
        for (int kind : {EDITITEM_NOTATION_DATA, EDITITEM_VOICETRACK})
            expected.emplace_back(element, kind);
    EXPECT_EQ(edits.edits[0], expected);
    EXPECT_EQ(expected.size(), 8u);
    EXPECT_EQ(b4->GetStemDirection(), kStemUp);
    // B4's stem now rises right of its head and no longer falls left of it.
    const CRect column = DeviceFrame(notes[1], 40);
    const InkChange change = CompareInk(before, Surface(), column);
    const CPoint head = HeadPoint(notes[1]);
    ASSERT_GT(change.gained, 5);
    ASSERT_GT(change.lost, 5);
    EXPECT_LT(change.gainedY, head.y) << "ink gained above the head";
    EXPECT_GT(change.lostY, head.y) << "ink lost below it";
    EXPECT_TRUE(document->IsModified());
}

TEST_F(NoteCommandsTest, EnharmonicSpellsTheOtherWayEachTime) {
    ASSERT_TRUE(Open(SpelledPiece()));
    const std::vector<ECNote*> notes = Notes(1);
    ASSERT_EQ(notes.size(), 1u);
    ECBase* accidental = notes[0]->GetDescendant(ET_ACCIDENTAL, 1);
    ASSERT_NE(accidental, nullptr) << "the black key is drawn with its accidental";
    auto* display = dynamic_cast<DCctNotate*>(notes[0]->GetData(DK_NOTATION, 0));
    const int fDegree = display->GetSpelling().GetStaffDegree();
    ASSERT_EQ(display->GetSpelling().GetAccidental(), 1) << "the key of C spells it F sharp";
    // The cases run in order, each starting from the previous spelling. F sharp becomes G flat one
    // staff degree higher, then goes back. The accidental element stays the same object and the
    // sounding key does not change.
    const struct {
        const char* name;
        int degree, accidental;
        bool higher;   // the head drawn higher than before
    } cases[] = {
        {"F sharp to G flat", fDegree + 1, -1, true},
        {"G flat to F sharp", fDegree, 1, false},
    };
    for (const auto& c : cases) {
        Select({notes[0]});
        const QImage before = Surface().copy();
        Command(ID_ACCIDENTALS_ENHARMONIC);
        ASSERT_EQ(edits.edits.size(), 1u) << c.name;
        EXPECT_EQ(edits.edits[0], (EditItems{{accidental, EDITITEM_ENHARMONIC}})) << c.name;
        EXPECT_EQ(notes[0]->GetDescendant(ET_ACCIDENTAL, 1), accidental) << c.name;
        EXPECT_EQ(display->GetSpelling().GetStaffDegree(), c.degree) << c.name;
        EXPECT_EQ(display->GetSpelling().GetAccidental(), c.accidental) << c.name;
        EXPECT_EQ(GetPlayedKey(notes[0]), kFSharp4) << c.name << ": it sounds as before";
        const InkChange change = CompareInk(before, Surface(), DeviceFrame(notes[0], 20));
        ASSERT_GT(change.gained, 5) << c.name;
        ASSERT_GT(change.lost, 5) << c.name;
        // `higher` holds when the gained ink's centroid lies above, that is at a smaller y than,
        // the lost ink's.
        EXPECT_EQ(change.gainedY < change.lostY, c.higher) << c.name;
    }
}

TEST_F(NoteCommandsTest, ConsolidateTiesSelectsTheHeadAndEditsItOnce) {
    ASSERT_TRUE(Open());
    const std::vector<ECNote*> held = Notes(4);
    ASSERT_FALSE(held.empty());
    ECNote* head = held.front();
    CTie ties;
    ECNote* continuation = ties.GetNext(head, TIE_FORWARD);
    ASSERT_NE(continuation, nullptr);
    // A tie continuation has zero duration. Selecting it together with its head must end with the
    // head alone selected and one consolidate edit on it.
    ASSERT_EQ(*continuation->GetDuration(), MCTime::TimeZero()) << "a continuation has no length of its own";
    Select({head, continuation});
    ASSERT_EQ(Selected().size(), 2u);
    Command(ID_TIES_CONSOLIDATE);

    ASSERT_EQ(log.Count(STATE_SELECTION_REPLACE), 1);
    // Positions in the log's code sequence: the selection replace has to come before the edit.
    const auto replaced = std::find(log.codes.begin(), log.codes.end(), STATE_SELECTION_REPLACE);
    const auto edited = std::find(log.codes.begin(), log.codes.end(), STATE_EVENTS_EDITED);
    EXPECT_LT(replaced, edited) << "the selection first";
    EXPECT_EQ(Selected(), std::vector<ECBase*>{head});
    ASSERT_EQ(edits.edits.size(), 1u);
    EXPECT_EQ(edits.edits[0], (EditItems{{head, EDITITEM_CONSOLIDATE_TIES}}));
}

TEST_F(NoteCommandsTest, BreakPrimaryBeamSplitsOnlyBetweenNeighbours) {
    ASSERT_TRUE(Open(SpelledPiece()));
    const std::vector<ECNote*> eighths = Notes(2);
    ASSERT_EQ(eighths.size(), 4u);
    const auto beamOf = [](ECBase* note) { return note->GetAncestor(ET_BEAM, 1); };
    ASSERT_NE(beamOf(eighths[0]), nullptr);
    for (ECNote* note : eighths)
        ASSERT_EQ(beamOf(note), beamOf(eighths[0])) << "one beam over the four";

    // The second and fourth eighths are not adjacent, so the command is greyed, and sending it
    // anyway changes nothing. Adjacent second and third eighths give one break edit, recorded on
    // the later note.
    Select({eighths[1], eighths[3]});
    EXPECT_FALSE(Enabled()[ID_BEAM_BREAK_PRIMARY]);
    Command(ID_BEAM_BREAK_PRIMARY);
    EXPECT_TRUE(edits.edits.empty()) << "the second and fourth are not neighbours";
    EXPECT_FALSE(document->IsModified());

    Select({eighths[1], eighths[2]});
    EXPECT_TRUE(Enabled()[ID_BEAM_BREAK_PRIMARY]);
    Command(ID_BEAM_BREAK_PRIMARY);
    ASSERT_EQ(edits.edits.size(), 1u);
    EXPECT_EQ(edits.edits[0], (EditItems{{eighths[2], EDITITEM_BREAK_BEAM}}));
    EXPECT_NE(beamOf(eighths[1]), beamOf(eighths[2])) << "the beam is broken between them";
}

TEST_F(NoteCommandsTest, EachCommandIsEnabledWhenItCanAct) {
    ASSERT_TRUE(Open());
    const std::vector<ECNote*> notes = Notes(2);
    const std::vector<ECNote*> held = Notes(4);
    ECBase* clef = Measure(1)->GetDescendant(ET_CLEF, -1);
    ASSERT_NE(clef, nullptr);
    const struct {
        const char* name;
        std::vector<ECBase*> selected;
        bool stems, consolidate;
    } cases[] = {
        {"nothing", {}, false, false},
        {"a clef", {clef}, false, false},
        {"a plain note", {notes[0]}, true, false},
        {"a tied note", {held.front()}, true, true},
    };
    for (const auto& c : cases) {
        // An empty selection is cleared rather than replaced. Tie and slur stay disabled for every
        // single element, stems need a note, and consolidate needs a tied note.
        auto* selection = new SCSelection(c.selected.empty() ? STATE_SELECTION_CLEAR : STATE_SELECTION_REPLACE);
        for (ECBase* element : c.selected)
            selection->AddToSelection(element);
        selection->Apply(performance);
        Settle();
        std::map<UINT, bool> enabled = Enabled();
        EXPECT_FALSE(enabled[ID_NOTES_TIE]) << c.name << ": a tie joins two notes";
        EXPECT_FALSE(enabled[ID_NOTES_SLUR]) << c.name;
        EXPECT_EQ(enabled[ID_STEMS_UP], c.stems) << c.name;
        EXPECT_EQ(enabled[ID_STEMS_DOWN], c.stems) << c.name;
        EXPECT_FALSE(enabled[ID_ACCIDENTALS_ENHARMONIC]) << c.name << ": no accidental in the piece";
        EXPECT_EQ(enabled[ID_TIES_CONSOLIDATE], c.consolidate) << c.name;
        EXPECT_FALSE(enabled[ID_BEAM_BREAK_PRIMARY]) << c.name;
    }
}

// ---- nudges ------------------------------------------------------------------------------------

TEST_F(NoteCommandsTest, CtrlUpRaisesTheNoteASemitoneForGood) {
    ASSERT_TRUE(Open());
    ECNote* g4 = Notes(2)[0];
    // Selected by a mouse click, unlike the other tests. The edit log is cleared after the click
    // so only the nudge's edit is counted.
    Click(HeadPoint(g4));
    ASSERT_EQ(Selected(), std::vector<ECBase*>{g4});
    edits.edits.clear();
    const QImage before = Surface().copy();
    CtrlKey(VK_UP);

    ASSERT_EQ(edits.edits.size(), 1u);
    EXPECT_EQ(edits.edits[0], (EditItems{{g4, EDITITEM_SEQUENCER_DATA}}));
    // Ctrl+Up raises the played key by one semitone, from G4 to G sharp 4.
    EXPECT_EQ(GetPlayedKey(g4), tool_test::kG4 + 1);
    // G sharp, the third of E under the B that follows: on G's line, a sharp
    // drawn before the head.
    auto* spelled = dynamic_cast<DCctNotate*>(g4->GetData(DK_NOTATION, 0));
    ASSERT_NE(spelled, nullptr);
    EXPECT_EQ(spelled->GetSpelling().GetAccidental(), 1);
    const InkChange change = CompareInk(before, Surface(), DeviceFrame(g4, 30));
    ASSERT_GT(change.gained, 5);
    // The sharp's ink centroid lies left of the head's x.
    EXPECT_LT(change.gainedX, HeadPoint(g4).x) << "a sharp drawn before the head";
    EXPECT_TRUE(document->IsModified());

    // Saved in the native format, copied, and the copy opened as a new document. The first note of
    // its measure 2 must keep the same time and the raised key.
    file_test::TempFolder folder;
    const std::string saved = folder.File("nudged.mmm"), path = folder.File("copy.mmm");
    document->GetHeader()->SetFormat(DF_NATIVE);
    ASSERT_TRUE(document->OnSaveDocument(saved.c_str()));
    // The window keeps its file open: a copy is opened beside it.
    std::filesystem::copy_file(saved, path);
    std::unique_ptr<MCOpusDoc> reopened = doc_support::DocumentParts::MakeDocument();
    ASSERT_TRUE(reopened->OnOpenDocument(path.c_str())) << prompts.GetLast().text;
    ECMeasure* measure = reopened->GetBaseEvent()->GetConductor()->GetMeasure(1, 2);
    ASSERT_NE(measure, nullptr);
    ECBase* first = measure->GetDescendant(ET_NOTE, -1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first->GetTime(), *g4->GetTime());
    EXPECT_EQ(GetPlayedKey(first), tool_test::kG4 + 1);
}

TEST_F(NoteCommandsTest, TheHighestKeyStaysAndCtrlLeftMovesTheDrawing) {
    ASSERT_TRUE(Open());
    ECNote* g4 = Notes(2)[0];
    auto* performer = dynamic_cast<DCsqNote*>(g4->GetData(DK_SEQUENCER, 0));
    ASSERT_NE(performer, nullptr);
    // 127 is the top MIDI key. Ctrl+Up still records an edit but leaves the key at 127, and
    // Ctrl+Down brings it to 126. The key is then restored to G4 for the sideways check.
    performer->ChangeMidiPitch(127);
    Select({g4});
    CtrlKey(VK_UP);
    ASSERT_EQ(edits.edits.size(), 1u);
    EXPECT_EQ(edits.edits[0], (EditItems{{g4, EDITITEM_SEQUENCER_DATA}}));
    EXPECT_EQ(GetPlayedKey(g4), 127);
    CtrlKey(VK_DOWN);
    EXPECT_EQ(GetPlayedKey(g4), 126);
    performer->ChangeMidiPitch(tool_test::kG4);

    ECNote* b4 = Notes(2)[1];
    auto* display = dynamic_cast<DCctBase*>(b4->GetData(DK_NOTATION, 0));
    const CPoint offset = display->GetOffset();
    Select({b4});
    const QImage before = Surface().copy();
    // Ctrl+Left moves only the drawing: the notation offset shifts by -kNudgeStep in x, recorded
    // as a notation edit, and the pitch stays.
    CtrlKey(VK_LEFT);
    ASSERT_EQ(edits.edits.size(), 1u);
    EXPECT_EQ(edits.edits[0], (EditItems{{b4, EDITITEM_NOTATION_DATA}}));
    EXPECT_EQ(display->GetOffset(), offset + CSize(-CCantrel::kNudgeStep, 0));
    EXPECT_EQ(GetPlayedKey(b4), tool_test::kB4) << "a sideways nudge keeps the pitch";
    const InkChange change = CompareInk(before, Surface(), DeviceFrame(b4, 30));
    ASSERT_GT(change.gained, 5);
    ASSERT_GT(change.lost, 5);
    EXPECT_LT(change.gainedX, change.lostX) << "the ink moved left";
}

TEST_F(NoteCommandsTest, CtrlUpOnAHeldNoteRaisesItsHeadAndLeavesTheContinuationsOnIt) {
    ASSERT_TRUE(Open());
    ECNote* head = Notes(4).front();
    CTie ties;
    ECNote* second = ties.GetNext(head, TIE_FORWARD);
    // The tie chain runs from the head through `second` to `third`.
    ECNote* third = second ? ties.GetNext(second, TIE_FORWARD) : nullptr;
    ASSERT_NE(third, nullptr) << "held over two bar lines";
    const auto notate = [](ECBase* note) { return dynamic_cast<DCctNotate*>(note->GetData(DK_NOTATION, 0)); };
    // The continuations' offset is taken before either case and must be unchanged after both.
    const CPoint offset = notate(second)->GetOffset();
    const struct {
        const char* name;
        UINT key;
        int played;
    } cases[] = {
        {"the head clicked (its chain comes with it), Ctrl+Up", VK_UP, tool_test::kG4 + 1},
        {"the last continuation alone, Ctrl+Down", VK_DOWN, tool_test::kG4},
    };
    // The cases run in order. Clicking the head selects its whole chain and Ctrl+Up edits the head
    // once. Selecting only the last continuation and pressing Ctrl+Down still edits the head,
    // bringing it back to G4. Each continuation stays on its head's staff degree.
    for (const auto& c : cases) {
        if (c.key == VK_UP) {
            Click(HeadPoint(head));
            ASSERT_EQ(Selected(), (std::vector<ECBase*>{head, second, third})) << c.name;
        } else {
            Select({third});
        }
        edits.edits.clear();
        CtrlKey(c.key);

        ASSERT_EQ(edits.edits.size(), 1u) << c.name;
        EXPECT_EQ(edits.edits[0], (EditItems{{head, EDITITEM_SEQUENCER_DATA}})) << c.name << ": the head, once";
        EXPECT_EQ(GetPlayedKey(head), c.played) << c.name;
        for (ECNote* continuation : {second, third}) {
            EXPECT_EQ(notate(continuation)->GetOffset(), offset) << c.name << ": no drawing moved";
            EXPECT_EQ(notate(continuation)->GetSpelling().GetStaffDegree(),
                      notate(head)->GetSpelling().GetStaffDegree())
                << c.name << ": drawn on its head's line";
        }
    }
}

// A chord's stem hangs from its outer note whichever of its notes moves:
// here a chord held over a bar line (a nudge of a tied note leaves its
// chord standing) is nudged until it holds one key twice, and then each of
// the two notes on that key is nudged away from it.
TEST_F(NoteCommandsTest, ANudgedNoteOfAHeldChordLeavesTheStemOnTheChordsOuterNote) {
    ASSERT_TRUE(Open(HeldChordPiece()));
    std::vector<ECNote*> struck = Notes(1);
    ASSERT_EQ(struck.size(), 2u);
    // Sorted by played key, so `lower` is E4 and `upper` is G4.
    std::sort(struck.begin(), struck.end(), [](ECNote* a, ECNote* b) { return GetPlayedKey(a) < GetPlayedKey(b); });
    ECNote* lower = struck[0];
    ECNote* upper = struck[1];
    ASSERT_EQ(GetPlayedKey(upper), tool_test::kG4);
    ASSERT_TRUE(PageAsFresh()) << "as opened";
    const struct {
        const char* name;
        ECNote* note;
        UINT key;
    } steps[] = {
        {"G4 down to F#4", upper, VK_DOWN},
        {"F#4 down to F4", upper, VK_DOWN},
        {"F4 down to E4: E4 twice", upper, VK_DOWN},
        {"the first E4 up to F4", lower, VK_UP},
        {"F4 back down to E4", lower, VK_DOWN},
        {"the other E4 up to F4", upper, VK_UP},
        {"the first E4 down to D#4", lower, VK_DOWN},
    };
    // Each step must give exactly one edit and leave the page matching a fresh notation of the
    // piece.
    for (const auto& step : steps) {
        Select({step.note});
        CtrlKey(step.key);
        ASSERT_EQ(edits.edits.size(), 1u) << step.name;
        EXPECT_TRUE(PageAsFresh()) << step.name;
    }
}

// A beamed chord that gains or loses a second, or a note beside one, by an
// edit of its own notes: its heads change sides with the beam's stem, and
// the measure's ruler keeps the room on the side they stand on, as a fresh
// notation does; the chord's ink stays clear of the chord before it.
enum class ChordEdit { DELETE, UP, DOWN, DRAG_OUT };
struct ChordEditCase {
    const char* name;
    // Keys in the order listed. 66 appears twice.
    std::vector<int> chord;   // struck on the and of beat 3, beamed with the chord before
    int key;                  // the note edited
    ChordEdit edit;
};
constexpr int kDb5 = 73;
// Each case is named for the gtest parameter and sets the chord, the key edited and how it is
// edited.
const ChordEditCase kChordEdits[] = {
    {"DeleteOnD5BesideDFlat5", {66, 66, 70, kDb5, kD5, kF5}, kD5, ChordEdit::DELETE},
    {"DeleteOnF5", {66, 66, 70, kDb5, kD5, kF5}, kF5, ChordEdit::DELETE},
    {"CtrlDownOnDFlat5ToC5BesideBFlat4", {66, 66, 70, kDb5}, kDb5, ChordEdit::DOWN},
    {"CtrlUpOnC5OffBFlat4", {66, 66, 70, kC5}, kC5, ChordEdit::UP},
    {"D5DraggedOutOfTheChord", {66, 66, 70, kDb5, kD5, kF5}, kD5, ChordEdit::DRAG_OUT},
};

class BeamedChordEditTest : public NoteCommandsTest, public ::testing::WithParamInterface<ChordEditCase> {};

TEST_P(BeamedChordEditTest, KeepsTheRoomAFreshNotationGivesIt) {
    const ChordEditCase& c = GetParam();
    ASSERT_TRUE(Open(tool_test::BeamedChordsFile(c.chord)));
    // At 256 ticks per quarter, 640 ticks is 2.5 quarters into the measure: the and of beat 3.
    ASSERT_TRUE(ChordRoomAsFresh(1, 640, 512)) << "as opened";
    ECNote* note = nullptr;
    // If the key occurred more than once, the last matching note would be taken.
    for (ECNote* candidate : Notes(1))
        if (GetPlayedKey(candidate) == c.key)
            note = candidate;
    ASSERT_NE(note, nullptr);
    Select({note});
    switch (c.edit) {
    case ChordEdit::DELETE:
        Key(VK_DELETE);
        Settle();
        break;
    case ChordEdit::UP:
    case ChordEdit::DOWN:
        CtrlKey(c.edit == ChordEdit::UP ? VK_UP : VK_DOWN);
        break;
    case ChordEdit::DRAG_OUT: {
        // The scripted moves carry the head to StaffPoint(3, 512). They play during the drag that
        // Press and Release at the head start.
        const CPoint press = HeadPoint(note);
        CDragScript drag;
        drag.Move(view, press, MK_LBUTTON);
        drag.Move(view, StaffPoint(3, 512), MK_LBUTTON);
        drag.Drop();
        Press(press);
        Release(press);
        Settle();
        break;
    }
    }
    // No note struck at tick 640 may still sound the edited key.
    for (ECNote* standing : Notes(1))
        ASSERT_FALSE(standing->GetTime()->GetTicks(256) == 640 && GetPlayedKey(standing) == c.key)
            << "the edited key still sounds in the chord";
    EXPECT_TRUE(ChordRoomAsFresh(1, 640, 512));
    EXPECT_TRUE(PageAsFresh());
}

// The generator names each instance after its case's name.
INSTANTIATE_TEST_SUITE_P(Edits, BeamedChordEditTest, ::testing::ValuesIn(kChordEdits),
                         [](const ::testing::TestParamInfo<ChordEditCase>& info) { return info.param.name; });

// Music > Remove Measures takes the clicked note out of the piece: it leaves
// the selection, and Ctrl+Up finds nothing to change.
TEST_F(NoteCommandsTest, ANoteOfARemovedMeasureLeavesTheSelection) {
    ASSERT_TRUE(Open());
    ECNote* g4 = Notes(2)[0];
    Click(HeadPoint(g4));
    ASSERT_EQ(Selected(), std::vector<ECBase*>{g4});
    // The test's own reference: the removed note can still be asked about.
    g4->Ref();
    const std::unique_ptr<ECBase, void (*)(ECBase*)> kept(g4, [](ECBase* note) { note->Unref(1); });
    CDialogScript script;
    // The script fills in the dialog when it appears: "2" in the From field, focus moved to
    // Cancel, then OK clicked.
    script.Queue(IDD_REMOVE_MEASURES, [](CWnd& dlg) {
        dlg.GetDlgItem(IDC_REMMEAS_FROM)->SetFocus();
        CDialogScript::SetText(dlg, IDC_REMMEAS_FROM, "2");
        dlg.GetDlgItem(IDCANCEL)->SetFocus();
        CDialogScript::Click(dlg, IDOK);
    });
    CRemoveMeasuresDlg dialog;
    ASSERT_EQ(dialog.Run(document), IDOK);
    Settle();
    ASSERT_FALSE(CCAdd::IsInPiece(g4)) << "measure 2 is gone";

    EXPECT_TRUE(Selected().empty());
    edits.edits.clear();
    // With the removed note gone from the selection, Ctrl+Up produces no edit.
    CtrlKey(VK_UP);
    EXPECT_TRUE(edits.edits.empty());
}

// ---- the mouse ------------------------------------------------------------------------------------

TEST_F(NoteCommandsTest, TheContextMenuFollowsTheSelection) {
    ASSERT_TRUE(Open());
    const std::vector<ECNote*> notes = Notes(2);
    ECBase* clef = Measure(1)->GetDescendant(ET_CLEF, -1);
    // The choice is queued, then WM_CONTEXTMENU is sent at B4's head. The number of choices still
    // pending is returned: 0 means a menu appeared and took the choice, and 1 means no menu was
    // shown.
    const auto contextMenu = [&](UINT choice) {
        CDialogScript script;
        script.QueueMenuChoice(choice);
        const CPoint point = HeadPoint(notes[1]);
        view->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->GetSafeHwnd()),
                          MAKELPARAM(point.x, point.y));
        const size_t pending = script.GetPendingMenuChoices();
        Settle();
        return pending;
    };

    // Notes: the note commands' menu; its choice reaches the view.
    Select({notes[1]});
    EXPECT_EQ(contextMenu(ID_STEMS_UP), 0u);
    EXPECT_EQ(edits.edits.size(), 1u);
    // The greyed Tie choice is taken by the menu but has no effect.
    EXPECT_EQ(contextMenu(ID_NOTES_TIE), 0u);
    EXPECT_EQ(edits.edits.size(), 1u) << "disabled for one note: nothing happens";
    EXPECT_EQ(contextMenu(ID_EDIT_PROPERTIES), 0u);
    EXPECT_EQ(mainFrame->properties, 1);

    // Another kind of element: Properties alone.
    Select({clef});
    // Stems Up is not in the menu shown for a clef, so the choice produces no edit.
    EXPECT_EQ(contextMenu(ID_STEMS_UP), 0u);
    EXPECT_TRUE(edits.edits.empty()) << "not in that menu";
    EXPECT_EQ(contextMenu(ID_EDIT_PROPERTIES), 0u);
    EXPECT_EQ(mainFrame->properties, 2);

    // Nothing, or several kinds: no menu of the view's.
    for (const std::vector<ECBase*>& selected : {std::vector<ECBase*>{}, std::vector<ECBase*>{clef, notes[1]}}) {
        auto* selection = new SCSelection(selected.empty() ? STATE_SELECTION_CLEAR : STATE_SELECTION_REPLACE);
        for (ECBase* element : selected)
            selection->AddToSelection(element);
        selection->Apply(performance);
        Settle();
        // For an empty or mixed selection no menu opens, the choice stays pending, and Properties
        // is not sent.
        EXPECT_EQ(contextMenu(ID_EDIT_PROPERTIES), 1u) << selected.size();
        EXPECT_EQ(mainFrame->properties, 2);
    }
}

TEST_F(NoteCommandsTest, ADoubleClickAsksTheMainWindowForProperties) {
    ASSERT_TRUE(Open());
    const CPoint point = HeadPoint(Notes(2)[0]);
    // The click selects the note before the double click. The double click must send Properties to
    // the main window exactly once.
    Click(point);
    view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    Release(point);
    EXPECT_EQ(mainFrame->properties, 1);
}

}  // namespace
