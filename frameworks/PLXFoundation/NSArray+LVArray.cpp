/*
 * Loads list resources from the main bundle and gives property-list values the forgiving list
 * access that the header's templates give vectors. The range and index-search functions unwrap the
 * value to its vector and hand over to those templates. Loading goes from resource path to bytes
 * to text, runs a recursive XML reader over the text, and tries JSON when that reader gives up.
 * The reader's methods share one position that moves forward through the text, so each must leave
 * it just past what it consumed.
 */
#include "PLXFoundation/NSArray+LVArray.h"

#include <cctype>
#include <cstdlib>

#include "Foundation/NSBundle.h"
#include "Foundation/NSData.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSString.h"

namespace LVArray {

NSArray lv_initSafeArrayWithObject(const PlistValue& object) {
    if (object.isNull()) return {};
    // An array passed in becomes the single element of the new list; its own elements are not
    // spread out.
    return {object};
}

const PlistValue& lv_safeObjectAtIndex(const PlistValue& array, NSUInteger index) {
    if (!array.isArray()) return PlistValue::null();
    return array[static_cast<size_t>(index)];
}

NSArray lv_safeArrayWithRange(const PlistValue& array, NSRange range) {
    // arrayValue() yields a vector, which selects the header's template and not this function
    // again.
    return lv_safeArrayWithRange(array.arrayValue(), range);
}

NSUInteger lv_safeIndexOfObject(const PlistValue& array, const PlistValue& object) {
    return lv_safeIndexOfObject(array.arrayValue(), object);
}

namespace {

// A small reader of XML property lists: plist, array, dict/key, string, integer, real, true, false,
// date, data. Anything it does not understand makes the whole read fail.
class XMLPropertyListReader {
public:
    explicit XMLPropertyListReader(std::string_view text) : _text(text) {}

    // Accepts a root value inside a plist element or standing bare. Text that does not open with a
    // tag, such as JSON starting with '[', fails here at once, which lets the caller try the other
    // format.
    std::optional<PlistValue> read() {
        skipProlog();
        auto tag = nextTag();
        if (!tag) return std::nullopt;
        if (tag->name == "plist") {
            if (tag->selfClosing) return std::nullopt;
            auto value = readValue(0);
            auto end = nextTag();
            // A plist element without a value fails because readValue meets the closing tag. One
            // with two values fails because the second opening tag stands where the closing one
            // must be.
            if (!value || !end || !end->closing || end->name != "plist") return std::nullopt;
            return value;
        }
        // The opening tag is already consumed, so it is passed along; reading a fresh one would
        // lose the root element.
        return readValue(0, &*tag);
    }

private:
    struct Tag {
        std::string name;
        bool closing = false;
        bool selfClosing = false;
    };

    void skipSpace() {
        while (_pos < _text.size() && std::isspace(static_cast<unsigned char>(_text[_pos]))) ++_pos;
    }

    void skipProlog() {
        for (;;) {
            skipSpace();
            if (_text.compare(_pos, 2, "<?") == 0) {
                skipPast("?>");
            } else if (_text.compare(_pos, 4, "<!--") == 0) {
                // Tested ahead of the plain "<!" case, which would stop at the first '>' inside
                // the comment.
                skipPast("-->");
            } else if (_text.compare(_pos, 2, "<!") == 0) {
                skipPast(">");
            } else {
                return;
            }
        }
    }

    void skipPast(std::string_view end) {
        const size_t found = _text.find(end, _pos);
        // A missing terminator moves to the end of the text, where the next tag read fails. The
        // position must not exceed the size, since string_view::compare throws for a start beyond
        // it.
        _pos = found == std::string_view::npos ? _text.size() : found + end.size();
    }

    // Gives nothing when the next character after spaces and comments is not '<', so stray text
    // between elements fails the read. Attributes are dropped: an opening tag of plist
    // version="1.0" yields the name "plist".
    std::optional<Tag> nextTag() {
        for (;;) {
            skipSpace();
            if (_text.compare(_pos, 4, "<!--") != 0) break;
            skipPast("-->");
        }
        if (_pos >= _text.size() || _text[_pos] != '<') return std::nullopt;
        const size_t close = _text.find('>', _pos);
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view inside = _text.substr(_pos + 1, close - _pos - 1);
        _pos = close + 1;
        Tag tag;
        if (!inside.empty() && inside.front() == '/') {
            tag.closing = true;
            inside.remove_prefix(1);
        }
        // The slash comes off before the name is cut; otherwise a self-closed true would be named
        // "true/" and match nothing.
        if (!inside.empty() && inside.back() == '/') {
            tag.selfClosing = true;
            inside.remove_suffix(1);
        }
        size_t nameEnd = 0;
        while (nameEnd < inside.size() && !std::isspace(static_cast<unsigned char>(inside[nameEnd]))) ++nameEnd;
        tag.name = std::string(inside.substr(0, nameEnd));
        return tag;
    }

