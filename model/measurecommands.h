// Inserting and deleting whole measures across the piece.
//
//   CCAddMeasure     (CMD_ADDMEASURE)     empty measures before a measure, or
//                                         at the end
//   CCRemoveMeasure  (CMD_REMOVEMEASURE)  a run of measures with everything
//                                         in them
// A measure is inserted or deleted on the conductor staff and on every staff
// at once, and every later event of the performance moves by the length
// inserted or deleted. Measures are numbered from 1; the insert and remove
// indexes are 0-based places in the conductor staff's measure grid (index i
// is measure i + 1).
//
// Inserting: the new measures take the meter in force before the insert
// point, so a meter change standing at the start of the measure they go
// before stays with that measure. Inserted at the very start, the clefs and
// keys at time zero stay at the start of the piece, in the new first measure.
// A clef at the very end of the measure before the insert point (a change
// written before the bar line) moves with the music that follows it: it ends
// up at the end of the last new measure. A span held over the insert point
// (a spanning dynamic, a pedal or octave mark, a gradual tempo starting
// before it and ending past it, or at it where music follows) is stretched
// over the new measures, so it ends on the music it ended on; a note keeps
// its length. An index out of range appends.
//
// Deleting: the events of the run go with it (with the mirrors of the clefs,
// keys, meters and tempos that go); a run starting at time zero keeps the
// piece's initial clef, key, meter and tempo unless one of the same kind (for
// clefs and keys, of the same hand on the same staff) stands exactly at the
// end of the run, which then takes over at time zero, and its initial
// dynamic level (a hairpin from time zero is music of the run like any
// span). A clef change at the very end of the last deleted measure survives
// at the end of the measure before the gap. When a meter change lies inside the run, a copy of the
// meter in force at the end of the run is first set there by a nested meter
// command, so the music after the run keeps its bar lines while the run
// goes; once the run is gone, a nested meter removal takes the copy away
// again, and the music after the gap is re-barred into the meter in force
// before it. A note or span that starts before the run and is held into it
// loses the part inside the run (one held over the whole run ends as far
// past the gap as it did past the run), so what is played matches what the
// page shows; one that starts inside the run and is held past it keeps its
// part after the run, starting where the run began (unless no measure
// follows the run), in its own voice or as many voices up as a handler asks
// (SetCarriedVoiceShift), unless a handler tells that the page shows it
// ending in the run (SetShownEndingInRun): a note played a little past the
// bar line but written to end at it goes whole, as the page shows it. A note
// of the measure after the run struck a hair before it (the notation shows
// it after the bar line) moves with that measure; where the run began at
// time zero, its start stops there and it keeps its end. So does every mark
// a track holds in the run at such a note's time (a dynamic, the start of
// a hairpin, pedal or octave mark, a text, a tempo mark or a pause sign):
// the page shows it on that note, after the bar line (a syllable hangs
// under the note's own measure). Where the run
// began at time zero, a tempo that is no pause goes with the run all the
// same: the piece's own tempo stays there. A slur, tie or beam of a staff keeps the members that
// stay (the notes before and after the run, and those kept from inside it)
// as long as two or more stay: one from inside the run then begins at its
// first kept member; one left with fewer goes. A remove index below 0 deletes the last measures, one past the
// last measure deletes the last one; a count running past the last measure
// is cut to the measures there are, and a count below 1 deletes nothing.
//
// Handlers read the insert index and count, and the removed region
// (GetRemoveRegion) and the remove list, in Prepare and again after Process.
// The commands raise no state of their own; the nested meter commands are
// synchronous, run inside the outer phase and are not announced.
//
// Ownership: the conductor staff is borrowed (the tree holds it); the insert
// meter is referenced from Prepare on, the meter copy of the remove command
// from its making, both until the command is deleted; the lists hold a
// reference on each event.
//
// Threads: filled on any thread; run on the user-interface thread under the
// performance's lock, like every command (model/commandmgr.h).
#pragma once

#include "model/basiccommands.h"
#include "model/time.h"

#include <map>
#include <utility>
#include <vector>

class ECConductorStaff;
class ECMeter;

// Inserts empty measures.
class CCAddMeasure : public CCAdd {
public:
    // One measure, appended.
    CCAddMeasure();
    CCAddMeasure(int insertCount, int insertIndex);
    ~CCAddMeasure() override;

