// The notation view's edit tool: which tool serves which edit mode and
// prototype, the mouse, keys and timer routed to it, the mouse cursor, and
// the play cursor's life.
#include "notation/view/cantrel.h"

#include "model/appstates.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/groupmarks.h"
#include "model/markings.h"
#include "model/modifiers.h"
#include "model/notes.h"
#include "model/states.h"
#include "model/tempo.h"
#include "notation/tools/chordcursor.h"
#include "notation/tools/framecursor.h"
#include "notation/tools/gracenotecursor.h"
#include "notation/tools/highlightcursor.h"
#include "notation/tools/insertcursor.h"
#include "notation/tools/lyriccursor.h"
#include "notation/tools/markcursors.h"
#include "notation/tools/musiccursor.h"
#include "notation/tools/notecursor.h"
#include "notation/tools/playcursor.h"
#include "notation/tools/restcursor.h"
#include "notation/tools/selectcursor.h"
#include "notation/tools/signaturecursors.h"
#include "notation/tools/spancursor.h"
#include "notation/tools/tiecursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/paint.h"

#include <QWidget>

#include <vector>

namespace {

// Ruler lookups snap to the nearest division.
constexpr int kSnapOn = 1;

}  // namespace

// Only select, erase and insert modes yield a tool: select and erase ignore the prototype, while
// insert without a prototype and every other mode give null. m_pCursor can therefore be null, and
// every handler below checks it before use.
CMusicCursor* CCantrel::CreateMusicCursor(int mode, ECBase* prototype) {
    switch (mode) {
    case STATE_MODE_SELECT:
        return new CSelectCursor(this, nullptr);
    case STATE_MODE_ERASE:
        return new CEraseCursor(this, nullptr);
    case STATE_MODE_INSERT:
        return prototype ? CreateInsertCursor(*prototype) : nullptr;
    default:
        return nullptr;
    }
}

namespace {

// A note tool sounds the accidental its prototype holds.
void SetUpAccidental(CNoteCursor& cursor, ECBase& prototype) {
    // A prototype with no accidental beneath it leaves the tool's accidental as the tool's
    // constructor set it.
    if (auto* accidental = dynamic_cast<ECAccidental*>(prototype.GetDescendant(ET_ACCIDENTAL, -1)))
        cursor.SetAccidental(accidental->GetAccidentalType());
}

}  // namespace

// Serves both notes and tuplets. A tuplet passes its irregular and normal counts and the duration
// of a note found beneath it. A tuplet with no such note, or a note without a duration, gets a
// plain note tool.
CMusicCursor* CCantrel::CreateNoteCursor(ECBase& prototype, const std::vector<int>& parentTypes) {
    auto* cursor = new CNoteCursor(this, &parentTypes);
    if (auto* tuplet = dynamic_cast<ECTuplet*>(&prototype))
        if (auto* note = dynamic_cast<ECNote*>(tuplet->GetDescendant(ET_NOTE, -1)); note && note->GetDuration())
            cursor->SetTuplet(tuplet->GetIrregular(), tuplet->GetNormal(), *note->GetDuration());
    SetUpAccidental(*cursor, prototype);
    return cursor;
}

