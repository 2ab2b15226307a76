// DCctArpeggio: placing the column beside its chord and walking it.
#include "notation/display/arpeggio.h"

#include "model/event.h"
#include "model/eventtypes.h"
#include "model/lists.h"
#include "model/modifiers.h"
#include "model/notes.h"
#include "notation/display/chord.h"
#include "notation/display/drawsteps.h"
#include "notation/display/note.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"

// Places and draws an arpeggio column. Position finds the chord (the given base, or else the
// owner's chord parent) and passes its top and bottom note points to SetPoints, which fixes the
// column's origin and height. SetSize adds only the width and top. Draw recovers the segment count
// from the stored height and stacks glyphs downwards, with the kind's arrow at one end. DrawInRect
// runs SetPoints and Draw at a borrowed font height and then restores the font.
IMPLEMENT_SERIAL(DCctArpeggio, DCctBase, VERSIONABLE_SCHEMA | 2)

namespace {
constexpr UINT kSegment = 103;
constexpr UINT kArrowUp = 134;
constexpr UINT kArrowDown = 133;
}  // namespace

DCctArpeggio::DCctArpeggio() = default;

DCctArpeggio::DCctArpeggio(const DCctArpeggio& other) : DCctBase(other) {}

DCctArpeggio::~DCctArpeggio() = default;

// An owner that is not an ECArpeggio, or no owner at all, reads as KIND_PLAIN.
BYTE DCctArpeggio::GetType() {
    auto* arpeggio = dynamic_cast<ECArpeggio*>(GetOwner());
    return arpeggio ? arpeggio->GetArpeggioType() : static_cast<BYTE>(KIND_PLAIN);
}

UINT DCctArpeggio::GlyphFor(BYTE kind) {
    switch (kind) {
    case KIND_ARROW_UP:
        return kArrowUp;
    case KIND_ARROW_DOWN:
        return kArrowDown;
    default:
        return kSegment;
    }
}

UINT DCctArpeggio::GetFontFromType() {
    return GlyphFor(GetType());
}

void DCctArpeggio::SetPoints(CPoint top, CPoint bottom) {
    const MCMusicFont& font = MCMusicFont::GetMusicFont();
    const MCMusicFont::MusicFontMetrics segment = font.GetMusicMetrics(kSegment, FONT_CURRENT);
    const int h = font.GetNoteheadHeight(FONT_CURRENT);
    const int segmentHeight = static_cast<int>(segment.GetHeight());
    // From the top of the highest head to the foot of the lowest; a column
    // shorter than that would leave a head of a small chord beside no line.
    const int heads = top.y - bottom.y + h;
    int count = 1;
    // The rounded-up division adds one segment for each further notehead height by which the heads
    // overrun one segment; the h > 0 test keeps a zero-height font from dividing by zero. Example:
    // h = 10, segment 12, heads at y 30 and 10 give heads = 30 and count = 1 + 27 / 10 = 3.
    if (h > 0 && heads > segmentHeight)
        count += (heads - segmentHeight + h - 1) / h;
    const int column = (count - 1) * h + segmentHeight;
    // The column is centred on the heads' midpoint: in the example, column = 2 * 10 + 12 = 32 and
    // the ink top is 20 + 16 = 36, with y growing up. The glyph's top is then taken off so its
    // origin lands there.
    const int inkTop = (top.y + bottom.y) / 2 + column / 2;
    SetPosition(CPoint(top.x, inkTop - segment.GetTop()));
    m_metrics.SetHeight(column);
}

int DCctArpeggio::GetSegmentCount() const {
    const MCMusicFont& font = MCMusicFont::GetMusicFont();
    const int h = font.GetNoteheadHeight(FONT_CURRENT);
    const int segmentHeight = static_cast<int>(font.GetMusicMetrics(kSegment, FONT_CURRENT).GetHeight());
    const int height = static_cast<int>(m_metrics.GetHeight());
    if (h <= 0 || height <= segmentHeight)
        return 1;
    // Adding h / 2 before dividing rounds, so the height SetPoints stored yields its count again:
    // 1 + (32 - 12 + 5) / 10 = 3.
    return 1 + (height - segmentHeight + h / 2) / h;
}

