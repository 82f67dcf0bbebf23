// The order list against the local service: pages of 100 with the 64-bit cursor, replies without orders,
// the cards of every state, paying from a card with the refresh half a second later (also when a pull-up
// moved or dropped the order meanwhile), the detail's hand-back and going back.

#include <gtest/gtest.h>

#include "support/Pixels.h"
#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSURL.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIScreen.h"
#include "cloud/SACloudOrderListVC.h"
#include "cloud/SACloudUnits.h"
#include "cloud/SAOrderDetailVC.h"
#include "common/tools/XQFastMethod.h"
#include "messages/model/SAMessageTools.h"
#include "app/cloud/orders/OrderPagesTestSupport.h"

using namespace OrdersTest;

namespace {

// Lets expected sizes be written as design numbers: du(360) is the height of a card with a pay
// button, du(260) that of a card without one.
CGFloat du(CGFloat value) { return cloudDesignUnit(value); }

using NimbravaTest::hex;

}  // namespace

// The tests share one course: set the replies by path, open the list, drive it with a pull-up or a
// tap, then compare the sent request bodies, the list's dataSource() and freshly made cards. Tests
// that loop over cases call cloud().reset() first, so that requests counted in one case don't come
// from the case before.
class OrderListTest : public OrderPageTest {
protected:
    // The list pushed without animation over a root page, as the mine tab opens it, its first reply in.
    SACloudOrderListVC::Ptr openList(const std::string& firstReply, bool fromCloud = false) {
        // The reply has to be in place before the push, because opening the list sends its first
        // request.
        answer(kListPath, firstReply);
        show(NSNew<SABaseViewController>());
        auto list = NSNew<SACloudOrderListVC>();
        list->setIsFromCloud(fromCloud);
        navigation->pushViewController(list, false);
        window->layoutIfNeeded();
        // EXPECT and not ASSERT: the ASSERT macros need a function returning void, and this one
        // returns the list. A request that doesn't finish is therefore recorded and the test goes
        // on with the list as it is.
        EXPECT_TRUE(idle());
        settle();
        return list;
    }
    // The footer's action, as a pull-up starts it, with the service's reply.
    // An empty reply: the service's own answer.
    void pullUp(const SACloudOrderListVC::Ptr& list, const std::string& reply) {
        // A reply is set just for this pull-up. Passing "" sets none, which suits the test that
        // runs on orders stored in the service.
        if (!reply.empty()) answer(kListPath, reply);
        // The count taken beforehand tells this pull-up's request from earlier ones. Because the
        // action comes later, idle() on its own could be reached before there is a request to wait
        // for.
        const size_t before = sent(kListPath).size();
        list->footer()->beginRefreshing();
        // The footer runs its action from the main queue.
        EXPECT_TRUE(waitFor([&] { return sent(kListPath).size() > before; }, 20));
        EXPECT_TRUE(idle());
        settle();
    }
    // Each order has a section of its own with its card in row 0, so the section count is the
    // number of orders and a section number is also an index into dataSource().
    static NSInteger sections(const SACloudOrderListVC::Ptr& list) {
        return list->myTableView()->numberOfSections();
    }
    // The card the list makes for the section, laid out at its row's size. Made, not scrolled to: a scroll to the
    // end would bring the auto footer into view, which loads the list again.
    SACloudOrderTableViewCell::Ptr card(const SACloudOrderListVC::Ptr& list, NSInteger section) {
        // The list's own methods are called directly with the table as argument. The returned card
        // reflects the order at the time of the call, so a check after a refresh calls this again
        // instead of keeping an earlier card.
        auto& table = *list->myTableView();
        const NSIndexPath path = NSIndexPath::indexPathForRow(0, section);
        auto cell = std::dynamic_pointer_cast<SACloudOrderTableViewCell>(list->cellForRowAtIndexPath(table, path));
        if (!cell) return cell;
        // A cell made this way isn't placed by the table, so it gets its size here. The height
        // comes from the list because it depends on the order's state, and the layout must follow
        // it before frames are compared.
        cell->setFrame(CGRectMake(0, 0, table.bounds().size.width, list->heightForRowAtIndexPath(table, path)));
        cell->layoutIfNeeded();
        return cell;
    }
    // The list's last request body.
    static PlistValue lastListBody() {
        // With nothing sent the result is an empty value, as back() may not be called on an empty
        // vector.
        auto bodies = sent(kListPath);
        return bodies.empty() ? PlistValue() : bodies.back();
    }
    // Both the confirmation of a payment and the later refresh of a card ask kInfoPath. Tests tell
    // them apart by taking the size before the half second and comparing it afterwards. The
    // numbers stand in the order in which they were asked.
    static std::vector<std::string> infoAsked() {
        std::vector<std::string> numbers;
        for (const auto& body : sent(kInfoPath)) numbers.push_back(body["orderNumber"].stringValue());
        return numbers;
    }
    // Pays the card's order; the stand-in then waits for the payment application.
    void payCard(const SACloudOrderListVC::Ptr& list, NSInteger section) {
        // Set before the tap, which sends the pay request at once. A failed ASSERT in this helper
        // leaves just the helper, and the calling test continues.
        answerPay();
        auto shown = card(list, section);
        ASSERT_TRUE(shown);
        // Checked before the tap because sending a control event to a button works whether or not
        // it is hidden.
        ASSERT_FALSE(shown->payButton()->isHidden());
        shown->payButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        ASSERT_TRUE(idle());
        ASSERT_TRUE(PaymentSDK::defaultService()->hasWaitingPayment());
    }
};

