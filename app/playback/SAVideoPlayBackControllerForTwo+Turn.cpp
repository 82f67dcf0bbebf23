// The second-generation page's views: the portrait column (video, tool bar, date header, the time-axis box
// with its legend, the bar back to live view), turning to landscape and back with the controls of the two
// orientations kept in step, zoom up to 4x in landscape, and the panels over the video hidden 3 s after shown.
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
#include "live/SALiveScreen.h"
#include "live/SAVideoPrivacyShowView.h"
#include "playback/SAPlaybackBackToLiveBar.h"
#include "playback/SAPlaybackLayout.h"
#include "playback/SAPlaybackPanels.h"
#include "playback/SAPlaybackTurn.h"
#include "playback/SAVideoPlayBackControllerForTwo.h"
#include "common/tools/SAOrientationTools.h"

namespace {

std::string forTwoTurnText(const char* key) { return NSLocalizedString(key, ""); }
CGFloat forTwoTurnScaled(CGFloat value) { return lvAdaptedWidth(value); }
using SAPlaybackLayout::longSide;
using SAPlaybackLayout::shortSide;
using SAPlaybackLayout::videoHeight;
constexpr NSTimeInterval kForTwoControlsShown = 3;
// Design heights before scaling. layoutPortrait passes both through forTwoTurnScaled wherever it
// uses them, so a bare use would fall out of step with the other frames wherever the scale is not
// 1.
constexpr CGFloat kLegendHeight = 45, kAxisHeight = 120;

}  // namespace

