/*
 * Builds an order card once, refills it for each order it is given and places its parts by hand.
 * initWithStyle creates the subviews, setOrderModel writes the texts, picks the look of the
 * order's state and asks for a layout, and layoutSubviews works out the frames from the top down,
 * each row hanging on the one above. A tap on the pay button hands the stored index path to the
 * delegate, so whoever fills the card must also set both of these.
 */
#include "cloud/SACloudOrderTableViewCell.h"
#include "cloud/SACloudUnits.h"

#include <algorithm>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "common/tools/QZCCreatImage.h"
#include "common/tools/XQFastMethod.h"

namespace {

UILabel::Ptr makeCardLabel(CGFloat size, const char* colour, NSTextAlignment alignment = NSTextAlignmentLeft) {
    auto label = NSNew<UILabel>();
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextColor(LVColor::lv_colorWithHexString(colour));
    label->setTextAlignment(alignment);
    return label;
}

UIView::Ptr makeCardLine() {
    auto line = NSNew<UIView>();
    line->setBackgroundColor(LVColor::lv_colorWithHexString("#EDEDEE"));
    return line;
}

}  // namespace

void SACloudOrderTableViewCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    const auto& content = contentView();
    _headImageView = NSNew<UIImageView>();
    _nameLabel = makeCardLabel(13, "#4A4B5B");
    _statusLabel = makeCardLabel(13, "#46B2FF", NSTextAlignmentRight);
    _detailLabel = makeCardLabel(15, "#191F25");
    _timeLabel = makeCardLabel(13, "#999999");
    _moneyLabel = makeCardLabel(16, "#46B2FF");
    _tipLabel = makeCardLabel(13, "#999999", NSTextAlignmentRight);
    _tipLabel->setText(NSLocalizedString("cloud_summation", ""));
    _lineView = makeCardLine();
    _otherLineView = makeCardLine();
    _payButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _payButton->setTitle(NSLocalizedString("tvm_go_pay", ""), UIControlStateNormal);
    _payButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    _payButton->titleLabel()->setFont(UIFont::systemFontOfSize(13));
    // Half of the button's 64-unit height, which gives fully round ends. The clipping on the next
    // line is needed too, or the gradient image would show square corners.
    _payButton->layer()->setCornerRadius(cloudDesignUnit(32));
    _payButton->setClipsToBounds(true);
    _payButton->setAccessibilityIdentifier("orderCardPay");
    // The cell owns the button and the button keeps this block, so a strong capture would form a
    // cycle and the cell would never be freed.
    auto weak = NSWeak<SACloudOrderTableViewCell>(this);
    _payButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto cell = weak.lock()) cell->payButtonClick();
    }, UIControlEventTouchUpInside, "payButtonClick");
    for (const UIView::Ptr& view : std::vector<UIView::Ptr>{_headImageView, _nameLabel, _statusLabel, _lineView,
                                                             _detailLabel, _timeLabel, _moneyLabel, _tipLabel,
                                                             _otherLineView, _payButton})
        content->addSubview(view);
    _otherLineView->setHidden(true);
    _payButton->setHidden(true);
}

// Compares the day as plain text, so both arguments must write it the same way. With today "D", "D
// 09:30:00" gives the localized word for today and "09:30:00". A text with no space, or with more
// than one, comes back unchanged, as does another day.
std::string SACloudOrderTableViewCell::timeText(const std::string& createTime, const std::string& today) {
    const auto space = createTime.find(' ');
    const bool twoParts = space != std::string::npos && createTime.find(' ', space + 1) == std::string::npos;
    if (twoParts && createTime.substr(0, space) == today)
        return NSString::stringWithFormat("%@ %@", NSLocalizedString("today", ""), createTime.substr(space + 1));
    return createTime;
}

// The amount becomes a double before the division, which keeps the cents: 1990 gives 19.90 and 5
// gives 0.05, where whole-number division would give 19 and 0.
std::string SACloudOrderTableViewCell::moneyText(int64_t amount) {
    return NSString::stringWithFormat("¥%0.2f", double(amount) / 100);
}

