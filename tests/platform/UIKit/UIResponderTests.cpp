/*
 * Checks which view holds the focus and which one gets a touch. The first test moves the first
 * responder between two focusable views, through refusal, forced ending and removal from the
 * window. The others inject touches and follow them from the view that is hit up the responder
 * chain, and between overlapping windows. Each test makes its own key window, since focus and
 * touch delivery depend on views being in one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIKit/UIApplication.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIWindow.h"

namespace {

// Accepts focus and can be told not to give it up. It counts the calls to resignFirstResponder
// before passing them on to UIView, so a test can see that the view was asked to step down.
class Field : public UIView {
public:
    bool refuseResign = false;
    int resigned = 0;
    bool canBecomeFirstResponder() const override { return true; }
    bool canResignFirstResponder() const override { return !refuseResign; }
    bool resignFirstResponder() override {
        ++resigned;
        return UIView::resignFirstResponder();
    }
};

std::shared_ptr<Field> makeField() {
    auto field = NSAlloc<Field>();
    field->initWithFrame(CGRectMake(0, 0, 100, 30));
    return field;
}

TEST(UIResponder, FirstResponderMovesBetweenViewsInAWindow) {
    auto window = UIWindow::windowWithScreenBounds();
    window->makeKeyAndVisible();
    auto a = makeField(), b = makeField();
    auto container = UIView::viewWithFrame(CGRectMake(0, 0, 200, 200));
    EXPECT_FALSE(a->becomeFirstResponder());  // not in a window
    window->addSubview(container);
    container->addSubview(a);
    container->addSubview(b);
    EXPECT_FALSE(container->becomeFirstResponder());  // plain views do not take focus

    EXPECT_TRUE(a->becomeFirstResponder());
    EXPECT_TRUE(a->isFirstResponder());
    // Taking the focus makes the current holder resign first, hence the count of one on a.
    EXPECT_TRUE(b->becomeFirstResponder());
    EXPECT_EQ(a->resigned, 1);
    EXPECT_EQ(UIResponder::currentFirstResponder(), b);

    // While b refuses, a cannot take over and an unforced endEditing on their container fails too;
    // the forced one overrules the refusal.
    b->refuseResign = true;
    EXPECT_FALSE(a->becomeFirstResponder());
    EXPECT_FALSE(container->endEditing(false));
    EXPECT_TRUE(b->isFirstResponder());
    EXPECT_TRUE(container->endEditing(true));  // forced
    EXPECT_FALSE(b->isFirstResponder());

    // Leaving the window resigns.
    b->refuseResign = false;
    ASSERT_TRUE(a->becomeFirstResponder());
    // The focus is on a, yet its container is what goes: leaving the window along with an ancestor
    // is enough.
    container->removeFromSuperview();
    EXPECT_FALSE(a->isFirstResponder());
    EXPECT_FALSE(UIResponder::currentFirstResponder());
}

TEST(UIResponder, UnhandledTouchesTravelUpTheChain) {
    struct Recorder : UIView {
        std::vector<std::string> log;
        // Neither override calls the base, so a touch that gets here goes no further up the chain.
        void touchesBegan(const UITouchSet&, UIEvent*) override { log.push_back("began"); }
        void touchesEnded(const UITouchSet&, UIEvent*) override { log.push_back("ended"); }
    };
    auto window = UIWindow::windowWithScreenBounds();
    window->makeKeyAndVisible();
    auto parent = NSAlloc<Recorder>();
    parent->initWithFrame(CGRectMake(0, 0, 200, 200));
    // Covers (10, 10) to (60, 60) of the parent, so the tap at (20, 20) hits this view first.
    auto child = UIView::viewWithFrame(CGRectMake(10, 10, 50, 50));
    window->addSubview(parent);
    parent->addSubview(child);
    EXPECT_EQ(child->nextResponder(), parent);
    EXPECT_EQ(window->nextResponder(), nullptr);

    UIEventInjector input(window);
    input.tap({20, 20});  // the child does not handle it
    EXPECT_EQ(parent->log, (std::vector<std::string>{"began", "ended"}));

    // A view that takes one touch at a time gets no second finger.
    struct Counter : UIView {
        // The largest number of touches the event held for this view during one touchesBegan.
        size_t most = 0;
        void touchesBegan(const UITouchSet&, UIEvent* event) override {
            most = std::max(most, event->touchesForView(self<UIView>()).size());
            began += 1;
        }
        int began = 0;
    };
    auto counter = NSAlloc<Counter>();
    counter->initWithFrame(CGRectMake(0, 300, 300, 300));
    window->addSubview(counter);
    // Both fingers land inside the view, but multiple touch is off until a test turns it on, so a
    // single touch gets through.
    input.touchesDown({{0, {50, 350}}, {1, {100, 350}}});
    input.touchesUp({0, 1});
    EXPECT_EQ(counter->began, 1);
    counter->setMultipleTouchEnabled(true);
    input.touchesDown({{0, {50, 350}}, {1, {100, 350}}});
    input.touchesUp({0, 1});
    // Two fingers put down together arrive in one call, so began rises by one while most reaches
    // 2.
    EXPECT_EQ(counter->began, 2);
    EXPECT_EQ(counter->most, 2u);

    // Nothing arrives while the application ignores events.
    auto app = UIApplication::sharedApplication();
    // The application object is shared, so this must be paired with the end call, or later touches
    // would be ignored as well.
    app->beginIgnoringInteractionEvents();
    input.tap({20, 20});
    app->endIgnoringInteractionEvents();
    EXPECT_EQ(parent->log.size(), 2u);
}

TEST(UIResponder, TouchesGoToTheFrontmostWindowThatTakesThem) {
    struct Counter : UIView {
        int began = 0;
        CGPoint at{};
        void touchesBegan(const UITouchSet& t, UIEvent*) override {
            ++began;
            at = UITouchSetAnyObject(t)->locationInView(self<UIView>());
        }
    };
    auto main = UIWindow::windowWithScreenBounds();
    main->makeKeyAndVisible();
    auto back = NSAlloc<Counter>();
    back->initWithFrame(main->bounds());
    main->addSubview(back);
    // A floating window at alert level over part of the screen, not key.
    auto floating = NSAlloc<UIWindow>();
    floating->initWithFrame(CGRectMake(100, 100, 100, 100));
    floating->setWindowLevel(UIWindowLevelAlert);
    floating->setHidden(false);
    auto front = NSAlloc<Counter>();
    front->initWithFrame(floating->bounds());
    floating->addSubview(front);

    // Made without a window, so the window is picked by the point touched.
    UIEventInjector input;
    input.tap({150, 160});
    EXPECT_EQ(front->began, 1);
    // The floating window's origin is taken off: (150, 160) less (100, 100) is (50, 60).
    EXPECT_EQ(front->at, CGPointMake(50, 60));
    input.tap({50, 50});
    EXPECT_EQ(back->began, 1);
    // Given a view instead of a point, the tap lands on its centre, (50, 50) in this square of
    // 100.
    input.tap(front, 1);
    EXPECT_EQ(front->began, 2);
    EXPECT_EQ(front->at, CGPointMake(50, 50));
    floating->setHidden(true);
    input.tap({150, 160});
    EXPECT_EQ(back->began, 2);

    // An exclusive-touch view keeps other views' fingers away while it is touched.
    back->setFrame(CGRectMake(0, 0, 187, 667));
    auto other = NSAlloc<Counter>();
    other->initWithFrame(CGRectMake(187, 0, 188, 667));
    main->addSubview(other);
    back->setExclusiveTouch(true);
    // Finger 0 has to be down still when finger 1 lands, because the exclusive hold lasts only
    // while the view is touched.
    input.touchDown({50, 300}, 0);
    input.touchDown({300, 300}, 1);
    input.touchesUp({0, 1});
    EXPECT_EQ(other->began, 0);
    back->setExclusiveTouch(false);
    input.touchDown({50, 300}, 0);
    input.touchDown({300, 300}, 1);
    input.touchesUp({0, 1});
    EXPECT_EQ(other->began, 1);
}

}  // namespace
