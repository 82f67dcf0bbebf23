/*
 * Keeps a stack of controllers and shows the top one's view in a container under a navigation bar.
 * The stack operations first end a running transition, work out a new stack and hand it to
 * transition(), which stores it before anything moves and packs the closing work into a closure.
 * That closure runs at once when nothing is animated; otherwise _transition holds it until a
 * delay, a touch or the next stack operation calls finishTransitionNow(). The edge pan takes its
 * own path through handlePopGesture(), but on release it leaves its closing work in the same
 * _transition.
 */
#include "UIKit/UINavigationController.h"

#include <algorithm>
#include <utility>

#include "Foundation/NSDispatch.h"
#include "UIKit/UILayoutContainerView.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UIWindow.h"

namespace {
// dispatch_time counts in nanoseconds, so 0.35 s becomes 350,000,000. The block runs on the main
// queue, as the controllers and views it touches need.
void afterTransitionDelay(NSTimeInterval seconds, std::function<void()> block) {
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(seconds * 1e9)), dispatch_get_main_queue(), std::move(block));
}
}  // namespace

void UINavigationController::init() { UIViewController::init(); }

void UINavigationController::initWithRootViewController(const UIViewController::Ptr& root) {
    init();
    // Without a root the controller is still usable, with an empty stack.
    if (!root) return;
    // Through the (overridable) push, as on the platform: subclasses see the root arrive on an empty stack.
    pushViewController(root, false);
    // The title is taken over once, and only when the tab bar item has none of its own.
    if (!root->title().empty() && tabBarItem()->title().empty()) tabBarItem()->setTitle(root->title());
}

void UINavigationController::loadView() {
    auto container = NSAlloc<UILayoutContainerView>();
    container->initWithFrame(UIScreen::mainScreen()->bounds());
    container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // The container belongs to this controller as its view, so handlers that held the controller
    // strongly would keep both alive for good.
    auto weak = NSWeak(this);
    container->setLayoutHandler([weak] {
        if (auto me = weak.lock()) me->layoutContainer();
    });
    container->setGestureFilter([weak](UIGestureRecognizer& recognizer) {
        auto me = weak.lock();
        return !me || me->popGestureShouldBegin(recognizer);
    });
    container->setTouchHandler([weak] {
        if (auto me = weak.lock()) me->finishPopForTouch();
    });
    setView(container);
    container->addSubview(navigationBar());
    container->addGestureRecognizer(interactivePopGestureRecognizer());
    // Controllers pushed before the view was loaded had no container to go into, so transition()
    // left their views out. The top one's goes in here, at index 0 to stay under the bar added
    // above.
    if (auto top = topViewController()) {
        top->view()->setFrame(contentFrameForViewController(top));
        container->insertSubview(top->view(), 0);
    }
}

// Made on first use, which may come before the view is loaded. Code that must not create the bar
// reads _navigationBar instead.
UINavigationBar::Ptr UINavigationController::navigationBar() {
    if (!_navigationBar) {
        _navigationBar = NSAlloc<UINavigationBar>();
        _navigationBar->initWithFrame(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, UINavigationBar::height));
        auto weak = NSWeak(this);
        _navigationBar->setBackAction([weak] {
            if (auto me = weak.lock()) me->popViewControllerAnimated(true);
        });
        // updateBar() does nothing while there is no bar, so a stack built earlier reaches the bar
        // only here. It has to come after _navigationBar is set.
        updateBar();
    }
    return _navigationBar;
}

UIScreenEdgePanGestureRecognizer::Ptr UINavigationController::interactivePopGestureRecognizer() {
    if (!_popGesture) {
        _popGesture = NSAlloc<UIScreenEdgePanGestureRecognizer>();
        auto weak = NSWeak(this);
        _popGesture->initWithTarget(nullptr, [weak](UIGestureRecognizer& r) {
            if (auto me = weak.lock()) me->handlePopGesture(r);
        });
        _popGesture->setEdges(UIRectEdgeLeft);
        _popGesture->setName("interactivePopGestureRecognizer");
    }
    return _popGesture;
}

