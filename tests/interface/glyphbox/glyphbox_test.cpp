// The symbol palette: its pages and symbols, a click choosing the prototype
// and the insert tool's event type, the copies SCMode::GetEvent answers, and
// the mode and file states it is told of.
// Before any Qt header: the model's headers name parameters "slots".
#include "tests/interface/document/doc_support.h"

#include "interface/glyphbox/glyphbox.h"

#include "interface/document/musicpage.h"
#include "model/appstates.h"
#include "model/eventtypes.h"
#include "model/markings.h"
#include "model/meter.h"
#include "model/modifiers.h"
#include "model/notes.h"
#include "model/tempo.h"
#include "model/textmarks.h"
#include "model/states.h"
#include "platform/core/resources.h"
#include "platform/core/window.h"
#include "platform/ui/frame.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// The main window: notes the states applied with no performance that reach it.
class CModeFrame : public CFrameWnd {
public:
    // Codes of the states that reached the frame with no target, in order of arrival. Any state
    // whose target is set is left out.
    std::vector<unsigned> states;
    // Every message is passed on unchanged to the base frame after it has been examined, so noting
    // a state never changes how the frame handles it.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        if (message == WM_MCSTATEMGR) {
            // The state travels as a pointer in lParam. It is only read here; the message still
            // goes on to the base frame.
            const auto* state = reinterpret_cast<const SCBase*>(lParam);
            // Only states with no target are kept, so a test can compare the list exactly with the
            // modes applied with no performance.
            if (!state->GetTarget())
                states.push_back(state->GetCode());
        }
        return CFrameWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
};

// Each test gets a fresh frame and palette. DocumentParts supplies the `doc` that the enabling
// test makes the active document.
class Palette : public ::testing::Test, public doc_support::DocumentParts {
protected:
    // The glyph box is initialised first. The frame is then made the main window before the
    // palette exists, so the states applied while a test runs reach this frame.
    void SetUp() override {
        InitGlyphbox();
        frame = new CModeFrame;   // goes with its window
        // A failed ASSERT returns from SetUp, and gtest then skips the test body.
        ASSERT_TRUE(frame->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(100, 100, 900, 700)));
        SetMainWindow(frame->m_hWnd);
        // The palette is parented to the frame, so destroying the frame also destroys the palette.
        palette = new CMusicWnd(frame, nullptr);   // goes with its window
        ASSERT_TRUE(palette->GetSafeHwnd());
    }
    // The tests share SCMode's statics, so each test must end back in a known mode.
    void TearDown() override {
        // Applying the select mode here resets SCMode's shared mode; as the mode test shows,
        // GetEvent gives null in select mode.
        SCMode select(STATE_MODE_SELECT);
        // The main window is cleared before the frame goes, so it never names a destroyed window.
        SetMainWindow(nullptr);
        // This also destroys the palette, which is the frame's child.
        frame->DestroyWindow();
        // The mode states posted meanwhile are delivered (and deleted).
        QCoreApplication::processEvents();
    }

    // Every music button of the palette.
    std::vector<MCMusicButton*> Buttons() const {
        // Walks the whole symbol id range in ascending order, skipping ids that have no button, so
        // the result is in id order.
        std::vector<MCMusicButton*> buttons;
        for (UINT id = IDC_SYMBOL_FIRST; id <= IDC_SYMBOL_LAST; ++id)
            if (MCMusicButton* button = palette->FindButton(id))
                buttons.push_back(button);
        return buttons;
    }
    // Ids of the buttons whose GetButtonState is 1, in ascending id order. An empty list means
    // nothing is checked.
    std::vector<UINT> Checked() const {
        std::vector<UINT> checked;
        for (MCMusicButton* button : Buttons())
            if (button->GetButtonState() == 1)
                checked.push_back(static_cast<UINT>(button->GetDlgCtrlID()));
        return checked;
    }
    // Clicks at (4, 4), a point inside the button's widget.
    void Click(UINT id) {
        MCMusicButton* button = palette->FindButton(id);
        // ASSERT in a helper returns only from the helper: a missing button fails the test, but
        // the caller goes on.
        ASSERT_TRUE(button);
        QTest::mouseClick(button->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    }

    // The fixture does not own these; their windows do, and TearDown frees both through the frame.
    CModeFrame* frame = nullptr;
    CMusicWnd* palette = nullptr;
};

