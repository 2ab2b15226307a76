// The notation view's drawing: page backgrounds, positioning what is in view
// (positions are worked out lazily: the engine and the pagination only mark
// elements position-dirty), the elements through the view's drawing walk,
// and the copy back from the off-screen bitmap that tools erase with.
#include "notation/view/cantrel.h"

#include "model/conductor.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/measure.h"
#include "model/performance.h"
#include "model/staff.h"
#include "notation/autonote/notateinfo.h"
#include "notation/display/base.h"
#include "notation/display/drawaction.h"
#include "notation/display/dynamic.h"
#include "notation/display/findactions.h"
#include "notation/display/pedal.h"
#include "notation/display/shownplace.h"
#include "notation/layout/pagelayout.h"
#include "notation/layout/scorepages.h"
#include "notation/tools/musiccursor.h"
#include "notation/tools/playcursor.h"
#include "notation/view/layoutactions.h"
#include "platform/ui/paint.h"
#include "platform/ui/syscolor.h"

namespace {

// A printed page is white whatever the screen's colours.
constexpr COLORREF kPaperWhite = 0xFFFFFF;

CRect Normalized(CRect rect) {
    rect.NormalizeRect();
    return rect;
}

// Where a track's notes recorded in real time begin: from the first measure
// a note was recorded into, the record track's measures wait for the layout
// after the recording. The end of time for a track that records nothing, and
// for every track when the piece is not recording in real time.
MCTime RecordedFrom(CNotateInfo& info, int track) {
    MCTime from = MCTime::TimeMax();
    if (!info.IsRealTimeRecording())
        return from;
    for (const CNotateInfo::StaffInfo& entry : info.GetRecordTracks())
        if (entry.track == track && entry.measureStart < from)
            from = entry.measureStart;
    return from;
}

// Positions `display` when it is shown and position-dirty; the mark goes
// when positioning succeeds.
void PositionIfDirty(DCctBase* display, ECConductor* conductor, ECStaff* staff) {
    if (!display || display->IsHidden() || !display->PositionDirty())
        return;
    if (display->Position(conductor, staff, nullptr, nullptr))
        display->SetPositionDirty(0);
}

// Calls `visit` with each element of `elements` (a staff's children, in
// time order) from `start` to `end` (both included), the walk beginning at
// the window's first measure `firstMeasure` and ending past the window.
// Where the walk began (null for no list).
template <class Visit>
POSITION VisitWindow(MCEventList* elements, ECBase* firstMeasure, const MCTime& start, const MCTime& end,
                     Visit visit) {
    const POSITION from = elements ? FirstPlaceFrom(*elements, firstMeasure, start) : nullptr;
    for (POSITION pos = from; pos;) {
        ECBase* element = elements->GetNext(pos);
        if (!element->GetTime())
            continue;
        const TimePlace place = PlaceInTimeWindow(element, start, end);
        if (place == TimePlace::After)
            break;
        if (place == TimePlace::Within)
            visit(element);
    }
    return from;
}

// Positions the position-dirty elements of `staff` from `start` to `end`
// (both included), the walk beginning at `firstMeasure`, and the ties and
// slurs that run into the window (`reach`: a print job's index, may be null).
void PositionStaffElements(ECConductor* conductor, ECStaff* staff, ECBase* firstMeasure, const MCTime& start,
                           const MCTime& end, CReachIndex* reach) {
    if (!staff)
        return;
    MCEventList* elements = staff->GetChildren();
    const POSITION from = VisitWindow(elements, firstMeasure, start, end, [&](ECBase* element) {
        PositionIfDirty(NotationDisplayOf(element), conductor, staff);
    });
    // Ties and slurs begun before the window that reach into it have
    // pieces here too (a tie's continuation at the top of a page).
    std::vector<ECBase*> reaching;
    if (from)
        RunningIntoWindow(*elements, from, start, reach, reaching);
    for (ECBase* element : reaching)
        PositionIfDirty(NotationDisplayOf(element), conductor, staff);
}

// The latest time whose bar the marks of `staff` still to be placed from
// `start` to `end` (the walk beginning at `firstMeasure`) read the ink of:
// a hairpin or a pedal mark begun there may run on into later systems, on
// the next page, and stands clear of the notes and their marks there.
// `end` when none reads past it.
MCTime InkReadUpTo(ECConductor* conductor, ECStaff* staff, ECBase* firstMeasure, const MCTime& start,
                   const MCTime& end) {
    MCTime reach = end;
    if (!staff)
        return reach;
    const int track = conductor->GetTrackNumber(TRACK_STAFF, staff);
    VisitWindow(staff->GetChildren(), firstMeasure, start, end, [&](ECBase* element) {
        DCctBase* display = NotationDisplayOf(element);
        if (!display || display->IsHidden() || !display->PositionDirty())
            return;
        MCTime from, to;
        const int type = element->GetClassType();
        if (auto* dynamic = type == ET_DYNAMIC ? dynamic_cast<DCctDynamic*>(display) : nullptr;
            dynamic && dynamic->IsRange())
            ShownReachOn(conductor, track, element, &from, &to);
        else if (auto* pedal = type == ET_PEDAL ? dynamic_cast<DCctPedal*>(display) : nullptr;
                 !pedal || !pedal->GetInkTimes(&from, &to))
            return;
        if (reach < to)
            reach = to;
    });
    return reach;
}

}  // namespace

