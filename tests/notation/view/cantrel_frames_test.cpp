// Embedded objects in a score window: an image drawn into its frame, any
// other file as an icon above its name, the tracker by the selection (and
// none on paper), opening the object into a temporary copy whose saves come
// back, resizing by a handle, and an item with no view to show it.
#include "interface/document/embedding.h"
#include "interface/document/itemstorage.h"
#include "model/frame.h"
#include "notation/layout/pagelayout.h"
#include "notation/tools/framecursor.h"
#include "notation/view/cttracker.h"
#include "notation/view/scoreitem.h"
#include "notation/view/viewids.h"
#include "platform/ui/app.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/uiresources.h"
#include "platform/ui/wnd_private.h"
#include "tests/notation/tools/toolview_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

namespace {

// Menu resource ids for the ToolView fixture; each MenuTemplate and MENU_RESOURCE pair registers a
// one-item File menu under its id, and the fixture constructor passes both ids to ToolView.
constexpr UINT IDR_FRAMES_MAIN = 29981;
constexpr UINT IDR_FRAMES_DOC = 29982;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_FRAMES_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_FRAMES_DOC, kDocMenu);

const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kGreen = qRgb(0, 160, 0);
// kCyan is the expected colour wherever the tracker inverts a red pixel: 255 minus each channel of
// (255, 0, 0) gives (0, 255, 255).
const QRgb kCyan = qRgb(0, 255, 255);   // red inverted

// A PNG of `width` x `height` pixels at 96 dpi: its left half `left`, its right half `right`.
std::vector<uint8_t> Png(int width, int height, QRgb left = kRed, QRgb right = kBlue) {
    // Columns with x < width / 2 get `left`. For width 48 that is columns 0 to 23, and columns 24
    // to 47 get `right`. The image is then encoded as PNG into a QByteArray through a QBuffer.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? left : right);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

// While it lives, ShellExecute records what it is asked to open and opens nothing.
struct RecordingShell {
    // File arguments of the "open" calls, in the order they were made.
    std::vector<std::string> opened;
    ShellExecuteHandler previous;
    RecordingShell() {
        // The replaced handler is kept so the destructor can restore it. Only the "open" operation
        // is recorded, and every call gets the same return value.
        previous = SetShellExecuteHandler([this](HWND, const std::string& operation, const std::string& file,
                                                 const std::string&, const std::string&, int) -> HINSTANCE_SHELL {
            if (operation == "open")
                opened.push_back(file);
            return 42;
        });
    }
    // The lambda captures this, so the handler is put back before the object goes and later tests
    // no longer reach this recorder.
    ~RecordingShell() { SetShellExecuteHandler(std::move(previous)); }
};

// Returns an empty vector when the file cannot be opened, so a missing copy compares unequal to
// any non-empty expected bytes.
std::vector<uint8_t> FileBytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

class FrameObjectTest : public tool_test::ToolView {
protected:
    FrameObjectTest() : ToolView(IDR_FRAMES_MAIN, IDR_FRAMES_DOC) {}

    // A point well inside the first page's printable area, device pixels.
    CPoint OnPage(int dx = 40, int dy = 120) {
        // The page rectangle is mapped from view to device coordinates through the same
        // OnPrepareDC the view paints with. NormalizeRect puts top above bottom whatever the
        // mapping's direction. With the defaults the point lies 120 right of and 200 below the
        // page corner.
        const MCPageLayout& layout = view->GetPagenate().GetPageLayout();
        CRect cell = layout.GetPageRect();
        CClientDC dc(view);
        view->OnPrepareDC(&dc);
        view->VPtoDP(&dc, &cell);
        cell.NormalizeRect();
        return CPoint(cell.left + 80 + dx, cell.top + 80 + dy);
    }
    // A frame holding an object of these bytes, its top-left corner at
    // `corner` (device pixels), placed by the frame tool and drawn.
    ECFrame* Place(std::vector<uint8_t> bytes, const std::string& type, const std::string& name, CPoint corner) {
        auto* item = new CScoreCntrItem;
        item->SetData(std::move(bytes));
        item->SetMimeType(type);
        item->SetFileName(name);
        SetExtentFromData(*item);
        return PlaceItem(item, corner);
    }
    ECFrame* PlaceItem(CScoreCntrItem* item, CPoint corner) {
        // The frame tool is pointed at the corner by Update before Insert. A refused insert
        // returns null; otherwise queued work is settled and the window painted so pixel checks
        // see the frame.
        auto* frame = new ECFrame(0);
        frame->SetClientItem(item);
        CFrameCursor tool(view);
        tool.Update(corner, 0);
        if (!tool.Insert(frame, nullptr))
            return nullptr;
        Settle();
        Repaint();
        return frame;
    }
    void Repaint() {
        // Invalidate and UpdateWindow paint now, and pumping the pending messages lets Surface()
        // reflect the result.
        view->Invalidate();
        view->UpdateWindow();
        messaging_test::PumpPending();
    }
    void Select(const std::vector<ECBase*>& elements) {
        ToolView::Select(elements);
        Repaint();
    }
    // The frame's rectangle in device pixels.
    CRect DeviceRect(ECFrame* frame) {
        // Same mapping as OnPage, applied to the frame's own rectangle.
        CRect rect = FrameOf(frame);
        CClientDC dc(view);
        view->OnPrepareDC(&dc);
        view->VPtoDP(&dc, &rect);
        rect.NormalizeRect();
        return rect;
    }
    // The alpha byte is masked off so the value compares directly with the qRgb constants.
    QRgb At(CPoint point) { return Surface().pixel(point.x, point.y) & 0xFFFFFF; }
    // Each channel may differ by up to 39, which absorbs scaling and blending. For example (230,
    // 20, 10) counts as near kRed.
    static bool Near(QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
               std::abs(qBlue(a) - qBlue(b)) < 40;
    }
    // Pixels of the rectangle (device) darker than mid grey.
    int InkIn(const CRect& rect) {
        // Right and bottom edges are exclusive; a pixel counts when its qGray value is below 128.
        int ink = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                ink += qGray(Surface().pixel(x, y)) < 128;
        return ink;
    }
};

}  // namespace

