/*
 * Plays the recorded clip of one alarm through the player SDK and lets the user pause, seek,
 * listen, take snapshots and download it, upright or in full screen. Loading the page builds the
 * controls and starts the connection, at once if the connect info was handed in, else after asking
 * the service for it. Playback callbacks hop to the main queue, are dropped once the page is left,
 * and set the video status the buttons go by: 2 connecting, 3 playing, 1 stopped. A download runs
 * beside the playback under its own player id. Leaving stops both before the page is popped.
 */
#include "messages/legacy/QZCSecondAlarmVideoViewController.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIView+LVGesture.h"
#include "Photos/PHPhotoLibrary.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIWindow.h"
#include "common/categories/NSObject+Property.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "live/SAAllConnectViewController.h"
#include "messages/legacy/QZCSecondAlarmCell.h"
#include "network/requests/SAVideoRequest.h"

namespace {

// The window number given to the SDK's per-window calls on this page. Playback callbacks with
// another number are ignored, so both sides must use this constant.
constexpr int kAlarmVideoWindow = 1;

std::string alarmVideoText(const char* key) { return NSLocalizedString(key, ""); }

CGFloat alarmVideoUnit() { return QZCSecondAlarmCell::unit(); }

// Height of the status and navigation bars together: 44 + 44 with a notch, 20 + 44 without. A
// bottom safe margin is taken as the sign of a notch.
CGFloat navHeight() { return lvTabbarSafeBottomMargin() > 0 ? 88 : 64; }

bool alarmVideoNotched() { return lvTabbarSafeBottomMargin() > 0; }

// A button falls back to its normal picture for a state that has none of its own. Selected and
// highlighted together is a state in its own right, so without the last call a press on a selected
// button would flash the normal picture.
void setAlarmBackgroundImages(const UIButton::Ptr& button, const std::string& normal, const std::string& marked) {
    button->setBackgroundImage(UIImage::imageNamed(normal), UIControlStateNormal);
    button->setBackgroundImage(UIImage::imageNamed(normal), UIControlStateHighlighted);
    button->setBackgroundImage(UIImage::imageNamed(marked), UIControlStateSelected);
    button->setBackgroundImage(UIImage::imageNamed(marked), UIControlState(UIControlStateSelected | UIControlStateHighlighted));
}

// Measures the text in the font the time labels use, so the layouts follow the real glyph widths.
// They add 3 points of slack to it.
CGFloat timeWidth() {
    auto probe = UILabel::labelWithFrame(CGRectZero);
    probe->setFont(UIFont::systemFontOfSize(10));
    probe->setText("00:00");
    probe->sizeToFit();
    return probe->frame().size.width;
}

}  // namespace

// Covers a page that goes away without leave(). After leave() the list is empty and nothing is
// removed twice.
QZCSecondAlarmVideoViewController::~QZCSecondAlarmVideoViewController() {
    auto center = NSNotificationCenter::defaultCenter();
    for (const auto& token : _observers) center->removeObserver(token);
    if (_hideCaptureTimer) _hideCaptureTimer->invalidate();
}

// ---- Lifecycle ----

void QZCSecondAlarmVideoViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    auto device = UIDevice::currentDevice();
    // UIKit counts the begin calls, so another one is made only when the notifications are off.
    if (!device->isGeneratingDeviceOrientationNotifications()) device->beginGeneratingDeviceOrientationNotifications();
    setTitle(deviceSn);
    // The navigation's back button, named for the steps scripts.
    for (const auto& item : navigationItem()->leftBarButtonItems())
        if (item && item->customView()) item->customView()->setAccessibilityIdentifier("clipBack");
    view()->setBackgroundColor(UIColor::whiteColor());
    const CGFloat W = lvScreenWidth();
    _showView = NSAlloc<UIScrollView>();
    _showView->initWithFrame(CGRectMake(0, 0, W, W * 9 / 16));
    _showView->setBackgroundColor(UIColor::blackColor());
    _showView->setMinimumZoomScale(1);
    _showView->setMaximumZoomScale(4);
    _showView->setBounces(false);
    _showView->setBouncesZoom(false);
    // The page owns the scroll view, so the delegate is handed over as a weak reference; an owning
    // one would keep both alive.
    _showView->setDelegate(weakAs<UIScrollViewDelegate>());
    _currentVideoView = NSAlloc<SAVideoView>();
    _currentVideoView->initWithFrame(CGRectMake(0, 0, W, W * 9 / 16));
    _currentVideoView->setBackgroundColor(UIColor::blackColor());
    // The order matters: the layout moves the controls, so they must exist first, and it also
    // gives the SDK the size of the video view made above.
    buildControls();
    layoutPortrait();
    auto weak = NSWeak<QZCSecondAlarmVideoViewController>(this);
    // The observer holds the page weakly, so the notification center does not keep it alive. The
    // token is stored because it is the only way to remove the observer again.
    _observers.push_back(NSNotificationCenter::defaultCenter()->addObserverForName(
        "didEnterBackGround", nullptr, dispatch_get_main_queue(), [weak](const NSNotification&) {
            if (auto page = weak.lock()) page->gotoBackground();
        }));
    // Connecting comes after the controls are built because it can fail at once, and the failure
    // resets the slider, the time label and the play button.
    connectVideoMethod();
    _downloadTotalSize = 0;
}

// The page owns the button and the button owns this closure, so the closure may hold the page only
// weakly; a strong reference would make a cycle and the destructor would never run. A tap after
// the page is gone does nothing.
UIButton::Ptr QZCSecondAlarmVideoViewController::controlButton(const std::string& identifier,
                                                              void (QZCSecondAlarmVideoViewController::*action)()) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setAccessibilityIdentifier(identifier);
    auto weak = NSWeak<QZCSecondAlarmVideoViewController>(this);
    button->addTarget(nullptr, [weak, action](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) ((*page).*action)();
    }, UIControlEventTouchUpInside);
    return button;
}

