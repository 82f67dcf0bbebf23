// The live page following the window manager: selection, titles and page numbers, the page without a channel,
// and leaving (cover pictures, then every player channel let go).
#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UINavigationController.h"
#include "common/categories/NSObject+Property.h"
#include "common/tools/SAVideoTool.h"
#include "live/SARTVideoPreviewLeaving.h"
#include "live/SARTVideoPreviewViewController.h"
#include "ptz/SARTVideoDirectionControlView.h"
#include "shell/SAVideoADView.h"

namespace {

// Must keep the same form as the key initVideoView builds, since the two are compared. A null
// channel gives "-", which still differs from the cleared key left by changeVideoTitleString.
std::string channelKeyOf(const SAChannelModel::Ptr& channel) {
    return channel ? channel->deviceSn + "-" + channel->channelId : "-";
}

}  // namespace

// Makes window `channel`, counted from 1, the selected one. The first half sets page state, title
// and buttons for either case; the key comparison further down then decides between refreshing the
// same channel and rebuilding the bottom area for a new one. A number outside the window list
// leaves the page untouched.
void SARTVideoPreviewViewController::changeNavTitleContentChannel(int channel, int) {
    if (!allConnectViewCManager || channel < 1 || size_t(channel) > allConnectViewCManager->videosArray.size()) return;
    // Saved before it is overwritten: the new-channel branch below needs it to release recording
    // and audio on the window that was left.
    const int old = selectLocalChannel;
    selectLocalChannel = channel;
    const auto w = allConnectViewCManager->videosArray[size_t(channel - 1)];
    const auto c = w->channelModel();
    // These fields are set before configVideoPrivacyView, which gets no argument and can learn of
    // the new selection just from the page.
    isOpenPrivacy = w->isOpenEncrypt();
    channelModel = c;
    configVideoPrivacyView();
    w->videoBackView()->setZoomScale(1);
    changeTitleString(c ? c->mName() : std::string());

    const bool split = !allConnectViewCManager->moreVideoView()->isHidden();
    panelLanView->split4Btn()->setSelected(split);
    panelView()->split4Btn()->setSelected(split);
    // Pinch zoom up to 4 is opened here for the single window; in a split the limits are left as
    // they are.
    if (!split) {
        w->videoBackView()->setMinimumZoomScale(1);
        w->videoBackView()->setMaximumZoomScale(4);
    }
    const int system = NSString::intValue(UIDevice::currentDevice()->systemVersion());
    if (NSUserDefaults::standardUserDefaults()->boolForKey("GYLand")) {
        // While isLandEnterForeground is set, auto-turn stays off here;
        // afterLandEnterForegroundChange switches it on a second after the return. A selected lock
        // button keeps it off as well.
        if (!lanLeftView->topBtn()->isSelected() && !isLandEnterForeground) {
            _autoLand = true;
            Property::setDelegateLockScreenTurn(*this, true);
        }
    } else {
        bottomview->setHidden(false);
        controlBox->setHidden(false);
        // Brings back what changeVideoTitleString hid. For a shared channel the footer waits for
        // the same-channel branch below.
        if (!isShared(c)) {
            seebackBtn()->setHidden(false);
            seebackBtnView->setHidden(false);
            bannerAboveFooter();
        }
        if (system < 16) {
            _autoLand = true;
            Property::setDelegateLockScreenTurn(*this, true);
        }
    }
    if (isShared(c)) {
        shareBtn()->setHidden(true);
        setBtn()->setHidden(true);
        if (cloudTipView) cloudTipView->removeFromSuperview();
        cloudTipView = nullptr;
    } else {
        shareBtn()->setHidden(c && c->isBelongtoNVR);
        setBtn()->setHidden(false);
    }

    const std::string key = channelKeyOf(c);
    // initVideoView stores the opening channel's key beforehand, so the first call for that
    // channel lands here and not in the rebuild, which viewDidLoad has already done.
    if (key == selectDeviceDetail) {
        if (isShared(c)) {
            seebackBtn()->setHidden(false);
            seebackBtnView->setHidden(false);
            bannerAboveFooter();
            changePermisionStatusVideo(w);
        }
        // On the opening pass the rebuild branch, which also asks for this state, is skipped, so
        // it is asked for here. The flag is cleared at the end of this branch.
        if (isFirstSharedChangeTitle) getDevidePrivateState();
        const bool cloud = hasAbility(c, "cloudstorage"), local = hasAbility(c, "localstorage");
        // Permission and ability must agree for the same kind of storage: a window allowed cloud
        // playback whose channel has local storage alone counts as having none. The opening pass
        // is exempt from this test.
        const bool sharedWithout = !isFirstSharedChangeTitle && isShared(c) &&
                                   !((w->isSupportCloudBack() && cloud) || (w->isSupportLocalBack() && local));
        if (sharedWithout || (!isShared(c) && !cloud && !local) || !c || c->accessProtocol != "PUBLICCLOUD")
            emptyBottomArea(c, true);
        isFirstSharedChangeTitle = false;
    } else {
        setUpBottomArea(w, true);
        const bool hd = w->streamBtnType() == "HD";
        panelView()->streamBtn()->setSelected(hd);
        panelLanView->streamBtn()->setSelected(hd);
        // Uses the old number, as selectLocalChannel already names the new window.
        releaseRecordAndAudioNlocalChannel(old, false);
        getDevidePrivateState();
    }
    menuBox->changeDeviceShareHiddenCloud(!isShared(c) && !hasAbility(c, "cloudstorage"));
    // Stored after the comparison above; any earlier and each selection would look like the same
    // channel.
    selectDeviceDetail = key;
    panelView()->playBtn()->setSelected(w->isVideoPause());
    panelLanView->playBtn()->setSelected(w->isVideoPause());
    modifyAllButtonGrayStatus(w);
    w->changeConnectTypeFrame();
}

