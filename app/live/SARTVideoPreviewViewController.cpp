// The live page's opening, lifecycle and portrait layout.
#include "live/SARTVideoPreviewViewController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIWindow.h"
#include "cloud/SACloudStorageController.h"
#include "common/alerts/SAMobileDataAlert.h"
#include "common/categories/NSObject+Property.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/NBVTimeOutTools.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAPageNotices.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "common/tools/SAVideoTool.h"
#include "Lottie/LOTAnimationView.h"
#include "live/SALiveScreen.h"
#include "ptz/SARTVideoDirectionControlView.h"
#include "shell/SAVideoADView.h"

namespace {

CGFloat previewScaled(CGFloat n) { return lvAdaptedWidth(n); }

using SALiveScreen::longSide;
using SALiveScreen::shortSide;

// The integer is read from the leading digits, so "16.4.1" gives 16 and can be compared with a
// plain number.
int systemMajorVersion() { return NSString::intValue(UIDevice::currentDevice()->systemVersion()); }

using SALiveScreen::hasBottomInset;

// The image is set before sizeToFit, which takes the size from it. The insets ask for a touch area
// 8 wider on each side than the picture. The button owns `action`, so a page that owns the button
// should hand over a closure with a weak reference.
UIButton::Ptr navigationButton(const char* image, std::function<void()> action) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setImage(UIImage::imageNamed(image), UIControlStateNormal);
    LVButton::setLv_touchAreaInsets(button, UIEdgeInsetsMake(8, 8, 8, 8));
    button->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentLeft);
    button->addTarget(nullptr, [action = std::move(action)](const std::shared_ptr<UIControl>&, UIEvent*) { action(); },
                      UIControlEventTouchUpInside);
    button->sizeToFit();
    return button;
}

}  // namespace

// Each task id is 0 when nothing is pending, so just the blocks still waiting are cancelled. A new
// delayed block on this page needs its id kept and cancelled here as well.
SARTVideoPreviewViewController::~SARTVideoPreviewViewController() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (_foregroundTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_foregroundTask);
    if (_panelTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_panelTask);
    cancelTalkGuard();
    if (_hideCaptureTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_hideCaptureTask);
    // The windows outlive the page: its counter must not go on counting on one of them.
    if (_recordTimerView) {
        _recordTimerView->stop();
        _recordTimerView->removeFromSuperview();
    }
}

// selectLocalChannel counts from 1 and the array from 0, so selection 3 reads index 2. No manager,
// a selection below 1 or one past the end gives null, which callers have to expect.
SAVideoView::Ptr SARTVideoPreviewViewController::selectedWindow() const {
    if (!allConnectViewCManager) return nullptr;
    const auto& windows = allConnectViewCManager->videosArray;
    if (selectLocalChannel < 1 || size_t(selectLocalChannel) > windows.size()) return nullptr;
    return windows[size_t(selectLocalChannel - 1)];
}

// ---- Loading ----

void SARTVideoPreviewViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    hasShowNetTip = false;
    auto device = UIDevice::currentDevice();
    // UIKit counts begin calls and pairs them with end calls, so another one is added just when no
    // generation is running.
    if (!device->isGeneratingDeviceOrientationNotifications()) device->beginGeneratingDeviceOrientationNotifications();
    // The video sits under the navigation bar, not behind it.
    setEdgesForExtendedLayout(UIRectEdgeNone);
    view()->setBackgroundColor(UIColor::colorWithRed(247 / 255.0, 247 / 255.0, 248 / 255.0, 1));
    view()->setOpaque(true);
    ptzNumber = 0;
    _autoLand = true;
    Property::setDelegateLockScreenTurn(*this, true);
    isShowPanel = true;
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The flag lives in the user defaults and outlasts a page. A landscape value left over would
    // send the opening portrait page through the landscape branches of the title and selection
    // methods.
    defaults->setBool(false, "GYLand");
    defaults->synchronize();
    setNavi();
    setUI();
    // Needs setUI first: the video pagers are added over the page and the panel built there is
    // then brought back to the front.
    initVideoView();

    setUpPrivacyViews();

    // Set before connecting. connectVideoViewSingOrMore reads it to choose the opening split, and
    // the first viewWillAppear reads and clears it so the same windows are not connected twice.
    isFirstDidLoad = true;
    connectVideoViewSingOrMore();
    // With false the shared check uses the channel the page was opened with, not the one of the
    // selected window.
    setUpBottomArea(selectedWindow(), false);
    buildDoubleTipView();
    // Registered after the views exist, because the handlers use them.
    addObserve();
}

