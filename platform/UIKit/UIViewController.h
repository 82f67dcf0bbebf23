#pragma once
// View controllers: a view loaded on first use, its appearance callbacks, child controllers,
// presentation and the interface's orientations.
//
// The view: view() loads it once (loadView, whose default is a plain view the size of the screen,
// then viewDidLoad). The controller is the view's next responder.
//
// Appearance: viewWillAppear, viewWillLayoutSubviews, viewDidLayoutSubviews, viewDidAppear when the
// controller becomes a visible window's root, is pushed, selected, presented or its view is added to a
// visible window as a child's; viewWillDisappear, viewDidDisappear on the way out. Each callback comes
// once per change (a controller that has appeared does not appear again). Containers forward them to
// the children whose views are inside their own. Layout callbacks come whenever the view lays out.
//
// Transitions (presentation, navigation) run on the run loop's clock: the views animate with the view
// animations and the "did" callbacks and completions come when the transition's time is over. Without
// animation everything, completion included, happens before the call returns.
//
// Presentation: the presenting controller is the root of the caller's parent chain, or, for
// overCurrentContext, the nearest one with definesPresentationContext. A presenter presents one
// controller at a time: presenting while presenting (or a controller presented elsewhere) is refused
// with a log line. fullScreen hides the presenter (it disappears); overFullScreen, overCurrentContext,
// custom and automatic leave it on screen. automatic is the phone's page sheet: the sheet's view
// starts 10 points below the status bar and the presenter stays appeared. Dismissing a presenter
// dismisses everything it presents, down the chain. A presented controller that does not take the
// current orientation turns the interface to its preferredInterfaceOrientationForPresentation first,
// and the interface turns back after the dismissal when the uncovered controller does not take it.
//
// Transitions (push, pop, present, dismiss, rotation) finish on the main run loop's clock after the platform's
// durations (0.35 s, 0.5 s, 0.3 s); without animation before the call returns; a new one finishes the running one
// first, which then lets go of its controllers and views at once.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSError.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIGeometry.h"
#include "UIKit/UIOrientation.h"
#include "UIKit/UIResponder.h"
#include "UIKit/UIView.h"

#include "UIKit/Forward.h"

enum UIModalPresentationStyle : NSInteger {
    UIModalPresentationFullScreen = 0,
    UIModalPresentationPageSheet = 1,
    UIModalPresentationFormSheet = 2,
    UIModalPresentationCurrentContext = 3,
    UIModalPresentationCustom = 4,
    UIModalPresentationOverFullScreen = 5,
    UIModalPresentationOverCurrentContext = 6,
    UIModalPresentationPopover = 7,
    UIModalPresentationNone = -1,
    UIModalPresentationAutomatic = -2,
};

enum UIModalTransitionStyle : NSInteger {
    UIModalTransitionStyleCoverVertical = 0,
    UIModalTransitionStyleFlipHorizontal = 1,
    UIModalTransitionStyleCrossDissolve = 2,
    UIModalTransitionStylePartialCurl = 3,
};

// What a size change tells the controllers: run work alongside it and after it.
class UIViewControllerTransitionCoordinator : public NSObject {
public:
    using Ptr = std::shared_ptr<UIViewControllerTransitionCoordinator>;
    using Block = std::function<void(UIViewControllerTransitionCoordinator&)>;

    NSTimeInterval transitionDuration() const { return _duration; }
    bool isAnimated() const { return _duration > 0; }
    // The animation block runs inside the transition's animation; the completion after it.
    bool animateAlongsideTransition(Block animation, Block completion);
    // Runs what was handed in (the one that made the coordinator).
    void runAnimations();
    void runCompletions();
    void setTransitionDuration(NSTimeInterval duration) { _duration = duration; }

private:
    NSTimeInterval _duration = 0;
    std::vector<Block> _animations, _completions;
};

class UIViewController : public UIResponder {
public:
    using Ptr = std::shared_ptr<UIViewController>;
    using Completion = std::function<void()>;

