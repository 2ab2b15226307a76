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
// (UseInk).
//
// Glyphs too: each glyph run a recording painter draws is a text object of
// its own in the page, its state saved, its colour set and the state put
// back, and a score draws its symbols one by one. While a CGlyphGathering
// lives for the painter, DrawGlyphs gathers the runs drawn one after another
// in one face, colour, transform and clipping, and they go into the page as
// one run when anything else is to be drawn: whatever draws on the painter
// otherwise, changes its clipping or ends it calls FlushGlyphs first (the
// DC's painter does, CDC::GetPainter, and so do the shapes here). The glyphs
// land where and in the order they were drawn.
//
// Any thread that owns the painter; the gathered glyphs are the thread's
// (one painter's at a time: gathering on another draws them).
#pragma once

#include <QPainter>

class QPainterPath;
class QRawFont;

void FillShape(QPainter& painter, const QRectF& rect, const QBrush& brush);
void FillShape(QPainter& painter, const QPainterPath& path, const QBrush& brush);
void StrokeShape(QPainter& painter, const QPainterPath& path, const QPen& pen);

// The pen a fill put aside drawn with again, in its own colour.
void UseInk(QPainter& painter);

// Each set only when it differs from what the painter has.
void SetCompositionMode(QPainter& painter, QPainter::CompositionMode mode);
void SetRenderHint(QPainter& painter, QPainter::RenderHint hint, bool on);
void SetBrushOrigin(QPainter& painter, QPoint origin);

// Glyphs `glyphs` of `font` at `positions` (device units), in the pen's
// colour: gathered while a CGlyphGathering lives for the painter and it
// records, else drawn at once, after what was gathered.
void DrawGlyphs(QPainter& painter, const QRawFont& font, const quint32* glyphs, const QPointF* positions,
                int count);
// What this thread gathered drawn now, on its painter, in its colour and
// transform; nothing when nothing is.
void FlushGlyphs();

// Glyph runs drawn on `painter` while it lives may be gathered (with `on`),
// to be drawn together later; without one, or with `on` false, each is drawn
// at once.
class CGlyphGathering {
public:
    CGlyphGathering(QPainter& painter, bool on);
    ~CGlyphGathering();
    CGlyphGathering(const CGlyphGathering&) = delete;
    CGlyphGathering& operator=(const CGlyphGathering&) = delete;

private:
    QPainter* m_previous;   // borrowed: the painter gathering before, put back
};