TEST_F(Palette, OffersEveryTypeOfTheInsertTools) {
    EXPECT_EQ(palette->GetPageCount(), 4);
    EXPECT_EQ(palette->GetPageTitle(0), "Notes");
    // The set proves that each type is present. The multiset counts how many buttons share a type,
    // for the variant check below.
    std::set<int> types;
    std::multiset<int> perType;
    for (MCMusicButton* button : Buttons()) {
        ASSERT_TRUE(button->GetEvent());
        types.insert(button->GetEvent()->GetClassType());
        perType.insert(button->GetEvent()->GetClassType());
    }
    for (int type : {ET_ACCENT, ET_ACCIDENTAL, ET_ARPEGGIO, ET_CHORDSYMBOL, ET_CLEF, ET_DOT, ET_DYNAMIC,
                     ET_FLOWCONTROL, ET_FRAME, ET_KEY, ET_LYRIC, ET_METER, ET_MORDENT, ET_NOTE, ET_ORNAMENT,
                     ET_PEDAL, ET_REPEAT, ET_SLUR, ET_TEMPO, ET_TEXT, ET_TIE, ET_TRANSPOSE, ET_TREMOLO, ET_TRILL,
                     ET_TUPLET, ET_TURN, ET_GRACENOTE, ET_REST})
        EXPECT_TRUE(types.count(type)) << "no symbol of type " << type;
    // The variants: values, accidentals, clefs, keys, meters, dynamics.
    for (int type : {ET_NOTE, ET_REST, ET_ACCIDENTAL, ET_CLEF, ET_KEY, ET_METER, ET_DYNAMIC})
        EXPECT_GE(perType.count(type), 4u) << type;
}

TEST_F(Palette, EachClefButtonOffersTheClefItIsNamedFor) {
    // The clef types the notation draws: 0 treble, 3 bass, 7 alto, 6 tenor, 8 percussion.
    const struct {
        UINT id;
        int clefType;
    } cases[] = {{31970, 0}, {31971, 3}, {31972, 7}, {31973, 6}, {31974, 8}};
    for (const auto& c : cases) {
        MCMusicButton* button = palette->FindButton(c.id);
        ASSERT_TRUE(button) << c.id;
        auto* clef = dynamic_cast<ECClef*>(button->GetEvent());
        ASSERT_TRUE(clef) << c.id;
        EXPECT_EQ(clef->GetClefType(), c.clefType) << c.id;
    }
}

// The code of a button's element that tells its kind apart from its
// siblings': a value in ticks (256 a quarter; a rest's is its button's
// code), a type byte, a key's accidentals, a meter as numerator * 100 +
// denominator; -1 for kinds of one element only.
int CodeOf(const MCMusicButton& button) {
    // The button must carry an event; every caller asserts this first.
    ECBase* event = button.GetEvent();
    switch (event->GetClassType()) {
    case ET_NOTE:
        // The duration is counted at 256 ticks a quarter: a half note gives 512 and a whole note
        // 1024.
        return event->GetDuration()->GetTicks(256);
    case ET_REST:
        // A rest is told apart by its button's code, not by anything read from its event.
        return button.GetEventCode();
    case ET_ACCIDENTAL:
        return static_cast<ECAccidental*>(event)->GetAccidentalType();
    case ET_ACCENT:
        return static_cast<ECAccent*>(event)->GetAccentType();
    case ET_CLEF:
        return static_cast<ECClef*>(event)->GetClefType();
    case ET_KEY:
        return static_cast<ECKey*>(event)->GetAccidentals();
    case ET_METER: {
        auto* meter = static_cast<ECMeter*>(event);
        // For example, 6/8 gives 6 * 100 + 8 = 608 and 2/2 gives 202. Denominators under 100 keep
        // the code unambiguous.
        return meter->GetNumerator() * 100 + meter->GetDenominator();
    }
    case ET_DYNAMIC:
        return static_cast<ECDynamic*>(event)->GetDynamicType();
    case ET_FLOWCONTROL:
        return static_cast<ECFlowControl*>(event)->GetFlowControlType();
    case ET_REPEAT:
        return static_cast<ECRepeat*>(event)->GetRepeatType();
    case ET_TEMPO:
        return static_cast<ECTempo*>(event)->GetTempoType();
    // -1 marks kinds whose buttons need no code to tell them apart.
    default:
        return -1;
    }
}

