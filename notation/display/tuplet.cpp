// DCctTuplet: construction, archive, ratio and ticks, the conversions, and
// the layout of the bracket from the notes of the group.
#include "notation/display/tuplet.h"

#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/groupmarks.h"
#include "model/lists.h"
#include "model/markings.h"
#include "model/measure.h"
#include "model/meter.h"
#include "model/performance.h"
#include "model/staff.h"
#include "notation/display/chord.h"
#include "notation/display/measure.h"
#include "notation/display/notate.h"
#include "notation/display/note.h"
#include "notation/display/noteorder.h"
#include "notation/display/staff.h"
#include "notation/layout/borrowedmeter.h"
#include "notation/layout/curves.h"
#include "notation/layout/digits.h"
#include "platform/core/archive.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// Registers DCctTuplet with the archive's dynamic creation as a kind of DCctBase, under a
// versionable schema numbered 2.
IMPLEMENT_SERIAL(DCctTuplet, DCctBase, VERSIONABLE_SCHEMA | 2)

namespace {

// The music font's ratio sign between n and d.
constexpr char kRatioSign = static_cast<char>(171);

// The bracket lies this many staff spaces beyond the notes (or the staff).
constexpr int kClearanceSpaces = 2;

// Null when the event has no notation display or its display is not a DCctNotate; Layout and
// NumberX skip group elements by that null.
DCctNotate* NotateOf(ECBase* event) {
    return dynamic_cast<DCctNotate*>(NotationDisplayOf(event));
}

// A null event reads as type -1, so it is neither.
bool IsNoteOrChord(ECBase* event) {
    const int type = event ? event->GetClassType() : -1;
    return type == ET_NOTE || type == ET_CHORD;
}

// The x an element of the group stands at: a chord's note column, a note's
// (or any element's) own x.
int ColumnX(ECBase* event) {
    // Zero when the event has no notation display at all.
    DCctBase* display = NotationDisplayOf(event);
    if (auto* chord = dynamic_cast<DCctChord*>(display))
        return chord->GetNoteX();
    return display ? display->GetX() : 0;
}

// The head the bracket keeps clear of: a note's own, or a chord's note
// nearest the bracket (its bottom note below, its top note above).
DCctBase* HeadOf(ECBase* event, bool below) {
    // Null when the event has no display; a non-chord display is returned as it is, whatever its
    // kind.
    DCctBase* display = NotationDisplayOf(event);
    if (auto* chord = dynamic_cast<DCctChord*>(display))
        return below ? static_cast<DCctBase*>(chord->GetBottomNote()) : chord->GetTopNote();
    return display;
}

// Voice 0 for a null event or one without a voice track.
int VoiceOf(ECBase* event) {
    MCVoiceTrack* word = event ? event->GetVoiceTrack() : nullptr;
    return word ? word->GetVoice() : 0;
}

}  // namespace

// A new bracket stands above, with its number in a gap, drawn as a bracket, without the ratio
// figure, and placed automatically, so Layout may pick its side.
DCctTuplet::DCctTuplet() {
    SetBit(BIT_BELOW, 0);
    SetBit(BIT_NUMBER_IN_GAP, 1);
    SetBit(BIT_NUMBER_ONLY, 0);
    SetBit(BIT_FIGURE, 0);
    SetBit(BIT_USER_LOCATION, 0);
}

// The state word carries the layout bits, so a copy keeps the same side, number and bracket
// choices.
DCctTuplet::DCctTuplet(const DCctTuplet& other) : DCctBase(other) {
    SetStateWord(other.GetStateWord());
}

DCctTuplet::~DCctTuplet() = default;

// ---- archive --------------------------------------------------------------------

void DCctTuplet::Serialize(CArchive& ar) {
    // The bases and duration go out as WORDs and the ratio as BYTEs; m_nTickStart is not stored,
    // since PostSerialize works it out again from the owner's and the measure's times.
    DCctBase::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<WORD>(m_nBase) << static_cast<WORD>(m_nBorrowedBase) << static_cast<WORD>(m_nTickDuration)
           << static_cast<BYTE>(m_nRatioN) << static_cast<BYTE>(m_nRatioD);
        return;
    }
    // Read back in the same order and widths as they were written; any change to one side must be
    // matched on the other.
    ar >> m_nBase >> m_nBorrowedBase >> m_nTickDuration >> m_nRatioN >> m_nRatioD;
    ReInitMembers();
    // The first files had no automatic placement of tuplets: where the
    // bracket stands there, the user put it.
    const ECPerformance* performance = ECPerformance::GetActivePerformance();
    if (performance && performance->GetVersion() == 0)
        SetBit(BIT_USER_LOCATION, 1);
}

