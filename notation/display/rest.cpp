// DCctRest: construction, archive, glyphs, measuring, the beam's end point,
// placing and drawing.
#include "notation/display/rest.h"
#include "notation/display/beam.h"
#include "notation/display/drawsteps.h"

#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/lists.h"
#include "model/measure.h"
#include "model/meter.h"
#include "model/staff.h"
#include "notation/display/measure.h"
#include "notation/display/measurelinks.h"
#include "notation/display/note.h"
#include "notation/layout/rulerruler.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"

#include <algorithm>
#include <string_view>
#include <vector>

IMPLEMENT_SERIAL(DCctRest, DCctNotate, VERSIONABLE_SCHEMA | 2)

namespace {

// Music-font codes.
constexpr UINT kLedgerLine = 95;
// Rest glyphs by value code, double whole to 128th. The double whole rest has
// a glyph of its own: code 87 is the double whole notehead.
constexpr UINT kRestGlyph[] = {227, 183, 238, 206, 228, 197, 168, 244, 229};

// Rests are drawn, and so measured, at normal size whatever their cue and
// grace marks say.
constexpr BYTE kRestSize = FONT_NORMAL;

constexpr WORD kQuarterTicks = 256;
constexpr WORD kHalfTicks = 512;
constexpr WORD kWholeTicks = 1024;
constexpr WORD kDoubleWholeTicks = 2048;

// The placed beam a rest belongs to, or null.
DCctBeam* PlacedBeamOf(ECBase* rest) {
    MCEventList* parents = rest ? rest->GetParents() : nullptr;
    const POSITION pos = parents ? parents->FindEvent(ET_BEAM) : nullptr;
    auto* beam = pos ? dynamic_cast<DCctBeam*>(parents->GetAt(pos)->GetData(DK_NOTATION, 0)) : nullptr;
    return beam && !beam->PositionDirty() ? beam : nullptr;
}

// The voice of an event's voice/track word; -1 without one.
int VoiceOf(ECBase* event) {
    MCVoiceTrack* word = event ? event->GetVoiceTrack() : nullptr;
    return word ? word->GetVoice() : -1;
}

// A notehead of another voice (measure coordinates) and the column it
// stands in: its note's start into the measure, in the meter's plain ticks.
struct OtherHead {
    CRect frame;
    int column = 0;
};

// Whether a rest stands for its whole measure: a whole rest at the
// measure's start, centred in the measure's music rather than in a column.
bool StandsForItsMeasure(DCctRest& rest) {
    return rest.GetValue() == kWholeTicks && rest.GetTickStart(1) == 0;
}

// The noteheads of the notes under `parent` (a measure, or a chord or tuplet
// in it) that belong to another voice than `voice`, in the voice's half of a
// grand staff. False when one of those notes waits to be placed: its head is
// not where it will stand.
bool OtherVoicesHeads(ECBase* parent, int voice, bool grand, std::vector<OtherHead>& heads, int depth) {
    MCEventList* children = parent->GetChildren();
    if (!children || depth == 0)
        return true;
    bool placed = true;
    for (POSITION pos = children->GetHeadPosition(); pos;) {
        ECBase* child = children->GetNext(pos);
        const int type = child ? child->GetClassType() : -1;
        if (type == ET_CHORD || type == ET_TUPLET) {
            placed = OtherVoicesHeads(child, voice, grand, heads, depth - 1) && placed;
            continue;
        }
        const int other = VoiceOf(child);
        if (type != ET_NOTE || other == voice || (grand && (other > 3) != (voice > 3)))
            continue;
        auto* note = dynamic_cast<DCctNote*>(child->GetData(DK_NOTATION, 0));
        if (!note || note->IsHidden())
            continue;
        if (note->PositionDirty()) {
            placed = false;
            continue;
        }
        OtherHead head;
        note->GetNoteheadFrame(&head.frame);
        head.column = note->GetTickStart(0);
        heads.push_back(head);
    }
    return placed;
}

}  // namespace

DCctRest::DCctRest() {
    m_value.SetValue(VALUE_WHOLE);
    SetBit(BIT_CONSOLIDATED, 0);
    m_nLedgerLines = 0;
}

DCctRest::DCctRest(const DCctRest& other) : DCctNotate(other) {
    SetBit(BIT_CONSOLIDATED, 0);
    m_nLedgerLines = 0;
}

DCctRest::~DCctRest() = default;

void DCctRest::Serialize(CArchive& ar) {
    DCctNotate::Serialize(ar);
}

