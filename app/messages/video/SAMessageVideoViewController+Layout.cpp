// The alarm video page's views in portrait and landscape, turning, the controls that hide 3 s after each
// showing, the mobile-data warning, and appearing, background and foreground.
#include <algorithm>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "MJRefresh/UIScrollView+MJRefresh.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVGesture.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/alerts/SAAlertView.h"
#include "common/alerts/SAMobileDataAlert.h"
#include "common/categories/NSObject+Property.h"
#include "common/controls/SARefreshNormalHeader.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAPageNotices.h"
#include "common/tools/SATimeSliderTools.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "common/tools/SAVideoTool.h"
#include "live/SALiveScreen.h"
#include "messages/video/SAMessageVideoViewController.h"
#include "common/tools/SAOrientationTools.h"

namespace {

CGFloat messageLayoutScaled(CGFloat value) { return lvAdaptedWidth(value); }
QZSPlayerSDK::Ptr messageLayoutSdk() { return QZSPlayerSDK::shareInstanceSDK(); }
// The width comes first so that the division is not between two integers, which would give 0. A
// width of 396 gives a height of 216.
CGFloat messageVideoHeight() { return lvScreenWidth() * 1080 / 1980; }
// A bottom inset is taken as the sign of a notched screen. The answer picks the 44-point side
// margins of the landscape video and the wider margin beside the back button.
bool messageLayoutNotched() { return SALiveScreen::hasBottomInset(); }
// Taking the larger side makes the result the same before, during and after a turn: 390 x 844 and
// 844 x 390 both give 844. messageShortSide gives 390 for both.
CGFloat messageLongSide() {
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    return std::max(size.width, size.height);
}
CGFloat messageShortSide() {
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    return std::min(size.width, size.height);
}

}  // namespace

// ---- Views made on first use ----

const SARTVideoCalendarView::Ptr& SAMessageVideoViewController::calendarView() {
    // Made on first call and kept. Code that only wants to close the calendar tests _calendarView
    // itself, since calling this getter would build one just to dismiss it.
    if (!_calendarView) {
        _calendarView = NSNew<SARTVideoCalendarView>();
        _calendarView->setDelegate(weakAs<VideoCalenderViewDelegate>());
        _calendarView->setIsWarnMsg(false);
    }
    return _calendarView;
}

const SAMessageWarnVideoTypeView::Ptr& SAMessageVideoViewController::videoTypeView() {
    if (!_videoTypeView) {
        _videoTypeView = NSNew<SAMessageWarnVideoTypeView>();
        // The page owns this view and the view keeps the block, so a strong capture would hold
        // both in a cycle and the page would not be freed.
        std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
        _videoTypeView->setMessageWarnVideoTypeBlock([weak](NSInteger code) {
            if (auto page = weak.lock()) page->typeChosen(code);
        });
    }
    return _videoTypeView;
}

const SAMessageCloudTipsView::Ptr& SAMessageVideoViewController::cloudTipsView() {
    if (!_cloudTipsView) {
        _cloudTipsView = NSAlloc<SAMessageCloudTipsView>();
        // Centred over the portrait video. Both layout methods centre it again on a turn, but only
        // once it exists.
        _cloudTipsView->initWithFrame(CGRectMake((lvScreenWidth() - messageLayoutScaled(140)) / 2,
                                                 (messageVideoHeight() - messageLayoutScaled(110)) / 2,
                                                 messageLayoutScaled(140), messageLayoutScaled(110)));
        std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
        _cloudTipsView->cloudTipsBlock = [weak] {
            if (auto page = weak.lock()) page->gotoCloudVC();
        };
    }
    return _cloudTipsView;
}

// ---- Building ----

