// Trills: the sign over the note or chord, its accidental, and the wavy line
// along a tied note's chain, one piece per system.
#include "notation/display/ornament.h"

#include "model/conductor.h"
#include "model/event.h"
#include "model/groupmarks.h"
#include "model/eventtypes.h"
#include "model/lists.h"
#include "model/measure.h"
#include "model/modifiers.h"
#include "model/notes.h"
#include "model/staff.h"
#include "model/time.h"
#include "notation/display/chord.h"
#include "notation/display/drawsteps.h"
#include "notation/display/inkreach.h"
#include "notation/display/measure.h"
#include "notation/display/note.h"
#include "notation/display/shownplace.h"
#include "notation/display/tiechains.h"
#include "platform/core/archive.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

IMPLEMENT_SERIAL(DCctTrill, DCctSplit, VERSIONABLE_SCHEMA | 2)

namespace {

constexpr int STEM_UP = 0;
constexpr int GRAND_STAFF = 1;
constexpr int FIRST_LOWER_VOICE = DCctMeasure::LOWER_HAND_FIRST_VOICE;
// The accidentals' small forms.
constexpr UINT SMALL_SHARP = 73;
constexpr UINT SMALL_NATURAL = 233;
constexpr UINT SMALL_FLAT = 105;

int NoteheadHeight() {
    return MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT);
}

// The note a trill's parent stands for: itself, or a chord's first note.
ECNote* NoteOf(ECBase* parent) {
    if (!parent)
        return nullptr;
    if (parent->GetClassType() == ET_NOTE)
        return static_cast<ECNote*>(parent);
    MCEventList* children = parent->GetChildren();
    const POSITION pos = children ? children->FindEvent(ET_NOTE) : nullptr;
    return pos ? static_cast<ECNote*>(children->GetAt(pos)) : nullptr;
}

}  // namespace

DCctTrill::DCctTrill() {
    SetSplit(1);
    SetBit(ACCIDENTAL_BESIDE_BIT, 0);
    SetBit(WAVE_BIT, 0);
}

DCctTrill::DCctTrill(const DCctTrill& other) : DCctSplit(other) {
    SetStateWord(other.GetStateWord());
}

DCctTrill::~DCctTrill() = default;

BYTE DCctTrill::GetType() {
    auto* trill = dynamic_cast<ECTrill*>(GetOwner());
    return trill ? trill->GetTrillType() : 0;
}

UINT DCctTrill::GetAccidentalFromType() {
    switch (GetType()) {
    case 1:
        return SMALL_SHARP;
    case 2:
        return SMALL_NATURAL;
    case 3:
        return SMALL_FLAT;
    default:
        return 0;
    }
}

ECBase* DCctTrill::FindTrillParent() {
    ECBase* owner = GetOwner();
    MCEventList* parents = owner ? owner->GetParents() : nullptr;
    if (!parents)
        return nullptr;
    if (const POSITION pos = parents->FindEvent(ET_NOTE))
        return parents->GetAt(pos);
    if (const POSITION pos = parents->FindEvent(ET_CHORD))
        return parents->GetAt(pos);
    return nullptr;
}

int DCctTrill::IsWave(ECBase* parent) {
    ECNote* note = NoteOf(parent);
    CTie tie;
    return note && tie.FindTieParent(note, TIE_FORWARD) ? 1 : 0;
}

CPoint DCctTrill::GetTrillPosition(ECConductor* conductor, ECStaff* staff, int track, const MCTime& time) {
    DCctMeasure* measure = nullptr;
    CPoint point = GetStaffPointAtTime(conductor, track, time, &measure);
    ECBase* owner = GetOwner();
    MCVoiceTrack* word = owner ? owner->GetVoiceTrack() : nullptr;
    // A lower voice's trill belongs to a grand staff's left-hand staff.
    if (measure && staff && staff->GetStaffType() == GRAND_STAFF && word && word->GetVoice() >= FIRST_LOWER_VOICE)
        point.y += measure->GetLeftHandOffset();
    return point;
}

// ---- positioning ----------------------------------------------------------------------

