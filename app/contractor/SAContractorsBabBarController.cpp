/*
 * Runs the contractor root: it builds the tabs from a table of class names, then keeps checking
 * whether the account may stay in this mode. viewDidLoad adds the tabs, starts the first check and
 * subscribes to the return to the foreground, which repeats it. A frozen status leads from
 * getUserInfo to alert_show3, from its button to changToUserVC, and on success to a new window
 * root. Replies can arrive after the bar has been replaced, so the callbacks hold it weakly and
 * ask isWindowRoot before they show an alert or switch.
 */
#include "contractor/SAContractorsBabBarController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "contractor/SACertificationInfoModel.h"
#include "contractor/SAContractorsRemoteOperationController.h"
#include "contractor/SAContractorsSeverController.h"
#include "contractor/SAContractorsUserCenterController.h"
#include "network/SABaseModel.h"
#include "network/SAUserInfo.h"
#include "network/requests/SAMineModuleRequest.h"
#include "shell/SASwitchAccountTypeManager.h"
#include "shell/SATabBarStyling.h"

namespace {

// Tab order. Each className must be a key of pageClasses, and the service page has to stay first
// because remoteOperationPage searches the first tab's stack.
constexpr SATabBarStyling::Tab kTabs[] = {
    {"SAContractorsSeverController", "sever", "icon_sever"},
    {"SAContractorsUserCenterController", "mine", "icon_mine"},
};

}  // namespace

// The map is made on the first call and handed out by reference, so a changed entry affects the
// tabs added afterwards.
std::map<std::string, SAContractorsBabBarController::PageFactory>& SAContractorsBabBarController::pageClasses() {
    static std::map<std::string, PageFactory> classes = {
        {"SAContractorsSeverController", [] { return NSNew<SAContractorsSeverController>(); }},
        {"SAContractorsUserCenterController", [] { return NSNew<SAContractorsUserCenterController>(); }},
    };
    return classes;
}

SAContractorsBabBarController::~SAContractorsBabBarController() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void SAContractorsBabBarController::viewDidLoad() {
    UITabBarController::viewDidLoad();
    // shared_from_this needs the controller to be owned by a shared_ptr already when its view
    // loads.
    setDelegate(std::static_pointer_cast<SAContractorsBabBarController>(shared_from_this()));
    addChildVC();
    SATabBarStyling::applyAppearance(*this);
    getUserInfo();
    auto weakSelf = NSWeak(this);
    NSNotificationCenter::defaultCenter()->addObserver(
        weakSelf,
        [weakSelf](const NSNotification&) {
            if (auto self = weakSelf.lock()) self->getUserInfo();
        },
        UIApplicationWillEnterForegroundNotification, nullptr);
}

void SAContractorsBabBarController::addChildVC() {
    for (const auto& tab : kTabs) addChildVC(tab.className, NSLocalizedString(tab.titleKey, ""), tab.imageName);
    SATabBarStyling::styleTabs(*this);
}

void SAContractorsBabBarController::addChildVC(const std::string& childname, const std::string& title,
                                               const std::string& imgname) {
    auto found = pageClasses().find(childname);
    if (found == pageClasses().end()) return;
    SATabBarStyling::addTab(*this, found->second, title, imgname);
}

std::shared_ptr<UIImage> SAContractorsBabBarController::createImageWithColor(const UIColor::Ptr& color) {
    return SATabBarStyling::createImageWithColor(color);
}

bool SAContractorsBabBarController::isWindowRoot() const {
    auto delegate = UIApplication::sharedApplication()->delegate();
    auto window = delegate ? delegate->window() : nullptr;
    return window && window->rootViewController().get() == this;
}

// _isLoading is raised before the request and lowered on each way out, so a second return to the
// foreground during a check sends nothing. A path that left it raised would stop later checks.
void SAContractorsBabBarController::getUserInfo() {
    if (_isLoading) return;
    _isLoading = true;
    const auto account = SAUserInfo::getAccount();
    if (!account || account->empty()) {
        _isLoading = false;
        return;
    }
    auto weakSelf = NSWeak(this);
    SAMineModuleRequest::getCompanyCertificationStateWithParam(
        {{"phone", *account}},
        [weakSelf](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto self = weakSelf.lock();
            if (!self) return;
            // Lowered before the root test, so a bar off the window does not stay marked as
            // loading.
            self->_isLoading = false;
            // The user may have switched meanwhile: a bar that left the window tells nothing and switches nothing.
            if (!self->isWindowRoot()) return;
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            // Another code or a body without a dictionary ends the check quietly, and nothing
            // changes until the next one.
            if (!base || base->code() != 1000 || !base->data().isDictionary()) return;
            const auto record = mj_objectWithKeyValues<SACertificationInfoModel>(base->data());
            if (record && record->status == SACertificationInfoModel::kFrozen) self->alert_show3();
        },
        [weakSelf](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            // The client has told of the failure; the next return to the foreground checks again.
            if (auto self = weakSelf.lock()) self->_isLoading = false;
        });
}

void SAContractorsBabBarController::alert_show3() {
    // After a failed switch the spinner of changToUserVC is still up, and it has to go before the
    // alert.
    STProgressHUD::dismiss();
    auto weakSelf = NSWeak(this);
    _frozenAlert = SAAlertView::showWithTitle("", NSLocalizedString("mine_companyCer_freDes2", ""),
                                              {NSLocalizedString("sure", "")}, [weakSelf](NSInteger) {
                                                  if (auto self = weakSelf.lock()) self->changToUserVC();
                                              });
}

void SAContractorsBabBarController::changToUserVC() {
    STProgressHUD::show();
    auto weakSelf = NSWeak(this);
    SAMineModuleRequest::changeTypeWithParam(
        {{"switchType", "USER"}},
        [weakSelf](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // Comes before the weak test, so the spinner goes even when the bar no longer exists.
            STProgressHUD::dismiss();
            auto self = weakSelf.lock();
            // A bar that is no longer the root must not replace whatever root came since.
            if (!self || !self->isWindowRoot()) return;
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            if (base && base->code() == 1000) {
                SASwitchAccountTypeManager::sharedInstance()->changeRootViewController(1);
                return;
            }
            // A refusal shows the service's message and leaves the contractor bar in place.
            STProgressHUD::saas_showWithStatus(base ? base->msg() : std::string());
        },
        [weakSelf](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            // The alert takes the spinner away itself.
            auto self = weakSelf.lock();
            if (self && self->isWindowRoot()) self->alert_show3();
            else STProgressHUD::dismiss();
        });
}

// Walks the first tab's stack from its root upwards and returns the first match; null when there
// are no tabs, the first is no navigation controller or the page is not in the stack.
std::shared_ptr<SAContractorsRemoteOperationController> SAContractorsBabBarController::remoteOperationPage() const {
    const auto& children = viewControllers();
    if (children.empty()) return nullptr;
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(children.front());
    if (!navigation) return nullptr;
    for (const auto& page : navigation->viewControllers())
        if (auto list = std::dynamic_pointer_cast<SAContractorsRemoteOperationController>(page)) return list;
    return nullptr;
}
