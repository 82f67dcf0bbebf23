/*
 * Builds a fixed row of nine hour labels once, when the cell is created; no later step changes
 * them.
 */
#include "settings/cloud/SADeviceRecordTimeCell.h"

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"
#include "home/scene/SASceneReply.h"

void SADeviceRecordTimeCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SADeviceInfoBaseCell::initWithStyle(style, reuseIdentifier);
    // Nine equal slots start at 35 and end 15 short of the screen's right edge. On a 375-point
    // screen each is about 36.1 wide, so "0" ends near 71 and "24" at 360.
    const CGFloat width = (UIScreen::mainScreen()->bounds().size.width - 35 - 15) / 9;
    const char* hours[] = {"0", "3", "6", "9", "12", "15", "18", "21", "24"};
    for (int i = 0; i < 9; ++i) {
        auto label = NSNew<UILabel>();
        label->setFrame(CGRectMake(35 + i * width, 12, width, 20));
        label->setText(hours[i]);
        label->setTextAlignment(NSTextAlignmentRight);
        label->setTextColor(LVColor::lv_colorWithHexString("#999999"));
        label->setFont(UIFont::systemFontOfSize(12 * SASceneReply::fontScale()));
        contentView()->addSubview(label);
        _hourLabels.push_back(label);
    }
}