// Creates and wires the controls once. Turning the screen never makes new ones: the two layout
// methods move, hide and re-skin these, so selected states survive a turn.
void QZCSecondAlarmVideoViewController::buildControls() {
    using Self = QZCSecondAlarmVideoViewController;
    _pauseButton = controlButton("clipPlay", &Self::pauseButtonClick);
    setAlarmBackgroundImages(_pauseButton, "btn-alarm-play-n", "btn-alarm-play-p");
    _changeScreenButton = controlButton("clipFullScreen", &Self::allScreenButton);
    _changeScreenButton->setBackgroundImage(UIImage::imageNamed("screen_full_icon"), UIControlStateNormal);
    _changeScreenButton->setBackgroundImage(UIImage::imageNamed("screen_full_icon"), UIControlStateSelected);
    _soundButton = controlButton("clipSound", &Self::soundButton);
    _captureButton = controlButton("clipSnapshot", &Self::captureButton);
    _downButton = controlButton("clipDownload", &Self::downButton);
    _lockButton = controlButton("clipLock", &Self::lockButtonClick);
    setAlarmBackgroundImages(_lockButton, "rt_scr_unlock_lan", "rt_scr_loack_sel_lan");
    _lockButton->setHidden(true);
    // The mark is a child of the download button and moves with it. It shows only while a download
    // is running.
    _demoImageView = UIImageView::imageViewWithImage(UIImage::imageNamed("down_mark_icon"));
    _demoImageView->setHidden(true);
    _downButton->addSubview(_demoImageView);
    const auto timeLabel = [] {
        auto label = UILabel::labelWithFrame(CGRectZero);
        label->setText("00:00");
        label->setFont(UIFont::systemFontOfSize(10));
        return label;
    };
    _beginTimeLabel = timeLabel();
    _endTimeLabel = timeLabel();
    _progressSlider = NSAlloc<QZCSeondSlider>();
    _progressSlider->initWithFrame(CGRectZero);
    _progressSlider->setAccessibilityIdentifier("clipSlider");
    _progressSlider->setMinimumValue(0);
    _progressSlider->setValue(0);
    _progressSlider->setMinimumTrackTintColor(UIColor::colorWithRed(70 / 255.0, 178 / 255.0, 1, 1));
    _progressSlider->setMaximumTrackTintColor(UIColor::colorWithRed(216 / 255.0, 216 / 255.0, 216 / 255.0, 1));
    _progressSlider->setThumbImage(UIImage::imageNamed("slider_image_icon"), UIControlStateNormal);
    auto weak = NSWeak<QZCSecondAlarmVideoViewController>(this);
    const auto on = [weak](void (Self::*method)()) {
        return [weak, method](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) ((*page).*method)();
        };
    };
    // A drag goes through three steps: touching down holds off the SDK's time updates, moving
    // changes only the label, and letting go seeks.
    _progressSlider->addTarget(nullptr, on(&Self::changeSliderValue), UIControlEventValueChanged);
    _progressSlider->addTarget(nullptr, on(&Self::sliderTouchDown), UIControlEventTouchDown);
    // Releases outside the slider and cancelled touches count too. If one were missed, _isSlider
    // would stay set and handleTimeInfo would ignore the playing position from then on.
    _progressSlider->addTarget(nullptr, on(&Self::sliderTouchUpInSide),
                               UIControlEvents(UIControlEventTouchUpInside | UIControlEventTouchUpOutside | UIControlEventTouchCancel));
    _upLandImageV = UIImageView::imageViewWithImage(UIImage::imageNamed("alarm-cover-u.png"));
    _downLandImageV = UIImageView::imageViewWithImage(UIImage::imageNamed("alarm-cover-d"));
    for (const auto& shade : {_upLandImageV, _downLandImageV}) {
        shade->setUserInteractionEnabled(true);  // taps on the shades do not reach the video
        shade->setHidden(true);
    }
    // The landscape top bar.
    _naviBarView = UIView::viewWithFrame(
        CGRectMake(0, alarmVideoNotched() ? -44 : -20, lvScreenWidth(), alarmVideoNotched() ? 90 : 66));
    _naviBarView->setHidden(true);
    _landBackButton = controlButton("clipLandBack", &Self::landBack);
    _landBackButton->setImage(UIImage::imageNamed("back_white"), UIControlStateNormal);
    _landBackButton->setFrame(CGRectMake(alarmVideoNotched() ? 30 : -10, alarmVideoNotched() ? 44 : 20, 80, 44));
    _landTitleLabel = UILabel::labelWithFrame(CGRectMake(CGRectGetMaxX(_landBackButton->frame()), _landBackButton->frame().origin.y, 200, 44));
    _landTitleLabel->setFont(UIFont::systemFontOfSize(15));
    _landTitleLabel->setTextColor(UIColor::whiteColor());
    _landTitleLabel->setText(deviceSn);
    _naviBarView->addSubview(_landBackButton);
    _naviBarView->addSubview(_landTitleLabel);
    // The order is the stacking order: the video at the bottom, the shades over it, the buttons
    // over the shades and the landscape bar on top.
    for (const UIView::Ptr& part : std::initializer_list<UIView::Ptr>{
             _showView, _downLandImageV, _upLandImageV, _pauseButton, _beginTimeLabel, _progressSlider, _endTimeLabel,
             _changeScreenButton, _soundButton, _lockButton, _captureButton, _downButton, _naviBarView})
        view()->addSubview(part);
    // The lock stays where it was placed at load.
    const CGFloat shortSide = std::min(lvScreenWidth(), lvScreenHeight());
    // Uses the shorter side because that is the height in landscape, the only place the lock is
    // shown. The landscape sound, snapshot and download buttons take their positions from this
    // frame, so it must be set before layoutLandscape runs.
    _lockButton->setFrame(CGRectMake((alarmVideoNotched() ? 44 : 0) + 40 * alarmVideoUnit(),
                                     (shortSide - 240 * alarmVideoUnit()) / 2, 100 * alarmVideoUnit(),
                                     100 * alarmVideoUnit()));
}

