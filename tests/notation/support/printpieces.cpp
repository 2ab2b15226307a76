// The generated pieces of the printed-page checks.
#include "tests/notation/support/printpieces.h"

#include "tests/support/smf_support.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace page_check {

namespace {

constexpr int Q = kPieceDivision;          // a quarter
constexpr int E = Q / 2;                   // an eighth
constexpr int S = Q / 4;                   // a sixteenth
constexpr int kBar = 4 * Q;

// 0 to n - 1 from the generator's raw output (no standard distribution:
// their output is the library's choice).
int Below(std::mt19937& random, int n) { return n > 0 ? static_cast<int>(random() % static_cast<unsigned>(n)) : 0; }

// Dotted rhythms, each filling a bar of 4/4.
const std::vector<std::vector<int>> kDottedBars = {
    {Q + E, E, Q + E, E},
    {E + S, S, Q, Q + E, E},
    {3 * Q, Q},
    {Q, Q + E, E, Q},
    {E + S, S, E + S, S, 2 * Q},
};

// Quarters and eighths, each filling a bar.
const std::vector<std::vector<int>> kPlainBars = {
    {Q, Q, Q, Q},
    {E, E, Q, E, E, Q},
    {2 * Q, Q, Q},
    {Q, E, E, 2 * Q},
};

}  // namespace

int PlayedLength(int length) {
    const int whole = (length - 1) / Q * Q;
    return whole + (length - whole) * 66 / 100;
}

Piece LinePiece(uint32_t seed) {
    std::mt19937 random(seed);
    Piece piece{"line " + std::to_string(seed), {StaffNotes()}, {""}, {}, {}};
    int key = 67;
    int tick = 0;
    for (int bar = 0; bar < 24; ++bar) {
        for (int length : kDottedBars[Below(random, static_cast<int>(kDottedBars.size()))]) {
            // A walk of steps up to a third, black keys included: sharps and
            // flats out of C major.
            key = std::clamp(key + Below(random, 9) - 4, 58, 81);
            piece.staves[0].push_back({key, tick, length});
            tick += length;
        }
    }
    return piece;
}

Piece PianoPiece(uint32_t seed) {
    std::mt19937 random(seed);
    Piece piece{"piano " + std::to_string(seed), {StaffNotes(), StaffNotes()}, {"Right", "Left"}, {}, {}};
    // Chord shapes over their lowest key: some hold a second.
    const std::vector<std::vector<int>> upper = {{0, 4, 7}, {0, 2, 5}, {0, 3, 8}, {0, 1, 5}, {0, 5, 9}};
    const std::vector<std::vector<int>> lower = {{0, 7}, {0, 2}, {0, 12}, {0, 4}};
    int tick = 0;
    for (int bar = 0; bar < 16; ++bar) {
        for (int length : kPlainBars[Below(random, static_cast<int>(kPlainBars.size()))]) {
            const int top = 62 + Below(random, 12);
            for (int step : upper[Below(random, static_cast<int>(upper.size()))])
                piece.staves[0].push_back({top + step, tick, length});
            tick += length;
        }
    }
    tick = 0;
    for (int bar = 0; bar < 16; ++bar) {
        for (int length : {2 * Q, 2 * Q}) {
            const int bottom = 40 + Below(random, 10);
            for (int step : lower[Below(random, static_cast<int>(lower.size()))])
                piece.staves[1].push_back({bottom + step, tick, length});
            tick += length;
        }
    }
    return piece;
}

Piece EnsemblePiece(uint32_t seed) {
    std::mt19937 random(seed);
    Piece piece;
    piece.name = "ensemble " + std::to_string(seed);
    const int lowest[] = {74, 67, 62, 57, 50, 45, 40, 33};   // each staff's range: an octave up from here
    for (int low : lowest) {
        StaffNotes notes;
        int tick = 0;
        for (int bar = 0; bar < 200; ++bar) {
            for (int length : kPlainBars[Below(random, static_cast<int>(kPlainBars.size()))]) {
                notes.push_back({low + Below(random, 13), tick, length});
                tick += length;
            }
        }
        piece.staves.push_back(std::move(notes));
        piece.names.emplace_back();
    }
    return piece;
}

Piece DrumPiece(uint32_t seed) {
    std::mt19937 random(seed);
    constexpr int kDrumChannel = 9;   // channel 10: a drum staff
    constexpr int kBassDrum = 36, kSnare = 38, kClosedHat = 42;
    // Toms and snare on neighbouring staff degrees, high to low.
    const int fill[] = {50, 48, 47, kSnare, 45};
    Piece piece{"drums " + std::to_string(seed), {StaffNotes()}, {"Drums"}, {kDrumChannel}, {}};
    StaffNotes& notes = piece.staves[0];
    for (int bar = 0; bar < 8; ++bar) {
        const int start = bar * kBar;
        // Every other bar ends in a fill of sixteenths a step apart.
        const int fillFrom = bar % 2 ? 2 * Q + Below(random, 2) * Q : kBar;
        for (int tick = start; tick < start + kBar; tick += S) {
            const int beat = (tick - start) / Q;
            if (tick - start >= fillFrom) {
                const int step = (tick - start - fillFrom) / S;
                notes.push_back({fill[(step + Below(random, 2)) % 5], tick, S});
                continue;
            }
            notes.push_back({kClosedHat, tick, S});
            if ((tick - start) % Q == 0 && beat % 2 == 1)
                notes.push_back({kSnare, tick, S});
            if (((tick - start) % Q == 0 && beat % 2 == 0) || Below(random, 6) == 0)
                notes.push_back({kBassDrum, tick, S});
        }
    }
    return piece;
}

