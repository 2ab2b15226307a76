/*
 * Gives each CWnd a Qt widget plus a hidden message window whose handle stands for it, and routes
 * every message to the CWnd's WindowProc. Attach links the two and records the pair in two tables,
 * which FromHandle and FromWidget consult. EndWindow undoes this in a fixed order: WM_DESTROY, the
 * child windows, WM_NCDESTROY, then PostNcDestroy. CallWndProc keeps a thread-local stack of the
 * messages being handled, which Default and reflection read, and turns a handler's exception into
 * a result. DeliverEventMessage and TakeEventDefault send a widget's Qt event as a message and
 * report whether its handler passed it to the default handling.
 */
#include "platform/ui/wnd.h"

#include "platform/core/window.h"
#include "platform/ui/captureloop.h"
#include "platform/ui/cmdui.h"
#include "platform/ui/ownerdraw.h"
#include "platform/ui/wnd_private.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

namespace {

// The shortest elapse a window timer runs at.
constexpr UINT kMinTimerElapse = 10;

// A plain window's widget: it takes the input it is given, so that what its
// CWnd hands to the default handling does not travel on to a parent widget.
class CWndWidget : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
    void keyPressEvent(QKeyEvent* event) override { event->accept(); }
    void keyReleaseEvent(QKeyEvent* event) override { event->accept(); }
};

// The windows of the user-interface thread, by handle and by widget.
struct CWindowTable {
    // Filled by Attach and emptied by UnsubclassWindow and EndWindow. When a window ends, byWidget
    // loses its entry first, while WM_NCDESTROY is still delivered through byHandle.
    std::unordered_map<HWND, CWnd*> byHandle;
    std::unordered_map<const QWidget*, CWnd*> byWidget;
};

CWindowTable& Table() {
    // A function-local static is built on first use, so a lookup before any window exists finds an
    // empty table.
    static CWindowTable table;
    return table;
}

// Cleared by ReleaseCapture and by the window's own end. GetCapture looks the handle up, so it
// answers null if the handle no longer maps to a window.
HWND g_capture = nullptr;   // the window holding the mouse capture

// The messages being handled on this thread, innermost last.
thread_local std::vector<MSG> t_messages;

// A message made from a Qt event, and whether it reached the default handling.
struct CEventMessage {
    HWND hWnd;
    UINT message;
    // TakeEventDefault matches only at this depth. This keeps a DefWindowProc reached by a nested
    // message, sent from inside the handler, from being taken as this event's default.
    std::size_t depth;   // the depth of t_messages while its handler runs
    bool defaultWanted;
};
thread_local std::vector<CEventMessage> t_events;

std::mutex g_hookMutex;
// SetWndProcExceptionHook swaps this under the mutex. CallWndProc copies it under the lock and
// calls the copy outside, so a running hook may itself replace the hook.
WndProcExceptionHook g_hook;   // guarded by g_hookMutex; empty: the default

// Reports the error and answers 0, except for WM_CREATE, where -1 makes Create destroy the window
// and fail.
LRESULT DefaultWndProcException(std::exception_ptr error, const MSG& msg) {
    ReportHandlerError(error);
    return msg.message == WM_CREATE ? -1 : 0;   // a window whose creation failed is refused
}

// A control's id is stored as its widget's object name in decimal; for example, 1001 becomes
// "1001". GetDlgCtrlID parses it back, and GetDlgItem and SubclassDlgItem search by it.
QString IdName(int nID) {
    return QString::number(nID);
}

// Widgets that have a text property keep a window's text there; others keep it as the window
// title.
bool HasTextProperty(const QWidget* widget) {
    return widget->metaObject()->indexOfProperty("text") >= 0;
}

}  // namespace

// The hidden window behind a CWnd's handle: what reaches the handle reaches
// the CWnd's WindowProc.
class CWnd::Handle : public CMsgWindow {
public:
    // Holding a reference is enough, since the CWnd owns this handle through m_handle and resets
    // it before it goes.
    explicit Handle(CWnd& owner) : m_owner(owner) {}
    QMetaObject::Connection widgetGone;   // the widget's destroyed signal

protected:
    // Everything sent or posted to the handle lands here and takes CallWndProc's path, so capture
    // loops, the message stack and exception handling apply to every message.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        return platform_detail::CallWndProc(m_owner, message, wParam, lParam);
    }

