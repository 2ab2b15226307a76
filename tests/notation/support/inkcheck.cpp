// Classifying recorded marks and finding the pairs that collide.
#include "tests/notation/support/inkcheck.h"

#include "model/event.h"
#include "model/eventtypes.h"
#include "model/viewdata.h"
#include "notation/display/base.h"
#include "notation/display/notate.h"
#include "platform/core/codepage.h"
#include "platform/core/object.h"
#include "platform/gdi/symbolface.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace page_check {

namespace {

// The kind of what an element draws, by its class, where one class draws
// one kind.
struct ElementKind {
    const char* element;
    InkKind kind;
};
constexpr ElementKind kElementKinds[] = {
    {"DCctAccidental", InkKind::Accidental},
    {"DCctDot", InkKind::Dot},
    {"DCctRest", InkKind::Rest},
    {"DCctAccent", InkKind::Articulation},
    {"DCctBeam", InkKind::Beam},
    {"DCctTie", InkKind::TieSlur},
    {"DCctSlur", InkKind::TieSlur},
    {"DCctClef", InkKind::Clef},
    {"DCctKey", InkKind::KeySignature},
    {"DCctMeter", InkKind::Meter},
    {"DCctBarline", InkKind::BarLine},
    {"DCctFlowControl", InkKind::BarLine},   // repeat bars and their dots
    {"DCctConductorMeasure", InkKind::Number},   // the measure number
    {"DCctText", InkKind::Text},
    {"DCctLyric", InkKind::Lyric},
    {"DCctTempo", InkKind::TempoMark},
    {"DCctDynamic", InkKind::Dynamic},
    {"DCctTuplet", InkKind::Tuplet},
    {"DCctBrac", InkKind::Brace},
};

const AllowedContact kAllowed[] = {
    {InkKind::Notehead, InkKind::Stem, "a stem joins its notehead, and a chord's stem runs through its heads"},
    {InkKind::Stem, InkKind::Beam, "a stem reaches into its beam"},
    {InkKind::Stem, InkKind::Flag, "a flag hangs from its stem"},
    {InkKind::LedgerLine, InkKind::Notehead, "a notehead sits on or between its ledger lines"},
    {InkKind::TieSlur, InkKind::Notehead, "a tie or slur ends at its notehead (a curve's box spans what it arches over)"},
    {InkKind::StaffLine, InkKind::Any, "every symbol stands on the staff lines"},
    {InkKind::BarLine, InkKind::Any, "a bar line runs through the staff and what stands on it"},
    {InkKind::LedgerLine, InkKind::Accidental, "ledger lines are short staff lines: an accidental stands on them"},
    {InkKind::LedgerLine, InkKind::Dot, "ledger lines are short staff lines: a dot stands beside them"},
    {InkKind::LedgerLine, InkKind::Rest, "a rest outside the staff has its own ledger line"},
};

// The kinds that must stand clear of everything but staff and bar lines.
bool IsFree(InkKind kind) {
    switch (kind) {
    case InkKind::Accidental:
    case InkKind::Dot:
    case InkKind::Rest:
    case InkKind::Articulation:
    case InkKind::Clef:
    case InkKind::KeySignature:
    case InkKind::Meter:
    case InkKind::Text:
    case InkKind::Number:
    case InkKind::Lyric:
    case InkKind::TempoMark:
    case InkKind::Dynamic:
        return true;
    default:
        return false;
    }
}

bool IsLine(InkKind kind) { return kind == InkKind::StaffLine || kind == InkKind::BarLine; }

// The glyph names a music-face text draws (its codes' glyphs), "" for a
// filled shape; empty when the face is no symbol face.
std::vector<std::string> GlyphNames(const InkMark& mark) {
    std::vector<std::string> names;
    const CSymbolFace* face = mark.face.empty() ? nullptr : FindSymbolFace(mark.face);
    std::string codes;
    if (!face || !Utf8ToCp1252(mark.text, codes))
        return names;
    for (unsigned char code : codes)
        if (const SymbolCode* entry = face->Find(code))
            for (const SymbolGlyph& glyph : entry->glyphs)
                names.push_back(glyph.name);
    return names;
}

bool Starts(const std::string& name, std::string_view prefix) {
    return name.compare(0, prefix.size(), prefix) == 0;
}

// What a note (or grace note, or rest) draws, by the glyph.
InkKind NoteKind(const InkMark& mark, bool rest) {
    if (mark.text.empty())
        return rest ? InkKind::Rest : InkKind::Stem;   // a note's only shape outside a glyph is its stem
    const std::vector<std::string> names = GlyphNames(mark);
    if (names.empty())
        return InkKind::Other;
    // A composed symbol is known by its first glyph; a shape only: a ledger line.
    const auto named = std::find_if(names.begin(), names.end(), [](const std::string& n) { return !n.empty(); });
    if (named == names.end())
        return InkKind::LedgerLine;
    if (Starts(*named, "flags."))
        return InkKind::Flag;
    if (Starts(*named, "noteheads."))
        return rest ? InkKind::Rest : InkKind::Notehead;
    if (Starts(*named, "rests."))
        return InkKind::Rest;
    return InkKind::Other;
}

// What a mirror (the clef, key and meter repeated where a system starts)
// draws, by the glyph.
InkKind SignKind(const InkMark& mark) {
    for (const std::string& name : GlyphNames(mark)) {
        if (Starts(name, "clefs."))
            return InkKind::Clef;
        if (Starts(name, "accidentals."))
            return InkKind::KeySignature;
        if (Starts(name, "timesig.") || name == "zero" || name == "one" || name == "two" || name == "three" ||
            name == "four" || name == "five" || name == "six" || name == "seven" || name == "eight" ||
            name == "nine")
            return InkKind::Meter;
    }
    return InkKind::Other;
}

bool IsDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string ClassName(const CObject* element) {
    return element ? element->GetRuntimeClass()->m_lpszClassName : "";
}

// How far two boxes overlap across and up (negative: apart).
QSizeF Overlap(const QRectF& a, const QRectF& b) {
    return QSizeF(std::min(a.right(), b.right()) - std::max(a.left(), b.left()),
                  std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()));
}