// Two limits are tried from both sides. A reply of fewer than 10 orders ends the list, so 9 gives
// no more data and 10 stays idle. A list of fewer than 100 starts over on a pull-up, so 99 is
// replaced and 100 is continued.
TEST_F(OrderListTest, PagesOfOrdersSetTheFooterAndTheNextPullUp) {
    struct Case {
        int count;
        MJRefreshState footer;
    };
    const Case cases[] = {{0, MJRefreshStateNoMoreData},
                          {9, MJRefreshStateNoMoreData},
                          {10, MJRefreshStateIdle},
                          {99, MJRefreshStateIdle},
                          {100, MJRefreshStateIdle}};
    for (const Case& item : cases) {
        SCOPED_TRACE(item.count);
        cloud().reset();
        auto list = openList(listReply(orders(item.count)));
        EXPECT_EQ(sections(list), item.count);
        EXPECT_EQ(list->footer()->state(), item.footer);
        EXPECT_EQ(list->emptyState()->isHidden(), item.count > 0) << "the empty state stands for an empty list";
        EXPECT_FALSE(SVProgressHUD::isVisible());
        const PlistValue first = lastListBody();
        EXPECT_EQ(first["pageSize"].integerValue(), 100);
        // A request for the first page carries no cursor, which is also how the restarted pull-up
        // below is recognised.
        EXPECT_TRUE(first["pageStartId"].isNull());
        // A footer that has reached no more data has no next page to try.
        if (item.footer != MJRefreshStateIdle) continue;
        if (item.count < 100) {
            // Fewer than 100 listed: the pull-up starts again from the first page, the list emptied first.
            pullUp(list, listReply(orders(item.count, 7000000000LL)));
            EXPECT_TRUE(lastListBody()["pageStartId"].isNull());
            ASSERT_EQ(sections(list), item.count);
            EXPECT_EQ(list->dataSource().front()->otherId, 7000000000LL);
        } else {
            // The second page has 5 orders, fewer than 10, so the footer ends although 105 are
            // listed: the size of the reply decides, not the length of the list.
            pullUp(list, listReply(orders(5, 4999999900LL)));
            const PlistValue next = lastListBody();
            // The ids count down from 5000000000, so the hundredth is 5000000000 - 99 =
            // 4999999901. That is above 4294967295; kept in 32 bits it would be sent as 705032605.
            EXPECT_EQ(next["pageStartId"].longLongValue(), 4999999901LL) << "the last order's id, uncut";
            EXPECT_EQ(next["pageSize"].integerValue(), 100);
            ASSERT_EQ(sections(list), 105);
            EXPECT_EQ(list->dataSource()[100]->otherId, 4999999900LL);
            EXPECT_EQ(list->footer()->state(), MJRefreshStateNoMoreData);
        }
    }
}

