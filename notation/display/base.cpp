// DCctBase: state word, geometry, hit tests, offsets, drawing and the archive
// head shared by every notation display object.
#include "notation/display/base.h"
#include "notation/display/drawsteps.h"

#include "model/appstates.h"
#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/performance.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"
#include "platform/ui/syscolor.h"

#include <algorithm>
#include <limits>
#include <string>

// Holds what every notation display object shares: a state word whose dirty-kind numbers map to
// fixed bit numbers, a base position plus an offset that together give the drawn place, glyph
// metrics that make the frame, and a colour. Constructors, copies and loads each reset the dirty
// and transient bits in their own way. Frames run y up from the position; the hit tests normalise
// them and report an object with a dirty position or frame as unplaced. Draw selects the music
// font at the object's size, then measures, assembles and draws one glyph; DrawInRect does the
// same at a borrowed font height and restores the font afterwards.
IMPLEMENT_SERIAL(DCctBase, DCBase, VERSIONABLE_SCHEMA | 2)

namespace {

// Kind number -> bit number of the state word. Both numberings are fixed:
// files carry the bits, the engine speaks in kinds.
constexpr int KIND_BIT[DCctBase::DIRTY_KIND_COUNT] = {1, 3, 2, 7, 5, 6, 4, 8, 9, 10, 11, 12};

constexpr uint32_t ALL_DIRTY_KINDS = 0x1FFEu;                // bits 1-12
constexpr uint32_t DISPLAY_BITS = 0x7E000u;                  // bits 13-18
constexpr uint32_t TRANSIENT_BITS = 0xE000u;                 // highlighted, ghosted, selected
constexpr uint32_t COPY_CLEARED_BITS = 0x1E000u;             // ... and hidden
constexpr uint32_t CUE_GRACE_BITS = 0x60000u;                // bits 17, 18
constexpr uint32_t LOAD_DIRTY_BITS = 0x1E01u;                // bits 0, 9, 10, 11, 12

// Clamps rather than wraps: 40000 becomes 32767.
int16_t ClampToShort(long long value) {
    return static_cast<int16_t>(std::clamp<long long>(value, -32768, 32767));
}

}  // namespace

// Example: kind 3 maps to bit 7. A kind below 0, or at DIRTY_KIND_COUNT or above, gives -1;
// SetKind then changes nothing and Kind reads 0.
int DCctBase::DirtyKindBit(int kind) {
    return kind >= 0 && kind < DIRTY_KIND_COUNT ? KIND_BIT[kind] : -1;
}

DCctBase::DCctBase() {
    // A new object starts with every dirty kind set and every display bit clear, in the window
    // text colour.
    SetStateWord((GetStateWord() | ALL_DIRTY_KINDS) & ~DISPLAY_BITS);
    m_crColor = GetSysColor(COLOR_WINDOWTEXT);
}

DCctBase::DCctBase(const DCctBase& other)
    : DCBase(other),
      m_nX(other.m_nX),
      m_nY(other.m_nY),
      m_nDX(other.m_nDX),
      m_nDY(other.m_nDY),
      m_crColor(other.m_crColor) {
    // The copy keeps the original's position, offset, colour and cue and grace bits. It is dirty
    // in every kind and is neither highlighted, ghosted, selected nor hidden.
    SetStateWord((GetStateWord() | ALL_DIRTY_KINDS) & ~COPY_CLEARED_BITS);
}

DCctBase::~DCctBase() = default;

void DCctBase::SetKind(int kind, int on) {
    const int bit = DirtyKindBit(kind);
    if (bit >= 0)
        SetBit(bit, on);
}

int DCctBase::Kind(int kind) const {
    const int bit = DirtyKindBit(kind);
    return bit >= 0 ? Bit(bit) : 0;
}

// ---- archive ----------------------------------------------------------------

