// The text page on real texts and lyrics of an opened score: what it shows
// for a selection, and what Apply writes (words, style bits, size, frame),
// with a staff's new name announced before the display data's change.
#include "notation/pages/textpage.h"

#include "model/textmarks.h"
#include "notation/autonote/autonote.h"
#include "notation/display/text.h"
#include "platform/ui/lists.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/pages/inspector_fixture.h"

#include <gtest/gtest.h>

namespace {

// Control identifiers on the text page, used with GetText, SetText, GetDlgItem and Notify below.
constexpr int IDC_TEXT_EDIT = 13841;
constexpr int IDC_TEXT_TYPE = 13842;
constexpr int IDC_TEXT_BOLD = 13843;
constexpr int IDC_TEXT_SIZE = 13848;

class TextPageTest : public page_test::InspectorFixture {
protected:
    void SetUp() override {
        InspectorFixture::SetUp();
        ASSERT_TRUE(OpenWithInspector());
    }

    // Every text goes on Staff() at time 0, so texts added together share one place.
    ECText* AddText(unsigned char type, const char* words, uint32_t style) {
        auto* text = new ECText(type, words);
        text->SetStyle(style);
        return Add(text, Staff(), 0.0f);
    }
    // EXPECT rather than ASSERT, because gtest's ASSERT needs a void function. It returns null on
    // failure, and callers assert again.
    PCctText* Page() {
        auto* page = Shown<PCctText>();
        EXPECT_NE(page, nullptr);
        return page;
    }
    // Returns "(none)" when the size box is missing or has no selection, as happens when the
    // selected texts' sizes differ.
    static std::string SizeShown(CWnd& page) {
        auto* sizes = DYNAMIC_DOWNCAST(CComboBox, page.GetDlgItem(IDC_TEXT_SIZE));
        std::string text = "(none)";
        if (sizes && sizes->GetCurSel() >= 0)
            sizes->GetLBText(sizes->GetCurSel(), text);
        return text;
    }
    // SetCurSel does not send CBN_SELCHANGE, so the notification is sent by hand to let the page
    // react as it would to the user.
    static void ChooseSize(CWnd& page, const char* size) {
        auto* sizes = DYNAMIC_DOWNCAST(CComboBox, page.GetDlgItem(IDC_TEXT_SIZE));
        ASSERT_NE(sizes, nullptr);
        ASSERT_GE(sizes->FindStringExact(-1, size), 0) << size;
        sizes->SetCurSel(sizes->FindStringExact(-1, size));
        Notify(page, IDC_TEXT_SIZE, CBN_SELCHANGE);
    }
};

// The point size occupies the bits from 8 up in the style word. For example, Size(12) is 12 << 8 =
// 3072, which is then OR'd with flags such as TS_BOLD.
constexpr uint32_t Size(int points) {
    return static_cast<uint32_t>(points) << 8;
}

TEST_F(TextPageTest, ShowsTheTextsWordsKindStyleAndSize) {
    ECText* name = AddText(3, "Flute", Size(12) | ECText::TS_BOLD);
    ECText* small = AddText(0, "dolce", Size(2));
    ECText* plain = AddText(0, "dolce", Size(12));
    // Lays out the score so that each added text has display data before it is selected.
    ASSERT_TRUE(Relayout());

    const struct {
        const char* name;
        std::vector<ECBase*> selected;
        const char* words;
        const char* kind;
        int bold;
        const char* size;
    } cases[] = {
        {"a track name", {name}, "Flute", "Track Name", 1, "12"},
        {"size 2: the first entry beginning with 2", {small}, "dolce", "---", 0, "20"},
        {"bold and plain", {name, plain}, "", "", 2, "12"},
        {"sizes differ", {small, plain}, "dolce", "---", 0, "(none)"},
    };
    for (const auto& c : cases) {
        Select(c.selected);
        PCctText* page = Page();
        ASSERT_NE(page, nullptr) << c.name;
        EXPECT_EQ(CDialogScript::GetText(*page, IDC_TEXT_EDIT), c.words) << c.name;
        EXPECT_EQ(CDialogScript::GetText(*page, IDC_TEXT_TYPE), c.kind) << c.name;
        EXPECT_EQ(page->GetBold(), c.bold) << c.name;
        // A toggle shows its states through its faces ("BOLD0", "BOLD1").
        auto* bold = DYNAMIC_DOWNCAST(MCStateButton, page->GetDlgItem(IDC_TEXT_BOLD));
        ASSERT_NE(bold, nullptr) << c.name;
        // State is checked only when the toggle has two or more faces. A mixed selection (bold 2)
        // must show released, as does plain (0).
        if (bold->GetBitmapCount() >= 2) {
            EXPECT_EQ(bold->GetButtonState(), c.bold == 1 ? 1 : 0) << c.name << ": mixed shows released";
        }
        EXPECT_EQ(SizeShown(*page), c.size) << c.name;
        EXPECT_FALSE(page->IsModified()) << c.name << ": loading changes nothing";
    }
}

TEST_F(TextPageTest, WritesWhatTheUserChangedAndAnnouncesANewStaffName) {
    ECText* name = AddText(3, "Flute", Size(12));
    ECText* bold = AddText(0, "dolce", Size(12) | ECText::TS_BOLD);
    ECText* plain = AddText(0, "cantabile", Size(10));
    auto* lyric = Add(new ECLyric("la"), Measure(2), 4.0f);
    lyric->SetStyle(Size(10));
    ASSERT_TRUE(Relayout());

    // New words for a track's name: the staff's name, then the display data.
    Select({name});
    CDialogScript::SetText(*Page(), IDC_TEXT_EDIT, "Oboe");
    EXPECT_TRUE(Page()->IsModified());
    Apply();
    EXPECT_EQ(name->GetText(), "Oboe");
    // One element edited gives one entry. Its items list the staff's name change before the
    // notation data change.
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(ItemsOf(name), (std::vector<int>{EDITITEM_STAFF_NAME, EDITITEM_NOTATION_DATA}));
    EXPECT_EQ(doneCount, 1);

    // Bold and plain together: the size changed, each keeps its own weight,
    // and the preview keeps its font while the weights disagree.
    Select({bold, plain});
    PCctText* page = Page();
    const CFont* preview = page->GetPreviewFont();
    // Weights disagree here, so choosing a size must leave the preview font object unchanged.
    ChooseSize(*page, "");
    EXPECT_EQ(page->GetPreviewFont(), preview);
    Apply();
    // Only the size is written; TS_BOLD stays set on one text and clear on the other.
    EXPECT_EQ(bold->GetPointSize(), 0) << "the empty entry is size 0";
    EXPECT_EQ(plain->GetPointSize(), 0);
    EXPECT_TRUE(bold->IsBold());
    EXPECT_FALSE(plain->IsBold());
    EXPECT_EQ(ItemsOf(bold), std::vector<int>{EDITITEM_NOTATION_DATA});
    EXPECT_EQ(ItemsOf(plain), std::vector<int>{EDITITEM_NOTATION_DATA});

    // A lyric and a text are edited alike.
    Select({lyric, plain});
    // Fetched again because a new selection can show a fresh page object.
    page = Page();
    ASSERT_NE(page, nullptr);
    ChooseSize(*page, "24");
    ASSERT_NE(page->GetPreviewFont(), nullptr);
    LOGFONT font;
    ASSERT_TRUE(page->GetPreviewFont()->GetLogFont(&font));
    // A negative LOGFONT height gives the character height, so -24 matches the chosen size of 24.
    EXPECT_EQ(font.lfHeight, -24);
    EXPECT_EQ(std::string(font.lfFaceName), "Arial") << "the text face's default";
    Apply();
    EXPECT_EQ(lyric->GetPointSize(), 24);
    EXPECT_EQ(plain->GetPointSize(), 24);
    EXPECT_EQ(lyric->GetText(), "la");
    EXPECT_EQ(ItemsOf(lyric), std::vector<int>{EDITITEM_NOTATION_DATA});

    // Nothing changed: nothing sent.
    Select({lyric});
    Apply();
    EXPECT_TRUE(edits.empty());
}

}  // namespace
