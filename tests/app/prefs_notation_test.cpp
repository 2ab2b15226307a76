// The "MusicScore" preferences in the whole program: the printing tests'
// 40-bar song open in its score window, the sheet opened from the View menu
// and worked by control id, each change judged from the profile's lines and
// then from what the program does: the score window's layout, colours and
// margins, its engine's resolution, the gate of the next view, what the
// program prints in process and after a restart on the same profile.
#include "model/notes.h"
#include "model/preferences.h"
#include "model/time.h"
#include "notation/autonote/autonote.h"
#include "notation/view/cantrel.h"
#include "platform/ui/commands.h"
#include "platform/ui/commondlg.h"
#include "platform/ui/fontdialog.h"
#include "platform/ui/lists.h"
#include "platform/ui/print.h"
#include "tests/app/prefsheet_support.h"
#include "tests/notation/view/pdf_support.h"
#include "tests/notation/view/songfile_support.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace {

using prefs_test::PrefsProgram;
using prefs_test::PrefsSheet;
using prefs_test::Pump;

// The pages' controls, by id.
constexpr int kMeasuresPerLine = 13393;
constexpr int kStaffColor = 13395;
constexpr int kMarginLeft = 13400;
constexpr int kNumbersAtEachLine = 13408;
constexpr int kTextFontChange = 13414;
constexpr int kResolution = 13425;
constexpr int kResolutionLabel = 13427;
constexpr int kGate = 13436;

// Letter, as the printing tests pin it (twips).
constexpr int kLetterWidth = 12240;
constexpr int kLetterHeight = -15840;

// Steel blue as the view draws it.
constexpr QRgb kSteelBlue = qRgb(0x5A, 0x69, 0x94);

// The pixels of `image` within a few steps of `colour`.
int PixelsOf(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            count += std::abs(qRed(pixel) - qRed(colour)) < 8 && std::abs(qGreen(pixel) - qGreen(colour)) < 8 &&
                     std::abs(qBlue(pixel) - qBlue(colour)) < 8;
        }
    return count;
}

// The left end of the topmost line inked along a third of the image's
// width (the first staff's top line); -1 when there is none.
int FirstStaffLineLeft(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        int run = 0, start = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 224) {
                if (run++ == 0)
                    start = x;
                if (run > image.width() / 3)
                    return start;
            } else {
                run = 0;
            }
        }
    }
    return -1;
}

// The measure numbers of a PDF (numbers in the serif face) in page order,
// and its page numbers' faces and sizes (numbers in any other text face).
struct PrintedNumbers {
    std::vector<int> measures;
    std::vector<std::string> pageFaces;
    std::vector<int> pageSizes;
};
PrintedNumbers ReadNumbers(const QString& path) {
    PrintedNumbers out;
    const QString xml = QString::fromStdString(
        pdf_support::RunTool("pdftohtml", {"-xml", "-i", "-zoom", "1", "-stdout", path}));
    std::map<QString, std::pair<std::string, int>> fonts;   // id -> family, size
    const QRegularExpression fontTag("<fontspec id=\"(\\d+)\" size=\"(\\d+)\" family=\"([^\"]*)\"");
    const QRegularExpression textTag("<text [^>]*font=\"(\\d+)\"[^>]*>(?:<[^>]+>)*([^<]*)");
    for (const QString& line : xml.split('\n')) {
        if (const QRegularExpressionMatch f = fontTag.match(line); f.hasMatch())
            fonts[f.captured(1)] = {f.captured(3).toStdString(), f.captured(2).toInt()};
        const QRegularExpressionMatch t = textTag.match(line);
        if (!t.hasMatch())
            continue;
        const std::string text = t.captured(2).trimmed().toStdString();
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const auto& [family, size] = fonts[t.captured(1)];
        if (family.find("Serif") != std::string::npos) {
            out.measures.push_back(std::stoi(text));
        } else if (family.find("Emmentaler") == std::string::npos) {   // not a meter's or a tempo's digits
            out.pageFaces.push_back(family);
            out.pageSizes.push_back(size);
        }
    }
    return out;
}

