// The PTZ page's live video: connect information from the device service by protocol, stream 1 on player
// window 1, and the window's video events. Every failure the player reports leaves the page.
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "common/tools/SAVideoTool.h"
#include "live/SAAllConnectViewController.h"
#include "network/requests/SAVideoRequest.h"
#include "ptz/SASingleCloudControlController.h"

namespace {

std::string cloudVideoText(const char* key) { return NSLocalizedString(key, ""); }

// Stream 0 is asked for only when the window's button reads "HD"; any other text gives stream 1.
int cloudVideoStream(const SAVideoView& window) { return window.streamBtnType() == "HD" ? 0 : 1; }

}  // namespace

// Asks the service how to reach the device; connectResponse then hands the answer to the player.
// It runs when the page loads and again on each return to the foreground, and does nothing once
// the page is left.
void SASingleCloudControlController::connectVideo() {
    if (_isLeft || !_containerView) return;
    _containerView->setLoadingNumberValue(0, cloudVideoText("tvm_secrity_connect"));
    const auto& channel = _containerView->channelModel();
    const std::string serial = channel ? channel->deviceSn : std::string();
    const long long remote = channel ? channel->remoteChannel() : 0;
    // The protocol decides two things together: whether the body carries a streamId, and which of
    // the two requests at the end is sent.
    const bool cloud = channel && channel->accessProtocol == "PUBLICCLOUD";
    NSDictionary entry{{"deviceSn", PlistValue(serial)}, {"channelId", PlistValue(remote)}};
    if (cloud) entry["streamId"] = PlistValue(static_cast<long long>(cloudVideoStream(*_containerView)));
    PlistValue entries = PlistValue::array();
    entries.append(PlistValue(std::move(entry)));
    const NSDictionary body{{"deviceChannels", entries}};

    // Only the newest request connects: a reply overtaken by a later connect (back from the background
    // while the first was on its way) is dropped.
    const uint64_t round = ++_connectRound;
    const std::weak_ptr<SASingleCloudControlController> weak = weakAs<SASingleCloudControlController>();
    // The checks are made on the main queue, right before the reply is used, because the page may
    // be left or connect again while the block waits. If round 1 answers after round 2 has begun,
    // 1 no longer equals _connectRound and the reply is dropped.
    auto success = [weak, round](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
        dispatch_async(dispatch_get_main_queue(), [weak, round, reply] {
            auto page = weak.lock();
            if (page && !page->_isLeft && round == page->_connectRound) page->connectResponse(reply);
        });
    };
    auto failure = [weak, round](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
        dispatch_async(dispatch_get_main_queue(), [weak, round] {
            auto page = weak.lock();
            if (page && !page->_isLeft && round == page->_connectRound)
                page->_containerView->showSingleLabel(cloudVideoText("tvm_connect_fail"));
        });
    };
    if (cloud)
        SAVideoRequest::getDeviceRealtimeWithParame(body, success, failure);
    else
        SAVideoRequest::getCloudDeviceRealtimeWithParame(body, success, failure);
}

// Goes through the entries of "data" and starts the player for those with code 1000. A missing,
// empty or wrongly typed "data" shows the connection failure and leaves the page open.
void SASingleCloudControlController::connectResponse(const PlistValue& reply) {
    if (_isLeft || !_containerView) return;
    const PlistValue data = reply.isDictionary() ? reply["data"] : PlistValue();
    if (!data.isArray() || data.count() == 0) {
        _containerView->showSingleLabel(cloudVideoText("tvm_connect_fail"));
        return;
    }
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    for (const PlistValue& entry : data.arrayValue()) {
        // An entry that is not a dictionary counts as code 0, so it fails the test below and is
        // stored as error code 0 + 10000 = 10000.
        const long long code = entry.isDictionary() ? entry["code"].integerValue() : 0;
        if (!entry.isDictionary() || code != 1000) {
            _containerView->showSingleLabel(SAVideoTool::getServeceDetailCode(entry.isDictionary() ? entry["code"] : PlistValue()));
            _containerView->setConnectErrorCode(int(code + 10000));
            // A failed entry does not end the loop; a later one can still connect.
            continue;
        }
        _containerView->beginConnecting();
        const auto& channel = _containerView->channelModel();
        if (channel) {
            // The login from the reply is kept on the channel model, which the video view shares
            // with the page.
            channel->setDeviceUser(entry["user"].stringValue());
            channel->devicePwd = entry["password"].stringValue();
        }
        // Written as the live windows write it: nothing escaped that would need stripping, so a password
        // keeps its "\" and '"'.
        const std::string text = SAAllConnectViewController::connectTextOf(entry);
        // Set before deviceConnect, so the page is already listening when the connection reports
        // its first event.
        sdk->setConnectDelegate(weakAs<ConnectDelegate>());
        ++_connectCount;
        sdk->deviceConnect(text, kLocalChannel, _containerView->videoView(), channel ? channel->remoteChannel() : 0,
                           cloudVideoStream(*_containerView), 0);
    }
}