private:
    CWnd& m_owner;   // owns this handle
};

// ---- the handling of one message ------------------------------------------------------

WndProcExceptionHook SetWndProcExceptionHook(WndProcExceptionHook hook) {
    // Answers the previous hook; installing an empty hook brings back DefaultWndProcException.
    std::lock_guard lock(g_hookMutex);
    std::swap(g_hook, hook);
    return hook;
}

namespace platform_detail {

LRESULT CallWndProc(CWnd& wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A running capture loop may consume the message first. It then never reaches the window, and
    // the answer is 0.
    if (OfferToCaptureLoop(wnd.m_hWnd, message, wParam, lParam))
        return 0;
    MSG current;
    current.hwnd = wnd.m_hWnd;
    current.message = message;
    current.wParam = wParam;
    current.lParam = lParam;
    // Pushed before WindowProc and popped after, so nested sends stack up and GetCurrentMessage
    // always sees the innermost message.
    t_messages.push_back(current);
    LRESULT result = 0;
    try {
        result = wnd.WindowProc(message, wParam, lParam);   // may destroy `wnd`
    } catch (...) {
        // Copied under the lock so the hook runs without the mutex held.
        WndProcExceptionHook hook;
        {
            std::lock_guard lock(g_hookMutex);
            hook = g_hook;
        }
        try {
            result = hook ? hook(std::current_exception(), current)
                          : DefaultWndProcException(std::current_exception(), current);
        } catch (...) {
            ReportHandlerError(std::current_exception());   // the hook failed: never past here
        }
    }
    // Only the thread's stack is touched after WindowProc; `wnd` is not used again.
    t_messages.pop_back();
    return result;
}

bool DeliverEventMessage(CWnd& wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A window without a handle leaves the event to its widget (true).
    const HWND hWnd = wnd.m_hWnd;
    if (!hWnd)
        return true;
    // The expected depth is one more than now, since CallWndProc pushes this message before its
    // handler runs.
    t_events.push_back({hWnd, message, t_messages.size() + 1, false});
    // Kept as an index rather than a reference, because nested events push onto t_events and may
    // reallocate it.
    const std::size_t index = t_events.size() - 1;
    ::SendMessage(hWnd, message, wParam, lParam);
    // True only when the handler, at its own depth, reached DefWindowProc for this message; an
    // OnLButtonDown that calls Default is one example.
    const bool wanted = t_events[index].defaultWanted;
    t_events.pop_back();
    return wanted;
}

// Only the innermost event counts, and only for the same window, the same message and the recorded
// depth. A match marks the event, and DefWindowProc then does nothing more.
bool TakeEventDefault(const CWnd& wnd, UINT message) {
    if (t_events.empty())
        return false;
    CEventMessage& event = t_events.back();
    if (event.hWnd != wnd.m_hWnd || event.message != message || event.depth != t_messages.size())
        return false;
    event.defaultWanted = true;
    return true;
}

void SendToTopLevelWindows(UINT message, WPARAM wParam, LPARAM lParam) {
    // Handles first: a handler may destroy windows meanwhile.
    std::vector<HWND> windows;
    // Only windows whose widget is top-level are sent to, in the hash table's order.
    for (const auto& [hWnd, wnd] : Table().byHandle)
        if (wnd->GetWidget() && wnd->GetWidget()->isWindow())
            windows.push_back(hWnd);
    for (HWND hWnd : windows)
        ::SendMessage(hWnd, message, wParam, lParam);
}

}  // namespace platform_detail

// ---- creation and destruction ---------------------------------------------------------

CWnd::CWnd() = default;

CWnd::~CWnd() {
    // A CWnd destroyed while its window exists ends the window and schedules its widget's
    // deletion.
    if (m_hWnd)
        EndWindow(true);
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    const auto& byHandle = Table().byHandle;
    auto found = byHandle.find(hWnd);
    return found == byHandle.end() ? nullptr : found->second;
}

CWnd* CWnd::FromWidget(const QWidget* widget) {
    const auto& byWidget = Table().byWidget;
    auto found = byWidget.find(widget);
    return found == byWidget.end() ? nullptr : found->second;
}

