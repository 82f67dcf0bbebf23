/*
 * Records customer-service calls in one shared log and pushes a simple chat page with a single
 * label. A valid initWithOrganization stores the customer, and that stored pointer is the whole
 * started state: isStarted tests it and the page reads the nickname from it. UdeskSDKManager keeps
 * the style and action settings and hands what the page needs to each one it pushes. The start
 * must therefore have succeeded before a push, or the push is only recorded.
 */
#include "UdeskSDK/UdeskSDK.h"

#include "Foundation/NSDispatch.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"

namespace {

UdeskCustomer::Ptr& startedCustomer() {
    static UdeskCustomer::Ptr customer;
    return customer;
}

NSDictionary customerArguments(const UdeskCustomer::Ptr& customer) {
    // Without a customer the call is still recorded, just with no customer fields.
    if (!customer) return {};
    return {{"sdkToken", customer->sdkToken},
            {"nickName", customer->nickName},
            {"cellphone", customer->cellphone},
            {"email", customer->email},
            {"customerDescription", customer->customerDescription}};
}

}  // namespace

void UdeskOrganization::initWithUdeskDomain(std::string domain_, std::string appKey_, std::string appId_) {
    domain = std::move(domain_);
    appKey = std::move(appKey_);
    appId = std::move(appId_);
}

SDKCallLog& UdeskManager::callsForTesting() {
    static SDKCallLog log;
    return log;
}

void UdeskManager::updateCustomer(const UdeskCustomer::Ptr& customer, std::function<void()> completion) {
    callsForTesting().record("updateCustomer", customerArguments(customer));
    // Queued rather than called here, so the completion runs on the main queue whichever thread
    // made the call. The stored customer is not touched by an update.
    if (completion) dispatch_async(dispatch_get_main_queue(), std::move(completion));
}

bool UdeskManager::initWithOrganization(const UdeskOrganization::Ptr& organization, const UdeskCustomer::Ptr& customer) {
    auto arguments = customerArguments(customer);
    if (organization) {
        arguments["domain"] = organization->domain;
        arguments["appKey"] = organization->appKey;
        arguments["appId"] = organization->appId;
    }
    callsForTesting().record("initWithOrganization", arguments);
    // Checked after the recording, so a refused start is in the log as well. It takes all three
    // organization fields, a customer and a non-empty token.
    bool valid = organization && !organization->domain.empty() && !organization->appKey.empty() &&
                 !organization->appId.empty() && customer && !customer->sdkToken.empty();
    // A refused start leaves an earlier customer in place, so isStarted can be true after this has
    // returned false; a later valid start replaces the customer.
    if (valid) startedCustomer() = customer;
    return valid;
}

bool UdeskManager::isStarted() { return startedCustomer() != nullptr; }

UdeskCustomer::Ptr UdeskManager::customer() { return startedCustomer(); }

void UdeskManager::resetForTesting() {
    startedCustomer().reset();
    callsForTesting().clear();
}

UdeskSDKStyle::Ptr UdeskSDKStyle::customStyle() {
    auto style = NSAlloc<UdeskSDKStyle>();
    style->titleColor = UIColor::whiteColor();
    style->navBackButtonColor = UIColor::whiteColor();
    style->transferButtonColor = UIColor::whiteColor();
    style->navRightButtonColor = UIColor::whiteColor();
    style->recordViewColor = UIColor::colorWithWhite(0.95, 1);
    return style;
}

UdeskSDKConfig::Ptr UdeskSDKConfig::customConfig() { return NSAlloc<UdeskSDKConfig>(); }

void UdeskChatViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle("在线客服");
    view()->setBackgroundColor(style && style->recordViewColor ? style->recordViewColor : UIColor::whiteColor());
    // Leaves 16 points on each side: a view 375 wide gets a label of 343.
    auto label = UILabel::labelWithFrame(CGRectMake(16, 16, view()->bounds().size.width - 32, 40));
    auto customer = UdeskManager::customer();
    label->setText(customer && !customer->nickName.empty() ? customer->nickName : "在线客服");
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextColor(style && style->titleColor ? style->titleColor : UIColor::blackColor());
    view()->addSubview(label);
}

void UdeskChatViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // viewDidAppear comes again when a page pushed on top of this one is popped. Emptying onShown
    // before the call makes the completion run at the first appearance only.
    if (auto shown = std::exchange(onShown, nullptr)) shown();
}

void UdeskChatViewController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    // The view also disappears when another page covers it. Only removal from the parent counts as
    // leaving, so until then onLeave is kept for later.
    if (!isMovingFromParentViewController()) return;
    if (auto leave = std::exchange(onLeave, nullptr)) leave();
}

void UdeskSDKManager::initWithSDKStyle(UdeskSDKStyle::Ptr style, UdeskSDKConfig::Ptr config,
                                       UdeskSDKActionConfig::Ptr actionConfig) {
    // A missing style or config gets the default, while a missing actionConfig stays null and is
    // checked at the push.
    _style = style ? std::move(style) : UdeskSDKStyle::customStyle();
    _config = config ? std::move(config) : UdeskSDKConfig::customConfig();
    _actionConfig = std::move(actionConfig);
}

void UdeskSDKManager::pushUdeskInViewController(const std::shared_ptr<UIViewController>& viewController,
                                                std::function<void()> completion) {
    auto navigation = viewController ? viewController->navigationController() : nullptr;
    // Recorded before the check below, so a refused push shows in the log which condition failed.
    UdeskManager::callsForTesting().record("pushUdeskInViewController", {{"started", UdeskManager::isStarted()},
                                                                         {"navigation", navigation != nullptr}});
    // On this return the completion is dropped without being called.
    if (!navigation || !UdeskManager::isStarted()) return;
    auto chat = NSNew<UdeskChatViewController>();
    // The page gets its style and callbacks before the push, because viewDidLoad reads the style
    // once and viewDidAppear takes onShown; a later initWithSDKStyle does not restyle a page
    // already pushed.
    chat->style = _style;
    chat->onShown = std::move(completion);
    if (_actionConfig) chat->onLeave = _actionConfig->leaveChatViewControllerBlock;
    _chat = chat;
    navigation->pushViewController(chat, true);
}
