#include "platform/gdi/painterstate.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRawFont>

#include <vector>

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

// The glyph runs gathered on this thread: one painter's, in one face,
// colour and transform.
struct Gathered {
    QPainter* painter = nullptr;   // borrowed; null when nothing is gathered
    QRawFont font;
    QColor ink;
    QTransform transform;
    std::vector<quint32> glyphs;
    std::vector<QPointF> positions;
};

Gathered& GatheredGlyphs() {
    thread_local Gathered gathered;
    return gathered;
}

QPainter*& GatheringPainter() {
    thread_local QPainter* painter = nullptr;
    return painter;
}

void Draw(QPainter& painter, const QRawFont& font, const quint32* glyphs, const QPointF* positions, int count) {
    QGlyphRun run;
    run.setRawFont(font);
    run.setRawData(glyphs, positions, count);
    painter.drawGlyphRun(QPointF(0, 0), run);
}

}  // namespace

void DrawGlyphs(QPainter& painter, const QRawFont& font, const quint32* glyphs, const QPointF* positions,
                int count) {
    if (count <= 0)
        return;
    Gathered& gathered = GatheredGlyphs();
    if (GatheringPainter() != &painter || !Records(painter)) {
        FlushGlyphs();
        Draw(painter, font, glyphs, positions, count);
        return;
    }
    const QColor ink = painter.pen().color();
    const bool same = gathered.painter == &painter && gathered.ink == ink &&
                      gathered.transform == painter.worldTransform() &&
                      gathered.font == font;
    if (!same) {
        FlushGlyphs();
        gathered.painter = &painter;
        gathered.font = font;
        gathered.ink = ink;
        gathered.transform = painter.worldTransform();
    }
    gathered.glyphs.insert(gathered.glyphs.end(), glyphs, glyphs + count);
    gathered.positions.insert(gathered.positions.end(), positions, positions + count);
}

void FlushGlyphs() {
    Gathered& gathered = GatheredGlyphs();
    if (!gathered.painter)
        return;
    QPainter& target = *gathered.painter;
    gathered.painter = nullptr;
    if (target.isActive() && !gathered.glyphs.empty()) {
        if (target.pen().style() != Qt::SolidLine || target.pen().color() != gathered.ink) {
            QPen ink = target.pen();
            ink.setStyle(Qt::SolidLine);
            ink.setColor(gathered.ink);
            target.setPen(ink);
        }
        const bool moved = target.worldTransform() != gathered.transform;
        const QTransform transform = target.worldTransform();
        if (moved)
            target.setWorldTransform(gathered.transform);
        Draw(target, gathered.font, gathered.glyphs.data(), gathered.positions.data(),
             static_cast<int>(gathered.glyphs.size()));
        if (moved)
            target.setWorldTransform(transform);
    }
    gathered.glyphs.clear();
    gathered.positions.clear();
}

CGlyphGathering::CGlyphGathering(QPainter& painter, bool on) : m_previous(GatheringPainter()) {
    GatheringPainter() = on ? &painter : nullptr;
}

CGlyphGathering::~CGlyphGathering() { GatheringPainter() = m_previous; }

void FillShape(QPainter& painter, const QRectF& rect, const QBrush& brush) {
    FlushGlyphs();
    if (!Records(painter)) {
        painter.fillRect(rect, brush);
        return;
    }
    UseFill(painter, brush);
    painter.drawRect(rect);
}

void FillShape(QPainter& painter, const QPainterPath& path, const QBrush& brush) {
    FlushGlyphs();
    if (!Records(painter)) {
        painter.fillPath(path, brush);
        return;
    }
    UseFill(painter, brush);
    painter.drawPath(path);
}

void StrokeShape(QPainter& painter, const QPainterPath& path, const QPen& pen) {
    FlushGlyphs();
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
