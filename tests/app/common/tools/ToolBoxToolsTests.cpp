// ToolBox operations that nothing calls yet: texts, numbers, JSON, type checks, emoji, dates, user
// defaults and files.

#include <gtest/gtest.h>

#include "Foundation/NSClock.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "SDWebImage/SDImageCache.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UITextField.h"
#include "common/tools/ToolBox.h"
#include "support/DateTestSupport.h"
#include "support/TestSupport.h"

namespace {

// For the operations that need an object; the static ones are called on the class itself.
ToolBox& toolsBox() { return *ToolBox::instance(); }

// The first two digests are known MD5 results. The third checks only the length: 16 bytes written
// as hexadecimal digits give 32 characters for any input.
TEST(ToolBoxTexts, Md5AndLineBreaks) {
    EXPECT_EQ(ToolBox::md5Hash(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(ToolBox::md5Hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(ToolBox::md5Hash("设备").size(), 32u);
    // Each "<br/>" becomes one line break, so two in a row give an empty line. The form without
    // the slash is not recognised and stays in the text.
    EXPECT_EQ(toolsBox().replacingWithString("one<br/>two<br/><br/>"), "one\ntwo\n\n");
    EXPECT_EQ(toolsBox().replacingWithString("<br>stays"), "<br>stays");
    EXPECT_EQ(toolsBox().isVerify(), "true");
}

// The characters at index 3 to 6 turn into stars, so at least seven are needed. "1234567" becomes
// "123****", while the six of "123456" come back unchanged. In "+86138123456" the hidden part is
// 1381, because the plus sign counts as a character too.
TEST(ToolBoxTexts, BindMobileMasksFourCharactersFromIndexThree) {
    struct Case {
        const char* text;
        const char* masked;
    } cases[] = {
        {"13812345678", "138****5678"}, {"1234567", "123****"}, {"123456", "123456"}, {"", ""},
        {"+86138123456", "+86****23456"},
    };
    for (auto& c : cases) EXPECT_EQ(toolsBox().getBindMobile(c.text), c.masked) << c.text;
}

// Strips listed characters from each end until it meets one that is not listed. In "@#hello
// world!#" the last # goes and the exclamation mark stops the trimming. Listed characters inside,
// as in "a&b", stay, and a text made only of them becomes empty.
TEST(ToolBoxTexts, SpecialCharactersGoOnlyAtBothEnds) {
    struct Case {
        const char* text;
        const char* kept;
    } cases[] = {
        {"@#hello world!#", "hello world!"},
        {"（客厅）", "客厅"},
        {"「门口」、", "门口"},
        {"\"quoted\"", "quoted"},
        {"[a-b]", "a-b"},
        {"a&b", "a&b"},
        {"€$^•'&()", ""},
        {"plain", "plain"},
    };
    for (auto& c : cases) EXPECT_EQ(toolsBox().deleteStringSpecialCharacter(c.text), c.kept) << c.text;
}

// Numbers below 1000, negative ones included, are written as they are. From 1000 on they are
// divided by 10000, so 105000 gives 10.5万 and 100000 gives 10万 with no trailing zero. Only above
// 100000000 does the unit change to 亿 with three rounded decimals: 123456789 gives 1.235亿.
TEST(ToolBoxTexts, UnitNumbers) {
    struct Case {
        NSInteger number;
        const char* text;
    } cases[] = {
        {0, "0"},          {-5, "-5"},        {999, "999"},
        {1000, "0.1万"},   {12000, "1.2万"},  {100000, "10万"},
        {105000, "10.5万"}, {100000000, "10000万"}, {100000001, "1.000亿"},
        {123456789, "1.235亿"},
    };
    for (auto& c : cases) EXPECT_EQ(ToolBox::getUnitNumber(c.number), c.text) << c.number;
}

// Whole hours are dropped: 3725 seconds are one hour and 125 seconds, which gives 02:05, the same
// as for 125. Numeric texts are accepted, and a text without a number counts as 0.
TEST(ToolBoxTexts, MinutesAndSecondsWithinTheHour) {
    struct Case {
        PlistValue seconds;
        const char* text;
    } cases[] = {
        {PlistValue(0), "00:00"}, {PlistValue(59), "00:59"},    {PlistValue(125), "02:05"},
        {PlistValue(3725), "02:05"}, {PlistValue("3599"), "59:59"}, {PlistValue("abc"), "00:00"},
    };
    for (auto& c : cases) EXPECT_EQ(toolsBox().getMMSSFromSS(c.seconds), c.text) << c.seconds.description();
}

TEST(ToolBoxTexts, JsonTexts) {
    PlistValue object = PlistValue::dictionary({{"name", "door"}, {"channels", PlistValue::array({1, 2})}});
    std::string json = toolsBox().dictionaryToJson(object);
    EXPECT_NE(json.find('\n'), std::string::npos);  // pretty-printed
    // Compared after parsing, so the test does not depend on the order of the keys or on the exact
    // indentation.
    EXPECT_EQ(NSJSONSerialization::JSONObjectWithData(json), object);
    // A bare number is not accepted as the top level and gives an empty text.
    EXPECT_EQ(toolsBox().dictionaryToJson(PlistValue(3)), "");

    PlistValue group = NSJSONSerialization::JSONObjectWithData(toolsBox().getGroupNullJson());
    EXPECT_EQ(group, PlistValue::dictionary({{"result", PlistValue::array({PlistValue::dictionary(
                                                             {{"type", 0}, {"content", ""}})})}}));
}

// A piece counts only when it splits into exactly two parts at "=". So "flag" with one part and
// "a=b=c" with three are left out, while "=x" is kept under an empty key.
TEST(ToolBoxTexts, QueryOfAUrlText) {
    auto query = toolsBox().dictionaryWithUrlString("https://shop.example/item?id=12&name=cam&flag&a=b=c&=x");
    ASSERT_TRUE(query);
    EXPECT_EQ(*query, (NSDictionary{{"id", "12"}, {"name", "cam"}, {"", "x"}}));
    // There is no result unless the text has one question mark with something behind it. The third
    // text fails because it has two.
    for (const char* text : {"https://shop.example/item", "https://shop.example/item?", "a?b?c", ""})
        EXPECT_FALSE(toolsBox().dictionaryWithUrlString(text)) << text;
    // A query without a usable pair still gives an empty dictionary, which callers can tell apart
    // from no query at all.
    EXPECT_EQ(toolsBox().dictionaryWithUrlString("x?flag"), NSDictionary{});
}

// Read isNull by its results and not by its name: it answers false for the null value and true for
// one that is there, even an empty text or 0. checkIsNSNumber likewise only tells whether a value
// is present.
TEST(ToolBoxTypes, NullChecksAndConversion) {
    EXPECT_FALSE(ToolBox::isNull(PlistValue()));
    EXPECT_TRUE(ToolBox::isNull(PlistValue("")));
    EXPECT_TRUE(ToolBox::isNull(PlistValue(0)));
    EXPECT_FALSE(toolsBox().checkIsNSNumber(PlistValue()));
    EXPECT_TRUE(toolsBox().checkIsNSNumber(PlistValue("12")));  // the kind is not looked at
    // The null object and nil are two different inputs and turn into two different texts. Other
    // values pass through unchanged.
    EXPECT_EQ(ToolBox::convertNull(PlistValue()), PlistValue(" "));  // the null object
    EXPECT_EQ(ToolBox::convertNull(std::nullopt), PlistValue(""));   // nil
    EXPECT_EQ(ToolBox::convertNull(PlistValue(7)), PlistValue(7));
    EXPECT_EQ(ToolBox::convertNull(PlistValue("")), PlistValue(""));
}

// The four detectors disagree on purpose in this table, so one cannot stand in for another.
// hasEmoji accepts only a text that is one single symbol: "a😀" and the two code points of 👍🏻 both
// fail. stringContainsEmoji is the only one to count ©, and stringIsContainsEmoji the only one to
// count a lone joiner, U+200D.
TEST(ToolBoxEmoji, Tests) {
    struct Case {
        const char* text;
        bool contains, has, textContains, isContains;
    } cases[] = {
        // text               stringContainsEmoji  hasEmoji  textContainsEmoji  stringIsContainsEmoji
        {"hello 你好", false, false, false, false},
        {"😀", true, true, true, true},
        {"a😀", true, false, true, true},
        {"❤", true, true, true, true},      // U+2764: a single unit, outside the allowed class
        {"©", true, false, false, false},    // U+00A9 too
        {"1\u20E3", true, false, true, true},  // keycap
        {"👍🏻", true, false, true, true},    // two code points
        {"\u200D", false, false, false, true},
        {"line\r\nbreak", false, false, false, false},
        {"", false, false, false, false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(toolsBox().stringContainsEmoji(c.text), c.contains) << c.text;
        EXPECT_EQ(toolsBox().hasEmoji(c.text), c.has) << c.text;
        EXPECT_EQ(toolsBox().textContainsEmoji(c.text), c.textContains) << c.text;
        EXPECT_EQ(toolsBox().stringIsContainsEmoji(c.text), c.isContains) << c.text;
    }
    // The joiner between the two faces has to go along with them, or an invisible character would
    // stay between b and c.
    EXPECT_EQ(toolsBox().disable_emoji("a😀b👨\u200D👩c"), "abc");
    EXPECT_EQ(toolsBox().disable_emoji("客厅 1"), "客厅 1");
}

// Despite its name, isEmoji answers true when the typed text may go into the field. Nine-key
// symbols pass although they look like pictures, and so does the empty text, which UIKit reports
// for a deletion.
TEST(ToolBoxEmoji, TypingIntoATextField) {
    auto field = NSNew<UITextField>();
    UIKeyboard::setCurrentInputModeLanguage("zh-Hans");
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {{"客厅", true}, {"➏➍", true}, {"😀", false}, {"a😀", false}, {"", true}};
    for (auto& c : cases) EXPECT_EQ(toolsBox().isEmoji(c.text, NSMakeRange(0, 0), field), c.accepted) << c.text;
    // The keyboard counts as well as the text: plain Chinese that passed above is refused when the
    // input mode is emoji or has no language.
    UIKeyboard::setCurrentInputModeLanguage("emoji");
    EXPECT_FALSE(toolsBox().isEmoji("客厅", NSMakeRange(0, 0), field));
    UIKeyboard::setCurrentInputModeLanguage("");
    EXPECT_FALSE(toolsBox().isEmoji("客厅", NSMakeRange(0, 0), field));
    EXPECT_FALSE(toolsBox().isEmoji("客厅", NSMakeRange(0, 0), nullptr));
    // The input mode is shared state, so it is reset for the tests that follow.
    UIKeyboard::resetForTesting();
}

// Fixes the time zone and the locale for each test, because the expected dates, hours and weekdays
// hold only with them. As members they are in place before the test body starts.
class ToolBoxDates : public testing::Test {
protected:
    DateTest::ScopedDefaultTimeZone zone{"Asia/Shanghai"};
    DateTest::ScopedCurrentLocale locale{"en_US"};
    // Now on the manual clock, as whole seconds.
    long now() const { return static_cast<long>(NSClock::now()); }
};

TEST_F(ToolBoxDates, SecondsTexts) {
    // 2025-12-15 12:00:00 UTC is 20:00 in Shanghai, a Monday.
    EXPECT_EQ(toolsBox().getDateWithDateFromString("1765800000"), "2025-12-15");
    // 18000 seconds, or five hours, after the first moment: 20:00 becomes 01:00, so the local date
    // changes although the UTC date does not.
    EXPECT_EQ(toolsBox().getDateWithDateFromString("1765818000"), "2025-12-16");  // 01:00 the next day
    EXPECT_EQ(toolsBox().weekdayStringFromDate("1765800000"), "星期一");
    // 172800 seconds, or two days, before the Monday above; the next row is one day before it.
    EXPECT_EQ(toolsBox().weekdayStringFromDate("1765627200"), "星期六");
    EXPECT_EQ(toolsBox().weekdayStringFromDate("1765713600"), "星期日");
    EXPECT_EQ(toolsBox().getDateFormatterChangeDate("1765800000", "yyyy/MM/dd HH:mm"), "2025/12/15 20:00");
    // The texts can be compared exactly because the clock is set by hand and does not move between
    // two readings.
    EXPECT_EQ(toolsBox().getStringNow(), std::to_string(now()));
    EXPECT_EQ(toolsBox().getCurrentDataWithFormatter("yyyy-MM-dd"),
              toolsBox().getDateWithDateFromString(std::to_string(now())));
    EXPECT_EQ(toolsBox().getTimeZone(), "Asia/Shanghai");
}

// Replaces the fixture's zone with UTC, so that a result in the device's zone and one fixed at
// eight hours ahead differ.
TEST_F(ToolBoxDates, GMTPlusEightAndWeekBasedYear) {
    DateTest::ScopedDefaultTimeZone utc{"UTC"};
    std::string at = toolsBox().getCurrentDate("HH");
    std::string local = toolsBox().getCurrentDataWithFormatter("HH");
    // Adding 24 before the remainder covers the change of day: at 20 hours UTC the other clock
    // shows 4, and (4 - 20 + 24) % 24 is 8.
    EXPECT_EQ((std::stoi(at) - std::stoi(local) + 24) % 24, 8);
    // Checks only the length, which is that of a text such as "2025-12-15 20:00:00".
    EXPECT_EQ(toolsBox().currentDateStr().size(), 19u);
}

// Ages are rounded down to the largest unit that fits: 59 minutes and 59 seconds give 59分前. A
// month counts as 30 days, or 43200 minutes, and a year as twelve of those, 518400 minutes or 360
// days. A start time in the future reads like the present moment.
TEST_F(ToolBoxDates, AgeOfAStartTime) {
    struct Case {
        long secondsAgo;
        const char* text;
    } cases[] = {
        {-30, "刚刚"},           {0, "刚刚"},
        {59, "刚刚"},            {60, "1分前"},
        {59 * 60 + 59, "59分前"}, {60 * 60, "1小时前"},
        {1439 * 60, "23小时前"},  {1440 * 60, "1天前"},
        {43199 * 60, "29天前"},   {43200 * 60, "1月前"},
        {518399L * 60, "11月前"}, {518400L * 60, "1年前"},
    };
    // The start time goes in as a text of whole seconds, counted back from the manual clock, so
    // the rows can sit exactly on the limits between two units.
    for (auto& c : cases)
        EXPECT_EQ(toolsBox().getCurrentDateStringWithStartDate(PlistValue(std::to_string(now() - c.secondsAgo))),
                  c.text)
            << c.secondsAgo;
    EXPECT_EQ(toolsBox().getCurrentDateStringWithStartDate(PlistValue()), "");
    EXPECT_EQ(toolsBox().getCurrentDateStringWithStartDate(PlistValue("")), "");
    EXPECT_EQ(toolsBox().getCurrentDateStringWithStartDate(PlistValue(now())), "");  // a number is no text
}

// The last day follows the calendar, so February ends on the 29th in 2024 and on the 28th in 2025.
// Month 13 is refused and does not roll over into the next year; like other unreadable texts it
// gives an empty result for both ends.
TEST_F(ToolBoxDates, MonthBeginAndEnd) {
    struct Case {
        const char* month;
        const char* begin;
        const char* end;
    } cases[] = {
        {"2024-02", "2024-02-01", "2024-02-29"},
        {"2025-02", "2025-02-01", "2025-02-28"},
        {"2025-12", "2025-12-01", "2025-12-31"},
        {"2025-13", "", ""},
        {"December", "", ""},
        {"", "", ""},
    };
    for (auto& c : cases) {
        EXPECT_EQ(toolsBox().getMonthBegin(PlistValue(c.month)), c.begin) << c.month;
        EXPECT_EQ(toolsBox().getMonthEnd(PlistValue(c.month)), c.end) << c.month;
    }
    // The digits of a month given as a number are refused, because the value has to be a text.
    EXPECT_EQ(toolsBox().getMonthBegin(PlistValue(202502)), "");
}

// Gives each test its own home folder and fresh user defaults. The home is a member, so it exists
// before SetUp and lasts until after TearDown, and both resets run while it is in place.
class ToolBoxStorage : public testing::Test {
protected:
    void SetUp() override { NSUserDefaults::resetStandardUserDefaults(); }
    void TearDown() override { NSUserDefaults::resetStandardUserDefaults(); }
    NimbravaTest::ScopedTemporaryHome home;
};

TEST_F(ToolBoxStorage, UserDefaults) {
    // A text can be read back through the text getter, and the yes-or-no check then reports that
    // it is there. A null value does not erase an entry; removal has its own operation.
    toolsBox().setUserDefaults(PlistValue("on"), "agcSwitch");
    EXPECT_EQ(toolsBox().getUserDefaultsWithForKey("agcSwitch"), "on");
    EXPECT_TRUE(toolsBox().isBoolUserDefaultsWithForKey("agcSwitch"));
    toolsBox().setUserDefaults(PlistValue(), "agcSwitch");  // nil is ignored
    EXPECT_EQ(toolsBox().getUserDefaultsWithForKey("agcSwitch"), "on");

    toolsBox().setUserDefaultObject(PlistValue(3), "agcMultiple");
    EXPECT_EQ(toolsBox().getUserDefaultsWithForKey("agcMultiple"), "");  // not a text
    EXPECT_FALSE(toolsBox().isBoolUserDefaultsWithForKey("agcMultiple"));
    // The object getter returns the stored number that the text getter passes over. Its key
    // arrives as a PlistValue and must be a non-empty text, otherwise the result is null.
    EXPECT_EQ(toolsBox().getUserDefaultObject(PlistValue("agcMultiple")), PlistValue(3));
    EXPECT_TRUE(toolsBox().getUserDefaultObject(PlistValue("")).isNull());
    EXPECT_TRUE(toolsBox().getUserDefaultObject(PlistValue(1)).isNull());

    toolsBox().setUserDefaultsBOOL(true, "GYLand");
    EXPECT_TRUE(toolsBox().getUserDefaultsBoolForKey("GYLand"));
    // A key that was never set reads as false, just like one that has been removed, so the two
    // cannot be told apart here.
    EXPECT_FALSE(toolsBox().getUserDefaultsBoolForKey("missing"));
    toolsBox().removeUserDefaultsWithForKey("GYLand");
    EXPECT_FALSE(toolsBox().getUserDefaultsBoolForKey("GYLand"));

    // Every write reached the store: a fresh read from the file sees it.
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(toolsBox().getUserDefaultsWithForKey("agcSwitch"), "on");
    EXPECT_EQ(toolsBox().getUserDefaultObject(PlistValue("agcMultiple")), PlistValue(3));
}

TEST_F(ToolBoxStorage, DocumentsPathsAndFolders) {
    std::string documents = ToolBox::getDocumentPath();
    EXPECT_EQ(documents, NSString::stringByAppendingPathComponent(NSHomeDirectory(), "Documents"));
    // Asking for the path also creates the folder, including the level in between.
    std::string folder = ToolBox::getDirectoryForDocuments("SASS_Capture/2025");
    EXPECT_EQ(folder, documents + "/SASS_Capture/2025");
    bool isDirectory = false;
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(folder, &isDirectory) && isDirectory);
    EXPECT_EQ(ToolBox::getPathForDocuments("a.png"), documents + "/a.png");
    // With a folder name given, that folder is created under the documents folder and the file
    // name is added to its path.
    EXPECT_EQ(ToolBox::getPathForDocuments("a.png", "covers"), documents + "/covers/a.png");
    EXPECT_TRUE(ToolBox::isFileExists(documents + "/covers"));

    // Names that would leave the documents folder are refused and create nothing.
    for (const char* name : {"..", "../escape", "a/../../b", "back\\slash"}) {
        EXPECT_EQ(ToolBox::getDirectoryForDocuments(name), "") << name;
        EXPECT_EQ(ToolBox::getPathForDocuments(name), "") << name;
        // The folder argument goes through the same check as the file name, so a good file name
        // does not make up for a bad folder.
        EXPECT_EQ(ToolBox::getPathForDocuments("x", name), "") << name;
    }
    // The length of 3 keeps the zero character inside the string. Built from the plain literal it
    // would end after the a and be an ordinary name.
    EXPECT_EQ(ToolBox::getPathForDocuments(std::string("a\0b", 3)), "");
    EXPECT_EQ(ToolBox::getPathForDocuments("../x", "covers"), "");
    // From the documents folder, "../escape" would lead to this place in the home folder, so
    // nothing may exist there.
    EXPECT_FALSE(ToolBox::isFileExists(NSString::stringByAppendingPathComponent(NSHomeDirectory(), "escape")));
    EXPECT_EQ(toolsBox().getCachesDirectory(), NSString::stringByAppendingPathComponent(NSHomeDirectory(), "Library/Caches"));
}

// Sizes are in units of 1024 * 1024 bytes, so the two files count 1.0 and 0.5. The test then adds
// cached images and ends with clearing, which has to reach both the folder and the cache.
TEST_F(ToolBoxStorage, FilesSizesAndClearing) {
    std::string folder = ToolBox::getDirectoryForDocuments("clips");
    NimbravaTest::writeFile(folder + "/one.mp4", std::string(1024 * 1024, 'x'));
    NimbravaTest::writeFile(folder + "/two.mp4", std::string(512 * 1024, 'y'));
    EXPECT_FLOAT_EQ(toolsBox().fileSizeAtPath(folder + "/one.mp4"), 1.0f);
    // A missing file counts as 0 and is not reported as an error; the missing folder below behaves
    // the same way.
    EXPECT_EQ(toolsBox().fileSizeAtPath(folder + "/none.mp4"), 0);
    float clips = toolsBox().folderSizeAtPath(folder);
    EXPECT_GE(clips, 1.5f);
    // The upper limit leaves a little room above the 1.5 of the two files, since the result covers
    // more than the folder's own contents.
    EXPECT_LT(clips, 1.6f);
    EXPECT_EQ(toolsBox().folderSizeAtPath(folder + "/none"), 0);
    // The image cache's disk store counts too.
    auto cache = SDImageCache::sharedImageCache();
    cache->storeImageDataToDisk(NSData::dataWithString(std::string(256 * 1024, 'p')), "https://img.example/a.png");
    // 256 * 1024 bytes are a quarter of a unit. The folder itself has not changed, so the whole
    // difference comes from the stored image.
    EXPECT_NEAR(toolsBox().folderSizeAtPath(folder) - clips, 0.25f, 0.001f);

    auto names = ToolBox::getFilenamesWithDir(folder);
    ASSERT_TRUE(names);
    // Sorted first, because the order in which a folder lists its files is not something to rely
    // on.
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{"one.mp4", "two.mp4"}));
    // A missing folder gives no list at all, while an emptied one gives an empty list, as checked
    // after the clearing below.
    EXPECT_FALSE(ToolBox::getFilenamesWithDir(folder + "/none"));

    EXPECT_TRUE(ToolBox::deleteWithFilepath(folder + "/two.mp4"));
    // The second attempt fails because the file is already gone.
    EXPECT_FALSE(ToolBox::deleteWithFilepath(folder + "/two.mp4"));
    // Adds a subfolder, so that clearing has to remove folders as well as files.
    ToolBox::getDirectoryForDocuments("clips/inner");
    // This entry is put only in memory, so it shows whether clearing reaches the memory cache and
    // not just the disk store.
    cache->storeImageToMemory(NSAlloc<UIImage>(), "shown");
    toolsBox().clearCache(folder);
    EXPECT_EQ(ToolBox::getFilenamesWithDir(folder), std::vector<std::string>{});
    EXPECT_TRUE(ToolBox::isFileExists(folder));  // the folder itself stays
    EXPECT_FALSE(cache->imageFromMemoryCacheForKey("shown"));
    EXPECT_EQ(toolsBox().cachePhotoSize(), 0);
}

// Follows one record through its life: absent, written, read back, removed, and finally damaged.
TEST_F(ToolBoxStorage, MobileInfoFile) {
    EXPECT_FALSE(toolsBox().getMobileInfo());
    NSDictionary info{{"mobile", "13800000000"}, {"zone", "+86"}, {"ratio", 1.0}};
    toolsBox().setMobileInfo(info);
    std::string path = NSHomeDirectory() + "/Documents/mobile.plist";
    EXPECT_TRUE(ToolBox::isFileExists(path));
    auto back = toolsBox().getMobileInfo();
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, info);
    // The whole value 1.0 must come back as a real number and not as the integer 1, so its kind is
    // checked in addition to the comparison.
    EXPECT_TRUE((*back)["ratio"].isReal());
    // Passing no dictionary deletes the file instead of writing an empty one.
    toolsBox().setMobileInfo(std::nullopt);
    EXPECT_FALSE(ToolBox::isFileExists(path));
    EXPECT_FALSE(toolsBox().getMobileInfo());

    // A file whose content cannot be read as a dictionary gives the same result as a missing file.
    NimbravaTest::writeFile(path, "not a dictionary");
    EXPECT_FALSE(toolsBox().getMobileInfo());
}

}  // namespace
