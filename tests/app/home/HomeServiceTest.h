/*
 * Runs home tests against a LocalCloud that lives as long as the suite, while the client's state
 * is set up again for each test. SetUp directs the client at that cloud, clears what an earlier
 * test may have left, then signs in with a real login request and saves the resulting token. The
 * cloud records the requests it gets, and the static readers filter that record by path, so a test
 * can check what was sent.
 */
#pragma once
// What the home tests against the local cloud share: one service per suite with a recorder, a
// second-generation and a cloud camera, a signed-in account per test, and readers of the requests it got.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/network/road/ServiceClientTestSupport.h"
#include "common/categories/NSDate+Extension.h"
#include "home/SADeviceHelper.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "network/devicelink/SAPreConnect.h"
#include "network/requests/SALoginModuleRequest.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace NimbravaTest {

inline const std::string kRecorder = "HOMENVR0001", kRelayCamera = "HOMECAM0001", kCloudCamera = "HOMECAM0002";

class HomeServiceTest : public ServiceClientTest {
protected:
    static void SetUpTestSuite() {
        cloud = new LocalCloud();
        cloud->addDevice({kRecorder, "nvrpass1", "Shop", "NVR", "REDERIRE1", "admin", 3});
        cloud->addDevice({kRelayCamera, "campass1", "Door", "IPC", "ROROZEDA2"});
        cloud->addDevice({kCloudCamera, "campass2", "Yard", "IPC", "PUBLICCLOUD"});
    }
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    void SetUp() override {
        ServiceClientTest::SetUp();
        // Must come before signIn, whose login request goes to the service set here.
        pointAt(cloud->baseURL(), cloud->caFile(), cloud->realm(), cloud->tenantId(), cloud->clientId());
        SARequestManager::sharedManager()->setStatus(2);
        SAPreConnect::preconnectClear();
        SADeviceHelper::shareHelper()->setIsHaveDevice(false);
        cloud->reset();
        signIn();
    }
    void TearDown() override {
        SAPreConnect::preconnectClear();
        cloud->reset();
        ServiceClientTest::TearDown();
    }
    void signIn() {
        Answers answers;
        SALoginModuleRequest::userLoginWithParame({{"account", cloud->demoAccount()},
                                                   {"password", cloud->demoPassword()},
                                                   {"grantType", "PASSWORD"},
                                                   {"clientID", cloud->clientId()},
                                                   {"attributes", NSDictionary{{"tenantId", cloud->tenantId()}}}},
                                                  answers.success(), answers.fail());
        // A timeout leaves signIn before a token is saved; gtest then skips the test body but
        // still runs TearDown.
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        NSDictionary record = answers.reply["data"].dictionaryValue();
        record["dateStr"] = NSDateExtension::stringWithFormat(NSDate::date(), "yyyyMMdd HH:mm:ss");
        SAUserInfo::saveToken(record);
        // Drops the login from the record, so a test's counts start at zero.
        cloud->reset();
    }
    // The bodies of the requests to that path, oldest first.
    static std::vector<PlistValue> bodiesTo(const std::string& path) {
        std::vector<PlistValue> bodies;
        PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i)
            if (all[i]["path"].stringValue() == path) bodies.push_back(all[i]["body"]);
        return bodies;
    }
    static size_t sentTo(const std::string& path) { return bodiesTo(path).size(); }

    static LocalCloud* cloud;
    // Built before SetUp and destroyed after TearDown, so it covers both, with a new one for each
    // test.
    ScopedTemporaryHome home;
};

// Being inline, the definition can sit in a header that several test sources include, and they
// share one pointer.
inline LocalCloud* HomeServiceTest::cloud = nullptr;

}  // namespace NimbravaTest
