/*
 * Runs the home page: a header with scene tabs above a paging scroll view, whose page 0 has no
 * scene and whose page i shows _sources[i - 1]. Loading the scenes rewrites _titles and _sources,
 * and reloadView then drops stale pages and selects a tab. That selection comes back through the
 * category view's delegate method, which builds the page on demand. Profile answers start the
 * prompt chain. While _locked is set, start-up requests, account notifications and header buttons
 * are held back until the lock page reports success. Network, timer and notification blocks hold
 * the page weakly.
 */
#include "home/SAHomeViewContrller.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSValueObject.h"
#include "Foundation/NSUserDefaults.h"
#include "MJExtension/MJExtension.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "account/SALoginHelper.h"
#include "account/SATouchIDLoginViewController.h"
#include "account/SAUserInfoModel.h"
#include "adddevice/SAApControlPasswordVC.h"
#include "adddevice/SALanAddDeviceBeginController.h"
#include "adddevice/SAInputDeviceInfoVC.h"
#include "adddevice/SAQRScanCodeVC.h"
#include "common/alerts/SAActionSheetView.h"
#include "common/categories/UIView+Extension.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SALocationManager.h"
#include "common/tools/SALocationRequest.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "common/tools/SAVideoTool.h"
#include "home/SAHomeReplies.h"
#include "messagecenter/SAMessageBagesModel.h"
#include "media/SAAlbumMoveTool.h"
#include "messagecenter/SAMessageViewController.h"
#include "network/SABaseModel.h"
#include "network/SADeviceRequestManager.h"
#include "account/SAUserInfoViewController.h"
#include "home/SADeviceMoreHelper.h"
#include "home/SAHomeDeviceConfig.h"
#include "home/scene/SASceneManagerVC.h"
#include "home/search/SASearchDeviceVC.h"
#include "network/SANotificationNames.h"
#include "network/SAPushToken.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAMessageRequest.h"
#include "network/requests/SAMineModuleRequest.h"
#include "shell/SASwitchAccountTypeManager.h"
#include "shell/UIWindow+Extension.h"

namespace {

constexpr const char* kHotspotPrefix = "ZUD-A-";
constexpr size_t kSerialLimit = 64;

CGSize homeScreenSize() { return UIScreen::mainScreen()->bounds().size; }
// Scales a size drawn for a 375-point width and rounds it up to whole points: on a 390-point
// screen 50 gives 52, and 65 gives 67.6, so 68.
CGFloat homeScaled(CGFloat value) { return std::ceil(value * homeScreenSize().width / 375); }
// Uses the shorter side, so the font size is the same in portrait and landscape.
CGFloat homeFontScale() { return std::min(homeScreenSize().width, homeScreenSize().height) / 375; }

}  // namespace

SAHomeViewContrller::~SAHomeViewContrller() {
    auto center = NSNotificationCenter::defaultCenter();
    // The notification centre keeps each block until its token is removed, so every token
    // collected in addobserver is given back here.
    for (const auto& token : _observers) center->removeObserver(token);
    // Zero means that nothing is scheduled. Both blocks reset their number when they run, so only
    // waiting ones are cancelled.
    if (_hotspotOpening) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_hotspotOpening);
    if (_netCheck) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_netCheck);
    _vcs.clear();
}

const SAHomeAlertManager::Ptr& SAHomeViewContrller::homeAlertManager() {
    // Created on first use, so the handlers set in nes_alert and the later chain calls share one
    // manager whichever comes first.
    if (!_homeAlertManager) _homeAlertManager = NSNew<SAHomeAlertManager>();
    return _homeAlertManager;
}

SAHomeContentVC::Ptr SAHomeViewContrller::contentPageAtIndex(NSInteger index) const {
    // Null means that the tab has not been shown yet or that its page was dropped as stale, so
    // callers must test the result.
    auto found = _vcs.find(index);
    return found == _vcs.end() ? nullptr : found->second;
}

std::vector<SAHomeContentVC::Ptr> SAHomeViewContrller::vcs() const {
    std::vector<SAHomeContentVC::Ptr> pages;
    for (const auto& [index, page] : _vcs) pages.push_back(page);
    return pages;
}

