#include <gtest/gtest.h>

#include <netinet/in.h>

#include "CoreLocation/CLLocationManager.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSURL.h"
#include "SystemConfiguration/CaptiveNetwork.h"
#include "SystemConfiguration/InterfaceAddresses.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"
#include "common/tools/SALocationManager.h"
#include "common/tools/SALocationRequest.h"
#include "network/SAUserInfo.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace {

class LocationTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    LocationTest() { whiteWindow = false; }
    void SetUp() override {
        NSLocale::setPreferredLanguages({"en-US"});
        UIApplication::sharedApplication()->resetForTesting();
        CLLocationManager::resetForTesting();
        root = rootViewController = NSNew<UIViewController>();
        KeyWindowTest::SetUp();
        SAUserInfo::userInfo()->setLatitude(0);
        SAUserInfo::userInfo()->setLongitude(0);
    }
    void TearDown() override {
        SALocationManager::sharedManager()->destory();
        window->setRootViewController(nullptr);
        loop->advance(1);
        CLLocationManager::resetForTesting();
        NSProcessInfo::processInfo()->setSystemVersion("16.0");
        NSLocale::setPreferredLanguages({});
        KeyWindowTest::TearDown();
        window = nullptr;
    }
    std::shared_ptr<UIAlertController> presentedAlert() {
        return NSDynamicCast<UIAlertController>(root->presentedViewController());
    }
    static std::vector<std::string> titles(const UIAlertController& alert) {
        std::vector<std::string> result;
        for (auto& action : alert.actions()) result.push_back(action->title());
        return result;
    }
    std::shared_ptr<UIViewController> root;
};

TEST_F(LocationTest, TheManagerIsMadeOnFirstReadAndAsksForBothPermissions) {
    auto shared = SALocationManager::sharedManager();
    EXPECT_EQ(shared, SALocationManager::sharedManager());
    auto manager = shared->manager();
    EXPECT_EQ(manager, shared->manager());
    EXPECT_EQ(manager->desiredAccuracy(), kCLLocationAccuracyBest);
    EXPECT_EQ(manager->distanceFilter(), 5);
    EXPECT_EQ(manager->delegate(), shared);
    EXPECT_EQ(CLLocationManager::authorizationRequests(),
              (std::vector{CLAuthorizationRequest::WhenInUse, CLAuthorizationRequest::Always}));

    shared->destory();
    EXPECT_NE(SALocationManager::sharedManager(), shared);
}

TEST_F(LocationTest, TheFirstFixGoesToTheSessionStopsUpdatesAndTellsTheBlock) {
    CLLocationManager::setAuthorizationStatus(kCLAuthorizationStatusAuthorizedWhenInUse);
    std::vector<bool> told;
    auto shared = SALocationManager::sharedManager();
    shared->startLocationWithComplete([&](bool located) { told.push_back(located); });
    loop->runUntilIdle();
    EXPECT_TRUE(shared->manager()->isUpdatingLocation());

    CLLocationManager::deliverLocations({CLLocation::locationWithLatitude(31.0, 121.0),
                                         CLLocation::locationWithLatitude(31.2304, 121.4737)});
    loop->runUntilIdle();
    EXPECT_DOUBLE_EQ(SAUserInfo::userInfo()->latitude(), 31.2304);
    EXPECT_DOUBLE_EQ(SAUserInfo::userInfo()->longitude(), 121.4737);
    EXPECT_FALSE(shared->manager()->isUpdatingLocation());
    EXPECT_EQ(told, std::vector<bool>{true});

    CLLocationManager::deliverLocations({CLLocation::locationWithLatitude(1, 2)});  // stopped: nothing more
    loop->runUntilIdle();
    EXPECT_DOUBLE_EQ(SAUserInfo::userInfo()->latitude(), 31.2304);
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(LocationTest, DenialStoresTheDefaultPositionOverARealOneAndOffersSettings) {
    CLLocationManager::setAuthorizationStatus(kCLAuthorizationStatusAuthorizedWhenInUse);
    std::vector<bool> told;
    auto shared = SALocationManager::sharedManager();
    shared->startLocationWithComplete([&](bool located) { told.push_back(located); });
    CLLocationManager::deliverLocations({CLLocation::locationWithLatitude(22.54, 114.06)});
    loop->runUntilIdle();
    shared->startLocationWithComplete([&](bool located) { told.push_back(located); });

    CLLocationManager::setAuthorizationStatus(kCLAuthorizationStatusDenied);  // changed in Settings
    loop->runUntilIdle();
    EXPECT_DOUBLE_EQ(SAUserInfo::userInfo()->latitude(), 39.907813);
    EXPECT_DOUBLE_EQ(SAUserInfo::userInfo()->longitude(), 116.413732);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));

    auto alert = presentedAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "Please allow location access for this app in Settings, so it can read the name of "
                                "your Wi-Fi network.");
    EXPECT_EQ(titles(*alert), (std::vector<std::string>{"Cancel", "Open Settings"}));
    EXPECT_EQ(alert->actions()[0]->style(), UIAlertActionStyleCancel);
    loop->advance(1);
    alert->selectAction(alert->actions()[1]);
    loop->advance(1);
    auto& opened = UIApplication::sharedApplication()->openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]->absoluteString(), UIApplicationOpenSettingsURLString);
}

