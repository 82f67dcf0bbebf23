/*
 * Feeds desktop events (mouse, wheel, typing, window state) to a HostInputRouter and checks what
 * arrives on the phone's side. Positions come in as window coordinates and are scaled to screen
 * points by the view size, so the tests that use positions set that size first. Touches are read
 * back from a view that covers the key window and logs them as text, while typing is caught by
 * keyboard hooks or a real text field. The wheel's finger is lifted by a timer, so those tests
 * advance the main run loop by hand.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIWindow.h"
#include "UIKitHost/HostInput.h"
#include "support/KeyWindowTest.h"

namespace {

// Records "began 100,100" ... for every touch it gets, in its own coordinates.
class Recorder : public UIView {
public:
    // One line for a touch, in order of arrival. Tests compare the whole log, so an extra or
    // missing touch fails them too.
    std::vector<std::string> log;
    void touchesBegan(const UITouchSet& t, UIEvent*) override { record("began", t); }
    void touchesMoved(const UITouchSet& t, UIEvent*) override { record("moved", t); }
    void touchesEnded(const UITouchSet& t, UIEvent*) override { record("ended", t); }
    void touchesCancelled(const UITouchSet& t, UIEvent*) override { record("cancelled", t); }

private:
    // Numbers go through a plain stream, so whole coordinates print without decimals, as in "began
    // 100,100". The view starts at the window's origin, which makes its own coordinates equal to
    // the window's.
    void record(const char* phase, const UITouchSet& touches) {
        for (auto& touch : touches) {
            CGPoint p = touch->locationInView(self<UIView>());
            std::ostringstream line;
            line << phase << " " << p.x << "," << p.y;
            log.push_back(line.str());
        }
    }
};

// Lays a Recorder over the whole key window, and puts the shared screen and device back after a
// test, since one of the tests turns the phone.
class HostInputTest : public NimbravaTest::KeyWindowTest<> {
protected:
    // These base class settings are made in the constructor because it runs before SetUp.
    HostInputTest() {
        whiteWindow = false;
        settleTime = 5;  // turning animates the windows' controllers; let it end
    }
    void SetUp() override {
        // The base class must go first: the lines below need its window.
        KeyWindowTest::SetUp();
        recorder = NSAlloc<Recorder>();
        recorder->initWithFrame(window->bounds());
        window->addSubview(recorder);
        NSRunLoop::mainRunLoop()->runUntilIdle();
    }
    void TearDown() override {
        UIScreen::mainScreen()->resetToDefaults();
        UIDevice::currentDevice()->resetForTesting();
        KeyWindowTest::TearDown();
    }
    std::shared_ptr<Recorder> recorder;
};

using Log = std::vector<std::string>;

TEST_F(HostInputTest, TheLeftButtonIsOneFingerInPoints) {
    // The view is half the screen's size, so a window position is multiplied by 375 / 187.5 = 2.
    HostInputRouter router;
    router.setViewSize(CGSize{187.5, 333.5});  // the 375 x 667 screen shown at half its size
    EXPECT_EQ(router.pointFromWindow({50, 50}), (CGPoint{100, 100}));

    const std::vector<HostInputEvent> events = {
        HostInputEvent::mouse(HostInputEvent::MouseMove, {10, 10}),  // no button: nothing
        HostInputEvent::mouse(HostInputEvent::MouseDown, {50, 50}),
        HostInputEvent::mouse(HostInputEvent::MouseDown, {51, 51}),  // a second press while down: ignored
        HostInputEvent::mouse(HostInputEvent::MouseMove, {60, 70}),
        HostInputEvent::mouse(HostInputEvent::MouseUp, {70, 80}),
        HostInputEvent::mouse(HostInputEvent::MouseMove, {90, 90}),
        HostInputEvent::mouse(HostInputEvent::MouseUp, {90, 90}),
    };
    for (auto& e : events) router.handle(e);
    // The release at 70,80 first moves the finger to 140,160 and then ends it there, so the lift
    // never jumps. The later move and release find no finger down and add nothing.
    EXPECT_EQ(recorder->log, (Log{"began 100,100", "moved 120,140", "moved 140,160", "ended 140,160"}));
}

TEST_F(HostInputTest, TheWheelIsAShortPanCancelledWhenTheWheelRests) {
    HostInputRouter router;
    router.setViewSize(window->bounds().size);
    router.handle(HostInputEvent::wheelAt({100, 200}, {0, 1}));
    router.handle(HostInputEvent::wheelAt({100, 200}, {0, 1}));
    // One notch moves the finger 40 points. The first event puts it down at the pointer and moves
    // it at once, from 200 to 240, and the second carries on from there to 280.
    EXPECT_EQ(recorder->log, (Log{"began 100,200", "moved 100,240", "moved 100,280"}));

    NSRunLoop::mainRunLoop()->advance(HostInputRouter::wheelLiftDelay / 2);
    // Half a notch sideways goes against its sign, x 100 + 20 = 120, while the vertical notch
    // follows it, y 280 - 40 = 240.
    router.handle(HostInputEvent::wheelAt({100, 200}, {-0.5, -1}));  // the quiet time starts again
    NSRunLoop::mainRunLoop()->advance(HostInputRouter::wheelLiftDelay * 0.9);
    // 1.4 delays have passed since the second wheel event but only 0.9 since the last one. The
    // finger is still down, so the last event did restart the timer.
    EXPECT_EQ(recorder->log.back(), "moved 120,240");
    // This makes 1.1 delays since the last event, just past the limit.
    NSRunLoop::mainRunLoop()->advance(HostInputRouter::wheelLiftDelay * 0.2);
    EXPECT_EQ(recorder->log.back(), "cancelled 120,240");

    // A press cancels a resting wheel finger first; a wheel while the button is down does nothing.
    recorder->log.clear();
    // A notch up from y 10 ends at 10 - 40 = -30: the finger may leave the window and is not held
    // at its edge.
    router.handle(HostInputEvent::wheelAt({10, 10}, {0, -1}));
    router.handle(HostInputEvent::mouse(HostInputEvent::MouseDown, {50, 50}));
    router.handle(HostInputEvent::wheelAt({50, 50}, {0, 1}));
    router.handle(HostInputEvent::mouse(HostInputEvent::MouseUp, {50, 50}));
    // Gives a timer left over from the wheel the time to fire, so that a second cancel would show
    // in the log.
    NSRunLoop::mainRunLoop()->advance(1);
    EXPECT_EQ(recorder->log, (Log{"began 10,10", "moved 10,-30", "cancelled 10,-30", "began 50,50", "moved 50,50",
                                  "ended 50,50"}));
}

TEST_F(HostInputTest, AWheelHookTakesTheWheelBeforeThePan) {
    HostInputRouter router;
    router.setViewSize(CGSize{750, 1334});  // at scale 2
    std::vector<std::pair<CGPoint, CGVector>> seen;
    // The hook gets the position in points and the notches unscaled. Returning true takes the
    // event, and false leaves it to the pan.
    router.setWheelHook([&](CGPoint p, CGVector notches) {
        seen.push_back({p, notches});
        return p.y < 300;
    });
    router.handle(HostInputEvent::wheelAt({100, 200}, {0, 2}));
    EXPECT_TRUE(recorder->log.empty());
    // 800 in the window is 400 in points, which is not below 300, so the hook declines. It was
    // still asked, hence two entries in seen.
    router.handle(HostInputEvent::wheelAt({100, 800}, {0, 1}));  // declined: the pan
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, (CGPoint{50, 100}));
    EXPECT_EQ(seen[0].second.dy, 2);
    EXPECT_EQ(recorder->log.front(), "began 50,400");
}

TEST_F(HostInputTest, TypingGoesToTheActiveTextInputOnly) {
    bool active = false;
    Log typed;
    HostKeyboard keyboard;
    // The flag is captured by reference, so the test can switch the text input on and off without
    // setting the keyboard again.
    keyboard.isTextInputActive = [&] { return active; };
    keyboard.insertText = [&](const std::string& t) { typed.push_back("insert " + t); };
    keyboard.deleteBackward = [&] { typed.push_back("delete"); };
    keyboard.setMarkedText = [&](const std::string& t) { typed.push_back("marked " + t); };
    HostInputRouter router;
    EXPECT_FALSE(router.wantsTextInput());  // no keyboard hooks
    router.setKeyboard(keyboard);

    const std::vector<HostInputEvent> events = {
        HostInputEvent::typed(HostInputEvent::TextEditing, "ni"),
        HostInputEvent::typed(HostInputEvent::TextInput, "你"),
        HostInputEvent::typed(HostInputEvent::Backspace),
        HostInputEvent::typed(HostInputEvent::Return),
    };
    for (auto& e : events) router.handle(e);
    // Without an active input all four events are dropped, Backspace and Return included.
    EXPECT_TRUE(typed.empty());
    EXPECT_FALSE(router.wantsTextInput());

    active = true;
    EXPECT_TRUE(router.wantsTextInput());
    EXPECT_TRUE(CGRectIsNull(router.textInputRectInWindow()));  // no hook
    for (auto& e : events) router.handle(e);
    router.handle(HostInputEvent::typed(HostInputEvent::TextEditing, ""));  // not composing: nothing
    router.handle(HostInputEvent::typed(HostInputEvent::TextInput, ""));    // nothing chosen
    // Without a commit hook the chosen text goes through insertText even though "ni" was marked
    // before it. Return is inserted as a newline.
    EXPECT_EQ(typed, (Log{"marked ni", "insert 你", "delete", "insert \n"}));

    // With a commit hook the chosen text replaces the marked text; a composition given up clears it.
    typed.clear();
    keyboard.commitText = [&](const std::string& t) { typed.push_back("commit " + t); };
    router.setKeyboard(keyboard);
    const std::vector<HostInputEvent> composing = {
        HostInputEvent::typed(HostInputEvent::TextEditing, "ni"),
        HostInputEvent::typed(HostInputEvent::TextEditing, "nihao"),
        HostInputEvent::typed(HostInputEvent::TextInput, "你好"),
        HostInputEvent::typed(HostInputEvent::TextEditing, ""),  // after the commit: nothing marked
        HostInputEvent::typed(HostInputEvent::TextInput, "a"),
        HostInputEvent::typed(HostInputEvent::TextEditing, "x"),
        HostInputEvent::typed(HostInputEvent::TextEditing, ""),
    };
    // The commit ends the composition, so the empty edit after it is silent and "a", with nothing
    // marked, is a plain insert. "x" is marked again, and the empty edit then clears it, which
    // logs "marked " with no text.
    for (auto& e : composing) router.handle(e);
    keyboard.inputRect = [] { return CGRectMake(20, 100, 200, 30); };
    router.setKeyboard(keyboard);
    router.setViewSize(CGSize{187.5, 333.5});
    // The way back from points to the window: everything is halved, so 20,100 with size 200 x 30
    // becomes 10,50 with size 100 x 15.
    EXPECT_EQ(router.textInputRectInWindow(), CGRectMake(10, 50, 100, 15));
    EXPECT_EQ(typed, (Log{"marked ni", "marked nihao", "commit 你好", "insert a", "marked x", "marked "}));
}

// Takes the real path instead of recording hooks: the router's keyboard is the first responder,
// here a UITextField with a delegate that counts Return.
TEST_F(HostInputTest, TheDesktopKeyboardTypesIntoTheFocusedTextField) {
    struct ReturnCounter : UITextFieldDelegate {
        int returns = 0;
        bool textFieldShouldReturn(UITextField&) override {
            ++returns;
            return false;
        }
    };
    auto counter = std::make_shared<ReturnCounter>();
    auto field = NSAlloc<UITextField>();
    field->initWithFrame(CGRectMake(20, 100, 200, 30));
    field->setDelegate(counter);
    window->addSubview(field);
    HostInputRouter router;
    router.setViewSize(CGSize{187.5, 333.5});
    // Set once, before a field has the focus. That wantsTextInput changes with the focus below
    // shows that the hooks look up the responder when they are called.
    router.setKeyboard(HostKeyboard::firstResponder());
    EXPECT_FALSE(router.wantsTextInput());
    // Typed with nothing focused. The text must not turn up in the field later, which the exact
    // comparison below would reveal.
    router.handle(HostInputEvent::typed(HostInputEvent::TextInput, "lost"));

    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(router.wantsTextInput());
    EXPECT_EQ(router.textInputRectInWindow(), CGRectMake(10, 50, 100, 15));
    const std::vector<HostInputEvent> events = {
        HostInputEvent::typed(HostInputEvent::TextInput, "cam"),
        HostInputEvent::typed(HostInputEvent::Backspace),
        HostInputEvent::typed(HostInputEvent::TextEditing, "shex"),
        HostInputEvent::typed(HostInputEvent::TextEditing, "shexiang"),
        HostInputEvent::typed(HostInputEvent::TextInput, "摄像"),
        HostInputEvent::typed(HostInputEvent::TextEditing, ""),
        HostInputEvent::typed(HostInputEvent::Return),
    };
    for (auto& e : events) router.handle(e);
    // Backspace turns "cam" into "ca". "shex" is marked, replaced by "shexiang" and then by the
    // chosen characters. Return reaches the delegate once and leaves no newline in the text.
    EXPECT_EQ(field->text(), "ca摄像");
    EXPECT_EQ(counter->returns, 1);

    field->resignFirstResponder();
    EXPECT_FALSE(router.wantsTextInput());
    field->removeFromSuperview();
    // The keyboard's state outlives the field, so it is cleared for the next test.
    UIKeyboard::resetForTesting();
}

TEST_F(HostInputTest, TheScreenKeyTurnsThePhoneAndQuitIsRecorded) {
    HostInputRouter router;
    router.handle(HostInputEvent::typed(HostInputEvent::TurnScreen));
    EXPECT_TRUE(UIDeviceOrientationIsLandscape(UIDevice::currentDevice()->orientation()));
    // The screen has its new bounds at once, while the window's are checked only after the run
    // loop has run.
    EXPECT_EQ(UIScreen::mainScreen()->bounds().size, (CGSize{667, 375}));
    NSRunLoop::mainRunLoop()->runUntilIdle();
    EXPECT_EQ(window->bounds().size, (CGSize{667, 375}));

    // The second turn goes back to portrait, not on to another landscape side.
    router.handle(HostInputEvent::typed(HostInputEvent::TurnScreen));
    EXPECT_EQ(UIDevice::currentDevice()->orientation(), UIDeviceOrientationPortrait);
    EXPECT_EQ(UIScreen::mainScreen()->bounds().size, (CGSize{375, 667}));
    EXPECT_EQ(router.turns(), 2);

    EXPECT_FALSE(router.quitRequested());
    // Quit only sets a flag that the caller can ask for; the test goes on running after it.
    router.handle(HostInputEvent::typed(HostInputEvent::Quit));
    EXPECT_TRUE(router.quitRequested());
}

TEST_F(HostInputTest, MinimizingSendsTheApplicationToTheBackground) {
    auto application = UIApplication::sharedApplication();
    // Starts from the active state, so that the change to the background can be seen.
    application->becomeActive();
    HostInputRouter router;
    router.setViewSize(window->bounds().size);
    router.handle(HostInputEvent::mouse(HostInputEvent::MouseDown, {10, 20}));
    router.handle(HostInputEvent::typed(HostInputEvent::Minimized));
    EXPECT_EQ(recorder->log, (Log{"began 10,20", "cancelled 10,20"}));  // no finger stays down behind it
    EXPECT_EQ(application->applicationState(), UIApplicationStateBackground);
    // The finger was already cancelled by minimizing, so this release must add nothing: the log
    // keeps its two lines.
    router.handle(HostInputEvent::mouse(HostInputEvent::MouseUp, {10, 20}));
    EXPECT_EQ(recorder->log.size(), 2u);

    router.handle(HostInputEvent::typed(HostInputEvent::Restored));
    EXPECT_EQ(application->applicationState(), UIApplicationStateActive);
    router.handle(HostInputEvent::typed(HostInputEvent::Restored));  // restoring a shown window: nothing
    EXPECT_EQ(application->applicationState(), UIApplicationStateActive);
    // The shared application must not keep this test's state.
    application->resetForTesting();
}

}  // namespace
