/*
 * Finds files, Info.json values and translated strings in a resource folder with one ".lproj"
 * subfolder per language. initWithPath reads the info dictionary and the list of localizations
 * once. Each lookup then matches that list against the user's languages and searches the folders
 * in a fixed order. String tables are decoded to UTF-8, parsed on first use and cached per
 * language and table under a mutex. The NSLocalizedString functions are thin entries to
 * localizedStringForKey, which falls back to the given value or the key.
 */
#include "Foundation/NSBundle.h"

#include "Foundation/NSLog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "Foundation/NSLocale.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/PlistJSON.h"

namespace fs = std::filesystem;

namespace {

// The flag tells an empty file from one that could not be opened, since both return an empty
// string.
std::string readWholeFile(const std::string& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    *ok = static_cast<bool>(in);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The error_code overload makes a missing or unreadable path answer false instead of throwing.
bool isDirectory(const std::string& path) {
    std::error_code code;
    return fs::is_directory(path, code);
}

// A lookup never leaves the bundle: no absolute names, no ".." components.
bool staysInside(const std::string& relative) {
    // Joining an absolute path with operator/ would discard the bundle folder on the left.
    if (!relative.empty() && relative.front() == '/') return false;
    // Whole components are compared, so a name such as "a..b" is still allowed.
    for (const auto& part : fs::path(relative))
        if (part == "..") return false;
    return true;
}

// ---- Localization matching ----

struct LanguageTag {
    std::string language;  // lower case
    std::string script;    // title case, "Hans"
    std::string region;    // upper case, "CN"
};

// Splits at "-" or "_" and normalises the case: "zh-hant_tw" gives language "zh", script "Hant"
// and region "TW". A script counts only before the region, and parts that fit neither are dropped.
LanguageTag parseTag(std::string text) {
    // Old folder names of the platform.
    static const std::map<std::string, std::string> legacy = {
        {"English", "en"}, {"French", "fr"},   {"German", "de"}, {"Japanese", "ja"},
        {"Spanish", "es"}, {"Italian", "it"}, {"Dutch", "nl"},
    };
    if (auto it = legacy.find(text); it != legacy.end()) text = it->second;
    LanguageTag tag;
    size_t start = 0;
    // start may equal the size, so a final empty part is still handled; the next start then lies
    // past the end and stops the loop.
    for (int index = 0; start <= text.size(); ++index) {
        size_t end = text.find_first_of("-_", start);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(start, end - start);
        if (index == 0) {
            for (auto& c : part) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            tag.language = part;
        } else if (part.size() == 4 && std::isalpha(static_cast<unsigned char>(part[0])) && tag.script.empty() &&
                   tag.region.empty()) {
            for (auto& c : part) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            part[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(part[0])));
            tag.script = part;
        } else if ((part.size() == 2 || part.size() == 3) && tag.region.empty()) {
            // Digits pass through toupper unchanged, so a numeric region such as "419" is kept
            // too.
            for (auto& c : part) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            tag.region = part;
        }
        start = end + 1;
    }
    // Chinese without a script: Taiwan, Hong Kong and Macao write Traditional, everyone else Simplified.
    if (tag.language == "zh" && tag.script.empty())
        tag.script = (tag.region == "TW" || tag.region == "HK" || tag.region == "MO") ? "Hant" : "Hans";
    return tag;
}

// 0: does not serve; higher serves better.
int matchScore(const LanguageTag& preference, const LanguageTag& candidate) {
    if (preference.language.empty() || preference.language != candidate.language) return 0;
    // Scripts conflict only when both are known. parseTag fills one in for Chinese, so "zh-TW"
    // does not match "zh-Hans".
    if (!preference.script.empty() && !candidate.script.empty() && preference.script != candidate.script) return 0;
    // For the preference "en-GB", the candidate "en-GB" scores 3, plain "en" 2 and "en-US" 1, so
    // the general language beats a foreign region.
    if (candidate.region.empty()) return 2;
    return candidate.region == preference.region ? 3 : 1;
}

// ---- String tables ----

void appendUTF8(std::string& out, uint32_t code) {
    // Surrogate halves and values past the Unicode range have no valid UTF-8 form, so they become
    // the replacement character U+FFFD.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        // U+20AC, for example, becomes E2 82 AC: the top 4 bits, the middle 6 and the low 6.
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Tables may be UTF-16 with a byte-order mark, as the platform's tools often write them.
std::string tableTextAsUTF8(const std::string& bytes) {
    // char may be signed; without the cast the comparisons with 0xEF or 0xFF would fail and the
    // shifts below would spread the sign.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) return bytes.substr(3);
    bool little = bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
    bool big = bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF;
    // Without a byte-order mark the bytes are passed on unchanged, and the parser treats them as
    // UTF-8.
    if (!little && !big) return bytes;
    std::string out;
    // Holds a high surrogate until its low half arrives; zero means that none is waiting.
    uint32_t high = 0;
    // Starts behind the mark. An odd last byte cannot form a unit and is ignored.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        uint32_t unit = little ? (byte(i) | byte(i + 1) << 8) : (byte(i) << 8 | byte(i + 1));
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (high) appendUTF8(out, 0xFFFD);
            high = unit;
            continue;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF && high) {
            // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            appendUTF8(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
            high = 0;
            continue;
        }
        // A waiting high half that met an ordinary unit is replaced. A lone low half reaches
        // appendUTF8 below, which replaces it as well.
        if (high) appendUTF8(out, 0xFFFD);
        high = 0;
        appendUTF8(out, unit);
    }
    if (high) appendUTF8(out, 0xFFFD);
    return out;
}

