// The first screen's video window against the local cloud service: each scripted device fault leaves the
// window in its state, with its text and error code, the way the live pages drive their windows.

#include <gtest/gtest.h>

#include <string>

#include "CoreGraphics/CGContext.h"
#include "Foundation/NSBundle.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIGraphicsImageRenderer.h"
#include "UIKit/UIImage.h"
#include "common/tools/SAVideoTool.h"
#include "network/SAAppSettings.h"
#include "shell/DevicePreviewController.h"
#include "support/KeyWindowTest.h"
#include "support/LocalCloud.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

constexpr const char* kPassword = "p/a\"ss\\word";  // a slash, a quote and a backslash reach the device intact
constexpr double kWait = 20;                         // real seconds a connection may take on a loaded machine

// Fixture that drives one page at a time in the key window, against a cloud service shared by the
// whole suite. A test first scripts its device with addDevice(), then opens the page with show(),
// and after that watches window 1 through the wait helpers. The run loop has to turn for the state
// to change, so the checks wait on conditions rather than reading the status once.
class DevicePreviewTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
public:
    // One service serves every test of the suite, so devices added by one test are still there for
    // the next; the serials made in addDevice() keep them apart.
    static void SetUpTestSuite() { _cloud = new NimbravaTest::LocalCloud(); }
    static void TearDownTestSuite() {
        delete _cloud;
        _cloud = nullptr;
    }

protected:
    // Points the app's stream address at the local service. The changes go into a copy, so
    // _settings still holds the original values for TearDown() to put back.
    void SetUp() override {
        _settings = SAAppSettings::shared();
        SAAppSettings settings = _settings;
        settings.deviceStreamHost = "127.0.0.1";
        settings.deviceStreamPort = _cloud->devicePort();
        SAAppSettings::setShared(settings);
        // NoAnswerTimesOutOnTheRunLoopsClock relies on this limit: it moves the clock by 10.5,
        // just past these 10.
        sdk->setConnectTimeout(10);
        sdk->clearConnectionRecord();
        KeyWindowTest::SetUp();
    }
    // The page leaves first, then all 16 channels are disconnected, so a test that stopped halfway
    // leaves no connection to the next one. The loop runs until idle while the page still exists,
    // and only then is the page released.
    void TearDown() override {
        if (page) page->viewWillDisappear(false);
        for (int ch = 1; ch <= 16; ++ch) sdk->disconnect(ch);
        // Repeated here because a failed ASSERT leaves a test before it reaches its own reset of
        // the shortened limit.
        sdk->setStreamStallTimeout(10);
        loop->runUntilIdle();
        page.reset();
        KeyWindowTest::TearDown();
        SAAppSettings::setShared(_settings);
    }

    // A device of this test's own, so that faults never leak between tests.
    std::string addDevice(const NimbravaTest::DeviceFaults& faults) {
        // The serial is built from the test's name, so every call within one test gives the same
        // serial and a loop over cases gives the same device new faults. Only 40 characters are
        // kept, 37 of them from the name: two tests whose names agree that far would share a
        // device.
        std::string serial = std::string("PRV") + testing::UnitTest::GetInstance()->current_test_info()->name();
        serial = serial.substr(0, 40);
        NimbravaTest::SimulatedDevice device;
        device.serial = serial;
        device.password = kPassword;
        device.name = "Preview camera";
        _cloud->addDevice(device);
        _cloud->setDeviceFaults(serial, faults);
        return serial;
    }
    // The page shown in the window, connecting to the device.
    void show(const std::string& serial, const std::string& password = kPassword) {
        DevicePreviewController::Device device;
        device.serial = serial;
        device.password = password;
        page = NSAlloc<DevicePreviewController>();
        page->setDevice(device);
        page->init();
        window->setRootViewController(page);
        loop->runUntilIdle();
        ASSERT_TRUE(page->videoView());
    }
    // Usable only after show() has found the video view, since neither pointer is checked here.
    SAVideoView& video() { return *page->videoView(); }
    bool waitFor(const std::function<bool()>& condition) { return loop->runUntil(condition, kWait); }
    bool waitForStatus(int status) { return waitFor([&] { return video().videoStatus() == status; }); }
    // Status and code must match at the same moment; the code alone does not count while the
    // window is in another status.
    bool waitForCode(int code) {
        return waitFor([&] { return video().videoStatus() == 1 && video().connectErrorCode() == code; });
    }
    // Counts the connections started for window 1 since the record was last cleared; each matching
    // entry adds 1, so the first connection gives 1 and a reconnection 2.
    int connects() const {
        int count = 0;
        for (const auto& op : sdk->connectionRecord()) count += op == "deviceConnect:1";
        return count;
    }
    void savePicture(const std::string& name) {
        window->layoutIfNeeded();
        auto picture = window->snapshotBitmap(2);
        cairo_surface_write_to_png(picture->surface(), NimbravaTest::artifactPath(name).c_str());
    }

    static NimbravaTest::LocalCloud* _cloud;
    QZSPlayerSDK::Ptr sdk = QZSPlayerSDK::shareInstanceSDK();
    DevicePreviewController::Ptr page;
    SAAppSettings _settings;
};