// A reply with a good code but null data adds nothing and takes nothing away. What remains is
// decided when the request is sent, by the same limit of 100 that chooses between starting over
// and continuing.
TEST_F(OrderListTest, NullDataLeavesTheListAsTheRequestLeftIt) {
    struct Case {
        int listed;
        int left;
    };
    // Fewer than 100 listed: the request emptied the list; 100 listed: the request kept them.
    for (const Case& item : {Case{0, 0}, Case{10, 0}, Case{100, 100}}) {
        SCOPED_TRACE(item.listed);
        cloud().reset();
        // For 0 the null reply is the very first one. For 10 and 100 the list is filled first and
        // the null reply answers the pull-up.
        auto list = item.listed ? openList(listReply(orders(item.listed))) : openList(ok(nullptr));
        if (item.listed) pullUp(list, ok(nullptr));
        EXPECT_EQ(sections(list), item.left);
        // Idle, so another pull-up remains possible. An empty items array is different: it counts
        // as a page of 0 orders and sets no more data.
        EXPECT_EQ(list->footer()->state(), MJRefreshStateIdle) << "the footer's refreshing ended";
        EXPECT_FALSE(SVProgressHUD::isVisible());
    }
}

// Whatever is wrong with the reply, the list must end with no sections, no spinner and a footer
// that isn't refreshing.
TEST_F(OrderListTest, BadRepliesShowNoOrdersAndNoMessage) {
    // The cases go from the outside in: the code, the text as a whole, the type of data, the type
    // of items and the type of its elements. "no code" carries three usable orders and still must
    // list none, so good data doesn't make up for a missing code.
    const std::pair<const char*, std::string> cases[] = {
        {"refused", json{{"code", 3007}, {"msg", "not yours"}, {"data", nullptr}}.dump()},
        {"no code", json{{"data", {{"items", orders(3)}}}}.dump()},
        {"not JSON", "<html>busy</html>"},
        {"data a text", ok("items")},
        {"items an object", ok(json{{"items", {{"id", 1}}}})},
        {"items of other kinds", ok(json{{"items", {1, "two", nullptr, json::array()}}})},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        cloud().reset();
        auto list = openList(body);
        EXPECT_EQ(sections(list), 0);
        // The page shows nothing; a reply the road refuses is the road's to report.
        EXPECT_FALSE(spinnerShows());
        // The resting state is left open here. What counts is that the refreshing has ended, since
        // it would otherwise stay on screen.
        EXPECT_NE(list->footer()->state(), MJRefreshStateRefreshing);
        // A message from a refused reply may still be up, and it mustn't reach the next case.
        clearHud();
    }
    cloud().reset();
    // openList sets a reply for the list path, so the dropped request is set up by hand with the
    // same steps.
    cloud().force(dropped(kListPath));
    show(NSNew<SABaseViewController>());
    auto list = NSNew<SACloudOrderListVC>();
    navigation->pushViewController(list, false);
    ASSERT_TRUE(idle());
    settle();
    EXPECT_EQ(sections(list), 0);
    EXPECT_FALSE(spinnerShows());
    EXPECT_NE(list->footer()->state(), MJRefreshStateRefreshing);
    clearHud();
}

