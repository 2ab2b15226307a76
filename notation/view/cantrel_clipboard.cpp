// The notation view's clipboard: Cut, Copy and Paste, and the start of a
// drag of the selection (a drag is a copy handed to the drag loop instead
// of the clipboard).
#include "notation/view/cantrel.h"

#include "interface/document/oledata.h"
#include "interface/document/oledatainfo.h"
#include "interface/document/opusdoc.h"
#include "model/appstates.h"
#include "model/eventtypes.h"
#include "model/frame.h"
#include "model/groupmarks.h"
#include "model/notes.h"
#include "model/states.h"
#include "notation/display/base.h"
#include "notation/display/tiechains.h"
#include "notation/tools/musiccursor.h"
#include "platform/ui/cmdui.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/paint.h"

#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// What a copy describes of copied frames: the union of their rectangles
// (device units) and where the pointer holds it: where it was pressed, for
// a drag (the pointer has left that point by the drag distance since), else
// where it is.
void DescribeFrames(CCantrel& view, MCEventList& frames, COleDataInfo& info, const CPoint* pressed) {
    CClientDC dc(&view);
    view.OnPrepareDC(&dc);
    CRect all;
    all.SetRectEmpty();
    for (POSITION pos = frames.GetHeadPosition(); pos;) {
        auto* display = dynamic_cast<DCctBase*>(frames.GetNext(pos)->GetData(DK_NOTATION, 1));
        if (!display)
            continue;
        display->SetFrameDirty(1);
        CRect frame;
        display->GetVirtualFrame(&frame, 0);
        view.VPtoDP(&dc, &frame);
        frame.NormalizeRect();
        if (all.IsRectEmpty())
            all = frame;
        else
            all.UnionRect(all, frame);
    }
    CPoint pointer(0, 0);
    if (pressed) {
        pointer = CPoint(pressed->x - all.left, pressed->y - all.top);
    } else if (GetCursorPos(&pointer)) {
        view.ScreenToClient(&pointer);
        pointer = CPoint(pointer.x - all.left, pointer.y - all.top);
    } else {
        pointer = CPoint(0, 0);
    }
    info.SetFrameInfo({all.Width(), all.Height()}, {pointer.x, pointer.y});
}

bool JoinsNotes(ECBase* element) {
    const int type = element->GetClassType();
    return type == ET_SLUR || type == ET_TIE;
}

// An element travels with its children: a child selected with its parent
// would be copied twice. Notes are children of the slurs and ties that join
// them too, yet a mark copied with its notes leaves them in the copy on
// their own: a paste places the notes, and the mark joins them again where
// it can. The list keeps its order.
void CollapseToCopied(MCEventList& elements) {
    MCEventList marks;   // which marks no other copied element holds
    marks.AddTail(&elements);
    marks.CollapseToAncestors();
    MCEventList rest;
    for (POSITION pos = elements.GetHeadPosition(); pos;)
        if (ECBase* element = elements.GetNext(pos); !JoinsNotes(element))
            rest.AddTail(element);
    rest.CollapseToAncestors();
    std::unordered_set<ECBase*> copied;
    for (POSITION pos = marks.GetHeadPosition(); pos;)
        if (ECBase* element = marks.GetNext(pos); JoinsNotes(element))
            copied.insert(element);
    for (POSITION pos = rest.GetHeadPosition(); pos;)
        copied.insert(rest.GetNext(pos));
    for (POSITION pos = elements.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        if (!copied.count(elements.GetNext(pos)))
            elements.RemoveAt(at);
    }
}

// A chord all of whose notes are copied is copied whole in their place, so
// that its own marks (an arpeggio, a trill) travel with them; what it holds
// leaves the copy. A chord only some of whose notes go stays behind. The
// list has been collapsed (CollapseToCopied) and keeps its order.
void TakeWholeChords(MCEventList& copied) {
    std::unordered_set<ECBase*> listed;
    for (POSITION pos = copied.GetHeadPosition(); pos;)
        listed.insert(copied.GetNext(pos));
    std::unordered_set<ECBase*> whole;
    for (POSITION pos = copied.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        ECBase* note = copied.GetNext(pos);
        ECBase* chord = note->GetClassType() == ET_NOTE ? note->GetAncestor(ET_CHORD, 1) : nullptr;
        if (!chord || whole.count(chord))
            continue;
        bool all = true;
        MCEventList* children = chord->GetChildren();
        for (POSITION in = children ? children->GetHeadPosition() : nullptr; in && all;)
            if (ECBase* child = children->GetNext(in); child->GetClassType() == ET_NOTE)
                all = listed.count(child) != 0;
        if (all && whole.insert(chord).second)
            copied.InsertBefore(at, chord);   // where its first copied note stood
    }
    if (whole.empty())
        return;
    // What a whole chord holds goes: the chords collapse the copy once more,
    // the marks that join notes left aside as CollapseToCopied leaves them.
    MCEventList kept;
    for (POSITION pos = copied.GetHeadPosition(); pos;)
        if (ECBase* element = copied.GetNext(pos); !JoinsNotes(element))
            kept.AddTail(element);
    kept.CollapseToAncestors();
    std::unordered_set<ECBase*> staying;
    for (POSITION pos = kept.GetHeadPosition(); pos;)
        staying.insert(kept.GetNext(pos));
    for (POSITION pos = copied.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        if (ECBase* element = copied.GetNext(pos); !JoinsNotes(element) && !staying.count(element))
            copied.RemoveAt(at);
    }
}

