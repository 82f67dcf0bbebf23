/*
 * Tests plain views in small trees: hierarchy callbacks, geometry, layout, hit testing, inherited
 * properties and drawing. Small UIView subclasses record which hooks ran, and the tests compare
 * those records or read pixels from a picture of the window. Deferred work runs when the main run
 * loop is run until idle, or when the window is rendered or pictured, so a test does one of these
 * before it counts layouts or draws. The main screen is shared by all windows, and a test that
 * changes its size, insets or style puts it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <cairo.h>

#include "Foundation/NSRunLoop.h"
#include "UIKit/NSLayoutConstraint.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UILayoutGuide.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIView.h"
#include "UIKit/UIViewFinder.h"
#include "UIKit/UIWindow.h"
#include "support/GeometryPrinters.h"
#include "support/Pixels.h"

namespace {

// Records its callbacks in one shared log, named by the view's tag.
class LoggingView : public UIView {
public:
    // Not owned, so the vector has to exist for as long as a callback may write to it. With null
    // the lines are dropped while the counters below go on counting.
    std::vector<std::string>* log = nullptr;
    int layouts = 0;
    int tintChanges = 0;
    int safeAreaChanges = 0;

    // Puts the tag in front, so that several views can share one log: the view tagged 2 writes
    // "2.didMoveToWindow".
    void note(const std::string& what) const {
        if (log) log->push_back(std::to_string(tag()) + "." + what);
    }
    void willMoveToSuperview(const Ptr& s) override { note(s ? "willMoveToSuperview" : "willMoveToSuperview(nil)"); }
    void didMoveToSuperview() override { note("didMoveToSuperview"); }
    void willMoveToWindow(const std::shared_ptr<UIWindow>& w) override { note(w ? "willMoveToWindow" : "willMoveToWindow(nil)"); }
    void didMoveToWindow() override { note("didMoveToWindow"); }
    void didAddSubview(const Ptr& v) override { note("didAddSubview(" + std::to_string(v->tag()) + ")"); }
    void willRemoveSubview(const Ptr& v) override { note("willRemoveSubview(" + std::to_string(v->tag()) + ")"); }
    // Having a layoutSubviews of its own is more than bookkeeping: the safe area test below
    // expects such a view to be laid out again when its insets change, unlike a plain one.
    void layoutSubviews() override {
        ++layouts;
        note("layoutSubviews");
    }
    void tintColorDidChange() override { ++tintChanges; }
    void safeAreaInsetsDidChange() override { ++safeAreaChanges; }
};

// The log is attached last, so nothing that happens during creation is recorded, and the tag is
// already set when the first line is written.
std::shared_ptr<LoggingView> makeLogging(int tag, std::vector<std::string>* log, CGRect frame = CGRectMake(0, 0, 100, 100)) {
    auto view = NSAlloc<LoggingView>();
    view->initWithFrame(frame);
    view->setTag(tag);
    view->log = log;
    return view;
}

UIWindow::Ptr makeWindow() {
    auto window = UIWindow::windowWithScreenBounds();
    window->makeKeyAndVisible();
    return window;
}

// Compares within 1e-9, because a quarter turn goes through sine and cosine of M_PI / 2, which are
// not exact in floating point.
void expectPoint(CGPoint actual, CGPoint expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << NSStringFromCGPoint(actual);
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << NSStringFromCGPoint(actual);
}

TEST(UIView, HierarchyCallbacksComeInThePlatformsOrder) {
    std::vector<std::string> log;
    auto window = makeWindow();
    auto parent = makeLogging(1, &log);
    auto child = makeLogging(2, &log);
    auto grandchild = makeLogging(3, &log);
    // The child gets its own subview before it joins the window, so that the test can see how
    // window callbacks travel down into a subtree.
    child->addSubview(grandchild);
    window->addSubview(parent);
    log.clear();

    parent->addSubview(child);
    // All the "will" window callbacks, for the child and then the grandchild, come before the
    // first "did". They are enclosed by the child's superview callbacks, and the parent hears
    // last, when everything is in place.
    EXPECT_EQ(log, (std::vector<std::string>{"2.willMoveToSuperview", "2.willMoveToWindow", "3.willMoveToWindow",
                                             "2.didMoveToWindow", "3.didMoveToWindow", "2.didMoveToSuperview",
                                             "1.didAddSubview(2)"}));
    log.clear();
    child->removeFromSuperview();
    // On removal the parent hears first, while the child is still its subview. The grandchild gets
    // window callbacks but no superview ones, as its own superview did not change.
    EXPECT_EQ(log, (std::vector<std::string>{"1.willRemoveSubview(2)", "2.willMoveToSuperview(nil)",
                                             "2.willMoveToWindow(nil)", "3.willMoveToWindow(nil)", "2.didMoveToWindow",
                                             "3.didMoveToWindow", "2.didMoveToSuperview"}));
    EXPECT_FALSE(child->superview());
    EXPECT_FALSE(grandchild->window());

    // Moving between two parents in one window: no window callbacks.
    auto other = makeLogging(4, &log);
    window->addSubview(other);
    parent->addSubview(child);
    log.clear();
    // Adding to a new parent removes the view from the old one by itself, so the old parent still
    // gets its notice.
    other->addSubview(child);
    EXPECT_EQ(log, (std::vector<std::string>{"1.willRemoveSubview(2)", "2.willMoveToSuperview", "2.didMoveToSuperview",
                                             "4.didAddSubview(2)"}));
    EXPECT_EQ(child->superview(), other);
    EXPECT_TRUE(parent->subviews().empty());
}

TEST(UIView, SubviewOrderFollowsTheLayers) {
    auto root = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
    std::vector<UIView::Ptr> v;
    for (int i = 0; i < 4; ++i) {
        v.push_back(UIView::viewWithFrame(CGRectZero));
        v.back()->setTag(i);
    }
    auto extra = CALayer::layer();  // a layer that is no view's stays where it was put
    root->layer()->addSublayer(extra);
    // Step by step the tags run 0; then 1, 0; then 1, 2, 0 with 2 directly above 1; then 3, 1, 2,
    // 0 with 3 directly below 1.
    root->addSubview(v[0]);
    root->insertSubview(v[1], 0);
    root->insertSubviewAbove(v[2], v[1]);
    root->insertSubviewBelow(v[3], v[1]);
    auto order = [&] {
        std::vector<NSInteger> tags;
        for (auto& s : root->subviews()) tags.push_back(s->tag());
        return tags;
    };
    // Checks that the subviews and their layers stand in the same order, passing over the extra
    // layer, which belongs to no view. The sizes are compared first so that the index below stays
    // in range.
    auto layersMatch = [&] {
        std::vector<CALayer::Ptr> viewLayers;
        for (auto& l : root->layer()->sublayers())
            if (l != extra) viewLayers.push_back(l);
        if (viewLayers.size() != root->subviews().size()) return false;
        for (size_t i = 0; i < viewLayers.size(); ++i)
            if (viewLayers[i] != root->subviews()[i]->layer()) return false;
        return true;
    };
    EXPECT_EQ(order(), (std::vector<NSInteger>{3, 1, 2, 0}));
    EXPECT_TRUE(layersMatch());
    root->bringSubviewToFront(v[3]);
    EXPECT_EQ(order(), (std::vector<NSInteger>{1, 2, 0, 3}));
    root->sendSubviewToBack(v[0]);
    EXPECT_EQ(order(), (std::vector<NSInteger>{0, 1, 2, 3}));
    // Swaps the two ends of 0, 1, 2, 3 and leaves the middle alone, which gives 3, 1, 2, 0.
    root->exchangeSubviewAtIndex(0, 3);
    EXPECT_EQ(order(), (std::vector<NSInteger>{3, 1, 2, 0}));
    EXPECT_TRUE(layersMatch());
    root->addSubview(v[3]);  // already a subview: to the front
    EXPECT_EQ(order(), (std::vector<NSInteger>{1, 2, 0, 3}));
    EXPECT_TRUE(layersMatch());

    // A view never goes inside itself or its descendants.
    v[1]->addSubview(v[2]);
    // v[2] now lies inside v[1], so this would close a loop. The call has no effect and v[1] stays
    // under root; a loop would leave any walk up or down the tree without an end.
    v[2]->addSubview(v[1]);
    EXPECT_EQ(v[1]->superview(), root);
    root->addSubview(root);
    EXPECT_FALSE(root->superview());
    EXPECT_TRUE(v[2]->isDescendantOfView(root));
    // A view counts as its own descendant, which callers have to allow for when they mean strictly
    // below.
    EXPECT_TRUE(root->isDescendantOfView(root));
    EXPECT_FALSE(root->isDescendantOfView(v[2]));
    // The search goes deeper than direct subviews: v[2] sits inside v[1] by now. A tag that nobody
    // has gives null.
    EXPECT_EQ(root->viewWithTag(2), v[2]);
    EXPECT_FALSE(root->viewWithTag(9));
}

TEST(UIView, SuperviewIsWeak) {
    auto child = UIView::viewWithFrame(CGRectZero);
    {
        auto parent = UIView::viewWithFrame(CGRectZero);
        parent->addSubview(child);
        EXPECT_TRUE(child->superview());
    }
    // The parent's only owner went with the scope. The child does not keep it alive, and its
    // superview reads as null instead of pointing at something freed.
    EXPECT_FALSE(child->superview());
}

// The walks up the tree (window, tint, style, layout marks) stop where a superview was let go, as the
// superview itself reads.
TEST(UIView, WalksUpStopAtAReleasedSuperview) {
    auto window = NSNew<UIWindow>();
    auto leaf = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    // Held separately so that the layer's own link upwards can be checked too, apart from the
    // view's.
    CALayer::Ptr leafLayer = leaf->layer();
    {
        auto parent = UIView::viewWithFrame(CGRectMake(0, 0, 20, 20));
        auto middle = UIView::viewWithFrame(CGRectMake(0, 0, 20, 20));
        parent->setTintColor(UIColor::redColor());
        parent->setOverrideUserInterfaceStyle(UIUserInterfaceStyleDark);
        parent->addSubview(middle);
        middle->addSubview(leaf);
        window->addSubview(parent);
        EXPECT_EQ(leaf->window(), window);
        EXPECT_TRUE(leaf->tintColor()->isEqual(UIColor::redColor()));
        EXPECT_EQ(leaf->traitCollection()->userInterfaceStyle(), UIUserInterfaceStyleDark);
        EXPECT_TRUE(leaf->isDescendantOfView(parent));
        parent->removeFromSuperview();  // parent and middle go with this scope; leaf stays
    }
    EXPECT_FALSE(leaf->superview());
    EXPECT_FALSE(leaf->window());
    // The red came from the released parent. Without it the walk ends at the leaf and the default
    // tint is back.
    EXPECT_FALSE(leaf->tintColor()->isEqual(UIColor::redColor()));
    EXPECT_EQ(leaf->traitCollection()->userInterfaceStyle(), UIScreen::mainScreen()->userInterfaceStyle());
    EXPECT_FALSE(leafLayer->superlayer());
    leaf->setNeedsLayout();  // climbs the layers: none above any more
    leaf->layoutIfNeeded();
    // The leaf is still usable: view and layer both attach to the new tree after their old one has
    // gone.
    window->addSubview(leaf);
    EXPECT_EQ(leaf->window(), window);
    EXPECT_EQ(leafLayer->superlayer(), window->layer());
}

// A walk into the subviews reaches those there when it began, each in turn, whatever a hook on the way
// does to the list: one the hook lets go lives until the walk is past it, and one it adds is not reached.
class MovingView : public UIView {
public:
    // Written without a null check, so it has to be set before the view joins or leaves a window.
    std::vector<int>* reached = nullptr;
    std::function<void()> onMove;
    void didMoveToWindow() override {
        reached->push_back(int(tag()));
        // The hook is moved into a local before it is called, so the function being run does not
        // live in the member while the hook rearranges the tree around this view.
        if (auto hook = std::move(onMove)) hook();
    }
};

TEST(UIView, WalksReachTheSubviewsThereWhenTheyBegan) {
    auto window = NSNew<UIWindow>();
    auto parent = UIView::viewWithFrame(CGRectMake(0, 0, 20, 20));
    std::vector<int> reached;
    auto make = [&](int tag) {
        auto view = NSNew<MovingView>();
        view->setTag(tag);
        view->reached = &reached;
        return view;
    };
    auto first = make(1), added = make(5);
    std::weak_ptr<UIView> second, third;
    {
        // These two pointers end with the inner block. After that the tree alone owns views 2 and
        // 3, so removing them inside the hook would destroy them unless the walk held on to them.
        auto b = make(2), c = make(3);
        b->addSubview(make(4));
        parent->addSubview(first);
        parent->addSubview(b);
        parent->addSubview(c);
        second = b, third = c;
    }
    first->onMove = [&] {
        second.lock()->removeFromSuperview();  // its last holder: only the walk keeps it now
        third.lock()->removeFromSuperview();
        parent->addSubview(added);
    };
    window->addSubview(parent);
    // The hook's own moves (2 with 4, 3, 5 into the window), then the walk goes on with 2 and 3.
    EXPECT_EQ(reached, (std::vector<int>{1, 2, 4, 3, 5, 2, 4, 3}));
    // The walk's own hold on the removed views ends with the walk, so they are gone once
    // addSubview has returned.
    EXPECT_TRUE(second.expired());
    EXPECT_TRUE(third.expired());
    EXPECT_EQ(parent->subviews(), (std::vector<UIView::Ptr>{first, added}));
}

// A window of the application's own class is a window too; a plain view at the top is not one.
class KeyWindow : public UIWindow {};

TEST(UIView, WindowIsTheWindowAtTheTopOfTheChain) {
    auto window = NSNew<KeyWindow>();
    auto parent = UIView::viewWithFrame(CGRectZero), child = UIView::viewWithFrame(CGRectZero);
    parent->addSubview(child);
    EXPECT_FALSE(child->window());
    window->addSubview(parent);
    EXPECT_EQ(child->window(), window);
    // A window answers with itself, so code can ask any view, the window included, in the same
    // way.
    EXPECT_EQ(window->window(), window);
    child->removeFromSuperview();
    EXPECT_FALSE(child->window());
    auto top = UIView::viewWithFrame(CGRectZero);
    // A tree whose top is a plain view has no window, however deep it is. The answer depends on
    // what the top is, not on there being one.
    top->addSubview(child);
    EXPECT_FALSE(child->window());
}

TEST(UIView, FrameBoundsCenterAndTransformStayConsistent) {
    auto view = UIView::viewWithFrame(CGRectMake(10, 20, 100, 50));
    // The centre is the origin plus half the size: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
    EXPECT_EQ(view->center(), CGPointMake(60, 45));
    EXPECT_EQ(view->bounds(), CGRectMake(0, 0, 100, 50));

    view->setBounds(CGRectMake(0, 0, 40, 10));  // keeps the centre
    EXPECT_EQ(view->center(), CGPointMake(60, 45));
    // The frame is worked out around the unchanged centre: 60 - 40 / 2 = 40 and 45 - 10 / 2 = 40.
    EXPECT_EQ(view->frame(), CGRectMake(40, 40, 40, 10));

    view->setCenter({100, 100});
    EXPECT_EQ(view->frame(), CGRectMake(80, 95, 40, 10));

    view->setTransform(CGAffineTransformMakeScale(2, 3));  // keeps bounds and centre
    EXPECT_EQ(view->bounds(), CGRectMake(0, 0, 40, 10));
    EXPECT_EQ(view->center(), CGPointMake(100, 100));
    // The box around the scaled view: 40 * 2 = 80 wide and 10 * 3 = 30 high, centred on (100,
    // 100), so its origin is (60, 85).
    EXPECT_EQ(view->frame(), CGRectMake(60, 85, 80, 30));

    view->setTransform(CGAffineTransformIdentity);
    // The origin of the bounds moves the view's own coordinates and with them its content. The
    // size is the same as before, so the frame does not change.
    view->setBounds(CGRectMake(5, 5, 40, 10));  // scrolling the content keeps the frame
    EXPECT_EQ(view->frame(), CGRectMake(80, 95, 40, 10));
}

TEST(UIView, AutoresizingFollowsTheSuperviewsSize) {
    struct Case {
        UIViewAutoresizing mask;
        CGRect expected;  // child at (10, 20, 30, 40) in a 100 x 100 parent that grows to 200 x 150
    };
    // The parent grows by 100 across and 50 down, and each axis is shared out on its own. One
    // flexible part takes all of it: the width becomes 30 + 100 = 130, the height 40 + 50 = 90,
    // the left margin 10 + 100 = 110. With nothing flexible, or only the right and bottom margins,
    // the child stays put.
    const Case cases[] = {
        {UIViewAutoresizingNone, CGRectMake(10, 20, 30, 40)},
        {UIViewAutoresizingFlexibleWidth, CGRectMake(10, 20, 130, 40)},
        {UIViewAutoresizingFlexibleHeight, CGRectMake(10, 20, 30, 90)},
        {UIViewAutoresizingFlexibleLeftMargin, CGRectMake(110, 20, 30, 40)},
        {UIViewAutoresizingFlexibleTopMargin, CGRectMake(10, 70, 30, 40)},
        {UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleBottomMargin, CGRectMake(10, 20, 30, 40)},
        // Shared in proportion: left 10 and right 60 of 70 share 100 → +14.29 on the left.
        {UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin,
         CGRectMake(10 + 100.0 * 10 / 70, 20, 30, 40)},
        // Left 10, width 30 of 40 share 100.
        {UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleWidth,
         CGRectMake(10 + 100.0 * 10 / 40, 20, 30 + 100.0 * 30 / 40, 40)},
        {UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight, CGRectMake(10, 20, 130, 90)},
    };
    for (const auto& c : cases) {
        auto parent = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
        auto child = UIView::viewWithFrame(CGRectMake(10, 20, 30, 40));
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        // The mask acts when the parent's size changes, so the child has to be added before this
        // call.
        parent->setFrame(CGRectMake(0, 0, 200, 150));
        CGRect f = child->frame();
        EXPECT_NEAR(f.origin.x, c.expected.origin.x, 1e-9) << c.mask;
        EXPECT_NEAR(f.origin.y, c.expected.origin.y, 1e-9) << c.mask;
        EXPECT_NEAR(f.size.width, c.expected.size.width, 1e-9) << c.mask;
        EXPECT_NEAR(f.size.height, c.expected.size.height, 1e-9) << c.mask;
    }

    // A shrinking parent never gives a negative width; autoresizesSubviews off leaves children alone.
    auto parent = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
    auto child = UIView::viewWithFrame(CGRectMake(0, 0, 30, 30));
    child->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    parent->addSubview(child);
    parent->setBounds(CGRectMake(0, 0, 50, 100));
    // Taking 50 from a width of 30 would give -20, so it stops at 0.
    EXPECT_EQ(child->frame().size.width, 0);
    parent->setAutoresizesSubviews(false);
    parent->setBounds(CGRectMake(0, 0, 300, 100));
    // Growing by 250 would have widened the child again. With autoresizesSubviews off the mask is
    // ignored and the width stays at 0.
    EXPECT_EQ(child->frame().size.width, 0);
}

TEST(UIView, BringingTheFrontViewToTheFrontLeavesTheLayoutDone) {
    auto root = makeLogging(1, nullptr);
    auto back = UIView::viewWithFrame(CGRectZero), front = UIView::viewWithFrame(CGRectZero);
    root->addSubview(back);
    root->addSubview(front);
    // Adding the two subviews asked for layout. Doing it now and setting the counter to 0 leaves
    // only what bringSubviewToFront causes.
    root->layoutIfNeeded();
    root->layouts = 0;
    root->bringSubviewToFront(front);
    root->layoutIfNeeded();
    // front was already on top, so the call changes nothing and asks for no layout. Marking the
    // view here would cost a layout each time somebody raises a view that is already in front.
    EXPECT_EQ(root->layouts, 0);
    EXPECT_EQ(root->subviews(), (std::vector<UIView::Ptr>{back, front}));

    // A layer that is no view's above it: the view's layer still goes on top.
    auto extra = CALayer::layer();
    root->layer()->addSublayer(extra);
    root->layoutIfNeeded();
    root->layouts = 0;
    // Being last among the subviews is not enough here, because the extra layer lies above. The
    // view's layer must still be moved to the very end.
    root->bringSubviewToFront(front);
    EXPECT_EQ(root->layer()->sublayers().back(), front->layer());
    root->bringSubviewToFront(back);
    EXPECT_EQ(root->subviews(), (std::vector<UIView::Ptr>{front, back}));
    root->layoutIfNeeded();
    // The order of the subviews really changed this time, and that asks for one layout.
    EXPECT_EQ(root->layouts, 1);
}

TEST(UIView, LayoutIsDeferredMergedForcedAndRunBeforeRendering) {
    auto window = makeWindow();
    auto view = makeLogging(1, nullptr);
    window->addSubview(view);
    // Runs the layout that joining the window caused, so that the counter starts from a settled
    // tree.
    NSRunLoop::mainRunLoop()->runUntilIdle();
    view->layouts = 0;

    view->setNeedsLayout();
    view->setNeedsLayout();
    view->setNeedsLayout();
    EXPECT_EQ(view->layouts, 0);
    NSRunLoop::mainRunLoop()->runUntilIdle();  // the update pass before the loop waits
    // Three requests in a row are merged into one layout. Running the idle loop again adds none,
    // as the mark was cleared.
    EXPECT_EQ(view->layouts, 1);
    NSRunLoop::mainRunLoop()->runUntilIdle();
    EXPECT_EQ(view->layouts, 1);

    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, 2);
    view->layoutIfNeeded();  // nothing pending
    EXPECT_EQ(view->layouts, 2);

    view->setFrame(CGRectMake(0, 100, 50, 60));  // a new size asks for layout
    // Taking a picture lays out whatever is still marked before it draws, with no turn of the run
    // loop in between.
    window->snapshotBitmap(1);
    EXPECT_EQ(view->layouts, 3);
    view->setFrame(CGRectMake(10, 100, 50, 60));  // a move does not (clear of the status bar)
    window->snapshotBitmap(1);
    EXPECT_EQ(view->layouts, 3);

    // Parents are laid out before their children.
    std::vector<std::string> log;
    auto parent = makeLogging(7, &log), child = makeLogging(8, &log);
    parent->addSubview(child);
    window->addSubview(parent);
    NSRunLoop::mainRunLoop()->runUntilIdle();
    log.clear();
    // The child is marked first on purpose: the order of layout follows the tree, not the order of
    // the requests. A parent may resize its children, so theirs has to come afterwards.
    child->setNeedsLayout();
    parent->setNeedsLayout();
    NSRunLoop::mainRunLoop()->runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"7.layoutSubviews", "8.layoutSubviews"}));
}

TEST(UIView, HitTestRules) {
    auto window = makeWindow();
    auto root = UIView::viewWithFrame(CGRectMake(0, 0, 200, 200));
    window->addSubview(root);
    auto target = UIView::viewWithFrame(CGRectMake(50, 50, 50, 50));
    root->addSubview(target);
    // A subview sticking out of its parent: reached only inside the parent.
    auto outside = UIView::viewWithFrame(CGRectMake(30, 30, 100, 100));
    target->addSubview(outside);

    struct Case {
        const char* name;
        std::function<void()> setUp;
        CGPoint point;
        UIView::Ptr expected;
    };
    // The points tell the views apart: (60, 60) is in the target only, (95, 95) also in its
    // subview, and (150, 150) within the subview's rectangle but outside the target, so root gets
    // it. With interaction off the target drops out together with its subview. An alpha of 0.005
    // counts as invisible, while 0.01 does not.
    const Case cases[] = {
        {"plain", [] {}, {60, 60}, target},
        {"front subview wins", [] {}, {95, 95}, outside},
        {"outside the parent's bounds", [] {}, {150, 150}, root},
        {"hidden", [&] { target->setHidden(true); }, {60, 60}, root},
        {"alpha 0.005", [&] { target->setAlpha(0.005); }, {60, 60}, root},
        {"alpha 0.01 still hits", [&] { target->setAlpha(0.01); }, {60, 60}, target},
        {"interaction off", [&] { target->setUserInteractionEnabled(false); }, {95, 95}, root},
        {"clipsToBounds changes nothing", [&] { target->setClipsToBounds(true); }, {95, 95}, outside},
        {"outside everything", [] {}, {300, 300}, window},
    };
    for (const auto& c : cases) {
        // All cases share one target, so what the previous one changed is undone before the next
        // set-up runs.
        target->setHidden(false);
        target->setAlpha(1);
        target->setUserInteractionEnabled(true);
        target->setClipsToBounds(false);
        c.setUp();
        EXPECT_EQ(window->hitTest(c.point, nullptr), c.expected) << c.name;
    }
    // Asked directly, a view gives null for a point outside its bounds. In the table the window
    // still answered for such a point, because it lies within the window.
    EXPECT_FALSE(root->hitTest({500, 500}, nullptr));
}

TEST(UIView, ConversionsGoThroughTransformsAndWindows) {
    auto window = makeWindow();
    auto a = UIView::viewWithFrame(CGRectMake(100, 100, 100, 50));
    window->addSubview(a);
    auto b = UIView::viewWithFrame(CGRectMake(10, 10, 20, 20));
    a->addSubview(b);

    // A null view means the window's coordinates: a at 100 plus b at 10 gives 110.
    expectPoint(b->convertPointToView({0, 0}, nullptr), {110, 110});
    expectPoint(a->convertPointFromView({110, 110}, nullptr), {10, 10});
    // Between two views of one tree only the offset of b inside a counts: 10 + 5 = 15.
    expectPoint(b->convertPointToView({5, 5}, a), {15, 15});

    // Scaled by 2 and turned a quarter clockwise about its centre (150, 125).
    a->setTransform(CGAffineTransformRotate(CGAffineTransformMakeScale(2, 2), M_PI / 2));
    // a's (0, 0) is 50, 25 left of and above its centre: scaled (-100, -50), turned (50, -100).
    expectPoint(a->convertPointToView({0, 0}, nullptr), {200, 25});
    expectPoint(a->convertPointFromView({200, 25}, nullptr), {0, 0});
    CGRect r = b->convertRectToView(b->bounds(), nullptr);
    // The 20 x 20 square is doubled by the scale of a. A quarter turn swaps width and height,
    // which shows no difference on a square.
    EXPECT_NEAR(r.size.width, 40, 1e-9);
    EXPECT_NEAR(r.size.height, 40, 1e-9);
    CGRect back = b->convertRectFromView(r, nullptr);
    EXPECT_NEAR(back.origin.x, 0, 1e-9);
    EXPECT_NEAR(back.size.width, 20, 1e-9);

    // Between windows: through the screen.
    auto other = NSAlloc<UIWindow>();
    // This window starts 300 points down the screen, so its coordinates differ from those of the
    // first one by exactly that much.
    other->initWithFrame(CGRectMake(0, 300, 375, 200));
    auto c = UIView::viewWithFrame(CGRectMake(10, 10, 10, 10));
    other->addSubview(c);
    auto plain = UIView::viewWithFrame(CGRectMake(5, 5, 10, 10));
    window->addSubview(plain);
    // c begins at (10, 310) on the screen and plain at (5, 5), so the origin of plain is 5 - 10 =
    // -5 and 5 - 310 = -305 as seen from c. The next line is the way back.
    expectPoint(plain->convertPointToView({0, 0}, c), {-5, -305});
    expectPoint(c->convertPointToView({0, 0}, plain), {5, 305});
    expectPoint(other->convertPointToWindow({0, 0}, window), {0, 300});
    // For a window, a null target means the screen: 300 + 2 = 302.
    expectPoint(other->convertPointToWindow({1, 2}, nullptr), {1, 302});
}

TEST(UIView, TintColourIsInherited) {
    auto root = makeLogging(1, nullptr);
    auto middle = makeLogging(2, nullptr);
    auto leaf = makeLogging(3, nullptr);
    root->addSubview(middle);
    middle->addSubview(leaf);
    CGFloat r, g, b, a;
    leaf->tintColor()->getRed(&r, &g, &b, &a);
    EXPECT_NEAR(g, 122.0 / 255, 1e-9);  // the system blue

    root->setTintColor(UIColor::redColor());
    EXPECT_TRUE(leaf->tintColor()->isEqual(UIColor::redColor()));
    EXPECT_EQ(root->tintChanges, 1);
    // The change is reported all the way down, also to views that only inherit the colour.
    EXPECT_EQ(leaf->tintChanges, 1);

    middle->setTintColor(UIColor::greenColor());
    EXPECT_TRUE(leaf->tintColor()->isEqual(UIColor::greenColor()));
    root->setTintColor(UIColor::blueColor());  // the middle's own colour shields the leaf
    // The count went from 1 to 2 with the middle's green. The root's blue does not reach the leaf,
    // so the leaf must not be told of it.
    EXPECT_EQ(leaf->tintChanges, 2);
    EXPECT_TRUE(leaf->tintColor()->isEqual(UIColor::greenColor()));

    leaf->removeFromSuperview();  // back to the system colour
    // Leaving the tree changes the colour the leaf ends up with, from the inherited green to the
    // default, so this counts as a change too.
    EXPECT_EQ(leaf->tintChanges, 3);
    // Set on the middle view alone. The leaf takes over the mode, along with the tint, when it is
    // added again.
    middle->setTintAdjustmentMode(UIViewTintAdjustmentModeDimmed);
    middle->addSubview(leaf);
    CGFloat white;
    // getWhite succeeds for a grey, which shows that the inherited green has lost its hue.
    EXPECT_TRUE(leaf->tintColor()->getWhite(&white, &a));  // dimmed to grey
    EXPECT_EQ(leaf->tintAdjustmentMode(), UIViewTintAdjustmentModeDimmed);
}

TEST(UIView, SafeAreaComesFromTheScreen) {
    auto screen = UIScreen::mainScreen();
    // This screen size comes with insets of 44 at the top and 34 at the bottom, which the checks
    // below build on.
    screen->setPortraitSize({375, 812});
    auto window = makeWindow();
    auto full = makeLogging(1, nullptr, window->bounds());
    auto middle = makeLogging(2, nullptr, CGRectMake(0, 100, 375, 100));
    auto top = makeLogging(3, nullptr, CGRectMake(0, 20, 375, 100));
    window->addSubview(full);
    window->addSubview(middle);
    window->addSubview(top);
    NSRunLoop::mainRunLoop()->runUntilIdle();
    EXPECT_EQ(window->safeAreaInsets(), UIEdgeInsetsMake(44, 0, 34, 0));
    EXPECT_EQ(full->safeAreaInsets(), UIEdgeInsetsMake(44, 0, 34, 0));
    // This view spans 100 to 200, clear of the top 44 points and of the bottom 34 of 812, so
    // nothing cuts into it and it is not notified either.
    EXPECT_EQ(middle->safeAreaInsets(), UIEdgeInsetsZero);
    // Only the overlap counts: the view starts at 20, so 44 - 20 = 24 points of it lie under the
    // inset. Its lower edge at 120 is far from the bottom one.
    EXPECT_EQ(top->safeAreaInsets(), UIEdgeInsetsMake(24, 0, 0, 0));
    EXPECT_EQ(full->safeAreaChanges, 1);
    EXPECT_EQ(middle->safeAreaChanges, 0);

    screen->setInterfaceOrientation(UIInterfaceOrientationLandscapeRight);
    NSRunLoop::mainRunLoop()->runUntilIdle();
    EXPECT_EQ(window->bounds().size, CGSizeMake(812, 375));
    // Turning the screen moves the top inset to both sides and gives a smaller one at the bottom.
    // The window has followed the screen to 812 x 375.
    EXPECT_EQ(window->safeAreaInsets(), UIEdgeInsetsMake(0, 44, 21, 44));
    EXPECT_EQ(full->safeAreaChanges, 2);

    // The screen outlives this test, so its size and orientation must not leak into the next one.
    screen->resetToDefaults();
    NSRunLoop::mainRunLoop()->runUntilIdle();
    EXPECT_EQ(window->safeAreaInsets(), UIEdgeInsetsMake(20, 0, 0, 0));  // the status bar
    // A view in no window has nothing to measure against, and its insets are zero.
    EXPECT_FALSE(UIView::viewWithFrame(CGRectZero)->safeAreaInsets().top);
}

// Tells, when its own insets change, which of the views met before it in the walk were marked for layout.
class SafeAreaProbe : public UIView {
public:
    std::function<void()> onChange;
    void safeAreaInsetsDidChange() override {
        if (onChange) onChange();
    }
};

TEST(UIView, NewSafeAreaLaysOutOnlyWhatReadsIt) {
    auto screen = UIScreen::mainScreen();
    auto window = makeWindow();
    const CGRect top = CGRectMake(0, 0, 375, 100);
    auto plain = UIView::viewWithFrame(top);
    auto guided = UIView::viewWithFrame(top);
    auto content = UIView::viewWithFrame(CGRectZero);
    // Without this the view's own frame would be turned into constraints, which would compete with
    // those activated below.
    content->setTranslatesAutoresizingMaskIntoConstraints(false);
    guided->addSubview(content);
    NSLayoutConstraint::activateConstraints(
        {content->topAnchor().constraintEqualToAnchor(guided->safeAreaLayoutGuide()->topAnchor()),
         content->leadingAnchor().constraintEqualToAnchor(guided->leadingAnchor()),
         content->widthAnchor().constraintEqualToConstant(10), content->heightAnchor().constraintEqualToConstant(10)});
    std::vector<std::string> log;
    auto logging = makeLogging(1, &log, top);
    auto probe = NSAlloc<SafeAreaProbe>();
    probe->initWithFrame(top);
    // The probe goes in last, so the walk that hands out new insets has already passed the other
    // three views when it gets there.
    for (auto& view : {plain, guided, UIView::Ptr(logging), UIView::Ptr(probe)}) window->addSubview(view);
    NSRunLoop::mainRunLoop()->runUntilIdle();
    EXPECT_EQ(content->frame(), CGRectMake(0, 20, 10, 10));
    std::vector<bool> marked;
    // Attached only after the first pass, so that the insets handed out on joining the window are
    // not recorded.
    probe->onChange = [&] {
        // The marks have to be read during the walk. The layout that follows clears them, and
        // afterwards the three views would look the same.
        for (auto& view : {plain, guided, UIView::Ptr(logging)}) marked.push_back(view->layer()->needsLayout());
    };
    log.clear();
    screen->setPortraitSafeAreaInsets(UIEdgeInsetsMake(44, 0, 34, 0));
    NSRunLoop::mainRunLoop()->runUntilIdle();
    // The plain view's layout reads no insets; the guide's constraints and a layoutSubviews of its own do.
    EXPECT_EQ(marked, (std::vector<bool>{false, true, true}));
    // The top of the content is tied to the guide, so it moves from 20 to 44 along with the inset.
    EXPECT_EQ(content->frame(), CGRectMake(0, 44, 10, 10));
    EXPECT_EQ(log, std::vector<std::string>{"1.layoutSubviews"});
    // Leaving out the layout does not mean leaving out the value: the plain view reports the new
    // inset all the same. Its bottom stays 0, as the view ends at 100.
    EXPECT_EQ(plain->safeAreaInsets(), UIEdgeInsetsMake(44, 0, 0, 0));
    screen->resetToDefaults();
    window->setHidden(true);
}

TEST(UIView, SizeQueriesAndMargins) {
    auto view = UIView::viewWithFrame(CGRectMake(5, 6, 30, 40));
    // A plain view has no opinion about its size and answers with the one it has, whatever is
    // offered.
    EXPECT_EQ(view->sizeThatFits({100, 100}), CGSizeMake(30, 40));
    EXPECT_EQ(view->intrinsicContentSize(), CGSizeMake(UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric));

    class Fixed : public UIView {
    public:
        CGSize sizeThatFits(CGSize) const override { return {12, 8}; }
    };
    auto fixed = NSNew<Fixed>();
    fixed->setFrame(CGRectMake(5, 6, 30, 40));
    fixed->sizeToFit();
    // sizeToFit takes the size from sizeThatFits and leaves the origin at (5, 6).
    EXPECT_EQ(fixed->frame(), CGRectMake(5, 6, 12, 8));

    EXPECT_EQ(view->layoutMargins(), UIEdgeInsetsMake(8, 8, 8, 8));
    auto parent = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
    parent->setLayoutMargins(UIEdgeInsetsMake(20, 20, 20, 20));
    auto child = UIView::viewWithFrame(CGRectMake(5, 0, 90, 100));
    parent->addSubview(child);
    child->setPreservesSuperviewLayoutMargins(true);
    // The child begins 5 points in from each side of the parent, so 20 - 5 = 15 of the side
    // margins still reach into it. At top and bottom the edges coincide and the full 20 applies.
    EXPECT_EQ(child->layoutMargins(), UIEdgeInsetsMake(20, 15, 20, 15));
}

TEST(UIView, DrawRectDrawsIntoTheLayer) {
    class Square : public UIView {
    public:
        int draws = 0;
        void drawRect(CGRect) override {
            ++draws;
            auto context = UIGraphicsGetCurrentContext();
            // A failed ASSERT returns from drawRect only, which is enough to avoid using a null
            // context in the lines below.
            ASSERT_NE(context, nullptr);
            cairo_t* cr = context->cairo();
            cairo_set_source_rgb(cr, 1, 0, 0);
            cairo_rectangle(cr, 0, 0, 5, 5);
            cairo_fill(cr);
        }
    };
    auto window = makeWindow();
    auto square = NSAlloc<Square>();
    square->initWithFrame(CGRectMake(10, 10, 10, 10));
    window->addSubview(square);
    auto bitmap = window->snapshotBitmap(1);
    ASSERT_TRUE(bitmap);
    // At scale 1 one point is one pixel, so view coordinates can be used directly to look up the
    // colour.
    auto pixel = [&](int x, int y) { return NimbravaTest::pixelAt(bitmap, size_t(x), size_t(y)).word(); };
    // The view starts at 10 and fills 5 points, so the red covers 10 to 15. The pixel at 12 lies
    // in it; the one at 17 is still inside the view but was not drawn on and stays fully
    // transparent.
    EXPECT_EQ(pixel(12, 12), 0xffff0000u);
    EXPECT_EQ(pixel(17, 17), 0u);
    // At least one, not exactly one: a picture at another scale than the screen's may need a
    // drawing of its own.
    EXPECT_GE(square->draws, 1);
}

TEST(UIView, FinderLooksUpIdentifiersTextsAndClasses) {
    class Label : public UIView {
    public:
        std::string text;
        std::string textForFinding() const override { return text; }
    };
    auto root = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
    auto a = NSNew<Label>();
    a->text = "Log in";
    auto b = NSNew<Label>();
    b->text = "Log out";
    b->setHidden(true);
    auto c = UIView::viewWithFrame(CGRectZero);
    // The identifier and the label are looked up in different ways: the identifier by its own
    // search, the label as if it were text on the screen.
    c->setAccessibilityIdentifier("login.password");
    c->setAccessibilityLabel("Password");
    root->addSubview(a);
    root->addSubview(b);
    a->addSubview(c);

    EXPECT_EQ(UIViewFinder::viewWithAccessibilityIdentifier(root, "login.password"), c);
    EXPECT_EQ(UIViewFinder::viewWithText(root, "Log in"), a);
    EXPECT_EQ(UIViewFinder::viewWithText(root, "Password"), c);
    EXPECT_EQ(UIViewFinder::viewsContainingText(root, "Log").size(), 2u);
    // The third argument leaves out hidden views, here b. It does not ask for a window, as a is
    // found although the tree is in none.
    EXPECT_EQ(UIViewFinder::viewsContainingText(root, "Log", true).size(), 1u);
    EXPECT_EQ(UIViewFinder::viewsOfClass<Label>(root).size(), 2u);
    EXPECT_EQ(UIViewFinder::viewOfClass<Label>(root, true), a);
    // The root itself counts, and so do subclasses: root, a, b and c make four.
    EXPECT_EQ(UIViewFinder::viewsOfClass<UIView>(root).size(), 4u);
    EXPECT_FALSE(UIViewFinder::viewWithText(root, "Sign up"));
    // isVisible is stricter than the flag used above, because it also wants the view to be on a
    // window.
    EXPECT_FALSE(UIViewFinder::isVisible(a));  // not in a window
}

TEST(UIView, TraitsFollowOverridesAndTheScreen) {
    class Observer : public UIView {
    public:
        std::vector<UIUserInterfaceStyle> previous;
        UIUserInterfaceStyle drawnWith = UIUserInterfaceStyleUnspecified;
        void traitCollectionDidChange(const UITraitCollection::Ptr& p) override { previous.push_back(p->userInterfaceStyle()); }
        // Notes the style that is current during the drawing, which has to be the view's own,
        // overrides included, and not that of the screen.
        void drawRect(CGRect) override { drawnWith = UITraitCollection::currentTraitCollection()->userInterfaceStyle(); }
    };
    auto window = makeWindow();
    auto parent = NSAlloc<Observer>();
    parent->initWithFrame(CGRectMake(0, 0, 100, 100));
    auto child = NSAlloc<Observer>();
    child->initWithFrame(CGRectMake(0, 0, 50, 50));
    // The provider chooses the colour each time it is resolved: black for dark traits, white for
    // the rest.
    auto adaptive = UIColor::colorWithDynamicProvider([](UITraitCollection& traits) {
        return traits.userInterfaceStyle() == UIUserInterfaceStyleDark ? UIColor::blackColor() : UIColor::whiteColor();
    });
    child->setBackgroundColor(adaptive);
    parent->addSubview(child);
    window->addSubview(parent);
    EXPECT_EQ(child->traitCollection()->userInterfaceStyle(), UIUserInterfaceStyleLight);
    EXPECT_EQ(child->traitCollection()->displayScale(), 2);
    // The layer holds a plain colour already resolved from the dynamic one. It therefore has to be
    // set anew whenever the traits change, which the checks after each change below confirm.
    EXPECT_EQ(*child->layer()->backgroundColor(), CGColor::white(1));

    parent->setOverrideUserInterfaceStyle(UIUserInterfaceStyleDark);
    EXPECT_EQ(child->traitCollection()->userInterfaceStyle(), UIUserInterfaceStyleDark);
    // One notice, carrying the style from before the change. The child is told although the
    // override was set on its parent.
    EXPECT_EQ(child->previous, std::vector<UIUserInterfaceStyle>{UIUserInterfaceStyleLight});
    EXPECT_EQ(*child->layer()->backgroundColor(), CGColor::white(0));
    window->render();
    EXPECT_EQ(child->drawnWith, UIUserInterfaceStyleDark);

    // The system appearance reaches only views without an override of their own.
    UIScreen::mainScreen()->setUserInterfaceStyle(UIUserInterfaceStyleDark);
    // The child was dark through its parent already, so the change of the screen makes no
    // difference to it and no notice is due.
    EXPECT_EQ(child->previous.size(), 1u);
    parent->setOverrideUserInterfaceStyle(UIUserInterfaceStyleUnspecified);  // dark all the same
    EXPECT_EQ(child->previous.size(), 1u);
    // Now nothing shields the child, and it follows the screen. This also gives the shared screen
    // its light style back.
    UIScreen::mainScreen()->setUserInterfaceStyle(UIUserInterfaceStyleLight);
    EXPECT_EQ(child->previous.back(), UIUserInterfaceStyleDark);
    EXPECT_EQ(*child->layer()->backgroundColor(), CGColor::white(1));

    // Moving under a dark view changes the traits too.
    auto dark = UIView::viewWithFrame(CGRectZero);
    dark->setOverrideUserInterfaceStyle(UIUserInterfaceStyleDark);
    window->addSubview(dark);
    // The child leaves its light parent for a dark one. No style is set in this step, so the move
    // itself has to bring the colour up to date.
    dark->addSubview(child);
    EXPECT_EQ(*child->layer()->backgroundColor(), CGColor::white(0));
}

TEST(UIView, DrawRectRunsOnceUntilMarked) {
    class Counting : public UIView {
    public:
        int draws = 0;
        void drawRect(CGRect) override { ++draws; }
    };
    auto window = makeWindow();
    auto view = NSAlloc<Counting>();
    view->initWithFrame(CGRectMake(0, 0, 50, 50));
    auto plain = UIView::viewWithFrame(CGRectMake(0, 60, 50, 50));
    window->addSubview(view);
    window->addSubview(plain);
    window->render();
    window->render();
    view->setFrame(CGRectMake(10, 0, 50, 50));  // moving reuses the picture
    window->render();
    // Three renders and one move needed a single drawing, because the stored picture is used again
    // as long as nothing is marked.
    EXPECT_EQ(view->draws, 1);
    view->setNeedsDisplay();
    // Marking twice before a render still gives one drawing.
    view->setNeedsDisplay();
    window->render();
    EXPECT_EQ(view->draws, 2);
    // With this mode a new size causes a drawing even without setNeedsDisplay. The width goes from
    // 50 to 60 to set it off.
    view->setContentMode(UIViewContentModeRedraw);
    view->setFrame(CGRectMake(10, 0, 60, 50));
    window->render();
    EXPECT_EQ(view->draws, 3);
    window->render();
    EXPECT_TRUE(view->layer()->drawsContent());
    EXPECT_FALSE(plain->layer()->drawsContent());  // a view that draws nothing keeps no store
}

// A view that builds its content anew in drawRect (a carrier subview, the old one removed) may be drawn by a
// picture taken at another scale than the screen's, which runs drawRect while the tree is being composed.
TEST(UIView, DrawRectThatReplacesItsSubviewsIsComposedSafely) {
    class Rebuilding : public UIView {
    public:
        int draws = 0;
        UIView::Ptr carrier;
        void drawRect(CGRect) override {
            ++draws;
            // The old carrier goes while the tree around it may be in the middle of being
            // composed. Composing must not rely on the list of subviews staying as it was when it
            // began.
            if (carrier) carrier->removeFromSuperview();
            carrier = UIView::viewWithFrame(CGRectMake(10, 10, 20, 20));
            // The colours alternate, red for odd drawings and blue for even ones, so a pixel tells
            // which drawing the picture shows.
            carrier->setBackgroundColor(draws % 2 ? UIColor::redColor() : UIColor::blueColor());
            addSubview(carrier);
        }
    };
    auto window = makeWindow();
    // The test rests on this: at the same scale as the screen a picture could use the stored
    // drawing, and drawRect would not run during the composing.
    ASSERT_NE(window->screen()->scale(), 1);
    auto view = NSAlloc<Rebuilding>();
    view->initWithFrame(CGRectMake(0, 100, 50, 50));
    window->addSubview(view);
    for (int round = 1; round <= 3; ++round) {
        auto bitmap = window->snapshotBitmap(1);
        ASSERT_TRUE(bitmap);
        // The carrier the drawing made is the one in the picture.
        EXPECT_EQ(NimbravaTest::pixelAt(bitmap, 20, 120).word(), view->draws % 2 ? 0xffff0000u : 0xff0000ffu) << round;
        // Each drawing added a carrier and removed the one before, so just one is left after any
        // round.
        EXPECT_EQ(view->subviews().size(), 1u);
    }
    EXPECT_GE(view->draws, 3);
}

// A drawing that removes a sibling drawn after it: on the screen's frame, in a picture at another scale, and on a
// frame where both wait to be drawn under an opaque view that covers the window.
TEST(UIView, DrawRectThatRemovesALaterSiblingIsComposedSafely) {
    class Removing : public UIView {
    public:
        std::weak_ptr<UIView> sibling;
        void drawRect(CGRect) override {
            // The locked pointer keeps the sibling alive until the if statement ends. After that
            // the view may be destroyed, while the drawing pass that called this is still going
            // on.
            if (auto view = sibling.lock()) view->removeFromSuperview();
        }
    };
    enum class Take { Frame, Picture, CoveredFrame };
    for (Take take : {Take::Frame, Take::Picture, Take::CoveredFrame}) {
        auto window = makeWindow();
        auto parent = UIView::viewWithFrame(CGRectMake(0, 100, 100, 100));
        window->addSubview(parent);
        auto removing = NSAlloc<Removing>();
        removing->initWithFrame(CGRectMake(0, 0, 50, 50));
        removing->setBackgroundColor(UIColor::blueColor());
        parent->addSubview(removing);
        // Uses the same class so that it has something to draw and is waiting its turn. Its own
        // sibling pointer stays empty, so its drawRect does nothing.
        auto sibling = NSAlloc<Removing>();
        sibling->initWithFrame(CGRectMake(50, 50, 50, 50));
        sibling->setBackgroundColor(UIColor::redColor());
        parent->addSubview(sibling);
        removing->sibling = sibling;
        sibling.reset();  // the tree holds it alone
        // The cover goes in last and fills the window, so the two views below it have drawings
        // pending on a frame where they cannot be seen.
        if (take == Take::CoveredFrame) {
            auto cover = UIView::viewWithFrame(window->bounds());
            cover->setBackgroundColor(UIColor::whiteColor());
            window->addSubview(cover);
        }
        // The gtest macros are built to stand in an unbraced if, so the else below belongs to this
        // condition and not to one inside the macro.
        if (take == Take::Picture) ASSERT_TRUE(window->snapshotBitmap(1));
        else window->render();
        // Checks that the view is really gone, not merely detached: nothing may still hold it when
        // the pass is over.
        EXPECT_TRUE(removing->sibling.expired()) << int(take);
        EXPECT_EQ(parent->subviews().size(), 1u) << int(take);
    }
}

TEST(UIView, SnapshotViewShowsTheTree) {
    // The card is in no window and has a position away from the origin. Neither matters to the
    // picture: the snapshot has the card's size and starts at 0, 0.
    auto card = UIView::viewWithFrame(CGRectMake(30, 30, 20, 10));
    card->setBackgroundColor(UIColor::redColor());
    auto snapshot = card->snapshotViewAfterScreenUpdates(true);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->frame(), CGRectMake(0, 0, 20, 10));
    ASSERT_TRUE(snapshot->layer()->contents());
    // The picture is taken at the screen's scale of 2, so 20 points become 40 pixels.
    EXPECT_EQ(snapshot->layer()->contents()->width(), 40u);
    card->setBackgroundColor(UIColor::blueColor());  // a picture, not a live view
    auto window = makeWindow();
    window->addSubview(snapshot);
    auto bitmap = window->snapshotBitmap(1);
    // Still red, although the card turned blue before the snapshot was put on the window.
    EXPECT_EQ(NimbravaTest::pixelAt(bitmap, 5, 5).word(), 0xffff0000u);
    // A view without any area has nothing to show, and the answer is null instead of an empty
    // picture.
    EXPECT_FALSE(UIView::viewWithFrame(CGRectZero)->snapshotViewAfterScreenUpdates(false));
}

}  // namespace

// A scroll view inside the content of a scrolled one moves with it, as every other view there does.
TEST(UIView, AScrollViewInsideAScrolledOneMovesWithIt) {
    auto window = makeWindow();
    auto outer = NSAlloc<UIScrollView>();
    outer->initWithFrame(CGRectMake(0, 100, 100, 100));
    outer->setContentSize(CGSizeMake(100, 400));
    window->addSubview(outer);
    // A plain view between the two scroll views, so that the inner one is moved through an
    // ordinary parent and not as a direct subview of the outer one.
    auto holder = UIView::viewWithFrame(CGRectMake(0, 0, 100, 300));
    outer->addSubview(holder);
    auto inner = NSAlloc<UIScrollView>();
    inner->initWithFrame(CGRectMake(0, 0, 100, 300));
    inner->setScrollEnabled(false);
    inner->setContentSize(CGSizeMake(100, 300));
    // A negative offset pushes the content down by 36, so the top card covers 136 to 156 on the
    // screen while the outer view has not been scrolled.
    inner->setContentOffset(CGPointMake(0, -36));
    holder->addSubview(inner);
    auto top = UIView::viewWithFrame(CGRectMake(0, 0, 100, 20));
    top->setBackgroundColor(UIColor::redColor());
    inner->addSubview(top);
    auto low = UIView::viewWithFrame(CGRectMake(0, 200, 100, 20));
    low->setBackgroundColor(UIColor::blueColor());
    inner->addSubview(low);
    // Rounded and clipped cards have to move along as well. The pixels are read at x = 50, far
    // from the corners, so the rounding does not affect the colours.
    for (const auto& card : {top, low}) {
        card->layer()->setCornerRadius(4);
        card->layer()->setMasksToBounds(true);
    }
    auto pixel = [&](int y) {
        // A new picture for each reading, so that it shows the offset set just before.
        auto bitmap = window->snapshotBitmap(1);
        return NimbravaTest::pixelAt(bitmap, 50, size_t(y)).word();
    };
    EXPECT_EQ(pixel(140), 0xffff0000u);
    outer->setContentOffset(CGPointMake(0, 200));
    // The low view at 100 + 36 + 200 - 200 on the screen; the top one scrolled out of the outer view.
    EXPECT_EQ(pixel(140), 0xff0000ffu);
    // This point is just inside the upper edge of the outer view. The red card has moved up by
    // 200, to -64, so it must not show here.
    EXPECT_NE(pixel(105), 0xffff0000u);
}
