// The router change of a cloud camera against the local service's simulated networks, on the run loop's
// clock: the Wi-Fi page's sections from the camera's answers, the connect pop-up's watch (a join after some
// queries, never, a name differing in case, a slow query, a reply after giving up, an empty name) and what
// the page does with each outcome.
#include <gtest/gtest.h>

#include "Foundation/NSJSONSerialization.h"
#include "WifiPageTestSupport.h"
#include "adddevice/SAAddFailedVC.h"
#include "adddevice/SADeviceReadyConfigVC.h"
#include "common/tools/SATimerTools.h"
#include "settings/wifi/SAWIFICells.h"
#include "settings/wifi/SAWIFIConfigViewC.h"
#include "settings/wifi/SAWIFIConnectAlertVC.h"

namespace {

using namespace SettingsTest;

// Runs the router change from the page's list through the connect pop-up to its outcome, with time
// moved by hand on the run loop's clock. connect() picks a network, fills in the pop-up and sends
// the join; each tick() then lets one second pass and handles the replies it caused. The pop-up's
// handler is wrapped so that outcomes records each result while the page still reacts to it. Joins
// and queries go to this one path, so they are told apart by the method named in the request's
// data.
const char* const kWifiTransCmd = "/v1/udms/trans_cmd";

class SAWIFIConfigTest : public WifiPageTest {
protected:
    // The data member is JSON in text form, so it is parsed to find the method. The count covers
    // the requests since the last cloud().reset(), which connect() calls just before the join.
    static size_t queries(const std::string& method) {
        size_t n = 0;
        for (const auto& body : sent(kWifiTransCmd))
            if (NSJSONSerialization::JSONObjectWithData(body["data"].stringValue())["method"].stringValue() == method) ++n;
        return n;
    }
    // The pop-up for the visible network of that name, its fields filled and the change started.
    SAWIFIConnectAlertVC::Ptr connect(const std::string& network, const std::string& password, const std::string& typed = "") {
        const auto& list = page->configViewModel()->wifiListArray;
        // Stays at -1 when the network is not listed, which the check after the loop reports by
        // name.
        NSInteger index = -1;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]["name"].stringValue() == network) index = NSInteger(i);
        EXPECT_GE(index, 0) << network;
        page->chooseNetworkAt(index);
        settle();
        auto alert = std::dynamic_pointer_cast<SAWIFIConnectAlertVC>(navigation->presentedViewController());
        EXPECT_TRUE(alert);
        if (!alert) return alert;
        // The page's own handler is captured before it is replaced and is called after recording,
        // so the page still goes back or opens the failure page as in real use.
        alert->setWifiConnectAlertVCHandler([this, inner = alert->wifiConnectAlertVCHandler()](
                                                const SAWIFIConfigViewModel::Ptr& model, const std::string& name,
                                                const std::string& password, bool failed) {
            outcomes.push_back(failed);
            if (inner) inner(model, name, password, failed);
        });
        EXPECT_EQ(alert->wifiNameField()->text(), network);
        EXPECT_EQ(alert->pwdField()->text(), "") << "the password field starts empty";
        // Changes the name after choosing, for a network typed by hand that differs from the one
        // picked.
        if (!typed.empty()) alert->wifiNameField()->setText(typed);
        alert->pwdField()->setText(password);
        cloud().reset();
        alert->setWifiAPConfigRequest();
        // Waits for the join's reply and handles it without moving the clock, so the watch has not
        // ticked when connect() returns and still stands at 60.
        EXPECT_TRUE(idle());
        loop->runUntilIdle();
        return alert;
    }
    // The reply is handled before the next second starts. A query still unanswered would make the
    // next tick pass without asking, and the counts of queries would no longer match the ticks.
    void tick() {
        loop->advance(1);
        ASSERT_TRUE(idle());
        loop->runUntilIdle();
    }

    // One entry for each call of the handler, true for a failed change. Comparing the whole vector
    // also catches a second report.
    std::vector<bool> outcomes;
};

