// The purchase result page: its card and buttons, the order list it opens, paying the same order again
// (paid, not paid, and paid after the page has left its stack) and leaving to the channel's cloud-storage page.

#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "PLXFoundation/NSString+LVString.h"
#include "PLXMacros/LVCGCommon.h"
#include "cloud/SACloudOrderListVC.h"
#include "cloud/SACloudStorageBuyFailController.h"
#include "cloud/SACloudStorageGoodsModel.h"
#include "support/GeometryPrinters.h"
#include "app/cloud/orders/OrderPagesTestSupport.h"

using namespace OrdersTest;

// Each test builds a whole navigation stack with openResult, taps a button and checks which page
// is on top afterwards. Pages are compared by pointer, so the fixture keeps the ones a test may
// land on. Payments run as on the list: a pay request, the payment's end, then the service's
// confirmation.
class BuyFailTest : public OrderPageTest {
protected:
    // root, the channel's cloud-storage page (when asked), the purchase page, then the result page on top.
    SACloudStorageBuyFailController::Ptr openResult(bool withCloudPage, int64_t price = 2990) {
        root = show(NSNew<SABaseViewController>());
        cloudPage = NSNew<QuietCloudPage>();
        buyPage = NSNew<SABaseViewController>();
        auto goods = NSNew<SACloudStorageGoodsModel>();
        // The price is in hundredths: 2990 is shown as 29.9.
        goods->price = price;
        goods->storageName = "30-day loop";
        auto page = NSNew<SACloudStorageBuyFailController>();
        // The goods and the order number are set before the page enters the stack, so they are
        // there when its card is laid out.
        page->setGoodsModel(goods);
        page->setOrderNum("NO77");
        std::vector<UIViewController::Ptr> stack{root};
        if (withCloudPage) stack.push_back(cloudPage);
        stack.push_back(buyPage);
        stack.push_back(page);
        navigation->setViewControllers(stack, false);
        window->layoutIfNeeded();
        settle();
        return page;
    }
    void tap(const UIButton::Ptr& button) {
        button->sendActionsForControlEvents(UIControlEventTouchUpInside);
        ASSERT_TRUE(idle());
    }
    // Where leaving the result page must end: on the cloud-storage page if the stack has one,
    // otherwise on the root. The purchase page lies in between and is passed over in both cases.
    UIViewController::Ptr landing(bool withCloudPage) const {
        return withCloudPage ? UIViewController::Ptr(cloudPage) : root;
    }

    // Replaced by each openResult, so in a loop they belong to the stack of the current pass.
    UIViewController::Ptr root;
    std::shared_ptr<QuietCloudPage> cloudPage;
    SABaseViewController::Ptr buyPage;
};

