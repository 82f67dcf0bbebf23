#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AVFoundation/AVCaptureDevice.h"
#include "Contacts/CNContactStore.h"
#include "DNSServiceDiscovery/dns_sd.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "QZSPlayerSDK/QZSDeviceTarget.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/UIActivityViewController.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImage.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UIWindow.h"
#include "common/alerts/SAAlertView.h"
#include "common/tools/SAVideoTool.h"
#include "media/SAFileImagePreviewViewController.h"
#include "media/SAFileVideoPlayerViewController.h"
#include "shell/SANavigationController.h"
#include "support/DateTestSupport.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"
#include "support/VideoFileMaker.h"

namespace {

std::string documents() { return NSHomeDirectory() + "/Documents"; }

// The flag is filled in by the call and read after it, so a missing path and a plain file both
// give false.
bool isFolder(const std::string& path) {
    bool folder = false;
    return NSFileManager::defaultManager()->fileExistsAtPath(path, &folder) && folder;
}

// Goes down through subfolders and gives paths relative to the one passed in, which is why callers
// can test an item for the prefix "u42".
std::vector<std::string> itemsBelow(const std::string& path) {
    return NSFileManager::defaultManager()->subpathsAtPath(path);
}

// The wall clock at a given time for the life of the object; uptime keeps running on.
class ScopedWallTime {
public:
    // The reading saved here is put back as it was; time that passes during the object's life is
    // not added to it.
    explicit ScopedWallTime(NSTimeInterval wallTime) : _saved(NSClock::now()) { set(wallTime); }
    ~ScopedWallTime() { set(_saved); }

private:
    // Relies on the manual wall clock being its start value plus the uptime. With 3 s of uptime
    // and a wanted time of 1000, the clock starts at 997 and gets back to 1000 once the uptime is
    // restored. The uptime must be read first, because it is written back after the clock has been
    // replaced.
    static void set(NSTimeInterval wallTime) {
        int64_t uptime = NSClock::uptimeNanoseconds();
        NSClock::useManualClock(wallTime - double(uptime) / 1e9);
        NSClock::setManualUptimeNanoseconds(uptime);
    }
    NSTimeInterval _saved;
};

// Fixture for helpers that read process-wide state. It clears that state on the way in as well as
// on the way out, so a test does not depend on which one ran before it.
class SAVideoToolTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        // Without a stored id the helpers use a fixed folder name, so a test that expects a user's
        // own folder has to store the id itself.
        defaults()->removeObjectForKey("SA_USERID_KEY");
        AVCaptureDevice::resetAuthorizationForTesting();
        CNContactStore::resetAuthorizationForTesting();
        DNSServiceResetForTesting();
        QZSPlayerSDK::shareInstanceSDK()->clearTalkDeviceInfoRecord();
        UIApplication::sharedApplication()->resetForTesting();
    }
    void TearDown() override {
        // The two agc keys are written by the talk gain test and would otherwise change the gain
        // chosen in a later run of it.
        for (const auto& key : {"SA_USERID_KEY", "agcSwitch", "agcMultiple"}) defaults()->removeObjectForKey(key);
        AVCaptureDevice::resetAuthorizationForTesting();
        CNContactStore::resetAuthorizationForTesting();
        DNSServiceResetForTesting();
        // Tests set versions as low as 10.3, and several helpers branch on the version, so a known
        // one is put back.
        NSProcessInfo::processInfo()->setSystemVersion("16.0");
        NSProcessInfo::processInfo()->setMachineIdentifier("");
        UIApplication::sharedApplication()->resetForTesting();
        RunLoopTest::TearDown();
    }
    static std::shared_ptr<NSUserDefaults> defaults() { return NSUserDefaults::standardUserDefaults(); }

    // Installs a delegate with a shown window; the alert, when one comes, is on it.
    std::shared_ptr<UIWindow> installWindow() {
        // The window is reached by the code under test through the application's delegate, and by
        // the test through the return value. Both are the same object, so an alert put up by the
        // helper can be found with alertOn.
        auto delegate = std::make_shared<NimbravaTest::WindowDelegate>();
        delegate->mainWindow = NSAlloc<UIWindow>();
        delegate->mainWindow->initWithFrame(CGRectMake(0, 0, 375, 667));
        delegate->mainWindow->makeKeyAndVisible();
        UIApplication::sharedApplication()->setDelegate(delegate);
        return delegate->mainWindow;
    }
    // Gives null when no view carries the alert's tag, and also when the view that carries it is
    // of another type. Tests use that null to state that no alert was shown.
    static SAAlertView::Ptr alertOn(const std::shared_ptr<UIWindow>& window) {
        return std::dynamic_pointer_cast<SAAlertView>(window->viewWithTag(SAAlertView::alertTag));
    }
    // The list grows over a whole test, so an expected value covers what was opened since the last
    // reset, not just by the latest call.
    static std::vector<std::string> openedURLs() {
        std::vector<std::string> urls;
        for (const auto& url : UIApplication::sharedApplication()->openedURLs()) urls.push_back(url->absoluteString());
        return urls;
    }
    // The background work, then what it posted to the main queue.
    void settle() {
        // Reversing the two steps would run the main loop before the background blocks had posted
        // to it, and the answers would still be waiting when the test checks them.
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
    }

    NimbravaTest::ScopedTemporaryHome home;
    // The day folders and time texts expected below are in Shanghai time, eight hours ahead of
    // UTC, whatever zone the machine is in.
    DateTest::ScopedDefaultTimeZone zone{"Asia/Shanghai"};
};

// ---- Media paths ----

