/*
 * Runs the page for one PTZ camera: video on top, a strip of tabs below it, and the tabs' views
 * side by side in a scroll view moved only by code. viewDidLoad builds the views, connects the
 * video and asks for the first lists. Commands pass through sendPTZCommand, which drops replies
 * once _isLeft is set; sendPTZChange adds the HUD and the result text. While _isTrailRecording is
 * set, changing tab or going back first asks to stop the recording. Back, removal from the stack
 * and sign-out all set _isLeft, end the token renewal and disconnect the player.
 */
#include "ptz/SASingleCloudControlController.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSProcessInfo.h"
#include "PLXFoundation/NSString+LVString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/categories/UIView+Extension.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "live/SALivePTZPanels.h"
#include "network/SABaseModel.h"
#include "network/requests/SAVideoRequest.h"
#include "ptz/SADevicePTZSendCmdRequest.h"
#include "ptz/SAPTZDirectionView.h"
#include "ptz/SAVideoPTZTool.h"

namespace {

// The code with which the pad reports a stop; directionCode treats it apart from the codes that
// move the camera.
constexpr int kPtzStopCode = 12;
constexpr CGFloat kStripHeight = 40;
constexpr CGFloat kTabTop = 10;
// The order is the tab index used by tabViewAtIndex and showItemViewWithIndex, so a title moved
// here must be moved there too.
const char* const kTitleKeys[] = {"device_preSetPoint", "device_cruise", "device_track", "device_keepWatch", "device_timing"};

UIColor::Ptr cloudControlHex(const char* value) { return LVColor::lv_colorWithHexString(value); }

// The regular weight is asked for by name from iOS 9 on, and the plain family name before that. If
// the system has no font of that name the result is null, and the system font stands in.
UIFont::Ptr cloudControlFont(CGFloat size) {
    const bool old = !NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({9, 0, 0});
    auto font = UIFont::fontWithName(old ? "PingFang SC" : "PingFangSC-Regular", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

// iOS 11 or later with a home indicator under the application's window.
bool cloudControlHasHomeIndicator() {
    auto delegate = UIApplication::sharedApplication()->delegate();
    auto window = delegate ? delegate->window() : nullptr;
    return NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({11, 0, 0}) && window &&
           window->safeAreaInsets().bottom > 0;
}

CGSize cloudControlScreenSize() { return UIScreen::mainScreen()->bounds().size; }

}  // namespace

SASingleCloudControlController::~SASingleCloudControlController() {
    // The observer blocks hold the page weakly, but their registrations would stay in the centre
    // if they were not taken out here.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    // The renewal holds the page weakly, so a page that went without being left (a new root) ends it here.
    if (_tokenStartTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_tokenStartTask);
    // A repeating timer is kept by its run loop, so dropping the page's own pointer would not stop
    // it from firing.
    if (_tokenTimer) _tokenTimer->invalidate();
}

// ---- Loading ----

void SASingleCloudControlController::viewDidLoad() {
    // The order matters: setupViews creates _containerView, without which connectVideo returns at
    // once and the channel lookup after it would have nothing to read.
    SABaseViewController::viewDidLoad();
    if (_deviceChannelModel) setTitle(_deviceChannelModel->mName());
    observeNotifications();
    _presetsArray.clear();
    _patrolsArray.clear();
    _trailsArray.clear();
    _timeTaskArray.clear();
    setupViews();
    connectVideo();
    const auto& channel = _containerView->channelModel();
    // Only channels of this protocol get the token renewal. The first one comes a full interval
    // after loading, because startPTZTokenTimer is itself delayed by kTokenRenewalInterval and
    // then fires immediately.
    if (channel && channel->accessProtocol == "PUBLICCLOUD") {
        const std::weak_ptr<SASingleCloudControlController> weak = weakAs<SASingleCloudControlController>();
        _tokenStartTask = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(kTokenRenewalInterval, [weak] {
            auto page = weak.lock();
            if (!page) return;
            // The block has run, so its number is cleared and neither stopTokenRenewal nor the
            // destructor tries to cancel it.
            page->_tokenStartTask = 0;
            page->startPTZTokenTimer();
        });
    }
    getPTZSetAbility();
    getPresets();
    getTimeTaskList();
}

// Registers for the two application state changes and for sign-out. The blocks capture the page
// weakly, since the centre holds them and a strong capture would keep the page alive.
void SASingleCloudControlController::observeNotifications() {
    auto centre = NSNotificationCenter::defaultCenter();
    const std::weak_ptr<SASingleCloudControlController> weak = weakAs<SASingleCloudControlController>();
    const std::weak_ptr<NSObject> observer = weakAs<NSObject>();
    centre->addObserver(observer, [weak](const NSNotification& note) {
        if (auto page = weak.lock()) page->enterForeground(note);
    }, "WillEnterForeground", nullptr);
    centre->addObserver(observer, [weak](const NSNotification& note) {
        if (auto page = weak.lock()) page->enterBackGround(note);
    }, "didEnterBackGround", nullptr);
    centre->addObserver(observer, [weak](const NSNotification&) {
        if (auto page = weak.lock()) page->releasePTZTokenTimer();
    }, "releasePTZTokenTimer", nullptr);
}

void SASingleCloudControlController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // Keeps the screen on while the page is in front. A page already left has given this back and
    // must not switch it on again.
    if (!_isLeft) UIApplication::sharedApplication()->setIdleTimerDisabled(true);
}

void SASingleCloudControlController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    // A stop question still open is taken down with the page, so it cannot be answered while
    // another page is in front.
    if (_timeAlertView) _timeAlertView->removeFromSuperview();
    _timeAlertView = nullptr;
}

