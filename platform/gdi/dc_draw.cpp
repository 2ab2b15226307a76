// Lines, curves, figures and filled rectangles on the device grid.
//
// Every logical point is first rounded to its device pixel (LPtoDP). A stroke
// of odd width runs through pixel centres (+0.5), one of even width along pixel
// edges, so it inks whole rows and columns. A one-pixel line inks its start
// pixel and leaves out its end pixel; a figure bounded by (l, t, r, b) inks
// l .. r-1 and t .. b-1, its outline centred on the outermost pixels.
#include "platform/gdi/dc.h"

#include "platform/gdi/dc_private.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/painterstate.h"

#include <QPainterPathStroker>

#include <cmath>
#include <numbers>

// ---- colours, pens, brushes ----------------------------------------------------------------

bool CDCAccess::IsMonochrome(const CDC& dc) {
    // Only a memory DC whose state carries the mono flag counts as monochrome; every other kind of
    // DC paints in colour whatever its state says.
    return dc.m_kind == DCKind::Memory && dc.m_state.mono;
}

QColor CDCAccess::DrawColor(const CDC& dc, COLORREF color) {
    // A top byte of 0x01 marks an index into the selected palette, held in the low 16 bits; the
    // index is looked up here and replaced by that entry's RGB.
    if ((color >> 24) == 0x01) {
        // An index into the selected palette.
        const auto& entries = dc.m_state.paletteEntries;
        const size_t index = color & 0xFFFF;
        // With no palette selected, or an index past the last entry, the colour falls back to 0,
        // which is black.
        if (entries && index < entries->size())
            color = RGB((*entries)[index].peRed, (*entries)[index].peGreen, (*entries)[index].peBlue);
        else
            color = 0;
    }
    // Dropping the top byte leaves only the RGB part, so any other flag byte never reaches the
    // conversions below.
    color &= 0x00FFFFFF;
    if (IsMonochrome(dc)) {
        // The nearer of black and white by intensity.
        const int intensity = GetRValue(color) * 30 + GetGValue(color) * 59 + GetBValue(color) * 11;
        // The weights 30, 59 and 11 sum to 100, so intensity runs from 0 to 25500 and 12800 is the
        // midpoint of the 0..255 scale. For example, pure green (0,255,0) gives 15045 and becomes
        // white, while pure red gives 7650 and becomes black.
        return intensity >= 128 * 100 ? QColor(Qt::white) : QColor(Qt::black);
    }
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

bool CDCAccess::IsRasterMix(int rop2) {
    // These four mixes overwrite the destination without reading it, so they are painted with an
    // ordinary colour chosen through MixColor. Every other value, unknown ones included, counts as
    // a raster mix that needs a composition mode.
    return rop2 != R2_COPYPEN && rop2 != R2_BLACK && rop2 != R2_WHITE && rop2 != R2_NOTCOPYPEN;
}

namespace {

// The colour a pen or brush colour becomes under the mixes that replace the
// destination outright.
QColor MixColor(int rop2, QColor color) {
    // Only the three replacing mixes change the colour. For example, R2_NOTCOPYPEN turns
    // (10,20,30) into (245,235,225). R2_COPYPEN and the mixes that read the destination keep the
    // colour, and MixMode carries their effect instead.
    switch (rop2) {
    case R2_BLACK: return Qt::black;
    case R2_WHITE: return Qt::white;
    case R2_NOTCOPYPEN: return QColor(255 - color.red(), 255 - color.green(), 255 - color.blue());
    default: return color;
    }
}

QPainter::CompositionMode MixMode(int rop2) {
    // Each mix that reads the destination maps to the Qt raster operation with the same truth
    // table. Anything else, including R2_NOP and the replacing mixes, falls back to plain
    // source-over painting.
    switch (rop2) {
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

}  // namespace

int CDCAccess::PenPixels(const CDC& dc) {
    const CDC::State& s = dc.m_state;
    // A null pen gives width 0, which every caller takes to mean that no outline is drawn.
    if ((s.penStyle & PS_STYLE_MASK) == PS_NULL)
        return 0;
    // A cosmetic pen of width 0 or 1 is one device pixel whatever the mapping mode.
    if (s.penWidth <= 1 && (s.penStyle & PS_TYPE_MASK) != PS_GEOMETRIC)
        return 1;
    // Wider or geometric pens scale by the horizontal extents only. For example, width 3 with a
    // viewport extent of 2 and a window extent of 1 gives 6 pixels. The abs handles a flipped x
    // axis, and max keeps a width that scales down to 0 at one pixel.
    const int pixels = std::abs(MulDiv(s.penWidth, s.viewportExt.cx, s.windowExt.cx));
    return std::max(1, pixels);
}

QPen CDCAccess::MakePen(const CDC& dc, int width) {
    const CDC::State& s = dc.m_state;
    // The colour goes through palette and monochrome conversion first, then through the replacing
    // mixes.
    QPen pen(MixColor(s.rop2, DrawColor(dc, s.penColor)), width);
    // One-pixel pens take flat caps and miter joins, so a line stops exactly at its end pixel and
    // corners stay square; the end-cap and join bits of the style only matter for wider pens.
    if (width == 1) {
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        // The platform's one-pixel dash patterns, in pixels.
        switch (s.penStyle & PS_STYLE_MASK) {
        // Qt measures dash patterns in pen widths, so at width 1 these entries are pixels: 18
        // drawn, then 6 left out.
        case PS_DASH: pen.setDashPattern({18, 6}); break;
        case PS_DOT: pen.setDashPattern({3, 3}); break;
        case PS_DASHDOT: pen.setDashPattern({9, 6, 3, 6}); break;
        case PS_DASHDOTDOT: pen.setDashPattern({9, 3, 3, 3, 3, 3}); break;
        // PS_ALTERNATE inks every other pixel.
        case PS_ALTERNATE: pen.setDashPattern({1, 1}); break;
        default: break;
        }
        return pen;
    }
    // Without an explicit end-cap flag the pen gets round caps.
    switch (s.penStyle & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE: pen.setCapStyle(Qt::SquareCap); break;
    case PS_ENDCAP_FLAT: pen.setCapStyle(Qt::FlatCap); break;
    default: pen.setCapStyle(Qt::RoundCap); break;
    }
    switch (s.penStyle & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL: pen.setJoinStyle(Qt::BevelJoin); break;
    // The miter limit is taken from the state only when the style asks for miter joins; otherwise
    // joins are round unless bevel is requested.
    case PS_JOIN_MITER: pen.setJoinStyle(Qt::MiterJoin); pen.setMiterLimit(s.miterLimit); break;
    default: pen.setJoinStyle(Qt::RoundJoin); break;
    }
    return pen;
}

namespace {

// Each pixel is read as a 32-bit QRgb with alpha ignored. A pure white pixel takes the colour
// `one` and any other pixel takes `zero`, so the pattern comes out in exactly two colours.
QImage MonoPattern(const QImage& pattern, QColor zero, QColor one) {
    QImage out(pattern.size(), QImage::Format_RGB32);
    for (int y = 0; y < pattern.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(pattern.constScanLine(y));
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < pattern.width(); ++x)
            row[x] = (in[x] & 0xFFFFFF) == 0xFFFFFF ? one.rgb() : zero.rgb();
    }
    return out;
}

// Both MakeBrush overloads share this builder, one with the selected brush's fields and one with a
// given CBrush, so the two always turn a brush into a QBrush the same way.
QBrush BrushFrom(const CDC& dc, UINT style, COLORREF color, int hatch, const QImage* pattern, bool monoPattern) {
    const int rop2 = CDCAccess::State(dc).rop2;
    switch (style) {
    case BS_NULL: return Qt::NoBrush;
    case BS_HATCHED: {
        // The hatch index selects from this table of six, in the order horizontal, vertical,
        // forward diagonal, backward diagonal, cross and diagonal cross, so it has to lie in 0..5.
        static const Qt::BrushStyle kHatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                  Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // The hatch lines take the brush colour; callers that paint an opaque background fill it
        // separately before this brush.
        return QBrush(MixColor(rop2, CDCAccess::DrawColor(dc, color)), kHatches[hatch]);
    }
    case BS_PATTERN:
        // A pattern brush with no image paints nothing.
        if (!pattern)
            return Qt::NoBrush;
        // In a monochrome pattern, non-white pixels take the text colour and white pixels take the
        // background colour.
        if (monoPattern)
            return QBrush(MonoPattern(*pattern, CDCAccess::DrawColor(dc, dc.GetTextColor()),
                                      CDCAccess::DrawColor(dc, dc.GetBkColor())));
        // A colour pattern is used as it is, without palette or mix conversion.
        return QBrush(*pattern);
    // Solid brushes, and any style not handled above, paint one colour.
    default: return QBrush(MixColor(rop2, CDCAccess::DrawColor(dc, color)));
    }
}

}  // namespace

QBrush CDCAccess::MakeBrush(const CDC& dc) {
    const CDC::State& s = dc.m_state;
    return BrushFrom(dc, s.brushStyle, s.brushColor, s.brushHatch, s.brushPattern.get(), s.brushMonoPattern);
}

QBrush CDCAccess::MakeBrush(const CDC& dc, const CBrush& brush) {
    return BrushFrom(dc, brush.GetStyle(), brush.GetColor(), brush.GetHatch(), brush.GetPattern(),
                     brush.IsMonochromePattern());
}

void CDCAccess::MarkDrawn(CDC& dc) {
    // Only a DC drawing into a section does anything here. The section is synchronised before the
    // flag is set, and each prepared draw calls this before it paints.
    if (dc.m_state.section) {
        SyncSection(dc);   // what the caller wrote into the bits first
        dc.m_state.section->imageDrawn = true;
    }
}

QPainter* CDCAccess::Prepare(CDC& dc) {
    const int rop2 = dc.m_state.rop2;
    // R2_NOP returns no painter, so every caller skips its painting; any current-position changes
    // they made earlier still stand.
    if (rop2 == R2_NOP)
        return nullptr;
    QPainter* painter = DrawingPainter(dc);
    // A DC with no surface to paint on also gives no painter.
    if (!painter)
        return nullptr;
    // Raster mixes exist only on images; elsewhere (printer, PDF) they copy.
    const bool raster = IsRasterMix(rop2) && dc.m_image;
    // The raster operation applies only when the DC draws into an image; on other surfaces a
    // raster mix paints as a plain copy.
    SetCompositionMode(*painter, raster ? MixMode(rop2) : QPainter::CompositionMode_SourceOver);
    // Inversions are exact (drawn twice they restore every pixel); masks stay
    // two-coloured.
    SetRenderHint(*painter, QPainter::Antialiasing, !raster && !IsMonochrome(dc));
    // Setting the brush origin from the state keeps patterns and hatches aligned to the DC's brush
    // origin from one call to the next.
    SetBrushOrigin(*painter, QPoint(dc.m_state.brushOrg.x, dc.m_state.brushOrg.y));
    MarkDrawn(dc);
    return painter;
}

QPainter* CDCAccess::PrepareOrRecord(CDC& dc, const QPainterPath& path) {
    // While a path is open, the shape is added to the path rather than drawn, and the caller
    // receives no painter.
    if (dc.m_pathOpen) {
        dc.m_path.addPath(path);
        return nullptr;
    }
    return Prepare(dc);
}

void CDCAccess::DrawFigure(CDC& dc, const QPainterPath& outline, const QPainterPath& inside) {
    // A width of 0 means a null pen: only the inside is filled.
    const int width = PenPixels(dc);
    if (dc.m_pathOpen) {
        // In a path, a figure with a pen records its outline, and one without a pen records its
        // inside.
        dc.m_path.addPath(width ? outline : inside);
        return;
    }
    QPainter* painter = Prepare(dc);
    if (!painter)
        return;
    const QBrush brush = MakeBrush(dc);
    // The fill goes first so that the outline stroked afterwards lies on top of its edge.
    if (brush.style() != Qt::NoBrush && !inside.isEmpty()) {
        QPainterPath fill = inside;
        fill.setFillRule(dc.m_state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        // Under a mix the outline must not cover the inside twice.
        if (width && IsRasterMix(dc.m_state.rop2)) {
            QPainterPathStroker stroker;
            stroker.setWidth(width);
            // Under a mix, removing the stroke's area from the fill keeps each pixel mixed once.
            // With R2_XORPEN, for example, a pixel that was both filled and stroked would be xored
            // twice and come back unchanged.
            fill = fill.subtracted(stroker.createStroke(outline));
        }
        // An opaque hatch paints the background colour first, and the hatch lines are then drawn
        // over it.
        if (dc.m_state.brushStyle == BS_HATCHED && dc.m_state.bkMode == OPAQUE)
            FillShape(*painter, fill, MixColor(dc.m_state.rop2, DrawColor(dc, dc.m_state.bkColor)));
        FillShape(*painter, fill, brush);
    }
    if (width)
        StrokeShape(*painter, outline, MakePen(dc, width));
}

// ---- lines and curves ------------------------------------------------------------------------

namespace {

// Moves a device point by the stroke offset, e.g. with an offset of 0.5 the pixel (3,4) maps to
// the point (3.5,4.5).
QPointF Centre(QPoint point, double offset) { return QPointF(point.x() + offset, point.y() + offset); }

// Moves a point half a pixel back along the direction from `from` to `to`.
QPointF HalfBack(QPointF point, QPointF from, QPointF to) {
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    // A zero-length direction leaves the point where it is, which avoids dividing by zero.
    return length > 0 ? point - d * (0.5 / length) : point;
}

}  // namespace

CPoint CDC::MoveTo(int x, int y) {
    const CPoint old = m_state.position;
    // The position is stored in logical units and only converted when it is used; the old position
    // is returned.
    m_state.position = {x, y};
    if (m_pathOpen) {
        const QPoint d = CDCAccess::ToDevice(*this, x, y);
        // In a path, MoveTo starts a new figure at the rounded device point.
        m_path.moveTo(d);
    }
    return old;
}

// A polyline through device points with the pen: a one-pixel line takes in its
// first pixel and leaves out its last, as each segment of the platform's does.
static int StrokeDevicePolyline(CDC& dc, const std::vector<QPoint>& points) {
    // Fewer than two points draw nothing but still report success.
    if (points.size() < 2)
        return 1;
    QPainterPath path;
    const int width = CDCAccess::PenPixels(dc);
    const double offset = CDCAccess::StrokeOffset(std::max(width, 1));
    QPolygonF line;
    for (const QPoint& p : points)
        line << Centre(p, offset);
    if (CDCAccess::PathOpen(dc)) {
        QPainterPath& recorded = CDCAccess::Path(dc);
        // A new figure is started only when the path does not already stand on the first point, so
        // consecutive LineTo calls extend one figure that CloseFigure can close. The path records
        // the raw device points without the stroke offset.
        if (recorded.elementCount() == 0 || recorded.currentPosition() != QPointF(points.front()))
            recorded.moveTo(points.front());
        for (size_t i = 1; i < points.size(); ++i)
            recorded.lineTo(points[i]);
        return 1;
    }
    // A null pen draws nothing, though the current position has already moved in LineTo and
    // PolylineTo.
    if (!width)
        return 1;
    if (width == 1) {
        const auto n = line.size();
        // Only the two ends move. The start is pushed half a pixel backwards so that it covers its
        // whole pixel, and the end is pulled half a pixel back so that its pixel is left out. For
        // example, (0,0) to (5,0) with centres at 0.5 and 5.5 becomes 0.0 to 5.0, and the
        // flat-capped stroke inks pixels 0 to 4.
        line[0] = HalfBack(line[0], line[0], line[1]);
        line[n - 1] = HalfBack(line[n - 1], line[n - 2], line[n - 1]);
    }
    QPainter* painter = CDCAccess::Prepare(dc);
    if (!painter)
        return 1;
    FlushGathered();
    painter->setPen(CDCAccess::MakePen(dc, width));
    painter->setBrush(Qt::NoBrush);
    // Two points are drawn as one line; more are drawn as a polyline, so inner corners take the
    // pen's join.
    if (line.size() == 2)
        painter->drawLine(line[0], line[1]);
    else
        painter->drawPolyline(line);
    return 1;
}

int CDC::LineTo(int x, int y) {
    const CPoint from = m_state.position;
    m_state.position = {x, y};
    // The position moves to the end point even when nothing is drawn, for example with a null pen
    // or R2_NOP.
    return StrokeDevicePolyline(*this, {CDCAccess::ToDevice(*this, from.x, from.y), CDCAccess::ToDevice(*this, x, y)});
}

int CDC::Polyline(const POINT* points, int count) {
    // Polyline neither reads nor moves the current position.
    if (!points || count < 2)
        return 0;
    std::vector<QPoint> device;
    device.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        device.push_back(CDCAccess::ToDevice(*this, points[i].x, points[i].y));
    return StrokeDevicePolyline(*this, device);
}

int CDC::PolylineTo(const POINT* points, int count) {
    if (!points || count < 1)
        return 0;
    // The current position is put in front of the given points, and afterwards the position moves
    // to the last of them, in logical units.
    std::vector<QPoint> device{CDCAccess::ToDevice(*this, m_state.position.x, m_state.position.y)};
    for (int i = 0; i < count; ++i)
        device.push_back(CDCAccess::ToDevice(*this, points[i].x, points[i].y));
    m_state.position = points[count - 1];
    return StrokeDevicePolyline(*this, device);
}

int CDC::PolyPolyline(const POINT* points, const DWORD* counts, int polylines) {
    if (!points || !counts || polylines < 1)
        return 0;
    // Points are used in order, counts[i] at a time, e.g. counts {3,2} draw points 0–2 and then
    // 3–4. The first polyline with fewer than two points stops the call and returns 0, and the
    // polylines before it stay drawn.
    for (int i = 0; i < polylines; ++i) {
        if (!Polyline(points, static_cast<int>(counts[i])))
            return 0;
        points += counts[i];
    }
    return 1;
}

namespace {

// Cubic Béziers through device points appended to a path that stands at
// points[0].
void AddBeziers(QPainterPath& path, const std::vector<QPointF>& points) {
    // Each curve uses the three points after the one the path stands on. i takes the values 1, 4,
    // 7 and so on, and a trailing group of fewer than three points is ignored. For example, seven
    // points give two curves: (1,2,3) and (4,5,6).
    for (size_t i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
}

}  // namespace

static int StrokeBeziers(CDC& dc, std::vector<QPoint> device) {
    const int width = CDCAccess::PenPixels(dc);
    const double offset = CDCAccess::StrokeOffset(std::max(width, 1));
    std::vector<QPointF> points;
    for (const QPoint& p : device)
        points.push_back(CDCAccess::PathOpen(dc) ? QPointF(p) : Centre(p, offset));
    if (CDCAccess::PathOpen(dc)) {
        // Curves that start away from where the path stands begin a figure
        // of their own: nothing joins them to the one before (connecting
        // the two would draw a line between them).
        QPainterPath& recorded = CDCAccess::Path(dc);
        // Curves that start away from where the path stands begin a new figure; those that start
        // where it stands continue the same figure.
        if (recorded.elementCount() == 0 || recorded.currentPosition() != points.front())
            recorded.moveTo(points.front());
        AddBeziers(recorded, points);
        return 1;
    }
    QPainterPath path(points.front());
    AddBeziers(path, points);
    // A null pen builds the curve but does not draw it.
    if (!width)
        return 1;
    if (QPainter* painter = CDCAccess::Prepare(dc))
        StrokeShape(*painter, path, CDCAccess::MakePen(dc, width));
    return 1;
}

int CDC::PolyBezier(const POINT* points, int count) {
    // PolyBezier needs 1 + 3n points with n at least 1, that is 4, 7, 10 and so on.
    if (!points || count < 4 || (count - 1) % 3 != 0)
        return 0;
    std::vector<QPoint> device;
    for (int i = 0; i < count; ++i)
        device.push_back(CDCAccess::ToDevice(*this, points[i].x, points[i].y));
    return StrokeBeziers(*this, std::move(device));
}

int CDC::PolyBezierTo(const POINT* points, int count) {
    // PolyBezierTo needs 3n points; the current position supplies the start point, and afterwards
    // the position moves to the last given point.
    if (!points || count < 3 || count % 3 != 0)
        return 0;
    std::vector<QPoint> device{CDCAccess::ToDevice(*this, m_state.position.x, m_state.position.y)};
    for (int i = 0; i < count; ++i)
        device.push_back(CDCAccess::ToDevice(*this, points[i].x, points[i].y));
    m_state.position = points[count - 1];
    return StrokeBeziers(*this, std::move(device));
}

// ---- arcs --------------------------------------------------------------------------------------

namespace {

// The ellipse of a bounding box (device units) through pixel centres, and the
// Qt angles (degrees, counter-clockwise on the screen) of the rays through two points.
struct ArcGeometry {
    // The bounding box, moved and shrunk so that the ellipse runs through the outermost pixels.
    QRectF box;
    double start = 0;
    // The sweep is signed: positive runs counter-clockwise and negative runs clockwise.
    double sweep = 360;
    // These are the points on the ellipse where the sweep starts and ends, not the two radial
    // points that were given.
    QPointF startPoint;
    QPointF endPoint;
};

ArcGeometry MakeArc(const CDC& dc, const QRect& box, QPoint start, QPoint end, double offset) {
    ArcGeometry arc;
    // For example, a device box at (0,0) of size 10×6 with an offset of 0.5 becomes a box at
    // (0.5,0.5) of size 9×5. The max keeps a zero-size box from turning negative.
    arc.box = QRectF(box.left() + offset, box.top() + offset, std::max(0, box.width() - 1), std::max(0, box.height() - 1));
    const QPointF c = arc.box.center();
    // The y axis is negated because device y grows downwards while Qt angles turn
    // counter-clockwise on the screen; atan2 results below 0 are moved into 0..360.
    auto angle = [&](QPoint p) {
        const double a = std::atan2(-(p.y() + offset - c.y()), p.x() + offset - c.x()) * 180.0 / std::numbers::pi;
        return a < 0 ? a + 360.0 : a;
    };
    arc.start = angle(start);
    const double stop = angle(end);
    double sweep = stop - arc.start;
    // A counter-clockwise arc gets a sweep in (0,360] and a clockwise arc one in [-360,0), so
    // equal start and end points give a full ellipse. For example, a start of 90 and a stop of 0
    // give 270 counter-clockwise and -90 clockwise.
    if (dc.GetArcDirection() == AD_COUNTERCLOCKWISE) {
        while (sweep <= 0)
            sweep += 360.0;
    } else {
        while (sweep >= 0)
            sweep -= 360.0;
    }
    arc.sweep = sweep;
    QPainterPath probe;
    // arcMoveTo finds the point on the ellipse at a given angle without drawing anything, which
    // gives the exact start and end points.
    probe.arcMoveTo(arc.box, arc.start);
    arc.startPoint = probe.currentPosition();
    probe.arcMoveTo(arc.box, arc.start + arc.sweep);
    arc.endPoint = probe.currentPosition();
    return arc;
}

}  // namespace

int CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    const int width = CDCAccess::PenPixels(*this);
    // Arc neither uses nor moves the current position. The offset is the one for the pen's width,
    // and at least the one-pixel offset.
    const ArcGeometry arc = MakeArc(*this, CDCAccess::ToDeviceRect(*this, x1, y1, x2, y2), CDCAccess::ToDevice(*this, x3, y3),
                                    CDCAccess::ToDevice(*this, x4, y4), CDCAccess::StrokeOffset(std::max(width, 1)));
    QPainterPath path;
    path.arcMoveTo(arc.box, arc.start);
    path.arcTo(arc.box, arc.start, arc.sweep);
    if (m_pathOpen) {
        // In a path the arc is added as a figure of its own.
        m_path.addPath(path);
        return 1;
    }
    if (width)
        if (QPainter* painter = CDCAccess::Prepare(*this))
            StrokeShape(*painter, path, CDCAccess::MakePen(*this, width));
    return 1;
}

int CDC::Arc(const RECT* rect, POINT start, POINT end) {
    return rect ? Arc(rect->left, rect->top, rect->right, rect->bottom, start.x, start.y, end.x, end.y) : 0;
}

// Strokes a figure that starts at the current position (ArcTo, AngleArc)
// and moves the position to its end.
static int StrokeFromPosition(CDC& dc, const QPainterPath& path, double offset) {
    // The figure's end point has the offset taken off, is rounded to a device pixel and is
    // converted back to logical units. The position is set before any drawing decision, so it
    // moves even when nothing is drawn.
    POINT last{static_cast<LONG>(std::lround(path.currentPosition().x() - offset)),
               static_cast<LONG>(std::lround(path.currentPosition().y() - offset))};
    dc.DPtoLP(&last);
    CDCAccess::State(dc).position = last;
    if (CDCAccess::PathOpen(dc)) {
        // connectPath joins the figure to the recorded path with a line from the path's current
        // point.
        CDCAccess::Path(dc).connectPath(path);
        return 1;
    }
    const int width = CDCAccess::PenPixels(dc);
    if (width)
        if (QPainter* painter = CDCAccess::Prepare(dc))
            StrokeShape(*painter, path, CDCAccess::MakePen(dc, width));
    return 1;
}

int CDC::ArcTo(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    const int width = CDCAccess::PenPixels(*this);
    const double offset = CDCAccess::StrokeOffset(std::max(width, 1));
    const ArcGeometry arc = MakeArc(*this, CDCAccess::ToDeviceRect(*this, x1, y1, x2, y2), CDCAccess::ToDevice(*this, x3, y3),
                                    CDCAccess::ToDevice(*this, x4, y4), offset);
    // The figure runs as a line from the current position to the arc's start, followed by the arc.
    QPainterPath path(Centre(CDCAccess::ToDevice(*this, m_state.position.x, m_state.position.y), offset));
    path.lineTo(arc.startPoint);
    path.arcTo(arc.box, arc.start, arc.sweep);
    return StrokeFromPosition(*this, path, offset);
}

int CDC::ArcTo(const RECT* rect, POINT start, POINT end) {
    return rect ? ArcTo(rect->left, rect->top, rect->right, rect->bottom, start.x, start.y, end.x, end.y) : 0;
}

int CDC::AngleArc(int x, int y, int radius, float startAngle, float sweepAngle) {
    // A negative radius fails without moving the position.
    if (radius < 0)
        return 0;
    const int width = CDCAccess::PenPixels(*this);
    const double offset = CDCAccess::StrokeOffset(std::max(width, 1));
    const QPoint centre = CDCAccess::ToDevice(*this, x, y);
    SIZE r{radius, radius};
    // The radius is converted to device units in each axis, so a mapping with different x and y
    // scales gives an elliptical arc.
    LPtoDP(&r);
    const QRectF box(centre.x() + offset - r.cx, centre.y() + offset - r.cy, 2.0 * r.cx, 2.0 * r.cy);
    QPainterPath path(Centre(CDCAccess::ToDevice(*this, m_state.position.x, m_state.position.y), offset));
    QPainterPath probe;
    // The angles are Qt degrees and turn counter-clockwise for positive values; AngleArc does not
    // consult the arc direction.
    probe.arcMoveTo(box, startAngle);
    path.lineTo(probe.currentPosition());
    path.arcTo(box, startAngle, sweepAngle);
    return StrokeFromPosition(*this, path, offset);
}

// ---- figures -------------------------------------------------------------------------------------

namespace {

// A figure's bounding box in device pixels; a PS_INSIDEFRAME pen keeps its
// whole width inside it.
QRect FigureBox(const CDC& dc, int x1, int y1, int x2, int y2) {
    QRect box = CDCAccess::ToDeviceRect(dc, x1, y1, x2, y2);
    const int width = CDCAccess::PenPixels(dc);
    // The box shrinks by half the width, rounded down, on the left and top, and by the rest on the
    // right and bottom. Width 5 gives 2 and 2; width 4 gives 2 and 1.
    if ((CDCAccess::State(dc).penStyle & PS_STYLE_MASK) == PS_INSIDEFRAME && width > 1)
        box.adjust(width / 2, width / 2, -((width - 1) / 2), -((width - 1) / 2));
    return box;
}

// The outline through the outermost pixels' centres (by pen width) and, for a
// null pen, the area one pixel short on the right and bottom, as the platform
// fills it.
QRectF OutlineBox(const QRect& box, int width) {
    const double offset = CDCAccess::StrokeOffset(std::max(width, 1));
    // Subtracting one from the width and height puts the right and bottom edges on the last pixel,
    // e.g. a 10-pixel box spans 9 between its first and last pixel positions.
    return QRectF(box.left() + offset, box.top() + offset, box.width() - 1, box.height() - 1);
}

}  // namespace

int CDC::Rectangle(int x1, int y1, int x2, int y2) {
    const QRect box = FigureBox(*this, x1, y1, x2, y2);
    // A box with no whole pixel in it draws nothing but still succeeds.
    if (box.width() < 1 || box.height() < 1)
        return 1;
    const int width = CDCAccess::PenPixels(*this);
    QPainterPath outline;
    QPainterPath inside;
    if (width) {
        const QRectF line = OutlineBox(box, width);
        outline.addRect(line);
        // The inner rectangle stops where the stroke ends, so the fill and the stroke do not
        // overlap. For example, a 10×10 box at 0 with a one-pixel pen gives an outline from 0.5 to
        // 9.5 and an inner rectangle from 1 to 9, which fills pixels 1 to 8.
        const QRectF inner = line.adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0);
        // A pen that is thick for the box leaves no inside, and then nothing is filled.
        if (inner.width() > 0 && inner.height() > 0)
            inside.addRect(inner);
    } else {
        // For example, a box from 0 to 10 with no pen fills from 0 to 9.
        inside.addRect(QRectF(box.left(), box.top(), box.width() - 1, box.height() - 1));
    }
    if (m_pathOpen) {
        // In a path the rectangle is its area, so that a clip or fill path of
        // it covers the pixels a FillRect would.
        m_path.addRect(QRectF(box));
        return 1;
    }
    // The inside and the outline do not overlap: fill each once.
    QPainter* painter = CDCAccess::Prepare(*this);
    if (!painter)
        return 1;
    // Rectangle paints here itself rather than through DrawFigure; since the inside and the
    // outline never overlap, no subtraction is needed.
    const QBrush brush = CDCAccess::MakeBrush(*this);
    if (brush.style() != Qt::NoBrush && !inside.isEmpty()) {
        if (m_state.brushStyle == BS_HATCHED && m_state.bkMode == OPAQUE)
            FillShape(*painter, inside, CDCAccess::DrawColor(*this, m_state.bkColor));
        FillShape(*painter, inside, brush);
    }
    if (width)
        StrokeShape(*painter, outline, CDCAccess::MakePen(*this, width));
    return 1;
}

int CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    const QRect box = FigureBox(*this, x1, y1, x2, y2);
    if (box.width() < 1 || box.height() < 1)
        return 1;
    SIZE corner{x3, y3};
    // The corner's width and height are converted to device units, and half of each, without its
    // sign, becomes the corner's radius.
    LPtoDP(&corner);
    const QRectF line = OutlineBox(box, CDCAccess::PenPixels(*this));
    QPainterPath path;
    path.addRoundedRect(line, std::abs(corner.cx) / 2.0, std::abs(corner.cy) / 2.0);
    // The same path serves as both outline and inside, so DrawFigure removes the stroke from the
    // fill under a mix.
    CDCAccess::DrawFigure(*this, path, path);
    return 1;
}

int CDC::RoundRect(const RECT* rect, POINT corner) {
    return rect ? RoundRect(rect->left, rect->top, rect->right, rect->bottom, corner.x, corner.y) : 0;
}

int CDC::Ellipse(int x1, int y1, int x2, int y2) {
    const QRect box = FigureBox(*this, x1, y1, x2, y2);
    if (box.width() < 1 || box.height() < 1)
        return 1;
    QPainterPath path;
    path.addEllipse(OutlineBox(box, CDCAccess::PenPixels(*this)));
    CDCAccess::DrawFigure(*this, path, path);
    return 1;
}

static int ArcFigure(CDC& dc, bool pie, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    const int width = CDCAccess::PenPixels(dc);
    // FigureBox applies, so a PS_INSIDEFRAME pen keeps a chord or pie inside its box. Neither
    // figure uses or moves the current position.
    const ArcGeometry arc = MakeArc(dc, FigureBox(dc, x1, y1, x2, y2), CDCAccess::ToDevice(dc, x3, y3),
                                    CDCAccess::ToDevice(dc, x4, y4), CDCAccess::StrokeOffset(std::max(width, 1)));
    QPainterPath path;
    // A pie runs from the centre to the arc's start, along the arc, and back to the centre when
    // the figure closes; a chord closes with a straight line between the arc's ends.
    if (pie) {
        path.moveTo(arc.box.center());
        path.lineTo(arc.startPoint);
    } else {
        path.arcMoveTo(arc.box, arc.start);
    }
    path.arcTo(arc.box, arc.start, arc.sweep);
    path.closeSubpath();
    CDCAccess::DrawFigure(dc, path, path);
    return 1;
}

int CDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    return ArcFigure(*this, false, x1, y1, x2, y2, x3, y3, x4, y4);
}