void DCctBase::Serialize(CArchive& ar) {
    DCBase::Serialize(ar);
    if (ar.IsStoring()) {
        // Stored as two LONGs and then two shorts; loading reads in the same order, so the two
        // branches must change together.
        ar << static_cast<LONG>(m_nX) << static_cast<LONG>(m_nY) << static_cast<short>(m_nDX)
           << static_cast<short>(m_nDY);
        return;
    }
    LONG x = 0;
    LONG y = 0;
    short dx = 0;
    short dy = 0;
    ar >> x >> y >> dx >> dy;
    m_nX = x;
    m_nY = y;
    m_nDX = dx;
    m_nDY = dy;
    FixUpAfterLoad();
}

void DCctBase::FixUpAfterLoad() {
    // The load-dirty bits are forced on, and the highlight, ghost and selection bits read from the
    // file are dropped.
    uint32_t word = (GetStateWord() | LOAD_DIRTY_BITS) & ~TRANSIENT_BITS;
    // Files before version 2 had no cue and grace bits: whatever stands there
    // is not theirs. Data with no performance (the clipboard) is current.
    const ECPerformance* performance = ECPerformance::GetActivePerformance();
    const int version = performance ? performance->GetVersion() : ECPerformance::CURRENT_VERSION;
    if (version < 2)
        word &= ~CUE_GRACE_BITS;
    SetStateWord(word);
}

// ---- size, frames and positions -----------------------------------------------

BYTE DCctBase::GetFontSize() const {
    // Cue wins when both bits are set.
    if (Bit(DISP_CUE))
        return FONT_CUE;
    if (Bit(DISP_GRACE))
        return FONT_GRACE;
    return FONT_NORMAL;
}

int DCctBase::Position(ECConductor*, ECStaff*, ECMeasure*, ECBase*) {
    return 1;
}

BYTE DCctBase::PositioningType() {
    return 0;
}

void DCctBase::SetSize(CDC* /*dc*/) {
    const UINT glyph = GetFontFromType();
    // A glyph of 0 means the object has no glyph of its own; a clean frame keeps the metrics it
    // was measured with.
    if (glyph == 0 || !FrameDirty())
        return;
    m_metrics = MCMusicFont::GetMusicFont().GetMusicMetrics(glyph, GetFontSize());
    SetFrameDirty(0);
}

void DCctBase::Assemble() {}

namespace {
// The frame of `metrics` drawn at `at`, y up; empty for a 0 x 0 box.
CRect FrameAt(const MCMusicFont::MusicFontMetrics& metrics, CPoint at) {
    // Example: left 2, top 10, width 8 and height 12 at (100, 50) give CRect(102, 60, 110, 48). In
    // this y-up frame the bottom is below the top, so callers normalise before testing.
    if (metrics.GetWidth() == 0 && metrics.GetHeight() == 0)
        return CRect(0, 0, 0, 0);
    const int left = at.x + metrics.GetLeft();
    const int top = at.y + metrics.GetTop();
    return CRect(left, top, left + static_cast<int>(metrics.GetWidth()), top - static_cast<int>(metrics.GetHeight()));
}
}  // namespace

void DCctBase::GetFrame(CRect* rect, int /*selector*/) {
    *rect = FrameAt(m_metrics, CPoint(GetX(), GetY()));
}

void DCctBase::GetVirtualFrame(CRect* rect, int /*selector*/) {
    *rect = FrameAt(m_metrics, GetVirtualPosition());
}

void DCctBase::GetTotalFrame(CRect* rect, CPoint point, int* maxY) {
    GetTotalFrameOf(rect, point, maxY, nullptr);
}

void DCctBase::GetTotalFrameOf(CRect* rect, CPoint point, int* maxY, bool (*counts)(ECBase* child)) {
    CRect total;
    GetFrame(&total, 0);
    total.NormalizeRect();
    total.OffsetRect(point);
    // A non-empty own frame raises *maxY to its higher edge before the children are united in.
    if (!total.IsRectEmpty() && maxY) {
        const int high = std::max(total.top, total.bottom);
        if (high > *maxY)
            *maxY = high;
    }
    UniteChildFrames(&total, maxY, counts);
    *rect = total;
}