// What a copy says it holds: its elements' type (-2 when mixed), the
// marks that join copied notes left aside: they go where the notes go. A
// whole chord is described as its notes.
int CopiedType(MCEventList& copied) {
    int type = -1;
    for (POSITION pos = copied.GetHeadPosition(); pos;) {
        ECBase* element = copied.GetNext(pos);
        if (JoinsNotes(element))
            continue;
        const int own = element->GetClassType() == ET_CHORD ? ET_NOTE : element->GetClassType();
        if (type == -1)
            type = own;
        else if (type != own)
            return -2;
    }
    return type == -1 ? copied.GetEventType() : type;
}

// Where a drag pressed at `press` (view units) on `pressed` reads its
// travel from: the press, at a note's own staff step (a notehead spans more
// than one).
CPoint TravelStart(ECBase* pressed, CPoint press) {
    const int type = pressed ? pressed->GetClassType() : -1;
    if (type == ET_NOTE || type == ET_GRACENOTE)
        if (auto* display = dynamic_cast<DCctBase*>(pressed->GetData(DK_NOTATION, 0)))
            press.y = display->GetVirtualPosition().y;
    return press;
}

}  // namespace

void CCantrel::OnEditCut() {
    m_bCut = 1;
    OnEditCopy();
}

void CCantrel::OnEditCopy() {
    auto* document = DYNAMIC_DOWNCAST(MCOpusDoc, GetDocument());
    if (!m_pBaseEvent || !document)
        return;
    if (m_bDragging) {
        // A press on the selection is a drag only once the pointer leaves
        // the drag distance before the button comes up.
        CPoint pointer;
        GetCursorPos(&pointer);
        if (!DragDetect(this, pointer))
            return;
    }

    m_bCopying = 1;
    auto source = std::make_unique<COleDataOut>(document);
    MCEventList elements;
    elements.AddTail(&document->GetSelection(0).GetEvents(1));
    CollapseToCopied(elements);
    MCEventList dragged;   // what a move to another window takes away
    dragged.AddTail(&elements);
    TakeWholeChords(elements);
    SCSelection selection(STATE_SELECTION_CLEAR, &elements);
    const int type = CopiedType(selection.GetEvents(1));
    auto info = std::make_unique<COleDataInfo>();   // borrowed by the source while it lives
    info->SetEventType(type);
    MCEventList& copied = selection.GetEvents(1);
    if (type == ET_FRAME && !copied.IsEmpty()) {
        DescribeFrames(*this, copied, *info, m_bDragging ? &m_dragPressed : nullptr);
        if (copied.GetCount() == 1)
            OfferFrameObject(static_cast<ECFrame*>(copied.GetHead()), source.get());
    } else if (type == ET_TUPLET && !copied.IsEmpty()) {
        auto* tuplet = static_cast<ECTuplet*>(copied.GetAt(copied.FindEvent(ET_TUPLET)));
        info->SetTupletInfo(tuplet->GetIrregular(), tuplet->GetNormal(), tuplet->GetUnits());
    }
    // A note copied without the note the user tied it to goes as the page
    // shows it, not as the whole tie sounds. (A drag moves the note as it
    // sounds: the tie's first note dragged alone keeps the tie's length.)
    if (!m_bDragging) {
        std::vector<std::pair<ECBase*, MCTime>> lengths;
        for (const auto& [note, length] : CTie().LengthsCopiedApart(copied))
            lengths.emplace_back(note, length);
        source->SetCopiedLengths(std::move(lengths));
    }
    const int filled = source->SetFromSelection(selection, info.get());
    m_bCopying = 0;

    if (filled && m_bDragging) {
        m_bDragSource = 1;
        m_bDroppedHere = 0;
        const DROPEFFECT effect = source->DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
        if (effect == DROPEFFECT_NONE) {
            HideCursor(1);
            UpdateMusicCursor();
            ShowCursor();
        } else if (effect == DROPEFFECT_MOVE && !m_bDroppedHere) {
            // Moved to another window: what was dragged goes. Not the
            // selection: a drop into another view of this document has
            // made the copies the selection by now.
            DoCut(0, &dragged);
        }
        m_bDragSource = 0;
        m_bDroppedHere = 0;
    } else if (filled) {
        source.release()->SetClipboard();   // the clipboard's from here
        if (m_bCut)
            DoCut(0, nullptr);
    }
    m_bDragging = 0;
    m_bCut = 0;
}

