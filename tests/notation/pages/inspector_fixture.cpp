/*
 * Opens the tool tests' piece in select mode with an Inspector beside it, then drives the
 * Inspector as a user would: it replaces selections by command, adds marks, clicks Apply and
 * Cancel, types into fields and reads back buttons and painted pixels. The fixture's own state
 * handler records each edited state's items in `edits` and counts edit-done states in `doneCount`,
 * then forwards routed states to the inspector. Select resets these records, so each step sees
 * only its own edits. OpenWithInspector must succeed first, because the other helpers dereference
 * `inspector`, `view` and `performance`.
 */
#include "tests/notation/pages/inspector_fixture.h"

#include "platform/ui/uiresources.h"

#include <algorithm>

namespace page_test {

namespace {

constexpr UINT IDR_PAGETEST_MAIN = 29961;
constexpr UINT IDR_PAGETEST_DOC = 29962;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_PAGETEST_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_PAGETEST_DOC, kDocMenu);

}  // namespace

InspectorFixture::InspectorFixture() : ToolView(IDR_PAGETEST_MAIN, IDR_PAGETEST_DOC) {}

// The handler is removed before the window is closed, so no state is forwarded to a destroyed
// window. `inspector` is cleared because the window deletes itself.
void InspectorFixture::TearDown() {
    if (performance)
        performance->RemoveStateHandler(&InspectorFixture::OnState, this);
    beside.Close();
    inspector = nullptr;
    ToolView::TearDown();
}

bool InspectorFixture::OpenWithInspector(const std::vector<uint8_t>& bytes) {
    if (!OpenPiece(STATE_MODE_SELECT, bytes))
        return false;
    // Told of the states by this fixture's own handler, which logs them too.
    inspector = beside.Open(main, nullptr);
    if (!inspector)
        return false;
    performance->AddStateHandler(&InspectorFixture::OnState, this);
    return true;
}

void InspectorFixture::Select(const std::vector<ECBase*>& elements) {
    auto* selection = new SCSelection(STATE_SELECTION_REPLACE);
    for (ECBase* element : elements)
        selection->AddToSelection(element);
    selection->Apply(performance);
    Settle();
    // Records are cleared after Settle, so the selection's own states and any edits they cause do
    // not count toward the step that follows.
    edits.clear();
    doneCount = 0;
    log.Clear();
}

std::vector<std::string> InspectorFixture::Tabs() const {
    std::vector<std::string> titles;
    for (int i = 0; inspector && i < inspector->GetPageCount(); ++i)
        titles.push_back(inspector->GetPageTitle(i));
    return titles;
}

void InspectorFixture::Apply() {
    InspectorBeside::Apply(*inspector);
    // Settling lets the edit and its redraw land before the caller checks `edits`, offsets or
    // pixels.
    Settle();
}

void InspectorFixture::CancelPage() {
    CDialogScript::Click(*inspector, IDCANCEL);
    Settle();
}

bool InspectorFixture::ApplyEnabled() {
    return InspectorBeside::ApplyEnabled(*inspector);
}

ECBase* InspectorFixture::AddMark(ECBase* mark, float quarters) {
    const MCTime at(quarters);
    mark->SetTime(&at);
    auto* add = new CCAdd(mark, Conductor()->GetDescendant(ET_CONDUCTORSTAFF, -1));
    // A synchronous add followed by Settle leaves the mark in the score and laid out before the
    // same pointer is returned.
    add->SetSynchronous(1);
    add->Apply(performance);
    Settle();
    return mark;
}

bool InspectorFixture::Relayout() {
    // LayOut's result is returned after a synchronous repaint, so the surface already shows the
    // new layout.
    const bool done = LayOut(view);
    view->Invalidate(FALSE);
    view->UpdateWindow();
    return done;
}

QImage InspectorFixture::Painted() {
    Settle();
    view->UpdateWindow();
    // The copy keeps the returned image fixed while later paints change the surface.
    return Surface().copy();
}

CRect InspectorFixture::DeviceFrame(ECBase* element) {
    const CRect frame = FrameOf(element);
    CRect device(ToDevice(frame.TopLeft()), ToDevice(frame.BottomRight()));
    // View y grows upwards while device y grows downwards, so the converted corners come out
    // swapped; normalizing restores top below bottom.
    device.NormalizeRect();
    return device;
}

double InspectorFixture::InkRow(const QImage& image, const CRect& area, QRgb ink) {
    double sum = 0;
    int count = 0;
    // Returns the mean row of the pixels in `area`, clipped to the image with inclusive edges,
    // whose RGB matches `ink`; alpha is ignored. For example, matches on rows 10 and 12 give 11. A
    // smaller result means the ink sits higher, and -1 means no match.
    for (int y = std::max<int>(0, area.top); y <= std::min<int>(image.height() - 1, area.bottom); ++y)
        for (int x = std::max<int>(0, area.left); x <= std::min<int>(image.width() - 1, area.right); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (ink & 0xFFFFFF)) {
                sum += y;
                ++count;
            }
    return count ? sum / count : -1;
}

