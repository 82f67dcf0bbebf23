#pragma once
// The road of every cloud-storage payment: an order request (a new purchase, or "order/pay" for an order that
// exists) sent under the spinner, its reply read, the service's "prepayInfo" handed to the payment glue with
// the scheme "TEEL15442413", and the outcome told to the page as paid or not paid.
//
// "Paid" is what the service says of the order when the payment ends ("order/info" answering "orderStatus"
// "PAID"), never the payment app's word alone: a return URL any program can open proves nothing. On paid the
// step posts "SANotificationCloudStorageBuySuccess" with the caller's object before the reaction runs.
//
// A reply with an error code, or a 1000 reply without its "prepayInfo" or order number, shows the error text
// and starts nothing. The reaction keeps whatever it captures until the payment ends; a page that has left
// its stack meanwhile should only show its text (isOnNavigationStack). Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "network/SAServiceRequestManager.h"

class UINavigationController;
class UIViewController;

class SACloudPaymentStep {
public:
    static constexpr const char* appScheme = "TEEL15442413";
    static constexpr const char* buySuccessNotification = "SANotificationCloudStorageBuySuccess";

    // paid, and the number of the order the payment was for.
    using Reaction = std::function<void(bool paid, const std::string& orderNumber)>;

    struct Options {
        // Posted as the notification's object on paid (nil: none).
        std::shared_ptr<NSObject> notificationObject;
        // The text HUD shown just before the payment starts ("cloud_service_buy_tips1" for a new order);
        // empty shows nothing.
        std::string startText;
    };

    // A new order: spinner, the purchase request with the body, then the step. The order number is the reply's.
    static void purchase(const NSDictionary& body, Options options, Reaction reaction);
    // An existing order: spinner, "order/pay" {"orderNumber"}, then the step. An empty number starts nothing.
    static void payOrder(const std::string& orderNumber, Options options, Reaction reaction);

    // The step after an order request's reply (the HUD is hidden here). `orderNumber` is the number the caller
    // knows already ("order/pay"); empty takes the reply's "data"."orderNumber".
    static void handleOrderReply(const PlistValue& reply, const std::string& orderNumber, Options options,
                                 Reaction reaction);
    // The order request's failure block: hides the HUD; the request layer reports the network error.
    static SARequestFail transportFailure();

    // Asks "order/info" about the order and answers paid only for "orderStatus" "PAID" (a failure: not paid).
    static void confirmOrder(const std::string& orderNumber, std::function<void(bool paid)> answer);

    // The page is still in the stack of its navigation controller.
    static bool isOnNavigationStack(const std::shared_ptr<UIViewController>& page);
    // Pops, animated, to the first SACloudStorageController from the root upwards, or to the root.
    static void popToCloudStorage(const std::shared_ptr<UINavigationController>& navigation);
};