QWidget* CWnd::CreateWidget(QWidget* parent, DWORD) {
    return new CWndWidget(parent);
}

void CWnd::Attach(QWidget* widget) {
    // m_pWidget is set before the handle, so messages from the very first one, including
    // WM_CREATE, find the widget.
    m_pWidget = widget;
    // A window hears the pointer move over it with no button held too: the
    // score's tools follow it (time, pitch, the insert line) before a click.
    widget->setMouseTracking(true);
    m_handle = std::make_unique<Handle>(*this);
    // Both tables point at this CWnd, so a lookup by handle or by widget finds it.
    m_hWnd = m_handle->GetSafeHwnd();
    Table().byHandle[m_hWnd] = this;
    Table().byWidget[widget] = this;
    // A widget deleted by Qt (with its parent) ends the window; the widget is
    // gone by then, so nothing may touch it.
    m_handle->widgetGone = QObject::connect(widget, &QObject::destroyed, [this] {
        // byWidget is cleared and m_pWidget nulled first, so EndWindow(false) skips its child and
        // widget steps and only sends the destroy messages.
        Table().byWidget.erase(m_pWidget);
        m_pWidget = nullptr;
        EndWindow(false);
    });
    platform_detail::EnsureWindowEvents();
}

BOOL CWnd::Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, void* pContext) {
    // A CWnd makes at most one window, so a second Create fails.
    if (m_hWnd)
        return FALSE;
    const CRect place(rect);
    CREATESTRUCT create;
    create.lpCreateParams = pContext;
    create.hwndParent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    // Only a child keeps its id, passed as hMenu; a top-level window gets 0.
    create.hMenu = (dwStyle & WS_CHILD) ? nID : 0;
    create.x = place.left;
    create.y = place.top;
    create.cx = place.Width();
    create.cy = place.Height();
    create.style = dwStyle;
    create.lpszName = lpszWindowName;
    create.lpszClass = lpszClassName;
    // PreCreateWindow may refuse, or may change the style and extended style, which are read back
    // from `create`.
    if (!PreCreateWindow(create))
        return FALSE;
    dwStyle = create.style;
    m_dwExStyle = create.dwExStyle;

    QWidget* parentWidget = pParentWnd ? pParentWnd->m_pWidget : nullptr;
    const bool child = (dwStyle & WS_CHILD) != 0;
    // A child needs a parent that has a widget to live in.
    if (child && !parentWidget)
        return FALSE;
    QWidget* widget = CreateWidget(child ? parentWidget : nullptr, dwStyle);
    if (!widget)
        return FALSE;
    // A top-level window remembers its parent as its owner, which is what GetParent answers for
    // it.
    if (!child && pParentWnd)
        m_hWndOwner = pParentWnd->m_hWnd;   // an owned top-level window
    if (child)
        widget->setObjectName(IdName(static_cast<int>(nID)));
    // Negative sizes, from a rectangle whose right edge lies left of its left edge, are clamped to
    // 0.
    widget->setGeometry(place.left, place.top, std::max(place.Width(), 0), std::max(place.Height(), 0));
    Attach(widget);
    if (lpszWindowName)
        SetWindowText(lpszWindowName);

    // WM_CREATE goes out after the widget and handle exist. A -1 from OnCreate, or from a handler
    // that threw, destroys the window and fails.
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    if (!m_pWidget)
        return FALSE;   // destroyed by its own creation handler
    // The disabled and visible states are applied last, after the WM_CREATE handler has built the
    // content.
    if (dwStyle & WS_DISABLED)
        m_pWidget->setEnabled(false);
    if (dwStyle & WS_VISIBLE)
        m_pWidget->show();
    return TRUE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

BOOL CWnd::SubclassWidget(QWidget* widget) {
    // Fails for null, for a CWnd that already has a window, and for a widget another CWnd already
    // holds.
    if (!widget || m_hWnd || FromWidget(widget))
        return FALSE;
    Attach(widget);
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent || !pParent->m_pWidget)
        return FALSE;
    // Several widgets may share an id name; the first one that no CWnd holds yet is taken.
    for (QWidget* widget : pParent->m_pWidget->findChildren<QWidget*>(IdName(static_cast<int>(nID)))) {
        if (!FromWidget(widget))
            return SubclassWidget(widget);
    }
    return FALSE;
}