void SARTVideoPreviewViewController::setNavi() {
    std::vector<UIBarButtonItem::Ptr> items;
    // UIKit lays right bar items out from the edge inwards, so the settings button is outermost
    // and share sits to its left.
    for (const auto& button : {setBtn(), shareBtn()}) {
        auto item = NSAlloc<UIBarButtonItem>();
        item->initWithCustomView(button);
        items.push_back(item);
    }
    navigationItem()->setRightBarButtonItems(items);
    if (isShared(channelModel)) {
        shareBtn()->setHidden(true);
        setBtn()->setHidden(true);
    } else {
        // A channel belonging to an NVR keeps its settings but is not offered for sharing on its
        // own; a page opened without a channel shows both buttons.
        shareBtn()->setHidden(channelModel && channelModel->isBelongtoNVR);
        setBtn()->setHidden(false);
    }
    titleView = NSAlloc<SATitleView>();
    titleView->initWithFrame(CGRectMake(0, 0, 200, 44));
    navigationItem()->setTitleView(titleView);
}

const UIButton::Ptr& SARTVideoPreviewViewController::shareBtn() {
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    // Built on first use and then kept. The page owns the button and the button owns this closure,
    // so a strong reference here would keep the page alive for good.
    if (!_shareBtn) _shareBtn = navigationButton("devide_share_icon", [weak] {
        if (auto page = weak.lock()) page->shareBtnAction();
    });
    return _shareBtn;
}

const UIButton::Ptr& SARTVideoPreviewViewController::setBtn() {
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    if (!_setBtn) _setBtn = navigationButton("devide_set_icon", [weak] {
        if (auto page = weak.lock()) page->setBtnAction();
    });
    return _setBtn;
}

const UIButton::Ptr& SARTVideoPreviewViewController::seebackBtn() {
    if (!_seebackBtn) {
        _seebackBtn = UIButton::buttonWithType(UIButtonTypeCustom);
        _seebackBtn->setBackgroundColor(UIColor::whiteColor());
        _seebackBtn->setTitle(NSLocalizedString("tvm_look_record", ""), UIControlStateNormal);
        _seebackBtn->setTitleColor(LVColor::lv_colorWithHexString("#46B2FF"), UIControlStateNormal);
        LVButton::setLv_touchAreaInsets(_seebackBtn, UIEdgeInsetsMake(8, 8, 8, 8));
        std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
        _seebackBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->seeBackAction();
        }, UIControlEventTouchUpInside);
    }
    return _seebackBtn;
}

// Made on first use with an empty frame; setUI gives it its place. The delegate is handed over as
// a weak reference, since the page owns the panel.
const SARTVideoPreviewPanelView::Ptr& SARTVideoPreviewViewController::panelView() {
    if (!_panelView) {
        _panelView = NSAlloc<SARTVideoPreviewPanelView>();
        _panelView->initWithFrame(CGRectZero);
        _panelView->deleagte = weakAs<RTVideoPreviewPanelDelegate>();
    }
    return _panelView;
}

const UIImageView::Ptr& SARTVideoPreviewViewController::coverImageView() {
    if (!_coverImageView) {
        _coverImageView = NSNew<UIImageView>();
        _coverImageView->setHidden(true);
    }
    return _coverImageView;
}

