// The select and erase tools (see selectcursor.h).
#include "notation/tools/selectcursor.h"

#include "interface/document/opusdoc.h"
#include "interface/document/scrollview.h"
#include "model/appstates.h"
#include "model/conductorstaff.h"
#include "model/eventtypes.h"
#include "model/lists.h"
#include "model/measure.h"
#include "model/performance.h"
#include "model/states.h"
#include "notation/display/conductormeasure.h"
#include "notation/display/findactions.h"
#include "notation/tools/toolcursors.h"
#include "notation/tools/toolhost.h"
#include "notation/tools/toolselection.h"
#include "platform/gdi/gdiobj.h"
#include "platform/ui/caret.h"
#include "platform/ui/messages.h"
#include "platform/ui/paint.h"

#include <algorithm>
#include <mutex>

namespace {

// A click hits with a box this small, and takes one element (with its tie chain).
constexpr int kClickHitSize = 2;

// The caret follows the conductor measure's own divisions, not a borrowed pulse.
constexpr WORD kDisplayPulse = DCctConductorMeasure::NO_BORROWED_PULSE;

// What a select band gathers; an erase band takes notes only.
const std::vector<int> kSelectBandTypes = {ET_NOTE, ET_TUPLET, ET_ACCENT, ET_TRILL, ET_ORNAMENT, ET_MORDENT};
// An erase band gathers notes only, so dragging it never takes marks or tuplets.
const std::vector<int> kEraseBandTypes = {ET_NOTE};

int IsControl(UINT flags) {
    return (flags & MK_CONTROL) != 0;
}

}  // namespace

// ---- the caret ------------------------------------------------------------------------------

void CToolCaret::Reset() {
    // Both the wanted and the drawn ends are zeroed, so the next draw starts from no caret.
    top = bottom = drawnTop = drawnBottom = CPoint(0, 0);
}

// Where the measure has no conductor display the caret keeps its old place.
void CToolCaret::Position(ECConductorMeasure* measure, const CPoint& point, int snap) {
    auto* display = measure ? dynamic_cast<DCctConductorMeasure*>(measure->GetData(DK_NOTATION, 0)) : nullptr;
    if (display)
        display->CalcCursorPosition(point, &top, &bottom, snap, kDisplayPulse);
}

// PATINVERT inverts the pixels, so drawing the caret a second time takes it off again; this is how
// Draw makes it blink.
void CToolCaret::Invert(CToolHost& view, CDC* dc) const {
    MCScrollView& window = view.GetToolWindow();
    CPoint ends[2] = {drawnTop, drawnBottom};
    // The ends are turned into device pixels before MM_TEXT is set, while the view's mapping still
    // holds.
    window.VPtoDP(dc, ends, 2);
    const int saved = dc->SaveDC();
    // In client pixels: the bar is one device pixel wide at every zoom.
    dc->SetMapMode(MM_TEXT);
    dc->SetWindowOrg(0, 0);
    dc->SetViewportOrg(0, 0);
    CRgn clip;
    clip.CreateRectRgnIndirect(&window.GetViewArea());
    dc->SelectClipRgn(&clip, RGN_COPY);
    dc->SelectObject(CDC::GetHalftoneBrush());
    const int y = std::min(ends[0].y, ends[1].y);
    // Taking the smaller y and the absolute height draws the same bar whichever end is higher.
    dc->PatBlt(ends[0].x, y, 1, std::abs(ends[1].y - ends[0].y), PATINVERT);
    // RestoreDC puts back the mapping mode, the origins, the clip region and the brush changed
    // above.
    dc->RestoreDC(saved);
}

void CToolCaret::Erase(CToolHost& view) const {
    MCScrollView& window = view.GetToolWindow();
    CPoint ends[2] = {drawnTop, drawnBottom};
    window.VPtoLP(ends, 2);
    CClientDC dc(&window);
    window.OnPrepareDC(&dc);
    // Rather than inverting again, the span between the drawn ends is repainted from the score,
    // which removes the caret whatever state the blink left it in.
    view.Refresh(&dc, ends[0], ends[1]);
}

