/*
 * Draws one row of a device tree and reports taps on its select button. initWithStyle builds the
 * subviews once; setupWithTitle then fills them for each use and stores the level and model, from
 * which layoutSubviews later works out the frames. A tap passes the stored model to the delegate
 * and leaves the button's state alone. Colours and offsets depend on a stored landscape flag, read
 * afresh in both setup and layout, so a change of flag needs both to run again.
 */
#include "messages/list/SARAMsgTableViewCell.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "TreeView/TreeView.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"

namespace {

// n of the screen's shorter side in 750ths.
CGFloat m750(CGFloat n) {
    // Taking the shorter side keeps sizes the same in both orientations. On a 375 by 812 screen
    // m750(80) is 375 * 80 / 750 = 40 points, and it stays 40 when the screen reports 812 by 375.
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    return std::min(size.width, size.height) * n / 750;
}

// An unset key reads as false, so the portrait look is the default. The flag is independent of the
// screen's actual bounds.
bool msgCellLandscape() { return NSUserDefaults::standardUserDefaults()->boolForKey("GYLand"); }
UIColor::Ptr msgCellHex(const char* text) { return LVColor::lv_colorWithHexString(text); }

}  // namespace

void SARAMsgTableViewCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    expandImageV = NSNew<UIImageView>();
    expandImageV->setImage(UIImage::imageNamed("home_section_up"));
    deviceImageV = NSNew<UIImageView>();
    customTitleLabel = NSNew<UILabel>();
    customTitleLabel->setTextAlignment(NSTextAlignmentLeft);
    customTitleLabel->setFont(UIFont::systemFontOfSize(13));
    customTitleLabel->setTextColor(UIColor::blackColor());
    detailedLabel = NSNew<UILabel>();
    detailedLabel->setFont(UIFont::systemFontOfSize(13));
    detailedLabel->setTextColor(msgCellHex("#46B2FF"));
    selectButton = UIButton::buttonWithType(UIButtonTypeCustom);
    selectButton->setImage(UIImage::imageNamed("device_select_normal"), UIControlStateNormal);
    selectButton->setImage(UIImage::imageNamed("device_select_select"), UIControlStateSelected);
    selectButton->setAccessibilityIdentifier("filterSelect");
    // The cell owns the button and the button owns this action, so a strong capture would keep the
    // cell alive for good.
    std::weak_ptr<SARAMsgTableViewCell> weak = self<SARAMsgTableViewCell>();
    selectButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto cell = weak.lock()) cell->selectBtnAction();
    }, UIControlEventTouchUpInside, "selectBtnAction");
    // The element type is spelled out because the list mixes image view, label and button
    // pointers, from which no common type could be deduced.
    for (const UIView::Ptr& view : std::initializer_list<UIView::Ptr>{expandImageV, deviceImageV, customTitleLabel,
                                                                       detailedLabel, selectButton})
        contentView()->addSubview(view);
    setBackgroundColor(UIColor::whiteColor());
}

// Every top-level device type other than "IPC" counts as a header, including an empty one. A
// missing model gives false, so the row is then laid out as a leaf.
bool SARAMsgTableViewCell::isHeaderRow() const { return level == 0 && currentModel && currentModel->deviceType != "IPC"; }