    int GetInsertCount() const { return m_nInsertCount; }
    void SetInsertCount(int count) { m_nInsertCount = count; }
    // The index before which the measures go; out of range (the default -1
    // among them) appends them. Prepare moves an out-of-range index to the
    // number of measures.
    int GetInsertIndex() const { return m_nInsertIndex; }
    void SetInsertIndex(int index) { m_nInsertIndex = index; }

    int GetCommandId() const override;
    // The base Prepare, the conductor staff, the insert index checked, the
    // insert time and meter, and the clefs and keys that must stay where
    // they are. 0 without a conductor or without a meter.
    int Prepare() override;
    // The base Process (the discard list), then DoAdd. 1 unless the base
    // refused.
    int Process() override;

    // Records nothing: the command takes no items. Null.
    CCAddItem* Add(ECBase* child, ECBase* parent, const FCMidi& midi) override;

protected:
    // An index below 0 or past the last measure becomes the number of
    // measures (append).
    void VerifyInsertLocation();
    // The insert time (the start of the measure at the index, or the end of
    // the last measure) and the meter in force before it. 0 without a meter.
    int CheckMeter();
    // Lists the clefs and keys at time zero when the measures go first, and
    // the clefs at the end of the measure before the insert point.
    void PrepareAdd();
    // Shifts the music, stretches the spans held over the insert point,
    // makes the measures and attaches the listed clefs and keys again.
    void DoAdd();
    // Every span (spanning dynamic, pedal or octave mark, gradual tempo)
    // that starts before the insert point and is held past it, or to it
    // where music follows, is longer by the inserted length: it ends on the
    // music it ended on, as Remove Measures shortens one over its run. Given
    // each with its time before the shift; one the shift moved (it stands on
    // a note struck a hair before the insert point) keeps its length.
    void StretchHeldSpans(const std::vector<std::pair<ECBase*, MCTime>>& held, const MCTime& delta);

private:
    void InitCCAddMeasure();

    int m_nInsertCount = 1;
    int m_nInsertIndex = -1;
    MCTime m_insertTime;
    ECMeter* m_pMeter = nullptr;                     // referenced from Prepare on
    ECConductorStaff* m_pConductorStaff = nullptr;   // borrowed: the tree holds it
    MCEventList m_timeZeroEvents{10};                // a reference on each
    MCEventList m_endClefs{10};                      // a reference on each
};

// Deletes a run of measures with their events.
class CCRemoveMeasure : public CCRemove {
public:
    // One measure, the last.
    CCRemoveMeasure();
    CCRemoveMeasure(int removeCount, int removeIndex);
    // Releases the meter copy and the kept events.
    ~CCRemoveMeasure() override;

    // Prepare cuts the count to the measures there are.
    int GetRemoveCount() const { return m_nRemoveCount; }
    void SetRemoveCount(int count) { m_nRemoveCount = count; }
    // The index of the first measure deleted; below 0 the last measures.
    int GetRemoveIndex() const { return m_nRemoveIndex; }
    void SetRemoveIndex(int index) { m_nRemoveIndex = index; }
    // The start and end of the deleted run (from Prepare on; null times
    // before, and when nothing is deleted).
    void GetRemoveRegion(MCTime& start, MCTime& end) const;

    int GetCommandId() const override;
    // The base Prepare, the conductor staff, the region checked, the meter
    // copy behind the run, and the remove and kept lists. 0 without a
    // conductor.
    int Prepare() override;
    // The base command's Process (the discard list), then DoRemove. 1 unless
    // the base refused.
    int Process() override;
    // The base Finish, then CheckMeterRemove. 1.
    int Finish() override;

    // Does nothing: the command takes no events from its creator.
    void Remove(ECBase* event) override;

