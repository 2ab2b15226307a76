// Paths and clipping.
//
// A path is recorded in device pixels (each point rounded as it is drawn) and
// stroked or filled as a figure is. The clipping region is kept in device
// pixels: SelectClipRgn takes device units, IntersectClipRect,
// ExcludeClipRect and OffsetClipRgn logical ones.
#include "platform/gdi/dc.h"

#include "platform/gdi/dc_private.h"
#include "platform/gdi/painterstate.h"
#include "platform/gdi/pathshape.h"

#include <QPainterPathStroker>

QRegion PathPixels(const QPainterPath& path, Qt::FillRule rule) {
    // The bounding box is rounded outwards and widened by one pixel on every side, so edge pixels
    // are never cut off; an empty path gives an empty region.
    const QRect box = path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    if (box.isEmpty())
        return {};
    // The raster engine without antialiasing takes in a pixel whose centre is
    // inside, which is the platform's rule for regions.
    QImage mask(box.size(), QImage::Format_RGB32);
    // The mask starts white and the path is filled black; the scan below treats any pixel whose
    // RGB is not zero as outside.
    mask.fill(Qt::white);
    {
        QPainter painter(&mask);
        // Translating by the box's corner draws it at the mask's origin; the box position is added
        // back when runs are stored.
        painter.translate(-box.left(), -box.top());
        QPainterPath filled = path;
        filled.setFillRule(rule);
        painter.fillPath(filled, Qt::black);
    }
    QRegion region;
    for (int y = 0; y < mask.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        int x = 0;
        while (x < mask.width()) {
            // Each row is split into runs of black pixels, and each run becomes a one-pixel-tall
            // rectangle. For example, black pixels 3 to 6 give QRect(box.left() + 3, y, 4, 1).
            while (x < mask.width() && (row[x] & 0xFFFFFF) != 0)
                ++x;
            const int start = x;
            while (x < mask.width() && (row[x] & 0xFFFFFF) == 0)
                ++x;
            if (x > start)
                region += QRect(box.left() + start, box.top() + y, x - start, 1);
        }
    }
    return region;
}

bool PolygonsPath(const POINT* points, const int* counts, int polygons,
                  const std::function<QPointF(POINT)>& place, QPainterPath* path) {
    if (!points || !counts || polygons < 1)
        return false;
    // The points are consumed in order, counts[i] at a time. A count below 2 fails partway, with
    // earlier polygons already added to *path.
    const POINT* p = points;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2)
            return false;
        QPolygonF polygon;
        for (int k = 0; k < counts[i]; ++k, ++p)
            polygon << place(*p);
        // Repeating the first point closes each polygon's outline.
        polygon << polygon.front();
        path->addPolygon(polygon);
        path->closeSubpath();
    }
    return true;
}

// ---- paths --------------------------------------------------------------------------------

int CDC::BeginPath() {
    // BeginPath discards any earlier path, whether it was still open or already ready.
    m_pathOpen = true;
    m_pathReady = false;
    m_path = QPainterPath();
    return 1;
}

int CDC::EndPath() {
    if (!m_pathOpen)
        return 0;
    m_pathOpen = false;
    // A ready path is used once: the next TakePath hands it out and clears it.
    m_pathReady = true;
    return 1;
}

int CDC::AbortPath() {
    m_pathOpen = false;
    // AbortPath always succeeds, even when no path is open.
    m_pathReady = false;
    m_path = QPainterPath();
    return 1;
}

int CDC::CloseFigure() {
    if (!m_pathOpen)
        return 0;
    m_path.closeSubpath();
    return 1;
}

