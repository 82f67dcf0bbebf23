/*
 * Builds the user tab bar from a table of three tabs when the view loads. For each row the class
 * name is looked up in a map of page factories, and the factory, localised title and picture name
 * go to SATabBarStyling, which makes the tab. The controller is its own delegate, so a tap comes
 * back to didSelectViewController, which remembers the tab and may post a notification.
 */
#include "shell/SATabBarController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "home/SAHomeViewContrller.h"
#include "mine/SAMineViewController.h"
#include "mine/SAServerController.h"
#include "shell/SATabBarStyling.h"

namespace {

constexpr SATabBarStyling::Tab kTabs[] = {
    {"SAHomeViewContrller", "home", "icon_home"},
    {"SAServerController", "sever", "icon_sever"},
    {"SAMineViewController", "mine", "icon_mine"},
};

}  // namespace

// The map is returned by reference, so a caller can replace a factory; that changes the tabs only
// if done before viewDidLoad builds them.
std::map<std::string, SATabBarController::PageFactory>& SATabBarController::pageClasses() {
    static std::map<std::string, PageFactory> classes = {
        {"SAHomeViewContrller", [] { return NSNew<SAHomeViewContrller>(); }},
        {"SAServerController", [] { return NSNew<SAServerController>(); }},
        {"SAMineViewController", [] { return NSNew<SAMineViewController>(); }},
    };
    return classes;
}

void SATabBarController::viewDidLoad() {
    UITabBarController::viewDidLoad();
    setDelegate(std::static_pointer_cast<SATabBarController>(shared_from_this()));
    addChildVC();
    SATabBarStyling::applyAppearance(*this);
}

void SATabBarController::addChildVC() {
    for (const auto& tab : kTabs) addChildVC(tab.className, NSLocalizedString(tab.titleKey, ""), tab.imageName);
    // Runs after the loop because it adjusts the items of the tabs already in the bar.
    SATabBarStyling::styleTabs(*this);
}

void SATabBarController::addChildVC(const std::string& childname, const std::string& title,
                                    const std::string& imgname) {
    auto found = pageClasses().find(childname);
    if (found == pageClasses().end()) return;
    SATabBarStyling::addTab(*this, found->second, title, imgname);
}

std::shared_ptr<UIImage> SATabBarController::createImageWithColor(const UIColor::Ptr& color) {
    return SATabBarStyling::createImageWithColor(color);
}

void SATabBarController::didSelectViewController(UITabBarController&, const UIViewController::Ptr&) {
    // Tab 2 is not recorded: choosing 0 and then 2 leaves 0 as the index before.
    if (selectedIndex() != 2) _selectedIndexBefore = selectedIndex();
    if (selectedIndex() == 1 && NSUserDefaults::standardUserDefaults()->integerForKey("personIndex") == 1)
        NSNotificationCenter::defaultCenter()->postNotificationName("SANotificationMessageChangedPersonal");
}
