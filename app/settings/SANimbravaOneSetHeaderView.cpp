/*
 * Lays out the white card above the settings rows and fills it from a device model. initWithFrame
 * builds the views with placeholder texts and picture, then adds the constraints and the tap.
 * setChannelModel replaces the placeholders and may be called again, as after a rename. The model
 * is read at each call and not watched, so a changed name shows only after the next one.
 */
#include "settings/SANimbravaOneSetHeaderView.h"

#include "Masonry/MASConstraintMaker.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "common/tools/SAVideoTool.h"

namespace {

// Falls back to the system font of the same size where the named font cannot be loaded.
std::shared_ptr<UIFont> labelFont(CGFloat size) {
    auto font = UIFont::fontWithName("PingFangSC-Regular", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

}  // namespace

void SANimbravaOneSetHeaderView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::colorWithRed(245 / 255.0, 245 / 255.0, 245 / 255.0, 1));
    _containerView = NSNew<UIView>();
    _containerView->setBackgroundColor(UIColor::whiteColor());
    addSubview(_containerView);
    _arrowImageView = NSNew<UIImageView>();
    _arrowImageView->setImage(UIImage::imageNamed("home_enter"));
    _pic = NSNew<UIImageView>();
    _pic->setImage(UIImage::imageNamed("home_device_default"));
    _pic->setContentMode(UIViewContentModeScaleAspectFill);
    _pic->setClipsToBounds(true);
    _titleLabel = NSNew<UILabel>();
    _titleLabel->setFont(labelFont(16));
    _titleLabel->setTextColor(UIColor::blackColor());
    _titleLabel->setText("--");
    _numberLabel = NSNew<UILabel>();
    _numberLabel->setFont(labelFont(15));
    _numberLabel->setTextColor(UIColor::grayColor());
    _numberLabel->setText("--");
    // All four must be in the container before the constraints below, which tie them to it and to
    // each other and need a common ancestor.
    for (const UIView::Ptr& view : std::initializer_list<UIView::Ptr>{_arrowImageView, _pic, _titleLabel, _numberLabel})
        _containerView->addSubview(view);

    // Needs a shared_ptr that already owns the view, so initWithFrame cannot be called from a
    // constructor.
    auto self = std::static_pointer_cast<UIView>(shared_from_this());
    mas_makeConstraints(_containerView, [&](MASConstraintMaker& make) {
        make.left().right().equalTo(self);
        make.top().equalTo(self).offset(10);
        make.bottom().equalTo(self).offset(-10);
    });
    mas_makeConstraints(_arrowImageView, [&](MASConstraintMaker& make) {
        make.right().equalTo(_containerView).offset(-15);
        make.centerY().equalTo(_containerView);
        make.width().height().equalTo(12);
    });
    mas_makeConstraints(_pic, [&](MASConstraintMaker& make) {
        // Placed from the right edge inwards: 15 margin, 12 arrow and 9 gap put the picture's
        // right edge 36 pt from the container's, and its left edge 136 pt.
        make.right().equalTo(mas_left(_arrowImageView)).offset(-9);
        make.top().equalTo(_containerView).offset(15);
        make.width().equalTo(100);
        make.height().equalTo(60);
    });
    mas_makeConstraints(_titleLabel, [&](MASConstraintMaker& make) {
        make.left().equalTo(_containerView).offset(15);
        make.top().equalTo(mas_top(_pic));
        make.width().lessThanOrEqualTo(180);
    });
    mas_makeConstraints(_numberLabel, [&](MASConstraintMaker& make) {
        make.left().equalTo(mas_left(_titleLabel));
        make.right().equalTo(mas_right(_titleLabel));
        make.top().equalTo(mas_bottom(_titleLabel)).offset(10);
    });

    auto tap = NSNew<UITapGestureRecognizer>();
    // The view owns the recognizer, which keeps this block, so a strong capture would be a cycle.
    auto weak = NSWeak<SANimbravaOneSetHeaderView>(this);
    tap->addTarget(nullptr, [weak](UIGestureRecognizer&) {
        if (auto header = weak.lock()) header->tapped();
    }, "tapAction");
    addGestureRecognizer(tap);
}

std::string SANimbravaOneSetHeaderView::numberOf(const SADeviceBaseModel& model) {
    if (!model.isBelongtoNVR) return model.deviceSn;
    // Adds the channel number counted from one: serial "ABC" with remoteChannel() 2 gives "ABC_3".
    return model.deviceSn + "_" + std::to_string(model.remoteChannel() + 1);
}

void SANimbravaOneSetHeaderView::setChannelModel(const SADeviceBaseModel::Ptr& model) {
    // Without a model the card keeps what it shows, at first the "--" placeholders.
    if (!model) return;
    const auto cover = SAVideoTool::getScenePathDeviceSn(model->deviceSn, model->channelId, false);
    std::shared_ptr<UIImage> image = cover ? UIImage::imageWithContentsOfFile(*cover) : nullptr;
    // Set on every call, so a missing or unreadable cover brings back the default picture and an
    // earlier one does not linger.
    _pic->setImage(image ? image : UIImage::imageNamed("home_device_default"));
    _titleLabel->setText(model->mName());
    _numberLabel->setText(numberOf(*model));
}
