/*
 * Lays out the menu's cards in a scroll view from a fixed table and reports taps by card index.
 * The table row, the tag offset from kFirstTag and the index handed to the block are the same
 * number, and card() turns that number back into a view. The later state changes go through card()
 * and do nothing before initWithFrame has built the row.
 */
#include "live/SARTVideoPreviewMenuView.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVGesture.h"
#include "PLXUIKit/UIView+RectCorners.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIColor.h"

namespace {

// The icon is an image name; the other three are localisation keys, looked up when the card is
// built.
struct Card {
    const char* icon;
    const char* title;
    const char* subtitle;
    const char* badge;
};

constexpr Card kCards[] = {{"rt_cloud_storage_icon", "tvm_cloud_save", "tvm_cloud_save_alarm_record", "tvm_no_open"},
                           {"rt_device_share_icon", "tvm_device_share", "tvm_more_use", "tvm_no_expand"}};
// Must equal the number of rows in kCards, since the loops index the table up to it.
constexpr NSInteger kCardCount = 2;

}  // namespace

void SARTVideoPreviewMenuView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    _scrollView = NSAlloc<UIScrollView>();
    _scrollView->initWithFrame(bounds());
    _scrollView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _scrollView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _scrollView->setShowsHorizontalScrollIndicator(false);
    // Up to two cards share one screen width; from three on each card would count 170 adapted
    // points of content.
    const CGFloat contentWidth = kCardCount < 3 ? lvScreenWidth() : lvAdaptedWidth(170) * kCardCount;
    _scrollView->setContentSize(CGSizeMake(contentWidth, lvAdaptedWidth(126)));
    addSubview(_scrollView);
    const CGFloat gap = lvAdaptedWidth(15), width = (lvScreenWidth() - 3 * gap) / 2;
    // The menu owns the cards and, through them, their tap handlers, so a strong capture would
    // keep the menu alive in a cycle.
    std::weak_ptr<SARTVideoPreviewMenuView> weak = self<SARTVideoPreviewMenuView>();
    for (NSInteger i = 0; i < kCardCount; ++i) {
        auto card = NSAlloc<SARTVideoPreviewMenuItemView>();
        // With a screen of 375 and a gap of 15 the width is (375 - 45) / 2 = 165; the cards start
        // at 180 - 165 = 15 and 360 - 165 = 195, leaving 15 at the right.
        card->initWithFrame(CGRectMake((gap + width) * CGFloat(i + 1) - width, lvAdaptedWidth(20), width, lvAdaptedWidth(106)));
        card->setBackgroundColor(UIColor::whiteColor());
        card->setTag(kFirstTag + i);
        card->configIcon(kCards[i].icon, NSLocalizedString(kCards[i].title, ""), NSLocalizedString(kCards[i].subtitle, ""));
        card->stateLab()->setText(NSLocalizedString(kCards[i].badge, ""));
        RectCorners::setRectCorners(card, UIRectCornerAllCorners, lvAdaptedWidth(8));
        LVGesture::addTapGestureRecognizer(card, [weak, i](const UITapGestureRecognizer::Ptr&, const std::string&) {
            auto menu = weak.lock();
            // The block is looked up at tap time, so it may be set or replaced after the cards
            // exist.
            if (menu && menu->_videoPreviewMenuBlock) menu->_videoPreviewMenuBlock(i);
        });
        _scrollView->addSubview(card);
    }
}

SARTVideoPreviewMenuItemView::Ptr SARTVideoPreviewMenuView::card(NSInteger index) const {
    // An index without a card gives null, as does a tagged view of another type.
    return _scrollView ? std::dynamic_pointer_cast<SARTVideoPreviewMenuItemView>(_scrollView->viewWithTag(kFirstTag + index))
                       : nullptr;
}

void SARTVideoPreviewMenuView::setShowCloudState(bool show) {
    for (NSInteger i = 0; i < kCardCount; ++i)
        if (auto item = card(i)) {
            item->stateImgView()->setHidden(!show);
            item->stateLab()->setHidden(!show);
        }
}

void SARTVideoPreviewMenuView::setState(const std::string& text, int index) {
    if (index != 0) return;
    if (auto item = card(0)) item->stateLab()->setText(text);
}

void SARTVideoPreviewMenuView::changeDeviceShareHiddenCloud(bool hidden) {
    auto cloud = card(0), share = card(1);
    if (!cloud || !share) return;
    // The cloud card's frame never changes here, even while hidden, so it serves as the reference
    // for both layouts and repeated calls give the same result.
    const CGRect cloudFrame = cloud->frame(), shareFrame = share->frame();
    cloud->setHidden(hidden);
    if (hidden)
        share->setFrame(CGRectMake(cloudFrame.origin.x, shareFrame.origin.y, frame().size.width - 2 * cloudFrame.origin.x,
                                   shareFrame.size.height));
    else
        share->setFrame(CGRectMake(CGRectGetMaxX(cloudFrame) + lvAdaptedWidth(15), shareFrame.origin.y,
                                   cloudFrame.size.width, shareFrame.size.height));
    RectCorners::setRectCorners(share, UIRectCornerAllCorners, lvAdaptedWidth(8));
}