// Undoes whatever the landscape layout changed, so it can follow it at any time as well as run
// first at load.
void QZCSecondAlarmVideoViewController::layoutPortrait() {
    _isLand = false;
    const CGFloat W = view()->bounds().size.width, H = view()->bounds().size.height, a = alarmVideoUnit(),
                  tw = timeWidth();
    _showView->setScrollEnabled(false);
    // Zooming puts a transform on the video view, and a frame set under a transform is not
    // reliable. The zoom therefore goes back to 1 before the frames are set.
    _showView->setZoomScale(1);
    _showView->setFrame(CGRectMake(0, 0, W, W * 9 / 16));
    _currentVideoView->setFrame(_showView->bounds());
    const CGFloat bottom = CGRectGetMaxY(_showView->frame());
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    _naviBarView->setHidden(true);
    _lockButton->setHidden(true);
    _upLandImageV->setHidden(true);
    _downLandImageV->setHidden(true);
    _pauseButton->setFrame(CGRectMake(30 * a, bottom - 70 * a, 50 * a, 50 * a));
    _changeScreenButton->setFrame(CGRectMake(W - 80 * a, bottom - 70 * a, 50 * a, 50 * a));
    _beginTimeLabel->setFrame(CGRectMake(30 * a, bottom + 24 * a, tw + 3, 20));
    const CGFloat sliderX = CGRectGetMaxX(_beginTimeLabel->frame()) + 20 * a;
    // Taking sliderX off both sides leaves the end label the same room as the start label. With W
    // = 375, a = 0.5 and a text width of 27: the slider runs from 55 to 320 and the end label from
    // 330 to 360, 15 points from the edge like the first one.
    _progressSlider->setFrame(CGRectMake(sliderX, _beginTimeLabel->frame().origin.y, std::max<CGFloat>(0, W - 2 * sliderX), 20));
    _endTimeLabel->setFrame(CGRectMake(CGRectGetMaxX(_progressSlider->frame()) + 20 * a, _beginTimeLabel->frame().origin.y, tw + 3, 20));
    const CGFloat sliderBottom = CGRectGetMaxY(_progressSlider->frame());
    // Centres the row of buttons in the space under the slider. Where the page is too short for
    // that, the clamp puts the row directly under the slider instead of over it.
    const CGFloat top = sliderBottom + std::max<CGFloat>(0, H - navHeight() - sliderBottom - 100 * a) / 2;
    // Three buttons of 100 and two gaps of 90 make 480 units. With W = 375 and a = 0.5 that is 240
    // points, so the row starts at 67.5 and each button follows 190 units after the last.
    const CGFloat left = (W - 3 * 100 * a - 2 * 90 * a) / 2;
    _soundButton->setFrame(CGRectMake(left, top, 100 * a, 100 * a));
    _captureButton->setFrame(CGRectMake(left + 190 * a, top, 100 * a, 100 * a));
    _downButton->setFrame(CGRectMake(left + 380 * a, top, 100 * a, 100 * a));
    for (const UIView::Ptr& part : std::initializer_list<UIView::Ptr>{_pauseButton, _beginTimeLabel, _progressSlider, _endTimeLabel,
                                                                       _changeScreenButton, _soundButton, _captureButton, _downButton})
        part->setHidden(false);
    for (const auto& label : {_beginTimeLabel, _endTimeLabel}) label->setTextColor(UIColor::colorWithRed(51 / 255.0, 51 / 255.0, 51 / 255.0, 1));
    setAlarmBackgroundImages(_soundButton, "btn-alarm-nosound-n", "btn-alarm-nosound-p");
    _captureButton->setBackgroundImage(UIImage::imageNamed("btn-alarm-capture-n"), UIControlStateNormal);
    _captureButton->setBackgroundImage(UIImage::imageNamed("btn-alarm-capture-p"), UIControlStateHighlighted);
    // The download button is selected during a download as well as after it, so only _isDowning
    // tells the two apart. The finished picture has to be chosen again here because the two
    // orientations use different ones.
    const bool finished = _downButton->isSelected() && !_isDowning;
    setAlarmBackgroundImages(_downButton, finished ? "btn-alarm-down-p" : "btn-alarm-down-n",
                             finished ? "btn-alarm-down-p" : "btn-alarm-down-n");
    _demoImageView->setFrame(CGRectMake(70 * a, 0, 30 * a, 30 * a));
    // Tells the SDK the new size of the view it draws into, once that view's frame is final.
    QZSPlayerSDK::shareInstanceSDK()->changeOpenGLViewFrameChannel(kAlarmVideoWindow, _currentVideoView->bounds());
}

// Works from the screen's longer and shorter side instead of the view's bounds, because it is
// called before the turn has happened and the bounds may still be upright.
void QZCSecondAlarmVideoViewController::layoutLandscape() {
    _isLand = true;
    const CGFloat a = alarmVideoUnit();
    const CGFloat longSide = std::max(lvScreenWidth(), lvScreenHeight()), shortSide = std::min(lvScreenWidth(), lvScreenHeight());
    // Keeps the video and the controls 44 points clear of both ends on a notched screen, whichever
    // way the device is turned.
    const CGFloat L = alarmVideoNotched() ? 44 : 0, tw = timeWidth();
    _showView->setScrollEnabled(true);
    _showView->setZoomScale(1);
    _showView->setFrame(CGRectMake(L, 0, longSide - 2 * L, shortSide));
    _currentVideoView->setFrame(_showView->bounds());
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
    _naviBarView->setFrame(CGRectMake(0, 0, longSide, alarmVideoNotched() ? 90 : 66));
    _naviBarView->setHidden(false);
    _changeScreenButton->setHidden(true);
    _pauseButton->setFrame(CGRectMake(L + 40 * a, shortSide - 80 * a, 50 * a, 50 * a));
    _beginTimeLabel->setFrame(CGRectMake(CGRectGetMaxX(_pauseButton->frame()) + 40 * a, _pauseButton->frame().origin.y + (50 * a - 20) / 2, tw + 3, 20));
    const CGFloat sliderX = CGRectGetMaxX(_beginTimeLabel->frame()) + 20 * a;
    // What is taken off on the right is the end label, its gap and the margin. With a long side of
    // 812, L = 44, a = 0.5 and a text width of 27, the slider runs from 149 to 708 and the end
    // label ends at 748, 20 points before the notch margin.
    _progressSlider->setFrame(CGRectMake(sliderX, _beginTimeLabel->frame().origin.y,
                                         std::max<CGFloat>(0, longSide - L - 40 * a - tw - 3 - 20 * a - sliderX), 20));
    _endTimeLabel->setFrame(CGRectMake(CGRectGetMaxX(_progressSlider->frame()) + 20 * a, _beginTimeLabel->frame().origin.y, tw + 3, 20));
    _soundButton->setFrame(CGRectMake(L + 40 * a, CGRectGetMaxY(_lockButton->frame()) + 40 * a, 100 * a, 100 * a));
    _captureButton->setFrame(CGRectMake(longSide - 100 * a - L - 40 * a, _lockButton->frame().origin.y, 100 * a, 100 * a));
    _downButton->setFrame(CGRectMake(_captureButton->frame().origin.x, CGRectGetMaxY(_captureButton->frame()) + 40 * a, 100 * a, 100 * a));
    _upLandImageV->setFrame(CGRectMake(0, 0, longSide, 200 * a));
    _downLandImageV->setFrame(CGRectMake(0, shortSide - 200 * a, longSide, 200 * a));
    // Full screen starts with the tools hidden, and the first tap brings them in. oneTapHiddenTool
    // flips each view's own hidden state, so they must start out alike; the lock is already hidden
    // from the upright layout.
    _landToolsShown = false;
    for (const UIView::Ptr& part : std::initializer_list<UIView::Ptr>{_upLandImageV, _downLandImageV, _pauseButton, _beginTimeLabel,
                                                                       _progressSlider, _endTimeLabel, _soundButton, _captureButton, _downButton})
        part->setHidden(true);
    for (const auto& label : {_beginTimeLabel, _endTimeLabel}) label->setTextColor(UIColor::whiteColor());
    setAlarmBackgroundImages(_soundButton, "video_btn_voicedis_full_n", "rt_voice_open_lan");
    _captureButton->setBackgroundImage(UIImage::imageNamed("take_photo_iconN_sel"), UIControlStateNormal);
    _captureButton->setBackgroundImage(UIImage::imageNamed("take_photo_icon_lan"), UIControlStateHighlighted);
    const bool finished = _downButton->isSelected() && !_isDowning;
    setAlarmBackgroundImages(_downButton, finished ? "down_finish_land_icon" : "pb_video_play_download",
              finished ? "down_finish_land_icon" : "pb_video_play_download");
    view()->bringSubviewToFront(_naviBarView);
    QZSPlayerSDK::shareInstanceSDK()->changeOpenGLViewFrameChannel(kAlarmVideoWindow, _currentVideoView->bounds());
}

