// Drags of the selection in a score window, played by a drag script: the
// insert tools' fixture with the selection made, a note pressed and the
// script's moves and drop played over a view of the document.
// UI thread (the test's).
#pragma once

#include "notation/autonote/notekey.h"
#include "platform/ui/dragdrop.h"
#include "tests/notation/tools/insertview_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace view_test {

class DragView : public tool_test::InsertView {
protected:
    using InsertView::InsertView;

    // The elements selected and `pressed` pressed: the script's moves then
    // play over `over`, the last one at `target`, and the drop.
    void DragSelected(CDragScript& drag, const std::vector<ECBase*>& selected, ECBase* pressed, CCantrel* over,
                      CPoint target, DWORD keys) {
        // Selected beforehand: a press on an element not yet selected
        // selects it and starts a drag at once, which would take the script.
        Select(selected);
        ASSERT_EQ(Selected().size(), selected.size());
        DragSelection(drag, pressed, over, target, keys);
    }
    // The selection, as it stands, dragged by `pressed` to `target`.
    void DragSelection(CDragScript& drag, ECBase* pressed, CCantrel* over, CPoint target, DWORD keys) {
        const CPoint head = HeadPoint(pressed);
        drag.Move(over, CPoint(target.x + 3, target.y), MK_LBUTTON | keys);
        drag.Move(over, target, MK_LBUTTON | keys);
        drag.Drop();
        Press(head);
        Release(head);
        Settle();
    }
    // The mode a palette tool left, back to selecting.
    void BackToSelect() {
        SCMode::s_nMode = STATE_MODE_SELECT;
        SCMode select(STATE_MODE_SELECT);
        document->UpdateAllViews(nullptr, STATE_MODE_SELECT, &select);
        Settle();
    }
    // The played note of the key in the piece (its first); null when none.
    ECNote* NoteOf(int key) {
        for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
            if (GetPlayedKey(note) == key)
                return static_cast<ECNote*>(note);
        return nullptr;
    }
};

}  // namespace view_test
