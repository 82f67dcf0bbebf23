// The cloud firmware upgrade page against the local service's scripted upgrades, on the run loop's clock: the
// progress of both files, the finish a second after 100 %, a restart told as such and ended only by the latest
// version, the bound on the asking, a refused start and leaving while it runs.
#include <gtest/gtest.h>

#include "app/home/ScenePagesTestSupport.h"
#include "settings/general/SADeviceDeleteVC.h"
#include "settings/general/SADeviceUpgradeVC.h"

namespace {

using namespace SceneTest;
using NimbravaTest::serviceClientsIdle;

const char* const kStatus = "/v1/udms/device/firmware/get_upgrade_status";

PlistValue step(double progress, const char* file) {
    return PlistValue::dictionary({{"progress", PlistValue(progress)}, {"fileProcess", file}});
}
PlistValue restart() { return PlistValue::dictionary({{"restarting", true}}); }

class SADeviceUpgradeVCTest : public ScenePageTest {
protected:
    void SetUp() override {
        ScenePageTest::SetUp();
        static int count = 0;
        serial = "UPGCAM" + std::to_string(++count) + "U" + std::to_string(getpid() % 100000);
        cloud().addDevice({serial, "campass1", "Porch", "IPC", "PUBLICCLOUD", "admin", 1, true, account, ""});
        cloud().reset();
    }
    void TearDown() override {
        page.reset();
        ScenePageTest::TearDown();
    }
    void open(const PlistValue& due = PlistValue("1")) {
        auto row = NSNew<SADeviceSetModel>();
        row->setDict({{"deviceSn", PlistValue(serial)}, {"deviceName", "Porch"}, {"currentVersion", "V1.2.0"},
                      {"latestVersion", "V1.3.0"}, {"isNeedUpgrade", due}});
        page = NSNew<SADeviceUpgradeVC>();
        page->setSetModel(row);
        page->setRefreshVoidBlock([this](const std::string& text) { told.push_back(text); });
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        settle();
    }
    void script(PlistValue::Array steps) { cloud().setDeviceSetting(serial, -1, "upgradeScript", PlistValue(std::move(steps))); }
    // Starts through the button and its confirmation.
    void start() {
        page->upgradeClick();
        settle();
        auto tips = std::dynamic_pointer_cast<SADeviceDeleteVC>(window->rootViewController()->presentedViewController());
        ASSERT_TRUE(tips);
        // Its confirm button, as the user taps it: the pop-up goes and the upgrade starts.
        tips->btnClick(tips->sureBtn());
        settle(0.1);
        ASSERT_TRUE(waitFor([&] { return sent("/v1/udms/device/firmware/upgrade_version").size() == 1 && serviceClientsIdle(); }, 20));
        loop->runUntilIdle();
        ASSERT_TRUE(waitFor([&] { return serviceClientsIdle(); }, 20));
        loop->runUntilIdle();
    }
    // One second of the clock and the answers of what it sent.
    void tick() {
        loop->advance(1);
        ASSERT_TRUE(waitFor([&] { return serviceClientsIdle(); }, 20));
        loop->runUntilIdle();
    }
    bool onTop() const { return navigation->topViewController() == page; }
    double shownProgress() const {
        auto pop = page->progressVC();
        return pop ? pop->progress() : -1;
    }