TEST_F(BuyFailTest, TheCardShowsTheOrderAndTheButtonsStandAtTheBottom) {
    auto page = openResult(true);
    EXPECT_EQ(page->title(), NSLocalizedString("cloud_buy_fail_title", ""));
    EXPECT_EQ(page->titleLab()->text(), NSLocalizedString("cloud_buy_fail_title", ""));
    EXPECT_EQ(page->contentLab()->text(), NSLocalizedString("cloud_buy_fail_tips1", ""));
    // Built the way the card builds it: the localized format is filled with 29.9 and the result
    // goes through the removal of zeros.
    const std::string amount =
        LVString::lv_removeUnwantedZero(NSString::stringWithFormat(NSLocalizedString("cloud_order_money", ""), 29.9));
    EXPECT_EQ(page->priceLab()->text(), amount);
    // Pins the formatter's plain %f output with its six decimals, separately from the trimmed
    // amount above.
    EXPECT_EQ(NSString::stringWithFormat("%f", 29.9), "29.900000");
    EXPECT_EQ(page->orderNumLab()->text(),
              NSString::stringWithFormat(NSLocalizedString("cloud_order_nub", ""), std::string("NO77")));
    EXPECT_EQ(page->orderTypeLab()->text(),
              NSString::stringWithFormat(NSLocalizedString("cloud_order_type", ""), std::string("30-day loop")));
    EXPECT_TRUE(page->closeImgView()->image()) << "cloud_pay_fail_icon is in the resources";

    const CGFloat width = lvScreenWidth();
    EXPECT_EQ(page->cardView()->frame(), CGRectMake(0, lvAdaptedWidth(10), width, lvAdaptedWidth(398)));
    const CGRect icon = page->closeImgView()->frame();
    EXPECT_NEAR(CGRectGetMidX(icon), width / 2, 0.01);
    EXPECT_NEAR(icon.origin.y, lvAdaptedWidth(55), 0.01);
    EXPECT_NEAR(page->titleLab()->frame().origin.y, CGRectGetMaxY(icon) + lvAdaptedWidth(20), 0.01);
    EXPECT_NEAR(CGRectGetMidX(page->contentLab()->frame()), width / 2, 0.01);
    // The price hangs from the bottom of the tip text, so it moves with the height of that text
    // and no fixed position can be expected.
    EXPECT_NEAR(page->priceLab()->frame().origin.y, CGRectGetMaxY(page->contentLab()->frame()) + lvAdaptedWidth(66), 0.01);
    EXPECT_NEAR(page->orderTypeLab()->frame().origin.x, lvAdaptedWidth(20), 0.01);
    // An upper limit is enough here: the order type must still end inside the card, however tall
    // the texts above it are.
    EXPECT_LE(CGRectGetMaxY(page->orderTypeLab()->frame()), page->cardView()->bounds().size.height);

    const CGRect bounds = page->view()->bounds();
    // The lower edge of the buttons: 23 adapted units above the safe bottom margin. The buttons
    // are 44 high, so their top is 44 above this.
    const CGFloat bottom = bounds.size.height - lvTabbarSafeBottomMargin() - lvAdaptedWidth(23);
    EXPECT_EQ(page->leftBtn()->frame(),
              CGRectMake(lvAdaptedWidth(26), bottom - lvAdaptedWidth(44), lvAdaptedWidth(150), lvAdaptedWidth(44)));
    EXPECT_NEAR(CGRectGetMaxX(page->rightBtn()->frame()), bounds.size.width - lvAdaptedWidth(26), 0.01);
    EXPECT_EQ(page->leftBtn()->titleForState(UIControlStateNormal), NSLocalizedString("cloud_service_order_see", ""));
    EXPECT_EQ(page->rightBtn()->titleForState(UIControlStateNormal), NSLocalizedString("cloud_service_repay", ""));
    EXPECT_TRUE(page->rightBtn()->backgroundImageForState(UIControlStateNormal));
    picture("cloud_buy_fail.png");
}

// The result page opens the list with isFromCloud set. That flag is what lets back() pass both the
// result page and the purchase page in one step.
TEST_F(BuyFailTest, SeeOrdersPushesTheListThatReturnsToTheCloudStoragePage) {
    auto page = openResult(true);
    // Set before the tap, since the pushed list asks for its orders at once.
    answer(kListPath, listReply(orders(2)));
    tap(page->leftBtn());
    settle();
    auto list = std::dynamic_pointer_cast<SACloudOrderListVC>(navigation->topViewController());
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isFromCloud());
    EXPECT_EQ(list->dataSource().size(), 2u);
    list->back();
    settle(1);
    EXPECT_EQ(navigation->topViewController(), cloudPage) << "not the result page, not the purchase page";
}