std::string SAHomeViewContrller::sceneTitle(const std::string& name) {
    // Counts composed characters rather than bytes, so an emoji or an accented letter counts as
    // one and is not cut in half.
    if (NSString::composedCharacterCount(name) <= kSceneTitleCharacters) return name;
    std::string cut;
    size_t taken = 0;
    NSString::enumerateComposedCharacters(name, [&](const std::string& character, NSRange, bool* stop) {
        cut += character;
        if (++taken == kSceneTitleCharacters) *stop = true;
    });
    // The ellipsis comes on top of the limit, so a shortened title is one character longer than
    // kSceneTitleCharacters.
    return NSString::stringWithFormat("%@…", cut);
}

std::optional<std::string> SAHomeViewContrller::hotspotSerial(const std::string& wifiName) {
    // The prefix must stand at the very start. "ZUD-A-AB12" gives "AB12", while "ZUD-A-" alone,
    // "ZUD-A-a b" or a rest longer than 64 bytes gives nothing.
    if (wifiName.rfind(kHotspotPrefix, 0) != 0) return std::nullopt;
    std::string serial = wifiName.substr(std::string(kHotspotPrefix).size());
    // The name is whatever the network announces: only a plain serial goes on to the pages.
    if (serial.empty() || serial.size() > kSerialLimit) return std::nullopt;
    // Reading the bytes as unsigned char matters: isalnum is undefined for negative values, which
    // bytes above 127 could otherwise become.
    for (unsigned char c : serial)
        if (!std::isalnum(c) && c != '-' && c != '_') return std::nullopt;
    return serial;
}

void SAHomeViewContrller::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    // The order counts: fixedListContainerView adds the header built here and calls reloadView,
    // which needs the category view and the cover button.
    setupView();
    fixedListContainerView();
    // Decides _locked, which the test before getRequest reads further down, so it has to run
    // first.
    checkTouchIDState();
    addobserver();
    nes_alert();
    // The search page's menu button opens the same device sheet as a card.
    SASearchDeviceVC::setMoreSheetPresenter([](const SASearchDeviceVC::MoreSheet& sheet) {
        auto helper = SADeviceMoreHelper::shareHelper();
        if (sheet.recorder)
            helper->showDeviceSetAlertWithModel(sheet.recorder, SAHomeDeviceConfig::getNVRConfigWithType(sheet.menuType));
        else
            helper->startShowAlertAction(sheet.item);
    });
    // Behind the lock page nothing of the account is loaded; unlocking starts it.
    if (!_locked) getRequest();
    SALocationManager::sharedManager()->startLocationWithComplete([](bool) {});
    // After five seconds without a true "RealNetStatus", the requests of both managers are
    // cancelled, so they do not go on waiting for a network that has not been confirmed.
    _netCheck = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(5, [weak = NSWeak<SAHomeViewContrller>(this)] {
        if (auto page = weak.lock()) page->_netCheck = 0;
        if (!NSUserDefaults::standardUserDefaults()->boolForKey("RealNetStatus")) {
            SARequestManager::cancelRequest();
            SADeviceRequestManager::cancelRequest();
        }
    });
}

