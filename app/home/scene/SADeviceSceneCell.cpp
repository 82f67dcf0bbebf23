/*
 * Shows one scene of a device as a name with a check button and keeps the button and the scene
 * model in step. Configuring the row turns the scene's pending action into the button's state, and
 * a tap writes the new state back into that same scene object. The page that built the rows reads
 * the action from there when it saves.
 */
#include "home/scene/SADeviceSceneCell.h"

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "home/SASceneModel.h"
#include "home/scene/SASceneReply.h"

void SADeviceSceneCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SADeviceInfoBaseCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setBackgroundColor(UIColor::whiteColor());
    _nameLab = NSNew<UILabel>();
    _nameLab->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    _nameLab->setFont(UIFont::systemFontOfSize(15 * SASceneReply::fontScale()));
    contentView()->addSubview(_nameLab);
    _selectBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _selectBtn->setImage(UIImage::imageNamed("device_select_normal"), UIControlStateNormal);
    _selectBtn->setImage(UIImage::imageNamed("device_select_select"), UIControlStateSelected);
    auto weak = NSWeak<SADeviceSceneCell>(this);
    _selectBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto cell = weak.lock()) cell->selectClick();
    }, UIControlEventTouchUpInside, "selectClick:");
    contentView()->addSubview(_selectBtn);
}

void SADeviceSceneCell::setModel(SADeviceSetModel::Ptr model) {
    SADeviceInfoBaseCell::setModel(model);
    auto scene = model ? model->sceneModel : nullptr;
    if (!scene) return;
    _nameLab->setText(scene->sceneName);
    // The page set every action when the list arrived; a row shown again keeps the user's toggle.
    if (scene->action.empty()) scene->action = scene->belongStatus == "BELONG" ? "ADD" : "REMOVE";
    _selectBtn->setSelected(scene->action == "ADD");
}

// The visible mark flips first and the action is then derived from it, so the two can't disagree.
// "ADD" becomes "REMOVE" on the next tap and back again.
void SADeviceSceneCell::selectClick() {
    auto scene = model() ? model()->sceneModel : nullptr;
    if (!scene) return;
    _selectBtn->setSelected(!_selectBtn->isSelected());
    scene->action = _selectBtn->isSelected() ? "ADD" : "REMOVE";
}

void SADeviceSceneCell::layoutSubviews() {
    SADeviceInfoBaseCell::layoutSubviews();
    CGSize size = contentView()->bounds().size;
    // In a row 320 wide the name spans 15 to 260 and the button 265 to 305. Below a width of 75
    // the clamp keeps the name's width from going negative.
    _nameLab->setFrame(CGRectMake(15, 0, std::max<CGFloat>(0, size.width - 75), size.height));
    _selectBtn->setFrame(CGRectMake(size.width - 55, (size.height - 40) / 2, 40, 40));
}
