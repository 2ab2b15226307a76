// DCctLyric: placing, measuring and drawing a syllable; the ruler's room for it.
#include "notation/display/lyric.h"

#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/measure.h"
#include "model/staff.h"
#include "model/textmarks.h"
#include "model/time.h"
#include "notation/display/conductormeasure.h"
#include "notation/display/drawsteps.h"
#include "notation/display/dynamic.h"
#include "notation/display/shownplace.h"
#include "notation/layout/musicfont.h"
#include "notation/layout/ruler.h"
#include "notation/layout/textfonts.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"

#include <algorithm>
#include <vector>

IMPLEMENT_SERIAL(DCctLyric, DCctText, VERSIONABLE_SCHEMA | 2)

DCctLyric::DCctLyric() = default;

DCctLyric::DCctLyric(const DCctLyric& other) : DCctText(other) {}

DCctLyric::~DCctLyric() = default;

namespace {

// ACFindTime: the range's start included, its end not.
constexpr int kStartIncluded = 3;

// The measure a lyric stands in: its parent, or, for a lyric that an older
// document keeps under its note, the note's measure.
ECMeasure* MeasureOfLyric(ECBase* lyric) {
    if (ECMeasure* measure = DCctConductorMeasure::FindMeasureParent(lyric))
        return measure;
    return lyric ? static_cast<ECMeasure*>(lyric->GetAncestor(ET_MEASURE, -1)) : nullptr;
}

// The times a system spans: from the start of the first measure of the
// system holding `time` to the start of the next system (or the end of the
// last measure). False without the column's display.
bool SystemTimes(ECConductor* conductor, const MCTime& time, MCTime* from, MCTime* to) {
    const auto head = [&](int number) {
        auto* display = dynamic_cast<DCctConductorMeasure*>(NotationDisplayOf(conductor->GetMeasure(0, number)));
        return display && display->IsHeadOfSystem();
    };
    const int number = conductor->GetMeasureNumberAtTime(time);
    ECMeasure* column = conductor->GetMeasure(0, number);
    if (!column || !NotationDisplayOf(column))
        return false;
    int first = number;
    while (first > 1 && !head(first))
        --first;
    int next = number + 1;
    const int last = conductor->GetMaxMeasureNumber();
    while (next <= last && !head(next))
        ++next;
    ECMeasure* start = conductor->GetMeasure(0, first);
    ECMeasure* end = next <= last ? conductor->GetMeasure(0, next) : nullptr;
    if (!start || !start->GetTime())
        return false;
    *from = *start->GetTime();
    *to = end && end->GetTime() ? *end->GetTime() : conductor->GetMaxMeasureEndTime();
    return true;
}

// The syllables of the staff between `from` and `to`, the finder's times:
// those of the staff's measures from the one before `from` to the one
// beginning at `to` (a note struck a hair before a bar line stands in the
// bar after), not of the whole staff, which a long piece makes slow.
void LineSyllables(ECConductor* conductor, ECBase* staff, const MCTime& from, const MCTime& to, ACFindTime& find) {
    find.AddEvtType(ET_LYRIC);
    auto* track = dynamic_cast<ECTrack*>(staff);
    const int n = track ? conductor->GetTrackNumber(TRACK_STAFF, track) : 0;
    if (n <= 0) {
        find.SetDepth(3);   // under a measure, or under a note in an older document
        find.Apply(staff);
        return;
    }
    find.SetDepth(2);
    MCEventList measures;
    conductor->GetMeasures(n, conductor->GetMeasureNumberAtTime(from) - 1, conductor->GetMeasureNumberAtTime(to), measures);
    for (POSITION pos = measures.GetHeadPosition(); pos;)
        find.Apply(measures.GetNext(pos));
}

}  // namespace

