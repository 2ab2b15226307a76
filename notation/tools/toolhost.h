// CToolHost: what the mouse tools ask of the view that owns them.
//
// The notation view implements it and hands itself to each tool it makes;
// the tool holds it borrowed for its life. The window work (client
// contexts, the view's coordinate conversions, invalidation, focus, timers
// and the scroll view's rubber band) goes to the scroll view it names,
// GetToolWindow; the rest is the view's own: its performance, voice filter
// and engine, its pages, its repaint from the off-screen picture, the
// selection it filters, deletes and drags, and the played length of a
// notated one. UI thread only.
#pragma once

#include "model/time.h"
#include "platform/core/window.h"
#include "platform/ui/geometry.h"

class CAutoNote;
class CDC;
class ECBase;
class ECPerformance;
class MCEventList;
class MCScrollView;

class CToolHost {
public:
    // The select tool's caret blinks on this window timer.
    static constexpr UINT_PTR ID_TIMER_BLINK = 1000;

    virtual ~CToolHost() = default;

    // The window the tools draw into and take the pointer from.
    virtual MCScrollView& GetToolWindow() = 0;
    // The performance shown (borrowed; null when none is attached).
    virtual ECPerformance* GetBaseEvent() const = 0;
    // The voice filter: every voice, or one voice 0-7.
    virtual int GetVoice() const = 0;
    // The view's engine, told what a tool's insertion replaces and which
    // voice and resolution a new element takes.
    virtual CAutoNote& GetAutoNote() = 0;
    // The times from the start to the end of the page holding a point of the
    // page view (view units); the first page's when none holds it.
    virtual void GetPageTimes(const CPoint& point, MCTime& start, MCTime& end) = 0;
    // The scroll view's drag-in-progress flag, for a tool that drags on its own.
    virtual void SetMouseDrag(int dragging) = 0;
    // Copies the rectangle from `from` to `to` (logical units of `dc`) back
    // from the off-screen picture; a width of 0 copies one device pixel.
    virtual void Refresh(CDC* dc, CPoint& from, CPoint& to) = 0;
    // The elements whose display objects lie in the client area; their
    // count. `dc` null: a client context.
    virtual int GetVisibleEvents(MCEventList& list, CDC* dc) = 0;
    // Scrolls so that `rect` (view units) shows.
    virtual void ScrollRectToVisible(CRect rect) = 0;
    // Highlights (ACHighlight kinds) an element, clipped to the client area
    // in `dc`'s logical units.
    virtual void HighlightEvent(ECBase* element, CDC* dc, int kind) = 0;
    // Takes out of the list every element the voice and track filters hide.
    virtual void FilterSelection(MCEventList& list) = 0;
    // The select tool's press on the selection, on `pressed` (may be null):
    // the selection dragged (or a single selected frame resized).
    virtual void DoDrag(CPoint& point, ECBase* pressed) = 0;
    // Edit > Delete: the selection removed.
    virtual void OnEditDelete() = 0;
    // How long a note of the notated length plays.
    virtual MCTime GetPerformedLength(const MCTime& notated) const = 0;
};
