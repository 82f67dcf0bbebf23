#include "messagecenter/SAMessageViewController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "common/hud/STProgressHUD.h"
#include "home/SAHomeViewContrller.h"
#include "messages/list/SAMessageWarnViewController.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "network/requests/SAMessageRequest.h"

SAMessageViewController::~SAMessageViewController() {
    auto center = NSNotificationCenter::defaultCenter();
    for (const auto& token : _observers) center->removeObserver(token);
}

void SAMessageViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    // The navigation's back button, named for the steps scripts.
    for (const auto& item : navigationItem()->leftBarButtonItems())
        if (item && item->customView()) item->customView()->setAccessibilityIdentifier("messageCenterBack");
    // The alarm page is the centre's first page.
    _warnPage = NSNew<SAMessageWarnViewController>();
    addChildViewController(_warnPage);
    _warnPage->view()->setFrame(view()->bounds());
    view()->addSubview(_warnPage->view());
    _warnPage->didMoveToParentViewController(self<UIViewController>());
    loadData();
    auto center = NSNotificationCenter::defaultCenter();
    auto weak = NSWeak<SAMessageViewController>(this);
    for (const char* name : {SANotificationDeleteDeviceComplete, SANotificationAddDeviceComplete,
                             SANotificationMessageChanged, SANotificationMessageNewReceive})
        _observers.push_back(center->addObserverForName(name, nullptr, dispatch_get_main_queue(), [weak](const NSNotification&) {
            if (auto page = weak.lock()) page->loadData();
        }));
}

void SAMessageViewController::viewDidLayoutSubviews() {
    SABaseViewController::viewDidLayoutSubviews();
    if (_warnPage) _warnPage->view()->setFrame(view()->bounds());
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