int DCctTrill::Position(ECConductor* conductor, ECStaff* staff, ECMeasure* measure, ECBase*) {
    ECBase* owner = GetOwner();
    if (!owner)
        return 0;
    if (!staff)
        staff = FindStaffParent();
    if (!conductor)
        conductor = GetConductor();
    if (!measure)
        measure = static_cast<ECMeasure*>(owner->GetAncestor(ET_MEASURE, -1));
    ECBase* parent = FindTrillParent();
    if (!parent)
        return 0;
    auto* parentDisplay = dynamic_cast<DCctNotate*>(NotationDisplayOf(parent));
    DCctBase* measureDisplay = NotationDisplayOf(measure);
    if (!staff || !conductor || !measureDisplay || !parentDisplay || !owner->GetTime() || !measure->GetTime())
        return 0;
    const int track = conductor->GetTrackNumber(TRACK_STAFF, staff);
    const bool onNote = parent->GetClassType() == ET_NOTE;
    DCctNote* note = onNote ? dynamic_cast<DCctNote*>(parentDisplay)
                            : static_cast<DCctChord*>(parentDisplay)->GetTopNote();
    if (!note)
        return 0;
    PlacedFirst(note->GetOwner(), conductor, staff, measure);
    ResetSplitOffset();

    const int h = NoteheadHeight();
    // Over the stem's end when it points up: a chord's stem is its anchor
    // note's, which the top note's own stem (never drawn) does not follow.
    const int above =
        (parentDisplay->GetStemDirection() == STEM_UP ? parentDisplay->GetStemPosition().y : note->GetY()) + 3 * h / 2;
    const int lift = std::max(above, 2 * h);
    SetPosition(onNote ? note->GetVirtualPosition() : measureDisplay->GetPosition());

    // The sign stands over its note or chord where the page shows it (one
    // struck a little before its bar line stands in the bar after), read
    // where the chord's measure, and the measure its time is read from,
    // stand now: an edit that moved them (measures removed before them)
    // leaves them to be placed again, maybe after this mark, which would
    // stay where they stood.
    const MCTime shown = ShownTime(parent);
    MCEventList read;
    read.AddEvent(measure, UNSORTED);
    ECMeasure* atTime = conductor->GetMeasure(track, shown, 0, 1);
    if (atTime && atTime != measure)
        read.AddEvent(atTime, UNSORTED);
    if (!PlaceMeasures(read, conductor, staff))
        return 0;
    // Across, over the head itself: a chord struck off its beat, or one
    // whose column accidentals, seconds or another voice widened, stands
    // elsewhere than the ruler's point for its time.
    const int headX = note->GetVirtualPosition().x;
    if (!IsWave(parent)) {
        SetBit(WAVE_BIT, 0);
        CPoint at = GetTrillPosition(conductor, staff, track, shown) + CSize(0, lift);
        at.x = headX;
        AddSplitOffset(at, at);
        ClearTheNotes(read, staff);
    } else {
        SetBit(WAVE_BIT, 1);
        if (!PositionWave(conductor, staff, track, NoteOf(parent), *measure->GetTime(), lift, headX))
            return 0;
    }
    SetFrameDirty(1);
    SetSize(nullptr);
    return 1;
}

int DCctTrill::PositionWave(ECConductor* conductor, ECStaff* staff, int track, ECNote* note,
                            const MCTime& measureTime, int lift, int headX) {
    CTie tie;
    // The line runs from the trill's own note, a chain's head or a part
    // tied on from it, to the chain's last note.
    const MCTime own = *note->GetTime();
    MCTime chainStart = own;
    MCTime chainEnd = own;
    tie.GetTieRange(note, chainStart, chainEnd);
    ECNote* tail = tie.GetTailOfTie(note);
    if (!tail || !tail->GetTime())
        return 0;
    const MCTime end = *tail->GetTime();
    // A note carried in from the measure before starts it at this measure.
    MCTime start = own < measureTime ? measureTime : own;
    MCEventList measures;
    conductor->GetMeasures(track, start, chainEnd, measures);
    if (measures.IsEmpty() || !PlaceMeasures(measures, conductor, staff))
        return 0;
    const CSize up(0, lift);
    CPoint first = GetTrillPosition(conductor, staff, track, start) + up;
    // Over the note's own head, where it stands in this measure.
    if (!(own < measureTime))
        first.x = headX;
    const CPoint last = GetTrillPosition(conductor, staff, track, end) + up;
    if (!IsSplit(measures)) {
        AddSplitOffset(first, last);
    } else {
        // The split bit stays as constructed: the trill draws by its pieces.
        AddPiecesAcross(GetSystemEdges(measures), first, last, up);
    }
    ClearTheNotes(measures, staff);
    return 1;
}

