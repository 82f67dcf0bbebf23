// The playback page's two layouts: the portrait column (video, control bar, date header, record box, the bar
// back to live view) and the landscape picture with its side columns and bottom panel; which button calls
// which operation and when each is enabled; the fading of the controls over the video; and the turn between
// the two layouts.
#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UIWindow.h"
#include "common/categories/NSObject+Property.h"
#include "common/hud/STProgressHUD.h"
#include "cloud/SACloudTipView.h"
#include "live/SAVideoPrivacyShowView.h"
#include "playback/SADownProgressView.h"
#include "timeline/SAPlaybackButton.h"
#include "timeline/SAVideoPlayBackViewController.h"
#include "common/tools/SAOrientationTools.h"

namespace {

// The channel number handed to the player SDK by each pause, step and resize call here, so they
// all act on the same picture.
constexpr int kLayoutWindow = 1;
// Seconds the controls stay up before they fade, counted again from each showing or turn.
constexpr double kLayoutControlsShown = 3;

std::string layoutText(const char* key) { return NSLocalizedString(key, ""); }
CGFloat layoutScaled(CGFloat n) { return lvAdaptedWidth(n); }
CGSize screen() { return UIScreen::mainScreen()->bounds().size; }
// Taking the smaller and larger side makes both measures independent of how the device is held. A
// 375 x 812 screen gives 375 and 812 even while the page is mid-turn, so each layout can be
// computed at any moment.
CGFloat layoutShortSide() { return std::min(screen().width, screen().height); }
CGFloat layoutLongSide() { return std::max(screen().width, screen().height); }
bool layoutHasBottomInset() {
    // safeAreaInsets exists from iOS 11 on, so older systems answer false before it is touched.
    // intValue reads just the leading number, so "13.4" becomes 13.
    if (NSString::intValue(UIDevice::currentDevice()->systemVersion()) < 11) return false;
    auto window = UIApplication::sharedApplication()->keyWindow();
    // With no key window yet the answer is false, and the layout falls back to the narrow margins.
    return window && window->safeAreaInsets().bottom > 0;
}
CGFloat landMargin() { return layoutHasBottomInset() ? 50 : 15; }
void hud(const char* key) { STProgressHUD::saas_showWithStatus(layoutText(key)); }
UIColor::Ptr labelColor(bool paused) {
    // The gray stands in for a disabled look, since labels are recolored here while buttons are
    // switched through setEnabled.
    return paused ? UIColor::colorWithRed(135 / 255.0, 135 / 255.0, 135 / 255.0, 1) : UIColor::whiteColor();
}

}  // namespace

// Finds a control bar button by tag. The result is null before the bar is built, when no view has
// the tag, or when the tagged view is not a UIButton.
UIButton::Ptr SAVideoPlayBackViewController::portraitButton(NSInteger tag) const {
    return videoControlView ? std::dynamic_pointer_cast<UIButton>(videoControlView->viewWithTag(tag)) : nullptr;
}

