/*
 * Covers a set of static helpers: the language code, the device identifier, stored tokens and
 * accounts, cache clearing, model names, text parsing, picture compression, thumbnails, QR images,
 * the pasteboard and haptics. Tests that touch stored data work in a temporary home and reset the
 * keychain around themselves. Language, machine identifier and system version are process-wide
 * inputs that the tests set first and then put back.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Foundation/NSBundle.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSUserDefaults.h"
#include "Security/SAMKeychain.h"
#include "Security/SecItem.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "common/tools/XQFastMethod.h"
#include "support/TestSupport.h"

namespace {

TEST(XQFastMethod, LanguageCodeForTheService) {
    // Just the first language counts. "zh-Hant" is matched whole, so "zh-Hant-TW" falls to the
    // default zh-CN, as German and French do, while "en" also matches with a region after it.
    struct Case {
        std::vector<std::string> languages;
        const char* code;
    } cases[] = {
        {{"zh-Hans"}, "zh-CN"}, {{"zh-Hant"}, "zh-TW"}, {{"zh-Hant-TW"}, "zh-CN"}, {{"en-GB"}, "en"},
        {{"en"}, "en"},         {{"de-DE"}, "zh-CN"},   {{"fr"}, "zh-CN"},          {{"zh-Hans-CN", "en"}, "zh-CN"},
    };
    for (const auto& c : cases) {
        NSLocale::setPreferredLanguages(c.languages);
        EXPECT_EQ(XQFastMethod::getCurrentLanguage(), c.code) << c.languages.front();
    }
    // The application's own value under the key wins over the phone's.
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(PlistValue(NSArray{PlistValue("en-US")}), "AppleLanguages");
    EXPECT_EQ(XQFastMethod::getCurrentLanguage(), "en");
    // Left in place, this value would override the preferred languages in later tests.
    defaults->removeObjectForKey("AppleLanguages");
    NSLocale::setPreferredLanguages({});
}

TEST(XQFastMethod, DeviceIdentifierStaysUntilItsItemGoes) {
    NimbravaTest::ScopedTemporaryHome home;
    // The keychain keeps items in memory as well as on disk, so it is reset once the temporary
    // home is in place.
    NimbravaKeychainResetForTesting();
    auto first = XQFastMethod::generateUUID();
    ASSERT_TRUE(first);
    // 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(first->size(), 36u);
    EXPECT_EQ(XQFastMethod::generateUUID(), first);
    // The identifier must live in the keychain alone, with no copy in the preferences under the
    // same name.
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->objectForKey("DDKeychainUUIDAccount").isNull());
    // With the item gone there is nothing to read back, so the next call has to make a new
    // identifier.
    SAMKeychain::deletePasswordForService(NSBundle::mainBundle()->bundleIdentifier(), "DDKeychainUUIDAccount");
    auto second = XQFastMethod::generateUUID();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    NimbravaKeychainResetForTesting();
}

TEST(XQFastMethod, ClearingTheCacheKeepsTheKeychainAndThePreferences) {
    NimbravaTest::ScopedTemporaryHome home;
    NimbravaKeychainResetForTesting();
    NSUserDefaults::resetStandardUserDefaults();
    XQFastMethod::saveAccessToken("token-1");
    // Called with true, it stores both the account and its password, which are read back further
    // down.
    XQFastMethod::operaAccountInfo("13800138000", "pw", true);
    auto identifier = XQFastMethod::generateUUID();
    ASSERT_TRUE(identifier);
    NSUserDefaults::standardUserDefaults()->setBool(true, "GYLand");
    // One file in Caches, one elsewhere in Library and one in tmp: clearing reaches beyond the
    // cache folder, which is why the keychain and the preferences need checking.
    const std::vector<std::string> cached = {"Library/Caches/com.hackemist.SDImageCache/default/abc",
                                             "Library/Other/state.bin", "tmp/upload.jpg"};
    for (const auto& file : cached) NimbravaTest::writeFile(home.path() + "/" + file, "cached");

    XQFastMethod::clearAPPCaches();
    for (const auto& file : cached) EXPECT_FALSE(std::filesystem::exists(home.path() + "/" + file)) << file;

    // The next launch reads everything back from disk.
    NimbravaKeychainResetForTesting();
    // Without both resets the values could come from memory, and the test would not show that
    // their files survived.
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(XQFastMethod::loadAccessToken(), "token-1");
    EXPECT_EQ(XQFastMethod::loadAccountInfor(), std::vector<std::string>{"13800138000"});
    EXPECT_EQ(XQFastMethod::loadPasswordInfor("13800138000"), "pw");
    EXPECT_EQ(XQFastMethod::generateUUID(), identifier);
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("GYLand"));
    NimbravaKeychainResetForTesting();
    NSUserDefaults::resetStandardUserDefaults();
}

TEST(XQFastMethod, ModelNamesByMachineIdentifier) {
    // An identifier without an entry is returned as it is, like "iPhone15,2" and the empty one.
    struct Case {
        const char* machine;
        const char* name;
    } cases[] = {
        {"iPhone3,2", "Verizon iPhone 4"}, {"iPhone10,6", "iPhone X"}, {"iPhone12,8", "iPhone SE2"},
        {"iPhone14,2", "iPhone 13 Pro"},   {"iPad4,3", "iPad Air"},     {"x86_64", "Simulator"},
        {"iPhone15,2", "iPhone15,2"},      {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(XQFastMethod::deviceVersion(c.machine), c.name) << c.machine;
    NSProcessInfo::processInfo()->setMachineIdentifier("iPhone14,5");
    // Without an argument the identifier comes from the process info.
    EXPECT_EQ(XQFastMethod::deviceVersion(), "iPhone 13");
    NSProcessInfo::processInfo()->setMachineIdentifier("");
}

TEST(XQFastMethod, QueryParametersAndSmallTexts) {
    // The empty piece between the two "&" adds no entry, so five remain: baseUrl, a, b, flag and
    // c. A piece without "=" is its own value, and "c=" gives an empty one.
    NSDictionary params = XQFastMethod::getParamsWithUrlStr("https://h/p?a=1&b=x=y&flag&&c=");
    EXPECT_EQ(params["baseUrl"].stringValue(), "https://h/p");
    EXPECT_EQ(params["a"].stringValue(), "1");
    EXPECT_EQ(params["b"].stringValue(), "y");  // the value after the last "="
    EXPECT_EQ(params["flag"].stringValue(), "flag");
    EXPECT_EQ(params["c"].stringValue(), "");
    EXPECT_EQ(params.size(), 5u);
    // With more than one "?" the text is not split, and all of it becomes the base URL.
    EXPECT_EQ(XQFastMethod::getParamsWithUrlStr("a?b?c")["baseUrl"].stringValue(), "a?b?c");
    EXPECT_TRUE(XQFastMethod::getParamsWithUrlStr("").empty());

    // The four digits after the first three are masked: 138, four stars, 8000. Six characters are
    // too short for that and come back unchanged, as "(null)" does.
    EXPECT_EQ(XQFastMethod::replacesPhone("13800138000"), "138****8000");
    EXPECT_EQ(XQFastMethod::replacesPhone("123456"), "123456");
    EXPECT_EQ(XQFastMethod::replacesPhone("(null)"), "(null)");
    // A number is not a string, so it counts as empty.
    EXPECT_TRUE(XQFastMethod::isEmptyString(PlistValue(12)));
    EXPECT_FALSE(XQFastMethod::isEmptyString(PlistValue("x")));
    NSProcessInfo::processInfo()->setSystemVersion("15.4");
    // The version is written with two decimals, so 15.4 becomes 15.40.
    EXPECT_EQ(XQFastMethod::systemVersion(), "iOS15.40");
    NSProcessInfo::processInfo()->setSystemVersion("16.0");
    // The date changes from day to day, so only its length is checked: eight digits and two
    // separators.
    EXPECT_EQ(XQFastMethod::getCurrentTimeWithYMD().size(), 10u);
    EXPECT_EQ(XQFastMethod::dictionaryWithJsonString("{\"a\":[1,2]}")["a"][size_t(1)].intValue(), 2);
    // Text that does not parse gives a null value.
    EXPECT_TRUE(XQFastMethod::dictionaryWithJsonString("{broken").isNull());
}

TEST(XQFastMethod, CompressesAPictureUnderTheLimit) {
    // A noisy picture that JPEG cannot squeeze much at full quality.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(600, 600), true, 1);
    auto context = UIGraphicsGetCurrentContext();
    // A fixed seed makes the same picture on every run. The unsigned arithmetic wraps around by
    // definition, and the upper three bytes of each result give the colour of one 4 by 4 block.
    uint32_t seed = 7;
    for (int y = 0; y < 600; y += 4)
        for (int x = 0; x < 600; x += 4) {
            seed = seed * 1664525 + 1013904223;
            CGContextSetRGBFillColor(context, (seed >> 24) / 255.0, ((seed >> 16) & 255) / 255.0, ((seed >> 8) & 255) / 255.0, 1);
            CGContextFillRect(context, CGRectMake(x, y, 4, 4));
        }
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    NSData full = UIImageJPEGRepresentation(image, 1.0).value();
    // Makes sure that full quality exceeds the limit, since otherwise the compression could pass
    // without doing anything.
    ASSERT_GT(full.length() / 1024, 60u);
    NSData small = XQFastMethod::resetSizeOfImageData(image, 60);
    EXPECT_FALSE(small.isEmpty());
    // The division drops the remainder, so up to 62463 bytes still count as 60.
    EXPECT_LE(small.length() / 1024, 60u);
    // Under a limit this high the full-quality data comes back at the same length.
    EXPECT_EQ(XQFastMethod::resetSizeOfImageData(image, 100000).length(), full.length());
    auto scaled = XQFastMethod::newSizeImage(CGSizeMake(300, 150), image);
    // The picture keeps its proportions and fits inside the box: the smaller factor, 150 / 600 =
    // 0.25, gives 150 by 150.
    EXPECT_EQ(scaled->size().width, 150);
    EXPECT_EQ(scaled->size().height, 150);
}

}  // namespace

#include "UIKit/UIImpactFeedbackGenerator.h"
#include "UIKit/UIPasteboard.h"
#include "support/VideoFileMaker.h"

namespace {

TEST(XQFastMethod, ThumbnailsQRImagesPasteboardAndHaptics) {
    NimbravaTest::ScopedTemporaryHome home;
    std::string video = home.path() + "/clip.mp4";
    ASSERT_TRUE(NimbravaTest::writeSolidColorVideo(video, std::vector<NimbravaTest::VideoColor>(20, {0, 200, 0})));
    auto frame = XQFastMethod::thumbnailImageForVideo(video, 60);  // one second
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size().width, 64);
    // A video that does not exist gives no image.
    EXPECT_FALSE(XQFastMethod::thumbnailImageForVideo(home.path() + "/missing.mp4", 0));

    auto qr = XQFastMethod::creatQRcodeWithUrlstring("https://example.com/device/ABC123", 200);
    ASSERT_TRUE(qr);
    EXPECT_EQ(qr->size().width, 200);
    EXPECT_FALSE(XQFastMethod::creatQRcodeWithUrlstring("", 200));

    XQFastMethod::copyString("SN-0042");
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), "SN-0042");

    // Impacts are recorded for the whole process, so earlier ones are dropped before counting.
    UIImpactFeedbackGenerator::clearImpactRecord();
    XQFastMethod::shock();
    EXPECT_EQ(UIImpactFeedbackGenerator::impactRecord(),
              std::vector<UIImpactFeedbackStyle>{UIImpactFeedbackStyleLight});
}

}  // namespace
