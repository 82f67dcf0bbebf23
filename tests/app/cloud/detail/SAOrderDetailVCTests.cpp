// The order detail against the local cloud service, on the manual clock: the page in each state, the countdown
// from 100000 and from 60 seconds, expired and unparsed creation times (one refresh, never a loop), the
// payment's outcomes and every way off the stack.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PaymentSDK/PaymentSDK.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIViewFinder.h"
#include "app/settings/SettingsPagesTestSupport.h"
#include "cloud/SAOrderDetailVC.h"
#include "cloud/SAOrderModel.h"
#include "shell/PaymentSDK+GYAdd.h"

namespace OrderDetailTesting {

using namespace SettingsTest;

// The same path answers fetch(), the confirmation of a payment and the page's own refresh, so
// tests that count its requests compare with a baseline or count from a freshly opened page.
const char* const kInfo = "/v1/udms/cloud_storage_package/order/info";
const char* const kPay = "/v1/udms/cloud_storage_package/order/pay";
const char* const kBuySuccess = "SANotificationCloudStorageBuySuccess";
// Seconds a waiting order lives after its creation: 3 days * 24 * 3600 = 259200, which is 72
// hours. A creation time is always derived back from it.
constexpr double kPayWindow = 259200;

// Design units of the page on the test's 375-point screen.
double du(double value) { return value * 375 / 750; }

// A time as the service writes it, in the phone's zone.
std::string phoneTime(double since1970) {
    // No time zone is set on the formatter, so the text follows the zone the formatter starts
    // with. The page must read the text in that same zone for the seconds left to come out exact.
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat("yyyy-MM-dd HH:mm:ss");
    return formatter->stringFromDate(NSDate::dateWithTimeIntervalSince1970(since1970));
}

// Puts the clock text into the localized sentence, so expectations compare the whole label and
// hold in whichever language the test runs.
std::string autoCancel(const std::string& clock) {
    return NSString::stringWithFormat(localized("tvm_auto_cancel"), clock);
}

// Hours are the whole quotient and are not wrapped into days: 99999 = 27 * 3600 + 46 * 60 + 39
// gives "27:46:39", and 360000 gives a three-digit "100:00:00". Two digits are therefore a minimum
// width, not a cut, as getTenInt(100) also shows.
TEST(OrderDetailTexts, CountdownPartsHaveTwoDigitsAndHoursPassTwentyFour) {
    const struct {
        int seconds;
        const char* shown;
    } cases[] = {{99999, "27:46:39"}, {100000, "27:46:40"}, {59, "00:00:59"}, {60, "00:01:00"},
                 {3600, "01:00:00"}, {0, "00:00:00"}, {259199, "71:59:59"}, {360000, "100:00:00"}};
    for (const auto& c : cases) EXPECT_EQ(SAOrderDetailVC::getResidueTime(c.seconds), c.shown) << c.seconds;
    const struct {
        NSInteger value;
        const char* shown;
    } tens[] = {{5, "05"}, {0, "00"}, {12, "12"}, {71, "71"}, {100, "100"}};
    for (const auto& c : tens) EXPECT_EQ(SAOrderDetailVC::getTenInt(c.value), c.shown) << c.value;
    EXPECT_EQ(SAOrderDetailVC::getCurrentString(""), "");
    EXPECT_EQ(SAOrderDetailVC::getCurrentString("NBV1"), "NBV1");
}

class OrderDetailTest : public SettingsPageTest {
protected:
    // The payment singletons outlive a test, so they are reset both here and in TearDown;
    // otherwise a payment left waiting by one test would be seen by the next.
    void SetUp() override {
        SettingsPageTest::SetUp();
        PaymentSDKGYAdd::resetForTesting();
        PaymentSDK::defaultService()->resetForTesting();
        observer = NSNotificationCenter::defaultCenter()->addObserverForName(
            kBuySuccess, nullptr, nullptr, [this](const NSNotification& note) {
                ++posted;
                // Sticky: once a single notification carried an object this stays true, so one
                // check at the end covers every post.
                postedWithObject = postedWithObject || note.object() != nullptr;
            });
    }
    void TearDown() override {
        // The block captures this, so the observer has to go before the fixture does. The page is
        // released before the base class takes its environment down.
        NSNotificationCenter::defaultCenter()->removeObserver(observer);
        page.reset();
        SettingsPageTest::TearDown();
        PaymentSDKGYAdd::resetForTesting();
        PaymentSDK::defaultService()->resetForTesting();
    }

