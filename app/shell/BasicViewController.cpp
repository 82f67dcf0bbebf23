/*
 * Gives pages a shared base: a hand-drawn top bar in place of the system one, control of the
 * navigation controller's edge swipe, and a "no data" placeholder for lists. Loading switches the
 * swipe off and makes the page its delegate; appearing hides the system bar, and leaving switches
 * the swipe off again. The bar is built only when addNavConfigBlock is called, and the title may
 * be set before or after that. The placeholder is a picture and label pair held in two fields,
 * which showing replaces and removing clears.
 */
#include "shell/BasicViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Foundation/NSBundle.h"
#include "Foundation/NSProcessInfo.h"
#include "Masonry/MASConstraintMaker.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIScreenEdgePanGestureRecognizer.h"
#include "UIKit/UITableView.h"
#include "common/categories/UIButton+HBExtension.h"
#include "common/categories/UIColor+HBCategory.h"
#include "common/categories/UIImageView+HBExtension.h"
#include "common/categories/UILabel+HBExtension.h"

namespace {

// "PingFangSC-Regular", on systems before 9 "PingFang SC".
UIFont::Ptr basicPageFont(CGFloat size) {
    bool old = !NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({9, 0, 0});
    return UIFont::fontWithName(old ? "PingFang SC" : "PingFangSC-Regular", size);
}

}  // namespace

BasicViewController::~BasicViewController() {
    if (auto swipe = _edgeSwipe.lock()) swipe->setDelegate({});
}

void BasicViewController::viewDidLoad() {
    SADeviceSetBaseVC::viewDidLoad();
    // The appearance proxy is application-wide, so loading one page also affects navigation bars
    // outside it.
    UINavigationBar::appearance()->setShadowImage(NSNew<UIImage>());
    if (auto navigation = navigationController()) {
        auto swipe = navigation->interactivePopGestureRecognizer();
        swipe->setEnabled(false);
        // shared_from_this needs a shared_ptr that already owns the page, so the view must not be
        // loaded from a constructor.
        swipe->setDelegate(std::static_pointer_cast<BasicViewController>(shared_from_this()));
        // Remembered so that the destructor can reach the recognizer even when the page has
        // already left its navigation controller.
        _edgeSwipe = swipe;
    }
    view()->setBackgroundColor(HBCategory::tab_normalDynamicBackgroundColor());
    UIApplication::sharedApplication()->setStatusBarStyle(UIStatusBarStyleDefault);
}

void BasicViewController::viewWillAppear(bool animated) {
    SADeviceSetBaseVC::viewWillAppear(animated);
    UIApplication::sharedApplication()->setStatusBarStyle(UIStatusBarStyleDefault);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
}

void BasicViewController::viewDidAppear(bool animated) {
    SADeviceSetBaseVC::viewDidAppear(animated);
    // A count of 1 means this is the root page, with nothing beneath it to swipe back to.
    if (auto navigation = navigationController(); navigation && navigation->viewControllers().size() == 1)
        disableEdgeSwipe();
}

void BasicViewController::viewWillDisappear(bool animated) {
    SADeviceSetBaseVC::viewWillDisappear(animated);
    // The recognizer is shared by the whole stack, so a page that enabled it must not leave it on
    // for the next one.
    disableEdgeSwipe();
}

void BasicViewController::disableEdgeSwipe() {
    if (auto navigation = navigationController()) navigation->interactivePopGestureRecognizer()->setEnabled(false);
}

bool BasicViewController::shouldRequireFailureOfGestureRecognizer(UIGestureRecognizer& asking, UIGestureRecognizer&) {
    // True makes the edge swipe wait until the other recognizer has failed, so a competing gesture
    // on the page goes first.
    return dynamic_cast<UIScreenEdgePanGestureRecognizer*>(&asking) != nullptr;
}

void BasicViewController::setTitleString(const std::string& title) {
    _titleString = title;
    // Before the bar exists only the string is stored; addNavConfigBlock copies it into the label
    // later.
    if (_larTitleLabel) _larTitleLabel->setText(title);
}

