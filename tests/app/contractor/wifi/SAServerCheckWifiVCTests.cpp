// The installer's Wi-Fi check against the local service: no Wi-Fi (no request), the test file the reply names
// (whatever its code) or the settings' own (a failed or unreadable reply, a link that is neither https nor on the
// device service), a short file timed by the seconds it took, a paced file measured to the fourth tick, leaving
// during the check, the memory of a fast 64 MiB download, the layout and pictures of the three pages.

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/NSURLConnection.h"
#include "SystemConfiguration/InterfaceAddresses.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITableView.h"
#include "adddevice/QBTools.h"
#include "app/share/mine/MySharePagesTestSupport.h"
#include "contractor/SAServerCheckWifiVC.h"
#include "network/SAAppSettings.h"
#include "support/PhoneWifi.h"

using namespace MyShareTest;
using NimbravaTest::hex;

namespace {

constexpr const char* kSpeedPath = "/v1/udms/enterprise/download_speed";
constexpr const char* kFilePath = "/speedtest/file.bin";

CGFloat A(CGFloat value) { return lvAdaptedWidth(value); }

std::string bandwidthText(double bytesPerSecond) { return QBTools::formatBandWidth(uint64_t(bytesPerSecond)) + "bps"; }

// The process's resident bytes now, and the most it held since the peak was last cleared.
long long residentKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::string(field).size()));
    return -1;
}

class WifiCheckTest : public SharePageTest {
protected:
    void SetUp() override {
        SharePageTest::SetUp();
        SAAppSettings settings = SAAppSettings::shared();
        // The settings' own file is the service's too, told apart by its query.
        fallback = cloud().baseURL() + kFilePath + "?own=1";
        settings.speedTestFileURL = fallback;
        SAAppSettings::setShared(settings);
        serviceFile = cloud().setSpeedTestFile(64ll << 20, 256 * 1024);
        NimbravaTest::setPhoneWifi("Home");
        NimbravaSetInterfaceAddresses(
            std::vector<NimbravaInterfaceAddress>{{"lo", AF_INET, "127.0.0.1"}, {"en0", AF_INET, "192.168.1.23"}});
        NSURLConnection::setObserverForTesting([this](NSURLConnection&, NSURLConnection::Event event, size_t bytes) {
            if (event == NSURLConnection::Event::Data)
                dataEvents += 1, delivered += bytes, largestEvent = std::max(largestEvent, bytes);
        });
    }
    void TearDown() override {
        NSURLConnection::setObserverForTesting(nullptr);
        page.reset();
        SharePageTest::TearDown();
        cloud().setSpeedTestFile(64ll << 20, 1 << 20);
        NimbravaTest::setPhoneWifi("");
        NimbravaSetInterfaceAddresses(std::nullopt);
    }
    // The check pushed over a plain root page, as the service page pushes it.
    SAServerCheckWifiVC::Ptr open() {
        show(NSNew<UIViewController>());
        page = NSNew<SAServerCheckWifiVC>();
        navigation->pushViewController(page, false);
        loop->runUntilIdle();
        window->layoutIfNeeded();
        return page;
    }
    // Until the service's reply started the meter.
    std::shared_ptr<MeasurNetTools> meter() {
        EXPECT_TRUE(waitFor([&] { return page->meaurNet() != nullptr; }, 20)) << "the reply of " << kSpeedPath;
        return page->meaurNet();
    }
    bool checking() const { return !page->backLoadingScrollView()->isHidden() && page->backScrollView()->isHidden(); }
    bool showsResult() const {
        return !page->backScrollView()->isHidden() && page->backLoadingScrollView()->isHidden();
    }

    SAServerCheckWifiVC::Ptr page;
    std::string fallback, serviceFile;
    size_t dataEvents = 0, delivered = 0, largestEvent = 0;
};

