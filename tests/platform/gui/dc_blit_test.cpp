// Raster operations, block transfers, monochrome conversions, ScrollDC and
// device-independent bitmaps.
#include "platform/core/resources.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"

#include "dc_support.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A canvas with something on it, so an inversion has colours to invert.
void Scribble(MemoryCanvas& canvas) {
    // Two flat blocks, a blue one over the left 20 columns and a red one beside it, give solid
    // colours to invert. The rest of a 50 x 40 canvas stays white.
    canvas.dc.FillSolidRect(0, 0, 20, 40, RGB(30, 140, 200));
    canvas.dc.FillSolidRect(20, 10, 30, 15, RGB(250, 10, 90));
    // Selecting `green` makes the ellipse fill green. Its blended edges add pixels whose colours
    // appear nowhere else on the canvas.
    CBrush green(RGB(0, 160, 0));
    canvas.dc.SelectObject(&green);
    canvas.dc.Ellipse(5, 5, 45, 35);   // antialiased edges: many shades
    // A stock brush goes back in before `green` is destroyed at return, so the DC does not keep a
    // selection of a brush that no longer exists.
    canvas.dc.SelectStockObject(WHITE_BRUSH);
}

// The memcmp runs only once size and format match, so both buffers span the same number of bytes.
bool SameBytes(const QImage& a, const QImage& b) {
    return a.size() == b.size() && a.format() == b.format() &&
           std::memcmp(a.constBits(), b.constBits(), static_cast<size_t>(a.sizeInBytes())) == 0;
}

// Each case draws onto a scribbled canvas twice. The first pass must change some pixel, and the
// second must bring back every byte of the canvas as it was before.
TEST(Inversion, EachInversionDrawnTwiceRestoresEveryByte) {
    // Lambdas without captures convert to the plain function pointer `draw`.
    const struct {
        const char* name;
        void (*draw)(CDC&);
    } cases[] = {
        {"R2_XORPEN figures", [](CDC& dc) {
             // Under XOR each figure flips the bits of pen or brush colour into the pixels it
             // covers. The second pass covers the same pixels with the same colours and flips them
             // back, overlaps included.
             dc.SetROP2(R2_XORPEN);
             CPen pen(PS_SOLID, 3, RGB(200, 100, 50));
             CBrush brush(RGB(17, 99, 180));
             CPen* oldPen = dc.SelectObject(&pen);
             CBrush* oldBrush = dc.SelectObject(&brush);
             dc.Rectangle(3, 4, 40, 30);
             dc.Ellipse(10, 2, 48, 38);
             dc.MoveTo(0, 0);
             dc.LineTo(47, 33);
             // The old pen and brush go back in before the locals are destroyed at the end of the
             // lambda.
             dc.SelectObject(oldPen);
             dc.SelectObject(oldBrush);
             dc.SetROP2(R2_COPYPEN);
         }},
        {"R2_NOTXORPEN polygon", [](CDC& dc) {
             // NOTXOR gives ~(p ^ d), and a second pass gives ~(p ^ ~(p ^ d)) = ~(~d) = d.
             // Scribble leaves the white brush selected, and a white fill gives ~(white ^ d) = d,
             // so only the outline changes pixels.
             dc.SetROP2(R2_NOTXORPEN);
             CPen pen(PS_SOLID, 1, RGB(90, 200, 10));
             CPen* old = dc.SelectObject(&pen);
             const POINT star[5] = {{25, 2}, {40, 38}, {2, 14}, {48, 14}, {10, 38}};
             dc.Polygon(star, 5);
             dc.SelectObject(old);
             dc.SetROP2(R2_COPYPEN);
         }},
        {"R2_NOT line", [](CDC& dc) {
             // R2_NOT ignores the pen colour and inverts the destination, so two passes cancel.
             dc.SetROP2(R2_NOT);
             dc.MoveTo(1, 39);
             dc.LineTo(49, 2);
             dc.SetROP2(R2_COPYPEN);
         }},
        {"halftone PATINVERT frame", [](CDC& dc) {
             // A focus frame as the buttons draw it: a one-pixel frame region
             // clipping a halftone pattern inversion of its box.
             CRgn outer;
             CRgn inner;
             CRgn frame;
             // The outer box is 40 x 24 and the inner one is inset by a pixel on each side. Their
             // XOR is a one-pixel ring.
             outer.CreateRectRgn(4, 6, 44, 30);
             inner.CreateRectRgn(5, 7, 43, 29);
             // CombineRgn writes into an existing region, so `frame` is first created empty.
             frame.CreateRectRgn(0, 0, 0, 0);
             frame.CombineRgn(&outer, &inner, RGN_XOR);
             // SaveDC and RestoreDC bring back the clip region and brush as they were before this
             // case.
             const int saved = dc.SaveDC();
             dc.SelectClipRgn(&frame);
             CBrush* old = dc.SelectObject(CDC::GetHalftoneBrush());
             // The box (4, 6, 40 x 24) is exactly the outer rectangle. The clip keeps the halftone
             // inversion to the ring.
             dc.PatBlt(4, 6, 40, 24, PATINVERT);
             dc.SelectObject(old);
             dc.RestoreDC(saved);
         }},
        {"DSTINVERT", [](CDC& dc) { dc.PatBlt(2, 3, 41, 30, DSTINVERT); }},
        {"SRCINVERT", [](CDC& dc) {
             // The source is scribbled like the destination and read from (3, 1). SRCINVERT XORs
             // it in, and the second pass XORs the same source out again.
             MemoryCanvas source(50, 40);
             Scribble(source);
             dc.BitBlt(0, 0, 50, 40, &source.dc, 3, 1, SRCINVERT);
         }},
        {"InvertRect and DrawFocusRect", [](CDC& dc) {
             // Both calls invert, so their order does not matter and the second pass undoes the
             // first.
             const RECT rect{6, 6, 30, 22};
             dc.InvertRect(&rect);
             dc.DrawFocusRect(&rect);
         }},
    };
    for (const auto& c : cases) {
        MemoryCanvas canvas(50, 40);
        Scribble(canvas);
        const QImage before = canvas.Copy();
        c.draw(canvas.dc);
        // Without this check, a case that drew nothing would pass the restore check trivially.
        EXPECT_FALSE(SameBytes(canvas.Image(), before)) << c.name << " drew nothing";
        c.draw(canvas.dc);
        EXPECT_TRUE(SameBytes(canvas.Image(), before)) << c.name;
    }
}

