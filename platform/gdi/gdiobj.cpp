/*
 * Implements the drawing objects declared in gdiobj.h on Qt values: a pen or brush is a few plain
 * fields, a bitmap an RGB32 QImage held by shared pointer (plus DIB-section state), a region a
 * QRegion and a palette a vector of entries. Every Create path refuses, without changing the
 * object, one that already holds something; otherwise it fills the fields and calls SetCreated.
 * CGdiObject::DeleteObject calls the subclass Release and clears the flag, so the object can be
 * created again. The stock objects are built lazily, once, and flagged so neither delete path
 * touches them.
 */
#include "platform/gdi/gdiobj.h"

#include "platform/core/resources.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dc_private.h"
#include "platform/gdi/dib.h"
#include "platform/ui/syscolor.h"

#include <algorithm>
#include <climits>
#include <cstring>

// ---- base and stock objects ------------------------------------------------------------

int CGdiObject::DeleteObject() {
    // Stock and empty objects answer 0 without calling Release, so Release never runs on an empty
    // object.
    if (!m_created || m_stock)
        return 0;
    Release();
    m_created = false;
    return 1;
}

// The C++ object is destroyed only when SetOwnedByHandle was called on it; any other object is
// only emptied and stays the caller's to destroy.
int DeleteObject(HGDIOBJ object) {
    if (!object || object->m_stock)
        return 0;
    // The result is taken before the delete below frees the object; an owned-by-handle object that
    // was already empty is still freed but answers 0.
    const int held = object->DeleteObject();
    if (object->m_ownedByHandle)
        delete object;
    return held;
}

