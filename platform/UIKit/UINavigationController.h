#pragma once
// A stack of controllers under a navigation bar. The top controller's view fills the container (under
// a translucent bar; below an opaque one unless it extends its layout under opaque bars); the bar shows
// the stack's navigation items.
//
// Transitions: push slides the new view in from the right, pop slides the top out, over
// transitionDuration (0.35 s, the platform's) on the run loop's clock; the disappearing controller's
// viewDidDisappear comes before the appearing one's viewDidAppear, then the delegate's didShow.
// A transition asked for while one runs first finishes the running one at once.
//
// The interactive pop: a pan from the left edge (interactivePopGestureRecognizer) moves the top view
// with the finger and pops when released past a third of the width (or flung right); it does not
// begin with one controller on the stack, during a transition, or when its delegate refuses. The
// appearance callbacks start with the pan; a pan given up turns them back (the one below disappears
// again, the top appears again), as the platform's cancelled transitions do. The top page leaves the
// stack when the pan begins and goes back on it when the pan is given up.
//
// Main thread only.

#include <memory>
#include <vector>

#include "UIKit/UINavigationBar.h"
#include "UIKit/UIScreenEdgePanGestureRecognizer.h"
#include "UIKit/UIViewController.h"

#include "UIKit/Forward.h"

class UINavigationControllerDelegate {
public:
    virtual ~UINavigationControllerDelegate() = default;
    virtual void willShowViewController(UINavigationController&, const UIViewController::Ptr&, bool /*animated*/) {}
    virtual void didShowViewController(UINavigationController&, const UIViewController::Ptr&, bool /*animated*/) {}
};

class UINavigationController : public UIViewController {
public:
    using Ptr = std::shared_ptr<UINavigationController>;
    using Controllers = std::vector<UIViewController::Ptr>;
    static constexpr NSTimeInterval transitionDuration = 0.35;

    void init() override;
    // Pushes the root without animation (pushViewController, so a subclass's push sees it).
    void initWithRootViewController(const UIViewController::Ptr& root);

    const Controllers& viewControllers() const { return _stack; }
    // The stack operations are virtual: application subclasses add to them and call the base.
    virtual void setViewControllers(Controllers controllers, bool animated = false);
    virtual void pushViewController(const UIViewController::Ptr& controller, bool animated);
    virtual UIViewController::Ptr popViewControllerAnimated(bool animated);
    // The controllers popped, bottom to top; empty when the controller is not on the stack.
    virtual Controllers popToViewController(const UIViewController::Ptr& controller, bool animated);
    virtual Controllers popToRootViewControllerAnimated(bool animated);
    UIViewController::Ptr topViewController() const { return _stack.empty() ? nullptr : _stack.back(); }
    // The controller presented over the top one, else the top one.
    UIViewController::Ptr visibleViewController() const;
    bool isTransitioning() const { return _transition != nullptr; }

    UINavigationBar::Ptr navigationBar();
    bool isNavigationBarHidden() const { return _navigationBarHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    bool isToolbarHidden() const { return _toolbarHidden; }
    void setToolbarHidden(bool hidden, bool animated = false) { (void)animated; _toolbarHidden = hidden; }
    UIScreenEdgePanGestureRecognizer::Ptr interactivePopGestureRecognizer();

    std::weak_ptr<UINavigationControllerDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<UINavigationControllerDelegate> delegate) { _delegate = std::move(delegate); }

    // The frame the top controller's view gets in the container.
    CGRect contentFrameForViewController(const UIViewController::Ptr& controller);

    void loadView() override;

protected:
    UIViewController::Ptr visibleChildViewController() const override { return topViewController(); }
    // Below the navigation bar while it shows.
    CGRect safeAreaRectForChildViewController(const UIViewController& child) const override;

private:
    enum class Kind { Push, Pop };
    void transition(const UIViewController::Ptr& from, const UIViewController::Ptr& to, Kind kind, bool animated,
                    Controllers removed, Controllers stack);
    void finishTransitionNow();
    void finishTransitionAfter(NSTimeInterval seconds, const std::shared_ptr<std::function<void()>>& end);
    void finishPopForTouch();
    void layoutContainer();
    void updateBar();
    void updateTabBar();
    void handlePopGesture(UIGestureRecognizer& recognizer);
    bool popGestureShouldBegin(UIGestureRecognizer& recognizer);

    Controllers _stack;
    std::weak_ptr<UINavigationControllerDelegate> _delegate;
    UINavigationBar::Ptr _navigationBar;
    bool _navigationBarHidden = false;
    bool _toolbarHidden = true;
    UIScreenEdgePanGestureRecognizer::Ptr _popGesture;
    std::shared_ptr<std::function<void()>> _transition;  // the running transition's end
    std::vector<std::weak_ptr<UIView>> _poppingViews;      // the two pages' views of a running animated pop
    bool _interactive = false;
    UIViewController::Ptr _interactiveFrom;  // the top page of a running interactive pop, off the stack meanwhile
};
