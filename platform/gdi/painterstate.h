// The painter's state set only where it changes.
//
// A painter that records its drawing (a PDF file, a printer) writes each
// change of its pen, brush, mix, smoothing or brush origin into the page,
// and the toolkit's one-call fills and strokes set the pen and brush and
// put them back around every shape: a printed score would repeat its fill
// colour before each stem, beam and staff line. There the shapes are drawn
// with the painter's own pen and brush, each set only when it differs, and
// left as they are. A painter that draws at once (an image, the screen)
// fills and strokes as before: nothing of its state changes.
//
// After a fill on a recording painter the pen is put aside (its style
// Qt::NoPen, its colour kept): text, drawn with the pen, takes it back
// (UseInk). Any thread that owns the painter.
#pragma once

#include <QPainter>

class QPainterPath;

void FillShape(QPainter& painter, const QRectF& rect, const QBrush& brush);
void FillShape(QPainter& painter, const QPainterPath& path, const QBrush& brush);
void StrokeShape(QPainter& painter, const QPainterPath& path, const QPen& pen);

// The pen a fill put aside drawn with again, in its own colour.
void UseInk(QPainter& painter);

// Each set only when it differs from what the painter has.
void SetCompositionMode(QPainter& painter, QPainter::CompositionMode mode);
void SetRenderHint(QPainter& painter, QPainter::RenderHint hint, bool on);
void SetBrushOrigin(QPainter& painter, QPoint origin);