// ---- Layout ----

void SASingleCloudControlController::setupViews() {
    // Two widths are used on purpose: W, the page view's, for video, strip holder and scroll view,
    // and SW, the screen's, for the tabs inside the scroll view and the strip's spacing.
    const CGFloat W = view()->bounds().size.width;
    const CGSize screen = cloudControlScreenSize();
    const CGFloat SW = screen.width;
    const CGFloat videoHeight = W * 9 / 16;

    _containerView = NSAlloc<SAVideoView>();
    _containerView->initWithFrame(CGRectMake(0, 0, W, videoHeight));
    _containerView->setBackgroundColor(UIColor::blackColor());
    _containerView->setCurrentWindowNumber(1);
    _containerView->setNLocalChannelNumber(kLocalChannel);
    _containerView->setIsRecordingVideo(false);
    // Any status other than 3 keeps showItemViewWithIndex from touching the preset buttons, so
    // they stay as set here until the video plays.
    _containerView->setVideoStatus(1);
    _containerView->setChannelModel(_deviceChannelModel);
    view()->addSubview(_containerView);

    _categoryHolder = UIView::viewWithFrame(CGRectMake(0, videoHeight, W, kStripHeight));
    view()->addSubview(_categoryHolder);
    categoryView()->setFrame(_categoryHolder->bounds());
    _categoryHolder->addSubview(categoryView());

    _addPresetBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _addPresetBtn->setTitle(NSLocalizedString("ptz_set_choosePoint", ""), UIControlStateNormal);
    _addPresetBtn->setBackgroundImage(UIImage::imageNamed("addPresetBack"), UIControlStateNormal);
    _addPresetBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    _addPresetBtn->titleLabel()->setFont(cloudControlFont(13));
    const CGSize add = CGSizeMake(lvAdaptedWidth(128), lvAdaptedWidth(36));
    _addPresetBtn->setFrame(CGRectMake((W - add.width) / 2, (videoHeight - add.height) / 2, add.width, add.height));
    _addPresetBtn->setTitleEdgeInsets(UIEdgeInsetsMake(7, 0, 0, 0));
    // Hidden until videoPlaying finds the first tab selected.
    _addPresetBtn->setHidden(true);
    // The button holds the action block and the page holds the button, so a strong capture would
    // form a cycle and the page would never be freed.
    const std::weak_ptr<SASingleCloudControlController> weak = weakAs<SASingleCloudControlController>();
    _addPresetBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->addPresetAction();
    }, UIControlEventTouchUpInside, "addPresetAction:");
    _containerView->addSubview(_addPresetBtn);

    const bool indicator = cloudControlHasHomeIndicator();
    const CGFloat navigation = indicator ? 88 : 64;
    const CGFloat bottom = indicator ? 34 : 0;
    // What is left below the strip, reckoned from the longer screen side so that the orientation
    // at loading does not matter. On a 375 by 812 screen with a home indicator and a 375 wide view
    // it is 812 - 88 - 40 - 210.9 - 34, about 439 points.
    _contentHeight = std::max(SW, screen.height) - navigation - kStripHeight - videoHeight - bottom;
    _bottomScrollView = NSAlloc<UIScrollView>();
    _bottomScrollView->initWithFrame(CGRectMake(0, videoHeight + kStripHeight, W, _contentHeight));
    // One screen width per tab. placeTabViews and showItemViewWithIndex reckon with the same
    // width, so the three must change together.
    _bottomScrollView->setContentSize(CGSizeMake(kTabCount * SW, _contentHeight));
    _bottomScrollView->setBackgroundColor(cloudControlHex("#F7F7F8"));
    // Tabs change only through setContentOffset. A swipe would move the view without moving the
    // strip's selection and would pass by the recording check.
    _bottomScrollView->setScrollEnabled(false);
    _bottomScrollView->setShowsHorizontalScrollIndicator(false);
    _bottomScrollView->setShowsVerticalScrollIndicator(false);
    view()->addSubview(_bottomScrollView);

    auto toggle = upShowBtn();
    const CGSize side = toggle->frame().size;
    const CGFloat gap = indicator ? lvAdaptedWidth(44) : lvAdaptedWidth(10);
    const CGRect page = view()->bounds();
    toggle->setFrame(CGRectMake(CGRectGetMaxX(page) - lvAdaptedWidth(20) - side.width, CGRectGetMaxY(page) - gap - side.height,
                                side.width, side.height));
    // Held to the page view's bottom right corner when the navigation gives the view its final size.
    toggle->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleLeftMargin);
    view()->addSubview(toggle);
    toggle->setHidden(false);

    // Opens the first tab, which sends no request of its own; its presets are asked for at the end
    // of viewDidLoad. The buttons are left alone, as the video does not play yet.
    showItemViewWithIndex(0);
    placeTabViews();

    // The strip's five cells fill the width between its 20-point insets.
    CGFloat widths = 0;
    // The sum is rounded down after each cell. With five widths of 45 it is 225, and on a 375 wide
    // screen the four gaps get (375 - 40 - 225) / 4 = 27.5 points each.
    for (NSInteger i = 0; i < kTabCount; ++i) widths = std::floor(widths + _categoryView->preferredCellWidthAtIndex(i));
    _categoryView->setCellSpacing((SW - 40 - widths) / 4);
    _categoryView->reloadData();
}