void DCctLyric::FindLine(ECConductor* conductor, ECBase* staff, const MCTime& time, MCEventList& syllables) {
    MCTime from, to;
    if (!conductor || !staff || !SystemTimes(conductor, time, &from, &to))
        return;
    ACFindTime find(from, to, kStartIncluded);
    LineSyllables(conductor, staff, from, to, find);
    for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;)
        syllables.AddEvent(find.GetEvents().GetNext(pos), UNSORTED);
}

ECMeasure* DCctLyric::FindMeasureParent() {
    return MeasureOfLyric(GetOwner());
}

WORD DCctLyric::GetTickStart(int) {
    ECBase* owner = GetOwner();
    ECMeasure* measure = FindMeasureParent();
    if (!measure || !owner->GetTime() || !measure->GetTime())
        return 0;
    // Where the notation put its note: a note struck halfway between two
    // marks may stand on the later.
    if (const std::optional<int> notated = NotatedTickOf(measure, *owner->GetTime()))
        return static_cast<WORD>(std::clamp(*notated, 0, 0xFFFF));
    const int ticks = owner->GetTime()->GetTicks(256) - measure->GetTime()->GetTicks(256);
    return static_cast<WORD>(std::clamp(ticks, 0, 0xFFFF));
}

void DCctLyric::SetSize(CDC* dc) {
    if (!FrameDirty())
        return;
    MeasuringDC measuring(dc);
    MCLyricFont& font = MCLyricFont::GetLyricFont();
    LOGFONT saved;
    font.SaveLogFont(&saved);
    FontColorScope color(font);
    ApplyStyle(font, dc, false);
    font.SelectFont(measuring.Get());
    const CSize extent = measuring.Get()->GetTextExtent(GetText());
    font.DeselectFont(measuring.Get());
    font.RestoreLogFont(saved);
    m_metrics.SetWidth(extent.cx);
    m_metrics.SetHeight(extent.cy);
    m_metrics.SetTop(0);
    SetFrameDirty(0);
}

bool DCctLyric::LinePoint(ECConductor* conductor, ECMeasure* measure, CPoint* at) {
    if (!measure || !conductor || !measure->GetTime())
        return false;
    ECMeasure* column = conductor->GetMeasure(0, *measure->GetTime(), 0, 1);
    auto* columnDisplay = dynamic_cast<DCctConductorMeasure*>(NotationDisplayOf(column));
    if (!columnDisplay)
        return false;
    MCRuler& ruler = columnDisplay->GetRuler();
    WORD mark = 0;
    WORD pulse = 0;
    ruler.GetDivMarkForTick(GetTickStart(1), mark, pulse);
    SetSize(nullptr);
    // Centred under the head, which starts at the mark's x.
    const int head = MCMusicFont::GetMusicFont().GetNoteheadWidth(FONT_CURRENT);
    *at = CPoint(ruler.GetCurrentX(mark, pulse) + head / 2 - GetWidth() / 2, columnDisplay->GetYOffsetForLyric(measure));
    return true;
}

int DCctLyric::Position(ECConductor* conductor, ECStaff*, ECMeasure* measure, ECBase*) {
    if (!measure)
        measure = FindMeasureParent();
    if (!conductor)
        conductor = GetConductor();
    CPoint at;
    if (!LinePoint(conductor, measure, &at))
        return 0;
    // The line's drop compares the syllable, where its measure stands, with
    // the dynamics of its system: while the layout has yet to place the
    // measure (one an edit moved on to the next system) it waits for it.
    if (DCctBase* measureDisplay = NotationDisplayOf(measure); measureDisplay && measureDisplay->PositionDirty())
        return 0;
    SetPosition(at);
    const int drop = LineDrop(conductor, measure);
    if (drop > 0)
        SetPosition(at - CSize(0, drop));
    return 1;
}

