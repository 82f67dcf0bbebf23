/*
 * Runs view controllers through loading, containment, presentation, rotation and status bar
 * changes, and checks both the state they report and the order of their callbacks. A typical test
 * makes logging controllers that write into one shared log, makes one of them the root of the
 * fixture's window, performs a step, moves a test clock forward with advance() and compares.
 * Because the log is shared, the order between two controllers is checked as well as the order
 * within one. Lines from the set-up have to be cleared before the step, or they end up in the
 * comparison. Some settings belong to the whole process, so a test that changes one puts it back.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ControllerTestSupport.h"
#include "Foundation/NSLog.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITabBarItem.h"

using namespace ControllerTest;

namespace {

// Adds nothing to Fixture except the suite name that TEST_F uses. gtest builds a new fixture
// object for each test, so the members a test changes do not reach the next one.
class ViewController : public Fixture {};

TEST_F(ViewController, TheViewLoadsOnceOnFirstUse) {
    auto a = make("A", log);
    // These two questions have to come before view(), because they must answer without loading
    // anything. Asked later they would find the view already there.
    EXPECT_FALSE(a->isViewLoaded());
    EXPECT_EQ(a->viewIfLoaded(), nullptr);
    auto view = a->view();
    EXPECT_TRUE(a->isViewLoaded());
    EXPECT_EQ(a->view(), view);
    // One line after two calls to view() shows that the second call returned the stored view
    // instead of loading again.
    EXPECT_EQ(log->lines, std::vector<std::string>{"A.viewDidLoad"});
    // No window or superview has sized the view yet, so the full screen is the size it gets from
    // loading alone.
    EXPECT_TRUE(CGRectEqualToRect(view->frame(), UIScreen::mainScreen()->bounds()));
    // The view hands events to its controller first. The responder chain test further down depends
    // on this link.
    EXPECT_EQ(view->nextResponder(), a);
    EXPECT_EQ(view->viewController(), a);
}

// Each case: what is set up first (not logged), the step, how long the clock then runs, and the
// callbacks the step gives, in order.
struct Case {
    // More than a label: the loop below compares it to choose how a case is prepared, so renaming
    // "push", "pop", "set as root" or "replace the root" changes what runs.
    const char* name;
    std::function<void(Fixture&, std::shared_ptr<Log>&, std::vector<std::shared_ptr<LoggingController>>&)> setUp;
    // Left null for "set as root" and "replace the root", whose steps are written out in the loop.
    // Calling an empty std::function throws, so any other case must supply one.
    std::function<void(std::vector<std::shared_ptr<LoggingController>>&)> step;
    // In seconds. It is 0 where the step is expected to give all its callbacks before it returns,
    // and longer than the transition where the step is animated.
    NSTimeInterval advance;
    std::vector<std::string> expected;
};

class LifeCycle : public ViewController {
public:
    UIWindow::Ptr& theWindow() { return window; }
};

TEST_F(LifeCycle, CallbacksComeInThePlatformsOrder) {
    using Controllers = std::vector<std::shared_ptr<LoggingController>>;
    // Wraps the first controller in a navigation controller, so that navigationController() gives
    // the push and pop steps something to work on. The local pointer ends with the lambda; from
    // then on the window's root keeps the navigation controller alive.
    auto navigation = [](UIWindow::Ptr window, Controllers& c) {
        auto nav = NSAlloc<UINavigationController>();
        nav->initWithRootViewController(c[0]);
        window->setRootViewController(nav);
    };
    // Compare the cases in pairs to see the rules. A push and a full screen presentation both take
    // A off the screen, so A gets its disappear callbacks; the automatic sheet leaves A visible
    // and logs lines for B alone. In the push, A.viewDidDisappear comes before B.viewDidAppear,
    // while the move to the new parent is confirmed last.
    std::vector<Case> cases = {
        {"set as root", nullptr, nullptr, 0,
         {"A.viewDidLoad", "A.viewWillAppear", "A.viewWillLayoutSubviews", "A.viewDidLayoutSubviews", "A.viewDidAppear"}},
        {"push", nullptr,
         [](Controllers& c) { c[0]->navigationController()->pushViewController(c[1], true); }, 0.4,
         {"B.willMoveToParent:UINavigationController", "B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear",
          "B.viewWillLayoutSubviews", "B.viewDidLayoutSubviews", "A.viewDidDisappear", "B.viewDidAppear",
          "B.didMoveToParent:UINavigationController"}},
        {"pop", nullptr,
         [](Controllers& c) {
             // The push is set-up here, done without animation so that it is over before the log
             // is cleared. Only the lines of the pop remain to be compared.
             c[0]->navigationController()->pushViewController(c[1], false);
             c[0]->log->clear();
             c[0]->navigationController()->popViewControllerAnimated(true);
         },
         0.4,
         {"B.willMoveToParent:nil", "B.viewWillDisappear", "A.viewWillAppear", "A.viewWillLayoutSubviews",
          "A.viewDidLayoutSubviews", "B.viewDidDisappear", "A.viewDidAppear", "B.didMoveToParent:nil"}},
        {"present full screen",
         nullptr,
         [](Controllers& c) {
             // The style is read when the presentation starts, so it has to be set first. Left at
             // automatic, B would come as a sheet and A would log no disappearance.
             c[1]->setModalPresentationStyle(UIModalPresentationFullScreen);
             c[0]->presentViewController(c[1], true);
         },
         0.6,
         {"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear", "B.viewWillLayoutSubviews",
          "B.viewDidLayoutSubviews", "A.viewDidDisappear", "B.viewDidAppear"}},
        {"dismiss full screen", nullptr,
         [](Controllers& c) {
             c[1]->setModalPresentationStyle(UIModalPresentationFullScreen);
             c[0]->presentViewController(c[1], false);
             // Drops what the presentation itself logged, including B.viewDidLoad, which is why
             // the expected list of this case starts with B.viewWillDisappear.
             c[0]->log->clear();
             c[1]->dismissViewControllerAnimated(true);
         },
         0.6,
         {"B.viewWillDisappear", "A.viewWillAppear", "B.viewDidDisappear", "A.viewWillLayoutSubviews",
          "A.viewDidLayoutSubviews", "A.viewDidAppear"}},
        {"present a sheet (automatic): the presenter stays", nullptr,
         [](Controllers& c) { c[0]->presentViewController(c[1], true); }, 0.6,
         {"B.viewDidLoad", "B.viewWillAppear", "B.viewWillLayoutSubviews", "B.viewDidLayoutSubviews", "B.viewDidAppear"}},
        {"add a child", nullptr,
         [](Controllers& c) {
             // Adding a child announces willMoveToParent by itself, which is why the step has no
             // such call and the log still has the line. The closing didMoveToParent is left to
             // the caller, two lines down.
             c[0]->addChildViewController(c[1]);
             // Asking for B's view loads it, and putting it under a view that is already on screen
             // makes B appear. The whole appearance, layout included, is logged before the didMove
             // call that follows.
             c[0]->view()->addSubview(c[1]->view());
             c[1]->didMoveToParentViewController(c[0]);
         },
         0,
         {"B.willMoveToParent:Logging", "B.viewDidLoad", "B.viewWillAppear", "B.viewWillLayoutSubviews",
          "B.viewDidLayoutSubviews", "B.viewDidAppear", "B.didMoveToParent:Logging"}},
        {"remove a child", nullptr,
         [](Controllers& c) {
             c[0]->addChildViewController(c[1]);
             c[0]->view()->addSubview(c[1]->view());
             c[1]->didMoveToParentViewController(c[0]);
             c[0]->log->clear();
             // Removal mirrors adding: here the caller announces the move to nil, and
             // removeFromParentViewController confirms it. Calling both halves by hand would log
             // one of them twice.
             c[1]->willMoveToParentViewController(nullptr);
             // Taking the view out while B is still a child is what gives the two disappear lines,
             // between the announcement and the confirmation.
             c[1]->view()->removeFromSuperview();
             c[1]->removeFromParentViewController();
         },
         0, {"B.willMoveToParent:nil", "B.viewWillDisappear", "B.viewDidDisappear", "B.didMoveToParent:nil"}},
        {"replace the root", nullptr, nullptr, 0, {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Each case has its own log and its own two controllers. A late callback from an earlier
        // case would go to that case's log and could not spoil this comparison.
        auto caseLog = std::make_shared<Log>();
        Controllers c = {make("A", caseLog, "Home"), make("B", caseLog, "Detail")};
        std::string name = cases[i].name;
        if (name == "set as root") {
            // The log is not cleared here, since setting the root is itself the step: loading,
            // appearing and the first layout all belong to the expected lines.
            window->setRootViewController(c[0]);
        } else if (name == "replace the root") {
            window->setRootViewController(c[0]);
            caseLog->clear();
            window->setRootViewController(c[1]);
            // Filled in here because the table holds an empty list for this case. A finishes
            // disappearing before B starts to appear, unlike a push, where the two controllers'
            // callbacks interleave.
            cases[i].expected = {"B.viewDidLoad", "A.viewWillDisappear", "A.viewDidDisappear", "B.viewWillAppear",
                                 "B.viewWillLayoutSubviews", "B.viewDidLayoutSubviews", "B.viewDidAppear"};
        } else {
            if (name == "push" || name == "pop") navigation(window, c);
            else window->setRootViewController(c[0]);
            // Lets the set-up settle before its lines are thrown away. A callback still pending at
            // clear() would otherwise show up among those of the step.
            advance(0.1);
            caseLog->clear();
            cases[i].step(c);
        }
        advance(cases[i].advance);
        EXPECT_EQ(caseLog->lines, cases[i].expected);
        // Empties the window and runs the clock on, so that the next case starts without a root
        // and without a transition in progress.
        window->setRootViewController(nullptr);
        advance(1);
    }
}

TEST_F(ViewController, AHiddenWindowsRootAppearsWhenTheWindowShows) {
    auto other = UIWindow::windowWithScreenBounds();
    auto a = make("A", log);
    // The view is loaded as soon as the controller becomes root, but the window is not showing
    // yet, so no appearance callback follows. The log holds exactly one line at this point.
    other->setRootViewController(a);
    EXPECT_EQ(log->lines, std::vector<std::string>{"A.viewDidLoad"});
    // Showing the window supplies the rest of the sequence. viewDidLoad is not repeated, because
    // the view was kept from the earlier call.
    other->makeKeyAndVisible();
    EXPECT_EQ(log->lines, (std::vector<std::string>{"A.viewDidLoad", "A.viewWillAppear", "A.viewWillLayoutSubviews",
                                                    "A.viewDidLayoutSubviews", "A.viewDidAppear"}));
    EXPECT_TRUE(a->isAppeared());
}

TEST_F(ViewController, PresentationCompletesOnTheClock) {
    auto a = make("A", log), b = make("B", log);
    window->setRootViewController(a);
    b->setModalTransitionStyle(UIModalTransitionStyleCrossDissolve);
    bool presented = false;
    // The flag is captured by reference and set by the completion, so reading it at different
    // clock times tells when the presentation ended.
    a->presentViewController(b, true, [&] { presented = true; });
    // Both ends of the relation are in place when the call returns, although the transition has
    // not advanced. Code may rely on them before the completion runs.
    EXPECT_EQ(a->presentedViewController(), b);
    EXPECT_EQ(b->presentingViewController(), a);
    EXPECT_TRUE(b->isBeingPresented());
    advance(UIViewController::presentationDuration / 2);
    EXPECT_FALSE(presented);
    EXPECT_FALSE(b->isAppeared());
    // Together with the half before it this makes one and a half durations, well past the end, so
    // the check does not depend on exact rounding at the boundary.
    advance(UIViewController::presentationDuration);
    EXPECT_TRUE(presented);
    EXPECT_TRUE(b->isAppeared());
    EXPECT_FALSE(b->isBeingPresented());
    EXPECT_EQ(b->view()->window(), window);
    // The sheet leaves room above it; its presenter stays on screen and appeared.
    EXPECT_GT(b->view()->frame().origin.y, 0);
    EXPECT_TRUE(a->isAppeared());

    bool dismissed = false;
    b->dismissViewControllerAnimated(true, [&] { dismissed = true; });
    EXPECT_TRUE(b->isBeingDismissed());
    advance(UIViewController::presentationDuration / 2);
    EXPECT_FALSE(dismissed);
    advance(UIViewController::presentationDuration);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    // A finished dismissal leaves nothing behind: the relation is cleared in both directions and
    // the view is out of the tree, though b itself is still held by the test.
    EXPECT_EQ(b->view()->superview(), nullptr);
}

TEST_F(ViewController, PresentingWhilePresentingIsRefusedWithALogLine) {
    auto a = make("A", log), b = make("B", log), c = make("C", log);
    window->setRootViewController(a);
    a->presentViewController(b, false);
    std::vector<std::string> lines;
    // The handler writes into a local vector by reference, so it must be taken off again before
    // the test returns. It is removed straight after the call, which also keeps unrelated log
    // lines out of the count.
    NimbravaSetLogHandler([&](const std::string& text) { lines.push_back(text); });
    bool ran = false;
    a->presentViewController(c, false, [&] { ran = true; });
    NimbravaSetLogHandler(nullptr);
    // A refused presentation does not run its completion. The existing pair of a and b stays as it
    // was, and c is left without a presenter.
    EXPECT_FALSE(ran);
    EXPECT_EQ(a->presentedViewController(), b);
    EXPECT_EQ(c->presentingViewController(), nullptr);
    // ASSERT instead of EXPECT, because the next line reads lines[0], which does not exist if
    // nothing was logged.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("already presenting"), std::string::npos);
}

TEST_F(ViewController, DismissingAPresenterDismissesItsChain) {
    auto a = make("A", log), b = make("B", log), c = make("C", log);
    window->setRootViewController(a);
    a->presentViewController(b, false);
    b->presentViewController(c, false);
    // Follows the presented controllers upwards from a: a presents b and b presents c, so the
    // answer is c.
    EXPECT_EQ(a->topMostViewController(), c);
    bool done = false;
    // No controller presents a, so the call applies to what a presents. Both b and c go, and the
    // single completion reports the end for the whole chain.
    a->dismissViewControllerAnimated(true, [&] { done = true; });
    advance(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentedViewController(), nullptr);
    EXPECT_FALSE(b->isAppeared());
    EXPECT_FALSE(c->isAppeared());
    EXPECT_EQ(c->view()->superview(), nullptr);
    EXPECT_EQ(b->view()->superview(), nullptr);
}

TEST_F(ViewController, ChildrenOfAPresentedNavigationControllerPresentFromIt) {
    auto a = make("A", log), b = make("B", log);
    auto nav = NSAlloc<UINavigationController>();
    nav->initWithRootViewController(a);
    window->setRootViewController(nav);
    a->presentViewController(b, false);
    // The presenter is the enclosing navigation controller, although the call was made on its
    // child. The child still answers b as its presented controller, so asking either end works.
    EXPECT_EQ(b->presentingViewController(), nav);
    EXPECT_EQ(a->presentedViewController(), b);
    // The visible controller takes presentations into account, while the top controller looks at
    // the navigation stack alone and stays a.
    EXPECT_EQ(nav->visibleViewController(), b);
    EXPECT_EQ(nav->topViewController(), a);
}

TEST_F(ViewController, TheDeviceTurningRotatesWhereTheTopControllerAllows) {
    auto a = make("A", log);
    a->logAllLayout = true;
    window->setRootViewController(a);
    advance(0.1);
    log->clear();
    // Device and interface turn in opposite senses: turning the device landscape left puts the
    // interface in landscape right. The 375 x 667 screen becomes 667 x 375.
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationLandscapeLeft);
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientationLandscapeRight);
    EXPECT_TRUE(CGSizeEqualToSize(UIScreen::mainScreen()->bounds().size, CGSizeMake(667, 375)));
    // The controller hears the new size exactly once and before the clock moves. Its view is
    // checked only after the rotation has had time to finish.
    ASSERT_EQ(a->transitionSizes.size(), 1u);
    EXPECT_TRUE(CGSizeEqualToSize(a->transitionSizes[0], CGSizeMake(667, 375)));
    advance(0.5);
    EXPECT_TRUE(CGSizeEqualToSize(a->view()->bounds().size, CGSizeMake(667, 375)));
    // Laid out again for the new size.
    EXPECT_NE(std::find(log->lines.begin(), log->lines.end(), "A.viewDidLayoutSubviews"), log->lines.end());
}

TEST_F(ViewController, APortraitOnlyControllerDoesNotRotate) {
    auto a = make("A", log);
    // The same turn as in the test above, with only the mask changed. The status bar, the screen
    // size and the controller all have to stay as they were.
    a->orientations = UIInterfaceOrientationMaskPortrait;
    window->setRootViewController(a);
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationLandscapeLeft);
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientationPortrait);
    EXPECT_TRUE(a->transitionSizes.empty());
    EXPECT_TRUE(CGSizeEqualToSize(UIScreen::mainScreen()->bounds().size, CGSizeMake(375, 667)));
}

TEST_F(ViewController, AGeometryRequestTurnsToAnAllowedOrientationOrReportsWhy) {
    auto a = make("A", log);
    a->orientations = UIInterfaceOrientationMaskPortrait;
    window->setRootViewController(a);
    auto scene = window->windowScene();
    std::vector<NSError> errors;
    scene->requestGeometryUpdateWithPreferences(UIInterfaceOrientationMaskLandscape,
                                                [&](const NSError& e) { errors.push_back(e); });
    // The refusal arrives during the request, with no clock time in between. Exactly one error is
    // expected, and the orientation stays portrait.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(scene->interfaceOrientation(), UIInterfaceOrientationPortrait);

    a->orientations = UIInterfaceOrientationMaskLandscape;
    // Changing the mask is not noticed by itself; this call makes it be read again. Portrait is no
    // longer in the mask, so the interface turns at once without a geometry request.
    a->setNeedsUpdateOfSupportedInterfaceOrientations();
    EXPECT_TRUE(UIInterfaceOrientationIsLandscape(scene->interfaceOrientation()));
    a->orientations = UIInterfaceOrientationMaskAllButUpsideDown;
    // Here no such notice is needed, because the request looks at the controller's current mask,
    // which now includes portrait.
    scene->requestGeometryUpdateWithPreferences(UIInterfaceOrientationMaskPortrait);
    EXPECT_EQ(scene->interfaceOrientation(), UIInterfaceOrientationPortrait);
    // The two turns that happened, to landscape and back to portrait. The refused request told the
    // controller nothing.
    EXPECT_EQ(a->transitionSizes.size(), 2u);
}

TEST_F(ViewController, TheStatusBarFollowsTheTopController) {
    struct Light : LoggingController {
        UIStatusBarStyle preferredStatusBarStyle() const override { return UIStatusBarStyleLightContent; }
        bool prefersStatusBarHidden() const override { return true; }
    };
    auto a = NSNew<Light>();
    // Set by hand because make() returns the plain logging controller, not this subclass.
    a->name = "A";
    a->log = log;
    auto app = UIApplication::sharedApplication();
    window->setRootViewController(a);
    EXPECT_EQ(app->statusBarStyle(), UIStatusBarStyleLightContent);
    EXPECT_TRUE(app->isStatusBarHidden());
    // A plain controller presented full screen takes over, and gives back when dismissed.
    auto b = make("B", log);
    // Full screen matters: b then covers a completely, and its default style replaces the light
    // one.
    b->setModalPresentationStyle(UIModalPresentationFullScreen);
    a->presentViewController(b, false);
    EXPECT_EQ(app->statusBarStyle(), UIStatusBarStyleDefault);
    EXPECT_FALSE(app->isStatusBarHidden());
    b->dismissViewControllerAnimated(false);
    EXPECT_EQ(app->statusBarStyle(), UIStatusBarStyleLightContent);
    // With controller-based appearance off the controllers leave it alone.
    UIViewController::setViewControllerBasedStatusBarAppearance(false);
    app->setStatusBarStyle(UIStatusBarStyleDarkContent);
    app->setStatusBarHidden(false);
    // With the switch on, this call would bring back the light style and the hidden bar of a. Dark
    // content staying in place shows that the controller was not asked.
    a->setNeedsStatusBarAppearanceUpdate();
    EXPECT_EQ(app->statusBarStyle(), UIStatusBarStyleDarkContent);
    UIViewController::setViewControllerBasedStatusBarAppearance(true);
}

TEST_F(ViewController, TitleGoesToTheItems) {
    auto a = make("A", log);
    a->setTitle("Devices");
    // One title feeds both items, so a controller can move between a navigation bar and a tab bar
    // without setting it twice.
    EXPECT_EQ(a->navigationItem()->title(), "Devices");
    EXPECT_EQ(a->tabBarItem()->title(), "Devices");
}

}  // namespace

namespace {

TEST_F(ViewController, OverCurrentContextPresentsInTheDefiningController) {
    auto a = make("A", log), child = make("K", log), b = make("B", log);
    window->setRootViewController(a);
    a->addChildViewController(child);
    child->view()->setFrame(CGRectMake(0, 100, 375, 200));
    a->view()->addSubview(child->view());
    child->didMoveToParentViewController(a);
    // Marks the child as the place where a current-context presentation stops. Together with the
    // style of b this keeps the presentation inside the child instead of covering the window.
    child->setDefinesPresentationContext(true);
    b->setModalPresentationStyle(UIModalPresentationOverCurrentContext);
    child->presentViewController(b, false);
    EXPECT_EQ(b->presentingViewController(), child);
    EXPECT_EQ(b->view()->superview(), child->view());
    // The frame is in the child's coordinates: the child's 375 x 200 size with origin 0, 0, not
    // its offset of 100 in the parent.
    EXPECT_TRUE(CGRectEqualToRect(b->view()->frame(), CGRectMake(0, 0, 375, 200)));
    // Presenting over the context leaves what lies below in place, so the child does not
    // disappear.
    EXPECT_TRUE(child->isAppeared());
    b->dismissViewControllerAnimated(false);
    EXPECT_EQ(b->view()->superview(), nullptr);
}

TEST_F(ViewController, TheRotationCoordinatorRunsAlongsideAndAfter) {
    struct Turning : LoggingController {
        std::vector<std::string> steps;
        void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& c) override {
            LoggingController::viewWillTransitionToSize(size, c);
            // The first block runs within the orientation change itself and the second once the
            // rotation is over. Both use the controller through this, which the test's own pointer
            // keeps alive until the end.
            c.animateAlongsideTransition([this](auto&) { steps.push_back("alongside"); },
                                         [this](auto&) { steps.push_back("after"); });
        }
    };
    auto a = NSNew<Turning>();
    a->name = "A";
    a->log = log;
    window->setRootViewController(a);
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationLandscapeRight);
    EXPECT_EQ(a->steps, std::vector<std::string>{"alongside"});
    // The extra 0.05 s puts the clock clearly past the end of the rotation, so the completion does
    // not hinge on hitting the exact moment.
    advance(UIViewController::rotationDuration + 0.05);
    EXPECT_EQ(a->steps, (std::vector<std::string>{"alongside", "after"}));
    // The counterpart of the earlier turn: device landscape right gives interface landscape left,
    // with the same 667 x 375 size.
    EXPECT_EQ(UIScreen::mainScreen()->interfaceOrientation(), UIInterfaceOrientationLandscapeLeft);
    EXPECT_TRUE(CGRectEqualToRect(window->bounds(), CGRectMake(0, 0, 667, 375)));
}

}  // namespace

namespace {

// A page that allows landscape only while asked, the way pages with a full-screen player turn.
TEST_F(ViewController, APageTurnsItselfThroughTheFirstConnectedScene) {
    auto a = make("A", log);
    a->orientations = UIInterfaceOrientationMaskPortrait;
    // The application's navigation controller answers for its top page.
    struct Forwarding : UINavigationController {
        UIInterfaceOrientationMask supportedInterfaceOrientations() const override {
            // The answer comes from the top page, so a page has to be on the stack before anyone
            // asks. initWithRootViewController sees to that before the window gets the controller.
            return topViewController()->supportedInterfaceOrientations();
        }
    };
    auto nav = NSAlloc<Forwarding>();
    nav->initWithRootViewController(a);
    window->setRootViewController(nav);
    // Without forwarding it would answer for itself.
    auto plain = NSAlloc<UINavigationController>();
    plain->initWithRootViewController(make("P", log));
    EXPECT_EQ(plain->supportedInterfaceOrientations(), UIInterfaceOrientationMaskAllButUpsideDown);
    auto turn = [&](bool landscape) {
        // The order matters: first the page's mask, then the notice that it changed, then the
        // request. A request made against the old mask would ask for an orientation that is not
        // allowed.
        a->orientations = landscape ? UIInterfaceOrientationMaskLandscapeRight : UIInterfaceOrientationMaskPortrait;
        nav->setNeedsUpdateOfSupportedInterfaceOrientations();
        auto preferences = NSNew<UIWindowSceneGeometryPreferencesIOS>();
        // Plain numbers for the same two masks that the page was given above. The preferences and
        // the mask must agree, or the request would be turned down.
        preferences->setInterfaceOrientations(landscape ? 8 : 2);
        UIWindowScene::connectedScenes().front()->requestGeometryUpdateWithPreferences(preferences, [](const NSError&) {});
    };
    turn(true);
    EXPECT_EQ(UIScreen::mainScreen()->interfaceOrientation(), UIInterfaceOrientationLandscapeRight);
    // One transition for one turn, although both the notice and the request could cause it.
    // Whichever comes second finds the interface already where it should be.
    EXPECT_EQ(a->transitionSizes.size(), 1u);
    turn(false);
    EXPECT_EQ(UIScreen::mainScreen()->interfaceOrientation(), UIInterfaceOrientationPortrait);
    EXPECT_EQ(a->transitionSizes.size(), 2u);
}

}  // namespace

namespace {

TEST_F(ViewController, TheResponderChainGoesThroughControllers) {
    auto parent = make("P", log), child = make("K", log);
    window->setRootViewController(parent);
    parent->addChildViewController(child);
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent);
    auto button = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    child->view()->addSubview(button);
    std::vector<UIResponder::Ptr> chain;
    // The walk alternates between views and their controllers and stops when nextResponder() gives
    // null, which here is after the window. Button, child's view, child, parent's view, parent and
    // window make six.
    for (UIResponder::Ptr r = button; r; r = r->nextResponder()) chain.push_back(r);
    // Stops the test on a wrong count, since the lines below index up to 5.
    ASSERT_EQ(chain.size(), 6u);
    EXPECT_EQ(chain[1], child->view());
    EXPECT_EQ(chain[2], child);
    EXPECT_EQ(chain[3], parent->view());
    EXPECT_EQ(chain[4], parent);
    EXPECT_EQ(chain[5], window);
}

}  // namespace

namespace {

TEST_F(ViewController, ADismissalDuringThePresentationFinishesItFirst) {
    auto a = make("A", log), b = make("B", log);
    window->setRootViewController(a);
    advance(0.1);
    log->clear();
    bool presented = false, dismissed = false;
    a->presentViewController(b, true, [&] { presented = true; });
    advance(0.1);
    // The presentation is still running. Its completion must have run by the time this call
    // returns, with no clock time in between; only then does the dismissal take its own time.
    b->dismissViewControllerAnimated(true, [&] { dismissed = true; });
    EXPECT_TRUE(presented);
    advance(1);
    EXPECT_TRUE(dismissed);
    // Each appear callback has its partner: viewDidAppear is logged before viewWillDisappear.
    // There are no lines for A, as the sheet never covered it.
    EXPECT_EQ(log->lines, (std::vector<std::string>{"B.viewDidLoad", "B.viewWillAppear", "B.viewWillLayoutSubviews",
                                                    "B.viewDidLayoutSubviews", "B.viewDidAppear", "B.viewWillDisappear",
                                                    "B.viewDidDisappear"}));
}

TEST_F(ViewController, ReplacingTheRootTakesWhatItPresentsAlong) {
    auto a = make("A", log), b = make("B", log), c = make("C", log);
    window->setRootViewController(a);
    a->presentViewController(b, false);
    // a is no longer on screen, so b cannot stay up over the new root. The view, the appearance
    // state and the relation to a must all be cleared without a call to dismiss.
    window->setRootViewController(c);
    EXPECT_EQ(b->view()->superview(), nullptr);
    EXPECT_FALSE(b->isAppeared());
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_TRUE(c->isAppeared());
}

TEST_F(ViewController, MovingToAndFromTheParentShowsDuringTheTransition) {
    struct Watching : LoggingController {
        std::vector<std::string> seen;
        void viewWillAppear(bool animated) override {
            LoggingController::viewWillAppear(animated);
            // Both moving flags hold only while the transition runs, so they are noted inside the
            // callbacks. Read after the push has finished, the flag is false again, as the test
            // checks further down.
            seen.push_back(std::string("appear moving=") + (isMovingToParentViewController() ? "yes" : "no"));
        }
        void viewWillDisappear(bool animated) override {
            LoggingController::viewWillDisappear(animated);
            seen.push_back(std::string("disappear moving=") + (isMovingFromParentViewController() ? "yes" : "no"));
        }
    };
    auto a = make("A", log);
    auto b = NSNew<Watching>();
    b->name = "B";
    b->log = log;
    auto nav = NSAlloc<UINavigationController>();
    nav->initWithRootViewController(a);
    window->setRootViewController(nav);
    nav->pushViewController(b, true);
    advance(1);
    EXPECT_FALSE(b->isMovingToParentViewController());
    nav->popViewControllerAnimated(true);
    advance(1);
    // One entry for each direction: b is moving to its parent when it appears in the push, and
    // from it when it disappears in the pop.
    EXPECT_EQ(b->seen, (std::vector<std::string>{"appear moving=yes", "disappear moving=yes"}));
}

}  // namespace

namespace {

TEST_F(ViewController, ALandscapeOnlyPresentationTurnsTheInterfaceAndBack) {
    struct Player : LoggingController {
        UIInterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
            // The landscape mask allows two orientations, and this preference chooses which of
            // them the presentation uses.
            return UIInterfaceOrientationLandscapeRight;
        }
    };
    auto a = make("A", log);
    // The presenter allows portrait alone, so the interface cannot stay in landscape once the
    // player has gone.
    a->orientations = UIInterfaceOrientationMaskPortrait;
    auto player = NSNew<Player>();
    player->name = "P";
    player->log = log;
    player->orientations = UIInterfaceOrientationMaskLandscape;
    player->setModalPresentationStyle(UIModalPresentationFullScreen);
    window->setRootViewController(a);
    a->presentViewController(player, false);
    EXPECT_EQ(UIScreen::mainScreen()->interfaceOrientation(), UIInterfaceOrientationLandscapeRight);
    // The presentation was not animated, so the turned size is already in place without moving the
    // clock.
    EXPECT_TRUE(CGSizeEqualToSize(player->view()->bounds().size, CGSizeMake(667, 375)));
    player->dismissViewControllerAnimated(false);
    EXPECT_EQ(UIScreen::mainScreen()->interfaceOrientation(), UIInterfaceOrientationPortrait);
}

}  // namespace