TEST_F(FrameObjectTest, AnImageIsDrawnScaledIntoItsFrame) {
    ASSERT_TRUE(OpenPiece());
    ECFrame* frame = Place(Png(48, 32), "image/png", "picture.png", OnPage());
    ASSERT_NE(frame, nullptr);
    const CRect rect = DeviceRect(frame);
    // 48 x 32 pixels at 96 dpi is half an inch by a third: 48 x 32 screen pixels.
    EXPECT_NEAR(rect.Width(), 48, 1);
    EXPECT_NEAR(rect.Height(), 32, 1);
    EXPECT_TRUE(Near(At(CPoint(rect.left + 12, rect.top + 16)), kRed));
    EXPECT_TRUE(Near(At(CPoint(rect.right - 12, rect.top + 16)), kBlue));
    // Four pixels left of the frame must not carry the picture's red.
    EXPECT_FALSE(Near(At(CPoint(rect.left - 4, rect.top + 16)), kRed)) << "nothing outside the frame";

    // A bigger extent scales the picture up into the frame.
    frame->GetClientItem()->SetExtent(2 * frame->GetClientItem()->GetExtentX(),
                                      2 * frame->GetClientItem()->GetExtentY());
    CCantrelItem::UpdateFrame(frame->GetClientItem());
    Repaint();
    const CRect big = DeviceRect(frame);
    EXPECT_NEAR(big.Width(), 96, 1);
    EXPECT_TRUE(Near(At(CPoint(big.left + 40, big.top + 50)), kRed));
    EXPECT_TRUE(Near(At(CPoint(big.right - 40, big.top + 50)), kBlue));
}

TEST_F(FrameObjectTest, AnotherFileIsAnIconAboveItsName) {
    ASSERT_TRUE(OpenPiece());
    // Six bytes of plain text. The second frame differs only in having an empty file name.
    const std::vector<uint8_t> text = {'n', 'o', 't', 'e', 's', '\n'};
    ECFrame* named = Place(text, "text/plain", "notes.txt", OnPage(40, 400));
    ECFrame* unnamed = Place(text, "text/plain", "", OnPage(200, 400));
    ASSERT_NE(named, nullptr);
    ASSERT_NE(unnamed, nullptr);
    // Each on the same blank stretch of the page, the other one gone.
    auto lowerInk = [&](ECFrame* frame) {
        const CRect rect = DeviceRect(frame);
        EXPECT_NEAR(rect.Width(), 96, 1);
        EXPECT_NEAR(rect.Height(), 64, 1);
        // The top 32 rows hold the icon. The name is looked for from row 36 down, leaving a
        // four-row gap so icon ink is not counted as name.
        EXPECT_GT(InkIn(CRect(rect.left, rect.top, rect.right, rect.top + 32)), 20) << "the icon";
        return InkIn(CRect(rect.left, rect.top + 36, rect.right, rect.bottom));
    };
    const int withName = lowerInk(named);
    const int withoutName = lowerInk(unnamed);
    // A named frame must show more than 20 extra dark pixels below its icon than the unnamed one.
    EXPECT_GT(withName, withoutName + 20) << "the name below the icon";
}