UIViewController::Ptr UINavigationController::visibleViewController() const {
    auto top = topViewController();
    if (auto presented = presentedViewController()) return presented;
    return top;
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    if (hidden == _navigationBarHidden) return;
    _navigationBarHidden = hidden;
    // Before loading, the flag is enough: layoutContainer() applies it to the bar.
    if (!isViewLoaded()) return;
    auto bar = navigationBar();
    if (animated) {
        // A bar that slides in has to be unhidden before it moves; one that slides out is hidden
        // only when the animation completes.
        bar->setHidden(false);
        CGRect f = bar->frame();
        CGRect target = f;
        // A hidden bar rests just above the container, so one 50 points high goes to y = -50. A
        // shown one rests below the strip that its background extends over.
        target.origin.y = hidden ? -f.size.height : bar->backgroundExtension();
        UIView::animateWithDuration(0.2, [bar, target] { bar->setFrame(target); }, [weak = std::weak_ptr(bar), hidden](bool) {
            if (auto b = weak.lock()) b->setHidden(hidden);
        });
    } else {
        bar->setHidden(hidden);
    }
    viewIfLoaded()->setNeedsLayout();
}

// Takes the room of the navigation bar from the top and that of the tab bar from the bottom,
// unless the controller extends under them. In a container 800 high, an extension of 20 and two
// bars of 50 each would give top 70, bottom 750 and a height of 680.
CGRect UINavigationController::contentFrameForViewController(const UIViewController::Ptr& controller) {
    CGRect b = isViewLoaded() ? viewIfLoaded()->bounds() : UIScreen::mainScreen()->bounds();
    if (!controller) return b;
    CGFloat top = 0, bottom = b.size.height;
    auto bar = navigationBar();
    // Asking for the top edge is not enough under an opaque bar: the controller must also include
    // opaque bars in its extended layout.
    bool underBar = (controller->edgesForExtendedLayout() & UIRectEdgeTop) &&
                    (bar->isTranslucent() || controller->extendedLayoutIncludesOpaqueBars());
    if (!_navigationBarHidden && !underBar) top = bar->backgroundExtension() + UINavigationBar::height;
    // Above the tab bar of the tab bar controller around it, unless the layout extends under it.
    if (auto tabs = tabBarController(); tabs && !(controller->edgesForExtendedLayout() & UIRectEdgeBottom)) {
        auto tabBar = tabs->tabBar();
        // The root never counts as pushed, so its hidesBottomBarWhenPushed has no effect here.
        // front() needs a stack that isn't empty, which is why transition() stores the new stack
        // before asking for a frame.
        bool hides = controller->hidesBottomBarWhenPushed() && controller != _stack.front();
        if (!tabBar->isHidden() && !hides) bottom -= tabBar->frame().size.height;
    }
    // Bars taller than the container give a height of 0, not a negative one.
    return CGRectMake(0, top, b.size.width, std::max<CGFloat>(0, bottom - top));
}

CGRect UINavigationController::safeAreaRectForChildViewController(const UIViewController&) const {
    // Being const, this reads _navigationBar directly and doesn't create it. With no bar showing
    // there is no area to report, hence CGRectNull.
    if (_navigationBarHidden || !_navigationBar || !isViewLoaded()) return CGRectNull;
    CGRect b = viewIfLoaded()->bounds();
    CGFloat top = CGRectGetMaxY(_navigationBar->frame());
    return CGRectMake(0, top, b.size.width, std::max<CGFloat>(0, b.size.height - top));
}

void UINavigationController::layoutContainer() {
    auto container = viewIfLoaded();
    if (!container) return;
    CGRect b = container->bounds();
    // The bar sits below the status bar when the container reaches up under it.
    CGFloat extension = 0;
    if (auto window = container->window()) {
        // With a null view the point is converted to window coordinates. With a top inset of 20, a
        // container at y = 0 gets an extension of 20, one at y = 15 gets 5, and one at y = 20 or
        // lower gets 0.
        CGPoint origin = container->convertPointToView({0, 0}, nullptr);
        extension = std::max<CGFloat>(0, window->windowSafeAreaInsets().top - origin.y);
    } else if (!UIApplication::sharedApplication()->isStatusBarHidden()) {
        extension = UIScreen::mainScreen()->statusBarHeight();
    }
    auto bar = navigationBar();
    // Set before the page's frame is worked out below, since contentFrameForViewController() reads
    // the extension back from the bar.
    bar->setBackgroundExtension(extension);
    if (!_navigationBarHidden) bar->setFrame(CGRectMake(0, extension, b.size.width, UINavigationBar::height));
    bar->setHidden(_navigationBarHidden);
    if (bar->superview() != container) container->addSubview(bar);
    else container->bringSubviewToFront(bar);
    // While pages slide or follow the finger their views carry a transform, and setting a frame
    // then would disturb the motion. finishTransitionNow() asks for another layout, which gives
    // the top page its frame.
    if (!_transition && !_interactive)
        if (auto top = topViewController(); top && top->isViewLoaded()) top->viewIfLoaded()->setFrame(contentFrameForViewController(top));
}

