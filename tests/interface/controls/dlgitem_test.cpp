// Template controls taken over by this library's control classes, in each
// kind of window that makes controls from a template: a dialog, a dialog bar
// and a form view. Each class ends up holding the host's control (the host's
// own object let go of it), and a control can be taken over only once.
#include "interface/controls/dlgitem.h"

#include "interface/controls/button.h"
#include "interface/controls/slider.h"
#include "interface/controls/spinedit.h"
#include "interface/document/musicpage.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialogbar.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/formview.h"
#include "tests/interface/controls/dib_support.h"
#include "tests/interface/controls/parent_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using enum DialogControlKind;

constexpr UINT IDD_TAKEOVER = 21900;
constexpr int IDC_TAKE_MUSIC = 21901;
constexpr int IDC_TAKE_PICTURE = 21902;
constexpr int IDC_TAKE_SLIDER = 21903;
constexpr int IDC_TAKE_SPIN = 21904;
constexpr int IDC_TAKE_MISSING = 21909;

const DialogTemplate kTakeOver = {"Take over", {
    {IDC_TAKE_MUSIC, Push, "", {4, 4, 30, 30}, BS_OWNERDRAW},
    {IDC_TAKE_PICTURE, Push, "TakeFace", {40, 4, 20, 20}, BS_OWNERDRAW},
    {IDC_TAKE_SLIDER, Custom, "", {70, 4, 20, 60}},
    {IDC_TAKE_SPIN, Edit, "", {4, 40, 40, 12}},
}, {120, 80}};
DIALOG_RESOURCE(IDD_TAKEOVER, kTakeOver);

enum class HostKind { Dialog, DialogBar, FormView };

// A window of `kind` made from the template in `owner`; its window goes with
// this object (a form view's object with it, as a view's does).
class CHost {
public:
    CHost(HostKind kind, CWnd& owner) {
        switch (kind) {
        case HostKind::Dialog:
            m_dialog = std::make_unique<CDialog>();
            if (m_dialog->Create(IDD_TAKEOVER, &owner))
                m_window = m_dialog.get();
            break;
        case HostKind::DialogBar:
            m_bar = std::make_unique<CDialogBar>();
            if (m_bar->Create(&owner, IDD_TAKEOVER, WS_VISIBLE, IDD_TAKEOVER))
                m_window = m_bar.get();
            break;
        case HostKind::FormView:
            auto* form = new CFormView(IDD_TAKEOVER);
            if (form->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(), &owner, IDD_TAKEOVER))
                m_window = form;
            else
                delete form;
            break;
        }
    }
    ~CHost() {
        if (m_window)
            m_window->DestroyWindow();
    }
    CHost(const CHost&) = delete;
    CHost& operator=(const CHost&) = delete;

    CWnd* Get() const { return m_window; }

private:
    std::unique_ptr<CDialog> m_dialog;
    std::unique_ptr<CDialogBar> m_bar;
    CWnd* m_window = nullptr;   // the one made; null when it failed
};

}  // namespace

TEST(TakeOverDlgItem, EachControlClassTakesOverATemplateControlOfEachHost) {
    using namespace dib_test;
    const TestBitmap face0("TakeFace0", MakeDib(Bands(8, 8, {INDEX_RED})));
    const TestBitmap face1("TakeFace1", MakeDib(Bands(8, 8, {INDEX_BLUE})));

    button_test::CButtonParent owner;
    const struct {
        HostKind kind;
        const char* name;
    } hosts[] = {
        {HostKind::Dialog, "dialog"},
        {HostKind::DialogBar, "dialog bar"},
        {HostKind::FormView, "form view"},
    };
    for (const auto& h : hosts) {
        SCOPED_TRACE(h.name);
        CHost host(h.kind, owner);
        CWnd* parent = host.Get();
        ASSERT_NE(parent, nullptr);
        // The controls go before their host.
        MCMusicButton music;
        MCButton picture;
        MCSlider slider;
        MCSpinEdit spin;
        EXPECT_EQ(music.SubclassMusicButton(IDC_TAKE_MUSIC, parent, nullptr), 1);
        EXPECT_EQ(picture.AutoLoad(IDC_TAKE_PICTURE, parent), 1);
        EXPECT_EQ(slider.SubclassSlider(IDC_TAKE_SLIDER, parent, MCSlider::HORIZONTAL), 1);
        EXPECT_EQ(spin.SubclassSpinEdit(IDC_TAKE_SPIN, parent, 0), 1);

        EXPECT_EQ(parent->GetDlgItem(IDC_TAKE_MUSIC), &music);
        EXPECT_EQ(music.GetBitmapCount(), 3);      // its three empty slots
        EXPECT_EQ(parent->GetDlgItem(IDC_TAKE_PICTURE), &picture);
        EXPECT_EQ(picture.GetBitmapCount(), 2);    // the faces its text names
        EXPECT_EQ(parent->GetDlgItem(IDC_TAKE_SLIDER), &slider);
        EXPECT_EQ(spin.GetParent(), parent);
        EXPECT_NE(spin.GetSafeHwnd(), nullptr);

        // Taken already, or never there: nothing to take.
        MCButton second;
        EXPECT_EQ(second.AutoLoad(IDC_TAKE_PICTURE, parent), 0);
        EXPECT_EQ(second.AutoLoad(IDC_TAKE_MISSING, parent), 0);
        EXPECT_EQ(parent->GetDlgItem(IDC_TAKE_PICTURE), &picture);
    }
}
