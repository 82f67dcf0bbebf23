#include "common/tools/SASecretMasking.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "Foundation/NSJSONSerialization.h"

namespace {

// JSON in a text in JSON ...: past this depth the whole text is masked rather than read further.
constexpr int kDeepest = 32;

// An alarm picture's key and IV open the picture; a signed address's signature opens what it points to; a
// remote-operation code hands a customer's devices to whoever enters it, even at the top of a reply.
constexpr std::array<std::string_view, 19> kSecretParts = {
    "password", "pwd",           "passwd",    "token",       "tiken",      "secret",
    "cookie",   "authorization", "authvalue", "verifyvalue", "verifycode", "verificationcode",
    "smscode",  "validatecode",  "openid",    "workingkey",  "encryptiv",  "signature",
    "operationcode",
};

std::string normalised(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name)
        if (c != '_' && c != '-' && c != '.') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

PlistValue maskedValueAt(const PlistValue& value, bool codeIsSecret, int depth);

// --- texts ----------------------------------------------------------------------------------------

// One character of a text as it reads: a percent escape ("%22") counts as the character it stands for.
struct Unit {
    size_t start;
    size_t length;
    char decoded;
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::vector<Unit> unitsOf(const std::string& text) {
    std::vector<Unit> units;
    units.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            units.push_back({i, 3, static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]))});
            i += 3;
            continue;
        }
        units.push_back({i, 1, text[i]});
        ++i;
    }
    return units;
}

bool isNameUnit(const Unit& unit) {
    char c = unit.decoded;
    return unit.length == 1 && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.');
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '+'; }

bool endsBareValue(char c) {
    return std::string_view(",;&}]) \t\r\n\"\\").find(c) != std::string_view::npos || c == '\0';
}

class TextMasker {
public:
    TextMasker(const std::string& text, bool codeIsSecret)
        : _text(text), _units(unitsOf(text)), _codeIsSecret(codeIsSecret) {}

    std::string run() {
        size_t i = 0;
        while (i < _units.size()) {
            if (!isNameUnit(_units[i]) || (i > 0 && isNameUnit(_units[i - 1]))) {
                copy(i, i + 1);
                ++i;
                continue;
            }
            size_t end = i;
            while (end < _units.size() && isNameUnit(_units[end])) ++end;
            std::string name = nameOf(i, end);
            copy(i, end);
            if (normalised(name) == "bearer") {
                i = maskBearer(end);
                continue;
            }
            if (!SASecretMasking::isSecretName(name, _codeIsSecret)) {
                i = end;
                continue;
            }
            i = maskMember(end);
        }
        return _out;
    }

private:
    std::string nameOf(size_t from, size_t to) const {
        std::string name;
        for (size_t k = from; k < to; ++k) name += _units[k].decoded;
        return name;
    }
    void copy(size_t from, size_t to) {
        if (from >= to) return;
        size_t start = _units[from].start;
        size_t stop = to < _units.size() ? _units[to].start : _text.size();
        _out.append(_text, start, stop - start);
    }
    char at(size_t k) const { return k < _units.size() ? _units[k].decoded : '\0'; }
    // How many backslashes stand right before unit k, not looking before floor.
    size_t backslashesBefore(size_t k, size_t floor) const {
        size_t count = 0;
        while (k - count > floor && at(k - 1 - count) == '\\') ++count;
        return count;
    }

    // After "Bearer": blanks, then the credential up to the next delimiter.
    size_t maskBearer(size_t k) {
        size_t value = k;
        while (value < _units.size() && isBlank(at(value))) ++value;
        if (value == k || value >= _units.size() || endsBareValue(at(value))) return k;
        copy(k, value);
        size_t end = value;
        while (end < _units.size() && !endsBareValue(at(end)) && at(end) != '\'') ++end;
        _out += SASecretMasking::kMask;
        return end;
    }

