/*
 * Fills a table row with a grid of icons and names for what a device can do. setModel empties the
 * content view, gets the names from abilitiesOf, looks each one up in the vocabulary and adds an
 * image view and a label for it. _icons and _labels are cleared and refilled together, so the same
 * index in both stands for the same name.
 */
#include "settings/general/SADeviceAbilityCell.h"

#include <algorithm>

#include "Foundation/NSString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "home/SAHomeDeviceConfig.h"
#include "home/scene/SASceneReply.h"

std::vector<std::string> SADeviceAbilityCell::abilitiesOf(const SADeviceSetModel& model) {
    const PlistValue belongs = model.fact("isBelongtoNVR");
    // The flag counts whether it comes as a number or as text; a missing fact or a value other
    // than 1 selects the device's own list.
    const bool channel = (belongs.isNumber() || belongs.isString()) && NSString::intValue(belongs.stringValue()) == 1;
    const PlistValue list = model.fact(channel ? "channelAbility" : "ability");
    std::vector<std::string> names;
    if (!list.isArray()) return names;
    // An entry that is not a string is dropped and leaves no hole in the grid.
    for (const auto& item : list.arrayValue())
        if (item.isString()) names.push_back(item.stringValue());
    return names;
}

void SADeviceAbilityCell::setModel(SADeviceSetModel::Ptr model) {
    SADeviceInfoBaseCell::setModel(model);
    // Walks a copy of the list, because removeFromSuperview changes the parent's subviews during
    // the loop.
    for (const auto& subview : std::vector<UIView::Ptr>(contentView()->subviews())) subview->removeFromSuperview();
    _icons.clear();
    _labels.clear();
    if (!model) return;
    const NSDictionary vocabulary = SAHomeDeviceConfig::getDeviceAbility();
    // Four icons of 54 (216) and a margin of 5 on both sides leave five equal gaps. At a width of
    // 375 the gap is 29.8, so icons start at 34.8 and repeat every 83.8.
    const CGFloat gap = (UIScreen::mainScreen()->bounds().size.width - 216 - 10) / 5;
    const auto names = abilitiesOf(*model);
    for (size_t i = 0; i < names.size(); ++i) {
        auto found = vocabulary.find(names[i]);
        const PlistValue item = found == vocabulary.end() ? PlistValue() : found->second;
        const std::string image = item.isDictionary() ? item["image"].stringValue() : std::string();
        const std::string name = item.isDictionary() ? item["name"].stringValue() : std::string();
        const CGRect frame = CGRectMake(gap + 5 + (gap + 54) * CGFloat(i % 4), CGFloat(i / 4) * 114 + 16, 54, 54);
        auto icon = NSNew<UIImageView>();
        icon->setFrame(frame);
        if (!image.empty()) icon->setImage(UIImage::imageNamed(image));
        contentView()->addSubview(icon);
        auto label = NSNew<UILabel>();
        label->setTextColor(LVColor::lv_colorWithHexString("#333333"));
        label->setFont(UIFont::systemFontOfSize(13 * SASceneReply::fontScale()));
        label->setTextAlignment(NSTextAlignmentCenter);
        // A name wider than its place takes a second line in the room below it, and a single long word shrinks
        // a little, so that every name reads whole.
        label->setNumberOfLines(2);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.7);
        label->setText(name);
        // 74 wide under its icon; on a narrow screen no wider than the step to the next icon, so that two
        // neighbouring names never touch.
        const CGFloat width = std::min<CGFloat>(74, gap + 54 - 4);
        // One or two lines of text, 18 to 36 high. The label starts 80 below its line's top, so it
        // ends at 116 at the latest, above the next icons at 130.
        const CGFloat height = std::max<CGFloat>(18, std::min<CGFloat>(label->sizeThatFits(CGSizeMake(width, 100)).height, 36));
        label->setFrame(CGRectMake(CGRectGetMidX(frame) - width / 2, CGRectGetMaxY(frame) + 10, width, height));
        contentView()->addSubview(label);
        _icons.push_back(icon);
        _labels.push_back(label);
    }
}
