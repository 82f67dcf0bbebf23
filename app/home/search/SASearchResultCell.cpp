/*
 * Builds one table row and fills it from a device or channel model. The subviews, tap handlers and
 * long press are made once at creation; setting a model then refills them each time the row is
 * reused, so both of its branches write the button images and hidden flags again. The row type is
 * read while the model is applied, so it must be set first. Taps change the shared model object in
 * place before handing it to a block. Layout takes its left offset from the last model applied.
 */
#include "home/search/SASearchResultCell.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "home/SADeviceModel.h"
#include "home/scene/SASceneReply.h"

namespace {

UIColor::Ptr resultCellHexColor(const char* text) { return LVColor::lv_colorWithHexString(text); }

}  // namespace

void SASearchResultCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    // The cell owns the buttons and the recognizer that hold these handlers, so a strong capture
    // would keep the cell alive through its own subviews.
    auto weak = NSWeak<SASearchResultCell>(this);
    _directBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _directBtn->setImage(UIImage::imageNamed("home_section_down"), UIControlStateNormal);
    _directBtn->setImage(UIImage::imageNamed("home_section_up"), UIControlStateSelected);
    _directBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto cell = weak.lock()) cell->directClick();
    }, UIControlEventTouchUpInside, "directClick:");
    contentView()->addSubview(_directBtn);
    _imgView = NSNew<UIImageView>();
    contentView()->addSubview(_imgView);
    _nameLab = NSNew<UILabel>();
    _nameLab->setTextColor(resultCellHexColor("#333333"));
    _nameLab->setFont(UIFont::systemFontOfSize(13 * SASceneReply::fontScale()));
    contentView()->addSubview(_nameLab);
    _statusLab = NSNew<UILabel>();
    _statusLab->setFont(UIFont::systemFontOfSize(11 * SASceneReply::fontScale()));
    contentView()->addSubview(_statusLab);
    _selectBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _selectBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto cell = weak.lock()) cell->selectClick();
    }, UIControlEventTouchUpInside, "selectClick:");
    contentView()->addSubview(_selectBtn);
    _longPress = NSNew<UILongPressGestureRecognizer>();
    _longPress->setMinimumPressDuration(1);
    _longPress->addTarget(nullptr, [weak](UIGestureRecognizer& gesture) {
        if (auto cell = weak.lock()) cell->longPregress(gesture);
    }, "longPregress:");
    addGestureRecognizer(_longPress);
}

