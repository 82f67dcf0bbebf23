// The purchase page against the local cloud service and the payment stand-in: the goods reply and its
// failures, what a purchase sends, every end of a payment (paid and confirmed by the service, 9000 without
// the service's word, cancelled, never, a forged return URL), the reactions with and without a cloud-storage
// page on the stack and after the page has left it, a purchase reply that carries no order, and a second
// payment started while one waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSURL.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "app/cloud/buy/BuyTestSupport.h"
#include "cloud/SACloudStorageBuyFailController.h"
#include "network/SABaseModel.h"

namespace {

using namespace BuyTest;

// The service's ids count up from here in list order, so the third package is kFirstId + 2. They
// are larger than 32 bits can hold, so an id cut short on its way into the purchase would show.
constexpr long long kFirstId = 5'000'000'001LL;

class PurchasePageTest : public BuyPageTest {
protected:
    // The HUD serves both as spinner and as text, so it counts as a spinner only when it is
    // visible without text.
    static bool spinnerShows() { return SVProgressHUD::isVisible() && hudText().empty(); }
    // The error text of a refused reply, as the pages show it.
    static std::string refusalText(long code, const std::string& msg) {
        // The expected text is taken from the model after setting code and message, so it follows
        // whatever the model makes of the two and isn't tied to the raw message.
        SABaseModel model;
        model.setCode(code);
        model.setMsg(msg);
        return model.msg();
    }
    UIViewController::Ptr top() const { return navigation->topViewController(); }
    // Null when the top page is of another kind, so it serves both to fetch the result page and to
    // check that one was pushed.
    SACloudStorageBuyFailController::Ptr resultPage() const {
        return std::dynamic_pointer_cast<SACloudStorageBuyFailController>(top());
    }
};

TEST_F(PurchasePageTest, TheServicesGoodsAreListedAndTheFirstPriced) {
    open();
    ASSERT_EQ(page->dataSource().size(), 5u);
    EXPECT_EQ(page->dataSource()[0]->ID, kFirstId);
    EXPECT_EQ(page->dataSource()[1]->price, 4575);
    // One request also shows that opening the page doesn't load the goods twice.
    EXPECT_EQ(sent(kGoodsPath).size(), 1u);
    // Nothing asked: an empty object, or no body at all.
    const PlistValue goodsBody = sent(kGoodsPath)[0];
    EXPECT_TRUE(goodsBody.isNull() || (goodsBody.isString() && goodsBody.stringValue().empty()) ||
                (goodsBody.isDictionary() && goodsBody.count() == 0))
        << int(goodsBody.type());
    EXPECT_EQ(page->title(), localized("cloud_service_title"));
    auto help = page->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->title(), localized("cloud_service_help"));
    EXPECT_EQ(page->bottomView()->priceLab()->text(), localized("money_mark") + "9.90");
    EXPECT_EQ(page->bottomView()->titleLab()->text(), localized("cloud_summation"));
    EXPECT_EQ(page->bottomView()->submitBtn()->titleForState(UIControlStateNormal), localized("cloud_buy_btn"));
    EXPECT_FALSE(SVProgressHUD::isVisible());
}

TEST_F(PurchasePageTest, AFailedGoodsReplyLeavesThePickerEmptyAndBuyingDoesNothing) {
    struct Case {
        std::string name;
        ForcedReply reply;
        std::string text;  // the HUD's text afterwards; empty: none shows
    };
    // Only the refused reply has a text to show. The other three carry the success code with
    // unusable data, and the page treats them as an empty list without a word.
    for (const Case& c : std::vector<Case>{
             {"refused", refusedUndone(kGoodsPath, 3007), refusalText(3007, "refused")},
             {"data not a list", withBody(kGoodsPath, "{\"code\":1000,\"msg\":\"ok\",\"data\":{\"id\":1}}"), ""},
             {"null data", withBody(kGoodsPath, "{\"code\":1000,\"msg\":\"ok\",\"data\":null}"), ""},
             {"elements not packages", withBody(kGoodsPath, "{\"code\":1000,\"data\":[1,\"x\",null]}"), ""}}) {
        SCOPED_TRACE(c.name);
        cloud().force(c.reply);
        open();
        EXPECT_TRUE(page->dataSource().empty());
        EXPECT_EQ(hudText(), c.text);
        EXPECT_FALSE(spinnerShows());
        EXPECT_EQ(page->bottomView()->priceLab()->text(), "");
        ASSERT_TRUE(picker());
        EXPECT_TRUE(picker()->backView()->subviews().empty());
        // With no package chosen there is nothing to buy: no order number comes back, no purchase
        // is sent and no payment starts.
        EXPECT_EQ(buy(), "");
        EXPECT_TRUE(sent(kPurchasePath).empty());
        EXPECT_EQ(paymentsStarted(), 0u);
        closePage();
    }
}

