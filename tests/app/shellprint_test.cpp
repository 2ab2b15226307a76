// Printing from the command line: the first registered view that prints,
// its hidden frame, the exit status and the PDF; a file open elsewhere, or
// printed twice at once, prints.
#include "app/mainstatusbar.h"
#include "app/staffwrightapp.h"
#include "interface/document/opuswnd.h"
#include "interface/document/pluginrecords.h"
#include "model/preferences.h"
#include "platform/core/profile.h"
#include "platform/core/resources.h"
#include "platform/gdi/dc.h"
#include "platform/storage/storage.h"
#include "platform/storage/streamfile.h"
#include "platform/ui/commands.h"
#include "platform/ui/document.h"
#include "platform/ui/frame.h"
#include "platform/ui/msgmap.h"
#include "tests/app/app_support.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// A view that prints one page with a line on it, and remembers how its frame
// stood when it printed.
class CPrintingTestView : public CView {
    DECLARE_DYNCREATE(CPrintingTestView)
public:
    static inline int s_initialUpdates = 0;
    static inline bool s_frameVisibleAtPrint = true;
    static inline int s_pagesPrinted = 0;
    static inline bool s_mainVisibleAtPrint = true;
    static inline bool s_barsAtPrint = true;

    void OnInitialUpdate() override {
        ++s_initialUpdates;
        CView::OnInitialUpdate();
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override {
        ++s_pagesPrinted;
        s_frameVisibleAtPrint = GetParentFrame()->IsWindowVisible() != FALSE;
        s_mainVisibleAtPrint = AfxGetMainWnd() && AfxGetMainWnd()->IsWindowVisible();
        auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
        s_barsAtPrint = main && main->GetControlBar(ID_MAIN_STATUSBAR) != nullptr;
        CView::OnPrint(dc, info);
    }
    void OnDraw(CDC* dc) override {
        dc->MoveTo(100, 100);
        dc->LineTo(2000, 2000);
    }

    afx_msg void OnPrintDirect() { OnFilePrintDirect(); }

protected:
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CPrintingTestView, CView)

BEGIN_MESSAGE_MAP(CPrintingTestView, CView)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, &CPrintingTestView::OnPrintDirect)
END_MESSAGE_MAP()

STRING_TABLE({12294, "Printing Test"});

CPluginView s_printingRecord(RUNTIME_CLASS(CPrintingTestView), RUNTIME_CLASS(MCOpusWnd), nullptr, 2, 12294, 5);

// Runs the program's start-up with `arguments`; answers its exit status.
int RunCommand(std::vector<std::string> arguments) {
    CStaffwrightApp app;
    app.SetCommandLine(std::move(arguments));
    EXPECT_FALSE(app.InitInstance()) << "a print ends the program";
    return app.ExitInstance();
}

int PdfPageCount(const std::string& path) {
    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(path)});
    info.waitForFinished();
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    for (const QString& line : text.split('\n')) {
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// Starts the built program with `arguments` handed over as the bytes they
// are, in this process's environment; its process id, 0 when it did not start.
pid_t StartProgram(const std::vector<std::string>& arguments) {
    const std::string program = STAFFWRIGHT_PROGRAM_FOLDER "/staffwright";
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return 0;
    return child;
}

// The exit status of a program started, -1 when it did not start or did
// not end by itself.
int WaitProgram(pid_t child) {
    int status = 0;
    if (child <= 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunProgram(const std::vector<std::string>& arguments) {
    return WaitProgram(StartProgram(arguments));
}

// The names of the files in `folder`, as the bytes the file system holds.
std::set<std::string> FileNames(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().native());
    return names;
}

bool StartsAsPdf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[5] = {};
    in.read(head, sizeof head);
    return in && std::string(head, sizeof head) == "%PDF-";
}

}  // namespace

