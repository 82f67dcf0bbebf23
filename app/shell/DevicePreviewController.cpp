/*
 * Plays one channel of one device in a single video window. The window and its channel model are
 * built from _device when the view loads, so setDevice has to come first; appearing connects, and
 * leaving disconnects. The SDK reports through VideoEventCallBackChannel, which moves each event
 * to the main queue, where handleVideoEvent turns its state into progress, a live picture or a
 * failure text. _connected records that the SDK accepted the last connect call, not that a picture
 * is playing.
 */
#include "shell/DevicePreviewController.h"

#include <cstdlib>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIScrollView.h"
#include "common/tools/SAVideoTool.h"
#include "home/SAChannelModel.h"
#include "network/SAAppSettings.h"
#include "network/devicelink/SAPreConnect.h"

namespace {

// A missing key yields one shared empty value, so reads can be chained without a test. For a key
// that is present the reference points into the dictionary and lasts no longer than it does.
const PlistValue& previewMember(const NSDictionary& dictionary, const char* key) {
    static const PlistValue none;
    auto found = dictionary.find(key);
    return found == dictionary.end() ? none : found->second;
}

}  // namespace

// Splits at the first colon: "SN1:3" gives serial SN1 and channel 3, while "SN1", "SN1:0" and
// "SN1:x" all give channel 1. An empty protocol variable keeps the default, but an empty password
// variable is taken as it is.
std::optional<DevicePreviewController::Device> DevicePreviewController::deviceFromEnvironment() {
    const char* named = std::getenv("NIMBRAVA_PREVIEW_DEVICE");
    if (!named || !*named) return std::nullopt;
    Device device;
    std::string text = named;
    if (auto colon = text.find(':'); colon != std::string::npos) {
        // The number is read before the resize below cuts it off the text.
        device.channel = std::max(1, std::atoi(text.c_str() + colon + 1));
        text.resize(colon);
    }
    device.serial = text;
    if (const char* password = std::getenv("NIMBRAVA_PREVIEW_PASSWORD")) device.password = password;
    if (const char* protocol = std::getenv("NIMBRAVA_PREVIEW_PROTOCOL"); protocol && *protocol)
        device.accessProtocol = protocol;
    return device;
}

// The channel goes into channelCnt as its number counted from 1, so channel 3 is written as "3"
// here while connect() passes 2 to the SDK. A port of zero or less leaves the model's own value.
std::string DevicePreviewController::connectInfoFor(const Device& device) {
    const auto& settings = SAAppSettings::shared();
    SADeviceBaseModel model;
    model.deviceSn = device.serial;
    model.deviceIp = settings.deviceStreamHost;
    if (settings.deviceStreamPort > 0) model.devicePort = std::to_string(settings.deviceStreamPort);
    model.devicePwd = device.password;
    model.setDeviceUser(device.user);
    model.accessProtocol = device.accessProtocol;
    model.channelCnt = std::to_string(device.channel);
    return SAPreConnect::connectInfoText(model);
}

void DevicePreviewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto page = view();
    page->setBackgroundColor(UIColor::whiteColor());
    CGRect bounds = page->bounds();
    // A 16:9 window centred vertically: on a 320 by 568 page it is 180 high and starts at 194.
    const CGFloat width = bounds.size.width, height = width * 9 / 16;
    _videoView = NSAlloc<SAVideoView>();
    _videoView->initWithFrame(CGRectMake(0, (bounds.size.height - height) / 2, width, height));
    _videoView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin |
                                    UIViewAutoresizingFlexibleBottomMargin);
    // This number identifies the window to the SDK: connecting, disconnecting and the event filter
    // all have to use the same one.
    _videoView->setNLocalChannelNumber(1);
    auto channel = NSNew<SAChannelModel>();
    channel->deviceSn = _device.serial;
    channel->channelId = std::to_string(_device.channel - 1);  // the service numbers channels from 0
    channel->accessProtocol = _device.accessProtocol;
    channel->devicePwd = _device.password;
    _videoView->setChannelModel(channel);
    page->addSubview(_videoView);
}

void DevicePreviewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // Appearing again without a disconnect in between keeps the running connection.
    if (!_connected) connect();
}

void DevicePreviewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    // The flag is only set by connect(), which needs the window, so the pointer is valid here.
    if (_connected) QZSPlayerSDK::shareInstanceSDK()->disconnect(_videoView->nLocalChannelNumber());
    _connected = false;
}

