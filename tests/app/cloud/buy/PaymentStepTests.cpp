// The payment step as the pages paying an existing order use it: the service's confirmation of an order
// (paid only for its own order answered "PAID"), "order/pay" with the order's number and the number the caller
// knows, and an empty number, which starts nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "SVProgressHUD/SVProgressHUD.h"
#include "app/cloud/buy/BuyTestSupport.h"

namespace {

using namespace BuyTest;

// The payment step is called directly here, without opening the purchase page. Each test makes its
// own order at the service, so that the outcome can be checked against an order whose state the
// test controls.
class PaymentStepTest : public BuyPageTest {
protected:
    // Adds one unpaid order for the test account and gives its number. If the service made none,
    // at(0) throws and the test stops there.
    std::string waitingOrder() { return cloud().addOrders(1, cloudCamera, 0, 0, account).at(0); }
    // Waits for the first answer, then runs the loop until it is idle so that a second answer
    // would be counted too. If none came, the empty optional equals neither true nor false, so the
    // caller's comparison fails as well.
    std::optional<bool> confirm(const std::string& number) {
        std::optional<bool> told;
        int answers = 0;
        SACloudPaymentStep::confirmOrder(number, [&](bool paid) {
            told = paid;
            ++answers;
        });
        EXPECT_TRUE(waitFor([&] { return answers > 0; }, 20));
        loop->runUntilIdle();
        EXPECT_EQ(answers, 1);
        return told;
    }
};

TEST_F(PaymentStepTest, TheConfirmationIsPaidOnlyForItsOwnOrderAnsweredPaid) {
    struct Case {
        std::string name;
        bool payAtService;
        std::optional<ForcedReply> reply;  // else the service's own answer
        bool paid;
    };
    const auto body = [](const std::string& text) { return withBody(kInfoPath, text); };
    // In the rows with a prepared reply the order is never paid at the service, so a "paid" result
    // could only come from misreading that reply. The first two rows have none and show the real
    // answer before and after payment.
    for (const Case& c : std::vector<Case>{
             {"paid at the service", true, std::nullopt, true},
             {"still waiting", false, std::nullopt, false},
             {"another order's PAID", false, body("{\"code\":1000,\"data\":{\"orderNumber\":\"CS-OTHER\",\"orderStatus\":\"PAID\"}}"), false},
             {"lower-case status", false, body("{\"code\":1000,\"data\":{\"orderStatus\":\"paid\"}}"), false},
             {"status not text", false, body("{\"code\":1000,\"data\":{\"orderStatus\":1}}"), false},
             {"null data", false, body("{\"code\":1000,\"msg\":\"ok\",\"data\":null}"), false},
             {"PAID under an error code", false, body("{\"code\":3007,\"data\":{\"orderStatus\":\"PAID\"}}"), false},
             {"lost reply", false, dropped(kInfoPath), false}}) {
        SCOPED_TRACE(c.name);
        const std::string number = waitingOrder();
        if (c.payAtService) cloud().payOrder(number);
        if (c.reply) cloud().force(*c.reply);
        EXPECT_EQ(confirm(number), c.paid);
        // Even a lost reply must have been asked for. The last request is looked at, and it has to
        // name the order being confirmed and not one from an earlier row.
        const auto asked = sent(kInfoPath);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back()["orderNumber"].stringValue(), number);
        // Clears the service so that a prepared reply doesn't carry over into the next row.
        cloud().reset();
    }
}

TEST_F(PaymentStepTest, AnExistingOrderIsPaidThroughOrderPay) {
    for (const bool paid : {true, false}) {
        SCOPED_TRACE(paid);
        notices.clear();
        const std::string number = waitingOrder();
        // Any object will do as the thing paid for. It is compared by identity in the notice at
        // the end, which shows that the step passes it on untouched.
        auto marker = NSNew<NSObject>();
        std::vector<std::pair<bool, std::string>> told;
        SACloudPaymentStep::payOrder(number, {marker, {}}, [&](bool isPaid, const std::string& orderNumber) {
            told.emplace_back(isPaid, orderNumber);
        });
        // The requests must have ended and their callbacks run before the counts below are read.
        EXPECT_TRUE(idle());
        loop->runUntilIdle();
        const auto bodies = sent(kPayPath);
        ASSERT_EQ(bodies.size(), 1u);
        // The number is the only member of the body; the amount and the package aren't sent again
        // for an order that already exists.
        EXPECT_EQ(bodies[0].count(), 1u);
        EXPECT_EQ(bodies[0]["orderNumber"].stringValue(), number);
        EXPECT_EQ(paymentsStarted(), 1u);
        EXPECT_FALSE(SVProgressHUD::isVisible()) << "no text before an existing order's payment";
        // The service is told of the payment before the payment end arrives, because the step asks
        // the service at that point. With status 9000 alone the order would still count as unpaid.
        if (paid) cloud().payOrder(number);
        finish(paid ? "9000" : "6001");
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], std::make_pair(paid, number));
        // The caller is told in both cases, but the notice goes out only for a paid order, so a
        // cancelled payment leaves the list empty.
        ASSERT_EQ(notices.size(), paid ? 1u : 0u);
        if (paid) EXPECT_EQ(notices[0], marker);
        PaymentSDK::defaultService()->resetForTesting();
        cloud().reset();
    }
}

TEST_F(PaymentStepTest, NoOrderNumberOrAnOrderNoLongerWaitingStartsNothing) {
    // One flag serves both calls and must still be false at the end: a payment that never starts
    // doesn't report "not paid", it reports nothing to the caller.
    bool told = false;
    SACloudPaymentStep::payOrder("", {}, [&](bool, const std::string&) { told = true; });
    // The text is read straight after the call with no waiting, so an empty number has to be
    // refused before payOrder returns.
    EXPECT_EQ(hudText(), localized("cloud_service_order_broken"));
    EXPECT_TRUE(sent(kPayPath).empty());

    // Paid already: the service refuses a second payment.
    const std::string number = waitingOrder();
    cloud().payOrder(number);
    SACloudPaymentStep::payOrder(number, {}, [&](bool, const std::string&) { told = true; });
    EXPECT_TRUE(idle());
    loop->runUntilIdle();
    // The one request belongs to the paid order. The empty number sent none, and the refusal keeps
    // the payment itself from starting.
    EXPECT_EQ(sent(kPayPath).size(), 1u);
    EXPECT_FALSE(hudText().empty());
    EXPECT_EQ(paymentsStarted(), 0u);
    EXPECT_FALSE(told);
}

}  // namespace
