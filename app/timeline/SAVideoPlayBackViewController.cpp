// The cloud-protocol playback page: its lifecycle, the player's delegates and the notices it follows. Its
// sources and lists are in +Days, its address, the player's events and seeking in +Connect.
#include "timeline/SAVideoPlayBackViewController.h"

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "common/categories/NSObject+Property.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAPageNotices.h"
#include "home/SAChannelModel.h"
#include "network/SANotificationNames.h"
#include "playback/SAPlaybackPageEvents.h"
#include "timeline/SAVideoPlayBackViewController+Private.h"

namespace {

using SAVideoPlayBackPage::kPageWindow;
using SAVideoPlayBackPage::pageSdk;

}  // namespace

SAVideoPlayBackViewController::~SAVideoPlayBackViewController() {
    // The fade and the pop-up's hiding hold the page weakly: nothing to cancel here, where the run loop may
    // already be gone at exit.
    cancelTimer(_stepTimer);
    cancelTimer(_allowTimer);
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void SAVideoPlayBackViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    auto device = UIDevice::currentDevice();
    if (!device->isGeneratingDeviceOrientationNotifications()) device->beginGeneratingDeviceOrientationNotifications();
    if (channelModel) setTitle(channelModel->mName());
    autoLand = true;
    Property::setDelegateLockScreenTurn(*this, true);
    isShowPanel = true;
    auto player = pageSdk();
    player->setConnectDelegate(weakAs<ConnectDelegate>());
    player->setPlayBackCallBackDelegate(weakAs<PlayBackCallBackDelegate>());
    nlocalChannel = kPageWindow;
    // The page opens in portrait; the snapshot and download code read the orientation from here.
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBool(false, "GYLand");
    defaults->synchronize();
    setNavi();
    setUI();
    _previewView->setNLocalChannelNumber(kPageWindow);
    _previewView->setChannelModel(std::dynamic_pointer_cast<SAChannelModel>(channelModel));

    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    dateHeaderView->pbVideoDateHeaderBlock = [weak](NSInteger type) {
        if (auto page = weak.lock()) page->dateHeaderTapped(type);
    };
    dateHeaderView->pbVideoDateHeaderForDayBlock = [weak](const NSDate& day) {
        if (auto page = weak.lock()) page->dateHeaderDayChanged(day);
    };
    setUpSource();
    as_delayControlView(3, true);
    addObserve();
}

void SAVideoPlayBackViewController::addObserve() {
    SAPageNotices::observe(self<SAVideoPlayBackViewController>(),
                           {{SANotificationNetworkWWAN, &SAVideoPlayBackViewController::chenNetworkState},
                            {SANotificationWillEnterForeground, &SAVideoPlayBackViewController::enterForeground},
                            {SANotificationDidEnterBackGround, &SAVideoPlayBackViewController::enterBackGround},
                            {SANotificationCloudStorageBuySuccess, &SAVideoPlayBackViewController::getDeviceCloudState}});
}

void SAVideoPlayBackViewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // A locked landscape page comes back in landscape.
    if (lanLeftView && lanLeftView->topBtn()->isSelected())
        SAPlaybackPageEvents::turnThroughLock(*this, autoLand, &SAVideoPlayBackViewController::landscapeButtonDidClick);
    // Back from a page that stopped playback: the page takes the player's events again and reloads.
    if (_previewView && _previewView->videoStatus() == 5 && !isFirstNoData && !showsNoPermission) {
        _previewView->setLoadingNumberValue(0, "tvm_secrity_connect");
        pageSdk()->setConnectDelegate(weakAs<ConnectDelegate>());
        pageSdk()->setPlayBackCallBackDelegate(weakAs<PlayBackCallBackDelegate>());
        reloadDay(currentDate.value_or(NSDate::date()), true);
    }
    isFirstNoData = false;
    UIApplication::sharedApplication()->setIdleTimerDisabled(true);
    showVideoPlayBackGuide();
}

void SAVideoPlayBackViewController::viewDidAppear(bool animated) {
    SABaseViewController::viewDidAppear(animated);
    if (verticalCenter.x == 0 && verticalCenter.y == 0)
        if (auto download = portraitButton(SAPBVideoControlView::kDownloadTag)) verticalCenter = download->center();
}

void SAVideoPlayBackViewController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    hideCaptureViewMethod();
    cancelTimer(_stepTimer);
    cancelTimer(_allowTimer);
    UIApplication::sharedApplication()->setIdleTimerDisabled(false);
    if (navigationController() && !isMovingFromParentViewController()) return;
    if (_fadeTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_fadeTask);
    _fadeTask = 0;
    ++_generation;
    disconnectWindow();
    STProgressHUD::dismiss();
}

void SAVideoPlayBackViewController::cancelTimer(std::shared_ptr<NSTimer>& timer) {
    if (timer) timer->invalidate();
    timer.reset();
}
