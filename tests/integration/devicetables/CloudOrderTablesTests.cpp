// The cloud-storage shop's request table against the local cloud service: the goods, a purchase, both order
// lists, an order's detail and paying it again, each member read by the application's own models by name and
// type, and the faults the pages meet (codes, null data, a reply without its payment text, delays, drops).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MJExtension/MJExtension.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "cloud/SACloudStorageGoodsModel.h"
#include "cloud/SAOrderModel.h"
#include "common/categories/NSDate+Extension.h"
#include "network/SAUserInfo.h"
#include "network/requests/SACloudStorageRequest.h"
#include "network/requests/SALoginModuleRequest.h"
#include "support/LocalCloud.h"

namespace {

using NimbravaTest::Answers;
using NimbravaTest::ForcedReply;

using ShopOperation = std::function<void(const NSDictionary&, SARequestSuccess, SARequestFail)>;

// The demo account's cloud camera.
const std::string kShopCamera = "NBV300000003";
constexpr const char* kShopPurchasePath = "/v1/udms/cloud_storage_package/purchase";
constexpr const char* kShopInfoPath = "/v1/udms/cloud_storage_package/order/info";
constexpr const char* kShopListPath = "/v1/udms/cloud_storage_package/order/list";
constexpr const char* kShopPayPath = "/v1/udms/cloud_storage_package/order/pay";
// 4294967296, the first value that no longer fits in 32 unsigned bits. An id cut down to 32 bits
// anywhere on its way into a model would fall below it, so the greater-than checks on ids would
// fail.
constexpr NSInteger kShopPast32Bits = NSInteger(1) << 32;

// One service instance serves the whole suite, while sign-in is repeated for each test. Orders
// made by one test can still be there in the next, so a test must not assume an empty order list;
// it has to find its own orders by number or count the earlier ones first.
class CloudOrderTablesTest : public NimbravaTest::ServiceClientTest {
protected:
    static void SetUpTestSuite() { cloud = new NimbravaTest::LocalCloud(); }
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    // The base fixture comes first because the later steps build on it. The client must be pointed
    // at the service before signing in, as the sign-in goes to that address. The reset precedes
    // both, so replies forced by the previous test can't disturb them.
    void SetUp() override {
        ServiceClientTest::SetUp();
        cloud->reset();
        pointAt(cloud->baseURL(), cloud->caFile(), cloud->realm(), cloud->tenantId(), cloud->clientId());
        // A fatal failure recorded during SetUp makes GoogleTest skip the test body, so the tests
        // can take a signed-in account for granted.
        signInWithPassword(cloud->demoAccount(), cloud->demoPassword(), cloud->clientId(), cloud->tenantId());
        if (HasFatalFailure()) return;
    }

    // The reply of one operation; a transport failure fails the test.
    PlistValue send(const ShopOperation& operation, const NSDictionary& parame) {
        Answers answers;
        operation(parame, answers.success(), answers.fail());
        // Success and failure both count as an answer, so the wait also ends early on a transport
        // failure. The checks here are non-fatal because ASSERT macros can't be used in a function
        // that returns a value; the caller goes on with whatever reply there is and has to check
        // its code.
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        EXPECT_EQ(answers.failures, 0) << answers.error.localizedDescription();
        return answers.reply;
    }
    std::vector<SACloudStorageGoodsModel::Ptr> goods() {
        const PlistValue reply = send(SACloudStorageRequest::getCloudStorageListWithParame, {});
        EXPECT_EQ(reply["code"].integerValue(), 1000) << reply.description();
        return SACloudStorageGoodsModel::goodsWithArray(reply["data"]);
    }
    // The purchase page's body for the package.
    static NSDictionary purchaseBody(const SACloudStorageGoodsModel& package) {
        // The channel goes out as text, although an order later gives it back as a number. The id
        // and the price are passed on from the goods model as integers, without conversion to
        // text.
        return {{"deviceSn", kShopCamera}, {"channelId", "0"}, {"tenantStorageId", package.ID}, {"amount", package.price}};
    }
    // Returns just the "data" part, with the order number and the payment text. The order it
    // creates stays unpaid until a payment notice arrives, so callers can use it as a waiting
    // order.
    PlistValue purchase(const SACloudStorageGoodsModel& package) {
        const PlistValue reply = send(SACloudStorageRequest::openCloudStorageWithParame, purchaseBody(package));
        EXPECT_EQ(reply["code"].integerValue(), 1000) << reply.description();
        return reply["data"];
    }
    // An order as the order pages build it: the mapper's model, `otherId` from "id".
    static SAOrderModel::Ptr orderModel(const PlistValue& data) {
        // The model's `otherId` has no key of the same name in the reply, so it is filled by hand
        // after the mapping. The mapper's result may be null, which is passed on; callers test the
        // pointer before using it.
        auto model = mj_objectWithKeyValues<SAOrderModel>(data);
        if (model) model->otherId = data["id"].integerValue();
        return model;
    }
    // Every member of an order object the pages read, of the kind they read it as.
    static void expectOrderMembers(const PlistValue& order) {
        // Adds the whole order to the message of any check that fails below, which matters when
        // this runs inside a loop over a list.
        SCOPED_TRACE(order.description());
        for (const char* name : {"id", "amount", "channelId", "expireDays", "storageDays"})
            EXPECT_TRUE(order[name].isInteger()) << name;
        // `updateTime` has to be a string even on a fresh order, where it is empty; a null there
        // would fail.
        for (const char* name : {"createTime", "deviceSn", "orderNumber", "orderStatus", "storageId", "storageName",
                                 "storageType", "tenantId", "updateTime", "userId"})
            EXPECT_TRUE(order[name].isString()) << name;
    }