// Builds both layouts at once and leaves the landscape views hidden, so a turn only swaps
// visibility and frames. The portrait layout is applied once all its views exist, because
// layoutPortrait uses them without null checks.
void SAVideoPlayBackViewController::setUI() {
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#ffffff"));
    // The page owns the views and the views own these callbacks, so each one captures a weak
    // pointer. A strong one would form a cycle and keep the page alive for good.
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    const CGFloat W = layoutShortSide(), videoH = W * 1080 / 1980;

    videoBackView = UIView::viewWithFrame(CGRectMake(0, 0, W, videoH));
    videoBackView->setBackgroundColor(LVColor::lv_colorWithHexString("#000000"));
    // A preview that already exists is kept as it is, and only a missing one is created.
    if (!_previewView) {
        _previewView = NSAlloc<SAVideoView>();
        _previewView->initWithFrame(CGRectMake(0, 0, W, videoH));
    }
    _previewView->setBackgroundColor(LVColor::lv_colorWithHexString("#000000"));
    videoPanlView = NSNew<SAPBVideoPanlView>();
    videoPanlView->setDelegate(weakAs<PBVideoPanlViewDelegate>());
    videoLanPanlView = NSNew<SAPBVideoLanPanlView>();
    videoLanPanlView->setDelegate(weakAs<PBVideoLanPanlViewDelegate>());
    videoLanPanlView->setHidden(true);
    lanLeftView = NSNew<SARTVideoLanLeftView>();
    lanLeftView->delegate = weakAs<VideoLanLeftViewDelegate>();
    lanLeftView->setHidden(true);
    lanRightView = NSNew<SAPBVideoLanRightView>();
    lanRightView->setDelegate(weakAs<VideoPBLanRightViewDelegate>());
    lanRightView->setSeeDownloadVideoBlock([weak] {
        if (auto page = weak.lock()) page->downloadTapped(true);
    });
    lanRightView->setHidden(true);
    landBackBtn = SAPlaybackButton::make({{UIControlStateNormal, "back_white"}}, 0, [weak](const UIButton::Ptr&) {
        if (auto page = weak.lock()) page->standButtonDidClick();
    });
    landBackBtn->setTitle(layoutText("tvm_go_back"), UIControlStateNormal);
    landBackBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    landBackBtn->setTitleEdgeInsets(UIEdgeInsetsMake(0, 4, 0, 0));
    landBackBtn->titleLabel()->setFont(UIFont::systemFontOfSize(layoutShortSide() / 375 * 17, UIFontWeightMedium));
    landBackBtn->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentLeft);
    landBackBtn->setHidden(true);
    auto badge = NSAlloc<SAVideoPrivacyShowView>();
    badge->initWithFrame(CGRectMake(W - layoutScaled(74), layoutScaled(16), layoutScaled(74), layoutScaled(18)));
    badge->setHidden(true);
    privacyView = badge;
    // Later subviews lie above earlier ones: the black backdrop first, then the picture, then the
    // panels over it, and the privacy badge on top.
    for (const UIView::Ptr& shown : {videoBackView, UIView::Ptr(_previewView), UIView::Ptr(videoPanlView),
                                     UIView::Ptr(videoLanPanlView), UIView::Ptr(lanLeftView), UIView::Ptr(lanRightView),
                                     UIView::Ptr(landBackBtn), privacyView})
        view()->addSubview(shown);
    _previewView->setLoadingNumberValue(0, "tvm_secrity_connect");

    videoControlView = NSNew<SAPBVideoControlView>();
    videoControlView->setPbVideoControlBlock([weak](NSInteger type, bool) {
        if (auto page = weak.lock()) page->controlViewTapped(type);
    });
    separatorView = UIView::viewWithFrame(CGRectZero);
    separatorView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    dateHeaderView = NSNew<SAPBVideoDateHeaderView>();
    bottomBoxView = NSAlloc<SATimeSliderBoxVoew>();
    // The box places its ruler, marker and legend for the height it is made with.
    bottomBoxView->initWithFrame(CGRectMake(0, 0, W, SATimeSliderBoxVoew::designHeight()));
    bottomBoxView->setDelegate(weakAs<TimeSliderBoxDelegate>());
    bottomBoxView->setBackgroundColor(UIColor::whiteColor());
    bottomBoxView->setClipsToBounds(true);
    bottomBar = UIView::viewWithFrame(CGRectZero);
    bottomBar->setBackgroundColor(UIColor::whiteColor());
    bottomBar->layer()->setShadowOffset(CGSizeMake(0, -1));
    bottomBar->layer()->setShadowOpacity(1);
    bottomBar->layer()->setShadowRadius(4);
    bottomBar->layer()->setShadowColor(UIColor::colorWithWhite(0, 0.03)->CGColor());
    seebackBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    seebackBtn->setBackgroundColor(UIColor::whiteColor());
    seebackBtn->setTitle(layoutText("tvm_go_real_video"), UIControlStateNormal);
    seebackBtn->setTitleColor(LVColor::lv_colorWithHexString("#46B2FF"), UIControlStateNormal);
    LVButton::setLv_touchAreaInsets(seebackBtn, UIEdgeInsetsMake(8, 8, 8, 8));
    seebackBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->seeBackAction();
    }, UIControlEventTouchUpInside);
    bottomBar->addSubview(seebackBtn);
    // When the page comes from home the way back to live view is not offered. The turn back to
    // portrait has to repeat this test, because it shows the other portrait views again.
    bottomBar->setHidden(isFromHome);
    for (const UIView::Ptr& shown : {UIView::Ptr(videoControlView), separatorView, UIView::Ptr(dateHeaderView),
                                     UIView::Ptr(bottomBoxView), bottomBar})
        view()->addSubview(shown);
    // The calendar is created here but not added to the page with the other views; a turn
    // dismisses it.
    calendarView = NSNew<SARTVideoCalendarView>();
    calendarView->setDelegate(weakAs<VideoCalenderViewDelegate>());
    layoutPortrait();

    // What a --steps script taps.
    _previewView->setAccessibilityIdentifier("playbackVideo");
    dateHeaderView->countBtn()->setAccessibilityIdentifier("playbackDate");
    dateHeaderView->cloudBtn()->setAccessibilityIdentifier("playbackCloud");
    dateHeaderView->localBtn()->setAccessibilityIdentifier("playbackCard");
    bottomBoxView->sliderStandView()->setAccessibilityIdentifier("playbackRuler");
    bottomBoxView->setAccessibilityIdentifier("playbackRecordBox");
    bottomBoxView->currentDateLab()->currentDateLab()->setAccessibilityIdentifier("playbackRulerTime");
    videoPanlView->fullBtn()->setAccessibilityIdentifier("playbackFullScreen");
    landBackBtn->setAccessibilityIdentifier("playbackLandBack");
    portraitButton(SAPBVideoControlView::kDownloadTag)->setAccessibilityIdentifier("playbackDownload");
    portraitButton(SAPBVideoControlView::kRecordTag)->setAccessibilityIdentifier("playbackRecord");
    portraitButton(SAPBVideoControlView::kSnapshotTag)->setAccessibilityIdentifier("playbackSnapshot");
    lanRightView->downBtn()->setAccessibilityIdentifier("playbackLandDownload");

    // The page starts as paused. This has to follow the creation of the panels, since
    // modifyAllButtonGrayStatus returns early while some are missing and the buttons would then
    // stay enabled.
    playBtnStatus(true);
    auto tap = NSNew<UITapGestureRecognizer>();
    tap->addTarget(nullptr, [weak](UIGestureRecognizer&) {
        if (auto page = weak.lock()) page->videoTapped();
    }, "videoTapped");
    _previewView->addGestureRecognizer(tap);
    setDownButtonStatus();
    view()->bringSubviewToFront(bottomBar);
}

