/*
 * Shows three help lines and a confirm button on a centred panel over a half-dark background.
 * viewDidLoad creates the views without sizes; viewWillLayoutSubviews measures the lines and sizes
 * the panel around them at each layout pass. A tap runs sureClick, which reports through the block
 * before it dismisses the page.
 */
#include "adddevice/SAScaneHelpAlertVC.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"

void SAScaneHelpAlertVC::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    _panel = UIView::viewWithFrame(CGRectZero);
    _panel->setBackgroundColor(UIColor::whiteColor());
    _panel->layer()->setCornerRadius(lvAdaptedWidth(8));
    root->addSubview(_panel);

    int index = 1;
    // Looping over the members' addresses lets the loop fill the members themselves; the index
    // picks scan_help_tip_1 to scan_help_tip_3 in the same order.
    for (auto* label : {&_label1, &_label2, &_label3}) {
        *label = UILabel::labelWithFrame(CGRectZero);
        (*label)->setNumberOfLines(0);
        (*label)->setFont(UIFont::systemFontOfSize(15));
        (*label)->setTextColor(LVColor::lv_colorWithHexString("#333333"));
        (*label)->setText(NSLocalizedString("scan_help_tip_" + std::to_string(index++), ""));
        _panel->addSubview(*label);
    }
    _konwButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _konwButton->setTitle(NSLocalizedString("cloud_service_alert_sub", ""), UIControlStateNormal);
    _konwButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    _konwButton->setBackgroundColor(LVColor::lv_colorWithHexString("#46B2FF"));
    _konwButton->layer()->setCornerRadius(lvAdaptedWidth(20));
    auto weak = NSWeak(this);
    _konwButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->sureClick(std::static_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "sureClick:");
    _panel->addSubview(_konwButton);
}

void SAScaneHelpAlertVC::viewWillLayoutSubviews() {
    // Without the panel the labels and the button do not exist either.
    if (!_panel) return;
    CGRect bounds = view()->bounds();
    CGFloat width = bounds.size.width - lvAdaptedWidth(60);
    CGFloat inner = width - lvAdaptedWidth(40);
    CGFloat y = lvAdaptedWidth(24);
    for (auto* label : {&_label1, &_label2, &_label3}) {
        CGFloat height = (*label)->sizeThatFits({inner, 1000}).height;
        (*label)->setFrame({{lvAdaptedWidth(20), y}, {inner, height}});
        y += height + lvAdaptedWidth(10);
    }
    // y runs down the panel and ends as its height. If lvAdaptedWidth changed nothing and each
    // line were 18 high: 24 + 3 x 28 + 10 = 118 for the button's top, and 118 + 40 + 20 = 178 in
    // all.
    y += lvAdaptedWidth(10);
    _konwButton->setFrame({{lvAdaptedWidth(20), y}, {inner, lvAdaptedWidth(40)}});
    y += lvAdaptedWidth(40) + lvAdaptedWidth(20);
    _panel->setFrame({{(bounds.size.width - width) / 2, (bounds.size.height - y) / 2}, {width, y}});
}

void SAScaneHelpAlertVC::sureClick(const UIButton::Ptr&) {
    // Keeps the page alive should the block release the last other reference to it.
    auto self = shared_from_this();
    if (_block) _block("", 1);
    dismissViewControllerAnimated(true);
}