// Creates all the tab views at once through their getters and sets them side by side: on a 375
// wide screen the tab at index 2 begins at x = 750. Each starts kTabTop below the upper edge and
// is that much shorter, so it still ends at the bottom.
void SASingleCloudControlController::placeTabViews() {
    const CGFloat SW = cloudControlScreenSize().width;
    for (NSInteger i = 0; i < kTabCount; ++i) {
        auto tab = tabViewAtIndex(i);
        tab->setFrame(CGRectMake(SW * CGFloat(i), kTabTop, SW, _contentHeight - kTabTop));
        tab->setBackgroundColor(UIColor::whiteColor());
        _bottomScrollView->addSubview(tab);
    }
}

// Maps a strip index to its view and creates the view if need be. Any index beyond 3 gives the
// last tab, so callers check the range themselves, as showItemViewWithIndex does.
UIView::Ptr SASingleCloudControlController::tabViewAtIndex(NSInteger index) {
    switch (index) {
    case 0: return preSetPointView();
    case 1: return cruiseView();
    case 2: return trackView();
    case 3: return keepWatchView();
    default: return timingView();
    }
}

// Built on first use and returned by reference from then on. setupViews sets the frame and, once
// the cell widths are known, the final spacing.
const CategoryTitleView::Ptr& SASingleCloudControlController::categoryView() {
    if (_categoryView) return _categoryView;
    const CGSize screen = cloudControlScreenSize();
    const CGFloat SW = screen.width;
    _categoryView = NSAlloc<CategoryTitleView>();
    _categoryView->initWithFrame(CGRectMake(0, 0, SW, kStripHeight));
    _categoryView->setDelegate(weakAs<CategoryViewDelegate>());
    std::vector<std::string> titles;
    for (const char* key : kTitleKeys) titles.push_back(NSLocalizedString(key, ""));
    _categoryView->setTitles(std::move(titles));
    _categoryView->setTitleColor(cloudControlHex("#333333"));
    _categoryView->setTitleSelectedColor(cloudControlHex("#46B2FF"));
    // Font size 14 on a screen whose shorter side is 375, scaled in proportion elsewhere: 414
    // gives about 15.5.
    const CGFloat size = std::min(screen.width, screen.height) / 375 * 14;
    _categoryView->setTitleFont(UIFont::systemFontOfSize(size, UIFontWeightRegular));
    _categoryView->setTitleSelectedFont(UIFont::systemFontOfSize(size, UIFontWeightMedium));
    // The spacing is worked out in setupViews instead, so the strip must not spread the cells by
    // itself.
    _categoryView->setAverageCellSpacingEnabled(false);
    _categoryView->setContentEdgeInsetLeft(20);
    _categoryView->setContentEdgeInsetRight(20);
    _categoryView->setBackgroundColor(UIColor::whiteColor());
    _categoryView->setBounces(false);
    _categoryView->setCellWidth(45);
    auto line = NSAlloc<CategoryIndicatorLineView>();
    line->initWithFrame(CGRectZero);
    line->setIndicatorColor(cloudControlHex("#46B2FF"));
    // Scaled with the screen width and rounded up to whole points: 24 at 375, and 27 at 414, where
    // the product is 26.5.
    line->setIndicatorWidth(std::ceil(SW / 375 * 24));
    line->setIndicatorHeight(2);
    line->setVerticalMargin(0);
    line->setIndicatorCornerRadius(0);
    UIViewExtension::setGradientBackgroundWithColors(line, {cloudControlHex("#46B2FF"), cloudControlHex("#0095FF")},
                                                     {0.3, 0.5}, CGPointMake(0, 0),
                                                     CGPointMake(std::ceil(SW / 375 * 20), 3));
    _categoryView->setIndicators({line});
    _categoryView->reloadData();
    return _categoryView;
}

