// The hotspot file page's views: the portrait layout, turning to landscape and back, the controls of the two
// orientations kept in step, and the panels over the video that hide 3 s after they were shown.
#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVGesture.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/categories/NSObject+Property.h"
#include "live/SALiveScreen.h"
#include "live/SAVideoPrivacyShowView.h"
#include "playback/SAPlaybackBackToLiveBar.h"
#include "playback/SAAPFirstPlayBackController.h"
#include "playback/SAPlaybackLayout.h"
#include "playback/SAPlaybackPanels.h"
#include "playback/SAPlaybackTurn.h"
#include "common/tools/SAOrientationTools.h"

namespace {

// Builds the page's views once in setUI and then places them by orientation. Portrait frames are
// set in viewWillLayoutSubviews and landscape frames in viewWillTransitionToSize, with isLand
// keeping the first from overwriting the second. The turn buttons only ask for an orientation; the
// transition callback does the work, so frames, hidden views and button states change in one
// place. Showing and hiding the panels over the video is passed to one helper, made on first use.
std::string apTurnText(const char* key) { return NSLocalizedString(key, ""); }
CGFloat apTurnScaled(CGFloat value) { return lvAdaptedWidth(value); }
using SAPlaybackLayout::longSide;
using SAPlaybackLayout::shortSide;
using SAPlaybackLayout::videoHeight;

}  // namespace

