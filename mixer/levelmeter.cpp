/*
 * Draws the level meter. It keeps a smoothed level and its lit height in pixels, and paints by
 * copying rows from two prebuilt client-size pictures, unlit above the lit height and lit below
 * it. Shared meters keep their pictures in a process-wide cache keyed by colour, counted by meter
 * construction and destruction. Unshared meters own their pictures. Pictures are built lazily on
 * the first paint after they are dropped.
 */
#include "mixer/levelmeter.h"

#include "interface/controls/dlgitem.h"
#include "platform/gdi/gdiobj.h"
#include "platform/ui/edge.h"
#include "platform/ui/paint.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// Pixels from the client bottom up to the usable bottom: the base bar and
// the space round it.
constexpr int kBaseHeight = 9;

// The strips' shared pictures by colour, and the meters alive. The last
// meter to go empties the cache.
struct SharedPictures {
    // Reserves 10 buckets up front.
    std::unordered_map<COLORREF, std::unique_ptr<CBitmap>> byColour{10};
    int liveMeters = 0;
};

SharedPictures& Shared() {
    static SharedPictures pictures;
    return pictures;
}

}  // namespace

BEGIN_MESSAGE_MAP(CLevelMeter, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CLevelMeter::CLevelMeter() {
    ++Shared().liveMeters;
}

CLevelMeter::~CLevelMeter() {
    DestroyWindow();
    // When the last meter is destroyed, every cached picture is deleted.
    if (--Shared().liveMeters == 0)
        Shared().byColour.clear();
}

int CLevelMeter::GetSharedBitmapCount() {
    return static_cast<int>(Shared().byColour.size());
}

int CLevelMeter::SubclassMeter(UINT id, CWnd* parent) {
    if (!MCTakeOverDlgItem(*this, id, parent))
        return 0;
    TakeClientRect();
    return 1;
}

void CLevelMeter::TakeClientRect() {
    CRect client;
    GetClientRect(&client);
    // Example: a client area 100 pixels tall gives a usable bottom of 91.
    m_rectMeter = CRect(client.left, client.top, client.right, client.bottom - kBaseHeight);
}

void CLevelMeter::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // Levels fed before the first paint light the right height.
    TakeClientRect();
}

void CLevelMeter::Update(float input, bool redraw) {
    // Example: from level 0, an input of 0.5 gives 0.375; a second 0.5 gives 0.375 x 0.75 + 0.375,
    // about 0.656.
    float level = m_fCarryWeight * m_fLevel + m_fInputWeight * input;
    if (level > 1)
        level = 1;
    if (!(level >= 0))   // a NaN too
        level = 0;
    m_fLevel = level;
    const int old = m_nLitHeight;
    // Example: level 0.5 over 91 usable rows gives 45.5 + 0.5, which truncates to 46.
    m_nLitHeight = static_cast<int>(level * static_cast<float>(m_rectMeter.bottom - m_rectMeter.top) + 0.5f);
    if (redraw && old != m_nLitHeight && GetSafeHwnd()) {
        // Only the rows that changed between the two heights.
        const CRect band(m_rectMeter.left, m_rectMeter.bottom - std::max(old, m_nLitHeight), m_rectMeter.right,
                         m_rectMeter.bottom - std::min(old, m_nLitHeight));
        InvalidateRect(&band, FALSE);
        UpdateWindow();
    }
}

void CLevelMeter::Reset(bool redraw) {
    m_fLevel = 0;
    // The lit height changes without any band being invalidated; only redraw repaints the window,
    // and then all of it.
    m_nLitHeight = 0;
    if (redraw)
        Repaint();
}

void CLevelMeter::SetLitColour(COLORREF colour) {
    m_crLit = colour;
    DropBitmaps(true);
}

void CLevelMeter::DropBitmaps(bool redraw) {
    // Shared pictures stay in the cache for the other meters.
    m_pUnlit = nullptr;
    m_pLit = nullptr;
    m_ownUnlit.reset();
    m_ownLit.reset();
    if (redraw)
        Repaint();
}