void SAHomeViewContrller::setupView() {
    const CGSize screen = homeScreenSize();
    const CGFloat W = screen.width;
    const CGFloat bar = homeScaled(50);
    view()->setBackgroundColor(UIColor::whiteColor());

    _bgView = NSAlloc<SAHomeBgView>();
    // Keeps the background's proportions: 247 points high at a width of 375, and more on wider
    // screens.
    _bgView->initWithFrame(CGRectMake(0, 0, W, W * 247 / 375));
    _bgView->setDelegate(std::static_pointer_cast<SAHomeViewContrller>(shared_from_this()));
    view()->addSubview(_bgView);

    // At a width of 375 the header starts at 95 and ends at 145, which is where
    // fixedListContainerView begins the list. The two offsets must change together.
    _headerView = UIView::viewWithFrame(CGRectMake(0, bar + 45, W, bar));
    _headerView->setBackgroundColor(UIColor::clearColor());
    _headerView->layer()->setCornerRadius(15);
    _headerView->layer()->setMaskedCorners(kCALayerMinXMinYCorner | kCALayerMaxXMinYCorner);
    _headerView->setClipsToBounds(true);

    _categoryView = NSAlloc<SAHomeCategoryView>();
    // Leaves a strip of homeScaled(65) at the right for the box with the switch button.
    _categoryView->initWithFrame(CGRectMake(0, 0, W - homeScaled(65), bar));
    _categoryView->setDelegate(std::static_pointer_cast<SAHomeViewContrller>(shared_from_this()));
    _headerView->addSubview(_categoryView);

    auto box = UIView::viewWithFrame(CGRectMake(W - homeScaled(65), 0, homeScaled(65), bar));
    box->setBackgroundColor(UIColor::whiteColor());
    _switchBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    auto grid = UIImage::imageNamed("home_collection");
    const CGFloat side = homeScaled(32);
    // If the picture is missing, its width is taken as the button's side, so the centring term
    // below becomes zero.
    const CGFloat imageWidth = grid ? grid->size().width : side;
    // The last term shifts the button by half the space left beside the picture. At a width of 375
    // with a picture 24 wide, x is 18 + 4 = 22.
    _switchBtn->setFrame(CGRectMake(std::ceil(30 - 12 * screen.width / 375) + (side - imageWidth) / 2, homeScaled(9), side, side));
    _switchBtn->setImage(grid, UIControlStateNormal);
    _switchBtn->setImage(UIImage::imageNamed("home_vline"), UIControlStateSelected);
    // Selected stands for page type 1 and unselected for type 0. showPage and swClick read the
    // type from this button.
    _switchBtn->setSelected(SAUserDefaultsTools::getHomeListPicType());
    _switchBtn->setAccessibilityIdentifier("homeCardSize");
    auto weak = NSWeak<SAHomeViewContrller>(this);
    _switchBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->swClick();
    }, UIControlEventTouchUpInside);
    box->addSubview(_switchBtn);
    _headerView->addSubview(box);

    // A shortcut to the first tab, laid over the left end of the tab strip. It starts hidden and
    // appears when the user selects the third tab or a later one.
    _coverButton = NSAlloc<SAHomeButton>();
    _coverButton->initWithFrame(CGRectMake(0, 0, 100, bar));
    _coverButton->setTitle(NSLocalizedString("tvm_my_device", ""), UIControlStateNormal);
    _coverButton->setBackgroundColor(LVColor::lv_colorWithHexString("#ffffff"));
    _coverButton->setTitleColor(LVColor::lv_colorWithHexString("#333333"), UIControlStateNormal);
    _coverButton->setSelected(true);
    _coverButton->titleLabel()->setFont(UIFont::systemFontOfSize(19 * homeFontScale(), UIFontWeightMedium));
    _coverButton->setHidden(true);
    _coverButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->coverClick();
    }, UIControlEventTouchUpInside);
    _headerView->addSubview(_coverButton);

    // The first title has no scene behind it, so after a successful load _titles is one longer
    // than _sources.
    _titles = {NSLocalizedString("home_my_device", "")};
}

void SAHomeViewContrller::fixedListContainerView() {
    const CGSize screen = homeScreenSize();
    const CGFloat bar = homeScaled(50);
    const CGFloat statusBar = UIApplication::sharedApplication()->statusBarFrame().size.height;
    // Tells the two tab bar heights apart by the status bar: 20 + 44 = 64 gives 49, while 44 + 44
    // = 88 gives 83.
    const CGFloat tabBar = statusBar + 44 > 64 ? 83 : 49;
    _listContainerView = NSAlloc<UIScrollView>();
    // The height is what remains between header and tab bar. On a 375 by 812 screen with a
    // 44-point status bar it is 812 - 95 - 50 - 83 = 584, from 145 down to 729. The max keeps it
    // from going negative on very small screens.
    _listContainerView->initWithFrame(
        CGRectMake(0, 2 * bar + 45, screen.width, std::max<CGFloat>(0, screen.height - (bar + 45) - bar - tabBar)));
    _listContainerView->setBackgroundColor(UIColor::whiteColor());
    _listContainerView->setPagingEnabled(true);
    _listContainerView->setBounces(false);
    _listContainerView->setShowsHorizontalScrollIndicator(false);
    _listContainerView->setDelegate(std::static_pointer_cast<SAHomeViewContrller>(shared_from_this()));
    view()->addSubview(_listContainerView);
    view()->addSubview(_headerView);
    reloadView();
}

void SAHomeViewContrller::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // This page draws its own header, so the navigation bar is hidden here and put back in
    // viewWillDisappear for the pages that follow.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
    getLocalAndWifiNameWillAppear(true);
    // Picks up a prompt handed out away from a tab root, or one taken down by hideAlert.
    showAlertWhichHasNotShow();
}

void SAHomeViewContrller::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    if (auto guide = _deviceVC.lock()) guide->hide(false);
}