// Made once, with the unfold picture for the normal state and the fold picture for the selected
// one. Only its size counts here; setupViews keeps that size and moves the button to the corner.
const UIButton::Ptr& SASingleCloudControlController::upShowBtn() {
    if (_upShowBtn) return _upShowBtn;
    _upShowBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _upShowBtn->setImage(UIImage::imageNamed("ptz_preset_unfold"), UIControlStateNormal);
    _upShowBtn->setImage(UIImage::imageNamed("ptz_preset_fold"), UIControlStateSelected);
    _upShowBtn->setFrame(CGRectMake(0, 0, lvAdaptedWidth(36), lvAdaptedWidth(36)));
    _upShowBtn->setAccessibilityIdentifier("ptzShowAllPresets");
    const std::weak_ptr<SASingleCloudControlController> weak = weakAs<SASingleCloudControlController>();
    _upShowBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->showAllAction();
    }, UIControlEventTouchUpInside, "showAllAction:");
    return _upShowBtn;
}

// Created with an empty frame, to which removeRecordTimeView also returns it. The same view serves
// every recording.
const SARTRecordVideoTimerView::Ptr& SASingleCloudControlController::recordTimerView() {
    if (!_recordTimerView) {
        _recordTimerView = NSAlloc<SARTRecordVideoTimerView>();
        _recordTimerView->initWithFrame(CGRectZero);
    }
    return _recordTimerView;
}

// ---- Tabs ----

void SASingleCloudControlController::showItemViewWithIndex(NSInteger index) {
    // Switches the content to a tab; an index outside the strip is ignored. It does not move the
    // strip's own selection, so callers that choose the tab themselves, such as
    // trailNormalStopRecord, select the strip item as well.
    if (index < 0 || index >= kTabCount) return;
    // Both buttons belong to the first tab. Before the video plays they are left alone, and
    // videoPlaying brings out the add button.
    if (_containerView && _containerView->videoStatus() == 3) {
        _addPresetBtn->setHidden(index != 0);
        upShowBtn()->setHidden(index != 0);
    }
    // These tabs read their data anew each time they are opened. The first tab does not, as its
    // presets are asked for when the page loads.
    switch (index) {
    case 1: getPatrols(); break;
    case 2: getTrails(); break;
    case 3: getGuard(); break;
    case 4: getTimeTasks(); break;
    default: break;
    }
    tabViewAtIndex(index);
    _bottomScrollView->setContentOffset(CGPointMake(cloudControlScreenSize().width * CGFloat(index), 0), false);
}

