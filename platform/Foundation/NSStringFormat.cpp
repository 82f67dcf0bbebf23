// The platform's format strings, over a typed argument list: the parser never reads past the
// arguments it was given and never lets a directive pick the C type, so no format is undefined.

#include <cmath>
#include <cstdio>

#include "Foundation/NSObject.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringPrivate.h"
#include "Foundation/PlistValue.h"

using NSStringPrivate::appendUtf8;
using NSStringPrivate::decodeUtf8;

namespace NSString {

// Text is parsed with longLongValue, pointers give their address, and unsigned values above
// INT64_MAX keep their bits and so turn negative. The "*" width and precision read their arguments
// through here too.
long long FormatArgument::signedValue() const {
    switch (_kind) {
    case Kind::Signed:
    case Kind::Bool: return _signed;
    case Kind::Unsigned: return static_cast<long long>(_unsigned);
    case Kind::Real: {
        // A cast from NaN or an out-of-range double is undefined, so both are settled first. The
        // bound is 2^63, the first double past INT64_MAX: 1e30 gives INT64_MAX and -1e30 gives
        // INT64_MIN.
        if (std::isnan(_real)) return 0;
        if (_real >= 9.2233720368547758e18) return INT64_MAX;
        if (_real <= -9.2233720368547758e18) return INT64_MIN;
        return static_cast<long long>(_real);
    }
    case Kind::Text: return longLongValue(_text);
    case Kind::Plist: return _plist->longLongValue();
    case Kind::Pointer: return static_cast<long long>(reinterpret_cast<uintptr_t>(_pointer));
    case Kind::Object: return static_cast<long long>(reinterpret_cast<uintptr_t>(_object));
    case Kind::Null: return 0;
    }
    return 0;
}

unsigned long long FormatArgument::unsignedValue() const {
    switch (_kind) {
    case Kind::Unsigned: return _unsigned;
    case Kind::Real: {
        // From -1 downwards the signed conversion is used, so -1.0 becomes the bit pattern of -1,
        // which is UINT64_MAX. Between -1 and 0 the last cast truncates to 0.
        if (std::isnan(_real) || _real <= -1) return static_cast<unsigned long long>(signedValue());
        if (_real >= 1.8446744073709552e19) return UINT64_MAX;
        return static_cast<unsigned long long>(_real);
    }
    case Kind::Plist:
        if (_plist->isReal() && _plist->doubleValue() >= 9.2233720368547758e18)
            return static_cast<unsigned long long>(_plist->doubleValue());
        return static_cast<unsigned long long>(_plist->longLongValue());
    default: return static_cast<unsigned long long>(signedValue());
    }
}

// Objects, pointers and null have no numeric reading here and give 0, so "%f" over them prints
// 0.000000.
double FormatArgument::realValue() const {
    switch (_kind) {
    case Kind::Real: return _real;
    case Kind::Signed:
    case Kind::Bool: return static_cast<double>(_signed);
    case Kind::Unsigned: return static_cast<double>(_unsigned);
    case Kind::Text: return doubleValue(_text);
    case Kind::Plist: return _plist->doubleValue();
    default: return 0;
    }
}

std::string FormatArgument::objectDescription() const {
    switch (_kind) {
    case Kind::Null: return "(null)";
    case Kind::Text: return std::string(_text);
    case Kind::Object: return _object->description();
    case Kind::Plist:
        // Scalars print as their bare value; containers and the remaining types go through
        // description.
        switch (_plist->type()) {
        case PlistValue::Type::Null: return "(null)";
        case PlistValue::Type::String:
        case PlistValue::Type::Integer:
        case PlistValue::Type::Real:
        case PlistValue::Type::Bool:
        case PlistValue::Type::Date: return _plist->stringValue();
        default: return _plist->description();
        }
    case Kind::Signed:
    case Kind::Bool: return std::to_string(_signed);
    case Kind::Unsigned: return std::to_string(_unsigned);
    case Kind::Real: return PlistValue(_real).stringValue();
    case Kind::Pointer: {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%p", _pointer);
        return buffer;
    }
    }
    return "(null)";
}

// Keeps the argument's own type where a plist has one, so a Bool stays a Bool. Objects and
// pointers are stored as their description text.
PlistValue FormatArgument::plistValue() const {
    switch (_kind) {
    case Kind::Null: return PlistValue();
    case Kind::Signed: return PlistValue(_signed);
    case Kind::Unsigned: return PlistValue(_unsigned);
    case Kind::Bool: return PlistValue(_signed != 0);
    case Kind::Real: return PlistValue(_real);
    case Kind::Text: return PlistValue(std::string(_text));
    case Kind::Plist: return *_plist;
    case Kind::Object:
    case Kind::Pointer: return PlistValue(objectDescription());
    }
    return PlistValue();
}

namespace {

// Bounds width and precision alike, written out or taken from an argument, so that one directive
// cannot ask for an arbitrarily large fill.
constexpr int kMaxWidth = 4096;

// A width or precision of -1 means none was given, which differs from 0: "%.0f" prints no
// decimals, "%f" prints six.
struct Directive {
    std::string flags;
    int width = -1;
    int precision = -1;
    std::string length;  // "", hh, h, l, ll, q, z, t, j, L
    char conversion = 0;
};

bool isDigitChar(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal number at i, capped at kMaxWidth; -1 when there are no digits.
int readNumber(std::string_view f, size_t& i) {
    if (i >= f.size() || !isDigitChar(f[i])) return -1;
    long value = 0;
    while (i < f.size() && isDigitChar(f[i])) {
        // Past the cap the digits are still consumed but no longer added, so a long number cannot
        // overflow. "99999" stops at 9999 and returns 4096 with i after the fifth digit.
        if (value <= kMaxWidth) value = value * 10 + (f[i] - '0');
        ++i;
    }
    return static_cast<int>(value > kMaxWidth ? kMaxWidth : value);
}

class Formatter {
public:
    Formatter(const FormatArgument* args, size_t count) : _args(args), _count(count) {}

    // The counter moves on even past the end, where at() answers with the shared default argument.
    // Positional access leaves the counter alone, so "%2$@ %@" prints the second argument and then
    // the first.
    const FormatArgument& next() { return at(_next++); }
    const FormatArgument& at(size_t index) const {
        static const FormatArgument missing;
        return index < _count ? _args[index] : missing;
    }

private:
    const FormatArgument* _args;
    size_t _count;
    size_t _next = 0;
};

// Fills with spaces, on the right with the '-' flag and otherwise on the left. The length is
// passed in because width counts characters, not bytes: "é" in width 3 gets two spaces though it
// takes two bytes.
std::string pad(std::string text, const Directive& d, size_t visibleLength) {
    if (d.width < 0 || visibleLength >= static_cast<size_t>(d.width)) return text;
    std::string fill(static_cast<size_t>(d.width) - visibleLength, ' ');
    return d.flags.find('-') != std::string::npos ? text + fill : fill + text;
}

size_t codePointCount(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++n) i += decodeUtf8(text, i).size;
    return n;
}

// The text cut to at most precision bytes, at a code point boundary.
std::string cutToBytes(std::string text, int precision) {
    if (precision < 0 || text.size() <= static_cast<size_t>(precision)) return text;
    size_t end = 0;
    // Takes whole code points while they fit: with precision 2, the "é" of "aé" would end at byte
    // 3, so only "a" is kept.
    while (end < text.size()) {
        size_t size = decodeUtf8(text, end).size;
        if (end + size > static_cast<size_t>(precision)) break;
        end += size;
    }
    text.resize(end);
    return text;
}

// The caller supplies length and conversion letters that match the C type it passes, so the length
// written in the format never reaches snprintf. The apostrophe flag is dropped because standard C
// does not define it.
std::string cFormat(const Directive& d, const char* lengthAndConversion) {
    std::string conversion = "%";
    for (char c : d.flags)
        if (c != '\'') conversion += c;
    if (d.width >= 0) conversion += std::to_string(d.width);
    if (d.precision >= 0) conversion += "." + std::to_string(d.precision);
    conversion += lengthAndConversion;
    return conversion;
}

// T must match the conversion text. The first call reports the full length; "%f" of 1e300 needs
// 308 characters, does not fit the small buffer and is printed again at the exact size.
template <class T> std::string printC(const std::string& conversion, T value) {
    char small[128];
    int n = std::snprintf(small, sizeof small, conversion.c_str(), value);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), conversion.c_str(), value);
    big.resize(static_cast<size_t>(n));
    return big;
}

