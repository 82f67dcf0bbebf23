// The connecting half of the window manager: realtime connect information for the windows (both request
// families at once), the player connects, the windows' player channels and the sweeps after layout changes.
#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSString.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "common/tools/SAVideoTool.h"
#include "live/SAAllConnectViewController.h"
#include "network/requests/SAVideoRequest.h"

namespace {

constexpr int kUsableCode = 1000;
constexpr int kDeviceGoneCode = 3007;

int streamOf(const SAVideoView& window) { return window.streamBtnType() == "HD" ? 0 : 1; }

int slotOf(int localChannel) { return ((localChannel - 1) % 16 + 16) % 16; }

bool connectedOrConnecting(const SAVideoView& window) { return window.videoStatus() == 2 || window.videoStatus() == 3; }

}  // namespace

std::string SAAllConnectViewController::connectTextOf(const PlistValue& entry) {
    // Written without escaping slashes, so nothing needs stripping: a password keeps its "\" and '"'.
    return NSJSONSerialization::stringWithJSONObject(entry, NSJSONWritingPrettyPrinted | NSJSONWritingWithoutEscapingSlashes)
        .value_or(std::string());
}

void SAAllConnectViewController::getMts(const std::vector<SAVideoView::Ptr>& windows) {
    if (windows.empty()) return;
    canOperation = false;
    std::vector<SAVideoView::Ptr> cloudWindows, otherWindows;
    PlistValue cloudEntries = PlistValue::array(), otherEntries = PlistValue::array();
    for (const auto& window : windows) {
        if (!window) continue;
        window->setLoadingNumberValue(0, NSLocalizedString("tvm_secrity_connect", ""));
        window->hiddenErrorTipButton();
        window->showSceneImage();
        window->setConnectErrorCode(0);
        const auto& model = window->channelModel();
        const std::string serial = model ? model->deviceSn : std::string();
        const int remote = model ? model->remoteChannel() : 0;
        if (model && model->accessProtocol == "PUBLICCLOUD") {
            cloudEntries.append(NSDictionary{{"deviceSn", serial}, {"channelId", remote}, {"streamId", streamOf(*window)}});
            cloudWindows.push_back(window);
        } else {
            otherEntries.append(NSDictionary{{"deviceSn", serial}, {"channelId", remote}});
            otherWindows.push_back(window);
        }
    }
    // A newer call's pair is the one that gives operation back.
    const uint64_t round = ++_requestRound;
    publicRequestSuccess = false;
    nimbravaRequestSuccess = false;
    std::weak_ptr<SAAllConnectViewController> weak = std::static_pointer_cast<SAAllConnectViewController>(shared_from_this());
    const auto post = [&](bool cloud, std::vector<SAVideoView::Ptr> list, const PlistValue& entries) {
        if (list.empty()) {
            (cloud ? publicRequestSuccess : nimbravaRequestSuccess) = true;
            canOperationMethod();
            return;
        }
        auto finished = [weak, round, cloud] {
            auto self = weak.lock();
            if (!self || round != self->_requestRound) return;
            (cloud ? self->publicRequestSuccess : self->nimbravaRequestSuccess) = true;
            self->canOperationMethod();
        };
        auto success = [weak, list, finished](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            dispatch_async(dispatch_get_main_queue(), [weak, list, reply, finished] {
                if (auto self = weak.lock()) self->connectVideoView(list, reply);
                finished();
            });
        };
        auto failure = [list, finished](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            dispatch_async(dispatch_get_main_queue(), [list, finished] {
                for (const auto& window : list) window->showSingleLabel(NSLocalizedString("tvm_connect_fail", ""));
                finished();
            });
        };
        const NSDictionary body{{"deviceChannels", entries}};
        if (cloud)
            SAVideoRequest::getDeviceRealtimeWithParame(body, success, failure);
        else
            SAVideoRequest::getCloudDeviceRealtimeWithParame(body, success, failure);
    };
    post(true, cloudWindows, cloudEntries);
    post(false, otherWindows, otherEntries);
}

