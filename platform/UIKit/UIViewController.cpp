/*
 * Runs the life of a view controller: it loads the view on demand, reports appearance, keeps
 * children, presents and dismisses other controllers, and turns the interface. Appearance is a
 * begin/end pair over _appearance, passed on to children whose views are inside the parent's.
 * Views moving between windows start and end these pairs, except inside a ManualAppearance scope,
 * where presentation and dismissal drive them and end them after the animation. The _presented and
 * _presenting links form the modal chain, which status bar and orientation code follows to find
 * the controller to ask.
 */
#include "UIKit/UIViewController.h"

#include <algorithm>
#include <optional>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSLog.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UITabBarItem.h"
#include "UIKit/UIWindow.h"

namespace {
// Number of ManualAppearance scopes now open. Above zero, the two window callbacks do nothing. A
// count is needed because scopes nest: when a handler presents something during another
// presentation, closing the inner scope goes from 2 to 1 and the outer one still holds.
int manualAppearanceDepth = 0;

void afterControllerDelay(NSTimeInterval seconds, std::function<void()> block) {
    // dispatch_time() takes nanoseconds, so 0.5 seconds becomes 500000000. The block runs later on
    // the main queue; the caller does not wait.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(seconds * 1e9)), dispatch_get_main_queue(), std::move(block));
}
}  // namespace

// Transition coordinator.

bool UIViewControllerTransitionCoordinator::animateAlongsideTransition(Block animation, Block completion) {
    // Empty functions are left out because the run methods call every stored block without a
    // check, and calling an empty std::function throws.
    if (animation) _animations.push_back(std::move(animation));
    if (completion) _completions.push_back(std::move(completion));
    return true;
}

void UIViewControllerTransitionCoordinator::runAnimations() {
    // The list is moved out first, so a block that registers another one does not disturb the
    // loop; the new block waits for the next run.
    auto blocks = std::move(_animations);
    _animations.clear();
    for (auto& block : blocks) block(*this);
}

void UIViewControllerTransitionCoordinator::runCompletions() {
    // Taken out of the member as in runAnimations(), so a second call does not repeat a
    // completion.
    auto blocks = std::move(_completions);
    _completions.clear();
    for (auto& block : blocks) block(*this);
}

// The view.

UIViewController::UIViewController() = default;

UIViewController::~UIViewController() {
    // The view can outlive its controller when a superview still holds it, so its back link is
    // cleared.
    if (_view) _view->_viewController.reset();
}

UIView::Ptr UIViewController::view() {
    // The first call loads the view and later ones return it. viewDidLoad() runs once _view is
    // set, so it can call view() without loading again. A loadView() override has to call
    // setView() before it reads view(), or it would enter itself again.
    if (!_view) {
        auto keep = self<UIViewController>();
        loadView();
        // Covers a loadView() override that sets no view, so viewDidLoad() still finds one.
        if (!_view) setView(UIView::viewWithFrame(UIScreen::mainScreen()->bounds()));
        viewDidLoad();
    }
    return _view;
}

void UIViewController::setView(UIView::Ptr view) {
    // The old view loses its back link before the new one gets its own; in this order, setting the
    // same view again still ends with the link in place. After a null view, the next view() call
    // loads again and repeats viewDidLoad().
    if (_view) _view->_viewController.reset();
    _view = std::move(view);
    if (_view) _view->_viewController = self<UIViewController>();
}

