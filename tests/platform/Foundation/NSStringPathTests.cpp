/*
 * Checks path handling that works on the text of a path. One table runs the same paths through the
 * four calls that take a path apart, and a second test joins, splits, expands and standardizes.
 * The rules that recur are that repeated slashes collapse, a trailing slash is mostly dropped, and
 * the root stays a slash.
 */
#include <gtest/gtest.h>

#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"

namespace {

// One input path with the results of four calls on it, in the order in which the loop checks them.
struct PathCase {
    const char* path;
    const char* last;
    const char* extension;
    const char* deletingLast;
    const char* deletingExtension;
};

TEST(NSStringPath, FollowsThePlatformsPathRules) {
    // Only the last dot starts an extension, so b.tar.gz yields gz and keeps b.tar. A leading dot,
    // as in .hidden, starts none, and a final dot with nothing after it is not removed. A single
    // relative name has an empty parent.
    const PathCase cases[] = {
        {"/tmp/scratch.tiff", "scratch.tiff", "tiff", "/tmp", "/tmp/scratch"},
        {"/tmp/scratch", "scratch", "", "/tmp", "/tmp/scratch"},
        {"/tmp/", "tmp", "", "/", "/tmp"},
        {"scratch///", "scratch", "", "", "scratch"},
        {"/", "/", "", "/", "/"},
        {"", "", "", "", ""},
        {"/a//b.tar.gz", "b.tar.gz", "gz", "/a", "/a/b.tar"},
        {"/home/.hidden", ".hidden", "", "/home", "/home/.hidden"},
        {"scratch..tiff", "scratch..tiff", "tiff", "", "scratch."},
        {"dir.bundle/", "dir.bundle", "bundle", "", "dir"},
        {"a.", "a.", "", "", "a."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(NSString::lastPathComponent(c.path), c.last);
        EXPECT_EQ(NSString::pathExtension(c.path), c.extension);
        EXPECT_EQ(NSString::stringByDeletingLastPathComponent(c.path), c.deletingLast);
        EXPECT_EQ(NSString::stringByDeletingPathExtension(c.path), c.deletingExtension);
    }
}

TEST(NSStringPath, JoinsAndSplitsPaths) {
    EXPECT_EQ(NSString::stringByAppendingPathComponent("/tmp", "scratch.tiff"), "/tmp/scratch.tiff");
    // Slashes on both sides of the joint still leave just one between the parts.
    EXPECT_EQ(NSString::stringByAppendingPathComponent("/tmp/", "/scratch.tiff"), "/tmp/scratch.tiff");
    EXPECT_EQ(NSString::stringByAppendingPathComponent("/", "a"), "/a");
    EXPECT_EQ(NSString::stringByAppendingPathComponent("", "a/"), "a");
    EXPECT_EQ(NSString::stringByAppendingPathComponent("/tmp", ""), "/tmp");
    EXPECT_EQ(NSString::stringByAppendingPathComponent("Documents", "录像/1.mp4"), "Documents/录像/1.mp4");
    EXPECT_EQ(NSString::stringByAppendingPathExtension("/tmp/scratch.old", "tiff"), "/tmp/scratch.old.tiff");
    // The trailing slash goes first; otherwise the extension would become a component of its own.
    EXPECT_EQ(NSString::stringByAppendingPathExtension("/tmp/", "tiff"), "/tmp.tiff");
    EXPECT_FALSE(NSString::stringByAppendingPathExtension("", "tiff"));
    // A slash inside the extension would add a path level, so the call returns no value.
    EXPECT_FALSE(NSString::stringByAppendingPathExtension("a", "b/c"));

    using Parts = std::vector<std::string>;
    EXPECT_EQ(NSString::pathComponents("tmp/scratch"), (Parts{"tmp", "scratch"}));
    EXPECT_EQ(NSString::pathComponents("/tmp/scratch"), (Parts{"/", "tmp", "scratch"}));
    // A trailing slash is kept as a last component, but pathWithComponents drops it again, so
    // splitting and joining do not restore every path exactly.
    EXPECT_EQ(NSString::pathComponents("/tmp//scratch/"), (Parts{"/", "tmp", "scratch", "/"}));
    EXPECT_EQ(NSString::pathComponents("/"), (Parts{"/"}));
    EXPECT_EQ(NSString::pathComponents(""), Parts{});
    EXPECT_EQ(NSString::pathWithComponents({"/", "tmp", "scratch"}), "/tmp/scratch");
    EXPECT_EQ(NSString::pathWithComponents({"a", "b", "/"}), "a/b");

    EXPECT_TRUE(NSString::isAbsolutePath("/a"));
    // A leading tilde counts as absolute even before it is expanded.
    EXPECT_TRUE(NSString::isAbsolutePath("~/a"));
    EXPECT_FALSE(NSString::isAbsolutePath("a/b"));
    EXPECT_EQ(NSString::stringByExpandingTildeInPath("~/Documents/"), NSHomeDirectory() + "/Documents");
    EXPECT_EQ(NSString::stringByExpandingTildeInPath("~other/x"), "~other/x");
    // The dot is dropped, b and the .. after it cancel out, and the double and trailing slashes
    // vanish.
    EXPECT_EQ(NSString::stringByStandardizingPath("/a/./b/../c//d/"), "/a/c/d");
    // There is nothing above the root, so the .. is simply dropped.
    EXPECT_EQ(NSString::stringByStandardizingPath("/../x"), "/x");
    // In a relative path the .. stays and only the single dot is removed.
    EXPECT_EQ(NSString::stringByStandardizingPath("a/../b/./c"), "a/../b/c");
}

}  // namespace
