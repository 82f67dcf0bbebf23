#pragma once
// What the web view shows of a page: its title and its visible text, read from the HTML without a layout
// engine. Tags go, scripts, styles and comments go with their contents, block elements and <br> break
// lines, character references are decoded, white space collapses as a browser collapses it. Any input is
// read (unclosed tags and references, bad UTF-8, which becomes U+FFFD), and the text is cut at
// maximumTextBytes, so a huge page costs no more to draw than a long one.

#include <cstddef>
#include <string>
#include <string_view>

namespace WKPageText {

inline constexpr size_t maximumTextBytes = 64 * 1024;

struct Page {
    std::string title;
    std::string text;  // lines separated by "\n", none empty
};

Page read(std::string_view html);

}  // namespace WKPageText