void CCantrel::OnDraw(CDC* pDC) {
    LetGoOfAReplacedTree();
    if (!GetDocument() || !m_pBaseEvent)
        return;
    // A printed page is drawn whole: the view rectangle is the screen's
    // extent, which a layout made for the printer's sheet may outgrow.
    CRect area = Normalized(m_drawRect);
    if (!pDC->IsPrinting() && !area.IntersectRect(area, Normalized(m_viewRect)))
        return;
    VPtoLP(&area);
    area.NormalizeRect();
    if (!pDC->IsPrinting() && m_nViewMode != VIEWMODE_PAGE)
        return;   // FIXME: the track view's strip of music is not drawn yet (its margin paints itself)

    const MCPageLayout& layout = m_pagenate.GetPageLayout();
    const MCScorePages& pages = m_pagenate.GetPages();
    const COLORREF background = pDC->IsPrinting() ? kPaperWhite : GetSysColor(COLOR_WINDOW);
    int firstShown = 0;
    int lastShown = 0;
    for (int page = 1;; ++page) {
        CRect rect = layout.GetPageRect(page, layout.GetPageRect());
        VPtoLP(&rect);
        rect.NormalizeRect();
        if (rect.bottom < area.top)
            break;   // wholly below the area, and so is every later page
        CRect meet;
        if (meet.IntersectRect(rect, area)) {
            pDC->FillSolidRect(&meet, background);
            firstShown = firstShown ? firstShown : page;
            lastShown = page;
        }
    }

    const CNotateInfo& info = m_autoNote.GetNotateInfo();
    if (info.IsPagenating() || info.IsAutoNotating())
        return;
    PositionVisibleEvents(pDC);

    const CPoint origin(-m_scrollPos.x, -m_scrollPos.y);
    ACFindVisible visible;
    visible.SetRect(&area);
    visible.SetOffset(origin.x, origin.y);
    visible.SetReachIndex(m_pPrintReach.get());
    // Only the pages in the area are searched (while their times are known).
    if (firstShown && firstShown <= pages.GetPageCount() &&
        pages.GetPageStartTime(firstShown) != MCTime::TimeMax())
        visible.SetTimeWindow(pages.GetPageStartTime(firstShown), pages.GetPageEndTime(lastShown));
    visible.Apply(m_pBaseEvent);
    if (IsSingleSelect())
        MoveSelectedFrameLast(visible.GetEvents());

    ACDraw draw;
    draw.SetDC(pDC);
    draw.SetConductor(m_pBaseEvent->GetConductor());
    draw.SetOrigin(origin.x, origin.y);
    draw.SetClipRect(&area);
    draw.Apply(visible.GetEvents(), 1);

    // Each staff once more over its contents.
    if (ECBase* conductor = m_pBaseEvent->GetConductorEvent()) {
        ACFindEvents staves;
        staves.AddEvtType(ET_STAFF);
        staves.SetDepth(1);
        staves.Apply(conductor);
        draw.SetDepth(0);
        draw.SetOrigin(origin.x, origin.y);
        draw.Apply(staves.GetEvents(), 1);
    }
}

void CCantrel::MoveSelectedFrameLast(MCEventList& events) {
    // Frames lead the list (they are the performance's direct children);
    // the first selected one among them goes to the end, drawn on top.
    for (POSITION pos = events.GetHeadPosition(); pos;) {
        ECBase* event = events.GetNext(pos);
        if (event->GetClassType() != ET_FRAME)
            return;
        auto* display = dynamic_cast<DCctBase*>(event->GetData(DK_NOTATION, 0));
        if (display && display->IsSelected()) {
            events.AddEvent(event, UNSORTED);   // at the end, before the first node goes
            events.RemoveEvent(event);
            return;
        }
    }
}

void CCantrel::PositionVisibleEvents(CDC* pDC) {
    if (!m_pBaseEvent || !m_pBaseEvent->GetConductor())
        return;
    CRect client;
    GetClientRect(&client);
    pDC->DPtoLP(&client);
    client.NormalizeRect();
    client.OffsetRect(m_scrollPos);

    const MCPageLayout& layout = m_pagenate.GetPageLayout();
    const MCScorePages& pages = m_pagenate.GetPages();
    const int first = m_pagenate.GetPageAtPoint(CPoint(client.left, client.bottom));
    int last = m_pagenate.GetPageAtPoint(CPoint(client.left, client.top));
    // Below the last page there is no page at the point: the area's lower
    // edge lies past the end of the score, whose last page is then in view.
    const CRect lastPage = Normalized(layout.GetPageRect(pages.GetPageCount(), layout.GetPageRect()));
    if (client.top < lastPage.top)
        last = pages.GetPageCount();
    last = std::max(last, first);
    PositionEventsBetween(pages.GetPageStartTime(first), pages.GetPageEndTime(last));

    MCEventList* children = m_pBaseEvent->GetChildren();
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        ECBase* child = children->GetNext(pos);
        if (!child || child->GetClassType() != ET_FRAME)
            continue;
        DCctBase* display = NotationDisplayOf(child);
        if (!display)
            continue;
        if (display->PositionDirty() && display->Position(nullptr, nullptr, nullptr, nullptr))
            display->SetPositionDirty(0);
        if (display->FrameDirty()) {
            display->SetSize(pDC);
            display->SetFrameDirty(0);
        }
    }
}

