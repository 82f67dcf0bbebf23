/*
 * Draws one video window and switches it between a loading indicator and a line of status text.
 * The picture and the scene image sit in a scroll view, with the text, retry icon, connection
 * badge and error button as its siblings. Showing the indicator hides the text and icon, and
 * showing a text removes the indicator. Taps on the text or the error button are routed by the
 * class name of the page in front. The views are created in initWithFrame, which must run before
 * the methods that show or move them.
 */
#include "network/devicelink/SAVideoView.h"

#include <cctype>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UIViewController.h"
#include "common/hud/LSProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "home/SAChannelModel.h"
#include "live/SAAllConnectViewController.h"
#include "network/devicelink/SAVideoErrorCodeDetailController.h"

namespace {

// The live page is told by its class name: the window does not depend on the page's class.
const char* const kLivePage = "SARTVideoPreviewViewController";

// Takes the size from the same rule as the loading indicator, so both kinds of text match for a
// given number of windows.
UIFont::Ptr textFont(int windowNumber) {
    return UIFont::systemFontOfSize(LSProgressHUD::fontSizeForWindowNumber(windowNumber));
}

// Compares exact class names, so a subclass of a listed page does not match. No page matches
// nothing.
bool isPage(const UIViewController::Ptr& page, std::initializer_list<const char*> names) {
    if (!page) return false;
    std::string name = page->className();
    for (const char* candidate : names)
        if (name == candidate) return true;
    return false;
}

}  // namespace

// Points between the retry icon and the text: 10 for a single window, narrowing to 2 when sixteen
// share the screen.
CGFloat SAVideoView::retryGapForWindowNumber(int windowNumber) {
    switch (windowNumber) {
        case 4: return 8;
        case 9: return 5;
        case 16: return 2;
        default: return 10;
    }
}

// The order of addSubview is the stacking order. The status text and icon start beneath the scroll
// view, the badge and error button above it, which is why the text is brought to the front
// whenever it is shown.
void SAVideoView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // The handlers below belong to views this window owns, so they hold it weakly; a strong
    // pointer would form a cycle.
    auto weak = NSWeak(this);

    _statusLabel = NSNew<UILabel>();
    // Ten points are left free on each side. The height is cut to a whole number before halving:
    // 200 gives a top of 92.
    _statusLabel->setFrame(CGRectMake(10, (int(frame.size.height) - 16) / 2, int(frame.size.width) - 20, 17));
    _statusLabel->setTextColor(UIColor::whiteColor());
    _statusLabel->setTextAlignment(NSTextAlignmentCenter);
    _statusLabel->setBackgroundColor(UIColor::clearColor());
    _statusLabel->setLineBreakMode(NSLineBreakByTruncatingMiddle);
    // A split's narrow window shrinks its text before it cuts the middle.
    _statusLabel->setAdjustsFontSizeToFitWidth(true);
    _statusLabel->setMinimumScaleFactor(0.6);
    _statusLabel->setFont(UIFont::systemFontOfSize(13));
    // A label ignores touches by default, so without this the tap that reconnects would not
    // arrive.
    _statusLabel->setUserInteractionEnabled(true);
    auto tap = NSNew<UITapGestureRecognizer>();
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    tap->addTarget(nullptr, [weak](UIGestureRecognizer&) {
        if (auto window = weak.lock()) window->resetConnect();
    }, "resetConnect");
    _statusLabel->addGestureRecognizer(tap);
    addSubview(_statusLabel);

    _retryImageView = NSNew<UIImageView>();
    _retryImageView->setImage(UIImage::imageNamed("btn-retry"));
    _retryImageView->setFrame(CGRectMake(0, 0, 17, 17));
    addSubview(_retryImageView);

    CGRect inside = CGRectMake(0, 0, frame.size.width, frame.size.height);
    _videoBackView = NSAlloc<UIScrollView>();
    _videoBackView->initWithFrame(inside);
    _videoBackView->setBackgroundColor(UIColor::clearColor());
    _videoBackView->setBounces(false);
    _videoBackView->setPagingEnabled(false);
    _videoBackView->setScrollEnabled(true);
    _videoBackView->setBouncesZoom(false);
    _videoBackView->setShowsHorizontalScrollIndicator(true);
    _videoBackView->setIndicatorStyle(UIScrollViewIndicatorStyleBlack);
    // Equal limits leave no room to zoom until the maximum is raised.
    _videoBackView->setMinimumZoomScale(1);
    _videoBackView->setMaximumZoomScale(1);
    addSubview(_videoBackView);

    _videoView = NSAlloc<UIView>();
    _videoView->initWithFrame(inside);
    _videoBackView->addSubview(_videoView);

    _sceneImageV = NSAlloc<UIImageView>();
    _sceneImageV->initWithFrame(inside);
    _sceneImageV->setHidden(true);
    // A child of the picture view, so it moves with the picture when that is scrolled.
    _videoView->addSubview(_sceneImageV);

    _connectTypeLabel = NSNew<UILabel>();
    _connectTypeLabel->setFont(UIFont::systemFontOfSize(14));
    _connectTypeLabel->setTextAlignment(NSTextAlignmentCenter);
    _connectTypeLabel->setTextColor(UIColor::blackColor());
    _connectTypeLabel->setHidden(true);
    addSubview(_connectTypeLabel);

    _errorTipButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _errorTipButton->setImage(UIImage::imageNamed("video_connect_error_icon"), UIControlStateNormal);
    _errorTipButton->setHidden(true);
    _errorTipButton->addTarget(
        nullptr,
        [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto window = weak.lock()) window->errorTipButtonClick(std::static_pointer_cast<UIButton>(sender));
        },
        UIControlEventTouchUpInside, "errorTipButtonClick:");
    addSubview(_errorTipButton);

    setBackgroundColor(UIColor::blackColor());
}