void UIViewController::loadView() {
    auto view = UIView::viewWithFrame(UIScreen::mainScreen()->bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(view);
}

UIResponder::Ptr UIViewController::nextResponder() const {
    // Events climb to the superview first, then to the parent controller, then to the presenter.
    // The result is null when none of them exists.
    if (_view && _view->superview()) return _view->superview();
    if (auto parent = parentViewController()) return parent;
    return _presenting.lock();
}

// Appearance.

UIViewController::ManualAppearance::ManualAppearance() { ++manualAppearanceDepth; }
UIViewController::ManualAppearance::~ManualAppearance() { --manualAppearanceDepth; }

// Picks the children that follow this controller's appearance: those with a loaded view inside
// this one's view. The result is a separate list of strong references, so callbacks may add or
// remove children while the begin and end methods loop over it.
std::vector<UIViewController::Ptr> UIViewController::childViewControllersForAppearance() const {
    std::vector<Ptr> result;
    if (!_view) return result;
    for (auto& child : _children)
        if (child->isViewLoaded() && child->_view->isDescendantOfView(_view)) result.push_back(child);
    return result;
}

namespace {

UIViewController::RotationHooks& installedControllerRotationHooks() {
    // A local static is built on first use, so hooks can be installed even from another source
    // file's static initializers.
    static UIViewController::RotationHooks hooks;
    return hooks;
}

std::vector<UIViewController::AppearanceHook>& appearanceHooks() {
    static std::vector<UIViewController::AppearanceHook> hooks;
    return hooks;
}

void runAppearanceHooks(UIViewController& controller, bool appearing) {
    for (const auto& hook : appearanceHooks()) hook(controller, appearing);
}

}  // namespace

// Replaces both rotation hooks at once, whereas addAppearanceHook() adds to a list whose entries
// run in the order they were added.
void UIViewController::setRotationHooks(RotationHooks hooks) { installedControllerRotationHooks() = std::move(hooks); }
void UIViewController::addAppearanceHook(AppearanceHook hook) {
    if (hook) appearanceHooks().push_back(std::move(hook));
}

UIInterfaceOrientationMask UIViewController::supportedInterfaceOrientations() const {
    auto& hook = installedControllerRotationHooks().supportedInterfaceOrientations;
    // Without a hook the answer is every orientation except upside down; shouldAutorotate()
    // likewise falls back to true.
    return hook ? hook(*this) : UIInterfaceOrientationMaskAllButUpsideDown;
}

bool UIViewController::shouldAutorotate() const {
    auto& hook = installedControllerRotationHooks().shouldAutorotate;
    return hook ? hook(*this) : true;
}

// Starts one half of an appearance change; endAppearanceTransition() must follow to finish it. A
// repeated begin in the same direction is ignored, children included. A begin in the opposite
// direction takes over: Appearing becomes Disappearing, and the next end reports
// viewDidDisappear() with no viewDidAppear() before it.
void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    auto keep = self<UIViewController>();
    if (isAppearing) {
        if (_appearance == Appearance::Appearing || _appearance == Appearance::Appeared) return;
        // Loads the view before the state changes, so viewDidLoad() comes before viewWillAppear().
        view();
        _appearance = Appearance::Appearing;
        _appearanceAnimated = animated;
        viewWillAppear(animated);
        runAppearanceHooks(*this, true);
    } else {
        if (_appearance == Appearance::Disappearing || _appearance == Appearance::Disappeared) return;
        _appearance = Appearance::Disappearing;
        _appearanceAnimated = animated;
        viewWillDisappear(animated);
        runAppearanceHooks(*this, false);
    }
    // Children follow after the controller's own callback and the hooks. Each applies the same
    // guards, so a child already moving in this direction is skipped.
    for (auto& child : childViewControllersForAppearance()) child->beginAppearanceTransition(isAppearing, animated);
}

// Finishes whichever half is under way, with the animated flag saved by the begin call. With
// nothing under way it returns before reaching the children, so an extra call is harmless.
void UIViewController::endAppearanceTransition() {
    auto keep = self<UIViewController>();
    if (_appearance == Appearance::Appearing) {
        _appearance = Appearance::Appeared;
        viewDidAppear(_appearanceAnimated);
    } else if (_appearance == Appearance::Disappearing) {
        _appearance = Appearance::Disappeared;
        viewDidDisappear(_appearanceAnimated);
    } else {
        return;
    }
    for (auto& child : childViewControllersForAppearance()) child->endAppearanceTransition();
}

void UIViewController::viewWillMoveToWindow(const std::shared_ptr<UIWindow>& window) {
    if (manualAppearanceDepth > 0) return;
    // Only controllers that no container drives: children added by hand and roots of windows.
    if (window && !window->isHidden()) {
        // A hidden window counts as no window. Only the two settled states start a change here; a
        // controller in the middle of a transition is left to whoever began it.
        if (_appearance == Appearance::Disappeared) beginAppearanceTransition(true, false);
    } else if (_appearance == Appearance::Appeared) {
        beginAppearanceTransition(false, false);
    }
}

