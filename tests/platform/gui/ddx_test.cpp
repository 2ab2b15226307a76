// Data exchange beside the dialog tests': a float's text, a list box's selection index, the
// mark a window carries while its loading exchange runs, and controls taken
// over in a form view.
#include "platform/ui/ddx.h"

#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/formview.h"
#include "platform/ui/lists.h"
#include "platform/ui/msgmap.h"
#include "platform/ui/prompt_script.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using enum DialogControlKind;

constexpr UINT IDD_EXCHANGE = 3401;
constexpr int IDC_EX_LIST = 3402;
constexpr int IDC_EX_TEXT = 3403;

const DialogTemplate kExchangeTemplate = {"Exchange", {
    {IDC_EX_LIST, ListBox, "", {8, 8, 80, 40}},
    {IDC_EX_TEXT, Edit, "", {8, 52, 80, 12}},
}, {100, 70}};
DIALOG_RESOURCE(IDD_EXCHANGE, kExchangeTemplate);

// Exchanges a list index and a text; notes, at each EN_CHANGE of the text,
// whether its own window and another one were loading.
template <class Base>
class CExchangeWindow : public Base {
public:
    CExchangeWindow() : Base(IDD_EXCHANGE) {}

    int m_nIndex = -1;
    int m_nText = 0;
    bool m_bThrow = false;              // the exchange fails with a foreign exception
    const CWnd* m_pOther = nullptr;     // borrowed
    std::vector<bool> m_loading;        // per EN_CHANGE: this window loading
    std::vector<bool> m_otherLoading;   // and the other one

    void OnTextChange() {
        m_loading.push_back(IsLoadingData(this) != FALSE);
        m_otherLoading.push_back(IsLoadingData(m_pOther) != FALSE);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == IDC_EX_TEXT && HIWORD(wParam) == EN_CHANGE)
            OnTextChange();
        return Base::OnCommand(wParam, lParam);
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_LBIndex(pDX, IDC_EX_LIST, m_nIndex);
        DDX_Text(pDX, IDC_EX_TEXT, m_nText);
        if (m_bThrow)
            throw std::runtime_error("exchange");
    }
};

using CExchangeDialog = CExchangeWindow<CDialog>;
using CExchangeForm = CExchangeWindow<CFormView>;

CListBox* List(CWnd& wnd) {
    return static_cast<CListBox*>(wnd.GetDlgItem(IDC_EX_LIST));
}

}  // namespace

TEST(DataExchange, AListBoxIndexBothWays) {
    CExchangeDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_EXCHANGE));
    CListBox* list = List(dialog);
    ASSERT_NE(list, nullptr);
    for (const char* entry : {"Whole", "Half", "Quarter"})
        list->AddString(entry);
    const struct {
        int loaded, shown;
    } loads[] = {{1, 1}, {2, 2}, {-1, -1}, {3, -1}, {0, 0}};
    for (const auto& c : loads) {
        dialog.m_nIndex = c.loaded;
        ASSERT_TRUE(dialog.UpdateData(FALSE));
        EXPECT_EQ(list->GetCurSel(), c.shown) << c.loaded;
    }
    for (int chosen : {2, -1}) {
        list->SetCurSel(chosen);
        dialog.m_nIndex = 7;
        ASSERT_TRUE(dialog.UpdateData(TRUE));
        EXPECT_EQ(dialog.m_nIndex, chosen);
    }
    dialog.DestroyWindow();
}

