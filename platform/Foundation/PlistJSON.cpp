/*
 * Converts property-list values to and from nlohmann::json trees and JSON text. Writing walks the
 * value recursively and appends to one string, which is given to the caller only if the whole walk
 * succeeds. Reading passes through stages whose order matters: NUL bytes and excess nesting are
 * refused first, then a small recursive reader tries the text, and if it gives up the library's
 * event reader starts again from the first byte. Both readers must give equal values for the same
 * text, so number and duplicate-key handling has to change in both together. Reading and writing
 * share one UTF-8 check.
 */
#include "Foundation/PlistJSON.h"

#include <charconv>
#include <cmath>
#include <vector>

// MARK: - UTF-8

namespace {
// Length of the valid UTF-8 sequence at text[i], or 0 when the bytes there are not one.
size_t validSequenceLength(std::string_view text, size_t i) {
    // The cast matters where char is signed: there 0xc3 would be negative and would pass for ASCII
    // in the comparison with 0x80.
    auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    uint8_t lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length;
    // Only the second byte ever has a narrower range than 80 to BF, and the lead byte decides it.
    // For example, E0 80 80 fails because E0 raises the lower bound to A0.
    uint8_t low = 0x80, high = 0xbf;  // the range of the second byte
    // 80 to BF can only continue a sequence, and C0 or C1 could only start a two-byte form of an
    // ASCII character, so valid two-byte leads begin at C2.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;   // no overlong forms
        if (lead == 0xed) high = 0x9f;  // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // Must come before the reads below: a text that ends in E2 82 promises three bytes but holds
    // two, and byte(i + 2) would lie past its end.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xbf) return 0;
    return length;
}

bool isWellFormedUTF8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t length = validSequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}
}  // namespace

