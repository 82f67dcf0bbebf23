#include "messagecenter/SAMessageViewController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "home/SAHomeViewContrller.h"
#include "messagecenter/SAMessagePersonalViewController.h"
#include "messagecenter/SAMessageSettingViewController.h"
#include "messagecenter/SAMessageSystemViewController.h"
#include "messages/list/SAMessageWarnViewController.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "network/requests/SAMessageRequest.h"

std::map<std::string, SAMessageViewController::PageFactory>& SAMessageViewController::pageClasses() {
    static std::map<std::string, PageFactory> classes = {
        {"SAMessageSettingViewController", [] { return NSNew<SAMessageSettingViewController>(); }},
    };
    return classes;
}

SAMessageViewController::~SAMessageViewController() {
    auto center = NSNotificationCenter::defaultCenter();
    for (const auto& token : _observers) center->removeObserver(token);
}

void SAMessageViewController::init() {
    WMPageController::init();
    _titleArr = {"", "", ""};
    setScrollEnable(false);
    setSelectIndex(0);
    auto me = std::static_pointer_cast<SAMessageViewController>(shared_from_this());
    setDataSource(me);
    setDelegate(me);
}

void SAMessageViewController::viewDidLoad() {
    WMPageController::viewDidLoad();
    setNavi();
    setupView();
    loadData();
    auto center = NSNotificationCenter::defaultCenter();
    auto weak = NSWeak<SAMessageViewController>(this);
    for (const char* name : {SANotificationDeleteDeviceComplete, SANotificationAddDeviceComplete})
        _observers.push_back(center->addObserverForName(name, nullptr, dispatch_get_main_queue(), [weak](const NSNotification&) {
            if (auto page = weak.lock()) page->receiveDeleteDevicde();
        }));
    for (const char* name : {SANotificationMessageChanged, SANotificationMessageNewReceive})
        _observers.push_back(center->addObserverForName(name, nullptr, dispatch_get_main_queue(), [weak](const NSNotification&) {
            if (auto page = weak.lock()) page->loadData();
        }));
}

void SAMessageViewController::viewWillAppear(bool animated) {
    WMPageController::viewWillAppear(animated);
    if (SAUserDefaultsTools::isCloseMessagePushTips() || SACommonTools::isUserNotificationEnable()) return;
    // Again on every appearance while both say no: only brings it to the front.
    view()->addSubview(tipsView());
}

void SAMessageViewController::setupView() { view()->setBackgroundColor(UIColor::whiteColor()); }

void SAMessageViewController::setNavi() {
    _titleView = NSAlloc<SAMessageTitleView>();
    _titleView->initWithFrame(CGRectMake(0, 0, lvAdaptedWidth(180), 40));
    _titleView->setDeleagte(std::static_pointer_cast<SAMessageViewController>(shared_from_this()));
    navigationItem()->setTitleView(_titleView);

    auto weak = NSWeak<SAMessageViewController>(this);
    _rightButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _rightButton->setImage(UIImage::imageNamed("msg_setting_icon"), UIControlStateNormal);
    _rightButton->sizeToFit();
    LVButton::setLv_touchAreaInsets(_rightButton, UIEdgeInsetsMake(12, 12, 12, 12));
    _rightButton->setAccessibilityIdentifier("messageSettingButton");
    _rightButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->rightItemAction();
    }, UIControlEventTouchUpInside, "rightItemAction");
    auto right = NSAlloc<UIBarButtonItem>();
    right->initWithCustomView(_rightButton);
    navigationItem()->setRightBarButtonItem(right);

    _backButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _backButton->setFrame(CGRectMake(0, 0, 44, 44));
    auto back = UIImage::imageNamed("back");
    _backButton->setImage(back, UIControlStateNormal);
    _backButton->setImage(back, UIControlStateHighlighted);
    _backButton->setContentMode(UIViewContentModeScaleAspectFit);
    _backButton->setAdjustsImageWhenHighlighted(false);
    _backButton->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentCenter);
    _backButton->setContentVerticalAlignment(UIControlContentVerticalAlignmentCenter);
    // Named for the steps scripts.
    _backButton->setAccessibilityIdentifier("messageCenterBack");
    _backButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->backAction();
    }, UIControlEventTouchUpInside, "backAction:");
    auto left = NSAlloc<UIBarButtonItem>();
    left->initWithCustomView(_backButton);
    navigationItem()->setLeftBarButtonItems({left});
}

