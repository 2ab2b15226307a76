// Reading a Standard MIDI File's notes back, for tests that check what a
// writer put out: each note by its track chunk (0 the first), key, start
// and length in quarters of the file's division. A note-on with velocity 0
// ends a note as a note-off does; a key struck again while it sounds
// starts no second note. Nothing else in the file is checked.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <vector>

namespace smf_support {

struct HeldNote {
    int staff = 0;   // the track chunk
    int key = 0;
    double start = 0, length = 0;   // quarters
    auto operator<=>(const HeldNote&) const = default;
};

inline void PrintTo(const HeldNote& note, std::ostream* out) {
    *out << "{staff " << note.staff << ", key " << note.key << ", at " << note.start << ", for " << note.length
         << "}";
}

inline uint32_t ReadVarLen(const std::vector<uint8_t>& bytes, size_t& at) {
    uint32_t value = 0;
    while (at < bytes.size()) {
        const uint8_t byte = bytes[at++];
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80))
            break;
    }
    return value;
}

inline uint32_t Read32(const std::vector<uint8_t>& bytes, size_t at) {
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) |
           bytes[at + 3];
}

// Every note of the file, sorted.
inline std::vector<HeldNote> NotesOfFile(const std::vector<uint8_t>& file) {
    std::vector<HeldNote> notes;
    if (file.size() < 14)
        return notes;
    const double division = (file[12] << 8) | file[13];
    size_t chunk = 14;
    for (int track = 0; chunk + 8 <= file.size(); ++track) {
        const size_t end = std::min(file.size(), chunk + 8 + Read32(file, chunk + 4));
        size_t at = chunk + 8;
        uint32_t now = 0;
        uint8_t status = 0;
        std::map<int, uint32_t> sounding;   // key -> start
        while (at < end) {
            now += ReadVarLen(file, at);
            if (file[at] & 0x80)
                status = file[at++];
            if (status == 0xFF) {
                ++at;   // the meta type
                at += ReadVarLen(file, at);
                status = 0;
            } else if (status == 0xF0 || status == 0xF7) {
                at += ReadVarLen(file, at);
                status = 0;
            } else {
                const int kind = status & 0xF0;
                const int key = file[at];
                const int velocity = kind == 0xC0 || kind == 0xD0 ? 0 : file[at + 1];
                at += kind == 0xC0 || kind == 0xD0 ? 1 : 2;
                if (kind == 0x90 && velocity > 0) {
                    sounding[key] = now;
                } else if ((kind == 0x80 || kind == 0x90) && sounding.count(key)) {
                    notes.push_back({track, key, sounding[key] / division, (now - sounding[key]) / division});
                    sounding.erase(key);
                }
            }
        }
        chunk = end;
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

}  // namespace smf_support
