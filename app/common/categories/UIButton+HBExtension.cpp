/*
 * Decides which points hit a button and builds block buttons. install() registers a hook with
 * UIButton that forwards to hitAreaContainsPoint, which asks the enlarge margins first and falls
 * back to pointInside. The factories share makeButton and hand the tap block over by move; the
 * rounded-corner factory builds on the plain one and adds a mask.
 */
#include "common/categories/UIButton+HBExtension.h"

#include <algorithm>
#include <mutex>

#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/UILabel.h"
#include "common/categories/UIButton+EnlargeTouchArea.h"

namespace UIButtonHBExtension {

namespace {

constexpr CGFloat kMinimumSide = 44;

HBButton::Ptr makeButton(CGRect frame) {
    auto button = NSAlloc<HBButton>();
    button->initWithFrame(frame);
    return button;
}

}  // namespace

void install() {
    static std::once_flag once;
    // Repeated or concurrent calls register the hook once; a second install() doesn't register it
    // again.
    std::call_once(once, [] {
        UIButton::setPointInsideHook([](UIButton& button, CGPoint point, UIEvent* event) -> std::optional<bool> {
            // The bool is wrapped in an optional, so the hook answers for every point and never
            // returns nullopt.
            return hitAreaContainsPoint(button, point, event);
        });
    });
}

bool pointInside(const UIButton& button, CGPoint point, UIEvent*) {
    CGRect b = button.bounds();
    // A 30 x 60 button gets dx = (44 - 30) / 2 = 7 and dy = 0, which makes a 44 x 60 area. Without
    // max() a side over 44 would give a negative amount and shrink the area.
    CGFloat dx = std::max<CGFloat>(0, kMinimumSide - b.size.width) / 2;
    CGFloat dy = std::max<CGFloat>(0, kMinimumSide - b.size.height) / 2;
    return CGRectContainsPoint(CGRectInset(b, -dx, -dy), point);
}

bool hitAreaContainsPoint(const UIButton& button, CGPoint point, UIEvent* event) {
    // The condition tests whether an answer exists, not its value: a false from the margins is
    // final and isn't widened by the 44-point rule.
    if (auto enlarged = EnlargeTouchArea::enlargedHitTest(button, point)) return *enlarged;
    return pointInside(button, point, event);
}

HBButton::Ptr hb_buttonCustomButtonWithFrame(CGRect frame, const std::string& title, const UIFont::Ptr& titleFont,
                                             const UIColor::Ptr& backgroundColor, const UIColor::Ptr& titleColor,
                                             HBButton::Action tapAction) {
    auto button = makeButton(frame);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(titleColor, UIControlStateNormal);
    // A null font leaves the label's font as it was, while both colours are passed on even when
    // null.
    if (titleFont) button->titleLabel()->setFont(titleFont);
    button->setBackgroundColor(backgroundColor);
    button->setAction(std::move(tapAction));
    return button;
}

HBButton::Ptr hb_buttonCustomButtonWithFrame(CGRect frame, const std::string& title, const UIFont::Ptr& titleFont,
                                             const UIColor::Ptr& backgroundColor, const UIColor::Ptr& titleColor,
                                             UIRectCorner bezierPathByRoundingCorners, CGSize cornerRadii,
                                             HBButton::Action tapAction) {
    auto button = hb_buttonCustomButtonWithFrame(frame, title, titleFont, backgroundColor, titleColor, std::move(tapAction));
    button->setClipsToBounds(true);
    auto mask = CAShapeLayer::layer();
    // The mask lies in the layer's own coordinates, hence bounds and not frame. It is built for
    // the size at this moment, so a caller that resizes the button has to set a new mask.
    mask->setFrame(button->bounds());
    mask->setPath(UIBezierPath::bezierPathWithRoundedRect(button->bounds(), bezierPathByRoundingCorners, cornerRadii)->CGPath());
    button->layer()->setMask(mask);
    return button;
}

HBButton::Ptr hb_buttonSystemButtonWithFrame(CGRect frame, const std::string& normalBackgroundImageString,
                                             HBButton::Action tapAction) {
    auto button = makeButton(frame);
    button->setBackgroundImage(UIImage::imageNamed(normalBackgroundImageString), UIControlStateNormal);
    button->setAction(std::move(tapAction));
    return button;
}

HBButton::Ptr hb_buttonSystemButtonImageNamed(const std::string& imageName, HBButton::Action tapAction) {
    auto image = UIImage::imageNamed(imageName);
    // When no image is found the button is still created, with a 0 x 0 frame. The origin is (0, 0)
    // in either case, so placing the button is left to the caller.
    CGSize size = image ? image->size() : CGSizeZero;
    auto button = makeButton(CGRectMake(0, 0, size.width, size.height));
    button->setImage(image, UIControlStateNormal);
    button->setImage(image, UIControlStateHighlighted);
    button->setAction(std::move(tapAction));
    button->setUserInteractionEnabled(true);
    return button;
}

}  // namespace UIButtonHBExtension