// Each case is one order with what its card must show. All of them are listed together, so the
// index of a case is also the section of its card.
TEST_F(OrderListTest, CardsShowKindStateTimeAndAmount) {
    const std::string now = XQFastMethod::getCurrentTime();
    // The first ten characters are the date, the part a card compares with an order's time to
    // decide whether it is from today.
    const std::string today = now.substr(0, 10);
    struct Case {
        json order;
        std::string name, status, statusColour, time, money;
        bool pay;
        CGFloat height;
    };
    const std::string localToday = NSLocalizedString("today", "");
    // Today's date becomes the word for today just when exactly a space and a time follow; the "T"
    // form and the text with " x" at the end stay as they are. An empty state counts as cancelled
    // and an empty kind as all-day. Amounts are in hundredths, so 5 is ¥0.05. 4294967395 is 2^32 +
    // 99 and would show as ¥0.99 if cut to 32 bits.
    const Case cases[] = {
        {order(9, "WAIT_PAY", today + " 08:30:00", "DYNAMIC", 1999), "tvm_alarm_cloudsave_order", "tvm_wait_pay",
         "#46B2FF", localToday + " 08:30:00", "¥19.99", true, 360},
        {order(8, "PAID", "2025-12-31 23:59:59", "ALLDAY", 100), "tvm_cloudsave_allday_order", "tvm_order_over",
         "#46B2FF", "2025-12-31 23:59:59", "¥1.00", false, 260},
        {order(7, "CANCELLED", today + "T08:30:00", "", 5), "tvm_cloudsave_allday_order", "tvm_order_cancel",
         "#999999", today + "T08:30:00", "¥0.05", false, 260},
        {order(6, "", today + " 08:30:00 x", "DYNAMIC", 0), "tvm_alarm_cloudsave_order", "tvm_order_cancel",
         "#999999", today + " 08:30:00 x", "¥0.00", false, 260},
        {order(5, "WAIT_PAY", "", "DYNAMIC", 4294967395LL), "tvm_alarm_cloudsave_order", "tvm_wait_pay", "#46B2FF",
         "", "¥42949673.95", true, 360},
    };
    json items = json::array();
    for (const Case& item : cases) items.push_back(item.order);
    auto list = openList(listReply(items));
    ASSERT_EQ(sections(list), NSInteger(std::size(cases)));
    for (NSInteger i = 0; i < NSInteger(std::size(cases)); ++i) {
        const Case& item = cases[i];
        SCOPED_TRACE(i);
        auto shown = card(list, i);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->nameLabel()->text(), NSLocalizedString(item.name, ""));
        EXPECT_EQ(shown->statusLabel()->text(), NSLocalizedString(item.status, ""));
        EXPECT_EQ(hex(shown->statusLabel()->textColor()), item.statusColour);
        EXPECT_EQ(shown->timeLabel()->text(), item.time);
        EXPECT_EQ(shown->moneyLabel()->text(), item.money);
        EXPECT_EQ(shown->detailLabel()->text(),
                  NSString::stringWithFormat(NSLocalizedString("cloud_order_type", ""), std::string("7-day loop")));
        EXPECT_EQ(shown->tipLabel()->text(), NSLocalizedString("cloud_summation", ""));
        EXPECT_EQ(shown->payButton()->isHidden(), !item.pay);
        EXPECT_EQ(shown->otherLineView()->isHidden(), !item.pay);
        // The height follows the pay button: a waiting order needs 360 du for the extra line and
        // button, the others 260.
        EXPECT_NEAR(list->heightForRowAtIndexPath(*list->myTableView(), NSIndexPath::indexPathForRow(0, i)),
                    du(item.height), 0.01);
        // The amount ends 30 du from the right, the total's label 12 du before it.
        const CGFloat cw = shown->contentView()->bounds().size.width;
        EXPECT_NEAR(CGRectGetMaxX(shown->moneyLabel()->frame()), cw - du(30), 0.01);
        EXPECT_NEAR(CGRectGetMaxX(shown->tipLabel()->frame()), shown->moneyLabel()->frame().origin.x - du(12), 0.01);
        if (item.pay) {
            // Left edge at 202 du from the right and 172 du wide, so the button ends 30 du from
            // the right, level with the amount.
            EXPECT_NEAR(shown->payButton()->frame().origin.x, cw - du(202), 0.01);
            EXPECT_NEAR(shown->payButton()->frame().size.width, du(172), 0.01);
            EXPECT_TRUE(shown->payButton()->backgroundImageForState(UIControlStateNormal)) << "the gradient";
        }
    }
    // Fixed dates make these two independent of the clock. The second has a date and no time, so
    // there is nothing to put behind the word for today and the text stays.
    EXPECT_EQ(SACloudOrderTableViewCell::timeText("2026-03-04 05:06:07", "2026-03-04"),
              localToday + " 05:06:07");
    EXPECT_EQ(SACloudOrderTableViewCell::timeText("2026-03-04", "2026-03-04"), "2026-03-04");
}

// The first picture has to be taken before the second openList, which shows a new root page with
// the empty list over it.
TEST_F(OrderListTest, MixedStatesPicture) {
    const std::string today = XQFastMethod::getCurrentTime().substr(0, 10);
    json items = {order(40, "WAIT_PAY", today + " 09:15:00"), order(39, "PAID", "2026-01-05 18:02:11", "ALLDAY", 9900),
                  order(38, "CANCELLED", "2026-01-04 07:45:00", "DYNAMIC", 2990)};
    auto list = openList(listReply(items));
    picture("cloud_order_list_mixed.png");
    cloud().reset();
    auto empty = openList(listReply(json::array()));
    EXPECT_FALSE(empty->emptyState()->isHidden());
    EXPECT_EQ(empty->emptyState()->imageName(), "order_nodata");
    EXPECT_EQ(empty->emptyState()->titleLabel()->text(), NSLocalizedString("tvm_no_order", ""));
    EXPECT_TRUE(empty->emptyState()->imageView()->image()) << "the picture is in the resources";
    picture("cloud_order_list_empty.png");
}

