// The installer's preview: layout, rotation, the connection through the service's realtime addresses, the
// window's video events, sound, stream, leaving, background and foreground.
#include "contractor/SAContractorVideoPreviewController.h"

#include <functional>
#include <optional>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAOrientationTools.h"
#include "common/tools/SAPageNotices.h"
#include "common/tools/SAVideoTool.h"
#include "live/SAAllConnectViewController.h"
#include "live/SALiveScreen.h"
#include "network/requests/SAVideoRequest.h"
#include "ptz/SARTVideoDirectionControlView.h"

namespace {

constexpr int kChannel = SAContractorVideoPreviewController::kLocalChannel;
// An entry whose code equals this carries what the SDK needs to connect; connectResponse turns
// each other number into an error text on the window.
constexpr long long kConnectInfoGiven = 1000;

std::string previewText(const char* key) { return NSLocalizedString(key, ""); }

// What a button of the preview looks like and which action it calls with itself.
struct PreviewButton {
    const char* identifier;
    const char* image = nullptr;
    const char* selectedImage = nullptr;
    CGFloat fontSize = 0;  // a stream button's title size (0: no title)
    // Called without a null check when the button is tapped, so each spec has to name an action.
    void (SAContractorVideoPreviewController::*action)(const UIButton::Ptr&) = nullptr;
};

// Parts left at their defaults are skipped: no image, no selected image, or no title when fontSize
// is 0. A stream button shows its SD title in the normal state and its HD title when selected, so
// switching the label takes nothing but a change of the selected flag.
UIButton::Ptr makePreviewButton(const PreviewButton& spec, const std::weak_ptr<SAContractorVideoPreviewController>& page) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    if (spec.image) button->setImage(UIImage::imageNamed(spec.image), UIControlStateNormal);
    if (spec.selectedImage) button->setImage(UIImage::imageNamed(spec.selectedImage), UIControlStateSelected);
    if (spec.fontSize > 0) {
        button->setTitle(previewText("tvm_sd"), UIControlStateNormal);
        button->setTitle(previewText("tvm_hd"), UIControlStateSelected);
        button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(spec.fontSize));
    }
    button->setAccessibilityIdentifier(spec.identifier);
    // Has to come after images, titles and font, because the callers read the resulting frame size
    // to place the button.
    button->sizeToFit();
    // The handler is kept by the button itself, so a strong pointer to the button would form a
    // cycle. The page is held weakly for the same reason: it owns the buttons.
    const std::weak_ptr<UIButton> weakButton = button;
    // Copied out because spec is a temporary at the call sites and is gone by the time a tap
    // arrives.
    const auto action = spec.action;
    button->addTarget(nullptr,
                      [page, weakButton, action](const std::shared_ptr<UIControl>&, UIEvent*) {
                          auto shown = page.lock();
                          auto tapped = weakButton.lock();
                          if (shown && tapped) ((*shown).*action)(tapped);
                      },
                      UIControlEventTouchUpInside);
    return button;
}

// Moves the button to x, y and keeps the size it got from sizeToFit.
CGRect sized(const UIButton::Ptr& button, CGFloat x, CGFloat y) {
    return CGRectMake(x, y, button->frame().size.width, button->frame().size.height);
}

// The operation icons a channel cannot use at all: pan-tilt and talk by the cloud channel's abilities, day/night
// on a recorder's channel of the other protocols, and the light alarm everywhere.
std::vector<NSInteger> iconsNotOffered(const SAChannelModel& channel) {
    // A PUBLICCLOUD channel with "talk" but without "ptz" yields {1, 5}; a recorder's channel of
    // another protocol yields {4, 5}; a standalone device of another protocol yields {5}.
    std::vector<NSInteger> gone;
    if (channel.accessProtocol == "PUBLICCLOUD") {
        if (!SADeviceBaseModel::hasAbility(channel.channelAbility, "ptz")) gone.push_back(1);
        if (!SADeviceBaseModel::hasAbility(channel.channelAbility, "talk")) gone.push_back(2);
    } else if (channel.isBelongtoNVR) {
        gone.push_back(4);
    }
    gone.push_back(5);
    return gone;
}

// A failure the window shows after a video event: its text key (none: the connection's code text) and whether
// sound, talk and the pan-tilt panel are released first.
struct VideoFailure {
    // Null makes handleVideoEvent take the text from the "code" of the event's message instead.
    const char* key;
    bool release;
};