NimbravaTest::LocalCloud* DevicePreviewTest::_cloud = nullptr;

std::string L(const char* key) { return NSLocalizedString(key, ""); }

TEST_F(DevicePreviewTest, APlayingWindowShowsTheDevicesPicture) {
    const std::string serial = addDevice({});
    show(serial);
    ASSERT_TRUE(waitForStatus(3)) << "status " << video().videoStatus() << ", code " << video().connectErrorCode();
    EXPECT_EQ(video().connectErrorCode(), 0);
    EXPECT_TRUE(video().statusLabel()->isHidden());
    EXPECT_DOUBLE_EQ(video().videoBackView()->maximumZoomScale(), 4);
    // The test picture's bars, left to right: grey, yellow, cyan, green, magenta, red, blue; the last one
    // fills the window's right edge.
    ASSERT_TRUE(waitFor([&] { return video().videoView()->layer()->contents() != nullptr; }));
    CGRect area = video().convertRectToView(video().bounds(), window);
    // Ten points in from the right edge: in a window 350 wide each of the seven bars takes 50, so
    // x = 340 falls in the last one, 300 to 350. Limits are compared instead of exact colours.
    const auto blue = windowPixel(CGRectGetMaxX(area) - 10, CGRectGetMidY(area) + 20);
    EXPECT_LT(blue.r, 60);
    EXPECT_LT(blue.g, 60);
    EXPECT_GT(blue.b, 150) << blue;
    // The middle of the fourth bar: at a width of 350, 3.5 / 7 gives x = 175, halfway through 150
    // to 200.
    const auto green = windowPixel(area.origin.x + area.size.width * 3.5 / 7, CGRectGetMidY(area) + 20);
    EXPECT_GT(green.g, 150) << green;
    EXPECT_LT(green.r, 60) << green;
    savePicture("DevicePreview-playing.png");
}

// The device's saved picture covers the window only until the first frame is drawn.
TEST_F(DevicePreviewTest, TheSavedPictureGoesAtTheFirstDrawnFrame) {
    const std::string serial = addDevice({});
    const auto scene = SAVideoTool::getScenePathDeviceSn(serial, "0", true);
    ASSERT_TRUE(scene);
    auto saved = UIGraphicsImageRenderer::rendererWithSize(CGSizeMake(16, 9))->imageWithActions([](UIGraphicsImageRendererContext& context) {
        UIColor::redColor()->setFill();
        context.fillRect(CGRectMake(0, 0, 16, 9));
    });
    auto data = UIImagePNGRepresentation(saved);
    // Written before the page is shown, so the picture is already on disk when the window starts
    // connecting.
    ASSERT_TRUE(data && data->writeToFile(*scene, true));
    show(serial);
    // show() runs the loop until idle, so the device may already be playing by now; the saved
    // picture is then rightly gone and there is nothing to check.
    if (video().videoStatus() != 3) EXPECT_FALSE(video().sceneImageV()->isHidden()) << "the saved picture while connecting";
    ASSERT_TRUE(waitForStatus(3));
    EXPECT_TRUE(video().sceneImageV()->isHidden());
}

// One way for a connection to end, with the code and text expected in the window.
struct FaultCase {
    const char* name;
    NimbravaTest::DeviceFaults faults;
    bool wrongPassword;  // the page is given another password
    int code;
    const char* textKey;  // nullptr: the SDK code's own text
};

