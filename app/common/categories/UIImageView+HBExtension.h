#pragma once
// Factories of image views, plain or tappable (HBExImageView), showing named images.

#include <string>

#include "UIKit/UIColor.h"
#include "UIKit/UIImageView.h"
#include "common/controls/HBExImageView.h"

// Named after class and category: views, buttons and bar items have an "HBExtension" too.
namespace UIImageViewHBExtension {

// A plain image view with the frame and the named image, clear background, user interaction on.
UIImageView::Ptr hb_imageViewWithFrame(CGRect frame, const std::string& imageStr);
// A tappable image view with the frame and the named image, clipping, clear background.
HBExImageView::Ptr hb_imageViewWithFrame(CGRect frame, const std::string& imageStr, HBExImageView::Action tapAction);
// The same with the layer's corner radius, border colour (nil: clear) and border width.
HBExImageView::Ptr hb_imageViewWithFrame(CGRect frame, const std::string& imageName, CGFloat cornerRadius,
                                         const UIColor::Ptr& borderColor, CGFloat borderWidth,
                                         HBExImageView::Action tapAction);
// A tappable image view sized to the named image.
HBExImageView::Ptr hb_imageViewWithImageName(const std::string& imageName, HBExImageView::Action tapAction);

}  // namespace UIImageViewHBExtension
