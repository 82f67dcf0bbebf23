/*
 * Adds behaviour to ordinary buttons without a subclass by keeping the extra state in associated
 * values on each button: touch insets, the spinner with the title it displaced, and an action
 * block. Stored insets affect touches only once load() has installed pointInside as the
 * process-wide hook. Showing and hiding the spinner form a save and restore pair, with the stored
 * spinner marking that a title is being held. The action block is looked up at each touch, so
 * replacing it needs no new target.
 */
#include "PLXUIKit/UIButton+LVButton.h"

#include <mutex>

#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

namespace {

const std::string kTouchAreaInsetsKey = "lv_touchAreaInsets";
const std::string kIndicatorTitleKey = "LVButton.indicatorTitle";
const std::string kIndicatorKey = "LVButton.indicator";
const std::string kActionHandlerKey = "LVButton.actionHandler";
const std::string kBlockActionName = "lv_blockActionTouched:";

// Without stored insets the result is zero on all sides, which reduces the touch rule to a plain
// bounds test.
UIEdgeInsets insetsOf(UIButton& button) {
    auto* insets = button.associatedValueAs<UIEdgeInsets>(kTouchAreaInsetsKey);
    return insets ? *insets : UIEdgeInsets{};
}

}  // namespace

namespace LVButton {

void load() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The returned optional always holds a value, so this rule decides for buttons without
        // insets as well.
        UIButton::setPointInsideHook([](UIButton& button, CGPoint point, UIEvent* event) -> std::optional<bool> {
            return pointInside(button, point, event);
        });
    });
}

UIEdgeInsets lv_touchAreaInsets(const UIButton::Ptr& button) { return button ? insetsOf(*button) : UIEdgeInsets{}; }

void setLv_touchAreaInsets(const UIButton::Ptr& button, UIEdgeInsets touchAreaInsets) {
    if (button) button->setAssociatedValue(kTouchAreaInsetsKey, touchAreaInsets);
}

bool pointInside(UIButton& button, CGPoint point, UIEvent*) {
    const UIEdgeInsets i = insetsOf(button);
    const CGRect b = button.bounds();
    // Insets of 10 on each side turn bounds of (0, 0, 20, 20) into (-10, -10, 40, 40); negative
    // insets shrink the area. Hit testing descends from the superview, so the grown part works
    // only where the superview also contains the point.
    const CGRect area = CGRectMake(b.origin.x - i.left, b.origin.y - i.top, b.size.width + i.left + i.right,
                                   b.size.height + i.top + i.bottom);
    return CGRectContainsPoint(area, point);
}