TEST_F(SAVideoToolTest, MediaFoldersAndNamesOfASignedInUser) {
    // Monday 29 December 2025, 10:11:12.5 in Shanghai: the week-based year is already 2026.
    ScopedWallTime wall(1766974272.5);
    defaults()->setObject(PlistValue("u42"), "SA_USERID_KEY");
    std::string root = documents() + "/u42/";

    // The result is a pair of folder and file name without extension. The name is date, time and
    // four digits of the fraction of a second: 20251229, 101112 and 5000 for the half second. The
    // folder is created by the call, the file is left to the recorder.
    NSArray record = SAVideoTool::getSaveRecordPath();
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0].stringValue(), root + "SASS_Video/20251229/");
    EXPECT_EQ(record[1].stringValue(), "202512291011125000");
    EXPECT_TRUE(isFolder(root + "SASS_Video/20251229"));
    EXPECT_TRUE(itemsBelow(root + "SASS_Video/20251229").empty()) << "no file is made";

    // The day folder comes from the current date, 29 December, although the clip itself starts on
    // 1 December. The clip's own times appear in the name alone.
    NSArray download = SAVideoTool::getSaveDownPathStartTime("20251201080000", "20251201081000", "SN01", "2");
    ASSERT_EQ(download.size(), 2u);
    EXPECT_EQ(download[0].stringValue(), root + "SASS_Video/20251229/");
    EXPECT_EQ(download[1].stringValue(), "SN01_20251201080000_20251201081000_2");

    char seconds[64];
    // Six decimals are part of the expected name, so the capture file is 1766974272.500000.bmp.
    std::snprintf(seconds, sizeof seconds, "%f", 1766974272.5);
    std::string capture = SAVideoTool::getCapturePath();
    EXPECT_EQ(capture, root + "SASS_Capture/20251229/" + seconds + ".bmp");
    EXPECT_TRUE(isFolder(root + "SASS_Capture/20251229"));
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(capture));
    // An older file at the very path goes.
    NimbravaTest::writeFile(capture, "old");
    // The manual clock has not moved since the first call, so the second one arrives at the same
    // name and has to clear the old file out of the way.
    EXPECT_EQ(SAVideoTool::getCapturePath(), capture);
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(capture));

    // The scene picture: its folder is made even when the picture is not there.
    EXPECT_EQ(SAVideoTool::getScenePathDeviceSn("SN01", "3", false), std::nullopt);
    EXPECT_TRUE(isFolder(root + "SASS_Scene"));
    // The name has two underscores between the device and the channel. With true as the last
    // argument the path is returned whether or not the file exists; with false a missing file
    // gives no value.
    std::string scene = root + "SASS_Scene/SN01__3.bmp";
    EXPECT_EQ(SAVideoTool::getScenePathDeviceSn("SN01", "3", true), scene);
    NimbravaTest::writeFile(scene, "bmp");
    EXPECT_EQ(SAVideoTool::getScenePathDeviceSn("SN01", "3", false), scene);
}

TEST_F(SAVideoToolTest, ChangedRecordPathEndsInMp4Once) {
    EXPECT_EQ(SAVideoTool::getChangedRecordPath("/a/b/2025"), "/a/b/2025.mp4");
    EXPECT_EQ(SAVideoTool::getChangedRecordPath("/a/b/2025.mp4"), "/a/b/2025.mp4");
    // The suffix check minds case, so an upper-case ending does not count and gets a second one.
    EXPECT_EQ(SAVideoTool::getChangedRecordPath("/a/b/2025.MP4"), "/a/b/2025.MP4.mp4");
}

TEST_F(SAVideoToolTest, DownloadedClipIsFoundInAnyDayFolder) {
    defaults()->setObject(PlistValue("u42"), "SA_USERID_KEY");
    // The answer is a list whose first element says whether the clip was found. The path follows
    // as a second element on success, so a caller must look at the first before reading the
    // second.
    auto judge = [] { return SAVideoTool::judgeDownPathExistStartTime("0800", "0810", "SN01", "2"); };
    EXPECT_EQ(judge(), (NSArray{PlistValue(false)}));
    EXPECT_FALSE(isFolder(documents() + "/u42")) << "looking creates nothing";

    std::string earlier = documents() + "/u42/SASS_Video/20251201";
    NSFileManager::defaultManager()->createDirectoryAtPath(earlier, true);
    // Same times and device but channel 1, to show that the channel at the end of the name takes
    // part in the match.
    NimbravaTest::writeFile(earlier + "/SN01_0800_0810_1.mp4", "other channel");
    EXPECT_EQ(judge(), (NSArray{PlistValue(false)}));
    NimbravaTest::writeFile(earlier + "/SN01_0800_0810_2.mp4", "clip");
    EXPECT_EQ(judge(), (NSArray{PlistValue(true), PlistValue(earlier + "/SN01_0800_0810_2.mp4")}));
}

TEST_F(SAVideoToolTest, UserFolderFallsBackToTheDefaultsThenToTheLiteralName) {
    struct Case {
        PlistValue stored;
        const char* folder;
    } cases[] = {
        {PlistValue(), "usrId"},
        {PlistValue(""), "usrId"},
        {PlistValue("8812"), "8812"},
        {PlistValue(8813), "8813"},
    };
    for (const auto& c : cases) {
        if (c.stored.isNull())
            defaults()->removeObjectForKey("SA_USERID_KEY");
        else
            defaults()->setObject(c.stored, "SA_USERID_KEY");
        NSArray record = SAVideoTool::getSaveRecordPath();
        ASSERT_EQ(record.size(), 2u) << c.folder;
        EXPECT_TRUE(NSString::hasPrefix(record[0].stringValue(), documents() + "/" + c.folder + "/SASS_Video/"))
            << record[0].stringValue();
        EXPECT_TRUE(isFolder(record[0].stringValue()));
    }
}