// Status 3 gives the picture view a spoken "playing" label, and other values clear it. The null
// test allows a call before initWithFrame.
void SAVideoView::setVideoStatus(int status) {
    _videoStatus = status;
    if (_videoView) _videoView->setAccessibilityLabel(status == 3 ? NSLocalizedString("video_window_playing", "") : "");
}

// Clears what the last attempt left behind. The zoom goes back to 1 first, since setFrame refits
// the picture only at that scale or below. Setting status 2 also clears the "playing" label.
void SAVideoView::beginConnecting() {
    videoBackView()->setZoomScale(1);
    setGetBasicSuccess(false);
    setIsModifyPassWord(false);
    setIsFountionCloudTip(false);
    setIsReqTextChatBack(false);
    setIsStreamMediaBack(false);
    setConnectChannel(true);
    setVideoStatus(2);
}

// Repeats the geometry of initWithFrame for the new size, using the stored window number for the
// font and icon gap.
void SAVideoView::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    // The base initialiser places the window before its views exist.
    if (!_statusLabel) return;
    CGFloat width = frame.size.width, height = frame.size.height;
    _statusLabel->setFrame(CGRectMake(10, (int(height) - 16) / 2, int(width) - 20, 17));
    _statusLabel->setFont(textFont(_currentWindowNumber));
    // Must follow the label's frame and font, because the icon's place is worked out from both.
    placeRetryIcon(_currentWindowNumber);

    CGRect inside = CGRectMake(0, 0, width, height);
    _videoBackView->setFrame(inside);
    // A zoomed picture keeps its geometry.
    if (_videoBackView->zoomScale() <= 1) {
        _videoBackView->setContentSize(inside.size);
        _videoView->setFrame(inside);
        _sceneImageV->setFrame(inside);
    }
    CGFloat side = lvAdaptedWidth(56);
    // A square in the top right corner.
    _errorTipButton->setFrame(CGRectMake(width - side, 0, side, side));
}

// A hidden status text is taken to mean that the window is loading, so only the indicator is
// refitted. Otherwise the text is centred again and its icon moved. The number given is used for
// this pass alone and is not stored.
void SAVideoView::changeScreenReminderViewChangeFrame(int windowNumber) {
    if (_statusLabel->isHidden()) {
        setConnectInfoTVSizeWindowNumber(windowNumber);
        return;
    }
    CGRect b = bounds();
    _statusLabel->setCenter(CGPointMake(b.size.width / 2, b.size.height / 2));
    _statusLabel->setFont(textFont(windowNumber));
    bringSubviewToFront(_statusLabel);
    placeRetryIcon(windowNumber);
    bringSubviewToFront(_retryImageView);
}

// Places the icon left of the centred text, as a square of the text's height. A label at x 10, 300
// wide, with a text of 100 by 16 in a single window gives 10 + 100 - 16 - 10 = 84.
void SAVideoView::placeRetryIcon(int windowNumber) {
    CGRect label = _statusLabel->frame();
    CGSize text = LSProgressHUD::measureText(_statusLabel->text(), _statusLabel->font());
    CGFloat side = text.height;
    CGFloat x = label.origin.x + (label.size.width - text.width) / 2 - side - retryGapForWindowNumber(windowNumber);
    // A text as wide as the label or wider: the icon just left of the label.
    if (x < 0) x = label.origin.x - side;
    _retryImageView->setFrame(CGRectMake(x, CGRectGetMidY(label) - side / 2, side, side));
}

