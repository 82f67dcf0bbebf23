#pragma once
// NSArray(LVArray): list access that tolerates bad indexes, ranges and absent values.
//
// Lists are std::vector: NSArray (property-list values) or lists of objects (std::shared_ptr). "None" is
// the empty value of the element type: the null value, nullptr. Indexes are unsigned, so a negative
// index arrives as a very large one and finds nothing. A property-list value that is not an array
// reads as an empty list.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSRange.h"
#include "Foundation/PlistValue.h"

namespace LVArray {

namespace internal {
// YES for the empty value of an element type: the null value, nullptr, an empty optional.
inline bool isNone(const PlistValue& value) { return value.isNull(); }
template <class T> bool isNone(const std::shared_ptr<T>& object) { return !object; }
template <class T> bool isNone(const std::optional<T>& value) { return !value; }
template <class T> bool isNone(const T&) { return false; }
}  // namespace internal

// A one-element list, or an empty one for none.
NSArray lv_initSafeArrayWithObject(const PlistValue& object);

// The element, or none when the index is not below the count.
template <class T> T lv_safeObjectAtIndex(const std::vector<T>& array, NSUInteger index) {
    return index < array.size() ? array[index] : T{};
}
const PlistValue& lv_safeObjectAtIndex(const PlistValue& array, NSUInteger index);

// The elements of the range; a range past the end gives the elements from its location to the end,
// a location past the end an empty list.
template <class T> std::vector<T> lv_safeArrayWithRange(const std::vector<T>& array, NSRange range) {
    if (range.location >= array.size()) return {};
    const NSUInteger length = std::min<NSUInteger>(range.length, array.size() - range.location);
    const auto first = array.begin() + static_cast<std::ptrdiff_t>(range.location);
    return std::vector<T>(first, first + static_cast<std::ptrdiff_t>(length));
}
NSArray lv_safeArrayWithRange(const PlistValue& array, NSRange range);

// The index of the first equal element; NSNotFound for none or when there is none.
template <class T> NSUInteger lv_safeIndexOfObject(const std::vector<T>& array, const std::type_identity_t<T>& object) {
    if (internal::isNone(object)) return NSNotFound;
    for (size_t i = 0; i < array.size(); ++i)
        if (array[i] == object) return i;
    return NSNotFound;
}
NSUInteger lv_safeIndexOfObject(const PlistValue& array, const PlistValue& object);

// The list of the main bundle's "<name>.plist" resource; none when it is missing or holds no list.
// Property lists are read in the XML form, and as JSON.
std::optional<NSArray> lv_getArrayWithPlistName(const std::string& name);

}  // namespace LVArray