void UIViewController::viewDidMoveToWindow() {
    if (manualAppearanceDepth > 0) return;
    if (_appearance == Appearance::Appearing || _appearance == Appearance::Disappearing) {
        // Lays the view out before the end call, so viewDidAppear() sees frames that are up to
        // date.
        if (_appearance == Appearance::Appearing && _view) {
            _view->setNeedsLayout();
            _view->layoutIfNeeded();
        }
        endAppearanceTransition();
    }
}

void UIViewController::viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& coordinator) {
    // Loops over a copy because a handler may add or remove children. The presented controller
    // hears of the size too and passes it on in the same way, so the whole modal chain is reached.
    for (auto& child : std::vector<Ptr>(_children)) child->viewWillTransitionToSize(size, coordinator);
    if (_presented) _presented->viewWillTransitionToSize(size, coordinator);
}

// Children.

void UIViewController::addChildViewController(const Ptr& child) {
    if (!child || child.get() == this) return;
    auto me = self<UIViewController>();
    if (child->parentViewController() == me) return;
    // The child leaves its old parent, and hears didMoveToParentViewController(nullptr), before it
    // is told of the new one. This method does not call didMoveToParentViewController(me); as in
    // UIKit, that is left to the container once the view is in place.
    child->removeFromParentViewController();
    child->willMoveToParentViewController(me);
    _children.push_back(child);
    child->_parent = me;
}

void UIViewController::removeFromParentViewController() {
    auto parent = parentViewController();
    if (!parent) return;
    // The parent's list may hold the last strong reference, so without this one the erase could
    // destroy the controller while its method is still running.
    auto keep = self<UIViewController>();
    auto& siblings = parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    _parent.reset();
    didMoveToParentViewController(nullptr);
}

// Items and containers.

void UIViewController::setTitle(const std::string& title) {
    _title = title;
    navigationItem()->setTitle(title);
    // tabBarItem() creates the item when there is none, so a controller with neither an item nor a
    // parent is passed over. Nothing is lost: an item made later starts with _title.
    if (_tabBarItem || parentViewController()) tabBarItem()->setTitle(title);
    // The root page of a navigation controller names its tab too.
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(parentViewController());
        nav && !nav->viewControllers().empty() && nav->viewControllers().front().get() == this)
        nav->tabBarItem()->setTitle(title);
}

std::shared_ptr<UINavigationItem> UIViewController::navigationItem() {
    if (!_navigationItem) {
        _navigationItem = NSNew<UINavigationItem>();
        _navigationItem->setTitle(_title);
    }
    return _navigationItem;
}

std::shared_ptr<UITabBarItem> UIViewController::tabBarItem() {
    if (!_tabBarItem) {
        _tabBarItem = NSNew<UITabBarItem>();
        _tabBarItem->setTitle(_title);
    }
    return _tabBarItem;
}

std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
    // Starts at the parent, so a navigation controller does not find itself, and the nearest one
    // wins. tabBarController() searches the same way.
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(p)) return nav;
    return nullptr;
}

std::shared_ptr<UITabBarController> UIViewController::tabBarController() const {
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto tab = std::dynamic_pointer_cast<UITabBarController>(p)) return tab;
    return nullptr;
}

UIViewController::Ptr UIViewController::topMostViewController() {
    // Steps down until nothing covers the current controller. What is presented goes before a
    // visible child: if the root presents A and A shows child B, the answer is B. While A is being
    // dismissed it is passed over, and the search goes on through the root's own visible child.
    Ptr current = self<UIViewController>();
    for (;;) {
        if (current->_presented && !current->_presented->_beingDismissed) current = current->_presented;
        else if (auto child = current->visibleChildViewController()) current = child;
        else return current;
    }
}

void UIViewController::setAdditionalSafeAreaInsets(UIEdgeInsets insets) {
    _additionalSafeAreaInsets = insets;
    if (_view) _view->setNeedsLayout();
}

