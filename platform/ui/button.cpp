/*
 * Builds the widget behind a button window from its BS_ type and answers the button messages
 * against that widget. CreateWidget picks a check box, a radio button grouped by WS_GROUP among
 * its siblings, a group box with the caption drawn in its frame line, an owner-drawn push button,
 * or a plain push button, then stores the style on the widget. ClearGroup and OnChildNotify read
 * that stored style back later. Clicks reach the parent as WM_COMMAND through NotifyClicks, and
 * DefWindowProc turns BM_ check and state messages into reads and writes of the widget.
 */
#include "platform/ui/button.h"

#include "platform/gdi/dc.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/syscolor.h"

#include <QCheckBox>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

IMPLEMENT_DYNAMIC(CButton, CWnd)

namespace {

// The low four bits pick the kind: BS_AUTORADIOBUTTON | WS_GROUP gives 0x9.
DWORD ButtonType(DWORD style) {
    return style & BS_TYPEMASK;
}

// A radio button grouped by styles, not by its parent: the toolkit's own
// grouping would make every radio button of a dialog one group.
class CRadioWidget : public QRadioButton {
public:
    CRadioWidget(QWidget* parent, bool automatic) : QRadioButton(parent), m_automatic(automatic) {
        // The toolkit's exclusivity would group every radio button of one parent; ClearGroup does
        // the grouping instead.
        setAutoExclusive(false);
    }

protected:
    // Runs on each click before the click is reported, so a plain radio button still tells its
    // parent of the click but keeps its check.
    void nextCheckState() override {
        if (!m_automatic)
            return;   // the parent decides
        // Checks even when already checked, so clicking a checked automatic radio button never
        // unchecks it.
        setChecked(true);
        ClearGroup();
    }

private:
    // Clears the other automatic radio buttons of this one's group.
    void ClearGroup() {
        QWidget* parent = parentWidget();
        if (!parent)
            return;
        const QList<QWidget*> siblings = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        const qsizetype self = siblings.indexOf(this);
        qsizetype first = self;
        // Walks back to the nearest sibling with WS_GROUP, or to the first child. With siblings
        // A(WS_GROUP), B, self, D(WS_GROUP), `first` ends at A, and the loop clears A and B and
        // stops at D.
        while (first > 0 && !(GetWidgetStyle(siblings[first]) & WS_GROUP))
            --first;
        for (qsizetype i = first; i < siblings.size(); ++i) {
            // `i > first` keeps the group's own opening WS_GROUP from ending the scan.
            if (i > first && (GetWidgetStyle(siblings[i]) & WS_GROUP))
                break;
            auto* radio = dynamic_cast<CRadioWidget*>(siblings[i]);
            // Only this file's radio buttons are cleared, and only automatic ones; plain radio
            // buttons and other controls keep their state.
            if (radio && radio != this && radio->m_automatic)
                radio->setChecked(false);
        }
    }

