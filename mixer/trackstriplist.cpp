#include "mixer/trackstrip.h"

#include "interface/document/opusdoc.h"
#include "platform/ui/edge.h"
#include "mixer/mixerwnd.h"
#include "model/appstates.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "platform/ui/metrics.h"
#include "platform/ui/paint.h"
#include "platform/ui/syscolor.h"
#include "sequencer/enginestates.h"

#include <algorithm>
#include <cmath>

namespace {

// The scroll bar's range; its page and position are the visible part and the
// scroll position as fractions of the extent.
constexpr int kBarRange = 32767;
constexpr int kMaxBarPage = 0x8000;
constexpr UINT kBarId = 1;
// The first strip's id; strip i has id kFirstStripId + i.
constexpr UINT kFirstStripId = 100;
constexpr int kPageStrips = 5;

}  // namespace

IMPLEMENT_DYNCREATE(CTrackStripList, CWnd)

BEGIN_MESSAGE_MAP(CTrackStripList, CWnd)
    ON_MESSAGE(WM_HSCROLL, &CTrackStripList::OnHScrollMessage)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CTrackStripList::CTrackStripList() = default;

CTrackStripList::~CTrackStripList() = default;

BOOL CTrackStripList::CreateList(CWnd* parent, const CRect& rect, UINT id) {
    if (!Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id))
        return FALSE;
    if (!m_bar.Create(SBS_HORZ | WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kBarId))
        return FALSE;
    LayoutBar();
    return TRUE;
}

void CTrackStripList::SetStripSize(CSize size) {
    m_sizeStrip = size;
}

CMixerWnd* CTrackStripList::GetMixer() const {
    return dynamic_cast<CMixerWnd*>(GetParent());
}

CSequence* CTrackStripList::GetSequence() const {
    CMixerWnd* mixer = GetMixer();
    return mixer ? mixer->GetSequence() : nullptr;
}

CMixerTrackView* CTrackStripList::GetStrip(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_strips[static_cast<size_t>(index)];
}

void CTrackStripList::SetCount(int count) {
    count = std::max(count, 0);
    while (GetCount() < count)
        if (!AddStrip())
            break;
    while (GetCount() > count)
        RemoveLastStrip();
}

bool CTrackStripList::AddStrip() {
    const int c = GetCount();
    auto* strip = new CMixerTrackView;   // deletes itself with its window
    const CRect place(CPoint(c * m_sizeStrip.cx - m_ptScroll.x, -m_ptScroll.y), m_sizeStrip);
    if (!strip->CreateStrip(this, place, kFirstStripId + static_cast<UINT>(c))) {
        // A view whose window was never made has nothing to delete it.
        if (!strip->GetSafeHwnd())
            delete strip;
        return false;
    }
    m_strips.push_back(strip);
    m_rectExtent = CRect(0, 0, (c + 1) * m_sizeStrip.cx, m_sizeStrip.cy);
    return true;
}

void CTrackStripList::RemoveLastStrip() {
    // Out of the list first, as in RemoveAll.
    CMixerTrackView* strip = m_strips.back();
    m_strips.pop_back();
    m_rectExtent = CRect(0, 0, GetCount() * m_sizeStrip.cx, m_sizeStrip.cy);
    strip->DestroyWindow();   // the strip goes with it
}

void CTrackStripList::RemoveAll() {
    // The strips leave the list before their windows go: a strip going away
    // moves the focus, which may activate another score window, and whatever
    // that asks of the list finds only strips that live.
    std::vector<CMixerTrackView*> strips;
    strips.swap(m_strips);
    m_ptScroll = CPoint(0, 0);
    m_rectExtent = CRect(0, 0, 0, 0);
    for (CMixerTrackView* strip : strips)
        strip->DestroyWindow();   // each strip goes with its window
}

void CTrackStripList::MarkSelection(MCOpusDoc* doc) {
    if (!doc)
        return;
    ACFindEvents staves(1);
    staves.AddEvtType(ET_STAFF);
    staves.SetDepth(0);   // the selected events themselves, not their contents
    staves.Apply(doc->GetSelection(0).GetEvents(1), 0);
    for (CMixerTrackView* strip : m_strips) {
        ECBase* staff = strip->GetStaff();
        strip->SetMarked(staff && staves.GetEvents().Find(staff) != nullptr);
    }
}