TEST_F(SAVideoToolTest, RefusedUserIdsWriteNothing) {
    // Two dots in a row are refused anywhere, even inside "x..y". The string with a zero byte is
    // given its length of 3, because without it the text would end at the zero and become the
    // acceptable "a".
    const std::string refused[] = {"a/b", "..", "x..y", "a\\b", std::string("a\0b", 3), "/"};
    for (const auto& user : refused) {
        defaults()->setObject(PlistValue(user), "SA_USERID_KEY");
        EXPECT_TRUE(SAVideoTool::getSaveRecordPath().empty()) << user;
        EXPECT_TRUE(SAVideoTool::getSaveDownPathStartTime("1", "2", "SN", "1").empty()) << user;
        // This helper keeps its usual form on a refused id and says "not found", while the path
        // helpers return an empty list, an empty text or no value.
        EXPECT_EQ(SAVideoTool::judgeDownPathExistStartTime("1", "2", "SN", "1"), (NSArray{PlistValue(false)}));
        EXPECT_EQ(SAVideoTool::getCapturePath(), "") << user;
        EXPECT_EQ(SAVideoTool::getScenePathDeviceSn("SN", "1", true), std::nullopt) << user;
    }
    EXPECT_TRUE(itemsBelow(documents()).empty());
    // A user id of ".." would turn Documents/../SASS_Video into this folder. It lies outside
    // Documents, so the listing above could not show it.
    EXPECT_FALSE(isFolder(NSHomeDirectory() + "/SASS_Video"));
    EXPECT_FALSE(isFolder(NSHomeDirectory() + "/b"));
}

TEST_F(SAVideoToolTest, RefusedNameComponents) {
    defaults()->setObject(PlistValue("u42"), "SA_USERID_KEY");
    const std::string refused[] = {"", ".", "/", "a/b", "..", "x..y", "..\\x", std::string("1\0", 2)};
    for (const auto& bad : refused) {
        // One bad text is put into one of the four places while the other three stay good, so a
        // refusal can be traced to that place. Eight texts in four places give 32 combinations,
        // and the trace names the one that failed.
        for (int position = 0; position < 4; ++position) {
            std::string parts[4] = {"0800", "0810", "SN01", "2"};
            parts[position] = bad;
            SCOPED_TRACE(testing::Message() << "position " << position << " '" << bad << "'");
            EXPECT_TRUE(SAVideoTool::getSaveDownPathStartTime(parts[0], parts[1], parts[2], parts[3]).empty());
            EXPECT_EQ(SAVideoTool::judgeDownPathExistStartTime(parts[0], parts[1], parts[2], parts[3]),
                      (NSArray{PlistValue(false)}));
        }
        // The scene path is asked for with true, which skips the check for the file. A missing
        // value therefore comes from the refused name and not from a missing picture.
        EXPECT_EQ(SAVideoTool::getScenePathDeviceSn(bad, "1", true), std::nullopt);
        EXPECT_EQ(SAVideoTool::getScenePathDeviceSn("SN01", bad, true), std::nullopt);
    }
    // Plain texts with dots, dashes and spaces stand.
    for (const auto& good : {"2025-12-29 08:00:00", "v1.2", "SN_01", ".hidden"})
        EXPECT_TRUE(SAVideoTool::isSafePathComponent(good)) << good;
    // The calls may leave folders of the signed-in user behind, but nothing beside them. An item
    // without the prefix would mean that a refused text had reached the file system.
    for (const auto& item : itemsBelow(documents()))
        EXPECT_TRUE(NSString::hasPrefix(item, "u42")) << item;
}

// ---- Thumbnails and storage ----

TEST_F(SAVideoToolTest, ThumbnailIsTheFrameAtATenthOfASecond) {
    std::string path = NimbravaTest::makeTemporaryDirectory() + "/clip.mp4";
    // 10 frames a second: the first frame is red, the second (0.1 s) orange, the rest blue.
    ASSERT_TRUE(NimbravaTest::writeSolidColorVideo(path, {{220, 20, 20}, {240, 140, 20}, {20, 20, 220}}, 80, 60, 10));
    auto image = SAVideoTool::getRecordVideoThumImagePath(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size().width, 80);
    EXPECT_EQ(image->size().height, 60);
    CGImageRef frame = image->CGImage();
    NSData bytes = frame->copyBytes();
    // Points at the middle pixel of the 80 by 60 picture: 30 rows down, then 40 pixels of 4 bytes
    // across. The row step is taken from the image, since rows can be padded beyond 80 * 4 bytes.
    const uint8_t* centre = bytes.bytes() + 30 * frame->bytesPerRow() + 40 * 4;
    uint32_t pixel = *reinterpret_cast<const uint32_t*>(centre);
    // Red sits in bits 16 to 23, green in 8 to 15 and blue in the lowest byte. Green tells the
    // frames apart, 140 for the orange one against 20 for its neighbours, and a margin of 12
    // leaves room for the loss in video coding.
    EXPECT_NEAR((pixel >> 16) & 255, 240, 12);
    EXPECT_NEAR((pixel >> 8) & 255, 140, 12);
    EXPECT_NEAR(pixel & 255, 20, 12);

    // An empty path, a missing file and a file that is no video each give no image, so callers
    // have to check the result.
    EXPECT_FALSE(SAVideoTool::getRecordVideoThumImagePath(""));
    EXPECT_FALSE(SAVideoTool::getRecordVideoThumImagePath(path + ".missing"));
    std::string text = NimbravaTest::makeTemporaryDirectory() + "/note.mp4";
    NimbravaTest::writeFile(text, "no video");
    EXPECT_FALSE(SAVideoTool::getRecordVideoThumImagePath(text));
}