// Adds to `hits` the single element nearest the click within a 2-by-2 box, searched among the
// visible events; measures and staves are dropped from `types`; nothing is added without a
// performance.
void FindClicked(CToolHost& view, const std::vector<int>& types, const CPoint& viewPoint, MCEventList& hits) {
    ECPerformance* performance = view.GetBaseEvent();
    if (!performance)
        return;
    MCEventList visible;
    view.GetVisibleEvents(visible, nullptr);
    std::vector<int> wanted;
    std::copy_if(types.begin(), types.end(), std::back_inserter(wanted),
                 [](int type) { return type != ET_MEASURE && type != ET_STAFF; });
    // The performance's lock is held for the whole search.
    std::lock_guard lock(performance->GetLock());
    ACFindInRect find;
    find.AddEvtTypes(wanted);
    find.SetHitSize(kClickHitSize, kClickHitSize);
    find.SetMaxEventCount(1);
    find.SetPoint(viewPoint.x, viewPoint.y);
    find.Apply(visible, 0);
    hits.AddTail(&find.GetEvents());
}

// ---- the select tool ------------------------------------------------------------------------

const std::vector<int>& CSelectCursor::SelectTypes() {
    // Also handed to the base as the tool's parent types, which is why measure and staff are
    // listed although FindClicked drops them; built once on first call.
    static const std::vector<int> types = {
        ET_ACCENT, ET_ACCIDENTAL, ET_ARPEGGIO, ET_BRAC,   ET_CHORDSYMBOL, ET_CLEF,   ET_DYNAMIC, ET_FLOWCONTROL,
        ET_FRAME,  ET_GRACENOTE,  ET_KEY,      ET_LYRIC,  ET_METER,       ET_MIRROR, ET_MORDENT, ET_NOTE,
        ET_ORNAMENT, ET_PEDAL,    ET_REPEAT,   ET_REST,   ET_SLUR,        ET_TEMPO,  ET_TEXT,    ET_TIE,
        ET_TRANSPOSE, ET_TREMOLO, ET_TRILL,    ET_TUPLET, ET_TURN,        ET_BARLINE, ET_MEASURE, ET_STAFF,
    };
    return types;
}

void CCaretCursor::Reset() {
    CMusicCursor::Reset();
    m_caret.Reset();
}

void CCaretCursor::Draw(CDC* dc) {
    // Each call inverts the caret, so a second call removes it.
    if (m_bVisible && dc)
        m_caret.Invert(*m_pHost, dc);
}

void CCaretCursor::UpdatePosition(CDC* /*dc*/, CPoint& point) {
    // The caret is placed on the conductor measure under the point, snapped when `m_bSnap` is set.
    m_caret.Position(GetConductorMeasure(point), point, m_bSnap);
}

void CCaretCursor::EraseCaret() {
    if (m_pView->GetSafeHwnd())
        m_caret.Erase(*m_pHost);
}

// The given parent types are ignored in favour of the tool's own; the tool starts hidden with no
// caret.
CSelectCursor::CSelectCursor(CToolHost* view, const std::vector<int>* /*parentTypes*/)
    : CCaretCursor(view, &SelectTypes()) {
    m_bSnap = 1;
    m_bVisible = 0;
    m_caret.Reset();
}

CSelectCursor::~CSelectCursor() {
    // Stops the blink timer so the view gets no more ticks for this tool.
    KillBlink();
}

int CSelectCursor::CanInsert(int /*eventType*/) {
    return 0;
}

void CSelectCursor::KillBlink() {
    if (m_nTimer != 0 && m_pView->GetSafeHwnd())
        m_pView->KillTimer(m_nTimer);
    // Cleared even without a window, so the next Show starts a new timer.
    m_nTimer = 0;
}

void CSelectCursor::Show() {
    if (m_bVisible)
        return;
    m_bVisible = 1;
    // Visible is set even without a window, so Hide still works; the timer is started only once
    // and ticks at the system's caret blink rate.
    if (!m_pView->GetSafeHwnd())
        return;
    DrawOnView();
    if (m_nTimer == 0)
        m_nTimer = m_pView->SetTimer(CToolHost::ID_TIMER_BLINK, GetCaretBlinkTime());
}

void CSelectCursor::Hide() {
    if (!m_bVisible)
        return;
    m_bVisible = 0;
    // The timer stops first so no tick redraws the caret after it is erased.
    KillBlink();
    EraseCaret();
}

