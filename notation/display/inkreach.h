// CInkReach: how high and how low the ink of a staff measure's elements
// reaches over a stretch of columns, from their display frames once placed.
// What stands over a measure (its number) keeps clear of the highest ink,
// what stands under it (a dynamic) of the lowest.
//
// Columns [left, right) and the answers are in the measure's layout
// coordinates moved by `shift`. A note counts by its head and stem, and by
// its flag apart where the flag stands beside the head; a chord by its
// notes. Ties and slurs count by their pieces, each
// the box its arc bows into; those that cross bar lines hang from the
// staff, not from a measure, and are taken by WalkSpans. A mirror (the clef and key repeated at a
// system's start) is taken in the measure's prologue, `prologEnd` wide, at
// the height its element has in its own measure. Syllables are left out:
// they stand on the lyric line below everything else. Marks under the
// staff (dynamics, hairpins) count only when asked for (WalkMarks). A span
// over several systems counts by its piece in the measure's system. UI
// thread, under the performance's lock like the rest of the tree.
#pragma once

#include "platform/ui/geometry.h"

#include <climits>
#include <unordered_set>

class DCctBase;
class DCctNote;
class ECBase;
class ECMeasure;
class MCTime;

class CInkReach {
public:
    CInkReach(int left, int right, CSize shift) : m_left(left), m_right(right), m_shift(shift) {}

    // Walks the measure's elements; false when it has no display.
    bool Walk(ECMeasure* measure, int prologEnd);
    // Takes the ties and slurs that the measure's staff holds (those from
    // one measure into another), by their piece in the measure's system:
    // none where the system holds none of their notes (a slur passing a
    // whole system by draws nothing there); false when the measure has no
    // display. By DRAWN_ARCS, for a mark that stands over the arcs (an
    // ornament), a span an edit left to be placed is placed first, so the
    // mark does not depend on which of the two the layout places first, and
    // a curve counts by the ink of its arc as drawn, not by the room its
    // piece's frame gives it.
    enum SpanReach { PIECE_FRAMES, DRAWN_ARCS };
    bool WalkSpans(ECMeasure* measure, SpanReach reach = PIECE_FRAMES);
    // From here on the walks take the notes alone: heads, stems, flags,
    // beams, rests, accidentals, dots, a tuplet's bracket and what stands
    // on a note (an accent), not the spans and marks placed after them (ties, slurs,
    // trills, dynamics, texts), which may be placed against this one; and
    // of those, the voices from `fromVoice` on and before `toVoice` (a
    // grand staff's lower hand from its first voice on, its upper hand
    // before it).
    void KeepToNotes(int fromVoice, int toVoice = INT_MAX) {
        m_notesOnly = true;
        m_fromVoice = fromVoice;
        m_toVoice = toVoice;
    }
    // Takes the dynamics and hairpins that the measure's staff holds over
    // the measure's time (those placed; a range by its piece in the
    // measure's system), for a mark that stands under them; false when the
    // measure has no display.
    bool WalkMarks(ECMeasure* measure);
    // How far a mark keeps from the ink it clears: a quarter notehead.
    static int Clearance();
    // INT_MIN (top) and INT_MAX (bottom) while nothing stands in the columns.
    int GetTop() const { return m_top; }
    int GetBottom() const { return m_bottom; }

private:
    // The children of `parent`, whose positions count from `origin`. (Each
    // child's frame is taken by this one parent: an element under several
    // parents, a clef under its staff and its measure, would add up their
    // positions.)
    void Children(ECBase* parent, CPoint origin, int depth);
    // A note whose stem an edit has turned since it was last put together
    // (which the drawing does later) put together now, and so the notes of
    // a chord: their frames reach where the stems now stand.
    static void Assembled(ECBase* event);
    void Take(const CRect& frame);
    // A note's ink, its frame `frame` (moved by `origin`, as the frame is):
    // by its head and stem, and by its flag apart where the flag stands
    // beside the head.
    void TakeNote(DCctNote& note, const CRect& frame, CPoint origin);
    // The piece in the walked measure's system of a tie, slur or trill line
    // (a DCctSplit) hung inside the measure, whose ends are page points.
    void TakePiece(DCctBase* display);
    // The piece of a span begun at `start` on `staff` that stands in the
    // system of `measure` (a piece a system, in order).
    void TakePieceOf(DCctBase* display, ECBase* staff, const MCTime& start, ECMeasure* measure);

    int m_left;
    int m_right;
    CSize m_shift;
    int m_prologEnd = 0;
    bool m_notesOnly = false;
    int m_fromVoice = 0;
    int m_toVoice = INT_MAX;
    CPoint m_pageOrigin;   // where the page points of spans lie in the walk's frame
    int m_top = INT_MIN;
    int m_bottom = INT_MAX;
    std::unordered_set<ECBase*> m_seen;
};