// Lets go of the widget without destroying it and without sending any message. The tables, handle
// and capture are cleared, and the widget is handed back to the caller.
QWidget* CWnd::UnsubclassWindow() {
    QWidget* widget = m_pWidget;
    if (!widget)
        return nullptr;
    if (g_capture == m_hWnd)
        g_capture = nullptr;
    QObject::disconnect(m_handle->widgetGone);
    Table().byWidget.erase(widget);
    Table().byHandle.erase(m_hWnd);
    m_pWidget = nullptr;
    m_handle.reset();
    m_hWnd = nullptr;
    return widget;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    EndWindow(true);
    return TRUE;
}

void CWnd::EndWindow(bool destroyWidget) {
    // The handle is copied because m_hWnd is cleared before PostNcDestroy, while the table entry
    // still has to be erased by handle.
    const HWND hWnd = m_hWnd;
    if (!hWnd)
        return;
    if (g_capture == hWnd)
        g_capture = nullptr;   // a window going away loses the capture quietly
    // WM_DESTROY comes while the widget and its children still exist.
    SendMessage(WM_DESTROY);
    // Then the child windows, as they go with it.
    if (m_pWidget) {
        // Handles are gathered first and looked up again, because ending one window may end
        // others.
        std::vector<HWND> children;
        for (QWidget* widget : m_pWidget->findChildren<QWidget*>())
            if (CWnd* child = FromWidget(widget))
                children.push_back(child->m_hWnd);
        // findChildren is recursive, so grandchildren are listed too. One already ended by its
        // parent's EndWindow no longer maps, and FromHandle skips it.
        for (HWND child : children)
            if (CWnd* wnd = FromHandle(child))
                wnd->EndWindow(false);   // its widget goes with ours
    }
    if (QWidget* widget = m_pWidget) {
        QObject::disconnect(m_handle->widgetGone);
        Table().byWidget.erase(widget);
        m_pWidget = nullptr;
        // With destroyWidget the widget is hidden now and deleted once control returns to the
        // event loop. Without it the widget is left alone.
        if (destroyWidget) {
            widget->hide();
            widget->deleteLater();
        }
    }
    // Sent while the handle still maps to this CWnd; only then is the handle dropped.
    SendMessage(WM_NCDESTROY);
    Table().byHandle.erase(hWnd);
    m_handle.reset();
    m_hWnd = nullptr;
    PostNcDestroy();   // may delete this object: nothing after it
}

// Does nothing by default. An override may delete the object, since EndWindow touches nothing
// after the call.
void CWnd::PostNcDestroy() {}

// ---- messages -------------------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessage(m_hWnd, message, wParam, lParam) ? TRUE : FALSE;
}

// Outside any message, this answers a static empty MSG rather than null.
const MSG* CWnd::GetCurrentMessage() {
    static const MSG none;
    return t_messages.empty() ? &none : &t_messages.back();
}

// Passes the innermost message to DefWindowProc, so a handler can call it without its parameters.
LRESULT CWnd::Default() {
    const MSG* current = GetCurrentMessage();
    return DefWindowProc(current->message, current->wParam, current->lParam);
}