    static NimbravaTest::LocalCloud* cloud;
};

// A static data member that isn't inline needs this one definition outside the class;
// SetUpTestSuite then gives it its value.
NimbravaTest::LocalCloud* CloudOrderTablesTest::cloud = nullptr;


TEST_F(CloudOrderTablesTest, TheGoodsReadIntoThePurchasePagesModelsByNameAndType) {
    const PlistValue reply = send(SACloudStorageRequest::getCloudStorageListWithParame, {});
    ASSERT_EQ(reply["code"].integerValue(), 1000);
    const PlistValue& data = reply["data"];
    ASSERT_TRUE(data.isArray());
    const auto models = SACloudStorageGoodsModel::goodsWithArray(data);
    // Fatal, because the loop pairs model i with raw item i and would be meaningless if the
    // conversion had dropped or added an entry.
    ASSERT_EQ(models.size(), 5u);
    for (size_t i = 0; i < models.size(); ++i) {
        const PlistValue& item = data[i];
        const auto& model = *models[i];
        SCOPED_TRACE(item.description());
        // The kinds are checked on the raw item, since the equalities further down compare values
        // and don't show whether a member arrived as a number or as text.
        for (const char* name : {"id", "storageDays", "expireDays", "expireType", "price"})
            EXPECT_TRUE(item[name].isInteger()) << name;
        for (const char* name : {"storageId", "storageType", "storageName", "storageDesc"})
            EXPECT_TRUE(item[name].isString()) << name;
        EXPECT_EQ(model.ID, item["id"].integerValue());
        EXPECT_GT(model.ID, kShopPast32Bits);
        EXPECT_EQ(model.price, item["price"].integerValue());
        EXPECT_EQ(model.storageDays, item["storageDays"].integerValue());
        EXPECT_EQ(model.expireDays, item["expireDays"].integerValue());
        EXPECT_EQ(model.expireType, item["expireType"].integerValue());
        EXPECT_EQ(model.storageName, item["storageName"].stringValue());
        EXPECT_EQ(model.storageType, item["storageType"].stringValue());
        EXPECT_EQ(model.storageId, item["storageId"].stringValue());
        EXPECT_EQ(model.storageDesc, item["storageDesc"].stringValue());
        // The comparison with the raw item would also hold if both names were empty; this rules
        // that out.
        EXPECT_FALSE(model.storageName.empty());
    }
}

TEST_F(CloudOrderTablesTest, APurchaseAnswersItsOrderAndPaymentTextAndOnlyTheNoticePaysIt) {
    const auto packages = goods();
    ASSERT_EQ(packages.size(), 5u);
    const auto& third = *packages[2];
    const PlistValue bought = purchase(third);
    ASSERT_TRUE(bought["orderNumber"].isString());
    ASSERT_TRUE(bought["prepayInfo"].isString());
    const std::string number = bought["orderNumber"].stringValue();
    ASSERT_FALSE(number.empty());
    EXPECT_FALSE(bought["prepayInfo"].stringValue().empty());
    // What the service received is the page's body: the package's id and price as numbers.
    const PlistValue requests = cloud->requests();
    PlistValue body;
    for (size_t i = 0; i < requests.count(); ++i)
        if (requests[i]["path"].stringValue() == kShopPurchasePath) body = requests[i]["body"];
    EXPECT_EQ(body["tenantStorageId"].integerValue(), third.ID);
    EXPECT_EQ(body["amount"].integerValue(), third.price);

    // The detail as the pages read it.
    PlistValue detail = send(SACloudStorageRequest::getCloudStorageOrderDetailWithParame, {{"orderNumber", number}});
    ASSERT_EQ(detail["code"].integerValue(), 1000);
    expectOrderMembers(detail["data"]);
    auto order = orderModel(detail["data"]);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->orderNumber, number);
    EXPECT_TRUE(order->isWaitPay());
    EXPECT_EQ(order->amount, third.price);
    EXPECT_EQ(order->deviceSn, kShopCamera);
    EXPECT_EQ(order->channelId, 0);
    EXPECT_EQ(order->storageName, third.storageName);
    EXPECT_EQ(order->storageType, third.storageType);
    EXPECT_EQ(order->storageDays, third.storageDays);
    EXPECT_EQ(order->expireDays, third.expireDays);
    EXPECT_GT(order->otherId, kShopPast32Bits);
    // Ten characters of date, a space and eight of time make 19. The length is all that is checked
    // here, not the content.
    EXPECT_EQ(order->createTime.size(), 19u) << order->createTime;
    // Empty while the order waits; the same member has 19 characters once the order is paid, as
    // checked below, or cancelled.
    EXPECT_TRUE(order->updateTime.empty());

