// The flow-control page in the inspector on marks of an opened score: the
// form the whole selection needs, shown in the page's frame; the expression
// list and the ending number read and written; a form working again after
// the page's tab went and came back.
#include "notation/pages/flowpage.h"

#include "model/textmarks.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/pages/inspector_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr unsigned char kEnding = 2, kSegno = 3, kFine = 5, kDSalFine = 11;

ECFlowControl* Mark(unsigned char type, int ending = 1) {
    auto* mark = new ECFlowControl(type);
    mark->SetEndingNumber(ending);
    return mark;
}

class FlowPageTest : public page_test::InspectorFixture {
protected:
    void SetUp() override {
        InspectorFixture::SetUp();
        ASSERT_TRUE(OpenWithInspector());
    }

    PCctFlow* FlowPage() { return Shown<PCctFlow>(); }
    // Which form shows, in the page's frame: its index, or -1 for none.
    int FormShown() {
        PCctFlow* page = FlowPage();
        int shown = -1;
        for (int index : {PCctFlow::FORM_EXPRESSION, PCctFlow::FORM_SYMBOL}) {
            MCInspectorForm* form = page->GetForm(index);
            if (form->GetSafeHwnd() && form->IsWindowVisible()) {
                EXPECT_TRUE(ShownAt(*form, *page, page->GetFormRect())) << index;
                EXPECT_EQ(shown, -1) << "two forms shown";
                shown = index;
            }
        }
        return shown;
    }
};

}  // namespace

TEST_F(FlowPageTest, ShowsTheFormTheSelectionNeedsAndWritesItsFields) {
    const struct {
        const char* name;
        std::vector<ECFlowControl*> marks;
        int form;
        const char* shown;       // the list's entry or the ending's text
        int listIndex;           // an entry to choose, or -1
        const char* typed;       // a number to type, or null
        std::vector<int> types;  // each mark's type after Apply
        std::vector<int> endings;
    } cases[] = {
        {"DS al Fine and Segno", {Mark(kDSalFine), Mark(kSegno)}, PCctFlow::FORM_EXPRESSION, "", 8, nullptr,
         {kFine, kFine}, {}},
        {"endings 1 and 2", {Mark(kEnding, 1), Mark(kEnding, 2)}, PCctFlow::FORM_SYMBOL, "", -1, "3",
         {kEnding, kEnding}, {3, 3}},
        {"an ending and an expression", {Mark(kEnding, 1), Mark(kSegno)}, -1, nullptr, -1, nullptr,
         {kEnding, kSegno}, {}},
    };
    float time = 4.0f;
    for (const auto& c : cases) {
        std::vector<ECBase*> marks;
        for (ECFlowControl* mark : c.marks) {
            marks.push_back(AddMark(mark, time));
            time += 4.0f;
        }
        Select(marks);
        ASSERT_NE(FlowPage(), nullptr) << c.name;
        ASSERT_EQ(FormShown(), c.form) << c.name;
        if (c.form == -1) {
            EXPECT_EQ(FlowPage()->GetChosenForm(), PCctFlow::FORM_NONE) << c.name;
            continue;
        }
        MCInspectorForm& form = *FlowPage()->GetForm(c.form);
        if (c.form == PCctFlow::FORM_EXPRESSION) {
            auto* list = dynamic_cast<CListBox*>(form.GetDlgItem(IDC_FLOW_EXPRESSION_LIST));
            ASSERT_NE(list, nullptr) << c.name;
            EXPECT_EQ(list->GetCount(), 10) << c.name;
            EXPECT_EQ(list->GetCurSel(), -1) << c.name;   // no entry for a mix
        } else {
            EXPECT_EQ(CDialogScript::GetText(form, IDC_FLOW_ENDING), c.shown) << c.name;   // indeterminate
        }
        EXPECT_FALSE(FlowPage()->IsModified()) << c.name;   // filling changed nothing
        if (c.listIndex >= 0)
            CDialogScript::Choose(form, IDC_FLOW_EXPRESSION_LIST, c.listIndex);
        if (c.typed)
            Type(form, IDC_FLOW_ENDING, c.typed);
        EXPECT_TRUE(FlowPage()->IsModified()) << c.name;
        Apply();
        EXPECT_EQ(log.Count(STATE_EVENTS_EDITED), 1) << c.name;
        EXPECT_EQ(log.Count(STATE_EDIT_DONE), 1) << c.name;
        for (size_t i = 0; i < marks.size(); ++i) {
            const auto* mark = static_cast<ECFlowControl*>(marks[i]);
            EXPECT_EQ(mark->GetFlowControlType(), c.types[i]) << c.name << " " << i;
            if (!c.endings.empty()) {
                EXPECT_EQ(mark->GetEndingNumber(), c.endings[i]) << c.name << " " << i;
            }
        }
    }
}

TEST_F(FlowPageTest, EachFormShowsInPlaceAgainAfterThePagesTabWentAndCameBack) {
    ECBase* ending = AddMark(Mark(kEnding, 1), 4.0f);
    ECBase* expression = AddMark(Mark(kSegno), 8.0f);
    ECBase* note = Notes(2).front();
    const struct {
        ECBase* mark;
        int form;
    } steps[] = {
        {ending, PCctFlow::FORM_SYMBOL},
        {expression, PCctFlow::FORM_EXPRESSION},
        {ending, PCctFlow::FORM_SYMBOL},
    };
    PCctFlow* page = nullptr;
    for (const auto& step : steps) {
        Select({note});   // the page's tab goes, and its window with it
        if (page) {
            EXPECT_EQ(page->GetSafeHwnd(), nullptr);
        }
        Select({step.mark});
        page = FlowPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(FormShown(), step.form);
    }
    // The ending's form, made again, works.
    Type(*page->GetForm(PCctFlow::FORM_SYMBOL), IDC_FLOW_ENDING, "4");
    Apply();
    EXPECT_EQ(static_cast<ECFlowControl*>(ending)->GetEndingNumber(), 4);
    EXPECT_EQ(log.Count(STATE_EVENTS_EDITED), 1);
}
