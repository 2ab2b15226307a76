// A forte under a note keeps clear of the ink an edit moves under it, on
// the edit's own layout, as a fresh notation of the piece places it: a
// tuplet bracket the edit places under the note counts where it now
// stands, though it is not drawn yet when the forte is placed.
#include "interface/glyphbox/glyphbox.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/markplaces.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/tools/markview_support.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/platform/file_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr UINT IDR_CLEARS_MAIN = 29701;
constexpr UINT IDR_CLEARS_DOC = 29702;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_CLEARS_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_CLEARS_DOC, kDocMenu);

constexpr UINT kForteButton = 31994;   // the palette's
constexpr int kQuarter = 256;          // display ticks
constexpr int kA4 = 69;
// Layout units: a pixel of the screen at its zoom spans 15.
constexpr int kTolerance = 15;

// 3/4, two bars of quarters A4, each played a little short.
std::vector<uint8_t> QuarterBars() {
    constexpr int q = tool_test::kDivision;
    std::vector<notation_test::PlayedNote> notes;
    for (int beat = 0; beat < 6; ++beat)
        notes.push_back({kA4, beat * q, q - 20});
    return notation_test::MelodyFile(notes, tool_test::kDivision, notation_test::Meter{3, 2});
}

class MarkClearsInkTest : public tool_test::MarkView {
protected:
    MarkClearsInkTest() : MarkView(IDR_CLEARS_MAIN, IDR_CLEARS_DOC) {}

    // The note on beat 2 of the first bar.
    ECNote* SecondBeat() {
        for (ECNote* note : Notes(1))
            if (note->GetTime()->GetTicks(kQuarter) == kQuarter)
                return note;
        return nullptr;
    }
    // The palette's forte clicked under the staff at the note on beat 2 of
    // the first bar.
    void ForteUnderSecondBeat() {
        ECNote* note = SecondBeat();
        ASSERT_NE(note, nullptr);
        palette.Choose(main, document, kForteButton);
        const CRect band = ColumnBand(1);
        Click(CPoint(DeviceFrame(note).CenterPoint().x, band.bottom + band.Height() / 3));
        Settle();
        ASSERT_EQ(All(ET_DYNAMIC).size(), 1u);
        ASSERT_EQ(All(ET_DYNAMIC)[0]->GetTime()->GetTicks(kQuarter), kQuarter);
    }
    // The forte stands under the notes and tuplet brackets of its columns,
    // clear of their ink (y grows upwards: a frame's bottom is its upper
    // edge).
    void ExpectClearOfItsColumns() {
        const CRect forte = FrameOf(All(ET_DYNAMIC)[0]);
        std::vector<ECBase*> ink = All(ET_TUPLET);
        for (ECNote* note : Notes(1))
            ink.push_back(note);
        for (ECBase* element : ink) {
            const CRect frame = FrameOf(element);
            if (frame.right > forte.left && frame.left < forte.right) {
                EXPECT_LT(forte.bottom, frame.top) << "the forte reaches into the ink of type " << element->GetClassType();
            }
        }
    }
    // Every staff mark stands where a fresh notation of the piece, saved
    // and read back, places it.
    ::testing::AssertionResult MarksAsAfresh() {
        const std::vector<mark_places::MarkPlace> placed = mark_places::PlacesOf(performance);
        std::unique_ptr<MCOpusDoc> reopened =
            SavedAndReopened(*document, folder.File("clears.mmm"), folder.File("copy.mmm"));
        if (!reopened)
            return ::testing::AssertionFailure() << "not read back: " << prompts.GetLast().text;
        CClientDC dc(view);
        view->OnPrepareDC(&dc);
        return mark_places::SamePlaces(placed, mark_places::FreshPlaces(*reopened, &dc), kTolerance);
    }

    tool_test::PaletteBeside palette;
    file_test::TempFolder folder;
};

// A forte under A4 on beat 2, then the palette's Triplet clicked on that
// A4: the triplet takes the voice under it, its stem down and its bracket
// under the staff, where the forte was. On the page after the click the
// forte stands under the bracket, as a fresh notation has it.
TEST_F(MarkClearsInkTest, AForteStandsUnderATupletBracketAClickPlacesOverIt) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, QuarterBars()));
    ASSERT_NO_FATAL_FAILURE(ForteUnderSecondBeat());

    palette.Choose(main, document, IDC_SYMBOL_TRIPLET);
    const CPoint at = PitchPoint(1, kQuarter, kA4);
    Move(StaffPoint(1, 0));
    Move(at);
    Click(at);
    Settle();
    ASSERT_EQ(All(ET_TUPLET).size(), 1u);

    ExpectClearOfItsColumns();
    EXPECT_TRUE(MarksAsAfresh());
}

}  // namespace
