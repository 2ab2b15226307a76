// The engine's whole-piece runs: notating a performance when the view
// attaches it, and preparing a renotation after a recording.
#include "notation/autonote/autonote.h"

#include "model/command.h"
#include "model/conductor.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/performance.h"
#include "model/staff.h"
#include "model/states.h"
#include "notation/autonote/clearing.h"
#include "notation/autonote/displaydata.h"
#include "notation/autonote/timerange.h"
#include "notation/display/base.h"
#include "notation/display/measure.h"
#include "platform/core/resources.h"

#include <mutex>
#include <unordered_set>
#include <vector>

namespace {

// Only the measures themselves: their contents keep what they had.
constexpr unsigned char kMeasuresOnly = 0;
// The key a loaded grand staff divides its hands at (middle C).
constexpr uint8_t kLoadSplitPitch = 60;
// The measures and what they hold directly.
constexpr unsigned char kMeasuresAndContents = 1;

void SetWholePiece(CNotateInfo& info) {
    info.SetNotateRange(NOTATE_ALL);
    info.SetTimeStart(MCTime::TimeZero());
    info.SetMeasureStart(MCTime::TimeZero());
    info.SetTimeEnd(MCTime::TimeMax());
    info.SetMeasureEnd(MCTime::TimeMax());
    info.SetPagenateRange(PAGENATE_ALL);
}

// The notes of the grand staves that the file brought with their notation:
// a note notated before has the voice the notation or the user gave it. A
// note read without (a MIDI file's) has no voice yet.
std::unordered_set<const ECBase*> NotatedNotesOfGrandStaves(ECConductor* conductor) {
    std::unordered_set<const ECBase*> notated;
    for (int track = 1; conductor && track <= conductor->GetMaxTrackNumber(TRACK_STAFF); ++track) {
        auto* staff = dynamic_cast<ECStaff*>(conductor->GetTrack(TRACK_STAFF, track, 0));
        if (!staff || staff->GetStaffType() != DCctMeasure::STAFF_GRAND)
            continue;
        ACFindEvents notes;
        notes.AddEvtType(ET_NOTE);
        notes.Apply(staff);
        for (POSITION pos = notes.GetEvents().GetHeadPosition(); pos;)
            if (ECBase* note = notes.GetEvents().GetNext(pos); note->GetData(DK_NOTATION, 0))
                notated.insert(note);
    }
    return notated;
}

// The action to the measures of one staff, over the whole piece.
void MarkStaffMeasures(ECConductor* conductor, int track, ACSetDirty& action) {
    MCEventList measures;
    conductor->GetMeasures(track, MCTime::TimeZero(), MCTime::TimeMax(), measures);
    action.Reset();
    action.Apply(measures, 1);
}

}  // namespace

int CAutoNote::ProcessFileLoad() {
    PrepareForLoad();
    ECConductor* conductor = GetConductor();
    ECPerformance* performance = GetBaseEvent();
    const bool report = !m_notateInfo.IsRecording();
    if (report)
        SendProgress(STATE_PROGRESS_BEGIN, LoadString(IDS_NOTATING_FILE), 0,
                     conductor ? conductor->GetMaxMeasureNumber() : 0);
    ApplyRunSettings();
    AttachBaseEvent();
    // Before every note gets its display object below. A grand staff's
    // notes read without notation are divided between its staves at the
    // split key; the others keep their voices, as on any other staff.
    m_multivoice.SetKeptVoices(NotatedNotesOfGrandStaves(conductor));
    if (conductor && performance) {
        // Every element the notation shows gets its display object. The
        // walk runs outside any command batch, so it takes the lock the
        // player's thread reads the tree under.
        std::lock_guard<CCriticalSection> lock(performance->GetLock());
        ACUpdateDisplayData displayData;
        displayData.SetConductor(conductor);
        displayData.SetResolution(m_resolution);
        displayData.Apply(performance);
    }
    // After the display data, which makes a channel-10 staff a drum staff.
    if (conductor)
        for (int track = 1; track <= conductor->GetMaxTrackNumber(TRACK_STAFF); ++track)
            GuessClefAndKey(dynamic_cast<ECStaff*>(conductor->GetTrack(TRACK_STAFF, track, 0)));
    NotateNextChunk();
    m_multivoice.SetKeptVoices({});
    m_multivoice.SetSingleMultivoice(0);
    if (report)
        SendProgress(STATE_PROGRESS_END, "", 0, 0);
    return 0;
}