// A staff space on the page: the recorder's printer draws the layout's
// notehead (120 twips, a twelfth of an inch) at its resolution.
constexpr double kStaffSpace = kDotsPerInch / 12.0;

// Where a note is written: its measure and its tick in it (the plain
// division); no measure outside the walk or for what is not a note.
struct Written {
    ECBase* measure = nullptr;
    int tick = 0;
    bool operator==(const Written& other) const { return measure == other.measure && tick == other.tick; }
};
Written WrittenAt(const InkMark& mark) {
    auto* notate = const_cast<DCctNotate*>(dynamic_cast<const DCctNotate*>(mark.element));
    ECBase* owner = notate ? notate->GetOwner() : nullptr;
    if (!owner)
        return {};
    constexpr int kPlainDivision = 0;
    return {owner->GetAncestor(ET_MEASURE, -1), notate->GetTickStart(kPlainDivision)};
}

bool IsFlagOnHead(InkKind a, InkKind b) {
    return (a == InkKind::Flag && b == InkKind::Notehead) || (a == InkKind::Notehead && b == InkKind::Flag);
}

// How a pair is checked: not at all, by the ink of the two marks, or by
// their boxes (a reader sees two heads written one after the other as
// crowded once they share any room, whatever their outlines).
enum class Check { None, Ink, Boxes };

