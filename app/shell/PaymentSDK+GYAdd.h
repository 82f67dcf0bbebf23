#pragma once
// The payment glue (PaymentSDK(GYAdd)): starts a payment of an order and reduces the result, from the
// SDK's completion or from the payment application's return URL (host "safepay"), to paid or not paid
// for the page that waits.
//
// A status of 9000 alone does not make an order paid: the caller's confirmation (its question to the
// service about the order) must answer yes. Each payment keeps its own callback: a second payment started
// while one waits does not take the first page's; the first page is then told what the service says of
// its order. A result reaches a page once. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/PlistValue.h"
#include "PaymentSDK/PaymentSDK.h"

#include "Foundation/Forward.h"

namespace PaymentSDKGYAdd {

// Asks the service whether the order was paid; answers once, on the main queue.
using OrderConfirmation = std::function<void(std::function<void(bool paid)> answer)>;
using Callback = std::function<void(bool paid)>;

// Stores the callback with its order and asks the SDK's default service to pay the order text from the
// scheme. Without a confirmation the page is told "not paid" for every result.
void gyAdd_sendPayWithOrderInfo(const std::string& orderInfo, const std::string& appScheme, Callback callbackConfig,
                                OrderConfirmation confirmation);
// A return URL of host "safepay" goes to the SDK's result processing; any other URL is ignored.
void gyAdd_handleOpenURL(const std::shared_ptr<NSURL>& url);
// The result for the payment that waits last: 9000 and the confirmation make "paid", anything else not.
void _gyAdd_checkResultWithDict(const NSDictionary& resultDic);

// How many payments wait for a result (tests).
size_t waitingCountForTesting();
void resetForTesting();

}  // namespace PaymentSDKGYAdd
