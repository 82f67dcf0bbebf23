/*
 * Lets the user add one photo to a white card and remove it again. A tap on the photo area asks
 * the delegate for a picture and stores getImageBlock, through which the picture comes back to be
 * shown. The view then changes from its empty state, with an icon and a tip, to a filled one with
 * a remove button. Removing the photo restores the empty state and tells the delegate.
 */
#include "contractor/SACertificationUploadView.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVGesture.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"

namespace {

constexpr CGFloat kUploadRadius = 12;
constexpr CGFloat kUploadTopCardHeight = 25;
constexpr CGFloat kUploadCardGap = 15;

UIColor::Ptr uploadHex(const char* text) { return LVColor::lv_colorWithHexString(text); }

CGFloat uploadScreenWidth() { return UIScreen::mainScreen()->bounds().size.width; }

UIView::Ptr uploadWhiteCard() {
    auto card = NSNew<UIView>();
    card->setBackgroundColor(UIColor::whiteColor());
    card->layer()->setCornerRadius(kUploadRadius);
    card->layer()->setMasksToBounds(true);
    return card;
}

// The text with one stretch in the red of the required mark.
NSAttributedString uploadMarked(const std::string& text, CGFloat size, const char* colour, NSRange red) {
    NSMutableAttributedString shown(text, {{NSForegroundColorAttributeName, uploadHex(colour)},
                                           {NSFontAttributeName, UIFont::systemFontOfSize(size)}});
    // A range that runs past the text is left out, and the text keeps one colour. The range 9, 2
    // used for the detail text, for example, needs a length of at least 11.
    if (NSMaxRange(red) <= shown.length()) shown.addAttribute(NSForegroundColorAttributeName, uploadHex("fe5c5c"), red);
    return shown;
}

}  // namespace

// Takes 30 off the width, uses 0.88 of the rest and adds 30: a width of 375 gives 345 * 0.88 + 30
// = 333.6. In a view as wide as that screen, layoutSubviews ends the card at 30 + 293.25 = 323.25,
// so about 10 points stay free below it.
CGFloat SACertificationUploadView::heightForWidth(CGFloat width) { return (width - 30) * 0.88 + 30; }

void SACertificationUploadView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(uploadHex("f7f7f8"));
    // Cuts off the part of _topCard that layoutSubviews places above the view's upper edge.
    setClipsToBounds(true);
    _topCard = uploadWhiteCard();
    _card = uploadWhiteCard();
    addSubview(_topCard);
    addSubview(_card);

    titleLabel = NSNew<UILabel>();
    // The red stretch is a position in the localised text, here its first character, so the
    // translations must keep the mark in that place. The same goes for the detail text below.
    titleLabel->setAttributedText(uploadMarked(NSLocalizedString("mine_companyCer_paperUpload", ""), 16, "191f25", NSMakeRange(0, 1)));
    detailLabel = NSNew<UILabel>();
    detailLabel->setNumberOfLines(0);
    detailLabel->setAttributedText(uploadMarked(NSLocalizedString("mine_companyCer_cerDetail", ""), 13, "4a4b5c", NSMakeRange(9, 2)));
    _card->addSubview(titleLabel);
    _card->addSubview(detailLabel);

    showPhotoView = NSNew<UIImageView>();
    showPhotoView->setTag(kPhotoTag);
    showPhotoView->setBackgroundColor(uploadHex("f7f7f8"));
    showPhotoView->setContentMode(UIViewContentModeScaleAspectFit);
    // An image view takes no touches by default, so without this the tap recogniser would not
    // fire. hideViews and removeImageAction switch it off and on again.
    showPhotoView->setUserInteractionEnabled(true);
    showPhotoView->setAccessibilityIdentifier("companyPhoto");
    auto weak = NSWeak<SACertificationUploadView>(this);
    LVGesture::addTapGestureRecognizer(showPhotoView, [weak](const UITapGestureRecognizer::Ptr&, const std::string&) {
        if (auto view = weak.lock()) view->pickPhonto();
    });
    _card->addSubview(showPhotoView);

    addImgView = NSNew<UIImageView>();
    addImgView->setImage(UIImage::imageNamed("iconAddcer"));
    tipLabel = NSNew<UILabel>();
    tipLabel->setFont(UIFont::systemFontOfSize(16));
    tipLabel->setTextColor(uploadHex("#999999"));
    tipLabel->setTextAlignment(NSTextAlignmentCenter);
    tipLabel->setText(NSLocalizedString("mine_companyCer_photoUpload", ""));
    // The icon and the tip lie inside the photo area, so their frames use its coordinates and they
    // move with it.
    showPhotoView->addSubview(addImgView);
    showPhotoView->addSubview(tipLabel);

    closeBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    closeBtn->setImage(UIImage::imageNamed("removePhoto"), UIControlStateNormal);
    closeBtn->setHidden(true);
    closeBtn->setAccessibilityIdentifier("companyPhotoRemove");
    closeBtn->addTarget(
        nullptr,
        [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto view = weak.lock()) view->removeImageAction();
        },
        UIControlEventTouchUpInside, "removeImageAction");
    // Added to the card and not to the photo area: hideViews turns off touches there, which would
    // disable a button inside it as well.
    _card->addSubview(closeBtn);
}

