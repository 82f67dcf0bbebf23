#include <gtest/gtest.h>

#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "support/TestSupport.h"

namespace {

struct ParseCase {
    std::string text;
    std::string scheme, host;
    std::optional<int> port;
    std::string user, password, path, query, fragment;
};

TEST(NSURL, SplitsValidURLsIntoParts) {
    const ParseCase cases[] = {
        {"https://api.example.com/v1/devices?page=1&size=20#top", "https", "api.example.com", {}, "", "", "/v1/devices",
         "page=1&size=20", "top"},
        {"http://user:p%40ss@10.0.0.2:8080/a/b/", "http", "10.0.0.2", 8080, "user", "p@ss", "/a/b", "", ""},
        {"http://[::1]:554/live", "http", "::1", 554, "", "", "/live", "", ""},
        {"http://example.com", "http", "example.com", {}, "", "", "", "", ""},
        {"http://example.com/", "http", "example.com", {}, "", "", "/", "", ""},
        {"http://h/%E5%BD%95%E5%83%8F/a%20b.mp4", "http", "h", {}, "", "", "/录像/a b.mp4", "", ""},
        {"file:///var/mobile/x.jpg", "file", "", {}, "", "", "/var/mobile/x.jpg", "", ""},
        {"mailto:someone@example.com", "mailto", "", {}, "", "", "someone@example.com", "", ""},
        {"TEEL15442413://safepay/?result=9000", "TEEL15442413", "safepay", {}, "", "", "/", "result=9000", ""},
        {"weixin://oauth?code=abc", "weixin", "oauth", {}, "", "", "", "code=abc", ""},
        {"firstPerson0://%E5%8D%8F%E8%AE%AE", "firstPerson0", "协议", {}, "", "", "", "", ""},
        {"https://s3.example.com/p.jpg?AWSAccessKeyId=K&Signature=a%2Bb", "https", "s3.example.com", {}, "", "", "/p.jpg",
         "AWSAccessKeyId=K&Signature=a%2Bb", ""},
        {"http://a/b?x=1?y=/z", "http", "a", {}, "", "", "/b", "x=1?y=/z", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = NSURL::URLWithString(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->port(), c.port);
        EXPECT_EQ(url->user(), c.user);
        EXPECT_EQ(url->password(), c.password);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->query(), c.query);
        EXPECT_EQ(url->fragment(), c.fragment);
    }
}

// The platform of this age refused texts that are not valid URI references.
TEST(NSURL, RefusesTextsThatAreNotURLs) {
    const char* invalid[] = {
        "",
        "http://example.com/a b.png",
        "http://example.com/设备",
        "http://例子.com/",
        "http://a/b#c#d",
        "http://a/%zz",
        "http://a/100%",
        "http://a/<b>",
        "http://a/{x}",
        "http://a/x|y",
        "http://a/\"q\"",
        "http://a/back\\slash",
        "http://a:99999/",
        "http://a:80x/",
        "http://[::1/",
        "http://a b/",
        "1http://a",
        ":nothing",
        " http://a",
        "http://a/\n",
    };
    for (const char* text : invalid) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(NSURL::URLWithString(text));
    }
    for (const char* text : {"relative/path", "/absolute", "?q=1", "#frag", "//host/p", "a:b", "http://a:/", "http:"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(NSURL::URLWithString(text));
    }
}

struct ResolveCase {
    std::string reference, expected;
};

TEST(NSURL, ResolvesAgainstABase) {
    auto base = NSURL::URLWithString("http://a/b/c/d;p?q");
    ASSERT_TRUE(base);
    // RFC 3986 section 5.4.
    const ResolveCase cases[] = {
        {"g", "http://a/b/c/g"},        {"./g", "http://a/b/c/g"},     {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},           {"//g", "http://g"},           {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},    {"#s", "http://a/b/c/d;p?q#s"}, {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},         {"..", "http://a/b/"},         {"../g", "http://a/b/g"},
        {"../../g", "http://a/g"},      {"../../../g", "http://a/g"},  {"/./g", "http://a/g"},
        {"g;x=1/../y", "http://a/b/c/y"}, {"https://other/x", "https://other/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        auto url = NSURL::URLWithString(c.reference, base);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->absoluteString(), c.expected);
        EXPECT_EQ(url->relativeString(), c.reference);
        // The absolute URL stands alone and reads as its text read afresh.
        auto absolute = url->absoluteURL();
        auto reread = NSURL::URLWithString(c.expected);
        ASSERT_TRUE(absolute && reread);
        EXPECT_FALSE(absolute->baseURL());
        EXPECT_TRUE(absolute->isEqualToURL(*reread));
        EXPECT_EQ(absolute->path(), reread->path());
        EXPECT_EQ(absolute->query(), reread->query());
        EXPECT_EQ(absolute->fragment(), reread->fragment());
        EXPECT_EQ(absolute->host(), reread->host());
    }
    auto relative = NSURL::URLWithString("img/a%20b.png", NSURL::URLWithString("https://cdn.example.com/app/"));
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->host(), "cdn.example.com");
    EXPECT_EQ(relative->path(), "/app/img/a b.png");
    EXPECT_EQ(relative->relativePath(), "img/a b.png");
    EXPECT_EQ(relative->description(), "img/a%20b.png -- https://cdn.example.com/app/");
    EXPECT_EQ(relative->absoluteURL()->absoluteString(), "https://cdn.example.com/app/img/a%20b.png");
    EXPECT_FALSE(NSURL::URLWithString("a b", base));
}

TEST(NSURL, ReadsAndChangesPaths) {
    auto url = NSURL::URLWithString("https://h/files/%E5%BD%95%E5%83%8F/clip.mp4?t=1#x");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->lastPathComponent(), "clip.mp4");
    EXPECT_EQ(url->pathExtension(), "mp4");
    EXPECT_EQ(url->pathComponents(), (std::vector<std::string>{"/", "files", "录像", "clip.mp4"}));
    EXPECT_FALSE(url->hasDirectoryPath());
    EXPECT_FALSE(url->isFileURL());

