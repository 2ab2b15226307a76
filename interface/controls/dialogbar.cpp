/*
 * Lays out a dialog bar's child controls: docked, they go back to recorded rectangles; floating,
 * they flow into rows of a requested width or height. TakeRow records each child's rectangle once,
 * and RowPlaces turns these into distinct visible places sorted left to right. A committing
 * CalcDynamicLayout then moves each control to its flowed place. Help goes by the bar's id, and
 * tool hits give the child under the pointer its tip.
 */
#include "interface/controls/dialogbar.h"

#include "interface/controls/barrows.h"

#include "platform/core/resources.h"
#include "platform/ui/app.h"
#include "platform/ui/button.h"
#include "platform/ui/help.h"
#include "platform/ui/placement.h"
#include "platform/ui/tooltip.h"

#include <QAbstractButton>
#include <QWidget>

#include <algorithm>

IMPLEMENT_DYNAMIC(MCDialogBar, CDialogBar)

BEGIN_MESSAGE_MAP(MCDialogBar, CDialogBar)
    ON_MESSAGE(WM_COMMANDHELP, &MCDialogBar::OnCommandHelp)
    ON_MESSAGE(WM_HELPHITTEST, &MCDialogBar::OnHelpHitTest)
END_MESSAGE_MAP()

namespace {

// The bar's child windows, in the order they were made.
template <class Visit>
void ForEachChild(const CWnd& bar, Visit visit) {
    if (QWidget* widget = bar.GetWidget())
        for (QObject* object : widget->children())
            if (auto* child = qobject_cast<QWidget*>(object))
                if (CWnd* wnd = CWnd::FromWidget(child))
                    if (!visit(*wnd, *child))
                        return;
}

// Whether the child calls itself a button (the tip goes beside a button,
// centred under anything else).
bool IsButton(CWnd& child, const QWidget& widget) {
    return child.IsKindOf(RUNTIME_CLASS(CButton)) || qobject_cast<const QAbstractButton*>(&widget);
}

}  // namespace

MCDialogBar::MCDialogBar() = default;
MCDialogBar::~MCDialogBar() = default;

int MCDialogBar::Create(CWnd* parent, UINT id) {
    constexpr UINT style = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
    if (!CDialogBar::Create(parent, id, style, id))
        return 0;
    // InitBar runs before the title is set and does nothing here. A string resource with the bar's
    // id becomes the title.
    InitBar();
    std::string title;
    if (LoadString(id, title))
        SetWindowText(title.c_str());
    return 1;
}

void MCDialogBar::InitBar() {}

DWORD MCDialogBar::GetHelpContext() const {
    // Control id 100 gives context 100 + HID_BASE_RESOURCE.
    return static_cast<DWORD>(GetDlgCtrlID()) + HID_BASE_RESOURCE;
}

LRESULT MCDialogBar::OnCommandHelp(WPARAM, LPARAM lParam) {
    // A nonzero context in lParam wins over the bar's own.
    const DWORD_PTR context = lParam ? static_cast<DWORD_PTR>(lParam) : GetHelpContext();
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(context, CWinApp::HELP_CONTEXT);
    return 1;
}

LRESULT MCDialogBar::OnHelpHitTest(WPARAM, LPARAM) {
    return static_cast<LRESULT>(GetHelpContext());
}

CSize MCDialogBar::CalcFixedLayout(BOOL, BOOL) {
    return m_sizeDefault;
}