void SAMessageVideoViewController::setUI() {
    // Builds every view the layout methods use without a null check, so it has to run before the
    // first turn, tap or appearance. Only the calendar, the type picker and the cloud tips are
    // left for later, and the layouts test for the tips.
    const CGFloat W = lvScreenWidth();
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#ffffff"));
    _previewView = UIView::viewWithFrame(CGRectMake(0, 0, W, messageVideoHeight()));
    _previewView->setBackgroundColor(LVColor::lv_colorWithHexString("#000000"));
    _videoView = NSAlloc<SAVideoView>();
    _videoView->initWithFrame(CGRectMake(0, 0, W, messageVideoHeight()));
    _videoView->setBackgroundColor(LVColor::lv_colorWithHexString("#000000"));
    // nlocalChannel must hold its value by now: the same number names this picture to the SDK when
    // it is resized in the layouts and paused in playVideoActionWithState.
    _videoView->setNLocalChannelNumber(nlocalChannel);
    _videoView->setAccessibilityIdentifier("alarmVideoWindow");
    _videoPanlView = NSNew<SAMessagePanelView>();
    _videoPanlView->setDelegate(weakAs<SAVideoPreviewPanelDeleagte>());
    _lanLeftView = NSNew<SARTVideoLanLeftView>();
    _lanLeftView->delegate = weakAs<VideoLanLeftViewDelegate>();
    _lanLeftView->setHidden(true);
    _lanRightView = NSNew<SAPBVideoLanRightView>();
    _lanRightView->setDelegate(weakAs<VideoPBLanRightViewDelegate>());
    _lanRightView->setHidden(true);
    std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
    // Makes the tap block for both "see download" buttons. The landscape one passes true and turns
    // the page upright before opening the clip. The path is worked out at the tap, so it belongs
    // to the message open at that moment; an empty path, from no message or a refused name, opens
    // nothing.
    const auto seeDownload = [weak](bool turn) {
        return [weak, turn] {
            auto page = weak.lock();
            if (!page) return;
            if (turn) page->setDeviceOrientation(1);
            const std::string path = page->getVideoDownloadPathWithMsgModel(page->_msgModel);
            if (!path.empty()) page->captureShowType(1, true, nullptr, path);
        };
    };
    _lanRightView->setSeeDownloadVideoBlock(seeDownload(true));
    _landBackBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _landBackBtn->setImage(UIImage::imageNamed("back_white"), UIControlStateNormal);
    _landBackBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    _landBackBtn->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    LVButton::lv_setImagePosition(_landBackBtn, 0, messageLayoutScaled(4));
    _landBackBtn->setHidden(true);
    _landBackBtn->setAccessibilityIdentifier("alarmVideoLandBack");
    _landBackBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->standButtonDidClick();
    }, UIControlEventTouchUpInside);
    // Later children lie above earlier ones: the video over its black backing, then the panel and
    // the landscape controls over the video. Changing the order would let the video cover its own
    // controls.
    for (const UIView::Ptr& child : std::initializer_list<UIView::Ptr>{_previewView, _videoView, _videoPanlView, _lanLeftView,
                                                                        _lanRightView, _landBackBtn})
        view()->addSubview(child);
    _centerView = NSNew<SAMessageVideoControlView>();
    _centerView->setDelegate(weakAs<SAVideoPreviewControlDeleagte>());
    _centerView->setCurrentState(1);
    _centerView->seeDownloadVideoBlock = seeDownload(false);
    view()->addSubview(_centerView);
    _bottomView = NSNew<UIView>();
    _bottomView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    view()->addSubview(_bottomView);
    _dateHeaderView = NSNew<SAMessageVideoDateHeaderView>();
    _dateHeaderView->setMessageVideoDateViewBlock([weak](NSInteger code) {
        if (auto page = weak.lock()) page->dateHeaderTapped(code);
    });
    _bottomView->addSubview(_dateHeaderView);
    _tableview = UITableView::tableViewWithFrame(CGRectZero, UITableViewStylePlain);
    _tableview->setBackgroundColor(LVColor::lv_colorWithHexString("#ffffff"));
    _tableview->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // An empty footer keeps a plain table from drawing blank rows below the last message.
    _tableview->setTableFooterView(NSNew<UIView>());
    _tableview->registerClass<SAMessageWarnVideoCell>(SAMessageWarnVideoCell::kIdentifier);
    _tableview->setDataSource(weakAs<UITableViewDataSource>());
    _tableview->setDelegate(weakAs<UITableViewDelegate>());
    _tableview->setAccessibilityIdentifier("alarmVideoList");
    _bottomView->addSubview(_tableview);
    // Attached to the table rather than the page, so the "no data" picture belongs to the list
    // area and leaves the video above it alone.
    _emptyState = EmptyStateView::emptyViewWithImage("message_nodata", NSLocalizedString("msg_nodata", ""), "");
    _emptyState->attachTo(_tableview);
    // Pulling up asks for more through getMessageData, while the header below goes through
    // loadData. Both clear isPostion first, because the request they start may already read it.
    MJRefresh::setMj_footer(*_tableview, MJRefreshAutoFooter::footerWithRefreshingBlock([weak] {
        auto page = weak.lock();
        if (!page) return;
        page->isPostion = false;
        page->getMessageData();
    }));
    MJRefresh::setMj_header(*_tableview, SARefreshNormalHeader::headerWithRefreshingBlock([weak] {
        auto page = weak.lock();
        if (!page) return;
        page->isPostion = false;
        page->loadData();
    }));
    // Comes after every view is made and added, since the layout sets their frames directly. The
    // showing that follows also needs the panel and landscape views to exist, as it animates their
    // alpha.
    layoutPortrait();
    as_delayControlView(3, true);
    LVGesture::addTapGestureRecognizer(_videoView, [weak](const UITapGestureRecognizer::Ptr&, const std::string&) {
        if (auto page = weak.lock()) page->videoTapped();
    });
}