    // Transition times of the platform.
    static constexpr NSTimeInterval presentationDuration = 0.5;
    static constexpr NSTimeInterval rotationDuration = 0.3;

    UIViewController();
    ~UIViewController() override;
    virtual void init() {}
    // No nib files here: the name is kept, the view comes from loadView.
    virtual void initWithNibName(const std::string& nibName) { _nibName = nibName; init(); }

    // The view.
    UIView::Ptr view();
    void setView(UIView::Ptr view);
    bool isViewLoaded() const { return _view != nullptr; }
    UIView::Ptr viewIfLoaded() const { return _view; }
    void loadViewIfNeeded() { view(); }
    const std::string& nibName() const { return _nibName; }

    // Life cycle; overrides call the base.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}
    // The default passes the change to the children and the presented controller.
    virtual void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& coordinator);
    // Containers drive their children's appearance with these (the platform's manual forwarding).
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    bool isAppeared() const { return _appearance == Appearance::Appeared; }

    bool isBeingPresented() const { return _beingPresented; }
    bool isBeingDismissed() const { return _beingDismissed; }
    bool isMovingToParentViewController() const { return _movingToParent; }
    bool isMovingFromParentViewController() const { return _movingFromParent; }

    // Children. addChildViewController calls the child's willMoveToParentViewController(this); the caller
    // adds the child's view and calls didMoveToParentViewController(this). removeFromParentViewController
    // calls didMoveToParentViewController(nil) (the caller calls willMove(nil) first).
    const std::vector<Ptr>& childViewControllers() const { return _children; }
    // Virtual: a tab bar controller makes an added child a tab.
    virtual void addChildViewController(const Ptr& child);
    void removeFromParentViewController();
    Ptr parentViewController() const { return _parent.lock(); }
    virtual void willMoveToParentViewController(const Ptr& /*parent*/) {}
    virtual void didMoveToParentViewController(const Ptr& /*parent*/) {}

    // Presentation.
    void presentViewController(const Ptr& controller, bool animated, Completion completion = nullptr);
    void dismissViewControllerAnimated(bool animated, Completion completion = nullptr);
    Ptr presentingViewController() const;
    Ptr presentedViewController() const;
    UIModalPresentationStyle modalPresentationStyle() const { return _modalPresentationStyle; }
    void setModalPresentationStyle(UIModalPresentationStyle style) { _modalPresentationStyle = style; }
    UIModalTransitionStyle modalTransitionStyle() const { return _modalTransitionStyle; }
    void setModalTransitionStyle(UIModalTransitionStyle style) { _modalTransitionStyle = style; }
    bool definesPresentationContext() const { return _definesPresentationContext; }
    void setDefinesPresentationContext(bool value) { _definesPresentationContext = value; }
    bool isModalInPresentation() const { return _modalInPresentation; }
    void setModalInPresentation(bool value) { _modalInPresentation = value; }

    // Items and containers.
    const std::string& title() const { return _title; }
    // Also the navigation item's title and the tab bar item's (and, for the root page of a navigation
    // controller, the navigation controller's tab), as on the platform.
    virtual void setTitle(const std::string& title);
    std::shared_ptr<UINavigationItem> navigationItem();
    std::shared_ptr<UITabBarItem> tabBarItem();
    void setTabBarItem(std::shared_ptr<UITabBarItem> item) { _tabBarItem = std::move(item); }
    // The nearest container of that kind up the parent chain (the presenter's, for a presented one: no).
    std::shared_ptr<UINavigationController> navigationController() const;
    std::shared_ptr<UITabBarController> tabBarController() const;
    bool hidesBottomBarWhenPushed() const { return _hidesBottomBarWhenPushed; }
    void setHidesBottomBarWhenPushed(bool value) { _hidesBottomBarWhenPushed = value; }

    // Orientation and the status bar.
    // The platform's answers unless the process installed its own (setRotationHooks).
    virtual UIInterfaceOrientationMask supportedInterfaceOrientations() const;
    virtual bool shouldAutorotate() const;
    // The answers of every controller class that keeps the platform's (an application installs its rules
    // once at start-up); an empty hook leaves the platform's answer.
    struct RotationHooks {
        std::function<bool(const UIViewController&)> shouldAutorotate;
        std::function<UIInterfaceOrientationMask(const UIViewController&)> supportedInterfaceOrientations;
    };
    static void setRotationHooks(RotationHooks hooks);
    // Runs after a controller's viewWillAppear (appearing true) or viewWillDisappear, for every controller
    // of the process (the platform's method hooks); installed once, kept for the process.
    using AppearanceHook = std::function<void(UIViewController& controller, bool appearing)>;
    static void addAppearanceHook(AppearanceHook hook);
    virtual UIInterfaceOrientation preferredInterfaceOrientationForPresentation() const { return UIInterfaceOrientationPortrait; }
    virtual UIStatusBarStyle preferredStatusBarStyle() const { return UIStatusBarStyleDefault; }
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual Ptr childViewControllerForStatusBarStyle() const { return nullptr; }
    virtual Ptr childViewControllerForStatusBarHidden() const { return nullptr; }
    // Applies the style and visibility of the key window's controller (its root or the one presented over
    // it, then down childViewControllerForStatusBarStyle/Hidden) to the application's status bar. Also
    // done after every transition. With controller-based appearance off (the Info.plist setting
    // UIViewControllerBasedStatusBarAppearance NO) the controllers leave the status bar alone.
    void setNeedsStatusBarAppearanceUpdate();
    static void updateStatusBarAppearance();
    static void setViewControllerBasedStatusBarAppearance(bool value);
    static bool viewControllerBasedStatusBarAppearance();
    // Turns the interface when the current orientation is no longer allowed, or when the device's now is.
    void setNeedsUpdateOfSupportedInterfaceOrientations();

    // Layout settings (kept; the containers read edgesForExtendedLayout).
    UIRectEdge edgesForExtendedLayout() const { return _edgesForExtendedLayout; }
    void setEdgesForExtendedLayout(UIRectEdge edges) { _edgesForExtendedLayout = edges; }
    bool automaticallyAdjustsScrollViewInsets() const { return _automaticallyAdjustsScrollViewInsets; }
    void setAutomaticallyAdjustsScrollViewInsets(bool value) { _automaticallyAdjustsScrollViewInsets = value; }
    bool extendedLayoutIncludesOpaqueBars() const { return _extendedLayoutIncludesOpaqueBars; }
    void setExtendedLayoutIncludesOpaqueBars(bool value) { _extendedLayoutIncludesOpaqueBars = value; }
    UIEdgeInsets additionalSafeAreaInsets() const { return _additionalSafeAreaInsets; }
    void setAdditionalSafeAreaInsets(UIEdgeInsets insets);

    // The controller at the top of what the window shows from this one: down presented controllers,
    // navigation stacks and selected tabs.
    Ptr topMostViewController();

    // Responder chain: the view's superview (the window, or the parent's view); without one the parent,
    // else the presenting controller.
    UIResponder::Ptr nextResponder() const override;

    // Narrows the safe rectangle (window coordinates) its view and subtree inherit: the parent's bars,
    // then additionalSafeAreaInsets. Called by UIView.
    void narrowSafeArea(CGRect& safeInWindow) const;

    // Called by UIView when the controller's view enters or leaves a window outside a container's
    // transition: the appearance follows the view.
    void viewWillMoveToWindow(const std::shared_ptr<UIWindow>& window);
    void viewDidMoveToWindow();
    // While alive, views moving in and out of windows do not drive appearance (containers run their own).
    struct ManualAppearance {
        ManualAppearance();
        ~ManualAppearance();
    };