    // The notes and grace notes of the run on staff `track` that keep their
    // part after it (CarryHeldNotes), each once; none when no measure
    // follows the run. From Prepare on, until Process carries them.
    std::vector<ECBase*> GetCarriedNotes(int track);
    // The number of voices the notes of staff `track` kept from the run
    // move up by as they land in the measure after it (0 unless set): a
    // handler sets it in Prepare where the notes there, struck with them or
    // holding over them, would be shown otherwise than they sound beside
    // them in their own voices.
    void SetCarriedVoiceShift(int track, int shift);
    // A note of the run held past it as played that the page shows ending
    // in it (released a little late, not tied over the bar line) goes whole
    // with the run, as the page shows it, rather than keep a sliver after
    // it: a handler names each such note in Prepare, before it reads
    // GetCarriedNotes. Likewise a note struck before the run and held past
    // it that the page ends in the run keeps only its part before the run.
    // Without a handler, what is held past the run as played keeps its part
    // after it.
    void SetShownEndingInRun(ECBase* note);

protected:
    // Moves an index out of range (see the top of this file) and cuts the
    // count to the measures from the index on.
    void VerifyRemoveRegion();
    // When a meter change lies inside the run, a copy of the meter in force
    // at its end is set there (a nested CCAddMeter).
    void CheckMeterAdd();
    // The region and the lists: what goes, and the clefs and keys kept.
    void PrepareRemove();
    // 1 when an event of the run standing at time zero is to go, 0 when it
    // stays (see the top of this file). A measure at time zero goes; its
    // clefs and keys that stay are listed as kept.
    int CheckTimeZeroEvent(ECBase* event);
    // Whether a measure follows the run.
    bool FollowedByMeasures() const;
    // Whether a span of the run keeps its part after the run (see
    // CarryHeldSpans) rather than going with it. A tempo gives way to one
    // standing at the end of the run.
    bool IsCarried(ECBase* event);
    // Whether a note or grace note of the run is held past it, and not one
    // the page shows ending in it (SetShownEndingInRun): one a staff measure
    // of the run holds, itself or through a chord, then keeps its part after
    // the run (CarryHeldNotes).
    bool IsHeldPastRun(ECBase* event) const;
    // Whether a slur, tie or beam of a staff starting in the run keeps two
    // or more members once the run is gone: members in measures outside the
    // run, and notes of the run's measures held past it. Such a group stays
    // (CarryHeldGroups) rather than going with the run.
    bool KeepsMembersPastRun(ECBase* group);
    // Takes the measures and events out, keeps the part after the run of
    // what starts in it and is held past it, shortens what was held into the
    // run, closes the gap and attaches the kept clefs and keys again.
    void DoRemove();
    // Every note and grace note a staff measure of the run holds, itself or
    // through a chord, held past the run (IsHeldPastRun), keeps the part
    // after it: it starts at the end of the run (so where the run began once
    // the gap closes), in the measure after the run, out of its chord, with
    // what hangs under it, its voice moved by its staff's shift
    // (SetCarriedVoiceShift). Nothing is kept when no measure follows the
    // run. Before the run's measures leave.
    void CarryHeldNotes();
    // The same for the spans listed in PrepareRemove (spanning dynamics,
    // pedal and octave marks, gradual tempos): they stay with their tracks.
    // After the events of the run left, so that nothing else leaves the
    // tempo cache while a tempo stands at its new time.
    void CarryHeldSpans();
    // A slur, tie or beam of a staff drawn over notes of the run lets go of
    // what left with the run's measures: held by the group alone, a note
    // would still play and be saved with no place in the score. A group that
    // lost members, or one from inside the run, left with fewer than two
    // members goes. After the events of the run left.
    void ReleaseGroupedMembers();
    // The groups from inside the run that stay begin at their first member
    // (a note kept from the run stands at its end by now). After
    // ReleaseGroupedMembers, before the gap closes.
    void CarryHeldGroups();
    // Every note and span (notes, grace notes, spanning dynamics, pedal and
    // transposition marks, tempos with a duration) starting before the run
    // and held into it loses the part of its duration inside the run: one
    // reaching into it ends where the run began, one held over it is
    // shorter by the run's length. Wave clips keep the length of their
    // file. The events of the run must be out of the tree already.
    void ShortenHeldEvents();
    // Takes the meter copy away again (a nested CCRemoveMeter).
    void CheckMeterRemove();
    // The marks of the run standing on a note of the measure after it struck
    // a hair before it (see the top of this file), of what the tracks hold
    // in the run (`found`), added to `standing`.
    void ListMarksOnEarlyNotes(const MCEventList& found, MCEventList& standing) const;

private:
    void InitCCRemoveMeasure();

    int m_nRemoveCount = 1;
    int m_nRemoveIndex = -1;
    int m_nLastIndex = -1;
    MCTime m_regionStart;
    MCTime m_regionEnd;
    ECConductorStaff* m_pConductorStaff = nullptr;   // borrowed: the tree holds it
    ECMeter* m_pMeterCopy = nullptr;                 // referenced
    MCEventList m_keptEvents{10};                    // a reference on each
    MCEventList m_carriedSpans{10};                  // a reference on each
    MCEventList m_carriedGroups{10};                 // a reference on each
    MCEventList m_shownEndingInRun{10};              // a reference on each
    std::map<int, int> m_carriedVoiceShifts;         // by staff
    bool m_bEmpty = true;                            // nothing to delete
};
