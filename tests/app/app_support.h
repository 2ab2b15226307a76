// What the program's tests share: a program folder and a profile of the
// test's own (no plug-ins, no settings), the capture devices, and small
// document files.
#pragma once

#include "app/staffwrightapp.h"
#include "platform/core/filesys.h"
#include "tests/platform/storage/storage_support.h"
#include "tests/support/fresh_profile.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class AppTestFolder {
public:
    AppTestFolder() {
        setenv("STAFFWRIGHT_DEVICES", "capture", 1);
        SetProgramFolder(m_dir.path().toStdString());
    }
    ~AppTestFolder() { SetProgramFolder({}); }
    AppTestFolder(const AppTestFolder&) = delete;
    AppTestFolder& operator=(const AppTestFolder&) = delete;

    std::string Path(const std::string& name) const { return m_dir.path().toStdString() + "/" + name; }

    // A type 0 MIDI file of one quarter-note C4 on channel 1; its path.
    std::string WriteMidiFile(const std::string& name) const {
        static const unsigned char kBytes[] = {
            'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
            'M', 'T', 'r', 'k', 0, 0, 0, 12,
            0x00, 0x90, 60, 100,
            0x60, 0x80, 60, 0,
            0x00, 0xFF, 0x2F, 0x00,
        };
        const std::string path = Path(name);
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(kBytes, 1, sizeof kBytes, file);
            std::fclose(file);
        }
        return path;
    }

private:
    FreshProfile m_profile;
    QTemporaryDir m_dir;
};

// The bytes of the file at `path` (none when it cannot be read).
inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The damages a compound file's directory takes from a few changed bytes,
// each of which a document once opened as an empty piece.
struct DirectoryDamage {
    const char* what;
    const char* entry;    // the entry changed
    size_t offset;        // where in it
    std::string bytes;    // what is written there
    bool loop = false;    // and the directory's sector chained to itself
};
inline const DirectoryDamage kDirectoryDamages[] = {
    // Its first letter becomes a "D": the stream is there under another name.
    {"\"Contents\" renamed", "Contents", 0, "D"},
    {"\"Contents\" claiming 0xFFFFFFF0 bytes", "Contents", 0x78, std::string("\xF0\xFF\xFF\xFF", 4)},
    {"the root's child beyond the directory", "Root Entry", 0x4C, std::string("\x00\x10\x00\x00", 4)},
    // The kind of "Contents" neither storage (1) nor stream (2).
    {"\"Contents\" of kind 0", "Contents", 0x42, std::string(1, '\x00')},
    {"\"Contents\" of kind 3", "Contents", 0x42, "\x03"},
    {"\"Contents\" of kind 4", "Contents", 0x42, "\x04"},
    {"\"Contents\" of kind 7", "Contents", 0x42, "\x07"},
    {"\"Contents\" of kind 0x7F", "Contents", 0x42, "\x7F"},
    // A loop in the directory's chain (alone it hides nothing) over the damages above.
    {"a looping directory, \"Contents\" claiming 0xFFFFFFF0 bytes", "Contents", 0x78,
     std::string("\xF0\xFF\xFF\xFF", 4), true},
    {"a looping directory, the root's child beyond it", "Root Entry", 0x4C, std::string("\x00\x10\x00\x00", 4),
     true},
};

// Damages the compound file at `path` so; false when it has no such entry.
inline bool DamageDirectory(const std::string& path, const DirectoryDamage& damage) {
    std::string bytes =
        storage_test::PatchedDirectoryEntry(ReadFileBytes(path), damage.entry, damage.offset, damage.bytes);
    if (damage.loop)
        bytes = storage_test::LoopedDirectory(bytes);
    if (bytes.empty())
        return false;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return true;
}