void SAHomeViewContrller::addobserver() {
    auto weak = NSWeak<SAHomeViewContrller>(this);
    auto center = NSNotificationCenter::defaultCenter();
    auto main = dispatch_get_main_queue();
    auto on = [&](const char* name, std::function<void(SAHomeViewContrller&, const NSNotification&)> action) {
        // The block runs on the main queue because the actions touch views. The page is held
        // strongly only while an action runs.
        _observers.push_back(center->addObserverForName(name, nullptr, main, [weak, action](const NSNotification& note) {
            if (auto page = weak.lock()) action(*page, note);
        }));
    };
    on(SANotificationSceneChangedComplete, [](SAHomeViewContrller& page, const NSNotification&) {
        if (!page._locked) page.getSceceList();
    });
    on(SANotificationNoShowSceneChangedComplete, [](SAHomeViewContrller& page, const NSNotification&) {
        if (!page._locked) page.getSceceListNoShow();
    });
    on(SANotificationPushvc, [](SAHomeViewContrller& page, const NSNotification&) { page.hideAlert(); });
    // Only records the wish; the jump to the new tab happens in the next reloadView, once the
    // scenes have been loaded.
    on(SANotificationSceneChangeIndex, [](SAHomeViewContrller& page, const NSNotification& note) {
        page.changeIndex(NSValueObject::textOf(note.object()));
    });
    on(SANoticeUpdateUSerInfo, [](SAHomeViewContrller& page, const NSNotification&) {
        if (!page._locked) page.nes_refreshUserInfo();
    });
    on(SANotificationMessageNewReceive, [](SAHomeViewContrller& page, const NSNotification&) {
        if (!page._locked) page.getMessageCount();
    });
    // The push switches' state (1 on, 0 off) goes to the messages button as its selected state; its two states
    // carry the same picture, so the header looks the same either way. A number or numeric text; nil reads as 0.
    on(SANotificationMessageStateChanged, [](SAHomeViewContrller& page, const NSNotification& note) {
        auto boxed = std::dynamic_pointer_cast<NSValueObject>(note.object());
        const bool on = boxed && (boxed->value().isNumber() || boxed->value().isString()) && boxed->value().longLongValue() != 0;
        if (page._bgView && page._bgView->message1()) page._bgView->message1()->setSelected(on);
    });
    on(SANotificationBaiDuSdkSuccess, [](SAHomeViewContrller&, const NSNotification&) {
        SALocationManager::sharedManager()->startLocationWithComplete([](bool) {});
    });
    auto foreground = [](SAHomeViewContrller& page, const NSNotification&) {
        // Both notifications below share this action. It is skipped while another controller is in
        // front, so a return to the app does not push the hotspot page over it.
        auto visible = SAVideoTool::getCurrentViewController();
        if (std::dynamic_pointer_cast<SAHomeViewContrller>(visible)) page.getLocalAndWifiNameWillAppear(false);
    };
    on(SANotificationWillEnterForeground, foreground);
    on(SANotificationApplicationDidBecomeActive, foreground);
}

void SAHomeViewContrller::checkTouchIDState() {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The lock is left out after a fresh password login, without a token, or when the touch lock
    // is off. In those cases loading starts at once.
    if (defaults->boolForKey("SA_AppLoginWithPWD") || !SAUserInfo::exitsToken() || !SAUserDefaultsTools::isOpenTouchId()) {
        getSystemData();
        return;
    }
    // Shown as soon as the page is in the window; until passed, the page loads nothing of the account.
    _locked = true;
    _lockPending = true;
    defaults->setBool(false, "SA_AppLoginWithPWD");
    // Called from viewDidLoad, the view is usually not in a window yet, so this does nothing and
    // viewDidAppear tries again.
    presentLockIfPending();
}

void SAHomeViewContrller::viewDidAppear(bool animated) {
    SABaseViewController::viewDidAppear(animated);
    presentLockIfPending();
}

void SAHomeViewContrller::presentLockIfPending() {
    if (!_lockPending) return;
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    // Without a root or a window nothing can be presented. _lockPending stays set, so the next
    // appearance makes another attempt.
    if (!root || !view()->window()) return;
    // Cleared before presenting, so that a later viewDidAppear does not put up a second lock page.
    _lockPending = false;
    auto lock = NSNew<SATouchIDLoginViewController>();
    lock->setModalPresentationStyle(UIModalPresentationFullScreen);
    auto weak = NSWeak<SAHomeViewContrller>(this);
    lock->setCallBack([weak](NSInteger value) {
        auto page = weak.lock();
        // Only the value 1 unlocks; any other leaves the page locked and the requests unsent.
        if (value != 1 || !page) return;
        page->_locked = false;
        // noSceneReload may already have started the requests, and the flag keeps unlocking from
        // sending them a second time.
        if (!page->_requestsStarted) page->getRequest();
        page->getSystemData();
    });
    root->presentViewController(lock, true);
}

