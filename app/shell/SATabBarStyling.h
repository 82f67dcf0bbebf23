#pragma once
// The look both root tab bars share (the user bar and the contractor bar): a tab made from a page in its own
// navigation controller with the item's pictures and title attributes, and the bar's background, shadow and
// system-version-15 appearance. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UITabBarController.h"

namespace SATabBarStyling {

using PageFactory = std::function<UIViewController::Ptr()>;

// One tab of a bar: its page's class name, its title key and its picture name.
struct Tab {
    const char* className;
    const char* titleKey;
    const char* imageName;
};

// The tab titles' font: the system font of min(screen width, screen height) / 375 x 10, regular weight.
UIFont::Ptr tabTitleFont();

// One tab at the end of the bar: the page the factory makes, in a new SANavigationController, its item's
// pictures drawn as they are ("<image>" and "<image>_select"), grey and "#4A4B5B" titles, the page's title.
// Nothing is added when there is no factory or it makes no page.
void addTab(UITabBarController& bar, const PageFactory& factory, const std::string& title, const std::string& imgname);

// After the tabs: every item's title offset (0, -2), the appearance's white background and empty shadow
// image, the bar's clear colour and its soft shadow above.
void styleTabs(UITabBarController& bar);

// The unselected tint "#979797" and, from system version 15, the white appearance with the selected titles.
void applyAppearance(UITabBarController& bar);

// A 1 x 1 point picture of the colour.
std::shared_ptr<UIImage> createImageWithColor(const UIColor::Ptr& color);

}  // namespace SATabBarStyling