void DCctBase::UniteChildFrames(CRect* total, int* maxY, bool (*counts)(ECBase* child)) {
    ECBase* owner = GetOwner();
    MCEventList* children = owner ? owner->GetChildren() : nullptr;
    if (!children)
        return;
    const CPoint here = GetPosition();
    for (POSITION pos = children->GetHeadPosition(); pos;) {
        ECBase* child = children->GetNext(pos);
        auto* display = child ? dynamic_cast<DCctBase*>(child->GetData(DK_NOTATION, 0)) : nullptr;
        // Children without a notation display are skipped, and so are those the counts filter
        // rejects. The filter applies to direct children only, because GetTotalFrame here hands
        // none on.
        if (!display || (counts && !counts(child)))
            continue;
        CRect frame;
        // Each child's frame is measured from this object's position, so child positions count
        // relative to it.
        display->GetTotalFrame(&frame, here, maxY);
        frame.NormalizeRect();
        // The first child frame replaces an empty total instead of being united with it.
        if (total->IsRectEmpty())
            *total = frame;
        else
            total->UnionRect(*total, frame);
    }
}

int DCctBase::GetWidth() {
    // A hidden object measures 0 both ways.
    return IsHidden() ? 0 : static_cast<int>(m_metrics.GetWidth());
}

int DCctBase::GetHeight() {
    return IsHidden() ? 0 : static_cast<int>(m_metrics.GetHeight());
}

void DCctBase::SetPosition(int x, int y) {
    m_nX = x;
    m_nY = y;
}

void DCctBase::SetPosition(CSize position) {
    SetPosition(position.cx, position.cy);
}

void DCctBase::SetPosition(CPoint position) {
    SetPosition(position.x, position.y);
}

CPoint DCctBase::GetPosition() {
    // The drawn place is the base plus the offset; SetPosition, SetX and SetY change only the
    // base.
    return CPoint(m_nX + m_nDX, m_nY + m_nDY);
}

CPoint DCctBase::GetVirtualPosition() {
    CPoint position = GetPosition();
    ECBase* owner = GetOwner();
    MCEventList* parents = owner ? owner->GetParents() : nullptr;
    if (!parents || parents->IsEmpty())
        return position;
    ACFindEvents find;
    find.SetReverse(1);
    find.ClipNone();
    find.Apply(*parents, 0);
    MCEventList& found = find.GetEvents();
    // Duplicates are removed so that an ancestor reached twice adds its position only once.
    found.RemoveDuplicates();
    for (POSITION pos = found.GetHeadPosition(); pos;) {
        ECBase* ancestor = found.GetNext(pos);
        if (!ancestor)
            continue;
        switch (ancestor->GetClassType()) {
        case ET_BEAM:
        case ET_SLUR:
        case ET_TIE:
        case ET_CHORD:
        case ET_TUPLET:
            continue;   // groupings of their members: no place of their own
        default:
            break;
        }
        // Each remaining ancestor with a notation display adds its drawn position, so the result
        // is the sum along the chain.
        if (auto* display = dynamic_cast<DCctBase*>(ancestor->GetData(DK_NOTATION, 0)))
            position += CSize(display->GetPosition().x, display->GetPosition().y);
    }
    return position;
}

void DCctBase::SetX(int x) {
    m_nX = x;
}

int DCctBase::GetX() {
    return m_nX + m_nDX;
}

void DCctBase::SetY(int y) {
    m_nY = y;
}

int DCctBase::GetY() {
    return m_nY + m_nDY;
}

// ---- offsets ------------------------------------------------------------------

void DCctBase::SetOffset(int x, int y) {
    // Offsets are given in tenths of a notehead height: with h = 20, SetOffset(15, -5) stores 30
    // and -10. The product is taken in long long before being clamped to a short.
    const long long height = MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT);
    m_nDX = ClampToShort(static_cast<long long>(x) * height / 10);
    m_nDY = ClampToShort(static_cast<long long>(y) * height / 10);
}

int DCctBase::GetLargestOffset() {
    const long long height = MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT);
    // The largest offset in tenths that still fits a short: 32767 * 10 / 20 = 16383 for h = 20,
    // and 0 for a zero-height font.
    return height > 0 ? static_cast<int>(std::numeric_limits<int16_t>::max() * 10LL / height) : 0;
}

