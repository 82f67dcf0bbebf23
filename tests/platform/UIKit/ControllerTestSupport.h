/*
 * Makes the order of view controller callbacks testable as a plain list of strings. Controllers
 * built by make() with the same Log write to it together, so lines from a parent and its child
 * interleave in the order the callbacks ran, each starting with its controller's name. Fixture
 * puts a new Log in place before the test's body, which can compare the lines and clear them
 * between steps.
 */
#pragma once
// Controllers that write their life-cycle callbacks into a shared log, and a fixture that gives each
// test a fresh application, screen and device and a visible window.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"
#include "platform/UIKit/LayerTestSupport.h"
#include "support/KeyWindowTest.h"

namespace ControllerTest {

struct Log {
    std::vector<std::string> lines;
    // Layout callbacks are written once per controller between clears, as passes may repeat them.
    std::set<std::string> layoutSeen;
    void add(const std::string& line, bool layout = false) {
        // The whole line is the key, so a.viewWillLayoutSubviews and a.viewDidLayoutSubviews are
        // each kept once and a second pass adds neither.
        if (layout && !layoutSeen.insert(line).second) return;
        lines.push_back(line);
    }
    // Both go together: with layoutSeen left full, layout lines written before would be missing
    // from the next step.
    void clear() {
        lines.clear();
        layoutSeen.clear();
    }
};

// The log must be set before a callback runs, as those that write use it unchecked. The overrides
// replace Base's own versions; only viewWillTransitionToSize passes the call on.
template <class Base = UIViewController> class Logging : public Base {
public:
    std::string name;
    std::shared_ptr<Log> log;
    UIInterfaceOrientationMask orientations = UIInterfaceOrientationMaskAllButUpsideDown;
    std::vector<CGSize> transitionSizes;

    void viewDidLoad() override { log->add(name + ".viewDidLoad"); }
    void viewWillAppear(bool) override {
        log->add(name + ".viewWillAppear");
        appearing = true;
    }
    void viewDidAppear(bool) override {
        log->add(name + ".viewDidAppear");
        appearing = false;
    }
    void viewWillDisappear(bool) override { log->add(name + ".viewWillDisappear"); }
    void viewDidDisappear(bool) override { log->add(name + ".viewDidDisappear"); }
    // Layout is written while appearing only: other passes come whenever something changes.
    void viewWillLayoutSubviews() override {
        if (appearing || logAllLayout) log->add(name + ".viewWillLayoutSubviews", true);
    }
    void viewDidLayoutSubviews() override {
        if (appearing || logAllLayout) log->add(name + ".viewDidLayoutSubviews", true);
    }
    bool appearing = false;
    bool logAllLayout = false;
    void willMoveToParentViewController(const UIViewController::Ptr& p) override {
        // The parent appears by class name, not by its name in the log; a null parent gives nil.
        log->add(name + ".willMoveToParent:" + (p ? p->className() : "nil"));
    }
    void didMoveToParentViewController(const UIViewController::Ptr& p) override {
        log->add(name + ".didMoveToParent:" + (p ? p->className() : "nil"));
    }
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override { return orientations; }
    void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& c) override {
        transitionSizes.push_back(size);
        log->add(name + ".viewWillTransitionToSize");
        Base::viewWillTransitionToSize(size, c);
    }
};

using LoggingController = Logging<>;

inline std::shared_ptr<LoggingController> make(const std::string& name, const std::shared_ptr<Log>& log,
                                               const std::string& title = {}) {
    auto c = NSNew<LoggingController>();
    c->name = name;
    c->log = log;
    if (!title.empty()) c->setTitle(title);
    return c;
}

using LayerTest::advance;

class Fixture : public NimbravaTest::KeyWindowTest<> {
protected:
    Fixture() { whiteWindow = false; }
    void SetUp() override {
        // The resets come first, so the base set-up runs against default application, screen and
        // device state.
        UIApplication::sharedApplication()->resetForTesting();
        UIScreen::mainScreen()->resetToDefaults();
        UIDevice::currentDevice()->resetForTesting();
        log = std::make_shared<Log>();
        KeyWindowTest::SetUp();
    }
    void TearDown() override {
        // The controllers leave while the window and the log still exist, so callbacks this sets
        // off can write.
        window->setRootViewController(nullptr);
        KeyWindowTest::TearDown();
        window = nullptr;
        UIScreen::mainScreen()->resetToDefaults();
        UIDevice::currentDevice()->resetForTesting();
    }
    std::shared_ptr<Log> log;
};

}  // namespace ControllerTest
