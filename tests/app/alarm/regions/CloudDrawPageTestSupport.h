#pragma once
// What the tests of the two cloud drawing pages share: one local cloud per suite, the demo account signed in,
// the player SDK on the simulated devices, the application delegate's orientation rules, "Garden camera"'s
// channel 0 with its motion and perimeter settings as the deployment page hands them over, the page pushed over
// an opener that counts its refreshes, waiting for the video, taps past the buttons' half-second guard, the
// strip's items, the alert on show, the device commands the service relayed, window 1's video events, and
// pictures.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSUserDefaults.h"
#include "MBProgressHUD/MBProgressHUD.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "alarm/regions/SADrawPageViewC.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "common/categories/NSDate+Extension.h"
#include "home/scene/SASceneReply.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "network/requests/SALoginModuleRequest.h"
#include "settings/general/SADeviceSetModel.h"
#include "shell/AppDelegate.h"
#include "shell/SABaseViewController.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace CloudDrawTest {

using NimbravaTest::Answers;
using NimbravaTest::ForcedReply;
using NimbravaTest::LocalCloud;

inline const std::string kGarden = "NBV300000003";
inline const char* const kTransCmd = "/v1/udms/trans_cmd";
inline const char* const kRealtime = "/v1/udms/device/media/get_realtime_url";

inline std::string L(const char* key) { return NSLocalizedString(key, ""); }

// Every request on the path lost until the service is reset (the client tries a closed connection once more).
inline ForcedReply lost(const std::string& path) {
    ForcedReply reply;
    reply.path = path;
    reply.drop = true;
    reply.times = -1;
    return reply;
}

class CloudDrawPageTest : public NimbravaTest::ServiceClientTest {
protected:
    using Operation = void (*)(const NSDictionary&, SARequestSuccess, SARequestFail);

    static void SetUpTestSuite() { _cloud = new LocalCloud(); }
    static void TearDownTestSuite() {
        delete _cloud;
        _cloud = nullptr;
    }
    static LocalCloud& cloud() { return *_cloud; }

    void SetUp() override {
        ServiceClientTest::SetUp();
        pointAt(cloud().baseURL(), cloud().caFile(), cloud().realm(), cloud().tenantId(), cloud().clientId());
        SARequestManager::sharedManager()->setStatus(2);
        sdk->initPlayerSDK(1, "");
        ASSERT_TRUE(sdk->setDeviceEndpoint("127.0.0.1", cloud().devicePort()));
        sdk->setConnectTimeout(20);
        signIn();
        for (const char* key : {"cmd:mdetect", "cmd:ivp_rl"}) cloud().setDeviceSetting(kGarden, 0, key, PlistValue());
        shell = NSNew<AppDelegate>();
        shell->setWindow(window);
        UIApplication::sharedApplication()->setDelegate(shell);
        opener = NSNew<SABaseViewController>();
        navigation = NSAlloc<UINavigationController>();
        navigation->initWithRootViewController(opener);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        loop->runUntilIdle();
        sdk->clearConnectionRecord();
        cloud().reset();
    }
    void TearDown() override {
        if (auto shown = alert()) shown->dismissViewControllerAnimated(false);
        if (navigation) navigation->setViewControllers({opener}, false);
        sdk->disconnect(1);
        std::weak_ptr<SADrawPageViewC> left = page;
        page.reset();
        loop->advance(5);
        EXPECT_TRUE(NimbravaTest::eventually(*loop, [&] { return left.expired(); })) << "nothing keeps a left page";
        window->setRootViewController(nullptr);
        navigation.reset();
        opener.reset();
        loop->advance(sdk->connectTimeout() + 1);
        UIScreen::mainScreen()->resetToDefaults();
        UIApplication::sharedApplication()->setDelegate(nullptr);
        shell.reset();
        cloud().reset();
        ServiceClientTest::TearDown();
    }
    void signIn() {
        Answers answers;
        SALoginModuleRequest::userLoginWithParame({{"account", cloud().demoAccount()},
                                                   {"password", cloud().demoPassword()},
                                                   {"grantType", "PASSWORD"},
                                                   {"clientID", cloud().clientId()},
                                                   {"attributes", NSDictionary{{"tenantId", cloud().tenantId()}}}},
                                                  answers.success(), answers.fail());
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        NSDictionary record = answers.reply["data"].dictionaryValue();
        record["dateStr"] = NSDateExtension::stringWithFormat(NSDate::date(), "yyyyMMdd HH:mm:ss");
        SAUserInfo::saveToken(record);
        cloud().reset();
    }

