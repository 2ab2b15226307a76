#include "preferences/testbutton.h"

#include "interface/controls/button.h"

namespace {

// The faces' blue ground shows the button face.
constexpr COLORREF kFaceKey = 0x00FF0000;
// The note sounds as the button goes down, not when it comes up.
constexpr int kTestButtonMode = MCStateButton::MODE_COMMAND_ON_PRESS | MCStateButton::MODE_EDGED;

}  // namespace

int AttachTestButton(MCButton& button, UINT id, CWnd* page) {
    if (!button.AutoLoad(id, page))
        return 0;
    button.SetTransparentColor(kFaceKey);
    button.SetButtonStyle(MCStateButton::STYLE_PUSH);
    button.SetButtonMode(kTestButtonMode);
    return 1;
}
