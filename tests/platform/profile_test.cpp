// The INI text, the profile over it, and the private profile files.
#include "platform/core/inifile.h"
#include "platform/core/profile.h"

#include "tests/platform/file_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using file_test::ReadText;
using file_test::WriteText;

namespace {

// A folder of the test's own, forgotten by the profile's cache at the end.
struct ProfileFolder : file_test::TempFolder {
    // Runs before the base TempFolder destructor, so the folder still exists while the cache is
    // flushed. A later test that uses the same file name then reads it from the disk, not from a
    // profile kept in memory.
    ~ProfileFolder() { CProfile::FlushCache(); }
};

// Installs a fault hook on the INI reader for the scope.
using IniReadFaults = file_test::FaultHookScope<IniReadFaultHook, SetIniReadFaultHook>;

// Points the application profile at a folder for the scope.
class ApplicationProfileIn {
public:
    // An unset variable is remembered as an empty string, and that string is what the destructor
    // puts back.
    explicit ApplicationProfileIn(const std::string& folder) {
        const char* old = std::getenv("STAFFWRIGHT_CONFIG_DIR");
        m_old = old ? old : "";
        // The last argument 1 makes setenv replace any value already set, so the scope takes
        // effect even when the test runner has set the variable.
        setenv("STAFFWRIGHT_CONFIG_DIR", folder.c_str(), 1);
    }
    ~ApplicationProfileIn() { setenv("STAFFWRIGHT_CONFIG_DIR", m_old.c_str(), 1); }

private:
    std::string m_old;
};

}  // namespace

// ---- the INI text ---------------------------------------------------------------

TEST(IniFile, ValuesReadBackExactlyAsWritten) {
    // Each case pairs a value with the text expected after "Key=". The cases show when a value is
    // written raw and when it is quoted: a leading or trailing blank, a leading quote, or a
    // control character means quotes and backslash escapes. A quote only at the end, commas,
    // equals signs, backslashes and UTF-8 bytes stay raw.
    const struct { const char* value; const char* stored; } cases[] = {
        {"Arial, 12, 1, 0, 0", "Arial, 12, 1, 0, 0"},     // commas raw
        {"a=b=c", "a=b=c"},                               // equals raw
        {"C:\\Music\\Songs", "C:\\Music\\Songs"},         // backslashes raw
        {"inner  blanks", "inner  blanks"},
        {"", ""},
        {" leading", "\" leading\""},
        {"trailing\t", "\"trailing\\t\""},
        {"\"quoted\"", "\"\\\"quoted\\\"\""},
        {"ends with quote\"", "ends with quote\""},
        {"two\nlines\r", "\"two\\nlines\\r\""},
        {"bell\x07", "\"bell\\x07\""},
        {" back\\slash ", "\" back\\\\slash \""},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},                   // UTF-8 raw
    };
    // A fresh CIniFile per case, so the section and key of one case never carry into the next.
    for (const auto& c : cases) {
        CIniFile ini;
        ASSERT_TRUE(ini.SetValue("S", "Key", c.value));
        std::string text = ini.Write();
        // One header, one key line and a single newline: no blank line follows the last section.
        // Compare the blank lines between sections written further down.
        EXPECT_EQ(text, std::string("[S]\nKey=") + c.stored + "\n") << c.value;

        CIniFile reread;
        // Parsing undoes the quoting and escapes, so the value read back must equal the original,
        // not the stored text.
        reread.Parse(text);
        std::string value;
        ASSERT_TRUE(reread.GetValue("S", "Key", value)) << c.value;
        EXPECT_EQ(value, c.value);
    }
}

