// CLevelMeter: the mixer's vertical bar meter. Fed a level between 0 and 1
// twenty times a second, it smooths it and lights a ladder of horizontal
// lines from the bottom up.
//
// Smoothing: level = 0.75 x level + 0.75 x input, clamped to 0 .. 1 (anything
// not at least 0, a NaN too, is 0), so a constant input x settles at 3x.
// The lit height is level x (usable bottom - top) + 0.5, truncated; the usable
// bottom is 9 pixels above the client bottom, which keeps the base bar.
//
// Painting copies from two pictures of the client size drawn once: the unlit
// one (background colour) and the lit one (lit colour). A level change
// invalidates only the band of rows between the old and the new lit height.
// Meters marked shared (the default; the track strips' meters, all of one
// size) take their pictures from a process-wide cache keyed by colour, which
// is emptied when the last meter goes; an unshared meter (the master strip's)
// owns its pictures.
//
// User-interface thread only.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/ui/wnd.h"

#include <memory>

class CBitmap;

// Lit colours the strips give their meters.
inline constexpr COLORREF METER_GREEN = 0x00FF00;
inline constexpr COLORREF METER_RED = 0x0000FF;
inline constexpr COLORREF METER_GREY = 0x7D7D7D;

class CLevelMeter : public CWnd {
public:
    CLevelMeter();
    ~CLevelMeter() override;

    // Takes over the placeholder control `id` of `parent`; 0 when it is missing.
    int SubclassMeter(UINT id, CWnd* parent);

    // Whether the pictures live in the shared cache. Set before the first paint.
    void SetShared(int shared) { m_nShared = shared; }
    int IsShared() const { return m_nShared; }

    // Adds `input` to the smoothed level; with `redraw`, repaints the changed band at once.
    void Update(float input, bool redraw);
    // Level and lit height 0; with `redraw`, repaints at once.
    void Reset(bool redraw);
    // A new lit colour: the pictures are dropped and drawn again.
    void SetLitColour(COLORREF colour);
    // Forgets both pictures, deleting them only when they are not shared.
    void DropBitmaps(bool redraw);

    float GetLevel() const { return m_fLevel; }
    int GetLitHeight() const { return m_nLitHeight; }
    COLORREF GetLitColour() const { return m_crLit; }
    COLORREF GetBackColour() const { return m_crBack; }
    // The pictures in the shared cache now (for tests and diagnostics).
    static int GetSharedBitmapCount();

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    // The meter rectangle from the client area: its usable bottom 9 pixels up.
    void TakeClientRect();
    // The picture of colour `colour`, from the cache or drawn now; null when
    // it cannot be made. An unshared meter's picture goes into `owned`.
    CBitmap* MakeBitmap(CDC& dc, COLORREF colour, std::unique_ptr<CBitmap>& owned);
    void Repaint();

    int m_nShared = 1;
    float m_fLevel = 0;
    float m_fInputWeight = 0.75f;
    float m_fCarryWeight = 0.75f;
    COLORREF m_crLit = METER_GREEN;
    COLORREF m_crBack = 0;
    CRect m_rectMeter;          // left, top, right and the usable bottom
    int m_nLitHeight = 0;       // pixels
    CBitmap* m_pUnlit = nullptr;   // in the cache, or m_ownUnlit
    CBitmap* m_pLit = nullptr;     // in the cache, or m_ownLit
    std::unique_ptr<CBitmap> m_ownUnlit;   // an unshared meter's own
    std::unique_ptr<CBitmap> m_ownLit;
};