// Builds both orientations at once while the page is still portrait. Portrait views are measured
// on the page, most landscape ones on the screen's long and short side, and the latter stay hidden
// until needed. Views added later lie on top, so the order of the addSubview calls matters.
void SARTVideoPreviewViewController::setUI() {
    const CGFloat pageWidth = view()->bounds().size.width, pageHeight = view()->bounds().size.height;
    const CGFloat shortS = shortSide(), longS = longSide(), S = lvTabbarSafeBottomMargin();
    const bool inset = hasBottomInset();

    // Lies along the lower edge of the 16:9 picture. On a 375 wide screen, unscaled, the picture
    // is about 211 high, so the panel runs from about 161 to 211.
    panelView()->setFrame(CGRectMake(0, shortS * 9 / 16 - previewScaled(50), shortS, previewScaled(50)));
    view()->addSubview(panelView());

    panelLanView = NSNew<SARTVideoPreviewLanPanelView>();
    panelLanView->setHidden(true);
    // The frame below uses the portrait page height. The flexible top margin keeps the distance to
    // the bottom edge, so the panel ends up at the bottom of the lower page after a turn.
    panelLanView->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin);
    panelLanView->deleagte = weakAs<RTVideoPreviewLanPanelDelegate>();
    // Screens with a bottom inset get 21 more height and 44 kept free at either end, hence the 88
    // taken from the width.
    const CGFloat lanHeight = inset ? previewScaled(50) + 21 : previewScaled(50);
    panelLanView->setFrame(inset ? CGRectMake(44, pageHeight - lanHeight, longS - 88, lanHeight)
                                 : CGRectMake(0, pageHeight - lanHeight, longS, lanHeight));
    view()->addSubview(panelLanView);

    controlBox = NSAlloc<SARTVideoPreviewControlView>();
    // Starts exactly where the 16:9 picture ends, so the video area and this row share one formula
    // and have to change together.
    controlBox->initWithFrame(CGRectMake(0, pageWidth * 9 / 16, pageWidth, previewScaled(56)));
    controlBox->delegate = weakAs<RTVideoPreviewControlDelegate>();
    view()->addSubview(controlBox);

    const CGFloat bottomTop = CGRectGetMaxY(controlBox->frame());
    bottomview = NSAlloc<UIScrollView>();
    // Takes what is left between the control row and the footer. On a 375 by 600 page without
    // margin, unscaled, the row ends at about 267 and the footer takes 44, leaving about 289. The
    // max stops a very short page from giving a negative height.
    bottomview->initWithFrame(
        CGRectMake(0, bottomTop, pageWidth, std::max<CGFloat>(0, pageHeight - (S + previewScaled(44)) - bottomTop)));
    bottomview->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    bottomview->setAutoresizingMask(UIViewAutoresizingFlexibleHeight);
    view()->addSubview(bottomview);

    seebackBtnView = NSAlloc<UIView>();
    seebackBtnView->initWithFrame(CGRectMake(0, pageHeight - (S + 44), pageWidth, S + 44));
    seebackBtnView->setBackgroundColor(UIColor::whiteColor());
    seebackBtnView->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin);
    // The layer opacity is 1, so the 0.03 alpha of the colour alone sets how faint the shadow is;
    // the offset of -1 throws it upwards over the content.
    seebackBtnView->layer()->setShadowColor(UIColor::colorWithRed(0, 0, 0, 0.03)->CGColor());
    seebackBtnView->layer()->setShadowOffset(CGSizeMake(0, -1));
    seebackBtnView->layer()->setShadowOpacity(1);
    seebackBtnView->layer()->setShadowRadius(4);
    view()->addSubview(seebackBtnView);
    seebackBtn()->setFrame(CGRectMake(0, 0, pageWidth, previewScaled(44)));
    seebackBtnView->addSubview(seebackBtn());

    if (S == 34) {
        auto filler = UIView::viewWithFrame(CGRectMake(0, pageHeight - S, pageWidth, S));
        filler->setBackgroundColor(UIColor::whiteColor());
        filler->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin);
        view()->addSubview(filler);
    }

    videoAdView = NSAlloc<SAVideoADView>();
    // Placed from the footer's frame, 6 above it, so the footer has to be laid out first.
    videoAdView->initWithFrame(CGRectMake(0, seebackBtnView->frame().origin.y - previewScaled(6) - previewScaled(60),
                                          pageWidth, previewScaled(60)),
                               true);
    videoAdView->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin);
    view()->addSubview(videoAdView);

    landTitleView = NSNew<SALandTitleView>();
    landTitleView->setBackgroundColor(UIColor::clearColor());
    landTitleView->setHidden(true);
    landTitleView->setFrame(CGRectMake(inset ? 44 : 0, 0, longS / 4 + previewScaled(62), shortS * 108 / 750));
    view()->addSubview(landTitleView);

    landPageView = NSNew<SALandPageView>();
    landPageView->setHidden(true);
    // Centred in a bottom band as high as the title strip. With a short side of 375 that band is
    // 54, the gap is (54 - 24) / 2 = 15, and the label starts at 375 - 15 - 24 = 336.
    landPageView->setFrame(CGRectMake((longS - 50) / 2, shortS - (shortS * 108 / 750 - 24) / 2 - 24, 50, 24));
    view()->addSubview(landPageView);

    // The columns show only in landscape: placed on the turned page, as the page label is.
    const CGFloat middle = shortS / 2;
    lanLeftView = NSNew<SARTVideoLanLeftView>();
    lanLeftView->delegate = weakAs<VideoLanLeftViewDelegate>();
    lanLeftView->setFrame(CGRectMake(inset ? previewScaled(50) + 44 : previewScaled(50),
                                     middle - previewScaled(111) / 2, previewScaled(44), previewScaled(111)));
    view()->addSubview(lanLeftView);
    lanRightView = NSNew<SARTVideoLanRightView>();
    lanRightView->delegate = weakAs<VideoLanRightViewDelegate>();
    const CGFloat rightInset = inset ? previewScaled(50) + 44 : previewScaled(50);
    // Mirrors the left column: its own width is taken off as well, so the right margin equals the
    // left one. Without an inset, unscaled, a 667 long side gives 667 - 50 - 50 = 567.
    lanRightView->setFrame(CGRectMake(longS - rightInset - previewScaled(50), middle - previewScaled(111) / 2,
                                      previewScaled(50), previewScaled(111)));
    view()->addSubview(lanRightView);
    lanLeftView->setHidden(true);
    lanRightView->setHidden(true);

    // The bottom area's fixed frames.
    const CGFloat SW = lvScreenWidth();
    menuBox = NSAlloc<SARTVideoPreviewMenuView>();
    // A shared channel gets no menu. Height 0 rather than a missing view lets the strip below keep
    // measuring from the menu's bottom edge.
    menuBox->initWithFrame(CGRectMake(0, 0, SW, isShared(channelModel) ? 0 : previewScaled(126)));
    menuBox->setShowCloudState(false);
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    // The window is looked up at the tap, so the menu acts on the channel selected then and not on
    // the one the page opened with. Index 0 alone leads on to cloud storage; the rest report that
    // the function is not open.
    menuBox->setVideoPreviewMenuBlock([weak](NSInteger index) {
        auto page = weak.lock();
        if (!page) return;
        if (index != 0) {
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_function_no_open", ""));
            return;
        }
        if (!page->allConnectViewCManager || page->allConnectViewCManager->deviceInfoModelArray.empty()) return;
        const auto window = page->selectedWindow();
        if (!window) return;
        if (isShared(window->channelModel())) {
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_no_power", ""));
            return;
        }
        auto cloud = NSNew<SACloudStorageController>();
        cloud->setChannelModel(window->channelModel());
        if (auto navigation = page->navigationController()) navigation->pushViewController(cloud, true);
    });
    bottomview->addSubview(menuBox);
    historyView = NSAlloc<SARTVideoPreviewHsitoryView>();
    historyView->initWithFrame(
        CGRectMake(0, CGRectGetMaxY(menuBox->frame()) + previewScaled(12), SW, previewScaled(180)));
    historyView->delegate = weakAs<VideoPreviewHistoryDelegate>();
    bottomview->addSubview(historyView);
    demoVideoAdView = NSAlloc<SAVideoADView>();
    demoVideoAdView->initWithFrame(
        CGRectMake(0, CGRectGetMaxY(historyView->frame()) + previewScaled(7), SW, previewScaled(60)), false);
    bottomview->addSubview(demoVideoAdView);
    // A first estimate, 56 + 126 + 20 + 180 + 73 + 44 = 499 unscaled for an own channel.
    // resetBottomViewFrame works it out again from the real frames.
    bottomview->setContentSize(CGSizeMake(SW, previewScaled(56) + menuBox->frame().size.height + previewScaled(20) +
                                                  previewScaled(180) + previewScaled(73) + previewScaled(44)));

    landTitleView->setBackBlock([weak] {
        auto page = weak.lock();
        // 0 asks for portrait, as 1 asks for landscape in landscapeButtonDidClick. A selected lock
        // button makes the back arrow do nothing.
        if (page && !page->lanLeftView->topBtn()->isSelected()) page->setControllerOrientation(0);
    });
    videoAdView->setCloseAdBackBlock([weak] {
        auto page = weak.lock();
        if (!page) return;
        if (page->demoVideoAdView) page->demoVideoAdView->removeFromSuperview();
        // Null is how the layout methods know that there is no banner, so both pointers are
        // cleared before the bottom area is laid out again.
        page->demoVideoAdView = nullptr;
        page->videoAdView = nullptr;
        page->resetBottomViewFrame();
    });
    as_delayControlView(3.0, true);

    const PlistValue adSwitch = NSUserDefaults::standardUserDefaults()->objectForKey("SA_VIDEOAD_SWITCH");
    // Just a stored 0 removes the banners; a value that was never stored leaves them in place.
    if (!adSwitch.isNull() && adSwitch.integerValue() == 0) {
        demoVideoAdView->removeFromSuperview();
        videoAdView->removeFromSuperview();
        demoVideoAdView = nullptr;
        videoAdView = nullptr;
        resetBottomViewFrame();
    }
}

