// The document: its header bytes, the selections and transport state it keeps
// from notifications, the views it passes them to, the active document, and
// the release of closed trees.
#include "interface/document/opusdoc.h"
#include "model/appstates.h"
#include "model/basiccommands.h"
#include "model/commandmgr.h"
#include "model/editstates.h"
#include "model/notes.h"
#include "model/performance.h"
#include "model/states.h"
#include "platform/core/archive.h"
#include "platform/core/file.h"
#include "tests/interface/document/doc_support.h"
#include "tests/platform/file_support.h"
#include "tests/platform/messaging_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// ---------------------------------------------------------------- header

struct HeaderCase {
    // The bytes the archive reads, in file order.
    std::vector<uint8_t> bytes;
    int format;
    int version;
    // How far the file is read once the archive closes: 8 for a magic and a four-byte version, 4
    // for a magic alone, 2 for a file too short to hold one.
    uint64_t consumed;
};

TEST(MCOpusHeader, ReadsTheMagicAndVersion) {
    // 'MMMF' followed by 2,0,0,0 reads as version 2 and takes eight bytes, leaving the last one;
    // 'OPUS' is native at version 0 with no version field read, so four go; a MIDI header chunk is
    // unknown at -1 after its four-byte magic; two bytes alone are unknown and both are consumed.
    const HeaderCase cases[] = {
        {{'M', 'M', 'M', 'F', 2, 0, 0, 0, 0xAA}, DF_NATIVE, 2, 8},
        {{'O', 'P', 'U', 'S', 0xAA, 0xBB}, DF_NATIVE, 0, 4},
        {{'M', 'T', 'h', 'd', 0, 0, 0, 6}, DF_UNKNOWN, -1, 4},
        {{'M', 'M'}, DF_UNKNOWN, -1, 2},
    };
    for (const HeaderCase& c : cases) {
        CMemFile file(c.bytes);
        {
            CArchive ar(&file, CArchive::load);
            MCOpusHeader header;
            header.Serialize(ar);
            EXPECT_EQ(header.GetFormat(), c.format);
            EXPECT_EQ(header.GetVersion(), c.version);
            ar.Close();
        }
        EXPECT_EQ(file.GetPosition(), c.consumed);
    }
}

// Even with a MIDI format set, storing writes the native magic and version 2, eight bytes and
// nothing more.
TEST(MCOpusHeader, WritesMagicAndVersionWhateverTheFormat) {
    MCOpusHeader header;
    header.SetFormat(DF_MIDI_TYPE1);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        header.Serialize(ar);
        ar.Close();
    }
    // Detach hands back the whole written buffer, so any extra byte would fail the comparison.
    EXPECT_EQ(file.Detach(), (std::vector<uint8_t>{'M', 'M', 'M', 'F', 2, 0, 0, 0}));
}

// ---------------------------------------------------------------- the document

// A view that records every update it receives.
class RecordingView : public CView {
public:
    // One notification as OnUpdate received it.
    struct Update {
        long hint;
        CObject* object;
    };
    // Appends in arrival order; nothing is filtered.
    void OnUpdate(CView*, long hint, CObject* object) override { updates.push_back({hint, object}); }
    std::vector<Update> updates;
};

class MCOpusDocTest : public ::testing::Test, public doc_support::DocumentParts {
protected:
    // Each test starts on a fresh piece built by the shared document helpers.
    void SetUp() override { NewPiece(); }

    ECNote* AddNote(float time) {
        auto* note = new ECNote;
        MCTime at(time);
        note->SetTime(&at);
        doc->GetBaseEvent()->AddChild(note, 1);
        return note;
    }
    // Builds a selection state of the given code holding these events and applies it to the root;
    // the test reaches the document's selections only through that notification.
    void Select(unsigned code, std::initializer_list<ECBase*> events) {
        auto* state = new SCSelection(code);
        for (ECBase* event : events)
            state->AddToSelection(event);
        state->Apply(doc->GetBaseEvent());
    }
    // Copies list 0 in its own order, so comparisons check order as well as members.
    static std::vector<ECBase*> Events(SCSelection& selection) {
        std::vector<ECBase*> events;
        MCEventList& list = selection.GetEvents(0);
        for (POSITION pos = list.GetHeadPosition(); pos;)
            events.push_back(list.GetNext(pos));
        return events;
    }
};

// A new piece has no file format yet but is already at version 2, header and root alike, and has a
// conductor.
TEST_F(MCOpusDocTest, StartsAsANewPiece) {
    EXPECT_EQ(doc->GetHeader()->GetFormat(), DF_UNKNOWN);
    EXPECT_EQ(doc->GetHeader()->GetVersion(), 2);
    ASSERT_NE(doc->GetBaseEvent(), nullptr);
    EXPECT_EQ(doc->GetBaseEvent()->GetVersion(), 2);
    EXPECT_NE(doc->GetSequence()->GetConductor(), nullptr);
    // The same index gives back the same selection object; another index, here 5, gives a
    // different one.
    EXPECT_EQ(&doc->GetSelection(0), &doc->GetSelection(0));
    EXPECT_NE(&doc->GetSelection(0), &doc->GetSelection(5));
    // Transport starts stopped and nothing is marked modified.
    EXPECT_EQ(doc->GetPerformState().GetCode(), unsigned(STATE_PERFORM_STOP));
    EXPECT_FALSE(doc->IsModified());
}

