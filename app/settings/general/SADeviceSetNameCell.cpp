/*
 * Fills the device row from the facts in the row's dictionary: picture, name, second line, arrow
 * and edit button. setModel also measures the name, because the edit button sits right behind it,
 * and layoutSubviews later turns that width and the arrow's state into frames. Edit taps are
 * passed to the block the page has set on the cell.
 */
#include "settings/general/SADeviceSetNameCell.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "common/tools/SAVideoTool.h"

namespace {

UIColor::Ptr nameCellHex(const char* text) { return LVColor::lv_colorWithHexString(text); }

// Font factor against a screen 375 wide: on 414 by 896 it is 414 / 375 = 1.104, so a 16 point font
// becomes about 17.7. Taking the shorter side gives the same factor in both orientations.
double scale() {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    return std::min(screen.width, screen.height) / 375;
}

// Facts may come as texts or as integers, so a channel of 3 and one of "3" read alike; other kinds
// of value read as empty.
std::string nameCellTextOf(const PlistValue& value) {
    if (value.isString()) return value.stringValue();
    if (value.isInteger()) return std::to_string(value.longLongValue());
    return {};
}

}  // namespace

void SADeviceSetNameCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SADeviceInfoBaseCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setBackgroundColor(UIColor::whiteColor());
    _imgView = NSNew<UIImageView>();
    _imgView->setContentMode(UIViewContentModeScaleAspectFill);
    _imgView->setClipsToBounds(true);
    contentView()->addSubview(_imgView);
    _nameLab = NSNew<UILabel>();
    _nameLab->setTextColor(nameCellHex("#191F25"));
    _nameLab->setFont(UIFont::systemFontOfSize(16 * scale()));
    contentView()->addSubview(_nameLab);
    _subLab = NSNew<UILabel>();
    _subLab->setTextColor(nameCellHex("#999999"));
    _subLab->setFont(UIFont::systemFontOfSize(13 * scale()));
    contentView()->addSubview(_subLab);
    _editBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    // A picture, not a text: the installed fonts have no pencil glyph.
    _editBtn->setImage(UIImage::imageNamed("device_name_edit"), UIControlStateNormal);
    _editBtn->setAccessibilityLabel(NSLocalizedString("device_edit_name", ""));
    // Weak for the same reason as any action of an owned button: the cell holds the button, and
    // the action must not hold the cell.
    auto weak = NSWeak<SADeviceSetNameCell>(this);
    _editBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto cell = weak.lock()) cell->eidtClick();
    }, UIControlEventTouchUpInside, "eidtClick:");
    contentView()->addSubview(_editBtn);
    _rightView = NSNew<UIImageView>();
    _rightView->setImage(UIImage::imageNamed("cell_arrow"));
    contentView()->addSubview(_rightView);
}

void SADeviceSetNameCell::setModel(SADeviceSetModel::Ptr model) {
    SADeviceInfoBaseCell::setModel(model);
    if (!model) return;
    const NSDictionary& dict = *model->dict;
    const auto fact = [&dict](const std::string& key) {
        auto found = dict.find(key);
        return found == dict.end() ? std::string() : nameCellTextOf(found->second);
    };
    const std::string type = fact("deviceType");
    if (type == "NVR" || type == "DVR") {
        // Clears the picture, since a reused cell may still show that of another device.
        _imgView->setImage(nullptr);
    } else {
        // The default picture stands in both when there is no path and when the file cannot be
        // read as an image.
        const auto path = SAVideoTool::getScenePathDeviceSn(fact("deviceSn"), fact("channelId"), false);
        auto picture = path ? UIImage::imageWithContentsOfFile(*path) : nullptr;
        _imgView->setImage(picture ? picture : UIImage::imageNamed("home_device_default_half"));
    }
    std::vector<std::string> parts;
    // Splits the content key at its commas: "deviceName,deviceSn" is cut at position 10, then
    // start is 11 and the rest becomes the last part. An empty key skips the loop, as it would
    // otherwise yield one empty part.
    for (size_t start = 0; !model->contentKey.empty() && start <= model->contentKey.size();) {
        const size_t comma = model->contentKey.find(',', start);
        parts.push_back(model->contentKey.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // The parts are fact names, not texts; each shown one still has to be looked up.
    _nameLab->setText(parts.empty() ? std::string() : fact(parts.front()));
    const CGFloat widest = UIScreen::mainScreen()->bounds().size.width - 187;
    // The font must match the one given to the label in initWithStyle, or the measured width will
    // not fit the text. A name 100 wide gets 110; on a screen 375 wide the limit is 188, which
    // leaves room for the edit button and the picture.
    _nameWidthCons = std::min<CGFloat>(
        NSStringDrawing::sizeWithAttributes(_nameLab->text(), {{NSFontAttributeName, UIFont::systemFontOfSize(16 * scale())}}).width + 10,
        widest);
    std::string second = parts.size() >= 2 ? fact(parts.back()) : std::string();
    // Channels count from 0 but are shown from 1: second text "A1" with channelId 0 reads "A1_1".
    // The flag matches as the text "1" or as the integer 1.
    if (parts.size() >= 2 && fact("isBelongtoNVR") == "1")
        second = NSString::stringWithFormat("%@_%d", second, NSString::intValue(fact("channelId")) + 1);
    _subLab->setText(second);
    _editBtn->setHidden(!model->isShowEdit);
    _rightView->setHidden(!model->isShowRightIcon);
    _imgViewRightCons = model->isShowRightIcon ? 10 : -15;
    // The name's width and the arrow's state have changed, and both feed the frames.
    setNeedsLayout();
}

void SADeviceSetNameCell::eidtClick() {
    // Without a block the tap does nothing.
    if (callBackBlock()) callBackBlock()();
}

void SADeviceSetNameCell::layoutSubviews() {
    SADeviceInfoBaseCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    _nameLab->setFrame(CGRectMake(15, size.height / 2 - 24, _nameWidthCons, 24));
    _editBtn->setFrame(CGRectMake(15 + _nameWidthCons, size.height / 2 - 24, 24, 24));
    _subLab->setFrame(CGRectMake(15, size.height / 2 + 2, size.width - 160, 20));
    _rightView->setFrame(CGRectMake(size.width - 31, (size.height - 16) / 2, 16, 16));
    // In a row 375 wide the picture ends at 375 - 31 - 10 = 334 beside the arrow, and at 360
    // without it, where the margin is not used.
    const CGFloat imageRight = _rightView->isHidden() ? size.width - 15 : size.width - 31 - _imgViewRightCons;
    // The picture keeps 10 points above and below and a 16:9 shape: a row 90 high gives 70 by
    // about 124. The lower limit of 0 avoids a negative size in a row less than 20 high.
    const CGFloat imageHeight = std::max<CGFloat>(0, size.height - 20);
    _imgView->setFrame(CGRectMake(imageRight - imageHeight * 16 / 9, 10, imageHeight * 16 / 9, imageHeight));
}
