/*
 * Builds and lays out one table row: a device picture, a title and a button at the right end. The
 * views are made once in initWithStyle; loadData then swaps in the model whenever the row is
 * filled, and layoutSubviews reads that model to choose the indent. A tap on the button goes to
 * handler with the model loaded last, so the row needs no knowledge of the page that opens.
 */
#include "contractor/SAContractorsRemoteOperationCell.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"

UILabel::Ptr SAContractorsRemoteOperationCell::makeTitleLabel() {
    auto label = NSNew<UILabel>();
    label->setFont(lvSystemFont(16));
    label->setTextColor(UIColor::colorWithRed(25 / 255.0, 31 / 255.0, 37 / 255.0, 1));
    return label;
}

void SAContractorsRemoteOperationCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    const auto& content = contentView();

    icon = NSNew<UIImageView>();
    icon->setImage(lvImageNamed("device_IPC"));
    content->addSubview(icon);

    titleLabel = makeTitleLabel();
    content->addSubview(titleLabel);

    selectedButton = UIButton::buttonWithType(UIButtonTypeCustom);
    selectedButton->setTitle(NSLocalizedString("debugging", ""), UIControlStateNormal);
    selectedButton->setTitleColor(LVColor::lv_colorWithHexString("#0095FF"), UIControlStateNormal);
    selectedButton->titleLabel()->setFont(lvSystemFont(14));
    selectedButton->setBackgroundColor(LVColor::lv_colorWithHexString("#46B2FF")->colorWithAlphaComponent(0.15));
    selectedButton->layer()->setCornerRadius(14);
    selectedButton->setClipsToBounds(true);
    // A small button at the row's end: most of the row's right part takes the tap.
    LVButton::setLv_touchAreaInsets(selectedButton, UIEdgeInsetsMake(10, 100, 10, 10));
    // The cell owns the button and the button keeps this block, so a strong capture would keep
    // both alive for good.
    auto weak = NSWeak<SAContractorsRemoteOperationCell>(this);
    selectedButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto cell = weak.lock()) cell->selectedButtonDidClicked(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "selectedButtonDidClicked:");
    content->addSubview(selectedButton);
}

void SAContractorsRemoteOperationCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    const CGFloat side = lvAdaptedWidth(40);
    // Picture and title both start from left, so an NVR channel shifts as a whole: with a side of
    // 40 its title begins at 64 + 40 + 15 = 119, against 71 in a plain row. A row without a model
    // takes the plain indent.
    const CGFloat left = model && model->isNVR ? kChannelIndent : kRowIndent;
    icon->setFrame(CGRectMake(left, (size.height - side) / 2, side, side));
    titleLabel->setFrame(CGRectMake(left + side + 15, (size.height - 18) / 2, 200, 18));
    selectedButton->setFrame(CGRectMake(size.width - 16 - 66, (size.height - 28) / 2, 66, 28));
}

void SAContractorsRemoteOperationCell::loadData(const SAContractorsRemoteOperationModel::Ptr& channel) {
    model = channel;
    titleLabel->setText(channel ? channel->name : std::string());
    // The indent depends on the model, so a reused row that goes from a camera to an NVR channel
    // has to be laid out again.
    setNeedsLayout();
}

void SAContractorsRemoteOperationCell::selectedButtonDidClicked(const UIButton::Ptr&) {
    if (handler) handler(model);
}
