#pragma once
// The application's button category: the hit area of every button, and factories of block buttons.
//
// Hit area (installed at start-up by install(), from NimbravaRunLoadHooks, after the in-house
// library's rule, which it replaces): a point (bounds coordinates) hits a button when it lies in the
// bounds grown symmetrically about their centre to at least 44 x 44 points; a button with all four
// enlarge margins whose enlarged rectangle differs from its bounds is hit exactly inside that rectangle
// (UIButton+EnlargeTouchArea). The touch-area insets of the in-house library stay stored but move
// nothing. The platform's hit test still skips hidden, transparent and non-interactive buttons.

#include <optional>
#include <string>

#include "UIKit/UIBezierPath.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "common/controls/HBButton.h"

// Named after class and category: views, image views and bar items have an "HBExtension" too.
namespace UIButtonHBExtension {

// Makes the rule below the hit test of every button (once).
void install();
// The 44 x 44 rule: widths below 44 grow by (44 - width) / 2 on each side, heights likewise.
bool pointInside(const UIButton& button, CGPoint point, UIEvent* event);
// The whole rule in force: the enlarge margins when they decide, else the 44 x 44 rule.
bool hitAreaContainsPoint(const UIButton& button, CGPoint point, UIEvent* event);

// A custom-type block button with the frame, normal title and title colour, title font and background.
HBButton::Ptr hb_buttonCustomButtonWithFrame(CGRect frame, const std::string& title, const UIFont::Ptr& titleFont,
                                             const UIColor::Ptr& backgroundColor, const UIColor::Ptr& titleColor,
                                             HBButton::Action tapAction);
// The same, clipped and masked to its bounds rounded at the corners with the radii.
HBButton::Ptr hb_buttonCustomButtonWithFrame(CGRect frame, const std::string& title, const UIFont::Ptr& titleFont,
                                             const UIColor::Ptr& backgroundColor, const UIColor::Ptr& titleColor,
                                             UIRectCorner bezierPathByRoundingCorners, CGSize cornerRadii,
                                             HBButton::Action tapAction);
// A block button with the named image as its normal background image.
HBButton::Ptr hb_buttonSystemButtonWithFrame(CGRect frame, const std::string& normalBackgroundImageString,
                                             HBButton::Action tapAction);
// A block button the size of the named image, showing it in the normal and highlighted states.
HBButton::Ptr hb_buttonSystemButtonImageNamed(const std::string& imageName, HBButton::Action tapAction);

}  // namespace UIButtonHBExtension
