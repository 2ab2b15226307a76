// Where Edit > Paste puts what was copied: at the selection it replaces
// (the selected element's time on its staff), or at the caret a click
// placed, wherever the pointer went on its way to the menu; in the voice
// the notes stood in, and with no key struck again while it sounds. Paste
// is offered as soon as something was copied and a selection or a caret
// stands in the score.
#include "interface/document/opusheader.h"
#include "model/measure.h"
#include "notation/autonote/notekey.h"
#include "platform/ui/cmdui.h"
#include "platform/ui/menu.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/renotation.h"
#include "tests/notation/tools/insertview_support.h"
#include "tests/platform/file_support.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr UINT IDR_PASTEPLACE_MAIN = 29531;
constexpr UINT IDR_PASTEPLACE_DOC = 29532;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_PASTEPLACE_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&Edit", {
    {MF_STRING, ID_EDIT_COPY, "&Copy"},
    {MF_STRING, ID_EDIT_PASTE, "&Paste"},
}}}};
MENU_RESOURCE(IDR_PASTEPLACE_DOC, kDocMenu);

constexpr int kQuarter = 256;   // the file's ticks, and the page's
constexpr int kBar = 4 * kQuarter;
constexpr int kC4 = 60, kD4 = 62, kE4 = 64, kF4 = 65, kG4 = 67, kA4 = 69, kB4 = 71, kC5 = 72;

// One treble staff in 4/4: bar 1 C4 D4 E4 F4, bar 2 `second`, quarters;
// bars 3 and 4 empty.
std::vector<uint8_t> TwoBarsFile(const std::vector<int>& second) {
    std::vector<notation_test::PlayedNote> notes;
    const int first[] = {kC4, kD4, kE4, kF4};
    for (int beat = 0; beat < 4; ++beat) {
        notes.push_back({first[beat], beat * kQuarter, kQuarter});
        notes.push_back({second[beat], kBar + beat * kQuarter, kQuarter});
    }
    notes.push_back({kC5, 4 * kBar - kQuarter, kQuarter});   // bar 4's last beat: the piece's length
    return notation_test::MelodyFile(notes, kQuarter, notation_test::Meter{});
}

class PastePlaceTest : public tool_test::InsertView {
protected:
    PastePlaceTest() : InsertView(IDR_PASTEPLACE_MAIN, IDR_PASTEPLACE_DOC) {}

    void SetUp() override {
        ToolView::SetUp();
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->clear();
    }

    // The Edit menu's command, as the menu sends it.
    void Command(UINT id) {
        view->SendMessage(WM_COMMAND, id);
        Settle();
    }
    // Whether Edit > Paste is enabled, asked as the menu asks when it opens.
    bool PasteEnabled() {
        std::unique_ptr<CMenu> menu = LoadMenu(IDR_PASTEPLACE_DOC);
        CMenu* popup = menu->GetSubMenu(0);
        RunMenuCmdUI(popup, view);
        return (popup->GetMenuState(ID_EDIT_PASTE, MF_BYCOMMAND) & MF_GRAYED) == 0;
    }
    // The played notes of the piece (tied parts left out) as (start, key,
    // voice), in time and key order.
    std::vector<std::tuple<int, int, int>> Played() {
        std::vector<std::tuple<int, int, int>> played;
        for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
            if (note->GetDuration() && note->GetDuration()->GetTicks(kQuarter) > 0)
                played.emplace_back(note->GetTime()->GetTicks(kQuarter), GetPlayedKey(note),
                                    note->GetVoiceTrack()->GetVoice());
        std::sort(played.begin(), played.end());
        return played;
    }
    // The keys struck again while they sound, in the piece as it stands;
    // empty when none is.
    std::string StruckWhileSounding() {
        std::map<int, std::vector<std::pair<int, int>>> byKey;   // key: (start, end)
        for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE)) {
            const int length = note->GetDuration() ? note->GetDuration()->GetTicks(kQuarter) : 0;
            if (length > 0) {
                const int start = note->GetTime()->GetTicks(kQuarter);
                byKey[GetPlayedKey(note)].emplace_back(start, start + length);
            }
        }
        std::ostringstream again;
        for (auto& [key, spans] : byKey) {
            std::sort(spans.begin(), spans.end());
            for (size_t i = 1; i < spans.size(); ++i)
                if (spans[i].first < spans[i - 1].second)
                    again << " key " << key << " at " << spans[i].first << " (sounding since " << spans[i - 1].first
                          << ")";
        }
        return again.str();
    }

    file_test::TempFolder folder;
};

// Bar 1 copied, bar 2's first note clicked and Edit > Paste chosen (a
// caret placed in bar 3 before), the pointer gone on to bar 4 on its way to the menu: the copy replaces the
// note clicked, bar 2's other notes sounding with it as chords, all in the
// voice they were in; the saved piece strikes no key again while it sounds
// and the page is the one the piece read back shows.
TEST_F(PastePlaceTest, APasteLandsAtTheSelectedNoteInItsVoice) {
    const struct {
        std::vector<int> second;   // bar 2's keys
        const char* what;
    } cases[] = {
        {{kG4, kA4, kB4, kC5}, "keys of its own"},
        {{kG4, kB4, kC5, kB4}, "a key struck twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, TwoBarsFile(c.second)));
        std::vector<ECBase*> bar1;
        for (ECNote* note : Notes(1))
            bar1.push_back(note);
        ASSERT_EQ(bar1.size(), 4u);
        Click(StaffPoint(3, kQuarter) + CSize(0, -40));   // a caret placed once
        Select(bar1);
        Command(ID_EDIT_COPY);
        ECNote* clicked = Notes(2).front();
        Click(HeadPoint(clicked));
        ASSERT_EQ(Selected(), std::vector<ECBase*>{clicked});
        Move(StaffPoint(4, 2 * kQuarter) + CSize(0, -40));
        ASSERT_TRUE(PasteEnabled());
        Command(ID_EDIT_PASTE);

        std::vector<std::tuple<int, int, int>> expected;
        const int first[] = {kC4, kD4, kE4, kF4};
        for (int beat = 0; beat < 4; ++beat) {
            expected.emplace_back(beat * kQuarter, first[beat], 0);
            expected.emplace_back(kBar + beat * kQuarter, first[beat], 0);
            if (beat > 0 && c.second[beat] != first[beat])
                expected.emplace_back(kBar + beat * kQuarter, c.second[beat], 0);
        }
        expected.emplace_back(4 * kBar - kQuarter, kC5, 0);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Played(), expected);
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
        ASSERT_TRUE(SaveAndReopen(folder.File("pasted.mmm")));
        EXPECT_EQ(StruckWhileSounding(), "");
        EXPECT_EQ(Played(), expected) << "read back";
        ClosePiece();
    }
}

// Something copied and a note clicked, no caret ever placed: Paste is
// offered, the selection its place; and so it is at a caret.
TEST_F(PastePlaceTest, PasteIsOfferedAtASelectionOrACaret) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, TwoBarsFile({kG4, kA4, kB4, kC5})));
    Select({Notes(1).front()});
    Command(ID_EDIT_COPY);
    Click(HeadPoint(Notes(2).front()));
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_TRUE(PasteEnabled()) << "a note selected";
    Click(StaffPoint(3, kQuarter) + CSize(0, -40));
    ASSERT_TRUE(Selected().empty());
    EXPECT_TRUE(PasteEnabled()) << "at the caret";
}

}  // namespace