    // Paying again: a fresh text, the order still waiting.
    const PlistValue again = send(SACloudStorageRequest::payCloudStorageOrderWithParame, {{"orderNumber", number}});
    ASSERT_EQ(again["code"].integerValue(), 1000);
    ASSERT_TRUE(again["data"]["prepayInfo"].isString());
    // Each request to pay yields its own text, so a caller must hand on the latest reply's text
    // and not keep the one from the purchase.
    EXPECT_NE(again["data"]["prepayInfo"].stringValue(), bought["prepayInfo"].stringValue());
    detail = send(SACloudStorageRequest::getCloudStorageOrderDetailWithParame, {{"orderNumber", number}});
    EXPECT_EQ(detail["data"]["orderStatus"].stringValue(), "WAIT_PAY");

    // The provider's notice of the text the payment SDK was handed.
    const PlistValue notice = cloud->notifyPayment(again["data"]["prepayInfo"].stringValue(), "9000");
    ASSERT_EQ(notice["code"].integerValue(), 1000) << notice.description();
    detail = send(SACloudStorageRequest::getCloudStorageOrderDetailWithParame, {{"orderNumber", number}});
    order = orderModel(detail["data"]);
    ASSERT_TRUE(order);
    EXPECT_TRUE(order->isPaid());
    EXPECT_EQ(order->updateTime.size(), 19u) << order->updateTime;
    // A paid order can't be paid twice: the refusal comes as an ordinary reply with code 1001 and
    // a message, not as a transport failure, so `send` still accepts it.
    const PlistValue paidAgain = send(SACloudStorageRequest::payCloudStorageOrderWithParame, {{"orderNumber", number}});
    EXPECT_EQ(paidAgain["code"].integerValue(), 1001);
    EXPECT_FALSE(paidAgain["msg"].stringValue().empty());
}

