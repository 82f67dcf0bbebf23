/*
 * Checks dictionary writes and lookups that tolerate missing or mistyped arguments, on plain
 * dictionaries, on values wrapping one, and on a typed map. Writes edit in place, so the later
 * expectations in the first test depend on the earlier calls. Lookups report a miss through the
 * null value, an empty optional or a null pointer, according to what they return.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Foundation/NSObject.h"
#include "PLXFoundation/NSMutableDictionary+LVMutableDictionary.h"

using namespace LVMutableDictionary;

namespace {

class KeyedDevice : public NSObject {};

TEST(LVMutableDictionary, SetSafeObject) {
    // The "keep" entry is never written again, so its presence in both comparisons shows that the
    // other keys' edits leave it alone.
    NSDictionary dictionary{{"keep", 1}};
    lv_setSafeObject(dictionary, PlistValue("v"), "a");
    lv_setSafeObject(dictionary, PlistValue(), "null");     // the null value becomes ""
    lv_setSafeObject(dictionary, PlistValue("x"), PlistValue());  // a null key changes nothing
    // An array has no text form usable as a key, so the write is dropped like the one with a null
    // key.
    lv_setSafeObject(dictionary, PlistValue("x"), PlistValue::array({1}));
    lv_setSafeObject(dictionary, PlistValue("n"), 7);       // a number key as its text
    EXPECT_EQ(dictionary, (NSDictionary{{"keep", 1}, {"a", "v"}, {"null", ""}, {"7", "n"}}));
    lv_setSafeObject(dictionary, std::nullopt, "a");        // an absent value removes the key
    lv_setSafeObject(dictionary, std::nullopt, "missing");
    EXPECT_EQ(dictionary, (NSDictionary{{"keep", 1}, {"null", ""}, {"7", "n"}}));

    PlistValue wrapped = PlistValue::dictionary();
    lv_setSafeObject(wrapped, PlistValue(2), "b");
    EXPECT_EQ(wrapped["b"], PlistValue(2));
    PlistValue text("not a dictionary");
    // A value of another type is not replaced by a new dictionary.
    lv_setSafeObject(text, PlistValue(2), "b");
    EXPECT_EQ(text, PlistValue("not a dictionary"));
}

TEST(LVMutableDictionary, SafeObjectForKeyAndKeyForValue) {
    const NSDictionary dictionary{{"a", 1}, {"b", "x"}, {"c", 1}};
    EXPECT_EQ(lv_safeObjectForKey(dictionary, "b"), PlistValue("x"));
    EXPECT_TRUE(lv_safeObjectForKey(dictionary, "z").isNull());
    // The array does have an element at index 0, but the key "0" is not read as an index.
    EXPECT_TRUE(lv_safeObjectForKey(PlistValue::array({1}), "0").isNull());
    EXPECT_EQ(lv_safeObjectForKey(PlistValue(dictionary), "a"), PlistValue(1));

    EXPECT_EQ(lv_safeKeyForValue(dictionary, 1), "a");  // the first in key order
    EXPECT_EQ(lv_safeKeyForValue(dictionary, "x"), "b");
    EXPECT_EQ(lv_safeKeyForValue(dictionary, "1"), std::nullopt);  // equal values only, not lenient reads
    EXPECT_EQ(lv_safeKeyForValue(PlistValue("x"), "x"), std::nullopt);

    auto device = NSNew<KeyedDevice>();
    const std::map<std::string, std::shared_ptr<KeyedDevice>> devices{{"sn", device}};
    EXPECT_EQ(lv_safeObjectForKey(devices, "sn"), device);
    EXPECT_EQ(lv_safeObjectForKey(devices, "other"), nullptr);
}

}  // namespace