void CAutoNote::PrepareForLoad() {
    SetWholePiece(m_notateInfo);
    // A loaded file's voices are kept as read.
    m_multivoice.SetInput(0);
    m_multivoice.SetSplit(kLoadSplitPitch);
    ECConductor* conductor = GetConductor();
    if (!conductor || !m_pView || !m_pView->IsDocumentModified())
        return;
    // A piece changed since it was read may hold notation made stale by the
    // changes: each measure is told so, and its passes look again.
    ACSetDirty action(6);
    action.SetDepth(kMeasuresOnly);
    for (uint8_t kind : {DCctBase::DIRTY_TIME, DCctBase::DIRTY_MULTIVOICE, DCctBase::DIRTY_VALUE,
                         DCctBase::DIRTY_SPELLING, DCctBase::DIRTY_STEM, DCctBase::DIRTY_BEAM})
        action.AddDirtyKind(kind);
    const int staves = conductor->GetMaxTrackNumber(TRACK_STAFF);
    for (int track = 1; track <= staves; ++track)
        MarkStaffMeasures(conductor, track, action);
}

void CAutoNote::PrepareAfterRecord(int everyStaff) {
    SetWholePiece(m_notateInfo);
    ECConductor* conductor = GetConductor();
    ECPerformance* performance = GetBaseEvent();
    if (!conductor || !performance)
        return;
    ACSetDirty action(8);
    action.SetDepth(kMeasuresAndContents);
    for (uint8_t kind : {DCctBase::DIRTY_TIME, DCctBase::DIRTY_MULTIVOICE, DCctBase::DIRTY_VALUE,
                         DCctBase::DIRTY_SPELLING, DCctBase::DIRTY_STEM, DCctBase::DIRTY_BEAM,
                         DCctBase::DIRTY_CHORD, DCctBase::DIRTY_REST})
        action.AddDirtyKind(kind);
    // A meter, key or clef placed, or measures added or removed, while
    // recording re-barred every staff, and only the record tracks were
    // notated again meanwhile.
    std::vector<int> tracks;
    if (everyStaff) {
        for (int track = 1; track <= conductor->GetMaxTrackNumber(TRACK_STAFF); ++track)
            tracks.push_back(track);
    } else {
        for (const CNotateInfo::StaffInfo& entry : m_notateInfo.GetRecordTracks())
            if (entry.track != -1)
                tracks.push_back(entry.track);
    }
    // Every note of these staves is valued, chorded, beamed and rested
    // again, so the tie chains, rests, chords and beams the notation made
    // before (before the recording, or for a command made while it ran) go
    // first, as for a re-barred measure: the value pass would otherwise
    // split a held note again beside the parts it has (the page drawing
    // each tied head twice), a rest left standing would be rested again,
    // and a chord kept would keep the length it was shown with before.
    // The ties the user made stay, with the notes they join: Stop edits no
    // note, and a tie's later note discarded would leave its head sounding
    // through a note the page no longer shows.
    // Each cleared chord keeps its marks aside for the chord its notes form
    // again (SettleCarriedMarks, once renotated). Outside any command: they
    // leave the tree here.
    CCBase scratch;
    for (int track : tracks) {
        MCTime from = MCTime::TimeZero();
        MCTime to = MCTime::TimeMax();
        MCEventList measures;
        ClearTieChainsAcross(&scratch, conductor, track, from, to, measures, KeepsEveryUserTie());
        for (int type : {ET_REST, ET_CHORD, ET_BEAM})
            ClearEvents(&scratch, measures, type, VOICE_ALL);
    }
    CarryMarksOfClearedChords(&scratch);
    if (const MCEventList* discarded = scratch.GetDiscardList(); !discarded->IsEmpty()) {
        std::lock_guard lock(performance->GetLock());
        for (POSITION pos = discarded->GetHeadPosition(); pos;)
            discarded->GetNext(pos)->RemoveFromParents();
    }
    for (int track : tracks)
        MarkStaffMeasures(conductor, track, action);
}