// The value is cut to the named width but printed as long long: 300 under "%hhd" gives 44, and
// 4294967297 under "%d" gives 1. The other lengths keep all 64 bits.
std::string formatSigned(const Directive& d, const FormatArgument& arg) {
    long long v = arg.signedValue();
    // The C width the length modifier names.
    if (d.length == "hh") v = static_cast<signed char>(v);
    else if (d.length == "h") v = static_cast<short>(v);
    else if (d.length.empty()) v = static_cast<int>(v);
    return printC(cFormat(d, "lld"), v);
}

std::string formatUnsigned(const Directive& d, const FormatArgument& arg) {
    unsigned long long v = arg.unsignedValue();
    // A signed -1 arrives as 64 one bits, and this cut makes it 255 under "%hhu" and 4294967295
    // under "%u".
    if (d.length == "hh") v = static_cast<unsigned char>(v);
    else if (d.length == "h") v = static_cast<unsigned short>(v);
    else if (d.length.empty()) v = static_cast<unsigned int>(v);
    char conversion[4] = {'l', 'l', d.conversion == 'U' ? 'u' : d.conversion == 'O' ? 'o' : d.conversion, 0};
    return printC(cFormat(d, conversion), v);
}

std::string formatRealDirective(const Directive& d, const FormatArgument& arg) {
    char conversion[2] = {d.conversion, 0};
    return printC(cFormat(d, conversion), arg.realValue());
}

