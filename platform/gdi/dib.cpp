/*
 * Turns device-independent bitmaps into Qt images and back, and keeps a DIB section's bits and its
 * drawn image in step. Headers are checked by UsableHeader before anything is read, and the row
 * stride and colour count derived from them size every read and write. Decoding goes from a colour
 * table (RGB quads or palette indexes) through DecodeRows into a Format_RGB32 image. A section
 * holds its bits, header and colour table, and its imageDrawn flag decides which side is current.
 * SyncSectionImage rebuilds the image from the bits before drawing, and FlushSectionImage writes
 * drawing back to the bits, so the section is flushed before its colours change or its bits are
 * read.
 */
#include "platform/gdi/dib.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/dc_private.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Accepts only uncompressed, single-plane headers with a supported depth and sides up to 65535. A
// negative height means rows run top-down. LONG's minimum is refused because std::abs of it
// overflows.
bool UsableHeader(const BITMAPINFOHEADER& header) {
    const int bits = header.biBitCount;
    return header.biSize >= sizeof(BITMAPINFOHEADER) && header.biWidth > 0 && header.biHeight != 0 &&
           header.biHeight != std::numeric_limits<LONG>::min() && header.biWidth <= 65535 &&
           std::abs(header.biHeight) <= 65535 && header.biPlanes == 1 && header.biCompression == BI_RGB &&
           (bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32);
}

// Each row is padded to a whole number of 32-bit words: 10 pixels at 4 bits are 40 bits, (40 + 31)
// / 32 = 2 words, so 8 bytes. Three 24-bit pixels are (72 + 31) / 32 = 3 words, so 12 bytes.
int Stride(const BITMAPINFOHEADER& header) { return ((header.biWidth * header.biBitCount + 31) / 32) * 4; }

// The colour of one pixel of a row (index or direct colour).
inline unsigned PixelValue(const BYTE* row, int x, int bits) {
    switch (bits) {
    // Pixels pack from the high bit down: x = 10 reads byte 1, bit 7 - 2 = 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // An even x is the high nibble, an odd x the low one.
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 8: return row[x];
    // Stored as blue, green, red, so the bytes are reversed into qRgb's red, green, blue; a 32-bit
    // pixel's fourth byte is ignored.
    case 24: return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default: return qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    }
}

void DecodeRows(const BITMAPINFOHEADER& header, const BYTE* bits, const std::vector<QRgb>& table, QImage& image) {
    const int width = header.biWidth;
    const int height = std::abs(header.biHeight);
    const int stride = Stride(header);
    // A positive height stores the bottom row first, so output row y reads stored row height - 1 -
    // y.
    const bool bottomUp = header.biHeight > 0;
    for (int y = 0; y < height; ++y) {
        const BYTE* row = bits + static_cast<size_t>(bottomUp ? height - 1 - y : y) * static_cast<size_t>(stride);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (header.biBitCount > 8) {
            for (int x = 0; x < width; ++x)
                out[x] = PixelValue(row, x, header.biBitCount);
        } else {
            for (int x = 0; x < width; ++x) {
                const unsigned index = PixelValue(row, x, header.biBitCount);
                // An index past the colour table (fewer entries than the depth allows) draws
                // black.
                out[x] = index < table.size() ? table[index] : qRgb(0, 0, 0);
            }
        }
    }
}

std::vector<QRgb> TableOf(const std::vector<RGBQUAD>& colors) {
    std::vector<QRgb> table;
    table.reserve(colors.size());
    for (const RGBQUAD& c : colors)
        table.push_back(qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue));
    return table;
}

}  // namespace

// Zero for any header UsableHeader refuses, which callers treat as "nothing to read".
std::size_t DibImageSize(const BITMAPINFOHEADER& header) {
    if (!UsableHeader(header))
        return 0;
    return static_cast<std::size_t>(Stride(header)) * static_cast<std::size_t>(std::abs(header.biHeight));
}

int DibColorCount(const BITMAPINFOHEADER& header) {
    if (header.biBitCount > 8)
        return 0;
    const int full = 1 << header.biBitCount;
    // A table is only present at 8 bits or less: 4 bits with biClrUsed 0 gives 16 entries,
    // biClrUsed 20 is clamped to 16, and biClrUsed 5 gives 5.
    return header.biClrUsed == 0 || header.biClrUsed > static_cast<DWORD>(full) ? full : static_cast<int>(header.biClrUsed);
}

