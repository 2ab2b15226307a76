// Property sheets: pages made when first shown, OK and Cancel reaching only the
// pages made, a page that refuses to be left, and Apply with SetModified.
#include "platform/ui/ddx.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/propsheet.h"
#include "platform/ui/prompt_script.h"

#include <QScreen>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using enum DialogControlKind;

// CNotingPage adds its index to this id to pick its template, so the order of kPageTemplates and
// of the DIALOG_RESOURCE lines must match the page indices.
constexpr UINT IDD_PAGE_FIRST = 3101;   // three pages: 3101, 3102, 3103
constexpr int IDC_VALUE = 1000;

// Each template's title becomes its page's tab text, and each holds one edit under IDC_VALUE, the
// control DoDataExchange reads.
const DialogTemplate kPageTemplates[] = {
    {"Notes", {{IDC_VALUE, Edit, "", {8, 8, 40, 12}}}, {160, 80}},
    {"Rests", {{IDC_VALUE, Edit, "", {8, 8, 40, 12}}}, {160, 100}},
    {"Chords", {{IDC_VALUE, Edit, "", {8, 8, 40, 12}}}, {200, 80}},
};
DIALOG_RESOURCE(IDD_PAGE_FIRST, kPageTemplates[0]);
DIALOG_RESOURCE(IDD_PAGE_FIRST + 1, kPageTemplates[1]);
DIALOG_RESOURCE(IDD_PAGE_FIRST + 2, kPageTemplates[2]);

// A page noting what the sheet asks of it, with a value from 1 to 9.
class CNotingPage : public CPropertyPage {
public:
    // The index picks the template and names the page in the notes, so page 1 uses 3102 and notes
    // "init 1". The notes vector is held by reference and must outlive the page.
    CNotingPage(int index, std::vector<std::string>& notes)
        : CPropertyPage(IDD_PAGE_FIRST + static_cast<UINT>(index)), m_name(std::to_string(index)), m_notes(notes) {}

    // Starts inside the 1 to 9 range, so a page whose edit is left as first filled passes
    // validation.
    int m_nValue = 1;

    // Noted before the base call, so an "init n" entry marks when the sheet first made this page.
    BOOL OnInitDialog() override {
        m_notes.push_back("init " + m_name);
        return CPropertyPage::OnInitDialog();
    }
    // Neither override calls the base, yet the OK test still finds 7 in m_nValue, so the data
    // reaches the page by another path than these two.
    void OnOK() override { m_notes.push_back("ok " + m_name); }
    void OnCancel() override { m_notes.push_back("cancel " + m_name); }

protected:
    // Read, then checked: a text such as "0" fails, and the sheet keeps the page shown and prompts
    // once per refusal.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, IDC_VALUE, m_nValue);
        DDV_MinMaxInt(pDX, m_nValue, 1, 9);
    }

private:
    std::string m_name;
    std::vector<std::string>& m_notes;
};

// notes is declared before pages, so it exists when each page takes its reference.
struct ThreePages {
    std::vector<std::string> notes;
    CNotingPage pages[3] = {{0, notes}, {1, notes}, {2, notes}};
    CPropertySheet sheet{"Properties"};

    // Added in index order, so the sheet opens on page 0 unless SetActivePage chose another first.
    ThreePages() {
        for (CNotingPage& page : pages)
            sheet.AddPage(&page);
    }
};

}  // namespace

TEST(PropertySheet, OkReachesOnlyThePagesVisited) {
    ThreePages three;
    CDialogScript script;
    script.Queue(RUNTIME_CLASS(CPropertySheet), [&](CWnd&) {
        EXPECT_EQ(three.notes, std::vector<std::string>{"init 0"});   // the others not made yet
        EXPECT_EQ(three.pages[2].GetSafeHwnd(), nullptr);
        // Switching makes page 1 and notes "init 1"; page 2 is never made, so OK reaches pages 0
        // and 1 only.
        ASSERT_TRUE(three.sheet.SetActivePage(1));
        EXPECT_EQ(three.sheet.GetActivePage(), &three.pages[1]);
        CDialogScript::SetText(three.pages[1], IDC_VALUE, "7");
        CDialogScript::Click(three.sheet, IDOK);
    });
    EXPECT_EQ(three.sheet.DoModal(), IDOK);
    EXPECT_EQ(three.notes, (std::vector<std::string>{"init 0", "init 1", "ok 0", "ok 1"}));
    EXPECT_EQ(three.pages[1].m_nValue, 7);
    EXPECT_EQ(three.pages[0].GetSafeHwnd(), nullptr);   // the pages went with the sheet
}