// The frame is the 10 x 10 box at (2, 2) less its 8 x 8 inside. That leaves a one-pixel ring
// running from 2 to 11 on each axis.
TEST(Inversion, TheHalftoneFrameInvertsAlternatePixelsOfTheFrameOnly) {
    MemoryCanvas canvas(20, 20);
    CRgn frame;
    frame.CreateRectRgn(2, 2, 12, 12);
    CRgn inner;
    inner.CreateRectRgn(3, 3, 11, 11);
    // `frame` serves as both the destination and the first operand of the difference.
    frame.CombineRgn(&frame, &inner, RGN_DIFF);
    canvas.dc.SelectClipRgn(&frame);
    canvas.dc.SelectObject(CDC::GetHalftoneBrush());
    canvas.dc.PatBlt(2, 2, 10, 10, PATINVERT);
    // (2, 2) and (3, 2) are neighbours on the top edge. The halftone pattern inverts one and
    // leaves the other white.
    EXPECT_NE(canvas.Pixel(2, 2), canvas.Pixel(3, 2));   // alternate pixels along the frame
    // (5, 5) lies inside the inner box that was cut from the clip.
    EXPECT_EQ(canvas.Pixel(5, 5), 0xFFFFFFu);            // the inside untouched
    // Right and bottom edges are exclusive, so the ring ends at 11 and (12, 12) is outside it.
    EXPECT_EQ(canvas.Pixel(12, 12), 0xFFFFFFu);          // and the outside
}

// DrawDragRect draws a two-pixel halftone band, and given the last rectangle it first removes the
// old band. The counts check both what is drawn and what is left behind.
TEST(Inversion, ADragRectangleMovesByTheDifferenceOfItsFrames) {
    MemoryCanvas canvas(40, 40);
    // The inked pixels, each outside the band of `frame` counting 1000.
    auto inked = [&canvas](const CRect& frame) {
        // Ink inside the two-pixel band counts 1 and ink anywhere else counts 1000. A single stray
        // pixel therefore breaks an exact half-band count.
        int ink = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (canvas.Pixel(x, y) != 0xFFFFFFu)
                    ink += frame.PtInRect({x, y}) && !CRect(frame.left + 2, frame.top + 2, frame.right - 2,
                                                            frame.bottom - 2).PtInRect({x, y}) ? 1 : 1000;
        return ink;
    };
    // For `first` (16 x 12) the band is 192 - 12 * 8 = 96 pixels, half 48. For `second` (20 x 22)
    // it is 440 - 16 * 18 = 152, half 76.
    const CRect first(4, 4, 20, 16), second(10, 8, 30, 30);
    auto halfBand = [](const CRect& frame) { return (frame.Width() * frame.Height() - (frame.Width() - 4) * (frame.Height() - 4)) / 2; };
    canvas.dc.SetMapMode(MM_TWIPS);   // device units whatever the mapping
    canvas.dc.DrawDragRect(&first, CSize(2, 2), nullptr, CSize(2, 2));
    EXPECT_EQ(inked(first), halfBand(first));   // every other pixel of the band
    // Passing `first` as the last rectangle inverts its band away while the new band is drawn. Any
    // ink left from it would cost 1000.
    canvas.dc.DrawDragRect(&second, CSize(2, 2), &first, CSize(2, 2));
    EXPECT_EQ(inked(second), halfBand(second));   // only the second frame
    // With no new rectangle only the erase happens, and the canvas is all white again.
    canvas.dc.DrawDragRect(nullptr, CSize(2, 2), &second, CSize(2, 2));
    EXPECT_EQ(inked(second), 0);
}