TEST_F(SAVideoToolTest, LowStorageBelowOneGibibyte) {
    // Pairs of free space and expected answer around the limit of 1 GiB. One MiB below it counts
    // as low and exactly 1 GiB does not, so the comparison is strict. When the attributes cannot
    // be read, storage is taken as low.
    struct Case {
        std::optional<long long> freeBytes;
        bool low;
    } cases[] = {
        {1536LL << 20, false}, {900LL << 20, true}, {(1LL << 30) - (1LL << 20), true}, {1LL << 30, false},
        {std::nullopt, true}};
    for (const auto& c : cases) {
        NSFileManager::setFileSystemAttributesHook([&](const std::string&) -> std::optional<NSDictionary> {
            if (!c.freeBytes) return std::nullopt;
            return NSDictionary{{NSFileSystemFreeSize, *c.freeBytes}, {NSFileSystemSize, 64LL << 30}};
        });
        // A true answer means that storage is low, not that there is room.
        EXPECT_EQ(SAVideoTool::availableMemory(), c.low) << (c.freeBytes ? *c.freeBytes : -1);
    }
    // The hook is shared by the process and refers to the loop variable, so it has to go before
    // the test returns.
    NSFileManager::setFileSystemAttributesHook(nullptr);
}

// ---- Time texts ----

TEST_F(SAVideoToolTest, ServiceTimesInTheDeviceZone) {
    const std::string service = "2025-12-29T02:00:05.250+0000";  // 10:00:05 in Shanghai
    // Ten seconds are taken off after the fraction is dropped from view: 10:00:05 becomes
    // 09:59:55, which also crosses the hour. The two texts before and the two after differ in that
    // shift and in their format.
    EXPECT_EQ(SAVideoTool::getTZtimeBeforeTen(service), "2025-12-29T09:59:55+08:00");
    EXPECT_EQ(SAVideoTool::getTZSimpletime(service), "20251229095955");
    EXPECT_EQ(SAVideoTool::getTZCurrentTime(service), "2025-12-29 10:00:05");
    EXPECT_EQ(SAVideoTool::getTZSimpleCurrentTime(service), "20251229100005");
    // Text in another format gives an empty result instead of a time, the second one because it
    // lacks the T and the zone.
    for (const auto& bad : {"", "2025-12-29 10:00:05", "yesterday"}) {
        EXPECT_EQ(SAVideoTool::getTZtimeBeforeTen(bad), "") << bad;
        EXPECT_EQ(SAVideoTool::getTZCurrentTime(bad), "") << bad;
    }
}

// ---- Error texts ----

TEST_F(SAVideoToolTest, ErrorCodeTextsWithTheirFallbacks) {
    auto text = [](const char* key) { return NSLocalizedString(key, ""); };
    // NSLocalizedString returns the key itself when it finds no entry. Without this check the
    // comparisons below could pass on bare keys, with no text behind them.
    ASSERT_NE(text("connect_code_1001"), "connect_code_1001") << "the string table is there";
    struct Case {
        PlistValue code;
        const char* connectKey;
        const char* serviceKey;
    } cases[] = {
        {PlistValue(1000), "connect_code_1000", "connect_code_1002"},
        {PlistValue("1000"), "connect_code_1000", "connect_code_1002"},
        {PlistValue(3040), "connect_code_1001", "servece_code_3040"},
        {PlistValue(987654), "connect_code_1001", "connect_code_1002"},
        {PlistValue(), "connect_code_1001", "connect_code_1002"},
        {PlistValue("../../x"), "connect_code_1001", "connect_code_1002"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SAVideoTool::getConnectDetailCode(c.code), text(c.connectKey)) << c.code.description();
        EXPECT_EQ(SAVideoTool::getServeceDetailCode(c.code), text(c.serviceKey)) << c.code.description();
    }
}

// Every code the player SDK fails with says what it is in each language, none borrows another's text (a
// missing file once read as a device that could not be connected).
TEST_F(SAVideoToolTest, EverySDKFailureCodeHasATextOfItsOwn) {
    std::set<int> codes;
    // Collects the codes for a range of SDK results. Several results may share a code, and the set
    // keeps one of each.
    for (int result = -1; result <= 20; ++result) codes.insert(QZSConnectFailureCode(QZSConnectFailureOf(result)));
    codes.insert(QZSConnectFailureCode(QZSConnectTimedOut()));
    // Talk (1001, 1004, 1008), recording (1009, 1010, 1011) and transfers (1009, 1010, 1013, 1014).
    codes.insert({1001, 1004, 1008, 1009, 1010, 1011, 1013, 1014});
    // Eight codes are listed by hand above, so at least four more must come from the mapping. If
    // it collapsed to a few values, the loop below would prove little.
    ASSERT_GE(codes.size(), 12u);
    struct Languages {
        // The destructor gives the preferred languages back however the test ends, since they are
        // process-wide and would change the texts other tests read.
        ~Languages() { NSLocale::setPreferredLanguages({}); }
    } restore;
    for (const std::string language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        NSLocale::setPreferredLanguages({language});
        std::map<std::string, int> owner;
        for (const int code : codes) {
            const std::string key = "connect_code_" + std::to_string(code);
            const std::string text = SAVideoTool::getConnectDetailCode(PlistValue(NSInteger(code)));
            // For a code without an entry the helper gives the fallback text while the plain
            // lookup gives the key. The two then differ and the missing entry shows up.
            EXPECT_EQ(text, NSLocalizedString(key, "")) << key << " has no text of its own";
            // The map is keyed by text and emplace does not overwrite, so a repeated text leaves
            // the first code in place and reports false. The message can then name both codes. A
            // new map is used per language, as equal texts across languages are no fault.
            const auto [other, fresh] = owner.emplace(text, code);
            EXPECT_TRUE(fresh) << code << " reads as " << other->second << ": " << text;
        }
    }
}

// ---- Permissions ----

