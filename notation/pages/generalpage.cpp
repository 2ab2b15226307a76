// The general page: its template, strings and behaviour.
#include "notation/pages/generalpage.h"

#include "interface/controls/ddx.h"
#include "model/editstates.h"
#include "model/event.h"
#include "model/lists.h"
#include "model/viewdata.h"
#include "notation/autonote/autonote.h"
#include "notation/display/base.h"
#include "platform/ui/ddx.h"
#include "platform/ui/dlgtemplate.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

using Kind = DialogControlKind;
constexpr int IDC_STATIC = -1;

const DialogTemplate kGeneralTemplate = {"&General", {
    {IDC_STATIC, Kind::Group, "Position", {7, 7, 170, 66}},
    {IDC_STATIC, Kind::Static, "X:", {15, 24, 12, 8}},
    {IDC_GENERAL_X, Kind::Edit, "", {29, 22, 48, 12}},
    {IDC_STATIC, Kind::Static, "Y:", {15, 46, 12, 8}},
    {IDC_GENERAL_Y, Kind::Edit, "", {29, 44, 48, 12}},
    // The arrows are laid around the reset button when the page starts.
    {IDC_GENERAL_LEFT, Kind::Push, "NUDGELEFT", {107, 34, 16, 14}, BS_OWNERDRAW},
    {IDC_GENERAL_RIGHT, Kind::Push, "NUDGERIGHT", {139, 34, 16, 14}, BS_OWNERDRAW},
    {IDC_GENERAL_UP, Kind::Push, "NUDGEUP", {123, 20, 16, 14}, BS_OWNERDRAW},
    {IDC_GENERAL_DOWN, Kind::Push, "NUDGEDOWN", {123, 48, 16, 14}, BS_OWNERDRAW},
    {IDC_GENERAL_RESET, Kind::Push, "NUDGENONE", {123, 34, 16, 14}, BS_OWNERDRAW},
    {IDC_STATIC, Kind::Static, "Color:", {7, 85, 24, 8}},
    {IDC_GENERAL_COLOR, Kind::Push, "", {33, 82, 44, 14}, BS_OWNERDRAW},
}, {184, 104}, {}, WS_CHILD};
DIALOG_RESOURCE(IDD_CCT_GENERAL, kGeneralTemplate);

STRING_TABLE({IDC_GENERAL_X, "Horizontal offset from the default position"},
             {IDC_GENERAL_Y, "Vertical offset from the default position"},
             {IDC_GENERAL_LEFT, "Move Left"},
             {IDC_GENERAL_RIGHT, "Move Right"},
             {IDC_GENERAL_UP, "Move Up"},
             {IDC_GENERAL_DOWN, "Move Down"},
             {IDC_GENERAL_RESET, "Reset to default position"});

// The nudge buttons: edged faces, the third picture while disabled, pure
// blue showing the button face.
constexpr int kNudgeMode = MCStateButton::MODE_EDGED;
constexpr int kNudgeDisabledState = 2;
constexpr COLORREF kNudgeTransparent = 0xFF0000;

// `create` is passed straight to GetData. A null event, or data that is not a DCctBase, gives
// null.
DCctBase* NotationData(ECBase* event, int create) {
    return event ? dynamic_cast<DCctBase*>(event->GetData(DK_NOTATION, create)) : nullptr;
}

}  // namespace

IMPLEMENT_DYNCREATE(PCctGeneral, MCInspectorPage)

BEGIN_MESSAGE_MAP(PCctGeneral, MCInspectorPage)
    ON_CONTROL(EN_CHANGE, IDC_GENERAL_X, &PCctGeneral::OnChangeX)
    ON_CONTROL(EN_CHANGE, IDC_GENERAL_Y, &PCctGeneral::OnChangeY)
    ON_BN_CLICKED(IDC_GENERAL_LEFT, &PCctGeneral::OnLeft)
    ON_BN_CLICKED(IDC_GENERAL_RIGHT, &PCctGeneral::OnRight)
    ON_BN_CLICKED(IDC_GENERAL_UP, &PCctGeneral::OnUp)
    ON_BN_CLICKED(IDC_GENERAL_DOWN, &PCctGeneral::OnDown)
    ON_BN_CLICKED(IDC_GENERAL_RESET, &PCctGeneral::OnReset)
    ON_MESSAGE(WM_WELL_COLORCHANGED, &PCctGeneral::OnColorChanged)
END_MESSAGE_MAP()

PCctGeneral::PCctGeneral() : MCInspectorPage(IDD) {}

