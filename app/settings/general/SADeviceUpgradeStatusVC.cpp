/*
 * Puts a small panel with a line of text and a two-layer bar over a dimmed page, and redraws both
 * from one stored percent. Layout and progress updates both end in setProgress, so the filled
 * width is worked out again whenever the size or the value changes.
 */
#include "settings/general/SADeviceUpgradeStatusVC.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "settings/general/SADeviceConfirmFrame.h"

void SADeviceUpgradeStatusVC::viewDidLoad() {
    view()->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    _conView = SADeviceConfirmFrame::makeConView(view());
    _titleLab = UILabel::labelWithFrame(CGRectZero);
    _titleLab->setTextAlignment(NSTextAlignmentCenter);
    _titleLab->setFont(SADeviceConfirmFrame::font(16));
    _titleLab->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    _conView->addSubview(_titleLab);
    _bottomView = UIView::viewWithFrame(CGRectZero);
    _bottomView->setBackgroundColor(LVColor::lv_colorWithHexString("#EDEDEE"));
    _bottomView->layer()->setCornerRadius(3);
    _conView->addSubview(_bottomView);
    _progressView = UIView::viewWithFrame(CGRectZero);
    _progressView->setBackgroundColor(LVColor::lv_colorWithHexString("#46B2FF"));
    _progressView->layer()->setCornerRadius(3);
    _bottomView->addSubview(_progressView);
    viewWillLayoutSubviews();
    setProgress(_progress);
}

void SADeviceUpgradeStatusVC::viewWillLayoutSubviews() {
    // A layout pass may come before viewDidLoad has made the panel; there is nothing to place
    // then.
    if (!_conView) return;
    CGFloat width = _conView->frame().size.width;
    CGSize screen = view()->bounds().size;
    _conView->setFrame(CGRectMake(35, (screen.height - 110) / 2, width, 110));
    _titleLab->setFrame(CGRectMake(20, 25, width - 40, 24));
    _bottomView->setFrame(CGRectMake(20, 70, width - 40, 6));
    setProgress(_progress);
}

void SADeviceUpgradeStatusVC::setProgress(double progress) {
    _progress = progress;
    // Before the views exist only the number is kept, and viewDidLoad applies it later.
    if (!_titleLab) return;
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.0f%%", std::fabs(progress));
    _titleLab->setText(NSLocalizedString("device_is_updating", "") + percent);
    CGRect track = _bottomView->bounds();
    // On a 300-point track 25 fills 75 points, while 130 stops at 300 and -5 at 0.
    CGFloat filled = std::clamp(track.size.width * progress / 100, 0.0, track.size.width);
    _progressView->setFrame(CGRectMake(0, 0, filled, track.size.height));
}