TEST_F(FrameObjectTest, TheTrackerShowsHowTheFrameIsSelected) {
    ASSERT_TRUE(OpenPiece());
    ECFrame* frame = Place(Png(64, 48), "image/png", "picture.png", OnPage());
    ASSERT_NE(frame, nullptr);
    const CRect rect = DeviceRect(frame);
    const CPoint handle(rect.left + 2, rect.top + 2);   // inside the top-left handle
    const CPoint inside(rect.left + 12, rect.top + 24);
    // A note of measure 2, used only to make a mixed selection.
    ECBase* note = Notes(2)[0];
    // Per case: whether IsSelected reports the item, whether the corner handle is drawn inverted,
    // and whether the whole frame is inverted. A frame selected alone gets handles only, and a
    // frame selected with another element is inverted all over.
    const struct {
        const char* what;
        std::vector<ECBase*> selection;
        bool selected, handles, inverted;
    } cases[] = {
        {"not selected", {}, false, false, false},
        {"selected alone", {frame}, true, true, false},
        {"selected with a note", {frame, note}, true, false, true},
    };
    for (const auto& c : cases) {
        Select(c.selection);
        EXPECT_EQ(view->IsSelected(frame->GetClientItem()) != 0, c.selected) << c.what;
        // The handle pixel turns cyan both when handles are drawn and when the whole frame is
        // inverted.
        EXPECT_TRUE(Near(At(handle), c.handles || c.inverted ? kCyan : kRed)) << c.what;
        EXPECT_TRUE(Near(At(inside), c.inverted ? kCyan : kRed)) << c.what;
    }
    EXPECT_FALSE(view->IsSelected(note)) << "only an item is asked about";
}

TEST_F(FrameObjectTest, PaperGetsThePictureWithoutTheTracker) {
    ASSERT_TRUE(OpenPiece());
    ECFrame* frame = Place(Png(64, 48), "image/png", "picture.png", OnPage());
    ASSERT_NE(frame, nullptr);
    Select({frame});
    // The same selected frame is drawn into an off-screen image once as a printer DC and once as a
    // display DC. The picture pixel is blue in both, while the handle pixel stays red only on
    // paper.
    for (DCKind kind : {DCKind::Printer, DCKind::Display}) {
        QImage image(100, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        CDC dc;
        dc.AttachImage(&image, kind);
        // 64 by 48 pixels, the image's own size. Pixel (60, 30) lies in the right half, which
        // starts at x = 42, and (12, 12) is inside the top-left handle.
        const CRect bounds(10, 10, 74, 58);   // MM_TEXT
        // OurDraw returns 1 when it drew the item.
        EXPECT_EQ(CCantrelItem::OurDraw(frame->GetClientItem(), &dc, &bounds, nullptr, -1), 1);
        dc.DeleteDC();
        const bool paper = kind == DCKind::Printer;
        EXPECT_TRUE(Near(image.pixel(12, 12) & 0xFFFFFF, paper ? kRed : kCyan)) << "handle, paper " << paper;
        EXPECT_TRUE(Near(image.pixel(60, 30) & 0xFFFFFF, kBlue)) << "picture, paper " << paper;
    }
}

TEST_F(FrameObjectTest, ADoubleClickOpensACopyWhoseSavesComeBack) {
    ASSERT_TRUE(OpenPiece());
    const std::vector<uint8_t> png = Png(48, 32);
    ECFrame* frame = Place(png, "image/png", "picture.png", OnPage());
    ASSERT_NE(frame, nullptr);
    CScoreCntrItem* item = frame->GetClientItem();
    Select({frame});
    // Cleared so the later IsModified check proves the returned save marked the document.
    document->SetModifiedFlag(FALSE);

    // Alive to the end of the test, so the double click launches nothing.
    RecordingShell shell;
    const CPoint middle = DeviceRect(frame).CenterPoint();
    // A double click in the frame's centre should open exactly one temporary copy, named with the
    // .png extension and holding the item's bytes, and put the item into openState.
    view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(middle.x, middle.y));
    Settle();
    ASSERT_EQ(shell.opened.size(), 1u);
    const std::string copy = shell.opened[0];
    EXPECT_EQ(copy.substr(copy.size() - 4), ".png");
    EXPECT_EQ(FileBytes(copy), png);
    EXPECT_EQ(CCantrelItem::GetItemState(item), CCantrelItem::openState);

    // Saved there: green and wider.
    const std::vector<uint8_t> edited = Png(64, 32, kGreen, kGreen);
    {
        QFile file(QString::fromStdString(copy));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(edited.data()), static_cast<qint64>(edited.size()));
    }
    // The file watcher's news comes from the system: waited for on the real clock.
    ASSERT_TRUE(messaging_test::PumpUntil([&] { return item->GetData() == edited; }));
    Repaint();
    // 64 × 2540 / 96 is 1693.33, stored as 1693.
    EXPECT_EQ(item->GetExtentX(), 1693) << "64 pixels at 96 dpi";
    EXPECT_TRUE(document->IsModified());
    const CRect rect = DeviceRect(frame);
    EXPECT_NEAR(rect.Width(), 64, 1);
    EXPECT_TRUE(Near(At(CPoint(rect.left + 16, rect.top + 16)), kGreen));

    // The copy goes with the item's state.
    item->SetState(nullptr);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(copy)));
}