TEST_F(SAWIFIConfigTest, ThePageShowsTheCameraItsNetworkAndTheOthersItSees) {
    open();
    // The order gives the section numbers used with the index paths: 0 the card, 1 the current
    // network, 2 the others.
    EXPECT_EQ(page->sectionArray(), (std::vector<std::string>{"SAWIFINonsupportCell", "SAWIFICurrentCell", "SAWIFIUsableCell"}));
    const auto& model = *page->configViewModel();
    EXPECT_EQ(model.deviceSn, cloudCamera);
    EXPECT_EQ(model.deviceName, "Garden");
    EXPECT_EQ(model.wifiName, "Garden-Home");
    EXPECT_EQ(model.quality, 78);
    std::vector<std::string> seen;
    for (const auto& entry : model.wifiListArray) seen.push_back(entry["name"].stringValue());
    EXPECT_EQ(seen, (std::vector<std::string>{"Office-Net", "Cafe-Guest", "Neighbour-2.4G"})) << "the current one left out";
    auto& view = *page->mainCollectionView();
    EXPECT_EQ(page->numberOfItemsInSection(view, 2), 3);
    auto current = std::dynamic_pointer_cast<SAWIFICurrentCell>(page->cellForItemAtIndexPath(view, NSIndexPath::indexPathForItem(0, 1)));
    ASSERT_TRUE(current);
    // The quality of 78 lies above 75, which is the highest of the four levels.
    EXPECT_EQ(current->iconName(), "wifi_cur_4");
    EXPECT_EQ(current->largeTitleLabel()->text(), "Garden-Home");
    const struct Level {
        NSInteger item;
        const char* icon;
    } levels[] = {{0, "wifi_usable_3"}, {1, "wifi_usable_2"}, {2, "wifi_usable_1"}};
    for (const auto& level : levels) {
        auto cell = std::dynamic_pointer_cast<SAWIFIUsableCell>(page->cellForItemAtIndexPath(view, NSIndexPath::indexPathForItem(level.item, 2)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->iconName(), level.icon);
    }
    picture("settings-wifi-page.png");
}

TEST_F(SAWIFIConfigTest, SignalLevelsAndCellSizes) {
    const struct Case {
        int64_t quality;
        // Four levels with steps after 25, 50 and 75. Values out of range are held at the ends:
        // -80 gives 1 and 250 gives 4.
        int level;
    } cases[] = {{0, 1}, {25, 1}, {26, 2}, {50, 2}, {51, 3}, {75, 3}, {76, 4}, {100, 4}, {-1, 1}, {-80, 1}, {250, 4}};
    for (const auto& c : cases) EXPECT_EQ(SAWIFIConfigViewModel::signalLevel(c.quality), c.level) << c.quality;
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGSize card = SAWIFINonsupportCell::cellSize();
    // The shorter side is taken as the width, so the expectation holds in either orientation.
    EXPECT_DOUBLE_EQ(card.width, std::min(screen.width, screen.height));
    EXPECT_NEAR(card.height, screen.height / 667 * 72, 1e-9);
}

TEST_F(SAWIFIConfigTest, ACameraThatJoinsIsReportedOnceAndThePageGoesBack) {
    open();
    auto alert = connect("Office-Net", "office-pass-9");
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isChanging());
    // While the change runs, the form is hidden and the loading view takes its place.
    EXPECT_TRUE(alert->backGroundView()->isHidden());
    EXPECT_FALSE(alert->loadingView()->isHidden());
    const auto joins = sent(kWifiTransCmd);
    // A single request so far: the join itself, with no query of the current network yet.
    ASSERT_EQ(joins.size(), 1u);
    const PlistValue command = NSJSONSerialization::JSONObjectWithData(joins[0]["data"].stringValue());
    EXPECT_EQ(command["method"].stringValue(), "ifconfig_wifi_connect");
    EXPECT_EQ(command["param"]["name"].stringValue(), "Office-Net");
    EXPECT_EQ(command["param"]["passwd"].stringValue(), "office-pass-9");
    EXPECT_TRUE(command["param"]["bDHCP"].isBool() && command["param"]["bDHCP"].boolValue());
    EXPECT_EQ(command["param"]["mode"].stringValue(), "sta");
    EXPECT_EQ(alert->timerCount(), 60);
    EXPECT_EQ(queries("ifconfig_get_inet"), 0u) << "the first query a second after the start";
    // The camera reports the new network at its third query.
    tick();
    tick();
    EXPECT_TRUE(outcomes.empty());
    tick();
    // The first two queries still find the old network and report nothing; the third finds
    // "Office-Net" and reports success.
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_EQ(toastText(), localized("WiFi_Config_Success"));
    EXPECT_EQ(queries("ifconfig_get_inet"), 3u);
    settle();
    EXPECT_NE(navigation->topViewController(), page) << "back to the settings page";
    // Further ticks after the success must neither report again nor ask the camera.
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(queries("ifconfig_get_inet"), 3u) << "the watch ended";
}

TEST_F(SAWIFIConfigTest, AWrongPasswordIsGivenUpAfterSixtyTicksAndOpensTheFailurePage) {
    open();
    auto alert = connect("Office-Net", "not-the-password");
    ASSERT_TRUE(alert);
    // The count starts at 60 and each tick takes one off, so 59 ticks send 59 queries and leave 1.
    // The next tick reaches 0 and reports the failure instead of asking.
    for (int i = 0; i < 59; ++i) tick();
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(queries("ifconfig_get_inet"), 59u);
    tick();
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(queries("ifconfig_get_inet"), 59u) << "the sixtieth tick only gives up";
    settle();
    auto failed = std::dynamic_pointer_cast<SAAddFailedVC>(navigation->topViewController());
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->type(), 1);
    EXPECT_EQ(failed->deviceSn(), cloudCamera);
    EXPECT_EQ(failed->titleLab()->text(), localized("device_changeWifi_failed"));
    picture("settings-wifi-change-failed.png");
    // Its retry provisions the camera again.
    failed->resetClick();
    settle();
    auto ready = std::dynamic_pointer_cast<SADeviceReadyConfigVC>(navigation->topViewController());
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->deviceSn, cloudCamera);
}