// Unlike a refusal, a lost reply brings no goods and no code from the service. What matters is
// that the spinner doesn't stay up and that buying still sends nothing.
TEST_F(PurchasePageTest, ALostGoodsReplyOnlyHidesTheSpinner) {
    cloud().force(dropped(kGoodsPath));
    open();
    EXPECT_TRUE(page->dataSource().empty());
    EXPECT_FALSE(spinnerShows());
    EXPECT_EQ(buy(), "");
    EXPECT_TRUE(sent(kPurchasePath).empty());
}

TEST_F(PurchasePageTest, BuyingSendsTheChosenPackageAndStartsItsPayment) {
    struct Case {
        NSInteger tapped;  // -1: the picker untouched
        long long id;
        long long amount;
    };
    // The amounts are hundredths, as in the goods list: 990 is the 9.90 priced at opening. The
    // first row taps nothing and must buy the first package, so the default choice is a real one.
    for (const Case& c : std::vector<Case>{{-1, kFirstId, 990}, {2, kFirstId + 2, 8800}, {4, kFirstId + 4, 15800}}) {
        SCOPED_TRACE(c.tapped);
        open();
        if (c.tapped >= 0) tile(c.tapped)->sendActionsForControlEvents(UIControlEventTouchUpInside);
        const std::string number = buy();
        ASSERT_FALSE(number.empty());
        const auto bodies = sent(kPurchasePath);
        ASSERT_EQ(bodies.size(), 1u);
        const PlistValue& body = bodies[0];
        // Exactly four members are allowed, so a member added to the purchase later has to be
        // added here too.
        EXPECT_EQ(body.count(), 4u);
        EXPECT_EQ(body["deviceSn"].stringValue(), cloudCamera);
        // The types are checked apart from the values: the channel goes as text, even though it
        // looks like a number, while the package id and the amount go as integers.
        EXPECT_TRUE(body["channelId"].isString());
        EXPECT_EQ(body["channelId"].stringValue(), "0");
        EXPECT_TRUE(body["tenantStorageId"].isInteger());
        EXPECT_EQ(body["tenantStorageId"].longLongValue(), c.id);
        EXPECT_TRUE(body["amount"].isInteger());
        EXPECT_EQ(body["amount"].longLongValue(), c.amount);
        // The service's payment text goes to the stand-in unread, with the application's scheme.
        auto call = PaymentSDK::defaultService()->calls().lastCallNamed("payOrder");
        ASSERT_TRUE(call);
        EXPECT_FALSE(call->arguments.at("orderStr").stringValue().empty());
        // Only the presence of the order number is checked, which ties the payment text to this
        // order without depending on the rest of its form.
        EXPECT_NE(call->arguments.at("orderStr").stringValue().find(number), std::string::npos);
        EXPECT_EQ(call->arguments.at("schemeStr").stringValue(), "TEEL15442413");
        EXPECT_EQ(hudText(), localized("cloud_service_buy_tips1"));
        // Starting a payment doesn't change the order; it waits until the service itself records
        // the money.
        EXPECT_EQ(orderStatus(number), "WAIT_PAY");
        closePage();
        cloud().reset();
    }
}