// Runs first: until a view that prints is registered, nothing prints.
TEST(ShellPrint, WithoutAPrintingViewEndsWithOneAndNoPdf) {
    AppTestFolder folder;
    const std::string pdf = folder.Path("out.pdf");
    EXPECT_EQ(RunCommand({"--print-to", folder.WriteMidiFile("a.mid"), pdf}), 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
}

TEST(ShellPrint, PrintToPdfPrintsOnePageFromTheHiddenUpdatedView) {
    CPluginView::AddPlugin(&s_printingRecord);
    AppTestFolder folder;
    const std::string pdf = folder.Path("out.pdf");
    EXPECT_EQ(RunCommand({"--print-to", folder.WriteMidiFile("a.mid"), pdf}), 0);
    EXPECT_EQ(CPrintingTestView::s_initialUpdates, 1);
    EXPECT_EQ(CPrintingTestView::s_pagesPrinted, 1);
    EXPECT_FALSE(CPrintingTestView::s_frameVisibleAtPrint);
    EXPECT_FALSE(CPrintingTestView::s_barsAtPrint);   // a print makes no bars
    EXPECT_EQ(PdfPageCount(pdf), 1);
}

// A view the profile shows when a document opens does not bring the main
// window up during a print (with it would come the tip of the day, which
// nobody is there to close).
TEST(ShellPrint, AViewShownOnOpeningLeavesTheMainWindowHidden) {
    CPluginView::AddPlugin(&s_printingRecord);
    AppTestFolder folder;
    SaveIntPreference("Views\\Printing Test", "Visible", 1);
    SaveIntPreference("Settings\\Tips", "ShowStartUp", 0);   // a failure must not hang the run
    const std::string pdf = folder.Path("out.pdf");
    EXPECT_EQ(RunCommand({"--print-to", folder.WriteMidiFile("a.mid"), pdf}), 0);
    EXPECT_FALSE(CPrintingTestView::s_mainVisibleAtPrint);
    SaveIntPreference("Views\\Printing Test", "Visible", 0);
}

TEST(ShellPrint, FailuresEndWithOneAndNoPdf) {
    CPluginView::AddPlugin(&s_printingRecord);
    AppTestFolder folder;
    const std::string pdf = folder.Path("out.pdf");
    const struct {
        const char* what;
        std::vector<std::string> arguments;
    } cases[] = {
        {"missing file", {"--print-to", folder.Path("missing.mid"), pdf}},
        {"no target", {"--print-to", folder.WriteMidiFile("a.mid")}},
        {"unknown printer", {"/pt", folder.WriteMidiFile("b.mid"), "No Such Printer"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunCommand(c.arguments), 1) << c.what;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf))) << c.what;
    }
}

// Names in Latin-1, which are not UTF-8: the file opens and the PDF is written
// under exactly the bytes given, both by the start-up's command line and by
// the program itself from its argv (through Qt, such a name came back as
// replacement characters: the file was not found, or the PDF landed elsewhere).
TEST(ShellPrint, NamesThatAreNotUtf8AreKeptByteForByte) {
    CPluginView::AddPlugin(&s_printingRecord);
    AppTestFolder folder;
    // The folder is removed by names Qt cannot spell: its files go first.
    struct Emptied {
        std::string folder;
        ~Emptied() {
            for (const std::string& name : FileNames(folder))
                std::filesystem::remove(folder + "/" + name);
        }
    } emptied{folder.Path("")};
    const std::string song = folder.WriteMidiFile("\xe9t\xe9.mid");
    const std::string pdf = "\xe9t\xe9 \xe0 l'\xeele.pdf";
    EXPECT_EQ(RunCommand({"--print-to", song, folder.Path(pdf)}), 0);
    EXPECT_EQ(FileNames(folder.Path("")), (std::set<std::string>{"\xe9t\xe9.mid", pdf}));
    EXPECT_TRUE(StartsAsPdf(folder.Path(pdf)));
    std::filesystem::remove(folder.Path(pdf));

    // The program, its view and plug-in as they are installed.
    const std::string fromProgram = "\xfc\xe9t\xe9.pdf";
    ASSERT_EQ(RunProgram({"--print-to", song, folder.Path(fromProgram)}), 0);
    EXPECT_EQ(FileNames(folder.Path("")), (std::set<std::string>{"\xe9t\xe9.mid", fromProgram}));
    EXPECT_TRUE(StartsAsPdf(folder.Path(fromProgram)));
}

// A file this program has open (its document read it and keeps the view of
// it) prints from the command line all the same, and two prints of it at once
// both print.
TEST(ShellPrint, AFileOpenElsewherePrintsAndTwoPrintsOfItAtOnceBothPrint) {
    AppTestFolder folder;
    const std::string song = folder.WriteMidiFile("song.mid");
    const std::unique_ptr<CRootStorage> open = CRootStorage::Convert(song);
    const std::string pdfs[] = {folder.Path("one.pdf"), folder.Path("two.pdf")};
    const pid_t first = StartProgram({"--print-to", song, pdfs[0]});
    const pid_t second = StartProgram({"--print-to", song, pdfs[1]});
    EXPECT_EQ(WaitProgram(first), 0);
    EXPECT_EQ(WaitProgram(second), 0);
    for (const std::string& pdf : pdfs)
        EXPECT_TRUE(StartsAsPdf(pdf)) << pdf;
}

