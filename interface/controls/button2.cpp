/*
 * Lists image-manager bitmaps named from the control's window text and draws the one
 * ChooseImageIndex picks straight onto the item rectangle. The list holds pointers only, and
 * ClearBitmaps drops them without freeing. Drawing happens on the reflected WM_DRAWITEM in
 * OnChildNotify.
 */
#include "interface/controls/button2.h"

#include "interface/controls/bitmap.h"
#include "interface/controls/dlgitem.h"
#include "interface/controls/imagemgr.h"
#include "platform/core/resources.h"

#include <QWidget>

#include <string>

IMPLEMENT_DYNCREATE(MCButton2, MCStateButton)

BEGIN_MESSAGE_MAP(MCButton2, MCStateButton)
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

MCButton2::MCButton2() : MCStateButton(0) {}

// ---- loading ----------------------------------------------------------------------------

int MCButton2::AutoLoad(UINT id, CWnd* parent, COLORREF face, COLORREF highlight, COLORREF shadow) {
    if (!MCTakeOverDlgItem(*this, id, parent))
        return 0;
    std::string prefix;
    GetWindowText(prefix);
    // Empty text names no images, so nothing is loaded and the result is 0.
    if (prefix.empty())
        return 0;
    LoadBitmaps(prefix.c_str(), face, highlight, shadow);
    return 1;
}

int MCButton2::LoadBitmaps(const char* prefix, COLORREF face, COLORREF highlight, COLORREF shadow) {
    ClearBitmaps();
    for (int n = 0;; ++n) {
        const std::string name = std::string(prefix ? prefix : "") + std::to_string(n);
        // Only the current resource module is searched. The first missing name or image ends the
        // list, so names must run consecutively from 0.
        if (!FindResource(GetResourceHandle(), RT_BITMAP, std::string_view(name)))
            break;
        MCBitmap* image = MCImageMgr::GetImageMgr()->AddImage(name.c_str(), face, highlight, shadow);
        if (!image)
            break;
        AddBitmap(image, -1);
    }
    SizeToContent();
    return 1;
}

void MCButton2::AddBitmap(MCBitmap* image, int index) {
    // An out-of-range index appends, as -1 does.
    if (index < 0 || index > GetBitmapCount())
        index = GetBitmapCount();
    m_images.insert(m_images.begin() + index, image);
}

void MCButton2::ClearBitmaps() {
    m_images.clear();
}

MCBitmap* MCButton2::GetImage(int index) const {
    return index >= 0 && index < GetBitmapCount() ? m_images[static_cast<size_t>(index)] : nullptr;
}

void MCButton2::SizeToContent() {
    MCBitmap* first = GetImage(0);
    if (!first)
        return;
    // Depth and size come from image 0; with no images the window keeps its size.
    m_nColorDepth = first->GetColorDepth();
    m_size = first->GetDimensions();
    if (GetWidget())
        GetWidget()->resize(static_cast<int>(m_size.cx), static_cast<int>(m_size.cy));
}

// ---- drawing ----------------------------------------------------------------------------

void MCButton2::DrawItem(LPDRAWITEMSTRUCT item) {
    if (!item || !item->hDC || m_images.empty())
        return;
    MCBitmap* image = GetImage(ChooseImageIndex(*item));
    if (!image)
        return;
    CRect dest = item->rcItem;
    const CSize size = image->GetDimensions();
    // The whole image is the source, drawn into the item rectangle.
    CRect src(0, 0, size.cx, size.cy);
    image->Draw(item->hDC, dest, src);
}

BOOL MCButton2::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message != WM_DRAWITEM)
        return MCStateButton::OnChildNotify(message, wParam, lParam, pResult);
    // lParam carries the draw record, and answering 1 marks the message handled.
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult)
        *pResult = 1;
    return 1;
}

// ---- mouse and keys ---------------------------------------------------------------------

void MCButton2::OnMouseMove(UINT nFlags, CPoint point) {
    if (m_nMode & MODE_HOVER) {
        if (!m_bHover) {
            GetClientRect(&m_rcHover);
            if (GetCapture() != this)
                SetCapture();
            // Unlike MCButton, hover is set and cleared right here, as this class has no
            // capture-change handler.
            m_bHover = 1;
            Invalidate(FALSE);
        } else if (!m_rcHover.PtInRect(point)) {
            ReleaseCapture();
            m_bHover = 0;
            Invalidate(FALSE);
        }
    }
    MCStateButton::OnMouseMove(nFlags, point);
}