UIImage::Ptr lv_b_imageWithColor(const UIColor::Ptr& color) {
    if (!color) return nullptr;
    // A single point is enough, because a button stretches its background image to fill itself.
    const CGRect rect = CGRectMake(0, 0, 1, 1);
    UIGraphicsBeginImageContext(rect.size);
    if (CGContextRef context = UIGraphicsGetCurrentContext()) {
        CGContextSetFillColorWithColor(context, color->CGColor());
        CGContextFillRect(context, rect);
    }
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

void lv_setBackgroundColor(const UIButton::Ptr& button, const UIColor::Ptr& color, UIControlState state) {
    // A nil colour gives a nil image, which clears the background of that state.
    if (button) button->setBackgroundImage(lv_b_imageWithColor(color), state);
}

void lv_setImagePosition(const UIButton::Ptr& button, NSInteger position, CGFloat spacing) {
    if (!button || position < 0 || position > 3) return;
    auto image = button->imageView()->image();
    const CGSize imageSize = image ? image->size() : CGSizeZero;
    auto label = button->titleLabel();
    const CGSize titleSize = NSStringDrawing::sizeWithFont(label->text(), label->font());
    const CGFloat iw = imageSize.width, ih = imageSize.height, tw = titleSize.width, th = titleSize.height;
    const CGFloat s = spacing;

    // These offsets move each part from the default row to a shared centre line: imageX reduces to
    // tw / 2 and titleX to iw / 2. With a 20 x 20 image, a 40 x 16 title and spacing 4, imageX is
    // 20, imageY 12, titleX 10 and titleY 10. In position 2 the image's bottom is then 2 above the
    // centre and the title's top 2 below it, leaving the gap of 4.
    const CGFloat imageX = (iw + tw) / 2 - iw / 2;
    const CGFloat imageY = s / 2 + ih / 2;
    const CGFloat titleX = (iw + tw / 2) - (iw + tw) / 2;
    const CGFloat titleY = s / 2 + th / 2;

    // Opposite edges get opposite values, so each part shifts without being resized. The range
    // check above leaves only position 3 for the default branch.
    UIEdgeInsets imageInsets{}, titleInsets{};
    switch (position) {
    case 0:
        imageInsets = {0, -s / 2, 0, s / 2};
        titleInsets = {0, s / 2, 0, -s / 2};
        break;
    case 1:
        imageInsets = {0, tw + s / 2, 0, -(tw + s / 2)};
        titleInsets = {0, -(iw + s / 2), 0, iw + s / 2};
        break;
    case 2:
        imageInsets = {-imageY, imageX, imageY, -imageX};
        titleInsets = {titleY, -titleX, -titleY, titleX};
        break;
    default:
        imageInsets = {imageY, imageX, -imageY, -imageX};
        titleInsets = {-titleY, -titleX, titleY, titleX};
        break;
    }
    button->setImageEdgeInsets(imageInsets);
    button->setTitleEdgeInsets(titleInsets);
}

void lv_showIndicator(const UIButton::Ptr& button) {
    if (!button) return;
    // A second show would save the empty title in place of the real one, and leave the first spinner
    // behind for good.
    if (button->associatedValueAs<std::shared_ptr<UIActivityIndicatorView>>(kIndicatorKey)) return;
    auto indicator = UIActivityIndicatorView::activityIndicatorWithStyle(UIActivityIndicatorViewStyleWhite);
    const CGRect bounds = button->bounds();
    indicator->setCenter(CGPointMake(bounds.size.width / 2, bounds.size.height / 2));
    indicator->startAnimating();
    // Saved before setTitle empties the label below; the restore puts this text back for the
    // normal state.
    button->setAssociatedValue(kIndicatorTitleKey, button->titleLabel()->text());
    button->setAssociatedValue(kIndicatorKey, indicator);
    button->setTitle(std::string(), UIControlStateNormal);
    button->setEnabled(false);
    button->addSubview(indicator);
}

void lv_hideIndicator(const UIButton::Ptr& button) {
    if (!button) return;
    if (auto* indicator = button->associatedValueAs<std::shared_ptr<UIActivityIndicatorView>>(kIndicatorKey)) {
        // Copied before the entry is cleared, since clearing destroys the value the pointer refers
        // to. The saved title below is copied for the same reason.
        auto view = *indicator;
        button->setAssociatedValue(kIndicatorKey, {});
        view->removeFromSuperview();
    }
    if (auto* title = button->associatedValueAs<std::string>(kIndicatorTitleKey)) {
        std::string text = *title;
        button->setAssociatedValue(kIndicatorTitleKey, {});
        button->setTitle(text, UIControlStateNormal);
    }
    // Runs even when no spinner was showing, so hiding also enables a button that was disabled
    // elsewhere.
    button->setEnabled(true);
}

void lv_addActionHandler(const UIButton::Ptr& button, ActionHandler handler) {
    if (!button) return;
    button->setAssociatedValue(kActionHandlerKey, std::move(handler));
    // The button is its own (weak) target; the entry is kept once however often a block is added.
    button->addTarget(
        button,
        [](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            lv_blockActionTouched(std::dynamic_pointer_cast<UIButton>(sender));
        },
        UIControlEventTouchUpInside, kBlockActionName);
}

void lv_blockActionTouched(const UIButton::Ptr& sender) {
    if (!sender) return;
    auto* stored = sender->associatedValueAs<ActionHandler>(kActionHandlerKey);
    // Covers both a missing entry and a stored empty function, so adding an empty handler silences
    // the button while its target stays registered.
    if (!stored || !*stored) return;
    ActionHandler handler = *stored;  // the block may replace itself
    handler(sender->tag());
}

}  // namespace LVButton
