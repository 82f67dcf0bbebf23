#pragma once

// The layout the two list-cell families (GYListCell, SAListCell) share: the same subviews, the same constraints and
// the same accessory rules; only their fonts, colours and images differ.

#include <cstdint>
#include <functional>
#include <memory>

#include "UIKit/UIView.h"

#include "UIKit/Forward.h"

namespace ListCellLayout {

struct Views {
    UIView::Ptr content;
    UIView::Ptr title;
    UIView::Ptr title2;
    UIView::Ptr sub;
    UIView::Ptr right;
    UIView::Ptr arrow;
    std::shared_ptr<UIButton> toggle;
};

// Accessory values of the row models: 0 arrow (and any unknown value), 1 switch, 2 nothing.
enum Accessory : int64_t { AccessoryArrow = 0, AccessorySwitch = 1, AccessoryNone = 2 };

// The switch accessory: a custom button of the images "device_off" (normal) and "device_on" (selected), hidden;
// a touch-up-inside runs onTap with the button (action "GYSwitchChange:" of target).
std::shared_ptr<UIButton> makeSwitch(const std::shared_ptr<NSObject>& target,
                                     std::function<void(const std::shared_ptr<UIButton>&)> onTap);

// The first constraints of a new cell: title centred 15 from the left, arrow 12 x 12 15 inside the right edge, right
// text 15 before the arrow, the two-line title and subtitle 4 above and below the centre line, the switch sized on
// the 750-unit design canvas.
void makeConstraints(const Views& views);

// Replaces (never adds to) the arrow's and the right text's constraints for a row's accessory and shows the one
// accessory it asks for. With the switch the arrow keeps the placement the previous row gave it.
void applyAccessory(const Views& views, int64_t accessoryType, bool switchIsOn);

}  // namespace ListCellLayout