const SAMessagePermTipsView::Ptr& SAMessageViewController::tipsView() {
    if (!_tipsView) {
        _tipsView = NSAlloc<SAMessagePermTipsView>();
        _tipsView->initWithFrame(CGRectMake(0, 0, lvScreenWidth(), lvAdaptedWidth(50)));
        _tipsView->setMessagePermTipsBlock([] { SACommonTools::goToAppSystemSetting(); });
    }
    return _tipsView;
}

std::shared_ptr<SAMessageWarnViewController> SAMessageViewController::warnPage() const {
    return std::dynamic_pointer_cast<SAMessageWarnViewController>(cachedViewController(0));
}

void SAMessageViewController::loadData() {
    auto weak = NSWeak<SAMessageViewController>(this);
    SAMessageRequest::getMsgRedDotCountWithParame(
        {},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            dispatch_async(dispatch_get_main_queue(), [weak, reply] {
                auto page = weak.lock();
                if (!page) return;
                auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
                if (answer && answer->code() == 1000) {
                    page->_bagesModel = mj_objectWithKeyValues<SAMessageBagesModel>(answer->data());
                    if (!page->_bagesModel) page->_bagesModel = NSNew<SAMessageBagesModel>();
                    if (page->_titleView) page->_titleView->setBagesModel(page->_bagesModel);
                    page->homeMessegaShow(page->_bagesModel->totalCount > 0);
                    return;
                }
                page->homeMessegaShow(false);
                // A reply that does not read says so rather than nothing.
                STProgressHUD::saas_otherShowErrorWithStatus(answer ? answer->msg()
                                                                    : NSLocalizedString("network_error_again", ""));
            });
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            dispatch_async(dispatch_get_main_queue(), [weak] {
                if (auto page = weak.lock()) page->homeMessegaShow(false);
            });
        });
}

void SAMessageViewController::homeMessegaShow(bool show) {
    auto navigation = navigationController();
    if (!navigation) return;
    for (const auto& page : navigation->viewControllers()) {
        auto home = std::dynamic_pointer_cast<SAHomeViewContrller>(page);
        if (!home) continue;
        if (const auto& bar = home->bgView()) show ? bar->showHomeMessegeRedView() : bar->hideHomeMessegeRedView();
        return;
    }
}

void SAMessageViewController::rightItemAction() {
    auto found = pageClasses().find("SAMessageSettingViewController");
    auto page = found != pageClasses().end() && found->second ? found->second() : nullptr;
    if (auto navigation = navigationController(); navigation && page) navigation->pushViewController(page, true);
}

void SAMessageViewController::backAction() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void SAMessageViewController::clickTitleViewWithIndex(int index) { setSelectIndex(index); }

void SAMessageViewController::receivePushMessage() {
    setSelectIndex(2);
    if (_titleView) _titleView->setCurrentIndex(int(selectIndex()));
}

NSInteger SAMessageViewController::numbersOfChildControllersInPageController(WMPageController&) {
    return NSInteger(_titleArr.size());
}

std::string SAMessageViewController::titleAtIndex(WMPageController&, NSInteger index) {
    return index >= 0 && index < NSInteger(_titleArr.size()) ? _titleArr[size_t(index)] : std::string();
}

UIViewController::Ptr SAMessageViewController::viewControllerAtIndex(WMPageController&, NSInteger index) {
    if (index == 0) return NSNew<SAMessageWarnViewController>();
    if (index == 1) return NSNew<SAMessagePersonalViewController>();
    return NSNew<SAMessageSystemViewController>();
}

CGRect SAMessageViewController::preferredFrameForMenuView(WMPageController&, WMMenuView&) {
    return CGRectMake(0, 0, view()->frame().size.width, 0);
}

CGRect SAMessageViewController::preferredFrameForContentView(WMPageController&, UIScrollView&) {
    const CGSize size = view()->frame().size;
    return CGRectMake(0, 0, size.width, size.height);
}

void SAMessageViewController::menuViewDidSelectedIndex(WMMenuView& menu, NSInteger index, NSInteger currentIndex) {
    if (index == -1) return;
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setInteger(index, "personIndex");
    defaults->synchronize();
    if (index == 1) NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationMessageChangedPersonal);
    WMPageController::menuViewDidSelectedIndex(menu, index, currentIndex);
}