// The parent types are read from the prototype once. They are handed to most tools, but the frame,
// dynamic and tempo tools are built without them.
CMusicCursor* CCantrel::CreateInsertCursor(ECBase& prototype) {
    std::vector<int> parentTypes;
    prototype.GetParentTypes(parentTypes);
    switch (prototype.GetClassType()) {
    case ET_REPEAT: {
        auto* cursor = new CInsertCursor(this, &parentTypes);
        // Repeats snap to the nearest ruler division; pedals and transpositions do the same below.
        cursor->SetSnap(kSnapOn);
        return cursor;
    }
    // Marks on a note, accidentals and dots.
    case ET_ACCENT:
    case ET_ARPEGGIO:
    case ET_MORDENT:
    case ET_ORNAMENT:
    case ET_TREMOLO:
    case ET_TRILL:
    case ET_TURN:
        return new CNoteModifierCursor(this, &parentTypes);
    case ET_ACCIDENTAL:
        return new CAccidentalCursor(this, &parentTypes);
    case ET_DOT:
        return new CDotCursor(this, &parentTypes);
    case ET_CLEF:
        return new CClefCursor(this, &parentTypes);
    case ET_FLOWCONTROL:
        return new CFlowCursor(this, &parentTypes);
    case ET_KEY:
        return new CKeyCursor(this, &parentTypes);
    case ET_METER:
        return new CMeterCursor(this, &parentTypes);
    case ET_TEXT:
        return new CTextCursor(this, &parentTypes);
    // Marks over a stretch of time; dynamics and tempi know from the
    // palette's element whether theirs lasts.
    case ET_DYNAMIC:
        // The cast cannot fail here, because the class type is ET_DYNAMIC; the tempo case works
        // the same way with ET_TEMPO.
        return new CDynamicCursor(this, dynamic_cast<ECDynamic*>(&prototype));
    case ET_TEMPO:
        return new CTempoCursor(this, dynamic_cast<ECTempo*>(&prototype));
    case ET_PEDAL:
    case ET_TRANSPOSE: {
        auto* cursor = new CInsertRangeCursor(this, &parentTypes);
        cursor->SetSnap(kSnapOn);
        return cursor;
    }
    case ET_LYRIC:
        return new CLyricCursor(this, &parentTypes);
    case ET_GRACENOTE: {
        auto* cursor = new CGraceNoteCursor(this, &parentTypes);
        SetUpAccidental(*cursor, prototype);
        return cursor;
    }
    case ET_FRAME:
        return new CFrameCursor(this);
    case ET_CHORDSYMBOL:
        return new CChordCursor(this, &parentTypes);
    case ET_SLUR:
        return new CSlurCursor(this, &parentTypes);
    case ET_TIE:
        return new CTieCursor(this, &parentTypes);
    case ET_REST:
        return new CRestCursor(this, &parentTypes);
    case ET_NOTE:
    case ET_TUPLET:
        return CreateNoteCursor(prototype, parentTypes);
    default:
        // Any other element type gets a plain insert tool, which, unlike the repeat's, is not told
        // to snap.
        return new CInsertCursor(this, &parentTypes);
    }
}

// Builds a fresh prototype of the given type and holds a reference only while the tool is built.
// After Unref(1) the tool must already have taken what it needs. If CreateEvent returns null, only
// select and erase modes still yield a tool.
CMusicCursor* CCantrel::CreateMusicCursor(int mode, int eventType) {
    ECBase* prototype = ECBase::CreateEvent(eventType);
    if (prototype)
        prototype->Ref();
    CMusicCursor* cursor = CreateMusicCursor(mode, prototype);
    if (prototype)
        prototype->Unref(1);
    return cursor;
}

void CCantrel::UpdateMusicCursor() {
    // The old tool is deleted before the new one is made, so the view never holds two at once.
    delete m_pCursor;
    m_pCursor = nullptr;
    // The palette answers a new copy, ours: the tool takes what it needs
    // from it, then it is taken apart and released.
    ECBase* prototype = SCMode::GetEvent();
    if (prototype)
        prototype->Ref();
    m_pCursor = CreateMusicCursor(SCMode::s_nMode, prototype);
    // Forgetting the tool's point makes the next press move the new tool under the pointer before
    // the press reaches it.
    m_toolPoint.reset();
    if (prototype) {
        prototype->RemoveChildren(1);
        prototype->Unref(1);
    }
}

void CCantrel::DeleteCursors() {
    // Both pointers are nulled after deletion, so a second call deletes nothing, and later null
    // checks see no tool.
    delete m_pCursor;
    m_pCursor = nullptr;
    delete m_pPlayCursor;
    m_pPlayCursor = nullptr;
}

void CCantrel::HideCursor(int reset) {
    if (!m_pCursor)
        return;
    m_pCursor->Hide();
    // A reset also forgets the tool's point, so the next press brings the tool back under the
    // pointer first.
    if (reset) {
        m_pCursor->Reset();
        m_toolPoint.reset();
    }
}

void CCantrel::ShowCursor() {
    if (m_pCursor)
        m_pCursor->Show();
}

void CCantrel::CommitPendingEdit() {
    if (m_pCursor)
        m_pCursor->CommitTyping();
}

// ---- the mouse ------------------------------------------------------------------------------

void CCantrel::UpdateCursor() {
    const bool inside = (m_flags & SV_POINTER_INSIDE) != 0;
    // The base view's cursor is shown when the pointer is outside the view, when quick scroll is
    // armed or grabbing, or when there is no tool.
    if (!inside || (m_flags & (SV_QUICKSCROLL_ARMED | SV_QUICKSCROLL_GRAB)) || !m_pCursor) {
        MCScrollView::UpdateCursor();
        return;
    }
    HCURSOR cursor = m_pCursor->GetCursor();
    ::SetCursor(cursor);
    // The tool's cursor also goes to the widget when there is one and the tool gave a cursor.
    if (GetWidget() && cursor)
        GetWidget()->setCursor(*cursor);
}