    bool m_automatic;
};

// A group box whose caption stands in the top line of its frame, a little in
// from the left, as the system draws it; the toolkit's styles put the caption
// above the frame, outside the rectangle the dialog gave the box.
//
// Its access key ("&Bass") goes, as the system's does, to the first control
// after it in the tab order: in a dialog the box holds no controls of its
// own (they are its siblings), and the toolkit would look among its children.
class CGroupBoxWidget : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    bool event(QEvent* event) override {
        // Only a box with no focusable child of its own passes its access key on; otherwise the
        // toolkit handles it.
        if (event->type() == QEvent::Shortcut && !HasFocusableChild())
            if (QWidget* next = NextTabStop()) {
                next->setFocus(Qt::ShortcutFocusReason);
                return true;
            }
        return QGroupBox::event(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        // The frame starts half a line down, so its top line runs through the caption's middle: a
        // font 16 high puts it at y = 8.
        const int top = metrics.height() / 2;
        const QRect frame = rect().adjusted(0, top, -1, -1);
        // An etched line: shadow, then highlight one pixel in.
        painter.setPen(palette().color(QPalette::Mid));
        // A pen rectangle covers one pixel more than its size, so the shadow is pulled in one
        // pixel and the highlight is drawn one pixel right and down of it.
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(frame.adjusted(1, 1, 0, 0));
        const QString caption = title();
        if (caption.isEmpty())
            return;
        // The band clears the frame line behind the caption. With an average width of 7 and a
        // caption 40 wide, the band runs from x 7, 47 wide, and the text starts at x 10.
        const int inset = metrics.averageCharWidth();
        const QRect band(inset, 0, metrics.horizontalAdvance(caption) + inset, metrics.height());
        painter.fillRect(band, palette().color(QPalette::Window));
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(band.adjusted(inset / 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                         caption);
    }

private:
    // A widget counts only if it takes tab focus and is enabled and visible.
    static bool TakesTab(const QWidget* widget) {
        return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled() &&
               widget->isVisible();
    }
    bool HasFocusableChild() const {
        for (const QWidget* child : findChildren<QWidget*>())
            if (TakesTab(child))
                return true;
        return false;
    }
    QWidget* NextTabStop() const {
        // Follows the focus chain until it wraps back to the box, and stays inside the box's own
        // top-level window.
        for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain())
            if (TakesTab(widget) && widget->window() == window())
                return widget;
        return nullptr;
    }
};

// A check box that checks itself only when automatic. A three-state one
// steps unchecked, checked, indeterminate (the toolkit's own order puts the
// partial state first).
class CCheckWidget : public QCheckBox {
public:
    CCheckWidget(QWidget* parent, bool automatic, bool threeState) : QCheckBox(parent), m_automatic(automatic) {
        setTristate(threeState);
    }

protected:
    void nextCheckState() override {
        if (!m_automatic)
            return;
        if (!isTristate()) {
            QCheckBox::nextCheckState();
            return;
        }
        // Any state other than unchecked or checked, that is indeterminate, goes back to
        // unchecked.
        switch (checkState()) {
        case Qt::Unchecked:
            setCheckState(Qt::Checked);
            break;
        case Qt::Checked:
            setCheckState(Qt::PartiallyChecked);
            break;
        default:
            setCheckState(Qt::Unchecked);
            break;
        }
    }

private:
    bool m_automatic;
};

// The click goes to whichever window is the button's parent when it happens.
void NotifyClicks(QAbstractButton* button) {
    // The button is the connection's context, so the handler goes away with it. The id is cut to
    // its low 16 bits for the WPARAM.
    QObject::connect(button, &QAbstractButton::clicked, button, [button] {
        CWnd* self = CWnd::FromWidget(button);
        CWnd* parentWnd = self ? self->GetParent() : nullptr;
        if (!parentWnd)
            return;
        parentWnd->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(self->GetDlgCtrlID()), BN_CLICKED),
                               reinterpret_cast<LPARAM>(self->m_hWnd));
    });
}