TEST_F(SAVideoToolTest, MicrophoneByStatus) {
    struct Case {
        AVAuthorizationStatus status;
        bool promptAnswer;
        bool succeeds;
        // Marks the statuses answered inside the call itself. A denied or restricted microphone
        // fails at once, while an authorized one is also answered later, after a trip through the
        // queues.
        bool answersAtOnce;
    } cases[] = {
        {AVAuthorizationStatusAuthorized, true, true, false},
        {AVAuthorizationStatusDenied, true, false, true},
        {AVAuthorizationStatusRestricted, true, false, true},
        {AVAuthorizationStatusNotDetermined, true, true, false},
        {AVAuthorizationStatusNotDetermined, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.status << " answer " << c.promptAnswer);
        AVCaptureDevice::resetAuthorizationForTesting();
        AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, c.status);
        AVCaptureDevice::setPromptAnswerForTesting(AVMediaTypeAudio, c.promptAnswer);
        int successes = 0, failures = 0;
        bool onMain = false;
        SAVideoTool::getMicrophonePermisionSuccess(
            [&] {
                ++successes;
                onMain = NSThread::isMainThread();
            },
            [&] {
                ++failures;
                onMain = NSThread::isMainThread();
            });
        // Counted before settle(), so an answer that came too early or too late for its status is
        // caught here and not hidden by the final totals.
        EXPECT_EQ(successes + failures, c.answersAtOnce ? 1 : 0);
        settle();
        EXPECT_EQ(successes, c.succeeds ? 1 : 0);
        EXPECT_EQ(failures, c.succeeds ? 0 : 1);
        EXPECT_TRUE(onMain);
        // The system prompt belongs to the undetermined status; for the others the helper must
        // decide without asking.
        EXPECT_EQ(AVCaptureDevice::promptCountForTesting(AVMediaTypeAudio),
                  c.status == AVAuthorizationStatusNotDetermined ? 1 : 0);
    }
    // Without blocks nothing breaks.
    SAVideoTool::getMicrophonePermisionSuccess(nullptr, nullptr);
    settle();
}

TEST_F(SAVideoToolTest, ContactsByStatus) {
    auto window = installWindow();
    struct Case {
        CNAuthorizationStatus status;
        bool promptAnswer;
        bool promptFails;
        bool granted;
        // The prompt is the one slow path here; the other statuses are answered before the call
        // returns. The alert goes with a status that already refuses, so a user who has just said
        // no in the prompt is not shown a second dialog.
        bool answersAtOnce;
        bool alert;
    } cases[] = {
        {CNAuthorizationStatusAuthorized, true, false, true, true, false},
        {CNAuthorizationStatusNotDetermined, true, false, true, false, false},
        {CNAuthorizationStatusNotDetermined, false, false, false, false, false},
        // A request that fails is answered NO rather than never.
        {CNAuthorizationStatusNotDetermined, true, true, false, false, false},
        {CNAuthorizationStatusDenied, true, false, false, true, true},
        {CNAuthorizationStatusRestricted, true, false, false, true, true},
        {CNAuthorizationStatusLimited, true, false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.status << " answer " << c.promptAnswer << " fails "
                                        << c.promptFails);
        CNContactStore::resetAuthorizationForTesting();
        CNContactStore::setAuthorizationStatusForTesting(c.status);
        CNContactStore::setPromptAnswerForTesting(
            c.promptAnswer, c.promptFails ? std::optional(NSError::errorWithDomain(CNErrorDomain, 1)) : std::nullopt);
        // Answers are collected in a list instead of one flag, so a block called twice fails the
        // comparison.
        std::vector<bool> answers;
        bool onMain = false;
        SAVideoTool::CheckAddressBookAuthorization([&](bool granted) {
            answers.push_back(granted);
            onMain = NSThread::isMainThread();
        });
        EXPECT_EQ(answers.size(), c.answersAtOnce ? 1u : 0u);
        settle();
        EXPECT_EQ(answers, std::vector<bool>{c.granted});
        EXPECT_TRUE(onMain);
        auto alert = alertOn(window);
        EXPECT_EQ(bool(alert), c.alert);
        // The window is shared by the cases. An alert left on it would be found again by the next
        // one.
        if (alert) alert->removeFromSuperview();
    }
    loop->advance(1);  // the alerts' pop-in
}

TEST_F(SAVideoToolTest, RefusedContactsOfferTheSettingsPage) {
    auto window = installWindow();
    CNContactStore::setAuthorizationStatusForTesting(CNAuthorizationStatusDenied);
    // No block is passed, which must not keep the alert from being shown.
    SAVideoTool::CheckAddressBookAuthorization(nullptr);
    auto alert = alertOn(window);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->buttonCount(), 2);
    // Buttons are tagged upward from firstButtonTag in display order, so the first is cancel and
    // the next one opens the settings.
    auto cancel = std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag));
    auto settings = std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag + 1));
    ASSERT_TRUE(cancel && settings);
    EXPECT_EQ(cancel->titleForState(UIControlStateNormal), NSLocalizedString("tvm_cancel", ""));
    EXPECT_EQ(settings->titleForState(UIControlStateNormal), NSLocalizedString("tvm_go_set", ""));
    EXPECT_EQ(alert->sureButton(), settings);
    // Cancel closes the alert and opens nothing. A second request then has to bring a new alert,
    // since the refusal still stands.
    alert->buttonClicked(cancel);
    EXPECT_FALSE(alert->superview());
    EXPECT_TRUE(openedURLs().empty());

    SAVideoTool::CheckAddressBookAuthorization(nullptr);
    alert = alertOn(window);
    ASSERT_TRUE(alert);
    alert->buttonClicked(std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag + 1)));
    EXPECT_FALSE(alertOn(window));
    EXPECT_EQ(openedURLs(), std::vector<std::string>{UIApplicationOpenSettingsURLString});
    loop->advance(1);  // the alert's pop-in
}

