// The note display: notehead and flag glyphs by value, style and stem
// direction, the guarded notehead style, the stem's attachment, placing on
// the ruler and staff, the note's archive tail, and what a note not spelled
// yet does.
#include "notation/display/note.h"

#include "model/markings.h"
#include "notation/display/records.h"
#include "tests/notation/display/display_support.h"
#include "tests/notation/display/note_support.h"
#include "tests/notation/support/durationgate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace note_test;
using Bytes = std::vector<uint8_t>;

// The three state-word bits the first test masks out of GetStateWord, so that only stem,
// hidden-stem and flag are compared in each row.
constexpr uint32_t HAS_STEM = 1u << 20;
constexpr uint32_t STEM_HIDDEN = 1u << 21;
constexpr uint32_t FLAG = 1u << 24;
// The byte count StoreBytes writes before the duration fields; the archive test expects HEAD, then
// 16 duration bytes, then a 5-byte tail.
constexpr size_t HEAD = 26;

// The protected glyph and flag queries, for the tables.
struct GlyphNote : DCctNote {
    using DCctNote::GetFlagFromValue;
    using DCctNote::GetFontFromFlagType;
    using DCctNote::AttachStem;
    using DCctNote::FlagRoom;
};

// Each row sets one value on a fresh note and checks its notehead kind, the masked bits, the flag
// count, the style-0 glyph and the stem length. For example, 128 ticks gives one flag and length
// 7, 32 ticks three flags and 9, and 8 ticks five flags and 13. From the third flag on, each
// halving adds 2 half-spaces. 0 ticks gives kind 4 with a hidden stem.
TEST(NoteTest, ValueGivesNoteheadFlagAndStem) {
    const struct {
        int ticks;
        int kind;
        uint32_t bits;   // stem, hidden, flag
        int flags;
        int glyph;       // style 0
        int length;
    } cases[] = {
        {2048, 3, STEM_HIDDEN, 0, 87, 7},  {1024, 2, STEM_HIDDEN, 0, 119, 7},
        {512, 1, HAS_STEM, 0, 250, 7},     {256, 0, HAS_STEM, 0, 207, 7},
        {128, 0, HAS_STEM | FLAG, 1, 207, 7}, {64, 0, HAS_STEM | FLAG, 2, 207, 7},
        {32, 0, HAS_STEM | FLAG, 3, 207, 9},  {8, 0, HAS_STEM | FLAG, 5, 207, 13},
        {0, 4, STEM_HIDDEN, 0, 207, 13},
    };
    for (const auto& c : cases) {
        GlyphNote note;
        note.SetValue(static_cast<WORD>(c.ticks), 0);
        EXPECT_EQ(note.GetNoteheadKind(), c.kind) << c.ticks;
        EXPECT_EQ(note.GetStateWord() & (HAS_STEM | STEM_HIDDEN | FLAG), c.bits) << c.ticks;
        EXPECT_EQ(note.GetFlagFromValue(), c.flags) << c.ticks;
        EXPECT_EQ(note.GetFontFromType(), static_cast<UINT>(c.glyph)) << c.ticks;
        EXPECT_EQ(note.GetStemLength(), c.length) << c.ticks;
    }

    // A length set with the user argument 1 before SetValue survives it: 32 ticks would otherwise
    // give 9.
    GlyphNote overridden;
    overridden.SetStemLength(4, 0, 1);
    overridden.SetValue(32, 0);
    EXPECT_EQ(overridden.GetStemLength(), 4);
}