// Shrinks safe, a rectangle in window coordinates, first to the area the parent grants this child
// and then by the controller's own extra insets. Without a loaded view it stays as it is.
void UIViewController::narrowSafeArea(CGRect& safe) const {
    if (!_view) return;
    auto intersect = [&](CGRect r) {
        CGRect i = CGRectIntersection(safe, r);
        // Rectangles that do not meet give the null rectangle, whose origin is infinite. An empty
        // one at the corner of r keeps later arithmetic finite.
        safe = CGRectIsNull(i) ? CGRectMake(r.origin.x, r.origin.y, 0, 0) : i;
    };
    if (auto parent = parentViewController(); parent && parent->_view) {
        CGRect r = parent->safeAreaRectForChildViewController(*this);
        if (!CGRectIsNull(r)) intersect(parent->_view->convertRectToView(r, nullptr));
    }
    if (!(_additionalSafeAreaInsets == UIEdgeInsetsZero)) {
        // Cut to the view first, so the insets count from its own edges. With safe at y 47 and
        // height 763, and a view from y 100 to 844, the cut gives y 100 and height 710; a top
        // inset of 20 then gives y 120 and height 690. Without the cut, the inset would end at y
        // 67, above the view, and have no effect.
        intersect(_view->convertRectToView(_view->bounds(), nullptr));
        safe = UIEdgeInsetsInsetRect(safe, _additionalSafeAreaInsets);
        // Insets larger than the space left give a negative size: a height of 30 less 20 at both
        // top and bottom is -10. Both dimensions then become zero.
        if (safe.size.width < 0 || safe.size.height < 0) safe.size = CGSizeZero;
    }
}

// Presentation.

UIViewController::Ptr UIViewController::presentingViewController() const {
    // The link sits on the controller that was itself presented, so a page inside a presented
    // navigation controller finds it by asking up its parents. presentedViewController() climbs
    // the same way.
    if (auto presenting = _presenting.lock()) return presenting;
    if (auto parent = parentViewController()) return parent->presentingViewController();
    return nullptr;
}

UIViewController::Ptr UIViewController::presentedViewController() const {
    if (_presented) return _presented;
    if (auto parent = parentViewController()) return parent->presentedViewController();
    return nullptr;
}

CGRect UIViewController::presentedFrame(const UIView::Ptr& container) const {
    CGRect bounds = container->bounds();
    if (_modalPresentationStyle == UIModalPresentationAutomatic ||
        _modalPresentationStyle == UIModalPresentationPageSheet ||
        _modalPresentationStyle == UIModalPresentationFormSheet) {
        // A sheet starts 10 points below the status bar and reaches the bottom. With a status bar
        // of 20 in a 320 by 480 container, the frame is (0, 30, 320, 450).
        CGFloat top = UIScreen::mainScreen()->statusBarHeight() + 10;
        return CGRectMake(0, top, bounds.size.width, bounds.size.height - top);
    }
    return bounds;
}