// How the rules check this pair, whose boxes overlap by `overlap`.
Check Checked(const Ink& a, const Ink& b, QSizeF overlap) {
    // One text run is one symbol (a composition's glyphs and shapes).
    if (a.mark.run != 0 && a.mark.run == b.mark.run)
        return Check::None;
    // A note's flag is its own symbol, but must clear its own head.
    const bool sameElement = a.mark.element && a.mark.element == b.mark.element;
    if (sameElement && !(a.kind == InkKind::TempoMark && b.kind == InkKind::TempoMark) && !IsFlagOnHead(a.kind, b.kind))
        return Check::None;
    if (IsAllowedContact(a.kind, b.kind))
        return Check::None;
    if (IsFree(a.kind) || IsFree(b.kind))
        return !IsLine(a.kind) && !IsLine(b.kind) ? Check::Ink : Check::None;
    if (IsFlagOnHead(a.kind, b.kind))
        return Check::Ink;
    if (a.kind == InkKind::Notehead && b.kind == InkKind::Notehead) {
        // Heads written one after the other stand apart; written together
        // (a chord's second, two voices' unison) they may touch side by side.
        const Written at = WrittenAt(a.mark);
        const Written other = WrittenAt(b.mark);
        if (at.measure && other.measure && !(at == other))
            return Check::Boxes;
        return overlap.width() > kStaffSpace / 10 && overlap.height() > kStaffSpace / 10 ? Check::Ink : Check::None;
    }
    const auto beamOn = [](InkKind beam, InkKind other) {
        return beam == InkKind::Beam && (other == InkKind::Notehead || other == InkKind::Rest);
    };
    return beamOn(a.kind, b.kind) || beamOn(b.kind, a.kind) ? Check::Ink : Check::None;
}

// Whether the ink of two marks whose boxes overlap meets: outlines where
// kept (a mark without one is its box, a little shrunk, so that boxes
// that only touch do not count).
bool InkMeets(const InkMark& a, const InkMark& b) {
    if (a.outline.isEmpty() && b.outline.isEmpty())
        return true;
    const auto inner = [](const InkMark& mark) {
        if (!mark.outline.isEmpty())
            return mark.outline;
        QPainterPath box;
        box.addRect(mark.box.adjusted(kTouch, kTouch, -kTouch, -kTouch));
        return box;
    };
    return inner(a).intersects(inner(b));
}

bool Collide(const Ink& a, const Ink& b) {
    const QSizeF overlap = Overlap(a.mark.box, b.mark.box);
    if (overlap.width() <= kTouch || overlap.height() <= kTouch)
        return false;
    switch (Checked(a, b, overlap)) {
    case Check::None: return false;
    case Check::Boxes: return true;
    case Check::Ink: break;
    }
    return InkMeets(a.mark, b.mark);
}

void DescribeInk(std::ostream& out, const Ink& ink) {
    out << KindName(ink.kind) << " (" << (ink.element.empty() ? "no element" : ink.element);
    if (!ink.mark.text.empty() && ink.kind != InkKind::Notehead)
        out << " \"" << ink.mark.text << "\"";
    const QRectF& box = ink.mark.box;
    out << " [" << int(box.left()) << "," << int(box.top()) << " " << int(box.right()) << "," << int(box.bottom())
        << "])";
}

// The staff (track) an element belongs to: the first staff among its
// ancestors; null for the conductor's elements (barlines, tempo marks,
// measure numbers) and marks outside the walk.
class StaffFinder {
public:
    const ECBase* StaffOf(const CObject* element) {
        const auto known = m_staves.find(element);
        if (known != m_staves.end())
            return known->second;
        const auto* display = dynamic_cast<const DCctBase*>(element);
        const ECBase* staff = display ? Climb(display->GetOwner()) : nullptr;
        m_staves.emplace(element, staff);
        return staff;
    }

private:
    // Nearest ancestors first; the conductor's levels hold every staff.
    static const ECBase* Climb(ECBase* event) {
        std::vector<ECBase*> open{event};
        std::set<ECBase*> seen;
        for (size_t next = 0; next < open.size(); ++next) {
            ECBase* at = open[next];
            if (!at || !seen.insert(at).second)
                continue;
            const int type = at->GetClassType();
            if (type == ET_STAFF)
                return at;
            if (type == ET_CONDUCTORSTAFF || type == ET_CONDUCTORMEASURE || type == ET_CONDUCTOR ||
                type == ET_PERFORMANCE)
                continue;
            if (MCEventList* parents = at->GetParents())
                for (POSITION pos = parents->GetHeadPosition(); pos;)
                    open.push_back(parents->GetNext(pos));
        }
        return nullptr;
    }

