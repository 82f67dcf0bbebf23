#include "live/SACaptureResultView.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "common/tools/SAVideoTool.h"
#include "media/SAFileMainViewController.h"

namespace {

CGFloat captureResultScaled(CGFloat value) { return lvAdaptedWidth(value); }

}  // namespace

void SACaptureResultView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setUI();
}

void SACaptureResultView::setUI() {
    setBackgroundColor(UIColor::colorWithWhite(0, 0.7));
    _coverImgView = NSAlloc<UIImageView>();
    _coverImgView->initWithFrame(CGRectZero);
    _coverImgView->setUserInteractionEnabled(true);
    _coverImgView->layer()->setCornerRadius(0);
    _coverImgView->layer()->setMasksToBounds(true);
    _coverImgView->layer()->setBorderWidth(1.5);
    _coverImgView->layer()->setBorderColor(LVColor::lv_colorWithHexString("#46B2FF")->CGColor());
    addSubview(_coverImgView);

    _playBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _playBtn->setImage(UIImage::imageNamed("rt_video_play_icon"), UIControlStateNormal);
    _playBtn->setHidden(true);
    // A mark only: the thumbnail answers no tap.
    _playBtn->setUserInteractionEnabled(false);
    LVButton::setLv_touchAreaInsets(_playBtn, UIEdgeInsetsMake(-8, -8, -8, -8));
    _coverImgView->addSubview(_playBtn);

    _titleLab = UILabel::labelWithFrame(CGRectZero);
    _titleLab->setFont(UIFont::systemFontOfSize(14));
    _titleLab->setTextAlignment(NSTextAlignmentCenter);
    _titleLab->setTextColor(LVColor::lv_colorWithHexString("#ffffff"));
    _titleLab->setText(NSLocalizedString("tvm_save_file", ""));
    addSubview(_titleLab);

    auto weak = NSWeak<SACaptureResultView>(this);
    auto button = [&](const char* key) {
        auto made = UIButton::buttonWithType(UIButtonTypeCustom);
        made->setBackgroundColor(LVColor::lv_colorWithHexString("#0095FF"));
        made->setTitle(NSLocalizedString(key, ""), UIControlStateNormal);
        made->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        made->titleLabel()->setFont(UIFont::systemFontOfSize(14));
        made->layer()->setCornerRadius(captureResultScaled(15));
        made->layer()->setMasksToBounds(true);
        LVButton::setLv_touchAreaInsets(made, UIEdgeInsetsMake(-8, -8, -8, -8));
        made->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto view = weak.lock()) view->controlButtonAction(std::static_pointer_cast<UIButton>(sender));
        }, UIControlEventTouchUpInside, "controlButtonAction:");
        addSubview(made);
        return made;
    };
    _seeBtn = button("tvm_look");
    _shareBtn = button("tvm_share");
}

void SACaptureResultView::setIsVideo(bool isVideo) {
    _isVideo = isVideo;
    _playBtn->setHidden(!isVideo);
}

void SACaptureResultView::setCoverImage(UIImage::Ptr image) {
    _coverImage = std::move(image);
    _coverImgView->setImage(_coverImage);
}

void SACaptureResultView::layoutSubviews() {
    UIView::layoutSubviews();
    layoutParts(bounds());
    const CGRect cover = _coverImgView->bounds();
    _playBtn->setFrame(CGRectMake(CGRectGetMidX(cover) - captureResultScaled(10),
                                  CGRectGetMidY(cover) - captureResultScaled(10), captureResultScaled(20),
                                  captureResultScaled(20)));
}

void SACaptureResultView::controlButtonAction(const UIButton::Ptr& sender) {
    auto self = shared_from_this();
    hideAlertview();
    if (_screenCaptureBlock) _screenCaptureBlock(sender && sender == _seeBtn ? 1 : 2, _isVideo, _coverImage, _localPath);
}

void SACaptureResultView::hideAlertview() { removeFromSuperview(); }

std::shared_ptr<UIViewController> SACaptureResultView::albumPageWithLocalPath(const std::string& localPath) {
    auto page = NSAlloc<SAFileMainViewController>();
    page->initWithLocalPath(localPath);
    return page;
}

std::shared_ptr<UIActivityViewController> SACaptureResultView::shareSheet(bool isVideo, const UIImage::Ptr& coverImage,
                                                                          const std::string& localPath) {
    // The result's own file: the page's recording path may already name the next recording.
    return isVideo ? SAVideoTool::shareMethodPath(localPath, nullptr) : SAVideoTool::shareMethodPath("", coverImage);
}

void SARTScreenCaptureView::layoutParts(CGRect bounds) {
    const CGFloat thumb = captureResultScaled(145);
    coverImgView()->setFrame(CGRectMake(0, 0, thumb, bounds.size.height));
    titleLab()->setFrame(CGRectMake(thumb + captureResultScaled(10), captureResultScaled(14),
                                    bounds.size.width - thumb - captureResultScaled(20), captureResultScaled(20)));
    seeBtn()->setFrame(CGRectMake(thumb + captureResultScaled(10),
                                  bounds.size.height - captureResultScaled(10) - captureResultScaled(30),
                                  captureResultScaled(54), captureResultScaled(30)));
    shareBtn()->setFrame(CGRectMake(bounds.size.width - captureResultScaled(10) - captureResultScaled(54),
                                    bounds.size.height - captureResultScaled(10) - captureResultScaled(30),
                                    captureResultScaled(54), captureResultScaled(30)));
}

void SARTLandScreenCaptureView::layoutParts(CGRect bounds) {
    const CGFloat thumb = captureResultScaled(84);
    coverImgView()->setFrame(CGRectMake(0, 0, bounds.size.width, thumb));
    titleLab()->setFrame(CGRectMake(captureResultScaled(10), thumb + captureResultScaled(14),
                                    bounds.size.width - captureResultScaled(20), captureResultScaled(20)));
    const CGFloat top = CGRectGetMaxY(titleLab()->frame()) + captureResultScaled(10);
    seeBtn()->setFrame(CGRectMake(captureResultScaled(10), top, captureResultScaled(54), captureResultScaled(30)));
    shareBtn()->setFrame(CGRectMake(bounds.size.width - captureResultScaled(10) - captureResultScaled(54), top,
                                    captureResultScaled(54), captureResultScaled(30)));
}