// An order counts as paid when two things agree: the payment ends with 9000 and the service itself
// answers PAID. The middle cases have the 9000 without the service's word, once from the payment
// application and once from a URL, and both must leave the card waiting.
TEST_F(OrderListTest, PaymentOutcomesFromACard) {
    struct Case {
        const char* name;
        std::string serviceSays;  // what "order/info" answers when the payment ends
        bool byURL;               // the result comes back through a return URL any program can open
        std::string status;
        bool paid;
    };
    const Case cases[] = {
        {"paid and confirmed", "PAID", false, "9000", true},
        {"9000 but the service says waiting", "WAIT_PAY", false, "9000", false},
        {"a forged return URL", "WAIT_PAY", true, "9000", false},
        {"cancelled", "WAIT_PAY", false, "6001", false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        cloud().reset();
        // The success counters are compared with 0 and 1, so each case must start from zero.
        resetPayments();
        auto list = openList(listReply(orders(3)));
        // Section 1 of three orders, with a neighbour on both sides: the ids are 5000000000,
        // 4999999999 and 4999999998, which gives the number expected next.
        payCard(list, 1);
        EXPECT_EQ(sent(kPayPath).back()["orderNumber"].stringValue(), "NO4999999999");
        json confirmed = order(4999999999LL, item.serviceSays);
        // Two answers, because a paid order is asked for twice: once to confirm the payment, once
        // for the refresh half a second later.
        answerInfo(confirmed, 2);
        if (item.byURL) {
            PaymentSDKGYAdd::gyAdd_handleOpenURL(PaymentSDK::defaultService()->returnURLForTesting(item.status));
            ASSERT_TRUE(idle());
        } else {
            ASSERT_TRUE(finishPayment(item.status));
        }
        EXPECT_EQ(buySuccesses, item.paid ? 1 : 0);
        EXPECT_EQ(buySuccessesWithObject, 0) << "the list posts without an object";
        EXPECT_FALSE(SVProgressHUD::isVisible()) << "no message when not paid";
        // Taken after the confirmation, so anything above this count is the refresh.
        const size_t askedBefore = infoAsked().size();
        // 0.4 and then 0.1 seconds enclose the half second. A refresh sent at once fails the first
        // check, and one that is later than 0.5 or missing fails the count in the paid branch.
        settle(0.4);
        EXPECT_EQ(infoAsked().size(), askedBefore) << "not before half a second";
        settle(0.1);
        ASSERT_TRUE(idle());
        settle();
        if (item.paid) {
            ASSERT_EQ(infoAsked().size(), askedBefore + 1);
            EXPECT_EQ(infoAsked().back(), "NO4999999999");
            EXPECT_EQ(list->dataSource()[1]->orderStatus, "PAID");
            EXPECT_EQ(list->selectIndex(), 1);
            EXPECT_TRUE(card(list, 1)->payButton()->isHidden());
            EXPECT_EQ(card(list, 1)->statusLabel()->text(), NSLocalizedString("tvm_order_over", ""));
        } else {
            // Without a confirmed payment no refresh is started, so the count stays and the card
            // keeps its state and button.
            EXPECT_EQ(infoAsked().size(), askedBefore);
            EXPECT_EQ(list->dataSource()[1]->orderStatus, "WAIT_PAY");
        }
        EXPECT_EQ(list->dataSource()[0]->orderStatus, "WAIT_PAY") << "only that card changes";
        EXPECT_FALSE(SVProgressHUD::isVisible());
    }
}

// The refresh must look for its order by identity when the half second is over. An index
// remembered from the tap would point at another order once the pull-up has replaced the list.
TEST_F(OrderListTest, ThePaidRefreshFindsItsOrderAfterAPullUp) {
    struct Case {
        const char* name;
        json pulled;  // the list after the pull-up within the half second
        NSInteger refreshedAt;  // where the paid order stands then, -1 gone
    };
    json moved = orders(12, 6000000000LL);
    // Twelve new orders with the paid one put in at index 7, thirteen in all. It comes back as
    // WAIT_PAY, so a PAID seen there later can only be from the refresh.
    moved.insert(moved.begin() + 7, order(4999999998LL));
    const Case cases[] = {
        {"moved", moved, 7},
        {"gone", orders(4, 6000000000LL), -1},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        cloud().reset();
        resetPayments();
        // Ten orders serve both needs: enough for the footer to stay idle and accept a pull-up,
        // and fewer than 100, so the pull-up replaces the list. Index 2 is then 5000000000 - 2 =
        // 4999999998.
        auto list = openList(listReply(orders(10)));
        payCard(list, 2);
        // This first answer is used up by the confirmation inside finishPayment.
        answerInfo(order(4999999998LL, "PAID"));
        ASSERT_TRUE(finishPayment("9000"));
        ASSERT_EQ(buySuccesses, 1);
        // 0.2 seconds leave the refresh still pending when the pull-up starts.
        settle(0.2);
        // The refresh's answer; the pull-up's reply is in before the clock passes the half second.
        answerInfo(order(4999999998LL, "PAID"));
        const size_t askedBefore = infoAsked().size();
        pullUp(list, listReply(item.pulled));
        ASSERT_TRUE(idle());
        settle();
        ASSERT_EQ(sections(list), NSInteger(item.pulled.size())) << "the list keeps its length";
        if (item.refreshedAt >= 0) {
            ASSERT_EQ(infoAsked().size(), askedBefore + 1);
            EXPECT_EQ(infoAsked().back(), "NO4999999998");
            EXPECT_EQ(list->dataSource()[size_t(item.refreshedAt)]->orderStatus, "PAID");
            EXPECT_EQ(list->selectIndex(), item.refreshedAt);
            // Index 2 now holds 5999999998, which must not receive the paid record.
            EXPECT_EQ(list->dataSource()[2]->orderStatus, "WAIT_PAY") << "the card now at the old index is another";
        } else {
            EXPECT_EQ(infoAsked().size(), askedBefore) << "nothing to refresh, nothing asked";
            for (const auto& listed : list->dataSource()) EXPECT_EQ(listed->orderStatus, "WAIT_PAY");
            // The answer set for the refresh was not asked for, and the reset clears it away.
            cloud().reset();
        }
        EXPECT_FALSE(SVProgressHUD::isVisible());
    }
}

// The payment is confirmed in every case, yet the card changes only with a refreshed record of the
// same order. If the refresh brings none, the card keeps waiting and no message appears.
TEST_F(OrderListTest, ARefreshAnsweredForAnotherOrderOrWithoutOneChangesNoCard) {
    const std::pair<const char*, std::string> cases[] = {
        {"another order", ok(order(123, "PAID"))},
        {"null data", ok(nullptr)},
        {"refused", json{{"code", 3007}, {"msg", "no"}}.dump()},
        {"not an object", ok("PAID")},
    };
    for (const auto& [name, refresh] : cases) {
        SCOPED_TRACE(name);
        cloud().reset();
        resetPayments();
        auto list = openList(listReply(orders(3)));
        payCard(list, 0);
        answerInfo(order(5000000000LL, "PAID"));
        ASSERT_TRUE(finishPayment("9000"));
        // Set only after finishPayment, so the confirmation gets its PAID record and this reply is
        // left for the refresh. Set earlier, it could answer the confirmation instead.
        answer(kInfoPath, refresh);
        settle(0.5);
        ASSERT_TRUE(idle());
        settle();
        EXPECT_EQ(infoAsked().back(), "NO5000000000");
        for (const auto& listed : list->dataSource()) EXPECT_EQ(listed->orderStatus, "WAIT_PAY");
        // The record of order 123 must not take the place of the order that was asked for.
        EXPECT_EQ(list->dataSource()[0]->otherId, 5000000000LL);
        EXPECT_FALSE(SVProgressHUD::isVisible());
    }
}

// When the service refuses, the app's own text for the code goes first and the reply's msg is used
// if there is none. In neither case may the payment application be started.
TEST_F(OrderListTest, ARefusedPayShowsTheCodesTextOrTheMessage) {
    const std::pair<long, std::string> cases[] = {{3007, "not yours"}, {987654, "order closed"}};
    for (const auto& [code, message] : cases) {
        SCOPED_TRACE(code);
        cloud().reset();
        auto list = openList(listReply(orders(2)));
        answer(kPayPath, json{{"code", code}, {"msg", message}, {"data", nullptr}}.dump());
        card(list, 0)->payButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        ASSERT_TRUE(idle());
        // Looked up instead of written out, so the expectation follows the app's table of codes.
        const std::string known = SAMessageTools::getCodeMessageWithCode(code);
        EXPECT_EQ(hudText(), known.empty() ? message : known);
        EXPECT_FALSE(PaymentSDK::defaultService()->hasWaitingPayment()) << "no payment started";
        clearHud();
    }
    cloud().reset();
    auto list = openList(listReply(orders(2)));
    // The code is good but the part needed to start the payment is missing. That has to end with a
    // message, as the user would otherwise see nothing happen after the tap.
    answer(kPayPath, ok(json{{"orderNumber", "NO5000000000"}}));
    card(list, 0)->payButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_TRUE(idle());
    EXPECT_FALSE(PaymentSDK::defaultService()->hasWaitingPayment()) << "a reply without prepayInfo pays nothing";
    EXPECT_EQ(hudText(), NSLocalizedString("cloud_service_order_broken", ""));
    clearHud();
}

// The state picks the detail's type: 0 waiting, 1 paid, 2 cancelled, and an unknown state is
// treated like cancelled. The detail gets the order object itself and its index, and through
// backClickBlock it gives both back to the list.
TEST_F(OrderListTest, ARowOpensTheDetailWhichHandsItsOrderBack) {
    const std::pair<const char*, NSInteger> types[] = {{"WAIT_PAY", 0}, {"PAID", 1}, {"CANCELLED", 2}, {"OTHER", 2}};
    json items = json::array();
    for (size_t i = 0; i < std::size(types); ++i)
        items.push_back(order(100 - long(i), types[i].first, XQFastMethod::getCurrentTime()));
    auto list = openList(listReply(items));
    for (NSInteger i = 0; i < NSInteger(std::size(types)); ++i) {
        SCOPED_TRACE(types[i].first);
        card(list, i);
        list->didSelectRowAtIndexPath(*list->myTableView(), NSIndexPath::indexPathForRow(0, i));
        settle();
        auto detail = std::dynamic_pointer_cast<SAOrderDetailVC>(navigation->topViewController());
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->type(), types[i].second);
        EXPECT_EQ(detail->orderModel(), list->dataSource()[size_t(i)]) << "the same order object";
        EXPECT_EQ(detail->selectIndex(), i);
        ASSERT_TRUE(detail->backClickBlock());
        if (i == 0) {
            // The detail refreshed its order: the list shows the new record as soon as it is back.
            auto paid = SAOrderModel::fromKeyValues(PlistValue(order(100, "PAID", XQFastMethod::getCurrentTime()).dump()));
            detail->backClickBlock()(0, paid);
            // Compares pointers: the list must hold the very record handed over, not the old
            // object with changed fields.
            EXPECT_EQ(list->dataSource()[0], paid);
        }
        // Popped without animation, so the list is on top again before the next row is opened.
        navigation->popViewControllerAnimated(false);
        ASSERT_TRUE(idle());
        settle();
        cloud().reset();
    }
    // Checked after the loop, so the paid record must also have outlasted the opening and closing
    // of three more details.
    EXPECT_EQ(card(list, 0)->statusLabel()->text(), NSLocalizedString("tvm_order_over", ""));
    EXPECT_TRUE(card(list, 0)->payButton()->isHidden());
}