    SADeviceUpgradeVC::Ptr page;
    std::string serial;
    std::vector<std::string> told;
};

TEST_F(SADeviceUpgradeVCTest, BothFilesFillTheBarAndTheUpgradeEndsASecondAfterAHundred) {
    open();
    ASSERT_TRUE(page->footView());
    start();
    ASSERT_TRUE(page->isPolling());
    // The first query went out at once; its answer (0 %) came while the confirmation was still fading out, and
    // its pop-up shows as soon as the confirmation has gone, not a refused presentation later.
    EXPECT_EQ(sent(kStatus).size(), 1u);
    settle(0.5);
    ASSERT_TRUE(page->progressVC());
    EXPECT_EQ(shownProgress(), 0);
    EXPECT_EQ(window->rootViewController()->presentedViewController(), page->progressVC());
    std::vector<double> shown;
    for (int i = 0; i < 5; ++i) {
        tick();
        if (auto pop = page->progressVC()) shown.push_back(pop->progress());
    }
    EXPECT_EQ(shown, (std::vector<double>{25, 50, 50, 75, 100}));
    EXPECT_TRUE(onTop()) << "still shown for its second";
    tick();
    settle();
    EXPECT_FALSE(page->isPolling());
    EXPECT_FALSE(onTop());
    EXPECT_FALSE(page->progressVC());
    // Every request named the device.
    for (const auto& body : sent(kStatus)) EXPECT_EQ(body["deviceSn"].stringValue(), serial);
}

TEST_F(SADeviceUpgradeVCTest, AHundredOfTheFirstFileOrJustBelowIsNoEnd) {
    script({step(10, "1/2"), step(100, "1/2"), step(99.5, "2/2"), step(99.5, "2/2"), step(99.5, "2/2")});
    open();
    start();
    tick();
    EXPECT_EQ(shownProgress(), 50);
    tick();
    EXPECT_DOUBLE_EQ(shownProgress(), 99.75);
    tick();
    tick();
    EXPECT_TRUE(onTop());
    EXPECT_TRUE(page->isPolling());
}

TEST_F(SADeviceUpgradeVCTest, ARestartIsToldAsSuchAndOnlyTheLatestVersionEndsIt) {
    script({step(100, "1/2"), restart(), restart(), restart()});
    open();
    start();
    tick();
    EXPECT_TRUE(page->isRestarting());
    EXPECT_EQ(hudText(), localized("device_update_restarting"));
    EXPECT_TRUE(onTop()) << "a restart is no success by itself";
    EXPECT_EQ(told, std::vector<std::string>{"3"});
    // The next ticks ask the version; the device still runs the old one until the script has run.
    tick();
    EXPECT_TRUE(onTop());
    EXPECT_GE(sent("/v1/udms/device/firmware/get_version").size(), 1u);
    // The service takes the rest of its script only through status queries; end it as the device does.
    cloud().setDeviceSetting(serial, -1, "firmware",
                             PlistValue::dictionary({{"currentVersion", "V1.3.0"}, {"latestVersion", "V1.3.0"}}));
    tick();
    settle();
    EXPECT_FALSE(onTop());
    EXPECT_FALSE(page->isPolling());
}

TEST_F(SADeviceUpgradeVCTest, AFirstAnswerOfRestartEndsOnceTheVersionIsTheLatest) {
    script({restart()});
    open();
    start();
    EXPECT_TRUE(page->isRestarting());
    EXPECT_FALSE(page->progressVC()) << "no progress was ever shown";
    tick();
    settle();
    EXPECT_FALSE(onTop());
}

TEST_F(SADeviceUpgradeVCTest, AnUpgradeThatNeverEndsIsGivenUpAtItsBound) {
    PlistValue::Array steps;
    for (int i = 0; i < 12; ++i) steps.push_back(step(10, "1/2"));
    script(steps);
    open();
    page->setQueryLimit(4);
    start();
    for (int i = 0; i < 5; ++i) tick();
    settle();
    EXPECT_FALSE(page->isPolling());
    EXPECT_EQ(sent(kStatus).size(), 4u);
    EXPECT_EQ(hudText(), localized("device_update_timeout"));
    EXPECT_TRUE(onTop()) << "the page stays, the device may still be upgrading";
    EXPECT_FALSE(page->progressVC());
}

TEST_F(SADeviceUpgradeVCTest, ARefusedStartPollsNothingAndAnOfflineDeviceIsTold) {
    open();
    cloud().force(refusedUndone("/v1/udms/device/firmware/upgrade_version", 3004));
    start();
    EXPECT_FALSE(page->isPolling());
    EXPECT_EQ(told, std::vector<std::string>{"3"});
    EXPECT_FALSE(hudText().empty());
    EXPECT_EQ(sent(kStatus).size(), 0u);
}

TEST_F(SADeviceUpgradeVCTest, LeavingWhilePollingStopsTheQueriesAndThePopUp) {
    open();
    start();
    tick();
    ASSERT_TRUE(page->progressVC());
    navigation->popViewControllerAnimated(false);
    settle();
    const size_t asked = sent(kStatus).size();
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(sent(kStatus).size(), asked);
    EXPECT_FALSE(page->isPolling());
    EXPECT_FALSE(page->progressVC());
}

TEST_F(SADeviceUpgradeVCTest, NoUpgradeDueShowsNoButton) {
    for (const PlistValue& due : {PlistValue("0"), PlistValue(false)}) {
        open(due);
        EXPECT_FALSE(page->footView());
        page->upgradeClick();
        settle();
        EXPECT_FALSE(window->rootViewController()->presentedViewController());
        navigation->setViewControllers({}, false);
    }
}

}  // namespace