void DCctBase::SetOffset(CSize offset) {
    SetOffset(offset.cx, offset.cy);
}

void DCctBase::SetOffset(CPoint offset) {
    SetOffset(offset.x, offset.y);
}

CPoint DCctBase::GetOffset() {
    const int tenth = MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT) / 10;
    if (tenth == 0)
        return CPoint(0, 0);   // a font too small to count tenths in
    // Reads back by dividing by a whole tenth: for h = 20 the stored 30 gives 15.
    return CPoint(m_nDX / tenth, m_nDY / tenth);
}

void DCctBase::SetStoredOffset(CSize offset) {
    // Takes raw drawing units, unlike SetOffset, and clamps them the same way.
    m_nDX = ClampToShort(offset.cx);
    m_nDY = ClampToShort(offset.cy);
}

// ---- hit tests ------------------------------------------------------------------

int DCctBase::HitTest(CPoint point, CPoint offset, int selector) {
    // An object still to be placed or measured, or one with an empty frame, reports HIT_UNPLACED
    // instead of a side.
    if (PositionDirty() || FrameDirty())
        return HIT_UNPLACED;
    CRect frame;
    GetFrame(&frame, selector);
    frame.NormalizeRect();
    frame.OffsetRect(offset);
    if (frame.IsRectEmpty())
        return HIT_UNPLACED;
    if (frame.PtInRect(point))
        return HIT_INSIDE;
    int result = HIT_OUTSIDE;
    // Each bit names a side the point lies beyond; a point beyond a corner sets one x bit and one
    // y bit.
    if (frame.right < point.x)
        result |= HIT_HIGH_X;
    if (point.x < frame.left)
        result |= HIT_LOW_X;
    // Normalised: top is the smaller y here.
    if (point.y < frame.top)
        result |= HIT_LOW_Y;
    if (frame.bottom < point.y)
        result |= HIT_HIGH_Y;
    return result;
}

int DCctBase::HitTest(CRect* rect, CPoint offset, int selector) {
    return IsIn(rect, offset, 1, selector);
}

int DCctBase::IsIn(CRect* rect, CPoint offset, int detail, int selector) {
    // A null or all-zero rectangle counts as touching everything.
    if (!rect || rect->IsRectNull())
        return HIT_INSIDE;
    if (PositionDirty() || FrameDirty())
        return HIT_UNPLACED;
    CRect frame;
    GetFrame(&frame, selector);
    frame.OffsetRect(offset);
    frame.NormalizeRect();
    if (frame.IsRectEmpty())
        return HIT_UNPLACED;
    CRect common;
    if (common.IntersectRect(frame, *rect))
        return HIT_INSIDE;
    // With detail 0 the answer is only inside or outside. Otherwise the bits tell which way the
    // frame lies from the rectangle, as in the point test.
    if (!detail)
        return HIT_OUTSIDE;
    int result = HIT_OUTSIDE;
    if (frame.right < rect->left)
        result |= HIT_HIGH_X;
    if (rect->right < frame.left)
        result |= HIT_LOW_X;
    if (rect->bottom < frame.top)
        result |= HIT_LOW_Y;
    if (frame.bottom < rect->top)
        result |= HIT_HIGH_Y;
    return result;
}

// Compares virtual frames, so objects under different ancestors are tested in the same
// coordinates; a null other gives 0.
int DCctBase::CollideTest(DCctBase* other) {
    if (!other)
        return 0;
    CRect mine;
    CRect theirs;
    GetVirtualFrame(&mine, 0);
    other->GetVirtualFrame(&theirs, 0);
    mine.NormalizeRect();
    theirs.NormalizeRect();
    CRect common;
    return common.IntersectRect(mine, theirs) ? 1 : 0;
}

BYTE DCctBase::GetVoice() {
    // Returns 255 for any class that gives no voice of its own.
    return 255;
}

void DCctBase::UpdateData() {}

// ---- bits kept virtual --------------------------------------------------------

void DCctBase::SetCue(int cue) {
    SetBit(DISP_CUE, cue);
}

int DCctBase::IsCue() {
    return Bit(DISP_CUE);
}

