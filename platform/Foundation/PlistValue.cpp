/*
 * Implements the conversions, container access, comparison and printing of the property-list
 * value. Each method switches on type(), which is the index of the variant's current alternative,
 * so the Type list and the Storage list must keep the same order or std::get would throw. Copies
 * of a container value share one heap object, and the two mutable accessors are where a shared one
 * is split before it changes. Reads return defaults for a kind they cannot convert, and element
 * reads fall back to one shared null value.
 */
#include "Foundation/PlistValue.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "Foundation/NSString.h"

PlistValue::PlistValue(Array value) : _storage(std::make_shared<Array>(std::move(value))) {}
PlistValue::PlistValue(Dictionary value) : _storage(std::make_shared<Dictionary>(std::move(value))) {}

PlistValue PlistValue::array(std::initializer_list<PlistValue> items) { return PlistValue(Array(items)); }
PlistValue PlistValue::dictionary(std::initializer_list<std::pair<const std::string, PlistValue>> items) {
    return PlistValue(Dictionary(items));
}

// One object for the whole program, so element reads can return a reference even when nothing was
// found.
const PlistValue& PlistValue::null() {
    static const PlistValue value;
    return value;
}

namespace {
std::string plistRealText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // Whole numbers below 1e15 print like integers, so 3.0 gives 3, and the bound also keeps the
    // cast within range. From 1e15 on the shortest form is used, which prints that value as 1e+15.
    if (value == std::floor(value) && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Casting a double outside the long long range is undefined in C++, so such values stop at the
// nearest limit and NaN gives 0.
long long clampToLongLong(double value) {
    if (std::isnan(value)) return 0;
    // The constant is 2 to the power 63, one more than the largest long long, so equality must be
    // caught as well.
    if (value >= 9.2233720368547758e18) return std::numeric_limits<long long>::max();
    if (value <= -9.2233720368547758e18) return std::numeric_limits<long long>::min();
    return static_cast<long long>(value);
}
}  // namespace

std::string PlistValue::stringValue() const {
    switch (type()) {
    case Type::String: return std::get<std::string>(_storage);
    case Type::Integer: return std::to_string(std::get<long long>(_storage));
    case Type::Real: return plistRealText(std::get<double>(_storage));
    case Type::Bool: return std::get<bool>(_storage) ? "1" : "0";
    case Type::Date: return std::get<NSDate>(_storage).description();
    case Type::Data: return std::get<NSData>(_storage).string();
    // Null, arrays and dictionaries have no text form here; description() prints those.
    default: return {};
    }
}

long long PlistValue::longLongValue() const {
    switch (type()) {
    case Type::Integer: return std::get<long long>(_storage);
    case Type::Real: return clampToLongLong(std::get<double>(_storage));
    case Type::Bool: return std::get<bool>(_storage) ? 1 : 0;
    case Type::String: return NSString::longLongValue(std::get<std::string>(_storage));
    default: return 0;
    }
}

NSInteger PlistValue::integerValue() const { return static_cast<NSInteger>(longLongValue()); }

int PlistValue::intValue() const {
    if (isString()) return NSString::intValue(std::get<std::string>(_storage));
    // NSNumber's intValue truncates to 32 bits like a C cast.
    return static_cast<int>(longLongValue());
}

double PlistValue::doubleValue() const {
    switch (type()) {
    case Type::Integer: return static_cast<double>(std::get<long long>(_storage));
    case Type::Real: return std::get<double>(_storage);
    case Type::Bool: return std::get<bool>(_storage) ? 1.0 : 0.0;
    case Type::String: return NSString::doubleValue(std::get<std::string>(_storage));
    default: return 0;
    }
}

bool PlistValue::boolValue() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(_storage);
    case Type::Integer: return std::get<long long>(_storage) != 0;
    // Compared as a double and not through longLongValue, which would turn 0.5 into 0 and so into
    // false.
    case Type::Real: return std::get<double>(_storage) != 0;
    case Type::String: return NSString::boolValue(std::get<std::string>(_storage));
    default: return false;
    }
}

NSDate PlistValue::dateValue() const { return isDate() ? std::get<NSDate>(_storage) : NSDate(); }
NSData PlistValue::dataValue() const {
    if (isData()) return std::get<NSData>(_storage);
    return {};
}

// The reference points into storage this value holds, so do not keep it past an assignment to the
// value or the value's end.
const PlistValue::Array& PlistValue::arrayValue() const {
    static const Array empty;
    return isArray() ? *std::get<std::shared_ptr<Array>>(_storage) : empty;
}

const PlistValue::Dictionary& PlistValue::dictionaryValue() const {
    static const Dictionary empty;
    return isDictionary() ? *std::get<std::shared_ptr<Dictionary>>(_storage) : empty;
}