// An owner-drawn button: its face is what the parent draws on a surface of
// the button's size, through a DC, at each paint.
class COwnerDrawWidget : public QPushButton {
public:
    explicit COwnerDrawWidget(QWidget* parent) : QPushButton(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        CWnd* self = CWnd::FromWidget(this);
        CWnd* parentWnd = self ? self->GetParent() : nullptr;
        // The surface is made again only when the size changed. Then it is filled with the button
        // face, which shows if the parent draws nothing.
        if (m_surface.size() != size())
            m_surface = QImage(size(), QImage::Format_RGB32);
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        m_surface.fill(QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
        // A zero-sized button gives a null image, which gets no WM_DRAWITEM.
        if (parentWnd && !m_surface.isNull()) {
            CDC dc;
            dc.AttachImage(&m_surface, DCKind::Display);
            DRAWITEMSTRUCT item;
            item.CtlType = ODT_BUTTON;
            item.CtlID = static_cast<UINT>(self->GetDlgCtrlID());
            item.itemAction = ODA_DRAWENTIRE;
            // For example, a pressed button that has the focus gets ODS_SELECTED | ODS_FOCUS.
            item.itemState = (isDown() ? UINT{ODS_SELECTED} : 0u) | (hasFocus() ? UINT{ODS_FOCUS} : 0u) |
                             (isEnabled() ? 0u : UINT{ODS_DISABLED}) | (isChecked() ? UINT{ODS_CHECKED} : 0u);
            item.hwndItem = self->m_hWnd;
            item.hDC = &dc;
            item.rcItem = {0, 0, width(), height()};
            // SendMessage returns only after the parent has drawn, so the DC is released and the
            // image is painted only afterwards.
            parentWnd->SendMessage(WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
            dc.DeleteDC();
        }
        QPainter(this).drawImage(0, 0, m_surface);
    }

private:
    QImage m_surface;   // what the last paint drew
};

}  // namespace

BOOL CButton::Create(const char* lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("BUTTON", lpszCaption, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

QWidget* CButton::CreateWidget(QWidget* parent, DWORD dwStyle) {
    QWidget* widget = nullptr;
    switch (ButtonType(dwStyle)) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        const DWORD type = ButtonType(dwStyle);
        // The AUTO forms check themselves, and the 3STATE forms add the indeterminate state.
        auto* box = new CCheckWidget(parent, type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE,
                                     type == BS_3STATE || type == BS_AUTO3STATE);
        NotifyClicks(box);
        widget = box;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* radio = new CRadioWidget(parent, ButtonType(dwStyle) == BS_AUTORADIOBUTTON);
        NotifyClicks(radio);
        widget = radio;
        break;
    }
    case BS_GROUPBOX:
        widget = new CGroupBoxWidget(parent);
        widget->setFocusPolicy(Qt::NoFocus);
        break;
    case BS_OWNERDRAW: {
        auto* button = new COwnerDrawWidget(parent);
        NotifyClicks(button);
        widget = button;
        break;
    }
    // Push buttons, and any type value not named above (for example 0x8 or 0xA), become a plain
    // push button.
    default: {
        auto* button = new QPushButton(parent);
        button->setDefault(ButtonType(dwStyle) == BS_DEFPUSHBUTTON);
        NotifyClicks(button);
        widget = button;
        break;
    }
    }
    // Later code reads the stored style back: ClearGroup reads WS_GROUP and OnChildNotify reads
    // the BS_ type.
    SetWidgetStyle(widget, dwStyle);
    return widget;
}

int CButton::GetCheck() const {
    // Sent as a message so that handlers see it first; DefWindowProc gives the answer.
    return static_cast<int>(SendMessage(BM_GETCHECK));
}

void CButton::SetCheck(int nCheck) {
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
}

UINT CButton::GetState() const {
    return static_cast<UINT>(SendMessage(BM_GETSTATE));
}

void CButton::SetState(BOOL bHighlight) {
    SendMessage(BM_SETSTATE, static_cast<WPARAM>(bHighlight));
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // Only an owner-drawn button takes WM_DRAWITEM here and reports TRUE; other buttons pass it
    // on.
    if (message == WM_DRAWITEM && (GetWidgetStyle(GetWidget()) & BS_TYPEMASK) == BS_OWNERDRAW) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    QWidget* widget = GetWidget();
    switch (message) {
    case BM_GETSTATE:
        // The pushed bit is combined with the check bit. A widget that is not a button answers 0.
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            return (button->isDown() ? LRESULT{BST_PUSHED} : 0) |
                   (button->isCheckable() && button->isChecked() ? LRESULT{BST_CHECKED} : LRESULT{BST_UNCHECKED});
        return 0;
    case BM_SETSTATE:
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setDown(wParam != 0);
        return 0;
    case BM_GETCHECK:
        // A three-state box is read first, since isChecked cannot tell the partial state apart.
        if (auto* box = qobject_cast<QCheckBox*>(widget); box && box->isTristate())
            return box->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                   : box->checkState() == Qt::Checked       ? BST_CHECKED
                                                             : BST_UNCHECKED;
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            return button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        return BST_UNCHECKED;
    case BM_SETCHECK:
        if (auto* box = qobject_cast<QCheckBox*>(widget); box && box->isTristate()) {
            // Any value other than unchecked or indeterminate checks the box, so 5 gives
            // Qt::Checked.
            box->setCheckState(wParam == BST_INDETERMINATE ? Qt::PartiallyChecked
                               : wParam != BST_UNCHECKED   ? Qt::Checked
                                                           : Qt::Unchecked);
            return 0;
        }
        // Push buttons are not checkable and ignore the message.
        if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isCheckable())
            button->setChecked(wParam != BST_UNCHECKED);
        return 0;
    case WM_SETTEXT:
        // A group box shows its text as its title.
        if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            // A null text pointer sets an empty title.
            const QString text = QString::fromUtf8(lParam ? reinterpret_cast<const char*>(lParam) : "");
            box->setTitle(text);
            box->setWindowTitle(text);   // what GetWindowText reads
            return TRUE;
        }
        break;
    default:
        break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}