TEST_F(FrameObjectTest, AnObjectOfAnotherProgramShowsItsPictureOrItsNameAndOpensNothing) {
    ASSERT_TRUE(OpenPiece());
    auto* boxed = new CScoreCntrItem;
    // An item with only a foreign class name and no data gets a bordered box showing that name.
    boxed->SetForeignClassName("Chart.Sheet.8");
    boxed->SetExtent(2540, 1270);   // 96 x 48 pixels
    ECFrame* box = PlaceItem(boxed, OnPage());
    ASSERT_NE(box, nullptr);
    const CRect rect = DeviceRect(box);
    // A two-pixel strip at the left edge with more than 30 dark pixels shows the border. The area
    // inset by 4 pixels must hold the name's ink.
    EXPECT_GT(InkIn(CRect(rect.left, rect.top, rect.left + 2, rect.bottom)), 30) << "framed";
    EXPECT_GT(InkIn(CRect(rect.left + 4, rect.top + 4, rect.right - 4, rect.bottom - 4)), 20) << "its class name";

    // With a cached picture (a ".bmp" file's bytes), the picture.
    auto* pictured = new CScoreCntrItem;
    pictured->SetForeignClassName("Chart.Sheet.8");
    // An 8 by 8 red image, saved as BMP, is stretched over the 96 by 48 frame, so its centre reads
    // red.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(kRed);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "BMP");
    pictured->SetCachedPicture({bmp.begin(), bmp.end()});
    pictured->SetExtent(2540, 1270);
    ECFrame* picture = PlaceItem(pictured, OnPage(200));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(Near(At(DeviceRect(picture).CenterPoint()), kRed));

    // Double-clicking a foreign item must open nothing through the shell.
    RecordingShell shell;
    Select({picture});
    const CPoint middle = DeviceRect(picture).CenterPoint();
    view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(middle.x, middle.y));
    Settle();
    EXPECT_TRUE(shell.opened.empty());
}