TEST_F(SAVideoToolTest, LocalNetworkBrowseAnswers) {
    auto window = installWindow();
    struct Case {
        // A case without a reply has the browse fail at its start instead. Of the outcomes listed,
        // PolicyDenied alone counts as a refusal; an unknown error or a failed start is answered
        // as granted, so that such trouble does not lock the user out.
        std::optional<DNSServiceErrorType> reply;
        DNSServiceErrorType startError;
        bool granted;
    } cases[] = {
        {kDNSServiceErr_NoError, kDNSServiceErr_NoError, true},
        {kDNSServiceErr_Unknown, kDNSServiceErr_NoError, true},
        {kDNSServiceErr_PolicyDenied, kDNSServiceErr_NoError, false},
        {std::nullopt, kDNSServiceErr_ServiceNotRunning, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "reply " << c.reply.value_or(1) << " start " << c.startError);
        // Clears the browse record between cases, which lets the check below expect exactly one
        // browse.
        DNSServiceResetForTesting();
        DNSServiceSetBrowseAnswerForTesting(c.reply);
        DNSServiceSetBrowseStartErrorForTesting(c.startError);
        std::vector<bool> answers;
        bool onMain = false;
        SAVideoTool::requestLocalNetworkAuthorization([&](bool granted) {
            answers.push_back(granted);
            onMain = NSThread::isMainThread();
        });
        // Even a browse that fails to start is not answered inside the call, so callers can finish
        // their own setup first.
        EXPECT_TRUE(answers.empty());
        settle();
        EXPECT_EQ(answers, std::vector<bool>{c.granted});
        EXPECT_TRUE(onMain);
        auto browses = DNSServiceBrowseRecordForTesting();
        ASSERT_EQ(browses.size(), 1u);
        EXPECT_EQ(browses[0].regtype, "_IPC-T._tcp");
        EXPECT_EQ(browses[0].flags, 0u);
        EXPECT_EQ(browses[0].interfaceIndex, kDNSServiceInterfaceIndexAny);
        EXPECT_EQ(browses[0].domain, "");
        EXPECT_EQ(DNSServiceOpenBrowseCountForTesting(), 0u) << "the browse is released";
        auto alert = alertOn(window);
        // The alert appears just for a refusal. It has a single button, unlike the contacts alert
        // with two, and that button leads to the settings page.
        EXPECT_EQ(bool(alert), !c.granted);
        if (alert) {
            EXPECT_EQ(alert->buttonCount(), 1);
            alert->buttonClicked(std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag)));
            // One of the four cases refuses, so one address is expected although the list is not
            // cleared inside the loop.
            EXPECT_EQ(openedURLs(), std::vector<std::string>{UIApplicationOpenSettingsURLString});
        }
    }
    loop->advance(1);
}

TEST_F(SAVideoToolTest, LocalNetworkBelowVersion14AnswersAtOnce) {
    // Below version 14 there is no permission to ask for, so the block gets true before the call
    // returns and no browse is started.
    NSProcessInfo::processInfo()->setSystemVersion("13.7");
    std::vector<bool> answers;
    SAVideoTool::requestLocalNetworkAuthorization([&](bool granted) { answers.push_back(granted); });
    EXPECT_EQ(answers, std::vector<bool>{true});
    settle();
    EXPECT_TRUE(DNSServiceBrowseRecordForTesting().empty());
}

TEST_F(SAVideoToolTest, LocalNetworkBlocksWaitingTogetherAreEachAnsweredOnce) {
    // With no answer set, browses stay open until the test posts a reply, so two requests can wait
    // side by side.
    DNSServiceSetBrowseAnswerForTesting(std::nullopt);
    std::vector<int> answered;
    SAVideoTool::requestLocalNetworkAuthorization([&](bool) { answered.push_back(1); });
    SAVideoTool::requestLocalNetworkAuthorization([&](bool) { answered.push_back(2); });
    // The browses are opened off the main thread. Posting a reply before both are open would miss
    // one of them, so the test waits for the count first.
    ASSERT_TRUE(DNSServiceWaitForOpenBrowsesForTesting(2));
    EXPECT_EQ(DNSServicePostBrowseReplyForTesting(kDNSServiceErr_NoError), 2u);
    settle();
    // Two entries in request order show that neither block was dropped, answered twice or
    // overtaken.
    EXPECT_EQ(answered, (std::vector<int>{1, 2}));
}

TEST_F(SAVideoToolTest, LocalNetworkWaitIsBounded) {
    DNSServiceSetBrowseAnswerForTesting(std::nullopt);
    std::vector<bool> answers;
    SAVideoTool::requestLocalNetworkAuthorization([&](bool granted) { answers.push_back(granted); });
    ASSERT_TRUE(DNSServiceWaitForOpenBrowsesForTesting(1));
    // Stops a tenth of a second before the limit and then reaches it. Silence up to the limit is
    // answered as granted, which keeps a caller from waiting without end.
    loop->advance(SAVideoTool::localNetworkWaitLimit - 0.1);
    EXPECT_TRUE(answers.empty());
    loop->advance(0.1);
    EXPECT_EQ(answers, std::vector<bool>{true});
    // A refusal arriving after the bound changes nothing.
    DNSServicePostBrowseReplyForTesting(kDNSServiceErr_PolicyDenied);
    settle();
    EXPECT_EQ(answers, std::vector<bool>{true});
    // The open browse must be given up after the time limit too, not just after a reply.
    EXPECT_EQ(DNSServiceOpenBrowseCountForTesting(), 0u);
}

// ---- Talk gain and phone facts ----