void BasicViewController::addNavConfigBlock(ConfigBlock configBlock, RightBlock rightBlock) {
    CGFloat s = lvStatusBarHeight();
    CGRect screen = UIScreen::mainScreen()->bounds();
    // The shorter side, so the bar gets the portrait width even when built in landscape.
    CGFloat w = std::min(screen.size.width, screen.size.height);
    auto bar = UIView::viewWithFrame(CGRectMake(0, 0, w, s + 44));
    bar->setBackgroundColor(HBCategory::tab_normalDynamicBackgroundColor());
    view()->addSubview(bar);

    _larTitleLabel = UILabel::labelWithFrame(CGRectMake(0, s, w, 44));
    _larTitleLabel->setTextColor(HBCategory::themeTitleColor());
    _larTitleLabel->setTextAlignment(NSTextAlignmentCenter);
    // Scales from a 375-point-wide design: a 390-point screen gives 390 / 375 * 18 = 18.72.
    _larTitleLabel->setFont(UIFont::boldSystemFontOfSize(screen.size.width / 375 * 18));
    _larTitleLabel->setText(_titleString);

    auto background = NSAlloc<UIImageView>();
    background->initWithFrame(CGRectMake(0, 0, w, s + 44));
    background->setBackgroundColor(UIColor::clearColor());

    auto back = UIButton::buttonWithType(UIButtonTypeCustom);
    back->setFrame(CGRectMake(0, s, 44, 44));
    back->setImage(UIImage::imageNamed("back"), UIControlStateNormal);
    // The page owns its view and so this button; a strong capture would form a cycle and the page
    // would never be freed.
    auto weakSelf = NSWeak(this);
    back->addTarget(
        nullptr,
        [weakSelf](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto self = weakSelf.lock()) self->goBack();
        },
        UIControlEventTouchUpInside, "goBack");

    auto right = UIButtonHBExtension::hb_buttonCustomButtonWithFrame(
        CGRectMake(screen.size.width - 44 - 10, s, 44, 44), "", basicPageFont(15), UIColor::clearColor(),
        UIColor::whiteColor(), [rightBlock](const HBButton::Ptr& button) {
            // An empty block is allowed, and the tap then does nothing.
            if (rightBlock) rightBlock(button);
        });

    auto line = UIView::viewWithFrame(CGRectMake(0, bar->frame().size.height - 1, bar->frame().size.width, 1));
    line->setBackgroundColor(HBCategory::lineColor());
    // Hidden by default; a page that wants the separator shows it in its configBlock.
    line->setHidden(true);

    bar->addSubview(background);
    bar->addSubview(_larTitleLabel);
    bar->addSubview(back);
    bar->addSubview(right);
    bar->addSubview(line);
    // Runs last, when the views are set up and in the bar, so whatever the page changes here
    // overrides the defaults above.
    if (configBlock) configBlock(back, _larTitleLabel, right, bar, line);
}

void BasicViewController::goBack() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void BasicViewController::showNoDataImageViewName(const std::string& imageName, const std::optional<std::string>& title) {
    // Clears the earlier pair first, so repeated calls don't stack placeholders.
    removeNoDataImage();
    _nodataImageView = UIImageViewHBExtension::hb_imageViewWithImageName(imageName, nullptr);
    // Only a missing title falls back to the localized text; an empty string is shown as given.
    _nodataLabel = UILabelHBExtension::hb_labelWithFrame(CGRectZero, title ? *title : NSLocalizedString("no_data", ""),
                                                         HBCategory::subheadTitleColor(), NSTextAlignmentCenter,
                                                         basicPageFont(17));
    CGRect screen = UIScreen::mainScreen()->bounds();
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.2f", screen.size.width / screen.size.height);
    // Scale against a 667-point-high design. Tall screens whose ratio rounds to 0.46 derive the
    // height from the width instead: 375 x 812 gives 375 * 1.7786666 / 667, about 1, where the
    // real height would give 1.22. A 375 x 667 screen has ratio 0.56 and also gets 1.
    const CGFloat k = (std::string(ratio) == "0.46" ? screen.size.width * 1.7786666 : screen.size.height) / 667;
    for (const auto& list : view()->subviews()) {
        // Only direct subviews of the page's view are examined; a list nested deeper gets no
        // placeholder.
        if (!std::dynamic_pointer_cast<UITableView>(list) && !std::dynamic_pointer_cast<UICollectionView>(list)) continue;
        list->addSubview(_nodataImageView);
        list->addSubview(_nodataLabel);
        auto picture = _nodataImageView;
        mas_makeConstraints(_nodataImageView, [&](MASConstraintMaker& make) {
            make.centerX().equalTo(mas_centerX(list));
            make.centerY().equalTo(mas_top(list)).offset(k * 115);
        });
        mas_makeConstraints(_nodataLabel, [&](MASConstraintMaker& make) {
            make.centerX().equalTo(mas_centerX(list));
            // Hangs from the picture's bottom edge, so the text follows whatever height the image
            // has.
            make.top().equalTo(mas_bottom(picture)).offset(k * 10);
        });
    }
}

// Harmless when nothing is shown, which lets showNoDataImageViewName call it unconditionally.
void BasicViewController::removeNoDataImage() {
    if (_nodataImageView) _nodataImageView->removeFromSuperview();
    if (_nodataLabel) _nodataLabel->removeFromSuperview();
    _nodataImageView.reset();
    _nodataLabel.reset();
}
