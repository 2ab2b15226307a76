// The tempo page in the inspector on tempo marks of an opened score: the
// form the whole selection needs; the beat shown on the note buttons and
// the dot; a new beat keeping the number a minute, no beat making a plain
// tempo one without; mixed texts kept.
#include "notation/pages/tempopage.h"

#include "model/tempo.h"
#include "notation/display/tempo.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/pages/inspector_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A plain tempo (type 1) of `perMinute` beats of `beat` quarters.
ECTempo* Plain(float perMinute, float beat, const std::string& text = "") {
    // Returned raw and unowned here; AddAll hands each one to AddMark.
    auto* tempo = new ECTempo;
    tempo->SetTempo(perMinute, beat);
    tempo->SetText(text);
    return tempo;
}
// Walks the preset types from TEMPO_FIRST_PRESET to TEMPO_LAST_PRESET and builds a tempo of the
// first type whose GetTempoString equals `name`. If none matches, it returns null, which AddAll
// would then pass on.
ECTempo* Named(const char* name) {
    for (unsigned char type = ECTempo::TEMPO_FIRST_PRESET; type <= ECTempo::TEMPO_LAST_PRESET; ++type)
        if (ECTempo::GetTempoString(type) == name)
            return new ECTempo(type, MCTime());
    return nullptr;
}
// A tempo change of type TEMPO_ACCEL at time 1. A case that mixes it with a preset shows no form
// at all.
ECTempo* Accelerando() {
    return new ECTempo(ECTempo::TEMPO_ACCEL, MCTime(1.0f));
}

// Which of whole, half, quarter, eighth, sixteenth and the dot are pressed.
using Presses = std::vector<int>;

class TempoPageTest : public page_test::InspectorFixture {
protected:
    // The ASSERT stops a test whose score or inspector fails to open, so no case runs against a
    // missing page.
    void SetUp() override {
        InspectorFixture::SetUp();
        ASSERT_TRUE(OpenWithInspector());
    }

    // Null when the inspector shows another page. Callers assert on it before using it.
    PCctTempo* TempoPage() { return Shown<PCctTempo>(); }
    // Assumes the marking form exists; it is used only after FormsShown has reported FORM_MARKING.
    PCctTempoMarking& Marking() { return static_cast<PCctTempoMarking&>(*TempoPage()->GetForm(PCctTempo::FORM_MARKING)); }
    // The forms shown, in the page's placeholder.
    std::vector<int> FormsShown() {
        // Indexes come out in ascending form order, so cases list their expected forms in that
        // order.
        std::vector<int> shown;
        PCctTempo* page = TempoPage();
        for (int index = 0; index < PCctTempo::FORM_COUNT; ++index) {
            PCctTempoForm* form = page->GetForm(index);
            // A form counts as shown only if its window has been created and is visible. Each
            // shown form must also sit inside the page's form rectangle.
            if (form->GetSafeHwnd() && form->IsWindowVisible()) {
                EXPECT_TRUE(ShownAt(*form, *page, page->GetFormRect())) << index;
                shown.push_back(index);
            }
        }
        return shown;
    }
    Presses ButtonsPressed() {
        Presses pressed;
        // The bound is inclusive, so one entry beyond the beat buttons is read as well. That gives
        // six states per case, the dot last.
        for (int index = 0; index <= PCctTempoMarking::kBeatButtons; ++index)
            pressed.push_back(Marking().GetButton(index).GetButtonState());
        return pressed;
    }
    // Marks go in at m_time, which then steps by 4. In the first test, case one lands at 4 and 8
    // and case two at 12. m_time is never reset, so each case's marks follow the previous case's
    // marks.
    std::vector<ECBase*> AddAll(const std::vector<ECTempo*>& tempos) {
        std::vector<ECBase*> added;
        for (ECTempo* tempo : tempos) {
            added.push_back(AddMark(tempo, m_time));
            m_time += 4.0f;
        }
        return added;
    }

private:
    float m_time = 4.0f;
};

}  // namespace