// The code is re-encoded as UTF-8: 0xE9 under "%c" gives "é", two bytes but one visible character.
// Zero adds no character, so the padding then fills the whole width.
std::string formatCharacter(const Directive& d, const FormatArgument& arg) {
    unsigned long long v = arg.unsignedValue();
    char32_t c;
    if (d.conversion == 'c' && d.length.empty()) c = static_cast<unsigned char>(v);  // a byte, read as Latin-1
    else if (d.conversion == 'C' && d.length.empty()) c = static_cast<char16_t>(v);  // one UTF-16 unit
    else c = static_cast<char32_t>(v);
    std::string out;
    if (c != 0) appendUtf8(out, c);
    return pad(out, d, c != 0 ? 1 : 0);
}

std::string formatText(const Directive& d, const FormatArgument& arg) {
    std::string text = arg.kind() == FormatArgument::Kind::Null ? "(null)" : arg.objectDescription();
    // Cut first and counted second: precision limits bytes, while width counts the code points
    // that remain.
    text = cutToBytes(std::move(text), d.precision);
    return pad(text, d, codePointCount(text));
}

std::string formatObject(const Directive& d, const FormatArgument& arg) {
    std::string text = arg.objectDescription();
    return pad(text, d, codePointCount(text));
}

// The address is written by hand because C leaves the output of %p to the implementation. A null
// argument prints "0x0".
std::string formatPointer(const Directive& d, const FormatArgument& arg) {
    unsigned long long v = arg.unsignedValue();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%llx", v);
    return pad(buffer, d, std::char_traits<char>::length(buffer));
}

}  // namespace