namespace {

struct StockObjects {
    CBrush brushes[6];
    CPen pens[3];
    CPalette palette;
    StockObjects() {
        const COLORREF greys[5] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                   RGB(64, 64, 64), RGB(0, 0, 0)};
        // The greys fill slots 0 to 4 in WHITE_BRUSH to BLACK_BRUSH order, so GetStockObject
        // indexes brushes directly; NULL_BRUSH (5) is the sixth slot.
        for (int i = 0; i < 5; ++i)
            brushes[i].CreateSolidBrush(greys[i]);
        LOGBRUSH hollow{BS_NULL, 0, 0};
        brushes[NULL_BRUSH].CreateBrushIndirect(&hollow);
        // Pens go in WHITE_PEN, BLACK_PEN, NULL_PEN order so that index - WHITE_PEN selects them.
        pens[0].CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
        pens[1].CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
        pens[2].CreatePen(PS_NULL, 0, COLORREF{0});
        // The default palette: the 20 static colours.
        static const BYTE kStatic[20][3] = {
            {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128},
            {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}, {255, 251, 240},
            {160, 160, 164}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
            {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        // LOGPALETTE declares one entry, so the buffer adds room for 20 after the header;
        // CreatePalette copies the entries out before the buffer is freed.
        std::vector<unsigned char> room(sizeof(LOGPALETTE) + 20 * sizeof(PALETTEENTRY));
        auto* logPalette = reinterpret_cast<LOGPALETTE*>(room.data());
        logPalette->palVersion = 0x300;
        logPalette->palNumEntries = 20;
        for (int i = 0; i < 20; ++i)
            logPalette->palPalEntry[i] = {kStatic[i][0], kStatic[i][1], kStatic[i][2], 0};
        palette.CreatePalette(logPalette);
    }
};

}  // namespace

CGdiObject* GetStockObject(int index) {
    // A function-local static is initialized once even when first calls race, so every thread gets
    // the same objects.
    static StockObjects* const stock = [] {
        auto* objects = new StockObjects;   // never freed: stock objects outlive every DC
        for (auto& brush : objects->brushes)
            brush.m_stock = true;
        for (auto& pen : objects->pens)
            pen.m_stock = true;
        objects->palette.m_stock = true;
        return objects;
    }();
    // BLACK_PEN (7) gives pens[7 - 6], the black pen; font indexes fall through to null.
    if (index >= WHITE_BRUSH && index <= NULL_BRUSH)
        return &stock->brushes[index];
    if (index >= WHITE_PEN && index <= NULL_PEN)
        return &stock->pens[index - WHITE_PEN];
    if (index == DEFAULT_PALETTE)
        return &stock->palette;
    return nullptr;
}

// ---- pens -----------------------------------------------------------------------------------

int CPen::CreatePen(int style, int width, COLORREF color) {
    if (IsCreated())
        return 0;
    m_style = style;
    // A negative width is stored as 0, the one-pixel width.
    m_width = std::max(0, width);
    m_color = color;
    SetCreated();
    return 1;
}

int CPen::CreatePen(int style, int width, const LOGBRUSH* brush, int, const DWORD*) {
    if (!brush)
        return 0;
    // A hollow brush keeps the end-cap, join and type bits but replaces the style nibble with
    // PS_NULL: PS_GEOMETRIC | PS_DASH becomes PS_GEOMETRIC | PS_NULL. Only lbColor is taken from
    // the brush.
    return CreatePen(brush->lbStyle == BS_NULL ? (style & ~PS_STYLE_MASK) | PS_NULL : style, width, brush->lbColor);
}

int CPen::CreatePenIndirect(const LOGPEN* logPen) {
    if (!logPen)
        return 0;
    return CreatePen(static_cast<int>(logPen->lopnStyle), logPen->lopnWidth.x, logPen->lopnColor);
}

int CPen::GetLogPen(LOGPEN* logPen) const {
    if (!IsCreated() || !logPen)
        return 0;
    logPen->lopnStyle = static_cast<UINT>(m_style);
    logPen->lopnWidth = {m_width, 0};
    logPen->lopnColor = m_color;
    return 1;
}

void CPen::Release() {
    // Restores the default field values, so a pen recreated after DeleteObject starts like a new
    // one.
    m_style = PS_SOLID;
    m_width = 0;
    m_color = 0;
}

// ---- brushes ----------------------------------------------------------------------------------

int CBrush::CreateSolidBrush(COLORREF color) {
    if (IsCreated())
        return 0;
    m_style = BS_SOLID;
    m_color = color;
    SetCreated();
    return 1;
}

int CBrush::CreateHatchBrush(int hatchStyle, COLORREF color) {
    // Hatch styles outside 0 (HS_HORIZONTAL) to 5 (HS_DIAGCROSS) fail and leave the brush empty.
    if (IsCreated() || hatchStyle < HS_HORIZONTAL || hatchStyle > HS_DIAGCROSS)
        return 0;
    m_style = BS_HATCHED;
    m_color = color;
    m_hatch = hatchStyle;
    SetCreated();
    return 1;
}

int CBrush::CreatePatternBrush(CBitmap* pattern) {
    if (IsCreated() || !pattern || !pattern->IsCreated())
        return 0;
    m_style = BS_PATTERN;
    // GetImage first syncs a DIB section's bits, and copy() is deep, so the brush holds the pixels
    // as of this call.
    m_pattern = std::make_shared<const QImage>(pattern->GetImage()->copy());
    // IsMonochrome is false for any DIB section, so even a 1-bit DIB pattern is flagged colour.
    m_monoPattern = pattern->IsMonochrome();
    SetCreated();
    return 1;
}

int CBrush::CreateBrushIndirect(const LOGBRUSH* logBrush) {
    if (IsCreated() || !logBrush)
        return 0;
    // Pattern and DIB-pattern styles answer 0 here.
    switch (logBrush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(logBrush->lbColor);
    case BS_HATCHED:
        return CreateHatchBrush(static_cast<int>(logBrush->lbHatch), logBrush->lbColor);
    case BS_NULL:
        m_style = BS_NULL;
        SetCreated();
        return 1;
    default:
        return 0;
    }
}

// The colour is read once, so the brush does not follow later changes to the system colour.
int CBrush::CreateSysColorBrush(int index) { return CreateSolidBrush(GetSysColor(index)); }

int CBrush::GetLogBrush(LOGBRUSH* logBrush) const {
    if (!IsCreated() || !logBrush)
        return 0;
    logBrush->lbStyle = m_style;
    logBrush->lbColor = m_color;
    logBrush->lbHatch = static_cast<std::uintptr_t>(m_hatch);
    return 1;
}

void CBrush::Release() {
    m_style = BS_SOLID;
    m_color = 0;
    m_hatch = 0;
    m_pattern.reset();
    m_monoPattern = false;
}

// ---- bitmaps ------------------------------------------------------------------------------------

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;

// Bytes in one row of CreateBitmap's form (padded to 2 bytes).
int WordRowBytes(int width, int bits) { return ((width * bits + 15) / 16) * 2; }

}  // namespace

