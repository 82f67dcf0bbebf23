/*
 * Stacks two labels around the middle of a settings row: they are created once with the cell,
 * filled whenever a model is set and placed at each layout pass.
 */
#include "alarm/settings/SADeviceDeployTypeCell.h"

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"

namespace {

// An empty key stays empty and is not looked up.
std::string deployTypeText(const std::string& key) { return key.empty() ? key : NSLocalizedString(key, ""); }

}  // namespace

void SADeviceDeployTypeCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SADeviceInfoBaseCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setBackgroundColor(UIColor::whiteColor());
    _titleLab = NSNew<UILabel>();
    _titleLab->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    _titleLab->setFont(UIFont::systemFontOfSize(15));
    contentView()->addSubview(_titleLab);
    _subTitleLab = NSNew<UILabel>();
    _subTitleLab->setTextColor(LVColor::lv_colorWithHexString("#999999"));
    _subTitleLab->setFont(UIFont::systemFontOfSize(12));
    contentView()->addSubview(_subTitleLab);
}

void SADeviceDeployTypeCell::setModel(SADeviceSetModel::Ptr model) {
    SADeviceInfoBaseCell::setModel(model);
    // A null model clears both labels, so a reused cell does not keep the previous row's words.
    _titleLab->setText(model ? deployTypeText(model->title) : "");
    _subTitleLab->setText(model ? deployTypeText(model->subTitle) : "");
    setNeedsLayout();
}

void SADeviceDeployTypeCell::layoutSubviews() {
    SADeviceInfoBaseCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    // The title ends at the middle and the hint starts 2 below it: in a row 60 high they span 8 to
    // 30 and 32 to 50.
    _titleLab->setFrame(CGRectMake(15, size.height / 2 - 22, size.width - 30, 22));
    _subTitleLab->setFrame(CGRectMake(15, size.height / 2 + 2, size.width - 30, 18));
}