// The mask stays the same when the lock is on; lockButtonClick reports the lock through a property
// of the page instead.
UIInterfaceOrientationMask QZCSecondAlarmVideoViewController::supportedInterfaceOrientations() const {
    return UIInterfaceOrientationMaskAllButUpsideDown;
}

void QZCSecondAlarmVideoViewController::viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& coordinator) {
    SABaseViewController::viewWillTransitionToSize(size, coordinator);
    // The new size alone decides the layout, so a turn of the device and one asked for by a button
    // take the same path.
    if (size.width > size.height) layoutLandscape();
    else layoutPortrait();
    const int status = _currentVideoView->videoStatus();
    // The connecting text follows the new size; a playing window shows none (the resize would bring one back).
    if (status == 2) _currentVideoView->setConnectInfoTVSizeWindowNumber(1);
    else if (status != 3) _currentVideoView->changeScreenReminderViewChangeFrame(1);
    // An open progress view is closed and shown again so that it is made for the new size. If the
    // download has ended meanwhile, the call does nothing.
    if (_downProgressView) downProgressViewShow();
}

UIView::Ptr QZCSecondAlarmVideoViewController::viewForZoomingInScrollView(UIScrollView&) {
    // Returning no view turns pinching off, so the picture can be enlarged in full screen only.
    return _isLand ? UIView::Ptr(_currentVideoView) : nullptr;
}

void QZCSecondAlarmVideoViewController::allScreenButton() { gotoLandscape(false); }

void QZCSecondAlarmVideoViewController::landBack() {
    // While the screen is locked the landscape back button does nothing; the user has to unlock
    // first.
    if (!_isTurn) gotoLandscape(true);
}

void QZCSecondAlarmVideoViewController::lockButtonClick() {
    _lockButton->setSelected(!_lockButton->isSelected());
    // _isTurn is true while locked, whereas the property says whether turning is allowed, hence
    // the negation.
    _isTurn = _lockButton->isSelected();
    Property::setDelegateLockScreenTurn(*this, !_isTurn);
}

void QZCSecondAlarmVideoViewController::oneTapHiddenTool() {
    if (!_isLand) return;
    _landToolsShown = !_landToolsShown;
    // The landscape top bar is left out of the list, so the way back stays visible when the tools
    // are hidden.
    for (const UIView::Ptr& part : std::initializer_list<UIView::Ptr>{_pauseButton, _beginTimeLabel, _endTimeLabel, _progressSlider,
                                                                       _soundButton, _captureButton, _downButton, _upLandImageV,
                                                                       _downLandImageV, _lockButton})
        part->setHidden(!part->isHidden());
    view()->bringSubviewToFront(_naviBarView);
}

// Pass true for upright and false for landscape. This only sends a request: the layout changes
// when viewWillTransitionToSize is called, and if the system refuses, the page stays as it is.
void QZCSecondAlarmVideoViewController::gotoLandscape(bool portrait) {
    // Has the system read the page's supported orientations again before the request is judged
    // against them.
    if (auto navigation = navigationController()) navigation->setNeedsUpdateOfSupportedInterfaceOrientations();
    auto preferences = NSAlloc<UIWindowSceneGeometryPreferencesIOS>();
    preferences->setInterfaceOrientations(portrait ? UIInterfaceOrientationMaskPortrait : UIInterfaceOrientationMaskLandscapeRight);
    const auto scenes = UIWindowScene::connectedScenes();
    if (!scenes.empty() && scenes.front()) scenes.front()->requestGeometryUpdateWithPreferences(preferences, [](const NSError&) {});
}

// ---- Playback ----

void QZCSecondAlarmVideoViewController::connectVideoMethod() {
    // The status goes to connecting before anything is asked, so a tap on the play button in the
    // meantime does not start a second connection.
    _currentVideoView->setLoadingNumberValue(0, alarmVideoText("tvm_secrity_connect"));
    _currentVideoView->setVideoStatus(2);
    _showView->addSubview(_currentVideoView);
    auto weak = NSWeak<QZCSecondAlarmVideoViewController>(this);
    LVGesture::addTapGestureRecognizer(_currentVideoView, [weak](const UITapGestureRecognizer::Ptr&, const std::string&) {
        if (auto page = weak.lock()) page->oneTapHiddenTool();
    });
    // Without a file name there is nothing to play, so this is tested before any request. Connect
    // info handed in by the opening page saves the trip to the service.
    if (fileName.empty()) return connectFail();
    if (!jsonString.empty()) return connectVideo();
    getConnectInfo();
}

// Asks for the connect info of this one device channel. Both outcomes move to the main queue
// because they change views, and _isLeft is tested there, so a page left between the reply and its
// turn on the queue is not touched.
void QZCSecondAlarmVideoViewController::getConnectInfo() {
    ++_connectRequests;
    NSDictionary body{{"deviceChannels", NSArray{NSDictionary{{"deviceSn", deviceSn}, {"channelId", static_cast<long long>(channelId)}}}}};
    auto weak = NSWeak<QZCSecondAlarmVideoViewController>(this);
    SAVideoRequest::getCloudDeviceRealtimeWithParame(
        body,
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            dispatch_async(dispatch_get_main_queue(), [weak, reply] {
                if (auto page = weak.lock(); page && !page->_isLeft) page->handleConnectReply(reply);
            });
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            dispatch_async(dispatch_get_main_queue(), [weak] {
                if (auto page = weak.lock(); page && !page->_isLeft) page->connectFail();
            });
        });
}

