#pragma once
// Tabs of controllers over a tab bar. The selected controller's view fills the container (under the
// translucent bar); the bar is 49 points plus the bottom safe area, hidden while the selected controller
// is a navigation controller whose stack holds, above its root, one that hidesBottomBarWhenPushed.
//
// Selecting from code (selectedIndex, selectedViewController) does not ask the delegate; a tap on a tab
// asks shouldSelect and tells didSelect, as on the platform. The old tab disappears and the new appears
// at once (no animation). Main thread only.

#include <memory>
#include <vector>

#include "UIKit/UITabBar.h"
#include "UIKit/UIViewController.h"

#include "UIKit/Forward.h"

class UITabBarControllerDelegate {
public:
    virtual ~UITabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(UITabBarController&, const UIViewController::Ptr&) { return true; }
    virtual void didSelectViewController(UITabBarController&, const UIViewController::Ptr&) {}
};

class UITabBarController : public UIViewController {
public:
    using Ptr = std::shared_ptr<UITabBarController>;
    using Controllers = std::vector<UIViewController::Ptr>;

    const Controllers& viewControllers() const { return _controllers; }
    // A child added this way becomes the last tab (as on the platform).
    void addChildViewController(const UIViewController::Ptr& child) override;
    void setViewControllers(Controllers controllers, bool animated = false);
    NSUInteger selectedIndex() const { return _selectedIndex; }
    void setSelectedIndex(NSUInteger index);
    UIViewController::Ptr selectedViewController() const;
    void setSelectedViewController(const UIViewController::Ptr& controller);
    UITabBar::Ptr tabBar();
    std::weak_ptr<UITabBarControllerDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<UITabBarControllerDelegate> delegate) { _delegate = std::move(delegate); }

    // What a tap on the tab does: asks the delegate, selects, tells the delegate. False when refused.
    bool selectTabFromUser(NSUInteger index);
    // Shows or hides the bar for the selected controller (navigation controllers call it after changes).
    void updateTabBarVisibility();
    bool isTabBarHiddenForSelection() const;

    // The selected controller decides, as on the platform.
    UIViewController::Ptr childViewControllerForStatusBarStyle() const override { return selectedViewController(); }
    UIViewController::Ptr childViewControllerForStatusBarHidden() const override { return selectedViewController(); }

    void loadView() override;

protected:
    UIViewController::Ptr visibleChildViewController() const override { return selectedViewController(); }
    // Above the tab bar while it shows.
    CGRect safeAreaRectForChildViewController(const UIViewController& child) const override;

private:
    void select(NSUInteger index);
    void layoutContainer();
    Controllers _controllers;
    NSUInteger _selectedIndex = NSNotFound;
    std::weak_ptr<UITabBarControllerDelegate> _delegate;
    UITabBar::Ptr _tabBar;
};
