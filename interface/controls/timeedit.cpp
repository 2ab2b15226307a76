/*
 * Shows and takes a time in an edit control with an up-down spin, split into up to three digit
 * groups (bars, beats, ticks or fractions, clock fields, or a duration). The value flows from
 * m_time through FormatTimeString to the text. It flows back through GetTimeFromString when the
 * text changes, on a click and when focus is lost. Both conversions run with the active document's
 * conductor and under its tree lock. The selection is kept on one group: clicks, arrow keys and
 * EM_SETSEL pick the group, and the spin replaces that group's digits within a range fitted to its
 * unit. Changes reach the parent as WM_COMMAND with MCTEN_CHANGE.
 */
#include "interface/controls/timeedit.h"

#include "interface/document/opusdoc.h"
#include "model/conductor.h"
#include "model/meter.h"
#include "model/notes.h"
#include "model/performance.h"
#include "platform/core/format.h"
#include "platform/ui/keys.h"
#include "platform/ui/uiresources.h"

#include <cctype>
#include <cmath>
#include <iterator>
#include <memory>
#include <mutex>

IMPLEMENT_DYNAMIC(MCTimeEdit, MCSpinEdit)

int MCTimeEdit::s_nFormat = TIMEFMT_BAR_BEAT_TICK;

namespace {

// The duration menu: one popup, a note value per item.
const MenuTemplate kDurationMenu = {{
    {MF_POPUP, 0, "Duration", {
        {MF_STRING, 11622, "Whole Note (&1)"},
        {MF_STRING, 11623, "Dotted Half Note"},
        {MF_STRING, 11624, "Half Note (&2)"},
        {MF_STRING, 11625, "Dotted Quarter Note"},
        {MF_STRING, 11626, "Quarter Note (&4)"},
        {MF_STRING, 11627, "Dotted Eighth Note"},
        {MF_STRING, 11628, "Eighth Note (&8)"},
        {MF_STRING, 11629, "Sixteenth Note (1&6)"},
        {MF_STRING, 11630, "32nd Note (&32)"},
        {MF_STRING, 11631, "64th Note"},
    }},
}};
// OnDurationCommand maps an item to kDurations by its offset from ID_DURATION_FIRST.
MENU_RESOURCE(MCTimeEdit::IDR_DURATION_MENU, kDurationMenu);

const MenuTemplate kUnitsMenu = {{
    {MF_POPUP, 0, "Units", {
        {MF_STRING, MCTimeEdit::ID_UNITS_BBT, "&Beats:Bars:Ticks"},
        {MF_STRING, MCTimeEdit::ID_UNITS_FRACTION, "Beats:Bars.&Fraction"},
        {MF_STRING, MCTimeEdit::ID_UNITS_CLOCK, "&Hours:Minutes:Seconds"},
    }},
}};
// Its three items are the ones OnUnitsCommand turns into formats.
MENU_RESOURCE(MCTimeEdit::IDR_UNITS_MENU, kUnitsMenu);

// The quarter notes of the duration menu's items, from 11622 on.
constexpr float kDurations[] = {4.0f, 3.0f, 2.0f, 1.5f, 1.0f, 0.75f, 0.5f, 0.25f, 0.125f, 0.0625f};

// Null when no document is active; callers then skip the work that needs a conductor.
ECConductor* ActiveConductor() {
    MCOpusDoc* doc = MCOpusDoc::GetActiveDoc();
    return doc ? doc->GetSequence()->GetConductor() : nullptr;
}

// The active document's tree held while a time is read from or written in
// its conductor: lookups move the conductor caches' cursors, which the player
// and the metronome also do, on the device thread and under this lock.
std::unique_lock<CCriticalSection> LockActiveTree() {
    // With no active document or performance, an empty lock is returned, which holds and releases
    // nothing.
    MCOpusDoc* doc = MCOpusDoc::GetActiveDoc();
    ECPerformance* performance = doc ? doc->GetBaseEvent() : nullptr;
    return performance ? std::unique_lock(performance->GetLock()) : std::unique_lock<CCriticalSection>();
}

// The number the digits of a group show; 0 when there are none (an empty form).
int GroupNumber(const std::string& text, MCTimeGroupSpan span) {
    // Non-digits are skipped and the span is clipped to the text. For example, "12:03:100" with
    // the span [3, 5) gives 3. Digits stop being added once the number reaches 100000, which keeps
    // it within an int.
    int number = 0;
    for (int i = span.start; i < span.end && i < static_cast<int>(text.size()); ++i)
        if (std::isdigit(static_cast<unsigned char>(text[i])) && number < 100000)
            number = number * 10 + (text[i] - '0');
    return number;
}

// What a group counts, for its up-down range.
enum class Unit { Bar, Beat, Tick, Thousandths, WholeBeats, Clock };

// For example, in bar:beat:tick, group 2 counts ticks; in bar:beat:fraction, it counts
// thousandths.
Unit UnitOf(int format, int group) {
    switch (format) {
    case TIMEFMT_BEAT_FRACTION: return group == 0 ? Unit::Beat : Unit::Thousandths;
    case TIMEFMT_CLOCK: return Unit::Clock;
    case TIMEFMT_DURATION: return group == 0 ? Unit::WholeBeats : Unit::Tick;
    default:
        if (group == 0)
            return Unit::Bar;
        if (group == 1)
            return Unit::Beat;
        return format == TIMEFMT_BAR_BEAT_FRACTION ? Unit::Thousandths : Unit::Tick;
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(MCTimeEdit, MCSpinEdit)
    ON_WM_CREATE()
    ON_WM_LBUTTONDOWN()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_CONTEXTMENU()
    ON_MESSAGE(EM_SETSEL, &MCTimeEdit::OnSetSel)
    ON_COMMAND_RANGE(MCTimeEdit::ID_DURATION_FIRST, MCTimeEdit::ID_DURATION_LAST, &MCTimeEdit::OnDurationCommand)
    ON_COMMAND_RANGE(MCTimeEdit::ID_UNITS_BBT, MCTimeEdit::ID_UNITS_CLOCK, &MCTimeEdit::OnUnitsCommand)
END_MESSAGE_MAP()

MCTimeEdit::MCTimeEdit() = default;
MCTimeEdit::~MCTimeEdit() = default;

// The format is set after subclassing so that its text limit reaches the live window.
int MCTimeEdit::SubclassTimeEdit(UINT id, CWnd* parent, int format, int flags) {
    if (!SubclassSpinEdit(id, parent, flags))
        return 0;
    SetTimeFormat(format);
    return 1;
}

// Without a window only the format is stored; OnCreate applies the limit through UpdateFromTime.
void MCTimeEdit::SetTimeFormat(int format) {
    m_nTimeFormat = static_cast<BYTE>(format);
    if (m_hWnd)
        LimitText(GetTimeFormatInfo(ShownFormat()).limit);
}

// Stored even before the window exists, so OnCreate can write it out.
void MCTimeEdit::SetTimeValue(const MCTime& time, int repaint) {
    m_time = time;
    if (!m_hWnd)
        return;
    UpdateFromTime();
    if (repaint)
        Invalidate(FALSE);
}

int MCTimeEdit::FormatTimeString(std::string& text, const MCTime& time, int format, int showDuration,
                                 int indeterminate) {
    const std::unique_lock tree = LockActiveTree();
    return FormatTimeWith(text, time, ActiveConductor(), format, showDuration, indeterminate);
}

// Takes no lock itself; UpdateFromText holds the tree while calling it.
MCTime MCTimeEdit::GetTimeFromString(const char* text, ECConductor* conductor, int format, int showDuration) {
    return ReadTimeWith(text, conductor, format, showDuration);
}

// ---- text and value ---------------------------------------------------------------------

void MCTimeEdit::UpdateFromTime() {
    std::string text;
    FormatTimeString(text, m_time, m_nTimeFormat, m_bShowDuration, m_bIndeterminate);
    // A duration's text is longer than some formats allow typing.
    LimitText(GetTimeFormatInfo(ShownFormat()).limit);
    SetWindowText(text.c_str());
}

// Without a conductor, m_time keeps its value. The text is read before the tree is locked.
void MCTimeEdit::UpdateFromText() {
    ECConductor* conductor = ActiveConductor();
    if (!conductor)
        return;
    std::string text;
    GetWindowText(text);
    const std::unique_lock tree = LockActiveTree();
    m_time = GetTimeFromString(text.c_str(), conductor, m_nTimeFormat, m_bShowDuration);
}

// Reading the text back and rewriting it puts typed digits into the format's own form before the
// group is selected again.
void MCTimeEdit::Refresh(int group) {
    UpdateFromText();
    UpdateFromTime();
    SetGroup(group, 1);
}

// Sent rather than posted, so the parent has handled the change before this returns.
void MCTimeEdit::TellParent() {
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), MCTEN_CHANGE), reinterpret_cast<LPARAM>(m_hWnd));
}

