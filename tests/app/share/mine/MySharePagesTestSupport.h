/*
 * Builds the JSON that the my-shares tests feed to the local service and gives their fixtures one
 * way to drive and observe the page. A test queues a reply with answer(), opens the page, waits
 * with idle(), then checks the requests through sent() and sentCount(). Alerts are looked up in
 * the fixture's window and swipe buttons in the table passed in, so both need a page already
 * shown. Posted stands apart from the fixture and listens as long as it is in scope.
 */
#pragma once
// What the tests of the my-shares page and the NVR channel list share: share items as the service writes them,
// forced replies of the share paths, the notifications posted, alerts and swipe buttons pressed, the HUD and a
// picture of the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UISwipeActionPullView.h"
#include "UIKit/UIViewFinder.h"
#include "app/home/ScenePagesTestSupport.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "share/SAShareUnits.h"
#include "support/Pixels.h"

namespace MyShareTest {

using namespace SceneTest;
using json = nlohmann::json;

inline constexpr const char* kMySharePath = "/v1/udms/device/share/myShare";
inline constexpr const char* kShareToMePath = "/v1/udms/device/share/shareToMe";
inline constexpr const char* kStatusPath = "/v1/udms/device/share/updateShareStatus";
inline constexpr const char* kCancelPath = "/v1/udms/device/share/cancel";

// 2026-03-04 05:06:07 UTC in milliseconds.
inline constexpr double kShareTime = 1772600767000.0;

// The type follows from `channels`: null gives an IPC without a channelList key, an array gives an
// NVR, even an empty one, because an empty array is not null.
inline json deviceItem(const std::string& serial, const std::string& name, int shareCount, json channels = nullptr) {
    json item = {{"deviceSn", serial},
                 {"deviceName", name},
                 {"deviceType", channels.is_null() ? "IPC" : "NVR"},
                 {"freeMaxShareCount", 10},
                 {"shareCount", shareCount},
                 {"accessProtocol", "PUBLICCLOUD"}};
    if (!channels.is_null()) item["channelList"] = std::move(channels);
    return item;
}

// A null `shareCount` leaves the key out altogether instead of sending a null, so the parameter is
// json and not int.
inline json channel(int id, const std::string& name, json shareCount) {
    json item = {{"channelId", id}, {"channelName", name}, {"channelType", "IPC"}};
    if (!shareCount.is_null()) item["shareCount"] = std::move(shareCount);
    return item;
}

// Serial and name are derived from the number, so a test can work them out: "S2" gives deviceSn
// "SHRS2" and deviceName "Garden S2".
inline json shareItem(const std::string& number, const std::string& status, const std::string& account = "13800138000",
                      const std::string& nickname = "Ann", const std::string& protocol = "PUBLICCLOUD") {
    return {{"shareNumber", number},
            {"shareStatus", status},
            {"deviceSn", "SHR" + number},
            {"deviceName", "Garden " + number},
            {"channelName", "CH1"},
            {"createTime", kShareTime},
            {"accessProtocol", protocol},
            {"permission", {{"view", true}, {"voice", false}}},
            {"shareUserInfo", {{"account", account}, {"nickname", nickname}}}};
}

inline CGFloat u(CGFloat value) { return shareUnit(value); }

// Code 1000 is the success reply. ok(nullptr) still carries a `data` key, with null in it, which
// differs from a reply without the key.
inline std::string ok(const json& data) { return json{{"code", 1000}, {"msg", "success"}, {"data", data}}.dump(); }
inline std::string codeReply(long code) { return json{{"code", code}, {"msg", "refused"}, {"data", nullptr}}.dump(); }

// Records the names of the notifications posted while it lives, in order.
class Posted {
public:
    explicit Posted(const std::vector<std::string>& names) {
        // Each callback captures `this`, so the tokens are kept and the destructor removes the
        // observers; a notification posted later would otherwise write into a dead object.
        for (const auto& name : names)
            _tokens.push_back(NSNotificationCenter::defaultCenter()->addObserverForName(
                name, nullptr, nullptr, [this](const NSNotification& note) { names_.push_back(note.name()); }));
    }
    ~Posted() {
        for (const auto& token : _tokens) NSNotificationCenter::defaultCenter()->removeObserver(token);
    }
    const std::vector<std::string>& names() const { return names_; }

private:
    std::vector<std::string> names_;
    std::vector<std::shared_ptr<NSObject>> _tokens;
};

class SharePageTest : public ScenePageTest {
protected:
    // The service's next `times` answers on the path, each after `delayMs`.
    void answer(const std::string& path, const std::string& body, int times = 1, int delayMs = 0) {
        ForcedReply reply = withBody(path, body);
        reply.times = times;
        reply.delayMs = delayMs;
        cloud().force(reply);
    }
    bool idle() { return waitFor([&] { return NimbravaTest::serviceClientsIdle(); }, 20); }
    // Error texts use the same HUD, so a visible HUD counts as the spinner only while it carries
    // no text.
    static bool spinnerShows() { return SVProgressHUD::isVisible() && hudText().empty(); }
    void clearHud() {
        STProgressHUD::dismiss();
        settle(3);
    }
    SAAlertView::Ptr shownAlert() const {
        return window ? std::dynamic_pointer_cast<SAAlertView>(window->viewWithTag(SAAlertView::alertTag)) : nullptr;
    }
    // Index 0 is the cancel button and 1 the confirming one in the alerts these tests open; the
    // index is added to the first button's tag.
    void pressAlert(NSInteger index) {
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        alert->buttonClicked(std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag + index)));
        settle();
    }
    // The titles of the swipe buttons a row offers once swiped open.
    std::vector<std::string> swipeTitles(const UITableView::Ptr& table, const NSIndexPath& path) {
        std::vector<std::string> titles;
        // A row that refuses to open gives an empty list. After success the row stays open, which
        // tapSwipeButton relies on.
        if (!table->showSwipeActionsForRow(path)) return titles;
        window->layoutIfNeeded();
        settle();
        for (const auto& button : UIViewFinder::viewsOfClass<UISwipeActionStandardButton>(table))
            titles.push_back(button->titleForState(UIControlStateNormal));
        return titles;
    }
    void tapSwipeButton(const UITableView::Ptr& table) {
        auto buttons = UIViewFinder::viewsOfClass<UISwipeActionStandardButton>(table);
        // No row is passed in: the table must hold exactly one swipe button, so a row opened
        // earlier has to be closed first.
        ASSERT_EQ(buttons.size(), 1u);
        input->tap(buttons.front());
        settle();
    }
    void picture(const std::string& name) {
        window->layoutIfNeeded();
        window->render();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), name);
    }
    static size_t sentCount(const std::string& path) { return sent(path).size(); }
};

}  // namespace MyShareTest