TEST_F(LocationTest, AnEarlierDenialIsHeardWhenTheManagerIsMade) {
    CLLocationManager::setAuthorizationStatus(kCLAuthorizationStatusDenied);
    bool told = true;
    SALocationManager::sharedManager()->startLocationWithComplete([&](bool located) { told = located; });
    loop->runUntilIdle();
    EXPECT_FALSE(told);
    EXPECT_DOUBLE_EQ(SAUserInfo::userInfo()->latitude(), 39.907813);
    EXPECT_TRUE(presentedAlert());
}

TEST_F(LocationTest, OtherChangesAndDenialWithServicesOffDoNothing) {
    CLLocationManager::setLocationServicesEnabled(false);
    SALocationManager::sharedManager()->startLocationWithComplete(nullptr);
    for (auto status : {kCLAuthorizationStatusRestricted, kCLAuthorizationStatusDenied,
                        kCLAuthorizationStatusAuthorizedAlways}) {
        CLLocationManager::setAuthorizationStatus(status);
        loop->runUntilIdle();
    }
    EXPECT_DOUBLE_EQ(SAUserInfo::userInfo()->latitude(), 0);
    EXPECT_FALSE(presentedAlert());
}

TEST_F(LocationTest, LocationPowerBySystemVersionServicesAndStatus) {
    struct Case {
        std::string version;
        bool services;
        CLAuthorizationStatus status;
        bool answer;
        bool asks;
    } cases[] = {
        {"12.4", true, kCLAuthorizationStatusDenied, true, false},
        {"13.0", true, kCLAuthorizationStatusDenied, false, true},
        {"16.0", true, kCLAuthorizationStatusNotDetermined, true, true},
        {"16.0", true, kCLAuthorizationStatusRestricted, true, true},
        {"16.0", true, kCLAuthorizationStatusAuthorizedWhenInUse, true, true},
        {"16.0", true, kCLAuthorizationStatusAuthorizedAlways, true, true},
        {"16.0", false, kCLAuthorizationStatusDenied, true, false},
    };
    auto request = SALocationRequest::shareInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version + " services " + std::to_string(c.services) + " status " + std::to_string(c.status));
        CLLocationManager::resetForTesting();
        CLLocationManager::setLocationServicesEnabled(c.services);
        CLLocationManager::setAuthorizationStatus(c.status);
        NSProcessInfo::processInfo()->setSystemVersion(c.version);
        auto before = request->locationManager();
        EXPECT_EQ(request->getLocationPower(), c.answer);
        EXPECT_EQ(CLLocationManager::authorizationRequests().size(), c.asks ? 2u : 0u);
        if (c.asks) {
            EXPECT_NE(request->locationManager(), before);
            EXPECT_TRUE(request->locationManager()->isUpdatingLocation());
            EXPECT_EQ(request->locationManager()->distanceFilter(), 5);
        }
        auto alert = presentedAlert();
        EXPECT_EQ(bool(alert), !c.answer);
        if (alert) {
            EXPECT_EQ(titles(*alert), (std::vector<std::string>{"Cancel", "Open Settings"}));
            root->dismissViewControllerAnimated(false);
        }
        loop->runUntilIdle();
    }
}

TEST_F(LocationTest, WifiNameIsTheLastInterfaceThatReportsANetwork) {
    struct Case {
        const char* name;
        std::optional<NSArray> interfaces;
        std::vector<std::pair<std::string, NSDictionary>> networks;
        std::optional<std::string> answer;
    } cases[] = {
        {"no interfaces", std::nullopt, {}, std::nullopt},
        {"not joined", NSArray{"en0"}, {}, std::nullopt},
        {"one", NSArray{"en0"}, {{"en0", {{kCNNetworkInfoKeySSID, "ZUD-A-1234"}}}}, "ZUD-A-1234"},
        {"last wins", NSArray{"en0", "en1"},
         {{"en0", {{kCNNetworkInfoKeySSID, "Home"}}}, {"en1", {{kCNNetworkInfoKeySSID, "Office"}}}}, "Office"},
        {"last with information wins", NSArray{"en0", "en1"}, {{"en0", {{kCNNetworkInfoKeySSID, "Home"}}}}, "Home"},
    };
    auto request = SALocationRequest::shareInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CNResetForTesting();
        CNSetSupportedInterfaces(c.interfaces);
        for (const auto& [name, info] : c.networks) CNSetCurrentNetworkInfo(name, info);
        EXPECT_EQ(request->getCurrentWifiName(), c.answer);
    }
    CNResetForTesting();
}

TEST_F(LocationTest, LocalAddressIsTheLastIPv4EntryOfTheWifiInterface) {
    using Entries = std::vector<NimbravaInterfaceAddress>;
    struct Case {
        const char* name;
        Entries entries;
        std::optional<std::string> answer;
    } cases[] = {
        {"none", {}, std::nullopt},
        {"other interfaces", {{"lo0", AF_INET, "127.0.0.1"}, {"pdp_ip0", AF_INET, "10.1.2.3"}}, std::nullopt},
        {"IPv6 only", {{"en0", AF_INET6, "fe80::1"}}, std::nullopt},
        {"one", {{"lo0", AF_INET, "127.0.0.1"}, {"en0", AF_INET6, "fe80::1"}, {"en0", AF_INET, "192.168.1.23"}},
         "192.168.1.23"},
        {"last wins", {{"en0", AF_INET, "192.168.1.23"}, {"en0", AF_INET, "172.16.0.9"}}, "172.16.0.9"},
    };
    auto request = SALocationRequest::shareInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NimbravaSetInterfaceAddresses(c.entries);
        EXPECT_EQ(request->getCurrentLocalIP(), c.answer);
    }
    NimbravaSetInterfaceAddresses(std::nullopt);
}

}  // namespace