void UINavigationController::updateBar() {
    if (!_navigationBar) return;
    std::vector<UINavigationItem::Ptr> items;
    for (auto& c : _stack) items.push_back(c->navigationItem());
    _navigationBar->setItems(items);
}

void UINavigationController::updateTabBar() {
    if (auto tab = tabBarController()) tab->updateTabBarVisibility();
}

// Stack operations.

void UINavigationController::pushViewController(const UIViewController::Ptr& controller, bool animated) {
    if (!controller) return;
    // Comes before the stack is read, because the end of a pan that was given up puts a page back
    // on it.
    finishTransitionNow();
    // A controller may be on the stack only once, and the navigation controller can't hold itself;
    // such a push is ignored.
    if (std::find(_stack.begin(), _stack.end(), controller) != _stack.end() || controller.get() == this) return;
    Controllers stack = _stack;
    stack.push_back(controller);
    transition(topViewController(), controller, Kind::Push, animated, {}, stack);
}

UIViewController::Ptr UINavigationController::popViewControllerAnimated(bool animated) {
    finishTransitionNow();
    // The root is never popped: with one controller or none the result is null and nothing
    // changes.
    if (_stack.size() < 2) return nullptr;
    auto top = _stack.back();
    Controllers stack(_stack.begin(), _stack.end() - 1);
    transition(top, stack.back(), Kind::Pop, animated, {top}, stack);
    return top;
}

UINavigationController::Controllers UINavigationController::popToViewController(const UIViewController::Ptr& controller,
                                                                               bool animated) {
    finishTransitionNow();
    auto it = std::find(_stack.begin(), _stack.end(), controller);
    // An unknown controller and the one already on top both leave the stack alone. Otherwise, with
    // A B C D and B asked for, C and D are removed and A B stays.
    if (it == _stack.end() || controller == topViewController()) return {};
    Controllers removed(it + 1, _stack.end());
    Controllers stack(_stack.begin(), it + 1);
    transition(_stack.back(), controller, Kind::Pop, animated, removed, stack);
    return removed;
}

UINavigationController::Controllers UINavigationController::popToRootViewControllerAnimated(bool animated) {
    // With only the root on the stack, popToViewController() finds it on top and returns an empty
    // list.
    if (_stack.empty()) return {};
    return popToViewController(_stack.front(), animated);
}

void UINavigationController::setViewControllers(Controllers controllers, bool animated) {
    finishTransitionNow();
    // Nulls, this controller and repeats are dropped, and the first of equal entries keeps its
    // place: A B A becomes A B, with B on top.
    Controllers unique;
    for (auto& c : controllers)
        if (c && c.get() != this && std::find(unique.begin(), unique.end(), c) == unique.end()) unique.push_back(c);
    Controllers removed;
    for (auto& c : _stack)
        if (std::find(unique.begin(), unique.end(), c) == unique.end()) removed.push_back(c);
    auto from = topViewController();
    auto to = unique.empty() ? nullptr : unique.back();
    // The direction follows from where the new top was. Going from A B C to A B is a pop, since B
    // was there already; going from A B to A C is a push.
    bool wasOnStack = to && std::find(_stack.begin(), _stack.end(), to) != _stack.end();
    transition(from, to, wasOnStack ? Kind::Pop : Kind::Push, animated && from && to && from != to, removed, unique);
}