void CCantrel::PositionEventsBetween(const MCTime& start, const MCTime& end) {
    ECConductor* conductor = m_pBaseEvent ? m_pBaseEvent->GetConductor() : nullptr;
    if (!conductor)
        return;
    const int tracks = conductor->GetMaxTrackNumber(TRACK_STAFF);
    // The measures are placed as far as the marks placed here read: a mark
    // reading bars past the window (on the next page) would clear their
    // notes and marks where an earlier layout left them, or where a print
    // job placed them on the printer, not where they are drawn. With them
    // the bar after the last, which a hairpin reads beside its end.
    MCTime readTo = end;
    for (int track = 1; end != MCTime::TimeMax() && track <= tracks; ++track) {
        const MCTime read = InkReadUpTo(conductor, dynamic_cast<ECStaff*>(conductor->GetTrack(TRACK_STAFF, track, 0)),
                                        conductor->GetMeasure(track, start, 0, 1), start, end);
        if (readTo < read)
            readTo = read;
    }
    ECBase* firstColumn = nullptr;
    for (int track = 0; track <= tracks; ++track) {
        MCEventList measures;
        if (end < readTo)
            conductor->GetMeasures(track, conductor->GetMeasureNumberAtTime(start),
                                   conductor->GetMeasureNumberAtTime(readTo) + 1, measures);
        else
            conductor->GetMeasures(track, start, end, measures);
        // While recording, only the stretch being recorded waits: what a
        // tool places meanwhile and the measures a meter rebars are placed
        // as when stopped (only what is position-dirty is), so the page and
        // the tools' hit tests never keep the places of an earlier layout.
        const MCTime recorded = RecordedFrom(m_autoNote.GetNotateInfo(), track);
        MCEventList placed;
        for (POSITION pos = measures.GetHeadPosition(); pos;) {
            ECBase* measure = measures.GetNext(pos);
            if (const MCTime* time = measure->GetTime(); !time || *time < recorded)
                placed.AddEvent(measure, UNSORTED);
        }
        ACPosition position;
        position.SetConductor(conductor);
        position.Apply(placed, 1);
        position.PositionDeferred();
        ECBase* first = measures.IsEmpty() ? nullptr : measures.GetHead();
        if (track == 0)
            firstColumn = first;
        else
            PositionStaffElements(conductor, dynamic_cast<ECStaff*>(conductor->GetTrack(TRACK_STAFF, track, 0)), first,
                                  start, end, m_pPrintReach.get());
    }
    // The conductor staff holds the marks over the system (tempos, flow
    // controls, words): they are placed as a staff's elements are, after the
    // measures they stand against and the notes they keep clear of.
    PositionStaffElements(conductor, dynamic_cast<ECStaff*>(conductor->GetTrack(TRACK_CONDUCTOR, 0, 0)), firstColumn,
                          start, end, m_pPrintReach.get());
}

void CCantrel::OnPostPaint(CDC* pDC) {
    MCScrollView::OnPostPaint(pDC);
    if (m_pCursor)
        m_pCursor->Draw(pDC);
    // The paint copied the score over the play line: it is drawn again.
    if (m_pPlayCursor)
        m_pPlayCursor->Draw(pDC);
}

void CCantrel::PerformScroll(CDC* pDC) { MCScrollView::PerformScroll(pDC); }

void CCantrel::Refresh(CDC* pDC, CPoint& from, CPoint& to) {
    CBitmap* bitmap = GetOffscreenBitmap();
    if (!bitmap)
        return;
    CDC memory;
    memory.CreateCompatibleDC(pDC);
    memory.SetMapMode(pDC->GetMapMode());
    memory.SetWindowExt(pDC->GetWindowExt());
    memory.SetViewportExt(pDC->GetViewportExt());
    memory.SetBkMode(pDC->GetBkMode());
    CBitmap* previous = memory.SelectObject(bitmap);
    CSize size(to.x - from.x, to.y - from.y);
    if (size.cx == 0) {
        CSize pixel(1, 0);
        pDC->DPtoLP(&pixel);
        size.cx = pixel.cx;
    }
    pDC->BitBlt(from.x, from.y, size.cx, size.cy, &memory, from.x, from.y, SRCCOPY);
    memory.SelectObject(previous);
    memory.DeleteDC();
}