    EXPECT_EQ(url->URLByDeletingLastPathComponent()->absoluteString(), "https://h/files/%E5%BD%95%E5%83%8F/?t=1#x");
    EXPECT_EQ(url->URLByDeletingPathExtension()->absoluteString(), "https://h/files/%E5%BD%95%E5%83%8F/clip?t=1#x");
    EXPECT_EQ(url->URLByAppendingPathExtension("tmp")->absoluteString(),
              "https://h/files/%E5%BD%95%E5%83%8F/clip.mp4.tmp?t=1#x");
    auto folder = NSURL::URLWithString("https://h/files/");
    EXPECT_EQ(folder->URLByAppendingPathComponent("新 文件.txt")->absoluteString(),
              "https://h/files/%E6%96%B0%20%E6%96%87%E4%BB%B6.txt");
    EXPECT_EQ(NSURL::URLWithString("https://h")->URLByAppendingPathComponent("a")->absoluteString(), "https://h/a");
    EXPECT_EQ(NSURL::URLWithString("https://h/a?q=1")->URLByAppendingPathComponent("b", true)->absoluteString(),
              "https://h/a/b/?q=1");
    EXPECT_EQ(NSURL::URLWithString("https://h/a/./b/../c")->standardizedURL()->absoluteString(), "https://h/a/c");
    EXPECT_EQ(NSURL::URLWithString("https://h/")->lastPathComponent(), "/");
    EXPECT_EQ(NSURL::URLWithString("https://h")->lastPathComponent(), "");
    EXPECT_FALSE(NSURL::URLWithString("https://h/")->URLByAppendingPathExtension("x"));
}

TEST(NSURL, MakesFileURLs) {
    NimbravaTest::ScopedTemporaryHome home;
    auto file = NSURL::fileURLWithPath("/tmp/录像 1.mp4");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->absoluteString(), "file:///tmp/%E5%BD%95%E5%83%8F%201.mp4");
    EXPECT_TRUE(file->isFileURL());
    EXPECT_EQ(file->path(), "/tmp/录像 1.mp4");
    EXPECT_EQ(file->lastPathComponent(), "录像 1.mp4");

    auto folder = NSURL::fileURLWithPath(home.path());  // exists on disk: a folder URL
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->hasDirectoryPath());
    EXPECT_EQ(folder->path(), home.path());
    EXPECT_EQ(NSURL::fileURLWithPath("/a//b", true)->absoluteString(), "file:///a/b/");
    EXPECT_EQ(NSURL::fileURLWithPath("/a/b/", false)->absoluteString(), "file:///a/b");
    EXPECT_FALSE(NSURL::fileURLWithPath(""));
    auto relative = NSURL::fileURLWithPath("x.txt");
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->lastPathComponent(), "x.txt");
    EXPECT_TRUE(NSString::hasPrefix(relative->path(), "/"));
}

TEST(NSURL, ComparesByText) {
    auto a = NSURL::URLWithString("http://h/x");
    auto b = NSURL::URLWithString("http://h/x");
    auto c = NSURL::URLWithString("http://h/X");
    EXPECT_TRUE(*a == *b);
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_FALSE(a->isEqual(c));
    EXPECT_EQ(a->hash(), b->hash());
    auto base = NSURL::URLWithString("http://h/");
    EXPECT_FALSE(a->isEqual(NSURL::URLWithString("x", base)));  // same place, different texts
    EXPECT_TRUE(NSURL::URLWithString("x", base)->isEqual(NSURL::URLWithString("x", NSURL::URLWithString("http://h/"))));
    EXPECT_EQ(a->description(), "http://h/x");
}

}  // namespace