    // The phone's clock on a whole second, so that a creation time written to the second leaves exact seconds.
    double wholeNow() {
        // Moves the manual clock up to the next whole second, for example from 1000.4 by 0.6 to
        // 1001. A creation time keeps no fraction, so without this step the time left would be off
        // by part of a second and a countdown could show its neighbour. The final round removes
        // what floating-point addition leaves behind.
        const double now = NSDate::date().timeIntervalSince1970();
        if (std::ceil(now) > now) loop->advance(std::ceil(now) - now);
        // Calling this can advance the loop, so timers already running may fire; the tests call it
        // before they open a page.
        return std::round(NSDate::date().timeIntervalSince1970());
    }
    // A creation time `left` seconds before the cancellation, by the phone's clock.
    std::string createdLeaving(double left) { return phoneTime(wholeNow() - (kPayWindow - left)); }

    // A new waiting order of the test's camera at the service, its creation shown as given.
    std::string newOrder(const std::string& createTime) {
        // An empty createTime leaves the time the service gave the order. When no order was made,
        // the expectation fails and an empty number comes back, so that the numbers[0] access
        // below is not reached.
        const auto numbers = cloud().addOrders(1, cloudCamera, 0, 0, account);
        EXPECT_EQ(numbers.size(), 1u);
        if (numbers.empty()) return {};
        if (!createTime.empty()) cloud().setOrderCreateTime(numbers[0], createTime);
        return numbers[0];
    }
    SAOrderModel::Ptr fetch(const std::string& number) {
        // Asks the service directly instead of through the page, which gives the tests the order
        // as the service holds it at that moment, both to build a page from and to check
        // afterwards.
        PlistValue reply = post(kInfo, PlistValue::dictionary({{"orderNumber", number}}));
        EXPECT_EQ(reply["code"].longLongValue(), 1000) << number;
        return SAOrderModel::fromKeyValues(reply["data"]);
    }
    // The page as the order list opens it, pushed over a root page; its first tick has run.
    void open(const SAOrderModel::Ptr& model, NSInteger type, int index = 3) {
        // The reset comes before the page exists, so forced replies and held paths have to be set
        // up after open() to apply to the page's requests.
        cloud().reset();
        page = NSNew<SAOrderDetailVC>();
        // Type, model, index and block are all set before the push, because the push loads the
        // view and the view is built from them.
        page->setType(type);
        page->setOrderModel(model);
        page->setSelectIndex(index);
        page->setBackClickBlock([this](int at, const SAOrderModel::Ptr& handed) {
            handedIndex.push_back(at);
            handedBack.push_back(handed);
        });
        // The root page below gives back and the pop gesture somewhere to return to.
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        // Lets the first tick run, so a page opened with 100000 seconds left already stands at
        // 99999 when this returns. For an order whose time is over, that same tick starts the
        // refresh.
        loop->runUntilIdle();
    }
    // A waiting order a day and more from its end, opened, its pay button tapped and the payment waiting at the
    // stand-in; its number (empty when the payment never started).
    std::string openPaying() {
        // The first tick leaves 99999 seconds, far more than the payment tests advance, so the
        // countdown cannot end in the middle of a payment.
        const std::string number = newOrder(createdLeaving(100000));
        auto model = fetch(number);
        if (!model) return {};
        open(model, 0);
        UIEventInjector(window).tap(payButton());
        return waitFor([&] { return PaymentSDK::defaultService()->hasWaitingPayment(); }, 20) ? number : std::string();
    }
    // Built without the service, for tests that look only at the layout. The amount is in
    // hundredths, so 1999 is shown as "¥19.99". The fixed creation time suits finished orders; a
    // waiting one needs a time counted from the phone's clock.
    static SAOrderModel::Ptr localOrder(const std::string& status) {
        auto model = NSNew<SAOrderModel>();
        model->amount = 1999;
        model->channelId = 0;
        model->orderNumber = "CS2025121500001";
        model->orderStatus = status;
        model->storageName = "30-day alarm recording";
        model->storageType = "DYNAMIC";
        model->deviceSn = "NBV100000001";
        model->createTime = "2025-12-15 11:00:00";
        model->updateTime = "2025-12-15 11:30:00";
        return model;
    }
    size_t infos() const { return sent(kInfo).size(); }
    // A visible HUD without words is the spinner, while one with words is a message, so the two
    // are told apart by the text alone.
    static bool spinnerShows() { return SVProgressHUD::isVisible() && hudText().empty(); }
    // Waits only for the service clients to fall idle. Tests that look at the page next also run
    // the loop until idle, so that work queued by the replies is done.
    bool settled() { return waitFor([&] { return NimbravaTest::serviceClientsIdle(); }, 20); }
    UILabel::Ptr tagged(const UIView::Ptr& card, NSInteger tag) const {
        return std::dynamic_pointer_cast<UILabel>(card->viewWithTag(tag));
    }
    UIButton::Ptr payButton() const {
        // Relies on the button being the bar's first subview. Without a bar the result is null, as
        // on pages that are not waiting for payment.
        return page->payBar() ? std::dynamic_pointer_cast<UIButton>(page->payBar()->subviews().front()) : nullptr;
    }
    std::string headerIcon() const {
        auto header = UIViewFinder::viewWithAccessibilityIdentifier(page->view(), "order_detail_back");
        // Returns the first icon found under the header, or an empty string when there is no
        // header or none of the three is in it.
        for (const char* name : {"order_wait_pay", "order_finish_icon", "order_cancel_icon"})
            if (header && UIViewFinder::viewWithAccessibilityIdentifier(header, name)) return name;
        return {};
    }
    // The look of a cancelled order that the page shows after its time ran out.
    void expectTimedOutLook() {
        // Type 2 alone does not prove the rebuilt page, since the type changes as soon as the
        // countdown ends. The missing bar, the icon and the texts show that the reply was handled
        // as well.
        EXPECT_EQ(page->type(), 2);
        EXPECT_FALSE(page->timer());
        EXPECT_FALSE(page->payBar());
        EXPECT_EQ(headerIcon(), "order_cancel_icon");
        EXPECT_EQ(page->statusLabel()->text(), localized("tvm_order_cancel"));
        EXPECT_EQ(page->timeChangeLabel()->text(), localized("tvm_timeout_cancel"));
        EXPECT_FALSE(page->timeChangeLabel()->isHidden());
    }