Piece DeepBassPiece(uint32_t seed) {
    std::mt19937 random(seed);
    Piece piece{"deep bass " + std::to_string(seed), {StaffNotes(), StaffNotes()}, {"Bass", "Drums"}, {0, 9}, {}};
    // Mostly on the bass staff, dipping to F1 (29) on the fourth ledger line
    // below it and the steps around it.
    const int keys[] = {43, 45, 47, 48, 50, 28, 29, 31};
    int tick = 0;
    for (int bar = 0; bar < 8; ++bar) {
        if (bar % 2 == 0) {
            for (int i = 0; i < 4; ++i) {
                piece.staves[0].push_back({keys[Below(random, 8)], tick, E});
                tick += E;
            }
            // A half note tied over the bar line into a quarter.
            piece.staves[0].push_back({keys[Below(random, 8)], tick, 3 * Q});
            tick += 3 * Q;
        } else {
            for (int i = 0; i < 2; ++i) {
                piece.staves[0].push_back({keys[Below(random, 8)], tick, E});
                tick += E;
            }
            for (int i = 0; i < 2; ++i) {
                piece.staves[0].push_back({keys[Below(random, 8)], tick, Q});
                tick += Q;
            }
        }
    }
    // Bass drum, snare and closed hi-hat in eighths.
    for (int eighth = 0; eighth < 8 * 8; ++eighth) {
        const int at = eighth * E;
        piece.staves[1].push_back({42, at, E});
        if (eighth % 4 == 0)
            piece.staves[1].push_back({eighth % 8 == 0 ? 36 : 38, at, E});
    }
    return piece;
}

Piece DoubledPiece(uint32_t seed) {
    std::mt19937 random(seed);
    Piece piece;
    piece.name = "doubled " + std::to_string(seed);
    // The melody, then each line's lowest key: each walks an octave and a
    // fifth up from there, black keys included.
    const int lowest[] = {60, 52, 43, 36};
    for (int low : lowest) {
        StaffNotes notes;
        int key = low + 7;
        int tick = 0;
        for (int bar = 0; bar < 16; ++bar) {
            for (int length : kPlainBars[Below(random, static_cast<int>(kPlainBars.size()))]) {
                key = std::clamp(key + Below(random, 9) - 4, low, low + 19);
                notes.push_back({key, tick, length});
                tick += length;
            }
        }
        piece.staves.push_back(std::move(notes));
        piece.names.emplace_back();
    }
    piece.channels = {0, 2, 3, 4};
    piece.doublings = {1, -1, -1, -1};
    return piece;
}

Piece StavesPiece(int count) {
    Piece piece;
    piece.name = std::to_string(count) + " staves";
    for (int staff = 0; staff < count; ++staff) {
        StaffNotes notes;
        // Within the treble and bass staves: middle C an octave either way.
        const int low = 48 + staff % 3 * 8;
        for (int quarter = 0; quarter < 8 * 4; ++quarter)
            notes.push_back({low + quarter % 8, quarter * Q, Q});
        piece.staves.push_back(std::move(notes));
        char name[16];
        std::snprintf(name, sizeof name, "Staff%02d", staff + 1);
        piece.names.emplace_back(name);
        // The drum channel is left out: every staff has pitches.
        piece.channels.push_back(staff % 15 < 9 ? staff % 15 : staff % 15 + 1);
    }
    return piece;
}

Piece DeepStavesPiece(int count) {
    Piece piece;
    piece.name = std::to_string(count) + " deep staves";
    for (int staff = 0; staff < count; ++staff) {
        StaffNotes notes;
        for (int quarter = 0; quarter < 8 * 4; ++quarter)
            notes.push_back({64 + quarter % 8, quarter * Q, Q});
        notes[9].key = 93 + staff % 2;
        notes[11].key = 50 - staff % 2;
        piece.staves.push_back(std::move(notes));
        piece.channels.push_back(staff % 9);
    }
    return piece;
}

std::vector<uint8_t> PieceFile(const Piece& piece) {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::File file(1, kPieceDivision);
    file.Add(conductor);
    for (size_t staff = 0; staff < piece.staves.size(); ++staff) {
        const int channel = staff < piece.channels.size() ? piece.channels[staff] : static_cast<int>(staff) % 16;
        const int doubling = staff < piece.doublings.size() ? piece.doublings[staff] : -1;
        // Releases before strikes at one tick: the notes of a line follow
        // each other without overlapping.
        struct Edge {
            int tick;
            bool on;
            int key;
            int channel;
        };
        std::vector<Edge> edges;
        for (const notation_test::PlayedNote& note : piece.staves[staff]) {
            for (int part : {channel, doubling}) {
                if (part < 0)
                    continue;
                edges.push_back({note.start, true, note.key, part});
                edges.push_back({note.start + PlayedLength(note.length), false, note.key, part});
            }
        }
        std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
            return a.tick != b.tick ? a.tick < b.tick : (!a.on && b.on);
        });
        smf_support::Track track;
        if (staff < piece.names.size() && !piece.names[staff].empty())
            track.Text(0, 0x03, piece.names[staff]);
        int now = 0;
        for (const Edge& edge : edges) {
            const auto delta = static_cast<uint32_t>(edge.tick - now);
            if (edge.on)
                track.NoteOn(delta, edge.channel, edge.key, 90);
            else
                track.NoteOff(delta, edge.channel, edge.key);
            now = edge.tick;
        }
        track.End();
        file.Add(track);
    }
    return file.GetBytes();
}

}  // namespace page_check