// Stacks the column from top to bottom, each view starting where the one above ends, so changing
// one height moves everything below it. It is used for the first layout and after each turn back
// from landscape.
void SAVideoPlayBackViewController::layoutPortrait() {
    // W is a floating-point value, so the division keeps its fraction: a width of 375 gives a
    // picture about 204.5 high.
    const CGFloat W = layoutShortSide(), videoH = W * 1080 / 1980;
    videoBackView->setFrame(CGRectMake(0, 0, W, videoH));
    _previewView->setFrame(CGRectMake(0, 0, W, videoH));
    // The panel lies over the lower edge of the picture rather than below it, so it takes no
    // height from the column.
    videoPanlView->setFrame(CGRectMake(0, videoH - layoutScaled(50), W, layoutScaled(50)));
    videoControlView->setFrame(CGRectMake(0, videoH, W, layoutScaled(56)));
    separatorView->setFrame(CGRectMake(0, CGRectGetMaxY(videoControlView->frame()), W, layoutScaled(12)));
    dateHeaderView->setFrame(CGRectMake(0, CGRectGetMaxY(separatorView->frame()), W, layoutScaled(44)));
    // The column keeps the heights it was made with, never the page's bounds nor the bar metrics of the moment:
    // while the page turns back from landscape both are still the landscape ones, which cut the record box
    // short, its ruler and legend with it.
    const CGFloat boxTop = CGRectGetMaxY(dateHeaderView->frame()), boxH = bottomBoxView->frame().size.height;
    bottomBoxView->setFrame(CGRectMake(0, boxTop, W, boxH));
    const CGFloat barH = 44 + lvTabbarSafeBottomMargin();
    // The page height is rebuilt from the column itself. The bar's top comes out at boxTop + boxH
    // + layoutScaled(44) - 44, which is exactly the box's lower edge when 44 scales to 44, and 4
    // points below it when 44 scales to 48.
    const CGFloat pageH = boxTop + boxH + layoutScaled(44) + lvTabbarSafeBottomMargin();
    bottomBar->setFrame(CGRectMake(0, pageH - barH, W, barH));
    seebackBtn->setFrame(CGRectMake(0, 0, W, 44));
    if (cloudTipView) cloudTipView->setFrame(CGRectMake(0, 0, W, bottomBoxView->frame().size.height));
    // The badge stays flush with the right edge and keeps a width it has grown to, with the scaled
    // 74 as the minimum. With W at 375, a badge 100 wide starts at x = 275.
    privacyView->setFrame(CGRectMake(W - std::max(privacyView->frame().size.width, layoutScaled(74)), layoutScaled(16),
                                     std::max(privacyView->frame().size.width, layoutScaled(74)), layoutScaled(18)));
}