    SAOrderDetailVC::Ptr page;
    std::shared_ptr<NSObject> observer;
    int posted = 0;
    bool postedWithObject = false;
    std::vector<int> handedIndex;
    std::vector<SAOrderModel::Ptr> handedBack;
};

TEST_F(OrderDetailTest, EachStateBuildsItsHeaderCardsAndBar) {
    const struct {
        NSInteger type;
        const char* status;
        const char* icon;
        const char* statusKey;
        const char* timeKey;  // nullptr: the countdown's text is hidden
        // The localized key of the title in the third row of the second card; nullptr means the
        // row must be absent, as for a waiting order, which has no time of purchase or
        // cancellation.
        const char* thirdRow;
        const char* picture;
    } cases[] = {
        {0, "WAIT_PAY", "order_wait_pay", "tvm_wait_pay", "tvm_auto_cancel", nullptr, "order-detail-waiting.png"},
        {1, "PAID", "order_finish_icon", "tvm_order_over", nullptr, "tvm_buy_time", "order-detail-paid.png"},
        {2, "CANCELLED", "order_cancel_icon", "tvm_order_cancel", "tvm_timeout_cancel", "tvm_cancel_time",
         "order-detail-cancelled.png"},
        {7, "SOMETHING", "order_cancel_icon", "tvm_order_cancel", "tvm_timeout_cancel", "tvm_cancel_time", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto model = localOrder(c.status);
        // Only the waiting page counts down, so only it needs a creation time tied to the clock;
        // with the fixed one from localOrder() its time could be over at the first tick. The
        // storage type changed below for the paid order brings up the other service title.
        if (c.type == 0) model->createTime = createdLeaving(100000);
        if (c.type == 1) model->storageType = "ALLDAY";
        open(model, c.type);

        EXPECT_EQ(page->title(), localized("tvm_order_detail"));
        EXPECT_EQ(headerIcon(), c.icon);
        auto header = UIViewFinder::viewWithAccessibilityIdentifier(page->view(), "order_detail_back");
        ASSERT_TRUE(header);
        EXPECT_EQ(header->frame(), CGRectMake(0, 0, 375, du(232)));
        EXPECT_TRUE(std::dynamic_pointer_cast<UIImageView>(header)->image());
        const CGRect status = page->statusLabel()->frame();
        EXPECT_EQ(page->statusLabel()->text(), localized(c.statusKey));
        // The status text starts after the left margin, the icon and a gap: 30 + 44 + 20 = 94
        // design units, which is 47 points on the 375-point screen.
        EXPECT_DOUBLE_EQ(status.origin.x, du(30 + 44 + 20));
        EXPECT_DOUBLE_EQ(status.origin.y, du(52));
        auto time = page->timeChangeLabel();
        EXPECT_EQ(time->isHidden(), c.timeKey == nullptr);
        if (c.type == 0) {
            EXPECT_EQ(time->text(), autoCancel("27:46:39"));
            EXPECT_DOUBLE_EQ(time->frame().origin.x, CGRectGetMaxX(status) + du(30));
            EXPECT_EQ(time->textAlignment(), NSTextAlignmentLeft);
        } else if (c.timeKey) {
            EXPECT_EQ(time->text(), localized(c.timeKey));
            EXPECT_EQ(time->frame(), CGRectMake(0, du(52), 375 - du(30), du(44)));
            EXPECT_EQ(time->textAlignment(), NSTextAlignmentRight);
        }

        auto first = page->firstBackView();
        EXPECT_EQ(first->frame(), CGRectMake(0, du(152), 375, du(376)));
        EXPECT_DOUBLE_EQ(first->layer()->cornerRadius(), du(28));
        EXPECT_EQ(tagged(first, 100)->text(),
                  localized(c.type == 1 ? "tvm_cloudsave_allday_order" : "tvm_alarm_cloudsave_order"));
        EXPECT_EQ(tagged(first, 101)->text(), "30-day alarm recording");
        EXPECT_EQ(tagged(first, 102)->text(), "NBV100000001");
        EXPECT_EQ(tagged(first, 102)->frame(), CGRectMake(0, du(38 + 156), 375 - du(30), du(44)));
        auto amount = std::dynamic_pointer_cast<UILabel>(UIViewFinder::viewWithAccessibilityIdentifier(first, "orderAmount"));
        ASSERT_TRUE(amount);
        EXPECT_EQ(amount->text(), "¥19.99");
        EXPECT_NEAR(CGRectGetMaxX(amount->frame()), 375 - du(30), 1e-9);
        EXPECT_TRUE(UIViewFinder::viewWithText(first, localized("cloud_summation")));

        auto second = page->secondBackView();
        // The card begins 20 units below the first one: 152 + 376 + 20 = 548 units, or 274 points.
        // The third row adds 232 - 176 = 56 units of height.
        EXPECT_EQ(second->frame(), CGRectMake(0, du(152 + 376 + 20), 375, du(c.type == 0 ? 176 : 232)));
        EXPECT_EQ(tagged(second, 200)->text(), "CS2025121500001");
        EXPECT_EQ(tagged(second, 201)->text(), model->createTime);
        EXPECT_EQ(static_cast<bool>(second->viewWithTag(202)), c.thirdRow != nullptr);
        if (c.thirdRow) {
            EXPECT_EQ(tagged(second, 202)->text(), "2025-12-15 11:30:00");
            EXPECT_TRUE(UIViewFinder::viewWithText(second, localized(c.thirdRow)));
        }

        EXPECT_EQ(static_cast<bool>(page->payBar()), c.type == 0);
        EXPECT_EQ(static_cast<bool>(page->timer()), c.type == 0);
        if (c.type == 0) {
            const CGRect bar = page->payBar()->frame();
            EXPECT_DOUBLE_EQ(bar.size.height, lvAdaptedWidth(50));
            EXPECT_DOUBLE_EQ(CGRectGetMaxY(bar), page->view()->bounds().size.height);
            auto pay = payButton();
            ASSERT_TRUE(pay);
            EXPECT_EQ(pay->titleForState(UIControlStateNormal), localized("tvm_go_pay"));
            EXPECT_EQ(pay->frame(), CGRectMake(375 - lvAdaptedWidth(15) - lvAdaptedWidth(86), lvAdaptedWidth(9),
                                               lvAdaptedWidth(86), lvAdaptedWidth(32)));
            EXPECT_TRUE(pay->backgroundImageForState(UIControlStateNormal));
        }
        if (c.picture) picture(c.picture);
        // Opening a page with time left, or one that is not waiting, shows the model it was given
        // without asking the service.
        EXPECT_EQ(infos(), 0u);
        // Takes the page off the stack before the next case opens its own, so that a countdown
        // from this case does not run on beside it.
        navigation->setViewControllers({}, false);
        loop->runUntilIdle();
    }
}

TEST_F(OrderDetailTest, EmptyOrAbsentMembersShowEmptyValues) {
    // Only the status and the amount are given, so the strings of the model stay empty. The page
    // must still build all its rows, and an amount below one hundred keeps its leading zero: 5
    // becomes "¥0.05".
    auto model = SAOrderModel::fromKeyValues(PlistValue::dictionary({{"orderStatus", "PAID"}, {"amount", 5}}));
    ASSERT_TRUE(model);
    open(model, 1);
    EXPECT_EQ(tagged(page->firstBackView(), 102)->text(), "");
    for (NSInteger tag : {200, 201, 202}) EXPECT_EQ(tagged(page->secondBackView(), tag)->text(), "") << tag;
    EXPECT_EQ(std::dynamic_pointer_cast<UILabel>(UIViewFinder::viewWithAccessibilityIdentifier(page->firstBackView(), "orderAmount"))->text(),
              "¥0.05");
}

TEST_F(OrderDetailTest, TheCountdownFrom100000ShowsHoursPastADay) {
    const std::string number = newOrder(createdLeaving(100000));
    auto model = fetch(number);
    ASSERT_TRUE(model);
    open(model, 0);
    // The first tick comes at once.
    EXPECT_EQ(page->residueTimes(), 99999);
    EXPECT_EQ(page->timeChangeLabel()->text(), autoCancel("27:46:39"));
    picture("order-detail-27-46-39.png");
    const struct {
        double advance;
        const char* shown;
    } steps[] = {{1, "27:46:38"}, {10, "27:46:28"}, {28, "27:46:00"}, {1, "27:45:59"}};
    // The steps add up, 40 seconds in all: 99999 - 40 = 99959, which is 27:45:59. The last two
    // cross the end of a minute, where the seconds borrow from the minutes.
    for (const auto& step : steps) {
        loop->advance(step.advance);
        EXPECT_EQ(page->timeChangeLabel()->text(), autoCancel(step.shown));
    }
    EXPECT_EQ(infos(), 0u);
    EXPECT_TRUE(page->timer());
}

TEST_F(OrderDetailTest, TheCountdownFrom60EndsInOneRefreshThatStops) {
    const std::string number = newOrder(createdLeaving(60));
    auto model = fetch(number);
    ASSERT_TRUE(model);
    open(model, 0);
    EXPECT_EQ(page->timeChangeLabel()->text(), autoCancel("00:00:59"));
    // The first tick left 59, so 58 more leave 1, and the refresh must not have started yet.
    loop->advance(58);
    EXPECT_EQ(page->timeChangeLabel()->text(), autoCancel("00:00:01"));
    EXPECT_EQ(infos(), 0u);
    // The reply waits at the service, so that what the page shows before it does not hang on how fast it comes.
    cloud().hold(kInfo);
    loop->advance(1);
    // Ended: type 2 at once, the old look kept until the reply.
    EXPECT_EQ(page->type(), 2);
    EXPECT_FALSE(page->timer());
    EXPECT_TRUE(page->payBar());
    ASSERT_TRUE(waitFor([&] { return infos() == 1; }, 20));
    EXPECT_TRUE(page->payBar());
    EXPECT_EQ(cloud().release(kInfo), 1);
    ASSERT_TRUE(settled());
    loop->runUntilIdle();
    ASSERT_EQ(infos(), 1u);
    EXPECT_EQ(sent(kInfo)[0]["orderNumber"].stringValue(), number);
    // The service still says "WAIT_PAY": shown as the cancellation, and asked no more.
    expectTimedOutLook();
    ASSERT_EQ(handedBack.size(), 1u);
    EXPECT_EQ(handedIndex[0], 3);
    EXPECT_EQ(handedBack[0]->orderNumber, number);
    EXPECT_EQ(handedBack[0]->orderStatus, "WAIT_PAY");
    // The page shows the very object it handed to the list, so both keep the same order. Its
    // status stays the service's "WAIT_PAY" although the page looks cancelled.
    EXPECT_EQ(page->orderModel(), handedBack[0]);
    // The refreshed order is still waiting and its time is still over, so a page that started a
    // new countdown from it would end at once and ask again without end.
    loop->advance(30);
    ASSERT_TRUE(settled());
    EXPECT_EQ(infos(), 1u);
}

struct LateTime {
    const char* name;
    // The creation time the order shows, from the phone's whole-second now.
    std::string (*createTime)(double now);
};

class OrderDetailLateTimeTest : public OrderDetailTest, public testing::WithParamInterface<LateTime> {};

TEST_P(OrderDetailLateTimeTest, EndsAtTheFirstTickAndRefreshesOnce) {
    const std::string number = newOrder(GetParam().createTime(wholeNow()));
    auto model = fetch(number);
    ASSERT_TRUE(model);
    open(model, 0);
    // The single tick inside open() already ended the countdown and sent the refresh, so there is
    // no clock to advance first.
    ASSERT_TRUE(settled());
    loop->runUntilIdle();
    EXPECT_EQ(infos(), 1u);
    expectTimedOutLook();
    EXPECT_EQ(handedBack.size(), 1u);
    loop->advance(5);
    ASSERT_TRUE(settled());
    loop->runUntilIdle();
    EXPECT_EQ(infos(), 1u);
    EXPECT_EQ(handedBack.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Times, OrderDetailLateTimeTest,
    testing::Values(LateTime{"MoreThan72HoursOld", [](double now) { return phoneTime(now - kPayWindow - 3600); }},
                    LateTime{"ExactlyAtTheEnd", [](double now) { return phoneTime(now - kPayWindow + 1); }},
                    LateTime{"NotATime", [](double) { return std::string("not a time"); }},
                    LateTime{"NoSuchDay", [](double) { return std::string("2025-13-45 99:61:00"); }}),
    [](const testing::TestParamInfo<LateTime>& info) { return std::string(info.param.name); });

TEST_F(OrderDetailTest, AnOrderTheServiceCancelledShowsItsCancelTime) {
    const std::string number = newOrder({});
    auto model = fetch(number);
    ASSERT_TRUE(model);
    // The list still held it waiting, created more than 72 hours ago by the phone's clock.
    model->createTime = phoneTime(wholeNow() - kPayWindow - 60);
    cloud().setOrder(number, PlistValue::dictionary({{"ageSeconds", kPayWindow + 60}}));
    open(model, 0);
    ASSERT_TRUE(settled());
    loop->runUntilIdle();
    EXPECT_EQ(infos(), 1u);
    EXPECT_EQ(page->type(), 2);
    ASSERT_EQ(handedBack.size(), 1u);
    EXPECT_EQ(handedBack[0]->orderStatus, "CANCELLED");
    EXPECT_FALSE(handedBack[0]->updateTime.empty());
    EXPECT_EQ(tagged(page->secondBackView(), 202)->text(), handedBack[0]->updateTime);
    EXPECT_TRUE(UIViewFinder::viewWithText(page->secondBackView(), localized("tvm_cancel_time")));
    EXPECT_FALSE(page->timer());
}

TEST_F(OrderDetailTest, ARefusedOrMalformedRefreshKeepsThePage) {
    const struct {
        const char* name;
        ForcedReply reply;
        bool errorText;
    } cases[] = {
        {"code", refused(kInfo, 3007), false},
        {"null data", withBody(kInfo, R"({"code":1000,"msg":"","data":null})"), false},
        {"data not an object", withBody(kInfo, R"({"code":1000,"msg":"","data":"WAIT_PAY"})"), true},
        {"dropped", dropped(kInfo), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Of the two seconds, the first tick takes one and the advance below the other, which
        // leaves room to force the reply after open() and before the refresh is sent.
        const std::string number = newOrder(createdLeaving(2));
        auto model = fetch(number);
        ASSERT_TRUE(model);
        open(model, 0);
        cloud().force(c.reply);
        loop->advance(1);
        ASSERT_TRUE(settled());
        loop->runUntilIdle();
        // The waiting look with the timer stopped and the type at 2.
        EXPECT_EQ(page->type(), 2);
        EXPECT_FALSE(page->timer());
        EXPECT_TRUE(page->payBar());
        // A reply without a usable order must neither replace the model nor reach the list, so the
        // page keeps the object it was opened with and the block is not called.
        EXPECT_EQ(page->orderModel(), model);
        EXPECT_TRUE(handedBack.empty());
        EXPECT_FALSE(spinnerShows());
        if (c.errorText) {
            EXPECT_EQ(hudText(), localized("network_error_again"));
        }
        loop->advance(5);
        navigation->setViewControllers({}, false);
        loop->runUntilIdle();
        cloud().reset();
    }
}

// Each value pairs what the payment reports with what the service knows. Two report "9000" through
// the payment but only one of them has the order paid at the service; one reports "6001"; and one
// brings "9000" by an opened URL alone.
enum class Finish { PaidAndConfirmed, StatusWithoutPayment, Cancelled, ForgedURL };

struct PayCase {
    const char* name;
    Finish finish;
};

class OrderDetailPayTest : public OrderDetailTest, public testing::WithParamInterface<PayCase> {};

TEST_P(OrderDetailPayTest, PaysTheOrderAndBelievesOnlyTheService) {
    const std::string number = openPaying();
    ASSERT_FALSE(number.empty());
    auto payment = PaymentSDK::defaultService();
    ASSERT_EQ(sent(kPay).size(), 1u);
    EXPECT_EQ(sent(kPay)[0]["orderNumber"].stringValue(), number);

    const Finish finish = GetParam().finish;
    // The order is marked paid before the payment finishes, because finishing sets off the
    // confirmation, which reads the order at the service.
    if (finish == Finish::PaidAndConfirmed) cloud().payOrder(number);
    if (finish == Finish::ForgedURL) PaymentSDKGYAdd::gyAdd_handleOpenURL(payment->returnURLForTesting("9000"));
    else payment->finishPaymentForTesting(finish == Finish::Cancelled ? "6001" : "9000");
    ASSERT_TRUE(settled());
    loop->runUntilIdle();

    if (finish != Finish::PaidAndConfirmed) {
        EXPECT_EQ(posted, 0);
        EXPECT_EQ(hudText(), localized("cloud_buy_fail_title"));
        EXPECT_EQ(page->type(), 0);
        EXPECT_TRUE(page->timer());
        EXPECT_TRUE(page->payBar());
        // One second takes the label from 27:46:39 to 27:46:38, which shows that the countdown
        // survived the failed payment and was not started anew.
        loop->advance(1);
        EXPECT_EQ(page->timeChangeLabel()->text(), autoCancel("27:46:38"));
        EXPECT_EQ(fetch(number)->orderStatus, "WAIT_PAY");
        EXPECT_TRUE(handedBack.empty());
        return;
    }
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(postedWithObject);
    EXPECT_TRUE(spinnerShows());
    // The confirmation asked once; the page's refresh waits half a second.
    const size_t asked = infos();
    loop->advance(0.4);
    ASSERT_TRUE(settled());
    EXPECT_EQ(infos(), asked);
    loop->advance(0.1);
    ASSERT_TRUE(settled());
    loop->runUntilIdle();
    EXPECT_EQ(infos(), asked + 1);
    EXPECT_FALSE(spinnerShows());
    EXPECT_EQ(page->type(), 1);
    EXPECT_FALSE(page->payBar());
    EXPECT_FALSE(page->timer());
    EXPECT_TRUE(page->timeChangeLabel()->isHidden());
    EXPECT_EQ(headerIcon(), "order_finish_icon");
    ASSERT_EQ(handedBack.size(), 1u);
    EXPECT_EQ(handedIndex[0], 3);
    EXPECT_EQ(handedBack[0]->orderStatus, "PAID");
    EXPECT_FALSE(handedBack[0]->updateTime.empty());
    EXPECT_EQ(tagged(page->secondBackView(), 202)->text(), handedBack[0]->updateTime);
    EXPECT_TRUE(UIViewFinder::viewWithText(page->secondBackView(), localized("tvm_buy_time")));
    picture("order-detail-paid-after-payment.png");
}

INSTANTIATE_TEST_SUITE_P(Outcomes, OrderDetailPayTest,
                         testing::Values(PayCase{"PaidAndConfirmed", Finish::PaidAndConfirmed},
                                         PayCase{"StatusWithoutPayment", Finish::StatusWithoutPayment},
                                         PayCase{"Cancelled", Finish::Cancelled},
                                         PayCase{"ForgedURL", Finish::ForgedURL}),
                         [](const testing::TestParamInfo<PayCase>& info) { return std::string(info.param.name); });

TEST_F(OrderDetailTest, ARefusedPayShowsTheCodesText) {
    const std::string number = newOrder(createdLeaving(100000));
    auto model = fetch(number);
    ASSERT_TRUE(model);
    open(model, 0);
    cloud().force(refusedUndone(kPay, 1001));
    UIEventInjector(window).tap(payButton());
    ASSERT_TRUE(settled());
    loop->runUntilIdle();
    EXPECT_FALSE(PaymentSDK::defaultService()->hasWaitingPayment());
    EXPECT_FALSE(hudText().empty());
    EXPECT_EQ(page->type(), 0);
    EXPECT_TRUE(page->timer());
}

enum class Leave { Back, PopGesture, StackSetAnew, StackDropped };

struct LeaveCase {
    const char* name;
    Leave leave;
};

class OrderDetailLeaveTest : public OrderDetailTest, public testing::WithParamInterface<LeaveCase> {
protected:
    // Leaves by the case's road; the test then holds the page no more, so what is left of it is what the program
    // keeps.
    void leave() {
        switch (GetParam().leave) {
        case Leave::Back: page->back(); break;
        case Leave::PopGesture: UIEventInjector(window).pan({5, 300}, {330, 300}); break;
        // A forced sign-out takes the stack back to its root.
        case Leave::StackSetAnew: navigation->setViewControllers({navigation->viewControllers().front()}, false); break;
        // Or drops the whole stack with the window's root.
        case Leave::StackDropped:
            window->setRootViewController(NSNew<SABaseViewController>());
            navigation.reset();
            break;
        }
        // The weak pointer is taken before the test lets go of its own reference, so it expires
        // exactly when nothing else holds the page. A timer or a delayed block that kept the page
        // alive would show up here.
        left = page;
        page.reset();
        loop->advance(0.5);
        loop->runUntilIdle();
        // StackDropped has cleared the navigation controller, so the check on the stack applies
        // only to the other ways.
        if (navigation) {
            EXPECT_EQ(navigation->viewControllers().size(), 1u);
        }
        if (auto still = left.lock()) {
            EXPECT_FALSE(still->timer());
        }
    }
    std::weak_ptr<SAOrderDetailVC> left;
};

TEST_P(OrderDetailLeaveTest, NoTickNorRefreshAfterTheCountdownsPageLeft) {
    const std::string number = newOrder(createdLeaving(3));
    auto model = fetch(number);
    ASSERT_TRUE(model);
    open(model, 0);
    // The label is held on its own, since the page may be gone when its text is read again. A late
    // tick would show as a changed text.
    auto label = page->timeChangeLabel();
    leave();
    const std::string shown = label->text();
    // The first tick left 2 of the 3 seconds, so ten more go well past the end, where a timer
    // still alive would have sent a refresh.
    loop->advance(10);
    ASSERT_TRUE(settled());
    EXPECT_EQ(infos(), 0u);
    EXPECT_EQ(label->text(), shown);
    EXPECT_TRUE(left.expired());
}

TEST_P(OrderDetailLeaveTest, NoRefreshAfterAPaymentOnceThePageLeft) {
    const std::string number = openPaying();
    ASSERT_FALSE(number.empty());
    auto payment = PaymentSDK::defaultService();
    cloud().payOrder(number);
    payment->finishPaymentForTesting("9000");
    // Waits until the purchase was posted and the clients are idle without advancing the clock by
    // hand, so the page leaves while its refresh is still pending.
    ASSERT_TRUE(waitFor([&] { return posted == 1 && NimbravaTest::serviceClientsIdle(); }, 20));
    loop->runUntilIdle();
    const size_t asked = infos();
    // Within the half second before the refresh.
    leave();
    loop->advance(2);
    ASSERT_TRUE(settled());
    EXPECT_EQ(infos(), asked);
    EXPECT_FALSE(spinnerShows());
    EXPECT_TRUE(handedBack.empty());
    EXPECT_TRUE(left.expired());
}

INSTANTIATE_TEST_SUITE_P(Ways, OrderDetailLeaveTest,
                         testing::Values(LeaveCase{"Back", Leave::Back}, LeaveCase{"PopGesture", Leave::PopGesture},
                                         LeaveCase{"StackSetAnew", Leave::StackSetAnew},
                                         LeaveCase{"StackDropped", Leave::StackDropped}),
                         [](const testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

}  // namespace OrderDetailTesting