protected:
    // The children whose appearance follows this controller's (default: those whose views are inside
    // this one's view).
    virtual std::vector<Ptr> childViewControllersForAppearance() const;
    // Where a child's content is not covered by the container's bars, in the container's view
    // coordinates; CGRectNull: nowhere covered.
    virtual CGRect safeAreaRectForChildViewController(const UIViewController& /*child*/) const { return CGRectNull; }
    // The child a container shows (its top or selected controller); nil for other controllers.
    virtual Ptr visibleChildViewController() const { return nullptr; }

private:
    friend class UINavigationController;
    friend class UITabBarController;
    friend class UIWindow;
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    void dismissChain(bool animated, Completion completion);
    // Without animation, everything this one presents (a window's root being replaced).
    void dismissPresentedChainNow();
    CGRect presentedFrame(const UIView::Ptr& container) const;

    UIView::Ptr _view;
    std::string _nibName;
    std::string _title;
    Appearance _appearance = Appearance::Disappeared;
    bool _appearanceAnimated = false;
    bool _beingPresented = false, _beingDismissed = false;
    bool _movingToParent = false, _movingFromParent = false;
    std::vector<Ptr> _children;
    std::weak_ptr<UIViewController> _parent;
    Ptr _presented;
    std::weak_ptr<UIViewController> _presenting;
    bool _presenterHidden = false;  // fullScreen: the presenter disappeared under it
    std::shared_ptr<std::function<void()>> _presentationEnd;  // while the presentation animates
    UIModalPresentationStyle _modalPresentationStyle = UIModalPresentationAutomatic;
    UIModalTransitionStyle _modalTransitionStyle = UIModalTransitionStyleCoverVertical;
    bool _definesPresentationContext = false;
    bool _modalInPresentation = false;
    std::shared_ptr<UINavigationItem> _navigationItem;
    std::shared_ptr<UITabBarItem> _tabBarItem;
    bool _hidesBottomBarWhenPushed = false;
    UIRectEdge _edgesForExtendedLayout = UIRectEdgeAll;
    bool _automaticallyAdjustsScrollViewInsets = true;
    bool _extendedLayoutIncludesOpaqueBars = false;
    UIEdgeInsets _additionalSafeAreaInsets{};
};