void UIViewController::presentViewController(const Ptr& controller, bool animated, Completion completion) {
    if (!controller) return;
    auto me = self<UIViewController>();
    // The presenting controller: the root of the parent chain, or the context that defines it.
    Ptr presenter = me;
    if (controller->_modalPresentationStyle == UIModalPresentationOverCurrentContext ||
        controller->_modalPresentationStyle == UIModalPresentationCurrentContext) {
        // Stops at the first controller, counting this one, that defines a context; if none does,
        // the climb ends at the root.
        while (!presenter->_definesPresentationContext && presenter->parentViewController())
            presenter = presenter->parentViewController();
    } else {
        while (presenter->parentViewController()) presenter = presenter->parentViewController();
    }
    // A controller presents one other at a time. This refusal and the two below return before any
    // state changes and do not call the completion.
    if (presenter->_presented) {
        NSLog("Warning: Attempt to present %@ on %@ which is already presenting %@", controller->className(),
              presenter->className(), presenter->_presented->className());
        return;
    }
    if (controller->_presenting.lock() || controller->parentViewController() || controller == presenter) {
        NSLog("Application tried to present modally a view controller %@ that is already presented or has a parent",
              controller->className());
        return;
    }
    bool overContext = controller->_modalPresentationStyle == UIModalPresentationOverCurrentContext ||
                       controller->_modalPresentationStyle == UIModalPresentationCurrentContext;
    // Context styles go inside the presenter's own view, other styles directly into its window.
    // The window is null while the presenter's view is off screen.
    UIView::Ptr container = overContext ? presenter->view() : UIView::Ptr(presenter->view()->window());
    if (!container) {
        NSLog("Warning: Attempt to present %@ on %@ whose view is not in the window hierarchy",
              controller->className(), presenter->className());
        return;
    }
    // The links are set before the orientation check below, because a turn asks the last
    // controller in the modal chain, and that must already be the new one.
    presenter->_presented = controller;
    controller->_presenting = presenter;
    // Only these two styles cover the presenter completely. With the others it stays appeared,
    // gets no appearance callbacks and is not hidden.
    controller->_presenterHidden = controller->_modalPresentationStyle == UIModalPresentationFullScreen ||
                                   controller->_modalPresentationStyle == UIModalPresentationCurrentContext;
    controller->_beingPresented = true;
    // A full-screen controller that does not take the current orientation turns the interface first.
    if (!overContext) {
        // Orientation n is bit 1 << n of the mask.
        UIInterfaceOrientationMask mask = controller->supportedInterfaceOrientations();
        if (!(mask & (UIInterfaceOrientationMask(1) << UIScreen::mainScreen()->interfaceOrientation())))
            UIWindowScene::rotateInterfaceIfAllowed(controller->preferredInterfaceOrientationForPresentation());
    }

    UIView::Ptr view = controller->view();
    // Measured after the possible turn, so the frame follows the bounds the container has by then.
    CGRect target = controller->presentedFrame(container);
    {
        // Without this scope, addSubview() would reach viewDidMoveToWindow(), which would end the
        // transition at once instead of after the animation.
        ManualAppearance manual;
        if (controller->_presenterHidden) presenter->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
        view->setFrame(target);
        container->addSubview(view);
        // Laid out at the final frame first, so the animation moves a finished layout.
        view->setNeedsLayout();
        view->layoutIfNeeded();
    }
    auto finish = [presenter, controller, completion] {
        ManualAppearance manual;
        // Cleared first, so neither the delayed block nor a dismissal runs this ending a second
        // time.
        controller->_presentationEnd = nullptr;
        controller->_beingPresented = false;
        // The presenter is hidden only now because it can still be seen while the new view slides
        // or fades in.
        if (controller->_presenterHidden && presenter->isViewLoaded()) presenter->viewIfLoaded()->setHidden(true);
        if (controller->_presenterHidden) presenter->endAppearanceTransition();
        controller->endAppearanceTransition();
        updateStatusBarAppearance();
        if (completion) completion();
    };
    if (!animated) {
        finish();
        return;
    }
    if (controller->_modalTransitionStyle == UIModalTransitionStyleCrossDissolve) {
        view->setAlpha(0);
        UIView::animateWithDuration(presentationDuration, [view] { view->setAlpha(1); });
    } else {
        CGRect start = target;
        // The slide starts just below the visible area: in a container 480 high, a sheet with its
        // target at y 30 moves from y 480 to y 30.
        start.origin.y = container->bounds().size.height;
        view->setFrame(start);
        UIView::animateWithDuration(presentationDuration, [view, target] { view->setFrame(target); });
    }
    // Kept so a dismissal asked for before the end finishes the presentation first.
    auto end = std::make_shared<std::function<void()>>(finish);
    controller->_presentationEnd = end;
    std::weak_ptr<UIViewController> weak = controller;
    // Acts only if this same ending is still pending. A dismissal that ran it early has cleared
    // the field, and a newer presentation has stored another pointer. The shared pointer gives the
    // ending an identity, as two std::function objects cannot be compared.
    afterControllerDelay(presentationDuration, [weak, end] {
        auto c = weak.lock();
        if (c && c->_presentationEnd == end) (*end)();
    });
}

void UIViewController::dismissPresentedChainNow() {
    if (_presented) dismissChain(false, nullptr);
}

void UIViewController::dismissViewControllerAnimated(bool animated, Completion completion) {
    auto me = self<UIViewController>();
    // A presenter dismisses what it presents; a presented controller with nothing above asks its presenter.
    Ptr presenter = me;
    while (!presenter->_presented && presenter->parentViewController()) presenter = presenter->parentViewController();
    // Suppose R presents navigation controller N with page P. A call on P climbs to N, which
    // presents nothing, so R is asked and N goes away. Had N presented A, the climb would stop at
    // N and only A would go.
    if (!presenter->_presented) {
        if (auto presenting = presenter->_presenting.lock()) presenter = presenting;
        else {
            // With nothing to dismiss, the completion still runs, at once.
            if (completion) completion();
            return;
        }
    }
    presenter->dismissChain(animated, std::move(completion));
}

