// The font preference page in a sheet: the four fonts with nothing stored,
// a font chosen in the font dialog (or the dialog cancelled), what OK writes
// and in which order, and the fonts put into the notation's shared fonts at
// the zoom.
#include "notation/pages/prefpages.h"

#include "notation/layout/musicfont.h"
#include "notation/layout/pagelayout.h"
#include "notation/layout/textfonts.h"
#include "platform/gdi/font.h"
#include "platform/ui/commondlg.h"
#include "platform/ui/fontdialog.h"
#include "platform/ui/lists.h"
#include "platform/ui/metrics.h"
#include "platform/ui/syscolor.h"
#include "tests/notation/pages/prefpage_support.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using prefpage_test::PrefsPageTest;

constexpr const char* kFont = "Settings\\Font";

struct Described {
    std::string face;
    int height;
    int weight;
    bool italic;
    bool operator==(const Described&) const = default;
};

Described Describe(const CFont* font) {
    LOGFONT logFont;
    if (!font || !font->GetLogFont(&logFont))
        return {"", 0, 0, false};
    return {GetFaceName(logFont), static_cast<int>(logFont.lfHeight), static_cast<int>(logFont.lfWeight),
            logFont.lfItalic != 0};
}

// Dark pixels inside a sample: its text drawn.
int Ink(CWnd& sample) {
    const QImage image = sample.GetWidget()->grab().toImage();
    int ink = 0;
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x)
            ink += qGray(image.pixel(x, y)) < 96;
    return ink;
}

class FontPrefsPage : public PrefsPageTest {
protected:
    // The shared fonts and the zoom are the process's: each test puts them back.
    void SetUp() override {
        PrefsPageTest::SetUp();
        zoom = MCPageLayout::GetZoom();
        for (size_t i = 0; i < shared.size(); ++i)
            shared[i]->SaveLogFont(&saved[i]);
    }
    void TearDown() override {
        MCPageLayout::SetZoom(zoom);
        for (size_t i = 0; i < shared.size(); ++i)
            shared[i]->RestoreLogFont(saved[i]);
        PrefsPageTest::TearDown();
    }

    INT_PTR Confirm(const std::function<void(CPrefsPgFont&)>& action) {
        CPrefsPgFont page;
        return RunSheet(page, [&](CPropertySheet& sheet) {
            action(page);
            sheet.PressButton(PSBTN_OK);
        });
    }

    int zoom = 0;
    const std::array<MCFont*, 4> shared = {&MCTextFont::GetTextFont(), &MCExpressionFont::GetExpressionFont(),
                                           &MCLyricFont::GetLyricFont(), &MCMusicFont::GetMusicFont()};
    std::array<LOGFONT, 4> saved{};
};

TEST_F(FontPrefsPage, WithNothingStoredShowsTheFourDefaultsAndOkWritesThemInOrder) {
    MCPageLayout::SetZoom(96);
    std::vector<Described> shown;
    std::vector<int> ink;
    bool modified = true;
    Confirm([&](CPrefsPgFont& page) {
        page.GetWidget()->window()->show();
        QCoreApplication::processEvents();
        for (int row = 0; row < CPrefsPgFont::ROW_COUNT; ++row) {
            ASSERT_EQ(page.GetSample(row).GetSampleFont(), page.GetRowFont(row));
            shown.push_back(Describe(page.GetRowFont(row)));
            ink.push_back(Ink(page.GetSample(row)));
        }
        modified = page.IsModified();
    });
    EXPECT_EQ(shown, (std::vector<Described>{{"Arial", -12, 400, false},
                                             {"Times New Roman", -12, 400, true},
                                             {"Arial", -12, 400, false},
                                             {"Norvane2", -32, 400, false}}));
    for (int dark : ink)
        EXPECT_GT(dark, 20);
    EXPECT_FALSE(modified);

    EXPECT_EQ(CProfile::Application().GetKeys(kFont),
              (std::vector<std::string>{"Text Font", "Lyric Font", "Expression Font", "Music Font"}));
    EXPECT_EQ(Stored(kFont, "Text Font"), "Arial, -12, 0, 0, 0");
    EXPECT_EQ(Stored(kFont, "Expression Font"), "Times New Roman, -12, 0, 1, 0");
    EXPECT_EQ(Stored(kFont, "Lyric Font"), "Arial, -12, 0, 0, 0");
    EXPECT_EQ(Stored(kFont, "Music Font"), "Norvane2, -32, 0, 0, 0");
    // Put into the shared fonts at 1440 units an inch: -12 pixels at 96 is 9 points.
    EXPECT_EQ(MCTextFont::GetTextFont().GetFontPointSize(1440), -9);
    EXPECT_TRUE(MCExpressionFont::GetExpressionFont().GetLogFont().lfItalic);
    EXPECT_EQ(GetFaceName(MCExpressionFont::GetExpressionFont().GetLogFont()), "Times New Roman");
    EXPECT_EQ(MCMusicFont::GetMusicFont().GetFontPointSize(1440), -24);
}