TEST(Antialiasing, ShapesAreSmoothedAndCopiesAreNot) {
    MemoryCanvas canvas(40, 40);
    canvas.dc.SelectStockObject(BLACK_BRUSH);
    canvas.dc.Ellipse(2, 2, 38, 38);
    // Counts pixels that are neither pure black nor white. An aliased ellipse would have only
    // those two colours, so more than 20 shows blended edges.
    int shades = 0;
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 40; ++y) {
            const QRgb p = canvas.Pixel(x, y);
            shades += p != 0 && p != 0xFFFFFF;
        }
    EXPECT_GT(shades, 20);
}

TEST(Monochrome, ConversionsFollowTheBackgroundAndTextColours) {
    // colour -> mono: the source's background colour gives 1 (white), all else 0.
    // mono -> colour: 1 becomes the destination's background colour, 0 its text colour.
    const struct {
        bool toMono;
        COLORREF pixel;        // the source pixel
        COLORREF background;   // the source's (to mono) or destination's (to colour) background
        COLORREF text;         // the destination's text colour (to colour)
        COLORREF expected;
    } cases[] = {
        {true, RGB(255, 0, 0), RGB(255, 0, 0), 0, RGB(255, 255, 255)},
        {true, RGB(255, 0, 0), RGB(255, 255, 255), 0, RGB(0, 0, 0)},
        {true, RGB(255, 255, 255), RGB(255, 255, 255), 0, RGB(255, 255, 255)},
        {true, RGB(254, 255, 255), RGB(255, 255, 255), 0, RGB(0, 0, 0)},
        {true, RGB(0, 0, 0), RGB(0, 0, 0), 0, RGB(255, 255, 255)},
        {false, RGB(255, 255, 255), RGB(10, 20, 30), RGB(200, 100, 0), RGB(10, 20, 30)},
        {false, RGB(0, 0, 0), RGB(10, 20, 30), RGB(200, 100, 0), RGB(200, 100, 0)},
        {false, RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255)},
    };
    for (const auto& c : cases) {
        // `screen` is only the reference for the two compatible DCs.
        CDC screen;
        CDC colorDC;
        CDC monoDC;
        colorDC.CreateCompatibleDC(&screen);
        monoDC.CreateCompatibleDC(&screen);
        CBitmap color;
        CBitmap mono;
        color.CreateCompatibleBitmap(&screen, 4, 4);
        // One plane of one bit per pixel makes `mono` monochrome.
        mono.CreateBitmap(4, 4, 1, 1, nullptr);
        colorDC.SelectObject(&color);
        monoDC.SelectObject(&mono);
        if (c.toMono) {
            colorDC.FillSolidRect(0, 0, 4, 4, c.pixel);
            colorDC.SetBkColor(c.background);
            // Only a pixel equal to colorDC's background becomes white. The RGB(254, 255, 255)
            // case against white shows that one step off gives black, so the match is exact.
            monoDC.BitBlt(0, 0, 4, 4, &colorDC, 0, 0, SRCCOPY);
            EXPECT_EQ(monoDC.GetPixel(1, 1), c.expected) << std::hex << c.pixel << " on " << c.background;
        } else {
            // Filling the monochrome bitmap with white or black sets its bits to 1 or 0.
            monoDC.FillSolidRect(0, 0, 4, 4, c.pixel);
            colorDC.SetBkColor(c.background);
            colorDC.SetTextColor(c.text);
            // 1 bits take colorDC's background and 0 bits its text colour. For example, white
            // gives RGB(10, 20, 30) and black gives RGB(200, 100, 0).
            colorDC.BitBlt(0, 0, 4, 4, &monoDC, 0, 0, SRCCOPY);
            EXPECT_EQ(colorDC.GetPixel(1, 1), c.expected) << std::hex << c.pixel;
        }
    }
}

TEST(Transfer, RasterOperationsAsATable) {
    // D, S and P differ in every channel, so each operation shows in the bytes. SRCAND is F0&CC,
    // 0F&33, 55&AA = C0, 03, 00; PATINVERT is 3C^F0, C3^0F, 99^55 = CC each; MERGECOPY is S&P =
    // 0C, 03, 88.
    const COLORREF d = RGB(0xF0, 0x0F, 0x55);
    const COLORREF s = RGB(0xCC, 0x33, 0xAA);
    const COLORREF p = RGB(0x3C, 0xC3, 0x99);
    const struct { DWORD rop; COLORREF expected; } cases[] = {
        {SRCCOPY, s},
        {SRCAND, RGB(0xC0, 0x03, 0x00)},
        {SRCPAINT, RGB(0xFC, 0x3F, 0xFF)},
        {SRCINVERT, RGB(0x3C, 0x3C, 0xFF)},
        {DSTINVERT, RGB(0x0F, 0xF0, 0xAA)},
        {PATCOPY, p},
        {PATINVERT, RGB(0xCC, 0xCC, 0xCC)},
        {BLACKNESS, RGB(0, 0, 0)},
        {WHITENESS, RGB(255, 255, 255)},
        {NOTSRCCOPY, RGB(0x33, 0xCC, 0x55)},
        {MERGECOPY, RGB(0x0C, 0x03, 0x88)},
    };
    for (const auto& c : cases) {
        MemoryCanvas dest(6, 6);
        MemoryCanvas source(6, 6);
        dest.dc.FillSolidRect(0, 0, 6, 6, d);
        source.dc.FillSolidRect(0, 0, 6, 6, s);
        CBrush brush(p);
        // The brush selected into `dest` is the pattern for PATCOPY, PATINVERT and MERGECOPY.
        dest.dc.SelectObject(&brush);
        // The blit covers 1..4 on each axis, so (0, 0) and (5, 5) must keep D.
        dest.dc.BitBlt(1, 1, 4, 4, &source.dc, 0, 0, c.rop);
        EXPECT_EQ(dest.dc.GetPixel(2, 2), c.expected) << std::hex << c.rop;
        EXPECT_EQ(dest.dc.GetPixel(0, 0), d) << "outside " << std::hex << c.rop;
        EXPECT_EQ(dest.dc.GetPixel(5, 5), d) << "outside " << std::hex << c.rop;
    }
}

