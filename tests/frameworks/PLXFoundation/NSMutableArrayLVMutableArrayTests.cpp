/*
 * Pins down list edits that tolerate bad input: null values are skipped, an insertion index past
 * the end appends, and a removal not wholly inside the list does nothing. The helpers edit in
 * place, so in the add and remove tests each expectation builds on the edits before it, and
 * reordering calls changes the results. The index-set test instead starts every row from a fresh
 * list.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Foundation/NSObject.h"
#include "PLXFoundation/NSMutableArray+LVMutableArray.h"

using namespace LVMutableArray;

namespace {

class InsertedDevice : public NSObject {};

TEST(LVMutableArray, AddAndInsertSkipNone) {
    NSArray list{"a", "b"};
    lv_addSafeObject(list, "c");
    lv_addSafeObject(list, PlistValue());
    EXPECT_EQ(list, (NSArray{"a", "b", "c"}));

    lv_insertSafeObject(list, "x", 0);
    lv_insertSafeObject(list, "y", 99);  // past the end: appended
    lv_insertSafeObject(list, PlistValue(), 1);
    lv_insertSafeObject(list, "z", -1);  // a negative index is a huge unsigned one: appended
    EXPECT_EQ(list, (NSArray{"x", "a", "b", "c", "y", "z"}));

    // The same helpers accept a typed vector of shared pointers, where a null pointer counts as no
    // value. Index 5 lies past the end of the still empty vector, so the one device is appended.
    std::vector<std::shared_ptr<InsertedDevice>> devices;
    lv_addSafeObject(devices, nullptr);
    lv_insertSafeObject(devices, NSNew<InsertedDevice>(), 5);
    EXPECT_EQ(devices.size(), 1u);

    // A value that holds no list is left as it was instead of being turned into one.
    PlistValue text("not a list");
    lv_addSafeObject(text, 1);
    EXPECT_EQ(text, PlistValue("not a list"));
    PlistValue wrapped = PlistValue::array({1});
    lv_insertSafeObject(wrapped, 0, 0);
    EXPECT_EQ(wrapped, PlistValue::array({0, 1}));
}

TEST(LVMutableArray, InsertSafeArray) {
    const NSArray items{"p", "q"};
    struct Case {
        const char* name;
        // The absent case reaches the helper as a null pointer, which differs from an empty set.
        // Indexes apply to the list as it grows: with {0, 2}, "p" goes in first, and "q" then
        // lands at 2 of {"p", 1, 2, 3}.
        std::optional<std::set<NSUInteger>> indexes;
        NSArray expected;
    } cases[] = {
        {"at their indexes", std::set<NSUInteger>{0, 2}, {"p", 1, "q", 2, 3}},
        {"first index at the list's count", std::set<NSUInteger>{2, 3}, {1, 2, "p", "q", 3}},
        // The first index is held to the count of the list given, not of the receiver.
        {"at the receiver's end", std::set<NSUInteger>{3, 4}, {1, 2, 3, PlistValue(items)}},
        {"count differs", std::set<NSUInteger>{0}, {1, 2, 3, PlistValue(items)}},
        {"first index above the list's count", std::set<NSUInteger>{3, 5}, {1, 2, 3, PlistValue(items)}},
        {"an index past the grown end appends", std::set<NSUInteger>{1, 90}, {1, "p", 2, 3, "q"}},
        {"no index set", std::nullopt, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        NSArray list{1, 2, 3};
        lv_insertSafeArray(list, items, c.indexes ? &*c.indexes : nullptr);
        EXPECT_EQ(list, c.expected) << c.name;
    }
    // Nothing to insert and no indexes: the counts agree at zero, yet there is no first index to
    // look at.
    NSArray list{1};
    const std::set<NSUInteger> none;
    lv_insertSafeArray(list, {}, &none);
    EXPECT_EQ(list, (NSArray{1}));
}

TEST(LVMutableArray, RemoveOnlyWhatLiesInside) {
    NSArray list{0, 1, 2, 3, 4};
    lv_safeRemoveObjectAtIndex(list, 5);
    lv_safeRemoveObjectAtIndex(list, -1);
    EXPECT_EQ(list.size(), 5u);
    lv_safeRemoveObjectAtIndex(list, 4);
    EXPECT_EQ(list, (NSArray{0, 1, 2, 3}));

    lv_safeRemoveObjectsInRange(list, NSMakeRange(2, 3));  // past the end: nothing
    // 1 plus the largest unsigned value wraps to 0, so a bounds test on the plain sum would accept
    // this range.
    lv_safeRemoveObjectsInRange(list, NSMakeRange(1, ~NSUInteger(0)));  // overflowing: nothing
    lv_safeRemoveObjectsInRange(list, NSMakeRange(9, 0));
    EXPECT_EQ(list.size(), 4u);
    lv_safeRemoveObjectsInRange(list, NSMakeRange(1, 2));
    EXPECT_EQ(list, (NSArray{0, 3}));
    lv_safeRemoveObjectsInRange(list, NSMakeRange(2, 0));
    EXPECT_EQ(list, (NSArray{0, 3}));

    PlistValue wrapped = PlistValue::array({1, 2});
    lv_safeRemoveObjectAtIndex(wrapped, 0);
    lv_safeRemoveObjectsInRange(wrapped, NSMakeRange(0, 5));
    EXPECT_EQ(wrapped, PlistValue::array({2}));
    PlistValue number(5);
    lv_safeRemoveObjectAtIndex(number, 0);
    EXPECT_EQ(number, PlistValue(5));
}

}  // namespace