void QZCSecondAlarmVideoViewController::handleConnectReply(const PlistValue& reply) {
    const PlistValue data = reply.isDictionary() ? reply["data"] : PlistValue();
    // An empty list or one without a 1000 entry would leave the window connecting for ever: a failure too.
    if (!data.isArray() || data.count() == 0) return connectFail();
    bool refused = false;
    // The first entry with code 1000 supplies the connect info and ends the loop. A refused entry
    // before it shows its own message and stops the display, and the search goes on.
    for (const PlistValue& entry : data.arrayValue()) {
        if (entry.isDictionary() && entry["code"].integerValue() == 1000) {
            // Nothing escaped and nothing stripped: a password keeps its "\" and '"'.
            jsonString = SAAllConnectViewController::connectTextOf(entry);
            return connectVideo();
        }
        refused = true;
        const std::string text = SAVideoTool::getServeceDetailCode(entry.isDictionary() ? entry["code"] : PlistValue());
        _currentVideoView->showSingleLabel(text);
        _currentVideoView->setVideoStatus(1);
        _currentVideoView->setIsShowVideoView(1);
        STProgressHUD::saas_otherShowErrorWithStatus(text);
        _progressSlider->setValue(0);
        _beginTimeLabel->setText("00:00");
        _pauseButton->setSelected(false);
    }
    if (!refused) connectFail();
}

void QZCSecondAlarmVideoViewController::connectVideo() {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // The SDK object is shared and another page may have set its own delegates, so they are
    // claimed at every connect, and before the start so that the first events arrive here.
    sdk->setPlayBackCallBackDelegate(weakAs<PlayBackCallBackDelegate>());
    sdk->setConnectDelegate(weakAs<ConnectDelegate>());
    // A negative result means that the playback did not start, so the failure is shown right away
    // instead of leaving the page connecting.
    if (sdk->playerBackFileDeviceInfo(jsonString, fileName, int(channelId), "", "", _currentVideoView->videoView(), 0) < 0)
        connectFail();
}

// Starts the clip again after it ended or failed. The play button flips to selected before the
// result is known; connectFail without a text sets it back.
void QZCSecondAlarmVideoViewController::pauseImageButton(const UIView::Ptr& hide) {
    if (fileName.empty()) return connectFail();
    _currentVideoView->setLoadingNumberValue(0, alarmVideoText("tvm_secrity_connect"));
    _currentVideoView->setVideoStatus(2);
    _progressSlider->setEnabled(true);
    if (hide) hide->setHidden(true);
    _pauseButton->setSelected(!_pauseButton->isSelected());
    // The old session is closed before a new one is opened on the same window.
    QZSPlayerSDK::shareInstanceSDK()->disconnect(kAlarmVideoWindow);
    // The connect info of an earlier fetch; without one (it failed) the service is asked again.
    if (jsonString.empty()) getConnectInfo();
    else connectVideo();
}

// Status 1 with the play button unselected is the very state in which pauseButtonClick starts the
// clip again, so both have to be set here.
void QZCSecondAlarmVideoViewController::playbackFinish() {
    _currentVideoView->showSingleLabel(alarmVideoText("tvm_back_end"));
    _currentVideoView->setVideoStatus(1);
    _currentVideoView->setIsShowVideoView(1);
    _progressSlider->setValue(0);
    _beginTimeLabel->setText("00:00");
    _pauseButton->setSelected(false);
}

// The general failure, used when there is no code to explain it. It leaves the page in the same
// restartable state as a finished clip.
void QZCSecondAlarmVideoViewController::connectFail() {
    _currentVideoView->showSingleLabel(alarmVideoText("tvm_back_fail"));
    _currentVideoView->setVideoStatus(1);
    _currentVideoView->setIsShowVideoView(1);
    STProgressHUD::saas_otherShowErrorWithStatus(alarmVideoText("failPlay"));
    _progressSlider->setValue(0);
    _beginTimeLabel->setText("00:00");
    _pauseButton->setSelected(false);
}

void QZCSecondAlarmVideoViewController::connectFail(const std::string& text) {
    _currentVideoView->showSingleLabel(text);
    _currentVideoView->setVideoStatus(1);
    _currentVideoView->setIsShowVideoView(1);
    STProgressHUD::saas_otherShowErrorWithStatus(text);
    _progressSlider->setValue(0);
}

void QZCSecondAlarmVideoViewController::VideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& withMsg) {
    // The SDK serves several windows through one delegate.
    if (channel != kAlarmVideoWindow) return;
    auto weak = NSWeak<QZCSecondAlarmVideoViewController>(this);
    // The message is copied into the block, as the reference need not outlive this callback.
    dispatch_async(dispatch_get_main_queue(), [weak, withEventState, msg = PlistValue(withMsg)] {
        if (auto page = weak.lock(); page && !page->_isLeft) page->handleVideoEvent(withEventState, msg);
    });
}

void QZCSecondAlarmVideoViewController::handleVideoEvent(int state, const PlistValue& msg) {
    switch (state) {
    // These states need nothing from the page. They are listed because a state not named here,
    // such as 8 or 11, ends in the default branch and counts as a failure.
    case 0: case 10: case 12: case 13: case 14: return;
    // The loading figure climbs with the connection: 0 when it is started, 30 here and 60 at state
    // 7.
    case 1:
        _currentVideoView->setVideoStatus(2);
        _currentVideoView->setIsShowVideoView(2);
        _currentVideoView->setLoadingNumberValue(30, alarmVideoText("tvm_secrity_connect"));
        return;
    // These three carry a code, which is turned into a message of its own.
    case 2: case 3: case 4: return connectFail(SAVideoTool::getConnectDetailCode(msg["code"]));
    case 5: return playbackFinish();
    // Ends like state 5 but closes the session as well.
    case 6:
        playbackFinish();
        QZSPlayerSDK::shareInstanceSDK()->disconnect(kAlarmVideoWindow);
        return;
    case 7: _currentVideoView->setLoadingNumberValue(60, alarmVideoText("tvm_secrity_connect")); return;
    case 9:
        _currentVideoView->stopConnectTimer();
        // The SDK draws into the window's own layer, under the loading indicator: the first picture takes the
        // indicator away, as on the other playing pages.
        _currentVideoView->areaStopTimerAndProgress();
        // Status 3 is what the sound, snapshot, download and pause buttons wait for.
        _currentVideoView->setVideoStatus(3);
        _currentVideoView->setIsShowVideoView(3);
        _pauseButton->setSelected(true);
        // A clip that is already downloaded keeps its button disabled: selected without a running
        // download means finished.
        if (!(_downButton->isSelected() && !_isDowning)) _downButton->setUserInteractionEnabled(true);
        return;
    default: return connectFail();
    }
}

void QZCSecondAlarmVideoViewController::playBackTimeInfoChannel(int channel, const NSDictionary& info) {
    if (channel != kAlarmVideoWindow) return;
    auto weak = NSWeak<QZCSecondAlarmVideoViewController>(this);
    dispatch_async(dispatch_get_main_queue(), [weak, info = PlistValue(info)] {
        if (auto page = weak.lock(); page && !page->_isLeft) page->handleTimeInfo(info);
    });
}

