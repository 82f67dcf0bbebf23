/*
 * Makes tabs and dresses the bar of a UITabBarController handed in by the caller; no state is kept
 * here. A bar calls addTab once per tab, then styleTabs, which walks the tabs present at that
 * moment, and applyAppearance. Part of the look goes through UITabBar's appearance proxy and so
 * reaches other tab bars too, while the rest is set on the given bar.
 */
#include "shell/SATabBarStyling.h"

#include <algorithm>

#include "Foundation/NSProcessInfo.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIBarAppearance.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITabBar.h"
#include "UIKit/UITabBarItem.h"
#include "common/categories/UIColor+Extension.h"
#include "common/categories/UIImage+Extension.h"
#include "shell/SANavigationController.h"

namespace SATabBarStyling {

namespace {

// Always-original rendering keeps the tab bar from painting the picture in its tint colour; a
// missing picture gives null.
std::shared_ptr<UIImage> originalImage(const std::string& name) {
    auto picture = UIImage::imageNamed(name);
    return picture ? picture->imageWithRenderingMode(UIImageRenderingModeAlwaysOriginal) : nullptr;
}

}  // namespace

UIFont::Ptr tabTitleFont() {
    // The shorter side is used so that rotation does not change the size: a 375 x 812 screen gives
    // 10 points, a 414 x 896 one gives 11.04.
    CGRect screen = UIScreen::mainScreen()->bounds();
    return UIFont::systemFontOfSize(std::min(screen.size.width, screen.size.height) / 375 * 10, UIFontWeightRegular);
}

void addTab(UITabBarController& bar, const PageFactory& factory, const std::string& title, const std::string& imgname) {
    if (!factory) return;
    auto page = factory();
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
    // The bar's list is taken, extended and set again as a whole, which puts the new tab last.
    auto children = bar.viewControllers();
    children.push_back(navigation);
    bar.setViewControllers(children);
}

void styleTabs(UITabBarController& bar) {
    for (const auto& child : bar.viewControllers()) child->tabBarItem()->setTitlePositionAdjustment(UIOffset{0, -2});
    auto proxy = UITabBar::appearance();
    proxy->setBackgroundImage(createImageWithColor(UIColor::whiteColor()));
    // UIKit uses a custom shadow image only together with a custom background image, so both are
    // set.
    proxy->setShadowImage(NSNew<UIImage>());
    auto tabBar = bar.tabBar();
    tabBar->setBackgroundColor(UIColor::clearColor());
    // The colour's 0.07 alpha and the 0.3 opacity below multiply, so the shadow is drawn at about
    // 0.02.
    tabBar->layer()->setShadowColor(UIColor::colorWithWhite(0, 0.07)->CGColor());
    tabBar->layer()->setShadowOffset(CGSizeMake(0, -1));
    tabBar->layer()->setShadowOpacity(0.3f);
}

void applyAppearance(UITabBarController& bar) {
    UITabBar::appearance()->setUnselectedItemTintColor(UIColorExtension::colorWithHexString("#979797"));
    if (!NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({15, 0, 0})) return;
    auto appearance = NSNew<UITabBarAppearance>();
    appearance->setBackgroundColor(UIColor::whiteColor());
    appearance->setShadowImage(UIImageExtension::createImageWithColor(UIColor::whiteColor()));
    appearance->stackedLayoutAppearance()->selected()->setTitleTextAttributes(
        {{NSFontAttributeName, tabTitleFont()},
         {NSForegroundColorAttributeName, UIColorExtension::colorWithHexString("#4A4B5B")}});
    bar.tabBar()->setStandardAppearance(appearance);
    // Without this the bar could take a different look when the content is scrolled to its edge.
    bar.tabBar()->setScrollEdgeAppearance(appearance);
}

std::shared_ptr<UIImage> createImageWithColor(const UIColor::Ptr& color) {
    return UIImageExtension::createImageWithColor(color, CGSizeMake(1, 1));
}

}  // namespace SATabBarStyling