// The order matters: the views come first, then the starting states that read them, then a first
// layout, then the ruler that fills the space left over, and last the request for today's
// recordings.
void SAAPFirstPlayBackController::setUI() {
    const CGFloat width = shortSide();
    // The page owns the views and the views own these blocks, so a strong pointer here would keep
    // the page alive for good.
    const auto weak = weakSelf();
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#ffffff"));

    videoBackView = UIView::viewWithFrame(CGRectMake(0, 0, width, videoHeight()));
    videoBackView->setBackgroundColor(LVColor::lv_colorWithHexString("#000000"));
    previewView = SAPlaybackLayout::makeWindow(kLocalChannel, "hotspotFileVideo");

    videoPanlView = NSNew<SAPBVideoPanlView>();
    videoPanlView->setDelegate(self<SAAPFirstPlayBackController>());
    // Not a new button but the one inside videoPanlView, kept under a shorter name. landPlayBtn
    // below is a separate button.
    playBtn = videoPanlView->controlView()->playBtn();
    playBtn->setAccessibilityIdentifier("hotspotFilePlay");
    videoPanlView->controlView()->pre15Btn()->setEnabled(false);
    videoPanlView->controlView()->seconsLab()->setEnabled(false);
    // Must be exactly "1x", the text modifySpeedGrayStatus takes for normal speed.
    videoPanlView->controlView()->rateLab()->setText("1x");
    videoPanlView->soundBtn()->setAccessibilityIdentifier("hotspotFileSound");
    videoPanlView->fullBtn()->setAccessibilityIdentifier("hotspotFileFullScreen");
    videoPanlView->controlView()->next15Btn()->setAccessibilityIdentifier("hotspotFileSpeed");

    landPlayBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    // The picture shows what a tap will do: pause while playing (normal), play while paused
    // (selected).
    landPlayBtn->setImage(UIImage::imageNamed("pb_video_pause"), UIControlStateNormal);
    landPlayBtn->setImage(UIImage::imageNamed("pb_video_play"), UIControlStateSelected);
    // For the two states together, paused and disabled; UIKit looks up a combined state separately
    // from either one alone.
    landPlayBtn->setImage(UIImage::imageNamed("pb_video_play_gray"), UIControlStateSelected | UIControlStateDisabled);
    landPlayBtn->setHidden(true);
    landPlayBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->landPlayButtonDidClicked();
    }, UIControlEventTouchUpInside);

    lanLeftView = NSNew<SARTVideoLanLeftView>();
    lanLeftView->delegate = self<SAAPFirstPlayBackController>();
    lanLeftView->setHidden(true);
    lanRightView = NSNew<SAPBVideoLanRightView>();
    lanRightView->setDelegate(self<SAAPFirstPlayBackController>());
    lanRightView->setHidden(true);
    // This button of the shared right-hand view serves as the speed button here, so its pictures
    // are replaced and its backgrounds cleared in three states. The current speed is written over
    // it by vRateLabel.
    lanRightView->downBtn()->setImage(UIImage::imageNamed("videoRate"), UIControlStateNormal);
    lanRightView->downBtn()->setImage(UIImage::imageNamed("videoRateDisable"), UIControlStateDisabled);
    lanRightView->downBtn()->setBackgroundImage(nullptr, UIControlStateNormal);
    lanRightView->downBtn()->setBackgroundImage(nullptr, UIControlStateSelected);
    lanRightView->downBtn()->setBackgroundImage(nullptr, UIControlStateDisabled);
    vRateLabel = NSNew<UILabel>();
    vRateLabel->setFont(UIFont::systemFontOfSize(8));
    vRateLabel->setTextColor(LVColor::lv_colorWithHexString("#ffffff"));
    vRateLabel->setTextAlignment(NSTextAlignmentCenter);
    vRateLabel->setText("1x");
    // Touches must fall through the label to the button that carries it.
    vRateLabel->setUserInteractionEnabled(false);
    lanRightView->downBtn()->addSubview(vRateLabel);

    landBackBtn = SAPlaybackLayout::makeLandBackButton("", [weak] {
        if (auto page = weak.lock()) page->standButtonDidClick();
    });

    privacyView = NSAlloc<SAVideoPrivacyShowView>();
    privacyView->initWithFrame(CGRectZero);
    privacyView->setHidden(true);

    // The order is the stacking order, back to front: the black backing lies under the video, and
    // the controls lie over it.
    for (const UIView::Ptr& v : std::initializer_list<UIView::Ptr>{videoBackView, previewView, videoPanlView, landPlayBtn,
                                                                   lanLeftView, lanRightView, landBackBtn, privacyView})
        view()->addSubview(v);

    previewView->setLoadingNumberValue(fromeRorozeda2Num, apTurnText("tvm_secrity_connect"));

    videoControlView = NSNew<SAPBVideoControlView>();
    videoControlView->setBackgroundColor(UIColor::whiteColor());
    videoControlView->setPbVideoControlBlock([weak](NSInteger type, bool selected) {
        if (auto page = weak.lock()) page->toolBarItem(type, selected);
    });
    // Has to follow the creation of videoControlView, because toolBarButton gives null before
    // that.
    listBtn = toolBarButton(SAPBVideoControlView::kDownloadTag);
    listBtn->setImage(UIImage::imageNamed("downloadList"), UIControlStateNormal);
    listBtn->setImage(nullptr, UIControlStateSelected);
    listBtn->setImage(nullptr, UIControlStateDisabled);
    listBtn->setAccessibilityIdentifier("hotspotFileList");
    toolBarButton(SAPBVideoControlView::kSnapshotTag)->setAccessibilityIdentifier("hotspotFileSnapshot");
    toolBarButton(SAPBVideoControlView::kRecordTag)->setAccessibilityIdentifier("hotspotFileRecord");
    view()->addSubview(videoControlView);
    separatorView = UIView::viewWithFrame(CGRectZero);
    separatorView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    view()->addSubview(separatorView);

    videoSlider = NSAlloc<SAPlayBackVideoSlider>();
    videoSlider->initWithFrame(CGRectMake(0, 0, width, 15));
    videoSlider->setMinimumTrackTintColor(LVColor::lv_colorWithHexString("#46B2FF"));
    videoSlider->setMaximumTrackTintColor(LVColor::lv_colorWithHexString("#D8D8D8"));
    // The slider takes its thumb as an image, so a small rounded view is built only to be drawn
    // into one by getImageFromView.
    auto thumb = UIView::viewWithFrame(CGRectMake(0, 0, 11, 14));
    thumb->setBackgroundColor(LVColor::lv_colorWithHexString("#46B2FF"));
    thumb->layer()->setCornerRadius(1);
    videoSlider->setThumbImage(getImageFromView(thumb), UIControlStateNormal);
    videoSlider->delegate = std::static_pointer_cast<BackSliderDelegate>(self<SAAPFirstPlayBackController>());
    // Starts out as a display of the position that can't be dragged.
    videoSlider->setUserInteractionEnabled(false);
    videoSlider->setAccessibilityIdentifier("hotspotFileSlider");
    view()->addSubview(videoSlider);

    dateHeaderView = NSNew<SAPBVideoDateHeaderView>();
    dateHeaderView->btnHidden();
    dateHeaderView->pbVideoDateHeaderForDayBlock = [weak](const NSDate& day) {
        if (auto page = weak.lock()) page->changeDay(day);
    };
    dateHeaderView->pbVideoDateHeaderBlock = [weak](NSInteger code) {
        auto page = weak.lock();
        // Only code 1 opens the calendar.
        if (!page || code != 1) return;
        // The day being shown, or today if none is set. The calendar and the request for marked
        // days get the same date, so the marks belong to the month on view.
        const NSDate shown = page->currentDate.value_or(NSDate::date());
        page->calendarView->setCurrentDate(shown);
        page->getVideoRecordMaskWithDate(shown);
    };
    view()->addSubview(dateHeaderView);

    bottomView = SAMakeBackToLiveBar(seebackBtn, "hotspotFileBackToLive", [weak] {
        if (auto page = weak.lock()) page->seeBackAction();
    });
    // configPlayBackView and viewWillLayoutSubviews check this and let the ruler reach the bottom
    // of the page when the bar is hidden.
    bottomView->setHidden(isFromHome);
    view()->addSubview(bottomView);

    calendarView = NSNew<SARTVideoCalendarView>();
    calendarView->setDelegate(self<SAAPFirstPlayBackController>());

    // The page opens in the paused look, since nothing is playing yet. This also runs the greying,
    // which reads the panels, both play buttons and vRateLabel, so it can't move further up.
    playBtnStatus(true);
    landPlayBtn->setSelected(true);
    currentDate = NSDate::date();
    dateHeaderView->setCurrentDate(*currentDate);
    dateHeaderView->setVideoRecordCount(0);
    calendarView->setCurrentDate(*currentDate);
    // With true the panels are simply shown and the 3 is not used. This is also the first call of
    // panels(), which needs all six of its views to exist.
    as_delayControlView(3, true);
    LVGesture::addTapGestureRecognizer(previewView, [weak](const UITapGestureRecognizer::Ptr&, const std::string&) {
        if (auto page = weak.lock()) page->videoTapped();
    });
    // After playBtnStatus, whose greying also sets this button. It stays off until a later greying
    // pass finds recordings.
    listBtn->setEnabled(false);
    lanRightView->downBtn()->setEnabled(false);
    // Called by hand so that the date header and the bottom bar have their frames before
    // configPlayBackView measures between them. The ruler doesn't exist yet, and the layout skips
    // it.
    viewWillLayoutSubviews();
    configPlayBackView();
    // The two ends of today, passed on as start and end of the search.
    const auto span = transForRfcTimeWithDate(NSDate::date());
    requestForPlayBackListWithStartTime(span[0], span[1]);
}

