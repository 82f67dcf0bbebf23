/*
 * Shows a device or a channel as a row and reports a tap on its delete button through the block.
 * setModel picks the name and icon by the model's actual class, and the cell removes nothing
 * itself: the block receives the model and decides what to do.
 */
#include "home/scene/SASceneSelectDeviceCell.h"

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "home/SADeviceModel.h"
#include "home/scene/SASceneReply.h"

// The comparison is exact, so an empty or unknown type ends in the camera icon.
std::string SASceneSelectDeviceCell::iconForType(const std::string& type) {
    if (type == "NVR" || type == "DVR") return "device_NVR";
    if (type == "IPDOME") return "device_IPDOME";
    return "device_IPC";
}

void SASceneSelectDeviceCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setBackgroundColor(UIColor::whiteColor());
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    _imgView = NSNew<UIImageView>();
    contentView()->addSubview(_imgView);
    _nameLab = NSNew<UILabel>();
    _nameLab->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    _nameLab->setFont(UIFont::systemFontOfSize(14 * SASceneReply::fontScale()));
    contentView()->addSubview(_nameLab);
    _deleteBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _deleteBtn->setImage(UIImage::imageNamed("search_delete"), UIControlStateNormal);
    // The button belongs to the cell, so a strong capture here would form a cycle and the cell
    // would not be freed.
    auto weak = NSWeak(this);
    _deleteBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        auto cell = weak.lock();
        if (!cell || !cell->_block) return;
        auto keep = cell->_block;  // the block may reload the table that holds this cell
        keep(cell->_model);
    }, UIControlEventTouchUpInside, "deleteClick:");
    contentView()->addSubview(_deleteBtn);
}

void SASceneSelectDeviceCell::setModel(SADeviceBaseModel::Ptr model) {
    _model = std::move(model);
    // A null model returns before the views are touched, so the row keeps its former name and
    // icon.
    if (!_model) return;
    // The cast tells a device from a channel, which keep their name and type in different fields.
    const bool device = std::dynamic_pointer_cast<SADeviceModel>(_model) != nullptr;
    // A channel without a name of its own goes by its device's.
    std::string name = device ? _model->deviceName : _model->channelName;
    if (name.empty()) name = _model->mName();
    _nameLab->setText(name);
    _imgView->setImage(UIImage::imageNamed(iconForType(device ? _model->deviceType : _model->channelType)));
}

void SASceneSelectDeviceCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    CGSize size = contentView()->bounds().size;
    _imgView->setFrame(CGRectMake(15, (size.height - 24) / 2, 24, 24));
    _deleteBtn->setFrame(CGRectMake(size.width - 48, (size.height - 40) / 2, 40, 40));
    // At a width of 375 the name spans 49 to 323, between the icon ending at 39 and the delete
    // button starting at 327.
    _nameLab->setFrame(CGRectMake(49, 0, std::max<CGFloat>(0, size.width - 49 - 52), size.height));
}
