#include "playback/SAApPlayBackController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDate.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAHotspotTools.h"
#include "home/SAChannelModel.h"
#include "network/devicelink/SAGetCloudDeviceInfo.h"
#include "playback/SAAPFirstPlayBackController.h"

void SAApPlayBackController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    if (channelModel) setTitle(channelModel->mName());
    const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
    previewView = NSAlloc<SAVideoView>();
    previewView->initWithFrame(CGRectMake(0, 0, width, width * 9 / 16));
    previewView->setNLocalChannelNumber(1);
    previewView->setCurrentWindowNumber(1);
    view()->addSubview(previewView);
    getDeviceInfo();
}

void SAApPlayBackController::getDeviceInfo() {
    const auto channel = std::dynamic_pointer_cast<SAChannelModel>(channelModel);
    const std::string serial = channel && !channel->deviceSn.empty() ? channel->deviceSn : devideSn;
    if (!channel || !SAHotspotTools::isOnHotspotOfDevice(serial)) {
        previewView->areaStopTimerAndProgress();
        previewView->showSingleLabel(NSLocalizedString("ap_config_wifi_change_tip", ""));
        previewView->setVideoStatus(5);
        previewView->setIsShowVideoView(5);
        return;
    }
    ++_deviceInfoRequests;
    STProgressHUD::show();
    const std::weak_ptr<SAApPlayBackController> weak = self<SAApPlayBackController>();
    SAGetCloudDeviceInfo::getSecondInfoVideoWithModel(channel, [weak](bool, const PlistValue& result) {
        auto page = weak.lock();
        if (!page) return;
        STProgressHUD::dismiss();
        page->judgeToWhereVCWithDict(result);
    });
}

bool SAApPlayBackController::isAccurateWithDict(const PlistValue& dict) {
    if (!dict.isDictionary() || !dict.dictionaryValue().count("bSupportTimePointPlay")) return false;
    return dict["bSupportTimePointPlay"].boolValue();
}

void SAApPlayBackController::judgeToWhereVCWithDict(const PlistValue& dict) {
    if (isAccurateWithDict(dict)) return;
    auto navigation = navigationController();
    if (!navigation) return;
    const auto channel = std::dynamic_pointer_cast<SAChannelModel>(channelModel);
    auto files = NSNew<SAAPFirstPlayBackController>();
    files->devideSn = channel ? channel->deviceSn : devideSn;
    files->timeBitmap = timeBitmap;
    files->channelId = channel ? channel->remoteChannel() : channelId;
    files->selectLocalChannel = selectLocalChannel;
    files->isFromHome = false;
    files->channelModel = channelModel;
    files->isCloud = false;
    files->currentDate = NSDate::date();
    files->isSupportCloudBack = false;
    files->isSupportLocalBack = true;
    files->fromeRorozeda2Num = previewView ? previewView->loadingNumber() : 0;
    navigation->pushViewController(files, false);
    // Out of the stack, so that leaving the file playback page returns to the page that opened this one.
    willMoveToParentViewController(nullptr);
    auto stack = navigation->viewControllers();
    const auto me = self<UIViewController>();
    stack.erase(std::remove(stack.begin(), stack.end(), me), stack.end());
    navigation->setViewControllers(stack, false);
}
