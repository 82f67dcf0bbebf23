#pragma once
// Navigation-bar items made of a block button (HBExButton, which fires on every touch-up).

#include <string>

#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIFont.h"
#include "common/controls/HBExButton.h"

// Named after class and category: views, buttons and image views have an "HBExtension" too.
namespace UIBarButtonItemHBExtension {

// A bar item whose custom view is a custom-type HBExButton with the frame, normal title and colour,
// font and block.
UIBarButtonItem::Ptr hb_barButtonItemTitleWithFrame(CGRect frame, const std::string& title, const UIColor::Ptr& titleColor,
                                                    const UIFont::Ptr& font, HBExButton::Action tapAction);
// The same with the named image for the normal state instead of a title.
UIBarButtonItem::Ptr hb_barButtonItemImageWithFrame(CGRect frame, const std::string& image, HBExButton::Action tapAction);

}  // namespace UIBarButtonItemHBExtension
