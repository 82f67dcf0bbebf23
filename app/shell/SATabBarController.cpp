#include "shell/SATabBarController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSUserDefaults.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIBarAppearance.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITabBar.h"
#include "UIKit/UITabBarItem.h"
#include "common/categories/UIColor+Extension.h"
#include "common/categories/UIImage+Extension.h"
#include "home/SAHomeViewContrller.h"
#include "mine/SAMineViewController.h"
#include "mine/SAServerController.h"
#include "shell/SANavigationController.h"

namespace {

struct Tab {
    const char* className;
    const char* titleKey;
    const char* imageName;
};

constexpr Tab kTabs[] = {
    {"SAHomeViewContrller", "home", "icon_home"},
    {"SAServerController", "sever", "icon_sever"},
    {"SAMineViewController", "mine", "icon_mine"},
};

UIFont::Ptr tabTitleFont() {
    CGRect screen = UIScreen::mainScreen()->bounds();
    return UIFont::systemFontOfSize(std::min(screen.size.width, screen.size.height) / 375 * 10, UIFontWeightRegular);
}

std::shared_ptr<UIImage> originalImage(const std::string& name) {
    auto picture = UIImage::imageNamed(name);
    return picture ? picture->imageWithRenderingMode(UIImageRenderingModeAlwaysOriginal) : nullptr;
}

}  // namespace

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
    UITabBar::appearance()->setUnselectedItemTintColor(UIColorExtension::colorWithHexString("#979797"));
    if (NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({15, 0, 0})) {
        auto appearance = NSNew<UITabBarAppearance>();
        appearance->setBackgroundColor(UIColor::whiteColor());
        appearance->setShadowImage(UIImageExtension::createImageWithColor(UIColor::whiteColor()));
        appearance->stackedLayoutAppearance()->selected()->setTitleTextAttributes(
            {{NSFontAttributeName, tabTitleFont()},
             {NSForegroundColorAttributeName, UIColorExtension::colorWithHexString("#4A4B5B")}});
        tabBar()->setStandardAppearance(appearance);
        tabBar()->setScrollEdgeAppearance(appearance);
    }
}

void SATabBarController::addChildVC() {
    for (const auto& tab : kTabs) addChildVC(tab.className, NSLocalizedString(tab.titleKey, ""), tab.imageName);
    for (const auto& child : viewControllers()) child->tabBarItem()->setTitlePositionAdjustment(UIOffset{0, -2});
    auto proxy = UITabBar::appearance();
    proxy->setBackgroundImage(createImageWithColor(UIColor::whiteColor()));
    proxy->setShadowImage(NSNew<UIImage>());
    auto bar = tabBar();
    bar->setBackgroundColor(UIColor::clearColor());
    bar->layer()->setShadowColor(UIColor::colorWithWhite(0, 0.07)->CGColor());
    bar->layer()->setShadowOffset(CGSizeMake(0, -1));
    bar->layer()->setShadowOpacity(0.3f);
}

void SATabBarController::addChildVC(const std::string& childname, const std::string& title,
                                    const std::string& imgname) {
    auto found = pageClasses().find(childname);
    if (found == pageClasses().end() || !found->second) return;
    auto page = found->second();
    if (!page) return;
    auto navigation = NSAlloc<SANavigationController>();
    navigation->initWithRootViewController(page);
    auto item = navigation->tabBarItem();
    item->setImage(originalImage(imgname));
    item->setSelectedImage(originalImage(imgname + "_select"));
    auto font = tabTitleFont();
    item->setTitleTextAttributes({{NSFontAttributeName, font},
                                  {NSForegroundColorAttributeName, UIColor::colorWithRed(151 / 255.0, 151 / 255.0,
                                                                                         151 / 255.0, 1)}},
                                 UIControlStateNormal);
    item->setTitleTextAttributes(
        {{NSFontAttributeName, font}, {NSForegroundColorAttributeName, UIColorExtension::colorWithHexString("#4A4B5B")}},
        UIControlStateSelected);
    page->setTitle(title);
    auto children = viewControllers();
    children.push_back(navigation);
    setViewControllers(children);
}

std::shared_ptr<UIImage> SATabBarController::createImageWithColor(const UIColor::Ptr& color) {
    return UIImageExtension::createImageWithColor(color, CGSizeMake(1, 1));
}

void SATabBarController::didSelectViewController(UITabBarController&, const UIViewController::Ptr&) {
    if (selectedIndex() != 2) _selectedIndexBefore = selectedIndex();
    if (selectedIndex() == 1 && NSUserDefaults::standardUserDefaults()->integerForKey("personIndex") == 1)
        NSNotificationCenter::defaultCenter()->postNotificationName("SANotificationMessageChangedPersonal");
}