bool DecodeDib(const BITMAPINFO* info, const void* bits, UINT usage, const std::vector<PALETTEENTRY>* palette,
               QImage* image) {
    if (!info || !bits || !image || !UsableHeader(info->bmiHeader))
        return false;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    std::vector<QRgb> table;
    const int count = DibColorCount(header);
    // The table follows the header as the header's own size says.
    const auto* colors = reinterpret_cast<const BYTE*>(info) + header.biSize;
    for (int i = 0; i < count; ++i) {
        // With DIB_PAL_COLORS each entry is a 16-bit index into `palette`; a missing palette or an
        // index out of range gives black.
        if (usage == DIB_PAL_COLORS) {
            WORD index;
            // memcpy reads the index because the table need not be aligned for a WORD.
            std::memcpy(&index, colors + 2 * i, sizeof index);
            table.push_back(palette && index < palette->size()
                                ? qRgb((*palette)[index].peRed, (*palette)[index].peGreen, (*palette)[index].peBlue)
                                : qRgb(0, 0, 0));
        } else {
            RGBQUAD quad;
            std::memcpy(&quad, colors + 4 * i, sizeof quad);
            table.push_back(qRgb(quad.rgbRed, quad.rgbGreen, quad.rgbBlue));
        }
    }
    *image = QImage(header.biWidth, std::abs(header.biHeight), QImage::Format_RGB32);
    // A null image (too large to allocate) fails the decode rather than writing into nothing.
    if (image->isNull())
        return false;
    DecodeRows(header, static_cast<const BYTE*>(bits), table, *image);
    return true;
}

bool DecodeBitmapResource(const void* data, std::size_t size, QImage* image) {
    if (!data || !image)
        return false;
    BITMAPINFOHEADER header;
    if (size >= sizeof header) {
        std::memcpy(&header, data, sizeof header);
        // Only a header of exactly this size is taken as a packed DIB; any other block goes to
        // Qt's image loaders below.
        if (header.biSize == sizeof header) {
            // Packed: every part must lie inside the block before a byte is read.
            const std::size_t table = static_cast<std::size_t>(DibColorCount(header)) * sizeof(RGBQUAD);
            const std::size_t rows = DibImageSize(header);
            // size is at least the header here, and each subtraction is checked before the next,
            // so none of them wraps around.
            if (rows == 0 || size - sizeof header < table || size - sizeof header - table < rows)
                return false;
            // Read from a copy: a block need not be aligned for the header's fields.
            std::vector<BYTE> copy(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
            const auto* info = reinterpret_cast<const BITMAPINFO*>(copy.data());
            return DecodeDib(info, copy.data() + sizeof header + table, DIB_RGB_COLORS, nullptr, image);
        }
    }
    QImage file;
    // loadFromData takes an int length, so a larger block is refused.
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        !file.loadFromData(static_cast<const uchar*>(data), static_cast<int>(size)))
        return false;
    *image = file.convertToFormat(QImage::Format_RGB32);
    return true;
}