// Both conditions are needed to skip pages: the list was opened from cloud and a cloud page is in
// the stack. If either is missing, back() goes one step, to the result page below the list.
TEST_F(OrderListTest, BackReturnsToTheCloudStoragePageOnlyWhenOpenedFromIt) {
    struct Case {
        const char* name;
        bool fromCloud;
        bool cloudPageInStack;
        bool landsOnCloudPage;
    };
    const Case cases[] = {{"from the result page", true, true, true},
                          {"from cloud, no cloud page", true, false, false},
                          {"from the mine tab", false, true, false}};
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        cloud().reset();
        auto list = openList(listReply(orders(1)), item.fromCloud);
        auto root = navigation->viewControllers().front();
        auto cloudPage = NSNew<QuietCloudPage>();
        auto result = NSNew<SABaseViewController>();
        std::vector<UIViewController::Ptr> stack{root};
        if (item.cloudPageInStack) stack.push_back(cloudPage);
        stack.push_back(result);
        stack.push_back(list);
        // The list is first opened alone over the root, then the stack is rebuilt around it with
        // the pages a purchase would have left there.
        navigation->setViewControllers(stack, false);
        settle();
        list->back();
        settle(1);
        // Both sides are turned into the base pointer, because the conditional needs one common
        // type.
        const UIViewController::Ptr expected =
            item.landsOnCloudPage ? UIViewController::Ptr(cloudPage) : UIViewController::Ptr(result);
        EXPECT_EQ(navigation->topViewController(), expected);
    }
}

