/*
 * Carries a payment from the order request to a confirmed outcome through a chain of callbacks,
 * keeping no state of its own between them. purchase and payOrder send different requests but both
 * end in handleOrderReply, which checks the reply and starts the payment. The payment glue gets
 * two blocks there: one reports the outcome, the other asks the service about the order through
 * confirmOrder. The blocks capture their values by copy, because the call that made them may have
 * returned before they run.
 */
#include "cloud/SACloudPaymentStep.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "MJExtension/MJExtension.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIViewController.h"
#include "cloud/SACloudStorageController.h"
#include "common/hud/STProgressHUD.h"
#include "network/SABaseModel.h"
#include "network/requests/SACloudStorageRequest.h"
#include "shell/PaymentSDK+GYAdd.h"

namespace {

// A member of a reply's "data" as text (a number as its digits); empty when absent or of another kind.
std::string paymentDataText(const PlistValue& data, const char* key) {
    if (!data.isDictionary()) return {};
    std::string text;
    return MJExtensionDetail::readText(data[key], text) ? text : std::string();
}

}  // namespace

void SACloudPaymentStep::purchase(const NSDictionary& body, Options options, Reaction reaction) {
    STProgressHUD::show();
    SACloudStorageRequest::openCloudStorageWithParame(
        body,
        [options, reaction](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // The empty number tells handleOrderReply to read it from the reply, as a new order
            // has none before that.
            handleOrderReply(reply, {}, options, reaction);
        },
        transportFailure());
}

void SACloudPaymentStep::payOrder(const std::string& orderNumber, Options options, Reaction reaction) {
    // Checked before the spinner appears, so this exit has nothing to hide.
    if (orderNumber.empty()) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("cloud_service_order_broken", ""));
        return;
    }
    STProgressHUD::show();
    SACloudStorageRequest::payCloudStorageOrderWithParame(
        NSDictionary{{"orderNumber", orderNumber}},
        [orderNumber, options, reaction](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            handleOrderReply(reply, orderNumber, options, reaction);
        },
        transportFailure());
}

SARequestFail SACloudPaymentStep::transportFailure() {
    return [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); };
}

// The reaction is called only from the payment's outcome block. Each early return shows a text and
// leaves it uncalled, so a page can't rely on it to undo what it did before the request.
void SACloudPaymentStep::handleOrderReply(const PlistValue& reply, const std::string& orderNumber, Options options,
                                          Reaction reaction) {
    // Comes before the checks, so that it hides the spinner and not the error text one of them may
    // show.
    STProgressHUD::dismiss();
    auto model = mj_objectWithKeyValues<SABaseModel>(reply);
    if (!model) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("cloud_service_order_broken", ""));
        return;
    }
    if (model->code() != 1000) {
        STProgressHUD::saas_otherShowErrorWithStatus(model->msg());
        return;
    }
    const std::string prepayInfo = paymentDataText(model->data(), "prepayInfo");
    // The caller's number wins over the reply's: after payOrder with "A17" the order confirmed and
    // reported is "A17", whatever number the reply carries.
    const std::string number = orderNumber.empty() ? paymentDataText(model->data(), "orderNumber") : orderNumber;
    // Without either there is nothing to pay, or no order to ask about afterwards.
    if (prepayInfo.empty() || number.empty()) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("cloud_service_order_broken", ""));
        return;
    }
    if (!options.startText.empty()) STProgressHUD::saas_showWithStatus(options.startText);
    // Taken out by itself so that the outcome block doesn't have to keep the whole options.
    auto object = options.notificationObject;
    PaymentSDKGYAdd::gyAdd_sendPayWithOrderInfo(
        prepayInfo, appScheme,
        [number, object, reaction](bool paid) {
            // Listeners hear of the purchase before the page reacts. An empty reaction is allowed,
            // and the notification is still posted.
            if (paid) NSNotificationCenter::defaultCenter()->postNotificationName(buySuccessNotification, object);
            if (reaction) reaction(paid, number);
        },
        [number](std::function<void(bool)> answer) { confirmOrder(number, std::move(answer)); });
}

void SACloudPaymentStep::confirmOrder(const std::string& orderNumber, std::function<void(bool paid)> answer) {
    // The success and failure blocks both need the callback, so they share one copy of it.
    auto told = std::make_shared<std::function<void(bool)>>(std::move(answer));
    SACloudStorageRequest::getCloudStorageOrderDetailWithParame(
        NSDictionary{{"orderNumber", orderNumber}},
        [orderNumber, told](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            const bool ok = model && model->code() == 1000;
            // Gives the reference below something to refer to when the reply failed. It isn't a
            // dictionary, so both texts read from it are empty and the answer is not paid.
            const PlistValue empty;
            const PlistValue& data = ok ? model->data() : empty;
            const std::string about = paymentDataText(data, "orderNumber");
            // A reply that names no order is accepted, one that names another is not. Asked about
            // "A17", "PAID" without a number counts as paid, while "PAID" for "B20" does not.
            const bool paid = ok && paymentDataText(data, "orderStatus") == "PAID" && (about.empty() || about == orderNumber);
            if (*told) (*told)(paid);
        },
        [told](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            if (*told) (*told)(false);
        });
}

// Looks for this very page object. A null page, or one without a navigation controller, gives
// false.
bool SACloudPaymentStep::isOnNavigationStack(const std::shared_ptr<UIViewController>& page) {
    auto navigation = page ? page->navigationController() : nullptr;
    if (!navigation) return false;
    const auto& stack = navigation->viewControllers();
    return std::find(stack.begin(), stack.end(), page) != stack.end();
}

void SACloudPaymentStep::popToCloudStorage(const std::shared_ptr<UINavigationController>& navigation) {
    if (!navigation) return;
    // With the stack root, storage page, order page, result page, this pops the last two in one
    // step. The root is the fallback when no storage page is found.
    for (const auto& page : navigation->viewControllers()) {
        if (std::dynamic_pointer_cast<SACloudStorageController>(page)) {
            navigation->popToViewController(page, true);
            return;
        }
    }
    navigation->popToRootViewControllerAnimated(true);
}