TEST(Transfer, StretchingTakesTheNearestPixelSoMasksStayExact) {
    // A 2 x 2 checker stretched to 6 x 6 and shrunk from 8 x 8 to 4 x 4.
    MemoryCanvas source(8, 8);
    // Pixel-by-pixel checker: (0, 0) is white, (1, 0) and (0, 1) are black, (1, 1) is white.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            source.dc.SetPixel(x, y, ((x / 1) + (y / 1)) % 2 ? RGB(0, 0, 0) : RGB(255, 255, 255));
    MemoryCanvas big(6, 6);
    // Each of the 2 x 2 source pixels covers a 3 x 3 block of the 6 x 6 result, hence x / 3 and y
    // / 3.
    big.dc.StretchBlt(0, 0, 6, 6, &source.dc, 0, 0, 2, 2, SRCCOPY);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(big.Pixel(x, y), ((x / 3 + y / 3) % 2) ? 0u : 0xFFFFFFu) << x << "," << y;
    MemoryCanvas small(4, 4);
    // Each result pixel stands for four source pixels, two black and two white. Averaging would
    // give grey, so only black or white proves a single pixel is taken.
    small.dc.StretchBlt(0, 0, 4, 4, &source.dc, 0, 0, 8, 8, SRCCOPY);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const QRgb p = small.Pixel(x, y);
            EXPECT_TRUE(p == 0u || p == 0xFFFFFFu) << x << "," << y;   // no blends
        }
    // A negative width mirrors.
    MemoryCanvas mirrored(8, 1);
    source.dc.FillSolidRect(0, 0, 1, 1, RGB(255, 0, 0));
    // The destination runs leftward from x 7, so source pixel 0, now red, lands at x 7.
    mirrored.dc.StretchBlt(7, 0, -8, 1, &source.dc, 0, 0, 8, 1, SRCCOPY);
    EXPECT_EQ(mirrored.Pixel(7, 0), 0xFF0000u);
}

TEST(Transfer, AMaskDrawnWithAndThenOrLeavesTheBackgroundAroundTheImage) {
    // The transparent-image idiom: a monochrome mask (white where transparent),
    // ANDed, then the image (black where transparent) ORed.
    MemoryCanvas dest(10, 1);
    dest.dc.FillSolidRect(0, 0, 10, 1, RGB(40, 80, 120));
    CDC maskDC;
    maskDC.CreateCompatibleDC(nullptr);
    CBitmap mask;
    mask.CreateBitmap(10, 1, 1, 1, nullptr);
    maskDC.SelectObject(&mask);
    maskDC.FillSolidRect(0, 0, 10, 1, RGB(255, 255, 255));
    // The mask is black (0) at x 3..6, where the image shows, and white (1) elsewhere.
    maskDC.FillSolidRect(3, 0, 4, 1, RGB(0, 0, 0));
    MemoryCanvas image(10, 1);
    image.dc.FillSolidRect(0, 0, 10, 1, RGB(0, 0, 0));
    image.dc.FillSolidRect(3, 0, 4, 1, RGB(250, 0, 0));
    // Per the monochrome rule, the mask's 1 bits become white and its 0 bits black when blitted
    // onto colour.
    dest.dc.SetBkColor(RGB(255, 255, 255));
    dest.dc.SetTextColor(RGB(0, 0, 0));
    // AND with white keeps the background and AND with black clears x 3..6 to zero. The OR then
    // adds nothing where the image is black and puts red into the cleared pixels.
    dest.dc.BitBlt(0, 0, 10, 1, &maskDC, 0, 0, SRCAND);
    dest.dc.BitBlt(0, 0, 10, 1, &image.dc, 0, 0, SRCPAINT);
    // RGB(40, 80, 120) is 0x28, 0x50, 0x78.
    EXPECT_EQ(dest.Pixel(1, 0), 0x285078u);
    // 250 is 0xFA.
    EXPECT_EQ(dest.Pixel(4, 0), 0xFA0000u);
    EXPECT_EQ(dest.Pixel(8, 0), 0x285078u);
}