// Attaches the page to the shared window manager and fills its channel list. Nothing is connected
// yet; connectVideoViewSingOrMore does that from the selection and the pager visibility set here.
void SARTVideoPreviewViewController::initVideoView() {
    isFirstSharedChangeTitle = true;
    // Same form as channelKeyOf gives, so the first title change for this channel is recognised as
    // no change of channel.
    if (channelModel) selectDeviceDetail = channelModel->deviceSn + "-" + channelModel->channelId;
    QZSPlayerSDK::shareInstanceSDK()->setConnectDelegate(weakAs<ConnectDelegate>());
    selectLocalChannel = 1;
    allConnectViewCManager = SAAllConnectViewController::shareAllVideoManageVC();
    // The manager is shared and outlasts the page, so each new page has to point its delegates at
    // itself before windows are created.
    allConnectViewCManager->operationVideoDelegate = weakAs<OperationVideoDelegate>();
    allConnectViewCManager->changeSingleWindowDelgate = weakAs<ChangeSingleWindowDelgate>();
    allConnectViewCManager->channelModel = channelModelArray.empty() ? channelModel : channelModelArray.front();
    allConnectViewCManager->setCloudSDKInit();
    view()->addSubview(allConnectViewCManager->videosScrollView);
    view()->addSubview(allConnectViewCManager->moreVideoView());
    auto& models = allConnectViewCManager->deviceInfoModelArray;
    // Types 1 and 2 both load the whole list: 1 opens on the split, 2 on a single window of that
    // list. Any other type loads one channel and lets the manager build its single view.
    if (firstConnectType == 1 || firstConnectType == 2) {
        models.insert(models.end(), channelModelArray.begin(), channelModelArray.end());
        const bool split = firstConnectType == 1;
        allConnectViewCManager->moreVideoView()->setHidden(!split);
        allConnectViewCManager->videosScrollView->setHidden(split);
        if (!split) {
            // The search compares pointers, so the entry channel has to be the same object as in
            // the list. Found at index 2, it selects window 3.
            const auto at = std::find(channelModelArray.begin(), channelModelArray.end(), channelModel);
            // An entry channel outside the list opens on the first.
            selectLocalChannel = at == channelModelArray.end() ? 1 : int32_t(at - channelModelArray.begin()) + 1;
        }
    } else {
        if (channelModel) models.push_back(channelModel);
        allConnectViewCManager->creatSingleVideoView();
    }
    // Both pagers were added after the panel and would cover it otherwise.
    view()->bringSubviewToFront(panelView());
    coverImageView()->setFrame(CGRectMake(0, 0, allConnectViewCManager->videosScrollView->frame().size.width,
                                          allConnectViewCManager->videosScrollView->frame().size.height));
    coverImageView()->setBackgroundColor(UIColor::blackColor());
    view()->addSubview(coverImageView());
}