// The platform's strings format: entries "key" = "value"; with /* */ and // comments. Quoted texts know
// the escapes \" \\ \' \n \t \r \a \b \f \v, octal \ooo and \Uhhhh (pairs of UTF-16 halves combine);
// unquoted words of letters, digits and _$+/:.- are allowed too, and "key"; alone maps a key to itself.
class StringsParser {
public:
    // Keeps a reference to the text, so the string must outlive the parser.
    explicit StringsParser(const std::string& text) : _text(text) {}

    // Parses up to the first fault; entries before it are kept. False at a fault, with its line.
    bool parse(std::map<std::string, std::string>& table) {
        for (;;) {
            if (!skipSpaceAndComments()) return false;
            if (atEnd()) return true;
            std::string key;
            if (!readString(key)) return false;
            if (!skipSpaceAndComments()) return false;
            std::string value = key;
            if (peek() == '=') {
                ++_at;
                if (!skipSpaceAndComments() || !readString(value) || !skipSpaceAndComments()) return false;
            }
            // At the end of the text peek gives '\0', so a missing last semicolon is a fault as
            // well.
            if (peek() != ';') return false;
            ++_at;
            // A key that occurs twice keeps its last value.
            table[std::move(key)] = std::move(value);
        }
    }

    // Counts the newlines before the point where parsing stopped. For a missing closing quote that
    // is the end of the text, not the line where the quote opened.
    size_t line() const { return static_cast<size_t>(std::count(_text.begin(), _text.begin() + _at, '\n')) + 1; }

private:
    bool atEnd() const { return _at >= _text.size(); }
    // The '\0' at the end matches no character of the syntax, so callers can compare without
    // testing for the end first.
    char peek() const { return atEnd() ? '\0' : _text[_at]; }
    char peekAt(size_t offset) const { return _at + offset < _text.size() ? _text[_at + offset] : '\0'; }

    static bool isWordCharacter(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '+' || c == '/' ||
               c == ':' || c == '.' || c == '-';
    }

