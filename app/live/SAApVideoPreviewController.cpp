/*
 * Runs the live preview of a camera reached over its own hotspot: connects the player, follows its
 * events, and handles recording, talk and sound around the picture. Each appearance of the page
 * and each return to the foreground leads to connectVideo, which checks the network before any
 * connection starts. Player and record callbacks hop to the main queue and move the window's
 * videoStatus, which the rest of the page relies on: 1 idle or failed, 2 connected, 3 picture
 * showing, 0 in the background. Cleanup acts only at status 3, so it has to run before the status
 * is changed.
 */
#include "live/SAApVideoPreviewController.h"

#include <filesystem>
#include <optional>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSNotificationCenter.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UINavigationController.h"
#include "common/hud/SAToastHud.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAHotspotTools.h"
#include "common/tools/SAPageNotices.h"
#include "common/tools/SARecordingFileTools.h"
#include "common/tools/SAVideoTool.h"
#include "live/SAAllConnectViewController.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SAGetCloudDeviceInfo.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "ptz/SARTVideoDirectionControlView.h"

namespace {

std::string apPreviewText(const char* key) { return NSLocalizedString(key, ""); }

void apPreviewToast(const char* key) { SAToastHud::shareInstance()->showMessageWithHud(apPreviewText(key)); }

CGFloat apPreviewScaled(CGFloat value) { return lvAdaptedWidth(value); }

}  // namespace

// Both delayed blocks sit in the main run loop, so a pending one is cancelled here to keep it from
// firing after the page is gone.
SAApVideoPreviewController::~SAApVideoPreviewController() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    auto loop = NSRunLoop::mainRunLoop();
    if (_talkGuardTask) loop->cancelScheduledBlock(_talkGuardTask);
    if (_captureHideTask) loop->cancelScheduledBlock(_captureHideTask);
}

// ---- The hotspot channel ----

SAChannelModel::Ptr SAApVideoPreviewController::hotspotChannelModel(const std::string& serial,
                                                                    const std::string& password) {
    // The model describes the camera as a single fixed endpoint: only the serial and the password
    // vary between devices. The port is stored as text here, while hotspotConnectInfo writes it as
    // a number.
    auto model = NSNew<SAChannelModel>();
    model->accessProtocol = "ROROZEDA2";
    model->deviceSn = serial;
    model->deviceIp = kHotspotAddress;
    model->setDeviceUser("admin");
    model->devicePwd = password;
    model->isApwifi = true;
    model->devicePort = std::to_string(kHotspotPort);
    model->channelId = "0";
    return model;
}

// Builds locally the text that deviceConnect takes. Code 1000 is the value getDeviceHardwareInfo
// accepts as success, so the entry reads like a successful reply with one channel.
std::string SAApVideoPreviewController::hotspotConnectInfo(const std::string& password, const std::string& protocol) {
    // Written as the service's connect entries are: a password holding a quote or a backslash stays
    // valid JSON, so nothing is stripped from the text.
    return SAAllConnectViewController::connectTextOf(NSDictionary{{"ip", kHotspotAddress},
                                                                  {"port", (long long)kHotspotPort},
                                                                  {"user", "admin"},
                                                                  {"password", password},
                                                                  {"protocol", protocol},
                                                                  {"channel_count", 1LL},
                                                                  {"code", 1000LL},
                                                                  {"msg", "success"}});
}

// ---- Lifecycle ----

void SAApVideoPreviewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(deviceSn);
    addObserve();
    // The model must exist before the window is set up, because setChannelModel below hands it
    // over and connectVideo later writes the connect text into the same model.
    channelModel = hotspotChannelModel(deviceSn, devicePwd);
    const CGFloat width = view()->bounds().size.width;
    containerView = NSAlloc<SAVideoView>();
    // The window spans the full width at 16:9, so a view 320 points wide gets a height of 320 * 9
    // / 16 = 180.
    containerView->initWithFrame(CGRectMake(0, 0, width, width * 9 / 16));
    containerView->setBackgroundColor(UIColor::blackColor());
    containerView->setCurrentWindowNumber(1);
    containerView->setNLocalChannelNumber(kLocalChannel);
    containerView->setIsRecordingVideo(false);
    containerView->setVideoStatus(1);
    containerView->setChannelModel(channelModel);
    setUI();
}

void SAApVideoPreviewController::addObserve() {
    SAPageNotices::observe(self<SAApVideoPreviewController>(),
                           {{"WillEnterForeground", &SAApVideoPreviewController::enterForeground},
                            {"didEnterBackGround", &SAApVideoPreviewController::enterBackGround},
                            {"applicationDidBecomeActive", &SAApVideoPreviewController::applicationDidBecomeActive}});
}

void SAApVideoPreviewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // Connecting here rather than in viewDidLoad means that coming back from a page pushed on top
    // connects again.
    resetConnectPlayBackVideo();
}

void SAApVideoPreviewController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    // Leaving the screen does not close the connection; back and apChangePophRoot do that. A
    // recording can therefore finish while another page is on top, which handleRecordEvent allows
    // for.
    hideCaptureViewMethod();
}

// Compares the object itself, so another page of the same class on top does not count as this one.
bool SAApVideoPreviewController::isVisiblePage() const { return SAVideoTool::getCurrentViewController().get() == this; }

// ---- Connecting ----

void SAApVideoPreviewController::resetConnectPlayBackVideo() { connectVideo(); }

void SAApVideoPreviewController::connectVideo() {
    // The device password goes to whatever answers at the hotspot address: only on the camera's own network.
    if (!judgeCurrentWifiName()) return;
    containerView->setLoadingNumberValue(0, apPreviewText("tvm_secrity_connect"));
    jsonDataString = hotspotConnectInfo(devicePwd);
    channelModel->jsonDataString = jsonDataString;
    // Stream 0 is used only for the type "HD"; an empty type, as well as any other text, gives
    // stream 1.
    const std::string& type = containerView->streamBtnType();
    const int stream = type.empty() ? 1 : (type == "HD" ? 0 : 1);
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // The delegate is set before deviceConnect so that the first events already have a receiver.
    // It is passed as a weak reference, which does not keep the page alive.
    sdk->setConnectDelegate(weakAs<ConnectDelegate>());
    ++_connectCount;
    sdk->deviceConnect(jsonDataString, kLocalChannel, containerView->videoView(), channelModel->remoteChannel(), stream, 0);
}

// ---- Video events ----

void SAApVideoPreviewController::VideoEventCallBackChannel(int, int withEventState, const NSDictionary& withMsg) {
    const std::weak_ptr<SAApVideoPreviewController> weak = weakAs<SAApVideoPreviewController>();
    // The block runs later, so it holds its own dictionary object instead of the caller's
    // reference, and a weak page that may be gone by then. The queue hop also keeps the view work
    // in handleVideoEvent on the main thread.
    dispatch_async(dispatch_get_main_queue(), [weak, withEventState, msg = withMsg] {
        if (auto page = weak.lock()) page->handleVideoEvent(withEventState, msg);
    });
}

// Release comes first: changeCurrentVideoStatus sets status 1, after which the release would
// return at once and leave recording, talk and sound as they were.
void SAApVideoPreviewController::failWithKey(const char* key, bool release) {
    if (release) releaseRecordAndAudioNlocalChannel(kLocalChannel, false);
    changeCurrentVideoStatus(1, apPreviewText(key), containerView);
}

// A normal start raises the loading figure from 0 in connectVideo to 30 at event 1 and 60 at event
// 7, then event 9 shows the picture. Codes not listed are treated as a failed connection, so a new
// harmless code has to be added to the ignored group.
void SAApVideoPreviewController::handleVideoEvent(int state, const NSDictionary& msg) {
    const PlistValue message(msg);
    switch (state) {
    case 0: case 10: case 12: case 13: return;
    case 1:
        containerView->setVideoStatus(2);
        containerView->setLoadingNumberValue(30, apPreviewText("tvm_secrity_connect"));
        containerView->showSceneImage();
        // Chat type 3 holds until the hardware reply replaces it. If that request fails or answers
        // with a code other than 1000, it stays.
        containerView->setSupportChatType(3);
        getDeviceHardwareInfo();
        return;
    case 2: case 3: case 4: {
        // These three events carry their reason in the message code, so the text is looked up from
        // it instead of being a fixed key.
        const std::string text = SAVideoTool::getConnectDetailCode(message["code"]);
        releaseRecordAndAudioNlocalChannel(kLocalChannel, false);
        changeCurrentVideoStatus(1, text, containerView);
        return;
    }
    case 5: failWithKey("tvm_connect_fail", true); return;
    case 6: failWithKey("tvm_device_connect_end", true); return;
    case 7:
        containerView->setLoadingNumberValue(60, apPreviewText("tvm_secrity_connect"));
        containerView->showSceneImage();
        return;
    case 8: failWithKey("tvm_decode_fail", true); return;
    case 9: {
        containerView->stopConnectTimer();
        containerView->hiddenSceneImage();
        // From here on releaseRecordAndAudioNlocalChannel has something to stop, since it acts
        // only at status 3.
        containerView->setVideoStatus(3);
        const auto& zoom = containerView->videoBackView();
        zoom->setDelegate(weakAs<UIScrollViewDelegate>());
        // With minimum, current and maximum scale all at 1, a pinch cannot enlarge the picture.
        zoom->setMinimumZoomScale(1);
        zoom->setZoomScale(1);
        zoom->setMaximumZoomScale(1);
        return;
    }
    case 11: failWithKey("tvm_password_fail", false); return;
    case 14: {
        const PlistValue& mode = message["result"]["mode"];
        containerView->showConnectTypeLabel(mode.isString() ? mode.stringValue() : std::string());
        return;
    }
    default: failWithKey("tvm_connect_fail", true); return;
    }
}

