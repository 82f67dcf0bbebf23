#pragma once
// What the tests of the scene pages and the device search share: one local cloud per binary, a fresh
// account per test with a camera and a four-channel NVR of its own, requests sent and waited for, the
// service's record of what a path was sent, a page at the root of a navigation controller, and the HUD.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/UINavigationController.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "common/categories/NSDate+Extension.h"
#include "network/SADeviceRequestManager.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "network/devicelink/SAPreConnect.h"
#include "network/requests/SALoginModuleRequest.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace SceneTest {

using NimbravaTest::Answers;
using NimbravaTest::ForcedReply;
using NimbravaTest::LocalCloud;

inline std::string localized(const std::string& key) { return NSLocalizedString(key, ""); }

// The service's next answer on the path: a code in the normal reply, no code, this body as is, or no answer.
inline ForcedReply refused(const std::string& path, long code) {
    ForcedReply reply;
    reply.path = path;
    reply.code = code;
    return reply;
}
inline ForcedReply withoutCode(const std::string& path) {
    ForcedReply reply;
    reply.path = path;
    reply.noCode = true;
    return reply;
}
inline ForcedReply withBody(const std::string& path, const std::string& body);
// A refusal the service answers without acting on the request.
inline ForcedReply refusedUndone(const std::string& path, long code) {
    return withBody(path, "{\"code\":" + std::to_string(code) + ",\"msg\":\"refused\",\"data\":null}");
}
inline ForcedReply withBody(const std::string& path, const std::string& body) {
    ForcedReply reply;
    reply.path = path;
    reply.body = body;
    return reply;
}
// Every request on the path until reset: the client tries a closed kept connection once more.
inline ForcedReply dropped(const std::string& path) {
    ForcedReply reply;
    reply.path = path;
    reply.drop = true;
    reply.times = -1;
    return reply;
}

class ScenePageTest : public NimbravaTest::ServiceClientTest {
protected:
    // One service per suite, started before any test's temporary home exists.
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
        SAPreConnect::preconnectClear();
        static int count = 0;
        const std::string suffix = std::to_string(++count) + "X" + std::to_string(getpid() % 100000);
        account = "scenepages" + suffix + "@example.test";
        camera = "SPCAM" + suffix;
        recorder = "SPNVR" + suffix;
        cloud().setAccount(account, "Secret-Pass-1");
        cloud().addDevice({camera, "campass1", "Door Cam", "IPC", "ROROZEDA2", "admin", 1, true, account, ""});
        cloud().addDevice({recorder, "nvrpass1", "Shop", "NVR", "REDERIRE1", "admin", 4, true, account, ""});
        signIn();
    }
    void TearDown() override {
        if (navigation) navigation->setViewControllers({}, false);
        navigation.reset();
        window->setRootViewController(nullptr);
        loop->advance(3);
        SAPreConnect::preconnectClear();
        cloud().reset();
        ServiceClientTest::TearDown();
    }
    void signIn() { signInAs(account); }
    void signInAs(const std::string& who) {
        Answers answers;
        SALoginModuleRequest::userLoginWithParame({{"account", who},
                                                   {"password", "Secret-Pass-1"},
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
    // A device of another account (made for the test) shared with this test's account.
    std::string sharedDevice(const std::string& type, int channels) {
        static int count = 0;
        const std::string suffix = std::to_string(++count) + "S" + std::to_string(getpid() % 100000);
        const std::string owner = "sceneowner" + suffix + "@example.test", serial = "SPSHR" + suffix;
        cloud().setAccount(owner, "Secret-Pass-1");
        cloud().addDevice({serial, "sharepass1", "Lent " + type, type, "REDERIRE1", "admin", channels, true, owner, ""});
        // An accepted share, as the receiver's answer to the owner's offer leaves it.
        EXPECT_FALSE(cloud().addShare(serial, account).empty());
        return serial;
    }
    // A device-service request sent now and its reply waited for.
    PlistValue post(const std::string& path, const PlistValue& body) {
        Answers answers;
        SADeviceRequestManager::POST(path, body, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20)) << path;
        return answers.reply;
    }
    std::string addScene(const std::string& name, const NSArray& devices = {}) {
        PlistValue reply = post("/v1/udms/scene/add", PlistValue::dictionary({{"sceneName", name}, {"devices", PlistValue(devices)}}));
        EXPECT_EQ(reply["code"].longLongValue(), 1000) << name;
        return reply["data"]["sceneId"].stringValue();
    }
    static PlistValue member(const std::string& serial, long long channel) {
        return PlistValue::dictionary({{"deviceSn", serial}, {"channelId", PlistValue(channel)}});
    }
    PlistValue sceneList() { return post("/v1/udms/scene/list", PlistValue::dictionary())["data"]; }
    // The bodies the service received on the path, oldest first.
    static std::vector<PlistValue> sent(const std::string& path) {
        std::vector<PlistValue> bodies;
        PlistValue all = cloud().requests();
        for (size_t i = 0; i < all.count(); ++i)
            if (all[i]["path"].stringValue() == path) bodies.push_back(all[i]["body"]);
        return bodies;
    }
    // The page at the root of a navigation controller that is the window's root, loaded and laid out. Its bar
    // is opaque, as the application's navigation bars are: the pages' views start under it.
    template <class Page> std::shared_ptr<Page> show(std::shared_ptr<Page> page) {
        navigation = NSAlloc<UINavigationController>();
        navigation->initWithRootViewController(page);
        navigation->navigationBar()->setTranslucent(false);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        loop->runUntilIdle();
        return page;
    }
    // Lets transitions and HUD animations finish.
    void settle(NSTimeInterval seconds = 0.5) {
        loop->advance(seconds);
        window->layoutIfNeeded();
    }

    static inline LocalCloud* _cloud = nullptr;
    NimbravaTest::ScopedTemporaryHome home;
    UINavigationController::Ptr navigation;
    std::string account, camera, recorder;
};

}  // namespace SceneTest