    // ---- The device ----
    // A command to the garden camera's channel 0: the mapped code and data.
    std::pair<int64_t, PlistValue> ask(Operation operation, const PlistValue& param = PlistValue::dictionary({})) {
        Answers answers;
        operation({{"deviceSn", PlistValue(kGarden)}, {"channelId", PlistValue("0")}, {"param", param}}, answers.success(),
                  answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        auto model = SADeviceSendCmdRequest::changeBaseModel(SASceneReply::envelope(answers.reply));
        return model ? std::pair{model->code(), model->data()} : std::pair{int64_t(0), PlistValue()};
    }
    // The motion ("md") and perimeter settings the device keeps now.
    PlistValue deviceMotion() { return ask(SADeviceSendCmdRequest::deviceGetDeployWithParame).second; }
    PlistValue devicePerimeter() { return ask(SADeviceSendCmdRequest::deviceGetPerimeterWithParame).second; }
    // The device keeps these members of its motion (or perimeter) settings over the defaults.
    void scriptMotion(const NSDictionary& members) { script("cmd:mdetect", deviceMotion(), members); }
    void scriptPerimeter(const NSDictionary& members) { script("cmd:ivp_rl", devicePerimeter(), members); }
    // The deployment row as the deployment page hands it over: the channel's facts and its settings as read.
    SADeviceSetModel::Ptr deployRow() {
        auto row = NSNew<SADeviceSetModel>();
        row->setDict({{"deviceSn", PlistValue(kGarden)}, {"channelId", PlistValue("0")}, {"deviceName", PlistValue("Garden camera")}});
        *row->mdetectDict = deviceMotion().dictionaryValue();
        *row->perimeterDict = devicePerimeter().dictionaryValue();
        cloud().reset();
        return row;
    }
    // The device commands of the method the service relayed, oldest first.
    std::vector<PlistValue> commands(const std::string& method) const {
        std::vector<PlistValue> found;
        for (const auto& body : bodiesTo(kTransCmd)) {
            const PlistValue command = NSJSONSerialization::JSONObjectWithData(std::string_view(body["data"].stringValue()));
            if (command["method"].stringValue() == method) found.push_back(command);
        }
        return found;
    }
    std::vector<PlistValue> bodiesTo(const std::string& path) const {
        std::vector<PlistValue> bodies;
        const PlistValue all = cloud().requests();
        for (size_t i = 0; i < all.count(); ++i)
            if (all[i]["path"].stringValue() == path) bodies.push_back(all[i]["body"]);
        return bodies;
    }
    size_t recorded(const std::string& operation) const {
        size_t count = 0;
        for (const auto& entry : sdk->connectionRecord()) count += entry == operation;
        return count;
    }

    // ---- The page ----
    // Pushes the page over the opener and lets its start-up run; refreshes are counted in `refreshes`.
    template <class Page> std::shared_ptr<Page> open(const SADeviceSetModel::Ptr& row) {
        auto opened = NSNew<Page>();
        opened->setSetModel(row);
        opened->setRefreshVoidBlock([this](const std::string& text) { refreshes.push_back(text); });
        page = opened;
        navigation->pushViewController(opened, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
        return opened;
    }
    bool playing(double limit = 30) {
        return waitFor([&] { return page && page->previewView()->videoStatus() == 3; }, limit);
    }
    // Every request home and the loop settled.
    void settle() {
        waitFor([&] { return NimbravaTest::serviceClientsIdle(); }, 20);
        for (int i = 0; i < 3; ++i) loop->advance(0.1);
    }
    // A user's tap: past the half-second guard of the tap before.
    void tap(const UIView::Ptr& view) {
        // An error message on show takes the touches until it goes.
        for (int i = 0; i < 100 && SVProgressHUD::isVisible(); ++i) loop->advance(0.1);
        loop->advance(0.6);
        input->tap(view);
        loop->runUntilIdle();
    }
    UICollectionViewCell::Ptr stripCell(NSInteger section, NSInteger item) {
        auto strip = page->mainCollectionView();
        strip->layoutIfNeeded();
        return strip->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(item, section));
    }
    void tapItem(NSInteger section, NSInteger item) {
        auto cell = stripCell(section, item);
        ASSERT_TRUE(cell) << "no cell at " << section << "/" << item;
        tap(cell);
    }
    // The strip's section of that identifier, -1 when none.
    NSInteger sectionOf(const char* identifier) const {
        const auto& sections = page->sectionArray();
        for (size_t i = 0; i < sections.size(); ++i)
            if (sections[i] == identifier) return NSInteger(i);
        return -1;
    }
    void tapManage(NSInteger item) { tapItem(sectionOf(SADrawPageViewC::kManage), item); }
    void tapLess() { tapItem(sectionOf(SADrawPageViewC::kLess), 0); }
    CGFloat W() const { return page->canvasFrame().size.width; }
    CGFloat H() const { return page->canvasFrame().size.height; }
    // The alert the page presents, nil when none.
    UIAlertController::Ptr alert() const {
        if (!navigation) return nullptr;
        for (UIViewController::Ptr at = navigation; at; at = at->presentedViewController())
            if (auto shown = std::dynamic_pointer_cast<UIAlertController>(at->presentedViewController())) return shown;
        return nullptr;
    }
    // Chooses the alert's action of that title.
    void choose(const std::string& title) {
        auto shown = alert();
        ASSERT_TRUE(shown);
        for (const auto& action : shown->actions())
            if (action->title() == title) {
                ASSERT_TRUE(shown->selectAction(action));
                loop->runUntilIdle();
                return;
            }
        FAIL() << "no action " << title;
    }
    // The newest toast on the key window (its main label, else its details), else empty.
    std::string toastText() const {
        auto hud = MBProgressHUD::HUDForView(UIApplication::sharedApplication()->keyWindow());
        if (!hud) return std::string();
        return hud->label()->text().empty() ? hud->detailsLabel()->text() : hud->label()->text();
    }
    // The error HUD's text, else empty.
    static std::string hudText() {
        return SVProgressHUD::isVisible() ? SVProgressHUD::sharedView()->statusLabel()->text() : std::string();
    }
    // One window-1 event from an untouched status: handled on the main queue, it leaves `status` (-1:
    // untouched) and the error HUD's `text`.
    struct VideoEventCase {
        int state;
        NSDictionary msg;
        int status;
        std::string text;
    };
    void expectVideoEvent(const VideoEventCase& c) {
        SVProgressHUD::resetForTesting();
        page->previewView()->setVideoStatus(-1);
        page->VideoEventCallBackChannel(1, c.state, c.msg);
        EXPECT_EQ(page->previewView()->videoStatus(), -1) << "handled on the main queue";
        loop->runUntilIdle();
        EXPECT_EQ(page->previewView()->videoStatus(), c.status);
        EXPECT_EQ(hudText(), c.text);
    }
    bool onTop() const { return navigation->topViewController() == page; }
    // Leaving: an alert's action has run once the alert went, and the page's delayed pop after it.
    bool left() {
        for (int i = 0; i < 20 && navigation->topViewController() != opener; ++i) {
            loop->advance(0.1);
            loop->runUntilIdle();
        }
        return navigation->topViewController() == opener;
    }
    void picture(const std::string& name) {
        window->layoutIfNeeded();
        EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath(name), 1));
    }

    QZSPlayerSDK::Ptr sdk = QZSPlayerSDK::shareInstanceSDK();
    std::shared_ptr<AppDelegate> shell;
    UINavigationController::Ptr navigation;
    SABaseViewController::Ptr opener;
    SADrawPageViewC::Ptr page;
    std::vector<std::string> refreshes;

private:
    void script(const char* key, const PlistValue& current, const NSDictionary& members) {
        NSDictionary kept = current.isDictionary() ? current.dictionaryValue() : NSDictionary();
        for (const auto& [member, value] : members) {
            if (value.isNull()) kept.erase(member);
            else kept[member] = value;
        }
        cloud().setDeviceSetting(kGarden, 0, key, PlistValue(kept));
        cloud().reset();
    }

    static inline LocalCloud* _cloud = nullptr;
};

}  // namespace CloudDrawTest