CBitmap::CBitmap() = default;
CBitmap::~CBitmap() = default;

// Planes times bits per pixel is the depth, so 1 x 24 and 3 x 8 both give 24. Whatever the depth,
// pixels are stored as opaque RGB32.
int CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    const UINT depth = planes * bitsPerPixel;
    if (IsCreated() || width < 1 || height < 1 || width > 32767 || height > 32767 ||
        (depth != 1 && depth != 8 && depth != 24 && depth != 32))
        return 0;
    // A null QImage means allocation failed; the pointer is dropped and the bitmap stays empty.
    m_image = std::make_shared<QImage>(width, height, QImage::Format_RGB32);
    if (m_image->isNull()) {
        m_image.reset();
        return 0;
    }
    // Black is the all-zero pixel, so null bits read as zeros.
    m_image->fill(kBlack);
    // SetBitmapBits decodes by m_bitsPixel, so it holds the input depth for this call. Rows are
    // padded to 2 bytes: width 10 at depth 24 gives ((240 + 15) / 16) * 2 = 30 bytes.
    m_bitsPixel = depth == 1 ? 1 : static_cast<int>(depth);
    SetCreated();
    if (bits)
        SetBitmapBits(static_cast<DWORD>(WordRowBytes(width, static_cast<int>(depth)) * height), bits);
    // From here every colour bitmap reports 32 bits, the form GetBitmap, GetBitmapBits and later
    // SetBitmapBits use.
    m_bitsPixel = depth == 1 ? 1 : 32;
    return 1;
}

int CBitmap::CreateBitmapIndirect(const BITMAP* bitmap) {
    if (!bitmap)
        return 0;
    return CreateBitmap(bitmap->bmWidth, bitmap->bmHeight, bitmap->bmPlanes, bitmap->bmBitsPixel, bitmap->bmBits);
}

int CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    if (IsCreated())
        return 0;
    // Zero or negative size gives a 1 x 1 monochrome bitmap whatever the DC; a null DC otherwise
    // gives colour.
    if (width <= 0 || height <= 0)
        return CreateBitmap(1, 1, 1, 1, nullptr);
    const bool mono = dc && CDCAccess::IsMonochrome(*dc);
    return CreateBitmap(width, height, 1, mono ? 1 : 32, nullptr);
}

int CBitmap::LoadBitmap(UINT resourceId) {
    if (IsCreated())
        return 0;
    const ResourceBlock block = FindResource(RT_BITMAP, resourceId);
    if (!block)
        return 0;
    QImage image;
    if (!DecodeBitmapResource(block.data, block.size, &image))
        return 0;
    return CreateFromImage(image);
}

int CBitmap::LoadMappedBitmap(UINT resourceId, const COLORMAP* map, int mapSize) {
    if (IsCreated())
        return 0;
    const ResourceBlock block = FindResource(RT_BITMAP, resourceId);
    if (!block)
        return 0;
    // The mapping rewrites a copy of the resource bytes; the resource is left as found.
    const std::vector<BYTE> mapped = MapBitmapColorTable(block.data, block.size, map, mapSize);
    QImage image;
    if (!DecodeBitmapResource(mapped.data(), mapped.size(), &image))
        return 0;
    return CreateFromImage(image);
}

int CBitmap::CreateFromImage(const QImage& image, bool monochrome) {
    if (IsCreated() || image.isNull())
        return 0;
    m_image = std::make_shared<QImage>(image.convertToFormat(QImage::Format_RGB32));
    if (monochrome) {
        // Each pixel becomes pure white or black by grey level: qRgb(127, 127, 127) turns black,
        // 128 white.
        for (int y = 0; y < m_image->height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(m_image->scanLine(y));
            for (int x = 0; x < m_image->width(); ++x)
                row[x] = qGray(row[x]) >= 128 ? kWhite : kBlack;
        }
    }
    m_bitsPixel = monochrome ? 1 : 32;
    SetCreated();
    return 1;
}