// ---- Loading indicator ----

void SAVideoView::setLoadingNumberValue(int value, const std::string&) {
    // Values up to 29 read as connecting, 30 and above as buffering. The value is not stored, and
    // the second argument is ignored.
    changeStatusLabel(NSLocalizedString(value < 30 ? "connecting_tip" : "buffering_tip", ""));
}

// Despite the name, the text goes to the loading indicator and the status label is hidden. A call
// from another thread is repeated on the main queue, where views must be changed, and is dropped
// if the window has gone by then.
void SAVideoView::changeStatusLabel(const std::string& text) {
    if (!NSThread::isMainThread()) {
        auto weak = NSWeak(this);
        dispatch_async(dispatch_get_main_queue(), [weak, text] {
            if (auto window = weak.lock()) window->changeStatusLabel(text);
        });
        return;
    }
    stopConnectTimer();
    _statusLabel->setHidden(true);
    _retryImageView->setHidden(true);
    // The old indicator is removed before the new one is shown, so repeated calls replace it.
    LSProgressHUD::hideForView(_videoView);
    LSProgressHUD::showToView(_videoView, text, _currentWindowNumber);
}

void SAVideoView::setConnectInfoTVSizeWindowNumber(int windowNumber) {
    connectInfoProgressWindowNumber(windowNumber, NSLocalizedString("connecting_tip", ""));
}

// Refits the indicator to the measured text and does not show a new one. The measurement uses the
// exact font size, while the size handed on is cut to a whole number.
void SAVideoView::connectInfoProgressWindowNumber(int windowNumber, const std::string& withInfo) {
    CGFloat fontSize = LSProgressHUD::fontSizeForWindowNumber(windowNumber);
    _retryImageView->setHidden(true);
    _statusLabel->setHidden(true);
    CGSize size = LSProgressHUD::measureText(withInfo, UIFont::systemFontOfSize(fontSize));
    LSProgressHUD::modifyFrameView(_videoView, size, NSInteger(fontSize), withInfo);
}

// Leaves the status text and retry icon as they are.
void SAVideoView::areaStopTimerAndProgress() {
    LSProgressHUD::hideForView(_videoView);
    _loadingNumber = 0;
}

bool SAVideoView::existLSProgressHUDOnView() const { return LSProgressHUD::existFromView(_videoView); }

// ---- Status texts ----

void SAVideoView::showSingleLabel(const std::string& text) {
    // The error button appears only on the live page, and only while the split view is hidden.
    // Elsewhere its state is left alone.
    if (isPage(SAVideoTool::getCurrentViewController(), {kLivePage})) {
        auto split = SAAllConnectViewController::shareAllVideoManageVC()->moreVideoView();
        if (split && split->isHidden()) _errorTipButton->setHidden(false);
    }
    showStatusText(text, true);
}

void SAVideoView::secondShowConnectERR(const std::string& text) {
    _videoStatus = 1;
    showSingleLabel(text);
}

void SAVideoView::showOnlyLabel(const std::string& text) { showStatusText(text, false); }

void SAVideoView::otherBackShowSingleLabel(const std::string& text, bool withIsClick) {
    showOnlyLabel(text);
    // showStatusText does not touch this switch, so the choice also holds for later texts until it
    // is set again.
    _statusLabel->setUserInteractionEnabled(withIsClick);
}

// The common end of the status texts: it stops the connect timer, hides the scene image and the
// indicator, then shows the text in the middle.
void SAVideoView::showStatusText(const std::string& text, bool withRetryIcon) {
    _loadingNumber = 0;
    stopConnectTimer();
    _sceneImageV->setHidden(true);
    _statusLabel->setHidden(false);
    _retryImageView->setHidden(!withRetryIcon);
    LSProgressHUD::hideForView(_videoView);
    CGRect b = bounds();
    _statusLabel->setCenter(CGPointMake(b.size.width / 2, b.size.height / 2));
    _statusLabel->setText(text);
    _statusLabel->setFont(textFont(_currentWindowNumber));
    bringSubviewToFront(_statusLabel);
    // Comes after the text and font are set, since the icon is placed by measuring them.
    if (withRetryIcon) placeRetryIcon(_currentWindowNumber);
}

void SAVideoView::hiddenErrorTipButton() { _errorTipButton->setHidden(true); }

// ---- Scene picture and badge ----

