#pragma once
// What the tests of a device's share list and of sharing by phone number share: the scene pages' account with
// its camera, receiving accounts with phone numbers, list replies as the service writes them, the share list
// pushed over a root page, the alert on screen and its buttons, colours as text and a picture of the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"
#include "app/home/ScenePagesTestSupport.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "share/SASharePersonsViewController.h"
#include "support/Pixels.h"

namespace SharePersonsTest {

using namespace SceneTest;
using json = nlohmann::json;

inline constexpr const char* kListPath = "/v1/udms/device/share/list";
inline constexpr const char* kAddPath = "/v1/udms/device/share/add";
inline constexpr const char* kCancelPath = "/v1/udms/device/share/cancel";

using NimbravaTest::hex;

inline void expectFrame(CGRect actual, CGRect expected, const char* name) {
    SCOPED_TRACE(name);
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-6);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-6);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-6);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-6);
}

// One element of "sharedList" as the service writes it.
inline json shareItem(const std::string& account, const std::string& status, const std::string& nickname = "Mei",
                      const std::string& picture = "") {
    return {{"sharedUserInfo",
             {{"nickname", nickname}, {"account", account}, {"headPictureUrl", picture}, {"userId", "u" + account}}},
            {"permission",
             {{"view", true}, {"voice", true}, {"localRecord", false}, {"ptz", false}, {"cloudRecord", false},
              {"alarmMsg", false}}},
            {"shareStatus", status},
            {"shareNumber", "SN-" + account},
            {"shareCount", 1},
            {"freeMaxShareCount", 10}};
}

// `count` shares of distinct receivers, all in the state.
inline json shareItems(int count, const std::string& status = "ACCEPT") {
    json items = json::array();
    for (int i = 0; i < count; ++i) items.push_back(shareItem("1390000" + std::to_string(1000 + i), status, "R" + std::to_string(i)));
    return items;
}

// A list reply; a null shareCount as the service writes it for a device never shared.
inline std::string listReply(const std::string& serial, const std::string& name, const json& items,
                             const json& shareCount) {
    return json{{"code", 1000},
                {"msg", "success"},
                {"data", {{"deviceSn", serial}, {"deviceName", name}, {"shareCount", shareCount}, {"sharedList", items}}}}
        .dump();
}
inline std::string listReply(const std::string& serial, const std::string& name, const json& items) {
    return listReply(serial, name, items, json(items.size()));
}

// The first view under `view` (itself included) with the identifier.
template <class View = UIView> std::shared_ptr<View> findView(const UIView::Ptr& view, const std::string& identifier) {
    if (!view) return nullptr;
    if (view->accessibilityIdentifier() == identifier)
        if (auto found = std::dynamic_pointer_cast<View>(view)) return found;
    for (const auto& child : view->subviews())
        if (auto found = findView<View>(child, identifier)) return found;
    return nullptr;
}

class SharePersonsPageTest : public ScenePageTest {
protected:
    void SetUp() override {
        ScenePageTest::SetUp();
        STProgressHUD::dismiss();
    }
    void TearDown() override {
        removeAlerts();
        ScenePageTest::TearDown();
    }
    // A new account with the phone number, as a receiver of shares.
    std::string receiver(const std::string& phone) {
        static int count = 0;
        const std::string name = "sharercv" + std::to_string(++count) + "X" + std::to_string(getpid() % 100000) +
                                 "@example.test";
        cloud().setAccount(name, "Secret-Pass-1");
        cloud().setAccountState(PlistValue::dictionary({{"phone", phone}}), name);
        return name;
    }
    // The service's next answer on the path.
    void answer(const std::string& path, const std::string& body, int times = 1) {
        ForcedReply reply = withBody(path, body);
        reply.times = times;
        cloud().force(reply);
    }
    bool idle() { return waitFor([&] { return NimbravaTest::serviceClientsIdle(); }, 20); }
    // The share list of the device pushed over a root page, its first list reply in.
    SASharePersonsViewController::Ptr openList(const std::string& serial, const std::string& name,
                                               const std::string& accessProtocol = "ROROZEDA2") {
        show(NSNew<SABaseViewController>());
        auto list = NSNew<SASharePersonsViewController>();
        list->devideSn = serial;
        list->deviceName = name;
        list->accessProtocol = accessProtocol;
        navigation->pushViewController(list, false);
        window->layoutIfNeeded();
        EXPECT_TRUE(idle());
        settle();
        return list;
    }
    // The page shown again (a return from a page above it): its list fetched anew.
    void reappear(const SASharePersonsViewController::Ptr& list) {
        list->viewWillAppear(false);
        EXPECT_TRUE(idle());
        settle();
    }
    SAAlertView::Ptr shownAlert() const {
        SAAlertView::Ptr alert;
        for (const auto& subview : window->subviews())
            if (auto found = std::dynamic_pointer_cast<SAAlertView>(subview)) alert = found;
        return alert;
    }
    void removeAlerts() {
        for (const auto& subview : window->subviews())
            if (std::dynamic_pointer_cast<SAAlertView>(subview)) subview->removeFromSuperview();
    }
    UIButton::Ptr alertButton(NSInteger index) const {
        auto alert = shownAlert();
        return alert ? std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag + index))
                     : nullptr;
    }
    void pressAlert(NSInteger index) {
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        alert->buttonClicked(alertButton(index));
        settle();
    }
    // Every text the alert shows, its title first.
    std::vector<std::string> alertTexts() const {
        std::vector<std::string> texts;
        if (auto alert = shownAlert()) collectTexts(alert, texts);
        return texts;
    }
    bool alertShows(const std::string& text) const {
        const auto texts = alertTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    static void collectTexts(const UIView::Ptr& view, std::vector<std::string>& texts) {
        if (auto label = std::dynamic_pointer_cast<UILabel>(view); label && !label->text().empty())
            texts.push_back(label->text());
        for (const auto& child : view->subviews()) collectTexts(child, texts);
    }
    // The HUD's words gone, as a later step expects fresh ones.
    void clearHud() {
        STProgressHUD::dismiss();
        settle(3);
    }
    void picture(const std::string& name) {
        window->layoutIfNeeded();
        window->render();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), name);
    }
};

}  // namespace SharePersonsTest
