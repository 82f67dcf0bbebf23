/*
 * Turns the reports of two control pads into start, stop and token calls on the shared
 * SAVideoPTZTool. Both pads' blocks filter a report through steers, clamp the speed and pass it to
 * directionCode, which remembers the last code and the last direction. When a start loses control,
 * controlLost gives the token back, takes the panels down and forgets the last code. The settings
 * route stops the media and closes the panel through release, then openPTZPage disconnects the
 * players and pushes the page; some protocols fetch a control token in between. Callbacks hold
 * this object weakly, so it may go away while a request runs.
 */
#include "live/SALivePTZPanels.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "home/SAChannelModel.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SAVideoView.h"
#include "network/requests/SAVideoRequest.h"
#include "ptz/SADevicePTZSendCmdRequest.h"
#include "ptz/SARTVideoDirectionControlView.h"
#include "ptz/SARTVideoLanDirectionControlView.h"
#include "ptz/SASingleCloudControlController.h"
#include "ptz/SAVideoPTZTool.h"

namespace {

constexpr int kLiveStopCode = 12;
constexpr int kAuto = 5;
// Player windows are numbered from 1, so openPTZPage disconnects 1 to 16 inclusive, in use or not.
constexpr int kPanelPlayerWindows = 16;

// False for a missing view or channel, so callers need no check of their own.
bool isCloud(const std::shared_ptr<SAVideoView>& view) {
    return view && view->channelModel() && view->channelModel()->accessProtocol == "PUBLICCLOUD";
}

// A pad closed under the finger (control lost) steers nothing more: the rest of that drag would fetch a token
// and start again on every movement. Its end still goes through, so no move is left running.
bool steers(const std::shared_ptr<UIView>& pad, int code) { return code == kLiveStopCode || (pad && pad->superview()); }

}  // namespace

// The landscape pad reads its speed under this key and the portrait panel is given the same one,
// so both work with one value per channel. Serial "A1" with remote channel 3 gives "A1_3".
std::string SALivePTZPanels::speedKey(const std::shared_ptr<SAVideoView>& videoView) {
    auto channel = videoView ? videoView->channelModel() : nullptr;
    if (!channel) return "_0";
    return channel->deviceSn + "_" + std::to_string(channel->remoteChannel());
}

int SALivePTZPanels::clampedSpeed(double speed) {
    // This test must come first: NaN would pass through std::clamp, and its conversion to int is
    // undefined. Infinity also ends as 4, not 254.
    if (!std::isfinite(speed)) return 4;
    // The fraction is dropped before the range is applied: 3.9 becomes 3 and then 4, 100.7 becomes
    // 100, 300 becomes 254.
    return int(std::clamp(std::trunc(speed), 4.0, 254.0));
}

std::shared_ptr<SAVideoView> SALivePTZPanels::selectedVideoView() {
    auto delegate = _delegate.lock();
    if (!delegate) return nullptr;
    const auto views = delegate->ptzVideoViews();
    const int selected = delegate->ptzSelectLocalChannel();
    // The selection counts from 1. With four windows, 4 reads element 3, while 0 and 5 give null.
    // Testing for less than 1 first keeps a negative number from wrapping in the size_t cast. The
    // element itself can be null too, so callers check the result.
    if (selected < 1 || size_t(selected) > views.size()) return nullptr;
    return views[size_t(selected - 1)];
}

std::shared_ptr<SARTVideoLanDirectionControlView> SALivePTZPanels::lanCloudControlView() {
    if (_lanCloudControlView) return _lanCloudControlView;
    auto delegate = UIApplication::sharedApplication()->delegate();
    auto window = delegate ? delegate->window() : nullptr;
    const CGFloat notch = NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({11, 0, 0}) && window &&
                                  window->safeAreaInsets().bottom > 0
                              ? 44
                              : 0;
    const CGFloat side = lvAdaptedWidth(180);
    _lanCloudControlView = NSAlloc<SARTVideoLanDirectionControlView>();
    // The frame is in landscape coordinates, so lvScreenHeight is the horizontal extent. With a
    // 375 by 812 screen, an inset and no scaling, x is 812 - 180 - 100 - 44 = 488 and y is (375 -
    // 180) / 2 = 97.5. It is worked out once, when the pad is made.
    _lanCloudControlView->initWithFrame(CGRectMake(lvScreenHeight() - side - lvAdaptedWidth(100) - notch,
                                                   (lvScreenWidth() - side) / 2, side, side));
    // This object owns the pad and the pad holds the block, so strong captures of either would
    // keep both alive for good.
    auto weak = NSWeak<SALivePTZPanels>(this);
    const std::weak_ptr<UIView> pad = _lanCloudControlView;
    _lanCloudControlView->setVideoLanDirectionControlBlock([weak, pad](NSInteger code, float) {
        auto panels = weak.lock();
        if (!panels || !steers(pad.lock(), int(code))) return;
        // Looked up for each report, because this one pad serves whichever window is selected at
        // that moment. The portrait block instead keeps the window it was opened for.
        auto view = panels->selectedVideoView();
        if (!view) return;
        // The pad's own rate is a constant; the speed is the channel's, as the portrait slider keeps it.
        const int stored = NSUserDefaults::standardUserDefaults()->objectForKey(speedKey(view)).intValue();
        panels->directionCode(int(code), clampedSpeed(stored), view);
    });
    return _lanCloudControlView;
}