void QZCSecondAlarmVideoViewController::handleTimeInfo(const PlistValue& info) {
    // During a drag, and until its seek is done, the SDK's position would pull the thumb from
    // under the finger.
    if (_isSlider) return;
    const PlistValue result = info["result"];
    // The SDK counts seconds; the page's slider and labels count milliseconds.
    const long long duration = std::llround(result["duration_time"].doubleValue() * 1000);
    // Rounded to the nearest millisecond: 12.3456 seconds become 12346, shown as 00:12.
    const long long past = std::llround(result["past_time"].doubleValue() * 1000);
    // The maximum goes first because a slider clamps its value to the current range; otherwise the
    // first position would be cut to the old maximum. A float holds whole milliseconds exactly up
    // to 16777216, about 4.6 hours.
    _progressSlider->setMaximumValue(float(duration));
    _progressSlider->setValue(float(past));
    _beginTimeLabel->setText(calculatePlayTime(past));
    _endTimeLabel->setText(totalCalculatePlayTime(duration));
}

// Minutes are not carried into hours: 3725000 ms gives 62 minutes and 5 seconds, "62:05". A
// negative part shows as "00", and fractions of a second are cut off.
std::string QZCSecondAlarmVideoViewController::calculatePlayTime(long long milliseconds) {
    const auto part = [](long long value) {
        if (value < 0) return std::string("00");
        return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
    };
    const long long minutes = milliseconds / 60000, seconds = (milliseconds / 1000) % 60;
    return part(minutes) + ":" + part(seconds);
}

void QZCSecondAlarmVideoViewController::sliderTouchDown() { _isSlider = true; }

void QZCSecondAlarmVideoViewController::changeSliderValue() {
    // Shows where the thumb is without seeking, so a drag sends the SDK one seek, at its end.
    _beginTimeLabel->setText(calculatePlayTime((long long)_progressSlider->value()));
}

void QZCSecondAlarmVideoViewController::sliderTouchUpInSide() {
    const long long value = (long long)_progressSlider->value();
    _beginTimeLabel->setText(calculatePlayTime(value));
    const bool atEnd = _progressSlider->value() >= _progressSlider->maximumValue();
    // Letting go at the very end steps back 6 seconds so that something is left to play: 90000
    // becomes 84000. In a clip shorter than that the position stops at 0.
    skipSliderValueMethod(atEnd ? std::max<long long>(0, value - 6000) : value);
}

// The seek runs on a background queue so that the page does not wait for it. _isSlider is cleared
// only after the seek has returned, and on the main queue where it is read; cleared earlier, a
// time event with the old position would throw the thumb back.
void QZCSecondAlarmVideoViewController::skipSliderValueMethod(long long milliseconds) {
    auto weak = NSWeak<QZCSecondAlarmVideoViewController>(this);
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [weak, milliseconds] {
        // The SDK seeks in seconds.
        QZSPlayerSDK::shareInstanceSDK()->localPlayBackStepChannel(kAlarmVideoWindow, double(milliseconds) / 1000);
        dispatch_async(dispatch_get_main_queue(), [weak] {
            if (auto page = weak.lock()) page->_isSlider = false;
        });
    });
}

// ---- Controls ----

void QZCSecondAlarmVideoViewController::pauseButtonClick() {
    // What a tap does depends on the status: a stopped clip starts again, a connecting one ignores
    // the tap, and a playing one switches between pause and play.
    const int status = _currentVideoView->videoStatus();
    if (status == 1 && !_pauseButton->isSelected()) return pauseImageButton(nullptr);
    if (status != 3) return;
    // A selected button means the clip is running, so its state before the flip is the pause flag:
    // true pauses, false resumes. Flipping first would send the opposite.
    QZSPlayerSDK::shareInstanceSDK()->playBackPauseChannel(kAlarmVideoWindow, _pauseButton->isSelected());
    _pauseButton->setSelected(!_pauseButton->isSelected());
}

// True only for a clip that is running. Otherwise it also tells the user why, with one text for a
// paused clip and another for one that is not connected, so callers simply return.
bool QZCSecondAlarmVideoViewController::canUseWhilePlaying() {
    if (_currentVideoView->videoStatus() == 3 && _pauseButton->isSelected()) return true;
    STProgressHUD::saas_otherShowErrorWithStatus(
        alarmVideoText(_currentVideoView->videoStatus() == 3 ? "VideoPlay_Pause" : "WaitingForViceoConnectSuccess"));
    return false;
}

void QZCSecondAlarmVideoViewController::soundButton() {
    if (!canUseWhilePlaying()) return;
    const bool on = !_soundButton->isSelected();
    _currentVideoView->setIsAudioing(on);
    QZSPlayerSDK::shareInstanceSDK()->playerControlSoundChannel(kAlarmVideoWindow, on);
    _soundButton->setSelected(on);
}

// Does nothing if the video view was never made or the sound is off already, so the leaving code
// may call it without checking.
void QZCSecondAlarmVideoViewController::soundOff() {
    if (!_currentVideoView || !_currentVideoView->isAudioing()) return;
    _currentVideoView->setIsAudioing(false);
    _soundButton->setSelected(false);
    QZSPlayerSDK::shareInstanceSDK()->playerControlSoundChannel(kAlarmVideoWindow, false);
}

void QZCSecondAlarmVideoViewController::captureButton() {
    if (canUseWhilePlaying()) captureVideoView();
}

