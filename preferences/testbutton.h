// The device pages' "TEST" picture button: its faces are the pictures named
// after its text ("TEST0", "TEST1" ...), keyed out on blue, and it sounds the
// test note (PlayTestNote, midipages.h) as it goes down. User-interface thread
// only.
#pragma once

#include "platform/core/window.h"

class CWnd;
class MCButton;

// Takes over the page's template button `id` as the test button. 0 when the
// page has no such control.
int AttachTestButton(MCButton& button, UINT id, CWnd* page);
