// Where the page draws heads, rests and the marks on notes (drawnplaces.h).
#include "tests/notation/support/drawnplaces.h"

#include "model/conductor.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/measure.h"
#include "model/notes.h"
#include "model/performance.h"
#include "model/staff.h"
#include "notation/autonote/notekey.h"
#include "notation/display/base.h"
#include "notation/display/beam.h"
#include "notation/display/conductormeasure.h"
#include "notation/display/notatelinks.h"
#include "notation/display/note.h"
#include "notation/display/rest.h"
#include "notation/display/slur.h"
#include "notation/display/split.h"
#include "notation/display/tiechains.h"
#include "notation/display/tuplet.h"
#include "notation/layout/musicfont.h"
#include "tests/notation/support/markplaces.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <tuple>

namespace drawn_places {
namespace {

constexpr int kTicks = 256;
constexpr int kLowerVoices = 4;   // a grand staff's lower staff's first voice

// A staff measure as drawn: its bar, its frame, its left x.
struct BarFrame {
    int bar = 0;
    CRect frame;
    int left = 0;
    int y = 0;
};

std::vector<BarFrame> BarsOf(ECConductor* conductor, int staff) {
    std::vector<BarFrame> bars;
    for (int number = 1; number <= conductor->GetMaxMeasureNumber(); ++number) {
        ECMeasure* measure = conductor->GetMeasure(staff, number);
        DCctBase* display = measure ? NotationDisplayOf(measure) : nullptr;
        if (!display)
            continue;
        BarFrame bar{number, {}, display->GetVirtualPosition().x, display->GetVirtualPosition().y};
        display->GetVirtualFrame(&bar.frame, 0);
        bar.frame.NormalizeRect();
        bars.push_back(bar);
    }
    return bars;
}

// The bar whose staff measure `point` is drawn over: of those whose frame
// spans its x, the one nearest it up or down; null over none. Given the
// bar of the notes a mark stands on, a mark anywhere in their system's band
// (between the staff measures of the systems either side of it) stands
// over the bar of that system whose x range holds it: a mark lifted above
// its notes counts on their system however near the system before it
// stands (an edit refits the systems closer together than a fresh layout
// does, keeping the heights their ink had).
const BarFrame* BarOver(const std::vector<BarFrame>& bars, CPoint point, const BarFrame* notes = nullptr) {
    if (notes) {
        int low = INT_MIN, high = INT_MAX;
        for (const BarFrame& bar : bars) {
            if (bar.frame.bottom <= notes->frame.top)
                low = std::max(low, static_cast<int>(bar.frame.bottom));
            if (bar.frame.top >= notes->frame.bottom)
                high = std::min(high, static_cast<int>(bar.frame.top));
        }
        if (point.y > low && point.y < high)
            for (const BarFrame& bar : bars)
                if (bar.y == notes->y && point.x >= bar.frame.left && point.x < bar.frame.right)
                    return &bar;
    }
    const BarFrame* nearest = nullptr;
    int distance = INT_MAX;
    for (const BarFrame& bar : bars) {
        if (point.x < bar.frame.left || point.x >= bar.frame.right)
            continue;
        const int off = point.y < bar.frame.top      ? bar.frame.top - point.y
                        : point.y > bar.frame.bottom ? point.y - bar.frame.bottom
                                                     : 0;
        if (off < distance) {
            distance = off;
            nearest = &bar;
        }
    }
    return nearest;
}

// The x where bar `bar` shows a time in ticks; its left edge when the time
// is not in it, and at its first tick (the conductor's measure before a
// time is the one before a bar line): from its bar line, the room before
// a bar's first column (for its accidentals, a head beside its stem) is
// the column's own, stretched by no width the bar is drawn at, and two
// layouts of the same notes draw it alike.
int XOfTime(ECConductor* conductor, const BarFrame& bar, double ticks) {
    ECMeasure* column = conductor->GetMeasure(TRACK_CONDUCTOR, bar.bar);
    auto* display = column ? dynamic_cast<DCctConductorMeasure*>(NotationDisplayOf(column)) : nullptr;
    const MCTime time(static_cast<float>(ticks / kTicks));
    if (!display || !column->GetTime() || time < *column->GetTime() ||
        conductor->GetMeasureNumberBeforeTime(time) != bar.bar)
        return bar.left;
    return bar.left + display->GetXForShownTime(time);
}

// Whether `element` is a whole rest at its bar's start: the rest of a
// voice silent the whole bar, whatever the meter.
bool FillsItsBar(ECBase* element) {
    auto* rest = dynamic_cast<DCctRest*>(GetNotateData(element));
    return rest && rest->GetValue() == 4 * kTicks && rest->GetTickStart(1) == 0;
}

// The tick where the bar holding `ticks` ends.
int BarEnd(ECConductor* conductor, int ticks) {
    for (int number = 1; number <= conductor->GetMaxMeasureNumber(); ++number)
        if (ECMeasure* bar = conductor->GetMeasure(TRACK_CONDUCTOR, number);
            bar && bar->GetTime() && bar->GetTime()->GetTicks(kTicks) > ticks)
            return bar->GetTime()->GetTicks(kTicks);
    return conductor->GetMaxMeasureEndTime().GetTicks(kTicks);
}

// The ticks the rests among `drawn` that `paired` leaves out fill, each
// staff's voice's as runs of ticks from the first to the last.
using Silences = std::map<std::pair<int, int>, std::vector<std::pair<int, int>>>;
Silences UnmetRests(const std::vector<Drawn>& drawn, const std::vector<bool>& paired) {
    Silences silences;
    for (size_t i = 0; i < drawn.size(); ++i)
        if (!paired[i] && drawn[i].type == ET_REST)
            silences[{drawn[i].staff, drawn[i].key}].emplace_back(drawn[i].ticks, drawn[i].ticks + drawn[i].value);
    for (auto& [voice, runs] : silences) {
        std::sort(runs.begin(), runs.end());
        std::vector<std::pair<int, int>> joined;
        for (const auto& run : runs)
            if (!joined.empty() && run.first <= joined.back().second)
                joined.back().second = std::max(joined.back().second, run.second);
            else
                joined.push_back(run);
        runs = joined;
    }
    return silences;
}

std::vector<ECBase*> Found(ECBase* under, std::initializer_list<int> types) {
    ACFindEvents find;
    for (int type : types)
        find.AddEvtType(type);
    find.Apply(under);
    std::vector<ECBase*> found;
    std::set<ECBase*> seen;
    for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;)
        if (ECBase* each = find.GetEvents().GetNext(pos); seen.insert(each).second)
            found.push_back(each);
    return found;
}

// The drawn frame of an element, normalised; empty when not drawn.
CRect DrawnFrame(ECBase* element) {
    auto* display = dynamic_cast<DCctBase*>(element->GetData(DK_NOTATION, 0));
    CRect frame;
    if (!display || display->IsHidden())
        return frame;
    display->GetVirtualFrame(&frame, 0);
    frame.NormalizeRect();
    return frame;
}

auto Key(const Drawn& d) {
    return std::tie(d.staff, d.ticks, d.type, d.key, d.value);
}

// Whether a rest of one voice is shown on the other side as one with a rest
// of another voice of its time and length (two voices' rests that meet so
// are drawn once, as one voice's): that side draws such a rest, and none of
// the rest's own voice over its ticks, while this side shows that other
// voice's silence there in other rests, none of them one it could be shown
// as one with. A silence one side divides otherwise (a rest the user
// placed) meets the other voice's rests there and not here.
bool ShownAsOneThere(const Drawn& d, const std::vector<Drawn>& here, const std::vector<Drawn>& there) {
    if (d.type != ET_REST)
        return false;
    const auto restOver = [&](const Drawn& e, int voice) {
        return e.type == ET_REST && e.staff == d.staff && e.key == voice && e.ticks < d.ticks + d.value &&
               d.ticks < e.ticks + e.value;
    };
    const auto alike = [&](const Drawn& e) { return e.ticks == d.ticks && e.value == d.value; };
    const bool ownVoiceThere =
        std::any_of(there.begin(), there.end(), [&](const Drawn& e) { return restOver(e, d.key); });
    return !ownVoiceThere && std::any_of(there.begin(), there.end(), [&](const Drawn& e) {
        if (e.key == d.key || !e.drawn || !alike(e) || !restOver(e, e.key))
            return false;
        bool shownOtherwise = false;
        for (const Drawn& f : here)
            if (restOver(f, e.key)) {
                if (alike(f))
                    return false;
                shownOtherwise = true;
            }
        return shownOtherwise;
    });
}

// Key, then where it is drawn: of two heads alike in Key (a chord striking
// one key twice, two voices on one key) each meets the one drawn like it.
bool DrawnBefore(const Drawn& a, const Drawn& b) {
    if (Key(a) != Key(b))
        return Key(a) < Key(b);
    return std::tie(a.drawn, a.bar, a.frame.left, a.frame.top, a.frame.right, a.frame.bottom) <
           std::tie(b.drawn, b.bar, b.frame.left, b.frame.top, b.frame.right, b.frame.bottom);
}

std::string Describe(const Drawn& d) {
    std::ostringstream out;
    out << (d.type == ET_NOTE ? "the head of key " : "the rest of voice ") << d.key;
    if (d.type == ET_REST)
        out << ", " << d.value << " ticks,";
    out << " shown at " << d.ticks << " on staff " << d.staff;
    return out.str();
}

std::string Where(const Drawn& d) {
    std::ostringstream out;
    if (!d.drawn)
        return "not drawn";
    if (d.degree)
        out << "on staff degree " << d.degree << " ";
    out << "over bar " << d.bar << " at x " << d.frame.left << ".." << d.frame.right << ", y " << d.frame.top << ".."
        << d.frame.bottom;
    return out.str();
}

bool Near(const CRect& a, const CRect& b, int tolerance) {
    return std::abs(a.left - b.left) <= tolerance && std::abs(a.right - b.right) <= tolerance &&
           std::abs(a.top - b.top) <= tolerance && std::abs(a.bottom - b.bottom) <= tolerance;
}

// `frame` taken into `into` (an empty frame adds nothing).
void Unite(CRect& into, const CRect& frame) {
    if (frame.IsRectEmpty())
        return;
    if (into.IsRectEmpty())
        into = frame;
    else
        into.UnionRect(into, frame);
}

// Where a note's head, or a rest, is drawn: a head's own box, not the
// frame of all the note draws (its stem, its flag, the stem a chord's notes
// share as the note last measured it); empty when not drawn.
CRect HeadOrRest(ECBase* element) {
    CRect frame = DrawnFrame(element);
    auto* note = dynamic_cast<DCctNote*>(static_cast<DCctBase*>(NotationDisplayOf(element)));
    if (frame.IsRectEmpty() || !note)
        return frame;
    CRect head;
    note->GetNoteheadFrame(&head);
    const CPoint at = note->GetVirtualPosition();
    head.OffsetRect(at.x - note->GetX(), at.y - note->GetY());
    head.NormalizeRect();
    return head;
}

// How far a rest stands from the line of the placed beam it belongs to, at
// its time, measured toward the beam; INT_MIN for a rest in no placed beam.
int BeamGapOf(ECBase* rest) {
    MCEventList* parents = rest->GetParents();
    const POSITION at = parents ? parents->FindEvent(ET_BEAM) : nullptr;
    auto* beam = at ? dynamic_cast<DCctBeam*>(NotationDisplayOf(parents->GetAt(at))) : nullptr;
    auto* display = dynamic_cast<DCctRest*>(static_cast<DCctBase*>(NotationDisplayOf(rest)));
    int line = 0;
    if (!beam || !display || beam->PositionDirty() || !beam->GetLineAtTick(display->GetTickStart(1), &line))
        return INT_MIN;
    CRect frame;
    display->GetFrame(&frame, 0);
    // y grows upwards: a beam over its stems up stands above the rest.
    return beam->GetDirection() == 0 ? line - std::max(frame.top, frame.bottom)
                                     : std::min(frame.top, frame.bottom) - line;
}

// The heads of a note or of a chord's notes, united; empty when none is drawn.
CRect HeadsOf(ECBase* element) {
    CRect heads;
    const auto add = [&heads](ECBase* note) { Unite(heads, DrawnFrame(note)); };
    if (element->GetClassType() == ET_NOTE)
        add(element);
    else if (MCEventList* children = element->GetChildren())
        for (POSITION pos = children->GetHeadPosition(); pos;)
            if (ECBase* child = children->GetNext(pos); child->GetClassType() == ET_NOTE)
                add(child);
    return heads;
}

// The heads of a note or a chord and of every note tied on from them, each
// time's heads united.
std::vector<CRect> TiedOn(ECBase* element) {
    std::vector<CRect> heads = {HeadsOf(element)};
    std::vector<ECBase*> notes;
    if (element->GetClassType() == ET_NOTE)
        notes.push_back(element);
    else if (MCEventList* children = element->GetChildren())
        for (POSITION pos = children->GetHeadPosition(); pos;)
            if (ECBase* child = children->GetNext(pos); child->GetClassType() == ET_NOTE)
                notes.push_back(child);
    CTie chain;
    // A damaged chain that leads back to a note already met ends there (the
    // comparison with a fresh notation tells what is wrong with it).
    std::vector<ECBase*> met = notes;
    for (ECBase* note : notes)
        for (ECNote* next = chain.GetNext(static_cast<ECNote*>(note), TIE_FORWARD);
             next && std::find(met.begin(), met.end(), next) == met.end(); next = chain.GetNext(next, TIE_FORWARD)) {
            met.push_back(next);
            heads.push_back(HeadsOf(next));
        }
    return heads;
}

// A mark's end, drawn at `end`, against the heads it stands on.
struct OnNotes {
    std::ostringstream failures;
    // Over any one of `among` (a tied note's heads, each).
    void Check(const std::vector<BarFrame>& bars, const std::string& mark, CPoint end, const std::vector<CRect>& among,
               int slack) {
        for (const CRect& each : among) {
            const BarFrame* headBar = each.IsRectEmpty() ? nullptr : BarOver(bars, each.CenterPoint());
            if (headBar && BarOver(bars, end, headBar) == headBar && end.x >= each.left - slack &&
                end.x <= each.right + slack)
                return;
        }
        Check(bars, mark, end, among.empty() ? CRect() : among.front(), slack);
    }
    void Check(const std::vector<BarFrame>& bars, const std::string& mark, CPoint end, const CRect& heads, int slack) {
        if (heads.IsRectEmpty())
            return;
        const BarFrame* headBar = BarOver(bars, heads.CenterPoint());
        const BarFrame* markBar = BarOver(bars, end, headBar);
        const bool inColumn = end.x >= heads.left - slack && end.x <= heads.right + slack;
        if (markBar == headBar && inColumn)
            return;
        failures << "\n  " << mark << " stands at x " << end.x << " over bar " << (markBar ? markBar->bar : 0)
                 << (markBar && headBar && markBar->y != headBar->y ? " on another system" : "") << "; its notes at x "
                 << heads.left << ".." << heads.right << " over bar " << (headBar ? headBar->bar : 0);
    }
};

// Each staff of the performance with its bars as drawn, the tree locked.
void EachStaff(ECPerformance* performance,
               const std::function<void(ECConductor*, int, ECTrack*, const std::vector<BarFrame>&)>& visit) {
    ECConductor* conductor = performance ? performance->GetConductor() : nullptr;
    if (!conductor)
        return;
    std::lock_guard lock(performance->GetLock());
    for (int n = 1; n <= conductor->GetMaxTrackNumber(TRACK_STAFF); ++n)
        if (ECTrack* staff = conductor->GetTrack(TRACK_STAFF, n, 0))
            visit(conductor, n, staff, BarsOf(conductor, n));
}

// Where the page shows an element, in ticks, with a tuplet's fraction: a
// triplet's second quarter starts a third of a tick past ShownStart, and
// read from the whole tick it stood apart by as much as the bar's columns
// are spaced otherwise.
double ExactShownStart(ECBase* element) {
    DCBase* display = GetNotateData(element);
    const int plain = NotateBase(display, DCctTuplet::BASE_PLAIN);
    const int inEffect = NotateBase(display, DCctTuplet::BASE_IN_EFFECT);
    ECBase* measure = element->GetAncestor(ET_MEASURE, -1);
    if (!NotateIsBorrowed(display) || plain <= 0 || inEffect <= 0 || !measure || !measure->GetTime())
        return ShownStart(element);
    const int own = NotateTickStart(display, DCctTuplet::TICKS_OWN);
    return measure->GetTime()->GetTicks(kTicks) + static_cast<double>(own) * plain / inEffect;
}

}  // namespace