    bool skipSpaceAndComments() {
        while (!atEnd()) {
            char c = peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++_at;
            } else if (c == '/' && peekAt(1) == '*') {
                size_t end = _text.find("*/", _at + 2);
                if (end == std::string::npos) return false;
                _at = end + 2;
            } else if (c == '/' && peekAt(1) == '/') {
                size_t end = _text.find('\n', _at);
                // A line comment may end with the text itself and needs no final newline.
                _at = end == std::string::npos ? _text.size() : end + 1;
            } else {
                break;
            }
        }
        return true;
    }

    bool readString(std::string& out) {
        out.clear();
        if (peek() == '"') return readQuoted(out);
        // A slash belongs to a word unless it opens a comment: "a/b" is one word, while "a//b"
        // ends after "a".
        while (!atEnd() && isWordCharacter(peek()) && !(peek() == '/' && (peekAt(1) == '/' || peekAt(1) == '*')))
            out.push_back(_text[_at++]);
        return !out.empty();
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool readQuoted(std::string& out) {
        ++_at;  // opening quote
        // A high surrogate from one escape waits here for the next. Anything but a matching low
        // half flushes it as U+FFFD, so halves combine only when their escapes are adjacent.
        uint32_t pendingHigh = 0;
        auto flushHigh = [&] {
            if (pendingHigh) appendUTF8(out, 0xFFFD);
            pendingHigh = 0;
        };
        while (!atEnd()) {
            char c = _text[_at++];
            if (c == '"') {
                flushHigh();
                return true;
            }
            if (c != '\\') {
                flushHigh();
                // Bytes outside escapes are copied as they are, which keeps multi-byte UTF-8
                // characters whole.
                out.push_back(c);
                continue;
            }
            if (atEnd()) return false;
            char e = _text[_at++];
            if (e == 'U' || e == 'u') {
                uint32_t unit = 0;
                int digits = 0;
                // Takes up to four hex digits and stops early at another character, so \U41 before
                // a space gives "A". With no digit at all the letter itself is kept.
                for (; digits < 4 && hexDigit(peek()) >= 0; ++digits) unit = unit << 4 | hexDigit(_text[_at++]);
                if (digits == 0) {
                    flushHigh();
                    out.push_back(e);
                    continue;
                }
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    flushHigh();
                    pendingHigh = unit;
                } else if (unit >= 0xDC00 && unit <= 0xDFFF && pendingHigh) {
                    appendUTF8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
                    pendingHigh = 0;
                } else {
                    flushHigh();
                    appendUTF8(out, unit);
                }
                continue;
            }
            flushHigh();
            if (e >= '0' && e <= '7') {
                uint32_t code = static_cast<uint32_t>(e - '0');
                // Reads at most three octal digits: \101 is 64 + 0 + 1 = 65, "A". The number is a
                // Unicode code point, so values from 128 up take two bytes.
                for (int digits = 1; digits < 3 && peek() >= '0' && peek() <= '7'; ++digits)
                    code = code * 8 + static_cast<uint32_t>(_text[_at++] - '0');
                appendUTF8(out, code);
                continue;
            }
            switch (e) {
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case 'r': out.push_back('\r'); break;
            case 'a': out.push_back('\a'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'v': out.push_back('\v'); break;
            default: out.push_back(e); break;  // \" \\ \' and any other character stand for themselves
            }
        }
        return false;  // no closing quote
    }

    const std::string& _text;
    size_t _at = 0;
};

// Guards the cached main bundle and the folder it was made for, which must change together.
std::mutex mainBundleMutex;
std::shared_ptr<NSBundle> currentMainBundle;
std::string currentMainBundleFolder;

}  // namespace

std::shared_ptr<NSBundle> NSBundle::mainBundle() {
    // The folder is asked for on each call, so a changed one yields a new bundle. Callers that
    // hold the earlier bundle keep it alive through their own reference.
    std::string path = NimbravaResourcesDirectory();
    std::lock_guard lock(mainBundleMutex);
    if (!currentMainBundle || currentMainBundleFolder != path) {
        // The main bundle exists even when its folder does not; it then finds nothing.
        auto bundle = NSAlloc<NSBundle>();
        bundle->initWithPath(path);
        currentMainBundle = std::move(bundle);
        currentMainBundleFolder = path;
    }
    return currentMainBundle;
}

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(const std::string& path) {
    // Unlike mainBundle, this gives null when the folder is empty or missing, so callers have to
    // check the result.
    if (path.empty() || !isDirectory(path)) return nullptr;
    auto bundle = NSAlloc<NSBundle>();
    bundle->initWithPath(path);
    return bundle;
}

