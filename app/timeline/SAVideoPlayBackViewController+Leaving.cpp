// How the playback page is left and returned to: back to the opener (refused while a download runs), the
// settings and share pages of the navigation bar, the background and the foreground, the mobile-data
// warning when playback starts on cellular data, and the first-use guide.
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIWindow.h"
#include "UIKit/UINavigationController.h"
#include "common/alerts/SAAlertView.h"
#include "common/alerts/SAMobileDataAlert.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SATimeSliderTools.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "common/tools/SAVideoTool.h"
#include "home/SAChannelModel.h"
#include "live/SAAllConnectViewController.h"
#include "playback/SADownProgressView.h"
#include "settings/SADeviceSetVC.h"
#include "share/SASharePersonsViewController.h"
#include "timeline/SAGuideVideoBackViewController.h"
#include "timeline/SAPlaybackButton.h"
#include "timeline/SAVideoPlayBackViewController.h"

namespace {

constexpr int kLeavingWindow = 1;
std::string leavingText(const char* key) { return NSLocalizedString(key, ""); }
QZSPlayerSDK::Ptr leavingSdk() { return QZSPlayerSDK::shareInstanceSDK(); }

}  // namespace

void SAVideoPlayBackViewController::back() {
    // While isLoading is set the page is not left: only the download card opens, and every step
    // below is skipped.
    if (isLoading) return downPogressViewShow();
    // This comes before the window is disconnected because releaseRecordAndAudio acts only while
    // the preview's status is 3.
    releaseRecordAndAudio();
    disconnectWindow();
    // Taken by reference, so clear() below empties the controller's own list and not a copy.
    auto& windows = SAAllConnectViewController::shareAllVideoManageVC()->videosArray;
    // selectLocalChannel counts from 1: with four windows, 1 picks windows[0] and 4 picks
    // windows[3], while 0 or 5 leaves every window as it is.
    if (isFromHome) {
        windows.clear();
    } else if (selectLocalChannel >= 1 && size_t(selectLocalChannel) <= windows.size()) {
        // Live view connects its window again when it shows.
        const auto& window = windows[size_t(selectLocalChannel) - 1];
        window->setVideoStatus(0);
        window->setIsShowVideoView(0);
    }
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(false);
}

void SAVideoPlayBackViewController::setNavi() {
    // The page keeps both buttons and the buttons keep these handlers, so a strong pointer here
    // would hold the page alive for ever.
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    setBtn = SAPlaybackButton::make({{UIControlStateNormal, "devide_set_icon"}}, 8, [weak](const UIButton::Ptr&) {
        if (auto page = weak.lock()) page->setBtnAction();
    });
    shareBtn = SAPlaybackButton::make({{UIControlStateNormal, "devide_share_icon"}}, 8, [weak](const UIButton::Ptr&) {
        if (auto page = weak.lock()) page->shareBtnAction();
    });
    setBtn->setFrame(CGRectMake(0, 0, 30, 30));
    shareBtn->setFrame(CGRectMake(0, 0, 30, 30));
    setBtn->setAccessibilityIdentifier("playbackSettings");
    shareBtn->setAccessibilityIdentifier("playbackShare");
    std::vector<UIBarButtonItem::Ptr> items;
    for (const auto& button : {setBtn, shareBtn}) {
        auto item = NSAlloc<UIBarButtonItem>();
        item->initWithCustomView(button);
        items.push_back(item);
    }
    // UIKit lays right bar items from the edge inwards, so settings sits outermost and share
    // beside it.
    navigationItem()->setRightBarButtonItems(items);
    // Worked out once, when the bar is built: a channelModel set or changed later needs another
    // call. Without a model only isShared() decides.
    const bool hidden = isShared() || (channelModel && channelModel->isBelongtoNVR);
    setBtn->setHidden(hidden);
    shareBtn->setHidden(hidden);
}

// An empty or unreadable time string leaves the earlier scrollViewDate in place, so the last good
// position is never replaced by nothing.
void SAVideoPlayBackViewController::rememberPosition() {
    if (scrollViewTimeString.empty()) return;
    if (auto date = SATimeSliderTools::dateformString(scrollViewTimeString)) scrollViewDate = date;
}