TEST(IniFile, SectionsAndKeysKeepFileOrderAndNewOnesAreAppended) {
    CIniFile ini;
    // Backslashes in a section name are part of the name. They are not separators.
    ini.Parse("[Sequencer\\Midi\\Record]\nZeta=1\nAlpha=2\n[Settings\\Notation]\nMiddle Key=3\n");
    ini.SetValue("Sequencer\\Midi\\Record", "Beta", "4");
    // Key lookup ignores case, so this replaces Alpha's value 2 in place. The stored key keeps its
    // first spelling, Alpha.
    ini.SetValue("Sequencer\\Midi\\Record", "alpha", "5");   // same key, other case
    ini.SetValue("Views\\Music Score", "Visible", "1");

    EXPECT_EQ(ini.GetSectionNames(),
              (std::vector<std::string>{"Sequencer\\Midi\\Record", "Settings\\Notation", "Views\\Music Score"}));
    // Looked up in lower case. Keys come in file order, Zeta before Alpha, with the new Beta
    // appended last rather than sorted in.
    EXPECT_EQ(ini.GetKeys("sequencer\\midi\\record"), (std::vector<std::string>{"Zeta", "Alpha", "Beta"}));
    // Sections are separated by one blank line, and new sections are written after the parsed
    // ones.
    EXPECT_EQ(ini.Write(),
              "[Sequencer\\Midi\\Record]\nZeta=1\nAlpha=5\nBeta=4\n\n"
              "[Settings\\Notation]\nMiddle Key=3\n\n"
              "[Views\\Music Score]\nVisible=1\n");
}

TEST(IniFile, HandWrittenTextIsReadAsFarAsItMakesSense) {
    CIniFile ini;
    // Starts with a UTF-8 byte-order mark and uses CRLF line ends. Both are accepted, and neither
    // appears in the text written below.
    ini.Parse("\xEF\xBB\xBF; made by hand\r\n"
              "orphan=before any section\r\n"
              "[Info]\r\n"
              "  Name  =  General Midi  \r\n"
              "no equals sign here\r\n"
              "[unterminated\r\n"
              "=no key\r\n"
              "; a comment\r\n"
              "Path=\"C:\\Music\"\r\n"
              "[Banks]\r\n"
              "0=Bank, 5\r\n"
              "[INFO]\r\n"
              "Type=GS\r\n"
              "Name=second name loses\r\n");

    std::string value;
    // Blanks around the key and the value are trimmed, and both names match regardless of case.
    EXPECT_TRUE(ini.GetValue("info", "name", value));
    EXPECT_EQ(value, "General Midi");
    EXPECT_TRUE(ini.GetValue("Info", "Path", value));
    // The surrounding quotes are removed, and the backslash before M survives because it starts no
    // known escape.
    EXPECT_EQ(value, "C:\\Music");                      // unknown escape kept
    EXPECT_TRUE(ini.GetValue("Info", "Type", value));   // the repeated section merged
    EXPECT_EQ(value, "GS");
    EXPECT_FALSE(ini.HasKey("Info", "no equals sign here"));
    // A key before any section header belongs to no section and is dropped.
    EXPECT_FALSE(ini.HasKey("", "orphan"));
    // "[unterminated" lacks its closing bracket and opens no section. The comment and the Path
    // line after it stay in Info, and the repeated [INFO] merges into Info rather than adding a
    // section.
    EXPECT_EQ(ini.GetSectionNames(), (std::vector<std::string>{"Info", "Banks"}));
    // Duplicate keys are kept in order. GetValue returned the first Name, which is why the second
    // one "loses".
    EXPECT_EQ(ini.GetKeys("Info"), (std::vector<std::string>{"Name", "Path", "Type", "Name"}));

    // Comments survive a rewrite in place; what was skipped is gone.
    EXPECT_EQ(ini.Write(),
              "; made by hand\n\n"
              "[Info]\nName=General Midi\n; a comment\nPath=C:\\Music\nType=GS\nName=second name loses\n\n"
              "[Banks]\n0=Bank, 5\n");
}

// Keys are refused when empty, when they contain '=' or a newline, when they start with '[' or
// ';', or when they have a leading or trailing blank. Sections are refused when empty, when they
// contain a newline, or when they have a leading blank.
TEST(IniFile, NamesThatIniTextCannotHoldAreRefused) {
    CIniFile ini;
    for (const char* key : {"", "a=b", "[key", ";key", " key", "key ", "two\nlines"})
        EXPECT_FALSE(ini.SetValue("Section", key, "v")) << key;
    for (const char* section : {"", "two\nlines", " padded"})
        EXPECT_FALSE(ini.SetValue(section, "Key", "v")) << section;
    // A ']' inside a section name is accepted. The reread shows it survives the header parsing.
    ASSERT_TRUE(ini.SetValue("Odd]Name", "Key With Spaces", "v"));
    CIniFile reread;
    reread.Parse(ini.Write());
    EXPECT_EQ(reread.GetKeys("Odd]Name"), std::vector<std::string>{"Key With Spaces"});
}