// Copies literal text up to each '%', then parses position, flags, width, precision, length and
// conversion in that order. The start index keeps the place of the '%' so that an incomplete or
// unknown directive can be copied out unchanged.
std::string stringWithFormatArguments(std::string_view f, const FormatArgument* arguments, size_t count) {
    Formatter args(arguments, count);
    std::string out;
    out.reserve(f.size() + 16);
    size_t i = 0;
    while (i < f.size()) {
        size_t percent = f.find('%', i);
        if (percent == std::string_view::npos) {
            out += f.substr(i);
            break;
        }
        out += f.substr(i, percent - i);
        size_t start = percent;
        i = percent + 1;
        if (i >= f.size()) {
            out += '%';
            break;
        }
        if (f[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Positional argument "n$".
        std::optional<size_t> position;
        {
            // Reads ahead on a copy of i, since the digits are a position only when '$' follows.
            // In "%5d" the number stays in place and is read again as the width.
            size_t j = i;
            int n = readNumber(f, j);
            if (n > 0 && j < f.size() && f[j] == '$') {
                position = static_cast<size_t>(n - 1);
                i = j + 1;
            }
        }
        Directive d;
        while (i < f.size() && std::string_view("-+ #0'").find(f[i]) != std::string_view::npos) d.flags += f[i++];
        // Clamps before narrowing to int. Arguments are taken in the order written, so "%*.*f"
        // uses up the width, the precision and then the value.
        auto starValue = [&](size_t& j) -> int {
            // "*" or "*m$": the value comes from an argument.
            ++j;
            size_t k = j;
            int n = readNumber(f, k);
            const FormatArgument* source;
            if (n > 0 && k < f.size() && f[k] == '$') {
                source = &args.at(static_cast<size_t>(n - 1));
                j = k + 1;
            } else {
                source = &args.next();
            }
            long long v = source->signedValue();
            return static_cast<int>(v > kMaxWidth ? kMaxWidth : v < -kMaxWidth ? -kMaxWidth : v);
        };
        if (i < f.size() && f[i] == '*') {
            int w = starValue(i);
            // A negative width argument means left alignment, as in C: -5 becomes the '-' flag and
            // width 5.
            if (w < 0) {
                d.flags += '-';
                w = -w;
            }
            d.width = w;
        } else {
            d.width = readNumber(f, i);
        }
        if (i < f.size() && f[i] == '.') {
            ++i;
            if (i < f.size() && f[i] == '*') {
                // A negative precision argument counts as none given, whereas a '.' without digits
                // means 0.
                int p = starValue(i);
                d.precision = p < 0 ? -1 : p;
            } else {
                int p = readNumber(f, i);
                d.precision = p < 0 ? 0 : p;
            }
        }
        // The two-letter lengths come first, or "hhd" would match "h" and leave the second h to be
        // taken as the conversion.
        static constexpr std::string_view lengths[] = {"hh", "ll", "h", "l", "q", "z", "t", "j", "L"};
        for (std::string_view l : lengths) {
            if (f.substr(i, l.size()) == l) {
                d.length = l == "q" ? "ll" : std::string(l);
                i += l.size();
                break;
            }
        }
        if (i >= f.size()) {
            out += f.substr(start);
            break;
        }
        d.conversion = f[i++];
        // Called only in the cases that convert, so an unknown letter does not use up the next
        // argument.
        auto argument = [&]() -> const FormatArgument& { return position ? args.at(*position) : args.next(); };
        switch (d.conversion) {
        case '@': out += formatObject(d, argument()); break;
        case 'd':
        case 'i':
        case 'D': out += formatSigned(d, argument()); break;
        case 'u':
        case 'U':
        case 'o':
        case 'O':
        case 'x':
        case 'X': out += formatUnsigned(d, argument()); break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': out += formatRealDirective(d, argument()); break;
        case 'c':
        case 'C': out += formatCharacter(d, argument()); break;
        case 's':
        case 'S': out += formatText(d, argument()); break;
        case 'p': out += formatPointer(d, argument()); break;
        default:
            // Not a conversion: copied as written, no argument taken.
            out += f.substr(start, i - start);
            break;
        }
    }
    return out;
}

}  // namespace NSString
