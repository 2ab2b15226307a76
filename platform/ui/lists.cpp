/*
 * Carries CComboBox and CListBox over a CComboWidget (a QComboBox) and a QListWidget, which
 * CreateWidget builds from the style and hands to CWnd as the control's widget. Most methods find
 * that widget through Combo or List and answer CB_ERR, LB_ERR or FALSE when the cast finds none.
 * Each entry's item data is kept in the widget under kItemDataRole and starts at 0. Changes made
 * by code run under a QSignalBlocker, so the connections made in CreateWidget, which send
 * WM_COMMAND to the parent, speak only for the user. For owner-drawn styles, OnChildNotify routes
 * WM_DRAWITEM and WM_MEASUREITEM to the control's own DrawItem and MeasureItem.
 */
#include "platform/ui/lists.h"

#include "platform/ui/control_support.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/wnd_private.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)

using platform_detail::FindListString;
using platform_detail::FromUtf8;
using platform_detail::kItemDataRole;
using platform_detail::NotifyParentCommand;

namespace {

// Where a sorted list takes a new string: before the first entry above it.
template <class TextAt>
int SortedPlace(const QString& text, int count, TextAt textAt) {
    // A linear, case-insensitive scan. An entry equal to the new text is not above it, so the new
    // entry goes after its equals. Example: with "apple" and "Cherry", "banana" stops at "Cherry"
    // and gets index 1.
    for (int index = 0; index < count; ++index)
        if (QString::compare(textAt(index), text, Qt::CaseInsensitive) > 0)
            return index;
    return count;
}

// A list's style: its own, or, for a list that took over a control made
// from a template (its own style unset), the style the control was made with.
DWORD ListStyle(const CWnd& wnd, DWORD own) {
    // A style of 0 means this object never ran CreateWidget, so the style is read back from the
    // widget.
    return own ? own : GetWidgetStyle(wnd.GetWidget());
}

// The answer is the UTF-8 length in bytes, not in characters: "é" gives 2.
int CopyEntryText(const QString& entry, std::string& text) {
    text = entry.toStdString();
    return static_cast<int>(text.size());
}

// The combo box's widget: the opening and closing of its list are news for the parent.
// An owner-drawn one has its field drawn by its owner.
class CComboWidget : public QComboBox {
public:
    CComboWidget(QWidget* parent, bool ownerDraw) : QComboBox(parent), m_ownerDraw(ownerDraw) {}
    // CBN_DROPDOWN goes out before the list is shown, so a handler can still change the entries
    // before the user sees them.
    void showPopup() override {
        Notify(CBN_DROPDOWN);
        QComboBox::showPopup();
    }
    void hidePopup() override {
        // CBN_CLOSEUP goes out only after the list is already hidden.
        QComboBox::hidePopup();
        Notify(CBN_CLOSEUP);
    }

protected:
    // An owner-drawn field is drawn in two steps: first the frame and arrow with the text and icon
    // cleared, then the owner paints the current item into the edit-field rectangle. With no
    // current item, currentIndex() is -1 and the item data read for it is 0.
    void paintEvent(QPaintEvent* event) override {
        if (!m_ownerDraw) {
            QComboBox::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentText.clear();
        option.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        UINT state = ODS_COMBOBOXEDIT;
        if (hasFocus())
            state |= ODS_SELECTED | ODS_FOCUS;
        if (!isEnabled())
            state |= ODS_DISABLED;
        PaintOwnerDrawnItem(&painter, this, ODT_COMBOBOX, currentIndex(), field, state,
                            itemData(currentIndex(), kItemDataRole).toULongLong());
    }

private:
    // The notice is skipped when FromWidget finds no CWnd for the widget.
    void Notify(UINT code) {
        if (CWnd* self = CWnd::FromWidget(this))
            NotifyParentCommand(*self, code);
    }

    bool m_ownerDraw;
};

// Whether a list's style asks for owner drawing, and of which kind.
constexpr DWORD kOwnerDrawFixed = 0x0010;      // LBS_ and CBS_ alike
constexpr DWORD kOwnerDrawVariable = 0x0020;

// Either bit counts, because the fixed and variable forms share this test.
bool IsOwnerDrawn(DWORD style) {
    return (style & (kOwnerDrawFixed | kOwnerDrawVariable)) != 0;
}

// WM_DRAWITEM and WM_MEASUREITEM for an owner-drawn list's own handlers.
template <class Control>
BOOL TakeOwnerDraw(Control& control, DWORD style, UINT message, LPARAM lParam, LRESULT* pResult) {
    // Answers FALSE for a list that is not owner-drawn, for a null structure, or for any other
    // message, so the caller passes it on to CWnd. When handled, *pResult is TRUE.
    if (!IsOwnerDrawn(style) || !lParam)
        return FALSE;
    if (message == WM_DRAWITEM)
        control.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    else if (message == WM_MEASUREITEM)
        control.MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    else
        return FALSE;
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}

// Null when there is no widget or it is not a QComboBox; every caller treats that as failure.
QComboBox* Combo(const CWnd& wnd) {
    return qobject_cast<QComboBox*>(wnd.GetWidget());
}

// Null when there is no widget or it is not a QListWidget; every caller treats that as failure.
QListWidget* List(const CWnd& wnd) {
    return qobject_cast<QListWidget*>(wnd.GetWidget());
}

}  // namespace

// ---- CComboBox ------------------------------------------------------------------------

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    if (!CWnd::Create("COMBOBOX", nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID))
        return FALSE;
    QWidget* widget = GetWidget();
    // The rectangle's height includes the dropped list, so the box is cut back to one line's
    // height by its size hint. Its width is kept.
    widget->resize(widget->width(), widget->sizeHint().height());
    return TRUE;
}