void SAAllConnectViewController::connectVideoView(const std::vector<SAVideoView::Ptr>& windows, const PlistValue& response) {
    const PlistValue data = response["data"];
    if (!data.isArray()) {
        for (const auto& window : windows) window->showSingleLabel(NSLocalizedString("tvm_connect_fail", ""));
        return;
    }
    const auto& entries = data.arrayValue();
    const bool split = _moreVideoView && !_moreVideoView->isHidden();
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    for (size_t i = 0; i < entries.size() && i < windows.size(); ++i) {
        const auto& window = windows[i];
        const PlistValue& entry = entries[i];
        const int code = int(entry["code"].integerValue());
        if (entry.isDictionary() && code == kUsableCode) {
            window->videoBackView()->setZoomScale(1);
            window->setGetBasicSuccess(false);
            window->setIsModifyPassWord(false);
            window->setIsFountionCloudTip(false);
            window->setIsReqTextChatBack(false);
            window->setIsStreamMediaBack(false);
            window->setConnectChannel(true);
            window->setVideoStatus(2);
            if (const auto& model = window->channelModel()) {
                model->setDeviceUser(entry["user"].stringValue());
                model->devicePwd = entry["password"].stringValue();
            }
            const int remote = window->channelModel() ? window->channelModel()->remoteChannel() : 0;
            sdk->deviceConnect(connectTextOf(entry), window->nLocalChannelNumber(), window->videoView(), remote,
                               streamOf(*window), 0);
            sdk->playerSetStreamIFrameOnlyLocalChannel(window->nLocalChannelNumber(), split && currentWindowNumber >= 5);
        } else {
            if (code == kDeviceGoneCode) backRefresh = true;
            window->showSingleLabel(SAVideoTool::getServeceDetailCode(entry["code"]));
            window->setConnectErrorCode(code + 10000);
        }
    }
}

void SAAllConnectViewController::canOperationMethod() {
    if (!publicRequestSuccess || !nimbravaRequestSuccess) return;
    canOperation = true;
    if (videosScrollView) videosScrollView->setScrollEnabled(true);
    if (_moreVideoView) _moreVideoView->setScrollEnabled(true);
}

std::string SAAllConnectViewController::filterLocalChannelHaveArray(const std::vector<std::string>& used) const {
    for (auto slot = allChannelArray.rbegin(); slot != allChannelArray.rend(); ++slot)
        if (std::find(used.begin(), used.end(), *slot) == used.end()) return *slot;
    return allChannelArray.empty() ? std::string("0") : allChannelArray.back();
}

void SAAllConnectViewController::judgeRepeatLocalChannelVideoView(const SAVideoView::Ptr&) {
    std::vector<std::string> used;
    const int n = currentWindowNumber, p = moreVideoCurrentPage;
    const int end = std::min(p * n, int(videosArray.size()));
    const auto take = [this](const std::string& slot) {
        allChannelArray.erase(std::remove(allChannelArray.begin(), allChannelArray.end(), slot), allChannelArray.end());
    };
    for (int i = std::max(0, (p - 1) * n); i < end; ++i) {
        const auto& window = videosArray[size_t(i)];
        std::string slot = std::to_string(slotOf(window->nLocalChannelNumber()));
        if (std::find(used.begin(), used.end(), slot) != used.end()) {
            slot = filterLocalChannelHaveArray(used);
            window->setNLocalChannelNumber(NSString::intValue(slot) + 1);
        }
        used.push_back(slot);
        take(slot);
    }
}

void SAAllConnectViewController::resetChannelSlots() {
    allChannelArray.clear();
    for (int slot = 0; slot < 16; ++slot) allChannelArray.push_back(std::to_string(slot));
}

