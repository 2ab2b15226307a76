// The tie and slur tools (see tiecursor.h).
#include "notation/tools/tiecursor.h"

#include "interface/document/opusdoc.h"
#include "interface/document/scrollview.h"
#include "model/appstates.h"
#include "model/basiccommands.h"
#include "model/conductor.h"
#include "model/eventtypes.h"
#include "model/groupmarks.h"
#include "model/lists.h"
#include "model/midifields.h"
#include "model/notes.h"
#include "model/performance.h"
#include "model/states.h"
#include "notation/display/note.h"
#include "notation/tools/selectcursor.h"
#include "notation/display/tiechains.h"
#include "notation/tools/toolhost.h"
#include "platform/core/resources.h"
#include "platform/ui/paint.h"
#include "platform/ui/prompt.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Display objects count ticks at this many a quarter.
constexpr int kTicksPerQuarter = 256;
// Ticks as the note's own measure reads them, outside any tuplet's division.
constexpr int kPlainTicks = 0;

// A join needs two members at least.
constexpr int kFewestMembers = 2;

// Where a note starts, in ticks from the start of the piece.
int StartInPiece(ECBase* note, DCctNote& display) {
    ECBase* measure = note->GetAncestor(ET_MEASURE, -1);
    const MCTime* time = measure ? measure->GetTime() : nullptr;
    return (time ? time->GetTicks(kTicksPerQuarter) : 0) + display.GetTickStart(kPlainTicks);
}

// A note a tie may join, with where it starts.
struct Candidate {
    ECNote* note = nullptr;
    DCctNote* display = nullptr;
    int start = 0;   // ticks at 256 a quarter from the start of the piece
    int track = 0;
};

// Whether a tie can join `first` to the later `second`; what stands in the
// way when not (the refusals are ordered by how near the pair came).
CTieCursor::Refusal Judge(const Candidate& first, const Candidate& second, CTie& ties) {
    using Refusal = CTieCursor::Refusal;
    if (first.display->GetSpelling() != second.display->GetSpelling())
        return Refusal::kOtherPitch;
    if (first.track != second.track)
        return Refusal::kOtherTrack;
    // Tied notes follow one another: the second starts where the first ends.
    const int gap = second.start - first.start;
    if (std::abs(gap - first.display->GetTickDuration(kPlainTicks)) >= CTieCursor::kGapTolerance)
        return Refusal::kApart;
    // A note starts one tie at most.
    if (ties.GetNext(first.note, TIE_FORWARD))
        return Refusal::kAlreadyTied;
    return Refusal::kNone;
}

// The message of a refusal; 0 for none worth telling.
unsigned RefusalText(CTieCursor::Refusal refusal) {
    switch (refusal) {
    case CTieCursor::Refusal::kOtherPitch:
        return CTieCursor::IDS_TIE_OTHER_PITCH;
    case CTieCursor::Refusal::kOtherTrack:
        return CTieCursor::IDS_TIE_OTHER_TRACK;
    case CTieCursor::Refusal::kApart:
        return CTieCursor::IDS_TIE_APART;
    case CTieCursor::Refusal::kAlreadyTied:
        return CTieCursor::IDS_TIE_ALREADY_TIED;
    default:
        return 0;
    }
}

}  // namespace

STRING_TABLE({CTieCursor::IDS_TIE_OTHER_PITCH,
              "The notes cannot be tied: a tie joins two notes of the same pitch."},
             {CTieCursor::IDS_TIE_OTHER_TRACK,
              "The notes cannot be tied: a tie joins two notes of the same track."},
             {CTieCursor::IDS_TIE_APART,
              "The notes cannot be tied: the second note must start where the first one ends."},
             {CTieCursor::IDS_TIE_ALREADY_TIED,
              "The notes cannot be tied: the first note already starts a tie."});

// ---- what both tools share ----------------------------------------------------------------

CJoinCursor::CJoinCursor(CToolHost* view, const std::vector<int>* /*parentTypes*/) : CMusicCursor(view, nullptr) {
    m_eventTypes = {ET_NOTE};
    m_bSnap = 1;
    m_bVisible = 0;
    m_hCursor = LoadStandardCursor(IDC_CROSS);
}

void CJoinCursor::Hide() {
    m_shown.LetGoOnView(*m_pHost);
}

void CJoinCursor::Reset() {
    CMusicCursor::Reset();
    m_shown.Reset();
}

void CJoinCursor::Draw(CDC* dc) {
    m_shown.Switch(*m_pHost, m_pParent, dc);
}

void CJoinCursor::Update(CPoint& point, int show) {
    CMusicCursor::Update(point, show);
    CClientDC dc(m_pView);
    m_pView->OnPrepareDC(&dc);
    CPoint at = point;
    m_pView->DPtoVP(&dc, &at);
    UpdateTime(&dc, at);
    UpdateParents(&dc, at);
    if (show)
        Draw(&dc);
    std::string text = FormatTime(m_time);
    NotifyStatus(text);
}

void CJoinCursor::Pick(const MCEventList& picked) {
    ApplySelection(m_pPerformance, STATE_SELECTION_REPLACE, &picked, 1);
}

void CJoinCursor::OnMouseDragBegin(UINT flags, CPoint& point) {
    MCEventList hits;
    FindClicked(*m_pHost, m_eventTypes, ToView(point), hits);
    Pick(hits);
    m_pView->MCScrollView::OnMouseDragBegin(flags, point);
}