// Places the landscape views from the long and short sides of the screen. The portrait views need
// no frames here, as the turn hides them.
void SAVideoPlayBackViewController::layoutLandscape() {
    const CGFloat L = layoutLongSide(), S = layoutShortSide(), m = landMargin();
    videoBackView->setFrame(CGRectMake(0, 0, L, S));
    const bool inset = layoutHasBottomInset();
    // On screens with a bottom inset the picture gives up 44 points on each side, 88 in all, while
    // the backdrop behind it still fills the whole screen.
    _previewView->setFrame(CGRectMake(inset ? 44 : 0, 0, L - (inset ? 88 : 0), S));
    landBackBtn->setFrame(CGRectMake(m, 15, 100, 30));
    lanLeftView->setFrame(CGRectMake(m, CGRectGetMaxY(landBackBtn->frame()) + 80, 50, 110));
    // Both side columns share one middle line: the back button ends at 45, so the left column runs
    // from 125 to 235 with its middle at 180, and the right one, 200 high, runs from 80 to 280.
    lanRightView->setFrame(CGRectMake(L - m - 50, CGRectGetMidY(lanLeftView->frame()) - 100, 50, 200));
    videoLanPanlView->setFrame(CGRectMake(0, S - 129, L, 129));
    const CGFloat width = std::max(privacyView->frame().size.width, layoutScaled(74));
    privacyView->setFrame(CGRectMake(L - 44 - width, layoutScaled(16), width, layoutScaled(18)));
}

// ---- Panels ----

bool SAVideoPlayBackViewController::judgeCurrentVideoConnectStatus() {
    if (_previewView->videoStatus() == 3) return true;
    hud("tvm_please_wait_operation");
    return false;
}

namespace {

// Playing and not paused, or the reason why not.
bool playingAndRunning(SAVideoPlayBackViewController& page) {
    if (!page.judgeCurrentVideoConnectStatus()) return false;
    if (page.isPaused) {
        hud("tvm_video_pause_no_use");
        return false;
    }
    return true;
}

}  // namespace

