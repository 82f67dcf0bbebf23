/*
 * Feeds WKPageText::read small pages and one long one, and compares the title and the visible text
 * it returns. Malformed input, such as unclosed tags, stray bytes and references to no character,
 * still has to give a defined result.
 */
#include <gtest/gtest.h>

#include "WebKit/WKPageText.h"

namespace {

TEST(WKPageText, ReadsTheTitleAndTheVisibleTextAsABrowserShowsIt) {
    struct Case {
        const char* name;
        const char* html;
        const char* title;
        const char* text;
    };
    // 1114112 is 0x110000, one past the last Unicode code point, and D800 is half of a surrogate
    // pair; both become U+FFFD.
    const Case cases[] = {
        {"page", "<html><head><TITLE> Service  agreement </TITLE><style>p{color:red}</style></head>"
                 "<body><h1>Terms</h1><p>First   line\n continues</p><p>Second<br>third</p></body></html>",
         "Service agreement", "Terms\nFirst line continues\nSecond\nthird"},
        {"scripts and comments", "<p>a<script>var x = '<p>no</p>';</script>b<!-- c --></p><noscript>d</noscript>",
         "", "ab"},
        {"references", "<title>Q&amp;A</title>1 &lt; 2 &#x4E2D;&#25991; &nbsp;&bogus; & done", "Q&A",
         "1 < 2 中文 \xC2\xA0&bogus; & done"},
        {"inline tags join words", "<span>ex</span><b>ample</b> <a href='x'>link</a>", "", "example link"},
        {"unclosed tag", "<p>kept</p><div class=\"never closed", "", "kept"},
        {"unclosed script", "<p>before</p><script>while(1){}", "", "before"},
        {"bad utf-8", "<p>a\xFF\xC3(b</p>", "", "a\xEF\xBF\xBD\xEF\xBF\xBD(b"},
        {"out-of-range reference", "&#1114112;&#xD800;", "", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"empty", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = WKPageText::read(c.html);
        EXPECT_EQ(page.title, c.title);
        EXPECT_EQ(page.text, c.text);
    }
}

TEST(WKPageText, AHugePageIsCutAtACharacterBoundary) {
    std::string html = "<p>";
    // 80,000 characters of three bytes make 240,000 bytes, more than the limit lets through.
    for (int i = 0; i < 40000; ++i) html += "中文";
    auto page = WKPageText::read(html);
    EXPECT_LE(page.text.size(), WKPageText::maximumTextBytes);
    EXPECT_GT(page.text.size(), WKPageText::maximumTextBytes - 8);
    // With three bytes to a character, a remainder would mean a split one.
    EXPECT_EQ(page.text.size() % 3, 0u) << "no character is cut in half";
}

}  // namespace