void CCantrel::OnUpdateEditCut(CCmdUI* pCmdUI) {
    auto* document = DYNAMIC_DOWNCAST(MCOpusDoc, GetDocument());
    pCmdUI->Enable(document && !document->GetSelection(0).IsEmpty());
}

void CCantrel::OnUpdateEditCopy(CCmdUI* pCmdUI) {
    OnUpdateEditCut(pCmdUI);
}

void CCantrel::OnEditPaste() {
    DoPaste(DOPASTE_REPLACE, nullptr);
}

void CCantrel::OnUpdateEditPaste(CCmdUI* pCmdUI) {
    pCmdUI->Enable(CanPaste(nullptr, 0));
}

int CCantrel::CanPaste(COleDataIn* reader, DWORD flags) {
    auto* document = DYNAMIC_DOWNCAST(MCOpusDoc, GetDocument());
    if (!document || !m_pCursor)
        return 0;
    std::unique_ptr<COleDataIn> clipboard;
    if (!reader) {
        clipboard = std::make_unique<COleDataIn>(document);
        reader = clipboard.get();
        flags |= OLEDATA_ATTACH_CLIPBOARD;
    }
    if (!reader->CheckForData(static_cast<int>(flags)))
        return 0;
    // Data without a description can only become an embedded object.
    int type = ET_FRAME;
    const int attach = static_cast<int>(flags & OLEDATA_ATTACH_CLIPBOARD);
    if (reader->CheckForData(attach | OLEDATA_INFO)) {
        COleDataInfo info;
        if (reader->GetOurData(nullptr, &info, attach | OLEDATA_INFO))
            type = info.GetEventType();
    }
    if (type == ET_FRAME)
        return 1;
    return m_pCursor->GetParent() != nullptr;
}

int CCantrel::DoPaste(DWORD flags, COleDataIn* reader) {
    CWaitCursor wait;
    m_bPasting = 1;
    std::unique_ptr<COleDataIn> clipboard;
    int attach = 0;
    COleDataIn* given = reader;
    if (!reader) {
        clipboard = std::make_unique<COleDataIn>(DYNAMIC_DOWNCAST(MCOpusDoc, GetDocument()));
        reader = clipboard.get();
        attach = OLEDATA_ATTACH_CLIPBOARD;
    }
    int result = 0;
    if (reader->CheckForData(attach | OLEDATA_EVENTS)) {
        MCEventList elements;
        if (m_pBaseEvent && reader->GetOurData(&elements, nullptr, attach | OLEDATA_EVENTS)) {
            // The selection gives way only to what was placed.
            result = InsertEvents(elements, flags);
            // What went in is the selection; what the tools refused is not.
            if (result)
                (new SCSelection(STATE_SELECTION_REPLACE, &elements))->Apply(m_pBaseEvent);
            if (GetSafeHwnd())
                SetFocus();
        }
    } else {
        // An object made from the data replaces the selection once it stands.
        MCEventList replaced;
        auto* document = DYNAMIC_DOWNCAST(MCOpusDoc, GetDocument());
        if (document && (flags & DOPASTE_REPLACE))
            replaced.AddTail(&document->GetSelection(0).GetEvents(1));
        result = InsertEventFromData(given, flags);
        if (result && !replaced.IsEmpty())
            DoCut(flags, &replaced);
    }
    m_bPasting = 0;
    return result;
}

std::optional<CCantrel::DragAnchor> CCantrel::s_dragAnchor;

void CCantrel::DoDrag(CPoint& point, ECBase* pressed) {
    if (TrackFrameHandle(point))
        return;
    m_bDragging = 1;
    m_dragPressed = point;
    s_dragAnchor.emplace();
    s_dragAnchor->origin.Add(pressed);
    s_dragAnchor->performance = m_pBaseEvent;
    s_dragAnchor->type = pressed ? pressed->GetClassType() : -1;
    s_dragAnchor->pressed = point;
    {
        CClientDC dc(this);
        OnPrepareDC(&dc);
        DPtoVP(&dc, &s_dragAnchor->pressed);
    }
    s_dragAnchor->start = TravelStart(pressed, s_dragAnchor->pressed);
    OnEditCopy();
    s_dragAnchor.reset();
    m_bDragging = 0;
}