// The message map comes first; unhandled messages go to DefWindowProc.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// WM_COMMAND and WM_NOTIFY take their own routing. WM_DRAWITEM and WM_MEASUREITEM go to the
// owner-drawn control if it takes them, otherwise to the map like any other message. Only a found
// entry counts as handled.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT result = 0;
    BOOL handled = FALSE;
    if (message == WM_COMMAND) {
        handled = OnCommand(wParam, lParam);
    } else if (message == WM_NOTIFY) {
        handled = OnNotify(wParam, lParam, &result);
    } else if ((message == WM_DRAWITEM || message == WM_MEASUREITEM) &&
               OfferOwnerDraw(message, wParam, lParam, &result)) {
        handled = TRUE;   // the owner-drawn control took it before the map (ownerdraw.h)
    } else if (const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, 0, 0)) {
        AFX_MSGCALL call;
        call.wParam = wParam;
        call.lParam = lParam;
        result = entry->pfn(this, call);
        handled = TRUE;
    }
    if (handled && pResult)
        *pResult = result;
    return handled;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A character typed with Alt is never text: a child hands it up to its
    // frame, whose menu bar may have it as a mnemonic.
    if (message == WM_SYSCHAR) {
        // Only a child widget passes it up; a top-level window ends the chain with 0.
        if (m_pWidget && !m_pWidget->isWindow())
            if (CWnd* parent = GetParent())
                return parent->SendMessage(message, wParam, lParam);
        return 0;
    }
    // Checked before the switch. When the message came from a widget event, reaching the default
    // means only that the widget's own Qt handling should go on.
    if (platform_detail::TakeEventDefault(*this, message))
        return 0;   // the widget acts on its event
    switch (message) {
    case WM_PAINT:
    case WM_ERASEBKGND:
        return platform_detail::DefaultPaintProc(*this, message, wParam, lParam);
    case WM_SETCURSOR:
        return platform_detail::DefaultSetCursorProc(*this, wParam, lParam);
    case WM_SETTEXT:
        if (m_pWidget) {
            // lParam carries UTF-8 text, and null counts as empty.
            const QString text = QString::fromUtf8(lParam ? reinterpret_cast<const char*>(lParam) : "");
            if (HasTextProperty(m_pWidget))
                m_pWidget->setProperty("text", text);
            else
                m_pWidget->setWindowTitle(text);
        }
        return TRUE;
    case WM_GETTEXTLENGTH:
    case WM_GETTEXT: {
        if (!m_pWidget)
            return 0;
        const QString value = HasTextProperty(m_pWidget) ? m_pWidget->property("text").toString()
                                                         : m_pWidget->windowTitle();
        const QByteArray utf8 = value.toUtf8();
        // The length is in UTF-8 bytes without a terminator; for example, "Zoë" is 4.
        if (message == WM_GETTEXTLENGTH)
            return utf8.size();
        // wParam is the buffer's size, and CopyText answers the count it copied.
        return static_cast<LRESULT>(platform_detail::CopyText(utf8.toStdString(), reinterpret_cast<char*>(lParam),
                                                              static_cast<std::size_t>(wParam)));
    }
    case WM_CLOSE:
        // Closing destroys the window by default, with its widget deleted later.
        DestroyWindow();
        return 0;
    case WM_CONTEXTMENU:
        // A child window nobody asked goes to its parent.
        if (m_pWidget && !m_pWidget->isWindow())
            if (CWnd* parent = GetParent())
                return parent->SendMessage(WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_IDLEUPDATECMDUI: {
        // Update handlers are asked through the owner when there is one, so a control's commands
        // follow its owner's state.
        CWnd* owner = GetOwner();
        OnUpdateCmdUI(owner ? static_cast<CCmdTarget*>(owner) : this, static_cast<BOOL>(wParam));
        return 0;
    }
    default:
        return 0;
    }
}

namespace {

// Asks a command's update handler only whether it is enabled.
class CTestCmdUI : public CCmdUI {
public:
    // Only the enabled state is recorded; check, radio and text are ignored because nothing else
    // is asked.
    void Enable(BOOL bOn) override {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(const char*) override {}
    BOOL m_bEnabled = TRUE;
};

}  // namespace

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT nID = LOWORD(wParam);
    const auto hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    if (!hWndCtrl) {
        // A menu or an accelerator: a command its update handler disables is not run.
        nCode = CN_COMMAND;
        CTestCmdUI state;
        state.m_nID = nID;
        // The update handler is asked first. One that disables the command makes this answer TRUE
        // without running it, and a command with no update handler stays enabled.
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
        if (!state.m_bEnabled)
            return TRUE;
    } else if (ReflectLastMsg(hWndCtrl)) {
        return TRUE;   // the control took its own notification
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header)
        return FALSE;
    // A sender that is one of our windows may take its own notification before the parent routes
    // it.
    if (header->hwndFrom && ReflectLastMsg(header->hwndFrom, pResult))
        return TRUE;
    AFX_NOTIFY notify;
    notify.pResult = pResult;
    notify.pNMHDR = header;
    // Routed by the id of the window that sent it, where that is one of ours: a
    // tool tip names its tool by handle in idFrom and routes as its own id.
    const CWnd* sender = header->hwndFrom ? FromHandle(header->hwndFrom) : nullptr;
    const UINT nID = sender ? static_cast<UINT>(sender->GetDlgCtrlID()) : static_cast<UINT>(header->idFrom);
    // The notification code sits in the low word and WM_NOTIFY in the high word, so the map can
    // tell notifications from commands with the same id.
    return OnCmdMsg(nID, static_cast<int>(MAKELONG(static_cast<WORD>(header->code), WM_NOTIFY)), &notify, nullptr);
}