// Sorts an event into failure or progress. States 0, 1, 7, 9, 10, 12, 13 and 14 come back empty
// and go on to the switch in handleVideoEvent, so a state added to one of the two places has to be
// checked against the other.
std::optional<VideoFailure> failureOfState(int state) {
    switch (state) {
    case 2: case 3: case 4: return VideoFailure{nullptr, true};
    case 6: return VideoFailure{"tvm_device_connect_end", true};
    case 8: return VideoFailure{"tvm_decode_fail", true};
    case 11: return VideoFailure{"tvm_password_fail", false};
    default: break;
    }
    // 5, anything above 14 and any negative state: the connection failed for no reason the SDK gives.
    if (state == 5 || state > 14 || state < 0) return VideoFailure{"tvm_connect_fail", true};
    return std::nullopt;
}

}  // namespace

// Notifications and the talk guard could otherwise still fire for a destroyed page. A task number
// of 0 means that no guard is pending.
SAContractorVideoPreviewController::~SAContractorVideoPreviewController() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (_talkGuardTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_talkGuardTask);
}

// ---- Lifecycle ----

void SAContractorVideoPreviewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    // An opener that set no model gets an empty one, since the title, the layout and the connect
    // all dereference it unchecked.
    if (!deviceChannelModel) deviceChannelModel = NSNew<SAChannelModel>();
    setTitle(deviceChannelModel->mName());
    SAPageNotices::observe(self<SAContractorVideoPreviewController>(),
                           {{"WillEnterForeground", &SAContractorVideoPreviewController::enterForeground},
                            {"didEnterBackGround", &SAContractorVideoPreviewController::enterBackGround}});
    // The views come first: connectVideo returns without a request while containerView is null.
    setupViews();
    connectVideo();
}

void SAContractorVideoPreviewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // A return to the foreground under another page reconnects once this page is back on top.
    if (!_reconnectOnReturn || _left) return;
    _reconnectOnReturn = false;
    connectVideo();
}

// A page presented over this one counts as covering it, even though the navigation stack still has
// this page on top. Without a navigation controller the answer is false, so a foreground return
// then just marks a reconnect.
bool SAContractorVideoPreviewController::isTopPage() const {
    auto navigation = navigationController();
    if (!navigation || navigation->topViewController().get() != this) return false;
    return !presentedViewController();
}