// Moves from one top controller to another in two halves: everything up to the start of the slide
// happens here, and the closure in end does what must wait until the slide is over.
void UINavigationController::transition(const UIViewController::Ptr& from, const UIViewController::Ptr& to, Kind kind,
                                        bool animated, Controllers removed, Controllers stack) {
    auto me = self<UINavigationController>();
    bool changesTop = from != to;
    bool visible = isAppeared() || _appearance == Appearance::Appearing;
    // The call names the base class, so an override of addChildViewController isn't run.
    // _movingToParent marks the pushed controller, to which the end still owes
    // didMoveToParentViewController.
    for (auto& c : stack)
        if (c->parentViewController() != me) {
            UIViewController::addChildViewController(c);
            if (c == to && kind == Kind::Push) c->_movingToParent = true;
        }
    // These are only announced as leaving here. They stay children until the end, so a page
    // sliding out still has its parent.
    for (auto& c : removed) {
        c->willMoveToParentViewController(nullptr);
        if (c == from) c->_movingFromParent = true;
    }
    // Stored before the delegate and the appearance callbacks run, so they already see the new top
    // controller.
    _stack = stack;
    updateBar();
    // When only pages below the top changed, nothing on screen moves: the removed ones leave at
    // once, with no appearance callbacks and no call to the delegate.
    if (!changesTop) {
        for (auto& c : removed) c->removeFromParentViewController();
        updateTabBar();
        return;
    }
    if (to)
        if (auto delegate = _delegate.lock()) delegate->willShowViewController(*this, to, animated);
    UIView::Ptr container = isViewLoaded() ? viewIfLoaded() : nullptr;
    // Loads the view before the appearance callbacks begin.
    if (container && to) to->view();
    CGFloat width = container ? container->bounds().size.width : UIScreen::mainScreen()->bounds().size.width;
    {
        ManualAppearance manual;
        if (visible && from) from->beginAppearanceTransition(false, animated);
        if (visible && to) to->beginAppearanceTransition(true, animated);
        if (container && to) {
            auto view = to->view();
            view->setFrame(contentFrameForViewController(to));
            // A pushed page goes above the others; a popped-to page goes under the leaving one,
            // which uncovers it as it slides away. If the leaving view isn't in the container
            // there is nothing to go under, so the page goes on top.
            if (kind == Kind::Push || !from || !from->isViewLoaded() || from->viewIfLoaded()->superview() != container)
                container->insertSubview(view, NSInteger(container->subviews().size()));
            else
                container->insertSubviewBelow(view, from->viewIfLoaded());
            // The page may just have been inserted above the bar.
            if (_navigationBar) container->bringSubviewToFront(_navigationBar);
            view->setNeedsLayout();
            // Laid out now, outside the animation block, so the page slides in with its subviews
            // already in place.
            view->layoutIfNeeded();
        }
    }
    updateTabBar();
    // The closure holds this controller strongly and _transition holds the closure, so the
    // controller stays alive until finishTransitionNow() breaks that circle.
    auto end = std::make_shared<std::function<void()>>();
    *end = [me, from, to, removed, animated, container, visible] {
        {
            ManualAppearance manual;
            if (from && from->isViewLoaded() && from->viewIfLoaded()->superview() == container) {
                from->viewIfLoaded()->removeFromSuperview();
                // Undoes the slide's offset; otherwise the page would still be shifted when shown
                // again.
                from->viewIfLoaded()->setTransform(CGAffineTransformIdentity);
            }
            if (to && to->isViewLoaded()) to->viewIfLoaded()->setTransform(CGAffineTransformIdentity);
            if (visible && from) from->endAppearanceTransition();
            if (visible && to) to->endAppearanceTransition();
        }
        for (auto& c : removed) {
            c->removeFromParentViewController();
            c->_movingFromParent = false;
        }
        if (to && to->_movingToParent) {
            to->_movingToParent = false;
            to->didMoveToParentViewController(me);
        }
        if (to)
            if (auto delegate = me->_delegate.lock()) delegate->didShowViewController(*me, to, animated);
        updateStatusBarAppearance();
    };
    // With nothing to slide the end runs directly and _transition is never set. Without a
    // container the page's view goes in later, in loadView().
    if (!animated || !container || !to) {
        (*end)();
        return;
    }
    _transition = end;
    auto fromView = from && from->isViewLoaded() ? from->viewIfLoaded() : nullptr;
    auto toView = to->viewIfLoaded();
    if (kind == Kind::Push) {
        // The starting offset is set outside the animation block, so the slide has a place to
        // start from. At a width of 390 the new page goes from 390 to 0 and the old one from 0 to
        // -130.
        toView->setTransform(CGAffineTransformMakeTranslation(width, 0));
        UIView::animateWithDuration(transitionDuration, [=] {
            toView->setTransform(CGAffineTransformIdentity);
            if (fromView) fromView->setTransform(CGAffineTransformMakeTranslation(-width / 3, 0));
        });
    } else {
        // The push in reverse: at a width of 390 the page below goes from -130 to 0 while the top
        // one leaves for 390.
        toView->setTransform(CGAffineTransformMakeTranslation(-width / 3, 0));
        // The page below takes touches while it slides back (where it comes to rest): a touch ends the pop.
        UIView::animateWithDuration(transitionDuration, 0, UIViewAnimationOptionAllowUserInteraction, [=] {
            toView->setTransform(CGAffineTransformIdentity);
            if (fromView) fromView->setTransform(CGAffineTransformMakeTranslation(width, 0));
        }, nullptr);
        // Filled only for an animated pop. A push leaves the list empty, which is how
        // finishPopForTouch() knows to let it run on.
        _poppingViews = {toView, fromView};
    }
    finishTransitionAfter(transitionDuration, end);
}

