// A played 3/4 piece whose last bar opens with a chord struck a little
// before its bar line, for the edits that add bars at the piece's end (a
// drag, a paste onto the last beats). The last bar is six eighths, beamed
// as one group: the chord, shown in that bar an eighth, then five single
// notes, the last played to the bar line, which reads back through the
// view's gate a little past it. Bar 1 holds a half to drag or copy there.
// On a grand staff the bass holds a dotted half in bar 1.
#pragma once

#include "interface/document/opusdoc.h"
#include "model/staff.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/tools/toolview_support.h"

#include <vector>

namespace early_chord {

constexpr int kBeat = tool_test::kDivision;   // a quarter, file ticks
constexpr int kBar = 3 * kBeat;
constexpr int kD5 = 74;                        // the half of bar 1
constexpr int kC3 = 48;                        // the bass of a grand staff
// A few display ticks (256 a quarter) before the last bar line: 24 file
// ticks are about 13.
constexpr int kEarly = 24;

inline std::vector<uint8_t> Piece(bool grandStaff) {
    constexpr int kA4 = 69, kC5 = 72;
    constexpr int kEighth = kBeat / 2;
    constexpr int kLast = 2 * kBar;
    std::vector<notation_test::PlayedNote> notes = {
        {kD5, 0, 2 * kBeat},
        {tool_test::kE4, kLast - kEarly, kEighth},   // the chord
        {tool_test::kG4, kLast - kEarly, kEighth + 4},
        {kA4, kLast + kEighth, kEighth - 10},
        {tool_test::kB4, kLast + 2 * kEighth, kEighth - 20},
        {kC5, kLast + 3 * kEighth, kEighth - 6},
        {tool_test::kB4, kLast + 4 * kEighth, kEighth - 14},
        {kA4, kLast + 5 * kEighth, kEighth},   // to the bar line
    };
    if (grandStaff)
        notes.push_back({kC3, 0, 3 * kBeat});
    return notation_test::MelodyFile(notes, tool_test::kDivision, notation_test::Meter{3, 2});
}

// The read file's staff made a grand staff before the window notates it,
// as a file holding one opens (OpenPiece's `read`).
inline void MakeGrandStaff(MCOpusDoc* read) {
    static constexpr unsigned char kGrandStaff = 1;
    if (auto* staff = dynamic_cast<ECStaff*>(read->GetBaseEvent()->GetConductor()->GetDescendant(ET_STAFF, -1)))
        staff->SetStaffType(kGrandStaff);
}

}  // namespace early_chord