// Holds back a tap on the strip while a trail is being recorded. The wanted index is stored and
// the question asked with type 2, which goes to that tab after a confirmed stop; on cancel the
// current tab stays selected.
bool SASingleCloudControlController::categoryViewCanClickItemAtIndex(CategoryTitleView&, NSInteger index) {
    if (!_isTrailRecording) return true;
    _currentSelectIndex = int(index);
    trailNormalStopRecord(_currentTrailModel, 2);
    return false;
}

void SASingleCloudControlController::categoryViewDidClickSelectedItemAtIndex(CategoryTitleView&, NSInteger index) {
    showItemViewWithIndex(index);
}

// ---- Recording counter ----

void SASingleCloudControlController::showRecordTime() {
    // From here until removeRecordTimeView the flag makes back() and the strip ask before they
    // act, and keeps a second recording from starting.
    _isTrailRecording = true;
    recordTimerView()->startOnView(_containerView, lvAdaptedWidth(30));
}

// Takes the counter off the video and ends the recording state. Code that stops a recording and
// then leaves must call this first, or back() finds the flag still set and asks.
void SASingleCloudControlController::removeRecordTimeView() {
    auto timer = recordTimerView();
    timer->setFrame(CGRectZero);
    timer->stopNoNeedSetTimerZero();
    timer->removeFromSuperview();
    _isTrailRecording = false;
}

// ---- Direction pad ----

UIView::Ptr SASingleCloudControlController::creatPTZView() {
    // Makes a new pad on each call and ties its two blocks to the page weakly. The block
    // parameters are the direction code and the speed.
    const std::weak_ptr<SASingleCloudControlController> weak = weakAs<SASingleCloudControlController>();
    const auto& channel = _deviceChannelModel;
    // Serial and remote channel joined by an underscore, so "ABC" with channel 2 gives "ABC_2";
    // without a channel the key is "_0".
    const std::string key = channel ? channel->deviceSn + "_" + std::to_string(channel->remoteChannel()) : "_0";
    return SAPTZDirectionView::showVideoDirectionViewBlock(
        [weak](NSInteger code, float speed) {
            if (auto page = weak.lock()) page->directionCode(int(code), speed);
        },
        [weak] {
            if (auto page = weak.lock()) page->directionCancel();
        },
        key, false);
}

void SASingleCloudControlController::directionCode(int code, double speed) {
    // The same code reported again during a press is not sent twice. directionCancel and a late
    // refusal set _ptzNumber back to 0, so the same direction can then be used again.
    if (code == _ptzNumber) return;
    _ptzNumber = code;
    auto tool = SAVideoPTZTool::shareInstance();
    // The speed as the live pages' pads send it: whole, 4 to 254.
    const int held = SALivePTZPanels::clampedSpeed(speed);
    if (code == kPtzStopCode) {
        // The stop ends the press, so a refusal from this press no longer blocks the next one. The
        // direction last sent goes along with the stop.
        _controlLostUntilLift = false;
        tool->stopControlVideoView(_containerView, held, _currentDirection);
        return;
    }
    // Once control was refused, further directions of the same press are ignored. For example,
    // after code 3 is refused a slide to code 4 sends nothing, and the stop code frees the pad
    // again.
    if (_controlLostUntilLift) return;
    _currentDirection = code;
    const std::weak_ptr<SASingleCloudControlController> weak = weakAs<SASingleCloudControlController>();
    // The block handles lost control. It compares with _ptzNumber as it stands at that moment:
    // still a direction means the finger is down, 0 or the stop code means the press is over.
    tool->controlYZT(code, _containerView, held, [weak] {
        auto page = weak.lock();
        if (!page) return;
        SAVideoPTZTool::shareInstance()->releaseTokenVideoView(page->_containerView);
        // The pad stays under the finger: without this each later move of the press would fetch a token and
        // start again. A refusal that comes home after the lift leaves the next press free.
        if (page->_ptzNumber != 0 && page->_ptzNumber != kPtzStopCode)
            page->_controlLostUntilLift = true;
        else
            page->_ptzNumber = 0;
    });
}