// Trailing slashes are cut, but a path of just "/" keeps its one character. A folder without
// Info.json leaves the dictionary empty without a log line.
void NSBundle::initWithPath(const std::string& path) {
    _path = path;
    while (_path.size() > 1 && _path.back() == '/') _path.pop_back();

    std::string infoPath = (fs::path(_path) / "Info.json").string();
    bool ok = false;
    std::string text = readWholeFile(infoPath, &ok);
    if (ok) {
        // The same bounded reader as every other JSON: a file nested too deep is refused, not recursed into.
        auto info = PlistValueFromJSONText(text);
        if (info && info->type() == PlistValue::Type::Dictionary)
            _info = info->dictionaryValue();
        else
            NSLog("NSBundle: %s is not a JSON object; the info dictionary is empty", infoPath);
    }

    // Errors go into code instead of being thrown, so a folder that cannot be read simply yields
    // no localizations.
    std::error_code code;
    for (fs::directory_iterator it(_path, code), end; !code && it != end; it.increment(code)) {
        const auto& entry = it->path();
        std::error_code ignored;
        if (entry.extension() == ".lproj" && fs::is_directory(entry, ignored))
            _localizations.push_back(entry.stem().string());
    }
    // Directory order is unspecified. Sorting makes ties in preferredLocalizationsFromArray come
    // out the same on every run.
    std::sort(_localizations.begin(), _localizations.end());
}

// A found value is returned by reference into _info, so it must not be used after the bundle is
// gone.
const PlistValue& NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
    auto it = _info.find(key);
    return it == _info.end() ? PlistValue::null() : it->second;
}

std::string NSBundle::bundleIdentifier() const { return objectForInfoDictionaryKey("CFBundleIdentifier").stringValue(); }

std::string NSBundle::developmentLocalization() const {
    auto region = objectForInfoDictionaryKey("CFBundleDevelopmentRegion").stringValue();
    return region.empty() ? "en" : region;
}

std::vector<std::string> NSBundle::preferredLocalizationsFromArray(const std::vector<std::string>& localizations,
                                                                   const std::vector<std::string>& preferences) {
    // Preferences are tried in order, and the first that is served at all wins, even by a weak
    // match. With preferences "fr-CA" and "en" and localizations "en" and "fr", the result is
    // "fr".
    for (const auto& preference : preferences) {
        auto wanted = parseTag(preference);
        const std::string* best = nullptr;
        int bestScore = 0;
        for (const auto& localization : localizations) {
            // "Base" names no language; findResource tries that folder last by itself.
            if (localization == "Base") continue;
            if (localization == preference) return {localization};
            int score = matchScore(wanted, parseTag(localization));
            // Only a strictly better score replaces the best, so the earlier localization wins a
            // tie.
            if (score > bestScore) {
                best = &localization;
                bestScore = score;
            }
        }
        if (best) return {*best};
    }
    return {};
}

std::vector<std::string> NSBundle::preferredLocalizations() const {
    auto found = preferredLocalizationsFromArray(_localizations, NSLocale::preferredLanguages());
    if (!found.empty()) return found;
    // Guarantees at least one element, which callers rely on when they take front() unchecked.
    return {developmentLocalization()};
}

std::string NSBundle::findResource(const std::string& fileName, const std::string& directory,
                                   const std::string& localization) const {
    if (fileName.empty() || !staysInside(fileName) || !staysInside(directory)) return {};
    // Unlocalized files come first, then the chosen language, the development language and Base. A
    // file at the top level therefore hides its translated namesakes.
    std::vector<fs::path> folders = {fs::path(_path) / directory};
    // Skips a folder already listed, as when the chosen language is also the development one.
    std::set<std::string> seen;
    for (const auto& language : {localization, developmentLocalization(), std::string("Base")})
        if (seen.insert(language).second) folders.push_back(fs::path(_path) / (language + ".lproj") / directory);
    for (const auto& folder : folders) {
        auto candidate = folder / fileName;
        std::error_code code;
        if (fs::exists(candidate, code)) return candidate.lexically_normal().string();
    }
    return {};
}

std::string NSBundle::pathForResource(const std::string& name, const std::string& type) const {
    return pathForResource(name, type, "");
}

std::string NSBundle::pathForResource(const std::string& name, const std::string& type,
                                      const std::string& directory) const {
    if (name.empty()) return {};
    // "png" and ".png" mean the same here. With no type, the name has to be the complete file
    // name.
    std::string extension = !type.empty() && type.front() == '.' ? type.substr(1) : type;
    return findResource(extension.empty() ? name : name + "." + extension, directory,
                        preferredLocalizations().front());
}

