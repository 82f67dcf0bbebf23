// The home page's side of the start-up prompts: it shows what the prompt chain hands out, one at a time,
// and tells the chain when the user has dealt with it. A prompt handed out while the user is away from a tab
// root waits until the home page shows again.
#include "home/SAHomeViewContrller.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "account/SAAgreementLinks.h"
#include "account/SAChangePwdViewController.h"
#include "account/SAInputPhoneViewController.h"
#include "common/alerts/SAAlertManager.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "home/SAGuideAddDeviceViewController.h"
#include "home/SAHomeUpdateAlert.h"
#include "mine/SAUpdateAgreementView.h"
#include "network/SAAppSettings.h"
#include "network/SABaseModel.h"
#include "network/SAUserInfo.h"
#include "network/requests/SAMineModuleRequest.h"
#include "network/requests/SAShareRequest.h"
#include "shell/SATabBarController.h"
#include "shell/SAWebViewController.h"
#include "shell/UIWindow+Extension.h"

namespace {

// A reply that cannot be mapped to the base model counts as a failure, just like one with a code
// other than 1000.
bool replyIsSuccess(const PlistValue& reply) {
    auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
    return answer && answer->code() == 1000;
}

// The prompt types of the chain's items.
enum : NSInteger { kAgreement = 1, kVersion = 2, kBindPhone = 3, kWeakPassword = 4, kMultiBind = 5, kGuide = 6 };

}  // namespace

// A new card of the type, or nil while one of that type is on screen: the home page showing again re-shows the current
// prompt, which may still be up.
SAHomeUpdateAlert::Ptr SAHomeViewContrller::promptCard(NSInteger type) {
    // Being up takes both tests: a card cleared by removeShownPrompts keeps isShow but has lost
    // its superview. Without the superview test, a prompt hidden by a push could not come back.
    if (auto shown = _promptCard.lock(); shown && shown->type() == type && shown->isShow() && shown->superview())
        return nullptr;
    auto alert = NSAlloc<SAHomeUpdateAlert>();
    alert->initWithType(type);
    // The page keeps only a weak reference, so remembering the card does not keep it alive. A null
    // result tells callers to leave the card that is up, and its handler, alone.
    _promptCard = alert;
    return alert;
}

// After every profile answer that keeps the user root: the chain refreshes what it knows and hands out the
// next due prompt (none once it has ended).
void SAHomeViewContrller::startAlertChain() { homeAlertManager()->startLoadData(); }

void SAHomeViewContrller::nes_alert() {
    auto weak = NSWeak<SAHomeViewContrller>(this);
    // The page holds the manager, and the manager holds this block. Capturing the page strongly
    // would tie the two into a cycle.
    homeAlertManager()->setDataFinishHandler([weak](const SAHomeAlertManagerItem::Ptr& item) {
        auto page = weak.lock();
        if (!page) return;
        auto window = UIApplication::sharedApplication()->keyWindow();
        auto tabs = std::dynamic_pointer_cast<SATabBarController>(window ? window->rootViewController() : nullptr);
        auto navigation = tabs ? std::dynamic_pointer_cast<UINavigationController>(tabs->selectedViewController()) : nullptr;
        // One controller on the stack means the selected tab, whichever it is, is at its root.
        // With two or more, nothing is stored here: the item stays the manager's current one, and
        // showAlertWhichHasNotShow asks for it again.
        if (navigation && navigation->viewControllers().size() < 2) page->showAlert(item);
    });
    homeAlertManager()->setAgreementHander([weak] {
        // False records the agreement without moving the chain on.
        if (auto page = weak.lock()) page->uploadAgreementVersion(false);
    });
}

void SAHomeViewContrller::showAlertWhichHasNotShow() {
    const auto& item = homeAlertManager()->currentItem();
    if (item && item->needAlert) showAlert(item);
}

void SAHomeViewContrller::showAlert(const SAHomeAlertManagerItem::Ptr& item) {
    if (!item || !item->needAlert) return;
    // These numbers belong to the chain and differ from the card types: weak password is 4 here
    // but card 2, and multi-binding is 5 here but card 1. Only phone binding is 3 in both.
    switch (item->type) {
        case kAgreement:
            updateAgreementView();
            _agreementView->showWindow();
            break;
        case kVersion:
            acAlert();
            break;
        case kBindPhone:
            toBindPhone();
            break;
        case kWeakPassword:
            changeWeakPwd();
            break;
        case kMultiBind:
            deleteUserError();
            break;
        case kGuide:
            guideAlert();
            break;
        default:
            break;
    }
}