TEST_F(PurchasePageTest, EveryEndOfAPaymentGivesItsReaction) {
    enum class End { PaidAtService, StatusAlone, Cancelled, ForgedURL, Never };
    struct Case {
        std::string name;
        End end;
        bool withCloudPage;
    };
    for (const Case& c : std::vector<Case>{{"paid", End::PaidAtService, true},
                                           {"paid, no cloud-storage page", End::PaidAtService, false},
                                           {"9000 the service does not know", End::StatusAlone, true},
                                           {"cancelled", End::Cancelled, true},
                                           {"forged return URL", End::ForgedURL, true},
                                           {"never", End::Never, true}}) {
        SCOPED_TRACE(c.name);
        // The notices gather over the whole test, so they are cleared in each pass for the counts
        // below to hold.
        notices.clear();
        open(c.withCloudPage);
        const std::string number = buy();
        ASSERT_FALSE(number.empty());
        // PaidAtService and StatusAlone end with the same 9000 and differ only in whether the
        // service knows of the payment. ForgedURL brings that status in through the return URL
        // instead, and Never just lets time pass.
        switch (c.end) {
        case End::PaidAtService:
            cloud().payOrder(number);
            finish("9000");
            break;
        case End::StatusAlone: finish("9000"); break;
        case End::Cancelled: finish("6001"); break;
        case End::ForgedURL: openReturnURL("TEEL15442413://safepay/?resultStatus=9000&memo=&result="); break;
        case End::Never: settle(5); break;
        }
        if (c.end == End::PaidAtService) {
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0], channel) << "the channel bought for";
            EXPECT_EQ(hudText(), localized("cloud_service_buy_success"));
            // After a paid order the page goes back to the cloud-storage page if one is on the
            // stack, leaving two pages, or else to the root alone. Both arms are turned into the
            // base pointer so that they share one type.
            EXPECT_EQ(top(), c.withCloudPage ? UIViewController::Ptr(cloudPage) : UIViewController::Ptr(root));
            EXPECT_EQ(navigation->viewControllers().size(), c.withCloudPage ? 2u : 1u);
            EXPECT_EQ(orderStatus(number), "PAID");
        } else if (c.end == End::Never) {
            // As long as no end arrives the page neither moves nor posts, and its payment stays
            // registered as waiting.
            EXPECT_TRUE(notices.empty());
            EXPECT_EQ(top(), page);
            EXPECT_EQ(PaymentSDKGYAdd::waitingCountForTesting(), 1u);
            EXPECT_EQ(orderStatus(number), "WAIT_PAY");
        } else {
            EXPECT_TRUE(notices.empty());
            // Cancelled, unconfirmed and forged ends are treated alike: a waiting text and the
            // result page, with no notice, because in each of them the service still has the order
            // as unpaid.
            EXPECT_EQ(hudText(), localized("cloud_service_buy_wait"));
            auto result = resultPage();
            ASSERT_TRUE(result);
            // The result page is given the order number and the package, so it has what it needs
            // to deal with this same order.
            EXPECT_EQ(result->orderNum(), number);
            ASSERT_TRUE(result->goodsModel());
            EXPECT_EQ(result->goodsModel()->ID, kFirstId);
            const auto& stack = navigation->viewControllers();
            // The size is checked first because the index below is counted back from the end.
            ASSERT_GE(stack.size(), 2u);
            EXPECT_EQ(stack[stack.size() - 2], page) << "the purchase page stays beneath";
            EXPECT_EQ(orderStatus(number), "WAIT_PAY");
        }
        // The wait must be gone after an end of any kind, paid or not. One left behind would take
        // the next payment's end for its own.
        EXPECT_EQ(PaymentSDKGYAdd::waitingCountForTesting(), c.end == End::Never ? 1u : 0u);
        closePage();
        cloud().reset();
    }
}

TEST_F(PurchasePageTest, APageThatLeftItsStackOnlyPostsAndShowsItsText) {
    struct Case {
        std::string name;
        bool paid;
        bool popped;  // else covered by another page
    };
    // Both ways of leaving the top are tried: popped, where the page is off the stack, and
    // covered, where it is still on it but another page is in front.
    for (const Case& c : std::vector<Case>{{"popped, paid", true, true},
                                           {"popped, not paid", false, true},
                                           {"covered, not paid", false, false}}) {
        SCOPED_TRACE(c.name);
        notices.clear();
        open();
        const std::string number = buy();
        ASSERT_FALSE(number.empty());
        auto other = NSNew<SABaseViewController>();
        if (c.popped)
            navigation->popViewControllerAnimated(false);
        else
            navigation->pushViewController(other, false);
        settle();
        // The stack is copied after the page has left and before the payment ends, so the
        // comparison below sees only what that end changes.
        const auto before = navigation->viewControllers();
        if (c.paid) cloud().payOrder(number);
        // The end is 9000 in each row, so the paid flag alone, through the service's answer,
        // decides between the two texts.
        finish("9000");
        EXPECT_EQ(navigation->viewControllers(), before) << "no pop, no push";
        EXPECT_EQ(notices.size(), c.paid ? 1u : 0u);
        EXPECT_EQ(hudText(), localized(c.paid ? "cloud_service_buy_success" : "cloud_service_buy_wait"));
        closePage();
        cloud().reset();
    }
}