// The press was broken off without a stop code, so the token is released and the press state
// cleared here instead.
void SASingleCloudControlController::directionCancel() {
    SAVideoPTZTool::shareInstance()->releaseTokenVideoView(_containerView);
    _ptzNumber = 0;
    _controlLostUntilLift = false;
}

// ---- Token renewal ----

void SASingleCloudControlController::startPTZTokenTimer() {
    if (_isLeft) return;
    // An earlier timer must be ended first; the run loop would keep it firing beside the new one.
    if (_tokenTimer) _tokenTimer->invalidate();
    const std::weak_ptr<SASingleCloudControlController> weak = weakAs<SASingleCloudControlController>();
    _tokenTimer = NSTimer::timerWithTimeInterval(kTokenRenewalInterval, true, [weak](NSTimer&) {
        if (auto page = weak.lock()) page->getDataPTZToken();
    });
    // In the common modes the timer also fires while the user scrolls, when the run loop leaves
    // its default mode.
    NSRunLoop::mainRunLoop()->addTimer(_tokenTimer, NSRunLoopCommonModes);
    // A fire date in the past makes the first renewal happen at once; the interval counts from
    // there.
    _tokenTimer->setFireDate(NSDate::distantPast());
}

// Renews the control token in two steps: the old one is released at the service, then a new one
// requested with the same body. Each callback checks again whether the page was left, so an answer
// that comes after leaving does not touch the stored token.
void SASingleCloudControlController::getDataPTZToken() {
    if (_isLeft || !_deviceChannelModel) return;
    const std::weak_ptr<SASingleCloudControlController> weak = weakAs<SASingleCloudControlController>();
    // The block gets its own hold on the channel, so it can build the body on the background queue
    // without reaching into the page.
    auto channel = _deviceChannelModel;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [weak, channel] {
        const NSDictionary body{{"deviceSn", PlistValue(channel->deviceSn)},
                                {"channelId", PlistValue(static_cast<long long>(channel->remoteChannel()))}};
        // If the release request itself fails, this round ends without asking for a new token. The
        // stored one stays, and the timer tries again after the next interval.
        SAVideoRequest::getReleaseControlTokenWithParame(
            body,
            [weak, body](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& released) {
                auto page = weak.lock();
                if (!page || page->_isLeft) return;
                auto envelope = mj_objectWithKeyValues<SABaseModel>(released);
                // Released at the service: the old token is void, whatever the new request brings.
                const bool wasReleased = envelope && envelope->code() == 1000;
                // Clears the stored token only if the service confirmed the release. After a
                // refused release the old token is kept, since nothing shows that it has ended.
                const auto forgetReleased = [wasReleased] {
                    if (wasReleased) SADevicePTZSendCmdRequest::setPtzToken(std::nullopt);
                };
                SAVideoRequest::getControlTokenWithParame(
                    body,
                    [weak, forgetReleased](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                        auto again = weak.lock();
                        if (!again || again->_isLeft) return;
                        auto model = mj_objectWithKeyValues<SABaseModel>(reply);
                        const long long code = model ? model->code() : -1;
                        if (code == 1000) {
                            const PlistValue& data = model->data();
                            // Code 1000 alone is not enough: the token is stored only if it is
                            // there as a string. Otherwise the reply counts as bringing no token.
                            if (data.isDictionary() && data.contains("controlToken") && data["controlToken"].isString()) {
                                SADevicePTZSendCmdRequest::setPtzToken(data["controlToken"].stringValue());
                                return;
                            }
                            forgetReleased();
                            return;
                        }
                        forgetReleased();
                        std::string text = SAVideoTool::getServeceDetailCode(PlistValue(code));
                        // The text for the code comes first and the service's own message fills in
                        // when that is empty. A reply that cannot be read has code -1 and no
                        // message to fall back on.
                        if (LVString::lv_checkEmptyWithString(PlistValue(text))) text = model ? model->msg() : std::string();
                        STProgressHUD::saas_otherShowErrorWithStatus(text);
                    },
                    [weak, forgetReleased](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
                        auto again = weak.lock();
                        if (again && !again->_isLeft) forgetReleased();
                    });
            },
            [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
    });
}

// Ends both stages of the renewal, the delayed start and the repeating timer, as either may be
// pending. Everything is cleared, so a second call finds nothing to do.
void SASingleCloudControlController::stopTokenRenewal() {
    if (_tokenStartTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_tokenStartTask);
    _tokenStartTask = 0;
    if (_tokenTimer) {
        _tokenTimer->setFireDate(NSDate::distantFuture());
        _tokenTimer->invalidate();
        _tokenTimer = nullptr;
    }
}

void SASingleCloudControlController::releasePTZTokenTimer() {
    stopTokenRenewal();
    // Signed out: the login page took the whole window, so nothing of this page goes on behind it.
    if (_isLeft) return;
    // Set before the player is disconnected, so that events the disconnect brings are dropped by
    // the check in VideoEventCallBackChannel.
    _isLeft = true;
    UIApplication::sharedApplication()->setIdleTimerDisabled(false);
    if (_timeAlertView) _timeAlertView->removeFromSuperview();
    _timeAlertView = nullptr;
    QZSPlayerSDK::shareInstanceSDK()->disconnect(kLocalChannel);
}

// ---- Leaving ----

void SASingleCloudControlController::back() {
    // A recording must be stopped first. The question is asked with type 1, and a confirmed stop
    // clears the flag and calls back() again, which then goes through.
    if (_isTrailRecording) {
        trailNormalStopRecord(_currentTrailModel, 1);
        return;
    }
    // After a sign-out the page already counts as left, so only the pop remains to be done.
    if (!_isLeft) leaveCleanUp();
    popPage();
}

// Gives back what the page holds, once per page, as callers test _isLeft first. The flag is set at
// the start, after which sendPTZCommand refuses to send, so a command that must still reach the
// device has to go out before this call.
void SASingleCloudControlController::leaveCleanUp() {
    _isLeft = true;
    UIApplication::sharedApplication()->setIdleTimerDisabled(false);
    // The reply callbacks that would take the HUD down no longer run for a page that is left.
    STProgressHUD::dismiss();
    SAVideoPTZTool::shareInstance()->releaseTokenVideoView(_containerView);
    stopTokenRenewal();
    QZSPlayerSDK::shareInstanceSDK()->disconnect(_containerView ? _containerView->nLocalChannelNumber() : kLocalChannel);
    // Runs last, when the token is released and the player window disconnected, so the receiver
    // finds both given up.
    if (_CallBackReloadConnectBlock) _CallBackReloadConnectBlock();
}

void SASingleCloudControlController::popPage() {
    auto navigation = navigationController();
    if (!navigation) return;
    auto me = self<SASingleCloudControlController>();
    // In front, the page is simply popped. Otherwise the stack is cut back to the controller below
    // it, which also takes off what lies above: in A, page, B the page is at 1 and the pop goes to
    // A.
    if (SAVideoTool::getCurrentViewController() == std::static_pointer_cast<UIViewController>(me)) {
        navigation->popViewControllerAnimated(true);
        return;
    }
    const auto& stack = navigation->viewControllers();
    const auto found = std::find(stack.begin(), stack.end(), std::static_pointer_cast<UIViewController>(me));
    const long position = found == stack.end() ? -1 : long(found - stack.begin());
    // At position 0 nothing lies below, and -1 means the page is not in the stack; both go to the
    // root.
    if (position < 1)
        navigation->popToRootViewControllerAnimated(true);
    else
        navigation->popToViewController(stack[size_t(position - 1)], true);
}

// A null parent means the page was taken out of its container. After back() the flag is already
// set, so the clean-up does not run twice.
void SASingleCloudControlController::didMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) {
    SABaseViewController::didMoveToParentViewController(parent);
    // Gone from the stack some other way than back (the pop gesture, a stack set anew): left all the same.
    if (!parent && !_isLeft && isViewLoaded()) leaveCleanUp();
}