// WM_DRAWITEM names its control by handle, WM_MEASUREITEM only by id. Either way the control,
// never this window, is offered the message as reflected.
BOOL CWnd::OfferOwnerDraw(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (!lParam)
        return FALSE;
    CWnd* control = nullptr;
    if (message == WM_DRAWITEM)
        control = FromHandle(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem);
    else
        control = GetDlgItem(static_cast<int>(reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->CtlID));
    // The check against `this` keeps a window from reflecting a message to itself.
    return control && control != this ? control->OnChildNotify(message, wParam, lParam, pResult) : FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    switch (message) {
    case WM_COMMAND:
        // The notification code comes from the high word of wParam; the id is 0 because the
        // control handles its own.
        return OnCmdMsg(0, static_cast<int>(MAKELONG(HIWORD(wParam), WM_REFLECT_BASE + WM_COMMAND)), nullptr, nullptr);
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (!header)
            return FALSE;
        AFX_NOTIFY notify;
        notify.pResult = pResult;
        notify.pNMHDR = header;
        return OnCmdMsg(0, static_cast<int>(MAKELONG(static_cast<WORD>(header->code), WM_REFLECT_BASE + WM_NOTIFY)),
                        &notify, nullptr);
    }
    case WM_DRAWITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
        // Reflected as messages of their own (ON_MESSAGE(WM_REFLECT_BASE + WM_HSCROLL, ...)).
        return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    default:
        return FALSE;
    }
}

// A handle that is not one of our windows gives FALSE, so its notification goes on to normal
// routing.
BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
    CWnd* child = FromHandle(hWndChild);
    return child ? child->SendChildNotifyLastMsg(pResult) : FALSE;
}

// Re-sends the message being handled as a child notification, which is why ReflectLastMsg only
// works inside the parent's handler.
BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
    const MSG* current = GetCurrentMessage();
    return OnChildNotify(current->message, current->wParam, current->lParam, pResult);
}

// ---- state and geometry ---------------------------------------------------------------

BOOL CWnd::ShowWindow(int nCmdShow) {
    if (!m_pWidget)
        return FALSE;
    // Answers whether the window was visible before, whatever nCmdShow does.
    const BOOL wasVisible = m_pWidget->isVisible();
    switch (nCmdShow) {
    case SW_HIDE: m_pWidget->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: m_pWidget->showMinimized(); break;
    case SW_SHOWMAXIMIZED: m_pWidget->showMaximized(); break;
    case SW_RESTORE: m_pWidget->showNormal(); break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        m_pWidget->setAttribute(Qt::WA_ShowWithoutActivating);
        m_pWidget->show();
        break;
    default: m_pWidget->show(); break;
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
    return m_pWidget && m_pWidget->isVisible();
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    if (!m_pWidget)
        return FALSE;
    // Answers whether the window was disabled before.
    const BOOL wasDisabled = !m_pWidget->isEnabled();
    m_pWidget->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    return m_pWidget && m_pWidget->isEnabled();
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL) {
    if (m_pWidget)
        m_pWidget->setGeometry(x, y, std::max(nWidth, 0), std::max(nHeight, 0));
}

void CWnd::MoveWindow(const RECT& rect, BOOL bRepaint) {
    MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, bRepaint);
}

void CWnd::GetClientRect(RECT* rect) const {
    if (!rect)
        return;
    *rect = m_pWidget ? RECT{0, 0, m_pWidget->width(), m_pWidget->height()} : RECT{};
}