void QZCSecondAlarmVideoViewController::captureVideoView() {
    const std::string path = SAVideoTool::getCapturePath();
    _captureImageViewPath = path;
    // The picture is written to the path by the SDK, and nothing here waits for word of it; the
    // delay below gives it half a second before the file is read.
    QZSPlayerSDK::shareInstanceSDK()->playSnapshotChannel(kAlarmVideoWindow, path, 0);
    auto weak = NSWeak<QZCSecondAlarmVideoViewController>(this);
    // The path is captured by value, because a second snapshot within the delay replaces
    // _captureImageViewPath.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(0.5 * NSEC_PER_SEC)), dispatch_get_main_queue(), [weak, path] {
        auto page = weak.lock();
        if (!page || page->_isLeft) return;
        // A new snapshot cancels the old countdown, so its popup gets the full two seconds and is
        // not taken away by the timer of the one before.
        if (page->_hideCaptureTimer) page->_hideCaptureTimer->invalidate();
        page->_hideCaptureTimer = NSTimer::scheduledTimerWithTimeInterval(2, false, [weak](NSTimer&) {
            if (auto page = weak.lock()) page->hideCaptureViewMethod();
        });
        // If another page has come on top in the meantime, no popup is put over it.
        if (SAVideoTool::getCurrentViewController().get() != page.get()) return;
        const CGFloat a = lvAdaptedWidth(1);
        SACaptureResultView::Ptr popup;
        if (page->_isLand) {
            // The two popups are made at first use and kept; hiding one only takes it off the
            // window.
            if (!page->_landScreenCaptureView) {
                page->_landScreenCaptureView = NSAlloc<SARTLandScreenCaptureView>();
                page->_landScreenCaptureView->initWithFrame(CGRectZero);
            }
            popup = page->_landScreenCaptureView;
            popup->setFrame(CGRectMake(lvScreenHeight() - 246 * a, 56 * a, 145 * a, 168 * a));
        } else {
            if (!page->_screenCaptureView) {
                page->_screenCaptureView = NSAlloc<SARTScreenCaptureView>();
                page->_screenCaptureView->initWithFrame(CGRectZero);
            }
            popup = page->_screenCaptureView;
            // These are window coordinates, so the bar height is added. The popup's lower edge
            // meets that of the video: the bars plus the video height, less its own 84.
            popup->setFrame(CGRectMake(0, navHeight() + page->_currentVideoView->frame().size.height - 84 * a, 290 * a, 84 * a));
        }
        const bool land = page->_isLand;
        // The orientation is fixed at the time of the snapshot. Action 1 opens the album page,
        // turning upright first if needed; any other action offers the share sheet, if one could
        // be made for the picture.
        popup->setScreenCaptureBlock([weak, land](int action, bool, const UIImage::Ptr& cover, const std::string&) {
            auto page = weak.lock();
            if (!page) return;
            if (action == 1) {
                if (land) page->gotoLandscape(true);
                page->captureShowType(action, false, cover);
            } else if (auto sheet = SAVideoTool::shareMethodPath("", cover)) {
                page->presentViewController(sheet, true, nullptr);
            }
        });
        popup->setCoverImage(UIImage::imageWithContentsOfFile(path));
        popup->setLocalPath(path);
        popup->setIsVideo(false);
        // The popup hangs on the window and not on the page, so popping the page would not remove
        // it; viewWillDisappear does that.
        if (auto window = UIApplication::sharedApplication()->keyWindow()) window->addSubview(popup);
    });
}

void QZCSecondAlarmVideoViewController::hideCaptureViewMethod() {
    // Both are taken off, since the screen may have been turned after the snapshot.
    if (_screenCaptureView) _screenCaptureView->removeFromSuperview();
    if (_landScreenCaptureView) _landScreenCaptureView->removeFromSuperview();
}

void QZCSecondAlarmVideoViewController::captureShowType(NSInteger, bool, const UIImage::Ptr&) {
    // The clip goes on playing under the pushed page, so at least its sound is switched off.
    soundOff();
    if (auto navigation = navigationController())
        navigation->pushViewController(SACaptureResultView::albumPageWithLocalPath(_captureImageViewPath), false);
}

// ---- Download ----

std::string QZCSecondAlarmVideoViewController::downloadName() const {
    // The alarm's time serves as both start and end. The answer holds the folder and then the
    // name; anything but two parts gives an empty name.
    const NSArray parts = SAVideoTool::getSaveDownPathStartTime(alarmTime, alarmTime, deviceSn, NSString::stringWithFormat("%d", int(channelId)));
    if (parts.size() != 2) return {};
    return parts[1].stringValue();
}

void QZCSecondAlarmVideoViewController::downButton() {
    // During a download a tap reopens its progress view instead of starting another one.
    if (_downButton->isSelected()) return downProgressViewShow();
    if (_currentVideoView->videoStatus() != 3) {
        STProgressHUD::saas_otherShowErrorWithStatus(alarmVideoText("WaitingForViceoConnectSuccess"));
        return;
    }
    // Only an outright refusal of album access stops here. If the user has not been asked yet, the
    // download goes ahead.
    if (PHPhotoLibrary::authorizationStatus() == PHAuthorizationStatusDenied) {
        STProgressHUD::saas_otherShowErrorWithStatus(alarmVideoText("openAlbum"));
        return;
    }
    startDownload();
}

void QZCSecondAlarmVideoViewController::startDownload() {
    // The serial, the time and the file come from the service or a push: a name or folder that is not plain
    // refuses the download (getSaveDownPathStartTime answers nothing).
    const NSArray parts = SAVideoTool::getSaveDownPathStartTime(alarmTime, alarmTime, deviceSn, NSString::stringWithFormat("%d", int(channelId)));
    if (parts.size() != 2) {
        STProgressHUD::saas_otherShowErrorWithStatus(alarmVideoText("tvm_down_creat_fail"));
        return;
    }
    const std::string folder = parts[0].stringValue(), name = parts[1].stringValue();
    _videoPath = folder + name + ".mp4";
    // The existing file is taken as proof of a complete download, which holds because the SDK
    // writes unfinished data under another name. The button then takes its finished state:
    // selected, not downloading and disabled.
    if (NSFileManager::defaultManager()->fileExistsAtPath(_videoPath)) {
        // Downloaded before: the clip is in the album already.
        _downButton->setSelected(true);
        _downButton->setAccessibilityLabel(alarmVideoText("has_download"));
        _isDowning = false;
        setAlarmBackgroundImages(_downButton, _isLand ? "down_finish_land_icon" : "btn-alarm-down-p",
                                 _isLand ? "down_finish_land_icon" : "btn-alarm-down-p");
        _downButton->setUserInteractionEnabled(false);
        return;
    }
    if (_downAnimalView) _downAnimalView->removeFromSuperview();
    _downloadTotalSize = 0;
    _downAnimalView = NSAlloc<QZCSecondArcDownView>();
    _downAnimalView->initWithFrame(_downButton->bounds());
    _downAnimalView->setBackgroundColor(UIColor::clearColor());
    _downAnimalView->setUserInteractionEnabled(false);
    _downAnimalView->setProgress(0);
    _downButton->addSubview(_downAnimalView);
    // The new progress ring was added last and would cover the mark.
    _downButton->bringSubviewToFront(_demoImageView);
    // Set before the SDK is called; Finished counts as a success only while this flag is set.
    _isDowning = true;
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->setPlayerBackDownDelegate(weakAs<DownDelegate>());
    _downPlayId = sdk->playerDownloadForFileStart(jsonString, fileName, "", "", std::nullopt, folder, name + ".mp4");
    // A negative id means that no download exists, so the flag and the ring are taken back and the
    // id returns to 0, which stands for none. The button was not selected yet and can be tapped
    // again.
    if (_downPlayId < 0) {
        _isDowning = false;
        _downPlayId = 0;
        _downAnimalView->removeFromSuperview();
        _downAnimalView.reset();
        STProgressHUD::saas_otherShowErrorWithStatus(alarmVideoText("tvm_down_creat_fail"));
        return;
    }
    _demoImageView->setHidden(false);
    _downButton->setSelected(true);
}