TEST_F(WifiCheckTest, WithoutWifiOnlyTheNoNetworkPageShowsAndNothingIsAsked) {
    NimbravaTest::setPhoneWifi("");
    open();
    ASSERT_TRUE(idle());
    loop->advance(4);
    EXPECT_TRUE(sent(kSpeedPath).empty()) << "no request";
    EXPECT_FALSE(page->meaurNet());
    EXPECT_FALSE(page->noNetView()->isHidden());
    EXPECT_TRUE(page->backLoadingScrollView()->isHidden());
    EXPECT_TRUE(page->backScrollView()->isHidden());
    EXPECT_FALSE(page->headingLabel()->isHidden());
    EXPECT_EQ(page->headingLabel()->text(), localized("wifi_speed_check"));
    EXPECT_EQ(page->wifiNameLabel()->text(), "");
    EXPECT_EQ(dataEvents, 0u);

    // Its picture and text under the heading, down to the safe area's bottom, by the bounds at load time.
    const CGRect bounds = UIScreen::mainScreen()->bounds();
    const CGFloat top = CGRectGetMaxY(page->headingLabel()->frame());
    EXPECT_EQ(page->noNetView()->frame(),
              CGRectMake(0, top, bounds.size.width, bounds.size.height - page->view()->safeAreaInsets().bottom - top));
    const auto& parts = page->noNetView()->subviews();
    ASSERT_EQ(parts.size(), 2u);
    const CGFloat side = std::min(lvScreenWidth(), lvScreenHeight());
    const CGSize size = CGSizeMake(side * 216 / 750 * 2, side * 120 / 750 * 2);
    EXPECT_EQ(parts[0]->frame(),
              CGRectMake((bounds.size.width - size.width) / 2, side * 260 / 750, size.width, size.height));
    auto picture = std::dynamic_pointer_cast<UIImageView>(parts[0]);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->image()) << "lan_add_default_no_net";
    auto text = std::dynamic_pointer_cast<UILabel>(parts[1]);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), localized("wifi_check_no_net"));
    EXPECT_EQ(text->numberOfLines(), 0);
    EXPECT_DOUBLE_EQ(text->frame().origin.y, CGRectGetMaxY(parts[0]->frame()) + 8);
    this->picture("wifi_check_no_network.png");
}

TEST_F(WifiCheckTest, APacedFileIsMeasuredToTheFourthTickOverThreeSeconds) {
    open();
    EXPECT_EQ(page->wifiNameLabel()->text(), "Home");
    EXPECT_EQ(page->ipLabel()->text(), "192.168.1.23");
    EXPECT_TRUE(checking());
    EXPECT_TRUE(page->noNetView()->isHidden());
    auto running = meter();
    ASSERT_TRUE(running);
    EXPECT_EQ(page->measuredURL(), serviceFile) << "the reply's link";
    const auto bodies = sent(kSpeedPath);
    ASSERT_EQ(bodies.size(), 1u);
    const bool empty = (bodies[0].isDictionary() && bodies[0].count() == 0) ||
                       (bodies[0].isString() && bodies[0].stringValue().empty());
    EXPECT_TRUE(empty) << "an empty body: " << bodies[0].description();
    ASSERT_TRUE(waitFor([&] { return running->receivedBytes() > 0; }, 20)) << "the file's first bytes";
    picture("wifi_check_checking.png");
    for (int tick = 2; tick <= 3; ++tick) {
        loop->advance(1.0);
        EXPECT_TRUE(checking()) << "still checking at tick " << tick;
        EXPECT_TRUE(running->isMeasuring());
    }
    loop->advance(1.0);
    ASSERT_TRUE(showsResult()) << "the fourth tick ends it";
    EXPECT_TRUE(running->isFinished());
    const uint64_t received = running->receivedBytes();
    EXPECT_GT(received, 0u);
    EXPECT_EQ(page->bandwidthLabel()->text(), bandwidthText(double(received) / 3.0));
    EXPECT_EQ(page->bandwidthLabel()->text().substr(page->bandwidthLabel()->text().size() - 3), "bps");
    // The download went with the measure: nothing more arrives.
    const size_t eventsAtEnd = dataEvents;
    loop->advance(3);
    waitFor([] { return false; }, 0.2);
    EXPECT_EQ(dataEvents, eventsAtEnd);
    EXPECT_EQ(running->receivedBytes(), received);
    picture("wifi_check_result.png");
}

TEST_F(WifiCheckTest, ARefusedReplyStillGivesItsLink) {
    cloud().force(refused(kSpeedPath, 1001));
    open();
    meter();
    EXPECT_EQ(page->measuredURL(), serviceFile);
}