int CBitmap::GetBitmap(BITMAP* bitmap) const {
    if (!IsCreated() || !bitmap)
        return 0;
    *bitmap = BITMAP{};
    bitmap->bmWidth = m_image->width();
    bitmap->bmHeight = m_image->height();
    bitmap->bmPlanes = 1;
    // A DIB section reports its own bit count and DWORD-padded rows: width 10 at 24 bits gives
    // ((240 + 31) / 32) * 4 = 32 bytes. Other bitmaps keep bmBits null from the reset above.
    if (m_dib) {
        bitmap->bmBitsPixel = static_cast<WORD>(m_dib->bitCount);
        bitmap->bmWidthBytes = ((m_image->width() * m_dib->bitCount + 31) / 32) * 4;
        bitmap->bmBits = m_dib->bits.data();
    } else {
        bitmap->bmBitsPixel = static_cast<WORD>(m_bitsPixel);
        bitmap->bmWidthBytes = WordRowBytes(m_image->width(), m_bitsPixel);
    }
    // The answer is the byte size of BITMAP, not a flag.
    return static_cast<int>(sizeof(BITMAP));
}

DWORD CBitmap::SetBitmapBits(DWORD count, const void* bits) {
    if (!IsCreated() || !bits)
        return 0;
    const int width = m_image->width();
    const int rowBytes = WordRowBytes(width, m_bitsPixel);
    const auto* in = static_cast<const BYTE*>(bits);
    // Only whole rows are copied, at most the height: a 10-pixel monochrome row takes 2 bytes, so
    // count 5 fills 2 rows and answers 4.
    const int rows = std::min(m_image->height(), static_cast<int>(count / static_cast<DWORD>(rowBytes)));
    for (int y = 0; y < rows; ++y) {
        const BYTE* src = in + static_cast<size_t>(y) * rowBytes;
        auto* row = reinterpret_cast<QRgb*>(m_image->scanLine(y));
        for (int x = 0; x < width; ++x) {
            switch (m_bitsPixel) {
            // Bit 7 of each byte is the leftmost pixel; a set bit is white.
            case 1: row[x] = (src[x / 8] & (0x80 >> (x % 8))) ? kWhite : kBlack; break;
            case 8: row[x] = qRgb(src[x], src[x], src[x]); break;
            // Input bytes run blue, green, red; the 32-bit case skips each fourth byte.
            case 24: row[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
            default: row[x] = qRgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]); break;
            }
        }
    }
    return static_cast<DWORD>(rows * rowBytes);
}