void CLevelMeter::Repaint() {
    if (!GetSafeHwnd())
        return;
    InvalidateRect(nullptr, FALSE);
    UpdateWindow();
}

BOOL CLevelMeter::OnEraseBkgnd(CDC*) {
    return TRUE;   // the pictures cover the whole client area
}

CBitmap* CLevelMeter::MakeBitmap(CDC& dc, COLORREF colour, std::unique_ptr<CBitmap>& owned) {
    // The meter rectangle is refreshed first, so the ladder lines follow the current client size.
    TakeClientRect();
    CRect client;
    GetClientRect(&client);
    auto& cache = Shared().byColour;
    if (m_nShared) {
        auto found = cache.find(colour);
        if (found != cache.end())
            return found->second.get();
    }
    // A null result makes OnPaint return without drawing anything.
    if (client.IsRectEmpty())
        return nullptr;
    auto bitmap = std::make_unique<CBitmap>();
    CDC memory;
    if (!bitmap->CreateCompatibleBitmap(&dc, client.Width(), client.Height()) || !memory.CreateCompatibleDC(&dc))
        return nullptr;
    CBitmap* previous = memory.SelectObject(bitmap.get());
    DrawSunkenEdge(memory, client);
    CRect inside = client;
    inside.DeflateRect(2, 2);
    memory.FillSolidRect(&inside, m_crBack);
    // The unlit picture, drawn in the background colour, gets only the edge and the fill. The lit
    // picture adds the base bar and a line on every other row, from the usable bottom minus one up
    // to the client top plus 4.
    if (colour != m_crBack) {
        const int l = client.left, r = client.right, b = client.bottom;
        const CRect base(l + 2, b - 7, r - 3, b - 3);
        memory.FillSolidRect(&base, colour);
        CPen pen(PS_SOLID, 1, colour);
        CPen* oldPen = memory.SelectObject(&pen);
        for (int y = m_rectMeter.bottom - 1; y >= client.top + 4; y -= 2) {
            memory.MoveTo(l + 2, y);
            memory.LineTo(r - 3, y);
        }
        memory.SelectObject(oldPen);
    }
    // The bitmap is deselected before it is handed out, because a GDI bitmap can be selected into
    // only one DC at a time.
    memory.SelectObject(previous);
    if (m_nShared)
        return (cache[colour] = std::move(bitmap)).get();
    owned = std::move(bitmap);
    return owned.get();
}

void CLevelMeter::OnPaint() {
    CPaintDC dc(this);
    const CRect update(dc.m_ps.rcPaint);
    if (update.IsRectEmpty())
        return;
    if (!m_pUnlit)
        m_pUnlit = MakeBitmap(dc, m_crBack, m_ownUnlit);
    if (!m_pLit)
        m_pLit = MakeBitmap(dc, m_crLit, m_ownLit);
    if (!m_pUnlit || !m_pLit)
        return;
    CRect client;
    GetClientRect(&client);
    // Rows below litTop, the base bar included, come from the lit picture.
    const int litTop = m_rectMeter.bottom - m_nLitHeight;
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc))
        return;
    const struct { CBitmap* picture; CRect rows; } parts[] = {
        {m_pUnlit, CRect(client.left, client.top, client.right, litTop)},
        {m_pLit, CRect(client.left, litTop, client.right, client.bottom)},
    };
    for (const auto& part : parts) {
        // The pictures match the client area in size, so source and destination use the same
        // coordinates.
        const CRect area = part.rows & update;
        if (area.IsRectEmpty())
            continue;
        CBitmap* previous = memory.SelectObject(part.picture);
        dc.BitBlt(area.left, area.top, area.Width(), area.Height(), &memory, area.left, area.top, SRCCOPY);
        memory.SelectObject(previous);
    }
}
