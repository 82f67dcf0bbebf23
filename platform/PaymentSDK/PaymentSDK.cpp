/*
 * Keeps at most one waiting payment, as its completion and URL scheme. payOrder stores them; a
 * test then ends the payment through finishPaymentForTesting, or builds a return URL for
 * processOrderWithPaymentResult, which answers through the completion passed to it and leaves the
 * waiting one alone. The mutex guards _waiting and _scheme, and completions run outside it.
 */
#include "PaymentSDK/PaymentSDK.h"

#include "Foundation/NSURL.h"
#include "SDKRecorder/SDKReturnURL.h"

namespace {

NSDictionary result(const std::string& status, const std::string& memo) {
    return {{"resultStatus", status}, {"memo", memo}, {"result", ""}};
}

}  // namespace

PaymentSDK::Ptr PaymentSDK::defaultService() {
    static Ptr service = NSAlloc<PaymentSDK>();
    return service;
}

void PaymentSDK::payOrder(const std::string& orderStr, const std::string& schemeStr, CompletionBlock completion) {
    _calls.record("payOrder", {{"orderStr", orderStr}, {"schemeStr", schemeStr}});
    std::lock_guard lock(_mutex);
    _waiting = std::move(completion);
    _scheme = schemeStr;
}

void PaymentSDK::processOrderWithPaymentResult(const std::shared_ptr<NSURL>& resultUrl, CompletionBlock completion) {
    _calls.record("processOrderWithPaymentResult", {{"url", resultUrl ? resultUrl->absoluteString() : ""}});
    if (!resultUrl || resultUrl->host() != "safepay" || !completion) return;
    auto parameters = SDKReturnURL::parameters(resultUrl);
    auto status = parameters["resultStatus"];
    // Digits alone make a readable status: "9000" goes through with its memo, while "", "90a0" and
    // "-1" give "4000".
    bool readable = !status.empty() && status.find_first_not_of("0123456789") == std::string::npos;
    completion(readable ? result(status, parameters["memo"]) : result("4000", "the result could not be read"));
}

bool PaymentSDK::hasWaitingPayment() const {
    std::lock_guard lock(_mutex);
    return static_cast<bool>(_waiting);
}

bool PaymentSDK::finishPaymentForTesting(const std::string& resultStatus, const std::string& memo) {
    CompletionBlock completion;
    {
        std::lock_guard lock(_mutex);
        // Taking the completion out under the lock means it is called once at most; calling it
        // after the unlock lets it start another payment without locking the mutex twice.
        completion = std::exchange(_waiting, nullptr);
    }
    if (!completion) return false;
    completion(result(resultStatus, memo));
    return true;
}

std::shared_ptr<NSURL> PaymentSDK::returnURLForTesting(const std::string& resultStatus, const std::string& memo) const {
    std::lock_guard lock(_mutex);
    // _scheme outlives the waiting payment, so the URL can still be made after that has finished.
    return SDKReturnURL::make(_scheme, "safepay", "/", {{"resultStatus", resultStatus}, {"memo", memo}});
}

void PaymentSDK::resetForTesting() {
    std::lock_guard lock(_mutex);
    _waiting = nullptr;
    _scheme.clear();
    _calls.clear();
}
