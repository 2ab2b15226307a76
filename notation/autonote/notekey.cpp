/*
 * Finds the key a note sounds from the first data byte of its sequencer MIDI data; a tied
 * continuation without such data borrows its chain head's.
 */
#include "notation/autonote/notekey.h"

#include "model/eventtypes.h"
#include "model/notes.h"
#include "model/plugin.h"
#include "notation/display/tiechains.h"
#include "sequencer/performers.h"

int GetPlayedKey(ECBase* note) {
    auto* performer = note ? dynamic_cast<DCsqMidi*>(note->GetData(DK_SEQUENCER, 0)) : nullptr;
    return performer ? performer->GetMidiData().GetDataByte1() : -1;
}

int GetNoteKey(ECBase* note) {
    const int key = GetPlayedKey(note);
    // A found key, a null element or a non-note returns here; -1 means no key.
    if (key >= 0 || !note || note->GetClassType() != ET_NOTE)
        return key;
    // A continuation sounds as the head of its chain.
    CTie chain;
    ECNote* head = chain.GetHeadOfTie(static_cast<ECNote*>(note));
    return head && head != note ? GetPlayedKey(head) : -1;
}