void UIViewController::dismissChain(bool animated, Completion completion) {
    auto presenter = self<UIViewController>();
    // Presentations still animating are finished first, so each controller gets viewDidAppear()
    // before it starts to disappear. The local copy of the pointer keeps the function alive while
    // it clears the field that held it.
    for (Ptr p = _presented; p; p = p->_presented)
        if (auto end = p->_presentationEnd) (*end)();
    std::vector<Ptr> chain;
    // Collected only now, since the completions just run may have changed what is presented. The
    // front is next to the presenter, the back is the topmost.
    for (Ptr p = _presented; p; p = p->_presented) chain.push_back(p);
    // A dismissal already under way is left to finish; this second request is dropped and its
    // completion is not called.
    if (chain.empty() || chain.front()->_beingDismissed) return;
    Ptr top = chain.back();
    {
        ManualAppearance manual;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            (*it)->_beingDismissed = true;
            (*it)->beginAppearanceTransition(false, animated && *it == top);
        }
        // The presenter, and every one in the chain hidden by a full-screen one above, come back.
        if (chain.front()->_presenterHidden) {
            // Shown again before the animation, because the view leaving uncovers it.
            if (presenter->isViewLoaded()) presenter->viewIfLoaded()->setHidden(false);
            presenter->beginAppearanceTransition(true, animated);
        }
    }
    // Holds the chain by value, which keeps the controllers alive until the animation has ended.
    auto finish = [presenter, chain, completion] {
        {
            ManualAppearance manual;
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                auto& c = *it;
                if (c->isViewLoaded()) {
                    c->viewIfLoaded()->removeFromSuperview();
                    // A controller in the middle of the chain may have been hidden by a
                    // full-screen one above it. Undoing that lets its view show if it is presented
                    // again.
                    c->viewIfLoaded()->setHidden(false);
                }
                if (auto up = c->_presenting.lock()) up->_presented.reset();
                c->_presenting.reset();
                c->_beingDismissed = false;
                c->endAppearanceTransition();
            }
            // The links have to be gone before the check below: _beingDismissed is already false
            // again, so orientationController() would otherwise still follow them to a controller
            // that has left.
            presenter->_presented.reset();
            // Back to an orientation the uncovered controller takes.
            if (!(UIWindowScene::allowedInterfaceOrientations() &
                  (UIInterfaceOrientationMask(1) << UIScreen::mainScreen()->interfaceOrientation())))
                UIWindowScene::mainScene()->requestGeometryUpdateWithPreferences(UIInterfaceOrientationMaskAll);
            // True when the presenter was covered and is now coming back. Under a sheet it stayed
            // appeared, so nothing is owed to it.
            if (presenter->isAppeared() == false) {
                if (presenter->isViewLoaded() && presenter->viewIfLoaded()->window()) {
                    presenter->viewIfLoaded()->setNeedsLayout();
                    presenter->viewIfLoaded()->layoutIfNeeded();
                }
                presenter->endAppearanceTransition();
            }
        }
        updateStatusBarAppearance();
        if (completion) completion();
    };
    if (!animated || !top->isViewLoaded()) {
        finish();
        return;
    }
    // Only the topmost view is animated; any others in the chain are removed together with it in
    // finish.
    UIView::Ptr view = top->viewIfLoaded();
    if (top->_modalTransitionStyle == UIModalTransitionStyleCrossDissolve) {
        UIView::animateWithDuration(presentationDuration, [view] { view->setAlpha(0); });
    } else {
        CGRect end = view->frame();
        if (auto super = view->superview()) end.origin.y = super->bounds().size.height;
        UIView::animateWithDuration(presentationDuration, [view, end] { view->setFrame(end); });
    }
    afterControllerDelay(presentationDuration, [view, finish] {
        // A cross dissolve leaves alpha at 0, which would keep the view invisible the next time it
        // is presented.
        view->setAlpha(1);
        finish();
    });
}

// The status bar and orientations.