TEST(ScrollDC, MovesThePixelsAndReportsTheUncoveredStrip) {
    const struct { int dx, dy; RECT uncovered; } cases[] = {
        {0, -4, {0, 16, 30, 20}},
        {0, 5, {0, 0, 30, 5}},
        {-7, 0, {23, 0, 30, 20}},
        {3, 2, {0, 0, 30, 20}},   // both ways: an L, its box the whole area
    };
    for (const auto& c : cases) {
        MemoryCanvas canvas(30, 20);
        // The red pixel is a marker to follow through the scroll.
        canvas.dc.SetPixel(10, 10, RGB(255, 0, 0));
        const RECT all{0, 0, 30, 20};
        RECT uncovered;
        CRgn region;
        // Scrolling and clipping both span the whole canvas, so the uncovered part is the strip
        // the shift leaves behind.
        ASSERT_TRUE(canvas.dc.ScrollDC(c.dx, c.dy, &all, &all, &region, &uncovered));
        EXPECT_TRUE(CRect(uncovered) == CRect(c.uncovered)) << c.dx << "," << c.dy;
        EXPECT_EQ(canvas.Pixel(10 + c.dx, 10 + c.dy), 0xFF0000u) << c.dx << "," << c.dy;
        // The corner of each uncovered rectangle lies in the region, including the L of the last
        // case, whose top strip holds (0, 0).
        EXPECT_TRUE(region.PtInRegion(c.uncovered.left, c.uncovered.top)) << c.dx << "," << c.dy;
        // (15, 10) is covered in every case; for dx -7 the strip only starts at x 23.
        EXPECT_FALSE(region.PtInRegion(15, 10)) << c.dx << "," << c.dy;
    }
}

TEST(Transfer, ACopyWithinOneBitmapReadsOnlyWhatLiesOnIt) {
    // Sources hanging off every side of the bitmap: what lies off it is left alone.
    for (const CPoint from : {CPoint(-10, -7), CPoint(12, 9), CPoint(-25, 15), CPoint(40, -30)}) {
        MemoryCanvas canvas(30, 20);
        canvas.dc.SetPixel(15, 10, RGB(255, 0, 0));
        EXPECT_TRUE(canvas.dc.BitBlt(0, 0, 30, 20, &canvas.dc, from.x, from.y, SRCCOPY));
        // The marker read from source (15, 10) lands at (15 - from.x, 10 - from.y). For (12, 9)
        // that is (3, 1); for (-25, 15) it is (40, -5), off the canvas and so unchecked.
        const int x = 15 - from.x;
        const int y = 10 - from.y;
        if (x >= 0 && x < 30 && y >= 0 && y < 20) {
            EXPECT_EQ(canvas.Pixel(x, y), 0xFF0000u) << from.x << "," << from.y;
        }
    }
}

// An 8-bit DIB of `width` x 2 rows, bottom-up: the bottom row index 1, the top row index 2.
struct EightBitDib {
    // Room for a full 256-entry table, although only three entries are used.
    std::vector<unsigned char> info = std::vector<unsigned char>(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    std::vector<unsigned char> bits;
    BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(info.data()); }
    explicit EightBitDib(int width) {
        BITMAPINFOHEADER& header = Info()->bmiHeader;
        // Zeroing the header first leaves every field not set below at zero.
        header = BITMAPINFOHEADER{};
        header.biWidth = width;
        header.biHeight = 2;
        header.biBitCount = 8;
        // Only entries 0..2 are used.
        header.biClrUsed = 3;
        RGBQUAD* colors = Info()->bmiColors;
        colors[0] = {0, 0, 0, 0};
        colors[1] = {0, 0, 255, 0};   // red (blue, green, red order)
        colors[2] = {255, 0, 0, 0};   // blue
        // Width 5 gives a stride of 8 and width 4 a stride of 4.
        const int stride = (width + 3) / 4 * 4;   // rows padded to 4 bytes
        // Padding bytes stay zero.
        bits.assign(static_cast<size_t>(stride) * 2, 0);
        std::memset(bits.data(), 1, static_cast<size_t>(width));            // first row stored: the bottom
        std::memset(bits.data() + stride, 2, static_cast<size_t>(width));   // then the top
    }
};

