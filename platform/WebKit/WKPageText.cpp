/*
 * Turns HTML into a title and plain text in one forward scan, without building a tree. Runs
 * between tags have their references decoded and go to a TextBuilder, which collapses white space;
 * block tags end its line, other tags leave no trace, and the contents of scripts, styles and the
 * like are jumped over. The title is collected apart from the text. Bytes pass through unchecked
 * during the scan, so the limits and the UTF-8 repair are applied at the end, in that order.
 */
#include "WebKit/WKPageText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <unordered_set>

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Zero, surrogates and values above 0x10FFFF become U+FFFD. As an example of the split, 0xE9 gives
// 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
void appendUTF8(std::string& out, uint32_t code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Well-formed UTF-8 kept, every bad byte replaced, so Pango is only ever handed valid text.
std::string validUTF8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        auto c = static_cast<unsigned char>(in[i]);
        // The lead byte tells the length; 0 marks a byte that cannot start a character, such as a
        // stray continuation byte.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool good = length > 0 && i + length <= in.size();
        uint32_t code = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; good && k < length; ++k) {
            auto next = static_cast<unsigned char>(in[i + k]);
            good = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        // The least code each length may carry, which rejects overlong forms: C0 AF decodes to
        // 0x2F, below the 0x80 needed for two bytes.
        static constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (good && (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) good = false;
        if (good) {
            out.append(in.substr(i, length));
            i += length;
        } else {
            appendUTF8(out, 0xFFFD);
            // Moves on by one byte only, so a good character right after a broken lead byte is
            // kept.
            ++i;
        }
    }
    return out;
}

// A reference after '&' at text[i]; advances i past it. Unknown or unclosed ones stay as written.
void appendReference(std::string& out, std::string_view text, size_t& i) {
    static const std::pair<const char*, uint32_t> named[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}, {"copy", 0xA9},
    };
    size_t end = text.find(';', i + 1);
    // At most nine characters may stand between '&' and ';', so a plain ampersand does not pair
    // with a distant semicolon.
    if (end == std::string_view::npos || end - i > 10) {
        out += '&';
        ++i;
        return;
    }
    std::string_view name = text.substr(i + 1, end - i - 1);
    if (!name.empty() && name[0] == '#') {
        bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        std::string_view digits = name.substr(hex ? 2 : 1);
        uint32_t code = 0;
        bool ok = !digits.empty();
        for (char d : digits) {
            int value = std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                        : hex && std::isxdigit(static_cast<unsigned char>(d)) ? std::tolower(d) - 'a' + 10
                                                                              : -1;
            if (value < 0) ok = false;
            // Stops growing once past the last code point, so long digit runs cannot overflow;
            // appendUTF8 then writes U+FFFD. "&#x41;" runs 4, then 4 * 16 + 1 = 65, an 'A'.
            if (ok && code <= 0x10FFFF) code = code * (hex ? 16 : 10) + value;
        }
        if (ok) {
            appendUTF8(out, code);
            i = end + 1;
            return;
        }
    } else {
        for (auto& [entity, code] : named)
            if (name == entity) {
                appendUTF8(out, code);
                i = end + 1;
                return;
            }
    }
    out += '&';
    ++i;
}

// Text as a browser lays it out: runs of white space are one space, breaks are kept, lines trimmed.
class TextBuilder {
public:
    void text(std::string_view piece) {
        for (char c : piece) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                // A space is only noted here and written before the next visible character, which
                // drops it at either end of a line. The note outlasts the call, so "a " followed
                // by " b" gives "a b".
                _pendingSpace = !_line.empty();
            } else {
                if (_pendingSpace) _line += ' ';
                _pendingSpace = false;
                _line += c;
            }
        }
    }
    // An empty line adds nothing, so nested or repeated block tags yield a single newline.
    void lineBreak() {
        if (!_line.empty()) {
            if (!_out.empty()) _out += '\n';
            _out += _line;
        }
        _line.clear();
        _pendingSpace = false;
    }
    size_t size() const { return _out.size() + _line.size(); }
    // Flushes the open line and moves the text out, so it is the builder's last call.
    std::string finish() {
        lineBreak();
        return std::move(_out);
    }

private:
    std::string _out, _line;
    bool _pendingSpace = false;
};

std::string decoded(std::string_view raw) {
    std::string out;
    for (size_t i = 0; i < raw.size();) {
        if (raw[i] == '&')
            appendReference(out, raw, i);
        else
            out += raw[i++];
    }
    return out;
}

std::string collapsed(std::string_view text) {
    TextBuilder builder;
    builder.text(text);
    return builder.finish();
}

// Cut at a character boundary.
std::string cut(std::string text, size_t bytes) {
    // If the first byte dropped is a continuation byte, the cut backs up to its lead byte: two "é"
    // (four bytes) cut at 3 leave one, two bytes long.
    if (text.size() <= bytes) return text;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

}  // namespace

WKPageText::Page WKPageText::read(std::string_view html) {
    static const std::unordered_set<std::string> skipped = {"script", "style", "noscript", "template"};
    static const std::unordered_set<std::string> blocks = {
        "p",  "div", "br", "li", "ul", "ol", "tr",      "table",  "h1",     "h2",   "h3",     "h4",  "h5",
        "h6", "hr",  "pre", "section", "article", "header", "footer", "nav", "blockquote", "body", "form", "dd", "dt"};
    Page page;
    TextBuilder text;
    size_t i = 0;
    // Returns where the end tag begins, not past it, so the main loop reads that tag itself. With
    // no end tag the rest of the input is skipped.
    auto closingAt = [&](const std::string& name, size_t from) {
        // The end tag of an element whose contents are skipped: "</name", any case.
        for (size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2))
            if (lower(html.substr(at + 2, name.size())) == name) return at;
        return html.size();
    };
    // The size is checked between pieces, so one long run can overshoot; the cut at the end trims
    // it.
    while (i < html.size() && text.size() < maximumTextBytes) {
        if (html[i] != '<') {
            size_t next = std::min(html.find('<', i), html.size());
            // Decoding after the split at '<' keeps "&lt;b&gt;" as the visible text "<b>" instead
            // of a tag.
            text.text(decoded(html.substr(i, next - i)));
            i = next;
            continue;
        }
        // Tested before ordinary tags, because a '>' inside a comment would otherwise end it
        // early.
        if (html.substr(i, 4) == "<!--") {
            size_t end = html.find("-->", i + 4);
            i = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        size_t close = html.find('>', i);
        if (close == std::string_view::npos) break;
        std::string_view tag = html.substr(i + 1, close - i - 1);
        bool ending = !tag.empty() && tag[0] == '/';
        if (ending) tag.remove_prefix(1);
        size_t nameEnd = 0;
        while (nameEnd < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[nameEnd])))) ++nameEnd;
        std::string name = lower(tag.substr(0, nameEnd));
        i = close + 1;
        if (ending) {
            if (blocks.count(name)) text.lineBreak();
            continue;
        }
        if (name == "title") {
            size_t end = closingAt("title", i);
            // The first title with visible text wins; later ones are skipped and stay out of the
            // page text.
            if (page.title.empty()) page.title = collapsed(decoded(html.substr(i, end - i)));
            i = end;
        } else if (skipped.count(name)) {
            i = closingAt(name, i);
        } else if (blocks.count(name)) {
            text.lineBreak();
        }
    }
    page.title = validUTF8(cut(page.title, 1024));
    page.text = validUTF8(cut(text.finish(), maximumTextBytes));
    return page;
}
