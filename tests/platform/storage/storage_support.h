// Helpers of the storage tests: a directory entry of a compound file
// patched, whole streams read and written in one call, the result code a
// storage call fails with, a scoped fault hook, and the names a folder holds.
#pragma once

#include "platform/core/exceptions.h"
#include "platform/storage/storage.h"
#include "platform/storage/streamfile.h"
#include "tests/platform/file_support.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace storage_test {

// The compound file `bytes` with `patch` written `offset` bytes into the
// directory entry named `name` (ASCII; the entry begins with its UTF-16 name
// and its terminator; its child's index lies at 0x4C, its size at 0x78);
// empty when no entry has that name.
inline std::string PatchedDirectoryEntry(std::string bytes, const std::string& name, size_t offset,
                                         const std::string& patch) {
    std::string utf16;
    for (char letter : name + '\0')
        utf16 += {letter, '\0'};
    const size_t at = bytes.find(utf16);
    if (at == std::string::npos || at + offset + patch.size() > bytes.size())
        return {};
    return bytes.replace(at + offset, patch.size(), patch);
}

// The compound file `bytes` with its directory's first sector chained to
// itself in the allocation table; empty when the header names no table
// sector that holds that link.
inline std::string LoopedDirectory(std::string bytes) {
    const auto read32 = [&](size_t at) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
        return value;
    };
    if (bytes.size() < 512)
        return {};
    const size_t sectorSize = size_t{1} << static_cast<uint8_t>(bytes[0x1E]);
    const uint32_t first = read32(0x30);
    const size_t tableIndex = first / (sectorSize / 4);
    if (tableIndex >= 109 || tableIndex >= read32(0x2C))
        return {};
    const size_t at = (size_t{read32(0x4C + 4 * tableIndex)} + 1) * sectorSize + 4 * (first % (sectorSize / 4));
    if (at + 4 > bytes.size())
        return {};
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(first >> (8 * i));
    return bytes;
}

// The whole stream; throws the open failure.
inline std::string ReadStream(CStorage& storage, const std::string& name) {
    CStreamFile stream;
    CFileException error;
    if (!stream.OpenStream(storage, name, CFile::modeRead, &error))
        throw error;
    std::string bytes(stream.GetLength(), '\0');
    bytes.resize(stream.Read(bytes.data(), bytes.size()));
    return bytes;
}

// Creates or replaces the stream with exactly these bytes.
inline void WriteStream(CStorage& storage, const std::string& name, const std::string& bytes) {
    CStreamFile stream;
    CFileException error;
    if (!stream.CreateStream(storage, name, CFile::modeReadWrite | CFile::modeCreate, &error))
        throw error;
    stream.Write(bytes.data(), bytes.size());
    stream.Close();
}

// `count` bytes that no run of repeats makes look right by accident.
inline std::string Pattern(size_t count, uint32_t seed = 1) {
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// The result code `call` fails with; S_OK when it does not throw.
inline SCODE FailureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const CStorageException& error) {
        return error.m_sc;
    }
    return S_OK;
}

// Installs a fault hook for the scope.
using FaultScope = file_test::FaultHookScope<StorageFaultHook, SetStorageFaultHook>;

// The names in a folder, sorted, hidden ones included.
inline std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace storage_test