class MusicScorePrefs : public PrefsProgram {
protected:
    void SetUp() override {
        for (const char* section : {"Settings\\Notation", "Views\\Music Score", "Settings\\Font"})
            CProfile::Application().DeleteSection(section);
        SaveIntPreference("Views\\Music Score", "Visible", 1);   // a file opens in its score window
        SaveIntPreference("Views\\Music Score", "PageWidth", kLetterWidth);
        SaveIntPreference("Views\\Music Score", "PageHeight", kLetterHeight);
        SaveIntPreference("Settings\\Tips", "ShowStartUp", 0);
        PrefsProgram::SetUp();
    }
    void TearDown() override {
        SetProgramPrinter({});
        PrefsProgram::TearDown();
    }

    // The song written to `name` in the test's folder and opened; its score
    // view, null when python3-mido is missing or no view shows it.
    CCantrel* OpenSong(const std::string& name = "song.mid") {
        const std::string path = folder.Path(name);
        const smf_support::Bytes bytes = view_test::MakeSong(path);
        if (bytes.empty())
            return nullptr;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        MCOpusDoc* doc = OpenFile(path);
        return doc ? ScoreView(doc) : nullptr;
    }
    // The document's notation view. It lives in the plug-in: known by its
    // class name, read through its own inline and virtual calls.
    static CCantrel* ScoreView(MCOpusDoc* doc) {
        for (CView* view : doc->GetViews())
            if (std::string(view->GetRuntimeClass()->m_lpszClassName) == "CCantrel")
                return static_cast<CCantrel*>(view);
        return nullptr;
    }
    // What the score window shows now.
    static QImage Shown(CCantrel* view) {
        Pump();
        return view->GetWidget()->grab().toImage();
    }
    // The view's layout printed straight to a PDF file, as Print Direct does
    // with a PDF file as the program's printer.
    QString PrintInProcess(CCantrel* view, const std::string& name) {
        const QString path = QString::fromStdString(folder.Path(name));
        SetProgramPrinter({path.toStdString(), std::nullopt});
        view->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
        Pump();
        return path;
    }
    // The program run again on this profile to print `song` to `target`;
    // its exit code.
    static int PrintFromCommandLine(const QString& song, const QString& target) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(STAFFWRIGHT_PROGRAM_FOLDER "/staffwright"), {"--print-to", song, target});
        if (!program.waitForFinished(120000) || program.exitStatus() != QProcess::NormalExit)
            return -1;
        return program.exitCode();
    }
    // The font dialog's next run chooses `face` at `points` and confirms.
    static void ChooseFontNext(const std::string& face, const std::string& points) {
        ASSERT_NE(CDialogScript::GetActive(), nullptr);
        CDialogScript::GetActive()->Queue(RUNTIME_CLASS(CFontDialog), [face, points](CWnd& dlg) {
            auto* faces = static_cast<CComboBox*>(dlg.GetDlgItem(cmb1));
            const int index = faces ? faces->FindStringExact(-1, face.c_str()) : -1;
            ASSERT_GE(index, 0) << face;
            CDialogScript::Choose(dlg, cmb1, index);
            CDialogScript::SetText(dlg, cmb3, points);
            CDialogScript::Click(dlg, IDOK);
        });
    }
};