void DCctRest::PostSerialize(CArchive& ar) {
    DCctNotate::PostSerialize(ar);
    if (ar.IsStoring() || GetTickDuration(1) != kWholeTicks || GetTickStart(1) != 0)
        return;
    // The rest pass fills a voice with nothing in a measure with one whole
    // rest of the measure's length: read back, it is that length again.
    ECBase* rest = GetOwner();
    ECBase* measure = rest ? rest->GetAncestor(ET_MEASURE, -1) : nullptr;
    auto* conductor = measure ? static_cast<ECConductor*>(measure->GetAncestor(ET_CONDUCTOR, -1)) : nullptr;
    ECMeter* meter = conductor && measure->GetTime() ? conductor->GetMeterAtTime(*measure->GetTime()) : nullptr;
    MCVoiceTrack* word = rest->GetVoiceTrack();
    if (!meter || !word)
        return;
    MCEventList* children = measure->GetChildren();
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        ECBase* child = children->GetNext(pos);
        const int type = child->GetClassType();
        const bool notated = type == ET_NOTE || type == ET_REST || type == ET_CHORD || type == ET_TUPLET;
        MCVoiceTrack* other = child->GetVoiceTrack();
        if (child != rest && notated && other && other->GetVoice() == word->GetVoice())
            return;   // a whole rest beside other music of its voice
    }
    SetTickDuration(static_cast<WORD>(meter->GetTicksPerMeasure(kQuarterTicks)));
}

void DCctRest::SetValue(WORD ticks, int unused) {
    DCctNotate::SetValue(ticks, unused);
    SetFrameDirty(1);
}

UINT DCctRest::GetFontFromType() {
    const BYTE code = GetValueCode();
    return code < std::size(kRestGlyph) ? kRestGlyph[code] : 0;
}

void DCctRest::GetFrame(CRect* rect, int) {
    DCctBase::GetFrame(rect, 0);
}

// ---- size and the beam's end point ------------------------------------------------

void DCctRest::SetSize(CDC*) {
    if (!FrameDirty())
        return;
    const UINT glyph = GetFontFromType();
    m_metrics = glyph ? MCMusicFont::GetMusicFont().GetMusicMetrics(glyph, kRestSize) : MCMusicFont::MusicFontMetrics();
    SetFrameDirty(0);
    SetAssembleDirty(1);
}

void DCctRest::Assemble() {
    if (!AssembleDirty())
        return;
    AttachStem();
    SetAssembleDirty(0);
}

void DCctRest::AttachStem() {
    CRect frame;
    GetFrame(&frame, 0);
    const int barline = MCMusicFont::GetMusicFont().GetBarlineWidth(kRestSize);
    m_nStemX = static_cast<int16_t>(GetStemSide() == 1 ? frame.right - frame.left - barline : 0);
    m_nStemY = 0;
}

short DCctRest::GetTotalWidthRight() {
    DCctBase* dot = FindDotDisplay();
    if (!dot)
        return static_cast<short>(GetWidth());
    const int h = MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT);
    return static_cast<short>(GetWidth() + dot->GetWidth() + h / 2);
}

// ---- placing ---------------------------------------------------------------------------

int DCctRest::Position(ECConductor* conductor, ECStaff* staff, ECMeasure* measure, ECBase*) {
    ECBase* owner = GetOwner();
    if (!measure && owner)
        measure = static_cast<ECMeasure*>(owner->GetAncestor(ET_MEASURE, -1));
    if (!measure)
        return 0;
    auto* measureDisplay = dynamic_cast<DCctMeasure*>(measure->GetData(DK_NOTATION, 0));
    if (!measureDisplay)
        return 0;
    if (!conductor)
        conductor = GetConductor();
    if (!conductor)
        return 0;
    ECMeasure* column = conductor->GetMeasure(0, *measure->GetTime(), 0, 1);
    DCBase* columnDisplay = column ? column->GetData(DK_NOTATION, 0) : nullptr;
    auto rulerOf = GetMeasureLinks().conductorRuler;
    MCRuler* ruler = columnDisplay && rulerOf ? rulerOf(columnDisplay) : nullptr;
    if (!ruler)
        return 0;

    const WORD key = GetBase(2);
    int x = 0;
    if (!StandsForItsMeasure(*this)) {
        x = ruler->GetXPositionForTick(static_cast<short>(GetTickStart(1)), key);
    } else {
        // A whole rest at the start of the measure stands for the whole
        // measure: centred in its music, past the clef, key and meter when
        // the measure shows them.
        SetSize(nullptr);
        const int barline = ruler->GetBarlineX();
        if (ruler->IsKeyInProlog() || ruler->IsClefInProlog() || ruler->IsMeterInProlog()) {
            const int start = ruler->GetXPositionForTick(0, key);
            x = start + (barline - start) / 2 - GetWidth() / 2;
        } else {
            x = barline / 2 - GetWidth() / 2;
        }
    }
    SetX(x);

    MCVoiceTrack* word = owner ? owner->GetVoiceTrack() : nullptr;
    const int voice = word ? word->GetVoice() : 0;
    SetY(measureDisplay->GetYPositionForRest(voice, GetConsolidated()));
    ClearBeam();

    if (!staff && word)
        staff = static_cast<ECStaff*>(conductor->GetTrack(1, word->GetTrack(), 0));
    PlaceLedgerLine(staff, *measureDisplay);
    return 1;
}

