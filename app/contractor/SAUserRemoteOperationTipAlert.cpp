/*
 * Builds and lays out a small confirmation card, then either passes the stored request list on or
 * just closes. The caller sets dataArr and handler before presenting. viewDidLoad creates the
 * views once, and viewDidLayoutSubviews stacks them from top to bottom and derives the card's
 * height from the result. The card is held strongly and owns the rest, so the weak members stay
 * valid as long as it does.
 */
#include "contractor/SAUserRemoteOperationTipAlert.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"

namespace {

UILabel::Ptr cardLabel(CGFloat size, const UIColor::Ptr& colour) {
    auto label = NSNew<UILabel>();
    label->setFont(lvSystemFont(size));
    label->setTextColor(colour);
    // Zero means no limit on lines, so a long translation wraps and the layout can measure its
    // full height.
    label->setNumberOfLines(0);
    label->setTextAlignment(NSTextAlignmentCenter);
    return label;
}

}  // namespace

void SAUserRemoteOperationTipAlert::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    // Half-transparent black, which works as a veil only if the presenting style leaves the page
    // beneath in place.
    view()->setBackgroundColor(UIColor::colorWithRed(0, 0, 0, 0.5));

    _card = NSNew<UIView>();
    _card->setBackgroundColor(UIColor::whiteColor());
    _card->layer()->setCornerRadius(14);
    _card->setClipsToBounds(true);
    _card->setAccessibilityIdentifier("remoteTip");
    view()->addSubview(_card);
    bgView = _card;

    const auto dark = UIColor::colorWithRed(25 / 255.0, 31 / 255.0, 37 / 255.0, 1);
    const auto grey = UIColor::colorWithRed(74 / 255.0, 75 / 255.0, 92 / 255.0, 1);
    auto title = cardLabel(17, dark);
    title->setFont(UIFont::boldSystemFontOfSize(17));
    title->setText(NSLocalizedString("cloud_service_alert_title", ""));
    auto first = cardLabel(14, grey);
    first->setText(NSLocalizedString("nitiate_operation_and_maintenance1", ""));
    auto second = cardLabel(14, grey);
    second->setText(NSLocalizedString("nitiate_operation_and_maintenance1", ""));
    // The labels must be in the card before the locals go out of scope, since the members set
    // below do not keep them alive.
    for (const auto& label : {title, first, second}) _card->addSubview(label);
    titleLabel = title;
    label1 = first;
    label2 = second;

    // Shared by both buttons' blocks; a strong capture would tie the alert to its own buttons in a
    // cycle.
    auto weak = NSWeak<SAUserRemoteOperationTipAlert>(this);
    auto cancel = UIButton::buttonWithType(UIButtonTypeCustom);
    cancel->setTitle(NSLocalizedString("cancel", ""), UIControlStateNormal);
    cancel->setTitleColor(grey, UIControlStateNormal);
    cancel->titleLabel()->setFont(lvSystemFont(16));
    // Half of the 40 height set in viewDidLayoutSubviews, which makes the ends fully round; change
    // the two together.
    cancel->layer()->setCornerRadius(20);
    cancel->layer()->setBorderWidth(1);
    cancel->layer()->setBorderColor(LVColor::lv_colorWithHexString("#DCDCDF")->CGColor());
    cancel->setClipsToBounds(true);
    cancel->setAccessibilityIdentifier("remoteTipCancel");
    cancel->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto alert = weak.lock()) alert->cancelButtonDidClicked(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "cancelButtonDidClicked:");
    _card->addSubview(cancel);
    cancelButton = cancel;

    auto sure = UIButton::buttonWithType(UIButtonTypeCustom);
    sure->setTitle(NSLocalizedString("continue_to_apply", ""), UIControlStateNormal);
    sure->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    sure->titleLabel()->setFont(lvSystemFont(16));
    sure->setBackgroundImage(lvImageNamed("btn_press_normal"), UIControlStateNormal);
    sure->layer()->setCornerRadius(20);
    sure->setClipsToBounds(true);
    sure->setAccessibilityIdentifier("remoteTipContinue");
    sure->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto alert = weak.lock()) alert->sureButtonDidClicked(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "sureButtonDidClicked:");
    _card->addSubview(sure);
    sureButton = sure;
}

// Runs on each layout pass and works everything out again from the view's size, with y as the
// running top edge of the next item.
void SAUserRemoteOperationTipAlert::viewDidLayoutSubviews() {
    SABaseViewController::viewDidLayoutSubviews();
    // Layout can be asked for before viewDidLoad has made the card.
    if (!_card) return;
    const CGSize size = view()->bounds().size;
    // Leaves 38 on each side but stops at 300: a view 375 wide gives 299, one of 430 gives 300
    // rather than 354. The lower bound keeps a very narrow view from producing a negative width.
    const CGFloat width = std::max<CGFloat>(0, std::min<CGFloat>(size.width - 2 * 38, 300));
    const CGFloat inner = std::max<CGFloat>(0, width - 2 * 20);
    CGFloat y = 24;
    if (auto title = titleLabel.lock()) {
        title->setFrame(CGRectMake(20, y, inner, 24));
        y += 24 + 14;
    }
    for (const auto& weakLabel : {label1, label2}) {
        auto label = weakLabel.lock();
        if (!label) continue;
        // Measures the wrapped text at the card's inner width, with 1000 as the height on offer.
        // The minimum of 20 keeps a line's room for a short or empty text.
        const CGFloat height = std::max<CGFloat>(20, label->sizeThatFits(CGSizeMake(inner, 1000)).height);
        label->setFrame(CGRectMake(20, y, inner, height));
        y += height + 10;
    }
    y += 14;
    // Two equal buttons with 12 between them: an inner width of 259 gives 123.5 each, so the
    // second starts at 155.5 and ends at 279, which is 20 from the edge of a 299 card.
    const CGFloat buttonWidth = std::max<CGFloat>(0, (inner - 12) / 2);
    if (auto cancel = cancelButton.lock()) cancel->setFrame(CGRectMake(20, y, buttonWidth, 40));
    if (auto sure = sureButton.lock()) sure->setFrame(CGRectMake(20 + buttonWidth + 12, y, buttonWidth, 40));
    y += 40 + 24;
    // Set last because y is the full height only now. With both texts at the minimum it comes to
    // 200, which in a view 812 high puts the top at 306.
    _card->setFrame(CGRectMake((size.width - width) / 2, (size.height - y) / 2, width, y));
}

void SAUserRemoteOperationTipAlert::sureButtonDidClicked(const UIButton::Ptr&) {
    // The handler may drop the page's last hold on this alert.
    auto self = this->self<SAUserRemoteOperationTipAlert>();
    // hasDataArr tells a list that was never set from one that was set empty; only the first is
    // held back here. The handler runs before the dismissal, so the request can start while the
    // card is still on screen.
    if (handler && hasDataArr) handler(dataArr);
    dismissViewControllerAnimated(true);
}

void SAUserRemoteOperationTipAlert::cancelButtonDidClicked(const UIButton::Ptr&) {
    // Keeps the alert alive until the method returns, as the dismissal may release the last other
    // hold on it. The handler is not called, so the page's selection stays as it was.
    auto self = this->self<SAUserRemoteOperationTipAlert>();
    dismissViewControllerAnimated(true);
}