bool CDC::TakePath(QPainterPath* path) {
    if (!m_pathReady || !path)
        return false;
    *path = m_path;
    // The fill rule comes from the fill mode current when the path is taken, not when it was
    // recorded; a second TakePath fails until the next EndPath.
    path->setFillRule(m_state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    m_path = QPainterPath();
    m_pathReady = false;
    return true;
}

namespace {

enum class PathUse { Stroke, Fill, Both };

// A rectangle filled and outlined in one colour by a one-pixel pen covers
// the filled rectangle and the outline's half-pixel-shifted band: filled
// once, the picture is the same and a printed page holds one shape instead
// of two.
bool FillOutlinedRectangle(QPainter& painter, const QPainterPath& path, const QBrush& brush, const QPen& pen) {
    // The shortcut needs a solid one-pixel miter pen, a solid brush of the same colour, and plain
    // source-over painting; anything else takes the normal route.
    if (pen.widthF() != 1 || pen.style() != Qt::SolidLine || pen.joinStyle() != Qt::MiterJoin ||
        brush.style() != Qt::SolidPattern || brush.color() != pen.color() ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QRectF box = TracedRectangle(path);
    // An empty box from TracedRectangle means the path is not taken as a rectangle.
    if (box.isEmpty())
        return false;
    const double offset = CDCAccess::StrokeOffset(1);
    // The box grows on the right and bottom by twice the one-pixel stroke offset, which covers the
    // outline's outer half.
    FillShape(painter, box.adjusted(0, 0, 2 * offset, 2 * offset), brush);
    return true;
}

int UsePath(CDC& dc, PathUse use) {
    QPainterPath path;
    // The path is taken, and so consumed, before the painter is known, so under R2_NOP it is
    // discarded and the call still returns 1.
    if (!dc.TakePath(&path))
        return 0;
    const int width = CDCAccess::PenPixels(dc);
    QPainter* painter = CDCAccess::Prepare(dc);
    if (!painter)
        return 1;
    if (use == PathUse::Both && width == 1 &&
        FillOutlinedRectangle(*painter, path, CDCAccess::MakeBrush(dc), CDCAccess::MakePen(dc, width)))
        return 1;
    // The fill goes first so that the stroke lies on top of it.
    if (use != PathUse::Stroke) {
        const QBrush brush = CDCAccess::MakeBrush(dc);
        if (brush.style() != Qt::NoBrush)
            FillShape(*painter, path, brush);
    }
    if (use != PathUse::Fill && width) {
        const double offset = CDCAccess::StrokeOffset(width);
        // Recorded points sit on device pixel positions; the stroke alone is moved by the offset
        // so that its lines run through pixel centres, while the fill uses the path unmoved.
        StrokeShape(*painter, path.translated(offset, offset), CDCAccess::MakePen(dc, width));
    }
    return 1;
}

}  // namespace

int CDC::StrokePath() { return UsePath(*this, PathUse::Stroke); }
int CDC::FillPath() { return UsePath(*this, PathUse::Fill); }
int CDC::StrokeAndFillPath() { return UsePath(*this, PathUse::Both); }

int CDC::FlattenPath() {
    // Flattening and widening need a ready path, that is one ended by EndPath and not yet taken.
    if (!m_pathReady)
        return 0;
    QPainterPath flat;
    // toSubpathPolygons replaces curves with line segments; each subpath becomes one polygon.
    for (const QPolygonF& polygon : m_path.toSubpathPolygons())
        flat.addPolygon(polygon);
    m_path = flat;
    return 1;
}

int CDC::WidenPath() {
    if (!m_pathReady)
        return 0;
    QPainterPathStroker stroker(CDCAccess::MakePen(*this, std::max(1, CDCAccess::PenPixels(*this))));
    // The stroke's outline, merged by simplified() into one area, replaces the path, so filling
    // the result paints what stroking the old path would. The pen is at least one pixel wide.
    m_path = stroker.createStroke(m_path).simplified();
    return 1;
}

int CDC::SelectClipPath(int mode) {
    QPainterPath path;
    if (!TakePath(&path))
        return 0;
    CRgn region;
    // The path is turned into a region of the pixels whose centres it covers, by its fill rule; it
    // is consumed even when SelectClipRgn rejects the mode.
    region.CreateFromRegion(PathPixels(path, path.fillRule()));
    return SelectClipRgn(&region, mode) != RGN_ERROR;
}

// ---- clipping -------------------------------------------------------------------------------

namespace {

QRegion Surface(CDC& dc) {
    const QImage* image = dc.GetImage();
    // The drawable area is the image's rectangle, otherwise the painter's device size, otherwise
    // empty.
    if (image)
        return QRegion(image->rect());
    QPainter* painter = dc.GetPainter();
    return painter ? QRegion(QRect(0, 0, painter->device()->width(), painter->device()->height())) : QRegion();
}

// The region drawing may reach now: the clipping region or the whole surface.
QRegion Current(CDC& dc) {
    const auto& state = CDCAccess::State(dc);
    // When there is no clip, the whole surface stands in for it, so combining a region with an
    // unclipped DC combines it with the surface.
    return state.clipped ? state.clip : Surface(dc);
}

int SetClip(CDC& dc, const QRegion& region) {
    auto& state = CDCAccess::State(dc);
    // The DC counts as clipped from here on, even when the region covers the whole surface.
    state.clipped = true;
    state.clip = region;
    CDCAccess::ApplyClip(dc);
    return CRgn::RegionType(region);
}

}  // namespace

int CDC::SelectClipRgn(CRgn* region) { return SelectClipRgn(region, RGN_COPY); }

int CDC::SelectClipRgn(CRgn* region, int mode) {
    if (!region || !region->IsCreated()) {
        // Without a region only RGN_COPY is accepted; it removes the clip.
        if (mode != RGN_COPY)
            return RGN_ERROR;
        m_state.clipped = false;
        m_state.clip = QRegion();
        ApplyClip();
        return SIMPLEREGION;
    }
    const QRegion& given = region->GetRegion();
    switch (mode) {
    case RGN_COPY: return SetClip(*this, given);
    // The combining modes start from Current, so on an unclipped DC they act on the whole surface.
    case RGN_AND: return SetClip(*this, Current(*this).intersected(given));
    case RGN_OR: return SetClip(*this, Current(*this).united(given));
    case RGN_XOR: return SetClip(*this, Current(*this).xored(given));
    case RGN_DIFF: return SetClip(*this, Current(*this).subtracted(given));
    default: return RGN_ERROR;
    }
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) {
    // Unlike SelectClipRgn, these take logical coordinates and convert them to device pixels.
    return SetClip(*this, Current(*this).intersected(CDCAccess::ToDeviceRect(*this, x1, y1, x2, y2)));
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) {
    return SetClip(*this, Current(*this).subtracted(CDCAccess::ToDeviceRect(*this, x1, y1, x2, y2)));
}

int CDC::OffsetClipRgn(int dx, int dy) {
    if (!m_state.clipped)
        return SIMPLEREGION;
    // The offset is scaled to device pixels, e.g. dx 10 with a viewport extent of 1 and a window
    // extent of 2 moves the clip by 5. An unclipped DC is left as it is.
    const int x = MulDiv(dx, m_state.viewportExt.cx, m_state.windowExt.cx);
    const int y = MulDiv(dy, m_state.viewportExt.cy, m_state.windowExt.cy);
    return SetClip(*this, m_state.clip.translated(x, y));
}

int CDC::GetClipBox(RECT* rect) const {
    if (!rect)
        return RGN_ERROR;
    // Current takes a non-const CDC because it reaches the image and the painter; the region is
    // only read.
    CDC& self = const_cast<CDC&>(*this);
    const QRegion region = Current(self);
    const QRect box = region.boundingRect();
    if (region.isEmpty()) {
        *rect = RECT{};
        return NULLREGION;
    }
    // +1 turns QRect's inclusive corner into an exclusive one before converting back to logical
    // units.
    POINT corners[2] = {{box.left(), box.top()}, {box.right() + 1, box.bottom() + 1}};
    DPtoLP(corners, 2);
    *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    return CRgn::RegionType(region);
}

int CDC::GetClipRgn(CRgn* region) const {
    if (!region)
        return -1;
    // Without a clip, 0 is returned and the region is left untouched; otherwise any existing
    // region is replaced.
    if (!m_state.clipped)
        return 0;
    if (region->IsCreated())
        region->DeleteObject();
    region->CreateFromRegion(m_state.clip);
    return 1;
}

bool CDC::PtVisible(int x, int y) const {
    const QPoint p = CDCAccess::ToDevice(*this, x, y);
    // The test uses Current, so on an unclipped DC it tests against the surface.
    return Current(const_cast<CDC&>(*this)).contains(p);
}

bool CDC::RectVisible(const RECT* rect) const {
    if (!rect)
        return false;
    // The rectangle is converted to device pixels and tested against Current; any overlap at all
    // counts as visible.
    return Current(const_cast<CDC&>(*this))
        .intersects(CDCAccess::ToDeviceRect(*this, rect->left, rect->top, rect->right, rect->bottom));
}