// "pushvc": a page is pushed over a tab root; the chain's prompts leave the window and come back with the
// home page.
void SAHomeViewContrller::hideAlert() {
    // The chain is not advanced, so the current item remains current and viewWillAppear can show
    // it again.
    SAHomeUpdateAlert::removeShownPrompts();
    if (_agreementView) _agreementView->removeFromSuperview();
}

void SAHomeViewContrller::updateAgreementView() {
    // The view is built once and then reused. Taking it out of the window keeps both the object
    // and its callback for the next showWindow.
    if (_agreementView) return;
    _agreementView = NSAlloc<SAUpdateAgreementView>();
    _agreementView->initWithFrame(UIScreen::mainScreen()->bounds());
    auto weak = NSWeak<SAHomeViewContrller>(this);
    _agreementView->setClickCallBack([weak](NSInteger choice) {
        auto page = weak.lock();
        if (!page) return;
        // Choice 3 agrees and moves on. Choices 1 and 2 only open a document, so the agreement
        // stays the chain's current item.
        if (choice == 3) page->uploadAgreementVersion(true);
        else if (choice == 1 || choice == 2) page->gotoRulyVCWithType(choice);
    });
}

void SAHomeViewContrller::uploadAgreementVersion(bool next) {
    // The chain moves on before the request is sent, so the next prompt does not wait for the
    // network and a failed upload does not hold it back.
    if (next) homeAlertManager()->nextAction();
    SAShareRequest::agreeAgreementUrlWithParame(
        NSDictionary{{"type", "1"}},
        [](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // The stored update key is rewritten only after a reply with code 1000. After a
            // refusal or a network error it keeps its value.
            if (!replyIsSuccess(reply)) return;
            auto defaults = NSUserDefaults::standardUserDefaults();
            defaults->setObject(PlistValue(std::string()), "SAAgreementUpdateKey");
            defaults->synchronize();
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
}

void SAHomeViewContrller::gotoRulyVCWithType(NSInteger type) {
    // A type other than 1 is treated as 2. A stored link wins, and the page under the web base URL
    // is used only when none is stored.
    std::string link = SAAgreementLinks::storedLink(type == 1 ? 1 : 2);
    if (link.empty())
        link = SAAppSettings::shared().webBaseURL +
               (type == 1 ? "/privacy/PermissionSpec.html" : "/privacy/PrivacyProtocol.html");
    auto web = NSNew<SAWebViewController>();
    web->loadWebURLSring(link);
    // The view goes before the push. As the chain has not advanced, returning to the home page can
    // put it up again.
    if (_agreementView) _agreementView->removeFromSuperview();
    if (auto navigation = navigationController()) navigation->pushViewController(web, true);
}

void SAHomeViewContrller::acAlert() {
    auto weak = NSWeak<SAHomeViewContrller>(this);
    SAAlertManager::showAppUpdateAlert(homeAlertManager()->acVersionItem()->acModel, [weak](NSInteger choice) {
        auto page = weak.lock();
        // Only choice 0 advances the chain. After another choice the version item stays current
        // and may be shown again when the page reappears.
        if (page && choice == 0) page->homeAlertManager()->nextAction();
    });
}

void SAHomeViewContrller::toBindPhone() {
    auto alert = promptCard(3);
    if (!alert) return;
    auto weak = NSWeak<SAHomeViewContrller>(this);
    alert->setHandler([weak](NSInteger, bool left) {
        auto page = weak.lock();
        if (!page) return;
        // The right button goes on to the phone page. The left one ends the session instead: the
        // token is cleared first, then the window's root is switched, and the chain is not
        // advanced.
        if (!left) {
            page->toPhoneVc();
            return;
        }
        SAUserInfo::clearUserToken();
        if (auto window = UIApplication::sharedApplication()->keyWindow()) UIWindowExtension::switchRootViewController(window);
    });
    alert->show();
}

void SAHomeViewContrller::toPhoneVc() {
    auto phone = NSNew<SAInputPhoneViewController>();
    phone->setIsFirstBind(true);
    auto weak = NSWeak<SAHomeViewContrller>(this);
    phone->setHandler([weak](bool bound) {
        auto page = weak.lock();
        if (!page) return;
        // Leaving without a bound phone brings the card back, so this step of the chain is passed
        // only by binding.
        if (bound) page->homeAlertManager()->nextAction();
        else page->toBindPhone();
    });
    if (auto navigation = navigationController()) navigation->pushViewController(phone, true);
}

void SAHomeViewContrller::changeWeakPwd() {
    auto alert = promptCard(2);
    if (!alert) return;
    auto weak = NSWeak<SAHomeViewContrller>(this);
    alert->setHandler([weak](NSInteger, bool left) {
        auto page = weak.lock();
        if (!page) return;
        // The left button skips the change and advances the chain. The right one opens the
        // password page with the item still current.
        if (left) page->homeAlertManager()->nextAction();
        else page->toChangePwdVc();
    });
    alert->show();
}

void SAHomeViewContrller::toChangePwdVc() {
    auto change = NSNew<SAChangePwdViewController>();
    change->setIsFromHomeToUpdate(true);
    auto weak = NSWeak<SAHomeViewContrller>(this);
    change->setHandler([weak](bool) {
        // The flag is ignored: whenever the password page calls back, the card is offered again,
        // and its left button is then the way on.
        if (auto page = weak.lock()) page->changeWeakPwd();
    });
    if (auto navigation = navigationController()) navigation->pushViewController(change, true);
}

void SAHomeViewContrller::deleteUserError() {
    auto alert = promptCard(1);
    if (!alert) return;
    auto weak = NSWeak<SAHomeViewContrller>(this);
    alert->setHandler([weak](NSInteger, bool left) {
        auto page = weak.lock();
        if (!page) return;
        // Skipping advances at once, while the right button asks for a second confirmation before
        // anything is cleared.
        if (left) page->homeAlertManager()->nextAction();
        else page->sureToDeleteMultiUser();
    });
    alert->show();
}

void SAHomeViewContrller::sureToDeleteMultiUser() {
    auto weak = NSWeak<SAHomeViewContrller>(this);
    SAAlertView::showWithTitle(NSLocalizedString("sure_to_delete_mulit_user", ""), "",
                               {NSLocalizedString("cancel", ""), NSLocalizedString("sure", "")},
                               [weak](NSInteger index) {
                                   auto page = weak.lock();
                                   if (!page) return;
                                   // Index 1 is the second title, the confirming one. Any other
                                   // index drops the clearing but still advances, so the chain
                                   // cannot stall here.
                                   if (index == 1) page->nes_sureToDeleteMultiUser();
                                   else page->homeAlertManager()->nextAction();
                               });
}

void SAHomeViewContrller::nes_sureToDeleteMultiUser() {
    STProgressHUD::show();
    auto weak = NSWeak<SAHomeViewContrller>(this);
    SAMineModuleRequest::clearMultiBind(
        NSDictionary{},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            if (replyIsSuccess(reply)) STProgressHUD::saas_showWithStatus(NSLocalizedString("cloud_unbind_success", ""));
            // The chain advances whether the server accepted or refused; only the success message
            // depends on the code. The failure block below advances as well.
            if (auto page = weak.lock()) page->homeAlertManager()->nextAction();
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            if (auto page = weak.lock()) page->homeAlertManager()->nextAction();
            STProgressHUD::dismiss();
        });
}

void SAHomeViewContrller::guideAlert() {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The guide is shown once for these defaults. Later rounds pass straight to the next item,
    // since the chain waits for nextAction.
    if (defaults->boolForKey(SAHomeAlertManager::guideShownKey)) {
        homeAlertManager()->nextAction();
        return;
    }
    // The flag is stored before the guide appears, so an app closed in the middle of it does not
    // show it again.
    defaults->setBool(true, SAHomeAlertManager::guideShownKey);
    defaults->synchronize();
    auto guide = NSNew<SAGuideAddDeviceViewController>();
    guide->setHeadViewY(headerView() ? headerView()->frame().origin.y : 0);
    guide->setMaskBackgroundColor(UIColor::colorWithWhite(0, 0.8));
    auto weak = NSWeak<SAHomeViewContrller>(this);
    guide->setDidDisappear([weak](GuideMaskViewController&) {
        // The chain waits until the mask reports that it has gone, so the next prompt does not
        // come up over the guide.
        if (auto page = weak.lock()) page->homeAlertManager()->nextAction();
    });
    // Kept as a weak reference, through which viewWillDisappear hides a guide that is still up.
    _deviceVC = guide;
    guide->show();
}