void SAVideoView::showSceneImage() {
    // No channel model and no stored picture both leave the path empty, which hides the scene
    // image and gives the indicator a black ground.
    std::optional<std::string> path;
    if (_channelModel) path = SAVideoTool::getScenePathDeviceSn(_channelModel->deviceSn, _channelModel->channelId, false);
    if (path) {
        _sceneImageV->setHidden(false);
        _sceneImageV->setImage(UIImage::imageWithContentsOfFile(*path));
        // The indicator floats over the picture.
        LSProgressHUD::modifyContentColor(UIColor::clearColor(), UIColor::clearColor(), _videoView);
    } else {
        _sceneImageV->setHidden(true);
        LSProgressHUD::modifyContentColor(UIColor::blackColor(), UIColor::blackColor(), _videoView);
    }
}

void SAVideoView::hiddenSceneImage() { _sceneImageV->setHidden(true); }

void SAVideoView::showConnectTypeLabel(const std::string& text) {
    // Read at each call, so a changed setting takes effect the next time the badge is shown. A
    // setting that was never stored reads as false.
    if (!NSUserDefaults::standardUserDefaults()->boolForKey("Show_ConnectType")) {
        _connectTypeLabel->setHidden(true);
        return;
    }
    _connectTypeLabel->setBackgroundColor(UIColor::grayColor()->colorWithAlphaComponent(0.3));
    _connectTypeLabel->setHidden(false);
    // Must follow the unhiding above, because changeConnectTypeFrame leaves a hidden badge where
    // it is.
    changeConnectTypeFrame();
    _connectTypeLabel->setText(text);
    bringSubviewToFront(_connectTypeLabel);
}

void SAVideoView::changeConnectTypeFrame() {
    if (_connectTypeLabel->isHidden()) return;
    // At the left edge, halfway down: a window 200 high puts the top at 85.
    _connectTypeLabel->setFrame(CGRectMake(0, (bounds().size.height - 30) / 2, 50, 30));
}

// ---- User actions ----

void SAVideoView::resetConnect() {
    // The page in front decides what a tap means: the live page's manager reconnects this one
    // window, playback and drawing pages are asked to reload themselves, and on other pages the
    // tap does nothing.
    auto page = SAVideoTool::getCurrentViewController();
    if (!page) return;
    if (isPage(page, {kLivePage})) {
        auto manager = SAAllConnectViewController::shareAllVideoManageVC();
        // Not while the manager switches layouts.
        if (manager->isChangeSingle() && manager->isChnageMore()) manager->getMts({self<SAVideoView>()});
        return;
    }
    if (isPage(page, {"SAVideoPlayBackViewController", "SAFirstPlayBackController", "SAAPFirstPlayBackController",
                      "SAVideoPlayBackControllerForTwo", "QZCSecondAlarmVideoViewController",
                      "SAApVideoPreviewController", "SAContractorVideoPreviewController", "SAApPlayBackController",
                      "SAMessageVideoViewController"})) {
        // The name selects the page, but the call goes through the interface, so a listed page
        // that does not implement it is left alone.
        if (auto responder = std::dynamic_pointer_cast<SAResetConnectPlayBackVideoResponder>(page))
            responder->resetConnectPlayBackVideo();
        return;
    }
    if (isPage(page, {"SADrawAreaGroupViewC", "SADrawRectangleViewC"}))
        if (auto responder = std::dynamic_pointer_cast<SAReloadVideoResponder>(page)) responder->reloadVideo();
}

void SAVideoView::errorTipButtonClick(const UIButton::Ptr&) {
    auto page = SAVideoTool::getCurrentViewController();
    if (!isPage(page, {kLivePage})) return;
    // The page gets this call before the detail page is pushed over it.
    if (NSUserDefaults::standardUserDefaults()->boolForKey("GYLand"))
        if (auto responder = std::dynamic_pointer_cast<SALandClickQuestionMarkResponder>(page))
            responder->landClickQuestionMark();
    auto detail = NSNew<SAVideoErrorCodeDetailController>();
    // Set before the push, because the detail page reads the code once, while it loads. Without a
    // navigation controller the new page is simply released.
    detail->setErrorCode(_connectErrorCode);
    if (auto navigation = page->navigationController()) navigation->pushViewController(detail, true);
}

// True when the whole text is one whole number, with an optional sign and blanks around it. " +12
// " passes; "12a", "1 2", "+" and an empty text do not. The casts to unsigned char matter because
// isspace and isdigit are undefined for negative char values.
bool SAVideoView::MatchLetter(const std::string& text) {
    size_t i = 0, n = text.size();
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    // Remembers where the digits should begin; if the scan does not move past it, there were none.
    size_t digits = i;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == digits) return false;
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // Anything left after the trailing blanks makes the text fail.
    return i == n;
}