    std::unordered_map<const CObject*, const ECBase*> m_staves;
};

// One staff in one system of a page: its lines' box, and the band of its
// ink (the lines' width, from its highest mark to its lowest).
struct StaffRoom {
    int page = 0;
    const ECBase* staff = nullptr;
    QRectF lines;
    double top = 0;
    double bottom = 0;
    const Ink* highest = nullptr;
    const Ink* lowest = nullptr;
    const Ink* line = nullptr;   // a mark of its lines, to name the room by
};

// The rooms of every staff on every page, each mark of a staff's elements
// taken into the room of its staff nearest to it.
std::vector<StaffRoom> StaffRooms(const std::vector<Ink>& inks, StaffFinder& finder) {
    // Each staff measure's lines, then the measures of one staff in one
    // system (their lines level with each other) taken together.
    std::vector<StaffRoom> measures;
    std::map<std::pair<int, const CObject*>, size_t> measureOf;
    for (const Ink& ink : inks) {
        const ECBase* staff = finder.StaffOf(ink.mark.element);
        if (ink.kind != InkKind::StaffLine || !staff)
            continue;
        const auto [at, added] = measureOf.emplace(std::make_pair(ink.mark.page, ink.mark.element), measures.size());
        if (added)
            measures.push_back({ink.mark.page, staff, ink.mark.box, 0, 0, &ink, &ink, &ink});
        else
            measures[at->second].lines = measures[at->second].lines.united(ink.mark.box);
    }
    std::vector<StaffRoom> rooms;
    for (const StaffRoom& measure : measures) {
        const auto same = std::find_if(rooms.begin(), rooms.end(), [&](const StaffRoom& room) {
            return room.page == measure.page && room.staff == measure.staff &&
                   measure.lines.top() < room.lines.bottom() && measure.lines.bottom() > room.lines.top();
        });
        if (same == rooms.end())
            rooms.push_back(measure);
        else
            same->lines = same->lines.united(measure.lines);
    }
    std::map<std::pair<int, const ECBase*>, std::vector<size_t>> byStaff;
    for (size_t i = 0; i < rooms.size(); ++i) {
        rooms[i].top = rooms[i].lines.top();
        rooms[i].bottom = rooms[i].lines.bottom();
        byStaff[{rooms[i].page, rooms[i].staff}].push_back(i);
    }
    for (const Ink& ink : inks) {
        // A barline runs through the staves of its group: it is no staff's.
        const ECBase* staff = ink.kind == InkKind::BarLine ? nullptr : finder.StaffOf(ink.mark.element);
        const auto candidates = staff ? byStaff.find({ink.mark.page, staff}) : byStaff.end();
        if (candidates == byStaff.end())
            continue;
        StaffRoom* nearest = nullptr;
        double distance = 0;
        for (size_t index : candidates->second) {
            // The staff's systems lie one above another: a mark belongs to the
            // nearest (a name stands left of the lines, a tie's end past them).
            StaffRoom& room = rooms[index];
            const double d = std::abs(room.lines.center().y() - ink.mark.box.center().y());
            if (!nearest || d < distance) {
                nearest = &room;
                distance = d;
            }
        }
        if (!nearest)
            continue;
        if (ink.mark.box.top() < nearest->top) {
            nearest->top = ink.mark.box.top();
            nearest->highest = &ink;
        }
        if (ink.mark.box.bottom() > nearest->bottom) {
            nearest->bottom = ink.mark.box.bottom();
            nearest->lowest = &ink;
        }
    }
    return rooms;
}

// A Room as the collision names it: its band, by a mark of its lines.
Ink RoomInk(const StaffRoom& room) {
    Ink ink = *room.line;
    ink.kind = InkKind::Room;
    ink.mark.box = QRectF(QPointF(room.lines.left(), room.top), QPointF(room.lines.right(), room.bottom));
    ink.mark.outline = QPainterPath();
    return ink;
}

