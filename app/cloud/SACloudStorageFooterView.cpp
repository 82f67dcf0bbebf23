/*
 * Shows a single expand button and reports its taps. The owner sets the starting state with
 * setIsExpand and receives each new state through the expand block.
 */
#include "cloud/SACloudStorageFooterView.h"

#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIImage.h"

void SACloudStorageFooterView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    _expanBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _expanBtn->setImage(UIImage::imageNamed("expan_down_icon"), UIControlStateNormal);
    _expanBtn->setImage(UIImage::imageNamed("expan_up_icon"), UIControlStateSelected);
    // A picture without a text: walks find it by name.
    _expanBtn->setAccessibilityIdentifier("cloudBoxExpand");
    std::weak_ptr<SACloudStorageFooterView> weak = self<SACloudStorageFooterView>();
    // The footer owns the button and the button keeps this closure, so a strong capture would form
    // a cycle.
    _expanBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto footer = weak.lock()) footer->expanAction();
    }, UIControlEventTouchUpInside);
    addSubview(_expanBtn);
    setNeedsLayout();
}

void SACloudStorageFooterView::setIsExpand(bool isExpand) {
    _isExpand = isExpand;
    _expanBtn->setSelected(isExpand);
}

void SACloudStorageFooterView::expanBtnHidden(bool hidden) { _expanBtn->setHidden(hidden); }

void SACloudStorageFooterView::expanAction() {
    // The block rebuilds the box, which drops this footer: keep it for the call.
    auto keep = shared_from_this();
    _expanBtn->setSelected(!_expanBtn->isSelected());
    // Runs after the flip, so a collapsed footer reports true.
    if (_expandBlock) _expandBlock(_expanBtn->isSelected());
}

void SACloudStorageFooterView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    const CGFloat side = lvAdaptedWidth(20);
    // Centred across, 10 above the bottom edge: in a footer 40 high the 20-unit button starts at
    // 40 - 10 - 20 = 10.
    _expanBtn->setFrame(CGRectMake((size.width - side) / 2, size.height - lvAdaptedWidth(10) - side, side, side));
}