CSize MCDialogBar::CalcDynamicLayout(int nLength, DWORD dwMode) {
    // When docked, every recorded control goes back and the size is the fixed default.
    if (dwMode & (LM_HORZDOCK | LM_VERTDOCK)) {
        // Back in the row, where a docked bar's controls stand.
        for (const RowPlace& place : m_row)
            if (CWnd* control = CWnd::FromHandle(place.hWnd))
                control->MoveWindow(place.rect.left, place.rect.top, place.rect.Width(), place.rect.Height());
        return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZ) != 0);
    }
    // The rectangles are recorded on the first floating layout only, so later flows start from
    // them.
    TakeRow();
    std::vector<int> placeOf;
    const std::vector<CRect> places = RowPlaces(placeOf);
    const int kept = m_nFloatWidth > 0 ? m_nFloatWidth : m_sizeDefault.cx;
    // A height-led request without LM_MRUWIDTH flows into nLength of height. Otherwise the width
    // is nLength, except for MRU requests and lengths of 0 or less, which use the last committed
    // width or the default.
    const BarRows flow = (dwMode & LM_LENGTHY) && !(dwMode & LM_MRUWIDTH)
                             ? FlowBarRowsInHeight(places, m_sizeDefault, nLength)
                             : FlowBarRows(places, m_sizeDefault, (dwMode & LM_MRUWIDTH) || nLength <= 0 ? kept : nLength);
    // Only a commit moves controls and keeps the width. Each control keeps its size and moves to
    // its place's origin; controls with no place stay where they are.
    if (dwMode & LM_COMMIT) {
        m_nFloatWidth = flow.size.cx;
        for (size_t i = 0; i < m_row.size(); ++i) {
            CWnd* control = CWnd::FromHandle(m_row[i].hWnd);
            if (!control || placeOf[i] < 0)
                continue;
            const CPoint at = flow.origins[static_cast<size_t>(placeOf[i])];
            control->MoveWindow(at.x, at.y, m_row[i].rect.Width(), m_row[i].rect.Height());
        }
    }
    return flow.size;
}

void MCDialogBar::TakeRow() {
    if (!m_row.empty())
        return;
    ForEachChild(*this, [this](CWnd& child, QWidget& widget) {
        const QRect rect = widget.geometry();
        // QRect's right and bottom are inclusive, hence the one added for CRect's exclusive edges.
        m_row.push_back({child.GetSafeHwnd(), CRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1)});
        return true;
    });
}

std::vector<CRect> MCDialogBar::RowPlaces(std::vector<int>& placeOf) const {
    std::vector<CRect> places;
    for (const RowPlace& control : m_row) {
        const CWnd* wnd = CWnd::FromHandle(control.hWnd);
        // Hidden controls add no place, and controls with equal rectangles share one.
        if (wnd && wnd->GetWidget() && !wnd->GetWidget()->isHidden() &&
            std::find(places.begin(), places.end(), control.rect) == places.end())
            places.push_back(control.rect);
    }
    std::sort(places.begin(), places.end(), [](const CRect& a, const CRect& b) { return a.left < b.left; });
    placeOf.clear();
    for (const RowPlace& control : m_row) {
        const auto it = std::find(places.begin(), places.end(), control.rect);
        // A hidden control still maps to a place when a visible one has the same rectangle;
        // otherwise it gets -1.
        placeOf.push_back(it == places.end() ? -1 : static_cast<int>(it - places.begin()));
    }
    return places;
}

void MCDialogBar::ShowChildren(int nCmdShow) {
    ForEachChild(*this, [nCmdShow](CWnd& child, QWidget&) {
        child.ShowWindow(nCmdShow);
        return true;
    });
}

INT_PTR MCDialogBar::OnToolHitTest(CPoint point, TOOLINFO* pTI) const {
    // Window rectangles are in screen coordinates, so the point is converted to match.
    ClientToScreen(&point);
    INT_PTR hit = -1;
    ForEachChild(*this, [&](CWnd& child, QWidget& widget) {
        const int id = child.GetDlgCtrlID();
        if (!widget.isVisible() || id == -1)
            return true;
        CRect rect;
        child.GetWindowRect(&rect);
        if (!rect.PtInRect(point))
            return true;
        // The first visible child with an id whose rectangle holds the point wins. The low 16 bits
        // of its id are the hit, and returning false stops the walk.
        hit = id & 0xFFFF;
        if (pTI && pTI->cbSize >= 40) {
            pTI->hwnd = GetSafeHwnd();
            pTI->uId = reinterpret_cast<UINT_PTR>(child.GetSafeHwnd());
            // The tool is the child window itself, and its text is asked for when the tip shows.
            pTI->uFlags |= TTF_IDISHWND;
            pTI->lpszText = LPSTR_TEXTCALLBACK;
            if (!IsButton(child, widget))
                pTI->uFlags |= TTF_NOTBUTTON | TTF_CENTERTIP;
        }
        return false;
    });
    return hit;
}