// Sets every frame from the current screen size instead of adjusting old ones, so it can run again
// at any time. From the top: the video, the 56-point control strip, then the date header and list.
void SAMessageVideoViewController::layoutPortrait() {
    _isLandscape = false;
    const CGFloat W = lvScreenWidth(), H = lvScreenHeight(), V = messageVideoHeight();
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    _previewView->setFrame(CGRectMake(0, 0, W, V));
    _videoView->setFrame(CGRectMake(0, 0, W, V));
    _landBackBtn->setHidden(true);
    _lanLeftView->setHidden(true);
    _lanRightView->setHidden(true);
    _videoPanlView->setFrame(CGRectMake(0, V - messageLayoutScaled(75), W, messageLayoutScaled(75)));
    _videoPanlView->remakeVideoPreviewHandleViewConstraintsWithLan(false);
    // Must follow the new _videoView frame, because the SDK's drawing surface is sized from that
    // view's bounds; called earlier, it would keep the landscape size.
    messageLayoutSdk()->changeOpenGLViewFrameChannel(nlocalChannel, _videoView->bounds());
    // Zoom goes back to 1, so an enlargement made before the turn is not carried into the new
    // frame. Scrolling is off here and on in landscape. The page is the delegate, which makes
    // viewForZoomingInScrollView answer for this view.
    if (auto zoom = _videoView->videoBackView()) {
        zoom->setMaximumZoomScale(4);
        zoom->setZoomScale(1);
        zoom->setDelegate(weakAs<UITableViewDelegate>());
        zoom->setScrollEnabled(false);
        zoom->setMinimumZoomScale(1);
    }
    const CGFloat side = messageLayoutNotched() ? messageLayoutScaled(50) : messageLayoutScaled(15);
    const CGSize back = _landBackBtn->sizeThatFits(CGSizeMake(W, 100));
    _landBackBtn->setFrame(CGRectMake(side, messageLayoutScaled(15), back.width, back.height));
    _centerView->setFrame(CGRectMake(0, V, W, messageLayoutScaled(56)));
    // What is left under the video and strip, and not below 0 on a short screen. At scale 1, with
    // a height of 800, bars of 88, a bottom margin of 34 and a video of 216, it is 800 - 88 - 34 -
    // 216 - 68 = 394.
    const CGFloat bottomH = std::max<CGFloat>(
        0, H - lvStatusBarAndNavigationBarHeight() - lvTabbarSafeBottomMargin() - V - messageLayoutScaled(68));
    _bottomView->setFrame(CGRectMake(0, CGRectGetMaxY(_centerView->frame()), W, bottomH));
    _dateHeaderView->setFrame(CGRectMake(0, messageLayoutScaled(10), W, messageLayoutScaled(44)));
    // The list takes the rest of the bottom area under the header, which ends at 10 + 44 = 54.
    // With 394 points available it gets 340; the floor at 0 avoids a negative height.
    _tableview->setFrame(CGRectMake(0, CGRectGetMaxY(_dateHeaderView->frame()), W,
                                    std::max<CGFloat>(0, bottomH - CGRectGetMaxY(_dateHeaderView->frame()))));
    if (_cloudTipsView)
        _cloudTipsView->setFrame(CGRectMake((W - messageLayoutScaled(140)) / 2, (V - messageLayoutScaled(110)) / 2,
                                            messageLayoutScaled(140), messageLayoutScaled(110)));
    _centerView->setHidden(false);
    _bottomView->setHidden(false);
}

