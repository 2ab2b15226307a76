// Editing the piece from the main window's dialogs while it records: the
// program as a person drives it, a MIDI file opened, Record pressed, a staff
// added and measures removed, both gathered into one batch by the recording;
// notes slurred in the score while it records, the document closed before the
// recording's queue runs the slur's add.
#include "app/addstaffdlg.h"
#include "app/mainbars.h"
#include "app/mainframe.h"
#include "app/removemeasuresdlg.h"
#include "app/staffwrightapp.h"
#include "interface/document/opusdoc.h"
#include "model/conductor.h"
#include "model/performance.h"
#include "model/preferences.h"
#include "notation/view/viewids.h"
#include "platform/core/filesys.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/docmanager.h"
#include "platform/ui/prompt_script.h"
#include "tests/app/app_support.h"
#include "tests/platform/messaging_support.h"
#include "tests/support/smf_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <fstream>
#include <vector>
#include <string>

namespace {

// Four bars of quarter-note C4 in 4/4 on channel 1, at 96 ticks a quarter.
std::string WriteFourBars(const AppTestFolder& folder) {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::Track notes;
    for (int beat = 0; beat < 16; ++beat)
        notes.NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60);
    notes.End();
    const smf_support::Bytes bytes = smf_support::File(1, 96).Add(conductor).Add(notes).GetBytes();
    const std::string path = folder.Path("four.mid");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The program started on the four bars: its document; null, the test failed,
// when it did not start.
MCOpusDoc* StartOnFourBars(CStaffwrightApp& app, const AppTestFolder& folder) {
    app.SetCommandLine({WriteFourBars(folder)});
    if (!app.InitInstance() || !dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
        ADD_FAILURE() << "the program did not start";
        return nullptr;
    }
    MCOpusDoc* doc = MCOpusDoc::GetActiveDoc();
    EXPECT_NE(doc, nullptr);
    return doc;
}

void PumpFor(std::chrono::milliseconds span) {
    const auto until = std::chrono::steady_clock::now() + span;
    messaging_test::PumpUntil([&] { return std::chrono::steady_clock::now() > until; });
}

}  // namespace

// Record, Add Staff (one, after the last), Remove Measures (one from
// measure 1): the staff is added and the measure removed while the
// recording goes on, and stopping leaves a sound piece of three measures.
TEST(RecordingEdits, AStaffAddedAndAMeasureRemovedWhileRecordingLeaveASoundPiece) {
    AppTestFolder folder;
    CPromptScript prompts;
    CDialogScript dialogs;
    CStaffwrightApp app;
    MCOpusDoc* doc = StartOnFourBars(app, folder);
    ASSERT_NE(doc, nullptr);
    auto* frame = static_cast<CMainFrame*>(AfxGetMainWnd());
    ECConductor* conductor = doc->GetBaseEvent()->GetConductor();
    ASSERT_EQ(conductor->GetMaxMeasureNumber(), 4);

    frame->SendMessage(WM_COMMAND, ID_TRANSPORT_RECORD);
    PumpFor(std::chrono::milliseconds(100));
    const int staves = conductor->GetMaxTrackNumber(TRACK_STAFF);
    dialogs.Queue(IDD_ADDSTAFF, [](CWnd& dlg) {
        CDialogScript::SetText(dlg, IDC_ADDSTAFF_COUNT, "1");
        CDialogScript::Click(dlg, IDOK);
    });
    dialogs.Queue(IDD_REMOVE_MEASURES, [](CWnd& dlg) {
        CDialogScript::SetText(dlg, IDC_REMMEAS_COUNT, "1");
        CDialogScript::SetText(dlg, IDC_REMMEAS_FROM, "1");
        CDialogScript::Click(dlg, IDOK);
    });
    frame->SendMessage(WM_COMMAND, 39132);   // Add Staff...
    frame->SendMessage(WM_COMMAND, 39136);   // Remove Measures...
    const std::vector<UINT> shown = dialogs.GetShown();
    EXPECT_EQ(std::vector<UINT>(shown.end() - std::min<size_t>(shown.size(), 2), shown.end()),
              (std::vector<UINT>{IDD_ADDSTAFF, IDD_REMOVE_MEASURES}));
    EXPECT_TRUE(messaging_test::PumpUntil([&] {
        return conductor->GetMaxTrackNumber(TRACK_STAFF) == staves + 1 && conductor->GetMaxMeasureNumber() == 3;
    }));
    PumpFor(std::chrono::milliseconds(300));   // the recording goes on over the edited piece
    frame->SendMessage(WM_COMMAND, ID_TRANSPORT_STOP);
    PumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(conductor->GetMaxMeasureNumber(), 3);
    EXPECT_EQ(conductor->GetMaxTrackNumber(TRACK_STAFF), staves + 1);

    prompts.Answer(IDNO);   // whatever it asks about saving
    app.CloseAllDocuments(FALSE);
    AfxGetMainWnd()->DestroyWindow();
    app.ExitInstance();
}