void SALivePTZPanels::directionCode(int code, int speed, const std::shared_ptr<SAVideoView>& videoView) {
    // The reports 1, 1, 3, 12, 12 become start 1, start 3 and stop 3; both repeats end here.
    if (code == _ptzNumber) return;
    // Recorded before the tool is called, so a repeat is dropped even while the first request is
    // still running.
    _ptzNumber = code;
    auto tool = SAVideoPTZTool::shareInstance();
    if (code == kLiveStopCode) {
        // Code 12 does not say which move ends, so the direction kept from the last start goes
        // with it.
        tool->stopControlVideoView(videoView, speed, _currentDirection);
        return;
    }
    _currentDirection = code;
    auto weak = NSWeak<SALivePTZPanels>(this);
    // The window is captured itself: the token must be released for the one that lost control,
    // even if another is selected by then.
    tool->controlYZT(code, videoView, speed, [weak, videoView] {
        if (auto panels = weak.lock()) panels->controlLost(videoView, false);
    });
}

void SALivePTZPanels::controlLost(const std::shared_ptr<SAVideoView>& videoView, bool keepPortraitPanel) {
    SAVideoPTZTool::shareInstance()->releaseTokenVideoView(videoView);
    // With 0 here the same direction counts as new when a pad is opened again, and the closing 12
    // of a finger still down gets past the repeat test.
    _ptzNumber = 0;
    auto delegate = _delegate.lock();
    if (delegate) delegate->setPtzLandscapeButtonSelected(false);
    // Leaving the superview is what makes steers refuse further directions from this pad. It
    // happens even when the delegate is gone.
    if (_lanCloudControlView) _lanCloudControlView->removeFromSuperview();
    if (!keepPortraitPanel && _videoDirectionControlView) _videoDirectionControlView->removeFromSuperview();
    if (delegate) delegate->setPtzButtonSelected(false);
}

bool SALivePTZPanels::isPortraitPadOpen() const {
    auto key = UIApplication::sharedApplication()->keyWindow();
    // The pointer outlives the panel's showing, so only its superview tells whether it is open.
    return _videoDirectionControlView && key && _videoDirectionControlView->superview() == UIView::Ptr(key);
}

void SALivePTZPanels::creatVideoDirectionControlView() {
    auto view = selectedVideoView();
    if (!view || !view->channelModel()) return;
    auto delegate = _delegate.lock();
    if (isCloud(view) && delegate) delegate->ptzScrollBottomViewToTop();
    // A channel with share type SHARED, or a view without PTZ settings support, gets the panel
    // with settings not allowed.
    const bool settingsAllowed = view->channelModel()->shareType != "SHARED" && view->isSupportPTZSet();

    auto weak = NSWeak<SALivePTZPanels>(this);
    // The panel is made by the call that takes its block: the block finds it here.
    auto shown = std::make_shared<std::weak_ptr<UIView>>();
    // Until the weak pointer is filled after this call, steers finds no pad and would let only
    // code 12 through.
    _videoDirectionControlView = SARTVideoDirectionControlView::showVideoDirectionViewBlock(
        [weak, view, shown](NSInteger code, float rate) {
            auto panels = weak.lock();
            if (panels && steers(shown->lock(), int(code))) panels->directionCode(int(code), clampedSpeed(rate), view);
        },
        [weak, view] {
            auto panels = weak.lock();
            if (!panels) return;
            // This block ends the panel's session: button off, token given back, last code
            // forgotten, so a new panel can begin with the same direction.
            if (auto owner = panels->_delegate.lock()) owner->setPtzButtonSelected(false);
            SAVideoPTZTool::shareInstance()->releaseTokenVideoView(view);
            panels->_ptzNumber = 0;
        },
        speedKey(view), settingsAllowed);
    *shown = _videoDirectionControlView;
    _videoDirectionControlView->setPTZSetClickBlock([weak, view](NSInteger type, float rate) {
        auto panels = weak.lock();
        if (!panels) return;
        if (type == 1) {
            panels->ptzSetPushVideoView(view);
            return;
        }
        // Any type but 1 starts the auto move. It bypasses directionCode, so pressing it twice
        // sends it twice, and the remembered direction stays as it was. Passing true to
        // controlLost leaves the portrait panel up.
        SAVideoPTZTool::shareInstance()->controlYZT(kAuto, view, clampedSpeed(rate), [weak, view] {
            if (auto again = weak.lock()) again->controlLost(view, true);
        });
    });
}