void DCctRest::PlaceLedgerLine(ECStaff* staff, DCctMeasure& measure) {
    const WORD value = GetValue();
    if (value != kHalfTicks && value != kWholeTicks && value != kDoubleWholeTicks) {
        // Only a half or whole rest touches a line of its own. The stem pass
        // gives every member of a beam its pitch's ledger lines, a rest's
        // default pitch included, and a quarter or shorter rest drew that
        // stray line over itself.
        m_nLedgerLines = 0;
        return;
    }
    if (!staff)
        return;
    // A grand staff's voices rest between its two staves: no ledger line.
    if (staff->GetStaffType() == DCctMeasure::STAFF_GRAND) {
        m_nLedgerLines = 0;
    } else if (GetY() > 0) {
        m_nLedgerLines = 1;
        SetBit(BIT_LEDGER_ABOVE, 1);
    } else if (GetY() < -measure.GetHeight()) {
        m_nLedgerLines = 1;
        SetBit(BIT_LEDGER_ABOVE, 0);
    } else {
        m_nLedgerLines = 0;
    }
}

void DCctRest::ClearBeam() {
    DCctBeam* beam = PlacedBeamOf(GetOwner());
    if (!beam)
        return;
    const std::vector<DCctBeam::Level>& levels = beam->GetLevels();
    if (levels.empty() || levels.front().columns.size() < 2)
        return;
    const CPoint from = levels.front().columns.front().point;
    const CPoint to = levels.front().columns.back().point;
    SetSize(nullptr);
    CRect frame;
    GetFrame(&frame, 0);
    const int left = std::min(frame.left, frame.right);
    const int right = std::max(frame.left, frame.right);
    if (left == right || right <= from.x || left >= to.x)
        return;
    const int top = std::max(frame.top, frame.bottom);
    const int bottom = std::min(frame.top, frame.bottom);
    // The beam's band over the rest: its outer line through the stem ends,
    // then every level's thickness toward the noteheads. The line is read
    // at the rest's time: by its column, a rest near the edge of the
    // clearance stepped a space further in an edit's refit than on the
    // page opened again, whose columns stand a little apart from those.
    const int h = MCMusicFont::GetMusicFont().GetNoteheadHeight(kRestSize);
    const int depth = beam->GetBandDepth();
    int line = 0;
    const int clearance = h / 2;
    if (h <= 0 || !beam->GetLineAtTick(GetTickStart(1), &line))
        return;
    if (beam->GetDirection() == 0) {
        // Stems up: the band hangs above the rest.
        const int inner = line - depth;
        const int over = top + clearance - inner;
        if (over > 0)
            SetY(GetY() - (over + h - 1) / h * h);
    } else {
        const int inner = line + depth;
        const int under = inner + clearance - bottom;
        if (under > 0)
            SetY(GetY() + (under + h - 1) / h * h);
    }
}

bool DCctRest::ClearOfBeam(const CRect& frame) {
    DCctBeam* beam = PlacedBeamOf(GetOwner());
    if (!beam)
        return true;
    const std::vector<DCctBeam::Level>& levels = beam->GetLevels();
    if (levels.empty() || levels.front().columns.size() < 2)
        return true;
    const CPoint from = levels.front().columns.front().point;
    const CPoint to = levels.front().columns.back().point;
    const int left = std::min(frame.left, frame.right);
    const int right = std::max(frame.left, frame.right);
    if (right <= from.x || left >= to.x)
        return true;
    const int top = std::max(frame.top, frame.bottom);
    const int bottom = std::min(frame.top, frame.bottom);
    int line = 0;
    if (!beam->GetLineAtTick(GetTickStart(1), &line))
        return true;
    const int clearance = MCMusicFont::GetMusicFont().GetNoteheadHeight(kRestSize) / 2;
    // The band: from the line through the stem ends toward the noteheads.
    const int depth = beam->GetBandDepth();
    const bool above = beam->GetDirection() == 0;
    const int high = line + (above ? 0 : depth);
    const int low = line - (above ? depth : 0);
    return top + clearance <= low || bottom - clearance >= high;
}