void SARTVideoPreviewViewController::connectVideoViewSingOrMore() {
    // Set again and not just in initVideoView, because this also runs on coming back to the page,
    // when another page may have taken the player's delegate.
    QZSPlayerSDK::shareInstanceSDK()->setConnectDelegate(weakAs<ConnectDelegate>());
    if (!allConnectViewCManager) return;
    ++_connectCount;
    if (allConnectViewCManager->moreVideoView()->isHidden()) {
        allConnectViewCManager->setSingleVideoViewSelectChannel(selectLocalChannel);
    } else if (isFirstDidLoad && firstConnectType == 1) {
        // The smallest split that holds the list: 4 channels open four windows, 7 open nine, 10 or
        // more open sixteen. Later connections keep the split the manager already shows.
        const size_t n = channelModelArray.size();
        allConnectViewCManager->setMoreVideoViewWithWindowNumber(n < 5 ? 4 : n < 10 ? 9 : 16, false);
    } else {
        allConnectViewCManager->setMoreVideoViewCurrentNumberWithSlide(false);
    }
}

void SARTVideoPreviewViewController::addObserve() {
    // The purchase notice is listed twice on purpose of two handlers: one asks for the device's
    // private state, the other for its cloud state.
    SAPageNotices::observe(self<SARTVideoPreviewViewController>(),
                           {{"SANotificationCloudStorageBuySuccess", &SARTVideoPreviewViewController::getDevidePrivateState},
                            {"SANotificationCloudStorageBuySuccess", &SARTVideoPreviewViewController::getDeviceCloudState},
                            {"SANotificationNetworkWWAN", &SARTVideoPreviewViewController::chenNetworkState},
                            {"resetConnectVideo", &SARTVideoPreviewViewController::resetConnectMethod},
                            {"WillEnterForeground", &SARTVideoPreviewViewController::enterForeground},
                            {"didEnterBackGround", &SARTVideoPreviewViewController::enterBackGround}});
}

// ---- The bottom area ----

void SARTVideoPreviewViewController::animateMenuHeight(CGFloat height) {
    // The block holds the menu itself, so it does not depend on the page. Just the height changes;
    // the views below move when resetBottomViewFrame runs.
    auto menu = menuBox;
    UIView::animateWithDuration(0.2, [menu, height] {
        CGRect frame = menu->frame();
        frame.size.height = height;
        menu->setFrame(frame);
    });
}

void SARTVideoPreviewViewController::bannerAboveFooter() {
    if (!videoAdView) return;
    const CGFloat width = view()->bounds().size.width;
    // The button's frame is relative to the footer, so the footer's own top is added to get page
    // coordinates. With a footer at 556 the unscaled banner starts at 556 - 6 - 60 = 490.
    const CGFloat top = seebackBtnView->frame().origin.y + seebackBtn()->frame().origin.y;
    videoAdView->setFrame(CGRectMake(0, top - previewScaled(6) - previewScaled(60), width, previewScaled(60)));
}