TEST_F(SAVideoToolTest, TalkGainHandedToThePlayerSDK) {
    NSProcessInfo::processInfo()->setSystemVersion("17.2.1");
    NSProcessInfo::processInfo()->setMachineIdentifier("iPhone15,3");
    struct Case {
        // With force set, the passed 2.5 wins over the stored 4.0. Without it the passed value is
        // ignored: the stored multiple is used if the switch is on, and 1.0 if the switch is off
        // or was not set. The stored multiple may be a number or a text such as "1.8".
        bool force;
        float multiple;
        std::optional<bool> agcSwitch;
        PlistValue agcMultiple;
        float expected;
    } cases[] = {
        {true, 2.5f, true, PlistValue(4.0), 2.5f},
        {false, 2.5f, std::nullopt, PlistValue(), 1.0f},
        {false, 2.5f, false, PlistValue(4.0), 1.0f},
        {false, 2.5f, true, PlistValue("1.8"), 1.8f},
        {false, 2.5f, true, PlistValue(3), 3.0f},
    };
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    for (const auto& c : cases) {
        if (c.agcSwitch)
            defaults()->setBool(*c.agcSwitch, "agcSwitch");
        else
            defaults()->removeObjectForKey("agcSwitch");
        defaults()->setObject(c.agcMultiple, "agcMultiple");
        // The SDK object is shared and keeps a record of calls, so it is emptied to let one entry
        // stand for one call.
        sdk->clearTalkDeviceInfoRecord();
        SAVideoTool::talkSetAgcU3CE(c.force, c.multiple);
        auto record = sdk->talkDeviceInfoRecord();
        ASSERT_EQ(record.size(), 1u);
        const NSDictionary& info = record[0];
        EXPECT_EQ(info.size(), 3u);
        EXPECT_FLOAT_EQ(info.at("agc_value").floatValue(), c.expected);
        // The gain is handed on as a number even when it was stored as text. The version is cut to
        // its major part, 17 from 17.2.1, and the type is the 15 of iPhone15,3.
        EXPECT_TRUE(info.at("agc_value").isNumber());
        EXPECT_FLOAT_EQ(info.at("mobile_version").floatValue(), 17);
        EXPECT_TRUE(info.at("mobile_version").isNumber());
        EXPECT_FLOAT_EQ(info.at("mobile_type").floatValue(), 15);
    }
}

TEST_F(SAVideoToolTest, PhoneFacts) {
    struct Machine {
        const char* identifier;
        float generation;
    } machines[] = {{"iPhone14,2", 14}, {"iPhone15,3", 15}, {"iPad13,1", 12}, {"x86_64", 12}, {"iPhone", 0}};
    for (const auto& m : machines) {
        NSProcessInfo::processInfo()->setMachineIdentifier(m.identifier);
        EXPECT_FLOAT_EQ(SAVideoTool::getDeviceVersion(), m.generation) << m.identifier;
    }
    // The result is the text before the first dot, and a version without a dot is returned whole.
    for (const auto& [version, major] : {std::pair{"17.2.1", "17"}, {"16.0", "16"}, {"15", "15"}}) {
        NSProcessInfo::processInfo()->setSystemVersion(version);
        EXPECT_EQ(SAVideoTool::phoneVersion(), major) << version;
    }
}

// ---- Pages ----

TEST_F(SAVideoToolTest, CurrentViewControllerThroughContainers) {
    auto window = NSAlloc<UIWindow>();
    window->initWithFrame(CGRectMake(0, 0, 375, 667));
    window->makeKeyAndVisible();
    EXPECT_EQ(SAVideoTool::getCurrentViewController(), nullptr) << "a window without content";

    auto page = NSNew<UIViewController>();
    window->setRootViewController(page);
    EXPECT_EQ(SAVideoTool::getCurrentViewController(), page);

    auto first = NSNew<UIViewController>(), second = NSNew<UIViewController>();
    auto navigation = NSAlloc<UINavigationController>();
    navigation->initWithRootViewController(first);
    // The page on top of the stack is the current one, not the root page the navigation controller
    // was created with.
    navigation->pushViewController(second, false);
    window->setRootViewController(navigation);
    EXPECT_EQ(SAVideoTool::getCurrentViewController(), second);

    // Tabs: the tab's own navigation controller gives its top page, or an alert shown over it.
    auto tabPage = NSNew<UIViewController>();
    auto tabNavigation = NSAlloc<SANavigationController>();
    tabNavigation->initWithRootViewController(tabPage);
    auto plainTab = NSNew<UIViewController>();
    auto tabs = NSNew<UITabBarController>();
    tabs->setViewControllers({tabNavigation, plainTab});
    window->setRootViewController(tabs);
    EXPECT_EQ(SAVideoTool::getCurrentViewController(), tabPage);
    auto alert = UIAlertController::alertControllerWithTitle("t", "m", UIAlertControllerStyleAlert);
    // The alert is shown by the tab's navigation controller and covers its page, so it becomes the
    // current one until it is dismissed.
    tabNavigation->presentViewController(alert, false);
    EXPECT_EQ(SAVideoTool::getCurrentViewController(), alert);
    alert->dismissViewControllerAnimated(false);
    tabs->setSelectedIndex(1);
    EXPECT_EQ(SAVideoTool::getCurrentViewController(), plainTab);

    // A key window above the normal level gives way to the first normal window with content.
    auto overlay = NSAlloc<UIWindow>();
    overlay->initWithFrame(CGRectMake(0, 0, 375, 667));
    overlay->setWindowLevel(UIWindowLevelAlert);
    overlay->setRootViewController(NSNew<UIViewController>());
    // This makes the overlay the key window, so a lookup that trusted the key window alone would
    // return the overlay's empty page instead of the tab's.
    overlay->makeKeyAndVisible();
    EXPECT_EQ(SAVideoTool::getCurrentViewController(), plainTab);
    loop->runUntilIdle();
}