// What a geometry request asks for (systems 16 and later): the interface orientations allowed.
class UIWindowSceneGeometryPreferencesIOS : public NSObject {
public:
    using Ptr = std::shared_ptr<UIWindowSceneGeometryPreferencesIOS>;
    void init() {}
    void initWithInterfaceOrientations(UIInterfaceOrientationMask mask) { _interfaceOrientations = mask; }
    UIInterfaceOrientationMask interfaceOrientations() const { return _interfaceOrientations; }
    void setInterfaceOrientations(UIInterfaceOrientationMask mask) { _interfaceOrientations = mask; }

private:
    UIInterfaceOrientationMask _interfaceOrientations = UIInterfaceOrientationMaskAll;
};

// The window's scene, in the shape of the platform's (systems 16 and later) geometry requests. One
// scene for the process, the application's only connected scene.
class UIWindowScene : public NSObject {
public:
    using Ptr = std::shared_ptr<UIWindowScene>;
    using ErrorHandler = std::function<void(const NSError&)>;

    static Ptr mainScene();
    UIInterfaceOrientation interfaceOrientation() const;
    // Turns the interface to an orientation in the mask that the window's top controller and the
    // application's delegate allow (the current one when it is among them); the error handler hears
    // when none is.
    void requestGeometryUpdateWithPreferences(UIInterfaceOrientationMask orientations, ErrorHandler errorHandler = nullptr);
    void requestGeometryUpdateWithPreferences(const UIWindowSceneGeometryPreferencesIOS::Ptr& preferences,
                                              ErrorHandler errorHandler = nullptr) {
        if (preferences) requestGeometryUpdateWithPreferences(preferences->interfaceOrientations(), std::move(errorHandler));
    }
    // The application's connected scenes: this one.
    static std::vector<Ptr> connectedScenes() { return {mainScene()}; }

    // The interface turns to the orientation when the key window's top controller and the delegate allow
    // it: controllers hear viewWillTransitionToSize, the screen turns, windows lay out again. True when
    // the interface is in that orientation afterwards.
    static bool rotateInterfaceIfAllowed(UIInterfaceOrientation orientation);
    // What the key window's controller (its root, or the last one presented over it) and the
    // application's delegate allow together.
    static UIInterfaceOrientationMask allowedInterfaceOrientations();
};