// Builds the views, gives them their first state and ends with a first portrait layout. It reads
// currentDate, dataSource, timeBitmap and playBackListArray as they stand at this moment, so a
// value that changes later has to be passed on to its view separately.
void SAVideoPlayBackControllerForTwo::setUI() {
    const CGFloat width = shortSide();
    // The blocks below are stored in views the page owns, so a strong pointer to the page in them
    // would form a cycle and keep both alive. Each block locks the weak pointer and does nothing
    // once the page is gone.
    const auto weak = weakSelf();
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#ffffff"));

    videoBackView = UIView::viewWithFrame(CGRectMake(0, 0, width, videoHeight()));
    videoBackView->setBackgroundColor(LVColor::lv_colorWithHexString("#000000"));
    previewView = SAPlaybackLayout::makeWindow(1, "playBackVideo");

    videoPanlView = NSNew<SAPBVideoPanlView>();
    videoPanlView->setDelegate(self<SAVideoPlayBackControllerForTwo>());
    videoPanlView->controlView()->playBtn()->setAccessibilityIdentifier("playBackPlay");
    videoPanlView->soundBtn()->setAccessibilityIdentifier("playBackSound");
    videoPanlView->fullBtn()->setAccessibilityIdentifier("playBackFullScreen");
    videoPanlView->controlView()->next15Btn()->setAccessibilityIdentifier("playBackSpeed");
    videoLanPanlView = NSNew<SAPBVideoLanPanlView>();
    videoLanPanlView->initWithNimbrava(true);
    videoLanPanlView->setDelegate(self<SAVideoPlayBackControllerForTwo>());
    videoLanPanlView->setHidden(true);

    lanLeftView = NSNew<SARTVideoLanLeftView>();
    lanLeftView->delegate = self<SAVideoPlayBackControllerForTwo>();
    lanLeftView->setHidden(true);
    lanRightView = NSNew<SAPBVideoLanRightView>();
    lanRightView->setDelegate(self<SAVideoPlayBackControllerForTwo>());
    lanRightView->setHidden(true);
    // The lower button of the right landscape column shows the speed. A button's image sits beside
    // its title while a background image sits behind it, so the picture goes in as the background
    // and "1x" is drawn over it.
    const auto& speed = lanRightView->downBtn();
    speed->setImage(nullptr, UIControlStateNormal);
    speed->setBackgroundImage(UIImage::imageNamed("videoRate"), UIControlStateNormal);
    speed->setBackgroundImage(UIImage::imageNamed("videoRateDisable"), UIControlStateDisabled);
    speed->titleLabel()->setFont(UIFont::systemFontOfSize(8));
    speed->setTitle("1x", UIControlStateNormal);

    landBackBtn = SAPlaybackLayout::makeLandBackButton("playBackLandBack", [weak] {
        if (auto page = weak.lock()) page->standButtonDidClick();
    });

    privacyView = NSAlloc<SAVideoPrivacyShowView>();
    privacyView->initWithFrame(CGRectZero);
    privacyView->setHidden(true);

    // The list runs from back to front: the black backing, the video, the controls over it, then
    // the privacy badge. A control moved ahead of previewView would end up covered by the video.
    for (const UIView::Ptr& v : std::initializer_list<UIView::Ptr>{videoBackView, previewView, videoPanlView, videoLanPanlView,
                                                                   lanLeftView, lanRightView, landBackBtn, privacyView})
        view()->addSubview(v);
    previewView->setLoadingNumberValue(0, forTwoTurnText("tvm_secrity_connect"));

    videoControlView = NSNew<SAPBVideoControlView>();
    videoControlView->setBackgroundColor(UIColor::whiteColor());
    videoControlView->setPbVideoControlBlock([weak](NSInteger type, bool selected) {
        if (auto page = weak.lock()) page->toolBarItem(type, selected);
    });
    auto list = toolBarButton(SAPBVideoControlView::kDownloadTag);
    list->setImage(UIImage::imageNamed("downloadList"), UIControlStateNormal);
    list->setImage(nullptr, UIControlStateDisabled);
    list->setAccessibilityIdentifier("playBackList");
    toolBarButton(SAPBVideoControlView::kSnapshotTag)->setAccessibilityIdentifier("playBackSnapshot");
    toolBarButton(SAPBVideoControlView::kRecordTag)->setAccessibilityIdentifier("playBackRecord");
    view()->addSubview(videoControlView);
    separatorView = UIView::viewWithFrame(CGRectZero);
    separatorView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    view()->addSubview(separatorView);

    dateHeaderView = NSNew<SAPBVideoDateHeaderView>();
    dateHeaderView->btnHidden();
    dateHeaderView->setCloudStatus(false);
    dateHeaderView->changeBtnFrameOnlyCloud(false);
    dateHeaderView->pbVideoDateHeaderForDayBlock = [weak](const NSDate& day) {
        auto page = weak.lock();
        if (!page) return;
        page->calendarView->setCurrentDate(day);
        page->calenderViewSelectCalendarDate(day);
    };
    dateHeaderView->pbVideoDateHeaderBlock = [weak](NSInteger code) {
        auto page = weak.lock();
        if (!page || code != 1) return;
        const NSDate shown = page->currentDate.value_or(NSDate::date());
        page->calendarView->setCurrentDate(shown);
        page->getHasVideoDaysByMoth(shown);
    };
    view()->addSubview(dateHeaderView);

    bottomView = SAMakeBackToLiveBar(seebackBtn, "playBackBackToLive", [weak] {
        if (auto page = weak.lock()) page->seeBackAction();
    });
    view()->addSubview(bottomView);

    bottomBoxView = NSNew<SATimeSliderBoxViewForNimbrava>();
    // Hidden and fully transparent until judgeToWhereVCWithDict learns that the device can play
    // from a point of time; starting at alpha 0 lets the box fade in there.
    bottomBoxView->setHidden(true);
    bottomBoxView->setAlpha(0);
    bottomBoxView->addSubview(bottomStatusTipView());
    timeControlView = NSNew<NBVPlayBackTimeControllView>();
    timeControlView->setDelegate(self<SAVideoPlayBackControllerForTwo>());
    timeControlView->setAccessibilityIdentifier("playBackTimeAxis");
    bottomBoxView->addSubview(timeControlView);
    view()->addSubview(bottomBoxView);

    calendarView = NSNew<SARTVideoCalendarView>();
    calendarView->setDelegate(self<SAVideoPlayBackControllerForTwo>());

    playBtnStatus(false);
    const NSDate shown = currentDate.value_or(NSDate::date());
    dateHeaderView->setCurrentDate(shown);
    dateHeaderView->setVideoRecordCount(NSInteger(dataSource.size()));
    calendarView->setBitMap(timeBitmap);
    calendarView->setCurrentDate(shown);
    as_delayControlView(kForTwoControlsShown, true);
    LVGesture::addTapGestureRecognizer(previewView, [weak](const UITapGestureRecognizer::Ptr&, const std::string&) {
        if (auto page = weak.lock()) page->videoTapped();
    });
    list->setEnabled(!playBackListArray.empty());
    lanRightView->downBtn()->setEnabled(!playBackListArray.empty());
    layoutPortrait();
}