void SARTVideoPreviewViewController::bannerAtFooter() {
    if (!videoAdView) return;
    const CGFloat width = view()->bounds().size.width;
    // Lines the banner's bottom up with that of the hidden button. With the footer at 556 and a 44
    // high button, unscaled, it starts at 600 - 60 = 540 and so covers the footer's place.
    const CGFloat bottom = seebackBtnView->frame().origin.y + CGRectGetMaxY(seebackBtn()->frame());
    videoAdView->setFrame(CGRectMake(0, bottom - previewScaled(60), width, previewScaled(60)));
}

// Clears the history strip and hides the bottom area for a channel with nothing to play back. The
// data goes before resetBottomViewFrame, which chooses its layout by whether _dataSource is empty.
void SARTVideoPreviewViewController::emptyBottomArea(const SAChannelModel::Ptr& channel, bool fromSelection) {
    historyView->setCloudCloseLocal();
    _dataSource.clear();
    // A selection keeps the playback day already picked, if there is one; the opening of the page
    // starts on today.
    historyView->setCurrentDate(fromSelection && playBackDate ? *playBackDate : NSDate::date());
    historyView->setDataSource({});
    resetBottomViewFrame();
    bottomview->setHidden(true);
    // For this protocol the playback footer goes too and the banner takes its place. Other
    // protocols, and a null channel, leave the footer as it was.
    if (channel && channel->accessProtocol == "PUBLICCLOUD") {
        seebackBtn()->setHidden(true);
        seebackBtnView->setHidden(true);
        bannerAtFooter();
    }
}

// Fits the bottom area to a channel's storage. A shared channel loses the menu and has its
// permissions asked for before anything else is decided. An own channel gets the strip for cloud,
// local or both, and is emptied when it has neither. Without a window the page's opening channel
// stands in.
void SARTVideoPreviewViewController::setUpBottomArea(const SAVideoView::Ptr& window, bool forSelection) {
    const SAChannelModel::Ptr channel = window ? window->channelModel() : channelModel;
    if (isShared(forSelection ? channel : channelModel)) {
        menuBox->setHidden(true);
        animateMenuHeight(0);
        menuBox->setShowCloudState(false);
        if (forSelection && channel->accessProtocol != "PUBLICCLOUD") bottomview->setHidden(true);
        getPermissionChannelModel(window);
        return;
    }
    menuBox->setHidden(false);
    animateMenuHeight(previewScaled(126));
    changePermisionStatusVideo(window);
    const bool cloud = hasAbility(channel, "cloudstorage"), local = hasAbility(channel, "localstorage");
    // Cloud alone and local alone each narrow the strip's buttons to one kind; with both,
    // recoveryBtnFrame puts the two back, which is needed after a channel that had just one.
    if (cloud && !local) {
        historyView->setCloudCloseLocal();
        historyView->changeBtnFrameOnlyCloud(true);
        getDeviceCloudStateVideoView(window);
    } else if (local && !cloud) {
        historyView->setLocalCloseCloud();
        historyView->changeBtnFrameOnlyCloud(false);
        getDeviceCloudStateVideoView(window);
    } else if (cloud && local) {
        historyView->setCloudCloseLocal();
        historyView->recoveryBtnFrame();
        getDeviceCloudStateVideoView(window);
    }
    // Runs after the branches above, so a channel with storage but another protocol is still
    // emptied in the end.
    if ((!cloud && !local) || !channel || channel->accessProtocol != "PUBLICCLOUD") emptyBottomArea(channel, forSelection);
}