// Passes the player's event to the main queue, where the views may be touched. The message is
// copied into the block because the reference need not outlive this call, and _isLeft is tested
// there so that events after leaving are dropped.
void SASingleCloudControlController::VideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& withMsg) {
    // The page plays window 1 only: an event of another window (one the live page let go) is not its own.
    if (channel != kLocalChannel) return;
    const std::weak_ptr<SASingleCloudControlController> weak = weakAs<SASingleCloudControlController>();
    dispatch_async(dispatch_get_main_queue(), [weak, withEventState, msg = withMsg] {
        auto page = weak.lock();
        if (page && !page->_isLeft) page->handleVideoEvent(withEventState, msg);
    });
}

// Turns the player's state into what the window shows. States 1 and 7 move the progress to 30 and
// 60, state 9 shows the picture, and the failing states go through failWithText, which ends in
// leaving the page.
void SASingleCloudControlController::handleVideoEvent(int state, const NSDictionary& msg) {
    const PlistValue message(msg);
    switch (state) {
    case 1:
        _containerView->setVideoStatus(2);
        _containerView->setIsShowVideoView(2);
        _containerView->setLoadingNumberValue(30, cloudVideoText("tvm_secrity_connect"));
        _containerView->showSceneImage();
        return;
    case 2: case 3: case 4: failWithText(SAVideoTool::getConnectDetailCode(message["code"])); return;
    case 5: failWithText(cloudVideoText("tvm_connect_fail")); return;
    case 6: failWithText(cloudVideoText("tvm_device_connect_end")); return;
    case 7:
        _containerView->setLoadingNumberValue(60, cloudVideoText("tvm_secrity_connect"));
        _containerView->showSceneImage();
        return;
    case 8: failWithText(cloudVideoText("tvm_decode_fail")); return;
    case 9: videoPlaying(); return;
    case 11: failWithText(cloudVideoText("tvm_password_fail")); return;
    case 14: {
        // The mode lies one level down, under "result". Anything but a string is shown as an empty
        // label.
        const PlistValue& mode = message["result"]["mode"];
        _containerView->showConnectTypeLabel(mode.isString() ? mode.stringValue() : std::string());
        return;
    }
    case 0: case 10: case 12: case 13: return;
    default:
        // States above 14 count as failures, while negative ones fall through without effect.
        if (state > 14) failWithText(cloudVideoText("tvm_connect_fail"));
        return;
    }
}

// Switches the window from connecting to playing. From here on showItemViewWithIndex shows and
// hides the preset buttons, since it tests for the status 3 set below.
void SASingleCloudControlController::videoPlaying() {
    _containerView->stopConnectTimer();
    // The picture plays: the connecting indicator (black without a saved picture) and the saved picture go,
    // as on the live page, or the video stays hidden under them.
    _containerView->areaStopTimerAndProgress();
    _containerView->hiddenSceneImage();
    _containerView->setVideoStatus(3);
    _containerView->setIsShowVideoView(3);
    const auto& zoom = _containerView->videoBackView();
    zoom->setDelegate(weakAs<UIScrollViewDelegate>());
    // Minimum, current and maximum scale are all 1, so the picture cannot be zoomed here.
    zoom->setMinimumZoomScale(1);
    zoom->setZoomScale(1);
    zoom->setMaximumZoomScale(1);
    // The video may start while another tab is open, and the button belongs to the first tab only.
    // On a later switch to that tab showItemViewWithIndex brings it out.
    if (_categoryView && _categoryView->selectedIndex() == 0) _addPresetBtn->setHidden(false);
}

void SASingleCloudControlController::failWithText(const std::string& text) {
    changeCurrentVideoStatus(1, text, _containerView);
}

// Records the failure on the window and then leaves through methodBack. With a null view nothing
// happens at all, so the page is not left either.
void SASingleCloudControlController::changeCurrentVideoStatus(int status, const std::string& withErrorString,
                                                             const SAVideoView::Ptr& withVideoView) {
    if (!withVideoView) return;
    withVideoView->setIsChangingSteam(false);
    withVideoView->setIsShowVideoView(1);
    withVideoView->secondShowConnectERR(withErrorString);
    withVideoView->setVideoStatus(status);
    // Comes last, because it stops a running recording and begins to pop the page; the window must
    // already carry its error text and status.
    methodBack();
}