// Builds both layouts at once and hides the landscape one; viewWillTransitionToSize later switches
// between them. The video window has to be made first, because the strip and the operation bar are
// placed from its lower edge and the landscape controls are its subviews.
void SAContractorVideoPreviewController::setupViews() {
    const auto weak = weakSelf();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    const CGFloat width = root->bounds().size.width;

    containerView = NSAlloc<SAVideoView>();
    // The picture keeps 16:9 at full width: a width of 320 gives a height of 180.
    containerView->initWithFrame(CGRectMake(0, 0, width, width * 9 / 16));
    containerView->setBackgroundColor(UIColor::blackColor());
    containerView->setCurrentWindowNumber(1);
    // listenOperationVideoView and setListenStatus read this number back to tell the SDK which
    // channel's sound to switch, so it must match the channel given to deviceConnect.
    containerView->setNLocalChannelNumber(kChannel);
    containerView->setIsRecordingVideo(false);
    containerView->setVideoStatus(1);
    containerView->setChannelModel(deviceChannelModel);
    root->addSubview(containerView);
    const CGFloat videoBottom = CGRectGetMaxY(containerView->frame());

    // Portrait: sound, stream and full screen on a strip over the video's lower edge.
    videoBottomControlView = NSNew<UIView>();
    videoBottomControlView->setBackgroundColor(UIColor::clearColor());
    videoBottomControlView->setFrame(CGRectMake(0, videoBottom - 50, width, 50));
    root->addSubview(videoBottomControlView);
    soundBtn = makePreviewButton({"previewSound", "close_voice_icon", "open_voice_icon", 0,
                                  &SAContractorVideoPreviewController::soundAction}, weak);
    rotateBtn = makePreviewButton({"previewFullScreen", "screen_full_icon", nullptr, 0,
                                   &SAContractorVideoPreviewController::rotateAction}, weak);
    hdBtn = makePreviewButton({"previewStream", nullptr, nullptr, 15, &SAContractorVideoPreviewController::chooseHDAction},
                              weak);
    soundBtn->setFrame(sized(soundBtn, 14, 13));
    rotateBtn->setFrame(sized(rotateBtn, width - 14 - rotateBtn->frame().size.width, 13));
    const CGSize hd = hdBtn->frame().size;
    // Placed leftwards from the full screen button and centred on the sound button's height, so
    // both of those need their final frames first.
    hdBtn->setFrame(sized(hdBtn, rotateBtn->frame().origin.x - lvAdaptedWidth(40) - hd.width,
                          CGRectGetMidY(soundBtn->frame()) - hd.height / 2));
    for (const auto& button : {soundBtn, hdBtn, rotateBtn}) videoBottomControlView->addSubview(button);

    // Landscape: sound and stream at the window's right edge, back at its top left; hidden in portrait.
    horizontalControlView = NSNew<UIView>();
    horizontalControlView->setBackgroundColor(UIColor::clearColor());
    horizonSoundBtn = makePreviewButton({"previewLandSound", "video_btn_voicedis_full_n", "rt_voice_open_lan", 0,
                                         &SAContractorVideoPreviewController::soundAction}, weak);
    horizonHDBtn = makePreviewButton({"previewLandStream", nullptr, nullptr, 13,
                                      &SAContractorVideoPreviewController::chooseHDAction}, weak);
    horizonHDBtn->setBackgroundColor(UIColor::colorWithRed(0, 0, 0, 0.55));
    // Half of the 44 point side, which makes the button a circle.
    horizonHDBtn->layer()->setCornerRadius(22);
    horizonHDBtn->setClipsToBounds(true);
    horizonSoundBtn->setFrame(CGRectMake(0, 0, 44, 44));
    // Two 44 point buttons in a panel 112 high: the second starts at 68 and leaves a gap of 24.
    // placeSidePanel uses the same 112, so the two have to change together.
    horizonHDBtn->setFrame(CGRectMake(0, 112 - 44, 44, 44));
    horizontalControlView->addSubview(horizonSoundBtn);
    horizontalControlView->addSubview(horizonHDBtn);
    horizontalControlView->setHidden(true);
    containerView->addSubview(horizontalControlView);
    horizonTopBtn = makePreviewButton({"previewLandBack", "bar_fanhui_white", nullptr, 0,
                                       &SAContractorVideoPreviewController::backVerticalAction}, weak);
    horizonTopBtn->setTitle("", UIControlStateNormal);
    horizonTopBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    horizonTopBtn->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    horizonTopBtn->setTitleEdgeInsets(UIEdgeInsetsMake(0, 15, 0, -15));
    horizonTopBtn->setFrame(sized(horizonTopBtn, 45, 25));
    horizonTopBtn->setHidden(true);
    containerView->addSubview(horizonTopBtn);
    placeSidePanel();

    // The operation bar fills what the top bar and the video leave of the longer side.
    const CGFloat topBar = SALiveScreen::hasBottomInset() ? 88 : 64;
    operationView = NSAlloc<SAServerVideoOperationView>();
    // Measured from the screen's longer side, not the view's current height. With a longer side of
    // 667, a top bar of 64 and a width of 320 the bar gets 667 - 64 - 180 = 423.
    operationView->initWithFrame(CGRectMake(0, videoBottom, width, SALiveScreen::longSide() - topBar - width * 9 / 16));
    operationView->clickDelegate = weakAs<ServerOperationClickDelegate>();
    root->addSubview(operationView);
    for (NSInteger type : iconsNotOffered(*deviceChannelModel)) operationView->handleTypeRemoveType(type);
    removeFirstGenerationIcons();
}

// Works from the window's current bounds, so it has to run again after each change of the window's
// frame. In a window 375 high the panel starts at (375 - 112) / 2 = 131.5.
void SAContractorVideoPreviewController::placeSidePanel() {
    const CGRect bounds = containerView->bounds();
    horizontalControlView->setFrame(
        CGRectMake(bounds.size.width - lvAdaptedWidth(40) - 44, (bounds.size.height - 112) / 2, 44, 112));
}

// ---- Rotation ----

UIInterfaceOrientationMask SAContractorVideoPreviewController::supportedInterfaceOrientations() const {
    return UIInterfaceOrientationMaskAllButUpsideDown;
}

UIInterfaceOrientation SAContractorVideoPreviewController::preferredInterfaceOrientationForPresentation() const {
    return UIInterfaceOrientationPortrait;
}

