// The zip archive class over minizip: a folder's files and empty folders under the folder's name (or at the
// top), read back with minizip's unzip and their bytes checked, links left out, an older archive replaced, and
// the failures (no folder, no place to write) with no partial file left behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/zip/SAZipArchive.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a temporary home of its own, and the folders and archives all lie below root, so
// no test meets the files of another.
class ZipArchive : public testing::Test {
protected:
    void SetUp() override { root = home.path() + "/zip"; fs::create_directories(root); }
    void write(const std::string& relative, const std::string& text) { NimbravaTest::writeFile(root + "/" + relative, text); }
    NimbravaTest::ScopedTemporaryHome home;
    std::string root;
};

TEST_F(ZipArchive, EntriesWithOrWithoutTheParentFolder) {
    write("Logs/a.log", "alpha");
    // One repeated letter shrinks to very little. Stored without compression, this file alone
    // would be far above the 10000 bytes allowed below.
    write("Logs/sub/b.log", std::string(300000, 'b'));
    fs::create_directories(root + "/Logs/none");
    struct Case {
        bool keepParent;
        std::vector<std::string> names;
    };
    // Both cases write to the same out.zip, so the second also shows that no name with the parent
    // folder is left over from the first.
    for (const Case& c : {Case{true, {"Logs/a.log", "Logs/none/", "Logs/sub/b.log"}},
                          Case{false, {"a.log", "none/", "sub/b.log"}}}) {
        SCOPED_TRACE(c.keepParent);
        const std::string archive = root + "/out.zip";
        const auto result = SAZipArchive::createZipFileAtPath(archive, root + "/Logs", c.keepParent);
        ASSERT_TRUE(result.ok) << result.error;
        // Two files and the empty folder make three. The folder sub gets no entry of its own,
        // since the name of its file already holds it.
        EXPECT_EQ(result.entries, 3u);
        EXPECT_EQ(SAZipArchive::entryNamesOfArchive(archive), c.names);
        std::string bytes;
        // Index 2 is the large file in both cases, with or without the parent folder in its name.
        ASSERT_TRUE(SAZipArchive::readEntry(archive, c.names[2], bytes));
        EXPECT_EQ(bytes, std::string(300000, 'b'));
        EXPECT_LT(fs::file_size(archive), 10000u) << "deflated";
        EXPECT_FALSE(SAZipArchive::readEntry(archive, "missing.log", bytes));
    }
}

TEST_F(ZipArchive, AnEmptyFolderGivesItsOwnEntry) {
    fs::create_directories(root + "/Empty");
    const auto result = SAZipArchive::createZipFileAtPath(root + "/e.zip", root + "/Empty", true);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(SAZipArchive::entryNamesOfArchive(root + "/e.zip"), std::vector<std::string>{"Empty/"});
}

TEST_F(ZipArchive, LinksAreLeftOut) {
    write("outside/secret.txt", "not for the archive");
    write("Logs/a.log", "alpha");
    // Both links lead to a real file outside Logs. If they were followed, link.txt and
    // linkdir/secret.txt would appear in the list. The links are skipped, and the export still
    // succeeds.
    fs::create_symlink(root + "/outside/secret.txt", root + "/Logs/link.txt");
    fs::create_directory_symlink(root + "/outside", root + "/Logs/linkdir");
    const auto result = SAZipArchive::createZipFileAtPath(root + "/l.zip", root + "/Logs", true);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(SAZipArchive::entryNamesOfArchive(root + "/l.zip"), std::vector<std::string>{"Logs/a.log"});
}

TEST_F(ZipArchive, AnOlderArchiveIsReplaced) {
    write("Logs/a.log", "alpha");
    // The older file is not a zip, so opening it to add entries could not work; it has to be
    // replaced as a whole.
    write("r.zip", "not a zip at all");
    ASSERT_TRUE(SAZipArchive::createZipFileAtPath(root + "/r.zip", root + "/Logs", true).ok);
    EXPECT_EQ(SAZipArchive::entryNamesOfArchive(root + "/r.zip"), std::vector<std::string>{"Logs/a.log"});
}

TEST_F(ZipArchive, FailuresLeaveNoFile) {
    write("Logs/a.log", "alpha");
    // Creates a folder called occupied.zip, so the archive of the last case finds its name taken.
    write("occupied.zip/inside", "x");
    struct Case {
        const char* what;
        std::string archive, folder;
    };
    for (const Case& c : {Case{"no folder", root + "/a.zip", root + "/Missing"},
                          Case{"a file, not a folder", root + "/b.zip", root + "/Logs/a.log"},
                          Case{"no place to write", root + "/no/such/dir/c.zip", root + "/Logs"},
                          Case{"a folder at the archive's name", root + "/occupied.zip", root + "/Logs"}}) {
        SCOPED_TRACE(c.what);
        const auto result = SAZipArchive::createZipFileAtPath(c.archive, c.folder, true);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.empty());
        EXPECT_FALSE(fs::exists(c.archive + ".partial"));
        // Asks for a regular file instead of mere existence, because in the last case the path
        // does exist, as a folder.
        EXPECT_FALSE(fs::is_regular_file(c.archive));
    }
    // Reading a plain text file gives an empty list, the same answer as for an archive without
    // entries.
    EXPECT_TRUE(SAZipArchive::entryNamesOfArchive(root + "/Logs/a.log").empty()) << "not an archive";
}

}  // namespace
