#pragma once
// The payment SDK's service, as far as the application uses it: paying an order text (the service's
// prepared payment) from the application's URL scheme, and reading the result the payment application
// hands back by opening "<scheme>://safepay/?...".
//
// No payment application is on this machine and nothing is paid. Every call is recorded (calls). A
// payment waits until a test finishes it: through the payment's own completion (finishPaymentForTesting,
// as when the SDK paid in its web page) or through the return URL (returnURLForTesting, which the
// application hands to processOrderWithPaymentResult). Results are dictionaries with "resultStatus"
// (text, "9000" paid, "6001" cancelled, "4000" failed), "memo" and "result". A return URL without a
// readable status gives "4000". Completions run on the caller's thread, at once. Thread-safe.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "SDKRecorder/SDKCallLog.h"

#include "Foundation/Forward.h"

class PaymentSDK : public NSObject {
public:
    using Ptr = std::shared_ptr<PaymentSDK>;
    using CompletionBlock = std::function<void(const NSDictionary& resultDic)>;

    static Ptr defaultService();

    // A newer payment replaces a waiting one, whose completion is never called.
    void payOrder(const std::string& orderStr, const std::string& schemeStr, CompletionBlock completion);
    // Only "safepay" URLs carry a result; others are left alone and the completion is not called.
    void processOrderWithPaymentResult(const std::shared_ptr<NSURL>& resultUrl, CompletionBlock completion);

    // Tests.
    SDKCallLog& calls() { return _calls; }
    bool hasWaitingPayment() const;
    // The waiting payment's completion gets the result; false when none waits.
    bool finishPaymentForTesting(const std::string& resultStatus, const std::string& memo = {});
    // The URL the payment application opens with the result, on the waiting (else last) payment's scheme.
    std::shared_ptr<NSURL> returnURLForTesting(const std::string& resultStatus, const std::string& memo = {}) const;
    void resetForTesting();

private:
    mutable std::mutex _mutex;
    SDKCallLog _calls;
    CompletionBlock _waiting;
    std::string _scheme;
};
