// DCctLyric: the notation display object of one lyric syllable (ECLyric),
// hanging under its measure at a time (or, in an older document, under its
// note in the measure): drawn in the lyric font, centred under the note at
// its time, on the lyric line of its staff.
//
// A lyric is a text (its text, style flags and box bit are the text
// display's); it adds no field. The measure's ruler gives the syllable room
// (MCRuler::DoLyric, defined here): the mark nearest its time is kept clear
// for half its width, and half a notehead, on each side.
//
// The lyric font is set to the event's colour and style for one operation
// and put back afterwards.
// Archive form: the DCctBase head only. Ownership and threads as DCctBase.
#pragma once

#include "notation/display/text.h"

#include <optional>

class MCEventList;
class MCTime;

class DCctLyric : public DCctText {
    DECLARE_SERIAL(DCctLyric)
public:
    DCctLyric();
    DCctLyric(const DCctLyric& other);
    ~DCctLyric() override;

    // The syllable (boxed first when its box bit is set). 1.
    int Draw(CDC* dc, CPoint point, CRect* clip) override;
    // Centred under the head at the ruler mark nearest its time, on the
    // measure's lyric line; 0 without a measure, its conductor measure or
    // that one's display, and while the measure waits to be placed. The
    // line of the staff across the system stands under the lowest notes of
    // the staff in every bar of the system; between a grand staff's staves
    // it also stays over the lower hand's notes, or, where the gap cannot
    // hold it, goes under the lower staff. Where a dynamic under the staff
    // (lowered under a low note) reaches down onto a syllable of the line,
    // the whole line goes down clear of it, so that the verse still reads
    // on one level; between the staves, where that would take it onto the
    // lower hand's notes, it goes under the lower staff. A dynamic standing
    // wholly below the line (a grand staff's, under its lower staff) leaves
    // it.
    int Position(ECConductor* conductor, ECStaff* staff, ECMeasure* measure, ECBase* parent) override;
    // Adds the syllables of the lyric line of `staff` across the system
    // holding `time` to `syllables`: what moves when a dynamic there comes,
    // goes or moves, or a note there changes. None while the system is not laid out.
    static void FindLine(ECConductor* conductor, ECBase* staff, const MCTime& time, MCEventList& syllables);
    // The numbers of the first and last bars of the system holding `time`,
    // which the lyric lines there run across; false while the system is not
    // laid out.
    static bool LineBars(ECConductor* conductor, const MCTime& time, int* first, int* last);
    // Where the lyric line of staff measure `measure` stands across its
    // system (as Position places it, for syllables `height` high): the top
    // of its syllables, in the measure's coordinates. None without the
    // measure's column or that one's display, and while the measure waits
    // to be placed.
    static std::optional<int> LineTop(ECConductor* conductor, ECMeasure* measure, int height);
    // The text's extent in the lyric font.
    void SetSize(CDC* dc) override;

    // The lyric's time less its measure's, at 256 ticks a quarter; 0
    // without a measure.
    WORD GetTickStart(int mode);
    // A lyric's tick start is its time's: nothing to set.
    void SetTickStart(WORD) {}

protected:
    // Where the syllable stands on the staff's lyric line, before the line
    // keeps clear of the system's notes and dynamics, in its measure's
    // coordinates (sized first); false as Position's 0.
    bool LinePoint(ECConductor* conductor, ECMeasure* measure, CPoint* at);
    // How far the lyric line of the measure's staff, whose syllables' top
    // stands at `lineTop` in the measure's coordinates, goes down across
    // its system: the most any of the line's syllables needs to clear a
    // dynamic over it; 0 when none does. The dynamics are those the system
    // draws, by the bar each is drawn in: one under a note struck a hair
    // before the system's first bar line is the system's, one struck before
    // the next system's is that system's.
    static int LineDrop(ECConductor* conductor, ECMeasure* measure, int lineTop);
    // The first measure among the owner's parents, else the measure its
    // note parent stands in; null when neither.
    ECMeasure* FindMeasureParent();
};