// Every button of every tab places the element its tip names: the kinds as
// the notation draws them (accidentals 0 sharp, 1 flat, 2 double sharp,
// 3 double flat, 4 natural; accents 0 staccato, 2 accent, 3 tenuto; a
// fermata is the conductor's pause 24; flow control 0 start repeat, 1 end
// repeat, 3 segno; the measure repeat sign 4).
TEST_F(Palette, EveryButtonPlacesTheElementItsTipNames) {
    const struct {
        int type, code;
    } none = {-1, -1};
    // Keyed by tip text. decltype(none) reuses the unnamed struct as the mapped type.
    const std::map<std::string, decltype(none)> named = {
        {"Whole note", {ET_NOTE, 1024}}, {"Half note", {ET_NOTE, 512}}, {"Quarter note", {ET_NOTE, 256}},
        {"Eighth note", {ET_NOTE, 128}}, {"Sixteenth note", {ET_NOTE, 64}},
        {"Whole rest", {ET_REST, 1024}}, {"Half rest", {ET_REST, 512}}, {"Quarter rest", {ET_REST, 256}},
        {"Eighth rest", {ET_REST, 128}}, {"Sixteenth rest", {ET_REST, 64}},
        {"Grace note", {ET_GRACENOTE, -1}}, {"Triplet", {ET_TUPLET, -1}}, {"Dot", {ET_DOT, -1}},
        {"Tie", {ET_TIE, -1}}, {"Slur", {ET_SLUR, -1}}, {"Chord symbol", {ET_CHORDSYMBOL, -1}},
        {"Sharp", {ET_ACCIDENTAL, 0}}, {"Flat", {ET_ACCIDENTAL, 1}}, {"Double sharp", {ET_ACCIDENTAL, 2}},
        {"Double flat", {ET_ACCIDENTAL, 3}}, {"Natural", {ET_ACCIDENTAL, 4}},
        {"Staccato", {ET_ACCENT, 0}}, {"Accent", {ET_ACCENT, 2}}, {"Tenuto", {ET_ACCENT, 3}},
        {"Fermata", {ET_TEMPO, 24}}, {"Arpeggio", {ET_ARPEGGIO, -1}}, {"Mordent", {ET_MORDENT, -1}},
        {"Ornament", {ET_ORNAMENT, -1}}, {"Tremolo", {ET_TREMOLO, -1}}, {"Trill", {ET_TRILL, -1}},
        {"Turn", {ET_TURN, -1}},
        {"Treble clef", {ET_CLEF, 0}}, {"Bass clef", {ET_CLEF, 3}}, {"Alto clef", {ET_CLEF, 7}},
        {"Tenor clef", {ET_CLEF, 6}}, {"Percussion clef", {ET_CLEF, 8}},
        {"C major", {ET_KEY, 0}}, {"G major", {ET_KEY, 1}}, {"D major", {ET_KEY, 2}}, {"F major", {ET_KEY, -1}},
        {"B flat major", {ET_KEY, -2}},
        {"4/4", {ET_METER, 404}}, {"3/4", {ET_METER, 304}}, {"2/4", {ET_METER, 204}}, {"6/8", {ET_METER, 608}},
        {"2/2", {ET_METER, 202}},
        {"Repeat start", {ET_FLOWCONTROL, 0}}, {"Repeat end", {ET_FLOWCONTROL, 1}}, {"Segno", {ET_FLOWCONTROL, 3}},
        {"Frame", {ET_FRAME, -1}}, {"Measure repeat", {ET_REPEAT, 4}},
        {"Pianissimo", {ET_DYNAMIC, 2}}, {"Piano", {ET_DYNAMIC, 3}}, {"Mezzo piano", {ET_DYNAMIC, 4}},
        {"Mezzo forte", {ET_DYNAMIC, 5}}, {"Forte", {ET_DYNAMIC, 6}}, {"Fortissimo", {ET_DYNAMIC, 7}},
        {"Crescendo", {ET_DYNAMIC, 14}}, {"Decrescendo", {ET_DYNAMIC, 15}},
        {"Tempo", {ET_TEMPO, 1}}, {"Text", {ET_TEXT, -1}}, {"Lyric", {ET_LYRIC, -1}}, {"Pedal", {ET_PEDAL, -1}},
        {"Octave", {ET_TRANSPOSE, -1}},
    };
    // Every tip must be found in the map or the test stops, so a set as large as the map means
    // every name was met at least once.
    std::set<std::string> seen;
    for (MCMusicButton* button : Buttons()) {
        // A button's tip is the string resource that has the button's own id.
        const std::string tip = LoadString(static_cast<unsigned>(button->GetDlgCtrlID()));
        SCOPED_TRACE(tip + " (" + std::to_string(button->GetDlgCtrlID()) + ")");
        seen.insert(tip);
        const auto found = named.find(tip);
        ASSERT_NE(found, named.end()) << "a button whose tip names nothing known";
        ASSERT_TRUE(button->GetEvent());
        EXPECT_EQ(button->GetEvent()->GetClassType(), found->second.type);
        EXPECT_EQ(CodeOf(*button), found->second.code);
    }
    EXPECT_EQ(seen.size(), named.size()) << "every named symbol has its button, once";
}