// The ink of one staff inside the room of another: for each pair of rooms
// of one page that overlap, the mark of one that reaches furthest into the
// other's.
void FindRoomIntrusions(const std::vector<Ink>& inks, std::vector<Collision>& found) {
    StaffFinder finder;
    const std::vector<StaffRoom> rooms = StaffRooms(inks, finder);
    for (size_t i = 0; i < rooms.size(); ++i) {
        for (size_t j = i + 1; j < rooms.size(); ++j) {
            const StaffRoom& a = rooms[i];
            const StaffRoom& b = rooms[j];
            if (a.page != b.page || a.staff == b.staff)
                continue;
            const double across = std::min(a.lines.right(), b.lines.right()) - std::max(a.lines.left(), b.lines.left());
            const double up = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
            if (across <= kTouch || up <= kTouch)
                continue;
            // The upper room's lowest mark entered the lower, or the lower's
            // highest the upper.
            const bool aAbove = a.lines.center().y() < b.lines.center().y();
            const StaffRoom& upper = aAbove ? a : b;
            const StaffRoom& lower = aAbove ? b : a;
            if (upper.lowest->mark.box.bottom() > lower.top + kTouch)
                found.push_back({a.page, *upper.lowest, RoomInk(lower)});
            else
                found.push_back({a.page, *lower.highest, RoomInk(upper)});
        }
    }
}

}  // namespace

const char* KindName(InkKind kind) {
    switch (kind) {
    case InkKind::Notehead: return "Notehead";
    case InkKind::Stem: return "Stem";
    case InkKind::Flag: return "Flag";
    case InkKind::LedgerLine: return "LedgerLine";
    case InkKind::Beam: return "Beam";
    case InkKind::Accidental: return "Accidental";
    case InkKind::Dot: return "Dot";
    case InkKind::Rest: return "Rest";
    case InkKind::Articulation: return "Articulation";
    case InkKind::StaffLine: return "StaffLine";
    case InkKind::BarLine: return "BarLine";
    case InkKind::Clef: return "Clef";
    case InkKind::KeySignature: return "KeySignature";
    case InkKind::Meter: return "Meter";
    case InkKind::TieSlur: return "TieSlur";
    case InkKind::Tuplet: return "Tuplet";
    case InkKind::Text: return "Text";
    case InkKind::Number: return "Number";
    case InkKind::Lyric: return "Lyric";
    case InkKind::TempoMark: return "TempoMark";
    case InkKind::Dynamic: return "Dynamic";
    case InkKind::Brace: return "Brace";
    case InkKind::Other: return "Other";
    case InkKind::Room: return "Room";
    case InkKind::Any: return "Any";
    }
    return "Other";
}

const std::vector<AllowedContact>& AllowedContacts() {
    static const std::vector<AllowedContact> table(std::begin(kAllowed), std::end(kAllowed));
    return table;
}

bool IsAllowedContact(InkKind a, InkKind b) {
    const auto matches = [](InkKind entry, InkKind kind) { return entry == kind || entry == InkKind::Any; };
    for (const AllowedContact& contact : kAllowed)
        if ((contact.a == a && matches(contact.b, b)) || (contact.a == b && matches(contact.b, a)))
            return true;
    return false;
}

InkKind Classify(const InkMark& mark) {
    const std::string element = ClassName(mark.element);
    if (element.empty())
        return IsDigits(mark.text) ? InkKind::Number : mark.text.empty() ? InkKind::Other : InkKind::Text;
    if (element == "DCctNote" || element == "DCctGraceNote")
        return NoteKind(mark, false);
    if (element == "DCctRest")
        return NoteKind(mark, true);
    if (element == "DCctMirror")
        return SignKind(mark);
    if (element == "DCctMeasure") {
        // Its lines are the staff, an upright line a barline it draws itself;
        // a text is a multi-measure rest's count.
        if (!mark.text.empty())
            return InkKind::Number;
        return mark.box.height() > mark.box.width() ? InkKind::BarLine : InkKind::StaffLine;
    }
    for (const ElementKind& entry : kElementKinds)
        if (element == entry.element)
            return entry.kind;
    return InkKind::Other;
}