// ---- groups -----------------------------------------------------------------------------

int MCTimeEdit::GetGroup(int position) const {
    // Uses <= so a caret just after a group's last digit still belongs to that group. A position
    // past the third group falls back to the first.
    const MCTimeFormatInfo& info = GetTimeFormatInfo(ShownFormat());
    for (int group = 0; group < 3; ++group)
        if (position <= info.spans[group].end)
            return group;
    return 0;
}

// m_nGroup keeps the group as asked, while the selection uses the one shown. With apply at 0 only
// the span is recorded, as OnSetSel needs before the default handling selects.
void MCTimeEdit::SetGroup(int group, int apply) {
    const MCTimeFormatInfo& info = GetTimeFormatInfo(ShownFormat());
    // A group the format lacks (the third of two) stands for the first.
    const int shown = group < info.groups ? group : 0;
    m_nGroup = static_cast<BYTE>(group);
    m_nSelStart = static_cast<BYTE>(info.spans[shown].start);
    m_nSelEnd = static_cast<BYTE>(info.spans[shown].end);
    if (!apply || !m_hWnd)
        return;
    SelectSpan();
    ApplyGroupRange(shown);
}

void MCTimeEdit::SelectSpan() {
    // Goes to the default procedure directly: sending EM_SETSEL would reach OnSetSel and recompute
    // the group.
    CEdit::DefWindowProc(EM_SETSEL, m_nSelStart, m_nSelEnd);
    SendMessage(EM_SCROLLCARET);
}

