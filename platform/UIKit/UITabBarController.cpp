/*
 * Keeps a list of child controllers, one tab bar item for each, and shows the selected child's
 * view beneath the bar. Taps come in through the bar's selection handler and go past the delegate
 * in selectTabFromUser; selection from code goes straight to select, which swaps the views and
 * runs the appearance calls. Changes to the list pass through setViewControllers, which rebuilds
 * the bar's items and then restores or replaces the selection. Frames are settled in
 * layoutContainer, which the container view calls back on layout.
 */
#include "UIKit/UITabBarController.h"

#include <algorithm>

#include "UIKit/UILayoutContainerView.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

// The layout handler holds the controller weakly because the controller owns this view, and a
// strong capture would keep both alive for good. The selected view goes in at index 0 so that it
// lies under the bar.
void UITabBarController::loadView() {
    auto container = NSAlloc<UILayoutContainerView>();
    container->initWithFrame(UIScreen::mainScreen()->bounds());
    container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    auto weak = NSWeak(this);
    container->setLayoutHandler([weak] {
        if (auto me = weak.lock()) me->layoutContainer();
    });
    setView(container);
    container->addSubview(tabBar());
    if (auto selected = selectedViewController()) container->insertSubview(selected->view(), 0);
}

UITabBar::Ptr UITabBarController::tabBar() {
    if (!_tabBar) {
        _tabBar = NSAlloc<UITabBar>();
        CGRect s = UIScreen::mainScreen()->bounds();
        _tabBar->initWithFrame(CGRectMake(0, s.size.height - UITabBar::height, s.size.width, UITabBar::height));
        // Weak for the same reason as in loadView: the controller owns the bar. The handler finds
        // the tab by item identity at the time of the tap, so it follows later changes to the
        // list.
        auto weak = NSWeak(this);
        _tabBar->setSelectionHandler([weak](const UITabBarItem::Ptr& item) {
            auto me = weak.lock();
            if (!me) return;
            for (size_t i = 0; i < me->_controllers.size(); ++i)
                if (me->_controllers[i]->tabBarItem() == item) {
                    me->selectTabFromUser(i);
                    return;
                }
        });
    }
    return _tabBar;
}

// Takes out the old selection's view first, then drops children missing from the new list, adopts
// the new ones, and finally selects. The old controller stays selected if it is still present,
// wherever it moved; otherwise tab 0 is chosen. Null and repeated entries are skipped.
void UITabBarController::setViewControllers(Controllers controllers, bool) {
    auto me = self<UITabBarController>();
    auto old = selectedViewController();
    bool visible = isAppeared();
    {
        ManualAppearance manual;
        if (old && visible && std::find(controllers.begin(), controllers.end(), old) == controllers.end()) {
            old->beginAppearanceTransition(false, false);
            if (old->isViewLoaded()) old->viewIfLoaded()->removeFromSuperview();
            old->endAppearanceTransition();
        } else if (old && old->isViewLoaded()) {
            old->viewIfLoaded()->removeFromSuperview();
        }
    }
    for (auto& c : _controllers)
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
            c->willMoveToParentViewController(nullptr);
            c->removeFromParentViewController();
        }
    _controllers.clear();
    for (auto& c : controllers) {
        if (!c || std::find(_controllers.begin(), _controllers.end(), c) != _controllers.end()) continue;
        if (c->parentViewController() != me) {
            UIViewController::addChildViewController(c);
            c->didMoveToParentViewController(me);
        }
        _controllers.push_back(c);
    }
    std::vector<UITabBarItem::Ptr> items;
    for (auto& c : _controllers) items.push_back(c->tabBarItem());
    tabBar()->setItems(items);
    // Without this reset, select(0) would return at once when the old tab 0 has been replaced by
    // another controller. It also keeps select from ending the old controller's appearance a
    // second time.
    _selectedIndex = NSNotFound;
    NSUInteger index = 0;
    if (old)
        if (auto it = std::find(_controllers.begin(), _controllers.end(), old); it != _controllers.end())
            index = NSUInteger(it - _controllers.begin());
    if (!_controllers.empty()) {
        // A surviving selection only gets its view put back, with no appearance calls, since it
        // never stopped being the selected one.
        if (old && old == _controllers[index] && old->isViewLoaded() && isViewLoaded()) {
            ManualAppearance manual;
            viewIfLoaded()->insertSubview(old->viewIfLoaded(), 0);
            _selectedIndex = index;
            tabBar()->setSelectedItem(old->tabBarItem());
        } else {
            select(index);
        }
    }
    updateTabBarVisibility();
}

// Goes through setViewControllers so that the bar gains an item too. That method calls the base
// class version by name, which keeps the two from calling each other endlessly.
void UITabBarController::addChildViewController(const UIViewController::Ptr& child) {
    if (!child || std::find(_controllers.begin(), _controllers.end(), child) != _controllers.end()) return;
    Controllers controllers = _controllers;
    controllers.push_back(child);
    setViewControllers(controllers);
}

