/*
 * Matches payment results to the pages that asked for them. Each payment waits in a process-wide
 * list under its own id until a result arrives, either from the pay call or through an opened URL.
 * It is taken off the list before its page is told, so a second result for it finds nothing. The
 * list and the id counter are shared without a lock, so calls belong on one thread.
 */
#include "shell/PaymentSDK+GYAdd.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "Foundation/NSURL.h"

namespace {

struct Waiting {
    uint64_t id = 0;
    PaymentSDKGYAdd::Callback callback;
    PaymentSDKGYAdd::OrderConfirmation confirmation;
};

std::vector<Waiting>& waiting() {
    static std::vector<Waiting> payments;
    return payments;
}

uint64_t nextId = 1;

// A result without a status counts as unpaid.
bool isPaidStatus(const NSDictionary& resultDic) {
    auto status = resultDic.find("resultStatus");
    return status != resultDic.end() && status->second.integerValue() == 9000;
}

// Tells the page once. "Paid" needs both the payment's word and the service's.
void deliver(Waiting payment, bool reportedPaid) {
    if (!payment.callback) return;
    // A reported payment without a confirmation to ask is also told as unpaid.
    if (!reportedPaid || !payment.confirmation) {
        payment.callback(false);
        return;
    }
    // Shared and emptied on first use, so a confirmation that answers twice still tells the page
    // once.
    auto callback = std::make_shared<PaymentSDKGYAdd::Callback>(std::move(payment.callback));
    payment.confirmation([callback](bool paid) {
        if (auto told = std::exchange(*callback, nullptr)) told(paid);
    });
}

std::optional<Waiting> take(uint64_t id) {
    auto& payments = waiting();
    auto found = std::find_if(payments.begin(), payments.end(), [id](const Waiting& w) { return w.id == id; });
    if (found == payments.end()) return std::nullopt;
    Waiting payment = std::move(*found);
    payments.erase(found);
    return payment;
}

void checkResult(uint64_t id, const NSDictionary& resultDic) {
    if (auto payment = take(id)) deliver(std::move(*payment), isPaidStatus(resultDic));
}

}  // namespace

void PaymentSDKGYAdd::gyAdd_sendPayWithOrderInfo(const std::string& orderInfo, const std::string& appScheme,
                                                 Callback callbackConfig, OrderConfirmation confirmation) {
    // The SDK forgets a payment that a newer one replaces; its page hears what the service knows of it.
    auto earlier = std::exchange(waiting(), {});
    // Passing true leaves the decision to each payment's confirmation. The list is already empty,
    // so a callback that starts another payment does not disturb this loop.
    for (auto& payment : earlier) deliver(std::move(payment), true);
    uint64_t id = nextId++;
    // Stored before the pay call, so even a result delivered during that call finds its entry.
    waiting().push_back({id, std::move(callbackConfig), std::move(confirmation)});
    PaymentSDK::defaultService()->payOrder(orderInfo, appScheme,
                                           [id](const NSDictionary& resultDic) { checkResult(id, resultDic); });
}

void PaymentSDKGYAdd::gyAdd_handleOpenURL(const std::shared_ptr<NSURL>& url) {
    if (!url || url->host() != "safepay") return;
    PaymentSDK::defaultService()->processOrderWithPaymentResult(
        url, [](const NSDictionary& resultDic) { _gyAdd_checkResultWithDict(resultDic); });
}

void PaymentSDKGYAdd::_gyAdd_checkResultWithDict(const NSDictionary& resultDic) {
    if (waiting().empty()) return;
    // No id comes with this result, so it is credited to the newest payment.
    checkResult(waiting().back().id, resultDic);
}

size_t PaymentSDKGYAdd::waitingCountForTesting() { return waiting().size(); }

void PaymentSDKGYAdd::resetForTesting() { waiting().clear(); }