std::vector<Ink> ClassifyAll(const std::vector<InkMark>& marks) {
    std::vector<Ink> out;
    out.reserve(marks.size());
    for (const InkMark& mark : marks)
        out.push_back({mark, Classify(mark), ClassName(mark.element)});
    return out;
}

std::string Collision::Pair() const {
    std::string a = KindName(first.kind);
    std::string b = KindName(second.kind);
    if (b < a)
        std::swap(a, b);
    return a + " / " + b;
}

std::string Collision::Describe() const {
    std::ostringstream out;
    out << "page " << page << ": ";
    DescribeInk(out, first);
    out << " on ";
    DescribeInk(out, second);
    return out.str();
}

std::vector<Collision> FindCollisions(const std::vector<InkMark>& marks) {
    std::vector<Ink> inks = ClassifyAll(marks);
    // Page, then left edge: a sweep across each page meets only the marks
    // that can overlap in x.
    std::sort(inks.begin(), inks.end(), [](const Ink& a, const Ink& b) {
        return a.mark.page != b.mark.page ? a.mark.page < b.mark.page : a.mark.box.left() < b.mark.box.left();
    });
    std::vector<Collision> found;
    // One collision a pair of elements and kinds: a figure drawn as fill
    // and outline, or a note's several ledger lines, are one to the reader.
    std::set<std::tuple<int, const CObject*, InkKind, const CObject*, InkKind>> seen;
    for (size_t i = 0; i < inks.size(); ++i) {
        for (size_t j = i + 1; j < inks.size(); ++j) {
            if (inks[j].mark.page != inks[i].mark.page || inks[j].mark.box.left() >= inks[i].mark.box.right())
                break;
            if (!Collide(inks[i], inks[j]))
                continue;
            const Ink* a = &inks[i];
            const Ink* b = &inks[j];
            if (std::tie(b->mark.element, b->kind) < std::tie(a->mark.element, a->kind))
                std::swap(a, b);
            const bool named = a->mark.element && b->mark.element;
            if (named && !seen.insert({a->mark.page, a->mark.element, a->kind, b->mark.element, b->kind}).second)
                continue;
            found.push_back({inks[i].mark.page, inks[i], inks[j]});
        }
    }
    FindRoomIntrusions(inks, found);
    return found;
}

std::vector<Collision> MarksOverInk(const std::vector<InkMark>& marks, const std::vector<ClearOf>& rules) {
    const std::vector<Ink> inks = ClassifyAll(marks);
    StaffFinder finder;
    std::vector<Collision> found;
    std::set<std::tuple<const CObject*, const CObject*, InkKind>> seen;
    for (const Ink& mark : inks) {
        const auto* display = dynamic_cast<const DCctBase*>(mark.mark.element);
        ECBase* owner = display ? display->GetOwner() : nullptr;
        if (!owner)
            continue;
        const auto rule = std::find_if(rules.begin(), rules.end(),
                                       [&](const ClearOf& r) { return r.type == owner->GetClassType(); });
        if (rule == rules.end())
            continue;
        const ECBase* staff = finder.StaffOf(mark.mark.element);
        for (const Ink& other : inks) {
            if (other.mark.page != mark.mark.page || other.mark.element == mark.mark.element ||
                std::find(rule->kinds.begin(), rule->kinds.end(), other.kind) == rule->kinds.end())
                continue;
            const QSizeF overlap = Overlap(mark.mark.box, other.mark.box);
            if (overlap.width() <= kTouch || overlap.height() <= kTouch)
                continue;
            if (staff && finder.StaffOf(other.mark.element) != staff)
                continue;
            if (!InkMeets(mark.mark, other.mark) ||
                !seen.insert({mark.mark.element, other.mark.element, other.kind}).second)
                continue;
            found.push_back({mark.mark.page, mark, other});
        }
    }
    return found;
}

std::map<std::string, int> CountByPair(const std::vector<Collision>& collisions) {
    std::map<std::string, int> counts;
    for (const Collision& collision : collisions)
        ++counts[collision.Pair()];
    return counts;
}

}  // namespace page_check
