/*
 * Runs NSFileManager against real files in a temporary home that each test sets up for itself,
 * then checks the search paths that lie below such a home. Failing calls return false or something
 * empty and describe the reason through an optional NSError pointer. Tests that reuse an `NSError`
 * clear it first, so that a code left by an earlier call cannot satisfy the next check. Files are
 * prepared and checked partly with `writeFile`, `readFile` and POSIX calls, which keeps the setup
 * independent of the code under test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "Foundation/NSDirectoryEnumerator.h"
#include "Foundation/NSError.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSURL.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::readFile;
using NimbravaTest::ScopedTemporaryHome;
using NimbravaTest::writeFile;

// Directory listings come in no set order, so tests sort a copy before comparing.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

class NSFileManagerTest : public testing::Test {
protected:
    std::shared_ptr<NSFileManager> fm = NSFileManager::defaultManager();
    ScopedTemporaryHome home;
    // Joins the parts with a slash and tidies nothing, so a trailing slash or a ".." reaches the
    // file manager exactly as the test wrote it.
    std::string at(const std::string& relative) const { return home.path() + "/" + relative; }
};

TEST_F(NSFileManagerTest, CreatesNestedDirectoriesAndRemovesThemWithTheirContents) {
    NSError error;
    // Without intermediates the parent "a/b" must be there already.
    EXPECT_FALSE(fm->createDirectoryAtPath(at("a/b/c"), false, {}, &error));
    EXPECT_EQ(error.code, NSFileNoSuchFileError);
    EXPECT_EQ(error.domain, NSCocoaErrorDomain);

    ASSERT_TRUE(fm->createDirectoryAtPath(at("a/b/c"), true));
    bool isDirectory = false;
    EXPECT_TRUE(fm->fileExistsAtPath(at("a/b/c"), &isDirectory));
    EXPECT_TRUE(isDirectory);
    EXPECT_TRUE(fm->createDirectoryAtPath(at("a/b/c/"), true)) << "an existing folder is fine with intermediates";
    error = {};
    // The same folder that is fine with intermediates is an error without them.
    EXPECT_FALSE(fm->createDirectoryAtPath(at("a/b/c"), false, {}, &error));
    EXPECT_EQ(error.code, NSFileWriteFileExistsError);

    writeFile(at("a/b/c/file.txt"), "x");
    writeFile(at("a/b/other.txt"), "y");
    error = {};
    EXPECT_FALSE(fm->createDirectoryAtPath(at("a/b/other.txt/d"), true, {}, &error)) << "a file is in the way";
    EXPECT_NE(error.code, 0);

    // Takes "b" with everything below it and leaves its parent "a" in place.
    ASSERT_TRUE(fm->removeItemAtPath(at("a/b")));
    EXPECT_FALSE(fm->fileExistsAtPath(at("a/b")));
    EXPECT_TRUE(fm->fileExistsAtPath(at("a")));

    // "." and ".." name no item: the platform's recursive removal would empty the folder above.
    for (const char* relative : {"a/.", "a/..", "a/../"}) {
        SCOPED_TRACE(relative);
        EXPECT_FALSE(fm->removeItemAtPath(at(relative)));
        EXPECT_TRUE(fm->fileExistsAtPath(at("a")));
    }

    error = {};
    // The folder is gone by now. The error must name the path as it was given and have a
    // description to show.
    EXPECT_FALSE(fm->removeItemAtPath(at("a/b"), &error));
    EXPECT_EQ(error.code, NSFileNoSuchFileError);
    EXPECT_EQ(error.userInfo[NSFilePathErrorKey].stringValue(), at("a/b"));
    EXPECT_FALSE(error.localizedDescription().empty());
}

TEST_F(NSFileManagerTest, NewFoldersTakeTheGivenPermissions) {
    ASSERT_TRUE(fm->createDirectoryAtPath(at("private"), false, {{NSFilePosixPermissions, 0700}}));
    // Equality with 0700 means that the value holds the permission bits alone, without the file
    // type that `stat` keeps in the same field.
    EXPECT_EQ(fm->attributesOfItemAtPath(at("private"))[NSFilePosixPermissions].intValue(), 0700);
}

TEST_F(NSFileManagerTest, CreatesReadsAndReplacesFiles) {
    // The length is given because a string built from the literal alone would end at the NUL,
    // after 5 of the 14 bytes.
    auto bytes = NSData::dataWithString(std::string("bytes\0with nul", 14));
    ASSERT_TRUE(fm->createFileAtPath(at("f.bin"), bytes, {}));
    auto read = fm->contentsAtPath(at("f.bin"));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, bytes);

    // Replaces a file that exists: the old content goes completely, and the given permissions
    // apply although the file is not new.
    ASSERT_TRUE(fm->createFileAtPath(at("f.bin"), NSData::dataWithString("new"), {{NSFilePosixPermissions, 0600}}));
    EXPECT_EQ(readFile(at("f.bin")), "new");
    EXPECT_EQ(fm->attributesOfItemAtPath(at("f.bin"))[NSFilePosixPermissions].intValue(), 0600);

    ASSERT_TRUE(fm->createFileAtPath(at("empty"), std::nullopt, {}));
    // An empty file gives data of length zero, which is not the same as the missing value returned
    // further down for a missing file or a folder.
    EXPECT_TRUE(fm->contentsAtPath(at("empty"))->isEmpty());

    EXPECT_FALSE(fm->createFileAtPath(at("missing/f.txt"), NSData::dataWithString("x"), {}))
        << "the folder must exist, as on the platform";
    EXPECT_FALSE(fm->fileExistsAtPath(at("missing")));
    EXPECT_FALSE(fm->contentsAtPath(at("missing/f.txt")));
    EXPECT_FALSE(fm->contentsAtPath(home.path())) << "a folder has no contents";
}

TEST_F(NSFileManagerTest, AttributesGiveSizeDatesTypeAndPermissions) {
    writeFile(at("clip.mp4"), std::string(1234, 'v'));
    ASSERT_TRUE(fm->createDirectoryAtPath(at("day"), false));
    // The target is relative, so it is looked up in the folder that holds the link.
    ASSERT_EQ(::symlink("clip.mp4", at("link").c_str()), 0);

    auto attributes = fm->attributesOfItemAtPath(at("clip.mp4"));
    EXPECT_EQ(attributes[NSFileSize].longLongValue(), 1234);
    EXPECT_EQ(attributes[NSFileType].stringValue(), NSFileTypeRegular);
    ASSERT_TRUE(attributes[NSFileModificationDate].isDate());
    ASSERT_TRUE(attributes[NSFileCreationDate].isDate());
    // File times come from the real clock, whatever clock the process runs on.
    double realNow = static_cast<double>(std::time(nullptr));
    // Two minutes of slack leave room for a slow machine and for coarse file times.
    EXPECT_NEAR(attributes[NSFileCreationDate].dateValue().timeIntervalSince1970(), realNow, 120);
    EXPECT_NEAR(attributes[NSFileModificationDate].dateValue().timeIntervalSince1970(), realNow, 120);

    EXPECT_EQ(fm->attributesOfItemAtPath(at("day"))[NSFileType].stringValue(), NSFileTypeDirectory);
    EXPECT_EQ(fm->attributesOfItemAtPath(at("link"))[NSFileType].stringValue(), NSFileTypeSymbolicLink)
        << "the link itself, not its target";

    // The half second checks that the fraction of a date survives being stored; the looser
    // tolerance allows for rounding in the file system.
    auto when = NSDate::dateWithTimeIntervalSince1970(1700000000.5);
    ASSERT_TRUE(fm->setAttributes({{NSFileModificationDate, when}, {NSFilePosixPermissions, 0640}}, at("clip.mp4")));
    // Read again, since the dictionary from before was filled in before the change.
    attributes = fm->attributesOfItemAtPath(at("clip.mp4"));
    EXPECT_NEAR(attributes[NSFileModificationDate].dateValue().timeIntervalSince1970(), 1700000000.5, 1e-3);
    EXPECT_EQ(attributes[NSFilePosixPermissions].intValue(), 0640);
}

TEST_F(NSFileManagerTest, MissingItemsGiveThePlatformsErrors) {
    writeFile(at("file.txt"), "x");
    struct Case {
        const char* what;
        // Returns true for success. Calls that return a list or dictionary are adapted by treating
        // a non-empty result as success.
        std::function<bool(NSError*)> run;
        long code;
    };
    // The code depends on the kind of operation: listing and reading attributes report a missing
    // item as a read error, removing and moving as plain "no such file". Copying has both, the
    // read error for a missing source and the plain one for a missing target folder. Listing a
    // file that exists is an unknown read error.
    const Case cases[] = {
        {"list a missing folder",
         [&](NSError* e) { return !fm->contentsOfDirectoryAtPath(at("nope"), e).empty(); }, NSFileReadNoSuchFileError},
        {"list a file", [&](NSError* e) { return !fm->contentsOfDirectoryAtPath(at("file.txt"), e).empty(); },
         NSFileReadUnknownError},
        {"subpaths of a missing folder",
         [&](NSError* e) { return !fm->subpathsOfDirectoryAtPath(at("nope"), e).empty(); }, NSFileReadNoSuchFileError},
        {"attributes", [&](NSError* e) { return !fm->attributesOfItemAtPath(at("nope"), e).empty(); },
         NSFileReadNoSuchFileError},
        {"file system", [&](NSError* e) { return !fm->attributesOfFileSystemForPath(at("nope"), e).empty(); },
         NSFileReadNoSuchFileError},
        {"remove", [&](NSError* e) { return fm->removeItemAtPath(at("nope"), e); }, NSFileNoSuchFileError},
        {"move", [&](NSError* e) { return fm->moveItemAtPath(at("nope"), at("to"), e); }, NSFileNoSuchFileError},
        {"copy", [&](NSError* e) { return fm->copyItemAtPath(at("nope"), at("to"), e); }, NSFileReadNoSuchFileError},
        {"copy into a missing folder",
         [&](NSError* e) { return fm->copyItemAtPath(at("file.txt"), at("none/to"), e); }, NSFileNoSuchFileError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NSError error;
        EXPECT_FALSE(c.run(&error));
        EXPECT_EQ(error.domain, NSCocoaErrorDomain);
        EXPECT_EQ(error.code, c.code);
        // The second run repeats the same failure, which works because a failed call leaves
        // nothing behind, not even the target "to".
        EXPECT_FALSE(c.run(nullptr)) << "no crash without an error to fill";
    }
}

TEST_F(NSFileManagerTest, CopyAndMoveNeverReplaceWhatIsThere) {
    writeFile(at("src/a.txt"), "A");
    writeFile(at("src/sub/b.txt"), "B");
    // A link inside the copied tree must arrive as a link and not as a copy of the file it points
    // to.
    ASSERT_EQ(::symlink("a.txt", at("src/link").c_str()), 0);
    writeFile(at("taken.txt"), "keep");

    ASSERT_TRUE(fm->copyItemAtPath(at("src"), at("copy")));
    EXPECT_EQ(readFile(at("copy/sub/b.txt")), "B");
    EXPECT_EQ(fm->attributesOfItemAtPath(at("copy/link"))[NSFileType].stringValue(), NSFileTypeSymbolicLink);
    EXPECT_EQ(readFile(at("src/a.txt")), "A");

    NSError error;
    // The target's content is checked after each refusal, because an error code alone would not
    // show that the file had been overwritten first.
    EXPECT_FALSE(fm->copyItemAtPath(at("src/a.txt"), at("taken.txt"), &error));
    EXPECT_EQ(error.code, NSFileWriteFileExistsError);
    EXPECT_EQ(readFile(at("taken.txt")), "keep");

    error = {};
    EXPECT_FALSE(fm->moveItemAtPath(at("src/a.txt"), at("taken.txt"), &error));
    EXPECT_EQ(error.code, NSFileWriteFileExistsError);
    EXPECT_EQ(readFile(at("taken.txt")), "keep");
    // A refused move must leave the source where it was.
    EXPECT_TRUE(fm->fileExistsAtPath(at("src/a.txt")));

    error = {};
    // Such a copy would keep finding its own output, so it has to be refused before anything is
    // created; the check on "inner" below tests just that.
    EXPECT_FALSE(fm->copyItemAtPath(at("src"), at("src/sub/inner"), &error)) << "a folder into itself";
    EXPECT_EQ(error.code, NSFileWriteUnknownError);
    EXPECT_FALSE(fm->fileExistsAtPath(at("src/sub/inner")));
    EXPECT_FALSE(fm->moveItemAtPath(at("src"), at("src/sub/inner")));

    // Also shows that the refused calls before it left the source whole.
    ASSERT_TRUE(fm->moveItemAtPath(at("src"), at("moved")));
    EXPECT_FALSE(fm->fileExistsAtPath(at("src")));
    EXPECT_EQ(readFile(at("moved/sub/b.txt")), "B");
}

TEST_F(NSFileManagerTest, ListsNamesAndSubpaths) {
    writeFile(at("root/20251229/1.bmp"), "1");
    writeFile(at("root/20251229/2.bmp"), "2");
    writeFile(at("root/.hidden"), "h");
    writeFile(at("root/top.mp4"), "t");
    ASSERT_TRUE(fm->createDirectoryAtPath(at("root/empty"), false));

    // Names only, one level deep, with hidden entries included but not "." and "..". The subpaths
    // below go through the whole tree and are relative to the folder asked about.
    EXPECT_EQ(sorted(fm->contentsOfDirectoryAtPath(at("root"))),
              (std::vector<std::string>{".hidden", "20251229", "empty", "top.mp4"}));
    EXPECT_EQ(sorted(fm->subpathsOfDirectoryAtPath(at("root"))),
              (std::vector<std::string>{".hidden", "20251229", "20251229/1.bmp", "20251229/2.bmp", "empty", "top.mp4"}));
    // A trailing slash on the root must not get into the relative paths.
    EXPECT_EQ(sorted(fm->subpathsOfDirectoryAtPath(at("root/"))), sorted(fm->subpathsAtPath(at("root"))));

    auto walk = fm->enumeratorAtPath(at("root"));
    ASSERT_TRUE(walk);
    std::vector<std::string> seen;
    // The walk marks its end with an empty string, which no real entry can be.
    for (auto path = walk->nextObject(); !path.empty(); path = walk->nextObject()) {
        seen.push_back(path);
        if (path == "20251229") {
            EXPECT_EQ(walk->level(), 1u);
            EXPECT_EQ(walk->fileAttributes()[NSFileType].stringValue(), NSFileTypeDirectory);
            // Applies to the folder just returned, so it is called before the next step. The two
            // .bmp files are then missing from `seen`, while the folder itself is there.
            walk->skipDescendants();
        }
    }
    EXPECT_EQ(sorted(seen), (std::vector<std::string>{".hidden", "20251229", "empty", "top.mp4"}));
    EXPECT_TRUE(walk->nextObject().empty()) << "stays at the end";

    EXPECT_EQ(fm->enumeratorAtPath(at("nothing")), nullptr);
    // A file gives a walk with no entries, whereas a missing path gives no walk at all.
    auto ofFile = fm->enumeratorAtPath(at("root/top.mp4"));
    ASSERT_TRUE(ofFile);
    EXPECT_TRUE(ofFile->allObjects().empty());
}

TEST_F(NSFileManagerTest, AnswersAccessQuestions) {
    writeFile(at("f.txt"), "x");
    EXPECT_TRUE(fm->isReadableFileAtPath(at("f.txt")));
    EXPECT_TRUE(fm->isWritableFileAtPath(at("f.txt")));
    EXPECT_TRUE(fm->isDeletableFileAtPath(at("f.txt")));
    EXPECT_FALSE(fm->isExecutableFileAtPath(at("f.txt")));
    // Goes through the four questions by member pointer: a missing file answers no to each.
    for (auto ask : {&NSFileManager::isReadableFileAtPath, &NSFileManager::isWritableFileAtPath,
                     &NSFileManager::isDeletableFileAtPath, &NSFileManager::isExecutableFileAtPath})
        EXPECT_FALSE(((*fm).*ask)(at("missing")));
    if (::geteuid() != 0) {  // the superuser may write anything
        // Read-only for everyone, so the owner's own write permission is gone too.
        ASSERT_EQ(::chmod(at("f.txt").c_str(), 0444), 0);
        EXPECT_FALSE(fm->isWritableFileAtPath(at("f.txt")));
        // Deleting a file needs write permission on its folder, not on the file, so the folder is
        // locked here. It is opened again afterwards so that the temporary home can be cleared.
        ASSERT_EQ(::chmod(home.path().c_str(), 0555), 0);
        EXPECT_FALSE(fm->isDeletableFileAtPath(at("f.txt")));
        ::chmod(home.path().c_str(), 0755);
    }
}

TEST_F(NSFileManagerTest, FileSystemAttributesGiveSizeAndFreeSpace) {
    NSError error;
    // With no hook set these are the figures of the real disk, so only their relations can be
    // checked.
    auto real = fm->attributesOfFileSystemForPath(home.path(), &error);
    ASSERT_FALSE(real.empty()) << error.description();
    EXPECT_GT(real[NSFileSystemSize].longLongValue(), 0);
    EXPECT_GE(real[NSFileSystemFreeSize].longLongValue(), 0);
    EXPECT_LE(real[NSFileSystemFreeSize].longLongValue(), real[NSFileSystemSize].longLongValue());

    const long long gib = 1024LL * 1024 * 1024;
    // The hook stands in for the real disk: 64 GiB in total and 1.5 GiB free, the latter as `gib *
    // 3 / 2` to stay in whole numbers.
    NSFileManager::setFileSystemAttributesHook([&](const std::string&) -> std::optional<NSDictionary> {
        return NSDictionary{{NSFileSystemSize, 64 * gib}, {NSFileSystemFreeSize, gib * 3 / 2}};
    });
    EXPECT_EQ(fm->attributesOfFileSystemForPath(home.path())[NSFileSystemFreeSize].longLongValue(), gib * 3 / 2);

    // An empty optional from the hook means that the query failed; the caller gets an empty
    // dictionary and an error.
    NSFileManager::setFileSystemAttributesHook([](const std::string&) { return std::optional<NSDictionary>(); });
    error = {};
    EXPECT_TRUE(fm->attributesOfFileSystemForPath(home.path(), &error).empty());
    EXPECT_EQ(error.domain, NSCocoaErrorDomain);

    // The hook is static and would outlast this test, so it is taken out, and the real figures
    // come back.
    NSFileManager::setFileSystemAttributesHook(nullptr);
    EXPECT_FALSE(fm->attributesOfFileSystemForPath(home.path()).empty());
}

TEST(NSSearchPath, UserFoldersLieBelowTheHomeAndExist) {
    ScopedTemporaryHome home;
    struct Case {
        NSSearchPathDirectory directory;
        const char* folder;
    };
    const Case cases[] = {
        {NSDocumentDirectory, "Documents"},
        {NSLibraryDirectory, "Library"},
        {NSCachesDirectory, "Library/Caches"},
        {NSApplicationSupportDirectory, "Library/Application Support"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // Expanded, the path is absolute below the temporary home, and the folder must exist once
        // the call has returned. Unexpanded, the same folder is written with "~/" in front.
        auto paths = NSSearchPathForDirectoriesInDomains(c.directory, NSUserDomainMask, true);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(paths[0], home.path() + "/" + c.folder);
        bool isDirectory = false;
        EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(paths[0], &isDirectory));
        EXPECT_TRUE(isDirectory);
        EXPECT_EQ(NSSearchPathForDirectoriesInDomains(c.directory, NSUserDomainMask, false),
                  (std::vector<std::string>{std::string("~/") + c.folder}));
    }
    // Only the user domain has folders here: the system domain gives none, and asking for all
    // domains still gives just one path.
    EXPECT_TRUE(NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSSystemDomainMask, true).empty());
    EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSAllDomainsMask, true).size(), 1u);
}

TEST(NSSearchPath, URLsForDirectoryAreFolderURLsOfTheSamePaths) {
    ScopedTemporaryHome home;
    auto urls = NSFileManager::defaultManager()->URLsForDirectory(NSCachesDirectory, NSUserDomainMask);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_TRUE(urls[0]->isFileURL());
    // The URL is marked as a folder, yet `path()` comes without a trailing slash and so equals the
    // plain search path.
    EXPECT_TRUE(urls[0]->hasDirectoryPath());
    EXPECT_EQ(urls[0]->path(), home.path() + "/Library/Caches");
    EXPECT_TRUE(NSFileManager::defaultManager()->URLsForDirectory(NSDocumentDirectory, NSSystemDomainMask).empty());
}

}  // namespace