// Two measures a line with numbers only at each line's start, and a mono
// text font: written, in force in the open score at once, and in force
// again when the program prints from the command line on that profile.
TEST_F(MusicScorePrefs, TwoMeasuresALineAndAMonoTextFontHoldInTheScoreAndAfterARestart) {
    if (!pdf_support::HavePdfTools())
        GTEST_SKIP() << "the PDF tools are not installed (tools/setup)";
    CCantrel* view = OpenSong();
    ASSERT_NE(view, nullptr) << "python3-mido is needed (tools/setup)";

    std::vector<std::string> titles;
    ASSERT_TRUE(RunSheet(PREFS_MUSICSCORE, [&](PrefsSheet& sheet) {
        titles = sheet.Titles();
        ASSERT_NE(sheet.Show("Music Score"), nullptr);
        sheet.Type(kMeasuresPerLine, "2");
        sheet.Click(kNumbersAtEachLine);
        ASSERT_NE(sheet.Show("Font"), nullptr);
        ChooseFontNext("Liberation Mono", "12");
        sheet.Click(kTextFontChange);
        ASSERT_NE(sheet.Show("Notation"), nullptr);
        sheet.OK();
    }));
    EXPECT_EQ(titles, (std::vector<std::string>{"Music Score", "Font", "Notation"}));
    EXPECT_EQ(prompts.GetCount(), 0u);
    EXPECT_EQ(IniValue("Settings\\Notation", "MeasuresPerLine"), "2");
    EXPECT_EQ(IniValue("Settings\\Notation", "MeasureNumberOptions"), "0");
    EXPECT_EQ(IniValue("Settings\\Font", "Text Font"), "Liberation Mono, -16, 0, 0, 0");
    // Every key of the three pages, changed or not.
    EXPECT_EQ(IniKeys("Settings\\Notation"),
              (std::vector<std::string>{"Duration", "MeasureNumberOptions", "MeasureNumbers", "MeasuresPerLine",
                                        "MultipleMeasures", "Resolution", "SystemsPerPage", "TupletUnit",
                                        "Tuplets"}));
    EXPECT_EQ(IniKeys("Settings\\Font"),
              (std::vector<std::string>{"Expression Font", "Lyric Font", "Music Font", "Text Font"}));
    for (const char* key : {"StaffColorChoice", "StaffColor", "MarginLeft", "MarginRight", "MarginTop", "MarginBottom"})
        EXPECT_TRUE(IniHas("Views\\Music Score", key)) << key;
    EXPECT_EQ(PrefsStates(), 1);

    // The open score: a number at each line's start, two measures apart, so
    // two measures a line; page numbers in the mono face at 12 points.
    const std::vector<int> everyOther = [] {
        std::vector<int> numbers;
        for (int n = 1; n < view_test::kSongBars; n += 2)
            numbers.push_back(n);
        return numbers;
    }();
    const PrintedNumbers shown = ReadNumbers(PrintInProcess(view, "open.pdf"));
    EXPECT_EQ(shown.measures, everyOther);
    ASSERT_FALSE(shown.pageFaces.empty());
    for (size_t i = 0; i < shown.pageFaces.size(); ++i) {
        EXPECT_NE(shown.pageFaces[i].find("Mono"), std::string::npos) << shown.pageFaces[i];
        EXPECT_EQ(shown.pageSizes[i], 12);
    }

    // The program started again on this profile prints the same. This one
    // lets go of the file first.
    app.CloseAllDocuments(FALSE);
    Pump();
    const QString song = QString::fromStdString(folder.Path("song.mid"));
    const QString restarted = QString::fromStdString(folder.Path("out.pdf"));
    ASSERT_EQ(PrintFromCommandLine(song, restarted), 0);
    EXPECT_EQ(ReadNumbers(restarted).measures, everyOther);
    const std::string fonts = pdf_support::RunTool("pdffonts", {restarted});
    EXPECT_NE(fonts.find("LiberationMono"), std::string::npos) << fonts;
}

// A count beyond 100 is refused with the standard message; the sheet stays
// and nothing of the page is written, nor any 1600 sent.
TEST_F(MusicScorePrefs, AHundredAndOneMeasuresALineIsRefused) {
    bool open = false;
    ASSERT_TRUE(RunSheet(PREFS_MUSICSCORE, [&](PrefsSheet& sheet) {
        ASSERT_NE(sheet.Show("Music Score"), nullptr);
        sheet.Type(kMeasuresPerLine, "101");
        sheet.OK();
        open = sheet.IsOpen();
    }));
    EXPECT_TRUE(open);
    ASSERT_EQ(prompts.GetCount(), 1u);
    EXPECT_EQ(prompts.GetLast().text, "Please enter an integer between 1 and 100.");
    EXPECT_TRUE(IniKeys("Settings\\Notation").empty());
    EXPECT_FALSE(IniHas("Views\\Music Score", "StaffColor"));
}