void DCctTuplet::PostSerialize(CArchive& ar) {
    DCctBase::PostSerialize(ar);
    ECBase* owner = GetOwner();
    MCEventList* parents = owner ? owner->GetParents() : nullptr;
    const POSITION pos = parents ? parents->FindEvent(ET_MEASURE) : nullptr;
    ECBase* measure = pos ? parents->GetAt(pos) : nullptr;
    if (!measure || !owner->GetTime() || !measure->GetTime())
        return;
    // A tuplet read from a file may stand outside its measure; the start is
    // kept within what the field holds.
    const int ticks = owner->GetTime()->GetTicks(256) - measure->GetTime()->GetTicks(256);
    // A start 40 ticks before the measure is held as 0, and one 70000 ticks after it as 0xFFFF.
    m_nTickStart = static_cast<WORD>(std::clamp(ticks, 0, 0xFFFF));
}

// ---- ratio, bases, ticks -----------------------------------------------------------

WORD DCctTuplet::GetBase(WORD which) {
    // BASE_IN_EFFECT gives the borrowed base only while IsBorrowed; any selector not named here
    // gives the plain base.
    switch (which) {
    case BASE_BORROWED:
        return m_nBorrowedBase;
    case BASE_IN_EFFECT:
        return IsBorrowed() ? m_nBorrowedBase : m_nBase;
    default:
        return m_nBase;
    }
}

WORD DCctTuplet::GetTickStart(int scale) {
    if (scale == TICKS_NORMAL)
        return m_nTickStart;
    // Scaled by borrowed over plain base in 32 bits: a start of 384 with bases 2 and 3 gives 576.
    // A zero plain base gives 0 rather than dividing.
    return m_nBase == 0 ? 0 : static_cast<WORD>(static_cast<uint32_t>(m_nTickStart) * m_nBorrowedBase / m_nBase);
}

WORD DCctTuplet::GetTickDuration(int scale) {
    if (scale == TICKS_NORMAL)
        return m_nTickDuration;
    // The same scaling as the start: a duration of 256 with bases 2 and 3 gives 384.
    return m_nBase == 0 ? 0 : static_cast<WORD>(static_cast<uint32_t>(m_nTickDuration) * m_nBorrowedBase / m_nBase);
}

// ---- layout choices -------------------------------------------------------------------

void DCctTuplet::SetClassBit(int bit, int on) {
    // Each layout setter here goes through this, so every such change flags the display dirty and
    // its frame dirty.
    SetBit(bit, on);
    SetDirty(1);
    SetFrameDirty(1);
}

void DCctTuplet::SetTupletLocation(int below, int user) {
    // The user bit is set first, so both bits change under the dirty flags SetClassBit raises;
    // with it set, Layout keeps BIT_BELOW as given.
    SetBit(BIT_USER_LOCATION, user);
    SetClassBit(BIT_BELOW, below);
}

void DCctTuplet::SetNumberLocation(int inGap) {
    SetClassBit(BIT_NUMBER_IN_GAP, inGap);
}

// The second argument has no effect here.
void DCctTuplet::SetBracket(int numberOnly, int) {
    SetClassBit(BIT_NUMBER_ONLY, numberOnly);
}

void DCctTuplet::SetFigure(int figure) {
    SetClassBit(BIT_FIGURE, figure);
}

// Layout's result: both bracket ends and the number's x, stored together and flagged dirty.
void DCctTuplet::SetBracketPoints(CPoint left, CPoint right, int numberX) {
    m_left = left;
    m_right = right;
    m_nNumberX = numberX;
    SetDirty(1);
    SetFrameDirty(1);
}

// ---- conversions ------------------------------------------------------------------------

WORD DCctTuplet::GetUnitTickDuration(ECTuplet* tuplet) {
    const int code = tuplet ? tuplet->GetUnits() : -1;
    // Codes 0 to 7 halve from 1024 (256 a quarter): code 0 gives 1024, 2 gives 256, 3 gives 128.
    // Any other code, or a null tuplet, gives 128.
    return code >= 0 && code <= 7 ? static_cast<WORD>(1024 >> code) : 128;
}