TEST_F(TempoPageTest, ShowsTheFormAndTheBeatTheSelectionHas) {
    const struct {
        const char* name;
        std::function<std::vector<ECTempo*>()> marks;
        std::vector<int> forms;
        Presses pressed;   // whole, half, quarter, eighth, sixteenth, dot
        const char* text;
    } cases[] = {
        {"accel. and Allegro", [] { return std::vector<ECTempo*>{Accelerando(), Named("Allegro")}; }, {}, {}, nullptr},
        {"accel. alone", [] { return std::vector<ECTempo*>{Accelerando()}; }, {PCctTempo::FORM_CHANGE}, {}, "accel."},
        {"a dotted quarter", [] { return std::vector<ECTempo*>{Plain(80, 1.5f)}; }, {PCctTempo::FORM_MARKING},
         {0, 0, 1, 0, 0, 1}, ""},
        {"a dotted whole", [] { return std::vector<ECTempo*>{Plain(20, 6.0f)}; }, {PCctTempo::FORM_MARKING},
         {1, 0, 0, 0, 0, 1}, ""},
        {"two texts", [] { return std::vector<ECTempo*>{Plain(90, 1.0f, "Swing"), Plain(90, 1.0f, "Straight")}; },
         {PCctTempo::FORM_MARKING}, {0, 0, 1, 0, 0, 0}, ""},
    };
    // Each case selects only the marks it has just added, so marks from earlier cases stay in the
    // score but out of the selection.
    for (const auto& c : cases) {
        Select(AddAll(c.marks()));
        ASSERT_NE(TempoPage(), nullptr) << c.name;
        EXPECT_EQ(FormsShown(), c.forms) << c.name;
        // A selection that needs no single form, such as an accel. mixed with a preset, has
        // FORM_NONE chosen. Its text and buttons are not checked.
        if (c.forms.empty()) {
            EXPECT_EQ(TempoPage()->GetChosenForm(), PCctTempo::FORM_NONE) << c.name;
            continue;
        }
        PCctTempoForm& form = *TempoPage()->GetForm(c.forms.front());
        EXPECT_EQ(CDialogScript::GetText(form, IDC_TEMPO_TEXT), c.text) << c.name;
        // An empty Presses list means the case shows no beat buttons; the change form has none to
        // read.
        if (!c.pressed.empty()) {
            EXPECT_EQ(ButtonsPressed(), c.pressed) << c.name;
        }
        // Filling the page from the selection must not count as an edit.
        EXPECT_FALSE(TempoPage()->IsModified()) << c.name;
    }
}

TEST_F(TempoPageTest, ABeatChosenOrReleasedIsWrittenAndTheRestKept) {
    const struct {
        const char* name;
        std::vector<ECTempo*> marks;
        int click;   // a button of the marking form, or a placement radio
        float quartersPerMinute, beat;
        int type, beatEquals;
        std::vector<std::string> texts;
    } cases[] = {
        // 120 a quarter counted in halves: 120 a half, 240 quarters.
        {"half-note beat", {Plain(120, 1.0f, "Moderato")}, IDC_TEMPO_HALF, 240, 2.0f, 1, 1, {"Moderato"}},
        {"no beat", {Plain(120, 1.0f)}, IDC_TEMPO_QUARTER, 120, 1.0f, 0, 0, {""}},
        {"two texts placed below", {Plain(90, 1.0f, "Swing"), Plain(90, 1.0f, "Straight")}, IDC_TEMPO_BELOW, 90,
         1.0f, 1, 0, {"Swing", "Straight"}},
    };
    for (const auto& c : cases) {
        // Kept as ECBase pointers so each mark can be read back after Apply.
        const std::vector<ECBase*> marks = AddAll(c.marks);
        Select(marks);
        ASSERT_EQ(FormsShown(), std::vector<int>{PCctTempo::FORM_MARKING}) << c.name;
        // The click alone must mark the page modified. Nothing is written before Apply.
        CDialogScript::Click(Marking(), c.click);
        EXPECT_TRUE(TempoPage()->IsModified()) << c.name;
        Apply();
        // A two-mark selection still yields exactly one edited event and one edit-done, not one
        // per mark.
        EXPECT_EQ(log.Count(STATE_EVENTS_EDITED), 1) << c.name;
        EXPECT_EQ(log.Count(STATE_EDIT_DONE), 1) << c.name;
        // Every mark is checked against the same numbers, but texts[i] is per mark. In the third
        // case, "Swing" and "Straight" each survive the placement change.
        for (size_t i = 0; i < marks.size(); ++i) {
            auto* tempo = static_cast<ECTempo*>(marks[i]);
            // The notation display data is fetched under DK_NOTATION index 0. The dynamic_cast
            // yields null if it is not a tempo display, and the ASSERT catches that.
            auto* display = dynamic_cast<DCctTempo*>(tempo->GetData(DK_NOTATION, 0));
            ASSERT_NE(display, nullptr) << c.name;
            EXPECT_FLOAT_EQ(tempo->GetTempo(1.0f), c.quartersPerMinute) << c.name;
            EXPECT_FLOAT_EQ(tempo->GetBeat(), c.beat) << c.name;
            EXPECT_EQ(tempo->GetTempoType(), c.type) << c.name;
            EXPECT_EQ(display->GetExpressionWithBeatEquals(), c.beatEquals) << c.name;
            EXPECT_EQ(tempo->GetText(), c.texts[i]) << c.name;
            // Only the case that clicks IDC_TEMPO_BELOW expects location 1; clicking a beat button
            // leaves placement at 0.
            EXPECT_EQ(display->GetLocation(), c.click == IDC_TEMPO_BELOW ? 1 : 0) << c.name;
        }
    }
}
