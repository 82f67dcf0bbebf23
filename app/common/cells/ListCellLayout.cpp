/*
 * Pins a list cell's subviews with Masonry constraints and rearranges them for the row on show.
 * SAListCell calls makeSwitch and makeConstraints once while it is being built, then
 * applyAccessory for each row it loads. The right text hangs on the arrow and not on the content
 * edge, so moving the arrow moves the text too, even while the arrow is hidden.
 */
#include "common/cells/ListCellLayout.h"

#include <algorithm>

#include "Masonry/MASConstraintMaker.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIScreen.h"

namespace ListCellLayout {

namespace {

// The list designs are drawn on a 750-unit canvas of the screen's shorter side.
CGFloat designUnit() {
    // Taking the shorter side keeps the unit the same in portrait and landscape. On a 375 x 812
    // screen it is 375 / 750 = 0.5, which makes the switch 45 x 25.
    CGSize screen = UIScreen::mainScreen()->bounds().size;
    return std::min(screen.width, screen.height) / 750;
}

void placeArrow(const Views& v, CGFloat rightOffset) {
    // Remaking drops the constraints of the previous call first; a second right-edge constraint
    // beside the old one would conflict with it.
    mas_remakeConstraints(v.arrow, [&](MASConstraintMaker& make) {
        make.right().equalTo(v.content).offset(rightOffset);
        make.centerY().equalTo(v.content);
        make.width().height().equalTo(12);
    });
}

void placeRightText(const Views& v, CGFloat gapToArrow) {
    mas_remakeConstraints(v.right, [&](MASConstraintMaker& make) {
        // The gap comes in as a positive number and is negated here, because positive offsets
        // point right.
        make.right().equalTo(mas_left(v.arrow)).offset(-gapToArrow);
        make.centerY().equalTo(v.content);
    });
}

}  // namespace

std::shared_ptr<UIButton> makeSwitch(const std::shared_ptr<NSObject>& target,
                                     std::function<void(const std::shared_ptr<UIButton>&)> onTap) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setBackgroundImage(UIImage::imageNamed("device_off"), UIControlStateNormal);
    button->setBackgroundImage(UIImage::imageNamed("device_on"), UIControlStateSelected);
    button->addTarget(
        target,
        [onTap = std::move(onTap)](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            // The cast holds because this action is registered on a UIButton. The selected state
            // is not changed here, so onTap has to flip it.
            if (onTap) onTap(std::static_pointer_cast<UIButton>(sender));
        },
        UIControlEventTouchUpInside, "GYSwitchChange:");
    button->setHidden(true);
    return button;
}

void makeConstraints(const Views& v) {
    mas_makeConstraints(v.title, [&](MASConstraintMaker& make) {
        make.left().equalTo(v.content).offset(15);
        make.centerY().equalTo(v.content);
    });
    placeArrow(v, -15);
    placeRightText(v, 15);
    mas_makeConstraints(v.title2, [&](MASConstraintMaker& make) {
        make.left().equalTo(mas_left(v.title));
        make.bottom().equalTo(mas_centerY(v.content)).offset(-4);
    });
    mas_makeConstraints(v.sub, [&](MASConstraintMaker& make) {
        make.left().equalTo(mas_left(v.title));
        make.top().equalTo(mas_centerY(v.content)).offset(4);
    });
    const CGFloat unit = designUnit();
    mas_makeConstraints(v.toggle, [&](MASConstraintMaker& make) {
        make.right().equalTo(v.content).offset(-15);
        make.centerY().equalTo(v.content);
        make.width().equalTo(unit * 90);
        make.height().equalTo(unit * 50);
    });
}

void applyAccessory(const Views& v, int64_t accessoryType, bool switchIsOn) {
    // Each case sets both hidden flags, because a reused cell still carries those of its previous
    // row.
    switch (accessoryType) {
    case AccessoryNone:
        // Parked 16 beyond the right edge, so the right text ends 11 inside it.
        placeArrow(v, 16);
        v.arrow->setHidden(true);
        placeRightText(v, 15);
        v.toggle->setHidden(true);
        break;
    case AccessorySwitch:
        v.arrow->setHidden(true);
        v.toggle->setHidden(false);
        v.toggle->setSelected(switchIsOn);
        placeRightText(v, 15);
        break;
    default:
        v.arrow->setHidden(false);
        placeArrow(v, -15);
        v.toggle->setHidden(true);
        // The arrow's left edge lies at -15 - 12 = -27 from the content's right edge, so the text
        // ends at -27 - 10 = -37.
        placeRightText(v, 10);
        break;
    }
}

}  // namespace ListCellLayout