void SAVideoPlayBackViewController::clickPBPanlItemWithType(NSInteger type, bool) {
    // Full screen and play/pause are handled before the check below. Behind it, a paused page
    // could never be resumed, and the page could not be turned while the picture is still
    // connecting.
    if (type == 1) return landscapeButtonDidClick();
    if (type == 2) return playOrPause(false);
    if (!playingAndRunning(*this)) return;
    if (type == 0) {
        const auto& sound = videoPanlView->soundBtn();
        // The button is flipped first and its new state is passed on, so the selected look and the
        // requested sound state agree.
        sound->setSelected(!sound->isSelected());
        listenOperationisOpen(sound->isSelected());
    } else if (type == 3) {
        backTenSeconds(false);
    } else if (type == 4) {
        showSpeedSheet();
    }
}

// The numbering differs from the portrait panel: 0 is play/pause here, but the sound button there.
// The two handlers can't be swapped.
void SAVideoPlayBackViewController::clickPBLanPanlItemWithType(NSInteger type, bool) {
    if (type == 0) return playOrPause(true);
    if (!playingAndRunning(*this)) return;
    if (type == 1) backTenSeconds(true);
    else if (type == 2) showSpeedSheet();
}

// Indexes start at 1 here, while controlViewTapped starts the same three operations at 0. The bool
// passed on tells the operation which layout it was started from.
void SAVideoPlayBackViewController::clickPBRightViewIndex(int index, bool) {
    if (!playingAndRunning(*this)) return;
    if (index == 1) captureVideoView();
    else if (index == 2) recordTapped(true);
    else if (index == 3) downloadTapped(true);
}

void SAVideoPlayBackViewController::controlViewTapped(NSInteger type) {
    if (!playingAndRunning(*this)) return;
    if (type == 0) captureVideoView();
    else if (type == 1) recordTapped(false);
    else if (type == 2) downloadTapped(false);
}

void SAVideoPlayBackViewController::clickLeftViewIndex(int index, bool select) {
    if (index == 1) {
        // A selected button means the turn is locked, so the flag is the inverse. shouldAutorotate
        // reads autoLand, and so the lock also governs turns that come from the device.
        autoLand = !select;
        Property::setDelegateLockScreenTurn(*this, autoLand);
        return;
    }
    if (index != 2) return;
    const auto& sound = lanLeftView->downBtn();
    // A refused tap clears the selection, so the button does not show sound as on when nothing was
    // started. Unlike the portrait handler, this one does not flip the button; it passes on the
    // state it finds.
    if (!judgeCurrentVideoConnectStatus()) return sound->setSelected(false);
    if (isPaused) {
        sound->setSelected(false);
        return hud("tvm_video_pause_no_use");
    }
    listenOperationisOpen(sound->isSelected());
}

void SAVideoPlayBackViewController::playOrPause(bool landscape) {
    if (_previewView->videoStatus() != 3) {
        hud("tvm_please_wait_operation");
        // A tap after the recording has run out starts the connection again, in addition to
        // showing the wait message.
        if (isRecordOver) resetConnectPlayBackVideo();
        return;
    }
    const auto& tapped = landscape ? videoLanPanlView->controlView()->playBtn() : videoPanlView->controlView()->playBtn();
    // A selected play button means paused. Tapping an unselected one gives pause = true, and
    // tapping a selected one gives false and resumes.
    const bool pause = !tapped->isSelected();
    // Runs before the SDK is told to pause, and only on the way into a pause; resuming skips it.
    if (pause) releaseRecordAndAudio();
    QZSPlayerSDK::shareInstanceSDK()->playBackPauseChannel(kLayoutWindow, pause);
    playBtnStatus(pause);
}