// A print shows no window: the main window and the score window leave the
// placements the profile holds for them as they were, for the next start.
TEST(ShellPrint, APrintLeavesTheStoredWindowPlacementsAsTheyWere) {
    AppTestFolder folder;
    const std::string song = folder.WriteMidiFile("song.mid");
    const std::string sections[] = {"Main", "Views\\Music Score"};
    WINDOWPLACEMENT stored;
    stored.showCmd = SW_SHOWNORMAL;
    stored.rcNormalPosition = DesktopRect{40, 30, 1240, 930};
    for (const std::string& section : sections)
        ASSERT_TRUE(SaveWindowPrefs(section, stored));
    const auto placement = [](const std::string& section) {
        std::vector<int> keys;
        for (const char* key : {"x", "y", "Width", "Height", "Iconic", "Maximized"})
            keys.push_back(GetProfileInt(section, key, -1));
        return keys;
    };
    const std::vector<int> expected = {40, 30, 1200, 900, 0, 0};

    // The program, its score view as installed; then the start-up in this process.
    ASSERT_EQ(RunProgram({"--print-to", song, folder.Path("program.pdf")}), 0);
    EXPECT_TRUE(StartsAsPdf(folder.Path("program.pdf")));
    for (const std::string& section : sections)
        EXPECT_EQ(placement(section), expected) << section;
    CPluginView::AddPlugin(&s_printingRecord);
    EXPECT_EQ(RunCommand({"--print-to", song, folder.Path("start-up.pdf")}), 0);
    EXPECT_EQ(placement("Main"), expected);
}

// A target that is the file printed, however it is named, is refused with a
// word and status 1, and the file keeps its bytes; another file that stands
// at the target is replaced by the PDF.
TEST(ShellPrint, TheFilePrintedIsNoTargetHoweverItIsNamed) {
    CPluginView::AddPlugin(&s_printingRecord);
    AppTestFolder folder;
    const std::string song = folder.WriteMidiFile("song.mid");
    const std::string native = folder.WriteMidiFile("piece.mmm");   // opened by its bytes
    std::filesystem::create_directory(folder.Path("sub"));
    std::filesystem::create_symlink(song, folder.Path("link.pdf"));
    const std::string songBytes = ReadFileBytes(song);
    const std::string nativeBytes = ReadFileBytes(native);
    std::error_code none;
    const std::filesystem::path before = std::filesystem::current_path(none);   // may be gone
    std::filesystem::current_path(folder.Path(""));
    const struct {
        const char* what;
        std::string source;
        std::string target;
    } cases[] = {
        {"itself, relative", "./song.mid", "./song.mid"},
        {"itself, as given and relative", song, "song.mid"},
        {"through \"..\"", "song.mid", folder.Path("sub/../song.mid")},
        {"through a link", song, folder.Path("link.pdf")},
        {"a native file by another path", native, "sub/../piece.mmm"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(RunCommand({"--print-to", c.source, c.target}), 1) << c.what;
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("the file to print to is the file printed"), std::string::npos) << c.what << ": " << said;
    }
    if (!before.empty())
        std::filesystem::current_path(before, none);
    EXPECT_EQ(ReadFileBytes(song), songBytes);
    EXPECT_EQ(ReadFileBytes(native), nativeBytes);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("link.pdf")));

    // Another file at the target: replaced as before.
    const std::string other = folder.WriteMidiFile("other.pdf");
    EXPECT_EQ(RunCommand({"--print-to", song, other}), 0);
    EXPECT_TRUE(StartsAsPdf(other));
    EXPECT_EQ(ReadFileBytes(song), songBytes);
}

// A document whose directory is damaged ("Contents" renamed, or an entry
// the storage leaves out) is refused as damaged, with status 1 and no PDF,
// and nothing is written to it.
TEST(ShellPrint, ADocumentWithADamagedDirectoryIsRefusedAsDamaged) {
    CPluginView::AddPlugin(&s_printingRecord);
    AppTestFolder folder;
    const std::string sound = folder.Path("sound.mmm");
    {
        const std::string midi = ReadFileBytes(folder.WriteMidiFile("song.mid"));
        std::unique_ptr<CRootStorage> root = CRootStorage::Create(sound);
        CStreamFile stream;
        ASSERT_TRUE(stream.CreateStream(*root, "Contents"));
        stream.Write(midi.data(), midi.size());
        stream.Close();
        root->Commit();
    }
    const std::string damaged = folder.Path("damaged.mmm");
    const std::string pdf = folder.Path("out.pdf");
    for (const DirectoryDamage& damage : kDirectoryDamages) {
        SCOPED_TRACE(damage.what);
        std::filesystem::copy_file(sound, damaged, std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(DamageDirectory(damaged, damage));
        const std::string bytes = ReadFileBytes(damaged);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(RunCommand({"--print-to", damaged, pdf}), 1);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("damaged.mmm is damaged and cannot be opened."), std::string::npos) << said;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
        EXPECT_EQ(ReadFileBytes(damaged), bytes);
    }
}