int DCctArpeggio::Position(ECConductor*, ECStaff*, ECMeasure*, ECBase* base) {
    // Only a chord event is accepted as the base; otherwise the first chord among the owner's
    // parents is used.
    ECBase* chordEvent = base && base->GetClassType() == ET_CHORD ? base : nullptr;
    if (!chordEvent) {
        ECBase* owner = GetOwner();
        MCEventList* parents = owner ? owner->GetParents() : nullptr;
        const POSITION pos = parents ? parents->FindEvent(ET_CHORD, nullptr) : nullptr;
        chordEvent = pos ? parents->GetAt(pos) : nullptr;
    }
    auto* chord = dynamic_cast<DCctChord*>(NotationDisplayOf(chordEvent));
    DCctNote* top = chord ? chord->GetTopNote() : nullptr;
    DCctNote* bottom = chord ? chord->GetBottomNote() : nullptr;
    if (!top || !bottom)
        return 0;
    const int w = MCMusicFont::GetMusicFont().GetNoteheadWidth(FONT_CURRENT);
    // The chord's reach leftwards counts from its heads' own column: a top
    // head set aside of a second (right of an up stem) is taken back to it,
    // or the line would stand on the head beside it.
    int column = top->GetX();
    if (top->GetNoteheadPosition() == DCctChord::HEAD_RIGHT)
        column -= w;
    else if (top->GetNoteheadPosition() == DCctChord::HEAD_LEFT)
        column += w;
    // Example: a top head at x 100 set HEAD_RIGHT, w = 12 and 5 of chord width to its left give
    // column 88 and x = 88 - (5 + 9) = 74.
    const int x = column - (chord->GetTotalWidthLeft() + 3 * w / 4);
    SetPoints(CPoint(x, top->GetY()), CPoint(x, bottom->GetY()));
    return 1;
}

void DCctArpeggio::SetSize(CDC*) {
    if (!FrameDirty())
        return;
    const MCMusicFont& font = MCMusicFont::GetMusicFont();
    const MCMusicFont::MusicFontMetrics glyph = font.GetMusicMetrics(GetFontFromType(), FONT_CURRENT);
    m_metrics.SetWidth(static_cast<int>(glyph.GetWidth()));
    m_metrics.SetTop(font.GetMusicMetrics(kSegment, FONT_CURRENT).GetTop());
    SetFrameDirty(0);
}

int DCctArpeggio::Draw(CDC* dc, CPoint point, CRect*) {
    MCMusicFont& font = MCMusicFont::GetMusicFont();
    FontColorScope color(font);
    font.SetFontColor(GetColor(dc));
    font.SelectFont(dc, FONT_NORMAL);
    SetSize(dc);
    const int h = font.GetNoteheadHeight(FONT_CURRENT);
    CPoint p = GetPosition();
    p.Offset(point.x, point.y);
    // The first segment is the top one, and each following one is drawn h lower.
    const int first = p.y + font.GetAscent(FONT_CURRENT);
    const int count = GetSegmentCount();
    const BYTE kind = GetType();
    for (int i = 0; i < count; ++i) {
        UINT glyph = kSegment;
        // A lone segment takes the arrow of either kind.
        if (kind == KIND_ARROW_UP && i == 0)
            glyph = kArrowUp;
        else if (kind == KIND_ARROW_DOWN && i == count - 1)
            glyph = kArrowDown;
        DrawMusicGlyph(dc, p.x, first - i * h, glyph);
    }
    font.DeselectFont(dc);
    return DRAW_DONE;
}

int DCctArpeggio::DrawInRect(CDC* dc, CRect* rect) {
    MCMusicFont& font = MCMusicFont::GetMusicFont();
    LOGFONT savedFont;
    MCMusicFont::NoteMetrics savedMetrics;
    font.SaveLogFont(&savedFont, &savedMetrics);
    FontColorScope color(font);
    // The previous font and metrics are saved first and restored at the end, so the score's font
    // is left as it was.
    font.SetFontHeight(AdjustForFont(rect->top - rect->bottom));
    font.SetFontColor(GetColor(dc));
    // The sample's height must not refill the caches the score measures with.
    font.SetExtentDirty(0, FONT_ALL);
    font.SelectFont(dc, FONT_NORMAL);
    m_metrics = font.GetMusicExtent(dc, GetFontFromType());
    SetFrameDirty(0);
    SetAssembleDirty(1);
    const int height = rect->bottom - rect->top;
    const int x = rect->left + (rect->Width() - GetWidth()) / 2;
    // The heads are placed a third of the height in from each edge, at an x that centres the
    // kind's glyph width.
    SetPoints(CPoint(x, rect->top + height / 3), CPoint(x, rect->bottom - height / 3));
    Draw(dc, CPoint(0, 0), nullptr);
    font.DeselectFont(dc);
    font.RestoreLogFont(savedFont, savedMetrics);
    return 1;
}