// Both hairpins are dynamics whose type has a duration, and the palette gives each a length of one
// beat.
TEST_F(Palette, TheHairpinsAreWedgesLastingABeat) {
    const struct {
        UINT id;
        int type;
    } cases[] = {{31996, 14}, {31997, 15}};   // Crescendo, Decrescendo: opening, closing
    for (const auto& c : cases) {
        MCMusicButton* button = palette->FindButton(c.id);
        ASSERT_TRUE(button) << c.id;
        auto* hairpin = dynamic_cast<ECDynamic*>(button->GetEvent());
        ASSERT_TRUE(hairpin) << c.id;
        EXPECT_EQ(hairpin->GetDynamicType(), c.type) << c.id;
        // MCTime(1.0f) is one beat, the same length a quarter-note copy has below.
        EXPECT_EQ(*hairpin->GetDuration(), MCTime(1.0f)) << c.id;
        EXPECT_TRUE(ECDynamic::HasDuration(hairpin->GetDynamicType())) << c.id;
    }
}

TEST_F(Palette, ClickingTheQuarterNoteChoosesItForTheInsertTool) {
    // Set to -1 first, so that ET_NOTE afterwards can only come from these clicks.
    SCMode::s_eventType = -1;
    // The half note is clicked first so that the second click must replace it: only the quarter
    // stays checked.
    Click(IDC_SYMBOL_HALF_NOTE);
    Click(IDC_SYMBOL_QUARTER_NOTE);
    EXPECT_EQ(SCMode::s_eventType, ET_NOTE);
    EXPECT_EQ(SCMode::s_nMode, STATE_MODE_INSERT);
    // Each click applied the insert mode with no performance: the main window gets it.
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->states, (std::vector<unsigned>{STATE_MODE_INSERT, STATE_MODE_INSERT}));
    // The quarter note sits on the first page, and choosing it makes that page the symbol page.
    EXPECT_EQ(MCMusicPage::GetSymbolPage(), palette->GetPage(0));
    EXPECT_EQ(Checked(), std::vector<UINT>{IDC_SYMBOL_QUARTER_NOTE});
    EXPECT_EQ(GetGlyphboxPrototype(), palette->FindButton(IDC_SYMBOL_QUARTER_NOTE)->GetEvent());

    // Each asking gives a new quarter note, the caller's alone.
    ECBase* first = SCMode::GetEvent();
    // Each call gives a new copy of the prototype with a reference count of 0, held by the caller
    // alone. The test releases each copy with Unref(1).
    ECBase* second = SCMode::GetEvent();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    for (ECBase* copy : {first, second}) {
        EXPECT_NE(copy, GetGlyphboxPrototype());
        EXPECT_EQ(copy->GetClassType(), ET_NOTE);
        EXPECT_EQ(*copy->GetDuration(), MCTime(1.0f));
        EXPECT_EQ(copy->GetRefCount(), 0);
        copy->Unref(1);
    }
}

