/*
 * Keeps a compound file's tree in memory and moves it between memory and disk. CStorage edits one
 * storage's ordered entries in place, and CRootStorage fills the whole tree once through
 * CCompoundFile when it opens, either by parsing the bytes or by wrapping them as the stream
 * "Contents". On commit it serializes the tree again with GetBytes and writes the result while
 * holding the target file. Whether the tree is read-only lives only in the root's mode, which
 * every storage of the tree reaches through m_pRoot.
 */
#include "platform/storage/storage.h"

#include "platform/core/exceptions.h"
#include "platform/core/file.h"
#include "platform/storage/compoundfile.h"
#include "platform/storage/storagefiles.h"

#include <QString>

#include <cerrno>

using namespace storage_files;

namespace {

// The root's name in every compound file.
const char* const kRootName = "Root Entry";
// The stream a plain file becomes in a converted storage.
const char* const kContentsName = "Contents";

QString ToQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Element names are compared without regard to case, as the format does.
bool SameName(const std::string& a, const std::string& b) {
    // Identical bytes skip the conversion. Otherwise both names go to UTF-16 and compare without
    // case, so "Contents" and "CONTENTS" count as one name.
    if (a.size() == b.size() && a == b)
        return true;
    return QString::compare(ToQString(a), ToQString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

SCODE IsStorageFile(const std::string& path) {
    try {
        // A CStorageException thrown here is not propagated: the first catch below turns it into
        // the return value.
        CheckFault(StorageStep::openFile, path);
        CFile file;
        CFileException error;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone, &error))
            return ScodeFromOsError(error.m_lOsError ? static_cast<int>(error.m_lOsError) : EIO);
        uint8_t head[sizeof CCompoundFile::kSignature];
        // A file shorter than the signature gives `got` below 8, so HasSignature fails and the
        // result is S_FALSE (an empty file gives `got` 0).
        const size_t got = file.Read(head, sizeof head);
        return CCompoundFile::HasSignature(head, got) ? S_OK : S_FALSE;
    } catch (const CStorageException& error) {
        return error.m_sc;
    } catch (const CFileException& error) {
        return ScodeFromOsError(error.m_lOsError ? static_cast<int>(error.m_lOsError) : EIO);
    }
}

// ---- CStorage ---------------------------------------------------------------

CStorage::CStorage(CRootStorage* root, std::string name) : m_pRoot(root), m_strName(std::move(name)) {}

CStorage::~CStorage() = default;

bool CStorage::IsReadOnly() const {
    return m_pRoot->m_mode == CRootStorage::modeRead;
}

bool CStorage::IsValidName(const std::string& name) {
    // The set is built with an explicit length of 5 so that the NUL is one of the refused
    // characters; a plain literal would end before it.
    if (name.empty() || name.find_first_of(std::string("/\\:!\0", 5)) != std::string::npos)
        return false;
    const QString wide = ToQString(name);
    // A name that is not UTF-8 does not survive the conversion whole.
    return wide.size() <= 31 && wide.toUtf8().toStdString() == name;
}

void CStorage::CheckName(const std::string& name) {
    if (!IsValidName(name))
        throw CStorageException(STG_E_INVALIDNAME, "\"" + name + "\"");
}

void CStorage::CheckWritable() const {
    if (IsReadOnly())
        throw CStorageException(STG_E_ACCESSDENIED, "the storage is open read-only");
}

CStorage::Entry* CStorage::Find(const std::string& name) {
    for (Entry& entry : m_entries)
        if (SameName(entry.name, name))
            return &entry;
    return nullptr;
}

const CStorage::Entry* CStorage::Find(const std::string& name) const {
    // The const overload reuses the non-const search, which only reads the entries.
    return const_cast<CStorage*>(this)->Find(name);
}

std::vector<CStorage::Element> CStorage::EnumElements() const {
    std::vector<Element> elements;
    elements.reserve(m_entries.size());
    for (const Entry& entry : m_entries) {
        if (entry.storage)
            elements.push_back({entry.name, STGTY_STORAGE, 0});
        else
            elements.push_back({entry.name, STGTY_STREAM, entry.stream->size()});
    }
    return elements;
}

bool CStorage::HasElement(const std::string& name, ElementType* type) const {
    const Entry* entry = Find(name);
    if (entry && type)
        *type = entry->storage ? STGTY_STORAGE : STGTY_STREAM;
    return entry != nullptr;
}

CStorage* CStorage::OpenStorage(const std::string& name) {
    Entry* entry = Find(name);
    if (!entry || !entry->storage)
        throw CStorageException(STG_E_FILENOTFOUND, "no storage \"" + name + "\"");
    return entry->storage.get();
}

CStorage* CStorage::CreateStorage(const std::string& name) {
    CheckWritable();
    CheckName(name);
    std::unique_ptr<CStorage> storage(new CStorage(m_pRoot, name));
    CStorage* result = storage.get();
    // Reusing an entry keeps its place in the order but takes the new spelling of the name.
    // Assigning `storage` destroys the old sub-storage and everything under it.
    if (Entry* entry = Find(name)) {
        entry->name = name;
        entry->stream.reset();
        entry->storage = std::move(storage);
    } else {
        m_entries.push_back({name, std::move(storage), nullptr});
    }
    return result;
}

void CStorage::DestroyElement(const std::string& name) {
    CheckWritable();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (SameName(it->name, name)) {
            // Erasing a storage entry frees its whole subtree. Stream files open on an erased
            // stream keep its bytes through their shared_ptr.
            m_entries.erase(it);
            return;
        }
    }
    throw CStorageException(STG_E_FILENOTFOUND, "no element \"" + name + "\"");
}

