// Taking over a dialog's control as an object of this library's class.
//
// A dialog, a dialog bar or a form view made the control's window as a plain
// object of its kind; the control class takes that window over through it, so
// its own object lets go of it. Any other parent's child of the id is
// subclassed directly. Every control class of this library that binds itself
// to a template's control goes through here. User-interface thread only.
#pragma once

#include "platform/ui/wnd.h"

// TRUE when `control` now holds child `id` of `parent`.
BOOL MCTakeOverDlgItem(CWnd& control, UINT id, CWnd* parent);