void SAVideoPlayBackViewController::setBtnAction() {
    if (channelModel && channelModel->channelState == "OFFLINE")
        return STProgressHUD::saas_showWithStatus(leavingText("tvm_device_offline"));
    // The order matters: status 5 is set last, because releaseRecordAndAudio returns at once when
    // the status is not 3 and would leave a recording or the sound on.
    rememberPosition();
    releaseRecordAndAudio();
    disconnectWindow();
    _previewView->setVideoStatus(5);
    auto settings = NSNew<SADeviceSetVC>();
    settings->setChannelModel(channelModel);
    if (auto navigation = navigationController()) navigation->pushViewController(settings, true);
}

// Unlike the settings path, this neither disconnects the window nor changes the preview's status.
// Without a model the serial falls back to devideSn, and the name and protocol go over empty.
void SAVideoPlayBackViewController::shareBtnAction() {
    releaseRecordAndAudio();
    auto share = NSNew<SASharePersonsViewController>();
    share->devideSn = channelModel ? channelModel->deviceSn : devideSn;
    share->deviceName = channelModel ? channelModel->channelName : std::string();
    share->accessProtocol = channelModel ? channelModel->accessProtocol : std::string();
    if (auto navigation = navigationController()) navigation->pushViewController(share, true);
}

void SAVideoPlayBackViewController::enterBackGround() {
    rememberPosition();
    releaseRecordAndAudio();
    // A download does not run on in the background: it stops and its partial file goes.
    if (isLoading || downPlayId >= 0) cancelDownload();
    _previewView->setVideoStatus(5);
    _previewView->setIsShowVideoView(5);
}

void SAVideoPlayBackViewController::enterForeground() {
    // When another page is in front, nothing is reloaded behind it.
    if (SAVideoTool::getCurrentViewController().get() != this) return;
    _previewView->setLoadingNumberValue(30, "tvm_secrity_connect");
    // With no day chosen yet, today is loaded.
    reloadDay(currentDate.value_or(NSDate::date()), true);
}

// ---- The mobile-data warning ----

void SAVideoPlayBackViewController::chenNetworkState() { SAMobileDataAlert::remind(weakAs<SAVideoPlayBackViewController>().lock()); }

// Only status 3 can be paused or resumed. Pausing first ends the recording and the sound, and
// resuming does not bring them back.
void SAVideoPlayBackViewController::playVideoActionWithState(bool pause) {
    if (_previewView->videoStatus() != 3) return;
    if (pause) releaseRecordAndAudio();
    leavingSdk()->playBackPauseChannel(kLeavingWindow, pause);
    playBtnStatus(pause);
}

// ---- The guide ----

void SAVideoPlayBackViewController::showVideoPlayBackGuide() {
    auto defaults = NSUserDefaults::standardUserDefaults();
    if (defaults->boolForKey("SA_HasShowVideoPlayBackView")) return;
    // The menu that opened the page may still be going away: the guide waits for it rather than being lost.
    auto key = UIApplication::sharedApplication()->keyWindow();
    auto root = key ? key->rootViewController() : nullptr;
    if (root && root->presentedViewController()) {
        // Tries 0 to 19 each wait 0.25 s, so the guide gives up after about 5 s. The seen flag is
        // still unset then, so it is not counted as shown.
        if (_guideTries++ >= 20) return;
        std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
        NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(0.25, [weak] {
            if (auto page = weak.lock()) page->showVideoPlayBackGuide();
        });
        return;
    }
    // The flag is stored before the guide appears, so it counts as seen however it is closed.
    defaults->setBool(true, "SA_HasShowVideoPlayBackView");
    defaults->synchronize();
    isGuide = true;
    auto guide = NSNew<SAGuideVideoBackViewController>();
    guide->setUserViewDidLoad([](GuideMaskViewController& shown) { shown.setMaskBackgroundColor(UIColor::colorWithWhite(0, 0.8)); });
    guide->setPageDidLoad([](GuideMaskViewController&, NSInteger) {});
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    // isGuide stays true from just before the guide shows until it has gone; this handler is what
    // clears it.
    guide->setDidDisappear([weak](GuideMaskViewController&) {
        if (auto page = weak.lock()) page->isGuide = false;
    });
    guide->show();
}