QWidget* CComboBox::CreateWidget(QWidget* parent, DWORD dwStyle) {
    // Kept for ListStyle and for TakeOwnerDraw in OnChildNotify.
    m_dwStyle = dwStyle;
    auto* combo = new CComboWidget(parent, IsOwnerDrawn(dwStyle));
    // Owner drawing goes on the popup's view, with variable heights only for
    // CBS_OWNERDRAWVARIABLE.
    if (IsOwnerDrawn(dwStyle))
        InstallOwnerDraw(combo->view(), combo, ODT_COMBOBOX, (dwStyle & CBS_OWNERDRAWVARIABLE) != 0);
    // The low two bits choose the kind. CBS_SIMPLE (1) and CBS_DROPDOWN (2) get an edit field;
    // CBS_DROPDOWNLIST (3) and 0 do not.
    const DWORD kind = dwStyle & 0x0003;
    combo->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    // Without NoInsert, pressing Enter in the field would add the typed text as a new entry.
    combo->setInsertPolicy(QComboBox::NoInsert);
    if (QLineEdit* field = combo->lineEdit()) {
        platform_detail::MarkAsPart(field);
        // textEdited fires only for typing, not for setText, so WM_SETTEXT and SetCurSel send no
        // CBN_EDITCHANGE.
        QObject::connect(field, &QLineEdit::textEdited, combo, [combo] {
            if (CWnd* self = CWnd::FromWidget(combo))
                NotifyParentCommand(*self, CBN_EDITCHANGE);
        });
    }
    // A choice of the user's, by the list or by the keys.
    QObject::connect(combo, &QComboBox::activated, combo, [combo] {
        CWnd* self = CWnd::FromWidget(combo);
        if (!self)
            return;
        // The handle is taken first because the CBN_SELCHANGE handler may destroy the control.
        // FromHandle then finds nothing, and CBN_SELENDOK is skipped.
        const HWND hWnd = self->GetSafeHwnd();
        NotifyParentCommand(*self, CBN_SELCHANGE);
        if (CWnd* still = CWnd::FromHandle(hWnd))
            NotifyParentCommand(*still, CBN_SELENDOK);
    });
    return combo;
}

int CComboBox::GetCount() const {
    QComboBox* combo = Combo(*this);
    return combo ? combo->count() : CB_ERR;
}

int CComboBox::AddString(const char* lpszString) {
    QComboBox* combo = Combo(*this);
    if (!combo)
        return CB_ERR;
    // The original char pointer goes on to InsertString, which converts it again. The sort test
    // reads CBS_SORT through ListStyle.
    const QString text = FromUtf8(lpszString);
    const int index = (ListStyle(*this, m_dwStyle) & CBS_SORT)
                          ? SortedPlace(text, combo->count(), [combo](int n) { return combo->itemText(n); })
                          : combo->count();
    return InsertString(index, lpszString);
}