void MCTimeEdit::ApplyGroupRange(int group) {
    if (!m_spin.GetSafeHwnd())
        return;
    const int format = ShownFormat();
    int lower = 0;
    int upper = 0;
    // Beats run to the numerator of the meter at m_time; ticks run from 0 to the global PPQ.
    switch (UnitOf(format, group)) {
    case Unit::Bar: lower = 1; upper = 999; break;
    case Unit::Beat: {
        ECConductor* conductor = ActiveConductor();
        ECMeter* meter = conductor ? conductor->GetMeterAtTime(m_time) : nullptr;
        if (!meter)
            return;   // no position to count beats in
        lower = 1;
        upper = meter->GetNumerator();
        break;
    }
    case Unit::Tick: upper = MCTime::GlobalPPQ; break;
    // Thousandths of a beat run to 999 whatever the PPQ: a range of the PPQ
    // would hold the arrows below 481 at 480 a quarter.
    case Unit::Thousandths: upper = 999; break;
    case Unit::WholeBeats: upper = 9999; break;
    case Unit::Clock: break;   // the range stays as it was
    }
    // Clock groups keep the range they had, and so does any case where upper does not exceed
    // lower.
    if (upper > lower)
        SetRange(lower, upper);
    // The position is the group as shown (written from the value).
    std::string text;
    GetWindowText(text);
    m_spin.SetPos(GroupNumber(text, GetTimeFormatInfo(format).spans[group]));
}

// ---- the base's hooks -------------------------------------------------------------------

void MCTimeEdit::OnSpin(int value) {
    // Redraw is held off so the replace and the reselect show as one change. ReplaceSel moves the
    // caret, so the span is selected again afterwards.
    SetRedraw(FALSE);
    SelectSpan();
    // As many digits as the span is long, zeros in front (the precision pads).
    const int digits = m_nSelEnd - m_nSelStart;
    // A span three long with value 7 writes "007".
    ReplaceSel(Format("%.*d", digits, value).c_str());
    SelectSpan();
    SetRedraw(TRUE);
}

void MCTimeEdit::OnChange() {
    UpdateFromText();
    TellParent();
}

// ---- input ------------------------------------------------------------------------------

int MCTimeEdit::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    const int result = MCSpinEdit::OnCreate(lpCreateStruct);
    // -1 means creation failed, and then no text is written.
    if (result != -1)
        UpdateFromTime();
    return result;
}