TEST_F(CloudOrderTablesTest, BothOrderListsPageAHundredAtATimeBelowTheLastOtherId) {
    const auto packages = goods();
    ASSERT_FALSE(packages.empty());
    // The suite's earlier orders of the demo account stay below the ones made here.
    const size_t earlier =
        send(SACloudStorageRequest::getCloudStorageOrderListWithParame, {{"pageSize", 100}})["data"]["items"].count();
    // Keeps the second page below its limit of 100: it will hold 5 of the orders made here plus
    // the earlier ones, so at most 5 + 49 = 54.
    ASSERT_LT(earlier, 50u);
    const auto made = cloud->addOrders(104, kShopCamera, 0, packages[1]->ID);
    // Bought after the 104 added orders, so it must head both lists. The first page is then this
    // order and the 99 latest added ones, leaving 104 - 99 = 5 for the next page.
    const std::string newest = purchase(*packages[0])["orderNumber"].stringValue();
    for (const ShopOperation& list : {ShopOperation(SACloudStorageRequest::getCloudStorageOrderListWithParame),
                                  ShopOperation(SACloudStorageRequest::payCloudStorageAllOrderListWithParame)}) {
        const PlistValue first = send(list, {{"pageSize", 100}});
        ASSERT_EQ(first["code"].integerValue(), 1000);
        const PlistValue& items = first["data"]["items"];
        ASSERT_TRUE(items.isArray());
        ASSERT_EQ(items.count(), 100u);
        std::vector<SAOrderModel::Ptr> orders;
        for (size_t i = 0; i < items.count(); ++i) {
            // The first two items cover both origins: index 0 is the purchased order and index 1
            // the latest of the added ones.
            if (i < 2) expectOrderMembers(items[i]);
            orders.push_back(orderModel(items[i]));
            ASSERT_TRUE(orders.back());
            // The ids must fall strictly, because the last one serves as the cursor for the next
            // page; a repeated or misplaced id would make orders appear twice or go missing.
            if (i) {
                ASSERT_LT(orders[i]->otherId, orders[i - 1]->otherId);
            }
        }
        EXPECT_EQ(orders.front()->orderNumber, newest);
        EXPECT_EQ(orders.back()->storageName, packages[1]->storageName);
        // The list page's next request: the last otherId as a number.
        const PlistValue next = send(list, {{"pageStartId", orders.back()->otherId}, {"pageSize", 100}});
        ASSERT_EQ(next["code"].integerValue(), 1000);
        ASSERT_EQ(next["data"]["items"].count(), 5u + earlier);
        // The five remaining added orders fill indexes 0 to 4, newest first, so index 4 is the
        // first one that was added. The earlier tests' orders follow from index 5.
        EXPECT_EQ(next["data"]["items"][4]["orderNumber"].stringValue(), made.front());
        EXPECT_LT(next["data"]["items"][0]["id"].integerValue(), orders.back()->otherId);
    }
}

TEST_F(CloudOrderTablesTest, ForcedFaultsReachTheCallerAsThePagesMeetThem) {
    const auto packages = goods();
    ASSERT_FALSE(packages.empty());
    const std::string number = purchase(*packages[0])["orderNumber"].stringValue();
    const NSDictionary byNumber{{"orderNumber", number}};
    // Each case forces one fault and expects it through the success block, since `send` fails the
    // test on a transport failure. Faults that end in the failure block are handled in the
    // separate loop below.
    const struct {
        const char* what;
        // Filled by position: path, reply code, a flag, HTTP status, body, delay in milliseconds
        // and drop. A nullopt code or body leaves that part as the service makes it.
        ForcedReply fault;
        ShopOperation operation;
        NSDictionary body;
        std::function<void(const PlistValue&)> check;
    } cases[] = {
        {"a refusal code on the goods", {"/v1/ums/cloudstorage/list", 3004}, SACloudStorageRequest::getCloudStorageListWithParame, {},
         [](const PlistValue& reply) {
             EXPECT_EQ(reply["code"].integerValue(), 3004);
             // The forced code leaves the data in place, so all five goods still convert. A caller
             // therefore can't tell a refusal by missing data and has to look at the code.
             EXPECT_TRUE(SACloudStorageGoodsModel::goodsWithArray(reply["data"]).size() == 5u);
         }},
        {"a refusal code on a purchase", {kShopPurchasePath, 3007}, SACloudStorageRequest::openCloudStorageWithParame,
         purchaseBody(*packages[0]), [](const PlistValue& reply) { EXPECT_EQ(reply["code"].integerValue(), 3007); }},
        {"null data on the detail",
         {kShopInfoPath, std::nullopt, false, 0, std::string(R"({"code":1000,"msg":"success","data":null})")},
         SACloudStorageRequest::getCloudStorageOrderDetailWithParame, byNumber,
         [](const PlistValue& reply) {
             EXPECT_EQ(reply["code"].integerValue(), 1000);
             EXPECT_TRUE(reply["data"].isNull());
             // Either outcome of mapping null is accepted, no model or one without an order
             // number. The && keeps a null model from being dereferenced.
             EXPECT_FALSE(orderModel(reply["data"]) && !orderModel(reply["data"])->orderNumber.empty());
         }},
        {"null data on the list",
         {kShopListPath, std::nullopt, false, 0, std::string(R"({"code":1000,"msg":"success","data":null})")},
         SACloudStorageRequest::getCloudStorageOrderListWithParame, {{"pageSize", 100}},
         [](const PlistValue& reply) {
             EXPECT_EQ(reply["code"].integerValue(), 1000);
             EXPECT_TRUE(reply["data"].isNull());
             // Looking up a key in null gives null again, so nested lookups need no check at each
             // level.
             EXPECT_TRUE(reply["data"]["items"].isNull());
         }},
        {"a purchase answered without its payment text",
         {kShopPurchasePath, std::nullopt, false, 0, std::string(R"({"code":1000,"msg":"success","data":{"orderNumber":"CS1"}})")},
         SACloudStorageRequest::openCloudStorageWithParame, purchaseBody(*packages[0]),
         [](const PlistValue& reply) {
             // Code 1000 doesn't guarantee a payment text, so it has to be checked separately
             // before a payment is started.
             EXPECT_EQ(reply["code"].integerValue(), 1000);
             EXPECT_TRUE(reply["data"]["prepayInfo"].isNull());
         }},
        {"a payment answered without its payment text",
         {kShopPayPath, std::nullopt, false, 0, std::string(R"({"code":1000,"msg":"success","data":{}})")},
         SACloudStorageRequest::payCloudStorageOrderWithParame, byNumber,
         [](const PlistValue& reply) { EXPECT_TRUE(reply["data"]["prepayInfo"].isNull()); }},
        {"a slow detail", {kShopInfoPath, std::nullopt, false, 0, std::nullopt, 400},
         SACloudStorageRequest::getCloudStorageOrderDetailWithParame, byNumber,
         [&number](const PlistValue& reply) {
             EXPECT_EQ(reply["code"].integerValue(), 1000);
             EXPECT_EQ(reply["data"]["orderNumber"].stringValue(), number);
         }},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        // The fault has to be in place before the request goes out, so forcing comes before the
        // `send` on the next line.
        cloud->force(item.fault);
        item.check(send(item.operation, item.body));
    }

    // A dropped connection and an HTTP error reach the failure block alone, once.
    for (const ForcedReply& fault : {ForcedReply{kShopPayPath, std::nullopt, false, 0, std::nullopt, 0, true},
                                     ForcedReply{kShopPayPath, std::nullopt, false, 502}}) {
        cloud->force(fault);
        Answers answers;
        // Called directly, because `send` would count the expected failure as an error.
        SACloudStorageRequest::payCloudStorageOrderWithParame(byNumber, answers.success(), answers.fail());
        ASSERT_TRUE(waitFor([&] { return answers.answered() >= 1; }, 20));
        // The wait ends at the first answer. Running the loop until idle gives a wrongly repeated
        // callback the chance to arrive, so that the exact counts below can catch it.
        loop->runUntilIdle();
        EXPECT_EQ(answers.successes, 0);
        EXPECT_EQ(answers.failures, 1);
    }
    // The order was neither paid nor changed by any of it.
    const PlistValue detail = send(SACloudStorageRequest::getCloudStorageOrderDetailWithParame, byNumber);
    EXPECT_EQ(detail["data"]["orderStatus"].stringValue(), "WAIT_PAY");
}