void SAContractorVideoPreviewController::rotateAction(const UIButton::Ptr&) { setControllerOrientation(1); }

void SAContractorVideoPreviewController::backVerticalAction(const UIButton::Ptr&) { setControllerOrientation(0); }

// 1 asks for landscape and any other value for portrait. The views themselves are rearranged in
// viewWillTransitionToSize, which also covers turning the device by hand.
void SAContractorVideoPreviewController::setControllerOrientation(int orientation) {
    SAOrientationTools::turnPage(*this, orientation == 1);
}

void SAContractorVideoPreviewController::viewWillTransitionToSize(CGSize size,
                                                                  UIViewControllerTransitionCoordinator& coordinator) {
    SABaseViewController::viewWillTransitionToSize(size, coordinator);
    // A size change can arrive before viewDidLoad has built the views; everything below relies on
    // them.
    if (!containerView) return;
    // Equal sides count as portrait.
    const bool landscape = size.width > size.height;
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(landscape, false);
    for (const auto& portraitOnly : std::initializer_list<UIView::Ptr>{videoBottomControlView, operationView})
        portraitOnly->setHidden(landscape);
    horizontalControlView->setHidden(!landscape);
    horizonTopBtn->setHidden(!landscape);
    view()->setBackgroundColor(landscape ? UIColor::blackColor() : UIColor::whiteColor());
    const CGFloat shorter = SALiveScreen::shortSide(), longer = SALiveScreen::longSide();
    if (landscape) {
        const CGFloat inset = SALiveScreen::hasBottomInset() ? 44 : 0;
        // The inset is taken off both ends: a longer side of 812 with an inset of 44 leaves a
        // window 724 wide, starting at 44.
        containerView->setFrame(CGRectMake(inset, 0, longer - 2 * inset, shorter));
        // Talk and the pan-tilt panel belong to the portrait layout.
        changeScreenReleaseRecordAndAudioNlocalChannel(kChannel, false);
    } else {
        containerView->setFrame(CGRectMake(0, 0, shorter, shorter * 9 / 16));
    }
    // The side panel and the SDK's drawing area both take the window's bounds, so they follow
    // after the new frame is set.
    placeSidePanel();
    QZSPlayerSDK::shareInstanceSDK()->changeOpenGLViewFrameChannel(kChannel, containerView->bounds());
    containerView->changeScreenReminderViewChangeFrame(1);
}

// ---- Connecting ----

int SAContractorVideoPreviewController::currentStream() const {
    // Nothing chosen yet (empty) is SD too.
    return containerView && containerView->streamBtnType() == "HD" ? 0 : 1;
}

// Takes the ordinary connect path, so a request still on its way is superseded here as well.
void SAContractorVideoPreviewController::resetConnectPlayBackVideo() { connectVideo(); }

// Starts the chain of a connect: the service is asked for the connection information,
// connectResponse checks the reply, and connectWindowWithEntry hands each good entry to the SDK,
// whose events then move the window on. It does not disconnect a running connection;
// chooseHDAction does that before calling here.
void SAContractorVideoPreviewController::connectVideo() {
    if (_left || !containerView) return;
    // Any connect serves a reconnect the foreground left for the return.
    _reconnectOnReturn = false;
    // The progress starts at 0; event 1 raises it to 30, event 7 to 60, and event 9 takes the
    // indicator away.
    containerView->setLoadingNumberValue(0, previewText("tvm_secrity_connect"));
    const SAChannelModel& channel = *deviceChannelModel;
    NSDictionary entry{{"deviceSn", channel.deviceSn}, {"channelId", (long long)channel.remoteChannel()}};
    const bool cloud = channel.accessProtocol == "PUBLICCLOUD";
    // The stream goes into the request for cloud channels alone; for the others it reaches the
    // device solely through the stream argument of deviceConnect.
    if (cloud) entry["streamId"] = (long long)currentStream();
    const NSDictionary parameters{{"deviceChannels", NSArray{entry}}};
    // Only the newest request's reply connects: an earlier one (before a stream switch) is stale.
    const int request = ++_connectRequest;
    const auto weak = weakSelf();
    // Yields the page only while it is alive, not left, and still waiting for this very request.
    // If request 1 is pending and a stream switch sends request 2, the counter stands at 2 and the
    // reply to 1 gets null. It is called inside the main queue block, so a switch made between the
    // reply's arrival and its handling counts too.
    const auto current = [weak, request]() -> Ptr {
        auto page = weak.lock();
        return page && !page->_left && page->_connectRequest == request ? page : nullptr;
    };
    SARequestSuccess success = [current](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
        dispatch_async(dispatch_get_main_queue(), [current, reply] {
            if (auto page = current()) page->connectResponse(reply);
        });
    };
    // A failure passes the same test, so a late error of an old request cannot cover the window of
    // a newer one.
    SARequestFail fail = [current](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
        dispatch_async(dispatch_get_main_queue(), [current] {
            if (auto page = current()) page->containerView->secondShowConnectERR(previewText("tvm_connect_fail"));
        });
    };
    if (cloud) SAVideoRequest::getDeviceRealtimeWithParame(parameters, std::move(success), std::move(fail));
    else SAVideoRequest::getCloudDeviceRealtimeWithParame(parameters, std::move(success), std::move(fail));
}