void SASingleCloudControlController::methodBack() {
    // Stops the recording without a question and clears the flag, so the back() after it leaves at
    // once instead of opening the stop alert.
    if (_isTrailRecording) trailNoNormalStopModel(_currentTrailModel);
    back();
}

// ---- Background ----

void SASingleCloudControlController::enterBackGround(const NSNotification&) {
    if (_isLeft || !_containerView) return;
    // Has to come while the page can still send, and asks nothing, since the user is no longer
    // looking at the page.
    trailNoNormalStopModel(_currentTrailModel);
    QZSPlayerSDK::shareInstanceSDK()->disconnect(_containerView->nLocalChannelNumber());
    // No longer 3, so the preset buttons are not switched by tab changes until the video plays
    // again.
    _containerView->setVideoStatus(0);
    _containerView->setIsShowVideoView(0);
}

// Starts the video afresh after enterBackGround disconnected it. The page is checked inside the
// block, because it may be left before the main queue gets there.
void SASingleCloudControlController::enterForeground(const NSNotification&) {
    const std::weak_ptr<SASingleCloudControlController> weak = weakAs<SASingleCloudControlController>();
    dispatch_async(dispatch_get_main_queue(), [weak] {
        auto page = weak.lock();
        if (page && !page->_isLeft) page->connectVideo();
    });
}