bool DCctRest::ClearVoices() {
    ECBase* owner = GetOwner();
    ECBase* measure = owner ? owner->GetAncestor(ET_MEASURE, -1) : nullptr;
    auto* measureDisplay = measure ? dynamic_cast<DCctMeasure*>(measure->GetData(DK_NOTATION, 0)) : nullptr;
    const int voice = VoiceOf(owner);
    if (!measureDisplay || voice < 0)
        return true;
    const bool grand = measureDisplay->GetType() == DCctMeasure::STAFF_GRAND;
    if (measureDisplay->IsSingleVoice(grand && voice > 3 ? 1 : 0))
        return true;
    // Its voice's side of the staff: where its rests stand from the middle
    // line (the place of a rest shown for several voices).
    const int side = measureDisplay->GetYPositionForRest(voice, 0) - measureDisplay->GetYPositionForRest(voice, 1);
    if (side == 0)
        return true;
    const int h = MCMusicFont::GetMusicFont().GetNoteheadHeight(kRestSize);
    const int step = side > 0 ? h : -h;
    std::vector<OtherHead> heads;
    if (!OtherVoicesHeads(measure, voice, grand, heads, 3))
        return false;
    SetSize(nullptr);
    // The heads the rest may stand on are those of its own column, at its
    // x or drawn beside it there. A head of another column stands from it
    // as far as the measure is stretched or squeezed, which is the
    // layout's, not the music's: an edit refits a measure in the width it
    // had, the page opened again spaces it afresh, and a rest measured
    // against the column before or after it stood a space higher or lower
    // on the one page than on the other. A rest that stands for its
    // measure, centred in its music, has no column: every head counts.
    const bool centred = StandsForItsMeasure(*this);
    const int column = GetTickStart(0);
    // A head the rest's frame grazes at its side is not one it stands on:
    // the rest's glyph reaches a little left of its column, past a head
    // drawn on the left of a stem there.
    const int graze = h / 8;
    auto onAHead = [&] {
        CRect frame;
        GetFrame(&frame, 0);
        const int left = std::min(frame.left, frame.right) + graze;
        const int right = std::max(frame.left, frame.right) - graze;
        const int top = std::max(frame.top, frame.bottom) + h / 4;
        const int bottom = std::min(frame.top, frame.bottom) - h / 4;
        return std::any_of(heads.begin(), heads.end(), [&](const OtherHead& head) {
            const CRect& box = head.frame;
            return (centred || head.column == column) && std::max(box.left, box.right) > left &&
                   std::min(box.left, box.right) < right && std::max(box.top, box.bottom) > bottom &&
                   std::min(box.top, box.bottom) < top;
        });
    };
    if (h <= 0 || !onAHead())
        return true;
    // Far enough for any head of the staff and its ledger lines.
    constexpr int kMostSteps = 12;
    for (int i = 0; i < kMostSteps; ++i) {
        SetY(GetY() + step);
        CRect frame;
        GetFrame(&frame, 0);
        if (!onAHead() && ClearOfBeam(frame))
            break;
    }
    MCEventList* parents = measure->GetParents();
    const POSITION at = parents ? parents->FindEvent(ET_STAFF) : nullptr;
    PlaceLedgerLine(at ? static_cast<ECStaff*>(parents->GetAt(at)) : nullptr, *measureDisplay);
    return true;
}

// ---- drawing -----------------------------------------------------------------------------

int DCctRest::Draw(CDC* dc, CPoint point, CRect*) {
    MCMusicFont& font = MCMusicFont::GetMusicFont();
    font.SetFontColor(GetColor(dc));
    font.SelectFont(dc, kRestSize);
    SetSize(dc);
    Assemble();
    CPoint q = GetPosition();
    q.Offset(point.x, point.y);
    q = SnapToDevice(dc, q);
    const int ascent = font.GetAscent(FONT_CURRENT);
    // (The ledger's cell overlaps the rest: glyphs are drawn transparent.)
    DrawMusicGlyph(dc, q.x, q.y + ascent, GetFontFromType());
    if (GetLedgerLineCount() != 0) {
        // The line the rest touches: a half rest stands on it, a whole or
        // double whole rest hangs from the line a space above its y.
        const int h = font.GetNoteheadHeight(FONT_CURRENT);
        const int o = GetValue() == kHalfTicks ? 0 : h;
        DrawMusicGlyph(dc, q.x, q.y + o + ascent, kLedgerLine);
    }
    font.DeselectFont(dc);
    return DRAW_DONE;
}