void SAContractorVideoPreviewController::connectResponse(const PlistValue& reply) {
    if (_left || !containerView) return;
    // A reply that is no dictionary is treated like one without data and ends in the same
    // connection error as an empty list.
    const PlistValue& data = reply.isDictionary() ? reply["data"] : PlistValue::null();
    if (!data.isArray() || data.count() == 0) {
        containerView->secondShowConnectERR(previewText("tvm_connect_fail"));
        return;
    }
    // A bad entry does not stop the ones after it. They all share the one window, so with several
    // entries the later one decides what is shown.
    for (size_t i = 0; i < data.count(); ++i) {
        const PlistValue& entry = data[i];
        const PlistValue& code = entry.isDictionary() ? entry["code"] : PlistValue::null();
        if (!code.isNumber()) {
            // Not an entry the service writes: nothing to connect with.
            containerView->secondShowConnectERR(previewText("tvm_connect_fail"));
            continue;
        }
        if (code.integerValue() != kConnectInfoGiven) {
            containerView->secondShowConnectERR(SAVideoTool::getServeceDetailCode(code));
            // Kept with 10000 added, so a service code of 2001 is stored as 12001; code that reads
            // connectErrorCode has to allow for the offset.
            containerView->setConnectErrorCode(int(code.integerValue() + 10000));
            continue;
        }
        connectWindowWithEntry(entry);
    }
}

void SAContractorVideoPreviewController::connectWindowWithEntry(const PlistValue& entry) {
    const auto& window = containerView;
    window->beginConnecting();
    // The login is stored before the SDK is told to connect. A field that is missing or not a
    // string leaves the model's former value in place.
    if (auto model = window->channelModel()) {
        if (entry["user"].isString()) model->setDeviceUser(entry["user"].stringValue());
        if (entry["password"].isString()) model->devicePwd = entry["password"].stringValue();
    }
    // The text keeps every backslash: a password holding one (or a quote) must reach the device as it is.
    const std::string connectInfo = SAAllConnectViewController::connectTextOf(entry);
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // Set at each connect, ahead of deviceConnect, so that the events of this connection find this
    // page even if the shared SDK object was given another delegate meanwhile.
    sdk->setConnectDelegate(weakAs<ConnectDelegate>());
    ++_connectCount;
    // The window's local channel and the device's remote channel are different numbers: the first
    // names the window in later SDK calls, the second picks the camera on the device.
    sdk->deviceConnect(connectInfo, kChannel, window->videoView(), deviceChannelModel->remoteChannel(), currentStream(), 0);
}

// ---- Video events ----

void SAContractorVideoPreviewController::VideoEventCallBackChannel(int, int withEventState, const NSDictionary& withMsg) {
    const auto weak = weakSelf();
    // The message is copied because the block runs after the callback has returned. The channel
    // argument goes unused, as the page has a single window.
    dispatch_async(dispatch_get_main_queue(), [weak, withEventState, msg = withMsg] {
        auto page = weak.lock();
        // Events of a connection the page left behind change nothing.
        if (page && !page->_left) page->handleVideoEvent(withEventState, msg);
    });
}