void DCctTrill::ClearTheNotes(MCEventList& measures, ECStaff* staff) {
    ECBase* owner = GetOwner();
    MCVoiceTrack* word = owner ? owner->GetVoiceTrack() : nullptr;
    std::vector<SplitOffset>& pieces = Splits();
    if (pieces.empty())
        return;
    // A grand staff's lower-hand trill stands between the staves: over the
    // notes of its own hand, and under those of the upper hand.
    const bool lowerHand =
        staff && staff->GetStaffType() == GRAND_STAFF && word && word->GetVoice() >= FIRST_LOWER_VOICE;
    SetFrameDirty(1);
    SetSize(nullptr);   // the pieces' widths
    const int clearance = NoteheadHeight() / 4;
    // The wavy line's last glyph starts before a piece's right end and is
    // drawn whole: its ink reaches up to a glyph further right.
    const int overhang =
        HasWave() ? static_cast<int>(MCMusicFont::GetMusicFont().GetMusicMetrics(TRILL_WAVE, FONT_CURRENT).GetWidth())
                  : 0;
    // For each piece, in its own system: how high its own notes reach,
    // how low they and the staff's bottom line reach, and how low the
    // upper hand's notes come.
    struct Room {
        int ownTop = INT_MIN;
        int ownFoot = INT_MAX;
        int upperFoot = INT_MAX;
    };
    std::vector<Room> rooms(pieces.size());
    for (POSITION pos = measures.GetHeadPosition(); pos;) {
        auto* measure = static_cast<ECMeasure*>(measures.GetNext(pos));
        auto* display = dynamic_cast<DCctMeasure*>(NotationDisplayOf(measure));
        if (!display)
            continue;
        // The piece in this measure's system: the one nearest its staff.
        const int y = display->GetVirtualPosition().y;
        size_t nearest = 0;
        for (size_t i = 1; i < pieces.size(); ++i)
            if (std::abs(pieces[i].left.y - y) < std::abs(pieces[nearest].left.y - y))
                nearest = i;
        Room& room = rooms[nearest];
        CRect frame = GetPieceFrame(static_cast<int>(nearest));
        frame.NormalizeRect();   // y grows upwards: top is the foot of its ink
        frame.right += overhang;
        CInkReach own(frame.left, frame.right, CSize(0, 0));
        own.KeepToNotes(lowerHand ? FIRST_LOWER_VOICE : 0);
        if (own.Walk(measure, 0) && own.GetTop() != INT_MIN) {
            room.ownTop = std::max(room.ownTop, own.GetTop());
            room.ownFoot = std::min(room.ownFoot, own.GetBottom());
        }
        if (!lowerHand) {
            // An ornament stands outside a slur (or tie) arching over its
            // note: over the arc as drawn, not on it. The arc is placed from
            // the notes alone, so it is taken where it stands now.
            CInkReach spans(frame.left, frame.right, CSize(0, 0));
            if (spans.WalkSpans(measure, CInkReach::DRAWN_ARCS) && spans.GetTop() != INT_MIN)
                room.ownTop = std::max(room.ownTop, spans.GetTop());
            continue;
        }
        room.ownFoot = std::min(room.ownFoot, y - display->GetHeight());
        CInkReach upper(frame.left, frame.right, CSize(0, 0));
        upper.KeepToNotes(0, FIRST_LOWER_VOICE);
        if (upper.Walk(measure, 0) && upper.GetBottom() != INT_MAX)
            room.upperFoot = std::min(room.upperFoot, upper.GetBottom());
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        CRect frame = GetPieceFrame(static_cast<int>(i));
        frame.NormalizeRect();
        const Room& room = rooms[i];
        int move = room.ownTop == INT_MIN ? 0 : std::max(0, room.ownTop + clearance - frame.top);
        // Where the upper hand's notes leave no room over its own, a lower-
        // hand trill stands under its notes and the lower staff.
        if (lowerHand && frame.bottom + move + clearance > room.upperFoot)
            move = std::min(0, room.ownFoot - clearance - frame.bottom);
        pieces[i].left.y += move;
        pieces[i].right.y += move;
    }
}

// ---- size, frame, hit test ------------------------------------------------------------------

void DCctTrill::SetSize(CDC*) {
    if (!FrameDirty())
        return;
    m_metrics = MCMusicFont::GetMusicFont().GetMusicMetrics(TRILL_SIGN, FONT_CURRENT);
    // A trill without its line is the sign alone. The right end is set, not
    // moved: a second sizing of the same pieces must not widen it again.
    std::vector<SplitOffset>& pieces = Splits();
    if (!pieces.empty() && !HasWave())
        pieces.front().right.x = pieces.front().left.x + static_cast<int>(m_metrics.GetWidth());
    SetFrameDirty(0);
}

