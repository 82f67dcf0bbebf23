/*
 * Drives CLLocationManager through its static test hooks and checks what a delegate hears.
 * Authorisation, the services switch and delivered fixes are set for the whole class, while each
 * manager has its own delegate, last location and updating state. Callbacks are queued rather than
 * made at once, so a test changes something, runs the loop until idle and then looks at the
 * Recorder. The static state is reset around each test.
 */
#include <gtest/gtest.h>

#include "CoreLocation/CLLocationManager.h"
#include "support/RunLoopTest.h"

namespace {

// Keeps what the callbacks bring in order of arrival. Of a fix only the latitude is kept, so the
// tests give every fix a different one.
class Recorder : public CLLocationManagerDelegate {
public:
    void didUpdateLocations(CLLocationManager&, const std::vector<std::shared_ptr<CLLocation>>& locations) override {
        for (auto& location : locations) fixes.push_back(location->coordinate().latitude);
    }
    void didFailWithError(CLLocationManager&, const NSError& error) override { failures.push_back(error.code); }
    void didChangeAuthorizationStatus(CLLocationManager&, CLAuthorizationStatus status) override {
        statuses.push_back(status);
    }
    std::vector<double> fixes;
    std::vector<long> failures;
    std::vector<CLAuthorizationStatus> statuses;
};

class CLLocationManagerTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        CLLocationManager::resetForTesting();
    }
    void TearDown() override {
        // Reset while the run loop still exists, in the reverse order of SetUp.
        CLLocationManager::resetForTesting();
        RunLoopTest::TearDown();
    }
    // Owned by the fixture so that it can still be read after a manager is gone.
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(CLLocationManagerTest, ADelegateHearsTheStatusOnceOnTheMainQueueThenEveryChange) {
    auto manager = NSNew<CLLocationManager>();
    manager->setDelegate(recorder);
    // Setting the delegate only queues the first status; nothing is heard until the loop runs.
    EXPECT_TRUE(recorder->statuses.empty());
    loop->runUntilIdle();
    EXPECT_EQ(recorder->statuses, std::vector{kCLAuthorizationStatusNotDetermined});

    // Requests are just logged in order. The status moves only when setAuthorizationStatus plays
    // the part of the answer.
    manager->requestWhenInUseAuthorization();
    manager->requestAlwaysAuthorization();
    EXPECT_EQ(CLLocationManager::authorizationRequests(),
              (std::vector{CLAuthorizationRequest::WhenInUse, CLAuthorizationRequest::Always}));
    EXPECT_EQ(CLLocationManager::authorizationStatus(), kCLAuthorizationStatusNotDetermined);  // until answered

    CLLocationManager::setAuthorizationStatus(kCLAuthorizationStatusDenied);
    CLLocationManager::setAuthorizationStatus(kCLAuthorizationStatusDenied);  // no change, no call
    loop->runUntilIdle();
    EXPECT_EQ(recorder->statuses, (std::vector{kCLAuthorizationStatusNotDetermined, kCLAuthorizationStatusDenied}));
}

TEST_F(CLLocationManagerTest, FixesReachUpdatingManagersOnlyWhileLocatingIsAllowed) {
    // Both managers see the same deliveries; the only difference is that one has started updating.
    auto updating = NSNew<CLLocationManager>(), idle = NSNew<CLLocationManager>();
    auto idleRecorder = std::make_shared<Recorder>();
    updating->setDelegate(recorder);
    idle->setDelegate(idleRecorder);
    updating->startUpdatingLocation();
    EXPECT_EQ(CLLocationManager::updatingManagerCount(), 1u);

    // A fix delivered without authorisation turns into an error and is dropped, not held back:
    // latitude 1 does not show up after access is granted below.
    CLLocationManager::deliverLocations({CLLocation::locationWithLatitude(1, 0)});
    loop->runUntilIdle();
    EXPECT_TRUE(recorder->fixes.empty());
    EXPECT_EQ(recorder->failures, std::vector<long>{kCLErrorDenied});  // not authorised yet

    CLLocationManager::setAuthorizationStatus(kCLAuthorizationStatusAuthorizedWhenInUse);
    // Both fixes arrive in order, and location() keeps the last one, 3.
    CLLocationManager::deliverLocations({CLLocation::locationWithLatitude(2, 0), CLLocation::locationWithLatitude(3, 0)});
    loop->runUntilIdle();
    EXPECT_EQ(recorder->fixes, (std::vector<double>{2, 3}));
    EXPECT_EQ(updating->location()->coordinate().latitude, 3);
    EXPECT_TRUE(idleRecorder->fixes.empty());
    EXPECT_EQ(idle->location(), nullptr);

    // Turning the services off stops fixes even though the status is still authorised; the manager
    // gets a second failure instead of latitude 4.
    CLLocationManager::setLocationServicesEnabled(false);
    CLLocationManager::deliverLocations({CLLocation::locationWithLatitude(4, 0)});
    loop->runUntilIdle();
    EXPECT_EQ(recorder->fixes.size(), 2u);
    EXPECT_EQ(recorder->failures.size(), 2u);

    // Services are back on first, so that only the stop can explain why latitude 5 is missing.
    CLLocationManager::setLocationServicesEnabled(true);
    updating->stopUpdatingLocation();
    CLLocationManager::deliverLocations({CLLocation::locationWithLatitude(5, 0)});
    loop->runUntilIdle();
    EXPECT_EQ(recorder->fixes.size(), 2u);
}

TEST_F(CLLocationManagerTest, AManagerGoneBeforeItsCallbackHearsNothing) {
    auto manager = NSNew<CLLocationManager>();
    manager->setDelegate(recorder);
    // The status callback is already queued when the last reference goes. It must neither keep the
    // manager alive nor call the delegate for it.
    manager = nullptr;
    loop->runUntilIdle();
    EXPECT_TRUE(recorder->statuses.empty());
    EXPECT_EQ(CLLocationManager::updatingManagerCount(), 0u);
}

}  // namespace
