/*
 * Takes payments from the order to the result without a payment application: payOrder records the
 * call and keeps the completion block, and the outcome then arrives either through
 * finishPaymentForTesting or through a return URL given to processOrderWithPaymentResult. Results
 * are dictionaries whose resultStatus is compared. The service is shared by the tests, so the
 * fixture resets it before and after each one.
 */
#include <gtest/gtest.h>

#include "Foundation/NSURL.h"
#include "PaymentSDK/PaymentSDK.h"

namespace {

class PaymentSDKTest : public testing::Test {
protected:
    void SetUp() override { service->resetForTesting(); }
    void TearDown() override { service->resetForTesting(); }
    PaymentSDK::Ptr service = PaymentSDK::defaultService();
    std::vector<NSDictionary> results;
    // The block holds a bare this, so it must not be called after the fixture is gone.
    PaymentSDK::CompletionBlock keep() {
        return [this](const NSDictionary& result) { results.push_back(result); };
    }
};

TEST_F(PaymentSDKTest, APaymentWaitsUntilFinishedAndIsToldOnce) {
    service->payOrder("app_id=2021&biz_content=...&sign=...", "TEEL15442413", keep());
    auto call = service->calls().lastCallNamed("payOrder");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->arguments.at("schemeStr").stringValue(), "TEEL15442413");
    EXPECT_TRUE(service->hasWaitingPayment());
    EXPECT_TRUE(results.empty());

    EXPECT_TRUE(service->finishPaymentForTesting("9000"));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].at("resultStatus").integerValue(), 9000);
    EXPECT_FALSE(service->finishPaymentForTesting("9000")) << "nothing waits any more";
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(PaymentSDKTest, ANewerPaymentReplacesTheWaitingOne) {
    std::vector<NSDictionary> first;
    // This block is dropped, not called with a cancellation: the single 6001 below goes to the
    // second payment.
    service->payOrder("first", "TEEL15442413", [&](const NSDictionary& result) { first.push_back(result); });
    service->payOrder("second", "TEEL15442413", keep());
    EXPECT_TRUE(service->finishPaymentForTesting("6001", "cancelled"));
    EXPECT_TRUE(first.empty());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].at("resultStatus").stringValue(), "6001");
}

TEST_F(PaymentSDKTest, TheReturnURLCarriesTheResultWhenItIsThePaymentApplications) {
    service->payOrder("order", "TEEL15442413", nullptr);
    auto url = service->returnURLForTesting("9000");
    EXPECT_EQ(url->scheme(), "TEEL15442413");
    EXPECT_EQ(url->host(), "safepay");
    struct Case {
        std::shared_ptr<NSURL> url;
        std::optional<std::string> status;  // nullopt: not the payment application's, no call
    };
    // The host decides whether the URL is a payment result at all: platformapi is ignored even
    // with 9000, as is a null URL. For safepay, a status that is missing or not a number, such as
    // "nine", is reported as 4000, so the caller still gets an answer.
    const Case cases[] = {
        {url, "9000"},
        {service->returnURLForTesting("6001"), "6001"},
        {NSURL::URLWithString("TEEL15442413://safepay/?resultStatus=nine"), "4000"},
        {NSURL::URLWithString("TEEL15442413://safepay/"), "4000"},
        {NSURL::URLWithString("TEEL15442413://platformapi/?resultStatus=9000"), std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url ? c.url->absoluteString() : "nil");
        // Emptied for each row, so that a size of 1 means this row's URL gave exactly one result.
        // The result is expected before the call returns, as nothing here waits.
        results.clear();
        service->processOrderWithPaymentResult(c.url, keep());
        if (!c.status) {
            EXPECT_TRUE(results.empty());
            continue;
        }
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].at("resultStatus").stringValue(), *c.status);
    }
}

}  // namespace
