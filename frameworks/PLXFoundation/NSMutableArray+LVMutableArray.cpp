/*
 * Applies the list edits to property-list values: each wrapper checks that the value holds an
 * array, then hands its inner list to the overload for plain lists, where the bounds are handled.
 */
#include "PLXFoundation/NSMutableArray+LVMutableArray.h"

namespace LVMutableArray {

void lv_addSafeObject(PlistValue& array, PlistValue object) {
    if (array.isArray()) lv_addSafeObject(array.mutableArray(), std::move(object));
}

void lv_insertSafeObject(PlistValue& array, PlistValue object, NSUInteger index) {
    if (array.isArray()) lv_insertSafeObject(array.mutableArray(), std::move(object), index);
}

void lv_insertSafeArray(NSArray& array, const NSArray& list, const std::set<NSUInteger>* indexSet) {
    if (!indexSet) return;
    // The emptiness test must precede reading the first index; an empty set with an empty list
    // passes and inserts nothing.
    if (indexSet->size() != list.size() || (!indexSet->empty() && *indexSet->begin() > list.size())) {
        array.push_back(PlistValue(list));
        return;
    }
    // Indexes are positions in the grown list, taken in ascending order; one past its end appends.
    auto index = indexSet->begin();
    // Equal sizes keep the index iterator in step. Putting x, y at 0 and 2 into [a, b] gives [x,
    // a, b], then [x, a, y, b].
    for (const PlistValue& item : list) {
        const NSUInteger at = std::min<NSUInteger>(*index++, array.size());
        array.insert(array.begin() + static_cast<std::ptrdiff_t>(at), item);
    }
}

void lv_insertSafeArray(PlistValue& array, const NSArray& list, const std::set<NSUInteger>* indexSet) {
    if (array.isArray()) lv_insertSafeArray(array.mutableArray(), list, indexSet);
}

void lv_safeRemoveObjectAtIndex(PlistValue& array, NSUInteger index) {
    if (array.isArray()) lv_safeRemoveObjectAtIndex(array.mutableArray(), index);
}

void lv_safeRemoveObjectsInRange(PlistValue& array, NSRange range) {
    if (array.isArray()) lv_safeRemoveObjectsInRange(array.mutableArray(), range);
}

}  // namespace LVMutableArray