TEST_F(FrameObjectTest, AHandleDragResizesTheFrameWithinTheLimit) {
    ASSERT_TRUE(OpenPiece());
    ECFrame* frame = Place(Png(48, 32), "image/png", "picture.png", OnPage());
    ASSERT_NE(frame, nullptr);
    CScoreCntrItem* item = frame->GetClientItem();
    Select({frame});
    document->SetModifiedFlag(FALSE);
    const CRect before = DeviceRect(frame);
    // The display data's position is read now to check that a bottom-right resize leaves the
    // corner where it was.
    auto* display = dynamic_cast<DCctBase*>(frame->GetData(DK_NOTATION, 0));
    ASSERT_NE(display, nullptr);
    const CPoint corner = display->GetPosition();
    CRect client;
    view->GetClientRect(&client);

    // The bottom-right handle dragged far past the window's corner.
    const CPoint release(client.right + 300, client.bottom + 300);
    // The coordinates are cast to WORD so they fit MAKELPARAM's 16-bit halves. Posted before the
    // press, the move and the release wait in the queue until the tracking started by Press reads
    // them.
    const LPARAM at = MAKELPARAM(static_cast<WORD>(release.x), static_cast<WORD>(release.y));
    view->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, at);
    view->PostMessage(WM_LBUTTONUP, 0, at);
    // Two pixels inside the bottom-right corner, within that handle.
    CPoint press(before.right - 2, before.bottom - 2);
    // A separate tracker set up on the same view and rectangle supplies the limit rectangle that
    // the real drag is clipped to.
    CCTRectTracker limitOf;
    CRect start = before;
    limitOf.SetupResize(view, start);
    // Pressed there with the select tool: the handle is tracked, no drag follows.
    Press(press);
    Settle();
    Repaint();

    const CRect after = DeviceRect(frame);
    EXPECT_EQ(after.TopLeft(), before.TopLeft());
    EXPECT_NEAR(after.right, limitOf.GetLimitRect().right, 1);
    EXPECT_NEAR(after.bottom, limitOf.GetLimitRect().bottom, 1);
    EXPECT_EQ(display->GetPosition(), corner);
    // The extent is counted at 2540 units per 96 pixels. The tolerance of 27 is about one pixel
    // (2540 / 96 = 26.46).
    EXPECT_NEAR(item->GetExtentX(), after.Width() * 2540 / 96, 27);
    EXPECT_TRUE(document->IsModified());

    // A press inside the frame, away from its handles, is no handle drag.
    CPoint middle = after.CenterPoint();
    // TrackFrameHandle returns 0 for a point that is on no handle.
    EXPECT_EQ(view->TrackFrameHandle(middle), 0);
}

TEST_F(FrameObjectTest, ANewSizeSetsTheExtentAndTheCorner) {
    ASSERT_TRUE(OpenPiece());
    ECFrame* frame = Place(Png(48, 32), "image/png", "picture.png", OnPage());
    ASSERT_NE(frame, nullptr);
    CScoreCntrItem* item = frame->GetClientItem();
    const CPoint at = OnPage(100, 200);
    // Right is left of left and bottom above top. SetNewSizeD still yields a 96 by 48 frame,
    // extents 2540 by 1270, with its top-left corner at `at`.
    CRect resized(at.x + 96, at.y + 48, at.x, at.y);   // the wrong way round
    {
        CClientDC dc(view);
        view->OnPrepareDC(&dc);
        CCantrelItem::SetNewSizeD(item, &dc, resized);
    }
    EXPECT_EQ(item->GetExtentX(), 2540);
    EXPECT_EQ(item->GetExtentY(), 1270);
    EXPECT_EQ(DeviceRect(frame), CRect(at.x, at.y, at.x + 96, at.y + 48));
}

TEST_F(FrameObjectTest, ACopiedFrameOffersItsBytesUnderTheirType) {
    ASSERT_TRUE(OpenPiece());
    const std::vector<uint8_t> png = Png(48, 32);
    ECFrame* frame = Place(png, "image/png", "picture.png", OnPage());
    ASSERT_NE(frame, nullptr);
    Select({frame});
    // Copying a lone frame offers its raw bytes on the clipboard under the item's MIME type.
    view->SendMessage(WM_COMMAND, ID_EDIT_COPY);
    Settle();
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(offered, nullptr);
    const QByteArray bytes = offered->data("image/png");
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), png);
}

// Each frame's copy holds the picture itself, in a storage of its own.
void ExpectTwoPictures(ECBase* performance, const std::vector<uint8_t>& png) {
    // Both items must carry the same bytes, type and name. Different item numbers show that the
    // copy got a storage of its own.
    const std::vector<CScoreCntrItem*> items = CollectItems(performance);
    ASSERT_EQ(items.size(), 2u);
    for (const CScoreCntrItem* item : items) {
        EXPECT_EQ(item->GetData(), png);
        EXPECT_EQ(item->GetMimeType(), "image/png");
        EXPECT_EQ(item->GetFileName(), "picture.png");
    }
    EXPECT_NE(items[0]->GetItemNumber(), items[1]->GetItemNumber());
}

TEST_F(FrameObjectTest, ACopiedFramePastesWithItsPicture) {
    ASSERT_TRUE(OpenPiece());
    const std::vector<uint8_t> png = Png(48, 32);
    ECFrame* frame = Place(png, "image/png", "picture.png", OnPage());
    ASSERT_NE(frame, nullptr);
    // An item number is assigned before copying, so the pasted item's number can be compared with
    // it.
    frame->GetClientItem()->SetItemNumber(document->GetNewItemNumber());
    Select({frame});
    view->SendMessage(WM_COMMAND, ID_EDIT_COPY);
    Select({});   // a paste replaces what is selected
    view->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    Settle();
    ExpectTwoPictures(performance, png);
}

