/*
 * Documents and their views. A document keeps the list of its views, and each view's m_pDocument
 * points back; AddView and RemoveView keep both sides in step. A view joins its document at
 * WM_CREATE through the creation context and hands commands it does not handle to its document,
 * which hands them on to its template. Saving runs from DoFileSave through DoSave (asking the
 * save-path hook when there is no path) to OnSaveDocument and WritePlainFile, and any failure is
 * shown by ReportSaveLoadException. The application name and the save-path hook are process-wide
 * statics.
 */
#include "platform/ui/document.h"

#include "platform/core/archive.h"
#include "platform/core/exceptions.h"
#include "platform/core/file.h"
#include "platform/core/filesys.h"
#include "platform/core/format.h"
#include "platform/storage/storagefiles.h"
#include "platform/ui/app.h"
#include "platform/ui/commands.h"
#include "platform/ui/doctemplate.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"

#include <algorithm>

namespace {

// A function-local static, made on first use; SetAppName replaces it for every later caller.
std::string& AppName() {
    static std::string name = "Staffwright";
    return name;
}

CDocument::SavePathHook& SavePath() {
    // Empty until SetSavePathHook sets it, and while empty GetSavePath answers 0, so a document
    // with no path cannot be saved.
    static CDocument::SavePathHook hook;
    return hook;
}

// The file error that matches a storage layer's result.
CFileException::Cause FileCauseOf(SCODE sc) {
    // Any result not listed becomes generic, which ReportSaveLoadException takes to mean the
    // failure is not the file's own.
    switch (sc) {
    case STG_E_FILENOTFOUND: return CFileException::fileNotFound;
    case STG_E_PATHNOTFOUND:
    case STG_E_INVALIDNAME: return CFileException::badPath;
    case STG_E_TOOMANYOPENFILES: return CFileException::tooManyOpenFiles;
    case STG_E_ACCESSDENIED: return CFileException::accessDenied;
    case STG_E_SHAREVIOLATION: return CFileException::sharingViolation;
    case STG_E_LOCKVIOLATION: return CFileException::lockViolation;
    case STG_E_MEDIUMFULL: return CFileException::diskFull;
    case STG_E_SEEKERROR: return CFileException::badSeek;
    case STG_E_READFAULT:
    case STG_E_WRITEFAULT: return CFileException::hardIO;
    default: return CFileException::generic;
    }
}

std::string FileNameOf(const std::string& path) {
    // Only '/' splits: "scores/Song.sw" gives "Song.sw", a path with no slash is answered whole,
    // and one ending in '/' gives "".
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

const std::string& GetAppName() { return AppName(); }
void SetAppName(const std::string& name) { AppName() = name; }

// ---------------------------------------------------------------- CView

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_INITIALUPDATE, &CView::OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView() {
    // Clears the frame's active view so the frame keeps no pointer to a destroyed view, then
    // leaves the document.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void CView::OnUpdate(CView*, long, CObject*) {}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::CommitPendingEdit() {}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
    // Takes the focus only when this view is the one activated and its widget exists.
    if (bActivate && pActivateView == this && GetWidget())
        SetFocus();
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Commands go to the view's own map first, then to the document, which in turn tries its
    // template.
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // A view created without a creation context, or with no current document in it, joins no
    // document.
    auto* context = lpCreateStruct ? static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams) : nullptr;
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy() {
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
    OnInitialUpdate();
    return 0;
}

void CView::PostNcDestroy() {
    // The view deletes itself once its window is gone, so it must be allocated with new; the
    // destructor then detaches it from the frame and the document.
    delete this;
}

// ---------------------------------------------------------------- CDocument

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_CLOSE, &CDocument::OnFileClose)
    ON_COMMAND(ID_FILE_SAVE, &CDocument::OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs)
END_MESSAGE_MAP()

const char* const CDocument::kOpenFailed = "Failed to open document %s.";
const char* const CDocument::kSaveFailed = "Failed to save document %s.";
const char* const CDocument::kSaveChanges = "Save changes to %s?";

CDocument::SavePathHook CDocument::SetSavePathHook(SavePathHook hook) {
    // The previous hook is returned so a caller can put it back.
    SavePathHook previous = std::move(SavePath());
    SavePath() = std::move(hook);
    return previous;
}

CDocument::CDocument() = default;

CDocument::~CDocument() {
    // Views keep running after the document is gone, so their back pointers are nulled to stop
    // them from calling RemoveView on a destroyed document.
    for (CView* view : m_views)
        view->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnFileClose() {
    if (SaveModified())
        OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }

// A null path always asks for one, and replace 1 makes the chosen path the document's own.
void CDocument::OnFileSaveAs() { DoSave(nullptr, 1); }

namespace {

// The frames showing a document's views, each once, in the views' order.
std::vector<CFrameWnd*> FramesOf(const std::vector<CView*>& views) {
    // Duplicates are dropped by a linear search, which is fine for the few frames a document has.
    std::vector<CFrameWnd*> frames;
    for (CView* view : views)
        if (CFrameWnd* frame = view->GetParentFrame())
            if (std::find(frames.begin(), frames.end(), frame) == frames.end())
                frames.push_back(frame);
    return frames;
}

}  // namespace

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrame) {
    // Only the closing frame's views commit their edits; a save prompt appears only when no other
    // frame shows the document.
    const std::vector<CView*> views = m_views;
    for (CView* view : views)
        if (view->GetParentFrame() == pFrame)
            view->CommitPendingEdit();
    for (CFrameWnd* frame : FramesOf(m_views))
        if (frame != pFrame)
            return TRUE;   // the document stays shown elsewhere
    return SaveModified();
}

void CDocument::PreCloseFrame(CFrameWnd*) {}

void CDocument::UpdateFrameCounts() {
    const std::vector<CFrameWnd*> frames = FramesOf(m_views);
    // A single frame gets 0 (no number in its title); with three frames, number starts at 1 and
    // they get 1, 2 and 3.
    int number = frames.size() > 1 ? 1 : 0;
    for (CFrameWnd* frame : frames) {
        frame->m_nWindow = number ? number++ : 0;
        frame->OnUpdateFrameTitle(TRUE);
    }
}

void CDocument::SetPathName(const char* path, int addToRecent) {
    // A null or empty path clears the path but leaves the title as it was.
    if (!path || !*path) {
        m_strPathName.clear();
        return;
    }
    m_strPathName = path;
    SetTitle(FileNameOf(m_strPathName));
    if (CWinApp* app = AfxGetApp(); app && addToRecent)
        app->AddToRecentFileList(m_strPathName.c_str());
}

void CDocument::SetTitle(const std::string& title) {
    m_strTitle = title;
    UpdateFrameCounts();
}

void CDocument::AddView(CView* view) {
    // A null view, or one already in this document, is ignored; a view in another document is
    // moved here.
    if (!view || view->m_pDocument == this)
        return;
    if (view->m_pDocument)
        view->m_pDocument->RemoveView(view);
    m_views.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
    auto found = std::find(m_views.begin(), m_views.end(), view);
    // A view not in the list is left untouched, including its back pointer.
    if (found == m_views.end())
        return;
    m_views.erase(found);
    view->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, long hint, CObject* hintObject) {
    // A view may leave the document while it is being updated: walk a copy
    // and skip views that are gone.
    const std::vector<CView*> views = m_views;
    for (CView* view : views) {
        if (view == sender)
            continue;
        if (std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(sender, hint, hintObject);
    }
}

void CDocument::Serialize(CArchive&) {}

void CDocument::DeleteContents() {}

int CDocument::OnNewDocument() {
    DeleteContents();
    SetModifiedFlag(0);
    m_strPathName.clear();
    return 1;
}

void CDocument::ReadPlainFile(const char* path) {
    CFile file(path, CFile::modeRead | CFile::shareDenyWrite);
    DeleteContents();
    SetModifiedFlag(1);   // dirty while loading, in case the load fails halfway
    // An empty file is not deserialized at all, so it opens as an empty, unmodified document.
    if (file.GetLength() > 0) {
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = this;
        Serialize(ar);
        ar.Close();
    }
    file.Close();
    SetModifiedFlag(0);
}

int CDocument::OnOpenDocument(const char* path) {
    try {
        ReadPlainFile(path);
        return 1;
    } catch (const CException& e) {
        // Contents are dropped so a half-finished load does not stay; running out of memory is
        // reported as a memory exception.
        DeleteContents();
        ReportSaveLoadException(path, &e, 0);
    } catch (const std::bad_alloc&) {
        DeleteContents();
        CMemoryException e;
        ReportSaveLoadException(path, &e, 0);
    }
    return 0;
}

void CDocument::WritePlainFile(const char* path) {
    // The whole file is made in memory and handed to the storage layer, which
    // writes it beside the old one and renames it over only once durable, and
    // replaces the file a link names (the link stays), with the old file's
    // permissions and owner.
    CMemFile file;
    {
        // The archive is closed in its own scope so everything is flushed into the memory file
        // before the file is detached.
        CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = this;
        Serialize(ar);
        ar.Close();
    }
    try {
        storage_files::ReplaceFile(path, file.Detach());
    } catch (const CStorageException& e) {
        // A plain file is no compound file: the user is told of a file error.
        if (e.m_sc == STG_E_INSUFFICIENTMEMORY)
            throw CMemoryException();
        throw CFileException(FileCauseOf(e.m_sc), 0, path);
    }
}

int CDocument::OnSaveDocument(const char* path) {
    try {
        WritePlainFile(path);
        // The modified flag is cleared only after the write succeeded, so a failed save keeps the
        // document marked as changed.
        SetModifiedFlag(0);
        return 1;
    } catch (const CException& e) {
        ReportSaveLoadException(path, &e, 1);
    } catch (const std::bad_alloc&) {
        CMemoryException e;
        ReportSaveLoadException(path, &e, 1);
    }
    return 0;
}

void CDocument::OnCloseDocument() {
    // Destroying a frame destroys its views, which leave the document; the
    // document must not go meanwhile, whatever a frame's close does.
    const bool autoDelete = m_bAutoDelete;
    m_bAutoDelete = false;
    // By handle: destroying one frame may have destroyed another.
    std::vector<HWND> frames;
    // Handles are collected before any frame is destroyed.
    for (CFrameWnd* frame : FramesOf(m_views))
        frames.push_back(frame->m_hWnd);
    for (HWND hFrame : frames) {
        auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandle(hFrame));
        // A handle that no longer names a frame window is skipped.
        if (!frame)
            continue;
        PreCloseFrame(frame);
        // PreCloseFrame may itself have destroyed the frame, so the handle is looked up again.
        if (CWnd::FromHandle(hFrame) == frame)
            frame->DestroyWindow();
    }
    m_bAutoDelete = autoDelete;
    // Views outside any frame are still detached before the contents go.
    const std::vector<CView*> views = m_views;
    for (CView* view : views)
        RemoveView(view);
    DeleteContents();
    // The document deletes itself only if auto-delete was set when the close began.
    if (m_bAutoDelete)
        delete this;
}

void CDocument::CommitPendingEdits() {
    // A copy: a view's commit may not add or remove views, but need not know that.
    const std::vector<CView*> views = m_views;
    for (CView* view : views)
        view->CommitPendingEdit();
}

int CDocument::SaveModified() {
    // Edits are committed first so that uncommitted typing counts as a change.
    CommitPendingEdits();
    if (!IsModified())
        return 1;
    // The prompt names the path's file name, else the title, else "Untitled".
    std::string name = m_strPathName.empty() ? m_strTitle : FileNameOf(m_strPathName);
    if (name.empty())
        name = "Untitled";
    switch (ShowPrompt(Format(kSaveChanges, name.c_str()), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return 0;
    case IDYES:
        // Yes answers the save's own result, so a save that fails or is cancelled stops the close;
        // No answers 1 and discards the changes.
        return DoFileSave();
    default:
        return 1;
    }
}

int CDocument::GetSavePath(std::string& path, int saveAs) {
    if (!SavePath())
        return 0;
    return SavePath()(this, path, saveAs);
}

int CDocument::DoSave(const char* path, int replace) {
    CommitPendingEdits();
    std::string newPath = path ? path : "";
    if (newPath.empty()) {
        // The hook is offered the current path, or else the title, as its starting value.
        newPath = m_strPathName.empty() ? m_strTitle : m_strPathName;
        // The hook may rewrite the path; a refusal or an empty path means nothing is saved.
        if (!GetSavePath(newPath, replace) || newPath.empty())
            return 0;
    }
    // A save may rename the document itself (saved under another
    // extension); only a path left as it was takes the new one.
    const std::string before = m_strPathName;
    if (!OnSaveDocument(newPath.c_str()))
        return 0;
    // With replace 0 a copy is written and the document keeps its path.
    if (replace && m_strPathName == before)
        SetPathName(newPath.c_str());
    return 1;
}

int CDocument::DoFileSave() {
    // A document with no path, or whose file is read-only, asks for a path instead; if the
    // attributes cannot be read, it saves in place.
    if (m_strPathName.empty())
        return DoSave(nullptr);
    uint8_t attributes = 0;
    if (GetFileAttributes(m_strPathName, attributes) && (attributes & CFile::readOnly))
        return DoSave(nullptr);
    return DoSave(m_strPathName.c_str());
}

void CDocument::ReportSaveLoadException(const char* path, const CException* exception, int saving) {
    // The message names the given path, or the document's own path when none is given.
    const std::string name = FileNameOf(path ? path : m_strPathName);
    const std::string fallback = Format(saving ? kSaveFailed : kOpenFailed, name.c_str());
    // A storage failure that is a file's own (not there, no access, in use)
    // is told as that file's error, by the file's name.
    const auto* storage = dynamic_cast<const CStorageException*>(exception);
    const CFileException::Cause cause = storage ? FileCauseOf(storage->m_sc) : CFileException::generic;
    // A generic cause falls through to the exception's own report with the fallback text; a null
    // exception gets only the plain prompt.
    if (cause != CFileException::generic) {
        CFileException(cause, 0, path ? path : m_strPathName).ReportError(MB_ICONEXCLAMATION, fallback);
        return;
    }
    if (exception)
        exception->ReportError(MB_ICONEXCLAMATION, fallback);
    else
        ShowPrompt(fallback, MB_ICONEXCLAMATION);
}