BOOL PCctGeneral::InitPage() {
    MCInspectorPage::InitPage();
    for (MCSpinEdit* edit : {&m_editX, &m_editY}) {
        // One loop serves both edits; the id is picked by which member is being set up.
        const UINT id = edit == &m_editX ? IDC_GENERAL_X : IDC_GENERAL_Y;
        edit->SubclassSpinEdit(id, this, MCSpinEdit::SPIN_ALIGN_RIGHT);
        // The offsets' range, in tenths of a notehead height: what an element
        // stores at the font's size.
        // (The spin control counts in 16 bits.)
        const int largest = std::min(DCctBase::GetLargestOffset(), 32767);
        edit->SetRange(-largest, largest);
    }
    const std::pair<UINT, MCButton*> buttons[] = {
        {IDC_GENERAL_LEFT, &m_left}, {IDC_GENERAL_RIGHT, &m_right}, {IDC_GENERAL_UP, &m_up},
        {IDC_GENERAL_DOWN, &m_down}, {IDC_GENERAL_RESET, &m_reset},
    };
    // Every nudge button gets the same look: edged mode, the disabled picture and the transparent
    // colour.
    for (auto [id, button] : buttons) {
        button->AutoLoad(id, this);
        button->SetButtonMode(kNudgeMode);
        button->SetDisabledState(kNudgeDisabledState);
        button->SetTransparentColor(kNudgeTransparent);
    }
    // This runs after AutoLoad so that the arrows are moved as loaded buttons around the reset
    // button's actual place.
    PlaceArrows();
    m_well.AttachButton(IDC_GENERAL_COLOR, this);
    // At first start m_color is 0 unless a fill ran before the window existed.
    m_well.SetColor(m_color);
    m_well.SetPaletteMode(FALSE);
    m_well.SetOtherButton(FALSE);
    return TRUE;
}

void PCctGeneral::PlaceArrows() {
    CWnd* reset = GetDlgItem(IDC_GENERAL_RESET);
    if (!reset)
        return;
    CRect home;
    reset->GetWindowRect(&home);
    CPoint topLeft = home.TopLeft();
    ScreenToClient(&topLeft);
    // This moves the rectangle to client coordinates but keeps its size. For example, a 24x21
    // reset button places the left arrow 24 pixels to its left and the down arrow 21 pixels below
    // it.
    home.OffsetRect(topLeft - home.TopLeft());
    // Each arrow takes the reset button's size, one step off it.
    const struct {
        UINT id;
        int dx, dy;
    } arrows[] = {
        {IDC_GENERAL_LEFT, -home.Width(), 0},
        {IDC_GENERAL_RIGHT, home.Width(), 0},
        {IDC_GENERAL_UP, 0, -home.Height()},
        {IDC_GENERAL_DOWN, 0, home.Height()},
    };
    for (const auto& arrow : arrows)
        if (CWnd* button = GetDlgItem(arrow.id)) {
            CRect place = home;
            place.OffsetRect(arrow.dx, arrow.dy);
            button->MoveWindow(place);
        }
}

void PCctGeneral::UpdatePage() {
    MCInspectorPage::UpdatePage();
    // States start clear on each fill, so a field stays unmixed while every element agrees on it.
    m_states.Reset();
    MCEventList* events = GetEventList();
    if (!events)
        return;
    for (POSITION pos = events->GetHeadPosition(); pos;) {
        // Every element has display data once it has been shown here.
        DCctBase* data = NotationData(events->GetNext(pos), 1);
        if (!data)
            continue;
        const CPoint offset = data->GetOffset();
        // Offsets that differ turn the field mixed and show the last argument, 0. A differing
        // colour keeps the first element's colour.
        m_states.Merge(FIELD_X, m_x, offset.x, 0);
        m_states.Merge(FIELD_Y, m_y, offset.y, 0);
        m_states.MergeKeepFirst(FIELD_COLOR, m_color, data->GetPermanentColor());
        // Once all three fields are mixed, more elements cannot change what is shown.
        if (m_states.AllMixed(3))
            break;
    }
}