// Moves the number alone. selectDeviceDetail still names the former channel, so a later
// changeNavTitleContentChannel for a different one still rebuilds the bottom area.
void SARTVideoPreviewViewController::moveChangeSelectChannel(int channel) { selectLocalChannel = channel; }

void SARTVideoPreviewViewController::standOperationShowOrHidden() {
    if (isShowPanel)
        as_delayViewWithState(false);
    else
        as_delayControlView(3.0, true);
}

void SARTVideoPreviewViewController::switchToWindowSingle(bool single) {
    isSpilt4 = !single;
    configVideoPrivacyView();
}

// Puts the page into its state without a channel: recording and audio released, controls hidden,
// auto-turn off and `title` shown in place of a channel name. changeNavTitleContentChannel is the
// way back.
void SARTVideoPreviewViewController::changeVideoTitleString(const std::string& title) {
    if (privacyView) privacyView->setHidden(true);
    if (privacyBtn) privacyBtn->setHidden(true);
    releaseRecordAndAudioNlocalChannel(selectLocalChannel, false);
    // With the key cleared, the next channel selected counts as new even if it is the one shown
    // before, and its bottom area is rebuilt.
    if (allConnectViewCManager &&
        (allConnectViewCManager->deviceInfoModelArray.empty() || allConnectViewCManager->isSingleDeleteLast))
        selectDeviceDetail.clear();
    if (NSUserDefaults::standardUserDefaults()->boolForKey("GYLand")) {
        panelLanView->setHidden(true);
        lanLeftView->setHidden(true);
        lanRightView->setHidden(true);
        // The title strip stays visible since its back button is the way to portrait when the
        // panels are gone.
        landTitleView->setHidden(false);
    } else {
        for (const UIView::Ptr& view : {UIView::Ptr(bottomview), UIView::Ptr(controlBox), UIView::Ptr(panelView()),
                                        UIView::Ptr(seebackBtn()), seebackBtnView})
            view->setHidden(true);
        // With the footer hidden the banner drops into its place. Hidden views keep their frames,
        // so the footer can still be measured.
        bannerAtFooter();
    }
    _autoLand = false;
    Property::setDelegateLockScreenTurn(*this, false);
    // A pending hide of the panels would act on a page without a channel.
    if (_panelTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_panelTask);
    _panelTask = 0;
    setBtn()->setHidden(true);
    shareBtn()->setHidden(true);
    changeTitleString(title);
}