int CDC::Chord(const RECT* rect, POINT start, POINT end) {
    return rect ? Chord(rect->left, rect->top, rect->right, rect->bottom, start.x, start.y, end.x, end.y) : 0;
}

int CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    return ArcFigure(*this, true, x1, y1, x2, y2, x3, y3, x4, y4);
}

int CDC::Pie(const RECT* rect, POINT start, POINT end) {
    return rect ? Pie(rect->left, rect->top, rect->right, rect->bottom, start.x, start.y, end.x, end.y) : 0;
}

// A single polygon is drawn as a PolyPolygon with one count.
int CDC::Polygon(const POINT* points, int count) { return PolyPolygon(points, &count, 1); }

int CDC::PolyPolygon(const POINT* points, const int* counts, int polygons) {
    if (!points || !counts || polygons < 1)
        return 0;
    const int width = CDCAccess::PenPixels(*this);
    // Without a pen the area lies between the points themselves, so a filled
    // polygon meets a FillRect of the same corners exactly.
    const double offset = width ? CDCAccess::StrokeOffset(width) : 0.0;
    QPainterPath path;
    // If any count is below 2, PolygonsPath fails and the whole call returns 0 without drawing,
    // even though earlier polygons were already added to the path.
    if (!PolygonsPath(points, counts, polygons, [&](POINT p) { return Centre(CDCAccess::ToDevice(*this, p.x, p.y), offset); }, &path))
        return 0;
    path.setFillRule(m_state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    CDCAccess::DrawFigure(*this, path, path);
    return 1;
}

// ---- rectangles with a brush or a colour (no pen, no mix) -------------------------------------------

namespace {

// The painter for a fill that ignores the mix (FillRect is a pattern copy).
QPainter* PrepareCopy(CDC& dc) {
    QPainter* painter = CDCAccess::DrawingPainter(dc);
    if (!painter)
        return nullptr;
    // Unlike Prepare, this ignores both the mix and R2_NOP, so a fill draws plainly even when the
    // line drawing does nothing.
    SetCompositionMode(*painter, QPainter::CompositionMode_SourceOver);
    SetRenderHint(*painter, QPainter::Antialiasing, false);
    const CPoint org = CDCAccess::State(dc).brushOrg;
    SetBrushOrigin(*painter, QPoint(org.x, org.y));
    CDCAccess::MarkDrawn(dc);
    return painter;
}

void FillDeviceRect(CDC& dc, const QRect& rect, const CBrush& brush) {
    if (rect.isEmpty())
        return;
    QPainter* painter = PrepareCopy(dc);
    if (!painter)
        return;
    // Only an opaque hatch gets the background colour beneath its lines.
    if (brush.GetStyle() == BS_HATCHED && dc.GetBkMode() == OPAQUE)
        FillShape(*painter, QRectF(rect), CDCAccess::DrawColor(dc, dc.GetBkColor()));
    FillShape(*painter, QRectF(rect), CDCAccess::MakeBrush(dc, brush));
}

}  // namespace

void CDC::FillRect(const RECT* rect, CBrush* brush) {
    // A missing brush, or one that has not been created, draws nothing.
    if (!rect || !brush || !brush->IsCreated())
        return;
    FillDeviceRect(*this, CDCAccess::ToDeviceRect(*this, rect->left, rect->top, rect->right, rect->bottom), *brush);
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
    if (!rect)
        return;
    // The class library fills through the background colour and leaves it set;
    // callers that draw text next rely on it.
    SetBkColor(color);
    // The background colour is set before the emptiness check, so even an empty rectangle leaves
    // it changed.
    const QRect device = CDCAccess::ToDeviceRect(*this, rect->left, rect->top, rect->right, rect->bottom);
    if (device.isEmpty())
        return;
    if (QPainter* painter = PrepareCopy(*this))
        FillShape(*painter, QRectF(device), CDCAccess::DrawColor(*this, color));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    // The right and bottom edges are x + cx and y + cy.
    const RECT rect{x, y, x + cx, y + cy};
    FillSolidRect(&rect, color);
}

void CDC::FrameRect(const RECT* rect, CBrush* brush) {
    if (!rect || !brush || !brush->IsCreated())
        return;
    const QRect r = CDCAccess::ToDeviceRect(*this, rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty())
        return;
    // QRect::bottom() and right() name the last row and column, so the top and bottom rows span
    // the full width. The sides fill the height − 2 rows between them; at a height of 2 or less
    // that is empty and skipped.
    FillDeviceRect(*this, QRect(r.left(), r.top(), r.width(), 1), *brush);
    FillDeviceRect(*this, QRect(r.left(), r.bottom(), r.width(), 1), *brush);
    FillDeviceRect(*this, QRect(r.left(), r.top() + 1, 1, r.height() - 2), *brush);
    FillDeviceRect(*this, QRect(r.right(), r.top() + 1, 1, r.height() - 2), *brush);
}

void CDC::Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight) {
    if (rect)
        Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
    // The top and left edges are one pixel shorter than the box, which leaves the far corners to
    // the bottom-right colour. The right and bottom edges are given with an extent of -1, measured
    // back from x + cx and y + cy. After the last call, the background colour stays set to
    // bottomRight.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

int CDC::FillRgn(CRgn* region, CBrush* brush) {
    if (!region || !region->IsCreated() || !brush || !brush->IsCreated())
        return 0;
    for (const QRect& r : region->GetRegion())
        FillDeviceRect(*this, CDCAccess::ToDeviceRect(*this, r.left(), r.top(), r.right() + 1, r.bottom() + 1), *brush);
    return 1;
}

int CDC::PaintRgn(CRgn* region) {
    // PaintRgn fills with the selected brush, and fails when none is selected.
    return m_state.brush ? FillRgn(region, m_state.brush) : 0;
}

int CDC::FrameRgn(CRgn* region, CBrush* brush, int width, int height) {
    if (!region || !region->IsCreated() || !brush || !brush->IsCreated() || width < 1 || height < 1)
        return 0;
    // The frame: the region less itself shrunk by the frame's width and height.
    const QRegion& whole = region->GetRegion();
    QRegion shrunk = whole;
    // The region is intersected with its copies moved by -width, 0 and +width across and by
    // -height, 0 and +height down, nine in all, so only pixels with region all around survive. For
    // example, a 10×10 square with width 1 and height 1 shrinks to 8×8 at (1,1), which leaves a
    // one-pixel ring as the frame.
    for (int dx = -width; dx <= width; dx += width)
        for (int dy = -height; dy <= height; dy += height)
            shrunk = shrunk.intersected(whole.translated(dx, dy));
    CRgn frame;
    frame.CreateFromRegion(whole.subtracted(shrunk));
    return FillRgn(&frame, brush);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
    const QPoint p = CDCAccess::ToDevice(*this, x, y);
    // Only image-backed DCs support SetPixel. The pixel is written straight into the image, so the
    // mix and the painter are bypassed, which is why the clip is checked here by hand.
    if (!m_image || !m_image->rect().contains(p))
        return CLR_INVALID;
    if (m_state.clipped && !m_state.clip.contains(p))
        return CLR_INVALID;
    const QColor drawn = CDCAccess::DrawColor(*this, color);
    reinterpret_cast<QRgb*>(m_image->scanLine(p.y()))[p.x()] = drawn.rgb();
    CDCAccess::MarkDrawn(*this);
    // The colour actually written is returned, e.g. RGB(200,200,200) on a monochrome memory DC
    // comes back as white.
    return RGB(static_cast<BYTE>(drawn.red()), static_cast<BYTE>(drawn.green()), static_cast<BYTE>(drawn.blue()));
}

COLORREF CDC::GetPixel(int x, int y) const {
    const QPoint p = CDCAccess::ToDevice(*this, x, y);
    if (!m_image || !m_image->rect().contains(p))
        return CLR_INVALID;
    // GetPixel ignores the clip and drops the pixel's alpha.
    const QRgb pixel = reinterpret_cast<const QRgb*>(m_image->constScanLine(p.y()))[p.x()];
    return RGB(static_cast<BYTE>(qRed(pixel)), static_cast<BYTE>(qGreen(pixel)), static_cast<BYTE>(qBlue(pixel)));
}