// Each reply without a usable link measures the settings' own file.
TEST_F(WifiCheckTest, AFailedOrUnreadableReplyMeasuresTheOwnFile) {
    struct Case {
        const char* what;
        ForcedReply reply;
    };
    ForcedReply http500;
    http500.path = kSpeedPath;
    http500.httpStatus = 500;
    const std::vector<Case> cases = {
        {"not JSON", withBody(kSpeedPath, "<html>busy</html>")},
        {"HTTP 500", http500},
        {"a dropped connection", dropped(kSpeedPath)},
        {"no data", withBody(kSpeedPath, R"({"code":1000,"msg":"success"})")},
        {"data a list", withBody(kSpeedPath, R"({"code":1000,"data":["x"]})")},
        {"fileLink a number", withBody(kSpeedPath, R"({"code":1000,"data":{"fileLink":7}})")},
        {"fileLink empty", withBody(kSpeedPath, R"({"code":1000,"data":{"fileLink":""}})")},
        {"plain http elsewhere",
         withBody(kSpeedPath, R"({"code":1000,"data":{"fileLink":"http://127.0.0.1:9/f.bin"}})")},
        {"another scheme", withBody(kSpeedPath, R"({"code":1000,"data":{"fileLink":"file:///etc/passwd"}})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cloud().force(c.reply);
        open();
        meter();
        EXPECT_EQ(page->measuredURL(), fallback);
        // Measured as any file: the result at the fourth tick.
        loop->advance(3.0);
        EXPECT_TRUE(showsResult());
        EXPECT_EQ(page->bandwidthLabel()->text(), bandwidthText(double(page->meaurNet()->receivedBytes()) / 3.0));
        navigation->setViewControllers({}, false);
        page.reset();
        clearHud();
        cloud().reset();
    }
}

// Which address a reply's link leads to: https anywhere, the device service's own origin, else the own file.
TEST_F(WifiCheckTest, OnlyHttpsOrTheDeviceServiceLinksAreMeasured) {
    SAAppSettings settings = SAAppSettings::shared();
    settings.deviceBaseURL = "http://127.0.0.1:47443";
    SAAppSettings::setShared(settings);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://speed.example.test/big.bin", "https://speed.example.test/big.bin"},
        {"HTTPS://Speed.Example.Test/big.bin", "HTTPS://Speed.Example.Test/big.bin"},
        {"http://127.0.0.1:47443/speedtest/file.bin", "http://127.0.0.1:47443/speedtest/file.bin"},
        {"http://127.0.0.1:47444/speedtest/file.bin", fallback},
        {"http://127.0.0.1/speedtest/file.bin", fallback},
        {"http://speed.example.test/big.bin", fallback},
        {"ftp://speed.example.test/big.bin", fallback},
        {"//speed.example.test/big.bin", fallback},
        {"not a link", fallback},
        {"", fallback},
    };
    for (const auto& [link, expected] : cases) EXPECT_EQ(SAServerCheckWifiVC::testFileURLFor(link), expected) << link;
    settings.deviceBaseURL = "https://localhost:47443";
    SAAppSettings::setShared(settings);
    EXPECT_EQ(SAServerCheckWifiVC::testFileURLFor("https://localhost:47443/speedtest/file.bin"),
              "https://localhost:47443/speedtest/file.bin");
    EXPECT_EQ(SAServerCheckWifiVC::testFileURLFor("http://localhost:47443/speedtest/file.bin"), fallback)
        << "the same host in the clear is another origin";
}

// A file done within the first second: the result at once, its rate by the half second it took, not its size.
TEST_F(WifiCheckTest, AShortFileGivesItsResultAtOnceTimedByItsSeconds) {
    constexpr long long kBytes = 300'000;
    cloud().setSpeedTestFile(kBytes, 0);
    cloud().hold(kFilePath);
    open();
    auto running = meter();
    loop->advance(0.5);
    EXPECT_TRUE(checking());
    cloud().release(kFilePath);
    ASSERT_TRUE(waitFor([&] { return running->isFinished(); }, 20)) << "the download ends";
    EXPECT_TRUE(showsResult());
    EXPECT_EQ(running->receivedBytes(), uint64_t(kBytes));
    EXPECT_EQ(page->bandwidthLabel()->text(), bandwidthText(kBytes / 0.5));
    EXPECT_NE(page->bandwidthLabel()->text(), bandwidthText(kBytes)) << "not its size as a rate";
}

TEST_F(WifiCheckTest, LeavingDuringTheCheckStopsTheDownload) {
    open();
    auto running = meter();
    ASSERT_TRUE(waitFor([&] { return running->receivedBytes() > 0; }, 20));
    loop->advance(1.0);
    std::weak_ptr<SAServerCheckWifiVC> gone = page;
    page->back();
    settle();
    EXPECT_TRUE(running->isFinished());
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "popped";
    // What arrived in that second was reported before the page went.
    EXPECT_EQ(page->bandwidthLabel()->text(), bandwidthText(double(running->receivedBytes()) / 1.0));
    const size_t events = dataEvents;
    const uint64_t received = running->receivedBytes();
    waitFor([] { return false; }, 0.2);
    loop->advance(4);
    EXPECT_EQ(dataEvents, events) << "the download was cancelled";
    EXPECT_EQ(running->receivedBytes(), received);
    page.reset();
    loop->runUntilIdle();
    EXPECT_TRUE(gone.expired()) << "nothing holds the page";
}

TEST_F(WifiCheckTest, LeavingBeforeTheReplyStartsNoDownload) {
    cloud().hold(kSpeedPath);
    open();
    ASSERT_TRUE(waitFor([&] { return sent(kSpeedPath).size() == 1; }, 20)) << "asked";
    page->back();
    settle();
    cloud().release(kSpeedPath);
    ASSERT_TRUE(idle()) << "the reply came";
    loop->runUntilIdle();
    EXPECT_FALSE(page->meaurNet());
    EXPECT_TRUE(sent(kFilePath).empty());
}

// Sixty-four MiB as fast as loopback carries them: counted, none of them kept.
TEST_F(WifiCheckTest, AFastLargeDownloadKeepsNoBytes) {
    constexpr long long kBytes = 64ll << 20;
    cloud().setSpeedTestFile(kBytes, 0);
    // The peak from here on.
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long long before = residentKiB("VmRSS:");
    open();
    auto running = meter();
    ASSERT_TRUE(waitFor([&] { return running->isFinished(); }, 60)) << "the download ends";
    EXPECT_EQ(running->receivedBytes(), uint64_t(kBytes));
    EXPECT_EQ(delivered, size_t(kBytes));
    // The connection's thread waits while a MiB waits for the main thread: no piece handed on is larger.
    EXPECT_LE(largestEvent, size_t(1 << 20) + (64 << 10));
    EXPECT_TRUE(showsResult());
    const long long peak = residentKiB("VmHWM:"), after = residentKiB("VmRSS:");
    ASSERT_GT(before, 0);
    EXPECT_LT(after - before, 16 * 1024) << "resident KiB grew from " << before << " to " << after;
    EXPECT_LT(peak - before, 16 * 1024) << "peak resident KiB " << peak << " from " << before;
}

TEST_F(WifiCheckTest, TheResultPageFollowsTheDesign) {
    open();
    meter();
    loop->advance(3.0);
    ASSERT_TRUE(showsResult());
    // The pages keep the bounds the view had at load time: the screen's, before the bar took its share.
    const CGRect bounds = UIScreen::mainScreen()->bounds();
    EXPECT_EQ(page->backScrollView()->frame(), bounds);
    EXPECT_EQ(page->backLoadingScrollView()->frame(), bounds);
    auto heading = page->headingLabel();
    EXPECT_EQ(heading->frame(), CGRectMake(0, A(6), bounds.size.width, A(32)));
    EXPECT_DOUBLE_EQ(heading->font()->pointSize(), A(23));
    EXPECT_EQ(heading->textAlignment(), NSTextAlignmentCenter);
    EXPECT_EQ(hex(heading->textColor()), "#000000");
    EXPECT_EQ(page->backImageView()->frame(), CGRectMake(A(9), A(74), A(357), A(190)));
    EXPECT_TRUE(page->backImageView()->image()) << "check_wifi_back";
    const UILabel::Ptr values[] = {page->wifiNameLabel(), page->ipLabel(), page->bandwidthLabel()};
    const char* identifiers[] = {"wifiName", "wifiAddress", "wifiBandwidth"};
    const CGFloat first = A(20) + A(22) + A(8);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(values[i]->superview(), page->backImageView());
        EXPECT_EQ(values[i]->accessibilityIdentifier(), identifiers[i]);
        EXPECT_EQ(values[i]->frame(), CGRectMake(A(357) - A(226), first + A(40) * i, A(200), A(40)));
        EXPECT_EQ(values[i]->textAlignment(), NSTextAlignmentRight);
        EXPECT_EQ(hex(values[i]->textColor()), "#333333");
        EXPECT_DOUBLE_EQ(values[i]->font()->pointSize(), 14);
    }
    // The checking page's spinner 30 points above its line.
    auto spinner = page->loadingIndicator();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->frame(),
              CGRectMake((bounds.size.width - 20) / 2, bounds.size.height / 2 - 50 - 30 - 20, 20, 20));
    EXPECT_FALSE(navigation->isNavigationBarHidden());
}

}  // namespace

namespace {

// The test file's control refuses a length or pace out of range and keeps what was in force.
TEST_F(WifiCheckTest, TheTestFileControlRefusesValuesOutOfRange) {
    for (const auto& [bytes, rate] : std::vector<std::pair<long long, long long>>{
             {0, 0}, {-1, 0}, {(16ll << 30) + 1, 0}, {1024, -1}, {1024, (16ll << 30) + 1}}) {
        SCOPED_TRACE(std::to_string(bytes) + " at " + std::to_string(rate));
        EXPECT_THROW(cloud().setSpeedTestFile(bytes, rate), std::runtime_error);
    }
    EXPECT_EQ(cloud().setSpeedTestFile(1, 0), cloud().baseURL() + kFilePath);
    cloud().setSpeedTestFile(4096, 0);
    open();
    auto running = meter();
    ASSERT_TRUE(waitFor([&] { return running->isFinished(); }, 20));
    EXPECT_EQ(running->receivedBytes(), 4096u) << "the length in force";
}

}  // namespace