void SAHomeViewContrller::getSystemData() {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The flag marks a login by password just made. Without it the profile is loaded directly.
    if (!defaults->boolForKey("SA_AppLoginWithPWD")) {
        nes_getUserInfoFromKVC();
        return;
    }
    // Used up here, so the upload runs once per password login and the next start asks for the
    // lock again.
    defaults->setBool(false, "SA_AppLoginWithPWD");
    if (SAPushToken::token().empty()) {
        nes_getUserInfoFromKVC();
        return;
    }
    auto weak = NSWeak<SAHomeViewContrller>(this);
    // Both the result and the reply are ignored: the profile is loaded after the upload even if
    // that failed.
    SALoginHelper::shareHelper()->uploadUserInfoComplete([weak](bool, const PlistValue&) {
        if (auto page = weak.lock()) page->nes_getUserInfoFromKVC();
    });
}

void SAHomeViewContrller::nes_refreshUserInfo() { nes_getUserInfoFromKVC(); }

void SAHomeViewContrller::nes_getUserInfoFromKVC(const std::string&) {
    STProgressHUD::show();
    auto weak = NSWeak<SAHomeViewContrller>(this);
    SAMineModuleRequest::getUserInfoWithParame(
        {},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            // Counts answers of either kind, so the failure block raises it too.
            ++page->_profileLoadsAnswered;
            auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            if (answer && answer->code() == 1000) {
                auto profile = SAUserInfoModel::applyProfile(answer->data(), false);
                page->_bgView->setModel(profile);
                const bool big = SAUserDefaultsTools::getHomeListPicType();
                page->_switchBtn->setSelected(big);
                for (const auto& [index, content] : page->_vcs) content->setType(big ? 1 : 0);
                // The user and the account are read here, while the block is being created, and
                // not on the background queue. An account switch in the meantime therefore cannot
                // change whose album is moved.
                dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                               [user = SAAlbumMoveTool::currentUser(), account = SAAlbumMoveTool::currentAccount()] {
                                   SAAlbumMoveTool::oldMoveToNewAlbum(user, account);
                               });
                // The root is about to be replaced for this profile, so the method returns without
                // starting prompts that belong to the user's home page.
                if (profile->isSwitchEngineer) {
                    SASwitchAccountTypeManager::sharedInstance()->changeRootViewController(2);
                    return;
                }
            }
            // A refused reply also comes here: the chain starts although no new profile was
            // applied.
            page->startAlertChain();
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            auto page = weak.lock();
            if (!page) return;
            ++page->_profileLoadsAnswered;
            // Falls back to the profile already held, so the header still has something to show
            // without a network.
            page->_bgView->setModel(SAUserInfo::userInfo()->userInfoModel());
            STProgressHUD::dismiss();
            page->startAlertChain();
        });
}


void SAHomeViewContrller::getRequest() {
    // Set at once and not after the half second below, so that unlocking during the delay does not
    // queue a second load.
    _requestsStarted = true;
    auto weak = NSWeak<SAHomeViewContrller>(this);
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(0.5 * NSEC_PER_SEC)), dispatch_get_main_queue(), [weak] {
        auto page = weak.lock();
        if (!page) return;
        if (SAUserInfo::exitsToken()) {
            page->getSceceList();
            page->getMessageCount();
            return;
        }
        // Without a token nothing can be loaded for the account, so the user is logged out
        // instead.
        if (auto window = UIApplication::sharedApplication()->keyWindow()) UIWindowExtension::logout(window);
    });
}

void SAHomeViewContrller::noSceneReload() {
    // Has to be set before the load: the reloadView that follows the answer reads it, refreshes
    // the pages it keeps, and clears it.
    _reloadPagesWithScenes = true;
    getRequest();
}

void SAHomeViewContrller::getSceceList() { loadScenes(true); }

void SAHomeViewContrller::getSceceListNoShow() { loadScenes(false); }