void SAVideoPlayBackControllerForTwo::viewWillLayoutSubviews() {
    SABaseViewController::viewWillLayoutSubviews();
    // UIKit may ask for a layout before setUI has run; videoControlView stands here for the views
    // built there.
    if (!videoControlView) return;
    if (isLand) layoutLandscape();
    else layoutPortrait();
}

void SAVideoPlayBackControllerForTwo::layoutPortrait() {
    const CGFloat width = shortSide(), height = std::max(view()->bounds().size.height, CGFloat(1));
    videoBackView->setFrame(CGRectMake(0, 0, width, videoHeight()));
    previewView->setFrame(CGRectMake(0, 0, width, videoHeight()));
    const auto column = SAPlaybackLayout::placePortraitColumn(
        {previewView, videoPanlView, videoControlView, separatorView, dateHeaderView, bottomView, seebackBtn}, height);
    const CGFloat top = column.top;
    // The box takes what the column leaves free, but no less than legend plus axis. At a scale of
    // 1, a gap from 400 to 700 gives 300, while one from 600 to 700 gives 165 instead of 100 and
    // the box runs past column.bottom.
    const CGFloat boxHeight =
        std::max<CGFloat>(column.bottom - top, forTwoTurnScaled(kLegendHeight) + forTwoTurnScaled(kAxisHeight));
    bottomBoxView->setFrame(CGRectMake(0, top, width, boxHeight));
    bottomStatusTipView()->setFrame(
        CGRectMake(0, boxHeight - forTwoTurnScaled(kLegendHeight), width, forTwoTurnScaled(kLegendHeight)));
    // The axis centred in the space above the legend, at its own height.
    timeControlView->setFrame(CGRectMake(0, 0, width, forTwoTurnScaled(kAxisHeight)));
    const CGFloat axisHeight = CGFloat(timeControlView->selfH());
    const CGFloat space = boxHeight - forTwoTurnScaled(kLegendHeight);
    // At a scale of 1, a box of 300 leaves 255 above the legend, and an axis of 120 gets its top
    // at 67.5. An axis taller than the space would give a negative top, so it is held at 0 and
    // keeps its upper edge inside the box.
    timeControlView->setFrame(CGRectMake(0, std::max<CGFloat>((space - axisHeight) / 2, 0), width, axisHeight));
    layoutPrivacyBadge(false);
}

// The order matters: landBackBtn's frame places lanLeftView, whose middle places lanRightView. On
// an 844 by 390 screen with a bottom inset, the back button ends at 45, the left column runs from
// 125 to 235 with its middle at 180, and the right column, 200 tall, runs from 80 to 280 at x 744.
void SAVideoPlayBackControllerForTwo::layoutLandscape() {
    const CGFloat L = longSide(), S = shortSide();
    const bool inset = SALiveScreen::hasBottomInset();
    const CGFloat side = inset ? 50 : 15;
    videoBackView->setFrame(CGRectMake(0, 0, L, S));
    previewView->setFrame(CGRectMake(inset ? 44 : 0, 0, L - (inset ? 88 : 0), S));
    landBackBtn->setFrame(CGRectMake(side, 15, 100, 30));
    lanLeftView->setFrame(CGRectMake(side, CGRectGetMaxY(landBackBtn->frame()) + 80, 50, 110));
    lanRightView->setFrame(CGRectMake(L - side - 50, CGRectGetMidY(lanLeftView->frame()) - 100, 50, 200));
    const CGFloat panel = inset ? 149 : 129;
    videoLanPanlView->setFrame(CGRectMake(0, S - panel, L, panel));
    layoutPrivacyBadge(true);
}

void SAVideoPlayBackControllerForTwo::layoutPrivacyBadge(bool landscape) {
    SAPlaybackLayout::placePrivacyBadge(privacyView, landscape);
}

// ---- Panels ----

void SAVideoPlayBackControllerForTwo::as_delayControlView(NSTimeInterval delay, bool show) {
    // The delay counts for hiding alone. When showing, it is ignored, and the panels work with the
    // kForTwoControlsShown handed to them in panels().
    if (show) panels()->show();
    else panels()->hideAfter(delay);
}

void SAVideoPlayBackControllerForTwo::as_delayViewWithState(bool show) { panels()->setShown(show); }

void SAVideoPlayBackControllerForTwo::videoTapped() { panels()->tapped(); }