// Failures are dealt with first and end the event. A connection that succeeds takes videoStatus to
// 2 with event 1 and to 3 with event 9; a failure puts it back to 1.
void SAContractorVideoPreviewController::handleVideoEvent(int state, const NSDictionary& msg) {
    if (!containerView) return;
    const PlistValue message(msg);
    const auto& window = containerView;
    if (const auto failure = failureOfState(state)) {
        const std::string text =
            failure->key ? previewText(failure->key) : SAVideoTool::getConnectDetailCode(message["code"]);
        // Must precede the status change: the release does nothing unless videoStatus is still 3,
        // and changeCurrentVideoStatus sets it to 1. In the other order, sound and talk would stay
        // on after the failure.
        if (failure->release) releaseRecordAndAudioNlocalChannel(kChannel, false);
        changeCurrentVideoStatus(1, text, window);
        return;
    }
    switch (state) {
    case 1:
        window->setVideoStatus(2);
        window->setIsShowVideoView(2);
        window->setLoadingNumberValue(30, previewText("tvm_secrity_connect"));
        window->showSceneImage();
        getDeviceInfoVideoView(window);
        // One of three queries runs. Whether the channel belongs to a recorder matters just for
        // ROROZEDA2; the other protocols go to getScreenOverturnRequest either way.
        if (deviceChannelModel->accessProtocol != "ROROZEDA2") getScreenOverturnRequest();
        else if (deviceChannelModel->isBelongtoNVR) getCameraData();
        else getDeviceImageAbility();
        return;
    case 7:
        window->setLoadingNumberValue(60, previewText("tvm_secrity_connect"));
        window->showSceneImage();
        return;
    case 9: {
        // The picture plays: the loading indicator and the saved picture over it go.
        window->areaStopTimerAndProgress();
        window->hiddenSceneImage();
        // Status 3 opens the gate for the sound button and for both release methods, which do
        // nothing in any other status.
        window->setVideoStatus(3);
        window->setIsShowVideoView(3);
        const auto& zoom = window->videoBackView();
        // Equal minimum and maximum scales hold the picture at 1, and setting the scale in between
        // undoes any zoom left from before.
        zoom->setMinimumZoomScale(1);
        zoom->setZoomScale(1);
        zoom->setMaximumZoomScale(1);
        return;
    }
    case 14: {
        // A mode that is not text becomes an empty string for the label.
        const PlistValue& mode = message["result"]["mode"];
        window->showConnectTypeLabel(mode.isString() ? mode.stringValue() : std::string());
        return;
    }
    default: return;  // 0, 10, 12 and 13
    }
}

void SAContractorVideoPreviewController::changeCurrentVideoStatus(int status, const std::string& withErrorString,
                                                                  const SAVideoView::Ptr& withVideoView) {
    if (!withVideoView) return;
    withVideoView->setIsChangingSteam(false);
    withVideoView->setIsShowVideoView(status);
    withVideoView->secondShowConnectERR(withErrorString);
    withVideoView->setVideoStatus(status);
}

// ---- Releasing ----

void SAContractorVideoPreviewController::changeScreenReleaseRecordAndAudioNlocalChannel(int channel, bool openTalk) {
    // Outside status 3 nothing is released, so callers have to run this before they change the
    // status. The sound is left alone, which lets it play on through a rotation.
    if (!containerView || containerView->videoStatus() != 3) return;
    // A two-way start still waiting for its chat event counts too: its microphone must not stay open.
    if (!openTalk && talkInProgress()) stopDoubleTalkChannel(channel);
    // Dropping the pointer and clearing ptzNumber together keeps a closed panel from leaving its
    // number behind.
    if (videoDirectionControlView) {
        videoDirectionControlView->hideAlertview();
        videoDirectionControlView.reset();
        ptzNumber = 0;
    }
}

void SAContractorVideoPreviewController::releaseRecordAndAudioNlocalChannel(int channel, bool openTalk) {
    // Tested here as well as in the call below, because the sound part has to be skipped too when
    // nothing plays.
    if (!containerView || containerView->videoStatus() != 3) return;
    // The flag, the SDK's sound and the buttons of both layouts are switched off together;
    // changing one alone would make a button show the wrong state.
    if (containerView->isAudioing()) {
        containerView->setIsAudioing(false);
        QZSPlayerSDK::shareInstanceSDK()->playerControlSoundChannel(kChannel, false);
        voiceButtonStatus(false);
    }
    changeScreenReleaseRecordAndAudioNlocalChannel(channel, openTalk);
}

// ---- Sound and stream ----