std::vector<BYTE> MapBitmapColorTable(const void* data, std::size_t size, const COLORMAP* map, int mapSize) {
    if (!data)
        return {};
    std::vector<BYTE> bytes(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
    // The packed form starts with its information header; a file has its
    // 14-byte file header first.
    constexpr std::size_t kFileHeader = 14;
    std::size_t start = 0;
    // The "BM" signature marks a bitmap file; without it the block is taken as packed.
    if (size >= kFileHeader && bytes[0] == 'B' && bytes[1] == 'M')
        start = kFileHeader;
    BITMAPINFOHEADER header;
    // Without a usable map, or a header that would run past the block, the bytes come back
    // unchanged.
    if (!map || mapSize <= 0 || size - start < sizeof header)
        return bytes;
    std::memcpy(&header, bytes.data() + start, sizeof header);
    if (header.biSize != sizeof header)
        return bytes;
    const std::size_t entries = static_cast<std::size_t>(DibColorCount(header));
    BYTE* table = bytes.data() + start + sizeof header;
    // A table that would run past the block leaves every entry unchanged.
    if (size - start - sizeof header < entries * sizeof(RGBQUAD))
        return bytes;
    for (std::size_t i = 0; i < entries; ++i) {
        BYTE* quad = table + i * sizeof(RGBQUAD);   // blue, green, red, reserved
        const COLORREF color = RGB(quad[2], quad[1], quad[0]);
        // Only the low 24 bits of `from` are compared; the first matching map entry wins, so a
        // colour is never mapped twice.
        for (int m = 0; m < mapSize; ++m) {
            if ((map[m].from & 0x00FFFFFF) != color)
                continue;
            quad[0] = GetBValue(map[m].to);
            quad[1] = GetGValue(map[m].to);
            quad[2] = GetRValue(map[m].to);
            break;
        }
    }
    return bytes;
}

void DibSectionToImage(const CBitmap::DibSection& section, QImage& image) {
    DecodeRows(section.header, section.bits.data(), TableOf(section.colors), image);
}

void SyncSectionImage(CBitmap::DibSection& section, QImage& image) {
    // While imageDrawn is set, the image is newer than the bits, so decoding them would lose its
    // drawing.
    if (!section.imageDrawn)
        DibSectionToImage(section, image);
}

void FlushSectionImage(CBitmap::DibSection& section, const QImage& image) {
    if (section.imageDrawn)
        ImageToDibSection(image, section);
    // Cleared in both cases: after this the bits are the current copy.
    section.imageDrawn = false;
}

void ImageToDibSection(const QImage& image, CBitmap::DibSection& section) {
    const BITMAPINFOHEADER& header = section.header;
    const int width = header.biWidth;
    const int height = std::abs(header.biHeight);
    CPalette nearest;
    // Indexed depths pick the nearest colour of the section's own table for each pixel.
    if (header.biBitCount <= 8) {
        std::vector<BYTE> room(sizeof(LOGPALETTE) + section.colors.size() * sizeof(PALETTEENTRY));
        auto* logPalette = reinterpret_cast<LOGPALETTE*>(room.data());
        logPalette->palNumEntries = static_cast<WORD>(section.colors.size());
        for (size_t i = 0; i < section.colors.size(); ++i)
            logPalette->palPalEntry[i] = {section.colors[i].rgbRed, section.colors[i].rgbGreen, section.colors[i].rgbBlue, 0};
        nearest.CreatePalette(logPalette);
    }
    for (int y = 0; y < height; ++y) {
        BYTE* row = section.bits.data() +
                    static_cast<size_t>(section.bottomUp ? height - 1 - y : y) * static_cast<size_t>(section.stride);
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb c = in[x];
            switch (header.biBitCount) {
            case 24:
                row[3 * x] = static_cast<BYTE>(qBlue(c));
                row[3 * x + 1] = static_cast<BYTE>(qGreen(c));
                row[3 * x + 2] = static_cast<BYTE>(qRed(c));
                break;
            case 32:
                row[4 * x] = static_cast<BYTE>(qBlue(c));
                row[4 * x + 1] = static_cast<BYTE>(qGreen(c));
                row[4 * x + 2] = static_cast<BYTE>(qRed(c));
                row[4 * x + 3] = 0;
                break;
            default: {
                const UINT found = nearest.GetNearestPaletteIndex(RGB(qRed(c), qGreen(c), qBlue(c)));
                // With no usable palette the pixel falls back to index 0.
                const unsigned index = found == CLR_INVALID ? 0 : found;
                if (header.biBitCount == 8) {
                    row[x] = static_cast<BYTE>(index);
                } else if (header.biBitCount == 4) {
                    const int shift = (x & 1) ? 0 : 4;
                    // Only this pixel's nibble is replaced; its neighbour in the same byte is
                    // kept.
                    row[x >> 1] = static_cast<BYTE>((row[x >> 1] & ~(0xF << shift)) | ((index & 0xF) << shift));
                } else {
                    const int bit = 7 - (x & 7);
                    row[x >> 3] = static_cast<BYTE>((row[x >> 3] & ~(1 << bit)) | ((index & 1) << bit));
                }
            }
            }
        }
    }
}

