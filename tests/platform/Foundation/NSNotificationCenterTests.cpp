/*
 * Checks which observers a notification reaches, in what order and on which thread. An observer is
 * registered with a name, a sender and either a block or a weakly held target; posting runs the
 * matching blocks in registration order. A block registered for the main queue runs at once when
 * posted from the main thread, and otherwise waits until the run loop is run. The tests therefore
 * post from a joined thread and then drain the loop.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSThread.h"

namespace {

// Each test uses a centre of its own, so observers left by other tests cannot interfere.
class NSNotificationCenterTest : public testing::Test {
protected:
    std::shared_ptr<NSNotificationCenter> center = NSNew<NSNotificationCenter>();
    std::vector<std::string> calls;
    // Makes a block that records its label in calls. The label is copied into the block, but the
    // fixture is captured by pointer, so the block must not run after the test ends.
    NSNotificationCenter::Block note(std::string label) {
        return [this, label](const NSNotification&) { calls.push_back(label); };
    }
};

TEST_F(NSNotificationCenterTest, DeliversInRegistrationOrderByNameAndSender) {
    auto device = NSNew<NSObject>();
    auto other = NSNew<NSObject>();
    center->addObserverForName("SANotificationDeleteDeviceComplete", nullptr, nullptr, note("delete"));
    // An empty name matches any notification name, just as a null sender matches any sender,
    // including none.
    center->addObserverForName("", nullptr, nullptr, note("any name"));
    center->addObserverForName("SANotificationDeleteDeviceComplete", device, nullptr, note("delete from device"));
    center->addObserverForName("", device, nullptr, note("anything from device"));

    struct Case {
        const char* name;
        std::shared_ptr<NSObject> object;
        std::vector<std::string> expected;
    };
    // The order is that of registration, not of how closely an observer matches: with device as
    // sender, "any name" still comes before "delete from device".
    const std::vector<Case> cases = {
        {"SANotificationDeleteDeviceComplete", nullptr, {"delete", "any name"}},
        {"SANotificationDeleteDeviceComplete", device, {"delete", "any name", "delete from device", "anything from device"}},
        {"SANotificationDeleteDeviceComplete", other, {"delete", "any name"}},
        {"releasePTZTokenTimer", device, {"any name", "anything from device"}},
        {"releasePTZTokenTimer", nullptr, {"any name"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The four observers stay registered between cases, so only the record is emptied.
        calls.clear();
        center->postNotificationName(c.name, c.object);
        EXPECT_EQ(calls, c.expected);
    }
}

TEST_F(NSNotificationCenterTest, TheBlockReceivesNameSenderAndUserInfo) {
    auto sender = NSNew<NSObject>();
    NSNotification received;
    center->addObserverForName("changed", nullptr, nullptr, [&](const NSNotification& n) { received = n; });
    center->postNotification(NSNotification::notificationWithName("changed", sender, {{"count", 3}}));
    EXPECT_EQ(received.name(), "changed");
    EXPECT_EQ(received.object(), sender);
    EXPECT_EQ(received.userInfo().at("count").intValue(), 3);
}

TEST_F(NSNotificationCenterTest, RemovalAndAdditionDuringDeliveryFollowThePlatform) {
    std::shared_ptr<NSObject> second;
    // The block captures second by reference, because the token is assigned only after this
    // registration. In the first post it removes second before its turn, so second is not called,
    // and the observer it adds must wait for the next post.
    center->addObserverForName("tick", nullptr, nullptr, [&](const NSNotification&) {
        calls.push_back("first");
        center->removeObserver(second);
        center->addObserverForName("tick", nullptr, nullptr, note("added during delivery"));
    });
    second = center->addObserverForName("tick", nullptr, nullptr, note("second"));
    std::shared_ptr<NSObject> self;
    self = center->addObserverForName("tick", nullptr, nullptr, [&](const NSNotification&) {
        calls.push_back("removes itself");
        center->removeObserver(self);
    });

    center->postNotificationName("tick");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "removes itself"}));
    calls.clear();
    center->postNotificationName("tick");
    // This post adds another observer, which again is not called yet, so the label appears once.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added during delivery"}));
}

TEST_F(NSNotificationCenterTest, TargetObserversAreWeakAndRemovableByNameAndSender) {
    auto page = NSNew<NSObject>();
    auto sender = NSNew<NSObject>();
    center->addObserver(page, note("foreground"), "WillEnterForeground", nullptr);
    center->addObserver(page, note("active"), "applicationDidBecomeActive", nullptr);
    center->addObserver(page, note("active from sender"), "applicationDidBecomeActive", sender);

    // Removes only the entry registered with this sender. The "active" entry was registered for
    // any sender, so it still hears the post from it.
    center->removeObserver(page, "applicationDidBecomeActive", sender);
    center->postNotificationName("applicationDidBecomeActive", sender);
    EXPECT_EQ(calls, (std::vector<std::string>{"active"}));

    calls.clear();
    // For removal a null sender means any sender, while the entry under the other name stays.
    center->removeObserver(page, "applicationDidBecomeActive", nullptr);
    center->postNotificationName("applicationDidBecomeActive");
    center->postNotificationName("WillEnterForeground");
    EXPECT_EQ(calls, (std::vector<std::string>{"foreground"}));

    // Released without removing itself: skipped from then on.
    calls.clear();
    // This drops the last strong reference. The centre holds the target weakly, so its block is
    // skipped; posting twice shows that meeting an expired entry does no harm to a later post.
    page.reset();
    center->postNotificationName("WillEnterForeground");
    center->postNotificationName("WillEnterForeground");
    EXPECT_TRUE(calls.empty());
}

TEST_F(NSNotificationCenterTest, RemovingAnObserverRemovesAllItsEntries) {
    auto page = NSNew<NSObject>();
    auto token = center->addObserverForName("a", nullptr, nullptr, note("token"));
    center->addObserver(page, note("page a"), "a", nullptr);
    center->addObserver(page, note("page b"), "b", nullptr);
    // One call without a name removes the entries for both a and b.
    center->removeObserver(page.get());
    center->removeObserver(token);
    center->postNotificationName("a");
    center->postNotificationName("b");
    EXPECT_TRUE(calls.empty());
}

TEST_F(NSNotificationCenterTest, QueueDecidesWhereTheBlockRuns) {
    auto loop = NSRunLoop::mainRunLoop();
    std::vector<std::pair<std::string, bool>> seen;  // label, on the main thread
    std::mutex seenMutex;
    auto observe = [&](std::string label) {
        return [&, label](const NSNotification&) {
            // Blocks may run on the posting thread or the main thread, so the shared list is
            // locked.
            std::lock_guard lock(seenMutex);
            seen.emplace_back(label, NSThread::isMainThread());
        };
    };
    center->addObserverForName("reply", nullptr, dispatch_get_main_queue(), observe("main queue"));
    center->addObserverForName("reply", nullptr, nullptr, observe("posting thread"));

    center->postNotificationName("reply");  // on the main thread: both at once
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{"main queue", true}, {"posting thread", true}}));

    seen.clear();
    // Joining first means that the posting thread's block has finished, while the main queue's
    // block is still waiting, so the list can be compared without a race.
    std::thread([&] { center->postNotificationName("reply"); }).join();
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{"posting thread", false}}));
    loop->runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{"posting thread", false}, {"main queue", true}}));
}

TEST_F(NSNotificationCenterTest, AnObserverRemovedBeforeItsQueuedBlockRunsIsNotCalled) {
    auto token = center->addObserverForName("reply", nullptr, dispatch_get_main_queue(), note("main queue"));
    std::thread([&] { center->postNotificationName("reply"); }).join();
    // Comes after the post but before the loop runs, so the registration must be checked again
    // when the queued block is about to run.
    center->removeObserver(token);
    NSRunLoop::mainRunLoop()->runUntilIdle();
    EXPECT_TRUE(calls.empty());
}

TEST_F(NSNotificationCenterTest, RegistrationFromManyThreadsIsSafe) {
    std::atomic<int> delivered{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 50; ++k) {
                auto token = center->addObserverForName("x", nullptr, nullptr, [&](const NSNotification&) { ++delivered; });
                // Nobody observes y, so this adds nothing to the count; it makes the centre search
                // its entries while other threads change them.
                center->postNotificationName("y");
                if (k % 2) center->removeObserver(token);
            }
        });
    for (auto& t : threads) t.join();
    center->postNotificationName("x");
    // Four threads register 50 observers each and remove those with odd k, 25 per thread, which
    // leaves 4 * 25 = 100. These are called although their tokens went out of scope, so dropping a
    // token does not unregister it.
    EXPECT_EQ(delivered, 100);
    EXPECT_EQ(NSNotificationCenter::defaultCenter(), NSNotificationCenter::defaultCenter());
}

}  // namespace
