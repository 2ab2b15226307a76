/*
 * Builds and drives the mute, solo and play/record buttons inside a strip's placeholder control.
 * InitWindow creates the buttons once, reached either through SubclassTrackState when a dialog
 * placeholder is taken over or through OnCreate when the group is made as its own window. Clicks
 * go to the parent strip through SendToStrip, while the Set methods apply states arriving from
 * outside and touch a button only when its state differs. The mode button's lit state is derived
 * in LightModeButton from m_bRecordMode and m_bActive, which InitWindow, SetActive, SetRecordMode
 * and OnMode all call.
 */
#include "mixer/trackstate.h"

#include "interface/controls/dlgitem.h"
#include "interface/document/pagebases.h"
#include "interface/document/resourcemodule.h"
#include "mixer/masterview.h"
#include "platform/ui/edge.h"
#include "mixer/trackstrip.h"
#include "platform/core/resources.h"
#include "platform/ui/paint.h"
#include "platform/ui/tooltip.h"
#include "sequencer/enginestates.h"

namespace {

STRING_TABLE({IDC_TRACK_MUTE, "Mute this track\nMute"},
             {IDC_TRACK_SOLO, "Solo this track\nSolo"},
             {IDC_TRACK_MODE, "Toggle play/record mode\nToggle play/record"});

// Where the buttons sit in the group, and how each acts.
struct ButtonPlace {
    int id;
    const char* faces;
    CRect rect;
    MCStateButton::Style style;
};
constexpr COLORREF kTransparent = 0xFF0000;
const ButtonPlace kMute = {IDC_TRACK_MUTE, "MUTE", {3, 1, 14, 11}, MCStateButton::STYLE_TOGGLE};
const ButtonPlace kSolo = {IDC_TRACK_SOLO, "SOLO", {18, 1, 25, 11}, MCStateButton::STYLE_TOGGLE};
// The mode button starts with the play faces because m_bRecordMode starts at 0; SetRecordMode
// swaps them to the record faces later.
const ButtonPlace kMode = {IDC_TRACK_MODE, "PLAY", {33, 1, 44, 11}, MCStateButton::STYLE_MULTI};

// Returns false only when the window cannot be created; the faces name serves both as window text
// and as the bitmap name.
bool MakeButton(MCButton& button, const ButtonPlace& place, CWnd* parent) {
    if (!button.Create(place.faces, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, place.rect, parent, place.id))
        return false;
    button.SetTransparentColor(kTransparent);
    button.LoadBitmaps(place.faces);
    // The faces may be any size: the button keeps its place.
    button.MoveWindow(place.rect, FALSE);
    button.SetButtonStyle(place.style);
    button.SetButtonMode(0);
    return true;
}

}  // namespace

IMPLEMENT_DYNCREATE(CTrackState, CWnd)

BEGIN_MESSAGE_MAP(CTrackState, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_BN_CLICKED(IDC_TRACK_MUTE, &CTrackState::OnMute)
    ON_BN_CLICKED(IDC_TRACK_SOLO, &CTrackState::OnSolo)
    ON_BN_CLICKED(IDC_TRACK_MODE, &CTrackState::OnMode)
    ON_NOTIFY_EX(TTN_NEEDTEXT, 0, &CTrackState::OnToolTipNotify)
END_MESSAGE_MAP()

CTrackState::CTrackState() = default;

CTrackState::~CTrackState() = default;

// Returns 0 when the placeholder cannot be taken over, otherwise whatever InitWindow returns.
int CTrackState::SubclassTrackState(UINT id, CWnd* parent) {
    if (!MCTakeOverDlgItem(*this, id, parent))
        return 0;
    return InitWindow();
}

int CTrackState::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Returning -1 makes window creation fail when the buttons cannot be made.
    return InitWindow() ? 0 : -1;
}

int CTrackState::InitWindow() {
    // Makes a second call harmless, for example when both creation paths reach this method: it
    // returns 1 without creating the buttons again.
    if (m_bButtons)
        return 1;
    if (!MakeButton(m_mute, kMute, this) || !MakeButton(m_solo, kSolo, this) || !MakeButton(m_mode, kMode, this))
        return 0;
    m_bButtons = true;
    LightModeButton();
    EnableToolTips(TRUE);
    return 1;
}

