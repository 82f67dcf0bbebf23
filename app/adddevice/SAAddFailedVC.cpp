#include "adddevice/SAAddFailedVC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "adddevice/SADeviceReadyConfigVC.h"
#include "home/scene/SASceneReply.h"
#include "network/SADeviceRequestManager.h"
#include "network/SARequestManager.h"

void SAAddFailedVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    SARequestManager::cancelRequest();
    SADeviceRequestManager::cancelRequest();
    setupView();
}

void SAAddFailedVC::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void SAAddFailedVC::setupView() {
    const bool change = _type == 1;
    setTitle(NSLocalizedString(change ? "device_changeWifi_failed" : "device_connect_failed", ""));
    view()->setBackgroundColor(UIColor::whiteColor());
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat top = SASceneReply::barsHeight() + 60, scale = SASceneReply::fontScale();
    _titleLab = NSNew<UILabel>();
    _titleLab->setFrame(CGRectMake(20, top, screen.width - 40, 30));
    _titleLab->setTextAlignment(NSTextAlignmentCenter);
    _titleLab->setFont(UIFont::boldSystemFontOfSize(20 * scale));
    _titleLab->setTextColor(LVColor::lv_colorWithHexString("#191F25"));
    _titleLab->setText(NSLocalizedString(change ? "device_changeWifi_failed" : "device_connect_failed", ""));
    _subTitleLab = NSNew<UILabel>();
    _subTitleLab->setFrame(CGRectMake(30, top + 44, screen.width - 60, 66));
    _subTitleLab->setNumberOfLines(0);
    _subTitleLab->setTextAlignment(NSTextAlignmentCenter);
    _subTitleLab->setFont(UIFont::systemFontOfSize(14 * scale));
    _subTitleLab->setTextColor(LVColor::lv_colorWithHexString("#999999"));
    _subTitleLab->setText(NSLocalizedString(change ? "device_changeWifi_failed_tips" : "device_failed_reConfgi_tips", ""));
    auto weak = NSWeak<SAAddFailedVC>(this);
    _reBtn = SASceneReply::textButton(CGRectMake(24, top + 150, std::max<CGFloat>(0, screen.width - 48), 44),
                                      NSLocalizedString("device_reConfig", ""), "#FFFFFF", 17, [weak] {
        if (auto page = weak.lock()) page->resetClick();
    }, "resetClick:");
    _reBtn->setBackgroundColor(LVColor::lv_colorWithHexString("#46B2FF"));
    _reBtn->layer()->setCornerRadius(22);
    _reBtn->setClipsToBounds(true);
    for (const auto& part : std::vector<UIView::Ptr>{_titleLab, _subTitleLab, _reBtn}) view()->addSubview(part);
}

void SAAddFailedVC::resetClick() {
    auto navigation = navigationController();
    if (!navigation) return;
    if (_type != 1) {
        // The add flow's way back: to the first page when it began at home, else one page.
        if (_isFromHome) navigation->popToRootViewControllerAnimated(true);
        else navigation->popViewControllerAnimated(true);
        return;
    }
    auto ready = NSNew<SADeviceReadyConfigVC>();
    ready->deviceSn = _deviceSn;
    navigation->pushViewController(ready, true);
}
