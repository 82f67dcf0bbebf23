// The live page turning between portrait and full-screen landscape: the request to turn, the orientations it
// allows, the new layout on each size change, the side columns, the controls hiding 3 s after they show,
// zoom of the selected window, and the split chooser.
#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/categories/NSObject+Property.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "live/SAAddChannelBackView.h"
#include "live/SARTVideoPreviewViewController.h"
#include "common/tools/SAOrientationTools.h"

namespace {

// Long side first, whichever way the device is held: 390 x 844 and 844 x 390 both give 844 x 390.
CGSize screenSides() {
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    return CGSizeMake(std::max(size.width, size.height), std::min(size.width, size.height));
}

// intValue reads the leading digits and stops at the dot, so "16.4.1" counts as 16.
bool systemAtLeast16() { return NSString::intValue(UIDevice::currentDevice()->systemVersion()) >= 16; }

// The flag writeLandscape stores at each layout change. Before the first write it reads as false,
// meaning portrait.
bool isLandscapeNow() { return NSUserDefaults::standardUserDefaults()->boolForKey("GYLand"); }

void writeLandscape(bool land) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBool(land, "GYLand");
    defaults->synchronize();
}

// The platform's own controllers (alerts, share sheets, pickers) do not stop the page from turning.
bool isApplicationController(const UIViewController::Ptr& controller) {
    // rfind with position 0 tests the prefix alone: "UIAlertController" gives 0 and is not
    // counted, while "SAMyUIPage" gives npos and is. Null counts as no controller.
    return controller && controller->className().rfind("UI", 0) != 0;
}

}  // namespace

// ---- Turning ----

void SARTVideoPreviewViewController::setControllerOrientation(int orientation) {
    // Rotation has to be allowed before the turn is asked for, because shouldAutorotate answers
    // from _autoLand. This also lifts a lock set with the left column's button. An orientation of
    // 0 means portrait, anything else landscape.
    _autoLand = true;
    Property::setDelegateLockScreenTurn(*this, true);
    SAOrientationTools::turnPage(*this, orientation != 0);
}

// The first-use guide holds the page still by setting isGuide, and clears it when it disappears.
bool SARTVideoPreviewViewController::shouldAutorotate() const { return _autoLand && !isGuide; }

UIInterfaceOrientationMask SARTVideoPreviewViewController::supportedInterfaceOrientations() const {
    // While something is presented over the page, portrait is the one orientation offered.
    if (presentedViewController()) return UIInterfaceOrientationMaskPortrait;
    return UIInterfaceOrientationMaskAllButUpsideDown;
}

UIInterfaceOrientation SARTVideoPreviewViewController::preferredInterfaceOrientationForPresentation() const {
    return UIInterfaceOrientationPortrait;
}