// With show set, the load displays the progress view and shortens the scene names; without it,
// both are left out. Errors in the reply are reported either way.
void SAHomeViewContrller::loadScenes(bool show) {
    if (show) STProgressHUD::show();
    auto weak = NSWeak<SAHomeViewContrller>(this);
    SAHomeModuleRequest::getSceneListWithParame(
        {},
        [weak, show](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // Dismissed before the page is tested, so the progress view also goes when the page
            // has been released in the meantime.
            if (show) STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            ++page->_sceneLoadsAnswered;
            // Reset before the reply is judged. After a refusal or an error only the first tab is
            // left, and reloadView drops the scene pages because their index is past the titles.
            page->_titles = {NSLocalizedString("home_my_device", "")};
            auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            if (answer && answer->code() == 1000) {
                page->_sources.clear();
                for (const auto& scene : mj_objectArrayWithKeyValuesArray<SASceneModel>(answer->data())) {
                    // Empty entries go into neither list, which keeps title i and _sources[i - 1]
                    // in step.
                    if (!scene) continue;
                    // The name is cut in the scene object itself, so the page given this scene
                    // sees the short name as well.
                    if (show) scene->sceneName = sceneTitle(scene->sceneName);
                    page->_sources.push_back(scene);
                    page->_titles.push_back(scene->sceneName);
                }
            } else {
                STProgressHUD::saas_otherShowErrorWithStatus(answer ? SAHomeReplies::refusalText(*answer)
                                                                    : NSLocalizedString("network_error_again", ""));
            }
            page->reloadView();
        },
        [weak, show](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            if (show) STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            ++page->_sceneLoadsAnswered;
            page->_titles = {NSLocalizedString("home_my_device", "")};
            page->reloadView();
        });
}

void SAHomeViewContrller::reloadView() {
    // A tab whose scene changed or went gets a fresh page when shown again.
    for (auto it = _vcs.begin(); it != _vcs.end();) {
        const NSInteger index = it->first;
        // Page 0 is never stale. With 3 titles and 2 scenes, page 2 is compared with _sources[1],
        // while page 3 is out of range. The range tests stand first because they protect the
        // subscript. Scenes are compared as objects and not by content, so a newly loaded list
        // replaces every scene page.
        const bool stale = index > 0 && (size_t(index) >= _titles.size() || size_t(index) > _sources.size() ||
                                         it->second->model() != _sources[size_t(index - 1)]);
        if (stale) {
            it->second->view()->removeFromSuperview();
            it->second->removeFromParentViewController();
            // Erasing invalidates the iterator, so the loop goes on from the one that erase
            // returns.
            it = _vcs.erase(it);
        } else {
            // The pages that stay count the tabs of now; after a pull on the only tab they load again,
            // which also ends that pull.
            it->second->setSceneCount(NSInteger(_titles.size()));
            if (_reloadPagesWithScenes) it->second->refreshDeviceList();
            ++it;
        }
    }
    // Holds for one reload only; otherwise every later scene change would refresh the kept pages
    // too.
    _reloadPagesWithScenes = false;
    _categoryView->setTitles(_titles);
    _categoryView->reloadData();
    const CGSize size = _listContainerView->bounds().size;
    _listContainerView->setContentSize(CGSizeMake(size.width * CGFloat(_titles.size()), size.height));
    layoutPages();
    // The button shares the header with the tab strip and must lie above it to cover its left end.
    _headerView->bringSubviewToFront(_coverButton);
    // Keeps the current tab where possible and otherwise takes the last one: index 4 with 3 titles
    // left becomes 2.
    _categoryView->selectItemAtIndex(std::min<NSInteger>(_currentIndex, NSInteger(_titles.size()) - 1));
    _coverButton->setSelected(_titles.size() == 1);
    // After an "add", the page jumps to tab 1, the first scene. The flag is then cleared, so later
    // reloads keep the user's tab.
    if (_changeFlag == "add") {
        _categoryView->selectItemAtIndex(1);
        _changeFlag.clear();
    }
}

void SAHomeViewContrller::changeIndex(const std::string& kind) {
    if (kind == "add") _changeFlag = "add";
}

void SAHomeViewContrller::layoutPages() {
    const CGSize size = _listContainerView->bounds().size;
    for (const auto& [index, page] : _vcs) page->view()->setFrame(CGRectMake(size.width * CGFloat(index), 0, size.width, size.height));
}