void CTrackStripList::OnTrackState(long code, SCTrack* state) {
    if (!state || state->GetTrackType() != TT_STAFF)
        return;
    CMixerTrackView* strip = GetStrip(state->GetTrack() - 1);
    switch (code) {
    case STATE_TRACK_MUTE:
        if (strip)
            strip->GetTrackState().SetMuted(state->GetValue());
        break;
    case STATE_TRACK_SOLO:
        if (strip)
            strip->GetTrackState().SetSoloed(state->GetValue());
        break;
    case STATE_TRACK_ACTIVE:
    case STATE_TRACK_RECORDING: {
        // Off first, then on: a track in both lists ends switched on.
        const bool active = code == STATE_TRACK_ACTIVE;
        for (const auto& [list, value] : {std::pair{&state->GetOffList(), 0}, std::pair{&state->GetOnList(), 1}})
            for (int track : *list)
                if (CMixerTrackView* listed = GetStrip(track - 1)) {
                    if (active)
                        listed->SetActive(value);
                    else
                        listed->SetRecordMode(value);
                }
        break;
    }
    case STATE_TRACK_VOLUME:
        if (strip)
            strip->SetVolume(state->GetValue());
        break;
    default:
        break;
    }
}

void CTrackStripList::ResetLevels() {
    for (CMixerTrackView* strip : m_strips)
        strip->ResetLevel();
}

int CTrackStripList::ClientWidth() const {
    CRect client;
    GetClientRect(&client);
    return client.Width();
}

void CTrackStripList::LayoutBar() {
    if (!m_bar.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    const int height = GetSystemMetrics(SM_CYHSCROLL);
    m_bar.MoveWindow(client.left, client.bottom - height, client.Width(), height);
}

void CTrackStripList::UpdateScrollBar() {
    const int extent = m_rectExtent.Width();
    if (!m_bar.GetSafeHwnd())
        return;
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = kBarRange;
    if (extent == 0) {
        // No strips: nothing to scroll, the bar disabled with its thumb home.
        info.nPage = kMaxBarPage;
        info.nPos = 0;
        m_bar.SetScrollInfo(&info, TRUE);
        return;
    }
    const int client = ClientWidth();
    if (extent < client && m_ptScroll.x > 0)
        ScrollTo(0);
    const double page = std::round(static_cast<double>(client) / extent * kBarRange);
    info.nPage = static_cast<UINT>(std::min(page, static_cast<double>(kMaxBarPage)));
    info.nPos = static_cast<int>(std::round(static_cast<double>(m_ptScroll.x) / extent * kBarRange));
    m_bar.SetScrollInfo(&info, TRUE);
}

void CTrackStripList::ScrollTo(int x) {
    const int target = std::max(std::min(x, m_rectExtent.right - ClientWidth()), 0);
    const int dx = m_ptScroll.x - target;
    if (dx == 0)
        return;
    m_ptScroll.x = target;
    for (CMixerTrackView* strip : m_strips) {
        CRect place;
        strip->GetWindowRect(&place);
        POINT corner{place.left, place.top};
        ScreenToClient(&corner);
        strip->MoveWindow(corner.x + dx, corner.y, place.Width(), place.Height(), TRUE);
    }
    Invalidate(TRUE);
    UpdateWindow();
}

LRESULT CTrackStripList::OnHScrollMessage(WPARAM wParam, LPARAM) {
    const UINT code = LOWORD(wParam);
    const int line = m_sizeStrip.cx;
    int x = m_ptScroll.x;
    switch (code) {
    case SB_LINELEFT: x -= line; break;
    case SB_LINERIGHT: x += line; break;
    case SB_PAGELEFT: x -= kPageStrips * line; break;
    case SB_PAGERIGHT: x += kPageStrips * line; break;
    case SB_LEFT: x = 0; break;
    case SB_RIGHT: x = m_rectExtent.Width(); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        int low = 0, high = 0;
        m_bar.GetScrollRange(&low, &high);
        if (high == low)
            return 0;
        const int thumb = static_cast<int>(HIWORD(wParam));
        x = static_cast<int>(std::round(static_cast<double>(thumb - low) / (high - low) * m_rectExtent.Width()));
        break;
    }
    default:   // the end of a scroll moves nothing
        return 0;
    }
    ScrollTo(x);
    UpdateScrollBar();
    return 0;
}

BOOL CTrackStripList::OnEraseBkgnd(CDC* pDC) {
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, GetSysColor(COLOR_BTNSHADOW));
    // The platform's windows have no client edge of their own: it is drawn here.
    DrawSunkenEdge(*pDC, client);
    return TRUE;
}

void CTrackStripList::OnPaint() {
    CPaintDC dc(this);   // the background is all there is
}

void CTrackStripList::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    LayoutBar();
}