TEST_F(SAWIFIConfigTest, ANameDifferingInCaseNeverMatches) {
    open();
    // The camera is on "Office-Net" already; the typed name differs only in case.
    cloud().setDeviceSetting(cloudCamera, -1, "cmd:wifi", PlistValue::dictionary({{"name", "Office-Net"}}));
    auto alert = connect("Cafe-Guest", "", "office-net");
    ASSERT_TRUE(alert);
    // Every query names "Office-Net" while "office-net" is wanted. The comparison is exact, so the
    // watch runs through all 60 ticks and fails.
    for (int i = 0; i < 60; ++i) tick();
    EXPECT_EQ(outcomes, std::vector<bool>{true});
}

TEST_F(SAWIFIConfigTest, ASlowQueryLetsTicksPassWithoutAskingAgain) {
    open();
    auto alert = connect("Office-Net", "not-the-password");
    ASSERT_TRUE(alert);
    NimbravaTest::ForcedReply slow;
    slow.path = kWifiTransCmd;
    slow.delayMs = 2500;
    // Set after connect(), so the slow reply meets the first query and not the join.
    cloud().force(slow);
    loop->advance(1);
    EXPECT_TRUE(alert->timerNesLoading());
    // The clock is moved without waiting for replies, unlike tick(), so the first query stays out
    // while three more seconds pass.
    for (int i = 0; i < 3; ++i) loop->advance(1);
    // Four ticks in all, 60 - 4 = 56, though just the first of them sent a query.
    EXPECT_EQ(alert->timerCount(), 56) << "ticks still count down";
    ASSERT_TRUE(idle());
    loop->runUntilIdle();
    EXPECT_FALSE(alert->timerNesLoading());
    EXPECT_EQ(queries("ifconfig_get_inet"), 1u);
    // With the reply handled, the loading flag is clear and the next tick asks again.
    tick();
    EXPECT_EQ(queries("ifconfig_get_inet"), 2u);
}

TEST_F(SAWIFIConfigTest, AReplyAfterGivingUpReportsNothingMore) {
    open();
    auto alert = connect("Office-Net", "not-the-password");
    ASSERT_TRUE(alert);
    // After 58 ticks the count stands at 2: one tick is left that asks and one that gives up.
    for (int i = 0; i < 58; ++i) tick();
    // The 59th query is slow, and meanwhile the camera reaches the network.
    NimbravaTest::ForcedReply slow;
    slow.path = kWifiTransCmd;
    slow.delayMs = 2000;
    cloud().force(slow);
    // The delayed query can now find the wanted network, so its reply would be a match if the
    // watch were still running.
    cloud().setDeviceSetting(cloudCamera, -1, "cmd:wifi", PlistValue::dictionary({{"name", "Office-Net"}}));
    loop->advance(1);
    EXPECT_TRUE(alert->timerNesLoading());
    // The sixtieth tick gives up while the query is still out, so the failure is reported first.
    loop->advance(1);
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    ASSERT_TRUE(idle());
    loop->runUntilIdle();
    // The late reply names the right network but comes after the end, so it must not add a success
    // to the failure already told.
    EXPECT_EQ(outcomes, std::vector<bool>{true}) << "one outcome";
}

TEST_F(SAWIFIConfigTest, AnEmptyNameSendsNothingAndCancelSaysNothing) {
    open();
    page->chooseNetworkAt(0);
    settle();
    auto alert = std::dynamic_pointer_cast<SAWIFIConnectAlertVC>(navigation->presentedViewController());
    ASSERT_TRUE(alert);
    picture("settings-wifi-connect.png");
    int heard = 0;
    // Replaces the page's handler outright, so any report at all would raise the count.
    alert->setWifiConnectAlertVCHandler([&](const SAWIFIConfigViewModel::Ptr&, const std::string&, const std::string&, bool) { ++heard; });
    alert->wifiNameField()->setText("");
    cloud().reset();
    alert->setWifiAPConfigRequest();
    ASSERT_TRUE(idle());
    EXPECT_EQ(toastText(), localized("WiFi_Please_Enter_Wi-Fi_Name"));
    // The empty name is refused before the change starts: the user is told, no watch begins and no
    // request goes out.
    EXPECT_FALSE(alert->isChanging());
    EXPECT_EQ(sent(kWifiTransCmd).size(), 0u);
    alert->backButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    EXPECT_FALSE(navigation->presentedViewController());
    // Cancelling is not an outcome, so the handler hears nothing and the page stays on top.
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(navigation->topViewController(), page);
}

}  // namespace