    // After a secret name: its closing quote (escaped or not), blanks, ":" or "=", blanks, then the value.
    size_t maskMember(size_t k) {
        size_t separator = k;
        while (separator < _units.size() && (at(separator) == '"' || at(separator) == '\\' || at(separator) == '\''))
            ++separator;
        while (separator < _units.size() && isBlank(at(separator))) ++separator;
        if (at(separator) != ':' && at(separator) != '=') return k;
        size_t value = separator + 1;
        while (value < _units.size() && isBlank(at(value))) ++value;
        copy(k, value);
        size_t slashes = 0;
        while (at(value + slashes) == '\\') ++slashes;
        char open = at(value + slashes);
        if (open == '"' || open == '\'') {
            // A quoted value: it ends at the same quote with as many backslashes before it.
            size_t first = value + slashes + 1;
            copy(value, first);
            for (size_t end = first; end < _units.size(); ++end) {
                if (at(end) != open) continue;
                size_t before = backslashesBefore(end, first);
                if (before != slashes) continue;
                _out += SASecretMasking::kMask;
                copy(end - before, end + 1);
                return end + 1;
            }
            _out += SASecretMasking::kMask;  // cut off: nothing of the rest
            return _units.size();
        }
        if (open == '{' || open == '[') {
            // An object or a list under a secret name goes whole. Brackets inside its strings do not count:
            // its strings are quoted as its first quote is, escaped or not.
            size_t from = value + slashes, quoteDepth = 0;
            for (size_t k = from + 1; k < _units.size(); ++k)
                if (at(k) == '"') {
                    quoteDepth = backslashesBefore(k, from);
                    break;
                }
            int nesting = 0;
            bool inString = false;
            size_t end = from;
            for (; end < _units.size(); ++end) {
                if (at(end) == '"' && backslashesBefore(end, from) == quoteDepth) inString = !inString;
                if (inString) continue;
                if (at(end) == '{' || at(end) == '[') ++nesting;
                if (at(end) == '}' || at(end) == ']') --nesting;
                if (nesting == 0) break;
            }
            _out += SASecretMasking::kMask;
            return std::min(end + 1, _units.size());
        }
        size_t end = value;
        while (end < _units.size() && !endsBareValue(at(end))) ++end;
        // "Authorization: Bearer <credential>": the scheme and the credential after it go together.
        std::string word = normalised(nameOf(value, end));
        if (word == "bearer" || word == "basic") {
            size_t credential = end;
            while (credential < _units.size() && isBlank(at(credential))) ++credential;
            if (credential > end) {
                end = credential;
                while (end < _units.size() && !endsBareValue(at(end))) ++end;
            }
        }
        if (end > value) _out += SASecretMasking::kMask;
        return end;
    }

    const std::string& _text;
    std::vector<Unit> _units;
    bool _codeIsSecret;
    std::string _out;
};

std::string maskedTextAt(const std::string& text, int depth, bool codeIsSecret) {
    if (depth > kDeepest) return SASecretMasking::kMask;
    // A text that is JSON: masked as the value it holds, written back as text.
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && (text[first] == '{' || text[first] == '[')) {
        NSError error;
        PlistValue inner = NSJSONSerialization::JSONObjectWithData(std::string_view(text), 0, &error);
        if (inner.isDictionary() || inner.isArray()) {
            auto written = NSJSONSerialization::stringWithJSONObject(maskedValueAt(inner, true, depth + 1),
                                                                     NSJSONWritingWithoutEscapingSlashes);
            if (written) return *written;
        }
    }
    return TextMasker(text, codeIsSecret).run();
}

PlistValue maskedValueAt(const PlistValue& value, bool codeIsSecret, int depth) {
    if (depth > kDeepest) return SASecretMasking::kMask;
    if (value.isDictionary()) {
        NSDictionary out;
        for (const auto& [key, member] : value.dictionaryValue())
            out[key] = SASecretMasking::isSecretName(key, codeIsSecret) ? PlistValue(SASecretMasking::kMask)
                                                                        : maskedValueAt(member, true, depth + 1);
        return out;
    }
    if (value.isArray()) {
        NSArray out;
        for (const auto& element : value.arrayValue()) out.push_back(maskedValueAt(element, true, depth + 1));
        return out;
    }
    if (value.isString()) return maskedTextAt(value.stringValue(), depth, true);
    if (value.isData()) return SASecretMasking::kMask;  // bytes are never read for secrets: none are written
    return value;
}

}  // namespace

namespace SASecretMasking {

bool isSecretName(std::string_view name, bool codeIsSecret) {
    std::string plain = normalised(name);
    if (codeIsSecret && plain == "code") return true;
    // A device's verification code travels as "ct"; as a part it would take in "account" and "contact".
    if (plain == "ct") return true;
    return std::any_of(kSecretParts.begin(), kSecretParts.end(),
                       [&](std::string_view part) { return plain.find(part) != std::string::npos; });
}

std::string maskedText(const std::string& text, bool codeIsSecret) { return TextMasker(text, codeIsSecret).run(); }

std::string maskedTextValue(const std::string& text, bool codeIsSecret) { return maskedTextAt(text, 0, codeIsSecret); }

PlistValue maskedValue(const PlistValue& value, bool codeIsSecret) { return maskedValueAt(value, codeIsSecret, 0); }

}  // namespace SASecretMasking
