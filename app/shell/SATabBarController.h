#pragma once
// The user mode's tab bar: home, service and mine, each root page made by its class name and wrapped in
// its own SANavigationController. It is its own delegate; selectedIndexBefore keeps the last selected tab
// other than index 2. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "UIKit/UITabBarController.h"

class SATabBarController : public UITabBarController, public UITabBarControllerDelegate {
public:
    using Ptr = std::shared_ptr<SATabBarController>;
    using PageFactory = std::function<UIViewController::Ptr()>;

    // The page classes the tabs may name, by class name. A name missing here leaves its tab out.
    static std::map<std::string, PageFactory>& pageClasses();

    NSUInteger selectedIndexBefore() const { return _selectedIndexBefore; }

    void viewDidLoad() override;
    // The three tabs, then the items' title offset and the bar's background, shadow and clear colour.
    void addChildVC();
    // One tab: the page made by class name in a new navigation controller, its item's pictures drawn as
    // they are ("<image>" and "<image>_select"), grey and "#4A4B5B" titles, the page's title.
    void addChildVC(const std::string& childname, const std::string& title, const std::string& imgname);
    // A 1 x 1 point picture of the colour.
    static std::shared_ptr<UIImage> createImageWithColor(const UIColor::Ptr& color);

    bool shouldSelectViewController(UITabBarController&, const UIViewController::Ptr&) override { return true; }
    void didSelectViewController(UITabBarController& tabBarController, const UIViewController::Ptr&) override;

private:
    NSUInteger _selectedIndexBefore = 0;
};