void DCctBase::SetGrace(int grace) {
    SetBit(DISP_GRACE, grace);
}

int DCctBase::IsGrace() {
    return Bit(DISP_GRACE);
}

// ---- colour and drawing -------------------------------------------------------

COLORREF DCctBase::GetColor(CDC* dc) {
    if (dc && dc->IsPrinting())
        return m_crColor;   // paper shows no transient state
    // Ghosting is checked before selection, so a ghosted selected object shows grey.
    if (IsGhosted())
        return GetSysColor(COLOR_GRAYTEXT);
    if (IsSelected())
        return SCSelection::s_color;
    return m_crColor;
}

UINT DCctBase::GetFontFromType() {
    return 0;
}

int DCctBase::AdjustForFont(int height) {
    return AdjustForLargeFont(height);
}

ECConductor* DCctBase::GetConductor() {
    ECBase* owner = GetOwner();
    // Returns the owner's conductor ancestor, or null when there is no owner; GetBaseEvent does
    // the same for the performance.
    return owner ? static_cast<ECConductor*>(owner->GetAncestor(ET_CONDUCTOR, -1)) : nullptr;
}

ECPerformance* DCctBase::GetBaseEvent() {
    ECBase* owner = GetOwner();
    return owner ? static_cast<ECPerformance*>(owner->GetAncestor(ET_PERFORMANCE, -1)) : nullptr;
}

int DCctBase::Draw(CDC* dc, CPoint point, CRect* /*clip*/) {
    MCMusicFont& font = MCMusicFont::GetMusicFont();
    const BYTE size = GetFontSize();
    font.SetFontColor(GetColor(dc));
    font.SelectFont(dc, size);
    SetSize(dc);
    Assemble();
    CPoint at = GetPosition();
    at.Offset(point.x, point.y);
    at = SnapToDevice(dc, at);
    // The glyph is drawn at the snapped position shifted by the ascent of the object's font size.
    DrawMusicGlyph(dc, at.x, at.y + font.GetAscent(size), GetFontFromType());
    font.DeselectFont(dc);
    return DRAW_DONE;
}

void DCctBase::CenterPosition(CDC* /*dc*/, CRect* rect) {
    CRect frame;
    GetFrame(&frame, 0);
    // Centres the frame in rect, then takes away the metrics' left and top so that the glyph
    // origin, not its ink, lands where the centred frame begins.
    const int x = rect->left + ((rect->right - rect->left) - (frame.right - frame.left)) / 2 - m_metrics.GetLeft();
    const int y = rect->top + ((rect->bottom - rect->top) - (frame.bottom - frame.top)) / 2 - m_metrics.GetTop();
    SetPosition(x, y);
}

int DCctBase::DrawInRect(CDC* dc, CRect* rect) {
    MCMusicFont& font = MCMusicFont::GetMusicFont();
    LOGFONT savedFont;
    MCMusicFont::NoteMetrics savedMetrics;
    font.SaveLogFont(&savedFont, &savedMetrics);
    // The font height comes from the rectangle through the class's AdjustForFont rule, which is
    // the large-font rule here.
    font.SetFontHeight(AdjustForFont(rect->top - rect->bottom));
    font.SetFontColor(GetColor(dc));
    // The sample's height must not refill the caches the score measures with.
    font.SetExtentDirty(0, FONT_ALL);
    font.SelectFont(dc, FONT_NORMAL);
    // The sample extent replaces the metrics and the frame is marked clean so that Draw's SetSize
    // keeps it; assembly is marked dirty so it is rebuilt at this size.
    m_metrics = font.GetMusicExtent(dc, GetFontFromType());
    SetFrameDirty(0);
    SetAssembleDirty(1);
    CenterPosition(dc, rect);
    Draw(dc, CPoint(0, 0), nullptr);
    font.DeselectFont(dc);
    font.RestoreLogFont(savedFont, savedMetrics);
    return 1;
}

DCctBase* NotationDisplayOf(ECBase* event) {
    // Returns null for a null event or when the event's notation data is not a DCctBase.
    return event ? dynamic_cast<DCctBase*>(event->GetData(DK_NOTATION, 0)) : nullptr;
}