// Stacks the strip and the inner banner under the menu, then either scrolls or fills the height.
// It has to be called after a change of the menu height, the banners or _dataSource, as it reads
// all three. Called before the views exist, it does nothing.
void SARTVideoPreviewViewController::resetBottomViewFrame() {
    if (!bottomview || !historyView || !menuBox) return;
    const CGFloat SW = lvScreenWidth(), Hb = bottomview->frame().size.height;
    historyView->setFrame(CGRectMake(0, CGRectGetMaxY(menuBox->frame()) + previewScaled(20), SW, previewScaled(180)));
    if (demoVideoAdView) {
        CGRect frame = demoVideoAdView->frame();
        frame.origin.y = CGRectGetMaxY(historyView->frame()) + previewScaled(7);
        demoVideoAdView->setFrame(frame);
    }
    // The lowest visible view decides the content height: the banner with a gap of 6, or without
    // one the strip with a gap of 20.
    UIView::Ptr last = historyView;
    CGFloat gap = previewScaled(20);
    if (demoVideoAdView && !demoVideoAdView->isHidden()) {
        last = demoVideoAdView;
        gap = previewScaled(6);
    }
    const bool lastIsAd = last != UIView::Ptr(historyView);
    const auto moveAdDown = [&] {
        CGRect frame = last->frame();
        frame.origin.y = Hb - gap - frame.size.height;
        last->setFrame(frame);
    };
    const CGFloat lastBottom = CGRectGetMaxY(last->frame());
    // No room to spare, so the content scrolls. Unscaled, with the menu ending at 126, the strip
    // runs from 146 to 326 and the banner from 333 to 393; a view 289 high gets 399 of content.
    if (lastBottom > Hb || Hb - lastBottom <= gap) {
        bottomview->setContentSize(CGSizeMake(SW, lastBottom + gap));
    } else if (!_dataSource.empty()) {
        // Room to spare and records to show: the strip keeps its 180 and the banner moves to the
        // bottom. At a height of 500 it starts at 500 - 6 - 60 = 434.
        if (lastIsAd) moveAdDown();
        bottomview->setContentSize(CGSizeMake(SW, Hb));
    } else {
        // Room to spare but no records: the strip stretches over the free space. At a height of
        // 500 with the banner at 434 it becomes 434 - 7 - 146 = 281 high. The banner has to move
        // first, as the strip is measured against it.
        CGRect strip = historyView->frame();
        if (lastIsAd) {
            moveAdDown();
            strip.size.height = last->frame().origin.y - previewScaled(7) - strip.origin.y;
        } else {
            strip.size.height = Hb - gap - strip.origin.y;
        }
        historyView->setFrame(strip);
        bottomview->setContentSize(CGSizeMake(SW, CGRectGetMaxY(last->frame())));
    }
    // Comes last because it copies the strip's final size. The top 44 of the strip stay uncovered.
    if (cloudTipView)
        cloudTipView->setFrame(CGRectMake(0, previewScaled(44), historyView->frame().size.width,
                                          historyView->frame().size.height - previewScaled(44)));
}

// ---- The talk tip ----

void SARTVideoPreviewViewController::buildDoubleTipView() {
    const CGFloat s = shortSide(), l = longSide();
    doubleTipView = NSAlloc<UIView>();
    // Centred on the turned screen, as the tip is for landscape: with sides 375 and 667 it is 162
    // by 46 at 252.5, 164.5. It is not added to a view here; keepTalkModeAcrossTurn puts it on the
    // key window.
    doubleTipView->initWithFrame(CGRectMake((l - s * 324 / 750) / 2, (s - s * 92 / 750) / 2, s * 324 / 750, s * 92 / 750));
    doubleTipView->setBackgroundColor(UIColor::colorWithRed(0, 0, 0, 0.6));
    doubleTipView->layer()->setCornerRadius(5);
    doubleTipView->setClipsToBounds(true);
    auto animation = LOTAnimationView::animationNamed("data");
    // Without the animation the tip is still built, as an empty dark box.
    if (animation) {
        animation->setFrame(CGRectMake(s * 44 / 750, s * 32 / 750, s * 236 / 750, s * 28 / 750));
        animation->setLoopAnimation(true);
        animation->play();
        doubleTipView->addSubview(animation);
    }
}

// ---- Appearance ----

void SARTVideoPreviewViewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, true);
    // A selected lock button means the page was left locked in landscape, so auto-turn is switched
    // off again on the way back.
    const bool locked = lanLeftView && lanLeftView->topBtn()->isSelected();
    if (locked) {
        if (systemMajorVersion() < 16) setControllerOrientation(1);
        _autoLand = false;
        Property::setDelegateLockScreenTurn(*this, false);
    }
    // The first appearance follows viewDidLoad, which has already connected; each later one
    // reconnects.
    if (isFirstDidLoad)
        isFirstDidLoad = false;
    else
        connectVideoViewSingOrMore();
    // Keeps the screen from dimming while video is watched; viewWillDisappear gives the timer
    // back.
    UIApplication::sharedApplication()->setIdleTimerDisabled(true);
    showVideoControlGuide();
    if (isLandWhenToOtherView) {
        // Cleared before acting, so one departure in landscape causes one turn back. From system
        // 16 on, a locked page is not turned here.
        isLandWhenToOtherView = false;
        if (!(systemMajorVersion() >= 16 && locked)) landscapeButtonDidClick();
    }
}

void SARTVideoPreviewViewController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    // The pad and the pop-ups live on the key window: left there, they would cover the next page.
    if (_ptzPanels)
        if (const auto& pad = _ptzPanels->videoDirectionControlView()) pad->hideAlertview();
    if (controlBox)
        if (auto ptz = controlBox->getControlBtnWithTag(3)) ptz->setSelected(false);
    hideCaptureViewMethod();
    UIApplication::sharedApplication()->setIdleTimerDisabled(false);
    if (alertView) alertView->removeFromSuperview();
    alertView = nullptr;
    NBVTimeOutTools::sharedInstance()->invalidate();
    if (netAlertView) netAlertView->removeFromSuperview();
    netAlertView = nullptr;
}