HBITMAP CreateDIBSection(CDC* dc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset) {
    if (bits)
        *bits = nullptr;
    // Sections backed by a file mapping (a section handle or an offset) are refused.
    if (!info || section || offset || !UsableHeader(info->bmiHeader))
        return nullptr;
    auto dib = std::make_shared<CBitmap::DibSection>();
    dib->header = info->bmiHeader;
    // Header extensions past the basic header are dropped, so the stored header and its table
    // always use the basic size.
    dib->header.biSize = sizeof(BITMAPINFOHEADER);
    dib->bitCount = info->bmiHeader.biBitCount;
    dib->stride = Stride(info->bmiHeader);
    dib->bottomUp = info->bmiHeader.biHeight > 0;
    // Bits start as all zeroes, and their size comes from the same stride as every read.
    dib->bits.assign(DibImageSize(info->bmiHeader), 0);
    // The colour table, read as DecodeDib reads it (palette indexes resolved now).
    const int count = DibColorCount(info->bmiHeader);
    // The caller's table starts after the caller's own header size, which can differ from the
    // stored one.
    const auto* colors = reinterpret_cast<const BYTE*>(info) + info->bmiHeader.biSize;
    for (int i = 0; i < count; ++i) {
        RGBQUAD quad;
        if (usage == DIB_PAL_COLORS) {
            WORD index;
            std::memcpy(&index, colors + 2 * i, sizeof index);
            const auto* palette = dc ? CDCAccess::State(*dc).paletteEntries.get() : nullptr;
            if (palette && index < palette->size())
                quad = {(*palette)[index].peBlue, (*palette)[index].peGreen, (*palette)[index].peRed, 0};
        } else {
            std::memcpy(&quad, colors + 4 * i, sizeof quad);
        }
        dib->colors.push_back(quad);
    }
    // The handle is the CBitmap itself; the caller frees it through DeleteObject.
    auto* bitmap = new CBitmap;   // owned by the handle: ::DeleteObject frees it
    bitmap->SetOwnedByHandle();
    bitmap->m_image = std::make_shared<QImage>(dib->header.biWidth, std::abs(dib->header.biHeight), QImage::Format_RGB32);
    if (bitmap->m_image->isNull()) {
        delete bitmap;
        return nullptr;
    }
    bitmap->m_bitsPixel = dib->bitCount;
    bitmap->m_dib = std::move(dib);
    bitmap->SetCreated();
    // The image starts as the decoded zero bits, so drawing and the bits agree from the start.
    DibSectionToImage(*bitmap->m_dib, *bitmap->m_image);
    if (bits)
        *bits = bitmap->m_dib->bits.data();
    return bitmap;
}

UINT SetDIBColorTable(CDC* dc, UINT start, UINT count, const RGBQUAD* colors) {
    CBitmap::DibSection* section = dc ? CDCAccess::Section(*dc) : nullptr;
    if (!section || !colors || start >= section->colors.size())
        return 0;
    // Drawing not yet flushed belongs to the old colours.
    CDCAccess::FlushSection(*dc);
    // The count is clamped to the table's end: with 16 entries, start 12 and count 10 copy 4.
    const UINT n = std::min<UINT>(count, static_cast<UINT>(section->colors.size()) - start);
    std::copy_n(colors, n, section->colors.begin() + start);
    return n;
}

UINT GetDIBColorTable(CDC* dc, UINT start, UINT count, RGBQUAD* colors) {
    const CBitmap::DibSection* section = dc ? CDCAccess::Section(*dc) : nullptr;
    if (!section || !colors || start >= section->colors.size())
        return 0;
    const UINT n = std::min<UINT>(count, static_cast<UINT>(section->colors.size()) - start);
    std::copy_n(section->colors.begin() + start, n, colors);
    return n;
}

int GdiFlush() {
    // Writes every section's pending drawing back to its bits, so the bits can be read directly
    // afterwards.
    CDCAccess::FlushAllSections();
    return 1;
}

int StretchDIBits(CDC* dc, int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    // A null DC draws nothing and answers 0, as the member call's failure would.
    return dc ? dc->StretchDIBits(x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, bits, info, usage, rop) : 0;
}

int SetDIBitsToDevice(CDC* dc, int x, int y, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage) {
    return dc ? dc->SetDIBitsToDevice(x, y, width, height, xSrc, ySrc, startScan, scanLines, bits, info, usage) : 0;
}