std::vector<std::string> NSBundle::pathsForResourcesOfType(const std::string& type, const std::string& directory) const {
    if (!staysInside(directory)) return {};
    // Here the dot is kept, because path::extension() includes it. An empty type accepts every
    // regular file.
    std::string extension = !type.empty() && type.front() == '.' ? type : (type.empty() ? "" : "." + type);
    std::vector<std::string> paths;
    auto collect = [&](const fs::path& folder) {
        std::error_code code;
        for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
            std::error_code ignored;
            if (!fs::is_regular_file(it->path(), ignored)) continue;
            if (extension.empty() || it->path().extension() == extension) paths.push_back(it->path().lexically_normal().string());
        }
    };
    collect(fs::path(_path) / directory);
    // Only the chosen language is added, without the development or Base folders. A file present
    // in both places is listed twice, once per path.
    collect(fs::path(_path) / (preferredLocalizations().front() + ".lproj") / directory);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Returns the cached table or parses it once. A missing file is cached as an empty table too, so a
// file added later is not noticed by this bundle.
std::shared_ptr<const NSBundle::Table> NSBundle::tableFor(const std::string& localization,
                                                          const std::string& table) const {
    // The separator keeps pairs apart that would otherwise run together, such as "a" with "bc" and
    // "ab" with "c".
    std::string cacheKey = localization + '\n' + table;
    {
        std::lock_guard lock(_tablesMutex);
        if (auto it = _tables.find(cacheKey); it != _tables.end()) return it->second;
    }
    // Reading and parsing happen outside the lock, so a slow file does not hold up lookups in
    // other tables.
    auto parsed = std::make_shared<Table>();
    // A table name with a slash gets no path and ends as an empty table.
    std::string path = table.find('/') == std::string::npos ? findResource(table + ".strings", "", localization) : std::string();
    bool ok = false;
    std::string bytes = path.empty() ? std::string() : readWholeFile(path, &ok);
    if (ok) {
        std::string text = tableTextAsUTF8(bytes);
        StringsParser parser(text);
        if (!parser.parse(*parsed))
            NSLog("NSBundle: %s is malformed at line %zu; %zu entries before it are used",
              path, parser.line(), parsed->size());
    }
    std::lock_guard lock(_tablesMutex);
    // If two threads parsed the same table, emplace keeps the first one stored and both callers
    // receive that one.
    return _tables.emplace(cacheKey, std::move(parsed)).first->second;
}

std::string NSBundle::localizedStringForKey(const std::string& key, const std::string& value,
                                            const std::string& table) const {
    auto strings = tableFor(preferredLocalizations().front(), table.empty() ? "Localizable" : table);
    // An entry whose translation is empty is still returned as it stands; the fallback below
    // applies only to missing keys.
    if (auto it = strings->find(key); it != strings->end()) return it->second;
    return value.empty() ? key : value;
}

// The unnamed last parameter is accepted for the caller's notes to translators and has no effect.
std::string NSLocalizedString(const std::string& key, const std::string&) {
    return NSBundle::mainBundle()->localizedStringForKey(key, "", "");
}

std::string NSLocalizedStringFromTable(const std::string& key, const std::string& table, const std::string&) {
    return NSBundle::mainBundle()->localizedStringForKey(key, "", table);
}

std::string NSLocalizedStringFromTableInBundle(const std::string& key, const std::string& table,
                                               const std::shared_ptr<NSBundle>& bundle, const std::string&) {
    // Without a bundle there is no table to search, so the key itself is the text.
    return bundle ? bundle->localizedStringForKey(key, "", table) : key;
}

std::string NSLocalizedStringWithDefaultValue(const std::string& key, const std::string& table,
                                              const std::shared_ptr<NSBundle>& bundle, const std::string& value,
                                              const std::string&) {
    // Repeats the fallback of localizedStringForKey, so a null bundle behaves like one that lacks
    // the key.
    if (!bundle) return value.empty() ? key : value;
    return bundle->localizedStringForKey(key, value, table);
}