int ShownStart(ECBase* element) {
    DCBase* display = GetNotateData(element);
    ECBase* measure = element->GetAncestor(ET_MEASURE, -1);
    const int start = NotateTickStart(display, DCctTuplet::TICKS_NORMAL);
    const MCTime* own = element->GetTime();
    if (!measure || !measure->GetTime() || start < 0)
        return own ? own->GetTicks(kTicks) : 0;
    return measure->GetTime()->GetTicks(kTicks) + start;
}

std::vector<std::pair<int, int>> Systems(ECConductor* conductor) {
    std::vector<std::pair<int, int>> systems;
    for (const BarFrame& bar : BarsOf(conductor, 1))
        systems.emplace_back(bar.bar, bar.y);
    return systems;
}

std::vector<Drawn> HeadsAndRests(ECPerformance* performance) {
    std::vector<Drawn> drawn;
    EachStaff(performance, [&](ECConductor* conductor, int n, ECTrack* staff, const std::vector<BarFrame>& bars) {
        for (ECBase* element : Found(staff, {ET_NOTE, ET_REST})) {
            Drawn d;
            d.type = element->GetClassType();
            d.staff = n;
            d.ticks = ShownStart(element);
            const MCVoiceTrack* word = element->GetVoiceTrack();
            d.key = d.type == ET_NOTE ? GetNoteKey(element) : (word ? word->GetVoice() : 0);
            if (auto* note = dynamic_cast<DCctNote*>(static_cast<DCctBase*>(NotationDisplayOf(element))))
            {
                d.degree = note->GetSpelling().GetStaffDegree();
                d.step = MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT) / 2;
                d.hand = word && word->GetVoice() >= kLowerVoices ? 2 : 1;
            }
            if (d.type == ET_REST) {
                d.value = FillsItsBar(element) ? BarEnd(conductor, d.ticks) - d.ticks
                                               : NotateTickDuration(GetNotateData(element), DCctTuplet::TICKS_NORMAL);
                d.beamGap = BeamGapOf(element);
            }
            const CRect frame = HeadOrRest(element);
            d.drawn = !frame.IsRectEmpty();
            if (const BarFrame* bar = d.drawn ? BarOver(bars, frame.CenterPoint()) : nullptr) {
                d.bar = bar->bar;
                d.frame = frame;
                // A whole rest at a bar's start stands for the bar, centred
                // in its music: from the middle of the bar's music (from
                // the x it shows its start at to its bar line), as the bar
                // is drawn wider or narrower.
                const int at = XOfTime(conductor, *bar, ExactShownStart(element));
                d.frame.OffsetRect(-(FillsItsBar(element) ? (at + bar->frame.right) / 2 : at), -bar->y);
            }
            drawn.push_back(d);
        }
    });
    std::sort(drawn.begin(), drawn.end(), DrawnBefore);
    return drawn;
}

