// CSelectionOrigin and CSelectionOffset (see selectionoffset.h).
#include "notation/tools/selectionoffset.h"

#include "model/event.h"
#include "model/eventtypes.h"
#include "model/lists.h"
#include "notation/display/base.h"
#include "sequencer/performers.h"

#include <algorithm>

namespace {

// True for notes and grace notes only; no other type is given a pitch or voice by this file.
bool IsNote(const ECBase* element) {
    const int type = element->GetClassType();
    return type == ET_NOTE || type == ET_GRACENOTE;
}

// The key a note sounds (its performer's first data byte); -1 without a performer.
int PlayedKey(ECBase* element) {
    // Slot 0 of the sequencer data must be a MIDI performer for a key to be read; anything else
    // answers -1.
    auto* performer = dynamic_cast<DCsqMidi*>(element->GetData(DK_SEQUENCER, 0));
    return performer ? performer->GetMidiData().GetDataByte1() : -1;
}

DCctBase* DisplayOf(ECBase* element) {
    return dynamic_cast<DCctBase*>(element->GetData(DK_NOTATION, 0));
}

}  // namespace

// Zero distances, not NONE: a reset offset moves the pitch and voice by nothing.
void CSelectionOffset::Reset() {
    m_time = MCTime();
    m_nPitch = 0;
    m_nVoice = 0;
    m_display = CSize(0, 0);
}

CSelectionOrigin::CSelectionOrigin() : m_time(MCTime::TimeNull()) {}

void CSelectionOrigin::Add(ECBase* element) {
    if (!element)
        return;
    // An element of no time of its own (the null time) says nothing of
    // where the group starts.
    if (const MCTime* time = element->GetTime(); time && *time != MCTime::TimeNull())
        if (m_time == MCTime::TimeNull() || *time < m_time)
            m_time = *time;
    // Pitch and voice are read only while the pitch is still unknown, so the first note with a
    // played key fixes the pitch; a note without a performer leaves -1, and the next note is
    // tried.
    if (IsNote(element) && m_nPitch == -1) {
        const int key = PlayedKey(element);
        if (key >= 0)
            m_nPitch = key;
        if (const MCVoiceTrack* word = element->GetVoiceTrack(); word && m_nVoice == -1)
            m_nVoice = word->GetVoice();
    }
    DCctBase* display = DisplayOf(element);
    if (!display)
        return;
    const CPoint p = display->GetPosition();
    // An all-zero rectangle counts as no position yet. A first point at (0, 0) therefore leaves it
    // looking empty, and the next element's point replaces it.
    if (m_rect.left == 0 && m_rect.top == 0 && m_rect.right == 0 && m_rect.bottom == 0) {
        m_rect = CRect(p.x, p.y, p.x, p.y);
        return;
    }
    // Only frames span an area; every other element keeps to the first
    // element's point, so a group's shape is measured from where it begins.
    if (element->GetClassType() != ET_FRAME)
        return;
    m_rect.left = std::min<int>(m_rect.left, p.x);
    m_rect.right = std::max<int>(m_rect.right, p.x);
    // With y up, top keeps the larger y and bottom the smaller: frames at y 40 and 10 give top 40
    // and bottom 10.
    m_rect.top = std::max<int>(m_rect.top, p.y);
    m_rect.bottom = std::min<int>(m_rect.bottom, p.y);
}

void CSelectionOrigin::AddList(MCEventList& list) {
    for (POSITION pos = list.GetHeadPosition(); pos;)
        Add(list.GetNext(pos));
}

void CSelectionOrigin::MoveTo(const CSelectionOrigin& anchor) {
    if (anchor.m_time != MCTime::TimeNull())
        m_time = anchor.m_time;
    if (anchor.m_nPitch != -1)
        m_nPitch = anchor.m_nPitch;
    if (anchor.m_nVoice != -1)
        m_nVoice = anchor.m_nVoice;
}

void CSelectionOrigin::MoveTo(const MCTime& time, int pitch) {
    m_time = time;
    if (pitch != -1)
        m_nPitch = pitch;
}

// Each distance is the element's value minus the reference's: key 64 against a reference pitch of
// 60 gives +4.
int CSelectionOrigin::GetOffset(ECBase* element, CSelectionOffset& offset) const {
    if (!element)
        return 1;
    if (const MCTime* time = element->GetTime())
        offset.m_time = *time - m_time;
    if (IsNote(element)) {
        const int key = PlayedKey(element);
        if (key >= 0)
            offset.m_nPitch = key - m_nPitch;
        if (const MCVoiceTrack* word = element->GetVoiceTrack())
            offset.m_nVoice = word->GetVoice() - m_nVoice;
    }
    if (DCctBase* display = DisplayOf(element)) {
        const CPoint p = display->GetPosition();
        // Measured from the rectangle's left and top, which is the first element's point unless
        // frames widened it.
        offset.m_display = CSize(p.x - m_rect.left, p.y - m_rect.top);
    }
    return 1;
}
