/*
 * Draws a solid rectangle into an image and wraps it in an image view.
 */
#include "common/QZCControlFactory.h"

#include "UIKit/UIGraphics.h"

UIImageView::Ptr QZCControlFactory::creatLineWithFrame(CGRect frame, const UIColor::Ptr& backgroundColor) {
    // Stays null for an empty frame or a null colour; the view still gets its frame.
    UIImage::Ptr image;
    if (frame.size.width > 0 && frame.size.height > 0 && backgroundColor) {
        UIGraphicsBeginImageContextWithOptions(frame.size, false, 1);
        backgroundColor->setFill();
        UIRectFill({{0, 0}, frame.size});
        image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
    }
    auto line = UIImageView::imageViewWithImage(image);
    line->setFrame(frame);
    return line;
}
