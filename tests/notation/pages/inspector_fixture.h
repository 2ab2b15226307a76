// A score window with the Inspector beside it, for the inspector pages'
// tests: the tools' piece opened (toolview_support.h: measure 2 holds G4,
// B4 and E4 on beats 1, 2 and 4), an Inspector made on the main frame and
// told of the states the main frame routes to it (1200, 1201, 1303, 1700 to
// 1704), and every 1200 logged by its items. The plug-in's own records
// choose the pages, as in the program.
//
// A test selects elements with the selection state 1701 applied to the
// performance, as a selection tool sends it, and works the shown page's
// controls as a user does; Apply is pressed once the idle update has
// enabled it. The buttons' repeats run on the manual clock.
// UI thread (the test's).
#pragma once

#include "interface/document/pluginrecords.h"
#include "interface/inspector/inspector.h"
#include "model/appstates.h"
#include "model/basiccommands.h"
#include "model/editstates.h"
#include "model/staff.h"
#include "platform/core/clock.h"
#include "platform/ui/controlbar.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/propsheet.h"
#include "tests/notation/pages/inspector_beside.h"
#include "tests/notation/tools/toolview_support.h"

#include <QImage>

#include <string>
#include <vector>

namespace page_test {

// One item of a logged edit.
struct EditItem {
    ECBase* event;
    int code;              // the item kind; 0 for a move
    ECBase* newParent;     // a move's
    MCTime newTime;
};

class InspectorFixture : public tool_test::ToolView {
protected:
    InspectorFixture();

    void TearDown() override;

    // The piece opened (the tools' piece, or the file given) and the
    // Inspector beside it; false when either failed.
    bool OpenWithInspector(const std::vector<uint8_t>& bytes = tool_test::PieceFile());

    // The selection replaced by `elements`, the Inspector refilled, the logs
    // emptied.
    void Select(const std::vector<ECBase*>& elements);
    // The tabs' titles, in order.
    std::vector<std::string> Tabs() const;
    // The shown page when it is a `Page`, else the first tab's that is; null
    // when no tab shows one.
    template <class Page>
    Page* Shown() {
        return InspectorBeside::Shown<Page>(inspector);
    }

    // Apply pressed as the user presses it: the button enabled first, as
    // the idle update does.
    void Apply();
    void CancelPage();
    // Whether the idle update enables Apply.
    bool ApplyEnabled();

    // Puts `element` under `parent` at `quarters` on staff `track` (voice
    // 0), with its display data.
    template <class Element>
    Element* Add(Element* element, ECBase* parent, float quarters, int track = 1) {
        MCTime time(quarters);
        element->SetTime(&time);
        if (MCVoiceTrack* word = element->GetVoiceTrack())
            word->SetTrack(track);
        performance->Lock();
        parent->AddChild(element, 1);
        performance->Unlock();
        element->GetData(DK_NOTATION, 1);
        return element;
    }
    // Adds `mark` at `quarters` under the conductor staff by command, laid
    // out as the view lays out an edit.
    ECBase* AddMark(ECBase* mark, float quarters);
    ECStaff* Staff() { return static_cast<ECStaff*>(Conductor()->GetTrack(1, 1, 0)); }
    // The score laid out again and painted; false when the layout failed.
    bool Relayout();

    // The view as the screen shows it once the pending paints are done.
    QImage Painted();
    // An element's frame in device pixels.
    CRect DeviceFrame(ECBase* element);
    // The mean row of the pixels of colour `ink` in `area`; -1 for none.
    static double InkRow(const QImage& image, const CRect& area, QRgb ink);
    // How many pixels of `area` differ between two paintings.
    static int Changed(const QImage& before, const QImage& after, const CRect& area);

    // The kinds of the last edit's items for `element`, in order.
    std::vector<int> ItemsOf(ECBase* element) const;

    // The control's notification, as a user's click or choice sends it.
    static void Notify(CWnd& page, int id, int code);
    // Text typed into a control as the keyboard does, over all of its text.
    static void Type(CWnd& parent, int id, const std::string& text);
    // The pressed one of `count` state buttons from `first`: -1 none, -2
    // more than one.
    static int Pressed(CWnd& page, int first, int count);
    // The checked one of `count` radios from `first`: -1 none, -2 more than one.
    static int Checked(CWnd& page, int first, int count);
    // A form's window visible, in the page's rectangle for it.
    static bool ShownAt(CWnd& form, CWnd& page, const CRect& place);

    CManualClock clock;                    // the buttons' repeats run on it
    CPropertiesWnd* inspector = nullptr;   // deletes itself with its window
    std::vector<std::vector<EditItem>> edits;   // per 1200
    int doneCount = 0;                          // 1201s

private:
    static int OnState(ECBase*, int flag, void* data, void* user);

    InspectorBeside beside;
};

}  // namespace page_test
