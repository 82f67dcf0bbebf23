/*
 * Wraps an image button, already sized and wired to its action, in a bar button item.
 */
#include "PLXUIKit/UIBarButtonItem+LVBarItem.h"

namespace LVBarItem {

UIBarButtonItem::Ptr barButtonItemWithImage(const UIImage::Ptr& image, const UIImage::Ptr& highImage,
                                            const std::shared_ptr<NSObject>& target, UIControl::ActionBlock action,
                                            UIControlEvents controlEvents, const std::string& actionName) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setBackgroundImage(image, UIControlStateNormal);
    button->setBackgroundImage(highImage, UIControlStateHighlighted);
    // Has to follow the background images: with no title or foreground image, the fitting size
    // comes from the normal background.
    button->sizeToFit();
    button->addTarget(target, std::move(action), controlEvents, actionName);
    auto item = NSAlloc<UIBarButtonItem>();
    item->initWithCustomView(button);
    return item;
}

}  // namespace LVBarItem