int CTrackState::GetMuteState() {
    // Gives 0 until the buttons exist, so callers such as the strip's context menu can ask before
    // creation.
    return m_mute.GetSafeHwnd() ? m_mute.GetButtonState() : 0;
}

int CTrackState::GetSoloState() {
    return m_solo.GetSafeHwnd() ? m_solo.GetButtonState() : 0;
}

void CTrackState::SetMuted(int muted) {
    // Skipping an equal state avoids a needless repaint.
    if (m_mute.GetSafeHwnd() && m_mute.GetButtonState() != muted) {
        m_mute.SetButtonState(muted);
        m_mute.Invalidate(FALSE);
    }
}

void CTrackState::SetSoloed(int soloed) {
    if (m_solo.GetSafeHwnd() && m_solo.GetButtonState() != soloed) {
        m_solo.SetButtonState(soloed);
        m_solo.Invalidate(FALSE);
    }
}

void CTrackState::SetActive(int active) {
    // Any nonzero value is stored as 1.
    m_bActive = static_cast<BYTE>(active != 0);
    LightModeButton();
}

void CTrackState::SetRecordMode(int recordMode) {
    // Normalised to 0 or 1 so the equality test below catches repeats, for example 5 after 1.
    const BYTE mode = static_cast<BYTE>(recordMode != 0);
    if (mode == m_bRecordMode)
        return;
    m_bRecordMode = mode;
    if (!m_mode.GetSafeHwnd())
        return;
    // The old faces go before the new ones load from the mixer library, and the move keeps the
    // button's place when the new faces differ in size.
    m_mode.DeleteBitmaps(1);
    SetResourceModule(MIXER_LIBRARY);
    m_mode.LoadBitmaps(m_bRecordMode ? "RECORD" : "PLAY");
    ResetResourceModule();   // nothing when the switch did not happen
    m_mode.MoveWindow(kMode.rect, FALSE);
    LightModeButton();
    m_mode.Invalidate(FALSE);
}

std::string CTrackState::GetModeFaces() const {
    return m_bRecordMode ? "RECORD" : "PLAY";
}

void CTrackState::LightModeButton() {
    if (!m_mode.GetSafeHwnd())
        return;
    // For example, record 0 and active 1 gives 1; record 0 and active 0 gives 0; record 1 is lit
    // whatever the active state.
    const int lit = m_bRecordMode || m_bActive ? 1 : 0;
    if (m_mode.GetButtonState() != lit) {
        m_mode.SetButtonState(lit);
        m_mode.Invalidate(FALSE);
    }
}

void CTrackState::OnMute() {
    SendToStrip(STATE_TRACK_MUTE, GetMuteState());
}

void CTrackState::OnSolo() {
    SendToStrip(STATE_TRACK_SOLO, GetSoloState());
}

void CTrackState::OnMode() {
    // The button shows what the track does, not what a click stepped it to:
    // the sequence answers with the record state (3404).
    LightModeButton();
    // Sends the opposite of the stored mode: in play mode (0) it asks for 1. The faces change only
    // when SetRecordMode is called.
    SendToStrip(STATE_TRACK_RECORD, !m_bRecordMode);
}

void CTrackState::SendToStrip(unsigned code, int value) {
    // When the parent is not a track strip, the click is dropped.
    if (auto* strip = dynamic_cast<CMixerTrackView*>(GetParent()))
        strip->SendTrackState(code, value);
}

void CTrackState::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The buttons are child windows and paint themselves; here only the sunken edge and the black
    // fill 2 pixels inside it are drawn.
    DrawSunkenEdge(dc, client);
    CRect inside(client);
    inside.DeflateRect(2, 2);
    dc.FillSolidRect(&inside, RGB(0, 0, 0));
}

BOOL CTrackState::OnToolTipNotify(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
    return PageControlTip(pNMHDR, pResult, true);
}
