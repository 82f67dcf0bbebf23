/*
 * Makes two toggle buttons on demand, places them at the column's ends and sends their taps
 * through btnAction to report. Subclasses supply the pictures and receive the result.
 */
#include "live/SARTVideoLanColumnView.h"

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "UIKit/UIImage.h"

// The slot is the member itself, so the first call fills it and later calls ignore the pictures.
// That first call can't come from this class's constructor, where the picture methods are still
// pure and no shared_ptr owns the view.
const UIButton::Ptr& SARTVideoLanColumnView::button(UIButton::Ptr& slot, const Pictures& pictures) {
    if (slot) return slot;
    slot = UIButton::buttonWithType(UIButtonTypeCustom);
    const auto set = [&](const char* name, UIControlState state) {
        if (name) slot->setBackgroundImage(UIImage::imageNamed(name), state);
    };
    set(pictures.normal, UIControlStateNormal);
    set(pictures.highlighted, UIControlStateHighlighted);
    set(pictures.selected, UIControlStateSelected);
    set(pictures.selected, UIControlStateSelected | UIControlStateHighlighted);
    set(pictures.disabled, UIControlStateDisabled);
    LVButton::setLv_touchAreaInsets(slot, UIEdgeInsetsMake(8, 8, 8, 8));
    // Weak, because the column owns the button that holds this block.
    std::weak_ptr<SARTVideoLanColumnView> weak = self<SARTVideoLanColumnView>();
    slot->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto column = weak.lock()) column->btnAction(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "btnAction:");
    addSubview(slot);
    return slot;
}

void SARTVideoLanColumnView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGFloat side = lvAdaptedWidth(44), width = bounds().size.width, height = bounds().size.height;
    topBtn()->setFrame(CGRectMake((width - side) / 2, 0, side, side));
    downBtn()->setFrame(CGRectMake((width - side) / 2, height - side, side, side));
}

void SARTVideoLanColumnView::btnAction(const UIButton::Ptr& sender) {
    if (!sender) return;
    // Toggled before reporting, so the first tap on an unselected button reports true.
    sender->setSelected(!sender->isSelected());
    report(sender == _topBtn ? 1 : 2, sender->isSelected());
}