// A page shown again by a pop is where the person looks for it already: a finger that comes down while the
// pop slides ends the pop at once, and the touch reaches the page below in its place, as it would a moment
// later, instead of being swallowed by the slide.
void UINavigationController::finishPopForTouch() {
    if (!_transition || _poppingViews.empty()) return;
    for (const auto& weak : std::exchange(_poppingViews, {}))
        if (auto view = weak.lock())
            for (const auto& key : view->layer()->animationKeys())
                if (key.rfind("transform", 0) == 0) view->layer()->removeAnimationForKey(key);
    finishTransitionNow();
}

// The delay holds the end weakly: an end that a newer transition ran early lets go of its controllers and
// views at once, not when the delay runs out.
void UINavigationController::finishTransitionAfter(NSTimeInterval seconds, const std::shared_ptr<std::function<void()>>& end) {
    std::weak_ptr<UINavigationController> weak = self<UINavigationController>();
    std::weak_ptr<std::function<void()>> pending = end;
    afterTransitionDelay(seconds, [weak, pending] {
        auto me = weak.lock();
        auto end = pending.lock();
        // The closure's identity tells whether this delay is still wanted. If a push at 0 s is cut
        // short by another at 0.2 s, the first delay finds its own closure gone at 0.35 s and
        // leaves the second push alone.
        if (me && end && me->_transition == end) me->finishTransitionNow();
    });
}

void UINavigationController::finishTransitionNow() {
    _poppingViews.clear();
    if (!_transition) return;
    // Taken out of _transition before it runs, so a callback that starts another transition
    // doesn't find this one still pending and run it twice.
    auto end = std::move(_transition);
    _transition = nullptr;
    (*end)();
    // layoutContainer() left the top page's frame alone during the transition, so it is set now.
    if (auto container = viewIfLoaded()) container->setNeedsLayout();
}

// The interactive pop.

bool UINavigationController::popGestureShouldBegin(UIGestureRecognizer& recognizer) {
    // Only the edge pan is held to the conditions below; other recognizers pass.
    if (&recognizer != _popGesture.get()) return true;
    return _stack.size() > 1 && !_transition && !presentedViewController();
}