void SARTVideoPreviewViewController::viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator&) {
    if (selectBackView) selectBackView->endSelectChannelIsLand(true);
    if (systemAtLeast16()) {
        // A playback page pushed over this one turns on its own (by name: the playback pages build on this one).
        const auto top = SAVideoTool::getCurrentViewController();
        // With no controller on top the name is empty and matches none of the three, so the page
        // goes on with its own layout.
        const std::string name = top ? top->className() : std::string();
        if (name == "SAFirstPlayBackController" || name == "SAVideoPlayBackViewController" ||
            name == "SAVideoPlayBackControllerForTwo")
            return;
    }
    if (isApplicationController(presentedViewController())) return;
    if (!allConnectViewCManager || !isViewLoaded()) return;
    const auto w = selectedWindow();
    const CGSize sides = screenSides();
    const CGFloat L = sides.width, S = sides.height;
    // The turn is recognised by the new width being exactly the screen's long side: on a 390 x 844
    // screen a width of 844 is landscape, and 390 takes the portrait branch.
    const bool land = size.width == L;
    // A hidden split pager means one window is shown. This decides which pager is laid out again
    // and whether zooming is allowed.
    const bool single = allConnectViewCManager->moreVideoView()->isHidden();
    auto navigation = navigationController();

    if (land) {
        isLand = true;
        writeLandscape(true);
        if (navigation) navigation->setNavigationBarHidden(true, false);
        if (!blackBackView) {
            blackBackView = UIView::viewWithFrame(CGRectMake(0, 0, L, S));
            blackBackView->setBackgroundColor(UIColor::blackColor());
        }
        // Placed just under the video pager, so it covers the rest of the page without covering
        // the picture.
        view()->insertSubviewBelow(blackBackView, allConnectViewCManager->videosScrollView);
        allConnectViewCManager->isChangeScreen = true;
        if (single) {
            allConnectViewCManager->setSingleVideoViewSelectChannel(selectLocalChannel);
        } else {
            view()->setBounds(CGRectMake(0, 0, L, S));
            allConnectViewCManager->setMoreVideoViewCurrentNumberWithSlide(false);
        }
        if (w) {
            w->videoBackView()->setMinimumZoomScale(1);
            // A single window may be enlarged four times. In a split the limits are both 1, which
            // turns zooming off.
            w->videoBackView()->setMaximumZoomScale(single ? 4 : 1);
        }
        for (const UIView::Ptr& shown : {UIView::Ptr(landTitleView), UIView::Ptr(lanLeftView), UIView::Ptr(lanRightView)}) {
            shown->setHidden(false);
            // Brought forward after the black backing has been inserted and the pager laid out, so
            // that the columns lie above the video.
            view()->bringSubviewToFront(shown);
        }
        if (w) {
            w->videoBackView()->setZoomScale(1);
            // The scroll view asks its delegate which view to enlarge; viewForZoomingInScrollView
            // answers with the window's video view.
            w->videoBackView()->setDelegate(weakAs<UIScrollViewDelegate>());
        }
        changeOperationButtonStatus(true);
        coverImageView()->setFrame(CGRectMake(0, 0, L, S));
        if (w) panelLanView->addLongGestureVideoView(w);
        keepTalkModeAcrossTurn();
    } else {
        for (const UIView::Ptr& hidden : {UIView::Ptr(landTitleView), UIView::Ptr(lanLeftView), UIView::Ptr(lanRightView)})
            hidden->setHidden(true);
        writeLandscape(false);
        isLand = false;
        if (navigation) navigation->setNavigationBarHidden(false, false);
        if (blackBackView) blackBackView->removeFromSuperview();
        allConnectViewCManager->isChangeScreen = true;
        const CGFloat W = lvScreenWidth();
        if (w) {
            // The portrait picture is 16:9 across the screen: a width of 390 gives a height of
            // 219.375.
            w->setFrame(CGRectMake(0, 0, W, W * 9 / 16));
            w->videoBackView()->setFrame(CGRectMake(0, 0, W, W * 9 / 16));
            // Zoom goes back to 1 so that an enlargement made in landscape does not carry over
            // into the smaller frame.
            w->videoBackView()->setZoomScale(1);
            w->videoBackView()->setMinimumZoomScale(1);
            w->videoBackView()->setMaximumZoomScale(single ? 4 : 1);
        }
        view()->setBounds(CGRectMake(0, 0, S, L));
        if (single)
            allConnectViewCManager->setSingleVideoViewSelectChannel(selectLocalChannel);
        else
            allConnectViewCManager->setMoreVideoViewCurrentNumberWithSlide(false);
        changeOperationButtonStatus(false);
        // Read after the pager has been laid out for portrait; before that, its width could still
        // be the landscape one.
        const CGFloat V = allConnectViewCManager->videosScrollView->frame().size.width;
        coverImageView()->setFrame(CGRectMake(0, 0, V, V * 9 / 16));
        if (doubleTipView) doubleTipView->removeFromSuperview();
        if (panelLanView->singleTipView()) panelLanView->singleTipView()->removeFromSuperview();
    }
    // What a turn closes: the capture pop-ups, the calendar and the split chooser.
    closeWhatATurnLeaves();
    view()->bringSubviewToFront(coverImageView());
    if (w) w->changeConnectTypeFrame();
    // The chooser's frame and layout were made for the orientation being left, so it is dropped
    // rather than resized.
    if (changeScreenView) changeScreenView->removeFromSuperview();
    changeScreenView = nullptr;
}

