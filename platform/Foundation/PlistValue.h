#pragma once
// One value of the kinds that dictionaries, arrays, user defaults, notification user info and request
// parameters hold: null, bool, number (integer or real), text, date, data, array, dictionary.
//
// Reads are lenient, as the design relies on: a number reads as text and a numeric text as a number;
// a missing key or a value of another kind reads as the platform's default (empty text, 0, NO).
// Arrays and dictionaries are shared until one copy is changed.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSObjCRuntime.h"

class PlistValue {
public:
    using Array = std::vector<PlistValue>;
    using Dictionary = std::map<std::string, PlistValue>;
    enum class Type { Null, Bool, Integer, Real, String, Date, Data, Array, Dictionary };

    PlistValue() = default;
    PlistValue(std::nullptr_t) {}
    PlistValue(bool value) : _storage(value) {}
    PlistValue(int value) : _storage(static_cast<long long>(value)) {}
    PlistValue(long value) : _storage(static_cast<long long>(value)) {}
    PlistValue(long long value) : _storage(value) {}
    PlistValue(unsigned value) : _storage(static_cast<long long>(value)) {}
    PlistValue(unsigned long value) : _storage(static_cast<long long>(value)) {}
    PlistValue(unsigned long long value) : _storage(static_cast<long long>(value)) {}
    PlistValue(double value) : _storage(value) {}
    PlistValue(float value) : _storage(static_cast<double>(value)) {}
    PlistValue(const char* value) : _storage(std::string(value ? value : "")) {}
    PlistValue(std::string value) : _storage(std::move(value)) {}
    PlistValue(std::string_view value) : _storage(std::string(value)) {}
    PlistValue(NSDate value) : _storage(value) {}
    PlistValue(NSData value) : _storage(std::move(value)) {}
    PlistValue(Array value);
    PlistValue(Dictionary value);
    PlistValue(const PlistValue&) = default;
    PlistValue(PlistValue&&) noexcept = default;
    // `value = value["key"]` assigns from inside the container being replaced: take the new storage out first.
    PlistValue& operator=(const PlistValue& other) {
        Storage copy = other._storage;
        _storage = std::move(copy);
        return *this;
    }
    PlistValue& operator=(PlistValue&& other) noexcept {
        Storage moved = std::move(other._storage);
        _storage = std::move(moved);
        return *this;
    }
    ~PlistValue() = default;

    static PlistValue array(std::initializer_list<PlistValue> items = {});
    static PlistValue dictionary(std::initializer_list<std::pair<const std::string, PlistValue>> items = {});

    Type type() const { return static_cast<Type>(_storage.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isNumber() const { return type() == Type::Bool || type() == Type::Integer || type() == Type::Real; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isString() const { return type() == Type::String; }
    bool isDate() const { return type() == Type::Date; }
    bool isData() const { return type() == Type::Data; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // Lenient reads. Texts convert by the platform's prefix rules ("12abc" is 12, "abc" is 0).
    std::string stringValue() const;  // numbers as the platform prints them, YES/NO as "1"/"0"
    int intValue() const;
    NSInteger integerValue() const;
    long long longLongValue() const;
    double doubleValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }
    bool boolValue() const;
    NSDate dateValue() const;  // the date, else 1970
    NSData dataValue() const;  // the data, else empty

    // The container, or an empty one when the value is of another kind.
    const Array& arrayValue() const;
    const Dictionary& dictionaryValue() const;
    // Mutable access turns a null value into an empty container of that kind.
    Array& mutableArray();
    Dictionary& mutableDictionary();

    // Element access: a null value for a missing key, an index out of range or a value of another kind.
    const PlistValue& operator[](const std::string& key) const;
    const PlistValue& operator[](const char* key) const { return (*this)[std::string(key)]; }
    const PlistValue& operator[](size_t index) const;
    const PlistValue& operator[](int index) const { return index < 0 ? null() : (*this)[size_t(index)]; }
    // Assignment by key: makes a null value a dictionary.
    PlistValue& operator[](const std::string& key) { return mutableDictionary()[key]; }
    PlistValue& operator[](const char* key) { return mutableDictionary()[key]; }
    // Index reads on a mutable value stay reads; these keep a literal 0 from reading as a key.
    const PlistValue& operator[](size_t index) { return std::as_const(*this)[index]; }
    const PlistValue& operator[](int index) { return std::as_const(*this)[index]; }
    bool contains(const std::string& key) const;
    NSUInteger count() const;  // elements of an array or dictionary, else 0
    void append(PlistValue value) { mutableArray().push_back(std::move(value)); }

    bool operator==(const PlistValue& other) const;
    // The platform's description: texts quoted only where needed, "{ key = value; }", "( a, b )".
    std::string description() const;

    static const PlistValue& null();

private:
    using Storage = std::variant<std::monostate, bool, long long, double, std::string, NSDate, NSData,
                                 std::shared_ptr<Array>, std::shared_ptr<Dictionary>>;
    Storage _storage;
};

using NSArray = PlistValue::Array;
using NSDictionary = PlistValue::Dictionary;