TEST_F(SAVideoToolTest, ShareSheets) {
    int searches = 0;
    // Counts the notification that shareMethodPath posts. The count is 3 at the end, so it is also
    // posted by the call that has nothing to share and returns null.
    auto observer = NSNotificationCenter::defaultCenter()->addObserverForName(
        "searchText", nullptr, nullptr, [&](const NSNotification&) { ++searches; });
    auto picture = NSNew<UIImage>();
    auto withImage = SAVideoTool::shareMethodPath("/x/y.bmp", picture);
    ASSERT_TRUE(withImage);
    EXPECT_EQ(searches, 1);
    // When a picture is given it is shared by itself, and the path is left out of the items.
    ASSERT_EQ(withImage->activityItems().size(), 1u);
    EXPECT_EQ(std::any_cast<std::shared_ptr<UIImage>>(withImage->activityItems()[0]), picture);
    EXPECT_EQ(withImage->excludedActivityTypes(),
              (std::vector<UIActivityType>{UIActivityTypeMessage, UIActivityTypeMail, UIActivityTypeOpenInIBooks,
                                           UIActivityTypeMarkupAsPDF}));

    NSProcessInfo::processInfo()->setSystemVersion("10.3");
    auto withFile = SAVideoTool::shareMethodPath("/x/clip.mp4", nullptr);
    ASSERT_TRUE(withFile);
    auto url = std::any_cast<std::shared_ptr<NSURL>>(withFile->activityItems()[0]);
    EXPECT_TRUE(url->isFileURL());
    EXPECT_EQ(url->path(), "/x/clip.mp4");
    // One entry fewer than the four above, now that the system version is set to 10.3.
    EXPECT_EQ(withFile->excludedActivityTypes().size(), 3u);
    EXPECT_EQ(SAVideoTool::shareMethodPath("", nullptr), nullptr);
    EXPECT_EQ(searches, 3);
    // The observer's block refers to a local counter, and the notification center lives on after
    // the test.
    NSNotificationCenter::defaultCenter()->removeObserver(observer.get());

    auto window = NSAlloc<UIWindow>();
    window->initWithFrame(CGRectMake(0, 0, 375, 667));
    auto page = NSNew<UIViewController>();
    window->setRootViewController(page);
    window->makeKeyAndVisible();
    EXPECT_TRUE(SAVideoTool::shareURL(std::string("https://example.com/clip"), page));
    auto sheet = std::dynamic_pointer_cast<UIActivityViewController>(page->presentedViewController());
    ASSERT_TRUE(sheet);
    // The link is shared as the text it was passed as, not wrapped in an NSURL. Without a page to
    // present on, shareURL returns false.
    EXPECT_EQ(std::any_cast<std::string>(sheet->activityItems()[0]), "https://example.com/clip");
    EXPECT_FALSE(SAVideoTool::shareURL(std::string("x"), nullptr));
    loop->advance(1);
    sheet->cancelForTesting();
    loop->advance(1);
}

TEST_F(SAVideoToolTest, AlbumPagesAndCorners) {
    auto picture = NSNew<UIImage>();
    auto pager = SAVideoTool::checkPicture(picture, "/d/1.bmp");
    // A single picture is wrapped as one group holding one item, the form the pager browses, and
    // the index starts at that item.
    ASSERT_EQ(pager->dataSource().size(), 1u);
    ASSERT_EQ(pager->dataSource()[0]->data().size(), 1u);
    EXPECT_EQ(pager->dataSource()[0]->data()[0]->image(), picture);
    EXPECT_EQ(pager->dataSource()[0]->data()[0]->localPath(), "/d/1.bmp");
    EXPECT_EQ(pager->currentIndex(), NSIndexPath::indexPathForRow(0, 0));

    auto player = SAVideoTool::checkVideoPlayerLocalPath("/d/2.mp4", 3);
    EXPECT_EQ(player->fileMediaModel()->localPath(), "/d/2.mp4");
    EXPECT_EQ(player->selectChannel(), 3);

    auto view = NSNew<UIView>();
    view->setFrame(CGRectMake(10, 20, 100, 50));
    SAVideoTool::cutCircleView(view, 8);
    auto mask = std::dynamic_pointer_cast<CAShapeLayer>(view->layer()->mask());
    ASSERT_TRUE(mask);
    // The mask lies in the view's own coordinates, so it starts at 0, 0 although the view sits at
    // 10, 20. Using the frame as it is would shift the mask off the view.
    EXPECT_EQ(mask->frame(), CGRectMake(0, 0, 100, 50));
    ASSERT_TRUE(mask->path());
    // Rounded at the top only: the top-left corner point is outside, the bottom-left inside.
    EXPECT_FALSE(mask->path()->containsPoint(CGPointMake(0.5, 0.5)));
    EXPECT_TRUE(mask->path()->containsPoint(CGPointMake(0.5, 49.5)));
    // A missing view is accepted and nothing is done.
    SAVideoTool::cutCircleView(nullptr, 8);
}

}  // namespace

#include "account/SAUserInfoModel.h"
#include "network/SAUserInfo.h"

namespace {

// Fixes the order in which the user id is chosen: the session's id, then the stored one when the
// session's is empty. A session id that is refused gives an empty path and does not fall back to
// the stored id, so files cannot end up in another user's folder.
TEST(SAVideoToolMediaRoot, TheSessionsUserComesBeforeTheStoredOne) {
    // This test runs without the fixture above, and getCapturePath creates folders, so it needs a
    // temporary home of its own.
    NimbravaTest::ScopedTemporaryHome home;
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(PlistValue("stored"), "SA_USERID_KEY");
    SAUserInfo::userInfo()->userInfoModel()->userId = "session";
    EXPECT_NE(SAVideoTool::getCapturePath().find("/session/"), std::string::npos);
    SAUserInfo::userInfo()->userInfoModel()->userId = "";
    EXPECT_NE(SAVideoTool::getCapturePath().find("/stored/"), std::string::npos);
    SAUserInfo::userInfo()->userInfoModel()->userId = "../escape";
    EXPECT_EQ(SAVideoTool::getCapturePath(), "");
    // The session object is shared. An id left in it would take precedence over the ones the
    // fixture's tests store and change the folders they expect.
    SAUserInfo::userInfo()->userInfoModel()->userId = "";
    defaults->removeObjectForKey("SA_USERID_KEY");
}

}  // namespace