DWORD CBitmap::GetBitmapBits(DWORD count, void* bits) const {
    if (!IsCreated() || !bits)
        return 0;
    const int width = m_image->width();
    const int rowBytes = WordRowBytes(width, m_bitsPixel);
    auto* out = static_cast<BYTE*>(bits);
    const int rows = std::min(m_image->height(), static_cast<int>(count / static_cast<DWORD>(rowBytes)));
    for (int y = 0; y < rows; ++y) {
        BYTE* dst = out + static_cast<size_t>(y) * rowBytes;
        // Zeroing first leaves pad bytes, clear monochrome bits and each pixel's fourth byte as 0.
        std::memset(dst, 0, static_cast<size_t>(rowBytes));
        const auto* row = reinterpret_cast<const QRgb*>(m_image->constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (m_bitsPixel == 1) {
                // Only pure white sets a bit, matching the black-and-white pixels a monochrome
                // bitmap holds, so a Set then Get returns the same bits.
                if ((row[x] & 0xFFFFFF) == 0xFFFFFF)
                    dst[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
            } else {
                dst[4 * x] = static_cast<BYTE>(qBlue(row[x]));
                dst[4 * x + 1] = static_cast<BYTE>(qGreen(row[x]));
                dst[4 * x + 2] = static_cast<BYTE>(qRed(row[x]));
            }
        }
    }
    return static_cast<DWORD>(rows * rowBytes);
}

// Only a stored value; the pixels are untouched and Release resets it.
CSize CBitmap::SetBitmapDimension(int width, int height) {
    const CSize old = m_dimension;
    m_dimension = {width, height};
    return old;
}

CSize CBitmap::GetSize() const {
    return m_image ? CSize(m_image->width(), m_image->height()) : CSize();
}

// A DIB section's image is refreshed from its bits on each call, so reads through the pointer see
// the bits as of this call.
QImage* CBitmap::GetImage() {
    if (!m_image)
        return nullptr;
    if (m_dib)
        SyncSectionImage(*m_dib, *m_image);
    return m_image.get();
}

// Called for its side effect: a DIB section's image is synced before the pointer is shared.
std::shared_ptr<QImage> CBitmap::GetSharedImage() {
    GetImage();
    return m_image;
}

// The counterpart of the sync in GetImage: draw into the image, then call this so the bits see it.
void CBitmap::FlushToBits() {
    if (m_dib)
        FlushSectionImage(*m_dib, *m_image);
}

void CBitmap::Release() {
    // The image and DIB section are freed only when no selecting DC still holds them.
    m_image.reset();
    m_dib.reset();
    m_bitsPixel = 0;
    m_dimension = {};
}

// ---- regions ------------------------------------------------------------------------------------

int CRgn::RegionType(const QRegion& region) {
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Every region Create path ends here, so each refuses a region that already holds something.
int CRgn::CreateFromRegion(const QRegion& region) {
    if (IsCreated())
        return 0;
    m_region = region;
    SetCreated();
    return 1;
}

namespace {

// Swaps reversed corners; right and bottom are exclusive: (10, 20, 0, 5) gives QRect(0, 5, 10,
// 15), covering x 0 to 9 and y 5 to 19.
QRect NormalRect(int left, int top, int right, int bottom) {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace

int CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
    return CreateFromRegion(QRegion(NormalRect(left, top, right, bottom)));
}

int CRgn::CreateRectRgnIndirect(const RECT* rect) {
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : 0;
}

int CRgn::CreateEllipticRgn(int left, int top, int right, int bottom) {
    QPainterPath path;
    path.addEllipse(QRectF(NormalRect(left, top, right, bottom)));
    return CreateFromRegion(PathPixels(path, Qt::OddEvenFill));
}

int CRgn::CreateEllipticRgnIndirect(const RECT* rect) {
    return rect ? CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom) : 0;
}

// The single count is passed as a one-element counts array.
int CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    return CreatePolyPolygonRgn(points, &count, 1, fillMode);
}

int CRgn::CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fillMode) {
    QPainterPath path;
    if (!PolygonsPath(points, counts, polygons, [](POINT p) { return QPointF(p.x, p.y); }, &path))
        return 0;
    // Any fill mode but WINDING, ALTERNATE included, fills odd-even.
    return CreateFromRegion(PathPixels(path, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

int CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    QPainterPath path;
    // The ellipse sizes are diameters, halved to the radii addRoundedRect takes.
    path.addRoundedRect(QRectF(NormalRect(left, top, right, bottom)), ellipseWidth / 2.0, ellipseHeight / 2.0);
    return CreateFromRegion(PathPixels(path, Qt::OddEvenFill));
}

int CRgn::CreateFromPath(CDC* dc) {
    QPainterPath path;
    // The checks run before TakePath, so the DC's path is consumed only when a region will be
    // made.
    if (IsCreated() || !dc || !dc->TakePath(&path))
        return 0;
    return CreateFromRegion(PathPixels(path, dc->GetPolyFillMode() == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

// This region must already be created; CombineRgn never creates one. Each QRegion operation builds
// its result before the assignment, so a or b may be this.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int combineMode) {
    if (!IsCreated() || !a || !a->IsCreated())
        return RGN_ERROR;
    if (combineMode == RGN_COPY) {
        m_region = a->m_region;
        return RegionType(m_region);
    }
    if (!b || !b->IsCreated())
        return RGN_ERROR;
    switch (combineMode) {
    case RGN_AND: m_region = a->m_region.intersected(b->m_region); break;
    case RGN_OR: m_region = a->m_region.united(b->m_region); break;
    case RGN_XOR: m_region = a->m_region.xored(b->m_region); break;
    case RGN_DIFF: m_region = a->m_region.subtracted(b->m_region); break;
    default: return RGN_ERROR;
    }
    return RegionType(m_region);
}

int CRgn::CopyRgn(const CRgn* source) { return CombineRgn(source, nullptr, RGN_COPY); }

// An empty region stays empty, with no return value to say so.
void CRgn::SetRectRgn(int left, int top, int right, int bottom) {
    if (IsCreated())
        m_region = QRegion(NormalRect(left, top, right, bottom));
}

int CRgn::OffsetRgn(int dx, int dy) {
    if (!IsCreated())
        return RGN_ERROR;
    m_region.translate(dx, dy);
    return RegionType(m_region);
}

int CRgn::EqualRgn(const CRgn* other) const {
    return IsCreated() && other && other->IsCreated() && m_region == other->m_region;
}

int CRgn::PtInRegion(int x, int y) const { return IsCreated() && m_region.contains(QPoint(x, y)); }

int CRgn::RectInRegion(const RECT* rect) const {
    return IsCreated() && rect && m_region.intersects(NormalRect(rect->left, rect->top, rect->right, rect->bottom));
}

int CRgn::GetRgnBox(RECT* rect) const {
    if (!IsCreated() || !rect)
        return RGN_ERROR;
    // QRect's right() and bottom() are inclusive, so one is added: CreateRectRgn(0, 0, 10, 10)
    // gives box {0, 0, 10, 10}.
    const QRect box = m_region.boundingRect();
    *rect = box.isEmpty() ? RECT{} : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    return RegionType(m_region);
}

// ---- palettes -------------------------------------------------------------------------------------

int CPalette::CreatePalette(const LOGPALETTE* logPalette) {
    if (IsCreated() || !logPalette || logPalette->palNumEntries == 0)
        return 0;
    // palNumEntries entries are read after the header, so the caller must allocate that many.
    m_entries.assign(logPalette->palPalEntry, logPalette->palPalEntry + logPalette->palNumEntries);
    SetCreated();
    return 1;
}

int CPalette::CreateHalftonePalette(CDC*) {
    if (IsCreated())
        return 0;
    m_entries.clear();
    // Levels 0, 51, ..., 255 with blue varying fastest give 216 entries.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                m_entries.push_back({static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(b * 51), 0});
    while (m_entries.size() < 256) {
        // The 40 greys run from index 216 (0) to 255 (39 * 255 / 39 = 255); index 235 gives 19 *
        // 255 / 39 = 124.
        const BYTE grey = static_cast<BYTE>((m_entries.size() - 216) * 255 / 39);
        m_entries.push_back({grey, grey, grey, 0});
    }
    SetCreated();
    return 1;
}

UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const {
    if (!IsCreated() || !entries || start >= m_entries.size())
        return 0;
    // With 256 entries, start 250 and count 20 copy 6.
    const UINT n = std::min<UINT>(count, static_cast<UINT>(m_entries.size()) - start);
    std::copy_n(m_entries.begin() + start, n, entries);
    return n;
}

UINT CPalette::SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries) {
    if (!IsCreated() || !entries || start >= m_entries.size())
        return 0;
    const UINT n = std::min<UINT>(count, static_cast<UINT>(m_entries.size()) - start);
    std::copy_n(entries, n, m_entries.begin() + start);
    return n;
}

void CPalette::AnimatePalette(UINT start, UINT count, const PALETTEENTRY* entries) {
    SetPaletteEntries(start, count, entries);
}

int CPalette::ResizePalette(UINT count) {
    // Growing appends all-zero entries.
    if (!IsCreated() || count == 0 || count > 1024)
        return 0;
    m_entries.resize(count);
    return 1;
}

UINT CPalette::GetNearestPaletteIndex(COLORREF color) const {
    if (!IsCreated() || m_entries.empty())
        return CLR_INVALID;
    UINT best = 0;
    // Distances reach at most 3 * 255 * 255 = 195075, so long never overflows.
    long bestDistance = LONG_MAX;
    for (UINT i = 0; i < m_entries.size(); ++i) {
        const long dr = long(m_entries[i].peRed) - GetRValue(color);
        const long dg = long(m_entries[i].peGreen) - GetGValue(color);
        const long db = long(m_entries[i].peBlue) - GetBValue(color);
        const long distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}