// The inverse of GetUnitTickDuration for the lengths it yields; 128 falls to the default and still
// maps to 3.
BYTE DCctTuplet::ConvertToUnit(WORD ticks) {
    switch (ticks) {
    case 1024:
        return 0;
    case 512:
        return 1;
    case 256:
        return 2;
    case 64:
        return 4;
    case 32:
        return 5;
    case 16:
        return 6;
    case 8:
        return 7;
    default:
        return 3;   // the eighth, and every length without its own code
    }
}

int DCctTuplet::GetBorrowedMeter(ECMeter* meter, ECMeter* result, int a, int b, int c, int d) {
    return MakeBorrowedMeter(meter, result, a, b, c, d);
}

int DCctTuplet::GetBorrowedMeter(ECMeter* meter, ECMeter* result) {
    auto* tuplet = dynamic_cast<ECTuplet*>(GetOwner());
    if (!tuplet || !meter || !result)
        return 0;
    const int n = tuplet->GetIrregular();
    const int m = tuplet->GetNormal();
    if (m == 0 || m_nBase == 0 || m_nTickDuration == 0)
        return 0;
    // One note of the normal count: a group lasting 256 ticks with normal count 2 has a unit of
    // 128, so the denominator below is 1024 / 128 = 8.
    const int unit = m_nTickDuration / m;   // one note of the normal count
    if (unit == 0 || n == 0)
        return 0;
    int count = 0;
    int denominator = 0;
    // Meter types 3 and 5 build the count and denominator their own way; every other type scales
    // the numerator by the group's base over its duration.
    switch (meter->GetMeterType()) {
    case 3:
        count = n * meter->GetBeatsPerMeasure();
        denominator = 1024 / unit;
        break;
    case 5:
        count = meter->GetNumerator() * n;
        denominator = (m_nTickDuration / m_nBase) * (1024 / unit);
        break;
    default:
        count = meter->GetNumerator() * n * m_nBase / m_nTickDuration;
        denominator = 1024 / unit;
        break;
    }
    // The figures go into unsigned chars, so a group count below one, an irregular count over 255
    // or a denominator outside 1 to 255 gives 0 and no meter is set.
    if (count / n == 0 || n > 255 || denominator <= 0 || denominator > 255)
        return 0;
    // count / n groups of n each: a count of 6 with n = 3 gives the numerators {3, 3}.
    const std::vector<unsigned char> numerators(count / n, static_cast<unsigned char>(n));
    const std::vector<unsigned char> denominators{static_cast<unsigned char>(denominator)};
    return result->SetMeter(numerators, denominators, 1);
}

// ---- number and stems ------------------------------------------------------------------

void DCctTuplet::ParseTupletNumber(int n, int d, std::string& text, int figure) {
    // Only when figure is 1 are the ratio sign and d appended after n; any other value leaves n
    // alone.
    NumberToMusicDigits(n, text);
    if (figure != 1)
        return;
    text += kRatioSign;
    NumberToMusicDigits(d, text);
}

BYTE DCctTuplet::GetStemDirection(MCEventList& events) {
    // Only notes and chords with a notation display vote; the first sets the direction, and the
    // first that differs makes the group mixed. With none, first stays -1 and the answer is up.
    int first = -1;
    for (POSITION pos = events.GetHeadPosition(); pos;) {
        ECBase* event = events.GetNext(pos);
        DCctNotate* notate = IsNoteOrChord(event) ? NotateOf(event) : nullptr;
        if (!notate)
            continue;
        const int direction = notate->GetStemDirection();
        if (first < 0)
            first = direction;
        else if (direction != first)
            return STEMS_MIXED;
    }
    // Any positive direction counts as down.
    return first > 0 ? STEMS_DOWN : STEMS_UP;
}

int DCctTuplet::GetLineY(CPoint left, CPoint right, int x) const {
    // The y of the straight line through left and right at x, so a head can be measured against
    // the bracket between its ends.
    return GetYOnLine(left.x, left.y, x, GetSlope(left.x, left.y, right.x, right.y));
}

bool DCctTuplet::HasGroup() {
    ECBase* owner = GetOwner();
    MCEventList* children = owner ? owner->GetChildren() : nullptr;
    // True when the owner has at least one child; Position lays out nothing otherwise.
    return children && !children->IsEmpty();
}

bool DCctTuplet::IsEmptied() {
    ECBase* owner = GetOwner();
    MCEventList* parents = owner ? owner->GetParents() : nullptr;
    // A tuplet still hung in a measure whose group is gone.
    return parents && parents->FindEvent(ET_MEASURE) && !HasGroup();
}

