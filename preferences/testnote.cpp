#include "preferences/testnote.h"

#include "interface/controls/button.h"
#include "platform/core/resources.h"
#include "platform/devices/portavel.h"

namespace {

STRING_TABLE({IDS_PREFS_TEST_NOTE, "Click to play a test Midi note on the selected device."});

// The faces' blue ground shows the button face.
constexpr COLORREF kFaceKey = 0x00FF0000;
// The note sounds as the button goes down, not when it comes up.
constexpr int kTestButtonMode = MCStateButton::MODE_COMMAND_ON_PRESS | MCStateButton::MODE_EDGED;

// Note-on, channel 1, key 69 (A4), velocity 127; the note-off is the same
// message at velocity 0. Packed status first, as the device library takes it.
constexpr DWORD kTestNoteOn = 0x007F4590;
constexpr DWORD kTestNoteOff = 0x00004590;
constexpr DWORD kTestNoteMs = 250;
constexpr int kPlainMessage = 0;

}  // namespace

int AttachTestButton(MCButton& button, UINT id, CWnd* page) {
    if (!button.AutoLoad(id, page))
        return 0;
    button.SetTransparentColor(kFaceKey);
    button.SetButtonStyle(MCStateButton::STYLE_PUSH);
    button.SetButtonMode(kTestButtonMode);
    return 1;
}

void PlayTestNote(int device) {
    CPortavel* portavel = CPortavel::GetPortavel();
    if (!portavel || device < 0)
        return;
    portavel->SendMidiNote(device, kTestNoteOn, kTestNoteOff, kTestNoteMs, kPlainMessage);
}
