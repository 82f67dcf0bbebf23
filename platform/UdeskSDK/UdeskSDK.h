#pragma once
// The customer-service chat SDK, as the service pages use it: the organisation (the chat service's domain,
// application key and application id, all settings), the customer the signed-in user is known as, the
// SDK's start with both, and a chat page pushed from a host page with a style, a configuration and the
// host's actions (what to do when the person leaves the chat page).
//
// No chat service is reached. Every call is recorded (UdeskManager::callsForTesting; the key is kept in
// memory only, never logged or shown). The chat page is our own: a page titled as the SDK titled it, with
// a line saying who is chatting; the push's completion runs when the page has appeared, once, and the
// leave action when the person leaves it (the page is popped), once. A chat page is pushed only after the
// SDK started and only from a host inside a navigation stack; otherwise nothing is pushed and the
// completion never runs. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "SDKRecorder/SDKCallLog.h"
#include "UIKit/UIViewController.h"

#include "UIKit/Forward.h"

class UdeskOrganization : public NSObject {
public:
    using Ptr = std::shared_ptr<UdeskOrganization>;
    void initWithUdeskDomain(std::string domain, std::string appKey, std::string appId);
    std::string domain, appKey, appId;
};

class UdeskCustomer : public NSObject {
public:
    using Ptr = std::shared_ptr<UdeskCustomer>;
    std::string sdkToken;
    std::string nickName;
    std::string cellphone;
    std::string email;
    std::string customerDescription;
};

class UdeskManager {
public:
    // The completion (main queue) may be nil.
    static void updateCustomer(const UdeskCustomer::Ptr& customer, std::function<void()> completion = nullptr);
    // False, and not started, without a domain, key or id, or without a customer token.
    static bool initWithOrganization(const UdeskOrganization::Ptr& organization, const UdeskCustomer::Ptr& customer);
    static bool isStarted();
    // The customer the SDK started with (nil before).
    static UdeskCustomer::Ptr customer();

    static SDKCallLog& callsForTesting();
    static void resetForTesting();
};

class UdeskSDKStyle : public NSObject {
public:
    using Ptr = std::shared_ptr<UdeskSDKStyle>;
    static Ptr customStyle();
    std::shared_ptr<UIColor> titleColor;
    std::shared_ptr<UIColor> navBackButtonColor;
    std::shared_ptr<UIColor> transferButtonColor;
    std::shared_ptr<UIColor> navRightButtonColor;
    std::shared_ptr<UIColor> recordViewColor;
};

class UdeskSDKConfig : public NSObject {
public:
    using Ptr = std::shared_ptr<UdeskSDKConfig>;
    static Ptr customConfig();
};

class UdeskSDKActionConfig : public NSObject {
public:
    using Ptr = std::shared_ptr<UdeskSDKActionConfig>;
    std::function<void()> leaveChatViewControllerBlock;
};

// The chat page the SDK pushes.
class UdeskChatViewController : public UIViewController {
public:
    using Ptr = std::shared_ptr<UdeskChatViewController>;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    UdeskSDKStyle::Ptr style;
    std::function<void()> onShown;
    std::function<void()> onLeave;
};

class UdeskSDKManager : public NSObject {
public:
    using Ptr = std::shared_ptr<UdeskSDKManager>;
    void initWithSDKStyle(UdeskSDKStyle::Ptr style, UdeskSDKConfig::Ptr config, UdeskSDKActionConfig::Ptr actionConfig);
    void pushUdeskInViewController(const std::shared_ptr<UIViewController>& viewController, std::function<void()> completion);
    // The page pushed last, while it lives.
    UdeskChatViewController::Ptr chatViewController() const { return _chat.lock(); }

private:
    UdeskSDKStyle::Ptr _style;
    UdeskSDKConfig::Ptr _config;
    UdeskSDKActionConfig::Ptr _actionConfig;
    std::weak_ptr<UdeskChatViewController> _chat;
};