TEST(IniFile, ArbitraryBytesNeverBreakTheReader) {
    // A fixed seed makes every round repeatable when one fails.
    std::mt19937 random(1234);
    // The literal holds 14 characters, including an embedded NUL. sizeof gives 15, and the -1
    // below drops only the terminator, so NUL can still be picked.
    const char alphabet[] = "[]=;\"\\\r\n \tab\x00\xFF";
    for (int round = 0; round < 300; ++round) {
        std::string text;
        int length = static_cast<int>(random() % 200);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % (sizeof alphabet - 1)];
        CIniFile ini;
        ini.Parse(text);
        // Whatever was understood writes and reads back the same.
        CIniFile again;
        again.Parse(ini.Write());
        // The first parse may discard text, so the random input is not compared. Only a second
        // write must match the first, which means parsing written text loses nothing more.
        ASSERT_EQ(again.Write(), ini.Write()) << round;
    }
}

// ---- the profile --------------------------------------------------------------

TEST(Profile, TypedValuesAndDefaults) {
    ProfileFolder folder;
    CProfile profile(folder.File("test.ini"));

    // A missing key gives the caller's default.
    EXPECT_EQ(profile.GetInt("Settings\\Notation", "Missing", 42), 42);
    EXPECT_EQ(profile.GetString("Settings\\Notation", "Missing", "default"), "default");
    std::vector<uint8_t> data{9};
    // A missing key returns false and leaves the caller's vector as it was.
    EXPECT_FALSE(profile.GetBinary("Settings\\Notation", "Missing", data));
    EXPECT_EQ(data, std::vector<uint8_t>{9});   // untouched

    ASSERT_TRUE(profile.WriteInt("Settings\\Notation", "Negative", -17));
    EXPECT_EQ(profile.GetInt("Settings\\Notation", "Negative", 0), -17);

    // Digits are read after optional blanks and a sign, and trailing junk is ignored. Text with no
    // leading digits gives the default 5. Values beyond 32 bits clamp to INT32_MAX or INT32_MIN.
    const struct { const char* text; int expected; } numbers[] = {
        {"12abc", 12}, {"  +7", 7}, {"0", 0}, {"abc", 5}, {"", 5}, {" -", 5}, {"x12", 5}, {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN},
    };
    for (const auto& n : numbers) {
        profile.WriteString("Numbers", "Value", n.text);
        EXPECT_EQ(profile.GetInt("Numbers", "Value", 5), n.expected) << n.text;
    }

    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<uint8_t>(i);
    // Every byte value, so the encoding must pass zero, high-bit and all other bytes.
    ASSERT_TRUE(profile.WriteBinary("Bin", "All", all.data(), all.size()));
    ASSERT_TRUE(profile.GetBinary("Bin", "All", data));
    EXPECT_EQ(data, all);
    // A null pointer with length 0 is accepted. It reads back as an empty vector, and GetBinary
    // still returns true.
    ASSERT_TRUE(profile.WriteBinary("Bin", "Empty", nullptr, 0));
    ASSERT_TRUE(profile.GetBinary("Bin", "Empty", data));
    EXPECT_TRUE(data.empty());
    // Rejected stored forms: an odd digit count, a non-hex digit, and a blank between pairs.
    for (const char* bad : {"ABC", "0G", "12 34"}) {
        profile.WriteString("Bin", "Bad", bad);
        EXPECT_FALSE(profile.GetBinary("Bin", "Bad", data)) << bad;
    }
    // Bytes are stored as two upper-case hex digits each, so 0, 1, 2 begin as 000102.
    EXPECT_NE(ReadText(profile.GetPath()).find("[Bin]\nAll=000102"), std::string::npos);
}

