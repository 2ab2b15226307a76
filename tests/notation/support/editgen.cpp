// Seeded pieces and edits for the edit checker (editgen.h).
#include "tests/notation/support/editgen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>

namespace edit_check {
namespace {

constexpr int EIGHTH = TICKS / 2;
constexpr int LOWEST_ROOT = 60;    // C4: chords and notes stay on the treble staff
constexpr int HIGHEST_ROOT = 74;
constexpr int LOWEST_BASS = 41;    // F2 to G3: a grand staff's bass line
constexpr int HIGHEST_BASS = 55;
// Played timing: how far a struck time moves either way, how much later
// each note of a chord is struck at most, a note's length in percent of
// its written one (each player's), and the shortest a note is held.
struct Player {
    int mostEarlyOrLate;
    int shortestHeld, longestHeld;
};
constexpr Player PLAYED_PLAYER = {40, 70, 120};
constexpr Player DETACHED_PLAYER = {60, 40, 120};
constexpr Player LEGATO_PLAYER = {40, 100, 140};
constexpr Player RUBATO_PLAYER = {4, 80, 110};
// The drifting player's tempo: 10 to 15 percent off in each bar.
constexpr int LEAST_DRIFT = 10;
constexpr int MOST_DRIFT = 15;
// Every how many seeds one plays rubato when a run is not told.
constexpr uint32_t RUBATO_EVERY = 5;
constexpr int MOST_SPREAD = 6;
constexpr int SHORTEST_NOTE = 16;
// The timings the seeds of a run take in turn unless told.
constexpr Timing IN_TURN[] = {Timing::LEGATO, Timing::ON_THE_GRID, Timing::PLAYED, Timing::DETACHED};

int Draw(std::mt19937& random, int low, int high) {
    return low + static_cast<int>(random() % static_cast<uint32_t>(high - low + 1));
}

int BarTicks(const notation_test::Meter& meter) {
    return meter.numerator * 4 * TICKS / (1 << meter.power);
}

}  // namespace

const std::vector<EditKindRow>& EditKinds() {
    static const std::vector<EditKindRow> table = {
        {EditKind::DRAG, "drag", 10, true, nullptr},
        {EditKind::DRAG_IN_PLACE, "drag in place", 6, true, nullptr},
        {EditKind::DRAG_A_STEP, "drag a step", 6, true, nullptr},
        {EditKind::PASTE, "paste", 10, true, nullptr},
        {EditKind::DELETE_NOTE, "delete note", 10, true, nullptr},
        {EditKind::TRANSPOSE, "transpose", 8, true, nullptr},
        {EditKind::ADD_TO_CHORD, "add to chord", 8, true, nullptr},
        {EditKind::PLACE_REST, "place rest", 5, true, nullptr},
        {EditKind::DELETE_REST, "delete rest", 6, true, nullptr},
        {EditKind::DELETE_TEMPO, "delete tempo", 5, true, nullptr},
        {EditKind::PLACE_TEMPO, "place tempo", 4, true, nullptr},
        {EditKind::REMOVE_MEASURES, "remove measures", 8, true, nullptr},
        {EditKind::DRAG_ONTO, "drag onto", 10, true, nullptr},
        {EditKind::PASTE_AT_END, "paste at end", 5, true, nullptr},
        {EditKind::TUPLET, "tuplet", 5, true, nullptr},
        {EditKind::DOT, "dot", 5, true, nullptr},
        {EditKind::PLACE_MARK, "place mark", 5, true, nullptr},
        {EditKind::SLUR_NOTES, "slur notes", 6, true, nullptr, true},
        {EditKind::SECOND_VOICE, "second voice", 6, true, nullptr, true},
        {EditKind::ADD_MEASURES, "add measures", 6, true, nullptr, true},
        {EditKind::SLUR_STAVES, "slur both staves", 6, true, nullptr, false, true},
        {EditKind::TYPE_LYRICS, "type lyrics", 6, true, nullptr, false, true},
        {EditKind::RECORD_EDITS, "record edits", 5, true, nullptr, false, true},
        {EditKind::TIE_NOTES, "tie notes", 6, true, nullptr, false, true},
    };
    return table;
}

const char* KindName(EditKind kind) {
    if (kind == EditKind::AFTER_TIE)
        return "after tie";
    for (const EditKindRow& row : EditKinds())
        if (row.kind == kind)
            return row.name;
    return "?";
}

bool SwitchedOn(const char* name, bool set) {
    if (set)
        return true;
    const char* list = std::getenv("STAFFWRIGHT_EDITCHECK_ENABLE");
    if (!list)
        return false;
    std::istringstream names(list);
    std::string each;
    while (std::getline(names, each, ','))
        if (each == "all" || each == name)
            return true;
    return false;
}

Generator::Generator(uint32_t seed) : m_random(seed) {
    // A source of its own for the played timing, so that playing a piece
    // takes no number from the piece's and the edits' source.
    std::seed_seq touch{seed, 0x706c6179u};
    m_touch.seed(touch);
    std::seed_seq kinds{seed, 0x6b696e64u};
    m_kinds.seed(kinds);
    std::seed_seq later{seed, 0x6c617465u};
    m_later.seed(later);
}

int Generator::Below(int n) {
    if (n <= 1)
        return 0;
    return static_cast<int>(m_random() % static_cast<uint32_t>(n));
}

Piece Generator::MakePiece() {
    Piece piece;
    static const notation_test::Meter kMeters[] = {{4, 2}, {3, 2}};
    piece.meter = kMeters[Below(2)];
    const int bar = BarTicks(piece.meter);
    const int end = piece.bars * bar;
    // A grand staff now and then.
    piece.grandStaff = Below(3) == 0;
    // Notes and chords end to end on the eighth grid, a rest now and then;
    // the longer ones reach over a bar line. A chord now and then strikes
    // its root twice.
    std::vector<int> struck;   // the treble's starts
    for (int at = 0; at < end;) {
        const int roll = Below(10);
        if (roll < 2) {
            at += EIGHTH * Between(1, 2);
            continue;
        }
        const int length = std::min(end - at, EIGHTH * (Below(3) == 0 ? Between(4, 8) : Between(1, 4)));
        const int root = Between(LOWEST_ROOT, HIGHEST_ROOT);
        struck.push_back(at);
        if (roll < 6) {
            piece.notes.push_back({root, at, length});
        } else {
            for (int third : {0, 4, 7})
                piece.notes.push_back({root + third, at, length});
            if (Below(4) == 0)
                piece.notes.push_back({root, at, length});
            if (Below(3) != 0)
                piece.marks.push_back({Below(2) == 0 ? PieceMark::ARPEGGIO : PieceMark::TRILL, at, 0});
        }
        at += length;
    }
    // A grand staff's bass line: single notes of a quarter to a whole, end
    // to end.
    if (piece.grandStaff)
        for (int at = 0; at < end;) {
            const int length = std::min(end - at, TICKS * Between(1, 4));
            piece.notes.push_back({Between(LOWEST_BASS, HIGHEST_BASS), at, length});
            at += length;
        }
    // The tempo at the start, a change at bar 2 or 3, a fermata on a beat
    // after it.
    piece.tempi.push_back({0, 120});
    const int changeBar = Between(1, 2);
    piece.tempi.push_back({changeBar * bar + TICKS * Below(piece.meter.numerator), 60 + 10 * Below(5)});
    const int fermataBar = Between(changeBar + 1, piece.bars - 1);
    piece.marks.push_back({PieceMark::FERMATA, fermataBar * bar + TICKS * Below(piece.meter.numerator), 0});
    // A pedal mark and a hairpin over a few beats, from any beat.
    for (PieceMark::Kind kind : {PieceMark::PEDAL, PieceMark::HAIRPIN}) {
        const int start = TICKS * Below(end / TICKS - 2);
        piece.marks.push_back({kind, start, std::min(end - start, TICKS * Between(2, 10))});
    }
    // A slur or two from a treble note over the bar line to the second
    // note struck in the next bar (the first where there is no other), so
    // that removing the bars up to the bar line leaves two of its notes.
    for (int slurs = Between(1, 2); slurs > 0 && struck.size() > 1; --slurs) {
        const size_t first = static_cast<size_t>(Below(static_cast<int>(struck.size()) - 1));
        size_t last = first + 1;
        while (last + 1 < struck.size() && struck[last] / bar == struck[first] / bar)
            ++last;
        if (last + 1 < struck.size())
            ++last;
        piece.marks.push_back({PieceMark::SLUR, struck[first], struck[last] - struck[first] + 1});
    }
    return piece;
}

int Generator::Drift::operator()(int written) const {
    if (barTicks <= 0 || written <= 0)
        return written;
    const int bar = written / barTicks;
    if (bar >= static_cast<int>(percent.size()))
        return written;
    // Fast over the first quarter, slow over the middle half, fast over the
    // last: the three stretches take their written lengths scaled by
    // 1 / (1 + d), 1 / (1 - d) and 1 / (1 + d), then the whole bar is scaled
    // back onto itself, so that every bar line stands where it is written.
    const double d = percent[static_cast<size_t>(bar)] / 100.0;
    const double u = static_cast<double>(written - bar * barTicks) / barTicks;
    const double fast = 1.0 / (1.0 + d), slow = 1.0 / (1.0 - d);
    const double played = std::min(u, 0.25) * fast + std::clamp(u - 0.25, 0.0, 0.5) * slow +
                          std::max(u - 0.75, 0.0) * fast;
    const double whole = 0.5 * fast + 0.5 * slow;
    return bar * barTicks + static_cast<int>(std::lround(played / whole * barTicks));
}

Generator::Drift Generator::DrawDrift(const Piece& piece) {
    Drift drift;
    drift.barTicks = BarTicks(piece.meter);
    int last = 0;
    for (const auto& note : piece.notes)
        last = std::max(last, note.start + note.length);
    const int bars = drift.barTicks > 0 ? last / drift.barTicks + 1 : 0;
    for (int bar = 0; bar < bars; ++bar)
        drift.percent.push_back(Draw(m_touch, LEAST_DRIFT, MOST_DRIFT));
    return drift;
}

void Generator::Play(Piece& piece, Timing timing) {
    if (piece.played || timing == Timing::ON_THE_GRID)
        return;
    const Player& player = timing == Timing::DETACHED ? DETACHED_PLAYER
                           : timing == Timing::LEGATO ? LEGATO_PLAYER
                           : timing == Timing::RUBATO ? RUBATO_PLAYER
                                                      : PLAYED_PLAYER;
    piece.played = true;
    piece.player = timing == Timing::DETACHED ? "detached"
                   : timing == Timing::LEGATO ? "legato"
                   : timing == Timing::RUBATO ? "rubato"
                                              : "";
    // The drifting player's bars; the others' times stand as written.
    Drift drift;
    if (timing == Timing::RUBATO)
        drift = DrawDrift(piece);
    // A time each staff strikes (a grand staff's hands are the treble's
    // keys and the bass's) moves as one; a chord's notes are spread a
    // little after it.
    const auto hand = [&piece](const notation_test::PlayedNote& note) {
        return piece.grandStaff && note.key < LOWEST_ROOT ? 1 : 0;
    };
    std::map<std::pair<int, int>, int> struck;   // (hand, written start) -> notes struck there
    for (const auto& note : piece.notes)
        ++struck[{hand(note), note.start}];
    std::map<std::pair<int, int>, int> moved;    // (hand, written start) -> its move
    for (auto& note : piece.notes) {
        const std::pair<int, int> at{hand(note), note.start};
        if (!moved.count(at))
            moved[at] = Draw(m_touch, -player.mostEarlyOrLate, player.mostEarlyOrLate);
        const int spread = struck[at] > 1 ? Draw(m_touch, 0, MOST_SPREAD) : 0;
        const int start = drift(note.start);
        const int length = drift(note.start + note.length) - start;
        note.start = std::max(0, start + moved[at] + spread);
        note.length = std::max(SHORTEST_NOTE, length * Draw(m_touch, player.shortestHeld, player.longestHeld) / 100);
    }
}

Timing TimingOf(uint32_t seed) {
    const char* asked = std::getenv("STAFFWRIGHT_EDITCHECK_PLAYED");
    if (!asked || !*asked)
        return seed % RUBATO_EVERY == 0 ? Timing::RUBATO : IN_TURN[seed % std::size(IN_TURN)];
    const std::string named(asked);
    if (named == "0")
        return Timing::ON_THE_GRID;
    if (named == "detached")
        return Timing::DETACHED;
    if (named == "legato")
        return Timing::LEGATO;
    if (named == "rubato")
        return Timing::RUBATO;
    return Timing::PLAYED;
}

std::string TimingName(Timing timing) {
    switch (timing) {
    case Timing::ON_THE_GRID: return "on the grid";
    case Timing::PLAYED: return "played timing";
    case Timing::DETACHED: return "played timing: detached";
    case Timing::LEGATO: return "played timing: legato";
    case Timing::RUBATO: return "played timing: rubato";
    }
    return "?";
}

std::string RunTiming() {
    const char* asked = std::getenv("STAFFWRIGHT_EDITCHECK_PLAYED");
    if (!asked || !*asked)
        return {};
    return TimingName(TimingOf(0));
}

bool Generator::On(const EditKindRow& row) const {
    return SwitchedOn(row.name, row.enabled) &&
           std::find(m_leftOut.begin(), m_leftOut.end(), row.kind) == m_leftOut.end();
}

Edit Generator::NextEdit() {
    int total = 0, own = 0, later = 0;
    for (const EditKindRow& row : EditKinds()) {
        const int weight = On(row) ? row.weight : 0;
        (row.laterSource ? later : row.ownSource ? own : total) += weight;
    }
    // Every number is drawn whatever the kind, so that switching a kind
    // on or off changes which edits come, not what the others are made of.
    int roll = Below(total);
    int ownRoll = static_cast<int>(m_kinds() % static_cast<uint32_t>(total + own));
    Edit edit;
    for (const EditKindRow& row : EditKinds()) {
        if (!On(row) || row.ownSource)
            continue;
        if (roll < row.weight) {
            edit.kind = row.kind;
            break;
        }
        roll -= row.weight;
    }
    for (const EditKindRow& row : EditKinds()) {
        if (!On(row) || !row.ownSource)
            continue;
        if (ownRoll < row.weight) {
            edit.kind = row.kind;
            break;
        }
        ownRoll -= row.weight;
    }
    // The third source's kinds, and the edit after a tie: drawn from a
    // source of their own, so the numbers above stay what they were.
    const int laterRoll = static_cast<int>(m_later() % static_cast<uint32_t>(total + own + later));
    const int afterTie = static_cast<int>(m_later() % 6);
    if (m_tied && afterTie < 3) {
        edit.kind = EditKind::AFTER_TIE;
        edit.after = afterTie;
    } else if (laterRoll < later) {
        int roll = laterRoll;
        for (const EditKindRow& row : EditKinds()) {
            if (!On(row) || !row.laterSource)
                continue;
            if (roll < row.weight) {
                edit.kind = row.kind;
                break;
            }
            roll -= row.weight;
        }
    }
    m_tied = edit.kind == EditKind::TIE_NOTES;
    edit.pick = static_cast<unsigned>(m_random());
    edit.target = static_cast<unsigned>(m_random());
    edit.press = static_cast<unsigned>(m_random());
    edit.group = Below(3) == 0;
    edit.up = Below(2) == 0;
    // A travel of up to about two beats sideways and a few steps up or
    // down, now and then only one of them.
    edit.travelX = Below(4) == 0 ? 0 : Between(-90, 90);
    edit.travelY = Below(4) == 0 ? 0 : Between(-30, 30);
    edit.drift = Between(2, 3) * (Below(2) == 0 ? 1 : -1);
    edit.key = Between(LOWEST_ROOT, HIGHEST_ROOT + 7);
    edit.count = Below(3) == 0 ? 2 : 1;
    edit.value = Below(3);
    return edit;
}

std::string Describe(const Piece& piece) {
    std::ostringstream text;
    text << piece.bars << " bars of " << piece.meter.numerator << "/" << (1 << piece.meter.power)
         << (piece.grandStaff ? " on a grand staff" : "") << (piece.played ? ", played timing" : "")
         << (*piece.player ? std::string(": ") + piece.player : std::string()) << "; notes (key/start/length in ticks, "
         << TICKS << " a quarter):";
    for (const auto& note : piece.notes)
        text << " " << note.key << "/" << note.start << "/" << note.length;
    text << "; tempi:";
    for (const TempoChange& tempo : piece.tempi)
        text << " " << tempo.quartersPerMinute << " at " << tempo.start;
    static const char* const kNames[] = {"arpeggio", "trill", "pedal", "hairpin", "fermata", "slur"};
    text << "; marks:";
    for (const PieceMark& mark : piece.marks) {
        text << " " << kNames[mark.kind] << " at " << mark.start;
        if (mark.length)
            text << " for " << mark.length;
    }
    return text.str();
}

}  // namespace edit_check
