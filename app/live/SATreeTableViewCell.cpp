/*
 * Shows one row of a device tree, as a group with children or as a leaf. initWithStyle creates the
 * subviews once, setupWithTitle fills them for each model the cell is given, and layoutSubviews
 * places them; the last two ask isGroupRow which form applies. A tap on a group's mark flips the
 * image, then the model, and then reports through selectButtonClickAction.
 */
#include "live/SATreeTableViewCell.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"

namespace {

// A length in 750ths of the screen's shorter side.
CGFloat treeCellS750(CGFloat n) {
    // Measuring the shorter side keeps sizes equal in both orientations: at 375 points 80 units
    // give 375 * 80 / 750 = 40.
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    return std::min(size.width, size.height) * n / 750;
}

UIColor::Ptr blue() { return LVColor::lv_colorWithHexString("#46B2FF"); }

}  // namespace

void SATreeTableViewCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    deviceImageV = NSNew<UIImageView>();
    expandImageV = NSNew<UIImageView>();
    customTitleLabel = NSNew<UILabel>();
    detailedLabel = NSNew<UILabel>();
    for (const auto& label : {customTitleLabel, detailedLabel}) label->setFont(lvSystemFont(13));
    selectButton = UIButton::buttonWithType(UIButtonTypeCustom);
    // The cell owns the button, so a strong capture in its action would keep the cell alive for
    // good.
    std::weak_ptr<SATreeTableViewCell> weak = self<SATreeTableViewCell>();
    selectButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto cell = weak.lock()) cell->selectButtonClick(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "selectButtonClick:");
    for (const UIView::Ptr& view : std::initializer_list<UIView::Ptr>{deviceImageV, expandImageV, customTitleLabel,
                                                                       detailedLabel, selectButton})
        contentView()->addSubview(view);
}

// Reads currentModel and level, so the answer fits the row only after setupWithTitle has stored
// both. A level 0 device without children is a leaf.
bool SATreeTableViewCell::isGroupRow() const {
    return currentModel && level == 0 && !currentModel->children.empty();
}

const char* SATreeTableViewCell::markImageName(int selectType) {
    return selectType == 2 ? "no_select_btn" : selectType == 1 ? "device_select_select" : "device_select_normal";
}

void SATreeTableViewCell::setExpanded(bool expanded) {
    const char* name = landView ? (expanded ? "land_down_icon" : "land_up_icon")
                                : (expanded ? "home_section_down" : "home_section_up");
    expandImageV->setImage(UIImage::imageNamed(name));
}

