#include <gtest/gtest.h>

#include "Foundation/NSString.h"
#include "Foundation/NSURLComponents.h"

namespace {

using Items = std::vector<NSURLQueryItem>;

TEST(NSURLComponents, ReadsThePartsOfAText) {
    auto components = NSURLComponents::componentsWithString("https://u%40x:pw@h.example.com:8443/a%20b/c?k=%E4%BD%A0&flag#frag%20x");
    ASSERT_TRUE(components);
    EXPECT_EQ(components->scheme(), "https");
    EXPECT_EQ(components->user(), "u@x");
    EXPECT_EQ(components->percentEncodedUser(), "u%40x");
    EXPECT_EQ(components->password(), "pw");
    EXPECT_EQ(components->host(), "h.example.com");
    EXPECT_EQ(components->port(), 8443);
    EXPECT_EQ(components->path(), "/a b/c");
    EXPECT_EQ(components->percentEncodedPath(), "/a%20b/c");
    EXPECT_EQ(components->query(), "k=你&flag");
    EXPECT_EQ(components->percentEncodedQuery(), "k=%E4%BD%A0&flag");
    EXPECT_EQ(components->fragment(), "frag x");
    EXPECT_EQ(components->queryItems(), (Items{{"k", "你"}, {"flag", std::nullopt}}));
    EXPECT_EQ(components->string(), "https://u%40x:pw@h.example.com:8443/a%20b/c?k=%E4%BD%A0&flag#frag%20x");

    auto bare = NSURLComponents::componentsWithString("http://a");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->query());
    EXPECT_FALSE(bare->queryItems());
    EXPECT_FALSE(bare->port());
    EXPECT_EQ(NSURLComponents::componentsWithString("http://a?")->queryItems(), Items{});
    EXPECT_EQ(NSURLComponents::componentsWithString("?a=1&a=2&=x&b=")->queryItems(),
              (Items{{"a", "1"}, {"a", "2"}, {"", "x"}, {"b", ""}}));
    EXPECT_FALSE(NSURLComponents::componentsWithString("http://a/b c"));
    EXPECT_TRUE(NSURLComponents::componentsWithString(""));
}

// Names and values with blanks, CJK, "&", "=" and "+" come back as they were set.
TEST(NSURLComponents, QueryItemsRoundTrip) {
    auto components = NSURLComponents::componentsWithString("https://api.example.com/search");
    ASSERT_TRUE(components);
    Items items = {{"name", "客厅 摄像机"}, {"q", "a&b=c"}, {"k=1", "v"}, {"plus", "1+1"}, {"empty", ""},
                   {"flag", std::nullopt}, {"hash", "#1?/"}};
    components->setQueryItems(items);
    EXPECT_EQ(components->percentEncodedQuery(),
              "name=%E5%AE%A2%E5%8E%85%20%E6%91%84%E5%83%8F%E6%9C%BA&q=a%26b=c&k%3D1=v&plus=1+1&empty=&flag&hash=%231?/");
    EXPECT_EQ(components->queryItems(), items);
    auto url = components->URL();
    ASSERT_TRUE(url);
    auto again = NSURLComponents::componentsWithURL(url, true);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->queryItems(), items);

    components->setQueryItems(Items{});
    EXPECT_EQ(components->string(), "https://api.example.com/search?");
    components->setQueryItems(std::nullopt);
    EXPECT_EQ(components->string(), "https://api.example.com/search");

    components->setPercentEncodedQueryItems(Items{{"a", "%20"}, {"b", std::nullopt}});
    EXPECT_EQ(components->percentEncodedQuery(), "a=%20&b");
    components->setPercentEncodedQueryItems(Items{{"a", "x y"}});  // not encoded: ignored
    EXPECT_EQ(components->percentEncodedQuery(), "a=%20&b");
    components->setPercentEncodedQueryItems(Items{{"a&b", "1"}});
    EXPECT_EQ(components->percentEncodedQuery(), "a=%20&b");
}

TEST(NSURLComponents, BuildsAURLPieceByPiece) {
    auto components = NSURLComponents::components();
    EXPECT_FALSE(components->URL());  // nothing yet
    components->setScheme("https");
    components->setHost("device.example.com");
    components->setPort(8080);
    components->setPath("/录像/a b;1.mp4");
    components->setQuery("t=1 2&x=+");
    components->setFragment("第1段");
    EXPECT_EQ(components->string(),
              "https://device.example.com:8080/%E5%BD%95%E5%83%8F/a%20b;1.mp4?t=1%202&x=+#%E7%AC%AC1%E6%AE%B5");
    auto url = components->URL();
    ASSERT_TRUE(url);
    EXPECT_EQ(url->host(), "device.example.com");
    EXPECT_EQ(url->port(), 8080);
    EXPECT_EQ(url->path(), "/录像/a b;1.mp4");

    components->setUser("admin");
    components->setPassword("p@ss:word");
    EXPECT_EQ(components->percentEncodedPassword(), "p%40ss%3Aword");
    EXPECT_TRUE(NSString::hasPrefix(*components->string(), "https://admin:p%40ss%3Aword@device.example.com:8080/"));

    // Parts that cannot stand together give no URL.
    components->setPath("relative");
    EXPECT_FALSE(components->URL());
    EXPECT_FALSE(components->string());
    components->setHost(std::nullopt);
    components->setUser(std::nullopt);
    components->setPassword(std::nullopt);
    components->setPort(std::nullopt);
    components->setPath("//double");
    EXPECT_FALSE(components->URL());
    components->setPath("/single");
    EXPECT_EQ(components->string(), "https:/single?t=1%202&x=+#%E7%AC%AC1%E6%AE%B5");

    auto relative = NSURLComponents::components();
    relative->setPath("a:b");
    EXPECT_FALSE(relative->URL());  // would read as a scheme
    relative->setPath("img/a.png");
    auto resolved = relative->URLRelativeToURL(NSURL::URLWithString("https://cdn.example.com/app/"));
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->absoluteString(), "https://cdn.example.com/app/img/a.png");
}

TEST(NSURLComponents, IgnoresInvalidPercentEncodedParts) {
    auto components = NSURLComponents::componentsWithString("http://h/p?q#f");
    ASSERT_TRUE(components);
    components->setPercentEncodedHost("bad host");
    components->setPercentEncodedPath("/a b");
    components->setPercentEncodedQuery("%zz");
    components->setPercentEncodedFragment("a#b");
    components->setPercentEncodedUser("a:b");
    components->setScheme("1http");
    components->setPort(70000);
    EXPECT_EQ(components->string(), "http://h/p?q#f");
    components->setPercentEncodedHost("[fe80::1]");
    components->setPercentEncodedPath("/%E4%BD%A0");
    EXPECT_EQ(components->string(), "http://[fe80::1]/%E4%BD%A0?q#f");
    EXPECT_EQ(components->path(), "/你");
    components->setPercentEncodedPath("/%FF");
    EXPECT_EQ(components->path(), "");  // does not decode to UTF-8

    auto base = NSURL::URLWithString("http://a/b/");
    auto url = NSURL::URLWithString("c?d=1", base);
    EXPECT_EQ(NSURLComponents::componentsWithURL(url, false)->string(), "c?d=1");
    EXPECT_EQ(NSURLComponents::componentsWithURL(url, true)->string(), "http://a/b/c?d=1");
    EXPECT_FALSE(NSURLComponents::componentsWithURL(nullptr, true));
}

}  // namespace
