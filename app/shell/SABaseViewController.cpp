#include "shell/SABaseViewController.h"

#include <algorithm>

#include "Foundation/NSNotificationCenter.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"

SABaseViewController::~SABaseViewController() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void SABaseViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    auto weakSelf = NSWeak(this);
    NSNotificationCenter::defaultCenter()->addObserver(
        weakSelf,
        [weakSelf](const NSNotification&) {
            if (auto self = weakSelf.lock()) self->HSAppWillEnterForeground();
        },
        UIApplicationWillEnterForegroundNotification, nullptr);
}

UILabel::Ptr SABaseViewController::titleLab() {
    if (!_titleLab) {
        _titleLab = NSNew<UILabel>();
        CGRect screen = UIScreen::mainScreen()->bounds();
        _titleLab->setFont(UIFont::systemFontOfSize(13 * std::min(screen.size.width, screen.size.height) / 375));
        _titleLab->setTextColor(LVColor::lv_colorWithHexString("#333333"));
        _titleLab->setTextAlignment(NSTextAlignmentCenter);
        _titleLab->setNumberOfLines(0);
    }
    return _titleLab;
}
