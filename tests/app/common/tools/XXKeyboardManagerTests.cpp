/*
 * Checks how the keyboard manager turns keyboard notifications into delegate calls. A recording
 * delegate stores each call, and the tests compare those records with what a real text field
 * caused or with what was posted by hand. The shared manager lives as long as the process, so
 * every test of the fixture ends by taking its delegate away. Posts arrive synchronously, which is
 * why the records are read straight after them without running the loop.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIWindow.h"
#include "common/tools/XXKeyboardManager.h"
#include "support/GeometryPrinters.h"
#include "support/RunLoopTest.h"

namespace {

// One call as the delegate received it; show is true for the keyboard coming and false for it
// going.
struct Call {
    bool show;
    CGRect rect;
    NSTimeInterval duration;
};

// Both operations append to one list, so the order in which they came can be checked too.
class RecordingDelegate : public XXKeyboardManagerShowHiddenNotificationDelegate {
public:
    void showKeyboardWithRect(CGRect rect, NSTimeInterval duration) override { calls.push_back({true, rect, duration}); }
    void hiddenKeyboardWithRect(CGRect rect, NSTimeInterval duration) override {
        calls.push_back({false, rect, duration});
    }
    std::vector<Call> calls;
};

// Answers neither operation.
class SilentDelegate : public XXKeyboardManagerShowHiddenNotificationDelegate {};

class XXKeyboardManagerTest : public NimbravaTest::RunLoopTest {
protected:
    void TearDown() override {
        // Cleared before the base class tears down, so that later keyboard posts do not reach a
        // delegate of this test.
        XXKeyboardManager::sharedInstance()->setDelegate({});
        UIKeyboard::resetForTesting();
        RunLoopTest::TearDown();
    }
};

TEST_F(XXKeyboardManagerTest, OneInstanceForTheProcess) {
    EXPECT_EQ(XXKeyboardManager::sharedInstance(), XXKeyboardManager::sharedInstance());
}

TEST_F(XXKeyboardManagerTest, TheKeyboardComingAndGoingReachesTheDelegate) {
    auto window = NSAlloc<UIWindow>();
    window->initWithFrame(CGRectMake(0, 0, 375, 667));
    // The field can become first responder only inside a window, so the window is set up and shown
    // first.
    window->makeKeyAndVisible();
    auto field = NSAlloc<UITextField>();
    field->initWithFrame(CGRectMake(20, 100, 200, 30));
    window->addSubview(field);

    auto delegate = std::make_shared<RecordingDelegate>();
    XXKeyboardManager::sharedInstance()->setDelegate(delegate);
    ASSERT_TRUE(field->becomeFirstResponder());
    // Exactly one call: a second observer or a repeated registration would show up here.
    ASSERT_EQ(delegate->calls.size(), 1u);
    EXPECT_TRUE(delegate->calls[0].show);
    EXPECT_EQ(delegate->calls[0].rect, UIKeyboard::frame());
    EXPECT_DOUBLE_EQ(delegate->calls[0].duration, 0.25);

    field->resignFirstResponder();
    ASSERT_EQ(delegate->calls.size(), 2u);
    EXPECT_FALSE(delegate->calls[1].show);
    EXPECT_DOUBLE_EQ(delegate->calls[1].duration, 0.25);
    // Takes the window off the screen before the next test.
    window->setHidden(true);
}

TEST_F(XXKeyboardManagerTest, ReadsTheEndFrameAndDurationOfAnyPost) {
    auto delegate = std::make_shared<RecordingDelegate>();
    XXKeyboardManager::sharedInstance()->setDelegate(delegate);
    auto center = NSNotificationCenter::defaultCenter();
    // Frame and duration differ from those of the simulated keyboard, 0.4 against 0.25, so they
    // can only come from the user info.
    center->postNotificationName(UIKeyboardWillShowNotification, nullptr,
                                 {{UIKeyboardFrameEndUserInfoKey, NSStringFromCGRect(CGRectMake(0, 400, 375, 267))},
                                  {UIKeyboardAnimationDurationUserInfoKey, 0.4}});
    // The duration is given as text here and must still be read as the number 0.3.
    center->postNotificationName(UIKeyboardWillHideNotification, nullptr,
                                 {{UIKeyboardFrameEndUserInfoKey, NSStringFromCGRect(CGRectMake(0, 667, 375, 267))},
                                  {UIKeyboardAnimationDurationUserInfoKey, "0.3"}});
    center->postNotificationName(UIKeyboardWillHideNotification);  // no user info: zeros
    center->postNotificationName(UIKeyboardDidShowNotification);   // not observed
    // One showing and two hidings; the DidShow post adds nothing.
    ASSERT_EQ(delegate->calls.size(), 3u);
    EXPECT_EQ(delegate->calls[0].rect, CGRectMake(0, 400, 375, 267));
    EXPECT_DOUBLE_EQ(delegate->calls[0].duration, 0.4);
    EXPECT_FALSE(delegate->calls[1].show);
    EXPECT_EQ(delegate->calls[1].rect, CGRectMake(0, 667, 375, 267));
    EXPECT_DOUBLE_EQ(delegate->calls[1].duration, 0.3);
    EXPECT_EQ(delegate->calls[2].rect, CGRectZero);
    EXPECT_DOUBLE_EQ(delegate->calls[2].duration, 0);
}

TEST_F(XXKeyboardManagerTest, NothingWithoutADelegateOrWithOneThatAnswersNeither) {
    auto center = NSNotificationCenter::defaultCenter();
    // No delegate is set at this point. Nothing is asserted, because getting through the post is
    // the check.
    center->postNotificationName(UIKeyboardWillShowNotification);
    auto manager = XXKeyboardManager::sharedInstance();
    auto silent = std::make_shared<SilentDelegate>();
    manager->setDelegate(silent);
    // The silent delegate overrides neither operation, so these posts end in the base class.
    center->postNotificationName(UIKeyboardWillShowNotification);
    center->postNotificationName(UIKeyboardWillHideNotification);
    EXPECT_EQ(manager->delegate().lock(), silent);

    // The delegate is held weakly: once the last owner lets it go, nothing reaches it.
    auto gone = std::make_shared<RecordingDelegate>();
    // A weak pointer watches the object without keeping it alive. Had the manager kept a strong
    // reference, the object would outlive the reset and expired() would be false.
    std::weak_ptr<RecordingDelegate> watched = gone;
    manager->setDelegate(gone);
    gone.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(manager->delegate().expired());
    center->postNotificationName(UIKeyboardWillShowNotification);
}

TEST_F(XXKeyboardManagerTest, AReleasedObserverStopsObserving) {
    // Declared outside the block so that it outlives the observer. An unchanged count then shows
    // that the observer stopped, not that its delegate had gone.
    auto delegate = std::make_shared<RecordingDelegate>();
    {
        // A second manager beside the shared one. The shared one has no delegate here, so the
        // single call comes from this object.
        auto observer = NSNew<XXKeyboardManager>();
        observer->setDelegate(delegate);
        NSNotificationCenter::defaultCenter()->postNotificationName(UIKeyboardWillShowNotification);
        EXPECT_EQ(delegate->calls.size(), 1u);
    }
    // The observer was destroyed at the end of the block, so its registration must be gone and
    // this post must not reach the delegate.
    NSNotificationCenter::defaultCenter()->postNotificationName(UIKeyboardWillShowNotification);
    EXPECT_EQ(delegate->calls.size(), 1u);
}

}  // namespace
