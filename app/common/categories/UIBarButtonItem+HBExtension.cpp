/*
 * Makes navigation bar items out of HBExButton views. Each factory sets up a button with its
 * frame, look and tap action, and itemWithButton wraps it as the item's custom view.
 */
#include "common/categories/UIBarButtonItem+HBExtension.h"

#include "UIKit/UILabel.h"

namespace UIBarButtonItemHBExtension {

namespace {

UIBarButtonItem::Ptr itemWithButton(const HBExButton::Ptr& button) {
    auto item = NSAlloc<UIBarButtonItem>();
    // An item with a custom view sends no action of its own, so taps must be handled by the
    // button.
    item->initWithCustomView(button);
    return item;
}

}  // namespace

UIBarButtonItem::Ptr hb_barButtonItemTitleWithFrame(CGRect frame, const std::string& title, const UIColor::Ptr& titleColor,
                                                    const UIFont::Ptr& font, HBExButton::Action tapAction) {
    auto button = NSAlloc<HBExButton>();
    button->initWithFrame(frame);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(titleColor, UIControlStateNormal);
    button->setAction(std::move(tapAction));
    // A null font leaves the label with the button's default.
    if (font) button->titleLabel()->setFont(font);
    return itemWithButton(button);
}

UIBarButtonItem::Ptr hb_barButtonItemImageWithFrame(CGRect frame, const std::string& image, HBExButton::Action tapAction) {
    auto button = NSAlloc<HBExButton>();
    button->initWithFrame(frame);
    // Set for the normal state only; no separate image is given for highlighted or disabled.
    button->setImage(UIImage::imageNamed(image), UIControlStateNormal);
    button->setAction(std::move(tapAction));
    return itemWithButton(button);
}

}  // namespace UIBarButtonItemHBExtension
