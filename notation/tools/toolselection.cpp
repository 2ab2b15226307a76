// The tools' selection states and band search (see toolselection.h).
#include "notation/tools/toolselection.h"

#include "interface/document/opusdoc.h"
#include "interface/document/scrollview.h"
#include "model/appstates.h"
#include "model/event.h"
#include "model/lists.h"
#include "model/performance.h"
#include "notation/display/drawaction.h"
#include "notation/display/findactions.h"
#include "notation/tools/toolhost.h"
#include "platform/ui/paint.h"

#include <mutex>

// The state is built with the events only when a list was given. SetDynamic comes before Apply so
// that the receivers already see the flag when the state reaches them.
void ApplySelection(ECPerformance* performance, unsigned code, const MCEventList* events, int dynamic) {
    if (!performance)
        return;
    auto* selection = events ? new SCSelection(code, events) : new SCSelection(code);
    selection->SetDynamic(dynamic);
    selection->Apply(performance);
}

void FindInBand(CToolHost& view, const std::vector<int>& types, MCEventList& found, MCEventList* among) {
    ECPerformance* performance = view.GetBaseEvent();
    if (!performance)
        return;
    // The performance's lock is held through the search and through the copy into `found`, which
    // happens before the guard releases it at the end of the function.
    std::lock_guard lock(performance->GetLock());
    ACFindInRect find;
    find.AddEvtTypes(types);
    // The band is the scroll view's current drag rectangle, read once when the search starts.
    find.SetRect(view.GetToolWindow().GetDragRect());
    if (among)
        find.Apply(*among, 0);
    else
        find.Apply(performance);
    found.AddTail(&find.GetEvents());
}

void CToolHighlight::Switch(CToolHost& view, ECBase* target, CDC* dc) {
    // UpdateWindow below can repaint and call back into Switch; `drawing` turns that nested call
    // into a no-op. A repeated Switch to the element already shown draws nothing.
    if (drawing || target == element)
        return;
    // The previous element is drawn back to its own state before the new one is drawn selected.
    LetGo(view, dc);
    view.HighlightEvent(target, dc, ACHighlight::SELECT_ON);
    // Painting now may call back into the tool's drawing.
    drawing = 1;
    if (MCScrollView& window = view.GetToolWindow(); window.GetSafeHwnd())
        window.UpdateWindow();
    drawing = 0;
    // The new element is held only after drawing, so `element` still names the old one while the
    // window repaints.
    Hold(target);
}

void CToolHighlight::LetGo(CToolHost& view, CDC* dc) {
    ECBase* shown = element;
    if (!shown)
        return;
    // Hold(nullptr) below drops this struct's reference. If that were the last one, the element
    // could be freed before it is looked up and drawn. The extra reference is balanced by the
    // Unref at the end.
    shown->Ref();   // ours until drawn
    Hold(nullptr);
    auto* document = DYNAMIC_DOWNCAST(MCOpusDoc, view.GetToolWindow().GetDocument());
    // An element the user selected stays drawn selected; one an edit took
    // out of the piece is no longer drawn at all.
    const bool selected = document && document->GetSelection(0).GetEvents(0).Find(shown);
    // An element with no parents has been taken out of the piece, so nothing is drawn for it.
    if (!selected && !shown->GetParents()->IsEmpty())
        view.HighlightEvent(shown, dc, ACHighlight::SELECT_OFF);
    shown->Unref(1);
}

void CToolHighlight::LetGoOnView(CToolHost& view) {
    if (!element)
        return;
    MCScrollView& window = view.GetToolWindow();
    if (!window.GetSafeHwnd()) {
        // Without a window, LetGo gets a null context.
        LetGo(view, nullptr);
        return;
    }
    CClientDC dc(&window);
    window.OnPrepareDC(&dc);
    LetGo(view, &dc);
}

// The new target is referenced before the old one is released. Because of that order,
// Hold(element) with the element already held never drops it to zero on the way.
void CToolHighlight::Hold(ECBase* target) {
    if (target)
        target->Ref();
    ECBase* old = element;
    element = target;
    if (old)
        old->Unref(1);
}
