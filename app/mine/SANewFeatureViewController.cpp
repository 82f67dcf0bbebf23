/*
 * Builds a paged picture guide in viewDidLoad and leaves it through a button on the last picture.
 * The scroll view holds the pictures side by side, and its offset, reported to
 * scrollViewDidScroll, drives the page indicator that floats above it. Tapping the button runs
 * didClickStartBtn, which has the key window's root replaced and so may end this controller's
 * life.
 */
#include "mine/SANewFeatureViewController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/categories/UIColor+Extension.h"
#include "common/tools/SACommonTools.h"
#include "shell/UIWindow+Extension.h"

void SANewFeatureViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    auto page = view();
    CGRect bounds = page->bounds();
    CGFloat width = bounds.size.width, height = bounds.size.height;

    _guideScrollview = NSAlloc<UIScrollView>();
    _guideScrollview->initWithFrame(bounds);
    _guideScrollview->setBackgroundColor(UIColorExtension::colorWithHexString("#F7F7F8"));
    // A content height of 0 leaves nothing to scroll vertically, so paging stays horizontal.
    _guideScrollview->setContentSize(CGSizeMake(kPages * width, 0));
    _guideScrollview->setBounces(false);
    _guideScrollview->setPagingEnabled(true);
    _guideScrollview->setShowsHorizontalScrollIndicator(false);
    page->addSubview(_guideScrollview);

    UIImageView::Ptr last;
    for (int i = 1; i <= kPages; ++i) {
        auto picture = NSAlloc<UIImageView>();
        // Picture i starts at (i - 1) page widths: on a 375-point page the three begin at 0, 375
        // and 750.
        picture->initWithFrame(CGRectMake(width * (i - 1), 0, width, height));
        picture->setContentMode(UIViewContentModeScaleAspectFit);
        picture->setImage(UIImage::imageNamed(NSString::stringWithFormat("LaunchGuide%d.png", i)));
        _guideScrollview->addSubview(picture);
        last = picture;
    }
    setUpLastImageView(last);
    _guideScrollview->setDelegate(std::static_pointer_cast<SANewFeatureViewController>(shared_from_this()));

    _guidePagecontrol = NSAlloc<SAPageControl>();
    // With lvAdaptedWidth at a scale of 1, the indicator's top is 126 points above the bottom edge
    // and the start button covers 135 to 91, so the two overlap. That is why the indicator has to
    // be hidden on the last page.
    _guidePagecontrol->initWithFrame(CGRectMake(20, height - lvAdaptedWidth(91) - lvAdaptedWidth(35), width - 40, 30),
                                     6, 7, 16, 7);
    _guidePagecontrol->setNumberOfPages(kPages);
    auto blue = UIColorExtension::colorWithHexString("#46B2FF");
    _guidePagecontrol->setCurrentPageIndicatorColor(blue);
    _guidePagecontrol->setPageIndicatorColor(blue->colorWithAlphaComponent(0.35));
    _guidePagecontrol->setCurrentPage(0);
    // The indicator lies over the scroll view; without this it would take the swipes that start on
    // it.
    _guidePagecontrol->setUserInteractionEnabled(false);
    page->addSubview(_guidePagecontrol);
}

void SANewFeatureViewController::setUpLastImageView(const UIImageView::Ptr& imageView) {
    if (!imageView) return;
    // An image view ignores touches by default, and the button inside it would then get none.
    imageView->setUserInteractionEnabled(true);
    CGFloat buttonWidth = lvAdaptedWidth(160), buttonHeight = lvAdaptedWidth(44);
    CGFloat screenWidth = UIScreen::mainScreen()->bounds().size.width;
    CGFloat height = view()->bounds().size.height;
    _startButton = UIButton::buttonWithType(UIButtonTypeSystem);
    _startButton->setFrame(CGRectMake((screenWidth - buttonWidth) / 2, height - lvAdaptedWidth(91) - buttonHeight,
                                      buttonWidth, buttonHeight));
    _startButton->setBackgroundImage(
        SACommonTools::getGridientImageWithColors(
            {UIColorExtension::colorWithHexString("#46B2FF"), UIColorExtension::colorWithHexString("#0095FF")},
            CGRectMake(0, 0, buttonWidth, buttonHeight)),
        UIControlStateNormal);
    _startButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    _startButton->setTitle(NSLocalizedString("Login_Experience_Now", ""), UIControlStateNormal);
    _startButton->layer()->setCornerRadius(lvAdaptedWidth(22));
    // The background image has square corners, so it must be clipped to show the rounded ends.
    _startButton->setClipsToBounds(true);
    // The controller owns the button and the button keeps this closure; a strong reference here
    // would form a cycle.
    auto weakSelf = NSWeak(this);
    _startButton->addTarget(
        nullptr,
        [weakSelf](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto self = weakSelf.lock()) self->didClickStartBtn();
        },
        UIControlEventTouchUpInside, "didClickStartBtn");
    imageView->addSubview(_startButton);
}

void SANewFeatureViewController::scrollViewDidScroll(UIScrollView& scrollView) {
    CGFloat width = view()->bounds().size.width;
    if (width <= 0 || !_guidePagecontrol) return;
    // The cast drops the fraction: at width 375, offset 374 is still page 0 and 375 is page 1.
    // Going forward, the dot moves when a page is fully reached; going back, it moves as soon as
    // the page is left.
    auto index = NSInteger(scrollView.contentOffset().x / width);
    _guidePagecontrol->setHidden(index == kPages - 1);
    _guidePagecontrol->setCurrentPage(index);
}

void SANewFeatureViewController::didClickStartBtn() {
    // Replacing the root can release the last outside reference to this controller, so it is held
    // until the call returns.
    auto keep = self<SANewFeatureViewController>();
    UIWindowExtension::switchRootViewController(UIApplication::sharedApplication()->keyWindow());
}
