// The tools that join notes with a tie or a slur.
//
// The user picks notes by clicking one or by dragging a rectangle over
// several: each pick replaces the document's selection. When the button is
// released over two or more selected notes, a new mark from the palette is
// inserted over them and the selection cleared. The view's Tie Notes and
// Slur Notes commands go through the same Insert, over the notes the user
// selected beforehand.
//
// CJoinCursor holds what both tools share: the note under the pointer shown
// selected while the pointer rests on it, the time in the status bar, the
// picking and the insertion. The two differ only in which selected notes
// the mark takes:
//   CSlurCursor   every selected element, a part the notation cut from a
//                 note held over a bar line taken as that note;
//   CTieCursor    the first two notes a tie can join (FilterSelection);
//                 where there are none, a message says why.
//
// Insert takes the mark as the other tools take their elements: answering
// 1, the mark went into a command (which holds it); 0, it was refused and
// stays the caller's, joined to nothing. The caller's references are left
// as they were. The members are linked under the mark (under the
// performance's lock) before the mark itself is added by command, so that
// the engine sees a whole tie or slur.
//
// Neither tool inserts anything the view offers (paste, drop): CanInsert
// answers 0, as the erase tool does. The cross cursor. UI thread only.
#pragma once

#include "notation/tools/musiccursor.h"
#include "notation/tools/toolselection.h"

class MCEventList;

class CJoinCursor : public CMusicCursor {
public:
    // Parent types: notes alone (the parent is the note under the pointer);
    // `parentTypes` is not used. Snap on, not visible, the cross cursor.
    CJoinCursor(CToolHost* view, const std::vector<int>* parentTypes);

    // The note shown selected let go (the view hides the tool before each
    // command and before the tool goes).
    void Hide() override;
    // The base reset; nothing shown.
    void Reset() override;
    // The note under the pointer shown selected in place of the one shown before.
    void Draw(CDC* dc) override;
    using CMusicCursor::Update;
    // Time and note under the point; the note shown when `show` is set; the
    // time in the status bar.
    void Update(CPoint& point, int show) override;
    // The mark over the document's selection, chosen by ChooseMembers: it
    // takes the first member's time and voice/track word and goes under that
    // member's staff, into `command` when given, else by a command of its
    // own applied here (the document marked modified). 0, nothing changed,
    // for no mark, a selection the tool cannot join, a first member off any
    // staff, or a mark the command refuses.
    int Insert(ECBase* mark, CCAdd* command) override;
    // The note clicked (none: nothing) becomes the selection; a rectangle begins.
    void OnMouseDragBegin(UINT flags, CPoint& point) override;
    // The notes inside the rectangle become the selection.
    void OnMouseDragContinue(UINT flags, CPoint& point) override;
    // With two or more selected, a new mark from the palette inserted (and
    // released when refused); the selection cleared then, either way.
    void OnMouseDragEnd(UINT flags, CPoint& point) override;

    ECBase* GetShown() const { return m_shown.element; }

protected:
    // Leaves in `members` (a copy of the selection) the elements the mark
    // joins; whether they are enough.
    virtual int ChooseMembers(MCEventList& members) = 0;

private:
    // The selection replaced by `picked`, as a pick in progress.
    void Pick(const MCEventList& picked);

    CToolHighlight m_shown;   // the note shown selected under the pointer
};

class CSlurCursor : public CJoinCursor {
public:
    using CJoinCursor::CJoinCursor;

protected:
    // Every selected element, each part the notation cut from a held note
    // (tied on by a tie it made) replaced by the note struck, once; at
    // least two.
    int ChooseMembers(MCEventList& members) override;
};

class CTieCursor : public CJoinCursor {
public:
    using CJoinCursor::CJoinCursor;

    // Why a selection holds no two notes a tie can join.
    enum class Refusal {
        kNone,          // two were found
        kTooFew,        // fewer than two notes
        kOtherPitch,    // no two notes of one spelling
        kOtherTrack,    // notes of one spelling, but on other tracks
        kApart,         // notes of one spelling and track, none starting where another ends
        kAlreadyTied,   // such a pair, but its first note already starts a tie
    };

    // Leaves in `list` the first two notes, in time order, that a tie can
    // join: notes (with a display) of one spelling and one track, the later
    // starting where the earlier ends (within 8 ticks at 256 a quarter),
    // the earlier starting no tie yet. Pairs are tried in the order of
    // their first note's start, then of their second's, so a chord's other
    // notes and the order of the picks do not matter. Whether two were
    // found; none: the list is emptied and GetRefusal says why.
    int FilterSelection(MCEventList& list);
    Refusal GetRefusal() const { return m_refusal; }

    // As CJoinCursor's, the tie marked as the user's (ECTie::SetPlaced):
    // an edit that notates its notes again keeps it.
    int Insert(ECBase* mark, CCAdd* command) override;

    // Two starts closer than this to the first note's length apart (ticks at
    // 256 a quarter) still follow one another.
    static constexpr int kGapTolerance = 8;

    // The messages a refused tie shows, by refusal.
    static constexpr unsigned IDS_TIE_OTHER_PITCH = 14211;
    static constexpr unsigned IDS_TIE_OTHER_TRACK = 14212;
    static constexpr unsigned IDS_TIE_APART = 14213;
    static constexpr unsigned IDS_TIE_ALREADY_TIED = 14214;

protected:
    // FilterSelection; a refusal of two notes or more is told the user.
    int ChooseMembers(MCEventList& members) override;

private:
    Refusal m_refusal = Refusal::kNone;
};