// ---- Controls shown, then hidden 3 s later ----

void SARTVideoPreviewViewController::as_delayControlView(double seconds, bool show) {
    auto loop = NSRunLoop::mainRunLoop();
    if (show) {
        // The delay given with a show is not used: the controls always hide 3 s after the latest show.
        if (_panelTask) loop->cancelScheduledBlock(_panelTask);
        _panelTask = 0;
        // Shows the controls at once, then calls itself with show false to plan the hiding.
        as_delayViewWithState(true);
        as_delayControlView(3.0, false);
        return;
    }
    // At most one hiding is pending. Controls shown at 0 s and again at 2 s hide at 5 s, not at 3
    // s.
    if (_panelTask) loop->cancelScheduledBlock(_panelTask);
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    _panelTask = loop->scheduleBlockAfterDelay(seconds, [weak] {
        if (auto page = weak.lock()) {
            // Cleared before hiding, so that a later show does not try to cancel a block that has
            // already run.
            page->_panelTask = 0;
            page->as_delayViewWithState(false);
        }
    });
}

void SARTVideoPreviewViewController::as_delayViewWithState(bool show) {
    // Recorded before the window test, so the state is right even when no window is selected and
    // nothing is drawn.
    isShowPanel = show;
    const auto w = selectedWindow();
    if (!w) return;
    const bool land = isLandscapeNow();
    // The privacy controls are touched just for a window whose status is 3, and they stay hidden
    // while the single-window pager is hidden, even when the other controls show.
    const bool coverable = w->videoStatus() == 3;
    const bool singleHidden = allConnectViewCManager->videosScrollView->isHidden();
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    UIView::animateWithDuration(0.2, [weak, show, land, coverable, singleHidden] {
        auto page = weak.lock();
        if (!page) return;
        if (land) {
            for (const UIView::Ptr& control : {UIView::Ptr(page->landTitleView), UIView::Ptr(page->panelLanView),
                                               UIView::Ptr(page->lanLeftView), UIView::Ptr(page->lanRightView)})
                control->setHidden(!show);
        } else {
            page->panelView()->setHidden(!show);
        }
        if (page->isOpenPrivacy && coverable && page->privacyView) page->privacyView->setHidden(singleHidden || !show);
        if (page->isSupportCover && coverable && page->privacyBtn) page->privacyBtn->setHidden(singleHidden || !show);
        // The landscape pan-tilt pad takes the right column's place.
        if (land && page->panelLanView->fullBtn()->isSelected()) page->lanRightView->setHidden(true);
    });
}

// ---- Back, the error-code button and zoom ----

void SARTVideoPreviewViewController::landClickQuestionMark() {
    // Releases the lock button on the left column to match setControllerOrientation, which allows
    // turning again.
    lanLeftView->topBtn()->setSelected(false);
    setControllerOrientation(0);
}

void SARTVideoPreviewViewController::landOperationShowAndHidden(bool resetZoom) {
    if (!resetZoom) return;
    if (const auto w = selectedWindow()) w->videoBackView()->setZoomScale(1);
}

UIView::Ptr SARTVideoPreviewViewController::viewForZoomingInScrollView(UIScrollView& scrollView) {
    // The zooming scroll view lies directly inside its window. Under another parent the answer is
    // null, and the scroll view then does not zoom.
    auto window = std::dynamic_pointer_cast<SAVideoView>(scrollView.superview());
    return window ? window->videoView() : nullptr;
}

// ---- The side columns ----