namespace {
// The controller the window asks about orientations and the status bar: the root, or the last controller presented over
// it. Containers answer for their children (subclasses forward to them when they want).
UIViewController::Ptr orientationController(const std::shared_ptr<UIWindow>& window) {
    UIViewController::Ptr c = window ? window->rootViewController() : nullptr;
    // Stops below a controller that is being dismissed, so the one about to be uncovered already
    // answers during the animation.
    while (c && c->presentedViewController() && !c->presentedViewController()->isBeingDismissed())
        c = c->presentedViewController();
    return c;
}
}  // namespace

namespace {
// When false, updateStatusBarAppearance() returns at once and the application's own style and
// visibility stay as set.
bool controllerBasedStatusBar = true;
}

void UIViewController::setViewControllerBasedStatusBarAppearance(bool value) { controllerBasedStatusBar = value; }
bool UIViewController::viewControllerBasedStatusBarAppearance() { return controllerBasedStatusBar; }

void UIViewController::setNeedsStatusBarAppearanceUpdate() { updateStatusBarAppearance(); }

void UIViewController::updateStatusBarAppearance() {
    if (!controllerBasedStatusBar) return;
    auto app = UIApplication::sharedApplication();
    auto window = app->keyWindow();
    Ptr top = orientationController(window);
    if (!top) return;
    // Style and visibility are traced separately because a container may name a different child
    // for each. Each walk ends at the controller that names no child.
    Ptr styleOwner = top;
    while (auto child = styleOwner->childViewControllerForStatusBarStyle()) styleOwner = child;
    Ptr hiddenOwner = top;
    while (auto child = hiddenOwner->childViewControllerForStatusBarHidden()) hiddenOwner = child;
    app->setStatusBarStyle(styleOwner->preferredStatusBarStyle());
    app->setStatusBarHidden(hiddenOwner->prefersStatusBarHidden());
}

void UIViewController::setNeedsUpdateOfSupportedInterfaceOrientations() {
    auto app = UIApplication::sharedApplication();
    UIInterfaceOrientationMask allowed = UIWindowScene::allowedInterfaceOrientations();
    UIDeviceOrientation device = UIDevice::currentDevice()->orientation();
    UIInterfaceOrientation fromDevice = UIInterfaceOrientationUnknown;
    switch (device) {
        case UIDeviceOrientationPortrait: fromDevice = UIInterfaceOrientationPortrait; break;
        case UIDeviceOrientationPortraitUpsideDown: fromDevice = UIInterfaceOrientationPortraitUpsideDown; break;
        // Left and right swap: when the device turns left, the interface turns right to stay
        // upright.
        case UIDeviceOrientationLandscapeLeft: fromDevice = UIInterfaceOrientationLandscapeRight; break;
        case UIDeviceOrientationLandscapeRight: fromDevice = UIInterfaceOrientationLandscapeLeft; break;
        // Positions with no matching interface orientation, such as lying flat, leave the value
        // unknown, and only the fallback at the end applies.
        default: break;
    }
    // How the device is held comes first. If it is held in landscape left while a portrait-only
    // page gives way to one that allows everything, the interface turns to landscape right.
    if (fromDevice != UIInterfaceOrientationUnknown && (allowed & (UIInterfaceOrientationMask(1) << fromDevice)) &&
        fromDevice != app->statusBarOrientation()) {
        UIWindowScene::rotateInterfaceIfAllowed(fromDevice);
        return;
    }
    // Otherwise a turn is asked for only when the present orientation is no longer allowed.
    if (!(allowed & (UIInterfaceOrientationMask(1) << app->statusBarOrientation())))
        UIWindowScene::mainScene()->requestGeometryUpdateWithPreferences(allowed);
}

// The scene.


UIWindowScene::Ptr UIWindowScene::mainScene() {
    static Ptr scene = NSNew<UIWindowScene>();
    return scene;
}

UIInterfaceOrientation UIWindowScene::interfaceOrientation() const {
    return UIScreen::mainScreen()->interfaceOrientation();
}

UIInterfaceOrientationMask UIWindowScene::allowedInterfaceOrientations() {
    auto app = UIApplication::sharedApplication();
    auto window = app->keyWindow();
    // Both the application and the controller must agree: portrait and landscape from one and
    // portrait alone from the other leave portrait. The masks may share nothing, and a zero result
    // makes rotateInterface() refuse any turn.
    UIInterfaceOrientationMask mask = app->supportedInterfaceOrientationsForWindow(window);
    if (auto controller = orientationController(window)) mask &= controller->supportedInterfaceOrientations();
    return mask;
}