void SAAllConnectViewController::moreVideoSweep(int windowNumber, bool slide, const std::vector<SAVideoView::Ptr>&) {
    // The list, page and channels as they are now: the blocks may finish in any order.
    const std::vector<SAVideoView::Ptr> windows = videosArray;
    const int n = windowNumber, p = moreVideoCurrentPage;
    const int first = (p - 1) * n, end = std::min(p * n, int(windows.size()));
    std::vector<bool> pageSlots(16, false);
    for (int i = std::max(0, first); i < end; ++i) pageSlots[size_t(slotOf(windows[size_t(i)]->nLocalChannelNumber()))] = true;
    std::vector<int> toDisconnect;
    std::vector<size_t> stopped;
    for (size_t i = 0; i < windows.size(); ++i) {
        const bool shares = pageSlots[size_t(slotOf(windows[i]->nLocalChannelNumber()))];
        if (shares && !slide) continue;
        toDisconnect.push_back(windows[i]->nLocalChannelNumber());
        stopped.push_back(i);
    }
    std::weak_ptr<SAAllConnectViewController> weak = std::static_pointer_cast<SAAllConnectViewController>(shared_from_this());
    // The disconnects run before the page's windows are connected again (the SDK keeps each channel's calls
    // in order), so none of them can end a connection made after it.
    dispatch_async(dispatch_get_global_queue(0, 0), [weak, windows, toDisconnect, stopped, first, end, n] {
        for (const int channel : toDisconnect) QZSPlayerSDK::shareInstanceSDK()->disconnect(channel);
        dispatch_async(dispatch_get_main_queue(), [weak, windows, stopped, first, end, n] {
            auto self = weak.lock();
            if (!self) return;
            for (const size_t i : stopped)
                if (i < self->videosArray.size() && self->videosArray[i] == windows[i]) windows[i]->setVideoStatus(1);
            std::vector<SAVideoView::Ptr> idle;
            auto sdk = QZSPlayerSDK::shareInstanceSDK();
            for (int i = std::max(0, first); i < end; ++i) {
                const auto& window = windows[size_t(i)];
                if (connectedOrConnecting(*window)) {
                    if (!(n >= 5 && window->isRecordingVideo()))
                        sdk->playerSetStreamIFrameOnlyLocalChannel(window->nLocalChannelNumber(), n >= 5);
                } else {
                    idle.push_back(window);
                }
            }
            if (!self->isChangeScreen) self->getMts(idle);
            if (self->_moreVideoView) self->_moreVideoView->setScrollEnabled(true);
            self->_isChangeSingle = false;
            self->isChangeScreen = false;
            NSRunLoop::mainRunLoop()->cancelScheduledBlock(self->_singleGuard);
            self->_singleGuard = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(kLayoutGuardSeconds, [weak] {
                if (auto again = weak.lock()) again->limitMoreScreenChangeSingleScreen();
            });
        });
    });
}

void SAAllConnectViewController::singlePageSweep(int d) {
    const std::vector<SAVideoView::Ptr> windows = videosArray;
    const int direction = _scrollDirection;
    std::vector<size_t> left;
    if (direction == 1) {
        for (size_t j = size_t(d); j < windows.size(); ++j) left.push_back(j);
    } else if (d > 1) {
        for (size_t j = 0; j + 1 < size_t(d) && j < windows.size(); ++j) left.push_back(j);
    }
    std::vector<int> channels;
    for (const size_t j : left) channels.push_back(windows[j]->nLocalChannelNumber());
    std::weak_ptr<SAAllConnectViewController> weak = std::static_pointer_cast<SAAllConnectViewController>(shared_from_this());
    dispatch_async(dispatch_get_global_queue(0, 0), [weak, windows, left, channels, d, direction] {
        for (const int channel : channels) QZSPlayerSDK::shareInstanceSDK()->disconnect(channel);
        dispatch_async(dispatch_get_main_queue(), [weak, windows, left, d, direction] {
            auto self = weak.lock();
            if (!self) return;
            for (const size_t j : left) {
                const auto& window = windows[j];
                window->videoBackView()->setZoomScale(1);
                window->setVideoStatus(1);
                if (direction == 0) {
                    window->videoView()->setFrame(window->bounds());
                    window->videoBackView()->setFrame(window->bounds());
                }
            }
            if (d >= 1 && size_t(d) <= windows.size()) {
                const auto& window = windows[size_t(d - 1)];
                if (connectedOrConnecting(*window))
                    window->setConnectInfoTVSizeWindowNumber(1);
                else
                    self->getMts({window});
            }
            self->selectedChannel = d;
            self->tell(self->operationVideoDelegate,
                       [&](auto& delegate) { delegate.changeNavTitleContentChannel(d, self->currentWindowNumber); });
        });
    });
}

void SAAllConnectViewController::switchSweep(const SAVideoView::Ptr& window, std::function<void()> then) {
    _isChnageMore = false;
    for (const auto& other : videosArray)
        if (other != window) other->setVideoStatus(1);
    const int kept = slotOf(window->nLocalChannelNumber()) + 1;
    std::weak_ptr<SAAllConnectViewController> weak = std::static_pointer_cast<SAAllConnectViewController>(shared_from_this());
    dispatch_async(dispatch_get_global_queue(0, 0), [weak, kept, then = std::move(then)] {
        for (int channel = 1; channel <= 16; ++channel)
            if (channel != kept) QZSPlayerSDK::shareInstanceSDK()->disconnect(channel);
        dispatch_async(dispatch_get_main_queue(), [weak, then] {
            if (weak.lock()) then();
        });
    });
}