void CSelectCursor::Update(CPoint& point, int show) {
    CMusicCursor::Update(point, show);
    m_position = ToView(point);
    // Hovering moves only the caret and the status text.
    const MCTime time = m_time;
    ECBase* parent = m_pParent;
    UpdateTime(nullptr, m_position);
    UpdateParents(nullptr, m_position);
    UpdatePosition(nullptr, m_position);
    std::string text = FormatTime(m_time);
    NotifyStatus(text);
    m_time = time;
    m_pParent = parent;
}

void CSelectCursor::OnMouseDragBegin(UINT flags, CPoint& point) {
    Hide();
    MCEventList hits;
    FindClicked(*m_pHost, SelectTypes(), ToView(point), hits);
    m_pHost->FilterSelection(hits);
    const int control = IsControl(flags);
    // No hit: without Ctrl the selection is cleared, and the view's band drag starts.
    if (hits.IsEmpty()) {
        if (!control) {
            ApplySelection(m_pPerformance, STATE_SELECTION_CLEAR, nullptr, 1);
            m_pView->SetFocus();
        }
        m_pView->MCScrollView::OnMouseDragBegin(flags, point);
        return;
    }
    MCOpusDoc* document = GetOpusDocument();
    int anySelected = 0;
    if (document) {
        MCEventList& selected = document->GetSelection(0).GetEvents(0);
        for (POSITION pos = hits.GetHeadPosition(); pos && !anySelected;)
            anySelected = selected.Find(hits.GetNext(pos)) != nullptr;
    }
    // Ctrl-click on a selected element removes the hit from the selection and starts no drag.
    if (anySelected && control) {
        ApplySelection(m_pPerformance, STATE_SELECTION_REMOVE, &hits, 0);
        m_pView->SetFocus();
        return;
    }
    // An unselected hit replaces the selection, or joins it with Ctrl; a hit already selected
    // without Ctrl keeps the selection as it is; either way the drag starts from the hit.
    if (!anySelected) {
        ApplySelection(m_pPerformance, control ? STATE_SELECTION_ADD : STATE_SELECTION_REPLACE, &hits, 0);
        m_pView->SetFocus();
    }
    m_pHost->DoDrag(point, hits.GetHead());
}

void CSelectCursor::OnMouseDragContinue(UINT flags, CPoint& point) {
    m_pView->MCScrollView::OnMouseDragContinue(flags, point);
    // The band is searched on every move, so the selection grows and shrinks with the band; with
    // Ctrl it adds, without it replaces, and an empty band without Ctrl clears.
    Update(point, 1);
    MCEventList found;
    FindInBand(*m_pHost, kSelectBandTypes, found);
    m_pHost->FilterSelection(found);
    if (!found.IsEmpty()) {
        ApplySelection(m_pPerformance, IsControl(flags) ? STATE_SELECTION_ADD : STATE_SELECTION_REPLACE, &found, 1);
        m_pView->SetFocus();
    } else if (!IsControl(flags)) {
        ApplySelection(m_pPerformance, STATE_SELECTION_CLEAR, nullptr, 1);
        m_pView->SetFocus();
    }
}

void CSelectCursor::OnMouseDragEnd(UINT flags, CPoint& point) {
    m_pView->MCScrollView::OnMouseDragEnd(flags, point);
    // A new pointer position: what the last move found may lie elsewhere.
    CMusicCursor::Update(point, 0);
    m_position = ToView(point);
    // Unlike a hover, the new time and parent are kept, so the caret marks where the next action
    // applies.
    UpdateTime(nullptr, m_position);
    UpdateParents(nullptr, m_position);
    UpdatePosition(nullptr, m_position);
    ApplySelection(m_pPerformance, STATE_SELECTION_ADD, nullptr, 0);
    m_pView->SetFocus();
    MCOpusDoc* document = GetOpusDocument();
    // With a selection the caret is removed so only the selection shows; otherwise it is put under
    // the pointer in the measure there, or zeroed where no measure lies.
    if (document && !document->GetSelection(0).IsEmpty()) {
        m_caret.Reset();
    } else {
        if (ECMeasure* measure = GetMeasure(m_position))
            m_pParent = measure;
        else
            m_caret.top = m_caret.bottom = CPoint(0, 0);
        // The drawn ends are set to the wanted ones so Show draws the caret in its new place.
        m_caret.drawnTop = m_caret.top;
        m_caret.drawnBottom = m_caret.bottom;
    }
    Show();
}

