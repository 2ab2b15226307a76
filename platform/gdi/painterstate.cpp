#include "platform/gdi/painterstate.h"

#include <QPaintEngine>
#include <QPainterPath>

namespace {

// A painter whose state changes are written out (the engines that draw at
// once take a shape with its pen and brush in one call).
bool Records(QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    return engine && !engine->isExtended();
}

void UseFill(QPainter& painter, const QBrush& brush) {
    if (painter.pen().style() != Qt::NoPen) {
        QPen aside = painter.pen();
        aside.setStyle(Qt::NoPen);
        painter.setPen(aside);
    }
    if (painter.brush() != brush)
        painter.setBrush(brush);
}

}  // namespace

void FillShape(QPainter& painter, const QRectF& rect, const QBrush& brush) {
    if (!Records(painter)) {
        painter.fillRect(rect, brush);
        return;
    }
    UseFill(painter, brush);
    painter.drawRect(rect);
}

void FillShape(QPainter& painter, const QPainterPath& path, const QBrush& brush) {
    if (!Records(painter)) {
        painter.fillPath(path, brush);
        return;
    }
    UseFill(painter, brush);
    painter.drawPath(path);
}

void StrokeShape(QPainter& painter, const QPainterPath& path, const QPen& pen) {
    if (!Records(painter)) {
        painter.strokePath(path, pen);
        return;
    }
    if (painter.pen() != pen)
        painter.setPen(pen);
    if (painter.brush().style() != Qt::NoBrush)
        painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void UseInk(QPainter& painter) {
    if (painter.pen().style() != Qt::NoPen)
        return;
    QPen ink = painter.pen();
    ink.setStyle(Qt::SolidLine);
    painter.setPen(ink);
}

void SetCompositionMode(QPainter& painter, QPainter::CompositionMode mode) {
    if (painter.compositionMode() != mode)
        painter.setCompositionMode(mode);
}

void SetRenderHint(QPainter& painter, QPainter::RenderHint hint, bool on) {
    if (painter.testRenderHint(hint) != on)
        painter.setRenderHint(hint, on);
}

void SetBrushOrigin(QPainter& painter, QPoint origin) {
    if (painter.brushOrigin() != origin)
        painter.setBrushOrigin(origin);
}