// A float field shows six significant digits (no double's tail of a float's
// binary value), reads any number back, and refuses what is none or what a
// float cannot hold.
TEST(DataExchange, AFloatShowsAsAFloatAndReadsBack) {
    class CFloatDialog : public CDialog {
    public:
        CFloatDialog() : CDialog(IDD_EXCHANGE) {}
        float m_fValue = 0;

    protected:
        void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_EX_TEXT, m_fValue); }
    } dialog;
    ASSERT_TRUE(dialog.Create(IDD_EXCHANGE));
    CWnd* field = dialog.GetDlgItem(IDC_EX_TEXT);
    const struct {
        float value;
        const char* shown;
    } loads[] = {{0.1f, "0.1"}, {0.75f, "0.75"}, {-1.5f, "-1.5"}, {1234567.0f, "1.23457e+06"}};
    for (const auto& c : loads) {
        dialog.m_fValue = c.value;
        ASSERT_TRUE(dialog.UpdateData(FALSE));
        std::string text;
        field->GetWindowText(text);
        EXPECT_EQ(text, c.shown);
    }
    CPromptScript prompts;
    const struct {
        const char* typed;
        bool taken;
        float value;
    } saves[] = {{"1.5", true, 1.5f}, {" 2e1 ", true, 20.0f}, {"wide", false, 0}, {"1e39", false, 0}, {"", false, 0}};
    for (const auto& c : saves) {
        prompts.Clear();
        dialog.m_fValue = -7.0f;
        field->SetWindowText(c.typed);
        EXPECT_EQ(dialog.UpdateData(TRUE) != FALSE, c.taken) << c.typed;
        EXPECT_EQ(dialog.m_fValue, c.taken ? c.value : -7.0f) << c.typed;
        EXPECT_EQ(prompts.GetCount(), c.taken ? 0u : 1u) << c.typed;
        if (!c.taken) {
            EXPECT_EQ(prompts.GetLast().text, "Please enter a number.");
        }
    }
    dialog.DestroyWindow();
}

// Dialogs and form views alike: a window is marked loading while its
// UpdateData(FALSE) runs, never while it saves, never after (even when the
// exchange threw), and another window's loading is not its own.
TEST(DataExchange, AWindowIsMarkedWhileItsLoadingExchangeRuns) {
    CExchangeDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_EXCHANGE));
    CWnd host;
    ASSERT_TRUE(host.Create(nullptr, "Host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    auto* form = new CExchangeForm;   // a view: goes with its window
    ASSERT_TRUE(form->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(), &host, IDD_EXCHANGE));
    dialog.m_pOther = form;
    form->m_pOther = &dialog;

    for (CWnd* wnd : {static_cast<CWnd*>(&dialog), static_cast<CWnd*>(form)}) {
        auto update = [&](BOOL save) {
            return wnd == &dialog ? dialog.UpdateData(save) : form->UpdateData(save);
        };
        auto& loading = wnd == &dialog ? dialog.m_loading : form->m_loading;
        auto& otherLoading = wnd == &dialog ? dialog.m_otherLoading : form->m_otherLoading;
        loading.clear();
        otherLoading.clear();

        EXPECT_TRUE(update(FALSE));
        EXPECT_EQ(loading, std::vector<bool>{true});
        EXPECT_EQ(otherLoading, std::vector<bool>{false});
        EXPECT_FALSE(IsLoadingData(wnd));

        wnd->GetDlgItem(IDC_EX_TEXT)->SetWindowText("12");   // as the user would
        EXPECT_TRUE(update(TRUE));
        EXPECT_EQ(loading, (std::vector<bool>{true, false}));

        (wnd == &dialog ? dialog.m_bThrow : form->m_bThrow) = true;
        EXPECT_THROW(update(FALSE), std::runtime_error);
        EXPECT_FALSE(IsLoadingData(wnd));
        (wnd == &dialog ? dialog.m_bThrow : form->m_bThrow) = false;
    }
    EXPECT_FALSE(IsLoadingData(nullptr));
    form->DestroyWindow();
    dialog.DestroyWindow();
}

TEST(DataExchange, AFormViewsControlIsTakenOverByDdxControl) {
    CWnd host;
    ASSERT_TRUE(host.Create(nullptr, "Host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    auto* form = new CFormView(IDD_EXCHANGE);
    ASSERT_TRUE(form->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(), &host, IDD_EXCHANGE));
    CEdit text;
    CDataExchange dx(form, FALSE);
    DDX_Control(&dx, IDC_EX_TEXT, text);
    EXPECT_EQ(form->GetDlgItem(IDC_EX_TEXT), &text);
    text.DestroyWindow();
    form->DestroyWindow();
}
