/*
 * Checks that a client's shared instance is made once even when eight threads ask together, and
 * that destory on a replaced instance leaves its successor in place.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "network/SADeviceRequestManager.h"
#include "network/SANoCerRequest.h"
#include "network/SARequestManager.h"
#include "network/devicelink/SASecondTransmission.h"
#include "support/RunLoopTest.h"

namespace {

using SharedClientTest = NimbravaTest::RunLoopTest;

// Pages send their first request from global queues too: however many threads ask at once, one client is made.
template <class Client>
void expectOneInstanceFromManyThreads() {
    for (int round = 0; round < 20; ++round) {
        // Dropping the current instance first makes the threads below compete to create one, not
        // merely read one that exists.
        Client::sharedManager()->destory();
        std::vector<std::shared_ptr<Client>> got(8);
        std::vector<std::thread> threads;
        // Each thread writes only its own slot of a vector sized beforehand, so the slots need no
        // lock and the references stay valid.
        for (auto& slot : got) threads.emplace_back([&slot] { slot = Client::sharedManager(); });
        for (auto& thread : threads) thread.join();
        for (const auto& client : got) ASSERT_EQ(client, got.front()) << "round " << round;
        EXPECT_EQ(Client::sharedManager(), got.front());
    }
    Client::sharedManager()->destory();
}

TEST_F(SharedClientTest, EachClientIsMadeOnceWhenThreadsAskTogether) {
    expectOneInstanceFromManyThreads<SADeviceRequestManager>();
    expectOneInstanceFromManyThreads<SARequestManager>();
    expectOneInstanceFromManyThreads<SASecondTransmission>();
}

TEST_F(SharedClientTest, DestoryOfAnOldInstanceKeepsTheNewOne) {
    auto old = SADeviceRequestManager::sharedManager();
    old->destory();
    auto fresh = SADeviceRequestManager::sharedManager();
    // The variable old keeps the first instance alive, so a new one cannot reuse its address and
    // pass for it.
    ASSERT_NE(fresh, old);
    old->destory();
    EXPECT_EQ(SADeviceRequestManager::sharedManager(), fresh);
    fresh->destory();
}

}  // namespace