void SAHomeViewContrller::showPage(NSInteger index) {
    // An index out of range is ignored, and a page that exists is kept, so selecting a tab again
    // does not build it twice.
    if (index < 0 || index >= NSInteger(_titles.size()) || _vcs.count(index)) return;
    // Guards the subscript below in case there are more titles than scenes.
    if (index > 0 && size_t(index) > _sources.size()) return;
    auto page = NSNew<SAHomeContentVC>();
    // Type, index, scene, count and delegate are set before this method first asks for the page's
    // view, so they are in place when it is laid out.
    page->setType(_switchBtn->isSelected() ? 1 : 0);
    page->setIndex(index);
    if (index > 0) page->setModel(_sources[size_t(index - 1)]);
    page->setSceneCount(NSInteger(_titles.size()));
    page->setDelegate(std::static_pointer_cast<SAHomeViewContrller>(shared_from_this()));
    // UIKit's order for child controllers: add the child, add its view, then report the move with
    // didMoveToParentViewController.
    addChildViewController(page);
    _vcs[index] = page;
    const CGSize size = _listContainerView->bounds().size;
    page->view()->setFrame(CGRectMake(size.width * CGFloat(index), 0, size.width, size.height));
    _listContainerView->addSubview(page->view());
    page->didMoveToParentViewController(std::static_pointer_cast<SAHomeViewContrller>(shared_from_this()));
}

void SAHomeViewContrller::categoryViewDidSelectItemAtIndex(NSInteger index, bool byUser) {
    _currentIndex = index;
    showPage(index);
    // Also applies to a page kept from before: each selection sets its content offset back to 0.
    if (auto page = contentPageAtIndex(index)) page->setContentOffSet(0);
    const CGSize size = _listContainerView->bounds().size;
    _listContainerView->setContentOffset(CGPointMake(size.width * CGFloat(index), 0), false);
    // Selections made by code stop here; reloadView and coverClick set the cover button
    // themselves.
    if (!byUser) return;
    _coverButton->setSelected(index == 0);
    // Hidden on tabs 0 and 1 and shown from tab 2 on.
    _coverButton->setHidden(index < 2);
}

void SAHomeViewContrller::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
    const CGFloat width = scrollView.bounds().size.width;
    // Before layout the width can be zero, and the division below would have no usable result.
    if (width <= 0) return;
    // Rounds to the nearest page: an offset of 740 at a width of 375 is 1.97, so page 2.
    const NSInteger index = NSInteger(std::lround(scrollView.contentOffset().x / width));
    // A swipe counts as the user's own choice, so true is passed and the cover button follows. A
    // swipe that ends on the same tab is left out, since selecting it again would reset that
    // page's offset.
    if (index != _categoryView->selectedIndex()) _categoryView->selectItemAtIndex(index, true);
}

void SAHomeViewContrller::coverClick() {
    // Selected means that the first tab is already the current one, so there is nowhere to go.
    if (_coverButton->isSelected()) return;
    _categoryView->selectItemAtIndex(0);
    // The selection above is not marked as the user's, so the delegate method leaves the button
    // alone and its state is set here.
    _coverButton->setSelected(true);
    _coverButton->setHidden(true);
}

void SAHomeViewContrller::swClick() {
    _switchBtn->setSelected(!_switchBtn->isSelected());
    // Changes the pages built so far; later ones take the type from the button in showPage.
    for (const auto& [index, page] : _vcs) page->setType(_switchBtn->isSelected() ? 1 : 0);
}

void SAHomeViewContrller::getMessageCount() {
    // With the message page on the stack the count is not requested, and the red dot stays as it
    // is.
    if (auto navigation = navigationController())
        for (const auto& page : navigation->viewControllers())
            if (std::dynamic_pointer_cast<SAMessageViewController>(page)) return;
    auto weak = NSWeak<SAHomeViewContrller>(this);
    SAMessageRequest::getMsgRedDotCountWithParame(
        {},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            // Badges are read only from a reply with code 1000. A refusal, an unreadable reply or
            // a network error hides the dot, just as a total of 0 does.
            auto badges = answer && answer->code() == 1000 ? mj_objectWithKeyValues<SAMessageBagesModel>(answer->data())
                                                           : nullptr;
            if (badges && badges->totalCount >= 1) page->_bgView->showHomeMessegeRedView();
            else page->_bgView->hideHomeMessegeRedView();
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            if (auto page = weak.lock()) page->_bgView->hideHomeMessegeRedView();
        });
}

