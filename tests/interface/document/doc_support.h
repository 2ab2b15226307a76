// Test support for documents: the engine's capture devices and a manual clock
// (as the engine tests use them), the performers registered, and a document
// held by the test rather than deleting itself. A fixture derives from
// DocumentParts; the document is made empty (no performance) so a test can
// either start a new piece (NewPiece) or load a file into it. CloseProgram
// ends what a test of the program's windows opened.
#pragma once

#include "interface/document/opusdoc.h"
#include "platform/ui/app.h"
#include "model/findactions.h"
#include "sequencer/performers.h"
#include "tests/sequencer/engine_support.h"

#include <QCoreApplication>
#include <QEvent>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace doc_support {

struct DocumentParts {
    CManualClock clock{1000};             // made first, gone last
    CCaptureBackend* capture = nullptr;   // owned by the device library
    std::unique_ptr<CPortavel> portavel = engine_support::OpenCapture(capture, false);
    std::unique_ptr<MCOpusDoc> doc = MakeDocument();

    DocumentParts() = default;
    // The document goes first (its tree to a release thread), then the
    // release threads are waited for, so no test leaves a tree behind.
    ~DocumentParts() {
        if (MCOpusDoc::GetActiveDoc() == doc.get())
            MCOpusDoc::SetActiveDoc(nullptr);
        doc.reset();
        MCOpusDoc::WaitThreadsFinished(0);
    }

    // A new piece in the document: a performance with its conductor and the
    // sequence attached.
    void NewPiece() { doc->OnNewDocument(); }

    static std::unique_ptr<MCOpusDoc> MakeDocument() {
        RegisterPerformers();
        auto document = std::make_unique<MCOpusDoc>();
        document->m_bAutoDelete = false;
        return document;
    }

    // The document saved at `path` in the program's own format (or in
    // `format`: a MIDI format asks first whether to save natively, which the
    // caller's prompt script answers), then a copy of that file (what a later
    // session opens; the window keeps the saved file open) opened in a new
    // document; null when either step fails.
    static std::unique_ptr<MCOpusDoc> SavedAndReopened(MCOpusDoc& document, const std::string& path,
                                                       const std::string& copy, int format = DF_NATIVE) {
        document.GetHeader()->SetFormat(format);
        if (!document.OnSaveDocument(path.c_str()))
            return nullptr;
        std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
        std::unique_ptr<MCOpusDoc> reopened = MakeDocument();
        if (!reopened->OnOpenDocument(copy.c_str()))
            return nullptr;
        return reopened;
    }
};

// The events of a type under an event, in walk order; none for null.
inline std::vector<ECBase*> FindEvents(ECBase* root, int type) {
    std::vector<ECBase*> found;
    if (!root)
        return found;
    ACFindEvents find;
    find.AddEvtType(type);
    find.Apply(root);
    MCEventList& events = find.GetEvents();
    for (POSITION pos = events.GetHeadPosition(); pos;)
        found.push_back(events.GetNext(pos));
    return found;
}

// Closes what a program test opened: every document (unsaved changes
// dropped), the main frame while it still stands, the windows deleted later;
// then no document is active and the documents' threads have ended.
inline void CloseProgram(CWinApp& app, CWnd* main, HWND mainHandle) {
    app.CloseAllDocuments(TRUE);
    if (CWnd::FromHandle(mainHandle) == main)
        main->DestroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MCOpusDoc::SetActiveDoc(nullptr);
    MCOpusDoc::WaitThreadsFinished(0);
}

}   // namespace doc_support