// Shows the progress of the running download and replaces a view that is still open. The new view
// starts from the last known share, so reopening it does not fall back to zero.
void QZCSecondAlarmVideoViewController::downProgressViewShow() {
    if (!_isDowning) return;
    if (_downProgressView) _downProgressView->hide();
    _downProgressView = SADownProgressView::showProgressView();
    if (!_downProgressView) return;
    _downProgressView->setDelegate(std::shared_ptr<ClickBackDelegate>(self<QZCSecondAlarmVideoViewController>()));
    _downProgressView->setProgress(_downProgress);
    auto weak = NSWeak<QZCSecondAlarmVideoViewController>(this);
    // Runs when the user calls the download off in the progress view: the SDK is stopped first,
    // then the button goes back to its untouched look, ready for a new start.
    _downProgressView->setCallBackBlock([weak] {
        auto page = weak.lock();
        if (!page) return;
        page->_downProgressView.reset();
        page->_downProgress = 0;
        page->stopDownload();
        // The SDK removed its unfinished file with the stop; the clip's own name holds nothing of it.
        page->_downButton->setSelected(false);
        if (page->_downAnimalView) page->_downAnimalView->removeFromSuperview();
        page->_downAnimalView.reset();
        page->_demoImageView->setHidden(true);
    });
}

// Deletes no file: it closes the progress view and resets the share for the next download.
void QZCSecondAlarmVideoViewController::performDeletFile() {
    if (_downProgressView) _downProgressView->hide();
    _downProgressView.reset();
    _downProgress = 0;
}

void QZCSecondAlarmVideoViewController::stopDownload() {
    // Needs both a running download and a real id, so it can be called at any time and a second
    // call has no effect.
    if (!_isDowning || _downPlayId <= 0) return;
    // The SDK drops the unfinished file: nothing half-written stays under the clip's name.
    QZSPlayerSDK::shareInstanceSDK()->playerDownloadStop(_downPlayId);
    _isDowning = false;
}

void QZCSecondAlarmVideoViewController::downPlayerId(int playerId, int withEventState, const NSDictionary& withJsonData) {
    // Another page's download (or an earlier one of this page) is not this clip's.
    SAPlaybackDownloadEvents::post(NSWeak<QZCSecondAlarmVideoViewController>(this), playerId, withEventState, withJsonData,
                                   &QZCSecondAlarmVideoViewController::handleDownEvent,
                                   &QZCSecondAlarmVideoViewController::_downPlayId, SAPlaybackDownloadEvents::FailureKeys{}, 0);
}

void QZCSecondAlarmVideoViewController::handleDownEvent(const SAPlaybackDownloadEvents::Event& event) {
    using Kind = SAPlaybackDownloadEvents::Event::Kind;
    switch (event.kind) {
    case Kind::Progress: {
        // stopDownload keeps the player id, so a progress event already on its way still gets here
        // after a cancel. The unselected button gives it away, and the ring is not brought back.
        if (!_downButton->isSelected()) {
            if (_downAnimalView) _downAnimalView->removeFromSuperview();
            return;
        }
        // The device reports whole percentages; the helper holds them to 0-100.
        const long long total = 100;
        _downloadTotalSize = static_cast<long long>(event.percent);
        // A report of 45 percent becomes 0.45, the scale both the ring and the progress view take.
        _downProgress = float(_downloadTotalSize) / float(total);
        if (_downAnimalView) _downAnimalView->setProgress(_downProgress);
        if (_downProgressView) _downProgressView->setProgress(_downProgress);
        _downButton->bringSubviewToFront(_demoImageView);
        return;
    }
    case Kind::Finished:
        if (_downAnimalView) _downAnimalView->removeFromSuperview();
        _downAnimalView.reset();
        // A finish that arrives after a stop finds the flag cleared, and the button is left ready
        // for another download instead of being marked as done.
        if (_isDowning) {
            // The finished picture is set for all four states, so the button looks the same
            // whichever it is in.
            for (const UIControlState s : {UIControlState(UIControlStateNormal), UIControlState(UIControlStateHighlighted), UIControlState(UIControlStateSelected),
                                 UIControlState(UIControlStateSelected | UIControlStateHighlighted)})
                _downButton->setBackgroundImage(UIImage::imageNamed(_isLand ? "down_finish_land_icon" : "btn-alarm-down-p"), s);
            _downButton->setSelected(true);
            _downButton->setUserInteractionEnabled(false);
            // Told to a reader of the screen (and to a script) as the picture tells it to the eye.
            _downButton->setAccessibilityLabel(alarmVideoText("has_download"));
            _isDowning = false;
        } else {
            _downButton->setSelected(false);
        }
        _demoImageView->setHidden(true);
        // The id goes back to none, so the ended download is no longer taken for a running one.
        _downPlayId = 0;
        performDeletFile();
        return;
    case Kind::Failed:
        // A failure without a text is cleared up silently.
        if (!event.failure.empty()) STProgressHUD::saas_otherShowErrorWithStatus(event.failure);
        // Nothing is deleted here: the SDK wrote under a temporary name and removed it, and a file under the
        // clip's own name is an earlier finished download (the reason a new one could not be made).
        if (_downAnimalView) _downAnimalView->removeFromSuperview();
        _downAnimalView.reset();
        _downButton->setSelected(false);
        _isDowning = false;
        _demoImageView->setHidden(true);
        _downPlayId = 0;
        performDeletFile();
        return;
    case Kind::Ignored: return;
    }
}

// ---- Leaving ----

void QZCSecondAlarmVideoViewController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    // Also runs when another page is pushed on top, so a snapshot popup never stays over it.
    hideCaptureViewMethod();
}

void QZCSecondAlarmVideoViewController::leave() {
    // Set first, so playback callbacks set off by the steps below, or already queued, are dropped.
    _isLeft = true;
    // The download and the sound end before the window is disconnected, and the pop comes last
    // because it may release the page.
    if (_downButton->isSelected()) stopDownload();
    soundOff();
    QZSPlayerSDK::shareInstanceSDK()->disconnect(kAlarmVideoWindow);
    auto center = NSNotificationCenter::defaultCenter();
    for (const auto& token : _observers) center->removeObserver(token);
    _observers.clear();
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// In landscape the first press only turns the page upright; the next one leaves it.
void QZCSecondAlarmVideoViewController::back() {
    if (_isLand) return gotoLandscape(true);
    leave();
}

void QZCSecondAlarmVideoViewController::gotoBackground() {
    // The notification may arrive after leave() has begun, and a second run would pop one more
    // page.
    if (_isLeft) return;
    if (_isLand) {
        // Marked as stopped before the turn, so the layout change does not treat the clip as
        // playing or connecting.
        _currentVideoView->setVideoStatus(1);
        gotoLandscape(true);
    }
    // leave() does not close the progress view, so it is done here before the page goes.
    performDeletFile();
    leave();
}