// Slot 0 holds the current selection and slot 1 the one before it, copied whole at each change.
TEST_F(MCOpusDocTest, SelectionsKeepThePreviousOneAsAFullCopy) {
    ECNote* a = AddNote(0);
    ECNote* b = AddNote(1);
    ECNote* c = AddNote(2);
    Select(STATE_SELECTION_REPLACE, {a, b});
    EXPECT_EQ(Events(doc->GetSelection(0)), (std::vector<ECBase*>{a, b}));

    Select(STATE_SELECTION_REPLACE, {c});
    EXPECT_EQ(Events(doc->GetSelection(0)), (std::vector<ECBase*>{c}));
    EXPECT_EQ(Events(doc->GetSelection(1)), (std::vector<ECBase*>{a, b}));

    // Adding a to {c} gives {a, c}: a, at time 0, comes ahead of c at time 2 though it was added
    // after it, and slot 1 becomes {c}.
    Select(STATE_SELECTION_ADD, {a});
    EXPECT_EQ(Events(doc->GetSelection(0)), (std::vector<ECBase*>{a, c}));
    EXPECT_EQ(Events(doc->GetSelection(1)), (std::vector<ECBase*>{c}));

    // Removing c leaves {a}; clearing then empties slot 0 and keeps {a} as the previous one.
    Select(STATE_SELECTION_REMOVE, {c});
    EXPECT_EQ(Events(doc->GetSelection(0)), (std::vector<ECBase*>{a}));

    Select(STATE_SELECTION_CLEAR, {});
    EXPECT_TRUE(doc->GetSelection(0).IsEmpty());
    EXPECT_EQ(Events(doc->GetSelection(1)), (std::vector<ECBase*>{a}));
}

TEST_F(MCOpusDocTest, TransportAndEditsAreKeptAndEveryStateReachesTheViews) {
    // Two views, to show that each one receives every state, not only the first.
    RecordingView first, second;
    doc->AddView(&first);
    doc->AddView(&second);

    // Pause while stopped: a transport code the idle sequence takes quietly.
    auto* pause = new SCPerform(STATE_PERFORM_PAUSE);
    // With asynchrony off the checks right after Apply can see the new transport state.
    pause->SetAsynchronous(0);
    pause->Apply(doc->GetBaseEvent());
    (new SCEventEdit(STATE_EVENTS_EDITED))->Apply(doc->GetBaseEvent());

    EXPECT_EQ(doc->GetPerformState().GetCode(), unsigned(STATE_PERFORM_PAUSE));
    EXPECT_TRUE(doc->IsModified());
    // Each view's hints are searched rather than compared whole, so only the presence of the two
    // hints is required.
    for (RecordingView* view : {&first, &second}) {
        std::vector<long> hints;
        for (const auto& update : view->updates)
            hints.push_back(update.hint);
        EXPECT_NE(std::find(hints.begin(), hints.end(), long(STATE_PERFORM_PAUSE)), hints.end());
        EXPECT_NE(std::find(hints.begin(), hints.end(), long(STATE_EVENTS_EDITED)), hints.end());
    }
    // Stopping returns the transport to its starting state before the test ends.
    auto* stop = new SCPerform(STATE_PERFORM_STOP);
    stop->SetAsynchronous(0);
    stop->Apply(doc->GetBaseEvent());
    EXPECT_EQ(doc->GetPerformState().GetCode(), unsigned(STATE_PERFORM_STOP));
    // The views live on the stack, so they are taken off the document before they go out of scope.
    doc->RemoveView(&first);
    doc->RemoveView(&second);
}

TEST_F(MCOpusDocTest, TheActiveDocumentCarriesItsPerformance) {
    // A second document, with its own new piece, to switch to.
    std::unique_ptr<MCOpusDoc> other = MakeDocument();
    other->OnNewDocument();

    // SetActiveDoc returns the document active before; with none yet that is null, and the new
    // one's root becomes the active performance.
    EXPECT_EQ(MCOpusDoc::SetActiveDoc(doc.get()), nullptr);
    EXPECT_EQ(ECPerformance::GetActivePerformance(), doc->GetBaseEvent());

    // The active document again: returned, nothing touched.
    ECPerformance::SetActivePerformance(nullptr);
    // Making the active document active again returns it and leaves the performance alone, so the
    // null set just before stays.
    EXPECT_EQ(MCOpusDoc::SetActiveDoc(doc.get()), doc.get());
    EXPECT_EQ(ECPerformance::GetActivePerformance(), nullptr);

    // Switching returns the old document and makes the new one's root the active performance.
    EXPECT_EQ(MCOpusDoc::SetActiveDoc(other.get()), doc.get());
    EXPECT_EQ(ECPerformance::GetActivePerformance(), other->GetBaseEvent());

    // Closing another document leaves the active one; closing the active one
    // leaves none.
    doc->OnCloseDocument();
    EXPECT_EQ(MCOpusDoc::GetActiveDoc(), other.get());
    other->OnCloseDocument();
    EXPECT_EQ(MCOpusDoc::GetActiveDoc(), nullptr);
    EXPECT_EQ(ECPerformance::GetActivePerformance(), nullptr);
}