void CCantrel::OnMouseDragBegin(UINT nFlags, CPoint point) {
    SetFocus();
    if (!m_pCursor)
        return;
    // A press where the tool has not followed the pointer (it jumped there,
    // or a control holding the capture took the move) first moves the tool
    // there: the tools begin from what they found under the pointer.
    if (!m_toolPoint || m_toolPoint->x != point.x || m_toolPoint->y != point.y) {
        // For example, a move to (10, 20) records that point, and a press there goes straight to
        // the tool. A press at (12, 20) first calls Update at (12, 20).
        m_pCursor->Update(point, 1);
        m_toolPoint = point;
    }
    m_pCursor->OnMouseDragBegin(nFlags, point);
}

void CCantrel::OnMouseDragContinue(UINT nFlags, CPoint point) {
    if (m_pCursor)
        m_pCursor->OnMouseDragContinue(nFlags, point);
}

void CCantrel::OnMouseDragEnd(UINT nFlags, CPoint point) {
    if (m_pCursor)
        m_pCursor->OnMouseDragEnd(nFlags, point);
}

void CCantrel::SetMouseDrag(int dragging) {
    // While this flag is set, OnMouseMove treats the view as busy and stops moving the tool.
    if (dragging)
        m_flags |= SV_MOUSE_DRAG;
    else
        m_flags &= ~SV_MOUSE_DRAG;
}

void CCantrel::OnMouseMove(UINT nFlags, CPoint point) {
    const bool busy = (m_flags & (SV_QUICKSCROLL_GRAB | SV_MOUSE_DRAG)) != 0;
    // During a margin drag, moves resize the margin instead of reaching the tool or the base view.
    // A move whose snapped edge equals the current right edge does nothing, so views are retiled
    // only when the edge crosses a snap step.
    if (m_bMarginDrag) {
        if (busy)
            return;
        const int edge = SnapMarginEdge(point.x);
        if (edge == m_marginRect.right)
            return;
        m_marginRect.right = edge;
        TileViews(TRUE);
        UpdateScrollBars();
        return;
    }
    // Recording the point here is what lets a press at the same spot skip a second Update.
    if (!busy && m_pCursor) {
        m_pCursor->Update(point, 1);
        m_toolPoint = point;
    }
    MCScrollView::OnMouseMove(nFlags, point);
}

// ---- keys and the timer ---------------------------------------------------------------------

void CCantrel::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    switch (nChar) {
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        // GetKeyState is negative while Control is held. Ctrl plus an arrow nudges, while plain
        // arrows fall through to the base view.
        if (GetKeyState(VK_CONTROL) < 0) {
            OnNudge(nChar);
            return;
        }
        break;
    case VK_DELETE:
        // Delete acts whatever modifiers are held.
        OnEditDelete();
        return;
    case 'A':
        if (GetKeyState(VK_CONTROL) < 0) {
            OnEditSelectAll();
            return;
        }
        break;
    // The clipboard's keys, the view's own like Del (see app/menus.cpp).
    case 'X':
    case 'C':
    case 'V':
        if (GetKeyState(VK_CONTROL) < 0) {
            if (nChar == 'X')
                OnEditCut();
            else if (nChar == 'C')
                OnEditCopy();
            else if (CanPaste(nullptr, 0))
                OnEditPaste();
            // Ctrl+V is taken by the view even when nothing can be pasted, so it never reaches the
            // base view.
            return;
        }
        break;
    default:
        break;
    }
    MCScrollView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CCantrel::OnTimer(UINT_PTR nIDEvent) {
    // Only the blink timer is handled here; every other timer goes to the base view.
    if (nIDEvent != ID_TIMER_BLINK) {
        MCScrollView::OnTimer(nIDEvent);
        return;
    }
    if (!m_pCursor)
        return;
    // Each tick draws the tool on a new client DC set up by OnPrepareDC, so the tool draws with
    // the view's current mapping and scroll. With no tool, a tick draws nothing.
    CClientDC dc(this);
    OnPrepareDC(&dc);
    m_pCursor->Draw(&dc);
}