TEST_F(DevicePreviewTest, EachFaultLeavesTheWindowStoppedWithItsTextAndCode) {
    const FaultCase cases[] = {
        {"wrong password", {}, true, 11, "tvm_password_fail"},
        {"device offline", {.offline = true}, false, 1001, nullptr},
        {"refused", {.refuseAfter = 0}, false, 1004, nullptr},
        {"ended by the device", {.endAfterFrames = 5}, false, 6, "tvm_device_connect_end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's page leaves before its successor takes over window 1; on the first
        // pass there is no page yet.
        if (page) page->viewWillDisappear(false);
        const std::string serial = addDevice(c.faults);
        show(serial, c.wrongPassword ? "not the password" : kPassword);
        ASSERT_TRUE(waitForCode(c.code)) << "status " << video().videoStatus() << ", code " << video().connectErrorCode();
        // Code 11 has its own key and is compared with the localized text; code 1001 has none, so
        // the text comes from getConnectDetailCode(1001).
        const std::string text = c.textKey ? L(c.textKey) : SAVideoTool::getConnectDetailCode(c.code);
        EXPECT_EQ(video().statusLabel()->text(), text);
        EXPECT_FALSE(video().statusLabel()->isHidden());
        EXPECT_FALSE(video().retryImageView()->isHidden());
        EXPECT_EQ(video().isShowVideoView(), 1);
        EXPECT_FALSE(video().isOpenEncrypt());
        if (c.code == 11) savePicture("DevicePreview-failed.png");
    }
}

TEST_F(DevicePreviewTest, NoAnswerTimesOutOnTheRunLoopsClock) {
    const std::string serial = addDevice({.timeout = true});
    show(serial);
    ASSERT_TRUE(waitForStatus(2)) << "connecting";
    // Here running out of time is the pass: runUntil() returns false when the status stayed 2 for
    // the whole 0.3 seconds.
    EXPECT_FALSE(loop->runUntil([&] { return video().videoStatus() != 2; }, 0.3)) << "no answer, still connecting";
    EXPECT_TRUE(video().existLSProgressHUDOnView());
    savePicture("DevicePreview-connecting.png");
    // Moves the loop's clock past the connect timeout of 10 set in SetUp(), so the test need not
    // wait that long.
    loop->advance(10.5);
    ASSERT_TRUE(waitForCode(1003));
    EXPECT_EQ(video().statusLabel()->text(), SAVideoTool::getConnectDetailCode(1003));
    EXPECT_FALSE(video().existLSProgressHUDOnView());
}

TEST_F(DevicePreviewTest, AStreamThatBreaksOrGoesSilentWhilePlayingIsConnectedAgain) {
    struct Case {
        const char* name;
        NimbravaTest::DeviceFaults faults;
    } cases[] = {
        {"the device closes the stream", {.dropAfterFrames = 20}},
        {"the device stops sending, the connection open", {.stallAfterFrames = 20}},
    };
    // A silent socket is measured in real time: the SDK's limit is shortened to keep the test short.
    sdk->setStreamStallTimeout(0.5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (page) page->viewWillDisappear(false);
        // Restarts the count for this case; otherwise the previous case's connections would
        // already satisfy the wait for two.
        sdk->clearConnectionRecord();
        const std::string serial = addDevice(c.faults);
        show(serial);
        ASSERT_TRUE(waitForStatus(3));
        ASSERT_TRUE(waitFor([&] { return connects() >= 2; })) << "the page connects the window again after a break";
        ASSERT_TRUE(waitFor([&] { return video().videoStatus() == 3; }));
        EXPECT_EQ(video().connectErrorCode(), 0);
        // Once the device is sound again the picture stays: at most the stream begun before the change breaks.
        _cloud->setDeviceFaults(serial, {});
        // A stream begun under the old faults may still break once: with 2 connections counted
        // here, 3 are accepted and 4 are not.
        const int before = connects();
        // The condition never holds, so this simply lets the loop run for two seconds, time for
        // that last break to show.
        loop->runUntil([] { return false; }, 2.0);
        ASSERT_TRUE(waitForStatus(3));
        EXPECT_LE(connects(), before + 1);
        const int settled = connects();
        // Counted anew after the pause, so from here even a single further connection fails the
        // test.
        EXPECT_FALSE(loop->runUntil([&] { return connects() > settled; }, 1.5)) << "a sound stream is not connected again";
        EXPECT_EQ(video().videoStatus(), 3);
    }
    sdk->setStreamStallTimeout(10);
}

TEST_F(DevicePreviewTest, LeavingThePageDisconnectsTheWindow) {
    const std::string serial = addDevice({});
    show(serial);
    ASSERT_TRUE(waitForStatus(3));
    page->viewWillDisappear(false);
    // Checked without running the loop in between: the disconnection must be done by the time
    // viewWillDisappear() returns.
    EXPECT_FALSE(sdk->isPlaying(1));
    const auto record = sdk->connectionRecord();
    ASSERT_FALSE(record.empty());
    // As the last entry, it also shows that no new connection was started after the disconnection.
    EXPECT_EQ(record.back(), "disconnect:1");
}

}  // namespace
