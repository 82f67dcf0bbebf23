/*
 * Shows a picture-and-text guide over a dimmed page, with one user default deciding whether it
 * appears at all. showOnce checks and sets that default, creates the guide and gives its hooks to
 * the mask base class, while setupUserView fills the base's user view. The picture is placed from
 * screen measurements alone and the text from the picture's finished frame, so the picture must be
 * framed first.
 */
#include "playback/SAGuidSecondBackViewController.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"

bool SAGuidSecondBackViewController::showOnce(const std::function<void(bool guiding)>& setGuiding) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    if (defaults->boolForKey(kShownKey)) return false;
    // Written before the guide shows, so an interrupted guide does not come back.
    defaults->setBool(true, kShownKey);
    defaults->synchronize();
    // The page hears true before the guide exists and false from the disappear hook, so the two
    // calls bracket the guide's time on screen. When the key is already set, neither call is made.
    if (setGuiding) setGuiding(true);
    auto guide = NSNew<SAGuidSecondBackViewController>();
    guide->setUserViewDidLoad([](GuideMaskViewController& shown) { shown.setMaskBackgroundColor(UIColor::colorWithWhite(0, 0.8)); });
    guide->setPageDidLoad([](GuideMaskViewController&, NSInteger) {});
    // setGuiding is captured by value because this hook can run after showOnce has returned.
    guide->setDidDisappear([setGuiding](GuideMaskViewController&) {
        if (setGuiding) setGuiding(false);
    });
    guide->show();
    return true;
}

double SAGuidSecondBackViewController::imageTop() {
    const double n = lvTabbarSafeBottomMargin() > 0 ? 88 : 64;
    // Video height at 1980 : 1080; a screen 375 wide gives 375 * 1080 / 1980, about 204.5.
    const double v = lvScreenWidth() * 1080 / 1980;
    // Height left over once the bars, the video and four fixed rows are taken off. Half of it
    // enters the result, so a screen 40 points taller with the same width and margins moves the
    // picture down by 20.
    const double free = lvScreenHeight() - lvStatusBarAndNavigationBarHeight() - v - lvTabbarSafeBottomMargin() -
                        lvAdaptedWidth(44) - lvAdaptedWidth(68) - lvAdaptedWidth(44) - lvAdaptedWidth(102);
    return n + v + free / 2 + lvAdaptedWidth(56) + lvAdaptedWidth(12) + lvAdaptedWidth(44) - lvAdaptedWidth(17.5) -
           lvAdaptedWidth(18);
}

const UIImageView::Ptr& SAGuidSecondBackViewController::addImageView() {
    if (!_addImageView) {
        _addImageView = NSAlloc<UIImageView>();
        _addImageView->initWithImage(UIImage::imageNamed("second_back_video_guideImage"));
        _addImageView->setAccessibilityIdentifier("secondBackGuideImage");
    }
    return _addImageView;
}

const UILabel::Ptr& SAGuidSecondBackViewController::titleLab() {
    if (!_titleLab) {
        _titleLab = NSNew<UILabel>();
        _titleLab->setFont(UIFont::boldSystemFontOfSize(14));
        _titleLab->setNumberOfLines(0);
        _titleLab->setTextColor(LVColor::lv_colorWithHexString("#ffffff"));
        _titleLab->setText(NSLocalizedString("second_back_show_guide", ""));
        _titleLab->setAccessibilityIdentifier("secondBackGuideText");
    }
    return _titleLab;
}

void SAGuidSecondBackViewController::setupUserView() {
    _view1 = UIView::viewWithFrame(CGRectMake(0, 0, lvScreenWidth(), lvAdaptedWidth(300)));
    _view1->setTag(-1);
    userView()->addSubview(_view1);
    _view1->addSubview(addImageView());
    _view1->addSubview(titleLab());

    const double width = lvAdaptedWidth(375), height = lvAdaptedWidth(195);
    addImageView()->setFrame(CGRectMake(_view1->bounds().size.width - width, imageTop(), width, height));
    // The width follows the text, up to the screen less a margin each side; a longer text wraps.
    const CGSize fit = titleLab()->sizeThatFits(CGSizeMake(lvScreenWidth() - 30, 1000));
    const CGRect image = addImageView()->frame();
    // Rounded up to a whole point: a width of 375 gives 4, and 390 gives 4.16, so 5.
    const double gap = std::ceil(UIScreen::mainScreen()->bounds().size.width / 375 * 4);
    CGRect text = CGRectMake(0, 0, std::min(fit.width, lvScreenWidth() - 30), fit.height);
    text.origin.x = CGRectGetMidX(image) - text.size.width / 2;
    text.origin.y = CGRectGetMaxY(image) + gap;
    titleLab()->setFrame(text);
}