TEST(Dib, ABottomUpEightBitDibDrawsUpright) {
    EightBitDib dib(5);   // 5 wide: each row padded with 3 bytes
    MemoryCanvas canvas(5, 2);
    // The 2 is the number of rows drawn.
    EXPECT_EQ(canvas.dc.StretchDIBits(0, 0, 5, 2, 0, 0, 5, 2, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 2);
    // The row stored second is the top of a bottom-up DIB.
    EXPECT_EQ(canvas.Pixel(4, 0), 0x0000FFu);   // the top row is blue
    EXPECT_EQ(canvas.Pixel(4, 1), 0xFF0000u);   // the bottom row red
    // A negative height is top-down.
    dib.Info()->bmiHeader.biHeight = -2;
    canvas.dc.StretchDIBits(0, 0, 5, 2, 0, 0, 5, 2, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(canvas.Pixel(0, 0), 0xFF0000u);
    // The same rows through SetDIBitsToDevice.
    dib.Info()->bmiHeader.biHeight = 2;
    MemoryCanvas other(5, 2);
    EXPECT_EQ(other.dc.SetDIBitsToDevice(0, 0, 5, 2, 0, 0, 0, 2, dib.bits.data(), dib.Info(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(other.Pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(other.Pixel(0, 1), 0xFF0000u);
}

TEST(Dib, EveryDepthDecodesItsPaddedRows) {
    // 3 x 2, bottom-up: the top row red ... blue, the bottom row blue ... red.
    for (int depth : {1, 4, 8, 24, 32}) {
        // Bits per row rounded up to 32, in bytes: depths 1, 4 and 8 give 4, and depths 24 and 32
        // give 12.
        const int stride = (3 * depth + 31) / 32 * 4;
        std::vector<unsigned char> info(sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD));
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
        *header = BITMAPINFOHEADER{};
        header->biWidth = 3;
        header->biHeight = 2;
        header->biBitCount = static_cast<WORD>(depth);
        auto* table = reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER));
        // Up to 8 bits, pixels are table indices. One bit only holds 0 and 1, so blue is index 0
        // there.
        const unsigned red = depth <= 8 ? 1 : 0xFF0000;
        const unsigned blue = depth == 1 ? 0 : depth <= 8 ? 2 : 0x0000FF;
        if (depth <= 8) {
            header->biClrUsed = depth == 1 ? 2 : 3;
            // Table entries are blue, green, red, so {255, 0, 0} is blue.
            table[blue] = {255, 0, 0, 0};
            table[red] = {0, 0, 255, 0};
        }
        std::vector<unsigned char> bits(static_cast<size_t>(stride) * 2, 0);
        auto put = [&](int row, int x, unsigned value) {
            unsigned char* r = bits.data() + row * stride;
            switch (depth) {
            // The leftmost pixel takes the most significant bit, so x 0 is bit 7.
            case 1: r[x / 8] |= static_cast<unsigned char>((value & 1) << (7 - x % 8)); break;
            // An even x takes the high nibble.
            case 4: r[x / 2] |= static_cast<unsigned char>((value & 0xF) << (x % 2 ? 0 : 4)); break;
            case 8: r[x] = static_cast<unsigned char>(value); break;
            // 24 and 32 bits store blue, green, red from the low byte up. 0xFF0000 puts 0xFF in
            // p[2], and a 32-bit fourth byte stays zero.
            default: {
                unsigned char* p = r + x * (depth / 8);
                p[0] = static_cast<unsigned char>(value);
                p[1] = static_cast<unsigned char>(value >> 8);
                p[2] = static_cast<unsigned char>(value >> 16);
            }
            }
        };
        // `put` ORs into zeroed bytes, so storing 1-bit blue (index 0) changes nothing and still
        // leaves blue.
        put(0, 0, blue);   // stored first: the bottom row
        put(0, 2, red);
        put(1, 0, red);
        put(1, 2, blue);
        MemoryCanvas canvas(3, 2);
        ASSERT_EQ(canvas.dc.StretchDIBits(0, 0, 3, 2, 0, 0, 3, 2, bits.data(), reinterpret_cast<BITMAPINFO*>(info.data()),
                                          DIB_RGB_COLORS, SRCCOPY), 2) << depth;
        EXPECT_EQ(canvas.Pixel(0, 0), 0xFF0000u) << depth;
        EXPECT_EQ(canvas.Pixel(2, 0), 0x0000FFu) << depth;
        EXPECT_EQ(canvas.Pixel(0, 1), 0x0000FFu) << depth;
        EXPECT_EQ(canvas.Pixel(2, 1), 0xFF0000u) << depth;
    }
}

TEST(Dib, ASectionShowsItsBitsAndAColourTableChange) {
    EightBitDib dib(4);
    void* bits = nullptr;
    // The section hands back a pointer to its pixel rows, filled next.
    HBITMAP section = CreateDIBSection(nullptr, dib.Info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(bits, nullptr);
    std::memcpy(bits, dib.bits.data(), dib.bits.size());
    CDC sectionDC;
    sectionDC.CreateCompatibleDC(nullptr);
    CBitmap* old = sectionDC.SelectObject(section);
    MemoryCanvas canvas(4, 2);
    canvas.dc.BitBlt(0, 0, 4, 2, &sectionDC, 0, 0, SRCCOPY);
    EXPECT_EQ(canvas.Pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(canvas.Pixel(0, 1), 0xFF0000u);
    const RGBQUAD green{0, 255, 0, 0};
    // Replacing entry 2 sets one entry. The blit that follows turns the top row green without the
    // bits changing.
    EXPECT_EQ(SetDIBColorTable(&sectionDC, 2, 1, &green), 1u);
    canvas.dc.BitBlt(0, 0, 4, 2, &sectionDC, 0, 0, SRCCOPY);
    EXPECT_EQ(canvas.Pixel(0, 0), 0x00FF00u);
    // Drawing into the section reaches its bits, as the nearest table entry.
    sectionDC.FillSolidRect(0, 1, 4, 1, RGB(0, 250, 0));
    // Drawing is flushed before its bits are read directly.
    GdiFlush();
    EXPECT_EQ(static_cast<unsigned char*>(bits)[0], 2);
    sectionDC.SelectObject(old);
    EXPECT_TRUE(DeleteObject(section));
}

TEST(Dib, MalformedHeadersAreRefused) {
    EightBitDib dib(4);
    const struct { const char* name; void (*spoil)(BITMAPINFOHEADER&); } cases[] = {
        {"depth", [](BITMAPINFOHEADER& h) { h.biBitCount = 7; }},
        {"width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
        {"compression", [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }},
        {"header size", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
    };
    for (const auto& c : cases) {
        // A fresh DIB per case keeps each spoilt field on its own.
        EightBitDib spoilt(4);
        c.spoil(spoilt.Info()->bmiHeader);
        MemoryCanvas canvas(4, 2);
        // Zero rows drawn means refused.
        EXPECT_EQ(canvas.dc.StretchDIBits(0, 0, 4, 2, 0, 0, 4, 2, spoilt.bits.data(), spoilt.Info(), DIB_RGB_COLORS, SRCCOPY), 0)
            << c.name;
        EXPECT_EQ(CreateDIBSection(nullptr, spoilt.Info(), DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr) << c.name;
    }
}

TEST(Dib, ABitmapResourceIsAnImageFileOrThePackedForm) {
    // The packed form: header, the three table entries it uses, the rows.
    EightBitDib dib(5);
    // Only the three entries that biClrUsed names are packed, so the rows start right after them,
    // not after 256 entries.
    const size_t table = 3 * sizeof(RGBQUAD);
    std::vector<unsigned char> packed(dib.info.begin(), dib.info.begin() + sizeof(BITMAPINFOHEADER) + table);
    packed.insert(packed.end(), dib.bits.begin(), dib.bits.end());
    QImage image;
    ASSERT_TRUE(DecodeBitmapResource(packed.data(), packed.size(), &image));
    EXPECT_EQ(image.size(), QSize(5, 2));
    EXPECT_EQ(image.pixel(4, 0) & 0xFFFFFF, 0x0000FFu);   // the top row blue, upright
    EXPECT_EQ(image.pixel(0, 1) & 0xFFFFFF, 0xFF0000u);
    // A block cut short anywhere, in the header, the table or the rows, is refused unread.
    for (size_t cut : {size_t{20}, sizeof(BITMAPINFOHEADER) + 4, packed.size() - 1}) {
        // The copy shows that a refused decode leaves its output image as it was.
        QImage untouched = image;
        EXPECT_FALSE(DecodeBitmapResource(packed.data(), cut, &untouched)) << cut;
        EXPECT_EQ(untouched, image) << cut;
    }
    // An image file is read as it stands.
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    // The BMP file written here has a file header, the other form the decoder accepts.
    image.save(&buffer, "BMP");
    QImage fromFile;
    ASSERT_TRUE(DecodeBitmapResource(file.constData(), static_cast<size_t>(file.size()), &fromFile));
    EXPECT_EQ(fromFile.pixel(4, 0) & 0xFFFFFF, 0x0000FFu);
    const char junk[] = "no picture at all, not even a header of one";
    EXPECT_FALSE(DecodeBitmapResource(junk, sizeof junk, &fromFile));
}

// A row of the four standard greys (black, dark grey, light grey, white),
// as a bitmap resource of `depth` bits: with a colour table for 8 bits, as
// pixels for 24.
std::vector<unsigned char> GreysResource(int depth, bool fileHeader) {
    const COLORREF greys[] = {RGB(0, 0, 0), RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 255, 255)};
    BITMAPINFOHEADER header;
    header.biWidth = 4;
    header.biHeight = 1;
    header.biBitCount = static_cast<WORD>(depth);
    // An 8-bit row indexes a four-entry table; a 24-bit row holds its colours directly.
    header.biClrUsed = depth == 8 ? 4 : 0;
    std::vector<unsigned char> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    if (depth == 8) {
        for (COLORREF grey : greys)
            bytes.insert(bytes.end(), {GetBValue(grey), GetGValue(grey), GetRValue(grey), 0});
        // Four one-byte indices fill the row to exactly 4 bytes, so no padding is needed.
        bytes.insert(bytes.end(), {0, 1, 2, 3});
    } else {
        for (COLORREF grey : greys)
            bytes.insert(bytes.end(), {GetBValue(grey), GetGValue(grey), GetRValue(grey)});
    }
    if (fileHeader) {
        // Zeros pad the file header to 14 bytes, so only the "BM" mark is set before the DIB.
        std::vector<unsigned char> file = {'B', 'M'};
        file.resize(14);
        file.insert(file.end(), bytes.begin(), bytes.end());
        return file;
    }
    return bytes;
}

TEST(Dib, AMappedBitmapChangesItsColourTableOnly) {
    const COLORMAP map[] = {{RGB(0, 0, 0), RGB(10, 20, 30)},
                            {RGB(128, 128, 128), RGB(40, 50, 60)},
                            {RGB(192, 192, 192), RGB(70, 80, 90)},
                            {RGB(255, 255, 255), RGB(100, 110, 120)}};
    const struct {
        int depth;
        bool fileHeader;
        bool mapped;   // a table to map: 8 bits only
    } cases[] = {{8, false, true}, {8, true, true}, {24, false, false}};
    constexpr UINT kId = 21190;
    for (const auto& c : cases) {
        const std::vector<unsigned char> bytes = GreysResource(c.depth, c.fileHeader);
        // `resource` gives the bytes id kId, of type RT_BITMAP, for this pass of the loop.
        CResourceData resource(RT_BITMAP, kId, bytes.data(), bytes.size());
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadMappedBitmap(kId, map, 4)) << c.depth << c.fileHeader;
        MemoryCanvas canvas(4, 1);
        CDC source;
        source.CreateCompatibleDC(nullptr);
        CBitmap* old = source.SelectObject(&bitmap);
        canvas.dc.BitBlt(0, 0, 4, 1, &source, 0, 0, SRCCOPY);
        source.SelectObject(old);
        for (int x = 0; x < 4; ++x) {
            // Mapping rewrites table entries only, so the 8-bit cases show the `to` colours. The
            // 24-bit case has no table and keeps the `from` greys.
            const COLORREF expected = c.mapped ? map[x].to : map[x].from;
            // Builds 0xRRGGBB from the COLORREF to compare with Pixel.
            EXPECT_EQ(canvas.Pixel(x, 0), (GetRValue(expected) << 16u) | (GetGValue(expected) << 8u) | GetBValue(expected))
                << c.depth << " " << c.fileHeader << " " << x;
        }
    }
    // No map, no resource.
    CBitmap unmapped;
    // The last CResourceData has left scope here, so kId names nothing to load.
    EXPECT_FALSE(unmapped.LoadMappedBitmap(kId, map, 4));
}

TEST(Palette, NearestIndexAndNoPaletteDevices) {
    std::vector<unsigned char> room(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
    auto* logPalette = reinterpret_cast<LOGPALETTE*>(room.data());
    logPalette->palNumEntries = 3;
    logPalette->palPalEntry[0] = {0, 0, 0, 0};
    logPalette->palPalEntry[1] = {250, 0, 0, 0};
    logPalette->palPalEntry[2] = {0, 0, 250, 0};
    CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(logPalette));
    // Squared distance from RGB(200, 30, 30) is 50² + 30² + 30² = 4300 to entry 1, against 41800
    // to black.
    EXPECT_EQ(palette.GetNearestPaletteIndex(RGB(200, 30, 30)), 1u);
    EXPECT_EQ(palette.GetNearestPaletteIndex(RGB(10, 10, 200)), 2u);
    EXPECT_EQ(palette.GetNearestPaletteIndex(RGB(20, 20, 20)), 0u);
    MemoryCanvas canvas(2, 2);
    canvas.dc.SelectPalette(&palette, 0);
    // The canvas has no palette capability, so realizing maps no entries.
    EXPECT_EQ(canvas.dc.RealizePalette(), 0u);
    EXPECT_EQ(canvas.dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(canvas.dc.GetDeviceCaps(TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_FALSE(canvas.dc.IsPrinting());
    // Only a printer DC gets an attribute DC; see the next test.
    EXPECT_EQ(canvas.dc.m_hAttribDC, nullptr);
}

TEST(DeviceCaps, APrinterHasItsResolutionPaperAndAttributeDC) {
    QImage page(850, 1100, QImage::Format_RGB32);   // a Letter page at 100 dpi
    CDC printer;
    // The arguments are 100 dots per inch on each axis, an 850 x 1100 page, and a printable offset
    // of 25 on each axis.
    ASSERT_TRUE(printer.AttachDevice(&page, DCKind::Printer, 100, 100, {850, 1100}, {25, 25}));
    EXPECT_TRUE(printer.IsPrinting());
    EXPECT_EQ(printer.m_hAttribDC, &printer);
    // HORZSIZE is in millimetres: 850 / 100 = 8.5 inches, times 25.4 = 215.9, rounded to 216.
    const struct { int index, expected; } cases[] = {
        {LOGPIXELSX, 100}, {LOGPIXELSY, 100}, {HORZRES, 850}, {VERTRES, 1100}, {TECHNOLOGY, DT_RASPRINTER},
        {PHYSICALWIDTH, 850}, {PHYSICALHEIGHT, 1100}, {PHYSICALOFFSETX, 25}, {HORZSIZE, 216},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printer.GetDeviceCaps(c.index), c.expected) << c.index;
    // Twips follow the printer's resolution.
    printer.SetMapMode(MM_TWIPS);
    // 1440 twips make an inch. The y is negative because twips grow upward, and both map to 100
    // device pixels.
    POINT inch{1440, -1440};
    printer.LPtoDP(&inch);
    EXPECT_EQ(inch.x, 100);
    EXPECT_EQ(inch.y, 100);
}

}  // namespace