// Cells are reused, so the parts of a waiting order are hidden first and shown again only in that
// branch. A null order stops after the hiding and leaves the labels' texts as they were.
void SACloudOrderTableViewCell::setOrderModel(SAOrderModel::Ptr model) {
    _orderModel = std::move(model);
    _otherLineView->setHidden(true);
    _payButton->setHidden(true);
    if (!_orderModel) return;
    const SAOrderModel& order = *_orderModel;
    const std::string now = XQFastMethod::getCurrentTime();
    // The day is what stands before the first space of the current time. Without a space, find
    // gives npos and the whole text is used.
    _timeLabel->setText(timeText(order.createTime, now.substr(0, now.find(' '))));
    const bool alarmPackage = order.storageType == "DYNAMIC";
    _nameLabel->setText(alarmPackage ? NSLocalizedString("tvm_alarm_cloudsave_order", "")
                                     : NSLocalizedString("tvm_cloudsave_allday_order", ""));
    _detailLabel->setText(NSString::stringWithFormat(NSLocalizedString("cloud_order_type", ""), order.storageName));
    _moneyLabel->setText(moneyText(order.amount));
    // Set before the state is looked at, because a reused card may still be grey from a cancelled
    // order.
    _statusLabel->setTextColor(LVColor::lv_colorWithHexString("#46B2FF"));
    if (order.isWaitPay()) {
        _statusLabel->setText(NSLocalizedString("tvm_wait_pay", ""));
        _otherLineView->setHidden(false);
        _payButton->setHidden(false);
    } else if (order.isPaid()) {
        _statusLabel->setText(NSLocalizedString("tvm_order_over", ""));
    } else {
        // Whatever is neither waiting nor paid ends here and reads as cancelled, including a state
        // this code doesn't know.
        _statusLabel->setText(NSLocalizedString("tvm_order_cancel", ""));
        _statusLabel->setTextColor(LVColor::lv_colorWithHexString("#999999"));
    }
    // The amount's width follows its text and the button's gradient is made only while it is
    // visible, so new content needs a new layout.
    setNeedsLayout();
}

void SACloudOrderTableViewCell::payButtonClick() {
    // The delegate is held weakly, so a tap after the list has gone does nothing.
    if (auto delegate = payClickDelegate()) delegate->payClickDelegateIndexPath(_indexPath);
}

void SACloudOrderTableViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGFloat cw = contentView()->bounds().size.width;
    _nameLabel->setFrame(CGRectMake(cloudDesignUnit(30), cloudDesignUnit(28), cw, cloudDesignUnit(44)));
    _statusLabel->setFrame(CGRectMake(0, cloudDesignUnit(28), cw - cloudDesignUnit(30), cloudDesignUnit(44)));
    _lineView->setFrame(CGRectMake(0, cloudDesignUnit(94), cw, 0.5));
    // Each row starts from the bottom of the one before, so the order of these statements matters.
    // In design units, leaving out the half-point lines: line at 94, package name 120 to 164, time
    // 190 to 234, second line at 258, button 274 to 338.
    _detailLabel->setFrame(CGRectMake(cloudDesignUnit(30), CGRectGetMaxY(_lineView->frame()) + cloudDesignUnit(26), cw - cloudDesignUnit(30), cloudDesignUnit(44)));
    _timeLabel->setFrame(CGRectMake(cloudDesignUnit(30), CGRectGetMaxY(_detailLabel->frame()) + cloudDesignUnit(26), cw, cloudDesignUnit(44)));
    const CGFloat top = _timeLabel->frame().origin.y;
    // The amount is measured so that it can end 30 units from the right edge whatever its length,
    // with the fixed 100-point tip ending 12 units to its left.
    const CGFloat moneyWidth = _moneyLabel->sizeThatFits(CGSizeMake(cw, cloudDesignUnit(44))).width;
    _moneyLabel->setFrame(CGRectMake(cw - cloudDesignUnit(30) - moneyWidth, top, moneyWidth, cloudDesignUnit(44)));
    _tipLabel->setFrame(CGRectMake(_moneyLabel->frame().origin.x - cloudDesignUnit(12) - 100, top, 100, cloudDesignUnit(44)));
    _otherLineView->setFrame(CGRectMake(0, CGRectGetMaxY(_timeLabel->frame()) + cloudDesignUnit(24), cw, 0.5));
    _payButton->setFrame(CGRectMake(cw - cloudDesignUnit(202), CGRectGetMaxY(_otherLineView->frame()) + cloudDesignUnit(16), cloudDesignUnit(172), cloudDesignUnit(64)));
    // Must follow the button's setFrame, since the gradient is drawn to its bounds. Cards without
    // a pay button skip the drawing.
    if (!_payButton->isHidden()) {
        const std::vector<UIColor::Ptr> colours{LVColor::lv_colorWithHexString("#46B2FF"),
                                                LVColor::lv_colorWithHexString("#0095FF")};
        _payButton->setBackgroundImage(QZCCreatImage::creatImageFromColors(colours, 1, _payButton->bounds()),
                                       UIControlStateNormal);
    }
}