::testing::AssertionResult HeadsOnTheirStaves(const std::vector<Drawn>& drawn,
                                              const std::vector<std::pair<int, int>>& systems) {
    std::map<int, int> systemOf;   // bar -> its system's y
    for (const auto& [bar, y] : systems)
        systemOf[bar] = y;
    // Each head's height less its degree's: one place for a staff's heads
    // in a system (its lines'), whatever their pitch.
    struct Placed {
        const Drawn* head;
        int base;
    };
    std::map<std::tuple<int, int, int>, std::vector<Placed>> staves;   // staff, system, hand
    for (const Drawn& d : drawn) {
        if (d.type != ET_NOTE || !d.drawn || !d.bar || d.step <= 0 || !systemOf.count(d.bar))
            continue;
        const int middle = (d.frame.top + d.frame.bottom) / 2;
        staves[{d.staff, systemOf[d.bar], d.hand}].push_back({&d, middle - d.degree * d.step});
    }
    std::ostringstream failures;
    for (const auto& [staff, heads] : staves) {
        // The place most heads agree on, to a step; those off it named.
        std::map<int, int> votes;
        for (const Placed& p : heads)
            for (const Placed& q : heads)
                votes[p.base] += std::abs(p.base - q.base) <= p.head->step;
        const int common =
            std::max_element(votes.begin(), votes.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
                ->first;
        for (const Placed& p : heads)
            if (std::abs(p.base - common) > p.head->step)
                failures << "\n  the head of key " << p.head->key << " shown at " << p.head->ticks << " on staff "
                         << std::get<0>(staff) << (std::get<2>(staff) == 2 ? " (lower)" : "") << " over bar "
                         << p.head->bar << " stands " << (p.base - common)
                         << " view units off the place of the other heads of its staff in its system ("
                         << p.head->step << " a step)";
    }
    if (failures.str().empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "heads drawn off their own staff:" << failures.str();
}

namespace {

// The heads and rests of two lists, each sorted by DrawnBefore, that meet
// one another: each pair's places in the two.
std::vector<std::pair<size_t, size_t>> Met(const std::vector<Drawn>& shown, const std::vector<Drawn>& fresh) {
    std::vector<std::pair<size_t, size_t>> met;
    for (size_t i = 0, j = 0; i < shown.size() || j < fresh.size();) {
        if (j == fresh.size() || (i < shown.size() && Key(shown[i]) < Key(fresh[j])))
            ++i;
        else if (i == shown.size() || Key(fresh[j]) < Key(shown[i]))
            ++j;
        else
            met.emplace_back(i++, j++);
    }
    return met;
}

RespelledBars RespelledIn(const std::vector<Drawn>& shown, const std::vector<Drawn>& fresh,
                          const std::vector<std::pair<size_t, size_t>>& met) {
    RespelledBars bars;
    for (const auto& [i, j] : met)
        if (shown[i].type == ET_NOTE && shown[i].degree != fresh[j].degree && shown[i].drawn) {
            Respelled& bar = bars[{shown[i].staff, shown[i].bar}];
            bar.step = fresh[j].step;
            bar.steps = std::max(bar.steps, std::abs(shown[i].degree - fresh[j].degree));
        }
    return bars;
}

// How each head or rest of two lists that `met` pairs fares on the other
// side: met there; a rest of a silence the other side draws otherwise, as
// both may (divided into other rests, or shown as one with another voice's
// rest); or unmet.
struct Fates {
    enum Fate { MET, RESTED_OTHERWISE, UNMET };
    std::vector<Fate> shown;
    std::vector<Fate> fresh;
};

Fates FatesIn(const std::vector<Drawn>& shown, const std::vector<Drawn>& fresh,
              const std::vector<std::pair<size_t, size_t>>& met) {
    std::vector<bool> shownMet(shown.size()), freshMet(fresh.size());
    for (const auto& [i, j] : met)
        shownMet[i] = freshMet[j] = true;
    const Silences shownSilences = UnmetRests(shown, shownMet);
    const Silences freshSilences = UnmetRests(fresh, freshMet);
    const auto dividedOtherwise = [&](const Drawn& d) {
        if (d.type != ET_REST)
            return false;
        const auto a = shownSilences.find({d.staff, d.key});
        const auto b = freshSilences.find({d.staff, d.key});
        return a != shownSilences.end() && b != freshSilences.end() && a->second == b->second;
    };
    const auto fatesOf = [&](const std::vector<Drawn>& here, const std::vector<bool>& hereMet,
                           const std::vector<Drawn>& there) {
        std::vector<Fates::Fate> fate(here.size(), Fates::MET);
        for (size_t k = 0; k < here.size(); ++k)
            if (!hereMet[k])
                fate[k] = dividedOtherwise(here[k]) || ShownAsOneThere(here[k], here, there) ? Fates::RESTED_OTHERWISE
                                                                                              : Fates::UNMET;
        return fate;
    };
    return {fatesOf(shown, shownMet, fresh), fatesOf(fresh, freshMet, shown)};
}

}  // namespace

RespelledBars SpelledOtherwise(std::vector<Drawn> shown, std::vector<Drawn> fresh) {
    std::sort(shown.begin(), shown.end(), DrawnBefore);
    std::sort(fresh.begin(), fresh.end(), DrawnBefore);
    return RespelledIn(shown, fresh, Met(shown, fresh));
}

std::map<std::pair<int, int>, int> RestedOtherwise(std::vector<Drawn> shown, std::vector<Drawn> fresh) {
    std::sort(shown.begin(), shown.end(), DrawnBefore);
    std::sort(fresh.begin(), fresh.end(), DrawnBefore);
    const Fates fates = FatesIn(shown, fresh, Met(shown, fresh));
    // Each bar's such rests on each side: how low and how high they reach.
    using Reach = std::pair<int, int>;
    const auto reaches = [](const std::vector<Drawn>& drawn, const std::vector<Fates::Fate>& fate) {
        std::map<std::pair<int, int>, Reach> bars;
        for (size_t k = 0; k < drawn.size(); ++k) {
            const Drawn& d = drawn[k];
            if (fate[k] != Fates::RESTED_OTHERWISE || !d.drawn || !d.bar)
                continue;
            const int low = std::min(d.frame.top, d.frame.bottom);
            const int high = std::max(d.frame.top, d.frame.bottom);
            const auto [at, added] = bars.try_emplace({d.staff, d.bar}, Reach{low, high});
            if (!added)
                at->second = {std::min(at->second.first, low), std::max(at->second.second, high)};
        }
        return bars;
    };
    const std::map<std::pair<int, int>, Reach> shownBars = reaches(shown, fates.shown);
    const std::map<std::pair<int, int>, Reach> freshBars = reaches(fresh, fates.fresh);
    std::map<std::pair<int, int>, int> apart;
    for (const auto& [bar, a] : shownBars)
        if (const auto b = freshBars.find(bar); b != freshBars.end())
            apart[bar] = std::max(std::abs(a.first - b->second.first), std::abs(a.second - b->second.second));
    return apart;
}

::testing::AssertionResult SameHeadsAndRests(std::vector<Drawn> shown,
                                             const std::vector<std::pair<int, int>>& shownSystems,
                                             std::vector<Drawn> fresh,
                                             const std::vector<std::pair<int, int>>& freshSystems, int tolerance) {
    std::sort(shown.begin(), shown.end(), DrawnBefore);
    std::sort(fresh.begin(), fresh.end(), DrawnBefore);
    const bool alike = mark_places::BrokenAlike(shownSystems, freshSystems);
    std::ostringstream differences;
    const std::vector<std::pair<size_t, size_t>> met = Met(shown, fresh);
    // A beam over a head spelled otherwise stands a step otherwise, and a
    // rest clearing it as many whole spaces.
    const RespelledBars respelledBars = RespelledIn(shown, fresh, met);
    for (const auto& [i, j] : met) {
        const Drawn& a = shown[i];
        const Drawn& b = fresh[j];
        // Spelled otherwise, as many staff steps (half a head) apart.
        CRect respelled = b.frame;
        respelled.OffsetRect(0, (a.degree - b.degree) * b.step);
        bool near = Near(a.frame, respelled, tolerance);
        const auto bar = respelledBars.find({a.staff, a.bar});
        // A head beside a note of its chord spelled otherwise may stand on
        // the other side of the stem: the two heads now make a second, or
        // no longer do.
        if (!near && a.type == ET_NOTE && bar != respelledBars.end())
            for (const int side : {-1, 1}) {
                CRect flipped = respelled;
                flipped.OffsetRect(side * std::abs(b.frame.Width()), 0);
                near = near || Near(a.frame, flipped, tolerance);
            }
        if (!near && a.type == ET_REST && bar != respelledBars.end() && bar->second.step > 0) {
            const int space = 2 * bar->second.step;
            const int apart = a.frame.top - b.frame.top;
            const int spaces = (apart + (apart < 0 ? -space / 2 : space / 2)) / space;
            respelled = b.frame;
            respelled.OffsetRect(0, spaces * space);
            near = Near(a.frame, respelled, tolerance);
        }
        // A rest in a beam steps whole spaces off it, and the beam stands a
        // step higher or lower as its bar's columns are spaced (the line
        // clears the heads between its ends along its slope): a rest that
        // stands from its own beam as the other does from its own, within a
        // space, stands where its beam puts it.
        if (!near && a.type == ET_REST && a.beamGap != INT_MIN && b.beamGap != INT_MIN) {
            const int space = MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT);
            const int apart = a.frame.top - b.frame.top;
            near = space > 0 && std::abs(a.frame.left - b.frame.left) <= tolerance &&
                   std::abs(a.frame.right - b.frame.right) <= tolerance && apart % space == 0 &&
                   std::abs(a.beamGap - b.beamGap) < space;
        }
        if (a.drawn != b.drawn || a.bar != b.bar || (alike && a.drawn && !near))
            differences << "\n  " << Describe(a) << " is drawn " << Where(a) << ", in a fresh notation " << Where(b);
    }
    // What meets nothing, but a silence the two sides divide otherwise.
    const Fates fates = FatesIn(shown, fresh, met);
    for (size_t k = 0; k < shown.size(); ++k)
        if (fates.shown[k] == Fates::UNMET && shown[k].drawn)
            differences << "\n  " << Describe(shown[k]) << " is drawn " << Where(shown[k])
                        << ", and not in the fresh notation";
    for (size_t k = 0; k < fresh.size(); ++k)
        if (fates.fresh[k] == Fates::UNMET && fresh[k].drawn)
            differences << "\n  " << Describe(fresh[k]) << " of the fresh notation, drawn " << Where(fresh[k])
                        << ", is not on the page";
    if (differences.str().empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "heads and rests drawn elsewhere than a fresh notation draws them"
                                         << (alike ? "" : " (the systems broken otherwise: bars compared only)") << ":"
                                         << differences.str();
}

::testing::AssertionResult MarksOnTheirNotes(ECPerformance* performance, int slack) {
    OnNotes on;
    EachStaff(performance, [&](ECConductor*, int, ECTrack* staff, const std::vector<BarFrame>& bars) {
        const std::vector<ECBase*> notes = Found(staff, {ET_NOTE});
        for (ECBase* mark : Found(staff, {ET_DYNAMIC, ET_LYRIC, ET_SLUR, ET_TRILL})) {
            const int type = mark->GetClassType();
            const CRect frame = DrawnFrame(mark);
            if (frame.IsRectEmpty())
                continue;
            auto* split = dynamic_cast<DCctSplit*>(static_cast<DCctBase*>(NotationDisplayOf(mark)));
            const int pieces = split ? split->GetSplitCount() : 0;
            CRect first = pieces ? split->GetPieceFrame(0) : frame;
            CRect last = pieces ? split->GetPieceFrame(pieces - 1) : frame;
            first.NormalizeRect();
            last.NormalizeRect();
            const int at = mark->GetTime() ? mark->GetTime()->GetTicks(kTicks) : -1;
            const std::string named = std::string(type == ET_DYNAMIC ? "the dynamic"
                                                  : type == ET_LYRIC ? "the syllable"
                                                  : type == ET_SLUR  ? "the slur"
                                                                     : "the trill") +
                                      " at " + std::to_string(at);
            if (type == ET_DYNAMIC || type == ET_LYRIC) {
                // A hairpin spans beats, not a note.
                const MCTime* duration = mark->GetDuration();
                if (type == ET_DYNAMIC && duration && *duration > MCTime(0.0f))
                    continue;
                // Under the notes struck at its time.
                CRect heads;
                for (ECBase* note : notes)
                    if (note->GetTime() && mark->GetTime() && *note->GetTime() == *mark->GetTime() &&
                        GetPlayedKey(note) > 0)
                        Unite(heads, HeadsOf(note));
                if (!heads.IsRectEmpty()) {
                    // Its middle over them, on their bar: the frame may be
                    // wider than the heads (a syllable, a forte's glyph).
                    const int middle = (frame.left + frame.right) / 2;
                    on.Check(bars, named, CPoint(middle, frame.CenterPoint().y), heads,
                             slack + std::max(0, frame.Width() / 2));
                }
            } else if (type == ET_SLUR) {
                auto* slur = dynamic_cast<DCctSlur*>(static_cast<DCctBase*>(NotationDisplayOf(mark)));
                ECBase* from = slur ? slur->FindFirstSlurChild() : nullptr;
                ECBase* to = slur ? slur->FindLastSlurChild() : nullptr;
                if (!from || !to)
                    continue;
                on.Check(bars, named + "'s left end", CPoint(first.left, first.CenterPoint().y), HeadsOf(from), slack);
                // A slur over a note tied on ends over the tie's last head.
                on.Check(bars, named + "'s right end", CPoint(last.right, last.CenterPoint().y), TiedOn(to), slack);
            } else {
                MCEventList* parents = mark->GetParents();
                ECBase* chord = parents && !parents->IsEmpty() ? parents->GetHead() : nullptr;
                if (chord)
                    on.Check(bars, named, CPoint(first.left, first.CenterPoint().y), HeadsOf(chord), slack);
            }
        }
    });
    if (on.failures.str().empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "marks drawn off the notes they stand on:" << on.failures.str();
}

}  // namespace drawn_places