void SAApVideoPreviewController::getDeviceHardwareInfo() {
    const std::weak_ptr<SAApVideoPreviewController> weak = weakAs<SAApVideoPreviewController>();
    SASecondVideoTRequest::secondSendDataWithModel(
        channelModel, NSDictionary{{"method", "dev_get_hwinfo"}, {"param", NSDictionary{}}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            const auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            if (!model || model->code() != 1000) return;
            // A late reply after the page was left must not take away the text that told the user why.
            if (page->isVisiblePage()) STProgressHUD::dismiss();
            const PlistValue& data = model->data();
            // The data field is itself JSON text, so it is parsed a second time. If the result is
            // no dictionary, a default PlistValue goes on in place of its "result" entry.
            const PlistValue answer = NSJSONSerialization::JSONObjectWithData(
                std::string_view(data.isString() ? data.stringValue() : std::string()));
            page->resolutionSecondInfoDic(answer.isDictionary() ? answer["result"] : PlistValue(), page->containerView);
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
}

void SAApVideoPreviewController::resolutionSecondInfoDic(const PlistValue& info, const SAVideoView::Ptr& videoView) {
    if (videoView) videoView->setSupportChatType(SAGetCloudDeviceInfo::supportChatTypeWitDict(info));
}

void SAApVideoPreviewController::changeCurrentVideoStatus(int status, const std::string& withErrorString,
                                                          const SAVideoView::Ptr& withVideoView) {
    // A null window is accepted and ignored. Otherwise the stream-change flag is cleared too, so a
    // failure in the middle of a switch does not leave the window marked as switching.
    if (!withVideoView) return;
    withVideoView->setIsChangingSteam(false);
    withVideoView->secondShowConnectERR(withErrorString);
    withVideoView->setVideoStatus(status);
}

// ---- Record events ----

void SAApVideoPreviewController::RecordVideoEventCallBackChannel(int, int withEventState, const NSDictionary& recordInfo) {
    const std::weak_ptr<SAApVideoPreviewController> weak = weakAs<SAApVideoPreviewController>();
    dispatch_async(dispatch_get_main_queue(), [weak, withEventState, info = recordInfo] {
        if (auto page = weak.lock()) page->handleRecordEvent(withEventState, info);
    });
}

void SAApVideoPreviewController::handleRecordEvent(int state, const NSDictionary& infoDictionary) {
    const PlistValue info(infoDictionary);
    switch (state) {
    case 1:
        containerView->setIsRecordingVideo(true);
        recordTimerView()->startOnView(containerView, apPreviewScaled(30));
        return;
    case 3: containerView->setIsRecordingVideo(false); return;
    case 4: break;
    case 5: case 6: case 7:
        containerView->setIsRecordingVideo(false);
        removeTimeView();
        return;
    case 8:
        // The short-recording notice needs a timer that has counted something: at an interval of 0
        // nothing was recorded and no notice appears.
        if (!recordTimerView()->judgeBeforeTime() && recordTimerView()->timeInterval() != 0)
            apPreviewToast("tvm_record_small_fail");
        removeTimeView();
        // Stopped before a picture was written: nothing records any more, so the window must not say it does.
        containerView->setIsRecordingVideo(false);
        return;
    default: return;
    }
    // Finished while the page still counts the recording as running: only its time starts again.
    if (stopRecordType == 1) {
        // This early return leaves recordVideoPath untouched, so the finished file is neither
        // shown nor deleted here, and the recording flag stays set.
        recordTimerView()->setTimeInterval(0);
        return;
    }
    const PlistValue& name = info["result"]["file_name"];
    recordVideoPath = name.isString() ? name.stringValue() : std::string();
    // The length is read before removeTimeView, as it decides everything below: whether the file
    // is kept, shown or deleted.
    const bool longEnough = recordTimerView()->judgeBeforeTime();
    // When event 3 came first, the recording flag is already false and a long enough file takes
    // the later branch, which opens the result only if this page is on top.
    if (longEnough && containerView->isRecordingVideo()) {
        containerView->setIsRecordingVideo(false);
        removeTimeView();
        showRecordView();
        return;
    }
    // Only a file in the started recording's folder with its prefix is ours to delete.
    if (!recordVideoPath.empty() && !longEnough && SARecordingFileTools::isOwnRecording(recordVideoPath, _recordStartPath)) {
        // The error_code overload keeps a failed deletion from throwing; the file then simply
        // stays.
        std::error_code ignored;
        std::filesystem::remove(recordVideoPath, ignored);
    }
    if (longEnough) {
        if (isVisiblePage()) showRecordView();
        else apPreviewToast("tvm_record_save_success");
    } else {
        apPreviewToast("tvm_record_small_fail");
    }
    removeTimeView();
    containerView->setIsRecordingVideo(false);
}

// Created on first use, so record events that arrive before any start still get a valid timer
// view.
const SARTRecordVideoTimerView::Ptr& SAApVideoPreviewController::recordTimerView() {
    if (!_recordTimerView) {
        _recordTimerView = NSAlloc<SARTRecordVideoTimerView>();
        _recordTimerView->initWithFrame(CGRectZero);
    }
    return _recordTimerView;
}

void SAApVideoPreviewController::removeTimeView() {
    // Uses the field instead of recordTimerView(), which would create a view just to remove it.
    if (_recordTimerView) _recordTimerView->takeOffView(false);
}

// ---- Release, the hotspot check and leaving ----

void SAApVideoPreviewController::releaseRecordAndAudioNlocalChannel(int channel, bool openTalk) {
    // Without a showing picture the call does nothing, so repeated calls after a status change are
    // harmless. openTalk set to true leaves a running talk going while recording and sound are
    // still stopped.
    if (!containerView || containerView->videoStatus() != 3) return;
    stopVideo();
    if (containerView->isTalking() && !openTalk) stopDoubleTalkChannel(channel);
    if (containerView->isAudioing()) {
        // The window's flag, the player's sound and the button are switched together so that they
        // agree.
        containerView->setIsAudioing(false);
        QZSPlayerSDK::shareInstanceSDK()->playerControlSoundChannel(kLocalChannel, false);
        voiceButtonStatus(false);
    }
    if (videoDirectionControlView) {
        videoDirectionControlView->hideAlertview();
        videoDirectionControlView.reset();
    }
}

// A mismatch also leaves the page, so this is more than a query. If another page is on top,
// apChangePophRoot does nothing, but the false result still stops connectVideo.
bool SAApVideoPreviewController::judgeCurrentWifiName() {
    const bool onHotspot = SAHotspotTools::isOnHotspotOfDevice(deviceSn);
    if (!onHotspot) apChangePophRoot();
    return onHotspot;
}

void SAApVideoPreviewController::apChangePophRoot() {
    if (!isVisiblePage()) return;
    // A recording is finished and talk stopped before the window goes, so the file stays whole.
    releaseRecordAndAudioNlocalChannel(kLocalChannel, false);
    QZSPlayerSDK::shareInstanceSDK()->disconnect(kLocalChannel);
    STProgressHUD::saas_otherShowErrorWithStatus(apPreviewText("ap_config_wifi_change_tip"));
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
}

void SAApVideoPreviewController::enterBackGround() {
    // Must precede status 0, which would turn the release into a no-op.
    releaseRecordAndAudioNlocalChannel(kLocalChannel, false);
    containerView->setVideoStatus(0);
}

void SAApVideoPreviewController::enterForeground() {
    if (!std::dynamic_pointer_cast<SAApVideoPreviewController>(SAVideoTool::getCurrentViewController())) return;
    const std::weak_ptr<SAApVideoPreviewController> weak = weakAs<SAApVideoPreviewController>();
    dispatch_async(dispatch_get_main_queue(), [weak] {
        // connectVideo checks the network first and leaves the page on a mismatch.
        if (auto page = weak.lock()) page->connectVideo();
    });
}

// The system also sends this after short interruptions that never reach the background, during
// which the network may have changed. Only the network is checked; reconnecting is left to
// enterForeground.
void SAApVideoPreviewController::applicationDidBecomeActive() {
    const std::weak_ptr<SAApVideoPreviewController> weak = weakAs<SAApVideoPreviewController>();
    dispatch_async(dispatch_get_main_queue(), [weak] {
        if (auto page = weak.lock()) page->judgeCurrentWifiName();
    });
}

void SAApVideoPreviewController::back() {
    // Recording and talk are stopped while the channel is still connected, in the same order as in
    // apChangePophRoot.
    releaseRecordAndAudioNlocalChannel(kLocalChannel, false);
    QZSPlayerSDK::shareInstanceSDK()->disconnect(kLocalChannel);
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
}
