// The landscape live page's title bar and page label.
#include <algorithm>

#include "live/SALandPageView.h"
#include "live/SALandTitleView.h"

#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

void SALandTitleView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    _backButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _backButton->setImage(UIImage::imageNamed("back_white"), UIControlStateNormal);
    std::weak_ptr<SALandTitleView> weak = self<SALandTitleView>();
    _backButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto bar = weak.lock()) bar->callBackClick();
    }, UIControlEventTouchUpInside, "callBackClick:");
    addSubview(_backButton);
    _titleLabel = NSNew<UILabel>();
    _titleLabel->setTextColor(UIColor::whiteColor());
    _titleLabel->setFont(lvSystemFont(16));
    addSubview(_titleLabel);
}

void SALandTitleView::setTitle(const std::string& title) {
    if (_titleLabel) _titleLabel->setText(title);
}

void SALandTitleView::callBackClick() {
    if (_backBlock) _backBlock();
}

void SALandTitleView::layoutSubviews() {
    UIView::layoutSubviews();
    if (!_backButton) return;
    const CGFloat side = lvAdaptedWidth(44), height = bounds().size.height;
    _backButton->setFrame(CGRectMake(lvAdaptedWidth(18), (height - side) / 2, side, side));
    const CGFloat left = CGRectGetMaxX(_backButton->frame());
    _titleLabel->setFrame(CGRectMake(left, 0, std::max<CGFloat>(0, bounds().size.width - left), height));
}

void SALandPageView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    _pageLabel = NSNew<UILabel>();
    _pageLabel->setFont(lvSystemFont(12));
    _pageLabel->setTextColor(UIColor::whiteColor());
    _pageLabel->setTextAlignment(NSTextAlignmentCenter);
    _pageLabel->setBackgroundColor(UIColor::colorWithRed(0, 0, 0, 0.6));
    _pageLabel->setClipsToBounds(true);
    addSubview(_pageLabel);
}

void SALandPageView::setPageString(const std::string& text) {
    if (_pageLabel) _pageLabel->setText(text);
}

void SALandPageView::layoutSubviews() {
    UIView::layoutSubviews();
    if (!_pageLabel) return;
    _pageLabel->setFrame(bounds());
    _pageLabel->layer()->setCornerRadius(bounds().size.height / 2);
}