TEST(PropertySheet, CancelReachesThePagesMadeAndUnscriptedEndsWithCancel) {
    ThreePages three;
    // Chosen before DoModal, so page 2 is the only page made.
    three.sheet.SetActivePage(2);   // before the sheet shows: its first page
    CDialogScript script;
    // Nothing is queued, so the script ends the sheet with Cancel.
    EXPECT_EQ(three.sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(three.notes, (std::vector<std::string>{"init 2", "cancel 2"}));
}

TEST(PropertySheet, APageThatRefusesToBeLeftStaysShown) {
    CPromptScript prompts;
    ThreePages three;
    CDialogScript script;
    script.Queue(RUNTIME_CLASS(CPropertySheet), [&](CWnd&) {
        // The "0" fails validation when leaving page 0, which gives the first of the two prompts.
        CDialogScript::SetText(three.pages[0], IDC_VALUE, "0");
        EXPECT_FALSE(three.sheet.SetActivePage(2));
        EXPECT_EQ(three.sheet.GetActiveIndex(), 0);
        EXPECT_EQ(prompts.GetLast().text, "Please enter an integer between 1 and 9.");
        EXPECT_EQ(three.pages[2].GetSafeHwnd(), nullptr);
        // The second refusal, and so the second prompt counted below.
        CDialogScript::Click(three.sheet, IDOK);   // refused again: the sheet stays
        EXPECT_TRUE(three.sheet.IsWindowVisible());
        CDialogScript::SetText(three.pages[0], IDC_VALUE, "4");
        CDialogScript::Click(three.sheet, IDOK);
    });
    EXPECT_EQ(three.sheet.DoModal(), IDOK);
    EXPECT_EQ(prompts.GetCount(), 2u);
    EXPECT_EQ(three.pages[0].m_nValue, 4);
}

TEST(PropertySheet, ApplyIsEnabledByAChangeAndAppliesThePagesMade) {
    ThreePages three;
    CDialogScript script;
    script.Queue(RUNTIME_CLASS(CPropertySheet), [&](CWnd&) {
        CWnd* apply = three.sheet.GetDlgItem(ID_APPLY_NOW);
        ASSERT_NE(apply, nullptr);
        EXPECT_FALSE(apply->IsWindowEnabled());
        // A change on any page enables Apply.
        three.pages[0].SetModified();
        EXPECT_TRUE(apply->IsWindowEnabled());
        // Apply sends OK to the pages made but leaves the sheet open, and disables itself again.
        CDialogScript::Click(three.sheet, ID_APPLY_NOW);
        EXPECT_EQ(three.notes, (std::vector<std::string>{"init 0", "ok 0"}));
        EXPECT_FALSE(apply->IsWindowEnabled());
        EXPECT_TRUE(three.sheet.IsWindowVisible());
    });
    // The action queued above closes nothing, so the sheet ends with Cancel, which reaches page 0
    // after its "ok 0".
    EXPECT_EQ(three.sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(three.notes, (std::vector<std::string>{"init 0", "ok 0", "cancel 0"}));
}

TEST(PropertySheet, TabsAreTitledByThePagesTemplates) {
    ThreePages three;
    CDialogScript script;
    script.Queue(RUNTIME_CLASS(CPropertySheet), [&](CWnd& sheet) {
        auto* tabs = sheet.GetWidget()->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->count(), 3);
        EXPECT_EQ(tabs->tabText(0).toStdString(), "Notes");
        EXPECT_EQ(tabs->tabText(2).toStdString(), "Chords");
        EXPECT_EQ(three.sheet.GetWidget()->windowTitle().toStdString(), "Properties");
        // Changing the tab widget's index moves the sheet's active page, and makes page 2 as a
        // child of the sheet.
        tabs->setCurrentIndex(2);   // a click on the tab
        EXPECT_EQ(three.sheet.GetActivePage(), &three.pages[2]);
        EXPECT_EQ(three.pages[2].GetParent(), &three.sheet);
    });
    three.sheet.DoModal();
}

// Without an owner shown the sheet stands centred over the screen, not at its
// top-left corner.
TEST(PropertySheet, TheSheetOpensCentredOverTheScreen) {
    ThreePages three;
    CDialogScript script;
    QRect place, screen;
    script.Queue(RUNTIME_CLASS(CPropertySheet), [&](CWnd& sheet) {
        place = sheet.GetWidget()->geometry();
        screen = sheet.GetWidget()->screen()->availableGeometry();
        // The geometry is read while the sheet is shown, then the sheet is closed at once.
        three.sheet.PressButton(PSBTN_CANCEL);
    });
    three.sheet.DoModal();
    ASSERT_TRUE(screen.isValid());
    // Two pixels of slack allow for halving odd widths and heights when centring.
    EXPECT_LE(std::abs(place.center().x() - screen.center().x()), 2);
    EXPECT_LE(std::abs(place.center().y() - screen.center().y()), 2);
}
