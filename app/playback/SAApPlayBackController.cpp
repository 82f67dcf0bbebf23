/*
 * Plays a camera's recordings over its own hotspot and puts a hotspot check ahead of the device
 * query and the day's first list. getDeviceInfo() and getVideoUrlNeedReset() stop when
 * judgeCurrentWifiName() fails, which also puts the failure into the video window. Past the check,
 * connectJsonString holds the connect info, the page becomes the SDK's connect delegate, and the
 * list of currentDate is asked for. Seeks and leaving then act on the SDK channel nlocalChannel.
 */
#include "playback/SAApPlayBackController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDate.h"
#include "UIKit/UINavigationController.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAHotspotTools.h"
#include "home/SAChannelModel.h"
#include "live/SAApVideoPreviewController.h"
#include "playback/SAAPFirstPlayBackController.h"

bool SAApPlayBackController::judgeCurrentWifiName() {
    // The model's serial wins when it is not empty, and devideSn stands in otherwise. Without a
    // channel model the check below fails whatever the serial says.
    const std::string serial = channelModel && !channelModel->deviceSn.empty() ? channelModel->deviceSn : devideSn;
    if (channelModel && SAHotspotTools::isOnHotspotOfDevice(serial)) return true;
    previewView->areaStopTimerAndProgress();
    previewView->showSingleLabel(NSLocalizedString("ap_config_wifi_change_tip", ""));
    previewView->setVideoStatus(5);
    previewView->setIsShowVideoView(5);
    return false;
}

void SAApPlayBackController::getDeviceInfo() {
    if (!judgeCurrentWifiName()) return;
    SAVideoPlayBackControllerForTwo::getDeviceInfo();
}

SABaseViewController::Ptr SAApPlayBackController::fallbackPage() {
    const auto channel = std::dynamic_pointer_cast<SAChannelModel>(channelModel);
    // When the cast gives null, the page's own serial and channel number are handed on instead.
    auto files = NSNew<SAAPFirstPlayBackController>();
    files->devideSn = channel ? channel->deviceSn : devideSn;
    files->timeBitmap = timeBitmap;
    files->channelId = channel ? channel->remoteChannel() : channelId;
    files->selectLocalChannel = selectLocalChannel;
    // Its button back to the live view shows: the page below is the hotspot live page.
    files->isFromHome = false;
    files->channelModel = channelModel;
    files->isCloud = false;
    files->currentDate = NSDate::date();
    files->isSupportCloudBack = false;
    files->isSupportLocalBack = true;
    files->fromeRorozeda2Num = previewView ? previewView->loadingNumber() : 0;
    return files;
}

void SAApPlayBackController::getVideoUrlNeedReset(bool reset) {
    prepareConnect();
    if (!judgeCurrentWifiName()) return;
    if (connectJsonString.empty())
        connectJsonString = SAApVideoPreviewController::hotspotConnectInfo(channelModel ? channelModel->devicePwd : std::string());
    // Set before the list request, so connection events that follow from it find this page.
    QZSPlayerSDK::shareInstanceSDK()->setConnectDelegate(self<SAApPlayBackController>());
    getPlayBackListWithDate(currentDate, reset);
}

void SAApPlayBackController::back() {
    _isLeft = true;
    // Recording and audio end while the channel is still connected; the disconnect comes after.
    releaseRecordAndAudio();
    QZSPlayerSDK::shareInstanceSDK()->disconnect(nlocalChannel);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(false);
}

void SAApPlayBackController::afterPlayBackStepMethod() {
    playBtn()->setEnabled(true);
    landPlayBtn()->setEnabled(true);
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // A selected play button has the pause lifted first, then the step goes out on the same
    // channel.
    if (playBtn()->isSelected()) sdk->playBackPauseChannel(nlocalChannel, false);
    ++_stepsSent;
    sdk->playBackStepChannel(nlocalChannel, stepTimeString);
    playBtnStatus(false);
    afterStepHold();
}

void SAApPlayBackController::enterBackGround() {
    if (previewView) stopRecordAndAudioOnBackground();
}

void SAApPlayBackController::enterForeground() {
    if (!ownClassOnTop() || !isVisiblePage()) return;
    previewView->setLoadingNumberValue(0, NSLocalizedString("tvm_secrity_connect", ""));
    getPlayBackListWithDate(currentDate, false);
}