// ---- Replies ----

NSDictionary SASingleCloudControlController::handleSendCallBackData(const PlistValue& reply) {
    return SADevicePTZSendCmdRequest::queryResult(reply);
}

// Reduces the reply to a change command to one status number; callers take 1000 as done and
// anything else as refused.
long long SASingleCloudControlController::handleCallBackDataSuccess(const PlistValue& reply) {
    return SADevicePTZSendCmdRequest::changeStatus(reply);
}

// The common way out for the page's commands. Once the page is left nothing is sent and neither
// callback runs; a page left while the command is under way gets no callback either. Callers may
// therefore use the page in their callbacks without testing _isLeft.
void SASingleCloudControlController::sendPTZCommand(SAPTZPageCommand::Sender sender, NSDictionary param,
                                                    std::function<void(const PlistValue& reply)> replied,
                                                    std::function<void()> failed) {
    if (_isLeft) return;
    const std::weak_ptr<SASingleCloudControlController> weak = weakAs<SASingleCloudControlController>();
    SAPTZPageCommand::send(
        sender, _containerView ? _containerView->channelModel() : _deviceChannelModel, std::move(param),
        [weak, replied](const PlistValue& reply) {
            auto page = weak.lock();
            if (page && !page->_isLeft && replied) replied(reply);
        },
        [weak, failed] {
            auto page = weak.lock();
            if (page && !page->_isLeft && failed) failed();
        });
}

// Takes a key, not a finished text. sendPTZChange reports its successes through this as well as
// its failures.
void SASingleCloudControlController::tellUser(const char* key) {
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(key, ""));
}

// Sends a command that changes something and reports the result under one of two keys. The changed
// step runs only on status 1000, and notChanged on a refusal or a failed request, so models are
// altered only after the device has agreed.
void SASingleCloudControlController::sendPTZChange(SAPTZPageCommand::Sender sender, NSDictionary param, PageStep changed,
                                                   const char* successKey, const char* failureKey, PageStep notChanged) {
    STProgressHUD::show();
    const std::weak_ptr<SASingleCloudControlController> weak = weakAs<SASingleCloudControlController>();
    // Shared by both ways of failing: a reply with another status, and a request that brought no
    // reply.
    const auto refused = [weak, notChanged, failureKey] {
        auto page = weak.lock();
        if (page && notChanged) notChanged(*page);
        tellUser(failureKey);
    };
    sendPTZCommand(
        sender, std::move(param),
        [weak, changed, successKey, refused](const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            if (handleCallBackDataSuccess(reply) != 1000) return refused();
            // The page is brought up to date before the message appears, so the user never reads
            // of a success the list does not show yet.
            if (changed) changed(*page);
            tellUser(successKey);
        },
        refused);
}

// The device's own limit if it is known. Without abilities, without the entry, or with the value 0
// the default applies.
int SASingleCloudControlController::maxPreset() const {
    if (!_ptzAbility) return kDefaultMaxPreset;
    const auto found = _ptzAbility->find("max_preset");
    if (found == _ptzAbility->end()) return kDefaultMaxPreset;
    const long long value = found->second.integerValue();
    if (value == 0) return kDefaultMaxPreset;
    // Clamped before the cast so that a huge number cannot wrap: 3000000000 becomes 2147483647.
    return int(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}
