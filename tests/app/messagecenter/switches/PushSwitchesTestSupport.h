#pragma once
// What the tests of the push switches page share: the page opened at the root of a navigation controller
// against the local service, the stored push flags and the service's switches as short texts, the switches
// the form shows, a flip of one by a tap (confirmed or cancelled when it switches off), and the message-state
// notices heard.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSValueObject.h"
#include "Network/AFNetworkReachabilityManager.h"
#include "UIKit/UIEventInjector.h"
#include "app/settings/ViewChecks.h"
#include "app/share/persons/SharePersonsTestSupport.h"
#include "common/controls/LQXSwitch.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "messagecenter/SAMessageSettingViewController.h"
#include "network/SANotificationNames.h"
#include "support/TextFit.h"

namespace PushSwitchesTest {

using namespace SharePersonsTest;
using NimbravaTest::PushSwitches;

inline constexpr const char* kGetPath = "/v1/mns/get_switch";
inline constexpr const char* kModifyPath = "/v1/mns/modify_switch";

// A get reply with the four values as written (JSON text of each member).
inline std::string switchesReply(const std::string& alarm, const std::string& user, const std::string& notice,
                                 const std::string& offline) {
    return "{\"code\":1000,\"msg\":\"ok\",\"data\":{\"alarmSwitch\":" + alarm + ",\"userSwitch\":" + user +
           ",\"noticeSwitch\":" + notice + ",\"offlineSwitch\":" + offline + "}}";
}

// The stored flags as five characters, 1 for open: master, alarm, personal, system, online/offline.
inline std::string storedFlags() {
    std::string text;
    for (bool closed : {SAUserDefaultsTools::isCloseMessagePush(), SAUserDefaultsTools::isCloseWarnMessagePush(),
                        SAUserDefaultsTools::isClosePersonalMessagePush(), SAUserDefaultsTools::isCloseSystemMessagePush(),
                        SAUserDefaultsTools::isCloseOnlieMessagePush()})
        text += closed ? '0' : '1';
    return text;
}

// Stores the flags from such a text.
inline void storeFlags(const std::string& open) {
    SAUserDefaultsTools::updateNeedMessagePushStatus(open[0] != '1');
    SAUserDefaultsTools::updateNeedWarnMessagePushStatus(open[1] != '1');
    SAUserDefaultsTools::updateNeedPersonalMessagePushStatus(open[2] != '1');
    SAUserDefaultsTools::updateNeedSystemMessagePushStatus(open[3] != '1');
    SAUserDefaultsTools::updateNeedOnLinePushStatus(open[4] != '1');
}

// The service's switches as four characters: alarm, user, notice, offline.
inline std::string switchesText(const PushSwitches& on) {
    return std::string() + (on.alarm ? '1' : '0') + (on.user ? '1' : '0') + (on.notice ? '1' : '0') + (on.offline ? '1' : '0');
}
inline PushSwitches switchesOf(const std::string& on) { return {on[0] == '1', on[1] == '1', on[2] == '1', on[3] == '1'}; }

// A modify body as the same four characters, "?" for a member that is not the number 1 or 0.
inline std::string bodyText(const PlistValue& body) {
    std::string text;
    for (const char* key : {"alarmSwitch", "userSwitch", "noticeSwitch", "offlineSwitch"}) {
        const PlistValue value = body[key];
        text += !value.isInteger() ? '?' : value.longLongValue() == 1 ? '1' : value.longLongValue() == 0 ? '0' : '?';
    }
    return body.count() == 4 ? text : text + "+";
}

class PushSwitchesPageTest : public SharePersonsPageTest {
protected:
    void SetUp() override {
        SharePersonsPageTest::SetUp();
        AFNetworkReachabilityManager::setStatusForTesting(AFNetworkReachabilityStatusReachableViaWiFi);
        _observer = NSNotificationCenter::defaultCenter()->addObserverForName(
            SANotificationMessageStateChanged, nullptr, nullptr, [this](const NSNotification& note) {
                auto boxed = std::dynamic_pointer_cast<NSValueObject>(note.object());
                states.push_back(boxed && boxed->value().isInteger() ? int(boxed->value().longLongValue()) : -1);
            });
    }
    void TearDown() override {
        NSNotificationCenter::defaultCenter()->removeObserver(_observer);
        page.reset();
        SharePersonsPageTest::TearDown();
    }
    // The page opened with the service's switches, its get reply in.
    void open(const std::string& service = "1111") {
        cloud().setPushSwitches(switchesOf(service), account);
        cloud().reset();
        openAsIs();
    }
    void openAsIs() {
        page = show(NSNew<SAMessageSettingViewController>());
        answered();
    }
    void answered() {
        ASSERT_TRUE(idle());
        loop->runUntilIdle();
        settle();
    }
    std::string service() const { return switchesText(cloud().pushSwitches(account)); }
    // The switches the table shows, in order, as "tag:1" (on) or "tag:0", space-separated; each cell's switch
    // is checked against its row.
    std::string shown() {
        std::string text;
        auto table = page->tableView();
        table->layoutIfNeeded();
        for (NSInteger section = 0; section < table->numberOfSections(); ++section)
            for (NSInteger row = 0; row < table->numberOfRowsInSection(section); ++row) {
                auto cell = std::dynamic_pointer_cast<LVFormTableViewCell>(
                    table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section)));
                if (!cell || !cell->item()) {
                    text += " ?";
                    continue;
                }
                const bool on = cell->aswitch()->isOn();
                EXPECT_EQ(on, cell->item()->gender) << "tag " << cell->item()->tag;
                text += (text.empty() ? "" : " ") + std::to_string(cell->item()->tag) + ":" + (on ? "1" : "0");
            }
        return text;
    }
    LQXSwitch::Ptr switchOf(NSInteger tag) const {
        return findView<LQXSwitch>(window, "messagePushSwitch" + std::to_string(tag));
    }
    // The user taps the row's switch; switching off shows the confirmation, which is left open.
    void tapSwitch(NSInteger tag) {
        auto control = switchOf(tag);
        ASSERT_TRUE(control) << "no switch of tag " << tag;
        touches.tap(control);
        settle();
    }
    // A tap that switches on, or one that switches off and confirms (button 1) or cancels (0); the reply in.
    void flip(NSInteger tag, NSInteger button = 1) {
        const bool wasOn = switchOf(tag) && switchOf(tag)->isOn();
        tapSwitch(tag);
        if (wasOn) {
            ASSERT_TRUE(shownAlert()) << "switching off asks first";
            pressAlert(button);
        }
        answered();
    }
    static bool spinnerShows() { return SVProgressHUD::isVisible() && hudText().empty(); }

    SAMessageSettingViewController::Ptr page;
    std::vector<int> states;
    UIEventInjector touches{nullptr};

private:
    std::shared_ptr<NSObject> _observer;
};

}  // namespace PushSwitchesTest