// Only a payment that the service confirms leaves the page. After the other outcomes the page
// stays on top and must be able to pay the same order again, which the second half of the loop
// does.
TEST_F(BuyFailTest, PayingAgain) {
    struct Case {
        const char* name;
        bool withCloudPage;
        std::string serviceSays, status;
        bool paid;
    };
    const Case cases[] = {{"paid, back on the cloud page", true, "PAID", "9000", true},
                          {"paid, no cloud page: the root", false, "PAID", "9000", true},
                          {"9000 the service does not confirm", true, "WAIT_PAY", "9000", false},
                          {"cancelled", true, "WAIT_PAY", "6001", false}};
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        cloud().reset();
        resetPayments();
        auto page = openResult(item.withCloudPage);
        answerPay();
        tap(page->rightBtn());
        ASSERT_EQ(sent(kPayPath).size(), 1u);
        EXPECT_EQ(sent(kPayPath).back()["orderNumber"].stringValue(), "NO77");
        EXPECT_FALSE(SVProgressHUD::isVisible()) << "no text before the payment starts";
        // One answer is enough: this page asks for the confirmation and, unlike the list, has no
        // card to refresh afterwards.
        answerInfo(order(77, item.serviceSays));
        ASSERT_TRUE(finishPayment(item.status));
        EXPECT_EQ(buySuccesses, item.paid ? 1 : 0);
        EXPECT_EQ(buySuccessesWithObject, 0);
        // Both unpaid outcomes show the waiting text, whether the payment was cancelled or just
        // not confirmed. The order list stays silent in the same situation.
        EXPECT_EQ(hudText(), NSLocalizedString(item.paid ? "cloud_service_buy_success" : "cloud_service_buy_wait", ""));
        settle(1);
        EXPECT_EQ(navigation->topViewController(), item.paid ? landing(item.withCloudPage) : UIViewController::Ptr(page));
        clearHud();
        // A paid case has left the page, so there is nothing to pay again.
        if (item.paid) continue;
        // The page stays usable: the same order once more (a cancel leaves the confirmation's answer unasked).
        cloud().reset();
        answerPay();
        tap(page->rightBtn());
        // The count is 1 again because of the reset just before. A second request would mean that
        // one tap had paid twice.
        EXPECT_EQ(sent(kPayPath).size(), 1u);
        EXPECT_EQ(sent(kPayPath).back()["orderNumber"].stringValue(), "NO77");
        answerInfo(order(77, "PAID"));
        ASSERT_TRUE(finishPayment("9000"));
        settle(1);
        EXPECT_EQ(navigation->topViewController(), landing(item.withCloudPage));
        clearHud();
    }
}

// The page starts a payment and is popped while the payment application is still busy. The result
// must still be announced, but the navigation that would normally follow has to be left out.
TEST_F(BuyFailTest, APaymentEndingAfterThePageLeftOnlyPostsAndShowsItsText) {
    auto page = openResult(true);
    answerPay();
    tap(page->rightBtn());
    // The local pointer keeps the page alive, so the case tested is a living page outside the
    // stack, not a destroyed one.
    navigation->popViewControllerAnimated(false);
    settle();
    ASSERT_EQ(navigation->topViewController(), buyPage);
    answerInfo(order(77, "PAID"));
    ASSERT_TRUE(finishPayment("9000"));
    EXPECT_EQ(buySuccesses, 1);
    EXPECT_EQ(hudText(), NSLocalizedString("cloud_service_buy_success", ""));
    settle(1);
    // Had the page still navigated, the cloud-storage page would be on top now, since it lies in
    // this stack below the purchase page.
    EXPECT_EQ(navigation->topViewController(), buyPage) << "another page's stack is left alone";
    clearHud();
}

// The reply's own msg is shown for this code, no payment is started, and the page stays so that
// the user can try again.
TEST_F(BuyFailTest, ARefusedPayShowsItsTextAndStays) {
    auto page = openResult(true);
    answer(kPayPath, json{{"code", 987654}, {"msg", "order closed"}, {"data", nullptr}}.dump());
    tap(page->rightBtn());
    EXPECT_EQ(hudText(), "order closed");
    EXPECT_FALSE(PaymentSDK::defaultService()->hasWaitingPayment());
    EXPECT_EQ(navigation->topViewController(), page);
    clearHud();
}

TEST_F(BuyFailTest, BackSkipsThePurchasePage) {
    for (bool withCloudPage : {true, false}) {
        SCOPED_TRACE(withCloudPage);
        // back() takes the page out of its stack, so each pass builds a new one.
        auto page = openResult(withCloudPage);
        page->back();
        settle(1);
        EXPECT_EQ(navigation->topViewController(), landing(withCloudPage));
    }
}
