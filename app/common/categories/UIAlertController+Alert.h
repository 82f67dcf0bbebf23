#pragma once
// Factories of system alerts and sheets with coloured buttons, and the rotation rules of every alert
// controller of the application (installed once at start-up).

#include <functional>
#include <string>

#include "UIKit/UIAlertController.h"

namespace Alert {

using Block = std::function<void()>;

// An alert; optionStyle 1 has the OK action alone, any other value the cancel action and then OK.
// Title colours go through the actions' "titleTextColor"; nil blocks are not called. The caller presents it.
UIAlertController::Ptr hb_alertControllerWithTitle(const std::string& title, const std::string& message,
                                                   NSInteger optionStyle, const std::string& OkTitle,
                                                   const std::string& cancelTitle, const UIColor::Ptr& OkTitleColor,
                                                   const UIColor::Ptr& cancelTitleColor, Block okBlock,
                                                   Block cancelBlock);
// The same as an action sheet, without colours.
UIAlertController::Ptr hb_sheetAlertControllerWithTitle(const std::string& title, const std::string& message,
                                                        NSInteger optionStyle, const std::string& OkTitle,
                                                        const std::string& cancelTitle, Block okBlock,
                                                        Block cancelBlock);

// Every alert controller: no autorotation; portrait alone while it presents another controller, else
// all but upside down; portrait for presentation.
void install();

}  // namespace Alert