namespace {

// The turn whose size change controllers are hearing of: a request their handlers make meanwhile (asking
// for the orientations again) joins it instead of starting the same turn inside itself.
std::optional<UIInterfaceOrientation> turningTo;

// A geometry request (systems 16 and later) does not ask shouldAutorotate; the device turning does.
bool rotateInterface(UIInterfaceOrientation orientation, bool askAutorotate) {
    auto app = UIApplication::sharedApplication();
    // During a turn, a request for the same orientation counts as granted and any other is
    // refused, not queued.
    if (turningTo) return *turningTo == orientation;
    // Tested before the permissions, so asking for the present orientation succeeds even if it is
    // no longer allowed.
    if (orientation == app->statusBarOrientation()) return true;
    if (!(UIWindowScene::allowedInterfaceOrientations() & (UIInterfaceOrientationMask(1) << orientation))) return false;
    if (auto controller = orientationController(app->keyWindow());
        askAutorotate && controller && !controller->shouldAutorotate())
        return false;

    CGSize portrait = UIScreen::mainScreen()->portraitSize();
    // Landscape swaps the sides: a portrait size of 390 by 844 becomes 844 by 390.
    CGSize size = UIInterfaceOrientationIsLandscape(orientation) ? CGSizeMake(portrait.height, portrait.width) : portrait;
    auto coordinator = NSNew<UIViewControllerTransitionCoordinator>();
    coordinator->setTransitionDuration(UIViewController::rotationDuration);
    // Gathered before any handler runs, so one that opens or closes a window does not disturb the
    // loop, and the controllers stay alive through it.
    std::vector<UIViewController::Ptr> roots;
    for (auto& w : app->windows())
        if (auto r = std::dynamic_pointer_cast<UIViewController>(w->rootViewController())) roots.push_back(r);
    turningTo = orientation;
    // Handlers run before the new orientation is set and before the windows are updated, so blocks
    // they add to the coordinator are in place for the animation below.
    for (auto& r : roots) r->viewWillTransitionToSize(size, *coordinator);
    turningTo.reset();
    app->setStatusBarOrientation(orientation);
    // Window changes and the registered blocks share one animation and so move together. The
    // lambda captures by reference, so it has to run before this function returns.
    UIView::animateWithDuration(UIViewController::rotationDuration, [&] {
        UIWindow::updateAllWindows();
        coordinator->runAnimations();
    });
    // The captured pointer keeps the coordinator alive until its completions have run.
    afterControllerDelay(UIViewController::rotationDuration, [coordinator] { coordinator->runCompletions(); });
    return true;
}

}  // namespace

bool UIWindowScene::rotateInterfaceIfAllowed(UIInterfaceOrientation orientation) {
    return rotateInterface(orientation, true);
}

void UIWindowScene::requestGeometryUpdateWithPreferences(UIInterfaceOrientationMask orientations,
                                                         ErrorHandler errorHandler) {
    UIInterfaceOrientationMask allowed = allowedInterfaceOrientations() & orientations;
    UIInterfaceOrientation current = interfaceOrientation();
    // Nothing turns while the present orientation is among those both requested and allowed.
    if (allowed & (UIInterfaceOrientationMask(1) << current)) return;
    // Tried in this order, so when both landscapes are possible and the interface is in portrait,
    // landscape right is taken. Passing false leaves shouldAutorotate() out of the decision.
    for (UIInterfaceOrientation o : {UIInterfaceOrientationPortrait, UIInterfaceOrientationLandscapeRight,
                                     UIInterfaceOrientationLandscapeLeft, UIInterfaceOrientationPortraitUpsideDown}) {
        if ((allowed & (UIInterfaceOrientationMask(1) << o)) && rotateInterface(o, false)) return;
    }
    // Reached when no candidate could be taken, which includes a turn refused because another is
    // in progress. The handler is called before this method returns.
    if (errorHandler)
        errorHandler(NSError::errorWithDomain(
            "UISceneErrorDomain", 101,
            NSDictionary{{"NSLocalizedDescription", "None of the requested orientations are supported by the view controller."}}));
}