void SAMessageVideoViewController::layoutLandscape() {
    _isLandscape = true;
    // L and S do not depend on which way the screen is reported during the turn. The video and its
    // controls are placed by them.
    const CGFloat L = messageLongSide(), S = messageShortSide(), W = lvScreenWidth(), H = lvScreenHeight();
    const bool notch = messageLayoutNotched();
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
    _previewView->setFrame(CGRectMake(0, 0, H, W));
    // With a notch the video loses 44 points at each end: on a long side of 844 it runs from 44 to
    // 800, 756 wide. The panel below takes the same span, so the two must change together.
    _videoView->setFrame(notch ? CGRectMake(44, 0, L - 88, S) : CGRectMake(0, 0, L, S));
    _landBackBtn->setHidden(false);
    _lanLeftView->setHidden(false);
    _lanRightView->setHidden(false);
    _videoPanlView->setFrame(
        CGRectMake(notch ? 44 : 0, S - messageLayoutScaled(128), notch ? L - 88 : L, messageLayoutScaled(128)));
    _videoPanlView->remakeVideoPreviewHandleViewConstraintsWithLan(true);
    messageLayoutSdk()->changeOpenGLViewFrameChannel(nlocalChannel, _videoView->bounds());
    if (auto zoom = _videoView->videoBackView()) {
        zoom->setMaximumZoomScale(4);
        zoom->setZoomScale(1);
        zoom->setDelegate(weakAs<UITableViewDelegate>());
        zoom->setScrollEnabled(true);
        zoom->setMinimumZoomScale(1);
    }
    const CGFloat side = notch ? messageLayoutScaled(50) : messageLayoutScaled(15);
    const CGSize back = _landBackBtn->sizeThatFits(CGSizeMake(L, 100));
    _landBackBtn->setFrame(CGRectMake(side, messageLayoutScaled(15), back.width, back.height));
    // Hangs 80 points under the back button, so the button's frame has to be set first. At scale
    // 1, a button ending at 40 puts this view at 120 to 230.
    _lanLeftView->setFrame(CGRectMake(side, CGRectGetMaxY(_landBackBtn->frame()) + messageLayoutScaled(80),
                                      messageLayoutScaled(50), messageLayoutScaled(110)));
    // Shares its vertical centre with the left view, whose frame must therefore be set already: a
    // left view from 120 to 230 has its middle at 175, so this one runs from 75 to 275. Its right
    // margin equals the left view's left margin.
    _lanRightView->setFrame(CGRectMake(L - side - messageLayoutScaled(50),
                                       CGRectGetMidY(_lanLeftView->frame()) - messageLayoutScaled(100),
                                       messageLayoutScaled(50), messageLayoutScaled(200)));
    // The portrait parts stay where they are, under the full-screen video.
    _centerView->setHidden(true);
    _bottomView->setHidden(true);
    if (_cloudTipsView)
        _cloudTipsView->setFrame(CGRectMake((H - messageLayoutScaled(140)) / 2, (W - messageLayoutScaled(110)) / 2,
                                            messageLayoutScaled(140), messageLayoutScaled(110)));
    // Each call puts its view above the one before, so the back button ends on top and can still
    // be tapped where the views overlap.
    for (const UIView::Ptr& top : std::initializer_list<UIView::Ptr>{_videoPanlView, _lanLeftView, _lanRightView, _landBackBtn})
        view()->bringSubviewToFront(top);
}

