/*
 * Assembles a playback bar button from its pictures, hit area and tap action.
 */
#include "timeline/SAPlaybackButton.h"

#include "PLXUIKit/UIButton+LVButton.h"
#include "UIKit/UIImage.h"

namespace SAPlaybackButton {

UIButton::Ptr make(std::initializer_list<std::pair<UIControlState, const char*>> images, CGFloat margin, Action action) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    for (const auto& [state, name] : images) button->setImage(UIImage::imageNamed(name), state);
    // A margin of zero or less leaves the hit area as it was.
    if (margin > 0) LVButton::setLv_touchAreaInsets(button, UIEdgeInsetsMake(margin, margin, margin, margin));
    if (action)
        button->addTarget(nullptr, [action](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            // The cast holds because this target is attached to the button made above.
            action(std::static_pointer_cast<UIButton>(sender));
        }, UIControlEventTouchUpInside);
    return button;
}

}  // namespace SAPlaybackButton