// A flagged stem stands at least a lone voice's 7 half-spaces long and 2
// more for each flag past the first, whatever shorter length it holds; a
// beamed (unflagged) stem and the user's length stand as stored.
TEST(NoteTest, FlaggedStemsGrowSoTheFlagsClearTheHead) {
    // room is the number of half-spaces FlagRoom adds. For 64 ticks (two flags) the stem needs 7 +
    // 2 = 9: stored 7 gives 2, stored 6 gives 3. For 8 ticks (five flags) it needs 15, so stored
    // 13 gives 2. For 256 ticks there is no flag count, so the result is 0 even with the flag bit
    // set.
    const struct {
        int ticks, stored;
        bool flag, user;
        int room;
    } cases[] = {
        {128, 7, true, false, 0},  {128, 6, true, false, 1},  {64, 7, true, false, 2},   {64, 6, true, false, 3},
        {32, 9, true, false, 2},   {16, 11, true, false, 2},  {8, 13, true, false, 2},   {64, 12, true, false, 0},
        {64, 7, false, false, 0},  {64, 3, true, true, 0},    {256, 7, true, false, 0},
    };
    for (const auto& c : cases) {
        GlyphNote note;
        note.SetValue(static_cast<WORD>(c.ticks), 0);
        // Set after SetValue, which assigns the value's own length, so that the row's stored
        // length is the one FlagRoom reads.
        note.SetStemLength(static_cast<BYTE>(c.stored), 0, c.user ? 1 : 0);
        // The flag bit is set directly here, apart from the value. Clearing it stands for a beamed
        // stem, which gets no room.
        note.SetFlag(c.flag ? 1 : 0);
        EXPECT_EQ(note.FlagRoom(), c.room) << c.ticks << " stored " << c.stored;
    }
}

// One note per row: the first query uses the default direction (up), the second uses direction 1
// (down). 256 ticks has no flag glyph either way.
TEST(NoteTest, FlagGlyphByCountAndDirection) {
    const struct {
        int ticks, up, down;
    } cases[] = {{256, 0, 0}, {128, 106, 74}, {64, 156, 136}, {32, 157, 137}, {16, 158, 138}, {8, 159, 139}};
    for (const auto& c : cases) {
        GlyphNote note;
        note.SetValue(static_cast<WORD>(c.ticks), 0);
        EXPECT_EQ(note.GetFontFromFlagType(), static_cast<UINT>(c.up)) << c.ticks;
        note.SetStemDirection(1, 0);
        EXPECT_EQ(note.GetFontFromFlagType(), static_cast<UINT>(c.down)) << c.ticks;
    }
}

// Styles 0 and 7 give the same four glyphs. Style 8 and style 200 both give 207 for every kind.
// The note is reused across values, so SetValue must leave the style in place for each row to
// hold.
TEST(NoteTest, NoteheadGlyphByStyleAndKind) {
    const struct {
        int style;
        int half, whole, black, doubleWhole;
    } cases[] = {
        {0, 250, 119, 207, 87},  {7, 250, 119, 207, 87},  {2, 218, 218, 192, 192}, {3, 225, 225, 226, 226},
        {1, 173, 173, 208, 208}, {4, 243, 243, 243, 243}, {5, 121, 121, 209, 209}, {6, 239, 239, 246, 246},
        {8, 207, 207, 207, 207}, {200, 207, 207, 207, 207},
    };
    for (const auto& c : cases) {
        DCctNote note;
        note.SetNoteheadStyle(static_cast<BYTE>(c.style), 0);
        const struct {
            int ticks, glyph;
        } values[] = {{512, c.half}, {1024, c.whole}, {256, c.black}, {2048, c.doubleWhole}};
        for (const auto& v : values) {
            note.SetValue(static_cast<WORD>(v.ticks), 0);
            EXPECT_EQ(note.GetFontFromType(), static_cast<UINT>(v.glyph)) << c.style << " " << v.ticks;
        }
    }
}

// The second argument marks a user setting: a non-user set cannot replace a user style, but a
// later user set can.
TEST(NoteTest, NoteheadStyleKeepsTheUserOverride) {
    DCctNote note;
    note.SetNoteheadStyle(1, 1);
    note.SetNoteheadStyle(3, 0);
    EXPECT_EQ(note.GetNoteheadStyle(), 1);
    note.SetNoteheadStyle(3, 1);
    EXPECT_EQ(note.GetNoteheadStyle(), 3);
}

