/*
 * Builds the bar's four buttons once, sized from the screen's width rather than the frame's, and
 * passes taps on through weak references. The header and message buttons are picked from the
 * button list by position, so that list must stay in tag order. An avatar appears in two steps:
 * the stored one at once, then again when a fetch reports that it was saved. The badge methods
 * need initWithFrame to have run, because the dot hangs on the message button.
 */
#include "home/SAHomeBgView.h"

#include <cmath>

#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "network/SAUserInfo.h"

void SAHomeBgView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setClipsToBounds(true);
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    const CGFloat s = W / 375;
    auto background = NSAlloc<UIImageView>();
    background->initWithFrame(bounds());
    background->setImage(UIImage::imageNamed("home_bg"));
    background->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(background);

    const CGFloat y = lvAdaptedWidth(50);
    const CGFloat margin = std::ceil(15 * s), gap = std::ceil(10 * s);
    // The last three are counted back from the right edge: at a width of 375 the four start at 15,
    // 250, 290 and 330, which leaves 15 points after the last.
    const CGFloat xs[] = {margin, W - margin - 90 - 2 * gap, W - margin - 60 - gap, W - margin - 30};
    const char* images[] = {"home_header", "home_search", "messega_home_icon", "home_add"};
    // The bar owns the buttons and they own this action, so a strong capture would keep the bar
    // alive for ever.
    auto weak = NSWeak<SAHomeBgView>(this);
    for (int tag = 0; tag < 4; ++tag) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(xs[tag], y, 30, 30));
        button->setTag(tag);
        button->layer()->setCornerRadius(15);
        auto image = UIImage::imageNamed(images[tag]);
        button->setBackgroundImage(image, UIControlStateNormal);
        button->setBackgroundImage(image, UIControlStateSelected);
        if (tag == 0) button->setClipsToBounds(true);
        if (tag == 2) button->setAccessibilityIdentifier("homeMessageButton");
        button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            auto bar = weak.lock();
            auto tapped = std::dynamic_pointer_cast<UIButton>(sender);
            if (auto target = bar ? bar->delegate() : nullptr; target && tapped) target->homeBgViewDidSelect(tapped);
        }, UIControlEventTouchUpInside);
        addSubview(button);
        _buttons.push_back(button);
    }
    _headerBtn = _buttons[0];
    _message1 = _buttons[2];
}

void SAHomeBgView::showStoredAvatar() {
    auto button = headerBtn();
    if (!button) return;
    // With no stored avatar the foreground image is left alone, and the background image set at
    // creation can show.
    if (auto avatar = SAUserInfo::getUserAvatar()) button->setImage(avatar, UIControlStateNormal);
}

void SAHomeBgView::setModel(SAUserInfoModel::Ptr model) {
    _model = std::move(model);
    showStoredAvatar();
    if (!_model || _model->headPictureUrl.empty()) return;
    auto weak = NSWeak<SAHomeBgView>(this);
    SAUserInfoModel::fetchAvatar(_model->headPictureUrl, [weak](bool saved) {
        auto bar = weak.lock();
        if (saved && bar) bar->showStoredAvatar();
    });
}

void SAHomeBgView::showHomeMessegeRedView() {
    // Removing the old dot first keeps repeated calls from stacking several.
    hideHomeMessegeRedView();
    auto dot = NSAlloc<UIImageView>();
    dot->initWithFrame(CGRectMake(_message1->bounds().size.width - 8, -1, 9, 9));
    dot->setImage(UIImage::imageNamed("home_messega_red"));
    _message1->addSubview(dot);
    _badgeView = dot;
}

void SAHomeBgView::hideHomeMessegeRedView() {
    if (_badgeView) _badgeView->removeFromSuperview();
    _badgeView.reset();
}