void MCTimeEdit::OnLButtonDown(UINT, CPoint point) {
    UpdateFromText();
    SetTimeValue(m_time, 1);
    SetFocus();
    // The low word of CharFromPos is the character index under the point.
    m_nCharPos = static_cast<BYTE>(LOWORD(static_cast<DWORD>(CharFromPos(point))));
    SetGroup(GetGroup(m_nCharPos), 1);
}

void MCTimeEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    switch (nChar) {
    case VK_SPACE:
    // Space and Right go 0, 1, 2, then back to 0; Left goes 0 to 2. Refresh takes in what was
    // typed at every move.
    case VK_RIGHT: Refresh(m_nGroup >= 2 ? 0 : m_nGroup + 1); break;
    case VK_LEFT: Refresh(m_nGroup == 0 ? 2 : m_nGroup - 1); break;
    default: MCSpinEdit::OnKeyDown(nChar, nRepCnt, nFlags); break;
    }
}

// Characters other than digits never reach the base, so only digits enter the text. Any character,
// digits included, ends the indeterminate state and rewrites the text with the first group
// selected.
void MCTimeEdit::OnChar(UINT nChar, UINT, UINT) {
    if (nChar >= '0' && nChar <= '9') {
        // The digit replaces the selected group at once, so that OnChange
        // reads the text with it.
        const char digit[2] = {static_cast<char>(nChar), '\0'};
        ReplaceSel(digit);
        OnChange();
    }
    if (m_bIndeterminate) {
        HideCaret();
        SetIndeterminate(0);
        Refresh(0);
    }
}

LRESULT MCTimeEdit::OnSetSel(WPARAM wParam, LPARAM lParam) {
    const auto start = static_cast<int>(static_cast<LPARAM>(wParam));
    // A dialog's select-all on focus is answered without selecting, so the group's selection
    // stays.
    if (start == 0 && static_cast<int>(lParam) == -1)
        return 1;   // select-all, as a dialog asks on focus: the group stays
    SetGroup(GetGroup(start), 0);
    return CEdit::DefWindowProc(EM_SETSEL, wParam, lParam);
}

void MCTimeEdit::OnSetFocus(CWnd* pOldWnd) {
    MCSpinEdit::OnSetFocus(pOldWnd);
    // The caret stays visible only while the value is indeterminate.
    if (!m_bIndeterminate)
        HideCaret();
    SetGroup(m_nGroup, 1);
}

void MCTimeEdit::OnKillFocus(CWnd* pNewWnd) {
    MCSpinEdit::OnKillFocus(pNewWnd);
    // Focus loss commits what was typed and rewrites it in the format's form.
    UpdateFromText();
    UpdateFromTime();
}

void MCTimeEdit::OnContextMenu(CWnd* pWnd, CPoint pos) {
    if (!m_bShowDuration) {
        MCSpinEdit::OnContextMenu(pWnd, pos);
        return;
    }
    std::unique_ptr<CMenu> menu = LoadMenu(IDR_DURATION_MENU);
    if (CMenu* popup = menu ? menu->GetSubMenu(0) : nullptr)
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pos.x, pos.y, this);
}

void MCTimeEdit::OnDurationCommand(UINT id) {
    const UINT index = id - ID_DURATION_FIRST;
    // The index is unsigned, so an id below the first wraps to a large index and is refused along
    // with those past the table. For example, index 4 is 1.0, a quarter note.
    if (index >= std::size(kDurations))
        return;
    const MCTime duration(kDurations[index]);
    m_time = ECNote::ScaleDuration(&duration, 0);
    // The indeterminate state is cleared before the text is written, so the chosen duration shows.
    // OnChange then reads it back and tells the parent.
    SetIndeterminate(0);
    UpdateFromTime();
    OnChange();
}

void MCTimeEdit::OnUnitsCommand(UINT id) {
    // Any id other than the first two selects the clock format.
    SetTimeFormat(id == ID_UNITS_BBT ? TIMEFMT_BAR_BEAT_TICK
                  : id == ID_UNITS_FRACTION ? TIMEFMT_BAR_BEAT_FRACTION
                                            : TIMEFMT_CLOCK);
    // The value is unchanged, so it is only rewritten in the new form and the parent is not told.
    UpdateFromTime();
}