// W and H are the notehead frame's width and height, with H taken as top minus bottom because y
// runs up. For example, style 0 up on the right side attaches at (W - sw, sw), and down on the
// left side at the origin. Styles 5 and 6 attach up-stems at W/2. Style 9 gives the origin.
TEST(NoteTest, StemAttachesByStyleSideAndDirection) {
    MusicFontScope font(12);
    MCMusicFont& music = MCMusicFont::GetMusicFont();
    const int sw = music.GetStemWidth(FONT_NORMAL);
    const int h = music.GetNoteheadHeight(FONT_NORMAL);
    GlyphNote note;
    note.SetSize(nullptr);
    const CRect head = [&] {
        CRect r;
        note.GetNoteheadFrame(&r);
        return r;
    }();
    const int W = head.Width();
    const int H = head.top - head.bottom;
    // With W larger than sw, the right-side offset W - sw stays positive and distinct from the
    // left side's 0.
    ASSERT_GT(W, sw);
    const struct {
        int style, direction, side, x, y;
    } cases[] = {
        {0, 0, 1, W - sw, sw}, {0, 1, 0, 0, 0},      {1, 0, 0, 0, sw},      {2, 0, 1, W - sw, H / 2},
        {4, 1, 1, W - sw, -(H / 2)}, {3, 0, 1, W - sw, 0}, {5, 0, 1, W / 2, sw}, {5, 1, 1, 0, -(h / 2)},
        {6, 0, 0, W / 2, sw},  {9, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        // Every setter passes the user flag 1 so each row's values hold, and the reused note gets
        // all three set before AttachStem.
        note.SetNoteheadStyle(static_cast<BYTE>(c.style), 1);
        note.SetStemDirection(c.direction, 1);
        note.SetStemSide(c.side, 1);
        note.AttachStem();
        EXPECT_EQ(note.GetStemOffset(), CPoint(c.x, c.y)) << c.style << " " << c.direction << c.side;
    }
}

// y counts from the staff's top line in notehead heights, going negative downward: E4 on the
// bottom line is -4h and F5 is 0. Notehead position 2 moves x one notehead width right and
// position 1 moves it one width left. GetYPositionForPitch(0) must agree with the placed y.
TEST(NotePlacementTest, OnTheRulerAndStaffByPitch) {
    MusicFontScope font(12);
    measure_test::LinksScope links;
    measure_test::Score score(0, 1);
    score.ColumnDisplay(1);
    score.Display(1);
    score.AddClef(1, 0, 0);
    const int h = MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT);
    const int w = MCMusicFont::GetMusicFont().GetNoteheadWidth(FONT_CURRENT);

    const struct {
        int key;
        int position;   // notehead position
        int x, y;
    } cases[] = {
        {64, 0, 0, -4 * h},  // E4 on the bottom line
        {77, 0, 0, 0},       // F5 on the top line
        {60, 2, w, -5 * h},  // C4, one notehead width right
        {83, 1, -w, 3 * h / 2},
    };
    for (const auto& c : cases) {
        DCctNote* note = AddNote(score, 1, c.key, 256);
        note->SetNoteheadPosition(static_cast<BYTE>(c.position));
        ASSERT_EQ(note->Position(nullptr, nullptr, nullptr, nullptr), 1) << c.key;
        EXPECT_EQ(note->GetX(), c.x) << c.key;
        EXPECT_EQ(note->GetY(), c.y) << c.key;
        EXPECT_EQ(note->GetYPositionForPitch(0), c.y) << c.key;
    }

    // Not spelled yet: neither placed nor drawn.
    DCctNote* unspelled = AddNote(score, 1, 64, 256);
    // An empty MCPitch leaves the note unspelled. Position then returns 0 and keeps the (7, 7) set
    // before it, and Draw returns 128 rather than the 1 a drawn note returns.
    unspelled->GetSpelling() = MCPitch();
    unspelled->SetPosition(7, 7);
    EXPECT_EQ(unspelled->Position(nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(unspelled->GetPosition(), CPoint(7, 7));
    DisplayCanvas canvas(8, 8, 0, 0);
    EXPECT_EQ(unspelled->Draw(&canvas.dc, CPoint(0, 0), nullptr), 128);
}

// This score gets no ColumnDisplay or Display call, so positioning finds no measure display. A
// note with no owner also fails even when spelled.
TEST(NotePlacementTest, MissingMeasureOrColumnIsNotPlaced) {
    measure_test::LinksScope links;
    measure_test::Score score(0, 1);
    DCctNote* note = AddNote(score, 1, 64, 256);
    EXPECT_EQ(note->Position(nullptr, nullptr, nullptr, nullptr), 0);   // no conductor measure display
    DCctNote free;
    free.GetSpelling() = Pitch(64);
    EXPECT_EQ(free.Position(nullptr, nullptr, nullptr, nullptr), 0);   // no owner
}

// On the treble clef the tie direction changes between keys 71 and 72: 72 gives 0, while 71 and
// below give 1.
TEST(NoteTest, TieDirectionByPitch) {
    ClefLinksScope links;
    ClefLines treble;
    const struct {
        int key, direction;
    } cases[] = {{72, 0}, {71, 1}, {60, 1}};
    for (const auto& c : cases) {
        DCctNote note;
        note.GetSpelling() = Pitch(c.key);
        note.SetTieDirectionByPitch(AsClef(treble));
        EXPECT_EQ(note.GetTieDirection(), c.direction) << c.key;
    }
}

TEST(NoteArchiveTest, TailAfterTheDurationFields) {
    DCctNote note;
    note.SetValue(512, 0);
    note.SetNoteheadStyle(3, 1);
    note.SetNoteheadPosition(2);
    note.SetCourtesyAccidental(1, 0);
    const Bytes bytes = StoreBytes(&note);
    // The whole record is the display head, the duration fields and the note's own 5-byte tail,
    // which the next line cuts off.
    ASSERT_EQ(bytes.size(), HEAD + 16 + 5);
    const Bytes tail(bytes.end() - 5, bytes.end());
    // Dirty bits 0, 2, 4, 6; style override (7); position 2; half kind 1; style 3.
    EXPECT_EQ(tail, (Bytes{0xD5, 0x12, 0x03, 0x00, 6}));

    // Loading the same bytes restores each set field, and storing the loaded note again gives
    // identical bytes, so the round trip keeps the whole tail.
    DCctNote loaded;
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    loaded.Serialize(ar);
    ar.Close();
    EXPECT_EQ(loaded.GetNoteheadStyle(), 3);
    EXPECT_EQ(loaded.GetNoteheadPosition(), 2);
    EXPECT_EQ(loaded.GetNoteheadKind(), 1);
    EXPECT_EQ(loaded.GetCourtesyAccidental(), 1);
    EXPECT_EQ(StoreBytes(&loaded), bytes);
}

// The copy takes the source's state word (flag, user spelling, tie direction) but reads notehead
// style 0 even though the source's user style was 5. Its flag type reads 6.
TEST(NoteTest, CopyTakesTheWholeStateWordAndANewNotehead) {
    DCctNote source;
    source.SetValue(128, 0);
    source.SetNoteheadStyle(5, 1);
    source.SetUserSpelled(1);
    source.SetTieDirection(1);
    DCctNote copy(source);
    EXPECT_EQ(copy.GetFlag(), 1);
    EXPECT_EQ(copy.IsUserSpelled(), 1);
    EXPECT_EQ(copy.GetTieDirection(), 1);
    EXPECT_EQ(copy.GetNoteheadStyle(), 0);
    EXPECT_EQ(copy.GetFlagType(), 6);
}

// Starting the plugin registers DCctNote as the notation class for ET_NOTE, and no display record
// names the DCctNotate base.
TEST(NoteTest, RegisteredForNotesAlone) {
    EXPECT_EQ(notation_test::StartPlugin(), 87);
    EXPECT_EQ(CPluginData::GetDataClass(DK_NOTATION, ET_NOTE), RUNTIME_CLASS(DCctNote));
    for (const CPluginData& record : DisplayDataRecords())
        EXPECT_NE(record.GetDataClass(), RUNTIME_CLASS(DCctNotate));   // the base has no row
}

}  // namespace