// ---- placing ------------------------------------------------------------------------------

int DCctTuplet::Position(ECConductor* conductor, ECStaff* staff, ECMeasure* measure, ECBase*) {
    // The position is reset first; an empty group counts as placed without a layout.
    SetPosition(0, 0);
    if (!HasGroup())
        return 1;
    ECBase* owner = GetOwner();
    // A missing or wrong-typed measure is replaced by the owner's nearest measure ancestor.
    if (!measure || measure->GetClassType() != ET_MEASURE)
        measure = static_cast<ECMeasure*>(owner->GetAncestor(ET_MEASURE, -1));
    auto* measureDisplay = measure ? dynamic_cast<DCctMeasure*>(measure->GetData(DK_NOTATION, 0)) : nullptr;
    if (!measureDisplay)
        return 0;
    if (!conductor)
        conductor = GetConductor();
    MCVoiceTrack* word = owner->GetVoiceTrack();
    // A missing staff is looked up through the conductor from the owner's voice track.
    if ((!staff || staff->GetClassType() != ET_STAFF) && conductor && word)
        staff = static_cast<ECStaff*>(conductor->GetTrack(1, word->GetTrack(), 0));
    if (!staff || staff->GetClassType() != ET_STAFF)
        return 0;
    MCTime time = owner->GetTime() ? *owner->GetTime() : *measure->GetTime();
    const int voice = word ? word->GetVoice() : 0;
    // Voices above 3 on a grand staff read the lower hand's clef; without a clef shown at the
    // owner's time, Position fails before any layout.
    const BYTE lower = staff->GetStaffType() == DCctMeasure::STAFF_GRAND && voice > 3 ? 1 : 0;
    ECClef* clef = DCctStaff::GetClefAtTime(staff, time, lower);
    if (!clef || !clef->GetData(DK_NOTATION, 0))
        return 0;
    Layout(measureDisplay);
    return 1;
}