// Valid text is copied whole. Otherwise each byte at which no valid sequence starts becomes one
// U+FFFD, so E2 82 followed by "A" gives two replacements and then "A".
std::string PlistJSONValidUTF8(std::string_view text) {
    if (isWellFormedUTF8(text)) return std::string(text);
    std::string out;
    // A replacement turns one byte into three, so the 8 spare bytes cover four bad bytes before
    // the string has to grow.
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size();) {
        size_t length = validSequenceLength(text, i);
        if (length == 0) {
            out += "\xef\xbf\xbd";
            // Move on by one byte only, whatever length the lead promised, because a valid
            // character may start at the very next byte.
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

// MARK: - nlohmann::json

PlistValue PlistValueFromJSON(const nlohmann::json& json) {
    switch (json.type()) {
    case nlohmann::json::value_t::boolean: return json.get<bool>();
    case nlohmann::json::value_t::number_integer: return json.get<long long>();
    case nlohmann::json::value_t::number_unsigned: {
        // The library stores non-negative integers from parsed text as unsigned, so 5 comes
        // through here too. Values above INT64_MAX do not fit the integer kind and become reals,
        // with a double's precision: 9223372036854775808 is kept as 2 to the power 63.
        auto value = json.get<unsigned long long>();
        if (value > static_cast<unsigned long long>(INT64_MAX)) return static_cast<double>(value);
        return static_cast<long long>(value);
    }
    case nlohmann::json::value_t::number_float: return json.get<double>();
    case nlohmann::json::value_t::string: return json.get<std::string>();
    case nlohmann::json::value_t::array: {
        NSArray items;
        items.reserve(json.size());
        for (const auto& item : json) items.push_back(PlistValueFromJSON(item));
        return PlistValue(std::move(items));
    }
    case nlohmann::json::value_t::object: {
        NSDictionary dictionary;
        for (const auto& [key, item] : json.items()) dictionary.emplace(key, PlistValueFromJSON(item));
        return PlistValue(std::move(dictionary));
    }
    case nlohmann::json::value_t::binary: {
        const auto& bytes = json.get_binary();
        return NSData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    default: return PlistValue();
    }
}

// Text, keys and data bytes all go through the UTF-8 repair, because the library's dump throws on
// invalid text by default.
nlohmann::json PlistValueToJSON(const PlistValue& value) {
    switch (value.type()) {
    case PlistValue::Type::Null: return nullptr;
    case PlistValue::Type::Bool: return value.boolValue();
    case PlistValue::Type::Integer: return value.longLongValue();
    case PlistValue::Type::Real: return value.doubleValue();
    case PlistValue::Type::String: return PlistJSONValidUTF8(value.stringValue());
    case PlistValue::Type::Date: return value.dateValue().timeIntervalSince1970();
    case PlistValue::Type::Data: return PlistJSONValidUTF8(value.dataValue().string());
    case PlistValue::Type::Array: {
        auto json = nlohmann::json::array();
        for (const auto& item : value.arrayValue()) json.push_back(PlistValueToJSON(item));
        return json;
    }
    case PlistValue::Type::Dictionary: {
        auto json = nlohmann::json::object();
        // Keys that differ only in bad bytes can become equal after the repair. The assignment
        // then keeps the item that comes later in the map's order.
        for (const auto& [key, item] : value.dictionaryValue()) json[PlistJSONValidUTF8(key)] = PlistValueToJSON(item);
        return json;
    }
    }
    return nullptr;
}

// MARK: - Writing text

namespace {
// Appends one value to the caller's string. A false result travels up through every open container
// at once and leaves partial text behind, so the string may be used only after write returned
// true. Style and output are held by reference and must outlive the writer.
class Writer {
public:
    Writer(const PlistJSONWriting& style, std::string& out) : _style(style), _out(out) {}

    // depth counts the containers already open around the value. The top level passes 0 and a
    // container adds one for itself, so 512 nested arrays are written and the 513th is refused.
    bool write(const PlistValue& value, int depth) {
        switch (value.type()) {
        case PlistValue::Type::Null: _out += "null"; return true;
        case PlistValue::Type::Bool: _out += value.boolValue() ? "true" : "false"; return true;
        case PlistValue::Type::Integer: _out += std::to_string(value.longLongValue()); return true;
        case PlistValue::Type::Real: return writeReal(value.doubleValue());
        case PlistValue::Type::String: writeString(value.stringValue()); return true;
        case PlistValue::Type::Date: return fail("a date is not a JSON value");
        case PlistValue::Type::Data: return fail("data is not a JSON value");
        case PlistValue::Type::Array: return writeArray(value.arrayValue(), depth + 1);
        case PlistValue::Type::Dictionary: return writeDictionary(value.dictionaryValue(), depth + 1);
        }
        return fail("unknown value");
    }

    std::string problem;

private:
    bool fail(std::string text) {
        problem = std::move(text);
        return false;
    }

    void newline(int depth) {
        _out += '\n';
        _out.append(static_cast<size_t>(depth) * 2, ' ');
    }

    // Whole numbers below 1e17 are written in plain digits, so 100000.0 gives 100000 and not
    // 1e+05. Other values take the shortest form, such as 0.1. Neither form depends on the locale.
    bool writeReal(double value) {
        if (std::isnan(value)) return fail("NaN is not a JSON number");
        if (std::isinf(value)) return fail("infinity is not a JSON number");
        char buffer[64];
        std::to_chars_result result;
        bool integral = value == std::floor(value) && std::fabs(value) < 1e17;
        if (integral)
            result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        else
            result = std::to_chars(buffer, buffer + sizeof buffer, value);  // shortest that reads back the same
        _out.append(buffer, result.ptr);
        // Without the suffix 3.0 would be written as 3 and read back as an integer. Only the
        // plain-digit branch adds it, since a value such as 0.5 already shows that it is a real.
        if (integral && _style.keepRealKind) _out += ".0";
        return true;
    }

    void writeString(std::string_view raw) {
        // Valid text (nearly all of it) is read in place, and runs that need no escape go out whole.
        std::string repaired;
        std::string_view text = raw;
        // The view is pointed at the repaired copy, which is declared outside the if so that it
        // lives until the last append.
        if (!isWellFormedUTF8(raw)) text = repaired = PlistJSONValidUTF8(raw);
        _out += '"';
        // Start of the run not yet written. For a"b the quote at index 1 sends out "a", plain
        // becomes 2, and the append after the loop sends the remaining "b".
        size_t plain = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (!needsEscape(c)) continue;
            _out.append(text.data() + plain, i - plain);
            plain = i + 1;
            switch (c) {
            case '"': _out += "\\\""; break;
            case '\\': _out += "\\\\"; break;
            // A slash always ends the run, even when the style leaves it bare, so it has to be
            // written here in both cases.
            case '/': _out += _style.escapeSlashes ? "\\/" : "/"; break;
            case '\b': _out += "\\b"; break;
            case '\f': _out += "\\f"; break;
            case '\n': _out += "\\n"; break;
            case '\r': _out += "\\r"; break;
            case '\t': _out += "\\t"; break;
            default: {
                static const char* digits = "0123456789abcdef";
                _out += "\\u00";
                _out += digits[(c >> 4) & 15];
                _out += digits[c & 15];
            }
            }
        }
        _out.append(text.data() + plain, text.size() - plain);
        _out += '"';
    }

    static bool needsEscape(char c) { return c == '"' || c == '\\' || c == '/' || static_cast<uint8_t>(c) < 0x20; }

    bool writeArray(const NSArray& items, int depth) {
        if (depth > PlistJSONMaximumDepth) return fail("nesting too deep");
        _out += '[';
        // An empty container still spans lines in pretty style: one line break, then a second with
        // the indent of the closing bracket. The loop and the later newline add nothing in that
        // case.
        if (items.empty() && _style.prettyPrinted) {
            _out += '\n';
            newline(depth - 1);
        }
        for (size_t i = 0; i < items.size(); ++i) {
            if (i > 0) _out += ',';
            if (_style.prettyPrinted) newline(depth);
            if (!write(items[i], depth)) return false;
        }
        if (!items.empty() && _style.prettyPrinted) newline(depth - 1);
        _out += ']';
        return true;
    }

    bool writeDictionary(const NSDictionary& entries, int depth) {
        if (depth > PlistJSONMaximumDepth) return fail("nesting too deep");
        _out += '{';
        if (entries.empty() && _style.prettyPrinted) {
            _out += '\n';
            newline(depth - 1);
        }
        bool first = true;
        for (const auto& [key, item] : entries) {
            if (!first) _out += ',';
            first = false;
            if (_style.prettyPrinted) newline(depth);
            // Keys get the same escapes and UTF-8 repair as text values.
            writeString(key);
            _out += _style.prettyPrinted ? " : " : ":";
            if (!write(item, depth)) return false;
        }
        if (!entries.empty() && _style.prettyPrinted) newline(depth - 1);
        _out += '}';
        return true;
    }

    const PlistJSONWriting& _style;
    std::string& _out;
};
}  // namespace

std::optional<std::string> PlistValueToJSONText(const PlistValue& value, const PlistJSONWriting& style,
                                                std::string* problem) {
    std::string out;
    Writer writer(style, out);
    // On failure the partial text is dropped with this function's own string. *problem is written
    // only then, so after a success it still holds what the caller had put there.
    if (!writer.write(value, 0)) {
        if (problem) *problem = writer.problem;
        return std::nullopt;
    }
    return out;
}

// MARK: - Reading text

namespace {
// Offset of the first bracket past the maximum depth, or npos. Brackets inside strings do not count.
size_t tooDeepAt(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // The character after a backslash is skipped whatever it is, so an escaped quote does
            // not end the string and an escaped backslash does not escape what follows it.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > PlistJSONMaximumDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}
}  // namespace

namespace {
// Builds the value from the reader's events, without the library's own tree in between: what
// PlistValueFromJSON(nlohmann::json::parse(text)) gives, a later duplicate key winning as there.
struct PlistBuilder {
    using json = nlohmann::json;
    // A container still being read. An object's key event comes before its value, so the key waits
    // here, also while a nested container is being filled in a frame above.
    struct Frame {
        bool object;
        NSDictionary dictionary;
        NSArray array;
        std::string key;
    };
    // Open containers, innermost last. The nesting lives in this vector and not in function calls.
    std::vector<Frame> open;
    PlistValue result;
    bool parseError = false;  // else the reader stopped for a number out of range
    size_t errorByte = 0;

    // Stores a finished value in the innermost open container, or as the result when none is open.
    // It returns true because a false from an event handler tells the library to stop.
    bool put(PlistValue value) {
        if (open.empty()) {
            result = std::move(value);
        } else if (Frame& frame = open.back(); frame.object) {
            frame.dictionary.insert_or_assign(std::move(frame.key), std::move(value));
        } else {
            frame.array.push_back(std::move(value));
        }
        return true;
    }
    bool close() {
        // The frame must be taken out and popped before put runs: put looks at the last open
        // frame, which has to be the parent by then.
        Frame frame = std::move(open.back());
        open.pop_back();
        return put(frame.object ? PlistValue(std::move(frame.dictionary)) : PlistValue(std::move(frame.array)));
    }

    bool null() { return put(PlistValue()); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(json::number_integer_t value) { return put(static_cast<long long>(value)); }
    bool number_unsigned(json::number_unsigned_t value) {
        // Same limit as in PlistValueFromJSON, so a number gets the same kind whether it comes
        // from text or from a json tree.
        if (value > static_cast<unsigned long long>(INT64_MAX)) return put(static_cast<double>(value));
        return put(static_cast<long long>(value));
    }
    bool number_float(json::number_float_t value, const json::string_t&) { return put(static_cast<double>(value)); }
    bool string(json::string_t& value) { return put(std::move(value)); }
    bool binary(json::binary_t& bytes) { return put(NSData(std::vector<uint8_t>(bytes.begin(), bytes.end()))); }
    bool start_object(std::size_t) {
        open.push_back({true, {}, {}, {}});
        return true;
    }
    bool key(json::string_t& name) {
        open.back().key = std::move(name);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t size) {
        open.push_back({false, {}, {}, {}});
        // The largest size_t is the library's mark for an unknown length. Passing it to reserve
        // would throw.
        if (size != std::size_t(-1)) open.back().array.reserve(size);
        return true;
    }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        // The library reports a number such as 1e999 through this handler too, but with another
        // exception class. The cast tells the two apart, and parseError stays false for the
        // number.
        if (const auto* parse = dynamic_cast<const json::parse_error*>(&error)) {
            parseError = true;
            errorByte = parse->byte;
        }
        return false;
    }
};

// The common shape of a reply read by hand: plain strings (no escapes), numbers that fit, no byte-order mark.
// Anything else (and every malformed text) is left to the library's reader, so values and problems stay its.
class PlainReader {
public:
    explicit PlainReader(std::string_view text) : _text(text) {}

    // Succeeds only if one value and trailing white space use up the whole text. Nothing here
    // means "not handled", not "malformed": for "1 2" the leftover 2 sends the text to the
    // library, which then words the problem.
    std::optional<PlistValue> read() {
        PlistValue value;
        if (!value_(value)) return std::nullopt;
        skipSpace();
        if (_at != _text.size()) return std::nullopt;
        return value;
    }

private:
    std::string_view _text;
    size_t _at = 0;

    void skipSpace() {
        while (_at < _text.size()) {
            char c = _text[_at];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
            ++_at;
        }
    }
    bool take(char c) {
        skipSpace();
        if (_at < _text.size() && _text[_at] == c) {
            ++_at;
            return true;
        }
        return false;
    }
    bool word(std::string_view name) {
        if (_text.substr(_at, name.size()) != name) return false;
        _at += name.size();
        return true;
    }
    bool string_(std::string& out) {
        if (!take('"')) return false;
        size_t start = _at;
        // Set once a byte outside ASCII is seen, so plain ASCII strings skip the UTF-8 check.
        bool wide = false;
        for (; _at < _text.size(); ++_at) {
            auto c = static_cast<uint8_t>(_text[_at]);
            if (c == '"') break;
            if (c == '\\' || c < 0x20) return false;
            if (c >= 0x80) wide = true;
        }
        if (_at == _text.size()) return false;
        std::string_view raw = _text.substr(start, _at - start);
        if (wide && !isWellFormedUTF8(raw)) return false;
        out.assign(raw);
        // Step over the closing quote, which the loop stopped at and raw leaves out.
        ++_at;
        return true;
    }
    // Checks JSON's number grammar by hand first, because from_chars is looser: it would take 01
    // or "1." where JSON allows neither. A fraction or exponent makes the value a real, so 1.0 is
    // a real and 1 an integer.
    bool number(PlistValue& out) {
        size_t start = _at;
        if (_at < _text.size() && _text[_at] == '-') ++_at;
        auto digits = [&] {
            size_t from = _at;
            while (_at < _text.size() && _text[_at] >= '0' && _text[_at] <= '9') ++_at;
            return _at - from;
        };
        size_t whole = _at;
        // Also the way out for any character that starts no value, since value_ sends all of those
        // here. A byte-order mark ends here as well.
        if (digits() == 0) return false;
        if (_text[whole] == '0' && _at - whole > 1) return false;
        bool integral = true;
        if (_at < _text.size() && _text[_at] == '.') {
            ++_at;
            if (digits() == 0) return false;
            integral = false;
        }
        if (_at < _text.size() && (_text[_at] == 'e' || _text[_at] == 'E')) {
            ++_at;
            if (_at < _text.size() && (_text[_at] == '+' || _text[_at] == '-')) ++_at;
            if (digits() == 0) return false;
            integral = false;
        }
        const char* first = _text.data() + start;
        const char* last = _text.data() + _at;
        if (integral) {
            long long value = 0;
            auto [end, error] = std::from_chars(first, last, value);
            // An integer past the long long range fails here and goes to the library's reader:
            // 9223372036854775808 then arrives in number_unsigned and becomes a real.
            if (error != std::errc() || end != last) return false;
            out = value;
            return true;
        }
        double value = 0;
        auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc() || end != last || !std::isfinite(value)) return false;
        out = value;
        return true;
    }
    // Calls itself for each nested value and sets no limit of its own, so tooDeepAt must have
    // accepted the text before. After a false, out may be half set and must not be used.
    bool value_(PlistValue& out) {
        skipSpace();
        if (_at >= _text.size()) return false;
        switch (_text[_at]) {
        case '{': {
            ++_at;
            NSDictionary dictionary;
            if (!take('}')) {
                do {
                    std::string key;
                    PlistValue item;
                    if (!string_(key) || !take(':') || !value_(item)) return false;
                    dictionary.insert_or_assign(std::move(key), std::move(item));
                } while (take(','));
                // A trailing comma never gets this far: in {"a":1,} the loop asks for another key,
                // string_ finds the brace, and the read fails.
                if (!take('}')) return false;
            }
            out = std::move(dictionary);
            return true;
        }
        case '[': {
            ++_at;
            NSArray array;
            if (!take(']')) {
                do {
                    PlistValue item;
                    if (!value_(item)) return false;
                    array.push_back(std::move(item));
                } while (take(','));
                if (!take(']')) return false;
            }
            out = std::move(array);
            return true;
        }
        case '"': {
            std::string text;
            if (!string_(text)) return false;
            out = std::move(text);
            return true;
        }
        // out is set before the word is checked, which is harmless because a false result discards
        // it. Letters left over, as in "truex", make the caller fail at the next character.
        case 't': out = true; return word("true");
        case 'f': out = false; return word("false");
        case 'n': out = PlistValue(); return word("null");
        default: return number(out);
        }
    }
};
}  // namespace

std::optional<PlistValue> PlistValueFromJSONText(std::string_view text, std::string* problem) {
    // Returns nullopt, so a failure can be recorded and returned in one statement, and accepts a
    // null problem.
    auto report = [&](std::string what) {
        if (problem) *problem = std::move(what);
        return std::nullopt;
    };
    // The library's reader stops at a NUL byte as if the text ended there. JSON text never holds one, not even
    // inside a string (control characters are escaped there), so a NUL is refused wherever it stands.
    if (size_t at = text.find('\0'); at != std::string_view::npos)
        return report("Invalid value around character " + std::to_string(at) + ".");
    // Must run before PlainReader, whose recursion follows the nesting of the text.
    if (size_t at = tooDeepAt(text); at != std::string_view::npos)
        return report("Too many nested arrays or dictionaries around character " + std::to_string(at) + ".");
    if (auto plain = PlainReader(text).read()) return plain;
    PlistBuilder builder;
    try {
        if (nlohmann::json::sax_parse(text.begin(), text.end(), &builder)) return std::move(builder.result);
    } catch (const nlohmann::json::exception&) {
        return report("Number out of range.");
    }
    // The reader stopped without a syntax error, which leaves only the number case described at
    // parseError.
    if (!builder.parseError) return report("Number out of range.");
    // The library's own message quotes the input, which may hold secrets; give only the position.
    size_t at = builder.errorByte > 0 ? builder.errorByte - 1 : 0;
    // Tested before the end-of-text case, which would otherwise claim empty or blank texts too.
    // The library counts bytes from 1, hence the subtraction above: in "[1,x]" the x is byte 4 and
    // is reported as character 3.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return report("No value.");
    if (at >= text.size()) return report("Unexpected end of file around character " + std::to_string(at) + ".");
    return report("Invalid value around character " + std::to_string(at) + ".");
}