// ---- the erase tool -------------------------------------------------------------------------

const std::vector<int>& CEraseCursor::EraseTypes() {
    // The select types without grace notes; built once on first call.
    static const std::vector<int> types = [] {
        std::vector<int> all = CSelectCursor::SelectTypes();
        all.erase(std::remove(all.begin(), all.end(), static_cast<int>(ET_GRACENOTE)), all.end());
        return all;
    }();
    return types;
}

CEraseCursor::CEraseCursor(CToolHost* view, const std::vector<int>* /*parentTypes*/)
    : CCaretCursor(view, &EraseTypes()) {
    // Snap on and hidden like the select tool, but with the erase pointer shape.
    m_bSnap = 1;
    m_bVisible = 0;
    m_hCursor = LoadResourceCursor(IDC_ERASE_TOOL);
    m_caret.Reset();
}

int CEraseCursor::CanInsert(int /*eventType*/) {
    return 0;
}

void CEraseCursor::Show() {
    if (m_bVisible)
        return;
    m_bVisible = 1;
    // The erase caret is drawn steady: no blink timer is started.
    DrawOnView();
}

void CEraseCursor::Hide() {
    if (!m_bVisible)
        return;
    m_bVisible = 0;
    EraseCaret();
}

void CEraseCursor::Update(CPoint& point, int show) {
    // Unlike the select tool, the new time and parent are kept after a hover.
    CMusicCursor::Update(point, show);
    m_position = ToView(point);
    UpdateTime(nullptr, m_position);
    UpdateParents(nullptr, m_position);
    UpdatePosition(nullptr, m_position);
    std::string text = FormatTime(m_time);
    NotifyStatus(text);
}

void CEraseCursor::OnMouseDragBegin(UINT flags, CPoint& point) {
    Hide();
    MCEventList hits;
    FindClicked(*m_pHost, EraseTypes(), ToView(point), hits);
    // No hit: the selection is cleared and the band drag starts; a hit becomes the whole selection
    // and is deleted at once through the host's delete command.
    if (hits.IsEmpty()) {
        ApplySelection(m_pPerformance, STATE_SELECTION_CLEAR, nullptr, 1);
        m_pView->MCScrollView::OnMouseDragBegin(flags, point);
        return;
    }
    if (m_pPerformance) {
        auto* selection = new SCSelection(STATE_SELECTION_REPLACE);
        selection->AddToSelection(&hits);
        selection->Apply(m_pPerformance);
    }
    m_pHost->OnEditDelete();
}

void CEraseCursor::OnMouseDragContinue(UINT flags, CPoint& point) {
    m_pView->MCScrollView::OnMouseDragContinue(flags, point);
    Update(point, 1);
    MCEventList found;
    // The band gathers notes only and, unlike the select tool, no FilterSelection is applied.
    FindInBand(*m_pHost, kEraseBandTypes, found);
    if (!found.IsEmpty())
        ApplySelection(m_pPerformance, IsControl(flags) ? STATE_SELECTION_ADD : STATE_SELECTION_REPLACE, &found, 1);
    else if (!IsControl(flags))
        ApplySelection(m_pPerformance, STATE_SELECTION_CLEAR, nullptr, 1);
}

void CEraseCursor::OnMouseDragEnd(UINT flags, CPoint& point) {
    m_pView->MCScrollView::OnMouseDragEnd(flags, point);
    CMusicCursor::Update(point, 0);
    m_position = ToView(point);
    UpdateTime(nullptr, m_position);
    UpdateParents(nullptr, m_position);
    UpdatePosition(nullptr, m_position);
    ApplySelection(m_pPerformance, STATE_SELECTION_ADD, nullptr, 0);
    // What the band selected is deleted; then the tool hides, resets and shows again, starting
    // afresh with an empty caret.
    m_pHost->OnEditDelete();
    Hide();
    Reset();
    Show();
}