TEST_F(PurchasePageTest, APurchaseReplyWithoutItsOrderStartsNothing) {
    struct Case {
        std::string name;
        ForcedReply reply;
        std::string text;
    };
    const std::string broken = localized("cloud_service_order_broken");
    // The first five replies have the success code but lack a usable order number or payment text,
    // and get the same fixed message. The last two are refusals and show the text belonging to
    // their code.
    for (const Case& c : std::vector<Case>{
             {"no prepayInfo", withBody(kPurchasePath, "{\"code\":1000,\"data\":{\"orderNumber\":\"CS1\"}}"), broken},
             {"no orderNumber", withBody(kPurchasePath, "{\"code\":1000,\"data\":{\"prepayInfo\":\"x=1\"}}"), broken},
             {"empty prepayInfo", withBody(kPurchasePath, "{\"code\":1000,\"data\":{\"orderNumber\":\"CS1\",\"prepayInfo\":\"\"}}"), broken},
             {"prepayInfo not text", withBody(kPurchasePath, "{\"code\":1000,\"data\":{\"orderNumber\":\"CS1\",\"prepayInfo\":{}}}"), broken},
             {"null data", withBody(kPurchasePath, "{\"code\":1000,\"msg\":\"ok\",\"data\":null}"), broken},
             {"refused", refusedUndone(kPurchasePath, 3007), refusalText(3007, "refused")},
             {"amount refused", refusedUndone(kPurchasePath, 1001), refusalText(1001, "refused")}}) {
        SCOPED_TRACE(c.name);
        // With an empty expected text the HUD check would also pass when nothing was shown, so
        // each row must have one.
        ASSERT_FALSE(c.text.empty());
        open();
        // The reply has to be in place before buy(), which sends the purchase.
        cloud().force(c.reply);
        buy();
        EXPECT_EQ(hudText(), c.text);
        EXPECT_EQ(paymentsStarted(), 0u);
        // Besides no payment starting, no wait may be left registered, or the next real payment
        // would find one already there.
        EXPECT_EQ(PaymentSDKGYAdd::waitingCountForTesting(), 0u);
        EXPECT_EQ(top(), page) << "the page stays, ready to buy again";
        closePage();
        cloud().reset();
    }
    // A lost reply: the spinner goes, nothing starts.
    open();
    cloud().force(dropped(kPurchasePath));
    buy();
    EXPECT_FALSE(spinnerShows());
    EXPECT_EQ(paymentsStarted(), 0u);
    EXPECT_EQ(top(), page);
}

// Only one payment can wait at a time. Starting a second one ends the first one's wait, and the
// first page then learns its result from the service, not from the second payment's status.
TEST_F(PurchasePageTest, ASecondPaymentWhileOneWaitsTellsTheFirstWhatTheServiceSays) {
    for (const bool firstPaid : {false, true}) {
        SCOPED_TRACE(firstPaid ? "first paid meanwhile" : "first not paid");
        notices.clear();
        open();
        const std::string first = buy();
        ASSERT_FALSE(first.empty());
        if (firstPaid) cloud().payOrder(first);
        // Another page pays an existing order of the account.
        const std::string second = cloud().addOrders(1, cloudCamera, 0, 0, account).at(0);
        auto marker = NSNew<NSObject>();
        std::vector<std::pair<bool, std::string>> secondTold;
        SACloudPaymentStep::payOrder(second, {marker, {}}, [&](bool paid, const std::string& number) {
            secondTold.emplace_back(paid, number);
        });
        EXPECT_TRUE(idle());
        loop->runUntilIdle();
        settle();
        EXPECT_EQ(sent(kPayPath).size(), 1u);
        // The purchase and the second order each started a payment; the second isn't held back by
        // the first.
        EXPECT_EQ(paymentsStarted(), 2u);
        // The first page heard of its own order once.
        if (firstPaid) {
            // The first page reacts as it would to an ordinary end: a notice and a return to the
            // cloud-storage page if paid, the result page with its own order number if not.
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0], channel);
            EXPECT_EQ(top(), cloudPage);
        } else {
            EXPECT_TRUE(notices.empty());
            ASSERT_TRUE(resultPage());
            EXPECT_EQ(resultPage()->orderNum(), first);
        }
        // Settling the first order must not answer the second caller. The one wait still
        // registered is the second's.
        EXPECT_TRUE(secondTold.empty());
        EXPECT_EQ(PaymentSDKGYAdd::waitingCountForTesting(), 1u);

        cloud().payOrder(second);
        // This single end belongs to the second order, which is already paid at the service and is
        // therefore reported as paid.
        finish("9000");
        ASSERT_EQ(secondTold.size(), 1u);
        EXPECT_EQ(secondTold[0], std::make_pair(true, second));
        // The notices of both orders add up: two if the first was paid, otherwise just the
        // second's. The last one carries the marker and not the channel.
        ASSERT_EQ(notices.size(), firstPaid ? 2u : 1u);
        EXPECT_EQ(notices.back(), marker);
        // A further end finds nobody to take it, so the first payment's wait was replaced and not
        // merely put behind the second's.
        EXPECT_FALSE(PaymentSDK::defaultService()->finishPaymentForTesting("9000")) << "nothing waits any more";
        closePage();
        cloud().reset();
    }
}

}  // namespace