void SAVideoPlayBackViewController::backTenSeconds(bool landscape) {
    // The label text serves as the speed state, and both layouts read the portrait label. It
    // therefore has to hold the current speed in landscape too, and to read exactly "1x" at normal
    // speed.
    if (videoPanlView->controlView()->rateLab()->text() != "1x") return hud("tvm_speed_no_use");
    // Without a current time there is no position to step from, so the tap is dropped before the
    // message appears.
    if (currentTimeString.empty()) return;
    hud("tvm_back_ten");
    // A running recording is ended before the jump, so it does not continue across the break in
    // time.
    if (_previewView->isRecordingVideo()) recordVideoMethodOpen(false);
    QZSPlayerSDK::shareInstanceSDK()->playBackStepChannel(kLayoutWindow, currentTimeString);
    if (landscape) playBtnStatus(false);
}

void SAVideoPlayBackViewController::playBtnStatus(bool paused) {
    // The flag is set first because modifyAllButtonGrayStatus, called at the end, reads it. Both
    // play buttons are set whichever layout is shown, so the hidden one is never stale.
    isPaused = paused;
    if (videoPanlView) videoPanlView->controlView()->playBtn()->setSelected(paused);
    if (videoLanPanlView && videoLanPanlView->controlView()) videoLanPanlView->controlView()->playBtn()->setSelected(paused);
    modifyAllButtonGrayStatus();
}

void SAVideoPlayBackViewController::resetSpeedLabels() {
    if (videoPanlView) videoPanlView->controlView()->rateLab()->setText("1x");
    if (videoLanPanlView) videoLanPanlView->controlView()->rateLab()->setText("1x");
    // The speed labels decide which buttons are enabled, so resetting them needs a new pass over
    // the buttons.
    modifySpeedGrayStatus();
}

// Works in two passes: every listed button first follows the pause state, then
// modifySpeedGrayStatus narrows the result for the playing speed. In the reverse order, the pause
// pass would enable buttons again that the speed forbids.
void SAVideoPlayBackViewController::modifyAllButtonGrayStatus() {
    if (!videoPanlView || !videoControlView || !lanLeftView || !lanRightView) return;
    const bool on = !isPaused;
    std::vector<UIButton::Ptr> buttons = {videoPanlView->soundBtn(), lanLeftView->downBtn(), lanRightView->topBtn(),
                                          lanRightView->centerBtn()};
    for (const auto& box : {videoPanlView->controlView(), videoLanPanlView->controlView()}) {
        buttons.push_back(box->pre15Btn());
        buttons.push_back(box->next15Btn());
        box->seconsLab()->setTextColor(labelColor(isPaused));
        box->rateLab()->setTextColor(labelColor(isPaused));
    }
    for (NSInteger tag : {SAPBVideoControlView::kSnapshotTag, SAPBVideoControlView::kRecordTag, SAPBVideoControlView::kDownloadTag})
        if (auto button = portraitButton(tag)) buttons.push_back(button);
    for (const auto& button : buttons) button->setEnabled(on);
    // Has to follow the loop, since the landscape download button copies the state just given to
    // the portrait one, inverted into a "disabled" flag.
    if (auto download = portraitButton(SAPBVideoControlView::kDownloadTag)) lanRightView->setDisDownloade(!download->isEnabled());
    modifySpeedGrayStatus();
}

void SAVideoPlayBackViewController::modifySpeedGrayStatus() {
    if (!videoPanlView || !videoControlView || !lanLeftView || !lanRightView) return;
    const bool normal = videoPanlView->controlView()->rateLab()->text() == "1x";
    // Snapshot and record need running playback at normal speed. Playing with a label other than
    // "1x" disables them in both layouts, while download and the step buttons keep the state from
    // the pause pass.
    const bool on = !isPaused && normal;
    for (const auto& button : {portraitButton(SAPBVideoControlView::kSnapshotTag), portraitButton(SAPBVideoControlView::kRecordTag),
                               lanRightView->topBtn(), lanRightView->centerBtn()})
        if (button) button->setEnabled(on);
    // While paused the landscape sound button is left alone, so normal speed can't enable what the
    // pause pass has disabled.
    if (!isPaused) lanLeftView->downBtn()->setEnabled(normal);
}

