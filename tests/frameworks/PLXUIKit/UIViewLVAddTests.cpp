/*
 * Exercises the view helpers on real view trees: frame accessors, searches, walks, removal,
 * animation, coordinate conversion and snapshots. Row lays out children and records what happens
 * to it, Focusable is a first responder that can refuse to resign, and Card and Badge are types to
 * search for. makeWindow supplies the visible window that alpha, responder and layout tests depend
 * on. Screen, process information and run loop are shared state; the animation tests advance time
 * by hand and the safe area test restores what it changes. Frames are chosen so that mixed-up
 * edges or offsets give different numbers.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSProcessInfo.h"
#include "PLXUIKit/UIView+LVAdd.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UITextField.h"
#include "UIKit/UITextView.h"
#include "UIKit/UIWindow.h"
#include "support/GeometryPrinters.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

// Lays out its two children from its own size in its layout pass, and counts size changes.
class Row : public UIView {
public:
    // The children exist from construction on with a zero frame; they get a real one in the first
    // layout pass.
    UIView::Ptr leading = UIView::viewWithFrame(CGRectZero);
    UIView::Ptr trailing = UIView::viewWithFrame(CGRectZero);
    int sizeChanges = 0;
    // Holds strong references, so the order can still be compared after the views have left the
    // row.
    std::vector<UIView::Ptr> removedInOrder;

    void initWithFrame(CGRect frame) override {
        UIView::initWithFrame(frame);
        // The order of adding fixes the subview order: leading at the back, trailing in front of
        // it. The removal test relies on this.
        addSubview(leading);
        addSubview(trailing);
    }
    // For a row of 300 x 44 this gives leading (10, 5, 40, 34) and trailing (240, 5, 50, 34).
    // Trailing hangs on the right edge, so it moves when the row's width changes.
    void layoutSubviews() override {
        CGSize size = bounds().size;
        leading->setFrame(CGRectMake(10, 5, 40, size.height - 10));
        trailing->setFrame(CGRectMake(size.width - 60, 5, 50, size.height - 10));
    }
    void willRemoveSubview(const UIView::Ptr& subview) override { removedInOrder.push_back(subview); }

protected:
    // Counts calls, not the amount of change, so a setter that changed width and height one after
    // the other would count as 2.
    void boundsSizeDidChange(CGSize) override { ++sizeChanges; }
};

// A responder of its own kind, neither a text field nor a text view; may refuse to resign.
class Focusable : public UIView {
public:
    bool refuses = false;
    bool canBecomeFirstResponder() const override { return true; }
    // A refusal returns before the base class is asked, so the view really stays first responder
    // and does not merely report failure.
    bool resignFirstResponder() override { return refuses ? false : UIView::resignFirstResponder(); }
};

// Adds nothing to UIView; it is there so that a search by class has something to tell apart. Badge
// derives from it to show that a search for the base class accepts a subclass.
class Card : public UIView {};
class Badge : public Card {};

// The window is made key and visible because several helpers give a different answer for a view
// without a visible window: lv_visibleAlpha, for one, gives 0. A later call makes its own window
// the key one.
UIWindow::Ptr makeWindow(CGRect frame) {
    auto window = NSAlloc<UIWindow>();
    window->initWithFrame(frame);
    window->setBackgroundColor(UIColor::whiteColor());
    window->makeKeyAndVisible();
    return window;
}

}  // namespace

TEST(UIViewLVAdd, FrameAccessorsAfterALayoutPass) {
    auto window = makeWindow(CGRectMake(0, 0, 320, 200));
    auto row = NSAlloc<Row>();
    // This initialiser takes a size and no origin, so the row is moved separately below.
    UIViewLVAdd::lv_initWithSize(row, CGSizeMake(300, 44));
    window->addSubview(row);
    UIViewLVAdd::setOrigin(row, CGPointMake(10, 20));
    // Trailing still has its zero frame before this call; the numbers below exist only after
    // layoutSubviews has run.
    window->layoutIfNeeded();

    const auto& t = row->trailing;
    // From a row of 300 x 44: left is 300 - 60 = 240, right 240 + 50 = 290, bottom 5 + 34 = 39,
    // and the centre is (240 + 25, 5 + 17) = (265, 22).
    EXPECT_EQ(UIViewLVAdd::left(t), 240);
    EXPECT_EQ(UIViewLVAdd::top(t), 5);
    EXPECT_EQ(UIViewLVAdd::right(t), 290);
    EXPECT_EQ(UIViewLVAdd::bottom(t), 39);
    EXPECT_EQ(UIViewLVAdd::width(t), 50);
    EXPECT_EQ(UIViewLVAdd::height(t), 34);
    EXPECT_EQ(UIViewLVAdd::centerX(t), 265);
    EXPECT_EQ(UIViewLVAdd::centerY(t), 22);
    EXPECT_EQ(UIViewLVAdd::origin(row), CGPointMake(10, 20));
    EXPECT_EQ(UIViewLVAdd::size(row), CGSizeMake(300, 44));

    // A wider row lays its trailing child out again.
    UIViewLVAdd::setWidth(row, 360);
    // Trailing moves in this pass and not in setWidth: its left becomes 360 - 60 = 300 and its
    // right 350. The row's own left stays at 10, because setting a width keeps the origin.
    window->layoutIfNeeded();
    EXPECT_EQ(UIViewLVAdd::right(t), 350);
    EXPECT_EQ(UIViewLVAdd::left(row), 10);
}

TEST(UIViewLVAdd, EachSetterChangesOnlyItsPart) {
    const CGRect start = CGRectMake(10, 20, 40, 30);  // centre (30, 35)
    struct Case {
        const char* name;
        std::function<void(const UIView::Ptr&)> set;
        // The edge and centre setters move the view and keep its size: right 100 gives x 100 - 40
        // = 60, and centerY 100 gives y 100 - 15 = 85. Width, height and size keep the origin, not
        // the centre.
        CGRect expected;
    } cases[] = {
        {"left", [](auto& v) { UIViewLVAdd::setLeft(v, 5); }, CGRectMake(5, 20, 40, 30)},
        {"top", [](auto& v) { UIViewLVAdd::setTop(v, 7); }, CGRectMake(10, 7, 40, 30)},
        {"right", [](auto& v) { UIViewLVAdd::setRight(v, 100); }, CGRectMake(60, 20, 40, 30)},
        {"bottom", [](auto& v) { UIViewLVAdd::setBottom(v, 100); }, CGRectMake(10, 70, 40, 30)},
        {"width", [](auto& v) { UIViewLVAdd::setWidth(v, 80); }, CGRectMake(10, 20, 80, 30)},
        {"height", [](auto& v) { UIViewLVAdd::setHeight(v, 60); }, CGRectMake(10, 20, 40, 60)},
        {"centerX", [](auto& v) { UIViewLVAdd::setCenterX(v, 100); }, CGRectMake(80, 20, 40, 30)},
        {"centerY", [](auto& v) { UIViewLVAdd::setCenterY(v, 100); }, CGRectMake(10, 85, 40, 30)},
        {"origin", [](auto& v) { UIViewLVAdd::setOrigin(v, CGPointMake(1, 2)); }, CGRectMake(1, 2, 40, 30)},
        {"size", [](auto& v) { UIViewLVAdd::setSize(v, CGSizeMake(8, 9)); }, CGRectMake(10, 20, 8, 9)},
    };
    for (const auto& c : cases) {
        // A fresh view for each case, so the result of one setter is not the starting point of the
        // next.
        auto view = UIView::viewWithFrame(start);
        c.set(view);
        EXPECT_EQ(view->frame(), c.expected) << c.name;
    }

    // One geometry change per call: a new size is one change, not a width and then a height.
    auto row = NSAlloc<Row>();
    // The first frame must not count as a size change, or the count below would be 2.
    row->initWithFrame(start);
    UIViewLVAdd::setSize(row, CGSizeMake(100, 100));
    EXPECT_EQ(row->sizeChanges, 1);

    // nil answers zero.
    EXPECT_EQ(UIViewLVAdd::right(nullptr), 0);
    // There is no result to look at; the check is that the call returns.
    UIViewLVAdd::setCenterX(nullptr, 3);
}

TEST(UIViewLVAdd, SafeAreaInsetsAreZeroBeforeSystemEleven) {
    auto screen = UIScreen::mainScreen();
    auto process = NSProcessInfo::processInfo();
    // Kept so that the real version can be put back: the process information is shared with other
    // tests.
    std::string version = process->systemVersion();
    // Set before the window exists, so the window and its view are laid out with these insets.
    screen->setPortraitSafeAreaInsets(UIEdgeInsetsMake(44, 0, 34, 0));
    auto window = makeWindow(screen->bounds());
    auto view = UIView::viewWithFrame(window->bounds());
    window->addSubview(view);
    window->layoutIfNeeded();
    UIWindow::updateAllWindows();

    EXPECT_EQ(UIViewLVAdd::lv_safeAreaInsets(view), view->safeAreaInsets());
    // Pins the value as well, since the comparison above would also succeed if both sides were
    // zero.
    EXPECT_EQ(UIViewLVAdd::lv_safeAreaInsets(view).bottom, 34);
    // The view still has its insets; the helper must answer zero because of the version alone.
    process->setSystemVersion("10.3");
    EXPECT_EQ(UIViewLVAdd::lv_safeAreaInsets(view), UIEdgeInsetsZero);
    // This test uses EXPECT and no ASSERT, so a failed check does not skip these two restoring
    // lines.
    process->setSystemVersion(version);
    screen->resetToDefaults();
}

TEST(UIViewLVAdd, VisibleAlphaMultipliesUpToTheWindow) {
    auto window = makeWindow(CGRectMake(0, 0, 100, 100));
    auto outer = UIView::viewWithFrame(CGRectMake(0, 0, 50, 50));
    auto inner = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    outer->addSubview(inner);
    EXPECT_EQ(UIViewLVAdd::lv_visibleAlpha(inner), 0);  // in no window

    window->addSubview(outer);
    outer->setAlpha(0.5);
    inner->setAlpha(0.5);
    // The product of the chain: 0.5 * 0.5 * 1 for the window. Halving the window's alpha as well
    // gives 0.125 below.
    EXPECT_DOUBLE_EQ(UIViewLVAdd::lv_visibleAlpha(inner), 0.25);
    window->setAlpha(0.5);
    EXPECT_DOUBLE_EQ(UIViewLVAdd::lv_visibleAlpha(inner), 0.125);
    // Asked about the window itself, the answer is its own alpha.
    EXPECT_DOUBLE_EQ(UIViewLVAdd::lv_visibleAlpha(window), 0.5);

    // Hidden counts as 0 in the product, whatever the alpha values are, even when it is an
    // ancestor that is hidden.
    outer->setHidden(true);
    EXPECT_EQ(UIViewLVAdd::lv_visibleAlpha(inner), 0);
    window->setHidden(true);
    EXPECT_EQ(UIViewLVAdd::lv_visibleAlpha(window), 0);
}

TEST(UIViewLVAdd, FindsSubviewsAndSuperviewsOfAClass) {
    auto root = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
    auto plain = UIView::viewWithFrame(CGRectZero);
    auto holder = UIView::viewWithFrame(CGRectZero);
    auto grandchild = NSNew<Card>();
    auto firstBadge = NSNew<Badge>();
    auto secondCard = NSNew<Card>();
    root->addSubview(plain);
    root->addSubview(holder);
    holder->addSubview(grandchild);
    // The one Card so far sits below holder, one level too deep, so the answer is null.
    EXPECT_EQ(UIViewLVAdd::lv_findSubViewWithSubViewClass<Card>(root), nullptr);  // grandchildren are not searched

    root->addSubview(firstBadge);
    root->addSubview(secondCard);
    EXPECT_EQ(UIViewLVAdd::lv_findSubViewWithSubViewClass<Card>(root), firstBadge);  // a subclass, earlier in the array
    EXPECT_EQ(UIViewLVAdd::lv_findSubViewWithSubViewClass<Badge>(root), firstBadge);

    auto deep = NSNew<Card>();
    grandchild->addSubview(deep);
    EXPECT_EQ(UIViewLVAdd::lv_findSuperViewWithSuperViewClass<Card>(deep), grandchild);  // never the view itself
    EXPECT_EQ(UIViewLVAdd::lv_findSuperViewWithSuperViewClass<Card>(grandchild), nullptr);
    // A UIView search matches any superview, so this shows that the nearest one wins: holder and
    // not root.
    EXPECT_EQ(UIViewLVAdd::lv_findSuperViewWithSuperViewClass<UIView>(grandchild), holder);
}

TEST(UIViewLVAdd, FindsTheTextInputThatIsFirstResponder) {
    auto window = makeWindow(CGRectMake(0, 0, 320, 200));
    auto form = UIView::viewWithFrame(window->bounds());
    // Added ahead of the text inputs and able to become first responder, so a search that accepted
    // any responder would find it further down.
    auto custom = NSNew<Focusable>();
    auto field = NSNew<UITextField>();
    field->setFrame(CGRectMake(0, 0, 100, 30));
    auto box = UIView::viewWithFrame(CGRectMake(0, 40, 320, 100));
    auto textView = NSNew<UITextView>();
    textView->setFrame(CGRectMake(0, 0, 100, 50));
    window->addSubview(form);
    form->addSubview(custom);
    form->addSubview(field);
    form->addSubview(box);
    box->addSubview(textView);

    EXPECT_EQ(UIViewLVAdd::lv_findFirstResponder(form), nullptr);
    ASSERT_TRUE(textView->becomeFirstResponder());
    EXPECT_EQ(UIViewLVAdd::lv_findFirstResponder(form), textView);
    // Becoming first responder takes the role away from the text view. That is why the search in
    // box, which holds only the text view, finds nothing two lines below.
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(UIViewLVAdd::lv_findFirstResponder(form), field);
    EXPECT_EQ(UIViewLVAdd::lv_findFirstResponder(box), nullptr);

    // A first responder of another kind is not the answer.
    ASSERT_TRUE(custom->becomeFirstResponder());
    EXPECT_EQ(UIViewLVAdd::lv_findFirstResponder(form), nullptr);

    // Resigning answers YES whatever the responder says.
    custom->refuses = true;
    // Unlike lv_findFirstResponder, this search accepts a responder of any kind. YES means that
    // one was found, not that it gave up the role, as the next line shows.
    EXPECT_TRUE(UIViewLVAdd::lv_findAndResignFirstResponder(form));
    EXPECT_TRUE(custom->isFirstResponder());
    custom->refuses = false;
    EXPECT_TRUE(UIViewLVAdd::lv_findAndResignFirstResponder(form));
    EXPECT_FALSE(custom->isFirstResponder());
    // Nobody in the form is first responder any more, so there is nothing to find and the answer
    // is NO.
    EXPECT_FALSE(UIViewLVAdd::lv_findAndResignFirstResponder(form));
}

TEST(UIViewLVAdd, FindsTheControllerAlongTheResponderChain) {
    auto window = makeWindow(CGRectMake(0, 0, 320, 480));
    auto controller = NSNew<UIViewController>();
    // Puts the controller's view into the window, which links the label's chain: label, cell,
    // controller's view, controller.
    window->setRootViewController(controller);
    auto cell = UIView::viewWithFrame(CGRectMake(0, 0, 320, 44));
    auto label = UIView::viewWithFrame(CGRectMake(0, 0, 100, 20));
    controller->view()->addSubview(cell);
    cell->addSubview(label);
    window->layoutIfNeeded();

    EXPECT_EQ(UIViewLVAdd::lv_viewController(label), controller);
    EXPECT_EQ(UIViewLVAdd::lv_viewController(controller->view()), controller);
    // The search goes upwards from the receiver, so the window does not find the controller that
    // lies below it.
    EXPECT_EQ(UIViewLVAdd::lv_viewController(window), nullptr);
    EXPECT_EQ(UIViewLVAdd::lv_viewController(UIView::viewWithFrame(CGRectZero)), nullptr);
}

TEST(UIViewLVAdd, RecursiveFindDescendsIntoTheFirstChosenSubview) {
    auto root = UIView::viewWithFrame(CGRectZero);
    auto a = UIView::viewWithFrame(CGRectZero), b = UIView::viewWithFrame(CGRectZero);
    auto a1 = UIView::viewWithFrame(CGRectZero), b1 = UIView::viewWithFrame(CGRectZero);
    // The tags spell out the tree: 1 is the parent of 11, and 2 is the parent of 21.
    a->setTag(1), b->setTag(2), a1->setTag(11), b1->setTag(21);
    root->addSubview(a), root->addSubview(b);
    a->addSubview(a1), b->addSubview(b1);

    // Descends into a (tag 1) and stops at the wanted tag.
    auto stopAt = [](NSInteger wanted) {
        // The block gives two answers: *stop ends the search with this view as the result, and the
        // return value says whether to descend into it. For 11, a returns true without stopping,
        // the search enters a, and a1 stops it.
        return [wanted](const UIView::Ptr& view, bool* stop) {
            if (view->tag() == wanted) *stop = true;
            return view->tag() == 1;
        };
    };
    EXPECT_EQ(UIViewLVAdd::lv_findViewRecursively(root, stopAt(11)), a1);
    // Once inside a, b1 is never reached: the answer is nil although a later sibling would match.
    EXPECT_EQ(UIViewLVAdd::lv_findViewRecursively(root, stopAt(21)), nullptr);
    // A stop at the top level without descending.
    EXPECT_EQ(UIViewLVAdd::lv_findViewRecursively(root, [](const UIView::Ptr& view, bool* stop) {
                  *stop = view->tag() == 2;
                  // Returning false keeps the search on this level, so after a it goes on to b,
                  // where stop is set.
                  return false;
              }),
              b);
}

TEST(UIViewLVAdd, WalksDownDepthFirstAndUpToTheRoot) {
    auto root = UIView::viewWithFrame(CGRectZero);
    auto a = UIView::viewWithFrame(CGRectZero), b = UIView::viewWithFrame(CGRectZero);
    auto a1 = UIView::viewWithFrame(CGRectZero);
    root->setTag(0), a->setTag(1), b->setTag(2), a1->setTag(11);
    root->addSubview(a), root->addSubview(b), a->addSubview(a1);

    std::vector<NSInteger> down, up;
    UIViewLVAdd::lv_runBlockOnAllSubviews(root, [&](const UIView::Ptr& v) { down.push_back(v->tag()); });
    UIViewLVAdd::lv_runBlockOnAllSuperviews(a1, [&](const UIView::Ptr& v) { up.push_back(v->tag()); });
    // The receiver comes first, then each branch to its end: a and its child a1 before the sibling
    // b.
    EXPECT_EQ(down, (std::vector<NSInteger>{0, 1, 11, 2}));
    // The starting view is included here too, followed by its superviews from the nearest to the
    // root.
    EXPECT_EQ(up, (std::vector<NSInteger>{11, 1, 0}));
}

TEST(UIViewLVAdd, EnablesAndDisablesEveryControlAndTextView) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    auto toggle = NSNew<UISwitch>();
    auto textView = NSNew<UITextView>();
    auto plain = UIView::viewWithFrame(CGRectZero);
    button->addSubview(plain);
    // The switch and the text view sit inside a plain view, so the walk has to pass through views
    // that have nothing to disable.
    plain->addSubview(toggle);
    plain->addSubview(textView);

    UIViewLVAdd::lv_disableAllControlsInViewHierarchy(button);
    EXPECT_FALSE(button->isEnabled());  // the receiver itself too
    EXPECT_FALSE(toggle->isEnabled());
    // A text view is no control and has no enabled state; being editable is what gets switched
    // instead.
    EXPECT_FALSE(textView->isEditable());
    UIViewLVAdd::lv_enableAllControlsInViewHierarchy(button);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_TRUE(textView->isEditable());
}

TEST(UIViewLVAdd, RemovesAllSubviewsFrontToBack) {
    auto row = NSAlloc<Row>();
    row->initWithFrame(CGRectMake(0, 0, 100, 40));
    auto front = UIView::viewWithFrame(CGRectZero);
    row->addSubview(front);
    UIViewLVAdd::lv_removeAllSubviews(row);
    EXPECT_TRUE(row->subviews().empty());
    // The subviews were added as leading, trailing, front, so taking the last one first gives
    // exactly the reverse.
    EXPECT_EQ(row->removedInOrder, (std::vector<UIView::Ptr>{front, row->trailing, row->leading}));
}

// The base fixture supplies loop, whose advance moves time by hand, so the animations are tested
// at chosen moments.
class UIViewLVAddAnimation : public NimbravaTest::RunLoopTest {};

TEST_F(UIViewLVAddAnimation, FadesOutThenLeavesTheSuperview) {
    auto window = makeWindow(CGRectMake(0, 0, 100, 100));
    auto view = UIView::viewWithFrame(CGRectMake(0, 0, 50, 50));
    window->addSubview(view);
    // Draws the window once with the view at full alpha, before the fade begins.
    window->render();

    UIViewLVAdd::lv_removeFromSuperviewWithFadeDuration(view, 0.3);
    // The view's own alpha has its final value at once; only the presentation layer shows the
    // values in between. The view must stay in the window meanwhile, or the fade could not be
    // seen.
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(view->superview(), window);
    loop->advance(0.15);
    float shown = view->layer()->presentationLayer()->opacity();
    // Halfway through 0.3 seconds the exact opacity depends on the timing curve, so the limits
    // only rule out a fade that has not begun or is already over.
    EXPECT_GT(shown, 0.05);
    EXPECT_LT(shown, 0.95);
    EXPECT_EQ(view->superview(), window);
    // This brings the time to 0.45 seconds, past the end of the fade, and the removal happens on
    // completion.
    loop->advance(0.3);
    EXPECT_EQ(view->superview(), nullptr);
}

TEST_F(UIViewLVAddAnimation, AddsAndRemovesWithATransition) {
    auto window = makeWindow(CGRectMake(0, 0, 100, 100));
    auto container = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
    window->addSubview(container);
    window->render();
    auto card = UIView::viewWithFrame(CGRectMake(10, 10, 20, 20));

    UIViewLVAdd::lv_addSubview(container, card, UIViewAnimationTransitionFlipFromLeft, 0.4);
    // The card is in the container at once; the transition is an animation of the container's
    // layer, not of the card's.
    EXPECT_EQ(card->superview(), container);
    EXPECT_TRUE(container->layer()->animationForKey("transition"));
    loop->advance(0.5);
    EXPECT_FALSE(container->layer()->animationForKey("transition"));

    // Here the container is not passed in, so it has to be taken from the card before the card
    // leaves it. The card is gone immediately, while the transition still runs on the container.
    UIViewLVAdd::lv_removeFromSuperviewWithTransition(card, UIViewAnimationTransitionCurlUp, 0.4);
    EXPECT_EQ(card->superview(), nullptr);
    EXPECT_TRUE(container->layer()->animationForKey("transition"));
    // Lets the second transition run out before the views are released.
    loop->advance(0.5);
}

TEST(UIViewLVAdd, ConvertsPointsBetweenViewsAndWindows) {
    auto first = makeWindow(CGRectMake(0, 0, 200, 200));
    // Only this window is off the screen's origin. Coordinates in the first window equal screen
    // coordinates, so a forgotten window step shows up as an error of (50, 100).
    auto second = makeWindow(CGRectMake(50, 100, 200, 200));
    auto a = UIView::viewWithFrame(CGRectMake(10, 20, 50, 50));
    auto b = UIView::viewWithFrame(CGRectMake(30, 40, 50, 50));
    auto c = UIView::viewWithFrame(CGRectMake(5, 5, 50, 50));
    first->addSubview(a);
    first->addSubview(b);
    second->addSubview(c);
    first->layoutIfNeeded();
    second->layoutIfNeeded();
    const CGPoint p = CGPointMake(1, 2);

    // Same window: the platform's own conversion.
    EXPECT_EQ(UIViewLVAdd::lv_convertPointToViewOrWindow(a, p, b), a->convertPointToView(p, b));
    // (1 + 10 - 30, 2 + 20 - 40), from the origins of a and b in their common window.
    EXPECT_EQ(UIViewLVAdd::lv_convertPointToViewOrWindow(a, p, b), CGPointMake(-19, -18));
    // nil: into the view's window; a window goes to the screen.
    EXPECT_EQ(UIViewLVAdd::lv_convertPointToViewOrWindow(a, p, nullptr), CGPointMake(11, 22));
    // A window has no window of its own to convert into, so its origin is added: (1 + 50, 2 +
    // 100).
    EXPECT_EQ(UIViewLVAdd::lv_convertPointToViewOrWindow(second, p, nullptr), CGPointMake(51, 102));
    EXPECT_EQ(UIViewLVAdd::lv_convertPointFromViewOrWindow(second, CGPointMake(51, 102), nullptr), p);
    EXPECT_EQ(UIViewLVAdd::lv_convertPointFromViewOrWindow(a, CGPointMake(11, 22), nullptr), p);

    // Across windows, through the screen: a's (1, 2) is (11, 22) on the screen, (-39, -78) in the
    // second window and (-44, -83) in c.
    EXPECT_EQ(UIViewLVAdd::lv_convertPointToViewOrWindow(a, p, c), CGPointMake(-44, -83));
    EXPECT_EQ(UIViewLVAdd::lv_convertPointToViewOrWindow(a, p, second), CGPointMake(-39, -78));
    // The "from" form has the roles swapped: p is a point of a, and the answer is in c's
    // coordinates. It therefore equals the "to" result from a to c above.
    EXPECT_EQ(UIViewLVAdd::lv_convertPointFromViewOrWindow(c, p, a), CGPointMake(-44, -83));
    EXPECT_EQ(UIViewLVAdd::lv_convertPointFromViewOrWindow(a, CGPointMake(-44, -83), c), p);
    EXPECT_EQ(UIViewLVAdd::lv_convertPointToViewOrWindow(second, CGPointMake(-39, -78), a), p);

    // Rectangles the same way.
    const CGRect r = CGRectMake(1, 2, 3, 4);
    EXPECT_EQ(UIViewLVAdd::lv_convertRectToViewOrWindow(a, r, b), a->convertRectToView(r, b));
    // The origin takes the same path as the point, and the size stays 3 x 4 because nothing on the
    // way is scaled.
    EXPECT_EQ(UIViewLVAdd::lv_convertRectToViewOrWindow(a, r, c), CGRectMake(-44, -83, 3, 4));
    EXPECT_EQ(UIViewLVAdd::lv_convertRectFromViewOrWindow(c, r, a), CGRectMake(-44, -83, 3, 4));
    EXPECT_EQ(UIViewLVAdd::lv_convertRectToViewOrWindow(second, r, nullptr), CGRectMake(51, 102, 3, 4));
    EXPECT_EQ(UIViewLVAdd::lv_convertRectFromViewOrWindow(a, CGRectMake(11, 22, 3, 4), nullptr), r);

    // A view in no window converts directly.
    auto loose = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    EXPECT_EQ(UIViewLVAdd::lv_convertPointToViewOrWindow(loose, p, a), loose->convertPointToView(p, a));
}

TEST(UIViewLVAdd, SnapshotsTheViewAtTheScreenScale) {
    auto window = makeWindow(CGRectMake(0, 0, 100, 100));
    auto view = UIView::viewWithFrame(CGRectMake(10, 10, 40, 20));
    view->setBackgroundColor(UIColor::redColor());
    // Covers the right half, so each snapshot has two colours and a shifted or mirrored one fails.
    auto half = UIView::viewWithFrame(CGRectMake(20, 0, 20, 20));
    half->setBackgroundColor(UIColor::blueColor());
    view->addSubview(half);
    window->addSubview(view);

    // Both ways of taking the snapshot have to give the same picture.
    for (bool afterUpdates : {false, true}) {
        auto image =
            afterUpdates ? UIViewLVAdd::lv_snapshotImageAfterScreenUpdates(view, true) : UIViewLVAdd::lv_snapshotImage(view);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), CGSizeMake(40, 20));
        EXPECT_EQ(image->scale(), 2);
        NSData bytes = CGDataProviderCopyData(CGImageGetDataProvider(image->CGImage()));
        auto pixel = [&](size_t x, size_t y) {
            uint32_t w;
            // Rows may be padded, so the offset uses the image's own bytes per row and not the
            // width times 4. Copying the four bytes avoids reading them through a pointer of
            // another type.
            std::memcpy(&w, bytes.bytes() + y * CGImageGetBytesPerRow(image->CGImage()) + x * 4, 4);
            return w;
        };
        // At scale 2 this is the point (5, 10) in the red half, and x 60 below is 30 points, in
        // the blue half. Read as one word, a pixel has alpha in the top byte, followed by red,
        // green and blue.
        EXPECT_EQ(pixel(10, 20), 0xffff0000u) << afterUpdates;
        EXPECT_EQ(pixel(60, 20), 0xff0000ffu) << afterUpdates;
        if (!afterUpdates) {
            EXPECT_TRUE(UIImagePNGRepresentation(image));
        }
    }
    // A view without area has no pixels, so the answer is null and not an empty image.
    EXPECT_EQ(UIViewLVAdd::lv_snapshotImage(UIView::viewWithFrame(CGRectZero)), nullptr);
}

namespace {

// The inflated content streams of a PDF document.
std::string pdfContents(const NSData& data) {
    std::string pdf(reinterpret_cast<const char*>(data.bytes()), data.length()), out;
    for (size_t at = pdf.find("stream\n"); at != std::string::npos; at = pdf.find("stream\n", at)) {
        // The data begins after the 7 characters of "stream\n" and runs up to the closing keyword.
        // A stream that is not closed ends the search.
        size_t start = at + 7, stop = pdf.find("endstream", start);
        if (stop == std::string::npos) break;
        std::string inflated(1 << 16, '\0');
        // uncompress reads the room available from size and writes the inflated length back, so it
        // is set afresh for each stream. One that needs more than 65536 bytes returns an error and
        // is left out, as is one that is not zlib data.
        uLongf size = inflated.size();
        if (uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                       reinterpret_cast<const Bytef*>(pdf.data() + start), stop - start) == Z_OK)
            out += inflated.substr(0, size);
        // Skips the 9 letters of "endstream". Going on from stop would find the "stream\n" at the
        // end of that very word and take what follows for data.
        at = stop + 9;
    }
    return out;
}

}  // namespace

TEST(UIViewLVAdd, SnapshotsThePDFPageUpright) {
    // The origin (30, 30) must not show in the page: the media box below starts at 0 0 and has
    // just the view's size.
    auto view = UIView::viewWithFrame(CGRectMake(30, 30, 100, 50));
    auto strip = UIView::viewWithFrame(CGRectMake(0, 0, 100, 10));  // along the top
    strip->setBackgroundColor(UIColor::redColor());
    view->addSubview(strip);

    auto pdf = UIViewLVAdd::lv_snapshotPDF(view);
    ASSERT_TRUE(pdf);
    std::string document(reinterpret_cast<const char*>(pdf->bytes()), pdf->length());
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(document.rfind("%PDF-", 0), 0u);
    EXPECT_NE(document.find("/MediaBox [ 0 0 100 50 ]"), std::string::npos);
    EXPECT_NE(document.find("/Count 1"), std::string::npos);
    // On the page (y down from the top under the document's flip) the strip is at the top.
    std::string drawn = pdfContents(*pdf);
    // "rg" sets the fill colour, here pure red, and "re" adds a rectangle. With y running down,
    // the strip at the top has y 0; with y running up, it would be drawn at 50 - 10 = 40.
    EXPECT_NE(drawn.find("1 0 0 rg"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("0 0 100 10 re"), std::string::npos) << drawn;

    // An empty view and nil both give no document at all, not one with a blank page.
    EXPECT_EQ(UIViewLVAdd::lv_snapshotPDF(UIView::viewWithFrame(CGRectZero)), std::nullopt);
    EXPECT_EQ(UIViewLVAdd::lv_snapshotPDF(nullptr), std::nullopt);
}
