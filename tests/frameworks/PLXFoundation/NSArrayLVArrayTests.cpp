/*
 * Checks that the array helpers turn unusable input into an empty answer: a null value, an empty
 * list, NSNotFound or no list at all. The plain tests work on lists held in memory, some of them
 * PlistValue lists and some vectors of shared pointers. The fixture tests go through the disk: an
 * environment variable points at a temporary folder, each test writes its files there, and only
 * then is a list asked for by name.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Foundation/NSObject.h"
#include "PLXFoundation/NSArray+LVArray.h"
#include "support/TestSupport.h"

using namespace LVArray;

namespace {

class ListedDevice : public NSObject {};

// Each element equals its own index, so an expected slice or position can be read straight off the
// values.
const NSArray five{0, 1, 2, 3, 4};

TEST(LVArray, InitSafeArray) {
    EXPECT_EQ(lv_initSafeArrayWithObject("a"), (NSArray{"a"}));
    // A null value gives an empty list, not a list holding one null.
    EXPECT_TRUE(lv_initSafeArrayWithObject(PlistValue()).empty());
}

TEST(LVArray, SafeObjectAtIndexAnswersNoneOutOfRange) {
    EXPECT_EQ(lv_safeObjectAtIndex(five, 4), PlistValue(4));
    EXPECT_TRUE(lv_safeObjectAtIndex(five, 5).isNull());  // the count itself
    EXPECT_TRUE(lv_safeObjectAtIndex(five, -1).isNull());  // a negative index is a huge unsigned one
    EXPECT_TRUE(lv_safeObjectAtIndex(NSArray(), 0).isNull());

    // A value read from a dictionary that is not a list reads as an empty list.
    const PlistValue list = PlistValue::array({"x"});
    EXPECT_EQ(lv_safeObjectAtIndex(list, 0), PlistValue("x"));
    EXPECT_TRUE(lv_safeObjectAtIndex(PlistValue("not a list"), 0).isNull());
    // The key "0" must not be mistaken for index 0.
    EXPECT_TRUE(lv_safeObjectAtIndex(PlistValue::dictionary({{"0", 1}}), 0).isNull());

    auto device = NSNew<ListedDevice>();
    const std::vector<std::shared_ptr<ListedDevice>> devices{device};
    // For a typed vector the result is the stored pointer itself, and a miss is nullptr instead of
    // a null PlistValue.
    EXPECT_EQ(lv_safeObjectAtIndex(devices, 0), device);
    EXPECT_EQ(lv_safeObjectAtIndex(devices, 1), nullptr);
}

TEST(LVArray, SafeArrayWithRange) {
    // Ranges are clamped to the list. With location 2 and the largest length, the unsigned sum
    // wraps round to 1, so comparing location + length with the count of 5 would wrongly accept
    // the range as it stands.
    struct Case {
        NSRange range;
        NSArray expected;
    } cases[] = {
        {NSMakeRange(1, 2), {1, 2}},
        {NSMakeRange(3, 10), {3, 4}},  // past the end: to the end
        {NSMakeRange(0, 5), five},
        {NSMakeRange(5, 1), {}},       // at the count: empty
        {NSMakeRange(9, 1), {}},       // beyond the count: empty
        {NSMakeRange(2, ~NSUInteger(0)), {2, 3, 4}},  // location + length overflows
        {NSMakeRange(~NSUInteger(0), 2), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lv_safeArrayWithRange(five, c.range), c.expected) << c.range.location << "," << c.range.length;
    EXPECT_TRUE(lv_safeArrayWithRange(PlistValue(7), NSMakeRange(0, 1)).empty());
}

TEST(LVArray, SafeIndexOfObject) {
    EXPECT_EQ(lv_safeIndexOfObject(five, 3), 3u);
    // With duplicates the first position wins.
    EXPECT_EQ(lv_safeIndexOfObject(NSArray{"a", "b", "a"}, "a"), 0u);
    EXPECT_EQ(lv_safeIndexOfObject(five, 9), static_cast<NSUInteger>(NSNotFound));
    // Searching for null finds nothing, even when the list holds a null.
    EXPECT_EQ(lv_safeIndexOfObject(NSArray{PlistValue()}, PlistValue()), static_cast<NSUInteger>(NSNotFound));
    EXPECT_EQ(lv_safeIndexOfObject(PlistValue("abc"), "abc"), static_cast<NSUInteger>(NSNotFound));
    auto device = NSNew<ListedDevice>();
    // The null entry is passed over but still counts as a position, hence 1.
    EXPECT_EQ(lv_safeIndexOfObject(std::vector<std::shared_ptr<ListedDevice>>{nullptr, device}, device), 1u);
    EXPECT_EQ(lv_safeIndexOfObject(std::vector<std::shared_ptr<ListedDevice>>{nullptr}, nullptr),
              static_cast<NSUInteger>(NSNotFound));
}

class LVArrayPlist : public testing::Test {
protected:
    void SetUp() override {
        _folder = NimbravaTest::makeTemporaryDirectory();
        setenv("NIMBRAVA_RESOURCES", _folder.c_str(), 1);
    }
    // The environment belongs to the whole process, so the variable would otherwise leak into
    // later tests.
    void TearDown() override { unsetenv("NIMBRAVA_RESOURCES"); }
    void write(const std::string& name, const std::string& contents) {
        NimbravaTest::writeFile(_folder + "/" + name, contents);
    }
    std::string _folder;
};

TEST_F(LVArrayPlist, ReadsTheListOfABundleResource) {
    write("Menu.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<array>
    <dict>
        <key>title</key><string>设置 &amp; more</string>
        <key>count</key><integer>3</integer>
        <key>on</key><true/>
    </dict>
    <string>&#x1F600;</string>
    <real>1.5</real>
    <array/>
</array>
</plist>
)");
    // The name is given without its extension: "Menu" finds Menu.plist.
    auto list = lv_getArrayWithPlistName("Menu");
    // These two checks must be ASSERTs, since the lines below dereference the result and index up
    // to 3.
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 4u);
    EXPECT_EQ((*list)[0]["title"], PlistValue("设置 & more"));
    EXPECT_EQ((*list)[0]["count"], PlistValue(3));
    EXPECT_EQ((*list)[0]["on"], PlistValue(true));
    EXPECT_EQ((*list)[1], PlistValue("😀"));
    EXPECT_EQ((*list)[2], PlistValue(1.5));
    EXPECT_EQ((*list)[3], PlistValue::array());
}

TEST_F(LVArrayPlist, NoneForMissingBrokenOrNonListResources) {
    // Well-formed, but the root is a dictionary, so there is no list to return.
    write("Dict.plist", "<plist><dict><key>a</key><string>b</string></dict></plist>");
    write("Broken.plist", "<plist><array><string>unclosed</array></plist>");
    write("Garbage.plist", "\x01\x02 not a property list");
    write("Json.plist", "[1, 2]");
    EXPECT_FALSE(lv_getArrayWithPlistName("Missing"));
    EXPECT_FALSE(lv_getArrayWithPlistName("Dict"));
    EXPECT_FALSE(lv_getArrayWithPlistName("Broken"));
    EXPECT_FALSE(lv_getArrayWithPlistName("Garbage"));
    EXPECT_FALSE(lv_getArrayWithPlistName("../Dict"));
    // JSON text is accepted under the plist extension.
    EXPECT_EQ(lv_getArrayWithPlistName("Json"), (NSArray{1, 2}));
}

}  // namespace
