/*
 * Hands the take-over to TakeOverChildControl, passing the id as an int.
 */
#include "interface/controls/dlgitem.h"

#include "platform/ui/dlgctrl.h"

BOOL MCTakeOverDlgItem(CWnd& control, UINT id, CWnd* parent) {
    return TakeOverChildControl(parent, static_cast<int>(id), control);
}