int InspectorFixture::Changed(const QImage& before, const QImage& after, const CRect& area) {
    int count = 0;
    // The area is clipped to the size both images share, with inclusive right and bottom edges, so
    // images of different sizes are compared only where they overlap.
    for (int y = std::max<int>(0, area.top); y <= std::min(before.height(), after.height()) - 1 && y <= area.bottom; ++y)
        for (int x = std::max<int>(0, area.left); x <= std::min(before.width(), after.width()) - 1 && x <= area.right;
             ++x)
            count += before.pixel(x, y) != after.pixel(x, y);
    return count;
}

std::vector<int> InspectorFixture::ItemsOf(ECBase* element) const {
    std::vector<int> codes;
    // Only the newest recorded edit is searched; its codes for `element` are kept in order, and
    // the result is empty when nothing was edited.
    if (!edits.empty())
        for (const EditItem& item : edits.back())
            if (item.event == element)
                codes.push_back(item.code);
    return codes;
}

void InspectorFixture::Notify(CWnd& page, int id, int code) {
    CWnd* control = page.GetDlgItem(id);
    // Sends the control's notification as a WM_COMMAND to the page, with a null handle when no
    // control has that id.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control ? control->m_hWnd : nullptr));
}

void InspectorFixture::Type(CWnd& parent, int id, const std::string& text) {
    CWnd* control = parent.GetDlgItem(id);
    ASSERT_NE(control, nullptr) << id;
    // Selecting all text first makes the typed characters replace the field's whole text instead
    // of being inserted.
    control->SendMessage(EM_SETSEL, 0, -1);
    for (char c : text)
        control->SendMessage(WM_CHAR, static_cast<WPARAM>(c), 1);
    Settle();
}

int InspectorFixture::Pressed(CWnd& page, int first, int count) {
    int pressed = -1;
    for (int index = 0; index < count; ++index)
        if (auto* button = DYNAMIC_DOWNCAST(MCStateButton, page.GetDlgItem(first + index)))
            if (button->GetButtonState() == 1)
                pressed = pressed == -1 ? index : -2;
    return pressed;
}

int InspectorFixture::Checked(CWnd& page, int first, int count) {
    int checked = -1;
    for (int index = 0; index < count; ++index)
        if (CWnd* radio = page.GetDlgItem(first + index); radio && radio->SendMessage(BM_GETCHECK) == BST_CHECKED)
            checked = checked == -1 ? index : -2;
    return checked;
}

bool InspectorFixture::ShownAt(CWnd& form, CWnd& page, const CRect& place) {
    if (!form.GetSafeHwnd() || !form.IsWindowVisible())
        return false;
    CRect rect;
    form.GetWindowRect(&rect);
    CPoint topLeft = rect.TopLeft();
    page.ScreenToClient(&topLeft);
    // The top-left corner is compared in the page's client coordinates, and the width and height
    // as sizes.
    return topLeft == place.TopLeft() && rect.Width() == place.Width() && rect.Height() == place.Height();
}

// Every 1200 logged by its items and every 1201 counted; the states the
// main frame routes to its Inspector passed on as it passes them.
int InspectorFixture::OnState(ECBase*, int flag, void* data, void* user) {
    auto* self = static_cast<InspectorFixture*>(user);
    auto* state = static_cast<SCBase*>(data);
    const long code = static_cast<long>(state->GetCode());
    if (code == STATE_EVENTS_EDITED) {
        self->edits.emplace_back();
        MCPtrList& items = static_cast<SCEventEdit*>(state)->GetEditList();
        for (POSITION pos = items.GetHeadPosition(); pos;) {
            auto* item = static_cast<SCEventEditItem*>(items.GetNext(pos));
            // An item with a new parent is logged with code 0 together with that parent and its
            // new time, so a move can be told apart from a data edit.
            self->edits.back().push_back({item->GetEvent(), item->GetNewParent() ? 0 : item->GetEditCode(),
                                          item->GetNewParent(), item->GetNewTime()});
        }
    }
    if (code == STATE_EDIT_DONE)
        ++self->doneCount;
    // Forwarding comes after logging, so a page refreshed by this state finds the records already
    // updated.
    if (flag == 0 && InspectorBeside::Routes(code) && self->inspector)
        self->inspector->OnUpdate(code, state);
    return 0;
}

}  // namespace page_test