// A null model is stored but leaves the old texts and images on the row; directClick, selectClick
// and longPregress then return without doing anything.
void SASearchResultCell::setModel(SADeviceBaseModel::Ptr model) {
    _model = std::move(model);
    if (!_model) return;
    // The cast tells devices from channels: a model that is not an SADeviceModel is read through
    // its channel fields and takes the else branch below.
    auto device = std::dynamic_pointer_cast<SADeviceModel>(_model);
    const std::string kind = device ? _model->deviceType : _model->channelType;
    const std::string state = device ? _model->onlineState : _model->channelState;
    // Any state other than exactly "ONLINE", an empty one included, is shown as offline.
    const bool online = state == "ONLINE";
    _nameLab->setText(_model->mName());
    _statusLab->setText(NSLocalizedString(online ? "tvm_online" : "tvm_offline", ""));
    _statusLab->setTextColor(resultCellHexColor(online ? "#46B2FF" : "#999999"));
    if (device && (kind == "NVR" || kind == "DVR")) {
        _directBtn->setHidden(false);
        _directBtn->setSelected(device->isShowIPC);
        _imgView->setImage(UIImage::imageNamed("device_NVR"));
        // Formatted on its own because its length is needed again for the coloured range. A
        // recorder "Hall" with 3 of 8 channels online reads "Hall（3/8）".
        const std::string count = NSString::stringWithFormat("%zd", static_cast<long>(device->onlineNum));
        const std::string text = NSString::stringWithFormat("%@（%@/%zd）", _model->deviceName, count,
                                                            device->channelList.size());
        auto font = UIFont::systemFontOfSize(13 * SASceneReply::fontScale());
        NSMutableAttributedString line(text, {{NSFontAttributeName, font}, {NSForegroundColorAttributeName, resultCellHexColor("#333333")}});
        // Only the online count turns blue. The + 1 steps over the opening bracket, so "Hall（3/8）"
        // gives location 5, length 1. NSString::length is used because the byte size of a
        // std::string would shift the range for names outside ASCII.
        line.addAttribute(NSForegroundColorAttributeName, resultCellHexColor("#46B2FF"),
                          NSRange{NSString::length(_model->deviceName) + 1, NSString::length(count)});
        _nameLab->setAttributedText(line);
        _imgLeftCons = 40;
        _selectBtn->setImage(UIImage::imageNamed("home_more"), UIControlStateNormal);
        // A reused row may still carry the tick image and selected state of the selection branch,
        // so both are cleared.
        _selectBtn->setImage(nullptr, UIControlStateSelected);
        _selectBtn->setSelected(false);
        // A recorder's header has no selection box in type 1; only the rows of the else branch can
        // be ticked.
        _selectBtn->setHidden(_type == 1);
    } else {
        _directBtn->setHidden(true);
        _selectBtn->setHidden(false);
        _imgView->setImage(UIImage::imageNamed("device_IPC"));
        // Channels of a recorder sit 20 points further in than headers and standalone devices.
        _imgLeftCons = _model->isBelongtoNVR ? 60 : 40;
        if (_type == 1) {
            _selectBtn->setImage(UIImage::imageNamed("device_select_normal"), UIControlStateNormal);
            _selectBtn->setImage(UIImage::imageNamed("device_select_select"), UIControlStateSelected);
            _selectBtn->setSelected(_model->isSelect);
        } else {
            _selectBtn->setImage(UIImage::imageNamed("home_more"), UIControlStateNormal);
            _selectBtn->setImage(nullptr, UIControlStateSelected);
            _selectBtn->setSelected(false);
        }
    }
    // The offset only reaches the frames in layoutSubviews; without this a reused row could keep
    // the previous indentation.
    setNeedsLayout();
}

void SASearchResultCell::directClick() {
    auto device = std::dynamic_pointer_cast<SADeviceModel>(_model);
    if (!device) return;
    // Only the model changes here. The arrow button follows when setModel next runs, which is left
    // to the receiver of the block.
    device->isShowIPC = !device->isShowIPC;
    // The local copy keeps the callable alive if the call replaces the stored block.
    if (auto keep = _reloadBlock) keep(_model);
}

void SASearchResultCell::selectClick() {
    if (!_model) return;
    if (_type == 1) {
        // The button is toggled first and the model copies its state, so the tick comes back
        // through setModel when the row is reused.
        _selectBtn->setSelected(!_selectBtn->isSelected());
        _model->isSelect = _selectBtn->isSelected();
        if (auto keep = _block) keep(_model);
        return;
    }
    if (auto keep = _alertBlock) keep(_model);
}

void SASearchResultCell::longPregress(UIGestureRecognizer& gesture) {
    // The recognizer reports several states during one press; taking only the first gives the
    // delegate one call per press.
    if (gesture.state() != UIGestureRecognizerStateBegan || !_model) return;
    if (auto target = delegate()) target->searchResultCellLongPress(_model);
}

void SASearchResultCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    CGSize size = contentView()->bounds().size;
    _directBtn->setFrame(CGRectMake(8, (size.height - 30) / 2, 30, 30));
    _imgView->setFrame(CGRectMake(_imgLeftCons, (size.height - 24) / 2, 24, 24));
    const CGFloat textX = _imgLeftCons + 34;
    // The 60 points keep the text clear of the right-hand button. With a width of 375 and an
    // offset of 40 the text starts at 74, is 241 wide and ends at 315, 5 points before the button
    // at 320. The clamp covers rows narrower than that.
    const CGFloat textWidth = std::max<CGFloat>(0, size.width - textX - 60);
    _nameLab->setFrame(CGRectMake(textX, size.height / 2 - 19, textWidth, 20));
    _statusLab->setFrame(CGRectMake(textX, size.height / 2 + 2, textWidth, 16));
    _selectBtn->setFrame(CGRectMake(size.width - 55, (size.height - 40) / 2, 40, 40));
}