TEST_F(CloudOrderTablesTest, AnExpiredOrderAndAScriptedCreationTimeReadAsTheDetailPageNeedsThem) {
    const auto packages = goods();
    ASSERT_FALSE(packages.empty());
    const std::string number = purchase(*packages[0])["orderNumber"].stringValue();
    // 72 * 3600 + 5 = 259205 seconds, three days and five seconds. At that age the service is
    // expected to report the order as cancelled without any call to cancel it.
    cloud->setOrder(number, PlistValue::dictionary({{"ageSeconds", 72 * 3600 + 5}}));
    PlistValue detail = send(SACloudStorageRequest::getCloudStorageOrderDetailWithParame, {{"orderNumber", number}});
    auto order = orderModel(detail["data"]);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->orderStatus, "CANCELLED");
    EXPECT_FALSE(order->isWaitPay() || order->isPaid());
    EXPECT_EQ(order->updateTime.size(), 19u);
    // An expired order is refused with the same code, 1001, as one already paid.
    EXPECT_EQ(send(SACloudStorageRequest::payCloudStorageOrderWithParame, {{"orderNumber", number}})["code"].integerValue(),
              1001);

    // A second order is needed, as the first is already cancelled and could not show the waiting
    // state.
    const std::string other = purchase(*packages[0])["orderNumber"].stringValue();
    cloud->setOrderCreateTime(other, "not a time");
    detail = send(SACloudStorageRequest::getCloudStorageOrderDetailWithParame, {{"orderNumber", other}});
    order = orderModel(detail["data"]);
    ASSERT_TRUE(order);
    // The text reaches the model unchanged, so code that parses a creation time must cope with one
    // that isn't a time. The order also stays waiting rather than counting as expired.
    EXPECT_EQ(order->createTime, "not a time");
    EXPECT_TRUE(order->isWaitPay());
}

}  // namespace