// ---- Fading ----

void SAVideoPlayBackViewController::as_delayControlView(double delay, bool show) {
    // At most one fade is pending: a new request cancels the old one, so an earlier timer can't
    // hide controls that were just shown again.
    if (_fadeTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_fadeTask);
    _fadeTask = 0;
    if (show) {
        as_delayViewWithState(true);
        // Showing queues its own hiding by calling this method again with show false. The delay
        // given by the caller counts only for hiding; showing uses the fixed 3 seconds.
        as_delayControlView(kLayoutControlsShown, false);
        return;
    }
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    _fadeTask = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(delay, [weak] {
        auto page = weak.lock();
        if (!page) return;
        // The task has fired, so its id is cleared and a later call does not try to cancel it.
        page->_fadeTask = 0;
        page->as_delayViewWithState(false);
    });
}

void SAVideoPlayBackViewController::as_delayViewWithState(bool show) {
    // Set before the animation, so a tap during the 0.2 s fade already sees the new state, and
    // configVideoPrivacyView below decides by it.
    isShowPanel = show;
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    UIView::animateWithDuration(0.2, [weak, show] {
        auto page = weak.lock();
        if (!page) return;
        // Both layouts are faded together through alpha, while the turn chooses between them
        // through the hidden flag. Showing the controls therefore never reveals the panels of the
        // other layout.
        for (const UIView::Ptr& faded : {UIView::Ptr(page->lanLeftView), UIView::Ptr(page->lanRightView), UIView::Ptr(page->landBackBtn),
                                         UIView::Ptr(page->videoPanlView), UIView::Ptr(page->videoLanPanlView)})
            faded->setAlpha(show ? 1 : 0);
    });
    configVideoPrivacyView();
}

void SAVideoPlayBackViewController::videoTapped() {
    if (isShowPanel) {
        if (_fadeTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_fadeTask);
        // The pending fade is dropped, as this tap hides the controls at once. Left running, it
        // could later hide controls that a further tap had brought back.
        _fadeTask = 0;
        as_delayViewWithState(false);
    } else {
        as_delayControlView(kLayoutControlsShown, true);
    }
}

void SAVideoPlayBackViewController::configVideoPrivacyView() {
    if (!privacyView) return;
    const bool panelsShown = isShowPanel;
    // The badge needs all of these at once: privacy on, a preview in status 3, and the controls
    // showing. It must be evaluated again whenever one of them changes.
    privacyView->setHidden(!(isOpenPrivacy && _previewView && _previewView->videoStatus() == 3 && panelsShown));
    if (!privacyView->isHidden()) view()->bringSubviewToFront(privacyView);
}

// ---- Turning ----

bool SAVideoPlayBackViewController::shouldAutorotate() const { return autoLand && !isGuide; }

UIInterfaceOrientationMask SAVideoPlayBackViewController::supportedInterfaceOrientations() const {
    return UIInterfaceOrientationMaskAllButUpsideDown;
}

void SAVideoPlayBackViewController::setDeviceOrientation(int orientation) {
    SAOrientationTools::turnPage(*this, orientation == 3);
}

UIView::Ptr SAVideoPlayBackViewController::viewForZoomingInScrollView(UIScrollView& scrollView) {
    // Compares addresses, so only the preview's own scroll view gets a view to zoom. Null for any
    // other one means it does not zoom.
    return _previewView && &scrollView == _previewView->videoBackView().get() ? _previewView->videoView() : nullptr;
}

