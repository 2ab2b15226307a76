// CChordCursor (see chordcursor.h).
#include "notation/tools/chordcursor.h"

#include "model/eventtypes.h"
#include "model/markings.h"
#include "notation/tools/chordsymboldlg.h"
#include "notation/tools/toolcursors.h"
#include "platform/ui/cursor.h"

namespace {

// Chord symbols stand on the measure's divisions.
constexpr int kSnapOn = 1;

}  // namespace

CChordCursor::CChordCursor(CToolHost* view, const std::vector<int>* parentTypes) : CInsertCursor(view, parentTypes) {
    // Snap is on, so the insert point lands on a measure division.
    SetSnap(kSnapOn);
    m_hCursor = LoadResourceCursor(IDC_CHORD_TOOL);
}

int CChordCursor::CanInsert(int eventType) {
    // Only a chord symbol, and only while a measure parent is under the pointer.
    return eventType == ET_CHORDSYMBOL && m_pParent ? 1 : 0;
}

void CChordCursor::OnMouseDragBegin(UINT /*flags*/, CPoint& /*point*/) {
    if (!m_pParent)
        return;
    // The picker gets no owner window here; whatever it returns goes straight to InsertPrototype.
    CChordSymbolDlg picker(nullptr);
    InsertPrototype(picker.PickChordSymbol());
}