bool SAContractorVideoPreviewController::judgeCurrentVideoConnectStatus(const SAVideoView::Ptr& videoView) const {
    // Not a silent query: whenever the answer is false, a missing window included, it also shows
    // the user a "please wait" message.
    if (videoView && videoView->videoStatus() == 3) return true;
    STProgressHUD::saas_otherShowErrorWithStatus(previewText("tvm_please_wait_operation"));
    return false;
}

void SAContractorVideoPreviewController::soundAction(const UIButton::Ptr& sender) {
    if (!judgeCurrentVideoConnectStatus(containerView)) return;
    // Portrait and landscape buttons flip together so that the state survives a rotation. The
    // sender is one of the two, so the next line already reads its new state.
    for (const auto& button : {soundBtn, horizonSoundBtn}) button->setSelected(!button->isSelected());
    listenOperationVideoView(containerView, sender->isSelected());
}

void SAContractorVideoPreviewController::listenOperationVideoView(const SAVideoView::Ptr& videoView, bool withisOpen) {
    // During a talk the sound cannot be switched by hand: the tap has just flipped the buttons, so
    // they are set back to on and the SDK is not called.
    if (videoView->isTalking()) {
        voiceButtonStatus(true);
        return;
    }
    videoView->setIsAudioing(withisOpen);
    QZSPlayerSDK::shareInstanceSDK()->playerControlSoundChannel(videoView->nLocalChannelNumber(), withisOpen);
}

// Sets buttons, flag and SDK sound to one value without looking at a running talk, unlike
// listenOperationVideoView, which refuses during one.
void SAContractorVideoPreviewController::setListenStatus(bool open, const SAVideoView::Ptr& videoView) {
    voiceButtonStatus(open);
    videoView->setIsAudioing(open);
    QZSPlayerSDK::shareInstanceSDK()->playerControlSoundChannel(videoView->nLocalChannelNumber(), open);
}

void SAContractorVideoPreviewController::voiceButtonStatus(bool selected) {
    if (soundBtn) soundBtn->setSelected(selected);
    if (horizonSoundBtn) horizonSoundBtn->setSelected(selected);
}

// The order matters: the release needs the old connection's status, the disconnect ends the old
// stream, and the new type must be stored before connectVideo asks currentStream. A tap while SD
// is shown selects the button, stores "HD" and so requests stream 0. There is no check for a
// playing picture, so taps during a connect are possible; the request counter sorts out their
// replies.
void SAContractorVideoPreviewController::chooseHDAction(const UIButton::Ptr&) {
    for (const auto& button : {hdBtn, horizonHDBtn}) button->setSelected(!button->isSelected());
    releaseRecordAndAudioNlocalChannel(kChannel, false);
    QZSPlayerSDK::shareInstanceSDK()->disconnect(kChannel);
    containerView->setStreamBtnType(hdBtn->isSelected() ? "HD" : "SD");
    connectVideo();
}

// ---- Leaving, background and foreground ----

void SAContractorVideoPreviewController::back() {
    // The talk and the sound are ended while the connection still exists, and the page is marked
    // as left after that.
    releaseRecordAndAudioNlocalChannel(kChannel, false);
    QZSPlayerSDK::shareInstanceSDK()->disconnect(kChannel);
    // From here on replies and events still on their way are dropped.
    _left = true;
    // Keeps viewWillAppear from starting a connection for a page that is on its way out.
    _reconnectOnReturn = false;
    SABaseViewController::back();
}

// Resets the window without disconnecting the SDK; enterForeground asks for a fresh connection
// afterwards. The release comes first because status 0 would turn it into a no-op, and until event
// 9 arrives again the sound button is refused.
void SAContractorVideoPreviewController::enterBackGround() {
    if (!containerView) return;
    releaseRecordAndAudioNlocalChannel(kChannel, false);
    containerView->setVideoStatus(0);
    containerView->setIsShowVideoView(0);
}

void SAContractorVideoPreviewController::enterForeground() {
    if (_left) return;
    // Another page on top (the PTZ page on window 1, day/night) keeps the window: reconnect when it returns.
    if (!isTopPage()) {
        // viewWillAppear picks this up; if something else connects before then, connectVideo
        // clears the mark and the return does not connect a second time.
        _reconnectOnReturn = true;
        return;
    }
    const auto weak = weakSelf();
    dispatch_async(dispatch_get_main_queue(), [weak] {
        auto page = weak.lock();
        // Tested again inside the block, since the user may leave the page between the
        // notification and this turn of the main queue.
        if (page && !page->_left) page->connectVideo();
    });
}
