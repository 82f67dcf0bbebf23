/*
 * Exercises the static helpers of SACommonTools: text rules and masking, durations, the end of an
 * alarm clip, cache sizes and clearing, error texts, links, versions, parsing and gradients. Pure
 * functions are driven by tables of input and expected result. Helpers that read the clock, the
 * disk or the window run on fixtures with a manual run loop, a temporary home or a key window.
 * Shared objects such as the application, the user defaults and the request manager outlive a
 * test, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UILabel.h"

#include <cairo.h>

#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/NSURL.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "QuartzCore/CAGradientLayer.h"
#include "SDWebImage/SDImageCache.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"
#include "common/tools/SACommonTools.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SATimeSliderTools.h"
#include "messages/model/SAMessageModel.h"
#include "network/SABaseModel.h"
#include "network/SARequestManager.h"
#include "platform/AVFoundation/WaveTestWriter.h"
#include "support/DateTestSupport.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

struct Rule {
    const char* text;
    bool accepted;
};

TEST(SACommonTools, MobileNumbers) {
    // Length alone is not enough: 12912345678 has eleven digits but fails on its second one. The
    // text is taken as it stands, so a leading space or a country prefix is refused rather than
    // stripped.
    const Rule cases[] = {
        {"19912345678", true},   {"13912345678", true},  {"14000000000", true},   {"12912345678", false},
        {"1391234567", false},   {"139123456789", false}, {"", false},            {"1391234567a", false},
        {" 13912345678", false}, {"+8613912345678", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SACommonTools::isValidMobilePhone(c.text), c.accepted) << c.text;
}

TEST(SACommonTools, MailAddresses) {
    const Rule cases[] = {
        {"a@b.cn", true},      {"first.last@example.com", true}, {"a-b+c@x-y.com.cn", true}, {"a@b", false},
        {"@b.com", false},     {"a@.com", false},                {"a b@c.com", false},       {"", false},
        {"a@@b.com", false},   {"a@b.com.", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SACommonTools::isValidMail(c.text), c.accepted) << c.text;
}

TEST(SACommonTools, PasswordStrength) {
    struct Case {
        const char* text;
        // The length limits count characters, and a text of exactly the shortest length passes.
        // The last number is how many character classes (capitals, small letters, digits,
        // specials) must appear at least.
        NSInteger shortest, longest, classes;
        bool accepted;
    } cases[] = {
        {"abcdefg1", 8, 15, 2, true},           // seven letters and a digit: two classes
        {"abcdefgh", 8, 15, 2, false},          // one class
        {"Abcdefgh12345678", 8, 15, 2, false},  // 16 characters
        {"Ab1!", 8, 15, 2, false},              // too short
        {"Abcdefg1", 8, 24, 3, true},
        {"abcdefg1", 8, 24, 3, false},
        {"abcd efg1", 8, 24, 3, true},          // the space is a special character of the strength rule
        {"abcdefg{", 8, 15, 2, true},           // braces are members of the special set
        {"abcdefg[", 8, 15, 2, false},          // square brackets are not
        {"abcdefg\\", 8, 15, 2, false},         // nor the backslash
        {"密码密码密码密码1", 8, 15, 2, false},    // Chinese characters belong to no class
    };
    for (const auto& c : cases)
        EXPECT_EQ(SACommonTools::checkStrongPassword(c.text, c.shortest, c.longest, c.classes), c.accepted) << c.text;
    // Without a class count three classes are demanded: abcdefg1 has two and fails here, though it
    // passes above where two are enough.
    EXPECT_TRUE(SACommonTools::checkStrongPassword("Abcdefg1", 8, 24));
    EXPECT_FALSE(SACommonTools::checkStrongPassword("abcdefg1", 8, 24));
}

TEST(SACommonTools, NamesComeFromOneGroup) {
    // A name may use capitals, small letters, digits, Chinese characters or specials, but not two
    // of these groups together. The empty name passes, so a caller that needs a name must check
    // for that itself. Space, square bracket and emoji belong to no group.
    const Rule cases[] = {
        {"", true},    {"ABC", true},  {"abc", true},  {"4567", true}, {"中文", true}, {"!@#{}", true},
        {"Ab", false}, {"a1", false},  {"a b", false}, {"中a", false}, {"[", false},  {"😀", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SACommonTools::checkUserNameFormatWithString(c.text), c.accepted) << c.text;
}

TEST(SACommonTools, PlainPasswordPattern) {
    const Rule cases[] = {{"abcd1234", true}, {"12345678", false}, {"abcdefgh", false},
                          {"abc123", false},  {"abcd123!", false}, {std::string(25, 'a').append("1").c_str(), false}};
    for (const auto& c : cases) EXPECT_EQ(SACommonTools::isValidPassWord(c.text), c.accepted) << c.text;
}

TEST(SACommonTools, Masking) {
    struct Case {
        const char* text;
        const char* phone;
        const char* mail;
        const char* either;
    } cases[] = {
        {"13912345678", "139****5678", "13912345678", "139****5678"},
        {"12912345678", "", "12912345678", "12912345678"},  // no mobile number: the empty text, not the input
        {"a@x.com", "", "a@x.com", "a@x.com"},
        {"ab@x.com", "", "ab****@x.com", "ab****@x.com"},
        {"abcdef@x.com", "", "ab****@x.com", "ab****@x.com"},
        {"not an address", "", "not an address", "not an address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SACommonTools::lv_getSecrectStringWithPhoneNumber(c.text), c.phone);
        EXPECT_EQ(SACommonTools::lv_getSecrectStringWithMail(c.text), c.mail);
        // The combined form masks a mobile number as a phone and treats other text as mail, so it
        // never passes on the empty text that the phone form gives for a non-number.
        EXPECT_EQ(SACommonTools::lv_getSecrectString(c.text), c.either);
    }
}

TEST(SACommonTools, DurationTexts) {
    // Fractions are cut, so 59.9 stays at 59, and negative lengths read as zero. The short form
    // shows hours from 3600 seconds on. Hours do not wrap into days: 360000 / 3600 gives 100.
    struct Case {
        double seconds;
        const char* short_;
        const char* full;
    } cases[] = {
        {0, "00:00", "00:00:00"},         {-3, "00:00", "00:00:00"},       {59, "00:59", "00:00:59"},
        {59.9, "00:59", "00:00:59"},      {60, "01:00", "00:01:00"},       {3599, "59:59", "00:59:59"},
        {3600, "01:00:00", "01:00:00"},   {3661, "01:01:01", "01:01:01"},  {360000, "100:00:00", "100:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SACommonTools::convertTimeToString(c.seconds), c.short_) << c.seconds;
        EXPECT_EQ(SACommonTools::convertTTimeToString(c.seconds), c.full) << c.seconds;
    }
}

// ---- The alarm clip's end, on the manual clock ----

class AlarmClipEnd : public NimbravaTest::RunLoopTest {
protected:
    // Writes in the default zone, the one the alarm texts are read in, so expected and actual ends
    // are comparable.
    static std::string text(const NSDate& date) { return LVDate::lv_getDateStringWithDate(date, "yyyy-MM-dd HH:mm:ss"); }
    // Leaving out the stop time gives a message with an empty one, which is what makes the tool
    // work out the end itself.
    static std::shared_ptr<SAMessageModel> message(const std::string& alarmTime, const std::string& stopTime = "") {
        auto model = NSNew<SAMessageModel>();
        model->alarmTime = alarmTime;
        model->stopTime = stopTime;
        return model;
    }
    // As a member the zone is set before the test body starts and lasts until the fixture is
    // destroyed, covering both the texts built here and the calls under test.
    DateTest::ScopedDefaultTimeZone zone{"Asia/Shanghai"};
};

TEST_F(AlarmClipEnd, AGivenStopTimeIsTheEnd) {
    EXPECT_EQ(SACommonTools::getStopTimeWithModelModel(message("2025-12-15 10:00:00", "2025-12-15 10:00:42")),
              "2025-12-15 10:00:42");
    // With a stop time present, an unreadable alarm time does no harm.
    EXPECT_EQ(SACommonTools::getStopTimeWithModelModel(message("not a time", "2025-12-15 10:00:42")),
              "2025-12-15 10:00:42");
}

TEST_F(AlarmClipEnd, WithoutStopTimeFiveMinutesFromFiveSecondsBeforeTheAlarmOrNow) {
    // The clock moves only when the loop is advanced, so this instant is still the present at each
    // call below and the texts can be compared to the second.
    const NSDate now = NSDate::date();
    // Ten minutes ago: the full five minutes of the clip are over.
    const NSDate longAgo = now.dateByAddingTimeInterval(-600);
    // The clip starts 605 seconds ago and lasts 300, so it ended 305 seconds ago: the alarm time
    // plus 295.
    EXPECT_EQ(SACommonTools::getStopTimeWithModelModel(message(text(longAgo))),
              text(longAgo.dateByAddingTimeInterval(295)));
    // Three minutes ago: the clip is still running, so it ends now.
    EXPECT_EQ(SACommonTools::getStopTimeWithModelModel(message(text(now.dateByAddingTimeInterval(-180)))), text(now));
    // An alarm time that does not read gives no end rather than a made-up one.
    EXPECT_EQ(SACommonTools::getStopTimeWithModelModel(message("")), "");
    // A readable date in another order of day and year counts as unreadable too.
    EXPECT_EQ(SACommonTools::getStopTimeWithModelModel(message("15.12.2025 10:00")), "");
    EXPECT_EQ(SACommonTools::getStopTimeWithModelModel(nullptr), "");
}

TEST_F(AlarmClipEnd, AMessageFromTheServiceWithoutStopTime) {
    // An hour back is well past the five minutes, so the computed end applies and not the present.
    const NSDate alarm = NSDate::date().dateByAddingTimeInterval(-3600);
    auto model = mj_objectWithKeyValues<SAMessageModel>(PlistValue(NSDictionary{{"alarmTime", PlistValue(text(alarm))}}));
    ASSERT_TRUE(model);
    // A key absent from the reply must leave an empty text, since that is what selects the
    // computed end.
    EXPECT_EQ(model->stopTime, "");
    EXPECT_EQ(SACommonTools::getStopTimeWithModelModel(model), text(alarm.dateByAddingTimeInterval(295)));
    // The same mapping also takes the reply as JSON text, and here the given stop time wins.
    model = mj_objectWithKeyValues<SAMessageModel>(
        PlistValue(R"({"alarmTime": "2025-12-15 10:00:00", "stopTime": "2025-12-15 10:01:00"})"));
    ASSERT_TRUE(model);
    EXPECT_EQ(SACommonTools::getStopTimeWithModelModel(model), "2025-12-15 10:01:00");
}

TEST_F(AlarmClipEnd, AcrossMidnight) {
    // Move the clock to 00:10:00 of the next day in Shanghai.
    const NSDate midnight = SATimeSliderTools::zeroOfDate(NSDate::date()).dateByAddingTimeInterval(86400);
    loop->advance(midnight.timeIntervalSinceDate(NSDate::date()) + 600);
    // The expected texts below are worked out for ten past midnight, so the test stops here if the
    // clock stands elsewhere.
    ASSERT_EQ(LVDate::lv_getDateStringWithDate(NSDate::date(), "HH:mm:ss"), "00:10:00");
    const std::string today = LVDate::lv_getDateStringWithDate(NSDate::date(), "yyyy-MM-dd");
    // One second before midnight is certain to fall on the day before.
    const std::string yesterday = LVDate::lv_getDateStringWithDate(midnight.dateByAddingTimeInterval(-1), "yyyy-MM-dd");
    // 23:58:00 yesterday: started 23:57:55, over at 00:02:55 today.
    EXPECT_EQ(SACommonTools::getStopTimeWithModelModel(message(yesterday + " 23:58:00")), today + " 00:02:55");
    // 00:08:00 today: still running at 00:10:00.
    EXPECT_EQ(SACommonTools::getStopTimeWithModelModel(message(today + " 00:08:00")), today + " 00:10:00");
    // A stop time given across midnight stays as it is.
    EXPECT_EQ(SACommonTools::getStopTimeWithModelModel(message(yesterday + " 23:59:50", today + " 00:00:20")),
              today + " 00:00:20");
}

// ---- The caches folder, on a fixture in a fresh home ----

class CachesFolder : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        // The temporary home is a member and thus exists before SetUp runs; the paths looked up
        // here therefore lie inside it and not in the real home.
        caches = NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true).front();
        documents = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true).front();
    }
    // Puts 1000 + 2000 + 500 = 3500 bytes below the caches folder. The 300 bytes of the recording
    // lie in the documents folder and must be neither counted nor deleted.
    void fixture() {
        NimbravaTest::writeFile(caches + "/a.bin", std::string(1000, 'a'));
        NimbravaTest::writeFile(caches + "/sub/deeper/b.bin", std::string(2000, 'b'));
        SDImageCache::sharedImageCache()->storeImageDataToDisk(NSData::dataWithString(std::string(500, 'i')), "pic");
        NimbravaTest::writeFile(documents + "/recording.mp4", std::string(300, 'r'));
    }
    bool exists(const std::string& path) { return NSFileManager::defaultManager()->fileExistsAtPath(path); }

    NimbravaTest::ScopedTemporaryHome home;
    std::string caches, documents;
};

TEST_F(CachesFolder, SizesCountFilesOnceAndRefuseNamesThatLeaveTheFolder) {
    // Measured before the fixture is written, to show what an empty folder reads as.
    EXPECT_EQ(SACommonTools::transformatFileSizeWithPath(""), "0.00 KB");
    fixture();
    // The image cache lies in the caches folder: its 500 bytes are counted once, not twice.
    EXPECT_EQ(SACommonTools::folderSizeAtPath(""), 3500.f);
    // A sub-folder: its files, plus the image cache kept elsewhere.
    EXPECT_EQ(SACommonTools::folderSizeAtPath("sub"), 2500.f);
    // A folder that does not exist gives 0, not the 500 bytes of the image cache that a real
    // sub-folder has added.
    EXPECT_EQ(SACommonTools::folderSizeAtPath("missing"), 0.f);
    // Leaving is judged by where the path ends up, not only by how it begins: sub/../../Documents
    // starts inside and ends outside. Absolute names and backslashes are refused as well, and a
    // refused name does not add the image cache either.
    for (const char* name : {"../Documents", "sub/../../Documents", "/tmp", "sub\\deeper"})
        EXPECT_EQ(SACommonTools::folderSizeAtPath(name), 0.f) << name;
    EXPECT_EQ(SACommonTools::fileSizeAtPath(caches + "/a.bin"), 1000);
    EXPECT_EQ(SACommonTools::fileSizeAtPath(caches + "/none.bin"), 0);
    EXPECT_EQ(SACommonTools::fileSizeAtPath(""), 0);

    // Tops up the 3500 bytes already there to 1258291, which divided by 1048576 is 1.19999… and
    // rounds to 1.20.
    NimbravaTest::writeFile(caches + "/big.bin", std::string(1258291 - 3500, 'x'));
    EXPECT_EQ(SACommonTools::transformatFileSizeWithPath(""), "1.20 MB");
}

TEST_F(CachesFolder, ClearingEmptiesTheFolderAndTheImageCacheThenCallsBack) {
    fixture();
    // The same key is now held in memory as well as on disk.
    SDImageCache::sharedImageCache()->storeImageToMemory(UIImage::imageWithData(NSData()), "pic");
    int calls = 0;
    SACommonTools::clearCache("", [&] { ++calls; });
    // The files are removed in the background and the callback arrives through the loop. Waiting
    // first and running the loop second makes sure that the callback has been queued by the time
    // the loop looks for it.
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(exists(caches + "/a.bin"));
    EXPECT_FALSE(exists(caches + "/sub"));
    EXPECT_EQ(SDImageCache::sharedImageCache()->totalDiskSize(), 0u);
    // Only the contents go: the folder itself must remain for later writes.
    EXPECT_TRUE(exists(caches));
    EXPECT_TRUE(exists(documents + "/recording.mp4"));
    EXPECT_EQ(SACommonTools::transformatFileSizeWithPath(""), "0.00 KB");
}

TEST_F(CachesFolder, ANameOutsideTheFolderClearsNothingButStillCallsBack) {
    fixture();
    int calls = 0;
    // A caller that waits for the callback, for instance to hide a spinner, must hear back even
    // when the name was refused.
    SACommonTools::clearCache("../Documents", [&] { ++calls; });
    // A missing callback is allowed. The count of 1 below therefore belongs to the refused name
    // alone.
    SACommonTools::clearCache("missing", nullptr);
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(exists(documents + "/recording.mp4"));
    EXPECT_TRUE(exists(caches + "/a.bin"));
}

TEST(SACommonTools, VideoDurationInWholeSeconds) {
    const std::string folder = NimbravaTest::makeTemporaryDirectory();
    NimbravaTest::writeFile(folder + "/clip.wav", WaveTest::wave(8000, 1, 20000));  // 2.5 s
    NimbravaTest::writeFile(folder + "/notes.mp4", "no media here");
    // 20000 samples at 8000 a second last 2.5 s, and the half second is cut, not rounded up.
    EXPECT_EQ(SACommonTools::getVideoDurationWithPath(folder + "/clip.wav"), 2);
    EXPECT_EQ(SACommonTools::getVideoDurationWithPath(folder + "/notes.mp4"), 0);
    EXPECT_EQ(SACommonTools::getVideoDurationWithPath(folder + "/missing.mp4"), 0);
    EXPECT_EQ(SACommonTools::getVideoDurationWithPath(""), 0);
    // This is the text Foundation prints for a nil object, so it can turn up where a path was
    // formatted from nothing; it gives 0 like a missing file.
    EXPECT_EQ(SACommonTools::getVideoDurationWithPath("(null)"), 0);
}

// ---- Error texts ----

class AccountErrorTexts : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // Set in the constructor so that the choice is in place before the base SetUp runs.
    AccountErrorTexts() { whiteWindow = false; }
    void SetUp() override {
        KeyWindowTest::SetUp();
    }
    void TearDown() override {
        // The time has to run on while the base fixture is still up; the application is reset next
        // and the base goes down last, so no pending hide is carried into another test.
        loop->advance(30);  // every text hides
        UIApplication::sharedApplication()->resetForTesting();
        KeyWindowTest::TearDown();
    }
};

TEST_F(AccountErrorTexts, KnownCodesHaveTheirTextOthersTheServiceFallback) {
    const std::string known = NSLocalizedString("account_code_1001", "");
    const std::string fallback = NSLocalizedString("connect_code_1002", "");
    // A missing translation gives back its own key. Without these two checks the comparisons below
    // would pass on bare keys.
    ASSERT_NE(known, "account_code_1001");
    ASSERT_NE(fallback, "connect_code_1002");
    EXPECT_EQ(SACommonTools::accountMessageForCode(1001), known);
    EXPECT_EQ(SACommonTools::accountMessageForCode(987654), fallback) << "never the bare key";
    EXPECT_EQ(SACommonTools::accountMessageForCode(-1), fallback);

    auto reply = NSNew<SABaseModel>();
    reply->setCode(1001);
    SACommonTools::showAccountWithMessage(reply);
    auto hud = SVProgressHUD::sharedView();
    ASSERT_TRUE(hud);
    EXPECT_TRUE(hud->isDescendantOfView(window));
    EXPECT_EQ(hud->statusLabel()->text(), known);
    // The second reply reuses the shared view, so its text must replace the first one.
    reply->setCode(424242);
    SACommonTools::showAccountWithMessage(reply);
    EXPECT_EQ(SVProgressHUD::sharedView()->statusLabel()->text(), fallback);
    // A null reply neither clears nor changes the text already showing.
    SACommonTools::showAccountWithMessage(nullptr);  // nothing to show
    EXPECT_EQ(SVProgressHUD::sharedView()->statusLabel()->text(), fallback);
}

// ---- Dates, links, the network and the application ----

TEST(SACommonTools, TodayOrTheDay) {
    DateTest::ScopedDefaultTimeZone zone("Asia/Shanghai");
    const NSDate now = NSDate::date();
    EXPECT_EQ(SACommonTools::compareDate(now), NSLocalizedString("tvm_today", ""));
    // Guards the line above: with no translation both sides would be the bare key and match
    // without proof.
    EXPECT_NE(NSLocalizedString("tvm_today", ""), "tvm_today");
    // Seven days back is another calendar day at whatever hour the test runs, so the date itself
    // is expected.
    const NSDate lastWeek = now.dateByAddingTimeInterval(-7 * 86400);
    EXPECT_EQ(SACommonTools::compareDate(lastWeek), LVDate::lv_getDateStringWithDate(lastWeek, "yyyy-MM-dd"));
}

TEST(SACommonTools, AgreementLinkValidUntilItsExpiry) {
    // A fresh home starts without a stored link, which the first check relies on.
    NimbravaTest::ScopedTemporaryHome home;
    auto defaults = NSUserDefaults::standardUserDefaults();
    const long now = long(NSDate::date().timeIntervalSince1970());
    EXPECT_FALSE(SACommonTools::checkUrlAvailab());
    // The expiry must lie later than the present second: an expiry equal to it is over already.
    // Its place among the parameters does not matter, and a link without one is not valid. The
    // margins of 100 seconds keep a slow run from changing a result.
    const struct {
        std::string link;
        bool valid;
    } cases[] = {
        {"https://example.com/agreement.html?Expires=" + std::to_string(now + 100) + "&Signature=x", true},
        {"https://example.com/agreement.html?Signature=x&Expires=" + std::to_string(now - 100), false},
        {"https://example.com/agreement.html?Expires=" + std::to_string(now), false},
        {"https://example.com/agreement.html", false},
    };
    for (const auto& c : cases) {
        defaults->setObject(PlistValue(c.link), "agreementLink");
        EXPECT_EQ(SACommonTools::checkUrlAvailab(), c.valid) << c.link;
    }
    // The defaults object is shared, so the link is taken out again for tests that follow.
    defaults->removeObjectForKey("agreementLink");
}

TEST(SACommonTools, NetworkStateIsTheRequestManagersAtOnce) {
    auto manager = SARequestManager::sharedManager();
    std::vector<NSInteger> seen;
    // The first reading is expected to be 2, the state the manager must be in when the test starts
    // and the one it is put back to below.
    SACommonTools::getCurrentNetworkState([&](NSInteger status) { seen.push_back(status); });
    manager->setStatus(0);
    SACommonTools::getCurrentNetworkState([&](NSInteger status) { seen.push_back(status); });
    manager->setStatus(2);
    // Two entries for two calls: each block ran once, during its call. Had a block been kept as a
    // listener, the later changes of status would have added more.
    EXPECT_EQ(seen, (std::vector<NSInteger>{2, 0}));
    SACommonTools::getCurrentNetworkState(nullptr);
}

TEST(SACommonTools, NotificationsAndTheSettingsPage) {
    auto application = UIApplication::sharedApplication();
    application->resetForTesting();
    EXPECT_FALSE(SACommonTools::isUserNotificationEnable());
    // One permitted kind, here the badge, is enough to count as enabled.
    application->setCurrentUserNotificationSettings(UIUserNotificationSettings::settingsForTypes(UIUserNotificationTypeBadge));
    EXPECT_TRUE(SACommonTools::isUserNotificationEnable());
    SACommonTools::goToAppSystemSetting();
    // The address is recorded by the application object, so opening the settings can be checked
    // without leaving the test.
    ASSERT_EQ(application->openedURLs().size(), 1u);
    EXPECT_EQ(application->openedURLs().front()->absoluteString(), UIApplicationOpenSettingsURLString);
    application->resetForTesting();
}

TEST(SACommonTools, ByteCounts) {
    // GB18030 takes one byte for an ASCII character and two for each of these Chinese ones: 设备01
    // is 2 + 2 + 1 + 1 = 6. In UTF-8 the same kind of character takes three, so 中文 alone reaches
    // 6.
    struct Case {
        const char* text;
        NSInteger gb18030;
    } cases[] = {{"", 0}, {"abc", 3}, {"中文", 4}, {"a中", 3}, {"设备01", 6}};
    for (const auto& c : cases) EXPECT_EQ(SACommonTools::charactorNumberWithString(c.text), c.gb18030) << c.text;
    EXPECT_EQ(SACommonTools::charactorNumberWithEncoding(NSUTF8StringEncoding, "中文"), 6);
    EXPECT_EQ(SACommonTools::charactorNumberWithEncoding(NSASCIIStringEncoding, "中文"), 0) << "not writable in ASCII";
}

TEST(SACommonTools, VersionComparison) {
    using V = std::optional<std::string>;
    // Parts are compared as numbers from the left, so 1.10 is above 1.9. Parts that are absent
    // count as zero, which makes 1.2 equal to 1.2.0, and so do parts that are no number. An absent
    // version sorts below a given one, and two absent ones are equal.
    struct Case {
        V a, b;
        NSInteger result;
    } cases[] = {
        {std::nullopt, std::nullopt, 0}, {std::nullopt, "1.0", -1}, {"1.0", std::nullopt, 1},
        {"1.2", "1.2.0", 0},             {"1.10", "1.9", 1},        {"1.9", "1.10", -1},
        {"2.0.1", "2.0", 1},             {"2", "10", -1},           {"1.0.0", "1.0.0", 0},
        {"", "0", 0},                    {"1.a", "1.0", 0},         {"3.4.5", "3.4.6", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SACommonTools::compareVersion(c.a, c.b), c.result) << c.a.value_or("nil") << " vs " << c.b.value_or("nil");
}

TEST(SACommonTools, TextsToDictionaries) {
    NSDictionary dictionary{{"k", PlistValue("v")}};
    // A value that is a dictionary already comes back unchanged; only texts are parsed.
    EXPECT_EQ(SACommonTools::strToDict(PlistValue(dictionary)), PlistValue(dictionary));
    PlistValue parsed = SACommonTools::strToDict(PlistValue(R"({"a": 1, "b": [true]})"));
    ASSERT_TRUE(parsed.isDictionary());
    EXPECT_EQ(parsed["a"].integerValue(), 1);
    // Despite the name, a JSON array comes back as an array, so callers have to check the kind
    // before looking up keys.
    PlistValue array = SACommonTools::strToDict(PlistValue("[1, 2]"));
    ASSERT_TRUE(array.isArray());
    EXPECT_EQ(array.count(), 2u);
    // Broken JSON, a null value and a bare number all give the null value, which leaves a single
    // failure case to test for.
    EXPECT_TRUE(SACommonTools::strToDict(PlistValue("{")).isNull());
    EXPECT_TRUE(SACommonTools::strToDict(PlistValue()).isNull());
    EXPECT_TRUE(SACommonTools::strToDict(PlistValue(42L)).isNull());
}

// ---- Gradients ----

using NimbravaTest::Pixel;

using NimbravaTest::pixelAt;

TEST(SACommonTools, GradientViewsAndImages) {
    auto view = SACommonTools::getGradientViewWithFrame(CGRectMake(0, 0, 100, 20), {});
    ASSERT_EQ(view->layer()->sublayers().size(), 1u);
    // The gradient is a layer placed inside the view's own layer, so it is found among the
    // sublayers.
    auto layer = std::dynamic_pointer_cast<CAGradientLayer>(view->layer()->sublayers().front());
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->frame(), CGRectMake(0, 0, 100, 20));
    ASSERT_EQ(layer->colors().size(), 2u);
    EXPECT_EQ(layer->colors()[0], CGColorCreateGenericRGB(0, 72 / 255.0, 182 / 255.0, 1));
    EXPECT_EQ(layer->colors()[1], CGColorCreateGenericRGB(1 / 255.0, 28 / 255.0, 143 / 255.0, 1));
    // The first colour holds up to the stop at 0.3, the left 30 of 100 points, before the blend
    // begins.
    EXPECT_EQ(layer->locations(), (std::vector<CGFloat>{0.3, 1.0}));
    EXPECT_EQ(layer->startPoint(), CGPointMake(0, 0));
    EXPECT_EQ(layer->endPoint(), CGPointMake(1, 0));

    // A view placed away from the origin still has its gradient over its own bounds.
    auto placed = SACommonTools::getGradientViewWithFrame(CGRectMake(30, 40, 100, 20), {});
    // A sublayer's frame is measured in its parent's coordinates; passing on the view's origin
    // would shift the gradient by (30, 40) inside the view.
    EXPECT_EQ(placed->layer()->sublayers().front()->frame(), CGRectMake(0, 0, 100, 20));

    auto image = SACommonTools::getGridientImageWithColors({UIColor::redColor(), UIColor::blueColor()},
                                                           CGRectMake(0, 0, 100, 20));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(100, 20));
    EXPECT_EQ(image->scale(), 2);
    // At scale 2 the 100 × 20 points are 200 × 40 pixels, so 197 is close to the right edge and
    // row 20 is the middle. Sampling slightly inside the ends leaves a trace of the other colour,
    // hence limits of 240 and 15 rather than pure values.
    Pixel left = pixelAt(image, 2, 20), right = pixelAt(image, 197, 20);
    EXPECT_GT(left.r, 240);
    EXPECT_LT(left.b, 15);
    EXPECT_GT(right.b, 240);
    EXPECT_LT(right.r, 15);

    auto plain = NSAlloc<UIView>();
    plain->initWithFrame(CGRectMake(0, 0, 10, 10));
    EXPECT_EQ(SACommonTools::convertViewToImage(plain)->size(), CGSizeMake(10, 10));
    // Without a view there is no image, so the result needs a check before use.
    EXPECT_FALSE(SACommonTools::convertViewToImage(nullptr));
}

}  // namespace