// Turns the window's place in the array into the number counted from 1 that the release expects. A
// window no longer in the list is ignored, so this has to be called before it is taken out.
void SARTVideoPreviewViewController::deleteVideoViewCallBackVideoView(const SAVideoView::Ptr& window) {
    if (!allConnectViewCManager) return;
    const auto& windows = allConnectViewCManager->videosArray;
    const auto at = std::find(windows.begin(), windows.end(), window);
    if (at != windows.end()) releaseRecordAndAudioNlocalChannel(int(at - windows.begin()) + 1, false);
}

void SARTVideoPreviewViewController::showTitlePage(const std::string& page) {
    if (titleView) titleView->setPageLabelString(page);
}

void SARTVideoPreviewViewController::slideAndChangeReleaseRecordAndAudioNlocalChannel(int window) {
    releaseRecordAndAudioNlocalChannel(window, false);
}

void SARTVideoPreviewViewController::changeTitleString(const std::string& text) {
    if (titleView) titleView->setTitleLabelString(text);
    if (landTitleView) landTitleView->setTitle(text);
    changePage();
}

void SARTVideoPreviewViewController::changePage() {
    if (!allConnectViewCManager) return;
    const bool single = allConnectViewCManager->moreVideoView()->isHidden();
    // Whichever pager is visible supplies the numbers. At width 375, offset 750 and content 1500
    // give "3/4". The division truncates, so a swipe at 700 still reads as page 2 until the next
    // page is fully reached.
    const auto& pager = single ? allConnectViewCManager->videosScrollView : allConnectViewCManager->moreVideoView();
    const CGFloat width = pager->frame().size.width;
    if (width <= 0) return;
    const int page = int(pager->contentOffset().x / width) + 1, pages = int(pager->contentSize().width / width);
    const std::string text = std::to_string(page) + "/" + std::to_string(pages);
    if (titleView) titleView->setPageLabelString(text);
    if (landPageView) landPageView->setPageString(text);
}

// Leaving runs in a fixed order: recording and audio released, cover pictures taken while the
// channels still play, windows let go, channels disconnected, the page marked as left, loading
// rings stopped, and the pop last.
void SARTVideoPreviewViewController::back() {
    // With the portrait pad open, back only closes the pad.
    if (_ptzPanels && _ptzPanels->isPortraitPadOpen()) {
        _ptzPanels->videoDirectionControlView()->hideAlertview();
        if (controlBox)
            if (auto ptz = controlBox->getControlBtnWithTag(3)) ptz->setSelected(false);
        return;
    }
    if (allConnectViewCManager && allConnectViewCManager->backRefresh)
        NSNotificationCenter::defaultCenter()->postNotificationName("SANotificationDeleteDeviceComplete");
    releaseRecordAndAudioNlocalChannel(selectLocalChannel, false);
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    if (allConnectViewCManager)
        for (const auto& window : allConnectViewCManager->videosArray) {
            // Windows in another state, or without a channel, give no picture, so whatever cover
            // they had is not touched here.
            if (window->videoStatus() != 3 || !window->channelModel()) continue;
            const auto path = SAVideoTool::getScenePathDeviceSn(window->channelModel()->deviceSn,
                                                                window->channelModel()->channelId, true);
            // The SDK takes the picture at the call, so the disconnects below cannot lose it.
            if (path) sdk->playSnapshotChannel(window->nLocalChannelNumber(), *path, 0);
        }
    // A realtime reply still on its way would connect a window of the page that left.
    if (allConnectViewCManager) allConnectViewCManager->letGoAllWindows();
    // Goes to 16 whatever the number of windows, matching the largest split
    // connectVideoViewSingOrMore asks for.
    for (int channel = 1; channel <= 16; ++channel) sdk->disconnect(channel);
    // The windows stay in the shared manager: their loading rings would spin on after the page, and the
    // player's events still queued for it would show them again.
    SARTVideoPreviewLeaving::markLeft(self<SARTVideoPreviewViewController>());
    if (allConnectViewCManager)
        for (const auto& window : allConnectViewCManager->videosArray)
            while (window->existLSProgressHUDOnView()) window->areaStopTimerAndProgress();
    if (refreshVoidBlock()) refreshVoidBlock()("");
    // In landscape the pop is not animated.
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(!isLand);
}
