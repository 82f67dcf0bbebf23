// The connecting half of the window manager: realtime connect information for the windows (both request
// families at once), the player connects, the windows' player channels and the sweeps after layout changes.
#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSString.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UINavigationController.h"
#include "common/tools/SAVideoTool.h"
#include "live/SAAllConnectViewController.h"
#include "network/requests/SAVideoRequest.h"
#include "timeline/SAVideoPlayBackViewController.h"

namespace {

constexpr int kUsableCode = 1000;
constexpr int kDeviceGoneCode = 3007;

// Every type other than "HD" asks for stream 1.
int allConnectStream(const SAVideoView& window) { return window.streamBtnType() == "HD" ? 0 : 1; }

// Maps a 1-based player channel to a slot from 0 to 15: 1 gives 0, 16 gives 15 and 17 wraps to 0.
// The added 16 keeps channel 0 in range, since -1 % 16 is -1 in C++; it gives 15.
int slotOf(int localChannel) { return ((localChannel - 1) % 16 + 16) % 16; }

// The sweeps use this to leave a running window connected instead of requesting its information
// again.
bool connectedOrConnecting(const SAVideoView& window) { return window.videoStatus() == 2 || window.videoStatus() == 3; }

}  // namespace

std::string SAAllConnectViewController::connectTextOf(const PlistValue& entry) {
    // Written without escaping slashes, so nothing needs stripping: a password keeps its "\" and '"'.
    return NSJSONSerialization::stringWithJSONObject(entry, NSJSONWritingPrettyPrinted | NSJSONWritingWithoutEscapingSlashes)
        .value_or(std::string());
}