// A face and size chosen in the font dialog show in the sample, do not mark
// the page modified, and are written and applied by OK; a cancelled dialog
// changes nothing.
TEST_F(FontPrefsPage, AFontChosenInTheDialogIsWrittenAndAppliedByOk) {
    MCPageLayout::SetZoom(96);
    Described chosen;
    bool modified = true;
    dialogs.Queue(RUNTIME_CLASS(CFontDialog), [](CWnd& dlg) {
        auto* faces = static_cast<CComboBox*>(dlg.GetDlgItem(cmb1));
        const int mono = faces->FindStringExact(-1, "Liberation Mono");
        ASSERT_GE(mono, 0);
        CDialogScript::Choose(dlg, cmb1, mono);
        CDialogScript::SetText(dlg, cmb3, "12");
        CDialogScript::Click(dlg, IDOK);
    });
    dialogs.Queue(RUNTIME_CLASS(CFontDialog), [](CWnd& dlg) {
        CDialogScript::SetText(dlg, cmb3, "30");
        CDialogScript::Click(dlg, IDCANCEL);
    });
    Described lyric;
    Confirm([&](CPrefsPgFont& page) {
        CDialogScript::Click(page, IDC_PREFS_TEXT_CHANGE);
        chosen = Describe(page.GetSample(CPrefsPgFont::ROW_TEXT).GetSampleFont());
        modified = page.IsModified();
        CDialogScript::Click(page, IDC_PREFS_LYRIC_CHANGE);
        lyric = Describe(page.GetRowFont(CPrefsPgFont::ROW_LYRIC));
    });
    EXPECT_EQ(chosen, (Described{"Liberation Mono", -16, 400, false}));
    EXPECT_FALSE(modified);
    EXPECT_EQ(lyric, (Described{"Arial", -12, 400, false}));
    EXPECT_EQ(Stored(kFont, "Text Font"), "Liberation Mono, -16, 0, 0, 0");
    EXPECT_EQ(Stored(kFont, "Lyric Font"), "Arial, -12, 0, 0, 0");
    EXPECT_EQ(GetFaceName(MCTextFont::GetTextFont().GetLogFont()), "Liberation Mono");
    EXPECT_EQ(MCTextFont::GetTextFont().GetFontPointSize(1440), -12);
}

// s = h x 1440 / zoom / 20, truncated; bold only at weight 700; zoom 0
// leaves the shared font alone.
TEST_F(FontPrefsPage, AFontIsAppliedAtTheZoomBoldOnlyAtSevenHundred) {
    const struct {
        int height, zoom, weight, italic;
        int points;   // at 1440 units an inch; 0: left alone
        bool bold;
    } cases[] = {
        {-16, 96, 400, 0, -12, false}, {-13, 96, 700, 0, -9, true},  {-13, 72, 600, 1, -13, false},
        {10, 144, 800, 0, 5, false},   {-32, 48, 700, 0, -48, true}, {-16, 0, 700, 0, 0, false},
    };
    MCFont target;
    for (const auto& c : cases) {
        target.SetFontName("Untouched");
        target.SetFontHeight(0);
        target.SetFontStyle(0, 0, 0);
        CFont font;
        font.CreateFont(c.height, 0, 0, 0, c.weight, static_cast<uint8_t>(c.italic), 0, 0, 0, 0, 0, 0, 0,
                        "Liberation Serif");
        MCPageLayout::SetZoom(c.zoom);
        CPrefsPgFont::ApplyFont(&font, target);
        const LOGFONT& applied = target.GetLogFont();
        EXPECT_EQ(target.GetFontPointSize(1440), c.points) << c.height << " at " << c.zoom;
        EXPECT_EQ(GetFaceName(applied), c.zoom ? "Liberation Serif" : "Untouched") << c.zoom;
        EXPECT_EQ(applied.lfWeight == FW_BOLD, c.bold) << c.weight;
        EXPECT_EQ(applied.lfItalic != 0, c.italic != 0) << c.italic;
    }
}

// A stored font comes back as it was read, bold and underline included.
TEST_F(FontPrefsPage, AStoredFontIsWrittenBackAsItWasRead) {
    SaveStringPreference(kFont, "Text Font", "Liberation Sans, -14, 1, 0, 1");
    Described loaded;
    Confirm([&](CPrefsPgFont& page) { loaded = Describe(page.GetRowFont(CPrefsPgFont::ROW_TEXT)); });
    EXPECT_EQ(loaded, (Described{"Liberation Sans", -14, 700, false}));
    EXPECT_EQ(Stored(kFont, "Text Font"), "Liberation Sans, -14, 1, 0, 1");
    EXPECT_TRUE(MCTextFont::GetTextFont().GetLogFont().lfUnderline);
}

}  // namespace
