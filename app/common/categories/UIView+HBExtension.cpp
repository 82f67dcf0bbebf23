/*
 * Measures a text by laying it out in a temporary label that is never added to a view.
 */
#include "common/categories/UIView+HBExtension.h"

#include "UIKit/UILabel.h"

namespace UIViewHBExtension {

CGFloat getLabelHeightByWidth(CGFloat width, const std::string& title, const UIFont::Ptr& font) {
    auto label = NSAlloc<UILabel>();
    label->initWithFrame(CGRectMake(0, 0, width, 0));
    label->setText(title);
    if (font) label->setFont(font);
    // 0 lifts the line limit, so sizeToFit can wrap the text at the given width and grow in
    // height.
    label->setNumberOfLines(0);
    label->sizeToFit();
    return label->frame().size.height;
}

}  // namespace UIViewHBExtension