// Cells are reused, so both branches set the icon, the arrow's visibility, the text and the
// button's touch handling; one left out would show the previous row's state. A null model is
// stored and ends the setup, after which isGroupRow is false.
void SATreeTableViewCell::setupWithTitle(const SADeviceModel::Ptr& model, int withLevel, bool additionButtonHidden) {
    currentModel = model;
    level = withLevel;
    if (!model) return;
    const auto background = landView ? UIColor::colorWithWhite(0, 0.4) : UIColor::whiteColor();
    setBackgroundColor(background);
    contentView()->setBackgroundColor(UIColor::clearColor());
    const auto titleColour = landView ? UIColor::colorWithRed(0.945, 0.949, 0.961, 1) : UIColor::colorWithWhite(0.2, 1);
    const auto offline = UIColor::colorWithWhite(landView ? 0.859 : 0.6, 1);
    customTitleLabel->setTextColor(titleColour);
    selectButton->setImage(UIImage::imageNamed(markImageName(model->selectType)), UIControlStateNormal);

    bool online = false;
    if (isGroupRow()) {
        deviceImageV->setImage(UIImage::imageNamed("device_NVR"));
        const std::string name = model->deviceName.empty() ? model->deviceSn : model->deviceName;
        const std::string count = std::to_string(model->onlineCount);
        const std::string text = name + "(" + count + "/" + std::to_string(model->children.size()) + ")";
        NSMutableAttributedString title(NSAttributedString(text, {}));
        title.addAttribute(NSForegroundColorAttributeName, titleColour, NSMakeRange(0, title.length()));
        // The offset is measured in the attributed string's own length and not in bytes, which
        // differ for names outside ASCII. For "Hall(3/8)" it is 5 with length 1, so only the 3
        // turns blue.
        const NSUInteger at = NSAttributedString(name + "(", {}).length();
        title.addAttribute(NSForegroundColorAttributeName, blue(), NSMakeRange(at, NSAttributedString(count, {}).length()));
        customTitleLabel->setAttributedText(title);
        online = model->onlineCount > 0;
        expandImageV->setHidden(false);
        // A hidden addition button stands for a collapsed group, hence the negation.
        setExpanded(!additionButtonHidden);
        selectButton->setUserInteractionEnabled(true);
    } else {
        deviceImageV->setImage(UIImage::imageNamed("device_IPC"));
        // An empty channelCnt marks a device without channels, titled by its name or else its
        // serial. Otherwise the channel name is used, and an unnamed channel gets the serial and a
        // number counted from 1: channel 0 of "A1" becomes "A1_1".
        std::string title = model->channelName;
        if (model->channelCnt.empty())
            title = model->deviceName.empty() ? model->deviceSn : model->deviceName;
        else if (title.empty())
            title = NSString::stringWithFormat("%@_%d", model->deviceSn, model->remoteChannel() + 1);
        customTitleLabel->setText(title);
        online = model->onlineState == "ONLINE";
        expandImageV->setHidden(true);
        // The row's tap chooses a leaf.
        selectButton->setUserInteractionEnabled(false);
    }
    detailedLabel->setText(NSLocalizedString(online ? "tvm_online" : "tvm_offline", ""));
    detailedLabel->setTextColor(online ? blue() : offline);
    // Groups and leaves have different frames, so a reused cell has to be laid out again.
    setNeedsLayout();
}

// Changes the image only and returns the new state; storing it in the model is up to the caller.
// Without a model the result is 0.
int SATreeTableViewCell::clickSelectButtonMethod() {
    if (!currentModel) return 0;
    if (currentModel->selectType == 2) return 2;
    const int next = 1 - (currentModel->selectType == 1 ? 1 : 0);
    selectButton->setImage(UIImage::imageNamed(markImageName(next)), UIControlStateNormal);
    return next;
}

void SATreeTableViewCell::selectButtonClick(const UIButton::Ptr&) {
    if (!isGroupRow() || currentModel->selectType == 2) return;
    const int next = clickSelectButtonMethod();
    currentModel->selectType = next;
    // The action may reload the table and release this cell, so a reference is held until it
    // returns. The model is updated beforehand, so the action already sees the new state.
    auto keep = self<SATreeTableViewCell>();
    if (selectButtonClickAction) selectButtonClickAction(next);
}

void SATreeTableViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGFloat width = bounds().size.width;
    const bool group = isGroupRow();
    // Groups start at 92 units to leave room for the arrow at 25 to 55; a row with a channelCnt of
    // 1 or more lines up with them, and others start at 40.
    const bool indented = group || (currentModel && NSString::intValue(currentModel->channelCnt) >= 1);
    const CGRect image =
        CGRectMake(treeCellS750(indented ? 92 : 40), treeCellS750(21), treeCellS750(80), treeCellS750(78));
    deviceImageV->setFrame(image);
    const CGFloat left = CGRectGetMaxX(image) + treeCellS750(30);
    const CGFloat labelWidth = width - CGRectGetMaxX(image) - treeCellS750(group ? 34 : 100);
    customTitleLabel->setFrame(CGRectMake(left, image.origin.y, labelWidth, image.size.height / 2));
    detailedLabel->setFrame(CGRectMake(left, CGRectGetMaxY(customTitleLabel->frame()), labelWidth, image.size.height / 2));
    // The icon spans 21 to 99 units, so the centre is 60; the arrow runs from 45 to 75 and the
    // mark button from 10 to 110.
    const CGFloat centre = CGRectGetMidY(image);
    expandImageV->setFrame(CGRectMake(treeCellS750(25), centre - treeCellS750(15), treeCellS750(30), treeCellS750(30)));
    selectButton->setFrame(
        CGRectMake(width - treeCellS750(100), centre - treeCellS750(50), treeCellS750(100), treeCellS750(100)));
}