const SAPlaybackPanels::Ptr& SAVideoPlayBackControllerForTwo::panels() {
    // Built on first use with the five views as they are then, so the first call must come after
    // they have been created. setUI makes that call through as_delayControlView.
    if (!_panels)
        _panels = SAPlaybackPanels::makeForPage(
            weakSelf(), {lanLeftView, lanRightView, landBackBtn, videoPanlView, videoLanPanlView},
            kForTwoControlsShown);
    return _panels;
}

// ---- Turning ----

UIInterfaceOrientationMask SAVideoPlayBackControllerForTwo::supportedInterfaceOrientations() const {
    return UIInterfaceOrientationMaskAllButUpsideDown;
}

void SAVideoPlayBackControllerForTwo::landscapeButtonDidClick() { setDeviceOrientation(3); }

void SAVideoPlayBackControllerForTwo::standButtonDidClick() { setDeviceOrientation(1); }

// Only 3 asks for landscape; any other number, such as the 1 from standButtonDidClick, asks for
// portrait. The views are not rearranged here: viewWillTransitionToSize does that once the turn
// reaches the page.
void SAVideoPlayBackControllerForTwo::setDeviceOrientation(int orientation) {
    SAOrientationTools::turnPage(*this, orientation == 3);
}

UIView::Ptr SAVideoPlayBackControllerForTwo::viewForZoomingInScrollView(UIScrollView& scrollView) {
    // The page answers for the video window's own scroll view. For another one, or with no window
    // yet, null tells UIKit that nothing zooms.
    return previewView && &scrollView == previewView->videoBackView().get() ? previewView->videoView() : nullptr;
}

void SAVideoPlayBackControllerForTwo::viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& coordinator) {
    SABaseViewController::viewWillTransitionToSize(size, coordinator);
    if (!isViewLoaded() || !videoControlView) return;
    const bool land = size.width > size.height;
    // A square size counts as portrait. The flag is stored before the layout runs, because
    // viewWillLayoutSubviews picks the arrangement from it.
    isLand = land;
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(land, false);
    for (const UIView::Ptr& v : std::initializer_list<UIView::Ptr>{bottomView, videoControlView, dateHeaderView,
                                                                   videoPanlView, separatorView})
        v->setHidden(land);
    // The time-axis box shows in portrait once the device proved it plays from a point of time.
    bottomBoxView->setHidden(land || !_boxRevealed);
    // The landscape controls come forward in list order, so they end up above the video and the
    // privacy badge, with videoLanPanlView topmost.
    for (const UIView::Ptr& v : std::initializer_list<UIView::Ptr>{lanLeftView, lanRightView, landBackBtn, videoLanPanlView}) {
        v->setHidden(!land);
        if (land) view()->bringSubviewToFront(v);
    }
    view()->setBackgroundColor(land ? UIColor::blackColor() : UIColor::whiteColor());
    SAPlaybackTurn::resetZoom(*previewView, self<SAVideoPlayBackControllerForTwo>(), land);
    if (land) layoutLandscape();
    else layoutPortrait();
    SAPlaybackTurn::tellLayout(*previewView, int(nlocalChannel), land);
    // Statuses up to 3 cover a window that is new, connecting or playing; one that ended or failed
    // carries 5 and is left alone.
    if (previewView->videoStatus() <= 3) previewView->setConnectInfoTVSizeWindowNumber(1);
    changeOperationButtonStatus(land);
    hideCaptureViewMethod();
    if (calendarView && calendarView->isShow()) calendarView->dismiss();
}

// Record, sound and play exist once per orientation, so a turn has to carry their state from the
// set going away to the one coming up. The pairs name the portrait control first and the landscape
// one second.
void SAVideoPlayBackControllerForTwo::changeOperationButtonStatus(bool landscape) {
    auto record = toolBarButton(SAPBVideoControlView::kRecordTag);
    const auto& portraitRate = videoPanlView->controlView()->rateLab();
    const auto& landRate = videoLanPanlView->controlView()->rateLab();
    SAPlaybackTurn::carrySelection({{record, lanRightView->centerBtn()}, {videoPanlView->soundBtn(), lanLeftView->downBtn()},
                                    {playBtn(), landPlayBtn()}},
                                   landscape);
    // Going to landscape, the portrait rate text fills both the landscape label and the speed
    // button's title. Coming back, the landscape label alone is read, so a speed changed in
    // landscape must reach that label or portrait would show the old one.
    if (landscape) {
        landRate->setText(portraitRate->text());
        lanRightView->downBtn()->setTitle(portraitRate->text(), UIControlStateNormal);
    } else {
        portraitRate->setText(landRate->text());
    }
}