// The same roads on the service's own orders: 105 of them in two pages, one paid from its card through the
// payment provider's notice, another "paid" only by a forged return URL.
TEST_F(OrderListTest, TheServicesOrdersPageAndPayFromACard) {
    // The numbers come back oldest first while the list shows the newest first, so made.back() is
    // the top card and made.front() the last. 105 leaves 5 for the second page, fewer than 10,
    // which ends the list.
    const std::vector<std::string> made = cloud().addOrders(105, camera, 0, 0, account);
    ASSERT_EQ(made.size(), 105u);
    // Clears what was recorded while the orders were made; the orders themselves remain, as the
    // 100 listed below show.
    cloud().reset();
    show(NSNew<SABaseViewController>());
    auto list = NSNew<SACloudOrderListVC>();
    navigation->pushViewController(list, false);
    ASSERT_TRUE(idle());
    settle();
    ASSERT_EQ(sections(list), 100);
    EXPECT_EQ(list->dataSource().front()->orderNumber, made.back()) << "newest first";
    EXPECT_EQ(list->footer()->state(), MJRefreshStateIdle);
    // Kept before the pull-up, because back() is a different order afterwards. The second page
    // must go on below this id, without repeating it.
    const long long cursor = list->dataSource().back()->otherId;
    pullUp(list, "");
    cloud().reset();
    ASSERT_EQ(sections(list), 105);
    EXPECT_EQ(list->dataSource().back()->orderNumber, made.front());
    EXPECT_EQ(list->footer()->state(), MJRefreshStateNoMoreData);
    EXPECT_LT(list->dataSource()[100]->otherId, cursor);

    struct Case {
        const char* name;
        NSInteger section;
        bool providerPaid;  // the provider's notice reached the service
    };
    // Two different cards of the same list, since the order in section 3 is already paid when the
    // second case runs.
    for (const Case& item : {Case{"paid", 3, true}, Case{"forged URL", 4, false}}) {
        SCOPED_TRACE(item.name);
        cloud().reset();
        resetPayments();
        const std::string number = list->dataSource()[size_t(item.section)]->orderNumber;
        auto shown = card(list, item.section);
        shown->payButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        ASSERT_TRUE(idle());
        ASSERT_TRUE(PaymentSDK::defaultService()->hasWaitingPayment());
        if (item.providerPaid) {
            // The service must know of the payment before finishPayment, because the app's
            // confirmation asks it right then.
            EXPECT_EQ(cloud().payOrder(number)["orderStatus"].stringValue(), "PAID");
            ASSERT_TRUE(finishPayment("9000"));
        } else {
            // The URL claims 9000, but the service has had no notice and still answers WAIT_PAY.
            // The one request counted below is that confirmation, and no refresh follows it.
            PaymentSDKGYAdd::gyAdd_handleOpenURL(
                NSURL::URLWithString("TEEL15442413://safepay/?resultStatus=9000&memo=forged"));
            ASSERT_TRUE(idle());
        }
        EXPECT_EQ(buySuccesses, item.providerPaid ? 1 : 0);
        settle(0.5);
        ASSERT_TRUE(idle());
        settle();
        EXPECT_EQ(list->dataSource()[size_t(item.section)]->orderStatus, item.providerPaid ? "PAID" : "WAIT_PAY");
        EXPECT_EQ(card(list, item.section)->payButton()->isHidden(), item.providerPaid);
        EXPECT_EQ(infoAsked().size(), item.providerPaid ? 2u : 1u) << "the confirmation, then the refresh when paid";
    }
}