int CComboBox::InsertString(int nIndex, const char* lpszString) {
    QComboBox* combo = Combo(*this);
    // An index past the end fails, while any negative index appends.
    if (!combo || nIndex > combo->count())
        return CB_ERR;
    if (nIndex < 0)
        nIndex = combo->count();
    const QSignalBlocker quiet(combo);
    const bool wasEmpty = combo->count() == 0;
    // The item data starts at 0, so GetItemData on a fresh entry answers 0.
    combo->insertItem(nIndex, FromUtf8(lpszString), QVariant::fromValue<qulonglong>(0));
    combo->setItemData(nIndex, QVariant::fromValue<qulonglong>(0), kItemDataRole);
    // Inserting into an empty non-editable QComboBox makes the first entry current; this step
    // undoes that.
    if (wasEmpty && !combo->isEditable())
        combo->setCurrentIndex(-1);   // a new list has no selection
    return nIndex;
}

int CComboBox::DeleteString(UINT nIndex) {
    QComboBox* combo = Combo(*this);
    if (!combo || static_cast<int>(nIndex) >= combo->count())
        return CB_ERR;
    const QSignalBlocker quiet(combo);
    combo->removeItem(static_cast<int>(nIndex));
    // Answers the number of entries left.
    return combo->count();
}

void CComboBox::ResetContent() {
    if (QComboBox* combo = Combo(*this)) {
        const QSignalBlocker quiet(combo);
        // Blocked, so clearing sends nothing to the parent.
        combo->clear();
    }
}

int CComboBox::GetLBText(int nIndex, std::string& text) const {
    QComboBox* combo = Combo(*this);
    if (!combo || nIndex < 0 || nIndex >= combo->count())
        return CB_ERR;
    // CB_ERR for an index outside 0..count-1; otherwise the length in bytes.
    return CopyEntryText(combo->itemText(nIndex), text);
}

int CComboBox::GetLBTextLen(int nIndex) const {
    std::string text;
    // The text is fetched only to measure it; CB_ERR passes through unchanged.
    return GetLBText(nIndex, text);
}

int CComboBox::FindString(int nStartAfter, const char* lpszString) const {
    QComboBox* combo = Combo(*this);
    if (!combo)
        return CB_ERR;
    // false asks FindListString for a prefix match; FindStringExact passes true for the whole
    // string.
    return FindListString([combo](int n) { return combo->itemText(n); }, combo->count(), nStartAfter, lpszString, false);
}

int CComboBox::FindStringExact(int nStartAfter, const char* lpszString) const {
    QComboBox* combo = Combo(*this);
    if (!combo)
        return CB_ERR;
    return FindListString([combo](int n) { return combo->itemText(n); }, combo->count(), nStartAfter, lpszString, true);
}

int CComboBox::SelectString(int nStartAfter, const char* lpszString) {
    const int found = FindString(nStartAfter, lpszString);
    // When nothing is found the selection is left alone.
    if (found != CB_ERR)
        SetCurSel(found);
    return found;
}