// The triplet prototype holds one child note. A copy must have its own child, not share the
// prototype's.
TEST_F(Palette, ACopyOfThePrototypeHasItsOwnChildren) {
    Click(IDC_SYMBOL_TRIPLET);
    EXPECT_EQ(SCMode::s_eventType, ET_TUPLET);
    ECBase* copy = SCMode::GetEvent();
    ASSERT_TRUE(copy);
    // The reference is held while the children are inspected. RemoveChildren then Unref releases
    // the copy.
    copy->Ref();
    ASSERT_TRUE(copy->GetChildren());
    ASSERT_EQ(copy->GetChildren()->GetCount(), 1);
    ECBase* note = copy->GetChildren()->GetHead();
    EXPECT_EQ(note->GetClassType(), ET_NOTE);
    EXPECT_NE(note, GetGlyphboxPrototype()->GetChildren()->GetHead());
    copy->RemoveChildren(1);
    copy->Unref(1);
}

// Each block applies a mode with a scoped SCMode and then tells the palette of it. Select drops
// the event and unchecks all buttons, insert re-checks the quarter note, and erase unchecks again.
TEST_F(Palette, TheModeStatesUncheckAndCheckThePrototypesButton) {
    Click(IDC_SYMBOL_QUARTER_NOTE);
    {
        // Scoping the SCMode ends each mode's object before the next mode is applied.
        SCMode select(STATE_MODE_SELECT);
        palette->OnUpdate(STATE_MODE_SELECT, nullptr);
        EXPECT_EQ(SCMode::GetEvent(), nullptr);
        EXPECT_TRUE(Checked().empty());
    }
    {
        SCMode insert(STATE_MODE_INSERT);
        palette->OnUpdate(STATE_MODE_INSERT, nullptr);
        EXPECT_EQ(Checked(), std::vector<UINT>{IDC_SYMBOL_QUARTER_NOTE});
    }
    {
        SCMode erase(STATE_MODE_ERASE);
        palette->OnUpdate(STATE_MODE_ERASE, nullptr);
        EXPECT_TRUE(Checked().empty());
    }
}

// The cases run in order on one palette, so the last case checks that closing disables buttons
// that were enabled just before.
TEST_F(Palette, TheButtonsAreEnabledOnlyWithAnActiveDocument) {
    const struct {
        const char* name;
        MCOpusDoc* active;
        long state;
        BOOL enabled;
    } cases[] = {
        {"no document", nullptr, STATE_FILE_CLOSED, FALSE},
        {"a document opened", doc.get(), STATE_FILE_OPENED, TRUE},
        {"closed again", nullptr, STATE_FILE_CLOSED, FALSE},
    };
    for (const auto& c : cases) {
        // The active document is set before the file state is announced.
        MCOpusDoc::SetActiveDoc(c.active);
        palette->OnUpdate(c.state, nullptr);
        // ASSERT stops at the first button in the wrong state, naming the case and the button's
        // id.
        for (MCMusicButton* button : Buttons())
            ASSERT_EQ(button->IsWindowEnabled(), c.enabled) << c.name << " " << button->GetDlgCtrlID();
    }
}

}  // namespace