void PCctGeneral::DoDataExchange(CDataExchange* pDX) {
    MCInspectorPage::DoDataExchange(pDX);
    // A typed offset beyond what an element stores is refused with the range,
    // never clamped out of sight.
    // (The spin control holds only what its range allows: the text is what
    // was typed.)
    const int largest = DCctBase::GetLargestOffset();
    const auto checkTyped = [&](int id, Field field) {
        // Only a save of a field the user changed is checked; loading and untouched fields pass.
        if (!pDX->m_bSaveAndValidate || !m_states.IsChanged(field))
            return;
        std::string text;
        if (CWnd* edit = GetDlgItem(id))
            edit->GetWindowText(text);
        char* end = nullptr;
        const long typed = std::strtol(text.c_str(), &end, 10);
        if (end == text.c_str())
            return;   // no number: the exchange says so
        // This makes a failed range check point at this edit, which gets the focus.
        pDX->PrepareEditCtrl(id);
        // strtol returns a long, so it is clamped into int before the check. For example, with a
        // largest of 500, typing 600 fails the exchange with the range -500..500 instead of saving
        // a clamped value.
        DDV_MinMaxInt(pDX, static_cast<int>(std::clamp<long>(typed, INT_MIN, INT_MAX)), -largest, largest);
    };
    // Each check runs before its DDX_SpinEdit, so the typed text is judged before the spin's own
    // range-limited value is read.
    checkTyped(IDC_GENERAL_X, FIELD_X);
    DDX_SpinEdit(pDX, IDC_GENERAL_X, m_x);
    checkTyped(IDC_GENERAL_Y, FIELD_Y);
    DDX_SpinEdit(pDX, IDC_GENERAL_Y, m_y);
    // Before InitPage attaches the well there is no colour to exchange.
    if (!m_well.GetSafeHwnd())
        return;
    if (pDX->m_bSaveAndValidate) {
        m_color = m_well.GetColor();
    } else {
        // Several colours: none of them is offered for all.
        m_well.SetColor(m_color);
        m_well.EnableWindow(m_states.IsMixed(FIELD_COLOR) ? FALSE : TRUE);
    }
}

// Unlike the fill, this never creates display data. An element without it gets no change and no
// edit item.
void PCctGeneral::UpdateEvent(ECBase* event, SCEventEdit* edit) {
    MCInspectorPage::UpdateEvent(event, edit);
    DCctBase* data = NotationData(event, 0);
    if (!data)
        return;
    const bool changeX = m_states.IsChanged(FIELD_X);
    const bool changeY = m_states.IsChanged(FIELD_Y);
    if (changeX || changeY) {
        // The offset is kept finer than the tenths it is shown in: the
        // component the user left alone keeps its stored value, so a large
        // offset does not drift by the tenths' rounding.
        const CSize kept = data->GetStoredOffset();
        // Only the changed component takes the shown value; the other keeps its current shown
        // value for SetOffset.
        CPoint offset = data->GetOffset();
        if (changeX)
            offset.x = m_x;
        if (changeY)
            offset.y = m_y;
        data->SetOffset(offset);
        // SetOffset rewrites both stored components, so the unchanged one is put back from `kept`.
        CSize stored = data->GetStoredOffset();
        if (!changeX)
            stored.cx = kept.cx;
        if (!changeY)
            stored.cy = kept.cy;
        data->SetStoredOffset(stored);
    }
    if (m_states.IsChanged(FIELD_COLOR))
        data->SetColor(m_color);
    // Every element with display data gets an item, even when no field changed.
    edit->AddItem(event, EDITITEM_NOTATION_DATA);
}

// Field states and the page's modified flag always change together here.
void PCctGeneral::Changed(Field field) {
    m_states.Set(field, FIELD_CHANGED);
    SetModifiedFlag(true);
}

// Typing in X re-enables the horizontal arrows. Editing Y does the same for the vertical ones.
void PCctGeneral::OnChangeX() {
    m_left.EnableWindow(TRUE);
    m_right.EnableWindow(TRUE);
    Changed(FIELD_X);
}

void PCctGeneral::OnChangeY() {
    m_up.EnableWindow(TRUE);
    m_down.EnableWindow(TRUE);
    Changed(FIELD_Y);
}

// The step starts from the value the edit control holds, not from m_x or m_y, so a value typed but
// not yet saved is nudged. For example, an X edit showing 5 gives 4 after Left.
void PCctGeneral::Nudge(MCSpinEdit& edit, Field field, int& member, int step) {
    member = edit.GetValue() + step;
    edit.SetValue(member);
    Changed(field);
}

void PCctGeneral::OnLeft() {
    Nudge(m_editX, FIELD_X, m_x, -1);
}

void PCctGeneral::OnRight() {
    Nudge(m_editX, FIELD_X, m_x, 1);
}

void PCctGeneral::OnUp() {
    // Up adds one to y and Down subtracts one.
    Nudge(m_editY, FIELD_Y, m_y, 1);
}

void PCctGeneral::OnDown() {
    Nudge(m_editY, FIELD_Y, m_y, -1);
}

// Both offsets become changed. X is marked directly and Changed(FIELD_Y) marks Y and sets the
// page's modified flag once.
void PCctGeneral::OnReset() {
    m_x = 0;
    m_y = 0;
    m_editX.SetValue(0);
    m_editY.SetValue(0);
    for (MCButton* arrow : {&m_left, &m_right, &m_up, &m_down})
        arrow->EnableWindow(TRUE);
    m_states.Set(FIELD_X, FIELD_CHANGED);
    Changed(FIELD_Y);
}

// Any colour the well reports counts as a change; the colour itself is read from the well on the
// next save.
LRESULT PCctGeneral::OnColorChanged(WPARAM, LPARAM) {
    Changed(FIELD_COLOR);
    return 0;
}
