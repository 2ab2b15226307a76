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

// The ink gathered on this thread: one painter's, in one colour and
// transform. The runs keep their buffers from one gathering to the next.
struct Gathered {
    QPainter* painter = nullptr;   // borrowed; null when nothing is gathered
    QColor ink;
    QTransform transform;
    std::vector<QRectF> rects;
    std::vector<QPainterPath> paths;
    struct Run {
        QRawFont font;
        std::vector<quint32> glyphs;
        std::vector<QPointF> positions;
    };
    std::vector<Run> runs;
    size_t runCount = 0;
};

Gathered& GatheredInk() {
    thread_local Gathered gathered;
    return gathered;
}

// The painter whose drawing may be gathered (null: none).
QPainter*& GatheringPainter() {
    thread_local QPainter* painter = nullptr;
    return painter;
}

// Where ink of `ink` drawn on the painter goes: the gathering (what was
// gathered in another colour, transform or painter drawn first), or null
// when it is drawn at once (what was gathered drawn first).
Gathered* GatherFor(QPainter& painter, const QColor& ink) {
    if (GatheringPainter() != &painter || ink.alpha() != 255 || !Records(painter)) {
        FlushGathered();
        return nullptr;
    }
    Gathered& gathered = GatheredInk();
    if (gathered.painter != &painter || gathered.ink != ink || gathered.transform != painter.worldTransform()) {
        FlushGathered();
        gathered.painter = &painter;
        gathered.ink = ink;
        gathered.transform = painter.worldTransform();
    }
    return &gathered;
}

void Draw(QPainter& painter, const QRawFont& font, const quint32* glyphs, const QPointF* positions, int count) {
    QGlyphRun run;
    run.setRawFont(font);
    run.setRawData(glyphs, positions, count);
    painter.drawGlyphRun(QPointF(0, 0), run);
}

// The gathering drawn on its painter, in the transform it was gathered in.
void DrawGathered(Gathered& gathered) {
    QPainter& target = *gathered.painter;
    const QTransform transform = target.worldTransform();
    const bool moved = transform != gathered.transform;
    if (moved)
        target.setWorldTransform(gathered.transform);
    if (!gathered.rects.empty() || !gathered.paths.empty()) {
        UseFill(target, gathered.ink);
        // Each shape filled on its own: a viewer smooths the edges of one
        // fill of many shapes otherwise than those of the shapes one by one.
        for (const QRectF& rect : gathered.rects)
            target.drawRect(rect);
        for (const QPainterPath& path : gathered.paths)
            target.drawPath(path);
    }
    if (gathered.runCount > 0) {
        if (target.pen().style() != Qt::SolidLine || target.pen().color() != gathered.ink) {
            QPen ink = target.pen();
            ink.setStyle(Qt::SolidLine);
            ink.setColor(gathered.ink);
            target.setPen(ink);
        }
        for (size_t i = 0; i < gathered.runCount; ++i) {
            const Gathered::Run& run = gathered.runs[i];
            Draw(target, run.font, run.glyphs.data(), run.positions.data(), static_cast<int>(run.glyphs.size()));
        }
    }
    if (moved)
        target.setWorldTransform(transform);
}

}  // namespace

void AllowGathering(QPainter& painter, bool on) {
    if (on)
        GatheringPainter() = &painter;
    else if (GatheringPainter() == &painter)
        GatheringPainter() = nullptr;
}

void FlushGathered() {
    Gathered& gathered = GatheredInk();
    if (!gathered.painter)
        return;
    if (gathered.painter->isActive())
        DrawGathered(gathered);
    gathered.painter = nullptr;
    gathered.rects.clear();
    gathered.paths.clear();
    gathered.runCount = 0;
}

void DrawGlyphs(QPainter& painter, const QRawFont& font, const quint32* glyphs, const QPointF* positions,
                int count) {
    if (count <= 0)
        return;
    Gathered* gathered = GatherFor(painter, painter.pen().color());
    if (!gathered) {
        Draw(painter, font, glyphs, positions, count);
        return;
    }
    // A run of the face gathered last goes on; another face starts a run,
    // so that the texts stay in their order.
    if (gathered->runCount == 0 || !(gathered->runs[gathered->runCount - 1].font == font)) {
        if (gathered->runs.size() == gathered->runCount)
            gathered->runs.emplace_back();
        Gathered::Run& run = gathered->runs[gathered->runCount++];
        run.font = font;
        run.glyphs.clear();
        run.positions.clear();
    }
    Gathered::Run& run = gathered->runs[gathered->runCount - 1];
    run.glyphs.insert(run.glyphs.end(), glyphs, glyphs + count);
    run.positions.insert(run.positions.end(), positions, positions + count);
}

void FillShape(QPainter& painter, const QRectF& rect, const QBrush& brush) {
    if (brush.style() == Qt::SolidPattern) {
        if (Gathered* gathered = GatherFor(painter, brush.color())) {
            gathered->rects.push_back(rect);
            return;
        }
    } else {
        FlushGathered();
    }
    if (!Records(painter)) {
        painter.fillRect(rect, brush);
        return;
    }
    UseFill(painter, brush);
    painter.drawRect(rect);
}

void FillShape(QPainter& painter, const QPainterPath& path, const QBrush& brush) {
    if (brush.style() == Qt::SolidPattern) {
        if (Gathered* gathered = GatherFor(painter, brush.color())) {
            gathered->paths.push_back(path);
            return;
        }
    } else {
        FlushGathered();
    }
    if (!Records(painter)) {
        painter.fillPath(path, brush);
        return;
    }
    UseFill(painter, brush);
    painter.drawPath(path);
}

void StrokeShape(QPainter& painter, const QPainterPath& path, const QPen& pen) {
    FlushGathered();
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