void SAHomeViewContrller::inputDeviceSN() {
    if (auto navigation = navigationController()) navigation->pushViewController(NSNew<SAInputDeviceInfoVC>(), true);
}

void SAHomeViewContrller::homeBgViewDidSelect(const UIButton::Ptr& button) {
    // The header stays visible behind a pending lock, so its buttons are ignored until the page is
    // unlocked.
    if (!button || _locked) return;
    auto navigation = navigationController();
    // The button's tag picks the action: 0 user info, 1 device search, 2 messages, 3 the add menu.
    // Other tags do nothing.
    switch (button->tag()) {
        case 0:
            openUserInfo();
            break;
        case 1:
            openDeviceSearch();
            break;
        case 2:
            if (navigation) navigation->pushViewController(NSNew<SAMessageViewController>(), true);
            break;
        case 3: {
            auto weak = NSWeak<SAHomeViewContrller>(this);
            SAActionSheetView::showWithButtonTitles({NSLocalizedString("home_add_device2", ""),
                                                     NSLocalizedString("home_add_device3", ""),
                                                     NSLocalizedString("home_scene_manager", "")},
                                                    [weak](NSInteger index) {
                auto page = weak.lock();
                // The navigation controller is looked up again when the sheet answers, because the
                // page may have left its stack while the sheet was open.
                auto stack = page ? page->navigationController() : nullptr;
                if (!stack) return;
                if (index == 0) stack->pushViewController(NSNew<SAQRScanCodeVC>(), true);
                else if (index == 1) stack->pushViewController(NSNew<SALanAddDeviceBeginController>(), true);
                else if (index == 2) page->openSceneManager();
            });
            break;
        }
        default:
            break;
    }
}

// The user-info, device search and scene manager pages come with the account and scene pages.
void SAHomeViewContrller::openUserInfo() {
    if (auto navigation = navigationController()) navigation->pushViewController(NSNew<SAUserInfoViewController>(), true);
}

void SAHomeViewContrller::openDeviceSearch() {
    auto search = NSNew<SASearchDeviceVC>();
    search->setType(0);
    if (auto navigation = navigationController()) navigation->pushViewController(search, true);
}

void SAHomeViewContrller::openSceneManager() {
    if (auto navigation = navigationController()) navigation->pushViewController(NSNew<SASceneManagerVC>(), true);
}

void SAHomeViewContrller::getLocalAndWifiNameWillAppear(bool willAppear) {
    const auto name = SALocationRequest::shareInstance()->getCurrentWifiName();
    // Tests the prefix alone, so a hotspot whose serial is refused further down still reaches the
    // noNet step.
    if (!name || name->rfind(kHotspotPrefix, 0) != 0) return;
    auto visible = SAVideoTool::getCurrentViewController();
    // The test applies only to a return to the app. In viewWillAppear this page may not yet be
    // reported as the visible one, so the caller's word is taken.
    if (!willAppear && visible.get() != this) return;
    // A device hotspot is taken as being without network, but the current tab is told so only if
    // it has no devices to show.
    if (auto page = contentPageAtIndex(_currentIndex); page && page->sources().empty()) page->noNet();
    const auto serial = hotspotSerial(*name);
    if (!serial) return;
    // Appearing again with the same serial cancels the opening still waiting, so the page is not
    // pushed twice.
    if (_hotspotOpening && _hotspotSerial == *serial) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_hotspotOpening);
    _hotspotOpening = 0;
    // On a return to the app the home page is already up, so the hotspot page opens at once. While
    // appearing it waits 0.3 seconds, to keep the push out of the running transition.
    if (!willAppear) {
        openHotspotPage(*serial);
        return;
    }
    _hotspotSerial = *serial;
    auto weak = NSWeak<SAHomeViewContrller>(this);
    _hotspotOpening = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(0.3, [weak, serial = *serial] {
        if (auto page = weak.lock()) {
            // Zeroed first, so that neither the destructor nor a later call tries to cancel a
            // block that has already run.
            page->_hotspotOpening = 0;
            page->openHotspotPage(serial);
        }
    });
}

void SAHomeViewContrller::openHotspotPage(const std::string& serial) {
    auto navigation = navigationController();
    if (!navigation) return;
    auto page = NSNew<SAApControlPasswordVC>();
    // Set before the push, so the password page has its serial by the time it loads.
    page->deviceSn = serial;
    navigation->pushViewController(page, true);
}