void SAAPFirstPlayBackController::configPlayBackView() {
    const CGFloat top = CGRectGetMaxY(dateHeaderView->frame());
    // With the header ending at 400 on a page 800 high, a bar starting at 740 leaves the ruler 340
    // points, and a hidden bar leaves it 400.
    const CGFloat bottom = bottomView->isHidden() ? view()->bounds().size.height : bottomView->frame().origin.y;
    timeControll = NSAlloc<SATimeListRulerView>();
    timeControll->initWithFrame(CGRectMake(0, top, shortSide(), std::max<CGFloat>(bottom - top, 0)));
    const auto weak = weakSelf();
    timeControll->playAtTimeBlock = [weak](const std::string&) {
        if (auto page = weak.lock()) page->playAtTime();
    };
    view()->addSubview(timeControll);
    // The ruler was added last and would otherwise lie over the bar.
    view()->bringSubviewToFront(bottomView);
}

void SAAPFirstPlayBackController::viewWillLayoutSubviews() {
    SABaseViewController::viewWillLayoutSubviews();
    // Returns while the views are not built yet, and in landscape, where the portrait frames below
    // would undo those set by viewWillTransitionToSize.
    if (!videoControlView || isLand) return;
    const CGFloat width = shortSide(), height = view()->bounds().size.height;
    landBackBtn->setFrame(CGRectMake(44, apTurnScaled(15), 100, apTurnScaled(30)));
    // A landscape control placed ahead of its use, hence centred on the long side: with sides of
    // 800 and 400 and a scale of 1, x is (800 - 42) / 2 = 379 and y is 400 - 130 = 270.
    landPlayBtn->setFrame(
        CGRectMake((longSide() - apTurnScaled(42)) / 2, width - apTurnScaled(130), apTurnScaled(42), apTurnScaled(42)));
    const auto space = SAPlaybackLayout::placePortraitColumn(
        {previewView, videoPanlView, videoControlView, separatorView, dateHeaderView, bottomView, seebackBtn}, height);
    // After the column is placed, because the slider hangs on the top edge of videoControlView.
    layoutPortraitSlider();
    if (timeControll) {
        const CGFloat bottom = bottomView->isHidden() ? height : space.bottom;
        // Only the top and the height follow the column; x and width stay as configPlayBackView
        // set them. The height is held at 0 or more in case the column leaves no room.
        CGRect frame = timeControll->frame();
        frame.origin.y = space.top;
        frame.size.height = std::max<CGFloat>(bottom - space.top, 0);
        timeControll->setFrame(frame);
    }
    layoutPrivacyBadge(false);
}

