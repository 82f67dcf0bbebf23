#pragma once
// Bar button items made of an image button.

#include <memory>
#include <string>

#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIButton.h"

namespace LVBarItem {

// A custom button showing the image as its normal background and highImage as its highlighted one,
// sized to fit, sending the action to the target for the events, as the custom view of a new item.
// actionName names the action for removeTarget and actionsForTarget (the platform's selector).
UIBarButtonItem::Ptr barButtonItemWithImage(const UIImage::Ptr& image, const UIImage::Ptr& highImage,
                                            const std::shared_ptr<NSObject>& target, UIControl::ActionBlock action,
                                            UIControlEvents controlEvents, const std::string& actionName = "");

}  // namespace LVBarItem
