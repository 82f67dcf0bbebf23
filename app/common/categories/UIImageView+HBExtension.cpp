/*
 * Builds image views in code, each with a clear background and user interaction switched on. The
 * overloads differ in what they add: a tap action, then a layer border and rounded corners, or a
 * frame taken from the image itself. The bordered factory calls the tappable one and only adjusts
 * the layer of the view it returns.
 */
#include "common/categories/UIImageView+HBExtension.h"

namespace UIImageViewHBExtension {

UIImageView::Ptr hb_imageViewWithFrame(CGRect frame, const std::string& imageStr) {
    auto view = NSAlloc<UIImageView>();
    view->initWithFrame(frame);
    view->setImage(UIImage::imageNamed(imageStr));
    view->setBackgroundColor(UIColor::clearColor());
    view->setUserInteractionEnabled(true);
    return view;
}

HBExImageView::Ptr hb_imageViewWithFrame(CGRect frame, const std::string& imageStr, HBExImageView::Action tapAction) {
    auto view = NSAlloc<HBExImageView>();
    view->initWithFrame(frame);
    view->setUserInteractionEnabled(true);
    view->setImage(UIImage::imageNamed(imageStr));
    // Clipping also makes the corner radius set by the bordered overload cut the picture, not just
    // the layer's background and border.
    view->setClipsToBounds(true);
    view->setAction(std::move(tapAction));
    view->setBackgroundColor(UIColor::clearColor());
    return view;
}

HBExImageView::Ptr hb_imageViewWithFrame(CGRect frame, const std::string& imageName, CGFloat cornerRadius,
                                         const UIColor::Ptr& borderColor, CGFloat borderWidth,
                                         HBExImageView::Action tapAction) {
    // The third argument, an action, selects the tappable overload; with two arguments the plain
    // one would be chosen.
    auto view = hb_imageViewWithFrame(frame, imageName, std::move(tapAction));
    const auto& layer = view->layer();
    layer->setCornerRadius(cornerRadius);
    // A null colour becomes fully transparent black, so a border width above 0 then draws nothing
    // visible.
    layer->setBorderColor(borderColor ? borderColor->CGColor() : CGColor::rgb(0, 0, 0, 0));
    layer->setBorderWidth(borderWidth);
    return view;
}

HBExImageView::Ptr hb_imageViewWithImageName(const std::string& imageName, HBExImageView::Action tapAction) {
    auto image = UIImage::imageNamed(imageName);
    // An image that is not found gives a 0 x 0 frame at the origin; a 24 x 24 image gives (0, 0,
    // 24, 24). Callers place the view afterwards.
    CGSize size = image ? image->size() : CGSizeZero;
    auto view = NSAlloc<HBExImageView>();
    view->initWithFrame(CGRectMake(0, 0, size.width, size.height));
    view->setImage(image);
    view->setBackgroundColor(UIColor::clearColor());
    view->setUserInteractionEnabled(true);
    view->setAction(std::move(tapAction));
    return view;
}

}  // namespace UIImageViewHBExtension