void SARTVideoPreviewViewController::landscapeButtonDidClick() { setControllerOrientation(1); }

// Checks that the current controller is a live page by its type, not that it is this very object.
// The background and foreground handlers use it to stay idle while some other page is on top.
bool SARTVideoPreviewViewController::isTopLivePage() const {
    return std::dynamic_pointer_cast<SARTVideoPreviewViewController>(SAVideoTool::getCurrentViewController()) != nullptr;
}

// Ends recording and audio on each window and sets its status to 0, leaving the connecting to
// enterForeground. The array size is checked again inside the loop because the count was taken
// before the releases.
void SARTVideoPreviewViewController::enterBackGround() {
    if (!isTopLivePage() || !allConnectViewCManager) return;
    const int count = int(allConnectViewCManager->videosArray.size());
    for (int n = 1; n <= count; ++n) {
        releaseRecordAndAudioNlocalChannel(n, false);
        if (size_t(n) <= allConnectViewCManager->videosArray.size())
            allConnectViewCManager->videosArray[size_t(n - 1)]->setVideoStatus(0);
    }
    removeTimeView();
    const bool land = NSUserDefaults::standardUserDefaults()->boolForKey("GYLand");
    // An unlocked landscape page switches auto-turn off for its time in the background and notes
    // that, so that the return can switch it on again. A locked or portrait page has nothing to
    // restore.
    if (land && !lanLeftView->topBtn()->isSelected()) {
        _autoLand = false;
        Property::setDelegateLockScreenTurn(*this, false);
        isLandEnterForeground = true;
    } else {
        isLandEnterForeground = false;
    }
}

void SARTVideoPreviewViewController::enterForeground() {
    if (!isTopLivePage() || !allConnectViewCManager) return;
    if (allConnectViewCManager->moreVideoView()->isHidden())
        allConnectViewCManager->setSingleVideoViewSelectChannel(selectLocalChannel);
    else
        allConnectViewCManager->setMoreVideoViewCurrentNumberWithSlide(false);
    auto loop = NSRunLoop::mainRunLoop();
    // Going back and forth quickly would otherwise leave two blocks waiting; the second counts a
    // full second from the latest return.
    if (_foregroundTask) loop->cancelScheduledBlock(_foregroundTask);
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    _foregroundTask = loop->scheduleBlockAfterDelay(1.0, [weak] {
        if (auto page = weak.lock()) page->afterLandEnterForegroundChange();
    });
}

void SARTVideoPreviewViewController::afterLandEnterForegroundChange() {
    // The block has run, so its id is cleared first and the destructor will not cancel an old one.
    _foregroundTask = 0;
    // Cleared when the page went to the background in portrait or locked, and auto-turn is then
    // left as it is.
    if (!isLandEnterForeground) return;
    _autoLand = true;
    Property::setDelegateLockScreenTurn(*this, true);
    isLandEnterForeground = false;
}

// ---- The mobile-network prompt and pause ----

void SARTVideoPreviewViewController::chenNetworkState() {
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    SAMobileDataAlert::whenDue(this, [weak] {
        if (auto page = weak.lock()) page->showNetAlert();
    });
}

void SARTVideoPreviewViewController::showNetAlert() {
    if (hasShowNetTip) return;
    // Set before the prompt appears, so further network notices do not open a second one.
    // viewDidLoad alone resets it, which makes it one prompt for each loaded page.
    hasShowNetTip = true;
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    netAlertView = SAMobileDataAlert::show(
        SAMobileDataAlert::videoTexts(),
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

// The wish to pause is stored on the window even when it is not connected; the player is told, and
// the landscape button updated, just for a connected one. changeNavTitleContentChannel later sets
// both play buttons from the stored value.
void SARTVideoPreviewViewController::playVideoActionWithState(bool pause) {
    const auto window = selectedWindow();
    if (!window) return;
    window->setIsVideoPause(pause);
    if (judgeCurrentVideoConnectStatus(window)) {
        panelView()->playBtn()->setSelected(pause);
        panelLanView->playBtn()->setSelected(pause);
        // The player is addressed by the window's own channel number and not by
        // selectLocalChannel, which is a place in the window list.
        QZSPlayerSDK::shareInstanceSDK()->livePauseChannel(window->nLocalChannelNumber(), pause);
        modifyAllButtonGrayStatus(window);
    } else {
        panelView()->playBtn()->setSelected(window->isVideoPause());
    }
}