// NSNotFound fails the range test as well, so having no selection gives null.
UIViewController::Ptr UITabBarController::selectedViewController() const {
    return _selectedIndex < _controllers.size() ? _controllers[_selectedIndex] : nullptr;
}

void UITabBarController::setSelectedIndex(NSUInteger index) {
    if (index < _controllers.size()) select(index);
}

void UITabBarController::setSelectedViewController(const UIViewController::Ptr& controller) {
    auto it = std::find(_controllers.begin(), _controllers.end(), controller);
    if (it != _controllers.end()) select(NSUInteger(it - _controllers.begin()));
}

bool UITabBarController::selectTabFromUser(NSUInteger index) {
    if (index >= _controllers.size()) return false;
    auto controller = _controllers[index];
    auto delegate = _delegate.lock();
    if (delegate && !delegate->shouldSelectViewController(*this, controller)) return false;
    // A tap on the selected tab of a navigation controller goes back to its root, as on the platform.
    if (index == _selectedIndex) {
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(controller))
            nav->popToRootViewControllerAnimated(true);
    } else {
        select(index);
    }
    if (delegate) delegate->didSelectViewController(*this, controller);
    return true;
}

// The index must be in range; the callers check it. _selectedIndex has to change before
// layoutIfNeeded, because layoutContainer reads the selected controller from it to set the new
// view's frame. The appearance calls are opened before the views are swapped and closed after the
// new view is laid out.
void UITabBarController::select(NSUInteger index) {
    if (index == _selectedIndex) return;
    auto old = selectedViewController();
    auto next = _controllers[index];
    bool visible = isAppeared() || _appearance == Appearance::Appearing;
    ManualAppearance manual;
    if (visible && old) old->beginAppearanceTransition(false, false);
    if (visible) next->beginAppearanceTransition(true, false);
    if (old && old->isViewLoaded()) old->viewIfLoaded()->removeFromSuperview();
    _selectedIndex = index;
    tabBar()->setSelectedItem(next->tabBarItem());
    if (isViewLoaded()) {
        auto view = next->view();
        view->setFrame(viewIfLoaded()->bounds());
        viewIfLoaded()->insertSubview(view, 0);
        view->setNeedsLayout();
        viewIfLoaded()->setNeedsLayout();
        viewIfLoaded()->layoutIfNeeded();
    }
    if (visible && old) old->endAppearanceTransition();
    if (visible) next->endAppearanceTransition();
    updateTabBarVisibility();
    if (visible) updateStatusBarAppearance();
}

bool UITabBarController::isTabBarHiddenForSelection() const {
    auto nav = std::dynamic_pointer_cast<UINavigationController>(selectedViewController());
    if (!nav) return false;
    auto& stack = nav->viewControllers();
    // Starts at 1 because the root was not pushed, so its own flag does not count.
    for (size_t i = 1; i < stack.size(); ++i)
        if (stack[i]->hidesBottomBarWhenPushed()) return true;
    return false;
}

void UITabBarController::updateTabBarVisibility() {
    if (!_tabBar) return;
    _tabBar->setHidden(isTabBarHiddenForSelection());
}

CGRect UITabBarController::safeAreaRectForChildViewController(const UIViewController&) const {
    if (!_tabBar || _tabBar->isHidden() || !isViewLoaded()) return CGRectNull;
    CGRect b = viewIfLoaded()->bounds();
    return CGRectMake(0, 0, b.size.width, std::max<CGFloat>(0, CGRectGetMinY(_tabBar->frame())));
}

void UITabBarController::layoutContainer() {
    auto container = viewIfLoaded();
    if (!container) return;
    CGRect b = container->bounds();
    CGFloat bottom = 0;
    if (auto window = container->window()) {
        // Only the part of the window's bottom inset that overlaps the container is added. With an
        // inset of 34, a container ending at the window's bottom gets 34 and a bar of 83; one
        // ending 20 points higher gets 14 and a bar of 63.
        CGPoint end = container->convertPointToView({0, b.size.height}, nullptr);
        bottom = std::max<CGFloat>(0, window->windowSafeAreaInsets().bottom - (window->bounds().size.height - end.y));
    } else {
        bottom = UIScreen::mainScreen()->safeAreaInsets().bottom;
    }
    CGFloat h = UITabBar::height + bottom;
    auto bar = tabBar();
    bar->setFrame(CGRectMake(0, b.size.height - h, b.size.width, h));
    if (bar->superview() != container) container->addSubview(bar);
    else container->bringSubviewToFront(bar);
    updateTabBarVisibility();
    if (auto selected = selectedViewController(); selected && selected->isViewLoaded()) {
        CGRect f = b;
        // Content shows through a translucent bar, so the view keeps its full height there; above
        // an opaque visible bar it ends at the bar's top.
        if (!bar->isTranslucent() && !bar->isHidden()) f.size.height -= h;
        selected->viewIfLoaded()->setFrame(f);
    }
}