TEST_F(FrameObjectTest, AFrameDraggedWithCtrlKeepsBothPictures) {
    ASSERT_TRUE(OpenPiece());
    const std::vector<uint8_t> png = Png(48, 32);
    ECFrame* frame = Place(png, "image/png", "picture.png", OnPage());
    ASSERT_NE(frame, nullptr);
    frame->GetClientItem()->SetItemNumber(document->GetNewItemNumber());
    Select({frame});
    const CPoint middle = DeviceRect(frame).CenterPoint();
    const CPoint target(middle.x + 120, middle.y + 60);
    // The scripted moves carry Ctrl, which makes the drop a copy. They play while the drag that
    // starts at Press(middle) runs. The first move ends 3 pixels right of the target, the second
    // on it.
    CDragScript drag;
    drag.Move(view, CPoint(target.x + 3, target.y), MK_LBUTTON | MK_CONTROL);
    drag.Move(view, target, MK_LBUTTON | MK_CONTROL);
    drag.Drop();
    Press(middle);
    Release(middle);
    Settle();
    EXPECT_EQ(drag.GetResult(), DROPEFFECT_COPY);
    ExpectTwoPictures(performance, png);
}

TEST_F(FrameObjectTest, AnItemWithoutAViewDrawsNothingAndIgnoresNotices) {
    ASSERT_TRUE(OpenPiece());
    // A frame outside any score.
    auto frame = std::make_unique<ECFrame>(0);
    auto* item = new CScoreCntrItem;
    item->SetData(Png(48, 32));
    item->SetMimeType("image/png");
    item->SetExtent(10, 10);
    frame->SetClientItem(item);

    QImage image(100, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    // An untouched copy, to prove that nothing was drawn.
    const QImage blank = image.copy();
    CDC dc;
    dc.AttachImage(&image, DCKind::Display);
    const CRect bounds(10, 10, 74, 58);
    // Without a view, OurDraw returns 0 and GetSizeD reports a zero size.
    EXPECT_EQ(CCantrelItem::OurDraw(item, &dc, &bounds, nullptr, -1), 0);
    CSize size;
    CCantrelItem::GetSizeD(item, &dc, size);
    EXPECT_EQ(size, CSize(0, 0));
    dc.DeleteDC();
    EXPECT_EQ(image, blank);

    // An OLE_CHANGED notice leaves the extent at 10, opening returns 0 with no shell call, and no
    // open state is created.
    CCantrelItem::OnChange(item, CCantrelItem::OLE_CHANGED, 0);
    EXPECT_EQ(item->GetExtentX(), 10) << "the notice ignored";
    RecordingShell shell;
    EXPECT_EQ(CCantrelItem::DoOpen(item), 0);
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_EQ(item->GetState(), nullptr);
}

TEST_F(FrameObjectTest, TheCursorOverASingleSelectedFramesHandleIsASizeCursor) {
    ASSERT_TRUE(OpenPiece());
    ECFrame* frame = Place(Png(64, 48), "image/png", "picture.png", OnPage());
    ASSERT_NE(frame, nullptr);
    ECBase* note = Notes(2)[0];
    const CRect rect = DeviceRect(frame);
    // Records the screen position as the cursor position, sends WM_SETCURSOR to the view, and
    // returns the cursor it set.
    auto cursorAt = [&](CPoint client) {
        CPoint screen = client;
        view->ClientToScreen(&screen);
        platform_detail::NoteCursorPos(QPoint(screen.x, screen.y));
        platform_detail::SendSetCursor(*view);
        return GetCursor();
    };
    // Only a frame selected alone shows the diagonal size cursor over its bottom-right handle.
    const HCURSOR sizing = LoadStandardCursor(IDC_SIZENWSE);
    const CPoint handle(rect.right - 2, rect.bottom - 2);
    const struct {
        const char* what;
        std::vector<ECBase*> selection;
        bool sizes;
    } cases[] = {
        {"selected alone", {frame}, true},
        {"selected with a note", {frame, note}, false},
        {"not selected", {}, false},
    };
    for (const auto& c : cases) {
        Select(c.selection);
        EXPECT_EQ(cursorAt(handle) == sizing, c.sizes) << c.what;
    }
}
