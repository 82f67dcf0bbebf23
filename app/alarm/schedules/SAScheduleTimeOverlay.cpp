/*
 * Builds a modal time picker as one view tree, veil, box, then title, picker and buttons, and
 * attaches it to the window once it is complete. Nothing here closes it: a tap is only passed to
 * the caller's callback, and the caller uses the returned veil and picker to finish.
 */
#include "alarm/schedules/SAScheduleTimeOverlay.h"

#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"

namespace SAScheduleTimeOverlay {

// A null colour falls back to black.
UIButton::Ptr textButton(const std::string& title, UIColor::Ptr color, CGFloat fontSize) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(color ? std::move(color) : UIColor::blackColor(), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(fontSize));
    return button;
}

// The window must not be null. The buttons keep onButton for as long as they live, so a callback
// that strongly captures the returned veil would form a cycle and keep the overlay alive.
Overlay show(const UIView::Ptr& window, const Style& style, std::weak_ptr<GetTimeDetailDelegate> delegate,
             std::function<void(const UIButton::Ptr& button)> onButton) {
    constexpr CGFloat boxWidth = 280, titleHeight = 50, buttonHeight = 44;
    const CGFloat pickerHeight = HcdDateTimePickerView::pickerHeight;
    const CGRect bounds = window->bounds();
    Overlay overlay;
    overlay.veil = UIView::viewWithFrame(bounds);
    overlay.veil->setBackgroundColor(UIColor::colorWithRed(0, 0, 0, 0.6));
    overlay.veil->setAccessibilityIdentifier(style.veilIdentifier);

    const CGFloat boxHeight = titleHeight + pickerHeight + buttonHeight;
    auto box = UIView::viewWithFrame(
        CGRectMake((bounds.size.width - boxWidth) / 2, (bounds.size.height - boxHeight) / 2, boxWidth, boxHeight));
    box->setBackgroundColor(UIColor::whiteColor());
    box->layer()->setCornerRadius(style.cornerRadius);
    // Without clipping, the square corners of the picker and the buttons would cover the box's
    // rounded ones.
    box->setClipsToBounds(true);
    overlay.veil->addSubview(box);

    auto titleLabel = NSNew<UILabel>();
    titleLabel->setFrame(CGRectMake(0, 0, boxWidth, titleHeight));
    titleLabel->setText(style.title);
    titleLabel->setTextAlignment(NSTextAlignmentCenter);
    titleLabel->setFont(style.titleFont ? style.titleFont : UIFont::systemFontOfSize(16));
    titleLabel->setTextColor(style.titleColor ? style.titleColor : UIColor::blackColor());
    box->addSubview(titleLabel);

    overlay.picker = NSNew<HcdDateTimePickerView>();
    overlay.picker->initWithDatePickerMode(3, NSDate::date());
    overlay.picker->setGetTimeDelegate(std::move(delegate));
    overlay.picker->showHcdDateTimePicker(CGRectMake(0, 0, HcdDateTimePickerView::pickerWidth, pickerHeight));
    // Set after the show call, which was given an origin of 0, so that the picker ends up directly
    // below the title.
    overlay.picker->setFrame(CGRectMake(0, titleHeight, HcdDateTimePickerView::pickerWidth, pickerHeight));
    box->addSubview(overlay.picker);

    const std::string* titles[] = {&style.cancelTitle, &style.sureTitle};
    const UIColor::Ptr colors[] = {style.cancelColor, style.sureColor};
    const std::string* identifiers[] = {&style.cancelIdentifier, &style.sureIdentifier};
    // The tag gives both the position and the meaning: 0 is placed at x 0 as cancel, 1 at x 140 as
    // confirm. The three arrays must keep that order.
    for (int tag = 0; tag < 2; ++tag) {
        auto button = textButton(*titles[tag], colors[tag], 16);
        button->setFrame(CGRectMake(boxWidth / 2 * tag, titleHeight + pickerHeight, boxWidth / 2, buttonHeight));
        button->setTag(tag);
        button->setAccessibilityIdentifier(*identifiers[tag]);
        button->addTarget(nullptr, [onButton](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (onButton) onButton(std::dynamic_pointer_cast<UIButton>(sender));
        }, UIControlEventTouchUpInside, "buttonClick:");
        box->addSubview(button);
    }
    // Added after the buttons so that it is drawn over their top edge.
    auto line = UIView::viewWithFrame(CGRectMake(0, titleHeight + pickerHeight, boxWidth, 0.5));
    line->setBackgroundColor(style.lineColor ? style.lineColor : UIColor::lightGrayColor());
    box->addSubview(line);
    window->addSubview(overlay.veil);
    return overlay;
}

}  // namespace SAScheduleTimeOverlay