void SACertificationUploadView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGFloat width = bounds().size.width;
    const CGFloat W = uploadScreenWidth();
    // Runs from -10 to 15, so 15 points with the lower rounded corners stay visible.
    _topCard->setFrame(CGRectMake(0, -10, width, kUploadTopCardHeight));
    const CGFloat cardTop = CGRectGetMaxY(_topCard->frame()) + kUploadCardGap;
    // Widths follow the view, but this height and the photo area's follow the screen. On a screen
    // 375 wide the card is 345 * 0.85 = 293.25 high and the photo area 305 * 0.62 = 189.1.
    _card->setFrame(CGRectMake(0, cardTop, width, (W - 30) * 0.85));

    const CGSize title = titleLabel->sizeThatFits(CGSizeMake(width - 40, 100));
    titleLabel->setFrame(CGRectMake(20, 16, std::min(title.width, width - 40), title.height));
    const CGFloat detailWidth = std::max<CGFloat>(0, width - 40);
    const CGSize detail = detailLabel->sizeThatFits(CGSizeMake(detailWidth, 1000));
    detailLabel->setFrame(CGRectMake(20, CGRectGetMaxY(titleLabel->frame()) + 8, detailWidth, detail.height));
    // Each part starts from the bottom of the one above, so the title and the detail text must be
    // measured before the photo area is placed.
    showPhotoView->setFrame(CGRectMake(20, CGRectGetMaxY(detailLabel->frame()) + 14, detailWidth, (W - 70) * 0.62));

    const CGRect photo = showPhotoView->frame();
    const CGSize close = closeBtn->imageForState(UIControlStateNormal)
                             ? closeBtn->imageForState(UIControlStateNormal)->size()
                             : CGSizeMake(24, 24);
    // The button is in the card's coordinates, so the photo area's origin counts here; it sits 12
    // points in from the upper right corner.
    closeBtn->setFrame(CGRectMake(CGRectGetMaxX(photo) - 12 - close.width, photo.origin.y + 12, close.width, close.height));

    const CGSize mark = addImgView->image() ? addImgView->image()->size() : CGSizeMake(40, 40);
    // The centre of the photo area in its own coordinates, raised by 10 because the tip follows 8
    // points below the icon.
    const CGPoint middle = CGPointMake(photo.size.width / 2, photo.size.height / 2 - 10);
    addImgView->setFrame(CGRectMake(middle.x - mark.width / 2, middle.y - mark.height / 2, mark.width, mark.height));
    const CGSize tip = tipLabel->sizeThatFits(CGSizeMake(photo.size.width, 40));
    tipLabel->setFrame(CGRectMake(middle.x - tip.width / 2, CGRectGetMaxY(addImgView->frame()) + 8, tip.width, tip.height));
}

void SACertificationUploadView::pickPhonto() {
    if (auto listener = delegate.lock()) listener->uploadCertification();
    auto weak = NSWeak<SACertificationUploadView>(this);
    // Each tap stores a fresh block, once uploadCertification has returned. The picture may arrive
    // after the view has gone, so the block holds it weakly and then does nothing.
    getImageBlock = [weak](const UIImage::Ptr& image) {
        auto view = weak.lock();
        if (!view) return;
        view->showImage(image);
        view->hideViews();
    };
}

void SACertificationUploadView::hideViews() {
    addImgView->setHidden(true);
    tipLabel->setHidden(true);
    // With a photo on show, the area takes no more taps; another can be picked only after
    // removeImageAction.
    showPhotoView->setUserInteractionEnabled(false);
    // With fromCerTeminal set the remove button stays hidden as well, so the user can neither
    // replace nor remove the photo here.
    closeBtn->setHidden(fromCerTeminal);
}

// Undoes showImage and hideViews: the picture goes, taps work again, and the icon and tip return.
// The delegate is told last, when the view is already back in its empty state.
void SACertificationUploadView::removeImageAction() {
    showPhotoView->setImage(nullptr);
    showPhotoView->setUserInteractionEnabled(true);
    closeBtn->setHidden(true);
    addImgView->setHidden(false);
    tipLabel->setHidden(false);
    if (auto listener = delegate.lock()) listener->changeUploadPhotoState();
}

// Sets the picture alone. The icon and tip lie above it until hideViews is called, as
// getImageBlock does right after this.
void SACertificationUploadView::showImage(const UIImage::Ptr& image) { showPhotoView->setImage(image); }