// Cells are reused, so each branch also sets what the other kind of row would have left behind,
// such as the arrow's visibility and the detail text. Level and model are stored first because
// isHeaderRow reads them.
void SARAMsgTableViewCell::setupWithTitle(const SADeviceModel::Ptr& model, NSInteger withLevel, bool additionButtonHidden,
                                          bool selectStatus) {
    level = int32_t(withLevel);
    currentModel = model;
    // Despite its name, the flag hides nothing here: true picks the up arrow and false the down
    // arrow.
    expandImageV->setImage(UIImage::imageNamed(additionButtonHidden ? "home_section_up" : "home_section_down"));
    selectButton->setSelected(selectStatus);
    _additionButtonHidden = additionButtonHidden;
    if (!model) return;
    const bool land = msgCellLandscape();
    const auto nameColour = msgCellHex(land ? "#F1F2F5" : "#333333");
    // The channel's own name wins; the device name is the fallback when it is empty.
    const std::string name = !model->channelName.empty() ? model->channelName : model->deviceName;
    selectButton->setHidden(false);
    if (isHeaderRow()) {
        expandImageV->setHidden(false);
        const std::string count = std::to_string(model->onlineCount);
        NSMutableAttributedString title(NSAttributedString(
            NSString::stringWithFormat("%@(%d/%d)", name, int(model->onlineCount), int(model->children.size())), {}));
        // The base colour covers the whole title, so it must go on before the count's colour,
        // which overrides it for the digits.
        title.addAttribute(NSForegroundColorAttributeName, nameColour, NSMakeRange(0, title.length()));
        // The count's digits, one character after the name.
        const NSUInteger at = NSAttributedString(name, {}).length() + 1;
        // For "Lobby" with 3 of 8 online the title is "Lobby(3/8)": the name has length 5, so the
        // range starts at 6, past the bracket, and covers the single "3". The name is measured by
        // the attributed string's length rather than by bytes, so the offset also fits names with
        // multi-byte characters.
        title.addAttribute(NSForegroundColorAttributeName, msgCellHex("#46B2FF"),
                           NSMakeRange(at, NSAttributedString(count, {}).length()));
        customTitleLabel->setAttributedText(title);
        deviceImageV->setImage(UIImage::imageNamed("device_NVR"));
        detailedLabel->setText("");
    } else {
        expandImageV->setHidden(true);
        customTitleLabel->setText(name);
        customTitleLabel->setTextColor(nameColour);
        // Only the exact text "ONLINE" counts; any other state, an empty one included, shows as
        // offline.
        const bool online = model->onlineState == "ONLINE";
        detailedLabel->setText(NSLocalizedString(online ? "tvm_online" : "tvm_offline", ""));
        detailedLabel->setTextColor(online ? msgCellHex("#46B2FF") : msgCellHex(land ? "#DBDBDB" : "#999999"));
        deviceImageV->setImage(UIImage::imageNamed("device_IPC"));
    }
    // Frames depend on the level and device type, so a reused cell would otherwise keep the
    // positions of its previous row.
    setNeedsLayout();
}

bool SARAMsgTableViewCell::clickSelectButtonMethod() {
    selectButton->setSelected(!selectButton->isSelected());
    return selectButton->isSelected();
}

// Does nothing unless both the delegate and the tree are still alive. The button isn't flipped
// here; whoever handles the call decides on the mark and sets it.
void SARAMsgTableViewCell::selectBtnAction() {
    auto host = delegate.lock();
    auto tree = treeView.lock();
    if (!host || !tree) return;
    // Holds the cell through the callback, since the delegate may reload the tree and drop the
    // last other reference to it.
    auto keep = self<SARAMsgTableViewCell>();
    host->msgTableViewWithTreeView(*tree, currentModel);
}

void SARAMsgTableViewCell::prepareForReuse() {
    UITableViewCell::prepareForReuse();
    _additionButtonHidden = false;
}

void SARAMsgTableViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const bool land = msgCellLandscape();
    const CGFloat width = bounds().size.width;
    // Left edge of the icon in 750ths. Portrait indents channels to 140 against 92 for top-level
    // rows; in landscape channels and cameras both move to 40, while headers stay at 92.
    CGFloat x = 92;
    if (level == 1) x = land ? 40 : 140;
    else if (currentModel && currentModel->deviceType == "IPC") x = land ? 40 : 92;
    const CGRect image = CGRectMake(m750(x), m750(21), m750(80), m750(78));
    deviceImageV->setFrame(image);
    // The icon spans 21 to 99 in 750ths, so the centre is at 60; the arrow and the select button
    // take their vertical position from it.
    const CGFloat centre = CGRectGetMidY(image);
    // Placed on header rows and, in portrait, channel rows (where setup hides it); elsewhere it keeps its frame.
    if (isHeaderRow() || (level == 1 && !land))
        expandImageV->setFrame(CGRectMake(m750(25), centre - m750(15), m750(30), m750(30)));
    // For a portrait channel on a 375-point screen the icon starts at 70 and is 40 wide, so it
    // ends at 110 and the text begins 15 further on, at 125.
    const CGFloat left = CGRectGetMaxX(image) + m750(30);
    const CGFloat labelWidth = width - CGRectGetMaxX(image) - m750(34);
    // Title and detail each take half the icon's height, stacked so that together they line up
    // with its top and bottom.
    customTitleLabel->setFrame(CGRectMake(left, image.origin.y, labelWidth, image.size.height / 2));
    detailedLabel->setFrame(CGRectMake(left, CGRectGetMaxY(customTitleLabel->frame()), labelWidth, image.size.height / 2));
    selectButton->setFrame(CGRectMake(width - m750(66), centre - m750(15), m750(32), m750(32)));
}