void DCctTuplet::Layout(DCctMeasure* measureDisplay) {
    // Position has already checked HasGroup, so the owner has children here.
    MCEventList& children = *GetOwner()->GetChildren();
    ECBase* first = nullptr;
    ECBase* last = nullptr;
    // Only notes and chords with a display become first and last, but leftX and rightX come from
    // the group's own head and tail, so rests at either end still lie under the bracket.
    for (POSITION pos = children.GetHeadPosition(); pos;) {
        ECBase* child = children.GetNext(pos);
        if (!IsNoteOrChord(child) || !NotateOf(child))
            continue;
        if (!first)
            first = child;
        last = child;
    }
    DCctNotate* b = NotateOf(first);
    DCctNotate* c = NotateOf(last);

    MCMusicFont& font = MCMusicFont::GetMusicFont();
    const int h = font.GetNoteheadHeight(FONT_CURRENT);
    const int w = font.GetNoteheadWidth(FONT_CURRENT);
    const int clearance = kClearanceSpaces * h;
    const int leftX = ColumnX(children.GetHead());
    const int rightX = ColumnX(children.GetTail()) + w;

    // With other voices in the staff, odd voices keep below and even ones
    // above, unless the user placed the bracket.
    const int voice = VoiceOf(first ? first : children.GetHead());
    // With several voices, voice 1 goes below and voice 2 above; voices above 3 ask about the
    // lower hand.
    if (!measureDisplay->IsSingleVoice(voice > 3 ? 1 : 0) && !Bit(BIT_USER_LOCATION))
        SetBit(BIT_BELOW, voice % 2);
    const bool below = Bit(BIT_BELOW) != 0;

    int yL = 0;
    int yR = 0;
    // With h = 10 and the clearance 2h = 20, an upper-staff bracket below lies at -60 and one
    // above at 20.
    if (!b || !c) {
        // Rests only: the bracket keeps clear of the staff of the voice.
        const bool lowerStaff = measureDisplay->GetType() == DCctMeasure::STAFF_GRAND && voice > 3;
        const int top = lowerStaff ? measureDisplay->GetLeftHandOffset() : 0;
        yL = yR = below ? top - 4 * h - clearance : top + clearance;
    } else {
        // Stems here are read as 1 for down and 0 for up.
        const BYTE stems = GetStemDirection(children);
        const int bEnd = b->GetStemPosition().y;
        const int cEnd = c->GetStemPosition().y;
        // Where the stems point away from the bracket it follows their ends
        // (or the heads, on a mixed group); where they point toward it, it
        // runs parallel to their ends past the outermost head.
        if (below && stems == STEMS_MIXED) {
            yL = b->GetStemDirection() == 1 ? bEnd : b->GetY();
            yR = c->GetStemDirection() == 1 ? cEnd : c->GetY();
            // The end beside the lower head drops to the lower of the two, so the bracket rises
            // with the heads and clears both.
            const int lowest = std::min(yL, yR);
            if (c->GetY() >= b->GetY())
                yL = lowest;
            else
                yR = lowest;
            yL -= clearance;
            yR -= clearance;
        } else if (below && stems == STEMS_DOWN) {
            yL = bEnd - clearance;
            yR = cEnd - clearance;
        } else if (!below && stems == STEMS_MIXED) {
            yL = b->GetStemDirection() == 0 ? bEnd : b->GetY();
            yR = c->GetStemDirection() == 0 ? cEnd : c->GetY();
            // The end beside the higher head rises to the higher of the two before the clearance
            // is added.
            const int highest = std::max(yL, yR);
            if (c->GetY() >= b->GetY())
                yR = highest;
            else
                yL = highest;
            yL += clearance;
            yR += clearance;
        } else if (!below && stems == STEMS_UP) {
            yL = bEnd + clearance;
            yR = cEnd + clearance;
        } else {
            // Stems toward the bracket: past the lowest (below) or highest
            // head.
            yL = bEnd;
            yR = cEnd;
            // The group's lowest (below) or highest element, as MCNoteOrder picks it, is the one
            // the line must clear.
            ECBase* extreme = MCNoteOrder().GetExtreme(children, 1, below ? 1 : 0);
            DCctBase* head = HeadOf(extreme, below);
            if (head) {
                const int lineY = GetLineY(CPoint(leftX, yL), CPoint(rightX, yR), head->GetX());
                const int v = below ? lineY - head->GetY() : head->GetY() - lineY;
                // With h = 10 and below: a line at -5 over a head at -20 gives v = 15 and a shift
                // of -35, so the line runs at -40 there, 20 below that head.
                const int shift = below ? -(v + clearance) : v + clearance;
                yL += shift;
                yR += shift;
            }
        }
    }

    // The number's x comes from the group's note starts, not only from the bracket's ends.
    SetBracketPoints(CPoint(leftX, yL), CPoint(rightX, yR), NumberX(leftX, rightX));
}

int DCctTuplet::NumberX(int leftX, int rightX) {
    MCEventList& children = *GetOwner()->GetChildren();
    // Two elements or fewer: the number stands midway between the bracket's ends.
    if (children.GetCount() <= 2)
        return leftX + (rightX - leftX) / 2;
    // Over the middle of the group: the middle note of an odd count, between
    // the two middle ones of an even count.
    auto* tuplet = dynamic_cast<ECTuplet*>(GetOwner());
    const int n = tuplet ? tuplet->GetIrregular() : m_nRatioN;
    const int unit = GetUnitTickDuration(tuplet);
    // Three notes of 128 put the target at the second note's start (128); four of 128 put it at
    // 192, between the second and the third.
    const int target = GetTickStart(TICKS_OWN) + (n % 2 == 0 ? (n - 1) * unit / 2 : (n / 2) * unit);
    const int halfHead = MCMusicFont::GetMusicFont().GetNoteheadWidth(FONT_CURRENT) / 2;
    ECBase* previous = nullptr;
    for (POSITION pos = children.GetHeadPosition(); pos;) {
        ECBase* child = children.GetNext(pos);
        DCctNotate* notate = NotateOf(child);
        if (!notate)
            continue;
        const int start = notate->GetTickStart(TICKS_OWN);
        // The first element at or past the target: on it exactly, the number stands over it; past
        // it, midway between it and the element before.
        if (start >= target) {
            if (start == target || !previous)
                return ColumnX(child) + halfHead;
            return (ColumnX(child) + ColumnX(previous)) / 2 + halfHead;
        }
        previous = child;
    }
    // No element reached the target: midway between the last two elements.
    POSITION pos = children.GetTailPosition();
    ECBase* lastChild = children.GetPrev(pos);
    ECBase* beforeLast = pos ? children.GetAt(pos) : lastChild;
    return (ColumnX(lastChild) + ColumnX(beforeLast)) / 2 + halfHead;
}
