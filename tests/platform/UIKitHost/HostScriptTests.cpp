#include <gtest/gtest.h>

#include <cstdlib>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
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
        {"wait-for", "line 1: wait-for needs a text"},
        {"#\nturn twice", "line 2: turn takes nothing after it"},
        {"picture", "line 1: picture needs a file name"},
        {"quit now", "line 1: quit takes nothing after it"},
    };
    for (const auto& [text, why] : cases) {
        std::vector<Step> steps;
        std::string error;
        EXPECT_FALSE(HostScript::parse(text, steps, error)) << text;
        EXPECT_EQ(error.rfind(why, 0), 0u) << text << " gave: " << error;
    }
}

TEST(HostScriptParse, LoadNamesAMissingFile) {
    std::vector<Step> steps;
    std::string error;
    EXPECT_FALSE(HostScript::load("/nonexistent/steps.txt", steps, error));
    EXPECT_EQ(error, "cannot read /nonexistent/steps.txt");
}

class HostScriptTest : public NimbravaTest::KeyWindowTest<> {
protected:
    HostScriptTest() {
        frontmostInput = true;
        settleTime = 5;
    }
    void TearDown() override {
        UIScreen::mainScreen()->resetToDefaults();
        UIDevice::currentDevice()->resetForTesting();
        KeyWindowTest::TearDown();
    }
    std::unique_ptr<HostScript> run(const std::string& text, double seconds = 60) {
        std::vector<Step> steps;
        std::string error;
        EXPECT_TRUE(HostScript::parse(text, steps, error)) << error;
        auto script = std::make_unique<HostScript>(std::move(steps));
        script->start();
        for (double t = 0; t < seconds && !script->finished(); t += 0.01) NSRunLoop::mainRunLoop()->advance(0.01);
        return script;
    }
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

    auto missing = run("timeout 2\nwait 1\nwait-for Never\ntap Later\n");
    EXPECT_TRUE(missing->finished());
    EXPECT_EQ(missing->error(), "line 3: no \"Never\" within 2 s");
    EXPECT_EQ(taps, 1) << "the steps after a failure are dropped";
}

TEST_F(HostScriptTest, WaitsOnTheRunLoopsClock) {
    const double started = NSClock::uptime();
    auto script = run("wait 2.5\n");
    EXPECT_TRUE(script->finished());
    EXPECT_NEAR(NSClock::uptime() - started, 2.5, 0.05);
}

TEST_F(HostScriptTest, TypesIntoTheFocusedFieldAndTheEnvironmentsValue) {
    auto field = NSAlloc<UITextField>();
    field->initWithFrame(CGRectMake(20, 100, 300, 40));
    field->setPlaceholder("Account");
    window->addSubview(field);
    ::setenv("HOST_SCRIPT_TEST_SECRET", "s3cret!", 1);
    auto script = run("tap Account\ntype me@example.com \ntype-env HOST_SCRIPT_TEST_SECRET\n");
    ::unsetenv("HOST_SCRIPT_TEST_SECRET");
    EXPECT_EQ(script->error(), "");
    EXPECT_EQ(field->text(), "me@example.coms3cret!");

    field->resignFirstResponder();
    EXPECT_EQ(run("type more\n")->error(), "line 1: no text field has the focus");
    field->becomeFirstResponder();
    EXPECT_EQ(run("type-env HOST_SCRIPT_TEST_UNSET\n")->error(), "line 1: the environment has no HOST_SCRIPT_TEST_UNSET");
}

// Where a finger went down and came up.
class Track : public UIView {
public:
    CGPoint began{}, ended{};
    int moves = 0;
    void touchesBegan(const UITouchSet& t, UIEvent*) override { began = (*t.begin())->locationInView(self<UIView>()); }
    void touchesMoved(const UITouchSet&, UIEvent*) override { ++moves; }
    void touchesEnded(const UITouchSet& t, UIEvent*) override { ended = (*t.begin())->locationInView(self<UIView>()); }
};

TEST_F(HostScriptTest, SwipesTurnsAndDumpsTheVisibleViews) {
    auto track = NSAlloc<Track>();
    track->initWithFrame(window->bounds());
    window->addSubview(track);
    auto label = UILabel::labelWithFrame(CGRectMake(10, 20, 100, 30));
    label->setText("Visible");
    window->addSubview(label);
    auto script = run("swipe left\nturn\n");
    EXPECT_EQ(script->error(), "");
    EXPECT_EQ(track->began, (CGPoint{317.5, 333.5}));
    EXPECT_EQ(track->ended, (CGPoint{57.5, 333.5}));
    EXPECT_GE(track->moves, 4);
    EXPECT_TRUE(UIDeviceOrientationIsLandscape(UIDevice::currentDevice()->orientation()));
    const std::string dump = HostScript::describeVisibleViews();
    EXPECT_NE(dump.find("UILabel"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"Visible\""), std::string::npos) << dump;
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
    script.setPictureHandler([&](const std::string& path, std::string&) {
        pictures.push_back(path);
        return true;
    });
    script.setQuitHandler([&] { ++quits; });
    script.start();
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

TEST_F(HostScriptTest, ASecureFieldsTextNeverShowsInTheDump) {
    auto field = NSAlloc<UITextField>();
    field->initWithFrame(CGRectMake(20, 100, 300, 40));
    field->setSecureTextEntry(true);
    field->setText("hunter22");
    window->addSubview(field);
    EXPECT_EQ(HostScript::describeVisibleViews().find("hunter22"), std::string::npos);
}

}  // namespace