void SALivePTZPanels::ptzSetPushVideoView(const std::shared_ptr<SAVideoView>& videoView) {
    auto channel = videoView ? videoView->channelModel() : nullptr;
    auto delegate = _delegate.lock();
    if (!channel || !delegate) return;
    // These two protocols open the page without fetching a control token, so there is none to keep
    // in release.
    if (channel->accessProtocol == "ROROZEDA2" || channel->accessProtocol == "REDERIRE1") {
        release(delegate->ptzSelectLocalChannel(), false, false);
        openPTZPage(videoView);
        return;
    }
    STProgressHUD::show();
    auto weak = NSWeak<SALivePTZPanels>(this);
    SAVideoRequest::getControlTokenWithParame(
        {{"deviceSn", channel->deviceSn}, {"channelId", (long long)channel->remoteChannel()}},
        [weak, videoView](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // The reply is copied into the block because the reference may not outlive this
            // callback. The HUD, the delegate and the panel state are then touched on the main
            // queue.
            dispatch_async(dispatch_get_main_queue(), [weak, videoView, reply] {
                // Dismissed before the weak check, so the HUD does not stay up when the panels or
                // the page have gone.
                STProgressHUD::dismiss();
                auto panels = weak.lock();
                auto delegate = panels ? panels->_delegate.lock() : nullptr;
                if (!delegate) return;
                auto model = mj_objectWithKeyValues<SABaseModel>(reply);
                // An unreadable reply counts as -1, which can't equal 1000 and so takes the error
                // path.
                const long long code = model ? model->code() : -1;
                if (code != 1000) {
                    delegate->setPtzButtonSelected(false);
                    STProgressHUD::saas_otherShowErrorWithStatus(SAVideoTool::getServeceDetailCode(PlistValue(code)));
                    return;
                }
                const PlistValue& data = model->data();
                if (!data.isDictionary() || !data.contains("controlToken") || !data["controlToken"].isString() ||
                    data["controlToken"].stringValue().empty()) {
                    // Accepted without a token: the page could not steer, so it is not opened, and the person is told.
                    delegate->setPtzButtonSelected(false);
                    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("network_error_again", ""));
                    return;
                }
                SADevicePTZSendCmdRequest::setPtzToken(data["controlToken"].stringValue());
                // This variant keeps a cloud channel's token; a plain release would give back the
                // control that was just obtained. It must also run before openPTZPage resets the
                // video states.
                panels->ptzReleaseRecordAndAudioNlocalChannel(delegate->ptzSelectLocalChannel(), false);
                panels->openPTZPage(videoView);
            });
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            dispatch_async(dispatch_get_main_queue(), [weak] {
                STProgressHUD::dismiss();
                auto panels = weak.lock();
                if (!panels) return;
                if (auto delegate = panels->_delegate.lock()) delegate->setPtzButtonSelected(false);
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("network_error_again", ""));
            });
        });
}

void SALivePTZPanels::openPTZPage(const std::shared_ptr<SAVideoView>& videoView) {
    auto delegate = _delegate.lock();
    if (!delegate) return;
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // Callers run release before this point: it acts only on a window in state 3, and the loops
    // here disconnect every player and set the states to 0.
    for (int ch = 1; ch <= kPanelPlayerWindows; ++ch) sdk->disconnect(ch);
    for (const auto& view : delegate->ptzVideoViews())
        if (view) view->setVideoStatus(0);
    auto page = NSNew<SASingleCloudControlController>();
    // videoView is used unchecked; ptzSetPushVideoView has already returned if it or its channel
    // was missing.
    page->setDeviceChannelModel(videoView->channelModel());
    delegate->ptzPushViewController(page);
}

void SALivePTZPanels::ptzReleaseRecordAndAudioNlocalChannel(int n, bool openTalk) { release(n, openTalk, true); }

void SALivePTZPanels::release(int n, bool openTalk, bool keepCloudToken) {
    auto delegate = _delegate.lock();
    if (!delegate) return;
    const auto views = delegate->ptzVideoViews();
    if (n <= 0 || size_t(n) > views.size() || !views[size_t(n - 1)]) return;
    auto view = views[size_t(n - 1)];
    if (view->videoStatus() != 3) return;
    // Media is stopped for a playing window even when no panel is open; the button tests below end
    // only the panel part.
    delegate->ptzReleaseRecordTalkAndListening(n, openTalk);

    auto tool = SAVideoPTZTool::shareInstance();
    // False only when the caller asks to keep the token and the channel is a cloud one; every
    // other combination releases it.
    const bool releaseToken = !(keepCloudToken && isCloud(view));
    // The stored flag picks the landscape or the portrait branch. In each, an unselected button
    // means that panel is not open, so token and panel are left alone.
    if (NSUserDefaults::standardUserDefaults()->boolForKey("GYLand")) {
        if (!delegate->ptzLandscapeButtonSelected()) return;
        if (releaseToken) tool->releaseTokenVideoView(view);
        _ptzNumber = 0;
        delegate->setPtzLandscapeButtonSelected(false);
        if (_lanCloudControlView) _lanCloudControlView->removeFromSuperview();
        delegate->setPtzButtonSelected(false);
    } else {
        if (!delegate->ptzButtonSelected()) return;
        delegate->setPtzButtonSelected(false);
        if (releaseToken) tool->releaseTokenVideoView(view);
        if (_videoDirectionControlView) _videoDirectionControlView->hideAlertview();
        delegate->setPtzLandscapeButtonSelected(false);
    }
}