void CWnd::GetWindowRect(RECT* rect) const {
    if (!rect)
        return;
    if (!m_pWidget) {
        *rect = RECT{};
        return;
    }
    // A top-level window's rectangle includes the frame the window system adds. A child's is its
    // widget's area mapped to the screen.
    QRect frame = m_pWidget->isWindow() ? m_pWidget->frameGeometry()
                                        : QRect(m_pWidget->mapToGlobal(QPoint(0, 0)), m_pWidget->size());
    *rect = RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

void CWnd::ClientToScreen(POINT* point) const {
    if (!point || !m_pWidget)
        return;
    const QPoint screen = m_pWidget->mapToGlobal(QPoint(point->x, point->y));
    *point = POINT{screen.x(), screen.y()};
}

void CWnd::ScreenToClient(POINT* point) const {
    if (!point || !m_pWidget)
        return;
    const QPoint client = m_pWidget->mapFromGlobal(QPoint(point->x, point->y));
    *point = POINT{client.x(), client.y()};
}

// Goes through WM_SETTEXT so that a window's handler can take the text; null is sent as empty.
void CWnd::SetWindowText(const char* text) {
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

void CWnd::GetWindowText(std::string& text) const {
    // Through the messages, so that a control keeping its text elsewhere answers for it.
    text.clear();
    const auto length = SendMessage(WM_GETTEXTLENGTH);
    // A length of 0 or less leaves the text empty without a second message.
    if (length <= 0)
        return;
    // One byte more than the length leaves room for the terminator. The string is then cut to what
    // was copied.
    std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
    const auto copied = SendMessage(WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(static_cast<std::size_t>(std::max<LRESULT>(copied, 0)));
    text = std::move(buffer);
}

int CWnd::GetDlgCtrlID() const {
    if (!m_pWidget)
        return 0;
    bool ok = false;
    // An object name that is not a number gives 0.
    const int id = m_pWidget->objectName().toInt(&ok);
    return ok ? id : 0;
}

int CWnd::SetDlgCtrlID(int nID) {
    const int previous = GetDlgCtrlID();
    if (m_pWidget)
        m_pWidget->setObjectName(IdName(nID));
    return previous;
}

CWnd* CWnd::GetDlgItem(int nID) const {
    if (!m_pWidget)
        return nullptr;
    // findChildren searches all descendants, so a control inside a nested widget that has no CWnd
    // is still found.
    for (QWidget* widget : m_pWidget->findChildren<QWidget*>(IdName(nID)))
        if (CWnd* wnd = FromWidget(widget))
            return wnd;
    return nullptr;
}

CWnd* CWnd::GetParent() const {
    if (!m_pWidget)
        return nullptr;
    // A top-level window's parent is its owner. A child's parent is the nearest ancestor widget
    // held by a CWnd.
    if (m_pWidget->isWindow())
        return FromHandle(m_hWndOwner);
    for (QWidget* above = m_pWidget->parentWidget(); above; above = above->parentWidget())
        if (CWnd* wnd = FromWidget(above))
            return wnd;
    return nullptr;
}

CWnd* CWnd::GetOwner() const {
    // The owner comes first, then the parent.
    if (CWnd* owner = FromHandle(m_hWndOwner))
        return owner;
    return GetParent();
}

// Invalidate and UpdateWindow: paint.cpp.

int CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const {
    if (!placement || !m_pWidget)
        return 0;
    WINDOWPLACEMENT filled;
    if (m_pWidget->isMinimized())
        filled.showCmd = SW_SHOWMINIMIZED;
    else if (m_pWidget->isMaximized())
        filled.showCmd = SW_SHOWMAXIMIZED;
    else
        filled.showCmd = m_pWidget->isVisible() ? SW_SHOWNORMAL : SW_HIDE;
    // The normal place is the frame the window has when neither minimized nor maximized.
    QRect normal = m_pWidget->isWindow() ? m_pWidget->frameGeometry() : m_pWidget->geometry();
    if (m_pWidget->isMinimized() || m_pWidget->isMaximized())
        normal = m_pWidget->normalGeometry();
    filled.rcNormalPosition = DesktopRect{normal.left(), normal.top(), normal.left() + normal.width(),
                                          normal.top() + normal.height()};
    *placement = filled;
    return 1;
}

int CWnd::SetWindowPlacement(const WINDOWPLACEMENT* placement) {
    if (!placement || !m_pWidget)
        return 0;
    const DesktopRect& normal = placement->rcNormalPosition;
    const QRect frame(normal.left, normal.top, normal.Width(), normal.Height());
    // The normal place first: a window minimized or maximized afterwards
    // comes back to it.
    if (m_pWidget->isMinimized() || m_pWidget->isMaximized())
        m_pWidget->showNormal();
    if (m_pWidget->isWindow()) {
        // The rectangle includes the window's decoration, but resize takes the inner size. For
        // example, a widget of 800x600 in an 810x640 frame has a decoration of 10x40, so a frame
        // of 1000x700 resizes the widget to 990x660.
        const QSize decoration = m_pWidget->frameGeometry().size() - m_pWidget->size();
        m_pWidget->move(frame.topLeft());
        m_pWidget->resize(frame.size() - decoration);
    } else {
        m_pWidget->setGeometry(frame);
    }
    switch (placement->showCmd) {
    // SW_HIDE only places the window and leaves its visibility as it was.
    case SW_HIDE:
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        m_pWidget->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        m_pWidget->showMaximized();
        break;
    default:
        m_pWidget->showNormal();
        break;
    }
    return 1;
}

// ---- focus, capture, timers -----------------------------------------------------------

CWnd* CWnd::SetFocus() {
    // Answers the window that had focus before.
    CWnd* previous = GetFocus();
    if (m_pWidget)
        m_pWidget->setFocus(Qt::OtherFocusReason);
    return previous;
}

CWnd* CWnd::WindowFromPoint(POINT screenPoint) {
    const QPoint global(screenPoint.x, screenPoint.y);
    // QApplication::topLevelWidgets has no stacking order: the active window
    // first, then the others from the most recently shown.
    const QWidgetList tops = QApplication::topLevelWidgets();
    QWidget* top = nullptr;
    for (QWidget* widget : tops) {
        // Only visible windows held by a CWnd whose frame contains the point count.
        if (!widget->isVisible() || !widget->frameGeometry().contains(global) || !CWnd::FromWidget(widget))
            continue;
        // Among several candidates, the active window or a tool window wins; otherwise the last
        // one listed does.
        if (!top || widget->isActiveWindow() || (widget->windowFlags() & Qt::Tool))
            top = widget;
    }
    if (!top)
        return nullptr;
    QWidget* deepest = top;
    // childAt works in each widget's own coordinates, so the point is mapped again at every level.
    // The descent stops at an invisible child.
    while (QWidget* child = deepest->childAt(deepest->mapFromGlobal(global))) {
        if (!child->isVisible())
            break;
        deepest = child;
    }
    // Climbs to the nearest widget held by a CWnd, since plain Qt children inside a window have
    // none.
    for (QWidget* widget = deepest; widget; widget = widget->parentWidget())
        if (CWnd* wnd = CWnd::FromWidget(widget))
            return wnd;
    return nullptr;
}

CWnd* CWnd::GetFocus() {
    // Climbs from the focus widget to the nearest one held by a CWnd.
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
        if (CWnd* wnd = FromWidget(widget))
            return wnd;
    return nullptr;
}

CWnd* CWnd::SetCapture() {
    const HWND previous = g_capture;
    if (!m_hWnd)
        return FromHandle(previous);
    // The new holder is set before the old one hears WM_CAPTURECHANGED, with lParam carrying the
    // new holder's handle. Taking the capture a window already holds sends nothing.
    g_capture = m_hWnd;
    if (previous && previous != m_hWnd)
        ::SendMessage(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_hWnd));
    return FromHandle(previous);
}

CWnd* CWnd::GetCapture() {
    return FromHandle(g_capture);
}

BOOL ReleaseCapture() {
    const HWND holder = g_capture;
    if (!holder)
        return FALSE;
    // Cleared before the message, so a handler that asks GetCapture sees no holder.
    g_capture = nullptr;
    ::SendMessage(holder, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse) {
    // A CWnd with no window gets no timer, and the answer is 0.
    if (!m_handle)
        return 0;
    // A timer restarted from its own handler at 0 ms would otherwise tick without end.
    return m_handle->SetTimer(nIDEvent, std::max(nElapse, kMinTimerElapse));
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    return m_handle && m_handle->KillTimer(nIDEvent) ? TRUE : FALSE;
}

// ---- the default handlers -------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// Each default handler hands the current message to DefWindowProc through Default, so an override
// that calls its base gets the default behaviour for that message.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
// DefWindowProc answers 0 for this message.
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
// DefWindowProc answers 0 for the wheel, whether or not the message came from a widget event.
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