// The page is the delegate of the message table as well as of the video's scroll view, so both may
// ask. Only the video's gets a view; null tells the table that it does not zoom.
UIView::Ptr SAMessageVideoViewController::viewForZoomingInScrollView(UIScrollView& scrollView) {
    return _videoView && &scrollView == _videoView->videoBackView().get() ? _videoView->videoView() : nullptr;
}

UIInterfaceOrientationMask SAMessageVideoViewController::supportedInterfaceOrientations() const {
    return UIInterfaceOrientationMaskAllButUpsideDown;
}

// The one place that switches layouts, whether the device was turned or setDeviceOrientation asked
// for it. The new size decides: 844 x 390 is landscape, and equal sides count as portrait.
void SAMessageVideoViewController::viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& coordinator) {
    SABaseViewController::viewWillTransitionToSize(size, coordinator);
    const bool landscape = size.width > size.height;
    if (landscape) layoutLandscape();
    else layoutPortrait();
    auto defaults = NSUserDefaults::standardUserDefaults();
    // downloadVideoAction reads this flag to choose which download button the progress ring
    // replaces, so it has to agree with the layout just applied.
    defaults->setBool(landscape, "GYLand");
    defaults->synchronize();
    changeOperationButtonStatus(landscape);
    // The pop-ups were placed for the old size, so they are closed rather than laid out again.
    // Testing the members avoids creating them here.
    if (_calendarView) _calendarView->dismiss();
    if (_videoTypeView) _videoTypeView->dismiss();
    // A selected play button means paused, as playVideoActionWithState sets both together, so this
    // runs only for a clip that is not paused. The speed label then decides the grey state: "1x"
    // passes true, another speed false.
    if (_videoView->videoStatus() == 3 && !_videoPanlView->controlView()->playBtn()->isSelected())
        speedChangeGrayState(_videoPanlView->controlView()->rateLab()->text() == "1x");
}

// Copies the record and sound states from the controls just left to those just shown, as each
// orientation has its own buttons. The direction matters: with the wrong flag, the stale buttons
// would overwrite the current ones.
void SAMessageVideoViewController::changeOperationButtonStatus(bool landscape) {
    auto record = _centerView->getControlBtnWithTag(1);
    if (landscape) {
        _lanRightView->centerBtn()->setSelected(record->isSelected());
        _lanLeftView->downBtn()->setSelected(_videoPanlView->soundBtn()->isSelected());
    } else {
        record->setSelected(_lanRightView->centerBtn()->isSelected());
        _videoPanlView->soundBtn()->setSelected(_lanLeftView->downBtn()->isSelected());
    }
}

// Only 3 asks for landscape; any other value, such as the 1 passed by the callers here, turns the
// page upright.
void SAMessageVideoViewController::setDeviceOrientation(int orientation) {
    SAOrientationTools::turnPage(*this, orientation == 3);
}

// ---- The controls over the video ----

void SAMessageVideoViewController::cancelHideTimer() {
    if (_hideTimer) _hideTimer->invalidate();
    _hideTimer.reset();
}