void SARTVideoPreviewViewController::clickLeftViewIndex(int index, bool select) {
    if (!allConnectViewCManager || allConnectViewCManager->videosArray.empty()) {
        // The button is put back to unselected, since without windows there is no sound to switch
        // on.
        lanLeftView->downBtn()->setSelected(false);
        return;
    }
    if (index == 1) {
        // Button 1 locks the screen: selected means the page no longer turns by itself. It needs
        // no connected window, so it is handled before the connection test.
        _autoLand = !select;
        Property::setDelegateLockScreenTurn(*this, !select);
        return;
    }
    const auto w = selectedWindow();
    // Sound can be switched on a connected window only; otherwise the button returns to off, so
    // that it does not claim sound that is not playing.
    if (judgeCurrentVideoConnectStatus(w))
        listenOperationVideoView(w, select);
    else
        lanLeftView->downBtn()->setSelected(false);
}

void SARTVideoPreviewViewController::clickRightViewIndex(int index, bool select) {
    if (!allConnectViewCManager || allConnectViewCManager->videosArray.empty()) {
        lanRightView->downBtn()->setSelected(false);
        return;
    }
    const auto w = selectedWindow();
    const bool accepted = judgeCurrentVideoConnectStatus(w);
    // A capture is a single action with no selected state to undo, so a refused one simply ends
    // here.
    if (index == 1) {
        if (accepted) captureVideoView(w);
        return;
    }
    if (!accepted) {
        lanRightView->downBtn()->setSelected(false);
        return;
    }
    // Memory is tested when a recording starts, not when it stops, so a running recording can
    // still be ended when memory is short. A true answer here is the one that refuses the start.
    if (select && SAVideoTool::availableMemory()) {
        lanRightView->downBtn()->setSelected(false);
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_memory_little", ""));
        return;
    }
    recordVideoMethodOpen(select, w);
}

// ---- The split chooser ----

void SARTVideoPreviewViewController::showChangeScreenViewVideoView(const SAVideoView::Ptr& window) {
    if (!allConnectViewCManager) return;
    const auto manager = allConnectViewCManager;
    const int current = manager->changeShowWindowNumber;
    const bool land = isLandscapeNow();
    CGRect frame;
    if (land) {
        for (const UIView::Ptr& hidden : {UIView::Ptr(lanLeftView), UIView::Ptr(lanRightView), UIView::Ptr(landTitleView),
                                          UIView::Ptr(panelLanView)})
            hidden->setHidden(true);
        const CGSize sides = screenSides();
        frame = CGRectMake(0, 0, sides.width, sides.height);
    } else {
        // Portrait covers just the pager in use, so the chooser takes the position and height of
        // whichever of the two is showing.
        const auto& pager = manager->moreVideoView()->isHidden() ? manager->videosScrollView : manager->moreVideoView();
        frame = CGRectMake(0, pager->frame().origin.y, view()->bounds().size.width, pager->frame().size.height);
        panelView()->setHidden(true);
    }
    if (changeScreenView) changeScreenView->removeFromSuperview();
    changeScreenView = NSAlloc<SAScreenChangeView>();
    changeScreenView->initWithFrame(frame, land, current);
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    // Keeps the window the chooser was opened for, so choosing a single view opens that one even
    // if the selection has moved since. The page is held weakly, because it owns the chooser.
    changeScreenView->screenChangeClickBlock = [weak, window](int number, bool changed) {
        auto page = weak.lock();
        if (!page) return;
        auto m = page->allConnectViewCManager;
        // Choosing the layout already in use changes nothing and just closes the chooser.
        if (changed && m) {
            if (number == 1) {
                m->doubleTapChangeSingleWindow(window);
                m->moreVideoView()->setUserInteractionEnabled(true);
            } else {
                // Rounds up to the page that holds the selected channel, counting from 1. In a
                // split of 4, channel 4 gives 1 + 0 = page 1 and channel 5 gives 1 + 1 = page 2.
                // It is set before the new split is laid out.
                m->moreVideoCurrentPage = m->selectedChannel / number + (m->selectedChannel % number ? 1 : 0);
                m->setMoreVideoViewWithWindowNumber(number, false);
            }
            // The page's split flag (switchSpilt4WithState) follows through the manager's switchToWindowSingle.
        }
        if (page->changeScreenView) page->changeScreenView->removeFromSuperview();
        page->changeScreenView = nullptr;
    };
    view()->addSubview(changeScreenView);
}
