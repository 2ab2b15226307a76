// What the program's tests share: a program folder and a profile of the
// test's own (no plug-ins, no settings), the capture devices, and small
// document files.
#pragma once

#include "app/staffwrightapp.h"
#include "platform/core/filesys.h"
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

// Damages the compound file at `path` as one changed byte does: the first
// letter of its entry "Contents" (a UTF-16 name in the directory) becomes a
// "D", so the stream is there under another name. False when no such entry
// was found.
inline bool DamageContentsName(const std::string& path) {
    std::string bytes = ReadFileBytes(path);
    static const char kName[] = "C\0o\0n\0t\0e\0n\0t\0s\0";
    const std::size_t at = bytes.find(std::string(kName, sizeof kName - 1));
    if (at == std::string::npos)
        return false;
    bytes[at] = 'D';
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return true;
}
