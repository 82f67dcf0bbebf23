/*
 * Tests the host's script language from text to effect. The parse tests check the steps, their
 * line numbers and the messages for bad lines without running anything. The others build views in
 * a key window, start a HostScript and advance the main run loop in steps of 0.01 s until the
 * script finishes, then compare its error and what the views, delegates or handlers recorded. The
 * screen, device, application delegate, network and lens handler are shared by the whole process,
 * so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "SystemConfiguration/CaptiveNetwork.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIPanGestureRecognizer.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UITextField.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIWindow.h"
#include "UIKitHost/HostScript.h"
#include "support/KeyWindowTest.h"

namespace {

using Step = HostScript::Step;

TEST(HostScriptParse, ReadsEveryStepAndSkipsCommentsAndBlankLines) {
    std::vector<Step> steps;
    std::string error;
    ASSERT_TRUE(HostScript::parse("# sign in\n"
                                  "\n"
                                  "tap #loginAccount\n"
                                  "  type  demo@nimbrava.local  \r\n"
                                  "type-env NIMBRAVA_DEMO_PASSWORD\n"
                                  "tap Log in\n"
                                  "tap 187.5, 40\n"
                                  "swipe left\n"
                                  "wait 2.5\n"
                                  "wait-for Office NVR\n"
                                  "timeout 30\n"
                                  "turn\n"
                                  "dump\n"
                                  "picture menu.png\n"
                                  "quit\n",
                                  steps, error))
        << error;
    // Must stop the test on a mismatch: the loop below indexes both lists by the same i.
    ASSERT_EQ(steps.size(), 13u);
    const struct {
        Step::Kind kind;
        std::string text;
        int line;
    } expected[] = {{Step::Tap, "#loginAccount", 3}, {Step::Type, "demo@nimbrava.local", 4},
                    {Step::TypeEnv, "NIMBRAVA_DEMO_PASSWORD", 5}, {Step::Tap, "Log in", 6},
                    {Step::TapPoint, "187.5, 40", 7}, {Step::Swipe, "", 8}, {Step::Wait, "", 9},
                    {Step::WaitFor, "Office NVR", 10}, {Step::Timeout, "", 11}, {Step::Turn, "", 12},
                    {Step::Dump, "", 13}, {Step::Picture, "menu.png", 14}, {Step::Quit, "", 15}};
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].kind, expected[i].kind) << i;
        // A point step is judged by its parsed coordinates below, not by its text.
        if (expected[i].kind != Step::TapPoint) EXPECT_EQ(steps[i].text, expected[i].text) << i;
        EXPECT_EQ(steps[i].line, expected[i].line) << i;
    }
    EXPECT_EQ(steps[4].point, (CGPoint{187.5, 40}));
    EXPECT_EQ(steps[5].point, (CGPoint{-1, 0}));
    EXPECT_EQ(steps[6].seconds, 2.5);
    EXPECT_EQ(steps[8].seconds, 30);
}

TEST(HostScriptParse, RejectsABadLineNamingIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"tap", "line 1: tap needs a text"},
        {"wait 1\nfly away", "line 2: unknown step 'fly'"},
        {"wait soon", "line 1: wait needs a number of seconds"},
        {"wait -1", "line 1: wait needs a number"},
        {"wait 99999", "line 1: wait needs a number"},
        {"timeout nan", "line 1: timeout needs a number"},
        {"swipe sideways", "line 1: swipe needs left, right, up or down"},
        {"type", "line 1: type needs a text"},
        {"type-env", "line 1: type-env needs a text"},
        {"delete", "line 1: delete needs a count (1 to 256)"},
        {"delete 0", "line 1: delete needs a count (1 to 256)"},
        {"delete 3x", "line 1: delete needs a count (1 to 256)"},
        {"wait-for", "line 1: wait-for needs a text"},
        {"#\nturn twice", "line 2: turn takes nothing after it"},
        {"picture", "line 1: picture needs a file name"},
        {"quit now", "line 1: quit takes nothing after it"},
        {"drag #knob", "line 1: drag needs a text, #identifier or X,Y, then by DX,DY"},
        {"drag by 10,0", "line 1: drag needs a text, #identifier or X,Y, then by DX,DY"},
        {"drag  by 10,0", "line 1: drag needs a text, #identifier or X,Y, then by DX,DY"},
        {"drag #knob by right", "line 1: drag ... by needs DX,DY"},
        {"drag #knob by 10", "line 1: drag ... by needs DX,DY"},
        {"drag #knob by 10,0 hold soon", "line 1: drag ... hold needs a number of seconds"},
        {"drag #knob by 10,0 hold -1", "line 1: drag ... hold needs a number of seconds"},
        {"wifi", "line 1: wifi needs a network name"},
        {"show-to-camera", "line 1: show-to-camera needs a serial"},
        {"wifi wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww", "line 1: wifi takes at most 64 characters"},
    };
    for (const auto& [text, why] : cases) {
        std::vector<Step> steps;
        std::string error;
        EXPECT_FALSE(HostScript::parse(text, steps, error)) << text;
        // rfind with position 0 can match only at the start, so this is a prefix test. It lets a
        // row stop at "wait needs a number" while the full message goes on.
        EXPECT_EQ(error.rfind(why, 0), 0u) << text << " gave: " << error;
    }
}

TEST(HostScriptParse, ReadsADragsTargetOffsetAndHold) {
    std::vector<Step> steps;
    std::string error;
    ASSERT_TRUE(HostScript::parse("drag #ptzKnob by 80,0\n"
                                  "drag 100, 200 by -30.5,12 hold 2\n"
                                  "drag Stand by me by 0,-40 hold 0\n",
                                  steps, error))
        << error;
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].kind, Step::Drag);
    EXPECT_EQ(steps[0].text, "#ptzKnob");
    EXPECT_EQ(steps[0].offset, (CGPoint{80, 0}));
    EXPECT_DOUBLE_EQ(steps[0].seconds, 0.3) << "held as long as a swipe unless told";
    // Coordinates in place of a text select the other kind of step, and the space after the comma
    // in "100, 200" is accepted.
    EXPECT_EQ(steps[1].kind, Step::DragPoint);
    EXPECT_EQ(steps[1].point, (CGPoint{100, 200}));
    EXPECT_EQ(steps[1].offset, (CGPoint{-30.5, 12}));
    EXPECT_DOUBLE_EQ(steps[1].seconds, 2);
    EXPECT_EQ(steps[2].kind, Step::Drag);
    EXPECT_EQ(steps[2].text, "Stand by me") << "the last \" by \" starts the offset";
    EXPECT_EQ(steps[2].offset, (CGPoint{0, -40}));
    // An explicit 0 is kept as it is and not replaced by the 0.3 that the first step got for
    // saying nothing.
    EXPECT_DOUBLE_EQ(steps[2].seconds, 0);
}

TEST(HostScriptParse, LoadNamesAMissingFile) {
    std::vector<Step> steps;
    std::string error;
    EXPECT_FALSE(HostScript::load("/nonexistent/steps.txt", steps, error));
    // No line was read, so this message has no line prefix.
    EXPECT_EQ(error, "cannot read /nonexistent/steps.txt");
}

class HostScriptTest : public NimbravaTest::KeyWindowTest<> {
protected:
    // Set in the constructor because googletest calls it before SetUp, so the base class has both
    // values when it prepares the window.
    HostScriptTest() {
        frontmostInput = true;
        settleTime = 5;
    }
    // A turn step changes the orientation of the shared device, which would otherwise last into
    // the next test. The base class is torn down last.
    void TearDown() override {
        UIScreen::mainScreen()->resetToDefaults();
        UIDevice::currentDevice()->resetForTesting();
        KeyWindowTest::TearDown();
    }
    // Parses and starts the text, then drives the run loop until the script finishes or the given
    // seconds of loop time have been advanced: 60 s is about 6000 rounds. The script may come back
    // unfinished, so a caller that cares checks finished() as well as error().
    std::unique_ptr<HostScript> run(const std::string& text, double seconds = 60) {
        std::vector<Step> steps;
        std::string error;
        EXPECT_TRUE(HostScript::parse(text, steps, error)) << error;
        auto script = std::make_unique<HostScript>(std::move(steps));
        script->start();
        for (double t = 0; t < seconds && !script->finished(); t += 0.01) NSRunLoop::mainRunLoop()->advance(0.01);
        return script;
    }
    // The button is added to the window, so the result can be ignored. The handler keeps the bare
    // pointer, so the counter must live as long as the button can be tapped.
    UIButton::Ptr button(const std::string& title, CGRect frame, int* taps) {
        auto made = UIButton::buttonWithType(UIButtonTypeCustom);
        made->setFrame(frame);
        made->setTitle(title, UIControlStateNormal);
        made->addTarget(nullptr, [taps](const std::shared_ptr<UIControl>&, UIEvent*) { ++*taps; },
                        UIControlEventTouchUpInside, "tapped:");
        window->addSubview(made);
        return made;
    }
};

TEST_F(HostScriptTest, TapsByTitleIdentifierAndPointOnlyWhatATouchReaches) {
    int first = 0, second = 0;
    button("Go", CGRectMake(20, 100, 100, 44), &first);
    auto other = button("Next", CGRectMake(20, 200, 100, 44), &second);
    other->setAccessibilityIdentifier("nextButton");
    // A hidden button of the same title is never the one tapped.
    int hiddenTaps = 0;
    button("Next", CGRectMake(200, 300, 100, 44), &hiddenTaps)->setHidden(true);

    // The last three steps all reach the second button: by identifier, by the point 70,222, which
    // is the centre of its frame (20 + 100/2, 200 + 44/2), and by title. That gives 1 for the
    // first and 3 for the second.
    auto script = run("tap Go\ntap #nextButton\ntap 70,222\ntap Next\n");
    EXPECT_TRUE(script->finished());
    EXPECT_EQ(script->error(), "");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 3);
    EXPECT_EQ(hiddenTaps, 0);
}

TEST_F(HostScriptTest, WaitsForAViewThatShowsLaterAndFailsOnOneThatNeverDoes) {
    int taps = 0;
    auto late = button("Later", CGRectMake(20, 100, 100, 44), &taps);
    late->setHidden(true);
    // Shown at 3 s but covered until 5 s, the button can first be touched at 5 s, which is inside
    // the 8 s timeout used below. A tap that looked only at visibility would come 2 s too early
    // and miss it.
    NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(3, [late] { late->setHidden(false); });
    // A view covering the button: a touch there would not reach it, so the tap waits.
    auto cover = UIView::viewWithFrame(CGRectMake(0, 0, 375, 300));
    window->addSubview(cover);
    NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(5, [cover] { cover->removeFromSuperview(); });

    const double started = NSClock::uptime();
    auto script = run("timeout 8\ntap Later\n");
    EXPECT_EQ(script->error(), "");
    EXPECT_EQ(taps, 1);
    EXPECT_GE(NSClock::uptime() - started, 5.0);

    // The button is visible and uncovered by now, so "tap Later" would succeed if it ran. An
    // unchanged count therefore proves that the failed step ended the script.
    auto missing = run("timeout 2\nwait 1\nwait-for Never\ntap Later\n");
    EXPECT_TRUE(missing->finished());
    EXPECT_EQ(missing->error(), "line 3: no \"Never\" within 2 s");
    EXPECT_EQ(taps, 1) << "the steps after a failure are dropped";
}

// A point tap waits while the progress HUD takes the touches there, and fails when it never goes; any other view
// over the point takes the tap at once (a tap beside a pop-up closes it).
TEST_F(HostScriptTest, APointTapWaitsOutTheProgressHUD) {
    int taps = 0;
    // The centre of this frame is 22,42, the point tapped throughout this test.
    button("Back", CGRectMake(0, 20, 44, 44), &taps);
    auto hud = UIView::viewWithFrame(CGRectMake(0, 0, 375, 667));
    hud->setAccessibilityIdentifier("SVProgressHUD");
    // The inner view lies at 100,300 and does not contain the tapped point; there it is the
    // full-screen outer view, the one with the identifier, that is in the way.
    hud->addSubview(UIView::viewWithFrame(CGRectMake(100, 300, 175, 80)));
    window->addSubview(hud);
    NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(4, [hud] { hud->removeFromSuperview(); });
    const double started = NSClock::uptime();
    auto script = run("timeout 8\ntap 22,42\n");
    EXPECT_EQ(script->error(), "");
    EXPECT_EQ(taps, 1);
    EXPECT_GE(NSClock::uptime() - started, 4.0);

    // The same view goes back, this time with nothing scheduled to remove it, so the tap must run
    // into its 2 s timeout.
    window->addSubview(hud);
    auto stuck = run("timeout 2\ntap 22,42\n");
    EXPECT_EQ(stuck->error(), "line 2: a progress HUD took the touches at the point for 2 s");
    EXPECT_EQ(taps, 1);
    // Has to go before the next part, where a tap at the same point is expected to land without
    // waiting.
    hud->removeFromSuperview();

    int besides = 0;
    // As large as the HUD and also over the button, but without the identifier. The tap is not
    // held back, and it goes to this view's recognizer.
    auto popUp = UIView::viewWithFrame(CGRectMake(0, 0, 375, 667));
    auto beside = NSAlloc<UITapGestureRecognizer>();
    beside->initWithTarget(nullptr, [&besides](UIGestureRecognizer&) { ++besides; });
    popUp->addGestureRecognizer(beside);
    window->addSubview(popUp);
    EXPECT_EQ(run("tap 22,42\n")->error(), "");
    EXPECT_EQ(besides, 1);
    popUp->removeFromSuperview();
}

TEST_F(HostScriptTest, WaitsOnTheRunLoopsClock) {
    const double started = NSClock::uptime();
    auto script = run("wait 2.5\n");
    EXPECT_TRUE(script->finished());
    // The tolerance allows for the 0.01 s steps in which run advances the clock.
    EXPECT_NEAR(NSClock::uptime() - started, 2.5, 0.05);
}

TEST_F(HostScriptTest, TypesIntoTheFocusedFieldAndTheEnvironmentsValue) {
    auto field = NSAlloc<UITextField>();
    field->initWithFrame(CGRectMake(20, 100, 300, 40));
    field->setPlaceholder("Account");
    window->addSubview(field);
    ::setenv("HOST_SCRIPT_TEST_SECRET", "s3cret!", 1);
    // The field is empty and has no title, so its placeholder is what the tap finds. The space at
    // the end of the type line is trimmed, and the second text is appended directly to the first.
    auto script = run("tap Account\ntype me@example.com \ntype-env HOST_SCRIPT_TEST_SECRET\n");
    ::unsetenv("HOST_SCRIPT_TEST_SECRET");
    EXPECT_EQ(script->error(), "");
    EXPECT_EQ(field->text(), "me@example.coms3cret!");
    // A filled-in text taken back key by key; more presses than characters leave it empty.
    EXPECT_EQ(run("delete 7\ntype !\n")->error(), "");
    // The seven deletions take back exactly "s3cret!", and the typed "!" then follows the address.
    EXPECT_EQ(field->text(), "me@example.com!");
    // 256 is the largest count the parser accepts, far more than the 15 characters in the field.
    EXPECT_EQ(run("delete 256\n")->error(), "");
    EXPECT_EQ(field->text(), "");

    field->resignFirstResponder();
    EXPECT_EQ(run("type more\n")->error(), "line 1: no text field has the focus");
    EXPECT_EQ(run("delete 1\n")->error(), "line 1: no text field has the focus");
    // With the focus back, the missing variable is the only thing left that can fail the next
    // step.
    field->becomeFirstResponder();
    EXPECT_EQ(run("type-env HOST_SCRIPT_TEST_UNSET\n")->error(), "line 1: the environment has no HOST_SCRIPT_TEST_UNSET");
}

// Where a finger went down and came up.
class Track : public UIView {
public:
    CGPoint began{}, ended{};
    // Adds up over all touches and is never reset, while the two points above are overwritten by
    // each new touch.
    int moves = 0;
    // Takes one touch from the set, which is enough for a script's single finger. The point is in
    // this view's own coordinates, not the window's.
    void touchesBegan(const UITouchSet& t, UIEvent*) override { began = (*t.begin())->locationInView(self<UIView>()); }
    void touchesMoved(const UITouchSet&, UIEvent*) override { ++moves; }
    void touchesEnded(const UITouchSet& t, UIEvent*) override { ended = (*t.begin())->locationInView(self<UIView>()); }
};

TEST_F(HostScriptTest, SwipesTurnsAndDumpsTheVisibleViews) {
    auto track = NSAlloc<Track>();
    // Filling the window makes the view's coordinates equal to the window's, so the points below
    // can be read as screen positions.
    track->initWithFrame(window->bounds());
    window->addSubview(track);
    auto label = UILabel::labelWithFrame(CGRectMake(10, 20, 100, 30));
    label->setText("Visible");
    window->addSubview(label);
    auto script = run("swipe left\nturn\n");
    EXPECT_EQ(script->error(), "");
    // The swipe is centred on the 375 x 667 window: from 187.5 + 130 to 187.5 - 130, at half the
    // height. Both points were recorded before the turn step ran.
    EXPECT_EQ(track->began, (CGPoint{317.5, 333.5}));
    EXPECT_EQ(track->ended, (CGPoint{57.5, 333.5}));
    EXPECT_GE(track->moves, 4);
    EXPECT_TRUE(UIDeviceOrientationIsLandscape(UIDevice::currentDevice()->orientation()));
    // Called directly, so the text can be examined here; no dump step is involved.
    const std::string dump = HostScript::describeVisibleViews();
    EXPECT_NE(dump.find("UILabel"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"Visible\""), std::string::npos) << dump;
}

// A drag starts at the view's centre, moves in steps a pan recognizer follows, rests at the end for the hold
// (on the run loop's clock) and lifts there.
TEST_F(HostScriptTest, DragsFromAViewsCentreByTheOffsetHoldingBeforeLifting) {
    auto track = NSAlloc<Track>();
    track->initWithFrame(CGRectMake(50, 100, 200, 200));
    track->setAccessibilityIdentifier("pad");
    window->addSubview(track);
    auto knob = NSAlloc<Track>();
    knob->initWithFrame(CGRectMake(50, 50, 100, 100));
    knob->setAccessibilityIdentifier("knob");
    // The knob sits in the track at 50,50, so its centre is at 150,200 in the window and at 50,50
    // in its own coordinates.
    track->addSubview(knob);
    auto pan = NSNew<UIPanGestureRecognizer>();
    // Otherwise the pan would cancel the knob's touch on recognition, and the knob would record
    // neither the later moves nor the end.
    pan->setCancelsTouchesInView(false);
    std::vector<UIGestureRecognizerState> states;
    std::vector<CGPoint> translations;
    double lastMove = 0, ended = 0;
    pan->addTarget(nullptr, [&](UIGestureRecognizer& r) {
        states.push_back(r.state());
        // Measured in the track, which stays still, so the final translation can be compared with
        // the offset in the script.
        translations.push_back(pan->translationInView(track));
        if (r.state() == UIGestureRecognizerStateChanged) lastMove = NSClock::uptime();
        if (r.state() == UIGestureRecognizerStateEnded) ended = NSClock::uptime();
    });
    knob->addGestureRecognizer(pan);

    // The points come from converted coordinates and summed steps, so they are compared with a
    // small tolerance instead of exactly.
    const auto near = [](CGPoint a, CGPoint b) { return std::hypot(a.x - b.x, a.y - b.y) < 1e-9; };
    auto script = run("drag #knob by 80,-20 hold 1\n");
    EXPECT_EQ(script->error(), "");
    EXPECT_TRUE(near(knob->began, {50, 50})) << "the knob's centre";
    // 50 + 80 and 50 - 20. The x of 130 is outside the 100-wide knob, yet the knob gets the end,
    // because a touch stays with the view it began in.
    EXPECT_TRUE(near(knob->ended, {130, 30}));
    EXPECT_GE(knob->moves, 8);
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), UIGestureRecognizerStateBegan);
    EXPECT_EQ(states.back(), UIGestureRecognizerStateEnded);
    EXPECT_GE(std::count(states.begin(), states.end(), UIGestureRecognizerStateChanged), 4) << "movement in steps";
    EXPECT_TRUE(near(translations.back(), {80, -20}));
    EXPECT_GE(ended - lastMove, 1 - 1e-6) << "held still before lifting";

    // From a point, without a hold: lifted on the poll after the last move.
    auto fromPoint = run("drag 60,110 by 20,10 hold 0\n");
    EXPECT_EQ(fromPoint->error(), "");
    // The point 60,110 is inside the track, whose origin is 50,100, but outside the knob, which
    // starts at 100,150 in the window. So the track gets the touch at 10,10, and the offset of
    // 20,10 ends it at 30,20.
    EXPECT_TRUE(near(track->began, {10, 10}));
    EXPECT_TRUE(near(track->ended, {30, 20}));

    auto missing = run("timeout 1\ndrag #nothing by 10,0\n");
    EXPECT_EQ(missing->error(), "line 2: nothing to drag showing \"#nothing\" within 1 s");
}

TEST_F(HostScriptTest, PicturesAndQuitGoToTheHostAndQuitDropsTheRest) {
    int taps = 0;
    button("Go", CGRectMake(20, 100, 100, 44), &taps);
    std::vector<Step> steps;
    std::string error;
    ASSERT_TRUE(HostScript::parse("picture a.png\npicture b.png\nquit\ntap Go\n", steps, error)) << error;
    HostScript script(std::move(steps));
    std::vector<std::string> pictures;
    int quits = 0;
    // Returning true reports the picture as taken. The second argument is for the reason of a
    // failure and is left alone here.
    script.setPictureHandler([&](const std::string& path, std::string&) {
        pictures.push_back(path);
        return true;
    });
    script.setQuitHandler([&] { ++quits; });
    script.start();
    // At most 1 s of loop time, so a script that hangs fails the check below instead of blocking
    // the test.
    for (int i = 0; i < 100 && !script.finished(); ++i) NSRunLoop::mainRunLoop()->advance(0.01);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(script.error(), "");
    EXPECT_EQ(pictures, (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(taps, 0) << "nothing runs after quit";

    // A picture the host cannot take, or a script without a host, fails on its line.
    const struct {
        const char* text;
        bool handlers;
        const char* why;
    } failures[] = {{"wait 0\npicture c.png\n", true, "line 2: cannot write c.png"},
                    {"picture c.png\n", false, "line 1: no picture can be taken here"},
                    {"quit\n", false, "line 1: nothing to quit here"}};
    for (const auto& c : failures) {
        // Every round moves the steps into its own script, so they are parsed again each time.
        ASSERT_TRUE(HostScript::parse(c.text, steps, error)) << error;
        HostScript failing(std::move(steps));
        if (c.handlers)
            failing.setPictureHandler([](const std::string& path, std::string& why) {
                why = "cannot write " + path;
                return false;
            });
        failing.start();
        for (int i = 0; i < 100 && !failing.finished(); ++i) NSRunLoop::mainRunLoop()->advance(0.01);
        EXPECT_EQ(failing.error(), c.why) << c.text;
    }
}

TEST_F(HostScriptTest, WifiJoinsThePhoneToTheNetworkAndReturnsToTheProgramAndTheLensGoesToTheHost) {
    // Counts the calls that show the program coming back to the front after the phone has joined
    // the network.
    struct Watcher : UIApplicationDelegate {
        int foregrounds = 0, actives = 0;
        void applicationWillEnterForeground(UIApplication&) override { ++foregrounds; }
        void applicationDidBecomeActive(UIApplication&) override { ++actives; }
    };
    auto application = UIApplication::sharedApplication();
    auto previous = application->delegate();
    auto watcher = std::make_shared<Watcher>();
    application->setDelegate(watcher);
    std::vector<Step> steps;
    std::string error;
    ASSERT_TRUE(HostScript::parse("wifi Garden Home\nshow-to-camera NBVB0000000B\n", steps, error)) << error;
    std::vector<std::string> shown;
    // The handler is static, so it serves every script and outlives this one. It refers to the
    // local list and must be cleared before the list goes out of scope.
    HostScript::setLensHandler([&](const std::string& serial, std::string&) {
        shown.push_back(serial);
        return true;
    });
    HostScript script(std::move(steps));
    script.start();
    for (int i = 0; i < 100 && !script.finished(); ++i) NSRunLoop::mainRunLoop()->advance(0.01);
    HostScript::setLensHandler(nullptr);
    // The previous delegate is put back before the checks, since the ASSERT on the network info
    // can leave the test early.
    application->setDelegate(previous);
    EXPECT_EQ(script.error(), "");
    const auto info = CNCopyCurrentNetworkInfo("en0");
    ASSERT_TRUE(info);
    // The name is the whole rest of the line, including its space.
    EXPECT_EQ(info->at(kCNNetworkInfoKeySSID).stringValue(), "Garden Home");
    EXPECT_EQ(watcher->foregrounds, 1);
    EXPECT_GE(watcher->actives, 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"NBVB0000000B"}));
    // The joined network is shared state and would still be reported to later tests.
    CNResetForTesting();
    // Without a lens the step fails on its line.
    ASSERT_TRUE(HostScript::parse("show-to-camera NBVB0000000B\n", steps, error)) << error;
    // The same line that worked above fails now only because the lens handler has been cleared.
    HostScript failing(std::move(steps));
    failing.start();
    for (int i = 0; i < 100 && !failing.finished(); ++i) NSRunLoop::mainRunLoop()->advance(0.01);
    EXPECT_EQ(failing.error(), "line 1: no camera lens here");
}

TEST_F(HostScriptTest, ASecureFieldsTextNeverShowsInTheDump) {
    auto field = NSAlloc<UITextField>();
    field->initWithFrame(CGRectMake(20, 100, 300, 40));
    field->setSecureTextEntry(true);
    field->setText("hunter22");
    window->addSubview(field);
    // Searches the whole dump, so the text may not appear under any view, including those inside
    // the field.
    EXPECT_EQ(HostScript::describeVisibleViews().find("hunter22"), std::string::npos);
}

}  // namespace
