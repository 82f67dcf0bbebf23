#pragma once
// NSMutableArray(LVMutableArray): list edits that skip absent values and bad indexes and ranges.
// Lists are std::vector (see NSArray+LVArray.h for "none"). A property-list value that is not an
// array is left as it is.

#include <algorithm>
#include <set>
#include <type_traits>
#include <vector>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSRange.h"
#include "Foundation/PlistValue.h"
#include "PLXFoundation/NSArray+LVArray.h"

namespace LVMutableArray {

// Appends; none is skipped.
template <class T> void lv_addSafeObject(std::vector<T>& array, std::type_identity_t<T> object) {
    if (!LVArray::internal::isNone(object)) array.push_back(std::move(object));
}
void lv_addSafeObject(PlistValue& array, PlistValue object);

// Inserts at the index, or appends when the index is past the end; none is skipped.
template <class T> void lv_insertSafeObject(std::vector<T>& array, std::type_identity_t<T> object, NSUInteger index) {
    if (LVArray::internal::isNone(object)) return;
    index = std::min<NSUInteger>(index, array.size());
    array.insert(array.begin() + static_cast<std::ptrdiff_t>(index), std::move(object));
}
void lv_insertSafeObject(PlistValue& array, PlistValue object, NSUInteger index);

// With as many indexes as the list has elements and a first index not above the list's count, each
// element goes to its index in turn (an index past the grown list's end appends); otherwise the list
// is appended as one element. Without an index set nothing happens.
void lv_insertSafeArray(NSArray& array, const NSArray& list, const std::set<NSUInteger>* indexSet);
void lv_insertSafeArray(PlistValue& array, const NSArray& list, const std::set<NSUInteger>* indexSet);

// Removes the element when the index is below the count.
template <class T> void lv_safeRemoveObjectAtIndex(std::vector<T>& array, NSUInteger index) {
    if (index < array.size()) array.erase(array.begin() + static_cast<std::ptrdiff_t>(index));
}
void lv_safeRemoveObjectAtIndex(PlistValue& array, NSUInteger index);

// Removes the range when it lies within the list (an overflowing location + length does not).
template <class T> void lv_safeRemoveObjectsInRange(std::vector<T>& array, NSRange range) {
    if (range.location > array.size() || range.length > array.size() - range.location) return;
    const auto first = array.begin() + static_cast<std::ptrdiff_t>(range.location);
    array.erase(first, first + static_cast<std::ptrdiff_t>(range.length));
}
void lv_safeRemoveObjectsInRange(PlistValue& array, NSRange range);

}  // namespace LVMutableArray