// Splits the windows by access protocol, sends one request per family and lets connectVideoView
// start the players from each reply. Operation stays blocked from here until canOperationMethod
// has seen both families finish. An empty list, or a page already left, changes nothing.
void SAAllConnectViewController::getMts(const std::vector<SAVideoView::Ptr>& windows) {
    if (windows.empty() || _pageLeft) return;
    canOperation = false;
    std::vector<SAVideoView::Ptr> cloudWindows, otherWindows;
    // Entries and windows are appended in step, because the reply is matched to the windows by
    // index alone. A null window is skipped in both lists.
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
            cloudEntries.append(
                NSDictionary{{"deviceSn", serial}, {"channelId", remote}, {"streamId", allConnectStream(*window)}});
            cloudWindows.push_back(window);
        } else {
            // A window without a model lands here too, with an empty serial and channel 0, and so
            // still gets an answer to show.
            otherEntries.append(NSDictionary{{"deviceSn", serial}, {"channelId", remote}});
            otherWindows.push_back(window);
        }
    }
    // A newer call's pair is the one that gives operation back.
    const uint64_t round = ++_requestRound;
    // A reply may act on a window only while its pair of pointer and round is in this set. Erasing
    // the pair is how runSweep and letGoAllWindows cancel an answer on its way. A newer round
    // leaves older pairs in place, so an older reply can still serve its windows.
    for (const auto* list : {&cloudWindows, &otherWindows})
        for (const auto& window : *list) _awaitingReply.emplace(window.get(), round);
    // Both flags are cleared before either post, since an empty family sets its own flag at once.
    publicRequestSuccess = false;
    nimbravaRequestSuccess = false;
    std::weak_ptr<SAAllConnectViewController> weak = std::static_pointer_cast<SAAllConnectViewController>(shared_from_this());
    // Captures by reference because it runs only inside this method; the handlers that outlive the
    // call capture their values by copy.
    const auto post = [&](bool cloud, std::vector<SAVideoView::Ptr> list, const PlistValue& entries) {
        // An empty family counts as finished. With cloud windows only, the second post sets its
        // flag immediately and operation returns when the cloud request ends.
        if (list.empty()) {
            (cloud ? publicRequestSuccess : nimbravaRequestSuccess) = true;
            canOperationMethod();
            return;
        }
        auto finished = [weak, round, cloud] {
            auto self = weak.lock();
            // A late answer from an earlier round must not mark the current round's request as
            // finished while that one is still running.
            if (!self || round != self->_requestRound) return;
            (cloud ? self->publicRequestSuccess : self->nimbravaRequestSuccess) = true;
            self->canOperationMethod();
        };
        auto success = [weak, list, round, finished](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // Windows and flags are touched on the main queue, and finished runs last, so
            // operation does not return before this reply's windows have been handled.
            dispatch_async(dispatch_get_main_queue(), [weak, list, round, reply, finished] {
                if (auto self = weak.lock()) self->connectVideoView(self->takeAwaited(list, round), reply);
                finished();
            });
        };
        auto failure = [weak, list, round, finished](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            // A failed request also ends with finished; otherwise one failure would leave
            // operation blocked.
            dispatch_async(dispatch_get_main_queue(), [weak, list, round, finished] {
                if (auto self = weak.lock())
                    for (const auto& window : self->takeAwaited(list, round))
                        if (window) window->showSingleLabel(NSLocalizedString("tvm_connect_fail", ""));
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

// Takes windows and reply entries pairwise by index. Without a data array every window shows the
// failure text; with an array shorter than the list, the remaining windows are left as they are.
void SAAllConnectViewController::connectVideoView(const std::vector<SAVideoView::Ptr>& windows, const PlistValue& response) {
    const PlistValue data = response["data"];
    if (!data.isArray()) {
        for (const auto& window : windows)
            if (window) window->showSingleLabel(NSLocalizedString("tvm_connect_fail", ""));
        return;
    }
    const auto& entries = data.arrayValue();
    const bool split = _moreVideoView && !_moreVideoView->isHidden();
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    for (size_t i = 0; i < entries.size() && i < windows.size(); ++i) {
        const auto& window = windows[i];
        if (!window) continue;  // let go since it was asked for
        const PlistValue& entry = entries[i];
        const int code = int(entry["code"].integerValue());
        if (entry.isDictionary() && code == kUsableCode) {
            window->beginConnecting();
            // The credentials from the reply are kept on the model. A window without a model still
            // connects, with remote channel 0.
            if (const auto& model = window->channelModel()) {
                model->setDeviceUser(entry["user"].stringValue());
                model->devicePwd = entry["password"].stringValue();
            }
            const int remote = window->channelModel() ? window->channelModel()->remoteChannel() : 0;
            sdk->deviceConnect(connectTextOf(entry), window->nLocalChannelNumber(), window->videoView(), remote,
                               allConnectStream(*window), 0);
            // Only a visible split view with five or more windows asks for I-frames alone: nine
            // windows pass true, four pass false.
            sdk->playerSetStreamIFrameOnlyLocalChannel(window->nLocalChannelNumber(), split && currentWindowNumber >= 5);
        } else {
            if (code == kDeviceGoneCode) backRefresh = true;
            window->showSingleLabel(SAVideoTool::getServeceDetailCode(entry["code"]));
            // The offset keeps the stored value apart from the 0 that getMts sets for no error;
            // code 3007 is stored as 13007.
            window->setConnectErrorCode(code + 10000);
        }
    }
}

// The result has the length of the input, with null for each window no longer awaited, so the
// indexes still match the reply: A, B, C with B let go gives A, null, C. Erasing the pair also
// means it can be claimed only once.
std::vector<SAVideoView::Ptr> SAAllConnectViewController::takeAwaited(const std::vector<SAVideoView::Ptr>& windows,
                                                                     uint64_t round) {
    std::vector<SAVideoView::Ptr> awaited;
    for (const auto& window : windows)
        awaited.push_back(window && _awaitingReply.erase({window.get(), round}) ? window : nullptr);
    return awaited;
}

// True from the start of a sweep that lets the window go until the main queue block of the last
// such sweep has run.
bool SAAllConnectViewController::isLettingGo(const SAVideoView::Ptr& window) const {
    return window && _lettingGo.count(window.get());
}

// Replies still on their way find no awaited window, and the flag makes later getMts calls return
// at once.
void SAAllConnectViewController::letGoAllWindows() {
    _awaitingReply.clear();
    _pageLeft = true;
}

// Called after each family finishes; the first call returns here because the other flag is still
// false.
void SAAllConnectViewController::canOperationMethod() {
    if (!publicRequestSuccess || !nimbravaRequestSuccess) return;
    canOperation = true;
    if (videosScrollView) videosScrollView->setScrollEnabled(true);
    if (_moreVideoView) _moreVideoView->setScrollEnabled(true);
}

// Searches from the back, so the highest free slot is handed out first. When every listed slot is
// used it returns the last one, and "0" when the list is empty, so the result is not certain to be
// unused.
std::string SAAllConnectViewController::filterLocalChannelHaveArray(const std::vector<std::string>& used) const {
    for (auto slot = allChannelArray.rbegin(); slot != allChannelArray.rend(); ++slot)
        if (std::find(used.begin(), used.end(), *slot) == used.end()) return *slot;
    return allChannelArray.empty() ? std::string("0") : allChannelArray.back();
}

// Gives the windows of the current page distinct slots, the earlier window keeping its own. With
// channels 1 and 17 on a page and a full list, both map to slot 0; the second receives slot 15 and
// becomes channel 16. Slots are only taken from the list here, and resetChannelSlots puts them
// back.
void SAAllConnectViewController::judgeRepeatLocalChannelVideoView(const SAVideoView::Ptr&) {
    std::vector<std::string> used;
    const int n = currentWindowNumber, p = moreVideoCurrentPage;
    const int end = std::min(p * n, int(videosArray.size()));
    const auto take = [this](const std::string& slot) {
        allChannelArray.erase(std::remove(allChannelArray.begin(), allChannelArray.end(), slot), allChannelArray.end());
    };
    // Pages count from 1: page 2 with 4 windows covers indexes 4 to 7, cut off at the end of the
    // list.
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

// Disconnects the channels away from the main queue, then runs done on the main queue. Nothing
// runs at the end if the controller is gone by then, so done must not be relied on for cleanup.
void SAAllConnectViewController::runSweep(std::vector<int> channels, std::vector<SAVideoView::Ptr> letGo,
                                          std::function<void()> done) {
    for (const auto& window : letGo) {
        // A count rather than a flag, because sweeps can overlap: a window in two of them stays
        // marked until the second has ended.
        ++_lettingGo[window.get()];
        // Drops the window's awaited replies of every round, so that a late answer cannot
        // reconnect it during or after the sweep.
        std::erase_if(_awaitingReply, [&](const auto& awaited) { return awaited.first == window.get(); });
    }
    // One queue for every sweep: the blocks of two sweeps running at once could finish in any order, and the
    // older one's resets would land on the newer layout's windows after it had connected them.
    static const dispatch_queue_t sweeps = dispatch_queue_create("SAAllConnectViewController.sweep", DISPATCH_QUEUE_SERIAL);
    std::weak_ptr<SAAllConnectViewController> weak = std::static_pointer_cast<SAAllConnectViewController>(shared_from_this());
    dispatch_async(sweeps, [weak, channels = std::move(channels), letGo = std::move(letGo), done = std::move(done)] {
        for (const int channel : channels) QZSPlayerSDK::shareInstanceSDK()->disconnect(channel);
        // Every event of the ended connections was queued before this block.
        dispatch_async(dispatch_get_main_queue(), [weak, letGo, done] {
            auto self = weak.lock();
            if (!self) return;
            for (const auto& window : letGo) {
                const auto marked = self->_lettingGo.find(window.get());
                if (marked != self->_lettingGo.end() && --marked->second <= 0) self->_lettingGo.erase(marked);
            }
            done();
        });
    });
}

// Stops the windows outside the current page and then connects the idle ones on it. With slide
// set, the page's own windows are stopped as well and connected afresh. For 16 windows on channels
// 1 to 16, four per page and page 2, indexes 4 to 7 stay and the other twelve are stopped.
void SAAllConnectViewController::moreVideoSweep(int windowNumber, bool slide, const std::vector<SAVideoView::Ptr>&) {
    // The list, page and channels as they are now.
    const std::vector<SAVideoView::Ptr> windows = videosArray;
    const int n = windowNumber, p = moreVideoCurrentPage;
    const int first = (p - 1) * n, end = std::min(p * n, int(windows.size()));
    // Marked by slot and not by window: a window off the page can share a channel with one on it,
    // and disconnecting that channel would cut the visible picture.
    std::vector<bool> pageSlots(16, false);
    for (int i = std::max(0, first); i < end; ++i) pageSlots[size_t(slotOf(windows[size_t(i)]->nLocalChannelNumber()))] = true;
    std::vector<int> toDisconnect;
    std::vector<size_t> stopped;
    std::vector<SAVideoView::Ptr> letGo;
    // Channel 1 stays with the cloud playback page while it shows, a guide or sheet over it included.
    bool playbackShown = false;
    for (auto shown = SAVideoTool::getCurrentViewController(); shown && !playbackShown;
         shown = shown->presentingViewController()) {
        auto navigation = std::dynamic_pointer_cast<UINavigationController>(shown);
        playbackShown = std::dynamic_pointer_cast<SAVideoPlayBackViewController>(shown) ||
                        (navigation && std::dynamic_pointer_cast<SAVideoPlayBackViewController>(navigation->topViewController()));
    }
    for (size_t i = 0; i < windows.size(); ++i) {
        const int channel = windows[i]->nLocalChannelNumber();
        const bool shares = pageSlots[size_t(slotOf(channel))];
        if (shares && !slide) continue;
        // Recorded before the playback check, so a window whose channel 1 is spared still has its
        // status reset, though its connection is not ended.
        stopped.push_back(i);
        if (!shares && channel == 1 && playbackShown) continue;
        toDisconnect.push_back(channel);
        letGo.push_back(windows[i]);
    }
    // Numbers this layout so that its closing block can tell whether a newer one has started
    // meanwhile.
    const uint64_t sweep = ++_sweepRound;
    // Set by the owner for this layout alone (a turn of the phone re-lays out without reconnecting).
    const bool changeScreen = isChangeScreen;
    std::weak_ptr<SAAllConnectViewController> weak = std::static_pointer_cast<SAAllConnectViewController>(shared_from_this());
    runSweep(std::move(toDisconnect), std::move(letGo), [weak, windows, stopped, first, end, n, sweep, changeScreen] {
        auto self = weak.lock();
        if (!self) return;
        // The list may have changed while the sweep ran, so a window is reset only if it is still
        // at the same index. This comes before the round check because these connections have
        // ended even if a newer layout has taken over.
        for (const size_t i : stopped)
            if (i < self->videosArray.size() && self->videosArray[i] == windows[i]) windows[i]->setVideoStatus(1);
        // A layout asked for meanwhile connects its own page and opens the guards when its sweep ends.
        if (sweep != self->_sweepRound) return;
        std::vector<SAVideoView::Ptr> idle;
        auto sdk = QZSPlayerSDK::shareInstanceSDK();
        for (int i = std::max(0, first); i < end; ++i) {
            const auto& window = windows[size_t(i)];
            if (connectedOrConnecting(*window)) {
                // Windows still running only have their frame mode adjusted to the new count. In a
                // layout of five or more a recording window keeps its mode, so the recording does
                // not drop to I-frames.
                if (!(n >= 5 && window->isRecordingVideo()))
                    sdk->playerSetStreamIFrameOnlyLocalChannel(window->nLocalChannelNumber(), n >= 5);
            } else {
                idle.push_back(window);
            }
        }
        // With no idle windows getMts returns at once and does not block operation.
        if (!changeScreen) self->getMts(idle);
        if (self->_moreVideoView) self->_moreVideoView->setScrollEnabled(true);
        self->_isChangeSingle = false;
        self->isChangeScreen = false;
        // Cancels the guard of an earlier layout first, so that only one is pending and its delay
        // counts from the latest sweep.
        NSRunLoop::mainRunLoop()->cancelScheduledBlock(self->_singleGuard);
        self->_singleGuard = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(kLayoutGuardSeconds, [weak] {
            if (auto again = weak.lock()) again->limitMoreScreenChangeSingleScreen();
        });
    });
}

// Ends the windows the user scrolled away from and connects the one at page d, counted from 1.
// With six windows and d = 3, direction 1 ends indexes 3 to 5, and any other direction ends 0 and
// 1.
void SAAllConnectViewController::singlePageSweep(int d) {
    const std::vector<SAVideoView::Ptr> windows = videosArray;
    // Copied because a further scroll may change the member before the sweep's closing block runs.
    const int direction = _scrollDirection;
    std::vector<size_t> left;
    if (direction == 1) {
        for (size_t j = size_t(d); j < windows.size(); ++j) left.push_back(j);
    } else if (d > 1) {
        for (size_t j = 0; j + 1 < size_t(d) && j < windows.size(); ++j) left.push_back(j);
    }
    std::vector<int> channels;
    std::vector<SAVideoView::Ptr> letGo;
    for (const size_t j : left) {
        channels.push_back(windows[j]->nLocalChannelNumber());
        letGo.push_back(windows[j]);
    }
    std::weak_ptr<SAAllConnectViewController> weak = std::static_pointer_cast<SAAllConnectViewController>(shared_from_this());
    runSweep(std::move(channels), std::move(letGo), [weak, windows, left, d, direction] {
        auto self = weak.lock();
        if (!self) return;
        for (const size_t j : left) {
            const auto& window = windows[j];
            // The zoom is undone so that the window shows at normal scale when it is next scrolled
            // to.
            window->videoBackView()->setZoomScale(1);
            window->setVideoStatus(1);
            if (direction == 0) {
                window->videoView()->setFrame(window->bounds());
                window->videoBackView()->setFrame(window->bounds());
            }
        }
        // A page outside the list connects nothing, but the selection and the title below are
        // still updated. A window already running is only told the new layout size; any other goes
        // through getMts.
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
}

// Leaves a single window connected and runs then once all other channels are closed. Unlike the
// other sweeps it resets the statuses at once, before the disconnects are done.
void SAAllConnectViewController::switchSweep(const SAVideoView::Ptr& window, std::function<void()> then) {
    _isChnageMore = false;
    std::vector<SAVideoView::Ptr> others;
    for (const auto& other : videosArray)
        if (other != window) {
            other->setVideoStatus(1);
            others.push_back(other);
        }
    // Brought into the range 1 to 16 to compare with the loop below: channel 17 keeps channel 1.
    const int kept = slotOf(window->nLocalChannelNumber()) + 1;
    std::vector<int> channels;
    // Goes through all sixteen player channels rather than the windows' own, so a channel that no
    // listed window holds any more is closed too.
    for (int channel = 1; channel <= 16; ++channel)
        if (channel != kept) channels.push_back(channel);
    runSweep(std::move(channels), std::move(others), std::move(then));
}