// Switches the whole page to the layout for the new size. Order matters: visibility and zoom come
// first, then the frames, then the steps that read those frames or the state of the layout being
// left.
void SAVideoPlayBackViewController::viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& coordinator) {
    SABaseViewController::viewWillTransitionToSize(size, coordinator);
    // A turn can arrive before setUI has built the views, and then there is nothing to lay out.
    if (!isViewLoaded() || !videoControlView) return;
    // The decision rests on the size being turned to, not the current bounds, which may still be
    // the old ones. 812 x 375 is landscape; equal sides count as portrait.
    const bool land = size.width > size.height;
    _isLand = land;
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(land, false);
    for (const UIView::Ptr& portrait : {bottomBar, UIView::Ptr(bottomBoxView), UIView::Ptr(videoControlView),
                                        UIView::Ptr(dateHeaderView), UIView::Ptr(videoPanlView), separatorView})
        portrait->setHidden(land);
    // The loop above has just shown the bar again for portrait, so the rule for pages opened from
    // home is applied once more.
    if (!land) bottomBar->setHidden(isFromHome);
    for (const UIView::Ptr& landscape : {UIView::Ptr(lanLeftView), UIView::Ptr(lanRightView), UIView::Ptr(landBackBtn),
                                         UIView::Ptr(videoLanPanlView)}) {
        landscape->setHidden(!land);
        if (land) view()->bringSubviewToFront(landscape);
    }
    view()->setBackgroundColor(land ? UIColor::blackColor() : UIColor::whiteColor());
    // The zoom goes back to 1 before the new layout, so the picture takes the new window's size (a zoomed
    // picture keeps its geometry through a frame change).
    const auto& zoom = _previewView->videoBackView();
    if (zoom) {
        zoom->setZoomScale(1);
        zoom->setMinimumZoomScale(1);
        // Pinching enlarges the picture up to 4 times in landscape. In portrait, minimum and
        // maximum are both 1, so it stays at its size.
        zoom->setMaximumZoomScale(land ? 4 : 1);
        zoom->setDelegate(weakAs<UIScrollViewDelegate>());
    }
    if (land) layoutLandscape();
    else layoutPortrait();
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBool(land, "GYLand");
    defaults->synchronize();
    // The ring follows the download button of the layout shown.
    placeDownRing();
    // Forces the preview's pending layout now, so the bounds given to the SDK on the next line are
    // those of the new layout.
    _previewView->layoutIfNeeded();
    QZSPlayerSDK::shareInstanceSDK()->changeOpenGLViewFrameChannel(kLayoutWindow, _previewView->bounds());
    const int status = _previewView->videoStatus();
    if (status == 2 || status == 3) _previewView->setConnectInfoTVSizeWindowNumber(1);
    changeOperationButtonStatus(land);
    hideCaptureViewMethod();
    if (calendarView) calendarView->dismiss();
    if (downProgressView) downProgressView->changeViewFrameLand(land);
    // The new layout's controls show for their 3 s.
    as_delayControlView(kLayoutControlsShown, true);
}

// Carries the state of the layout being left over to the one being entered. If record is selected
// in portrait, turning to landscape selects the center button; turning back copies the other way,
// so a recording ended in landscape clears the portrait button.
void SAVideoPlayBackViewController::changeOperationButtonStatus(bool land) {
    const std::vector<std::pair<UIButton::Ptr, UIButton::Ptr>> pairs = {
        {portraitButton(SAPBVideoControlView::kRecordTag), lanRightView->centerBtn()},
        {videoPanlView->soundBtn(), lanLeftView->downBtn()},
        {videoPanlView->controlView()->playBtn(), videoLanPanlView->controlView()->playBtn()},
    };
    for (const auto& [portrait, landscape] : pairs) {
        // portraitButton may return null, and such a pair is skipped.
        if (!portrait || !landscape) continue;
        if (land) landscape->setSelected(portrait->isSelected());
        else portrait->setSelected(landscape->isSelected());
    }
    const auto& portraitRate = videoPanlView->controlView()->rateLab();
    const auto& landRate = videoLanPanlView->controlView()->rateLab();
    // The rate text goes the same way as the selections. This keeps the portrait label, which the
    // speed checks read, in step with the landscape one after the turn back.
    if (land) landRate->setText(portraitRate->text());
    else portraitRate->setText(landRate->text());
}