// "Steel Blue": both keys written, the staff lines drawn in it at once.
TEST_F(MusicScorePrefs, SteelBlueStavesAreDrawnSteelBlue) {
    CCantrel* view = OpenSong();
    ASSERT_NE(view, nullptr) << "python3-mido is needed (tools/setup)";
    EXPECT_EQ(PixelsOf(Shown(view), kSteelBlue), 0);
    ASSERT_TRUE(RunSheet(PREFS_MUSICSCORE, [](PrefsSheet& sheet) {
        ASSERT_NE(sheet.Show("Music Score"), nullptr);
        ASSERT_TRUE(sheet.Choose(kStaffColor, std::string("Steel Blue")));
        sheet.OK();
    }));
    EXPECT_EQ(IniValue("Views\\Music Score", "StaffColorChoice"), "2");
    EXPECT_EQ(IniValue("Views\\Music Score", "StaffColor"), "9726298");
    EXPECT_GT(PixelsOf(Shown(view), kSteelBlue), 500);
}

// A left margin of 1.5 inches moves the first system three quarters of an
// inch (1080 twips) right of where the default 0.75 put it.
TEST_F(MusicScorePrefs, AWiderLeftMarginMovesTheFirstSystemRight) {
    CCantrel* view = OpenSong();
    ASSERT_NE(view, nullptr) << "python3-mido is needed (tools/setup)";
    const int before = FirstStaffLineLeft(Shown(view));
    ASSERT_GE(before, 0);
    ASSERT_TRUE(RunSheet(PREFS_MUSICSCORE, [](PrefsSheet& sheet) {
        ASSERT_NE(sheet.Show("Music Score"), nullptr);
        sheet.Type(kMarginLeft, "1.5");
        sheet.OK();
    }));
    EXPECT_EQ(IniValue("Views\\Music Score", "MarginLeft"), "1.500000");
    const int after = FirstStaffLineLeft(Shown(view));
    // 1080 twips at the view's pixels an inch.
    EXPECT_NEAR(after - before, 1080 * view->GetZoom() / 1440, 1);
}

// "8th Note": written, and the open score's engine resolves eighths once
// the sheet's 1600 has reached it.
TEST_F(MusicScorePrefs, EighthNotesBecomeTheEnginesResolution) {
    CCantrel* view = OpenSong();
    ASSERT_NE(view, nullptr) << "python3-mido is needed (tools/setup)";
    EXPECT_EQ(view->GetAutoNote().GetResolution(), 64);
    ASSERT_TRUE(RunSheet(PREFS_MUSICSCORE, [](PrefsSheet& sheet) {
        ASSERT_NE(sheet.Show("Notation"), nullptr);
        CWnd* trackbar = sheet.Control(kResolution);
        ASSERT_NE(trackbar, nullptr);
        // One step left of "16th Note", as the Left key moves the thumb.
        QTest::keyClick(trackbar->GetWidget(), Qt::Key_Left);
        Pump();
        EXPECT_EQ(sheet.Text(kResolutionLabel), "8th Note");
        sheet.OK();
    }));
    EXPECT_EQ(IniValue("Settings\\Notation", "Resolution"), "128");
    EXPECT_EQ(view->GetAutoNote().GetResolution(), 128);
}

// A gate of 0 typed is kept to 1 when the field is left; the views open
// keep theirs, the next one shown plays with 1 %.
TEST_F(MusicScorePrefs, AGateTypedAsZeroIsOnePercentForTheNextView) {
    ASSERT_NE(OpenSong(), nullptr) << "python3-mido is needed (tools/setup)";
    ASSERT_TRUE(RunSheet(PREFS_MUSICSCORE, [](PrefsSheet& sheet) {
        ASSERT_NE(sheet.Show("Notation"), nullptr);
        sheet.Type(kGate, "0");
        sheet.Leave();
        EXPECT_EQ(sheet.Text(kGate), "1");
        sheet.OK();
    }));
    EXPECT_EQ(IniValue("Settings\\Notation", "Duration"), "1");

    // A half note plays its first quarter whole and gate % of the second.
    const int ppq = MCTime::GlobalPPQ;
    auto played = [ppq] {
        MCTime half;
        half.SetTicks(2 * ppq, ppq);
        return ECNote::ScaleDuration(&half, 0).GetTicks(ppq);
    };
    EXPECT_EQ(played(), ppq + ppq * 66 / 100);   // the open view's gate
    ASSERT_NE(OpenSong("second.mid"), nullptr);
    EXPECT_EQ(played(), ppq + ppq * 1 / 100);
}

}  // namespace