// The interactive pop runs the pop's appearance from the first move: the top page will disappear and
// the one below will appear; released far enough it completes, else both go back (the platform's
// cancelled transition: the one below disappears again, the top appears again).
void UINavigationController::handlePopGesture(UIGestureRecognizer& recognizer) {
    auto& pan = static_cast<UIPanGestureRecognizer&>(recognizer);
    auto container = viewIfLoaded();
    if (!container) return;
    CGFloat width = container->bounds().size.width;
    // Kept between 0 and the width: a finger moved back past its start doesn't pull the page off
    // to the left, and the share of the slide used for the duration stays within 0 and 1.
    CGFloat dx = std::clamp<CGFloat>(pan.translationInView(container).x, 0, width);
    auto me = self<UINavigationController>();
    switch (recognizer.state()) {
        case UIGestureRecognizerStateBegan: {
            finishTransitionNow();
            // _interactive stays false here, so the later states of the same pan do nothing.
            if (_stack.size() < 2) return;
            auto from = _stack.back(), to = _stack[_stack.size() - 2];
            _interactive = true;
            // Off the stack from the start, as the platform pops at once: the page below appears as the
            // top one (orientations, the visible page); a pan given up puts the top back.
            _stack.pop_back();
            _interactiveFrom = from;
            from->willMoveToParentViewController(nullptr);
            from->_movingFromParent = true;
            // Sent before it is known whether the pan will pop. If it is given up, no
            // didShowViewController follows.
            if (auto delegate = _delegate.lock()) delegate->willShowViewController(*this, to, true);
            ManualAppearance manual;
            bool visible = isAppeared();
            if (visible) from->beginAppearanceTransition(false, true);
            if (visible) to->beginAppearanceTransition(true, true);
            auto view = to->view();
            view->setFrame(contentFrameForViewController(to));
            if (from->isViewLoaded() && from->viewIfLoaded()->superview() == container)
                container->insertSubviewBelow(view, from->viewIfLoaded());
            else
                container->insertSubview(view, 0);
            view->setTransform(CGAffineTransformMakeTranslation(-width / 3, 0));
            view->setNeedsLayout();
            view->layoutIfNeeded();
            // Goes on into the next case, so the distance already moved is applied at once.
            [[fallthrough]];
        }
        case UIGestureRecognizerStateChanged: {
            if (!_interactive || !_interactiveFrom || _stack.empty()) return;
            auto from = _interactiveFrom, to = _stack.back();
            // The top page follows the finger and the one below moves a third as fast. At a width
            // of 390 and 195 points moved, they stand at 195 and -65.
            if (from->isViewLoaded()) from->viewIfLoaded()->setTransform(CGAffineTransformMakeTranslation(dx, 0));
            to->view()->setTransform(CGAffineTransformMakeTranslation(-width / 3 + dx / 3, 0));
            break;
        }
        // Takes in a pan that was cancelled as well as one that ended.
        default: {
            if (!_interactive || !_interactiveFrom || _stack.empty()) return;
            _interactive = false;
            auto from = std::move(_interactiveFrom), to = _stack.back();
            _interactiveFrom = nullptr;
            // Only a pan that ended can pop; a cancelled one goes back however far it came. At a
            // width of 390 it takes more than 130 points, or a speed above 500.
            bool pops = recognizer.state() == UIGestureRecognizerStateEnded &&
                        (dx > width / 3 || pan.velocityInView(container).x > 500);
            auto fromView = from->viewIfLoaded(), toView = to->view();
            // Only the rest of the way is timed. At a width of 390, a pop released at 260 has a
            // third left and takes about 0.117 s.
            NSTimeInterval duration = transitionDuration * (pops ? (width - dx) / width : dx / width);
            UIView::animateWithDuration(duration, [=] {
                if (fromView) fromView->setTransform(CGAffineTransformMakeTranslation(pops ? width : 0, 0));
                toView->setTransform(CGAffineTransformMakeTranslation(pops ? 0 : -width / 3, 0));
            });
            auto end = std::make_shared<std::function<void()>>();
            *end = [me, from, to, pops, fromView, toView] {
                bool visible = me->isAppeared();
                {
                    ManualAppearance manual;
                    if (pops) {
                        if (fromView) fromView->removeFromSuperview();
                        // The bar kept its items during the pan, so only a finished pop has to
                        // update it.
                        me->updateBar();
                        if (visible) from->endAppearanceTransition();
                        if (visible) to->endAppearanceTransition();
                    } else {
                        // Cancelled: each goes back where it was.
                        me->_stack.push_back(from);
                        // Turns round the callbacks begun with the pan: the lower page now
                        // disappears and the top one appears, with the view removed between begin
                        // and end.
                        if (visible) to->beginAppearanceTransition(false, true);
                        if (visible) from->beginAppearanceTransition(true, true);
                        toView->removeFromSuperview();
                        if (visible) to->endAppearanceTransition();
                        if (visible) from->endAppearanceTransition();
                    }
                    if (fromView) fromView->setTransform(CGAffineTransformIdentity);
                    toView->setTransform(CGAffineTransformIdentity);
                }
                from->_movingFromParent = false;
                if (pops) {
                    from->removeFromParentViewController();
                    if (auto delegate = me->_delegate.lock()) delegate->didShowViewController(*me, to, true);
                } else {
                    // Answers the willMoveToParentViewController(nullptr) sent when the pan began:
                    // the page keeps its parent after all.
                    from->didMoveToParentViewController(me);
                }
                me->updateTabBar();
                updateStatusBarAppearance();
            };
            // From here the settling slide counts as a running transition, so a push or pop that
            // comes now ends it first.
            _transition = end;
            finishTransitionAfter(duration, end);
            break;
        }
    }
}
