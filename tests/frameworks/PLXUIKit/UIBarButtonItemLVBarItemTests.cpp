/*
 * Checks the bar button item built from a normal and a highlighted image. The item wraps a custom
 * button sized to the image, and the action is fired directly on that button, first with its
 * target alive and then with it gone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "PLXUIKit/UIBarButtonItem+LVBarItem.h"
#include "UIKit/UIGraphics.h"

namespace {

// Scale 0 means the screen's own scale, so the size stays in points. The image must be taken
// before the context ends.
UIImage::Ptr imageOfSize(CGSize size, const UIColor::Ptr& color) {
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    color->setFill();
    UIRectFill(CGRectMake(0, 0, size.width, size.height));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

TEST(LVBarItem, AnImageButtonAsTheItemsView) {
    // Two separate images, so swapped states would show.
    auto normal = imageOfSize({24, 22}, UIColor::blackColor());
    auto high = imageOfSize({24, 22}, UIColor::grayColor());
    auto target = std::make_shared<NSObject>();
    int taps = 0;
    auto item = LVBarItem::barButtonItemWithImage(
        normal, high, target, [&](const UIControl::Ptr&, UIEvent*) { ++taps; }, UIControlEventTouchUpInside, "back:");
    ASSERT_TRUE(item);
    auto button = std::dynamic_pointer_cast<UIButton>(item->customView());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->buttonType(), UIButtonTypeCustom);
    EXPECT_EQ(button->backgroundImageForState(UIControlStateNormal), normal);
    EXPECT_EQ(button->backgroundImageForState(UIControlStateHighlighted), high);
    EXPECT_EQ(button->frame().size, CGSizeMake(24, 22));
    EXPECT_EQ(button->actionsForTarget(target.get(), UIControlEventTouchUpInside), (std::vector<std::string>{"back:"}));

    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
    // The test held the last strong reference, so the second send finds no target and the count
    // stays at 1. The block itself never touches the target.
    target.reset();  // the target is not kept
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
}

}  // namespace