int CComboBox::GetCurSel() const {
    QComboBox* combo = Combo(*this);
    // -1 with no selection, which is the same value as CB_ERR.
    return combo ? combo->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect) {
    QComboBox* combo = Combo(*this);
    if (!combo)
        return CB_ERR;
    const QSignalBlocker quiet(combo);
    // -1 and any other out-of-range index both clear the selection and the field's text, and both
    // answer CB_ERR.
    if (nSelect < 0 || nSelect >= combo->count()) {
        combo->setCurrentIndex(-1);
        if (combo->lineEdit())
            combo->lineEdit()->clear();
        return CB_ERR;
    }
    combo->setCurrentIndex(nSelect);
    return nSelect;
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const {
    QComboBox* combo = Combo(*this);
    // An index out of range answers CB_ERR converted to DWORD_PTR, which has all bits set.
    if (!combo || nIndex < 0 || nIndex >= combo->count())
        return static_cast<DWORD_PTR>(CB_ERR);
    return static_cast<DWORD_PTR>(combo->itemData(nIndex, kItemDataRole).toULongLong());
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    QComboBox* combo = Combo(*this);
    if (!combo || nIndex < 0 || nIndex >= combo->count())
        return CB_ERR;
    combo->setItemData(nIndex, QVariant::fromValue<qulonglong>(dwItemData), kItemDataRole);
    // Success answers 0.
    return 0;
}

int CComboBox::SetDroppedWidth(UINT nWidth) {
    QComboBox* combo = Combo(*this);
    if (!combo)
        return CB_ERR;
    // Sets only a minimum; the popup may still be wider.
    combo->view()->setMinimumWidth(static_cast<int>(nWidth));
    return static_cast<int>(nWidth);
}

int CComboBox::GetDroppedWidth() const {
    QComboBox* combo = Combo(*this);
    if (!combo)
        return CB_ERR;
    // The popup is never narrower than the box, so the answer is the larger of the two. Example:
    // minimum 80 with a box 120 wide answers 120.
    return std::max(combo->view()->minimumWidth(), combo->width());
}

void CComboBox::ShowDropDown(BOOL bShowIt) {
    QComboBox* combo = Combo(*this);
    if (!combo)
        return;
    // This goes through CComboWidget's overrides, so opening or closing from code also sends
    // CBN_DROPDOWN or CBN_CLOSEUP.
    if (bShowIt)
        combo->showPopup();
    else
        combo->hidePopup();
}

BOOL CComboBox::GetDroppedState() const {
    QComboBox* combo = Combo(*this);
    return combo && combo->view()->isVisible() ? TRUE : FALSE;
}

BOOL CComboBox::LimitText(int nMaxChars) {
    QComboBox* combo = Combo(*this);
    if (!combo || !combo->lineEdit())
        return FALSE;
    // 0 or a negative count lifts the limit to QLineEdit's largest length.
    combo->lineEdit()->setMaxLength(nMaxChars > 0 ? nMaxChars : 0x7FFFFFFE);
    return TRUE;
}

LRESULT CComboBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    QComboBox* combo = Combo(*this);
    QLineEdit* field = combo ? combo->lineEdit() : nullptr;
    // A box without an edit field keeps CWnd's handling of every message.
    if (!field)
        return CWnd::DefWindowProc(message, wParam, lParam);
    switch (message) {
    case WM_SETTEXT: {
        const QSignalBlocker quiet(field);
        // The field's signals are blocked while the text is set. A null lParam empties the field.
        field->setText(QString::fromUtf8(lParam ? reinterpret_cast<const char*>(lParam) : ""));
        return TRUE;
    }
    case WM_GETTEXTLENGTH:
    case WM_GETTEXT: {
        // Both messages measure in UTF-8 bytes. WM_GETTEXT copies into the caller's buffer, whose
        // size is wParam.
        const QByteArray utf8 = field->text().toUtf8();
        if (message == WM_GETTEXTLENGTH)
            return utf8.size();
        return static_cast<LRESULT>(platform_detail::CopyText(utf8.toStdString(), reinterpret_cast<char*>(lParam),
                                                              static_cast<std::size_t>(wParam)));
    }
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

BOOL CComboBox::SetEditSel(int nStartChar, int nEndChar) {
    QComboBox* combo = Combo(*this);
    QLineEdit* field = combo ? combo->lineEdit() : nullptr;
    if (!field)
        return FALSE;
    // Any negative start removes the selection, whatever the end.
    if (nStartChar < 0) {
        field->deselect();
        return TRUE;
    }
    const int length = static_cast<int>(field->text().size());
    // Both ends are clamped to the text. Example: with 5 characters, (2, 10) selects positions 2
    // to 5, and (4, 1) leaves an empty selection at 4.
    const int start = std::min(nStartChar, length);
    const int end = nEndChar < 0 ? length : std::clamp(nEndChar, start, length);
    field->setSelection(start, end - start);
    return TRUE;
}

DWORD CComboBox::GetEditSel() const {
    QComboBox* combo = Combo(*this);
    QLineEdit* field = combo ? combo->lineEdit() : nullptr;
    if (!field)
        return static_cast<DWORD>(CB_ERR);
    if (!field->hasSelectedText()) {
        // Without a selection, both words hold the caret. Example: a caret at 3 answers
        // 0x00030003.
        const auto caret = static_cast<DWORD>(field->cursorPosition());
        return caret | (caret << 16);
    }
    const auto start = static_cast<DWORD>(field->selectionStart());
    const auto end = start + static_cast<DWORD>(field->selectedText().size());
    // Example: "abc" selected from position 2 answers 2 | (5 << 16).
    return start | (end << 16);
}

// ---- CListBox -------------------------------------------------------------------------

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("LISTBOX", nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

QWidget* CListBox::CreateWidget(QWidget* parent, DWORD dwStyle) {
    m_dwStyle = dwStyle;
    auto* list = new QListWidget(parent);
    // LBS_EXTENDEDSEL wins over LBS_MULTIPLESEL. Only SingleSelection counts as a single-selection
    // list in the methods below.
    list->setSelectionMode((dwStyle & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                           : (dwStyle & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                         : QAbstractItemView::SingleSelection);
    platform_detail::MarkAsPart(list->viewport());
    if (IsOwnerDrawn(dwStyle)) {
        InstallOwnerDraw(list, list, ODT_LISTBOX, (dwStyle & LBS_OWNERDRAWVARIABLE) != 0);
        // Fixed-height items let the view assume every row is the same size.
        list->setUniformItemSizes((dwStyle & LBS_OWNERDRAWVARIABLE) == 0);
    }
    // Without LBS_NOTIFY, no signal is connected and the parent hears nothing.
    if (dwStyle & LBS_NOTIFY) {
        // Changes made by code block the list's signals: only the user's are told.
        QObject::connect(list, &QListWidget::itemSelectionChanged, list, [list] {
            if (CWnd* self = CWnd::FromWidget(list))
                NotifyParentCommand(*self, LBN_SELCHANGE);
        });
        QObject::connect(list, &QListWidget::itemDoubleClicked, list, [list] {
            if (CWnd* self = CWnd::FromWidget(list))
                NotifyParentCommand(*self, LBN_DBLCLK);
        });
    }
    return list;
}

int CListBox::GetCount() const {
    QListWidget* list = List(*this);
    return list ? list->count() : LB_ERR;
}

int CListBox::AddString(const char* lpszString) {
    QListWidget* list = List(*this);
    if (!list)
        return LB_ERR;
    const QString text = FromUtf8(lpszString);
    // Sorted the same way as the combo box, reading each row's text.
    const int index = (ListStyle(*this, m_dwStyle) & LBS_SORT)
                          ? SortedPlace(text, list->count(), [list](int n) { return list->item(n)->text(); })
                          : list->count();
    return InsertString(index, lpszString);
}

int CListBox::InsertString(int nIndex, const char* lpszString) {
    QListWidget* list = List(*this);
    // The same index rules as the combo box: past the end fails, and a negative index appends.
    if (!list || nIndex > list->count())
        return LB_ERR;
    if (nIndex < 0)
        nIndex = list->count();
    const QSignalBlocker quiet(list);
    auto* item = new QListWidgetItem(FromUtf8(lpszString));
    item->setData(kItemDataRole, QVariant::fromValue<qulonglong>(0));
    list->insertItem(nIndex, item);
    return nIndex;
}

int CListBox::DeleteString(UINT nIndex) {
    QListWidget* list = List(*this);
    if (!list || static_cast<int>(nIndex) >= list->count())
        return LB_ERR;
    const QSignalBlocker quiet(list);
    // takeItem gives the item back to the caller, so it must be deleted here.
    delete list->takeItem(static_cast<int>(nIndex));
    return list->count();
}

void CListBox::ResetContent() {
    if (QListWidget* list = List(*this)) {
        const QSignalBlocker quiet(list);
        list->clear();
    }
}

int CListBox::GetText(int nIndex, std::string& text) const {
    QListWidget* list = List(*this);
    if (!list || nIndex < 0 || nIndex >= list->count())
        return LB_ERR;
    // The answer is the byte length of the text's UTF-8 form.
    return CopyEntryText(list->item(nIndex)->text(), text);
}

int CListBox::GetTextLen(int nIndex) const {
    std::string text;
    // The text is fetched only to measure it; LB_ERR passes through unchanged.
    return GetText(nIndex, text);
}

int CListBox::FindString(int nStartAfter, const char* lpszString) const {
    QListWidget* list = List(*this);
    if (!list)
        return LB_ERR;
    // false asks FindListString for a prefix match; FindStringExact passes true for the whole
    // string.
    return FindListString([list](int n) { return list->item(n)->text(); }, list->count(), nStartAfter, lpszString, false);
}

int CListBox::FindStringExact(int nStartAfter, const char* lpszString) const {
    QListWidget* list = List(*this);
    if (!list)
        return LB_ERR;
    return FindListString([list](int n) { return list->item(n)->text(); }, list->count(), nStartAfter, lpszString, true);
}

int CListBox::SelectString(int nStartAfter, const char* lpszString) {
    const int found = FindString(nStartAfter, lpszString);
    // When nothing is found the selection is left alone.
    if (found != LB_ERR)
        SetCurSel(found);
    return found;
}

int CListBox::GetCurSel() const {
    QListWidget* list = List(*this);
    if (!list)
        return LB_ERR;
    if (list->selectionMode() != QAbstractItemView::SingleSelection)
        return list->currentRow();   // the focused entry, as a multiple-selection list answers
    const auto selected = list->selectedItems();
    // The first selected row, or LB_ERR when nothing is selected.
    return selected.isEmpty() ? LB_ERR : list->row(selected.front());
}

int CListBox::SetCurSel(int nSelect) {
    QListWidget* list = List(*this);
    // Fails in a multiple-selection list, which uses SetSel instead.
    if (!list || list->selectionMode() != QAbstractItemView::SingleSelection)
        return LB_ERR;
    const QSignalBlocker quiet(list);
    if (nSelect < 0 || nSelect >= list->count()) {
        list->clearSelection();
        // -1 clears the selection and answers 0; any other out-of-range index also clears it but
        // answers LB_ERR.
        return nSelect == -1 ? 0 : LB_ERR;
    }
    // The row becomes current and the only selected one, and is then scrolled into view.
    list->setCurrentRow(nSelect, QItemSelectionModel::ClearAndSelect);
    list->scrollToItem(list->item(nSelect));
    return nSelect;
}

int CListBox::GetSel(int nIndex) const {
    QListWidget* list = List(*this);
    if (!list || nIndex < 0 || nIndex >= list->count())
        return LB_ERR;
    // Answers 1 or 0 in any selection mode.
    return list->item(nIndex)->isSelected() ? 1 : 0;
}

int CListBox::SetSel(int nIndex, BOOL bSelect) {
    QListWidget* list = List(*this);
    // Fails in a single-selection list and for an index past the end.
    if (!list || list->selectionMode() == QAbstractItemView::SingleSelection || nIndex >= list->count())
        return LB_ERR;
    const QSignalBlocker quiet(list);
    // -1 matches every row. Any other negative index matches none, yet still answers 0.
    for (int row = 0; row < list->count(); ++row)
        if (nIndex == -1 || row == nIndex)
            list->item(row)->setSelected(bSelect != FALSE);
    return 0;
}

// Fails in a single-selection list.
int CListBox::GetSelCount() const {
    QListWidget* list = List(*this);
    if (!list || list->selectionMode() == QAbstractItemView::SingleSelection)
        return LB_ERR;
    return static_cast<int>(list->selectedItems().size());
}

int CListBox::GetSelItems(int nMaxItems, int* rgIndex) const {
    QListWidget* list = List(*this);
    if (!list || list->selectionMode() == QAbstractItemView::SingleSelection)
        return LB_ERR;
    int count = 0;
    // Indexes are written in ascending order and stop at nMaxItems, so rgIndex needs that many
    // slots. A count of 0 or less writes nothing and answers 0.
    for (int row = 0; row < list->count() && count < nMaxItems; ++row)
        if (list->item(row)->isSelected())
            rgIndex[count++] = row;
    return count;
}

DWORD_PTR CListBox::GetItemData(int nIndex) const {
    QListWidget* list = List(*this);
    // An index out of range answers LB_ERR converted to DWORD_PTR.
    if (!list || nIndex < 0 || nIndex >= list->count())
        return static_cast<DWORD_PTR>(LB_ERR);
    return static_cast<DWORD_PTR>(list->item(nIndex)->data(kItemDataRole).toULongLong());
}

int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    QListWidget* list = List(*this);
    if (!list || nIndex < 0 || nIndex >= list->count())
        return LB_ERR;
    list->item(nIndex)->setData(kItemDataRole, QVariant::fromValue<qulonglong>(dwItemData));
    return 0;
}

int CListBox::GetTopIndex() const {
    QListWidget* list = List(*this);
    if (!list)
        return LB_ERR;
    // The entry at a point just inside the viewport's top-left corner. When there is none, row()
    // gives -1 and the answer becomes 0.
    const int row = list->row(list->itemAt(2, 2));
    return std::max(row, 0);
}

int CListBox::SetTopIndex(int nIndex) {
    QListWidget* list = List(*this);
    if (!list || nIndex < 0 || nIndex >= list->count())
        return LB_ERR;
    // The entry is scrolled to the top of the view.
    list->scrollToItem(list->item(nIndex), QAbstractItemView::PositionAtTop);
    return 0;
}

// ---- owner drawing ------------------------------------------------------------------------

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}

// The base does nothing; a derived owner-drawn combo box gives the item heights here.
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // Owner-draw messages go to this control's handlers first; everything else goes to CWnd.
    if (TakeOwnerDraw(*this, m_dwStyle, message, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}

// The base does nothing; a derived owner-drawn list box gives the item heights here.
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // Owner-draw messages go to this control's handlers first; everything else goes to CWnd.
    if (TakeOwnerDraw(*this, m_dwStyle, message, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