int DCctLyric::LineDrop(ECConductor* conductor, ECMeasure* measure) {
    ECBase* staff = measure->GetAncestor(ET_STAFF, -1);
    MCTime from, to;
    if (!staff || !SystemTimes(conductor, *measure->GetTime(), &from, &to))
        return 0;
    ACFindTime dynamics(from, to, kStartIncluded);
    dynamics.AddEvtType(ET_DYNAMIC);
    dynamics.SetDepth(1);   // the staff's own marks
    dynamics.Apply(staff);
    if (dynamics.GetEvents().IsEmpty())
        return 0;
    // Every syllable of the line, where it stands before any drop.
    std::vector<CRect> syllables;
    ACFindTime lyrics(from, to, kStartIncluded);
    LineSyllables(conductor, staff, from, to, lyrics);
    for (POSITION pos = lyrics.GetEvents().GetHeadPosition(); pos;) {
        ECBase* event = lyrics.GetEvents().GetNext(pos);
        auto* lyric = dynamic_cast<DCctLyric*>(NotationDisplayOf(event));
        CPoint at;
        if (!lyric || lyric->IsHidden() || !lyric->LinePoint(conductor, MeasureOfLyric(event), &at))
            continue;
        CRect frame;
        lyric->GetVirtualFrame(&frame, 0);
        frame.OffsetRect(at - lyric->GetPosition());
        frame.NormalizeRect();   // y grows upwards: bottom is the top of the text
        syllables.push_back(frame);
    }
    const int clearance = MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT) / 4;
    int drop = 0;
    for (POSITION pos = dynamics.GetEvents().GetHeadPosition(); pos;) {
        auto* dynamic = dynamic_cast<DCctDynamic*>(NotationDisplayOf(dynamics.GetEvents().GetNext(pos)));
        if (!dynamic || dynamic->IsRange() || dynamic->IsHidden())
            continue;
        // Placed now, so that the line goes under where it stands.
        dynamic->Position(conductor, static_cast<ECStaff*>(staff), nullptr, nullptr);
        CRect mark;
        dynamic->GetVirtualFrame(&mark, 0);
        mark.NormalizeRect();
        if (mark.IsRectEmpty())
            continue;
        // A dynamic whose top stands below the syllable (under a grand
        // staff's lower staff, while the line runs between the staves) does
        // not reach it.
        for (const CRect& frame : syllables)
            if (mark.right > frame.left && mark.left < frame.right && mark.bottom > frame.top)
                drop = std::max(drop, frame.bottom - (mark.top - clearance));
    }
    return drop;
}

int DCctLyric::Draw(CDC* dc, CPoint point, CRect*) {
    SetSize(dc);
    MCLyricFont& font = MCLyricFont::GetLyricFont();
    LOGFONT saved;
    font.SaveLogFont(&saved);
    FontColorScope color(font);
    ApplyStyle(font, dc, false);
    font.SelectFont(dc);
    CPoint p = GetPosition();
    p.Offset(point.x, point.y);
    if (GetBoxText())
        DrawBoxText(dc, p, 0, 0);
    const int oldMode = dc->SetBkMode(TRANSPARENT);   // the box runs through the text's cell
    dc->TextOut(p.x, p.y, GetText());
    dc->SetBkMode(oldMode);
    font.DeselectFont(dc);
    font.RestoreLogFont(saved);
    return DRAW_DONE;
}

// ---- the measure's ruler -----------------------------------------------------------------

int MCRuler::DoLyric(ECBase* element, int clear) {
    auto* lyric = dynamic_cast<DCctLyric*>(NotationDisplayOf(element));
    if (!lyric)
        return 0;
    if (!MeasureOfLyric(element))
        return 1;   // a lyric outside a measure has no mark
    // The mark nearest the syllable's time, in whichever group lies nearest.
    WORD mark = 0;
    WORD pulse = 0;
    GetDivMarkForTick(lyric->GetTickStart(1), mark, pulse);
    if (clear) {
        SetDivOccupied(mark, 0, 0, 0, 0, pulse);
        return 1;
    }
    lyric->SetSize(nullptr);
    const int half = lyric->GetWidth() / 2 + GetNoteheadWidth() / 2;
    SetDivOccupied(mark, 1, static_cast<short>(half), static_cast<short>(half), 0, pulse);
    return 1;
}
