#pragma once
// Opens the customer-service chat page for the signed-in user from a host page and tells the host which
// status-bar style to use while the chat page is up, through the customer-service chat SDK. The chat
// service's domain, key and id are settings. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIViewController.h"
#include "UdeskSDK/UdeskSDK.h"

// The customer a manager would register with the chat service.
struct SAServiceChatCustomer {
    std::string token;  // decimal text of a fresh 32-bit random number
    std::string nickname;
    std::string phone;
    std::string email;
    std::string description;
};

// The chat SDK's page, as the host's stack shows it.
using SAServiceChatPage = UdeskChatViewController;

class SAServiceChatManager : public std::enable_shared_from_this<SAServiceChatManager> {
public:
    using Ptr = std::shared_ptr<SAServiceChatManager>;
    static constexpr NSTimeInterval timeOutDelay = 10;

    // Keeps the host weakly and its own style, builds the customer from the session and starts the chat
    // SDK with the organisation of the settings and that customer.
    SAServiceChatManager(const UIViewController::Ptr& controller, UIStatusBarStyle statusBarStyle);
    ~SAServiceChatManager();

    // The HUD, a fresh 10 s time-out (replacing a pending one) and the chat page pushed from the host.
    void toServiceChatVc();
    // Dark content (3) on systems 13 and later, else the default style, while the chat page shows;
    // otherwise the host's own style.
    UIStatusBarStyle preferredStatusBarStyle() const;
    // Hides the HUD.
    void timeOutMethod();
    // Dark content (3) on systems 13 and later, else the default style (0).
    static UIStatusBarStyle darkContentStyle();

    bool isServiceChatPage() const { return _isServiceChatPage; }
    bool hasPendingTimeOut() const { return _timeOut.has_value(); }
    UIStatusBarStyle currentBarStyle() const { return _currentBarStyle; }
    const SAServiceChatCustomer& customer() const { return _customer; }
    UIViewController::Ptr controller() const { return _controller.lock(); }

private:
    void cancelTimeOut();
    std::weak_ptr<UIViewController> _controller;
    UIStatusBarStyle _currentBarStyle;
    bool _isServiceChatPage = false;
    std::optional<NSRunLoop::TaskID> _timeOut;
    SAServiceChatCustomer _customer;
    UdeskSDKManager::Ptr _chatManager;
};