void CStorage::SetClassId(const ClassId& classId) {
    CheckWritable();
    m_classId = classId;
}

CStorage::StreamData CStorage::GetStream(const std::string& name, bool create) {
    Entry* entry = Find(name);
    // Without `create`, a storage of that name gives null, just as a missing name does.
    if (!create)
        return entry && entry->stream ? entry->stream : nullptr;
    auto data = std::make_shared<std::vector<uint8_t>>();
    if (entry) {
        // The stream files still open on the old element keep its bytes.
        entry->name = name;
        entry->storage.reset();
        entry->stream = data;
    } else {
        m_entries.push_back({name, nullptr, data});
    }
    return data;
}

// ---- CRootStorage -----------------------------------------------------------

CRootStorage::CRootStorage(std::string path, Mode mode)
    : CStorage(this, kRootName), m_strPath(std::move(path)), m_mode(mode) {}

CRootStorage::~CRootStorage() = default;

std::unique_ptr<CRootStorage> CRootStorage::Create(const std::string& path) {
    const std::string absolute = AbsolutePath(path);
    std::unique_ptr<CRootStorage> root(new CRootStorage(absolute, modeReadWrite));
    CheckFolderTakesFiles(FolderOf(absolute));
    return root;
}

std::unique_ptr<CRootStorage> CRootStorage::OpenFile(const std::string& path, Mode mode, bool convert) {
    const std::string absolute = AbsolutePath(path);
    std::unique_ptr<CRootStorage> root(new CRootStorage(absolute, mode));
    // The second argument is true only for read-write. The folder is checked only then, because a
    // commit writes its new file beside the target.
    std::unique_ptr<CFile> file = OpenToRead(absolute, mode == modeReadWrite);
    if (mode == modeReadWrite)
        CheckFolderTakesFiles(FolderOf(absolute));
    std::vector<uint8_t> bytes = ReadWhole(*file);
    file.reset();   // the tree is in memory: the file is free for others
    if (convert) {
        // The bytes are moved into the stream without being parsed, so any file content can be
        // converted.
        root->m_entries.push_back({kContentsName, nullptr, std::make_shared<std::vector<uint8_t>>(std::move(bytes))});
        root->m_bConverted = true;
    } else {
        // Read fills `root` only when it succeeds. If it throws, the exception leaves this
        // function and the unique_ptr frees the half-made root.
        CCompoundFile::Read(bytes.data(), bytes.size(), *root);
    }
    return root;
}

std::unique_ptr<CRootStorage> CRootStorage::Open(const std::string& path, Mode mode) {
    return OpenFile(path, mode, false);
}

std::unique_ptr<CRootStorage> CRootStorage::Open(const std::string& path) {
    try {
        return OpenFile(path, modeReadWrite, false);
    } catch (const CStorageException&) {
        // Whatever kept the file from being written (its permissions, its
        // folder's, another writer), it may still be read; when it cannot,
        // the read-only failure is the one that tells why.
    }
    return OpenFile(path, modeRead, false);
}

std::unique_ptr<CRootStorage> CRootStorage::Convert(const std::string& path) {
    return OpenFile(path, modeReadWrite, true);
}

std::unique_ptr<CRootStorage> CRootStorage::OpenMemory(const uint8_t* data, size_t size) {
    // The empty path makes Commit refuse this storage with STG_E_INVALIDFUNCTION.
    std::unique_ptr<CRootStorage> root(new CRootStorage({}, modeRead));
    CCompoundFile::Read(data, size, *root);
    return root;
}

std::vector<uint8_t> CRootStorage::GetBytes() const {
    return CCompoundFile::Write(*this);
}

void CRootStorage::Commit() {
    if (m_mode != modeReadWrite)
        throw CStorageException(STG_E_ACCESSDENIED, "the storage is open read-only");
    if (m_strPath.empty())
        throw CStorageException(STG_E_INVALIDFUNCTION, "the storage has no file");
    WriteFile(m_strPath);
    // The flag clears only after WriteFile returns, because a throw leaves the file as it was.
    m_bConverted = false;
}

void CRootStorage::WriteFile(const std::string& path) const {
    // Held while it is replaced: two saves to one file do not cross.
    std::unique_ptr<CFile> target = HoldIfExists(path);
    // GetBytes runs before ReplaceFile, so a failure while building the bytes throws before the
    // file is touched. `target` is held until the function returns.
    ReplaceFile(path, GetBytes());
}

void CRootStorage::CommitAs(const std::string& path) {
    const std::string absolute = AbsolutePath(path);
    // The same path goes through Commit, so its read-only check applies. Any other path skips that
    // check and turns the storage read-write.
    if (absolute == m_strPath) {
        Commit();
        return;
    }
    CheckFolderTakesFiles(FolderOf(absolute));
    WriteFile(absolute);
    // The path and mode change only after the write succeeds; a failure leaves the storage on its
    // old file.
    m_strPath = absolute;
    m_mode = modeReadWrite;
    m_bConverted = false;
}