PlistValue::Array& PlistValue::mutableArray() {
    // Whatever the value held before, be it null, a text or a dictionary, is replaced by an empty
    // array.
    if (!isArray()) _storage = std::make_shared<Array>();
    auto& shared = std::get<std::shared_ptr<Array>>(_storage);
    // After b = a both point to one array, the count is 2, and a change through b first gives b
    // its own copy while a keeps the old one. The copy is shallow: nested containers stay shared
    // until they are changed themselves. Ask for the reference anew after copying the value, since
    // an older one still points into what both now share.
    if (shared.use_count() > 1) shared = std::make_shared<Array>(*shared);
    return *shared;
}

PlistValue::Dictionary& PlistValue::mutableDictionary() {
    if (!isDictionary()) _storage = std::make_shared<Dictionary>();
    auto& shared = std::get<std::shared_ptr<Dictionary>>(_storage);
    if (shared.use_count() > 1) shared = std::make_shared<Dictionary>(*shared);
    return *shared;
}

const PlistValue& PlistValue::operator[](const std::string& key) const {
    if (!isDictionary()) return null();
    const auto& dictionary = dictionaryValue();
    // find is used because the map's own operator[] would insert the missing key, and the
    // dictionary may be shared with other values.
    auto it = dictionary.find(key);
    return it == dictionary.end() ? null() : it->second;
}

const PlistValue& PlistValue::operator[](size_t index) const {
    const auto& items = arrayValue();
    return index < items.size() ? items[index] : null();
}

// True also for a key whose value is null, which operator[] cannot tell from a missing key.
bool PlistValue::contains(const std::string& key) const { return dictionaryValue().count(key) > 0; }

NSUInteger PlistValue::count() const {
    if (isArray()) return arrayValue().size();
    if (isDictionary()) return dictionaryValue().size();
    return 0;
}

bool PlistValue::operator==(const PlistValue& other) const {
    // Numbers compare by value across kinds, as NSNumber does (@1 == @1.0 == @YES).
    if (isNumber() && other.isNumber()) {
        // With a real on either side both are compared as doubles, so the integer 9007199254740993
        // equals the real 9007199254740992. Two integers or bools are compared exactly.
        if ((isReal() || other.isReal())) return doubleValue() == other.doubleValue();
        return longLongValue() == other.longLongValue();
    }
    // From here on the kinds must match, so the text "1" does not equal the number 1.
    if (type() != other.type()) return false;
    switch (type()) {
    // Containers are compared by content. Comparing _storage would compare the shared pointers and
    // call two equal arrays different.
    case Type::Array: return arrayValue() == other.arrayValue();
    case Type::Dictionary: return dictionaryValue() == other.dictionaryValue();
    default: return _storage == other._storage;
    }
}

namespace {
bool needsQuotes(const std::string& text) {
    // Without quotes an empty text would print as nothing at all.
    if (text.empty()) return true;
    // unsigned char keeps the argument of isalnum in its valid range. Bytes of non-ASCII
    // characters need no quotes, while a space or hyphen does: a-b prints as "a-b".
    for (unsigned char c : text)
        if (!(std::isalnum(c) || c == '_' || c == '.' || c == '/' || c == '$' || c == ':' || c >= 0x80)) return true;
    return false;
}

std::string quoted(const std::string& text) {
    if (!needsQuotes(text)) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        // A line break is written as a backslash and n, so a text never breaks the line layout of
        // the description.
        if (c == '\n') { out += "\\n"; continue; }
        out += c;
    }
    return out + "\"";
}

// The caller has already placed the cursor, so a value starts without padding and only the lines
// it opens itself are indented. At indent 1 the items get 8 spaces and the closing bracket 4.
void describe(const PlistValue& value, std::string& out, int indent) {
    std::string pad(indent * 4, ' '), inner((indent + 1) * 4, ' ');
    switch (value.type()) {
    case PlistValue::Type::Null: out += "<null>"; break;
    case PlistValue::Type::String: out += quoted(value.stringValue()); break;
    case PlistValue::Type::Data: out += value.dataValue().description(); break;
    case PlistValue::Type::Array: {
        out += "(\n";
        const auto& items = value.arrayValue();
        for (size_t i = 0; i < items.size(); ++i) {
            out += inner;
            describe(items[i], out, indent + 1);
            // Array items are separated, with no comma after the last one, while every dictionary
            // entry below ends with a semicolon.
            out += i + 1 < items.size() ? ",\n" : "\n";
        }
        out += pad + ")";
        break;
    }
    case PlistValue::Type::Dictionary: {
        out += "{\n";
        for (const auto& [key, item] : value.dictionaryValue()) {
            out += inner + quoted(key) + " = ";
            describe(item, out, indent + 1);
            out += ";\n";
        }
        out += pad + "}";
        break;
    }
    // Bools, numbers and dates print their text without quotes, so the number -5 prints bare while
    // the text "-5" is quoted for its hyphen.
    default: out += value.stringValue();
    }
}
}  // namespace

std::string PlistValue::description() const {
    std::string out;
    describe(*this, out, 0);
    return out;
}
