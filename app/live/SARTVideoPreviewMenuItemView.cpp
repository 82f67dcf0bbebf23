/*
 * Builds one card from an icon, two centred text lines and a badge in the corner, and places them
 * by measured text size. Each subview is created on the first call of its getter. initWithFrame
 * calls all five getters, so layoutSubviews can read the fields directly. configIcon fills the
 * icon and the two lines and then asks for a new layout, while the badge text is set from outside
 * through stateLab().
 */
#include "live/SARTVideoPreviewMenuItemView.h"

#include <algorithm>

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

namespace {

// The card clips its corners: a text wider than its place shrinks into it.
void shrinksToFit(const UILabel::Ptr& label) {
    label->setAdjustsFontSizeToFitWidth(true);
    // Half size is the floor: a 14-point title goes down to 7 points, and a text still too wide
    // after that is truncated.
    label->setMinimumScaleFactor(0.5);
}

}  // namespace

void SARTVideoPreviewMenuItemView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // The order is the drawing order: the badge text comes after the badge image so that it lies
    // on top of it.
    for (const UIView::Ptr& view : {UIView::Ptr(iconImgView()), UIView::Ptr(subtitleLab()), UIView::Ptr(titleLab()),
                                    UIView::Ptr(stateImgView()), UIView::Ptr(stateLab())})
        addSubview(view);
}

const UIImageView::Ptr& SARTVideoPreviewMenuItemView::iconImgView() {
    if (!_iconImgView) {
        _iconImgView = NSNew<UIImageView>();
        _iconImgView->setContentMode(UIViewContentModeScaleAspectFit);
    }
    return _iconImgView;
}

const UILabel::Ptr& SARTVideoPreviewMenuItemView::titleLab() {
    if (!_titleLab) {
        _titleLab = NSNew<UILabel>();
        _titleLab->setFont(UIFont::boldSystemFontOfSize(14));
        _titleLab->setTextColor(LVColor::lv_colorWithHexString("#191F25"));
        _titleLab->setTextAlignment(NSTextAlignmentCenter);
        shrinksToFit(_titleLab);
    }
    return _titleLab;
}

const UILabel::Ptr& SARTVideoPreviewMenuItemView::subtitleLab() {
    if (!_subtitleLab) {
        _subtitleLab = NSNew<UILabel>();
        _subtitleLab->setFont(UIFont::boldSystemFontOfSize(13));
        _subtitleLab->setTextColor(LVColor::lv_colorWithHexString("#999999"));
        _subtitleLab->setTextAlignment(NSTextAlignmentCenter);
        shrinksToFit(_subtitleLab);
    }
    return _subtitleLab;
}

const UIImageView::Ptr& SARTVideoPreviewMenuItemView::stateImgView() {
    if (!_stateImgView) {
        _stateImgView = NSNew<UIImageView>();
        // Template rendering drops the image's own colours and keeps its shape, so the tint set
        // below decides the badge colour. Without the image the view stays empty.
        if (auto image = UIImage::imageNamed("rt_video_service_bg"))
            _stateImgView->setImage(image->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate));
        _stateImgView->setTintColor(LVColor::lv_colorWithHexString("#46B2FF"));
    }
    return _stateImgView;
}

const UILabel::Ptr& SARTVideoPreviewMenuItemView::stateLab() {
    if (!_stateLab) {
        _stateLab = NSNew<UILabel>();
        _stateLab->setFont(UIFont::boldSystemFontOfSize(11));
        _stateLab->setTextColor(LVColor::lv_colorWithHexString("#ffffff"));
        _stateLab->setTextAlignment(NSTextAlignmentCenter);
        shrinksToFit(_stateLab);
    }
    return _stateLab;
}

void SARTVideoPreviewMenuItemView::configIcon(const std::string& imageName, const std::string& title,
                                              const std::string& subtitle) {
    iconImgView()->setImage(UIImage::imageNamed(imageName));
    titleLab()->setText(title);
    subtitleLab()->setText(subtitle);
    // The label frames follow from the text sizes, so new texts need a new layout pass.
    setNeedsLayout();
}

void SARTVideoPreviewMenuItemView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    const CGFloat iconWidth = lvAdaptedWidth(50), iconHeight = lvAdaptedWidth(36);
    _iconImgView->setFrame(CGRectMake((size.width - iconWidth) / 2, lvAdaptedWidth(14), iconWidth, iconHeight));
    // Both text lines keep a margin of 8 on each side; the floor of 0 keeps a very narrow card
    // from giving a negative width.
    const CGFloat room = std::max<CGFloat>(0, size.width - 2 * lvAdaptedWidth(8));
    CGSize subtitle = _subtitleLab->intrinsicContentSize();
    subtitle.width = std::min(subtitle.width, room);
    // The texts are stacked upwards from the bottom edge. If adapted values equal their arguments,
    // a card 106 high with a subtitle 16 high puts the subtitle at 106 - 14 - 16 = 76, and a title
    // 17 high at 76 - 2 - 17 = 57, below the icon's end at 50.
    const CGFloat subtitleY = size.height - lvAdaptedWidth(14) - subtitle.height;
    _subtitleLab->setFrame(CGRectMake((size.width - subtitle.width) / 2, subtitleY, subtitle.width, subtitle.height));
    CGSize title = _titleLab->intrinsicContentSize();
    title.width = std::min(title.width, room);
    _titleLab->setFrame(CGRectMake((size.width - title.width) / 2, subtitleY - lvAdaptedWidth(2) - title.height,
                                   title.width, title.height));
    // The negative edge starts the badge slightly outside the card's top-left corner, so no gap
    // shows there.
    const CGFloat badgeWidth = lvAdaptedWidth(52), badgeHeight = lvAdaptedWidth(27), edge = -lvAdaptedHeight(1.5);
    _stateImgView->setFrame(CGRectMake(edge, edge, badgeWidth, badgeHeight));
    CGSize badge = _stateLab->intrinsicContentSize();
    badge.width = std::min(badge.width, badgeWidth - lvAdaptedWidth(8));
    // The text is centred a little above the badge's middle: unscaled, -1.5 + 13.5 - 2 = 10.
    const CGFloat centreY = edge + badgeHeight / 2 - lvAdaptedWidth(2);
    _stateLab->setFrame(CGRectMake(edge + (badgeWidth - badge.width) / 2, centreY - badge.height / 2, badge.width,
                                   badge.height));
}
