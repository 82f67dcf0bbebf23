/*
 * Checks the file-system side of the platform layer: the permission bits of files and folders
 * inside and outside the application's home, how the home is chosen and prepared, creating and
 * renaming without replacing, clearing leftover temporary files, and which names may serve as a
 * single path component. Modes are read back with stat and compared with exact octal values. These
 * depend on the process's umask, so the tests that check modes pin it with a scoped object first.
 * The home is steered through environment variables, which are likewise overridden for a scope.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include "Foundation/NSData.h"
#include "Foundation/NSError.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "support/DateTestSupport.h"
#include "support/TestSupport.h"

namespace {

using DateTest::ScopedEnvironment;

// Answers 0 if stat fails, so a missing file fails the comparison with a real mode. The mask 07777
// keeps the sticky bit along with the nine permission bits, which the 01777 check needs.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Relies on umask returning the previous mask: the constructor sets and saves in one call, the
// destructor puts the old value back. Nested instances unwind in reverse order, so an inner one
// gives way to the outer one's mask.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : _old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(_old); }

private:
    mode_t _old;
};

// Member order matters: the mask is set before the two directories are made and restored after the
// other members are gone. The outside directory stands for any place the user exports to.
class FileModesTest : public testing::Test {
protected:
    ScopedUmask mask{022};
    NimbravaTest::ScopedTemporaryHome home;
    std::string outside = NimbravaTest::makeTemporaryDirectory("nimbrava-export-");
    void TearDown() override { std::filesystem::remove_all(outside); }
};

// Runs each way of writing a file through the same steps, once in the home and once outside it, so
// that no writer can differ from the others in the mode it leaves.
TEST_F(FileModesTest, EverythingWrittenInTheHomeIsPrivateAndExportsKeepTheUsualMode) {
    using Write = std::function<bool(const std::string& path)>;
    struct Case {
        const char* name;
        Write write;
    };
    const Case cases[] = {
        {"atomic write", [](const std::string& path) { return NimbravaWriteFileAtomically(path, "x"); }},
        {"data, atomically", [](const std::string& path) { return NSData::dataWithString("x").writeToFile(path, true); }},
        {"data, in place", [](const std::string& path) { return NSData::dataWithString("x").writeToFile(path, false); }},
        {"text, atomically",
         [](const std::string& path) { return NSString::writeToFile("x", path, true, NSUTF8StringEncoding, nullptr); }},
        {"text, in place",
         [](const std::string& path) { return NSString::writeToFile("x", path, false, NSUTF8StringEncoding, nullptr); }},
        {"file manager",
         [](const std::string& path) {
             // The empty attributes ask for no particular mode, so the 0600 expected below has to
             // come from the file's place in the home.
             return NSFileManager::defaultManager()->createFileAtPath(path, NSData::dataWithString("x"), {});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string inHome = home.path() + "/Documents/file", exported = outside + "/file";
        std::filesystem::create_directories(home.path() + "/Documents");
        ASSERT_TRUE(c.write(inHome));
        EXPECT_EQ(modeOf(inHome), 0600u);
        ASSERT_TRUE(c.write(exported));
        // The usual mode for a new file under the fixture's mask: 0666 without 022 is 0644.
        EXPECT_EQ(modeOf(exported), 0644u);

        // A file an older installation left readable is made private when it is written again.
        ::chmod(inHome.c_str(), 0644);
        ASSERT_TRUE(c.write(inHome));
        EXPECT_EQ(modeOf(inHome), 0600u);
        // Both files go, so the next writer's first write creates them anew instead of replacing
        // what this one left.
        std::filesystem::remove(inHome);
        std::filesystem::remove(exported);
    }
    {
        // 0666 without 027 gives 0640. The block ends the stricter mask, so 022 applies again
        // afterwards.
        ScopedUmask stricter(027);
        ASSERT_TRUE(NimbravaWriteFileAtomically(outside + "/shared", "x"));
        EXPECT_EQ(modeOf(outside + "/shared"), 0640u) << "the umask applies outside the home";
    }
    // The platform keeps the mode of an exported file it replaces.
    ::chmod((outside + "/shared").c_str(), 0604);
    // 0604 differs from the 0600 of the home and from the 0644 and 0640 the masks would give, so
    // finding it afterwards proves it was taken over from the replaced file.
    ASSERT_TRUE(NSData::dataWithString("y").writeToFile(outside + "/shared", true));
    EXPECT_EQ(modeOf(outside + "/shared"), 0604u);
}

TEST_F(FileModesTest, FoldersMadeInTheHomeArePrivate) {
    ASSERT_TRUE(NimbravaCreateDirectories(home.path() + "/Library/Preferences"));
    // The parent folder created on the way is checked too, not just the last one.
    EXPECT_EQ(modeOf(home.path() + "/Library"), 0700u);
    EXPECT_EQ(modeOf(home.path() + "/Library/Preferences"), 0700u);
    ASSERT_TRUE(NSFileManager::defaultManager()->createDirectoryAtPath(home.path() + "/Documents/a/b", true));
    EXPECT_EQ(modeOf(home.path() + "/Documents/a/b"), 0700u);
    // The atomic writer creates the missing parent folder itself, and under the same private mode.
    ASSERT_TRUE(NimbravaWriteFileAtomically(home.path() + "/tmp/new/file", "x"));
    EXPECT_EQ(modeOf(home.path() + "/tmp/new"), 0700u);
    ASSERT_TRUE(NSFileManager::defaultManager()->createDirectoryAtPath(outside + "/exports", false));
    EXPECT_EQ(modeOf(outside + "/exports"), 0755u);
}

TEST(HomeDirectory, IsFoundFromTheEnvironmentAndNeverInASharedFolder) {
    // With NIMBRAVA_HOME unset, XDG_DATA_HOME is preferred to HOME, although both are set.
    ScopedEnvironment home("NIMBRAVA_HOME", std::nullopt), data("XDG_DATA_HOME", "/data"), user("HOME", "/home/u");
    EXPECT_EQ(NSHomeDirectory(), "/data/NimbravaPro");
    {
        ScopedEnvironment noData("XDG_DATA_HOME", std::nullopt);
        EXPECT_EQ(NSHomeDirectory(), "/home/u/.local/share/NimbravaPro");
        ScopedEnvironment noUser("HOME", std::nullopt);
        // rfind with position 0 can match only at the very start, so npos means the path doesn't
        // begin with /tmp. All three variables are unset at this point.
        EXPECT_EQ(NSHomeDirectory().rfind("/tmp", 0), std::string::npos) << NSHomeDirectory();
        std::string problem;
        EXPECT_FALSE(NimbravaPrepareHomeDirectory(&problem));
        EXPECT_NE(problem.find("HOME is unset"), std::string::npos) << problem;
    }
}

TEST(HomeDirectory, PreparingMakesItPrivate) {
    ScopedUmask mask(022);
    const std::string parent = NimbravaTest::makeTemporaryDirectory();
    {
        // Neither "new" nor "home" exists yet. The missing parent gets the ordinary 0777 without
        // 022, which is 0755; the last folder gets 0700.
        ScopedEnvironment home("NIMBRAVA_HOME", parent + "/new/home");
        std::string problem;
        ASSERT_TRUE(NimbravaPrepareHomeDirectory(&problem)) << problem;
        EXPECT_EQ(modeOf(parent + "/new/home"), 0700u);
        EXPECT_EQ(modeOf(parent + "/new"), 0755u) << "only the home itself is the application's";

        ::chmod((parent + "/new/home").c_str(), 0755);  // as an older installation made it
        ASSERT_TRUE(NimbravaPrepareHomeDirectory(&problem));
        EXPECT_EQ(modeOf(parent + "/new/home"), 0700u);

        // A shared folder named as the home is not taken over.
        ::chmod((parent + "/new").c_str(), 01777);
        // Overrides the variable again for the rest of the block. Preparing still succeeds here,
        // but leaves the world-writable, sticky folder's mode as it is.
        ScopedEnvironment shared("NIMBRAVA_HOME", parent + "/new");
        ASSERT_TRUE(NimbravaPrepareHomeDirectory(&problem));
        EXPECT_EQ(modeOf(parent + "/new"), 01777u);
    }
    std::filesystem::remove_all(parent);
}

TEST(AtomicFiles, CreatingExclusivelyNeverReplaces) {
    NimbravaTest::ScopedTemporaryHome home;
    const std::string path = home.path() + "/key";
    ASSERT_TRUE(NimbravaCreateFileExclusively(path, "first", 0600));
    NSError error;
    // The second call must fail with the errno value in the error's code, and the first content
    // must survive.
    EXPECT_FALSE(NimbravaCreateFileExclusively(path, "second", 0600, &error));
    EXPECT_EQ(error.code, EEXIST);
    EXPECT_EQ(NimbravaTest::readFile(path), "first");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.path()), {}), 1) << "no temporary file stays";

    int code = 0;
    NimbravaTest::writeFile(home.path() + "/other", "other");
    // A plain rename would silently replace the existing target; this one has to report EEXIST.
    EXPECT_FALSE(NimbravaRenameWithoutReplacing(home.path() + "/other", path, &code));
    EXPECT_EQ(code, EEXIST);
    // The hook chooses an errno from the source path, and 0 lets the rename go ahead. The target
    // "free" doesn't exist, so the EPERM below can come only from the hook.
    NimbravaSetRenameFailure([](const std::string& source) { return source.ends_with("/other") ? EPERM : 0; });
    EXPECT_FALSE(NimbravaRenameWithoutReplacing(home.path() + "/other", home.path() + "/free", &code));
    EXPECT_EQ(code, EPERM);
    // The hook outlives the call it was set for; left in place, it would make the next rename fail
    // as well.
    NimbravaSetRenameFailure(nullptr);
    // Works because both refused renames left the source where it was.
    EXPECT_TRUE(NimbravaRenameWithoutReplacing(home.path() + "/other", home.path() + "/free"));
    EXPECT_EQ(NimbravaTest::readFile(home.path() + "/free"), "other");
}

TEST(AtomicFiles, OnlyStaleTemporaryFilesAreRemoved) {
    NimbravaTest::ScopedTemporaryHome home;
    const std::string path = home.path() + "/preferences.json";
    pid_t gone = ::fork();
    // Ends the child at once without running exit handlers or flushing output buffers copied from
    // the test process. The parent then waits for it, because an unreaped child would still count
    // as an existing process.
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string other = std::to_string(::getppid());  // a process that is still running
    struct Case {
        std::string name;
        bool old;
        bool removed;
    };
    // A name holding this process's pid or a dead one goes at once, however new the file. With
    // another live process's pid, or with no pid, age decides. The target itself and temporary
    // files of other targets stay, even when old.
    const Case cases[] = {
        {"preferences.json.tmp-" + std::to_string(::getpid()) + "-aaaaaaaa", false, true},  // this process's
        {"preferences.json.tmp-" + std::to_string(gone) + "-bbbbbbbb", false, true},
        {"preferences.json.tmp-" + other + "-cccccccc", false, false},  // being written
        {"preferences.json.tmp-" + other + "-dddddddd", true, true},
        {"preferences.json.tmp-Q7xk2p", false, false},  // an older writer's name, without its pid
        {"preferences.json.tmp-R8yl3q", true, true},
        {"preferences.json", true, false},
        {"other.json.tmp-" + std::to_string(gone) + "-eeeeeeee", true, false},
    };
    for (const auto& c : cases) {
        NimbravaTest::writeFile(home.path() + "/" + c.name, "x");
        if (c.old) {
            // Sets access and modification time one hour back, which is what counts as old here.
            struct utimbuf times {::time(nullptr) - 3600, ::time(nullptr) - 3600};
            ::utime((home.path() + "/" + c.name).c_str(), &times);
        }
    }
    // Runs once with all the files in place, so the rules are tested side by side in one folder.
    NimbravaRemoveStaleTemporaryFiles(path);
    for (const auto& c : cases)
        EXPECT_EQ(std::filesystem::exists(home.path() + "/" + c.name), !c.removed) << c.name;
}

}  // namespace

TEST(NSPathUtilitiesTest, SafePathComponentsStayInTheirFolder) {
    // Two dots in a row are refused even inside a name, as in "x..y", while a single leading dot
    // is accepted. The last name is built with an explicit length of 3: without it the string
    // would end at the zero byte and be tested as a plain "a".
    const struct {
        std::string name;
        bool safe;
    } cases[] = {
        {"SN01", true},   {"v1.2", true},    {".hidden", true},  {"clip-08:30.mp4", true},
        {"", false},      {".", false},      {"..", false},      {"x..y", false},
        {"a/b", false},   {"/abs", false},   {"a\\b", false},   {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(NimbravaIsSafePathComponent(c.name), c.safe) << c.name;
}