// With show true, the controls appear at once and the method calls itself with false to start the
// countdown. With show false, nothing hides yet: the controls go only after the delay. So (3,
// true) shows them now and hides them three seconds later.
void SAMessageVideoViewController::as_delayControlView(double delay, bool show) {
    if (show) {
        // A new showing restarts the period.
        cancelHideTimer();
        as_delayViewWithState(true);
        as_delayControlView(delay, false);
        return;
    }
    cancelHideTimer();
    std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
    // The timer fires once and holds the page weakly, so a pending countdown does not keep a
    // closed page alive. The member is cleared before hiding, so that no spent timer is left in
    // it.
    _hideTimer = NSTimer::scheduledTimerWithTimeInterval(delay, false, [weak](NSTimer&) {
        if (auto page = weak.lock()) {
            page->_hideTimer.reset();
            page->as_delayViewWithState(false);
        }
    });
}

// Changes only alpha and leaves the hidden flags to the layouts. In portrait the landscape
// controls therefore also reach alpha 1 but stay hidden, and are ready to be seen after a turn.
// isShowPanel changes before the fade ends, so a tap during the fade reverses it.
void SAMessageVideoViewController::as_delayViewWithState(bool show) {
    isShowPanel = show;
    // The block keeps its own references to the views, not to the page.
    std::vector<UIView::Ptr> views{_videoPanlView, _lanLeftView, _lanRightView, _landBackBtn};
    UIView::animateWithDuration(0.2, [views, show] {
        for (const auto& each : views) each->setAlpha(show ? 1 : 0);
    });
}

void SAMessageVideoViewController::videoTapped() {
    if (isShowPanel) {
        // Drops the pending countdown, which would otherwise fire a second hide for controls
        // already gone.
        cancelHideTimer();
        as_delayViewWithState(false);
    } else {
        as_delayControlView(3, true);
    }
}

// ---- Mobile data ----

void SAMessageVideoViewController::chenNetworkState() {
    std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
    SAMobileDataAlert::whenDue(this, [weak] {
        if (auto page = weak.lock()) page->showMobileNetAlert();
    });
}

void SAMessageVideoViewController::showMobileNetAlert() {
    // One warning at a time, and none once it was answered today.
    if ((_netAlert && _netAlert->superview()) || !SAMobileDataAlert::isDue()) return;
    std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
    // The tick lives on the page: the first block stores it and the second reads it back, giving
    // false once the page is gone. The last block pauses the clip.
    _netAlert = SAMobileDataAlert::show(
        {NSLocalizedString("msg_mobile_net_tips", ""), NSLocalizedString("msg_mobile_net_btn_none", ""),
         NSLocalizedString("msg_mobile_net_btn_pause", ""), NSLocalizedString("msg_mobile_net_btn_go", "")},
        [weak](bool selected) {
            if (auto page = weak.lock()) page->isCloseMobileNetAert = selected;
        },
        [weak] {
            auto page = weak.lock();
            return page && page->isCloseMobileNetAert;
        },
        [weak] {
            if (auto page = weak.lock()) page->playVideoActionWithState(true);
        });
}

// Moves the button and the SDK together. Other code reads the button's selected state as "paused",
// so pausing through the SDK alone would leave the speed and control states wrong.
void SAMessageVideoViewController::playVideoActionWithState(bool pause) {
    _videoPanlView->controlView()->playBtn()->setSelected(pause);
    messageLayoutSdk()->playBackPauseChannel(nlocalChannel, pause);
}

// ---- Appearing, background and foreground ----

void SAMessageVideoViewController::addObserve() {
    SAPageNotices::observe(self<SAMessageVideoViewController>(),
                           {{"SANotificationNetworkWWAN", &SAMessageVideoViewController::chenNetworkState},
                            {"WillEnterForeground", &SAMessageVideoViewController::enterForeground},
                            {"didEnterBackGround", &SAMessageVideoViewController::enterBackGround}});
}

void SAMessageVideoViewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    auto device = UIDevice::currentDevice();
    while (!device->isGeneratingDeviceOrientationNotifications()) device->beginGeneratingDeviceOrientationNotifications();
    _autoLand = true;
    Property::setDelegateLockScreenTurn(*this, true);
    isFirst = true;
    setDeviceOrientation(1);
    // Status 5 is what enterBackGround leaves behind. A page that was covered on return to the
    // foreground is skipped by enterForeground, so its clip is fetched again here.
    if (_videoView->videoStatus() == 5 && _msgModel) {
        _videoView->setLoadingNumberValue(0, "msg_video_connect_state1");
        // The SDK's receivers are claimed again before the address is requested, because another
        // page may have set itself as receiver in the meantime.
        messageLayoutSdk()->setPlayBackCallBackDelegate(weakAs<PlayBackCallBackDelegate>());
        messageLayoutSdk()->setConnectDelegate(weakAs<ConnectDelegate>());
        getRecordVideoUrlWithMsgModel(_msgModel);
    }
    UIApplication::sharedApplication()->setIdleTimerDisabled(true);
}

void SAMessageVideoViewController::viewDidAppear(bool animated) {
    SABaseViewController::viewDidAppear(animated);
    // An x of 0 means the centre has not been taken yet. It is read after appearing, when the
    // strip has its frame, and later appearances keep the first value.
    if (verticalCenter.x == 0)
        if (auto download = _centerView->getControlBtnWithTag(2)) verticalCenter = download->center();
}

void SAMessageVideoViewController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    // Gives back the screen lock that viewWillAppear turned off; without this the screen would
    // stay awake on other pages.
    UIApplication::sharedApplication()->setIdleTimerDisabled(false);
    // Left in landscape, the other pages would read "GYLand" as still turned.
    auto defaults = NSUserDefaults::standardUserDefaults();
    if (defaults->boolForKey("GYLand")) {
        defaults->setBool(false, "GYLand");
        defaults->synchronize();
    }
}

void SAMessageVideoViewController::enterBackGround() {
    releaseRecordAndAudio();
    // Stops the download in the same two steps as a cancel from the progress overlay. The empty
    // text shows no error, and downErrorString goes first because it clears isLoading and stops
    // the SDK. deleteFailFile then restores the buttons itself only if no SDK download was
    // running.
    if (isLoading) {
        downErrorString("");
        deleteFailFile();
    }
    _videoView->setVideoStatus(5);
    _videoView->setIsShowVideoView(5);
}

void SAMessageVideoViewController::enterForeground() {
    if (SAVideoTool::getCurrentViewController().get() != this || !_msgModel) return;
    // Replayed from what the page holds, without asking the service; into the render view, as the first play.
    if (videoSource == 1 && !currentP2pinfo.empty()) {
        ++*_clipNumber;
        _videoView->setLoadingNumberValue(0, "msg_video_connect_state1");
        messageLayoutSdk()->CloudDeviceConnect(currentP2pinfo, 1, _videoView->videoView(), int(_msgModel->channelId), 1,
                                               0);
    } else if (videoSource == 2 && !currentP2pJsoninfo.empty()) {
        ++*_clipNumber;
        _videoView->setLoadingNumberValue(0, "msg_video_connect_state1");
        // The SDK takes times without separators, so 08:03:09 ends as 080309. The end comes from
        // getStopTimeWithModelModel rather than straight from the message's stopTime.
        const std::string start = SATimeSliderTools::formatTime(_msgModel->alarmTime, "yyyy-MM-dd HH:mm:ss", "yyyyMMddHHmmss");
        const std::string end = SATimeSliderTools::formatTime(SACommonTools::getStopTimeWithModelModel(_msgModel),
                                                              "yyyy-MM-dd HH:mm:ss", "yyyyMMddHHmmss");
        playFromConnectInfo(start, end);
    }
}
