// The painter's state set only where it changes, and ink of one colour drawn
// together.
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
// (UseInk).
//
// Each glyph run a recording painter draws is a text object of its own in
// the page, its state saved, its colour set and the state put back, and
// going from a glyph to a fill and back sets the whole state again; a score
// draws its symbols, stems and lines one by one, nearly all in black. So
// where the drawing allows it (AllowGathering), the solid fills and glyph
// runs drawn one after another in one opaque colour and one transform are
// gathered, and go into the page together when anything else is to be
// drawn: the fills first, each on its own but in one fill colour, then the
// glyphs in their order, a font's consecutive runs as one text. Opaque ink of one colour covers the
// same whatever its order; text keeps its order. Whatever draws on the
// painter otherwise, changes its clipping or ends it calls FlushGathered
// first (the DC's painter does, CDC::GetPainter, and so do the strokes here).
//
// Any thread that owns the painter; the gathered ink is the thread's (one
// painter's at a time: gathering on another draws it).
#pragma once

#include <QPainter>

class QPainterPath;
class QRawFont;

// Filled with `brush`, or gathered when it is solid and opaque.
void FillShape(QPainter& painter, const QRectF& rect, const QBrush& brush);
void FillShape(QPainter& painter, const QPainterPath& path, const QBrush& brush);
void StrokeShape(QPainter& painter, const QPainterPath& path, const QPen& pen);
// Glyphs `glyphs` of `font` at `positions` (device units), in the pen's
// colour: drawn, or gathered.
void DrawGlyphs(QPainter& painter, const QRawFont& font, const quint32* glyphs, const QPointF* positions,
                int count);

// Whether the drawing on `painter` from now on may be gathered: not while
// it is watched, when each shape must be drawn as it comes. The device
// context says so before each of its drawings; a painter it has not named
// draws everything at once.
void AllowGathering(QPainter& painter, bool on);
// What this thread gathered drawn now, on its painter, in its colour and
// transform; nothing when nothing is.
void FlushGathered();

// The pen a fill put aside drawn with again, in its own colour.
void UseInk(QPainter& painter);

// Each set only when it differs from what the painter has.
void SetCompositionMode(QPainter& painter, QPainter::CompositionMode mode);
void SetRenderHint(QPainter& painter, QPainter::RenderHint hint, bool on);
void SetBrushOrigin(QPainter& painter, QPoint origin);