void SAAPFirstPlayBackController::layoutPortraitSlider() {
    const CGFloat width = shortSide();
    const CGFloat barTop = videoControlView->frame().origin.y;
    // The slider straddles the top edge of the bar, 9 points above it and 6 below: with the bar at
    // 300 it runs from 291 to 306. It also sticks out 2.1 points on each side, so 375 becomes
    // 379.2 wide.
    videoSlider->setFrame(CGRectMake(-2.1, barTop + 6 - 15, width + 4.2, 15));
}

void SAAPFirstPlayBackController::layoutPrivacyBadge(bool landscape) {
    SAPlaybackLayout::placePrivacyBadge(privacyView, landscape);
}

// ---- Panels ----

void SAAPFirstPlayBackController::as_delayControlView(NSTimeInterval delay, bool show) {
    // The delay counts only for hiding; showing happens at once.
    if (show) panels()->show();
    else panels()->hideAfter(delay);
}

void SAAPFirstPlayBackController::as_delayViewWithState(bool show) { panels()->setShown(show); }

void SAAPFirstPlayBackController::videoTapped() { panels()->tapped(); }

const SAPlaybackPanels::Ptr& SAAPFirstPlayBackController::panels() {
    // The views are handed over at the first call, so that call must not come before setUI has
    // created them all.
    if (!_panels)
        _panels = SAPlaybackPanels::makeForPage(
            weakSelf(), {lanLeftView, lanRightView, landBackBtn, videoPanlView, landPlayBtn, videoSlider}, 3);
    return _panels;
}

// ---- Turning ----

UIInterfaceOrientationMask SAAPFirstPlayBackController::supportedInterfaceOrientations() const {
    // Portrait upside down is left out.
    return UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskLandscapeLeft | UIInterfaceOrientationMaskLandscapeRight;
}

void SAAPFirstPlayBackController::landscapeButtonDidClick() { setDeviceOrientation(3); }

void SAAPFirstPlayBackController::standButtonDidClick() { setDeviceOrientation(1); }

void SAAPFirstPlayBackController::seeBackAction() { back(); }

void SAAPFirstPlayBackController::setDeviceOrientation(int orientation) {
    // 3 asks for landscape and any other value for portrait. isLand is not touched here; it
    // changes when the transition arrives.
    SAOrientationTools::turnPage(*this, orientation == 3);
}

UIView::Ptr SAAPFirstPlayBackController::viewForZoomingInScrollView(UIScrollView& scrollView) {
    // Only the scroll view inside previewView may zoom, and it zooms the picture. That scroll view
    // is not the page's own videoBackView, which is just the black backing.
    return previewView && &scrollView == previewView->videoBackView().get() ? previewView->videoView() : nullptr;
}

