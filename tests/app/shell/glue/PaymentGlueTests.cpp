#include <gtest/gtest.h>

#include <vector>

#include "Foundation/NSURL.h"
#include "shell/PaymentSDK+GYAdd.h"

namespace {

// What one page heard, and the service's answer to its order question.
struct Page {
    std::vector<bool> told;
    int questions = 0;
    bool servicePaid = true;

    PaymentSDKGYAdd::Callback callback() {
        return [this](bool paid) { told.push_back(paid); };
    }
    PaymentSDKGYAdd::OrderConfirmation confirmation() {
        return [this](std::function<void(bool)> answer) {
            ++questions;
            answer(servicePaid);
        };
    }
    void pay(const std::string& order = "prepay-1") {
        PaymentSDKGYAdd::gyAdd_sendPayWithOrderInfo(order, "TEEL15442413", callback(), confirmation());
    }
};

class PaymentGlueTest : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        PaymentSDK::defaultService()->resetForTesting();
        PaymentSDKGYAdd::resetForTesting();
    }
    PaymentSDK::Ptr sdk = PaymentSDK::defaultService();
};

TEST_F(PaymentGlueTest, ThePaymentGoesToTheSDKWithTheOrderAndScheme) {
    Page page;
    page.pay("prepay-text");
    ASSERT_EQ(sdk->calls().countOf("payOrder"), 1u);
    EXPECT_EQ(sdk->calls().lastCallNamed("payOrder")->arguments["orderStr"].stringValue(), "prepay-text");
    EXPECT_EQ(sdk->calls().lastCallNamed("payOrder")->arguments["schemeStr"].stringValue(), "TEEL15442413");
    EXPECT_EQ(PaymentSDKGYAdd::waitingCountForTesting(), 1u);
}

// The result arrives through the SDK and again through the return URL: the page hears it once.
TEST_F(PaymentGlueTest, APaidResultIsToldOnceAfterTheServiceConfirms) {
    Page page;
    page.pay();
    auto returnURL = sdk->returnURLForTesting("9000");
    ASSERT_TRUE(sdk->finishPaymentForTesting("9000"));
    PaymentSDKGYAdd::gyAdd_handleOpenURL(returnURL);
    EXPECT_EQ(page.told, std::vector<bool>{true});
    EXPECT_EQ(page.questions, 1);
    EXPECT_EQ(PaymentSDKGYAdd::waitingCountForTesting(), 0u);
}

TEST_F(PaymentGlueTest, TheStatusAloneDoesNotMakeAnOrderPaid) {
    Page page;
    page.servicePaid = false;
    page.pay();
    PaymentSDKGYAdd::gyAdd_handleOpenURL(sdk->returnURLForTesting("9000"));
    EXPECT_EQ(page.told, std::vector<bool>{false});

    // Without a way to ask the service nothing can be confirmed.
    std::vector<bool> told;
    PaymentSDKGYAdd::gyAdd_sendPayWithOrderInfo("prepay-2", "TEEL15442413", [&](bool paid) { told.push_back(paid); },
                                                nullptr);
    sdk->finishPaymentForTesting("9000");
    EXPECT_EQ(told, std::vector<bool>{false});
}

TEST_F(PaymentGlueTest, EveryOtherStatusIsNotPaidWithoutAskingTheService) {
    const NSDictionary results[] = {
        {{"resultStatus", "6001"}}, {{"resultStatus", "4000"}}, {{"resultStatus", "90000"}},
        {{"resultStatus", 8000}},   {{"memo", "no status"}},   {{"resultStatus", PlistValue()}},
    };
    for (const auto& result : results) {
        Page page;
        page.pay();
        PaymentSDKGYAdd::_gyAdd_checkResultWithDict(result);
        EXPECT_EQ(page.told, std::vector<bool>{false}) << PlistValue(result).description();
        EXPECT_EQ(page.questions, 0);
    }
    // A status given as a number counts as the text would.
    Page numeric;
    numeric.pay();
    PaymentSDKGYAdd::_gyAdd_checkResultWithDict({{"resultStatus", 9000}});
    EXPECT_EQ(numeric.told, std::vector<bool>{true});
}

TEST_F(PaymentGlueTest, AURLOfAnotherHostIsIgnoredAndThePaymentStillWaits) {
    Page page;
    page.pay();
    PaymentSDKGYAdd::gyAdd_handleOpenURL(NSURL::URLWithString("TEEL15442413://platformapi/?resultStatus=9000"));
    PaymentSDKGYAdd::gyAdd_handleOpenURL(nullptr);
    EXPECT_TRUE(page.told.empty());
    EXPECT_EQ(PaymentSDKGYAdd::waitingCountForTesting(), 1u);
    EXPECT_EQ(sdk->calls().countOf("processOrderWithPaymentResult"), 0u);
    PaymentSDKGYAdd::gyAdd_handleOpenURL(sdk->returnURLForTesting("6001"));
    EXPECT_EQ(page.told, std::vector<bool>{false});
}

TEST_F(PaymentGlueTest, AResultWithNothingWaitingIsDropped) {
    PaymentSDKGYAdd::_gyAdd_checkResultWithDict({{"resultStatus", "9000"}});
    EXPECT_EQ(PaymentSDKGYAdd::waitingCountForTesting(), 0u);
}

// The SDK forgets the first payment when a second starts; its page is no longer left waiting for ever,
// and hears what the service says of its order, while the second page gets its own result.
TEST_F(PaymentGlueTest, ASecondPaymentDoesNotTakeTheFirstPagesCallback) {
    Page first, second;
    first.servicePaid = false;
    first.pay("prepay-1");
    second.pay("prepay-2");
    EXPECT_EQ(first.told, std::vector<bool>{false});
    EXPECT_EQ(first.questions, 1);
    EXPECT_TRUE(second.told.empty());
    sdk->finishPaymentForTesting("9000");
    EXPECT_EQ(second.told, std::vector<bool>{true});
    EXPECT_EQ(first.told.size(), 1u);

    // A first payment that did go through is told so.
    Page paid, next;
    paid.pay("prepay-3");
    next.pay("prepay-4");
    EXPECT_EQ(paid.told, std::vector<bool>{true});
}

}  // namespace