TEST_F(MCOpusDocTest, ClosingAnnouncesItAndReleasesTheTreeOnAThreadOfItsOwn) {
    RecordingView view;
    doc->AddView(&view);
    // The root pointer is kept past the close, when the document no longer hands it out.
    ECPerformance* performance = doc->GetBaseEvent();
    // Something else holds the tree too, to see the release thread let go.
    performance->Ref();
    // Two thousand notes give the release thread a tree of some size to empty.
    for (int i = 0; i < 2000; ++i)
        AddNote(float(i));

    bool closedSeen = false;
    // A view that only notes whether the closing hint came by.
    struct Probe : CView {
        bool* seen;
        void OnUpdate(CView*, long hint, CObject*) override { *seen |= hint == STATE_FILE_CLOSED; }
    } probe;
    probe.seen = &closedSeen;
    doc->AddView(&probe);

    // Close announces itself, drops the root and detaches its views before returning; the release
    // goes on afterwards.
    doc->OnCloseDocument();
    EXPECT_TRUE(closedSeen);
    EXPECT_EQ(doc->GetBaseEvent(), nullptr);
    EXPECT_EQ(view.GetDocument(), nullptr);
    // After the release threads end none are counted, and the tree's children are gone while the
    // root lives on through the test's reference.
    MCOpusDoc::WaitThreadsFinished(0);
    EXPECT_EQ(MCOpusDoc::GetCloseThreadCount(), 0);
    EXPECT_TRUE(performance->GetChildren()->IsEmpty());
    // Drops the test's own reference.
    performance->Unref(1);
}

// Closed while recording, with commands the command rate still gathers (a
// recording cut off by the close), the document lets its whole tree go:
// the gathered commands go unrun, and their hold on the tree with them.
TEST_F(MCOpusDocTest, ClosingWhileRecordingLetsGoOfTheCommandsStillGathered) {
    ECPerformance* performance = doc->GetBaseEvent();
    performance->Ref();   // the test's own, to see every other one go
    performance->SetCommandRate(1000000);   // as recording sets one
    auto* note = new ECNote;
    note->Ref();
    // Each add is gathered by the command rate instead of run, and ApplyCommand returns 1 for
    // each.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(MCCommandMgr::ApplyCommand(new CCAdd(note, performance), performance), 1);
    // Delivers pending messages so the three commands reach the command timer's queue.
    messaging_test::PumpPending();
    ASSERT_EQ(performance->GetCommandMgr()->GetCommandTimer()->GetQueueCount(), 3);

    doc->OnCloseDocument();
    MCOpusDoc::WaitThreadsFinished(0);
    // After close and release only the test's references remain, on the root and on the note.
    EXPECT_EQ(performance->GetRefCount(), 1);
    EXPECT_EQ(note->GetRefCount(), 1) << "the commands went";
    // An empty parent list shows that none of the gathered adds ran.
    EXPECT_TRUE(note->GetParents()->IsEmpty()) << "none ran";
    note->Unref(1);
    performance->Unref(1);
}

// With a temporary copy path set, destroying the document deletes that file, which GetStatus then
// fails to find.
TEST_F(MCOpusDocTest, ADocumentOpenedThroughATemporaryCopyDeletesIt) {
    file_test::TempFolder folder;
    const std::string copy = folder.File("MMM123.tmp");
    file_test::WriteText(copy, "copy");
    doc->SetTempCopyPath(copy);
    doc.reset();
    CFileStatus status;
    EXPECT_FALSE(CFile::GetStatus(copy, status));
}

// The header keeps the file's status: "12345" gives size 5; the title is the name without its
// folder.
TEST_F(MCOpusDocTest, SetPathNameStoresTheFilesStatusInTheHeader) {
    file_test::TempFolder folder;
    const std::string path = folder.File("piece.mmm");
    file_test::WriteText(path, "12345");
    doc->SetPathName(path.c_str());
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(doc->GetTitle(), "piece.mmm");
    EXPECT_EQ(doc->GetHeader()->GetStatus().m_size, 5u);
    // A null path clears the path name to empty.
    doc->SetPathName(nullptr);
    EXPECT_EQ(doc->GetPathName(), "");
}

}   // namespace