// Select All, Record, Slur, then the document closed at once: the slur is
// joined to its notes as it is given, and its add waits in the recording's
// queue, so it never runs on the piece. Closing must leave no note joined to
// that slur, or the two hold each other and are never freed. With Delete
// given too, the removal waits with the add and never runs either.
TEST(RecordingEdits, ASlurWhoseAddNeverRunsLetsGoOfItsNotes) {
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "slurred and deleted" : "slurred");
        AppTestFolder folder;
        CPromptScript prompts;
        SetProgramFolder(STAFFWRIGHT_PROGRAM_FOLDER);   // with the notation plug-in
        SaveIntPreference("Views\\Music Score", "Visible", 1);   // files open in the score window
        CStaffwrightApp app;
        MCOpusDoc* doc = StartOnFourBars(app, folder);
        ASSERT_NE(doc, nullptr);
        auto* frame = static_cast<CMainFrame*>(AfxGetMainWnd());
        CView* score = nullptr;
        for (CView* view : doc->GetViews())
            if (view->GetRuntimeClass()->m_lpszClassName == std::string("CCantrel"))
                score = view;
        ASSERT_NE(score, nullptr);

        score->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL);
        PumpFor(std::chrono::milliseconds(100));
        std::vector<ECBase*> notes;   // a reference on each, ours
        MCEventList& selected = doc->GetSelection(0).GetEvents(1);
        for (POSITION pos = selected.GetHeadPosition(); pos;) {
            ECBase* note = selected.GetNext(pos);
            note->Ref();
            notes.push_back(note);
        }
        ASSERT_EQ(notes.size(), 16u);
        frame->SendMessage(WM_COMMAND, ID_TRANSPORT_RECORD);
        PumpFor(std::chrono::milliseconds(100));
        score->SendMessage(WM_COMMAND, ID_NOTES_SLUR);
        ASSERT_EQ(notes.front()->GetParents()->GetCount(), 2);   // its measure and the slur
        if (deleted)
            score->SendMessage(WM_COMMAND, ID_EDIT_DELETE);

        prompts.Answer(IDNO);   // whatever it asks about saving
        app.CloseAllDocuments(FALSE);
        // What was posted arrives, and the closed piece goes once nothing
        // holds it: waited for, as long as a loaded machine takes.
        const auto letGo = [&] {
            return std::all_of(notes.begin(), notes.end(), [](ECBase* note) {
                return note->GetParents()->IsEmpty() && note->GetRefCount() == 1;
            });
        };
        messaging_test::PumpUntil(letGo);
        int joined = 0;
        int heldElsewhere = 0;
        for (ECBase* note : notes) {
            joined += !note->GetParents()->IsEmpty();
            heldElsewhere += note->GetRefCount() != 1;   // ours alone, or it lives on
            note->Unref(1);
        }
        EXPECT_EQ(joined, 0);
        EXPECT_EQ(heldElsewhere, 0);
        AfxGetMainWnd()->DestroyWindow();
        app.ExitInstance();
    }
}