    // The character data up to the closing tag of the element, with the XML entities read.
    std::optional<std::string> readText(const std::string& name) {
        // The closing tag is matched literally and no space is skipped first, so the text keeps
        // its leading and trailing white space. The position ends past that tag, so callers must
        // not read it again.
        const std::string end = "</" + name + ">";
        const size_t found = _text.find(end, _pos);
        if (found == std::string_view::npos) return std::nullopt;
        std::string_view raw = _text.substr(_pos, found - _pos);
        _pos = found + end.size();
        std::string out;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            const size_t semicolon = raw.find(';', i);
            if (semicolon == std::string_view::npos) return std::nullopt;
            const std::string_view entity = raw.substr(i + 1, semicolon - i - 1);
            if (entity == "lt") out += '<';
            else if (entity == "gt") out += '>';
            else if (entity == "amp") out += '&';
            else if (entity == "quot") out += '"';
            else if (entity == "apos") out += '\'';
            else if (entity.size() > 1 && entity[0] == '#') {
                // "#x41" leaves the digits "41" in base 16 and "#65" leaves "65" in base 10; both
                // give 65, the letter A.
                const bool hex = entity[1] == 'x' || entity[1] == 'X';
                char* endPointer = nullptr;
                const std::string digits(entity.substr(hex ? 2 : 1));
                const unsigned long code = std::strtoul(digits.c_str(), &endPointer, hex ? 16 : 10);
                if (digits.empty() || *endPointer || code == 0 || code > 0x10FFFF) return std::nullopt;
                std::u16string units;
                // Code points above 0xFFFF need a UTF-16 surrogate pair. For 0x1F600 the offset is
                // 0xF600: its upper bits 0x3D give 0xD83D and its low ten bits 0x200 give 0xDE00.
                if (code >= 0x10000) {
                    units += char16_t(0xD800 + ((code - 0x10000) >> 10));
                    units += char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
                } else {
                    units += char16_t(code);
                }
                out += NSString::fromUtf16(units);
            } else {
                return std::nullopt;
            }
            // The loop's increment then steps past the semicolon. Decoded output is not scanned
            // again, so an escaped ampersand followed by "lt;" stays as those characters.
            i = semicolon;
        }
        return out;
    }

    // Reads one whole element, closing tag included. A given tag is one the caller has already
    // taken from the text; without it the opening tag is read here. A failure inside a container
    // fails the container too, so no partly filled one is returned.
    std::optional<PlistValue> readValue(int depth, const Tag* given = nullptr) {
        // Bounds the recursion: depth grows by one per container, so a value inside 256 nested
        // containers is read and one inside 257 fails.
        if (depth > 256) return std::nullopt;
        std::optional<Tag> read;
        if (!given) {
            read = nextTag();
            if (!read) return std::nullopt;
            given = &*read;
        }
        const Tag tag = *given;
        if (tag.closing) return std::nullopt;
        if (tag.name == "true" || tag.name == "false") {
            // The long form, an opening and a closing tag with nothing but space or comments
            // between, is accepted as well.
            if (!tag.selfClosing) {
                auto end = nextTag();
                if (!end || !end->closing || end->name != tag.name) return std::nullopt;
            }
            return PlistValue(tag.name == "true");
        }
        if (tag.name == "array" || tag.name == "dict") {
            PlistValue container = tag.name == "array" ? PlistValue::array() : PlistValue::dictionary();
            if (tag.selfClosing) return container;
            for (;;) {
                auto next = nextTag();
                if (!next) return std::nullopt;
                if (next->closing) {
                    if (next->name != tag.name) return std::nullopt;
                    return container;
                }
                if (tag.name == "array") {
                    auto item = readValue(depth + 1, &*next);
                    if (!item) return std::nullopt;
                    container.append(std::move(*item));
                } else {
                    if (next->name != "key") return std::nullopt;
                    auto key = next->selfClosing ? std::optional<std::string>("") : readText("key");
                    // A key directly followed by the closing dict tag fails here, because
                    // readValue refuses a closing tag.
                    auto item = key ? readValue(depth + 1) : std::nullopt;
                    if (!item) return std::nullopt;
                    container[*key] = std::move(*item);
                }
            }
        }
        // Leaf elements share this text read. An element of unknown name passes through it too and
        // then fails at the last return.
        std::optional<std::string> text = tag.selfClosing ? std::optional<std::string>("") : readText(tag.name);
        if (!text) return std::nullopt;
        if (tag.name == "string") return PlistValue(*text);
        if (tag.name == "integer") return PlistValue(NSString::longLongValue(*text));
        if (tag.name == "real") return PlistValue(NSString::doubleValue(*text));
        if (tag.name == "data") {
            // Ignoring unknown characters lets the base64 text be broken into indented lines.
            auto data = NSData::initWithBase64EncodedString(*text, NSDataBase64DecodingIgnoreUnknownCharacters);
            if (!data) return std::nullopt;
            return PlistValue(std::move(*data));
        }
        if (tag.name == "date") return PlistValue(*text);  // kept as its ISO 8601 text
        return std::nullopt;
    }

    std::string_view _text;
    size_t _pos = 0;
};

}  // namespace

std::optional<NSArray> lv_getArrayWithPlistName(const std::string& name) {
    auto bundle = NSBundle::mainBundle();
    if (!bundle) return std::nullopt;
    const std::string path = bundle->pathForResource(name, "plist");
    if (path.empty()) return std::nullopt;
    auto data = NSData::dataWithContentsOfFile(path);
    if (!data) return std::nullopt;
    // This string backs the view that the reader holds, so it must live until read() returns.
    const std::string text = data->string();
    std::optional<PlistValue> value = XMLPropertyListReader(text).read();
    if (!value) value = NSJSONSerialization::JSONObjectWithData(text);
    if (!value->isArray()) return std::nullopt;
    return value->arrayValue();
}

}  // namespace LVArray