// Clears the window back to its loading look before asking the SDK, so an error from an earlier
// try does not stay on screen. Does nothing until viewDidLoad has made the window.
void DevicePreviewController::connect() {
    if (!_videoView) return;
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    _videoView->setLoadingNumberValue(0, "");
    _videoView->hiddenErrorTipButton();
    _videoView->showSceneImage();
    _videoView->setConnectErrorCode(0);
    // Set before the connect call so that the first events find a receiver; the weak pointer keeps
    // the SDK from holding the page alive.
    sdk->setConnectDelegate(std::weak_ptr<ConnectDelegate>(NSWeak(this)));
    const int stream = _videoView->streamBtnType() == "HD" ? 0 : _device.stream;
    // Zero means the request was accepted; the real outcome arrives later as video events.
    _connected = sdk->deviceConnect(connectInfoFor(_device), _videoView->nLocalChannelNumber(), _videoView->videoView(),
                                    _device.channel - 1, stream, 0) == 0;
    if (!_connected) showFailure(NSLocalizedString("tvm_connect_fail", ""));
}

// The message is copied into the block because the caller's reference may be gone when the block
// runs. The weak pointer drops events for a closed page, and the number check drops those of other
// windows.
void DevicePreviewController::VideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& withMsg) {
    auto weak = NSWeak(this);
    dispatch_async(dispatch_get_main_queue(), [weak, channel, withEventState, withMsg] {
        auto page = weak.lock();
        if (page && page->_videoView && channel == page->_videoView->nLocalChannelNumber())
            page->handleVideoEvent(withEventState, withMsg);
    });
}

// Leaves _connected alone, so a page that failed after an accepted connect still disconnects on
// leaving. Callers set the error code themselves afterwards.
void DevicePreviewController::showFailure(const std::string& text) {
    _videoView->setIsChangingSteam(false);
    _videoView->setIsShowVideoView(1);
    _videoView->secondShowConnectERR(text);
    _videoView->setVideoStatus(1);
}

// Uses the window without a test, so it may be called only once the view has loaded. Progress runs
// from 30 in state 1 to 60 in state 7, and the first frame in state 9 ends it.
void DevicePreviewController::handleVideoEvent(int state, const NSDictionary& msg) {
    auto& window = *_videoView;
    switch (state) {
        case 0: break;
        case 1:
            window.setVideoStatus(2);
            window.setLoadingNumberValue(30, "");
            window.showSceneImage();
            window.setSupportChatType(3);
            break;
        case 2:
        case 3:
        case 4: {
            // The three states share one path because the message's code, not the state, selects
            // the text and the stored error code.
            const PlistValue& code = previewMember(msg, "code");
            window.setIsOpenEncrypt(false);
            showFailure(SAVideoTool::getConnectDetailCode(code));
            window.setConnectErrorCode(code.intValue());
            break;
        }
        case 6:
            window.setIsOpenEncrypt(false);
            showFailure(NSLocalizedString("tvm_device_connect_end", ""));
            window.setConnectErrorCode(6);
            break;
        case 7:
            window.setLoadingNumberValue(60, "");
            window.showSceneImage();
            break;
        case 8:
            showFailure(NSLocalizedString("tvm_decode_fail", ""));
            window.setConnectErrorCode(8);
            break;
        case 9:
            // The first drawn frame: the saved picture over the stream goes.
            window.stopConnectTimer();
            window.areaStopTimerAndProgress();
            window.hiddenSceneImage();
            window.setVideoStatus(3);
            window.videoBackView()->setMinimumZoomScale(1);
            window.videoBackView()->setZoomScale(1);
            window.videoBackView()->setMaximumZoomScale(4);
            break;
        case 10: window.setIsOpenEncrypt(true); break;
        case 11:
            showFailure(NSLocalizedString("tvm_password_fail", ""));
            window.setConnectErrorCode(11);
            break;
        case 12:
            // The old connection is ended first because connect() reuses the same local channel
            // number.
            QZSPlayerSDK::shareInstanceSDK()->disconnect(window.nLocalChannelNumber());
            connect();
            break;
        case 13: break;  // basic information: asked for by the live pages only
        case 14: window.showConnectTypeLabel(previewMember(previewMember(msg, "result").dictionaryValue(), "mode").stringValue()); break;
        // A state without a case, such as 5, shows the general failure and leaves the stored error
        // code unchanged.
        default: showFailure(NSLocalizedString("tvm_connect_fail", "")); break;
    }
}