void CJoinCursor::OnMouseDragContinue(UINT flags, CPoint& point) {
    m_pView->MCScrollView::OnMouseDragContinue(flags, point);
    MCEventList visible;
    m_pHost->GetVisibleEvents(visible, nullptr);
    MCEventList inside;
    FindInBand(*m_pHost, m_eventTypes, inside, &visible);
    Pick(inside);
}

void CJoinCursor::OnMouseDragEnd(UINT flags, CPoint& point) {
    m_pView->MCScrollView::OnMouseDragEnd(flags, point);
    MCOpusDoc* document = GetOpusDocument();
    if (!document || document->GetSelection(0).GetEvents(0).GetCount() < kFewestMembers)
        return;
    // The palette hands out a new mark at each call, ours to release.
    ECBase* mark = SCMode::GetEvent();
    if (!mark)
        return;
    mark->Ref();
    Insert(mark, nullptr);
    mark->Unref(1);
    ApplySelection(m_pPerformance, STATE_SELECTION_CLEAR, nullptr, 0);
}

int CJoinCursor::Insert(ECBase* mark, CCAdd* command) {
    MCOpusDoc* document = GetOpusDocument();
    if (!mark || !document || !m_pPerformance)
        return 0;
    // Only what stands in the piece is joined: a mark over an event out of
    // it would keep that event playing and saved with no place in the score.
    MCEventList members;
    MCEventList& selected = document->GetSelection(0).GetEvents(0);
    for (POSITION pos = selected.GetHeadPosition(); pos;)
        if (ECBase* event = selected.GetNext(pos); CCAdd::IsInPiece(event))
            members.AddTail(event);
    if (members.GetCount() < kFewestMembers || !ChooseMembers(members))
        return 0;
    ECBase* first = members.GetHead();
    ECBase* staff = first->GetAncestor(ET_STAFF, -1);
    const MCTime* time = first->GetTime();
    const MCVoiceTrack* word = first->GetVoiceTrack();
    if (!staff || !time || !word || !mark->GetTime() || !mark->GetVoiceTrack())
        return 0;
    mark->SetTime(time);
    *mark->GetVoiceTrack() = *word;
    {
        // The engine reads the members while it renotates: they are joined
        // before the mark enters the piece.
        std::lock_guard lock(m_pPerformance->GetLock());
        for (POSITION pos = members.GetHeadPosition(); pos;)
            mark->AddChild(members.GetNext(pos), SORTED);
    }
    if (AddUnder(mark, staff, FCMidi::MidiNull(), command))
        return 1;
    // Refused: the mark goes back to the caller joined to nothing, so that
    // no note keeps a mark outside the piece.
    std::lock_guard lock(m_pPerformance->GetLock());
    mark->Ref();   // an emptied mark would let itself go
    mark->RemoveChildren(0);
    mark->Unref(0);
    return 0;
}

// ---- the slur tool ------------------------------------------------------------------------

int CSlurCursor::ChooseMembers(MCEventList& members) {
    // A part the notation cut from a note held over a bar line stands for
    // that note: the slur joins the note struck, which the notation keeps
    // when it makes the parts again (after an edit there, or reopened).
    MCEventList chosen;
    CTie ties;
    for (POSITION pos = members.GetHeadPosition(); pos;) {
        ECBase* member = members.GetNext(pos);
        if (auto* note = dynamic_cast<ECNote*>(member))
            for (ECTie* tie = ties.FindTieParent(note, TIE_BACKWARD); tie && !tie->IsPlaced();
                 tie = ties.FindTieParent(note, TIE_BACKWARD)) {
                ECNote* earlier = ties.FindNoteChild(tie, TIE_BACKWARD);
                if (!earlier || earlier == note)
                    break;
                note = earlier;
                member = note;
            }
        if (!chosen.Find(member))
            chosen.AddTail(member);
    }
    while (!members.IsEmpty())
        members.RemoveHead();
    for (POSITION pos = chosen.GetHeadPosition(); pos;)
        members.AddTail(chosen.GetNext(pos));
    return members.GetCount() >= kFewestMembers;
}

// ---- the tie tool -------------------------------------------------------------------------

int CTieCursor::Insert(ECBase* mark, CCAdd* command) {
    if (auto* tie = dynamic_cast<ECTie*>(mark))
        tie->SetPlaced(true);
    return CJoinCursor::Insert(mark, command);
}

int CTieCursor::ChooseMembers(MCEventList& members) {
    if (FilterSelection(members))
        return 1;
    const unsigned text = RefusalText(m_refusal);
    if (text)
        ShowPrompt(text, MB_OK | MB_ICONINFORMATION);
    return 0;
}

int CTieCursor::FilterSelection(MCEventList& list) {
    std::vector<Candidate> notes;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        auto* note = dynamic_cast<ECNote*>(list.GetNext(pos));
        auto* display = note ? dynamic_cast<DCctNote*>(note->GetData(DK_NOTATION, 0)) : nullptr;
        if (display)
            notes.push_back({note, display, StartInPiece(note, *display), TrackOf(note)});
    }
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Candidate& a, const Candidate& b) { return a.start < b.start; });
    list.RemoveAll();
    m_refusal = notes.size() < static_cast<size_t>(kFewestMembers) ? Refusal::kTooFew : Refusal::kOtherPitch;
    CTie ties;
    for (size_t i = 0; i < notes.size(); ++i)
        for (size_t j = i + 1; j < notes.size(); ++j) {
            const Refusal found = Judge(notes[i], notes[j], ties);
            if (found == Refusal::kNone) {
                list.AddTail(notes[i].note);
                list.AddTail(notes[j].note);
                m_refusal = Refusal::kNone;
                return 1;
            }
            m_refusal = std::max(m_refusal, found);
        }
    return 0;
}