void SAAPFirstPlayBackController::viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& coordinator) {
    SABaseViewController::viewWillTransitionToSize(size, coordinator);
    // Taken from the coming size, as the view still has its old one. Equal sides count as
    // portrait.
    const bool landscape = size.width > size.height;
    // Set before anything is laid out, because viewWillLayoutSubviews checks it.
    isLand = landscape;
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(landscape, false);
    // The portrait views. The bottom bar has a second reason to be hidden: with isFromHome it
    // stays away after turning back to portrait, while the others return. The null check covers a
    // turn before the ruler is made.
    for (const UIView::Ptr& v : std::initializer_list<UIView::Ptr>{bottomView, timeControll, videoControlView, dateHeaderView,
                                                                   videoPanlView, separatorView})
        if (v) v->setHidden(landscape || (v == bottomView && isFromHome));
    for (const UIView::Ptr& v : std::initializer_list<UIView::Ptr>{lanLeftView, lanRightView, landBackBtn, landPlayBtn})
        v->setHidden(!landscape);
    // Before the frames change, or a zoomed picture keeps its size in the new window.
    SAPlaybackTurn::resetZoom(*previewView, self<SAAPFirstPlayBackController>(), landscape);
    if (landscape) {
        // Taken off both ends, so a long side of 800 gives a video 712 wide starting at 44. The
        // black backing still covers the full width.
        const CGFloat inset = SALiveScreen::hasBottomInset() ? 44 : 0;
        previewView->setFrame(CGRectMake(inset, 0, longSide() - 2 * inset, shortSide()));
        videoBackView->setFrame(CGRectMake(0, 0, longSide(), shortSide()));
        const CGFloat side = SALiveScreen::hasBottomInset() ? 50 : 15;
        // The first of a chain: the left panel is placed under this button, and the right panel is
        // centred on the left one, so the three must be set in this order.
        landBackBtn->setFrame(CGRectMake(44, apTurnScaled(15), 100, apTurnScaled(30)));
        lanLeftView->setFrame(CGRectMake(side, CGRectGetMaxY(landBackBtn->frame()) + apTurnScaled(80), apTurnScaled(50),
                                         apTurnScaled(110)));
        // Its height is 200 scaled, so starting 100 scaled above the middle of the left panel puts
        // both middles level. The margin to the screen edge is the same as on the left.
        lanRightView->setFrame(CGRectMake(longSide() - side - apTurnScaled(50),
                                          CGRectGetMidY(lanLeftView->frame()) - apTurnScaled(100), apTurnScaled(50),
                                          apTurnScaled(200)));
        landPlayBtn->setFrame(CGRectMake((longSide() - apTurnScaled(42)) / 2, shortSide() - apTurnScaled(130),
                                         apTurnScaled(42), apTurnScaled(42)));
    } else {
        previewView->setFrame(CGRectMake(0, 0, shortSide(), videoHeight()));
        videoBackView->setFrame(CGRectMake(0, 0, shortSide(), videoHeight()));
    }
    layoutSpeedLabel();
    SAPlaybackTurn::tellLayout(*previewView, kLocalChannel, landscape);
    // After the side panels have their frames, since the landscape slider is fitted between them.
    fixProgressPositionWithScreen(landscape);
    layoutPrivacyBadge(landscape);
    if (previewView->videoStatus() == 3 || previewView->videoStatus() == 2) previewView->setConnectInfoTVSizeWindowNumber(1);
    // Carries the states over to the controls that are about to be used.
    changeOperationButtonStatus(landscape);
    // A pop-up on show was placed for the old orientation, so it is removed instead of moved.
    hideCaptureViewMethod();
    if (calendarView && calendarView->isShow()) calendarView->dismiss();
    // isLand is already false here, so the guard lets this through and the portrait column is
    // placed again.
    if (!landscape) viewWillLayoutSubviews();
}

void SAAPFirstPlayBackController::layoutSpeedLabel() {
    // The label is a subview of the button, so it takes the button's bounds, not its frame. This
    // has to be repeated whenever the button may have changed size.
    vRateLabel->setFrame(lanRightView->downBtn()->bounds());
}

void SAAPFirstPlayBackController::fixProgressPositionWithScreen(bool landscape) {
    if (!landscape) return layoutPortraitSlider();
    // Leaves 10 points free beside each panel: with the left one ending at 100 and the right one
    // starting at 700, the slider runs from 110 to 690.
    const CGFloat left = CGRectGetMaxX(lanLeftView->frame()) + 10, right = lanRightView->frame().origin.x - 10;
    // Its lower edge is 30 points above the bottom of the screen. The width is held at 0 or more
    // should the panels leave no gap.
    videoSlider->setFrame(CGRectMake(left, shortSide() - 30 - 15, std::max<CGFloat>(right - left, 0), 15));
}

void SAAPFirstPlayBackController::changeOperationButtonStatus(bool landscape) {
    auto record = toolBarButton(SAPBVideoControlView::kRecordTag);
    auto& rate = videoPanlView->controlView()->rateLab();
    // Each pair names the portrait button first and its landscape partner second; the flag tells
    // which way the turn goes.
    SAPlaybackTurn::carrySelection({{record, lanRightView->centerBtn()}, {videoPanlView->soundBtn(), lanLeftView->downBtn()},
                                    {playBtn, landPlayBtn}},
                                   landscape);
    // The speed text goes from the label of the orientation being left to the one being entered.
    if (landscape) vRateLabel->setText(rate->text());
    else rate->setText(vRateLabel->text());
}