void DCctTrill::GetFrame(CRect* rect, int selector) {
    DCctSplit::GetFrame(rect, selector);
    rect->OffsetRect(-m_nX, -m_nY);
    if (HasWave())
        rect->right += 2 * NoteheadHeight();
}

void DCctTrill::GetVirtualFrame(CRect* rect, int selector) {
    GetFrame(rect, selector);
}

CRect DCctTrill::GetVirtualPieceFrame(int index) {
    CRect frame = GetPieceFrame(index);
    frame.OffsetRect(-m_nX, -m_nY);
    return frame;
}

int DCctTrill::IsIn(CRect* rect, CPoint offset, int detail, int selector) {
    return DCctSplit::IsIn(rect, offset - CSize(m_nX, m_nY), detail, selector);
}

// ---- drawing ----------------------------------------------------------------------------------

int DCctTrill::Draw(CDC* dc, CPoint origin, CRect*) {
    MCMusicFont& font = MCMusicFont::GetMusicFont();
    font.SetFontColor(GetColor(dc));
    font.SelectFont(dc, FONT_NORMAL);
    const std::vector<SplitOffset>& pieces = Splits();
    if (!pieces.empty()) {
        // Pieces are page points; the view's origin is the raw position.
        const CSize shift = (origin - CPoint()) + GetStoredOffset() - CSize(m_nX, m_nY);
        const int h = NoteheadHeight();
        const int ascent = font.GetAscent(FONT_CURRENT);
        const CPoint sign = pieces.front().left + shift;
        DrawMusicGlyph(dc, sign.x, sign.y + ascent, TRILL_SIGN);
        const int signWidth = MusicGlyphWidth(dc, TRILL_SIGN);
        int advance = signWidth;
        if (const UINT accidental = GetAccidentalFromType()) {
            const int accidentalWidth = MusicGlyphWidth(dc, accidental);
            if (IsAccidentalBeside()) {
                DrawMusicGlyph(dc, sign.x + signWidth, sign.y + ascent, accidental);
                advance += accidentalWidth;
            } else {
                DrawMusicGlyph(dc, sign.x + (signWidth - accidentalWidth) / 2, sign.y + 2 * h + ascent, accidental);
            }
        }
        if (HasWave()) {
            const int step = std::max(1, MusicGlyphWidth(dc, TRILL_WAVE));
            for (size_t i = 0; i < pieces.size(); ++i) {
                const int right = pieces[i].right.x + shift.cx;
                const int y = pieces[i].left.y + shift.cy + ascent;
                for (int x = pieces[i].left.x + shift.cx + (i == 0 ? advance : 0); x < right; x += step)
                    DrawMusicGlyph(dc, x, y, TRILL_WAVE);
            }
        }
    }
    font.DeselectFont(dc);
    return DRAW_SPAN;
}

int DCctTrill::DrawInRect(CDC* dc, CRect* rect) {
    return DrawGlyphInRect(dc, rect);
}

// ---- spans along a held note ------------------------------------------------------------

void AddSpansHeldOver(ECBase* staff, const MCTime& time, MCEventList& marks) {
    MCEventList* children = staff ? staff->GetChildren() : nullptr;
    // The spans hung on `event` itself.
    const auto addHungOn = [&](ECBase* event) {
        MCEventList* hung = event ? event->GetChildren() : nullptr;
        for (POSITION pos = hung ? hung->GetHeadPosition() : nullptr; pos;) {
            ECBase* mark = hung->GetNext(pos);
            const int type = mark ? mark->GetClassType() : -1;
            if ((type == ET_TRILL || type == ET_ORNAMENT) && !marks.Find(mark))
                marks.AddEvent(mark, UNSORTED);
        }
    };
    CTie chains;
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        ECBase* tie = children->GetNext(pos);
        MCEventList* members = tie && tie->GetClassType() == ET_TIE ? tie->GetChildren() : nullptr;
        if (!members || members->IsEmpty())
            continue;
        const MCTime* from = members->GetHead()->GetTime();
        const MCTime* to = members->GetTail()->GetTime();
        // The one tie of a chain that crosses `time`.
        if (!from || !to || !(*from < time) || *to < time)
            continue;
        ECNote* before = chains.FindNoteChild(static_cast<ECTie*>(tie), TIE_BACKWARD);
        if (!before)
            continue;
        for (ECNote* note : chains.ChainFrom(before, TIE_BACKWARD)) {
            addHungOn(note);
            MCEventList* parents = note->GetParents();
            if (const POSITION chord = parents ? parents->FindEvent(ET_CHORD) : nullptr)
                addHungOn(parents->GetAt(chord));
        }
    }
}