TEST(Profile, WritesReachTheDiskWholeAndSurviveAReload) {
    ProfileFolder folder;
    std::string path = folder.File("Staffwright.ini");
    {
        CProfile profile(path);
        ASSERT_TRUE(profile.WriteString("Time\\Font", "Time", "Arial, -36, 0, 0, 0"));
        // Keys with outer blanks are refused, while the value on the next line may have them.
        EXPECT_FALSE(profile.WriteString("Settings", " spaced key ", "value"));
        ASSERT_TRUE(profile.WriteString("Settings", "Spaced", " spaced value "));
        ASSERT_TRUE(profile.DeleteKey("Time\\Font", "Time"));
        // Deleting a key that is already gone reports false.
        EXPECT_FALSE(profile.DeleteKey("Time\\Font", "Time"));
        ASSERT_TRUE(profile.WriteString("Time\\Font", "Units", "Arial, -10, 0, 0, 0"));
    }
    // Without this flush, the reread could come from the cached copy and would not prove anything
    // reached the disk.
    CProfile::FlushCache();   // read from the disk, not from memory

    CProfile reread(path);
    EXPECT_EQ(reread.GetString("Settings", "Spaced"), " spaced value ");
    EXPECT_FALSE(reread.HasKey("Time\\Font", "Time"));
    EXPECT_EQ(reread.GetString("Time\\Font", "Units"), "Arial, -10, 0, 0, 0");
    ASSERT_TRUE(reread.DeleteSection("Time\\Font"));
    EXPECT_EQ(reread.GetSectionNames(), std::vector<std::string>{"Settings"});

    // Only the file itself is left: the temporary files were renamed over it.
    QDir dir(QString::fromStdString(folder.path));
    // Counts hidden files too, so a leftover temporary file starting with a dot would also fail
    // this check.
    EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Writing what the file already holds succeeds and leaves the file alone
// (each write replaces the file: a new one has a new inode).
TEST(Profile, AValueTheFileHoldsIsNotWrittenAgain) {
    ProfileFolder folder;
    std::string path = folder.File("same.ini");
    CProfile profile(path);
    auto inode = [&] {
        // A failed stat gives inode 0, which the ASSERT_NE below treats as "no file written".
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    ASSERT_TRUE(profile.WriteInt("Settings\\Notation", "PageWidth", 12240));
    const ino_t written = inode();
    ASSERT_NE(written, ino_t{0});
    EXPECT_TRUE(profile.WriteInt("Settings\\Notation", "PageWidth", 12240));
    // The string "12240" equals the stored int text, and names match in any case, so nothing is
    // rewritten.
    EXPECT_TRUE(profile.WriteString("settings\\notation", "pagewidth", "12240"));   // names ignore case
    EXPECT_EQ(inode(), written);
    // A different value does replace the file, so its inode changes.
    EXPECT_TRUE(profile.WriteInt("Settings\\Notation", "PageWidth", 11906));
    EXPECT_NE(inode(), written);
    EXPECT_EQ(profile.GetInt("Settings\\Notation", "PageWidth", 0), 11906);
}

TEST(Profile, AFileReplacedByAnotherWriterIsReadAgain) {
    ProfileFolder folder;
    std::string path = folder.File("shared.ini");
    CProfile profile(path);
    ASSERT_TRUE(profile.WriteInt("Main", "x", 1));
    EXPECT_EQ(profile.GetInt("Main", "x", 0), 1);

    CIniFile other;
    other.SetValue("Main", "x", "2");
    ASSERT_TRUE(other.Save(path));
    // No flush comes between these lines: the profile reads the file again once the file on disk
    // has been replaced, rather than trusting its cached copy.
    EXPECT_EQ(profile.GetInt("Main", "x", 0), 2);
}

TEST(Profile, ACorruptFileGivesDefaultsAndCanBeWrittenAgain) {
    ProfileFolder folder;
    std::string path = folder.File("corrupt.ini");
    using namespace std::string_literals;
    // The s suffix keeps the leading NUL, which a plain char pointer literal would cut off. The x
    // under the unterminated "[Main" belongs to no Main section, and only the later [Main] block
    // supplies y.
    WriteText(path, "\x00\xFF[[[\n=\n]]]garbage\n[Main\nx=5\n\x01\x02\n[Main]\ny=7\n"s);

    CProfile profile(path);
    EXPECT_EQ(profile.GetInt("Main", "x", -1), -1);
    EXPECT_EQ(profile.GetInt("Main", "y", -1), 7);
    ASSERT_TRUE(profile.WriteInt("Main", "x", 3));
    CProfile::FlushCache();
    // A new profile after the flush reads 3 from the disk, so the rewrite replaced the corrupt
    // text with readable text.
    EXPECT_EQ(CProfile(path).GetInt("Main", "x", -1), 3);
}

TEST(Profile, AFailedWriteLeavesNoTraceAndReportsIt) {
    ProfileFolder folder;
    WriteText(folder.File("plain-file"), "not a folder");
    // The path goes through a regular file, so no file can be created there.
    CProfile profile(folder.File("plain-file/inside.ini"));
    EXPECT_FALSE(profile.WriteInt("Main", "x", 1));
    // Reading -1 shows the failed write was also undone in memory, not only on the disk.
    EXPECT_EQ(profile.GetInt("Main", "x", -1), -1);   // the memory copy did not keep it
}

// A settings file that exists but cannot be read is not an empty one: a write
// then would replace it with the one new key.
TEST(Profile, AFileThatFailsToReadIsNeverWrittenOver) {
    ProfileFolder folder;
    ApplicationProfileIn scope(folder.path);
    // The path lies in the scoped folder, because the environment variable was set one line above.
    const std::string path = CProfile::GetApplicationPath();
    // More text than one read takes, so that a read can fail part-way.
    std::string text = "[Settings\\Notation]\nMusic Font=Emmentaler, 20\n\n[Views]\n";
    for (int i = 0; i < 3000; ++i)
        text += "View " + std::to_string(i) + "=1\n";
    ASSERT_GT(text.size(), 32768u);

    const struct {
        const char* what;
        IniReadStep step;
        int firstFailing;   // the first step of that kind to fail; every later one fails too
        int osError;
    } cases[] = {
        {"no file descriptor left", IniReadStep::openFile, 1, EMFILE},
        {"no permission", IniReadStep::openFile, 1, EACCES},
        {"an I/O error part-way", IniReadStep::read, 2, EIO},
    };
    // The file is rewritten and the cache flushed each round, so every case starts from a cold
    // read that the hook can fail.
    for (const auto& c : cases) {
        WriteText(path, text);
        CProfile::FlushCache();
        {
            int seen = 0;
            IniReadFaults faults([&](IniReadStep step, const std::string& file) {
                // Only steps of the chosen kind on this file are counted. With firstFailing 2 on
                // read, the first chunk succeeds and every later one returns EIO, so the failure
                // comes part-way through the file.
                return file == path && step == c.step && ++seen >= c.firstFailing ? c.osError : 0;
            });
            // Reads fall back to the default while the file cannot be read.
            EXPECT_EQ(GetProfileString("Settings\\Notation", "Music Font", "none"), "none") << c.what;
            EXPECT_FALSE(WriteProfileInt("Settings\\Notation", "Zoom", 150)) << c.what;
            EXPECT_FALSE(WriteProfileString("Views", "View 0", "0")) << c.what;
            EXPECT_FALSE(CProfile::Application().DeleteSection("Views")) << c.what;
            // A byte-for-byte comparison: a refused write must not have replaced the file.
            EXPECT_TRUE(ReadText(path) == text) << c.what << ": the file is as it was";
        }
        // Once the file reads again, writes add to what it holds.
        EXPECT_TRUE(WriteProfileInt("Settings\\Notation", "Zoom", 150)) << c.what;
        EXPECT_EQ(GetProfileString("Settings\\Notation", "Music Font"), "Emmentaler, 20") << c.what;
        EXPECT_EQ(GetProfileInt("Views", "View 2999", 0), 1) << c.what;
    }

    // Only a missing file is an empty one.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_TRUE(WriteProfileInt("Settings\\Notation", "Zoom", 75));
    // The exact text shows the new file held only the one key.
    EXPECT_EQ(ReadText(path), "[Settings\\Notation]\nZoom=75\n");
}

// Settings kept in a folder of their own and linked in (as dotfile managers
// do) are written through the link, which stays a link.
TEST(Profile, AFileBehindALinkIsWrittenThroughIt) {
    ProfileFolder folder;
    ASSERT_TRUE(QDir(QString::fromStdString(folder.path)).mkdir("dotfiles"));
    const std::string target = folder.File("dotfiles/Staffwright.ini");
    const std::string link = folder.File("Staffwright.ini");
    WriteText(target, "[Main]\nx=1\n");
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    // The link target is relative, so it resolves from the link's own folder.
    ASSERT_EQ(::symlink("dotfiles/Staffwright.ini", link.c_str()), 0);

    // A new file would be private under this mask: the old file's mode is kept.
    const mode_t mask = ::umask(077);
    const bool written = CProfile(link).WriteInt("Main", "y", 2);
    ::umask(mask);
    ASSERT_TRUE(written);

    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadText(target), "[Main]\nx=1\ny=2\n");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    // The write replaced the target through a file created beside it in the dotfiles folder, and
    // that file was renamed away.
    EXPECT_EQ(QDir(QString::fromStdString(folder.File("dotfiles"))).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no new file is left beside the target";
}

TEST(Profile, TwoThreadsWritingOneFileLoseNothing) {
    ProfileFolder folder;
    std::string path = folder.File("threads.ini");
    // Each thread makes its own CProfile on the same path, so the two share one file, and any
    // shared cache, rather than one object.
    auto writer = [&](const char* prefix) {
        CProfile profile(path);
        for (int i = 0; i < 40; ++i)
            profile.WriteInt("Threads", prefix + std::to_string(i), i);
    };
    std::thread a(writer, "a"), b(writer, "b");
    a.join();
    b.join();

    CProfile::FlushCache();
    CProfile profile(path);
    // 40 keys from each writer. A rewrite based on a stale copy would drop the other thread's keys
    // and leave fewer than 80.
    EXPECT_EQ(profile.GetKeys("Threads").size(), 80u);
    EXPECT_EQ(profile.GetInt("Threads", "a39", -1), 39);
    EXPECT_EQ(profile.GetInt("Threads", "b39", -1), 39);
}

// ---- the application profile across processes ------------------------------

// The test runs itself again as a child process that writes the values; the
// parent then reads them back from the same folder.
TEST(Profile, ValuesWrittenByOneProcessAreReadByTheNext) {
    // Only the parent below sets this variable, so this branch runs solely in the child.
    if (std::getenv("STAFFWRIGHT_PROFILE_CHILD")) {
        const uint8_t bytes[] = {0x00, 0x7F, 0x80, 0xFF};
        ASSERT_TRUE(WriteProfileString("Settings\\Notation", "Music Font", "Emmentaler, 20"));
        ASSERT_TRUE(WriteProfileInt("Sequencer\\Midi\\Record", "Record Mode", -3));
        ASSERT_TRUE(WriteProfileBinary("Settings", "Placement", bytes, sizeof bytes));
        ASSERT_TRUE(WriteProfileString("Settings", "Equation", " x = a, b "));
        // Returning lets gtest finish normally, so the child's exit code shows whether the writes
        // succeeded.
        return;
    }
    ProfileFolder folder;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("STAFFWRIGHT_CONFIG_DIR", QString::fromStdString(folder.path));
    environment.insert("STAFFWRIGHT_PROFILE_CHILD", "1");
    child.setProcessEnvironment(environment);
    // The filter makes the child run this one test and nothing else.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=Profile.ValuesWrittenByOneProcessAreReadByTheNext"});
    // Waits up to 60000 ms, that is one minute.
    ASSERT_TRUE(child.waitForFinished(60000));
    // The child's output is shown if it failed.
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    // The parent points the application profile at the same folder the child wrote into.
    ApplicationProfileIn scope(folder.path);
    EXPECT_EQ(CProfile::GetApplicationPath(), folder.File("Staffwright.ini"));
    EXPECT_EQ(GetProfileString("Settings\\Notation", "Music Font"), "Emmentaler, 20");
    EXPECT_EQ(GetProfileInt("Sequencer\\Midi\\Record", "Record Mode", 0), -3);
    EXPECT_EQ(GetProfileString("Settings", "Equation"), " x = a, b ");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(GetProfileBinary("Settings", "Placement", bytes));
    // The bytes span both ends of the range and the 0x7F/0x80 boundary.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x7F, 0x80, 0xFF}));
    EXPECT_EQ(GetProfileInt("Settings", "Absent", 11), 11);
}

TEST(Profile, TheApplicationProfileLivesUnderTheMakersFolder) {
    std::string oldConfig = std::getenv("STAFFWRIGHT_CONFIG_DIR") ? std::getenv("STAFFWRIGHT_CONFIG_DIR") : "";
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    std::string xdg = oldXdg ? oldXdg : "";

    // With the override unset, the path comes from XDG_CONFIG_HOME plus the maker's folder.
    unsetenv("STAFFWRIGHT_CONFIG_DIR");
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(CProfile::GetApplicationPath(), "/somewhere/config/Norvane/Staffwright.ini");
    unsetenv("XDG_CONFIG_HOME");
    // With XDG_CONFIG_HOME unset as well, the path falls under .config in the home folder. Only
    // the suffix is checked, because the home folder differs between machines.
    EXPECT_NE(CProfile::GetApplicationPath().find("/.config/Norvane/Staffwright.ini"), std::string::npos);

    setenv("STAFFWRIGHT_CONFIG_DIR", oldConfig.c_str(), 1);
    if (oldXdg)
        setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
}

// ---- private profile files ----------------------------------------------------

TEST(PrivateProfile, AnInstrumentDefinitionIsReadInFileOrderBySystemPath) {
    ProfileFolder folder;
    QDir(QString::fromStdString(folder.path)).mkdir("Instruments");
    WriteText(folder.File("Instruments/General Midi.INI"),
              "[Info]\nName=General Midi\nType=GM\n"
              "[Banks]\n0=General MIDI, 0\n\n"
              "[Groups]\nPiano=Piano\nOrgan=Organ\n"
              "[Piano]\n0=Acoustic Grand Piano\n2=Electric Grand Piano, 0, 2\n1=Bright Acoustic Piano\n");

    // The system spells the path with backslashes and in its own case.
    std::string path = folder.path + "\\instruments\\GENERAL MIDI.ini";
    EXPECT_EQ(GetPrivateProfileString("Info", "Name", "", path), "General Midi");
    EXPECT_EQ(GetPrivateProfileString("Info", "Missing", "fallback", path), "fallback");
    EXPECT_EQ(GetPrivateProfileInt("Banks", "Missing", 128, path), 128);
    EXPECT_EQ(GetPrivateProfileSectionNames(path),
              (std::vector<std::string>{"Info", "Banks", "Groups", "Piano"}));
    // Keys come in file order, 0, 2, 1, not sorted.
    EXPECT_EQ(GetPrivateProfileKeys("Piano", path), (std::vector<std::string>{"0", "2", "1"}));
    auto piano = GetPrivateProfileSection("Piano", path);
    ASSERT_EQ(piano.size(), 3u);
    // The value keeps its commas and is not split into fields.
    EXPECT_EQ(piano[1], (std::pair<std::string, std::string>{"2", "Electric Grand Piano, 0, 2"}));

    std::string missing = folder.File("addr.sys");
    EXPECT_EQ(GetPrivateProfileString("URL", "Home", "", missing), "");
    // A missing file reads as empty and gives the defaults.
    EXPECT_TRUE(GetPrivateProfileSectionNames(missing).empty());
    // The value's '=', '?' and ',' are stored raw. The write creates the file.
    ASSERT_TRUE(WritePrivateProfileString("URL", "Home", "http://example.invalid/a?b=c,d", missing));
    EXPECT_EQ(GetPrivateProfileString("URL", "Home", "", missing), "http://example.invalid/a?b=c,d");
}
