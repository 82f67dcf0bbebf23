// The local cloud's cloud-storage shop: the packages on sale, orders priced by the service, the payment
// provider's signed notice as the only way to a paid order, the 72-hour cancellation on the service's clock,
// the order list's 64-bit cursor, and the signing key kept in the settings file.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Foundation/PlistJSON.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"
#include "tools/localcloud/CloudClient.h"
#include "tools/localcloud/SharedCloudTest.h"

using nlohmann::json;
using namespace NimbravaTest;

namespace {

constexpr const char* kShopGoods = "/v1/ums/cloudstorage/list";
constexpr const char* kShopPurchase = "/v1/udms/cloud_storage_package/purchase";
constexpr const char* kShopOrders = "/v1/udms/cloud_storage_package/order/list";
constexpr const char* kShopInnerOrders = "/v1/inner/udms/cloud_storage_package/order/list";
constexpr const char* kShopOrderInfo = "/v1/udms/cloud_storage_package/order/info";
constexpr const char* kShopOrderPay = "/v1/udms/cloud_storage_package/order/pay";
constexpr const char* kShopPackages = "/v1/udms/cloud_storage_package/list";
// That is 259200 seconds. The 72-hour test ages an order to either side of this figure and also
// expects it as the exact gap between creation and cancellation.
constexpr long long kShopPayWindow = 72 * 3600;

// HMAC-SHA256 of the text as lowercase hex, two digits a byte, so 32 bytes give 64 characters. The
// tests compare it with what follows "&sign=" in a payment text, so the case and order of the
// digits matter.
std::string shopHmacHex(const std::string& key, const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // HMAC writes the digest's real length into size. The buffer is as large as the largest
    // digest, so the loop below must run to size and not to the end of the buffer.
    HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
         digest, &size);
    static const char* kHex = "0123456789abcdef";
    std::string out;
    // The high four bits come first: a byte 0xA7 gives 'a' from the shift by 4 and then '7' from
    // the mask with 15.
    for (unsigned int i = 0; i < size; ++i) out += {kHex[digest[i] >> 4], kHex[digest[i] & 15]};
    return out;
}

// "yyyy-MM-dd HH:mm:ss" in local time as seconds since 1970; -1 when it does not parse.
long long shopSecondsOf(const std::string& text) {
    // Zeroed first, because get_time fills only the fields its format names and mktime reads
    // others as well.
    std::tm parts{};
    std::istringstream in(text);
    in >> std::get_time(&parts, "%Y-%m-%d %H:%M:%S");
    // Empty text fails here too, so the blank updateTime of a waiting order gives -1. Text after a
    // complete time is not looked at.
    if (in.fail()) return -1;
    // A negative value makes mktime work out for itself whether daylight saving applied at that
    // time. Left at 0, a summer time would come out an hour off where clocks change.
    parts.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&parts));
}

// Each test buys with an account and a camera of its own, so the shared instance's orders never mix.
class LocalCloudCloudOrderTest : public SharedCloudTest {
protected:
    // Builds a fresh buyer in order: the account first, then a camera bound to it, then the
    // sign-in whose token the helpers below send. A failed ASSERT here makes googletest skip the
    // test body.
    void SetUp() override {
        SharedCloudTest::SetUp();
        // GoogleTest makes a new fixture object for each test, so the counter is static to go on
        // counting between them. With the process id in front, the second test of process 4242
        // gets the tag "4242-2", and runs in other processes get other names.
        static int made = 0;
        const std::string tag = std::to_string(getpid()) + "-" + std::to_string(++made);
        account = "buyer" + tag + "@example.test";
        cloud().setAccount(account, "Buyer-Pass-1");
        serial = "NBVORD" + tag;
        SimulatedDevice camera;
        camera.serial = serial;
        camera.password = "Camera-Pass-1";
        camera.name = "Shop camera";
        camera.accessProtocol = "PUBLICCLOUD";
        camera.account = account;
        cloud().addDevice(camera);
        token = client.signIn(account, "Buyer-Pass-1");
        ASSERT_FALSE(token.empty());
    }
    // Sends the request in the buyer's session and hands back the reply unchecked, so the same
    // helper serves tests that expect a refusal.
    CloudReply post(const std::string& path, const json& body = json::object()) {
        return client.call("POST", path, body, token);
    }
    // The checks in these helpers are EXPECT and not ASSERT, since ASSERT returns without a value
    // and cannot be used in a function that has a result.
    json goods() {
        const CloudReply reply = post(kShopGoods);
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        return reply.data();
    }
    // The amount is copied from the goods entry, so an unchanged body is one the service accepts.
    // Tests of refusals start from this body and alter one member.
    json purchaseBody(const json& package) const {
        return {{"deviceSn", serial}, {"channelId", "0"}, {"tenantStorageId", package["id"]}, {"amount", package["price"]}};
    }
    // A new waiting order of the package: {"orderNumber", "prepayInfo"}.
    json buy(const json& package) {
        const CloudReply reply = post(kShopPurchase, purchaseBody(package));
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        return reply.json.value("data", json::object());
    }
    // Asks the service anew on each call, so a test sees the order's state at that moment. Keep
    // the result in a variable to compare an earlier state with a later one.
    json info(const std::string& number) {
        const CloudReply reply = post(kShopOrderInfo, {{"orderNumber", number}});
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        return reply.json.value("data", json::object());
    }
    // A reply without data or without items also reads as an empty list, so the check of the code
    // is what tells a refused request from an account with no orders.
    json orders(const json& body) {
        const CloudReply reply = post(kShopOrders, body);
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        return reply.json.value("data", json::object()).value("items", json::array());
    }
    // How many packages the channel has of any state, as the cloud-storage page's list gives them.
    size_t packagesOnChannel() {
        // The braces {0, 1} turn into a JSON array here, so both states are asked for in one
        // request.
        const CloudReply reply = post(kShopPackages, {{"deviceSn", serial}, {"channelId", 0}, {"status", {0, 1}}});
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        const json data = reply.json.value("data", json());
        // Accepts both shapes of reply: an object holding the list under "items", or the bare list
        // itself. Data of another type counts as no packages.
        const json items = data.is_object() ? data.value("items", json::array()) : data;
        return items.is_array() ? items.size() : 0;
    }
    // Reads the key from the file on disk and not through the service. A settings object without
    // the member gives an empty string, which the length check in the key test then catches.
    std::string settingsKey() const {
        std::ifstream in(cloud().home() + "/settings.json");
        return json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false).value("paymentKey", "");
    }

    // Built with the fixture object, before SetUp runs, because SetUp already signs in through it.
    CloudClient client{cloud()};
    std::string account, serial, token;
};


// Checks the type of each member before its value is used. The two sets collect ids and periods
// over the loop, and their sizes afterwards show how many different ones there were.
TEST_F(LocalCloudCloudOrderTest, TheGoodsListHoldsFivePackagesWithEveryMemberThePurchasePageReads) {
    const json list = goods();
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), 5u);
    std::set<long long> ids;
    std::set<long long> periods;
    for (const auto& package : list) {
        SCOPED_TRACE(package.dump());
        for (const char* name : {"id", "storageDays", "expireDays", "expireType", "price"})
            EXPECT_TRUE(package[name].is_number_integer()) << name;
        for (const char* name : {"storageId", "storageType", "storageName", "storageDesc"})
            EXPECT_TRUE(package[name].is_string()) << name;
        // Ids do not fit 32 bits; prices are whole hundredths.
        EXPECT_GT(package["id"].get<long long>(), 1LL << 32);
        // A price of 0 would also upset the refusal cases of the purchase test, which use 0 and
        // one less than the price as wrong amounts.
        EXPECT_GT(package["price"].get<long long>(), 0);
        const long long period = package["expireType"].get<long long>();
        // Allows exactly 10, 20, 30, 40, 50 and 60.
        EXPECT_TRUE(period >= 10 && period <= 60 && period % 10 == 0) << period;
        ids.insert(package["id"].get<long long>());
        periods.insert(period);
    }
    // A set drops duplicates, so five ids here mean that no two packages share one.
    EXPECT_EQ(ids.size(), 5u);
    EXPECT_GE(periods.size(), 4u) << "the tiles show different periods";
}

// Sends ten bodies that are each wrong in one member, checks that none left an order behind, and
// then buys twice with the right price to show that the rest of the body was good.
TEST_F(LocalCloudCloudOrderTest, APurchaseIsPricedFromTheServicesOwnTableAndRefusedOtherwise) {
    const json package = goods()[2];
    const long long price = package["price"].get<long long>();
    const json good = purchaseBody(package);
    // Gives a copy of the good body with one member changed. A null value removes the member, so
    // this helper makes the "no amount" and "no package" cases and cannot send an explicit null.
    const auto with = [&](const char* name, const json& value) {
        json body = good;
        if (value.is_null()) body.erase(name);
        else body[name] = value;
        return body;
    };
    // The codes fall in three groups: 1001 for a bad amount or channel, 1002 for a package that is
    // not on sale, and 3007 for a camera the account does not have.
    const struct {
        const char* what;
        json body;
        long long code;
    } cases[] = {
        {"an amount under the price", with("amount", price - 1), 1001},
        {"an amount over the price", with("amount", price + 1), 1001},
        {"an amount of nothing", with("amount", 0), 1001},
        {"no amount", with("amount", nullptr), 1001},
        {"an amount as words", with("amount", "free"), 1001},
        {"a package not on sale", with("tenantStorageId", 12345), 1002},
        {"no package", with("tenantStorageId", nullptr), 1002},
        {"another account's camera", with("deviceSn", "NBV300000003"), 3007},
        {"an unknown camera", with("deviceSn", "NBVNOSUCH001"), 3007},
        {"a channel the camera lacks", with("channelId", "3"), 1001},
    };
    for (const auto& item : cases) {
        const CloudReply reply = post(kShopPurchase, item.body);
        EXPECT_EQ(reply.code(), item.code) << item.what << ": " << reply.body;
    }
    // The account was made for this test alone, so one order in the list could only have come from
    // a case above.
    EXPECT_TRUE(orders({{"pageSize", 100}}).empty()) << "a refused purchase stores no order";

    // The price as a number or as its text (the phone sends what it read).
    const CloudReply asText = post(kShopPurchase, with("amount", std::to_string(price)));
    ASSERT_EQ(asText.code(), 1000) << asText.body;
    const json bought = buy(package);
    ASSERT_TRUE(bought["orderNumber"].is_string());
    ASSERT_TRUE(bought["prepayInfo"].is_string());
    // The payment text must carry both the order number and the price, since the notice later
    // identifies and pays the order by this text alone.
    EXPECT_NE(bought["prepayInfo"].get<std::string>().find(bought["orderNumber"].get<std::string>()), std::string::npos);
    EXPECT_NE(bought["prepayInfo"].get<std::string>().find("amount=" + std::to_string(price)), std::string::npos);
    EXPECT_EQ(info(bought["orderNumber"])["amount"], price);
    // Two orders: the one bought with the price as text and the one from buy. The ten refusals add
    // none.
    EXPECT_EQ(orders({{"pageSize", 100}}).size(), 2u);
}

// Follows one order through its states: bought, asked to be paid again, payment cancelled, paid,
// and told of the payment a second time. The package count is taken along the way to show which
// step adds a package.
TEST_F(LocalCloudCloudOrderTest, AnOrderWaitsUntilTheProvidersNoticePaysItAndGivesTheChannelOneWaitingPackage) {
    const json package = goods()[1];
    const json bought = buy(package);
    const std::string number = bought["orderNumber"];
    // Kept as a snapshot, because createTime is compared with it once the order is paid.
    const json waiting = info(number);
    // Every member the order pages read, by name and type.
    for (const char* name : {"id", "amount", "channelId", "expireDays", "storageDays"})
        EXPECT_TRUE(waiting[name].is_number_integer()) << name;
    for (const char* name : {"createTime", "deviceSn", "orderNumber", "orderStatus", "storageId", "storageName",
                             "storageType", "tenantId", "updateTime", "userId"})
        EXPECT_TRUE(waiting[name].is_string()) << name;
    EXPECT_EQ(waiting["orderStatus"], "WAIT_PAY");
    EXPECT_EQ(waiting["orderNumber"], number);
    EXPECT_EQ(waiting["amount"], package["price"]);
    EXPECT_EQ(waiting["deviceSn"], serial);
    EXPECT_EQ(waiting["channelId"], 0);
    EXPECT_EQ(waiting["storageName"], package["storageName"]);
    EXPECT_EQ(waiting["storageType"], package["storageType"]);
    EXPECT_EQ(waiting["expireDays"], package["expireDays"]);
    // Blank until the order leaves the waiting state. Payment and cancellation fill it in.
    EXPECT_EQ(waiting["updateTime"], "");
    EXPECT_GT(waiting["id"].get<long long>(), 1LL << 32);
    // Leaves five seconds for the request and for a turn of the second. The text is in local time,
    // so the service and the test must share a time zone.
    EXPECT_LE(std::llabs(shopSecondsOf(waiting["createTime"]) - static_cast<long long>(std::time(nullptr))), 5);
    // Counted after the purchase, so the comparisons below show the effect of the notices alone.
    const size_t before = packagesOnChannel();

    // Paying again hands a fresh text and pays nothing; a cancelled payment leaves the order waiting.
    const CloudReply again = post(kShopOrderPay, {{"orderNumber", number}});
    ASSERT_EQ(again.code(), 1000) << again.body;
    EXPECT_EQ(again.data()["orderNumber"], number);
    EXPECT_NE(again.data()["prepayInfo"], bought["prepayInfo"]);
    EXPECT_EQ(info(number)["orderStatus"], "WAIT_PAY");
    const PlistValue cancelled = cloud().notifyPayment(again.data()["prepayInfo"], "6001");
    // The notice itself is accepted with 1000 even though it pays nothing. The outcome has to be
    // read from orderStatus and not from the code.
    EXPECT_EQ(cancelled["code"].integerValue(), 1000);
    EXPECT_EQ(cancelled["data"]["orderStatus"].stringValue(), "WAIT_PAY");
    EXPECT_EQ(info(number)["orderStatus"], "WAIT_PAY");
    EXPECT_EQ(packagesOnChannel(), before);

    // The notice (no session: it stands for the provider) with the first text, paid.
    const PlistValue paid = cloud().notifyPayment(bought["prepayInfo"], "9000");
    // The first text still pays although a second one was handed out since, so a new payment text
    // does not void the earlier one.
    ASSERT_EQ(paid["code"].integerValue(), 1000) << paid.description();
    EXPECT_EQ(paid["data"]["orderStatus"].stringValue(), "PAID");
    const json done = info(number);
    EXPECT_EQ(done["orderStatus"], "PAID");
    EXPECT_LE(std::llabs(shopSecondsOf(done["updateTime"]) - static_cast<long long>(std::time(nullptr))), 5);
    EXPECT_EQ(done["createTime"], waiting["createTime"]);
    EXPECT_EQ(packagesOnChannel(), before + 1);

    // Told again, the notice changes nothing; a paid order is not paid again.
    EXPECT_EQ(cloud().notifyPayment(bought["prepayInfo"], "9000")["data"]["orderStatus"].stringValue(), "PAID");
    EXPECT_EQ(cloud().payOrder(number)["orderStatus"].stringValue(), "PAID");
    // Still one more than before, after three successful payments of the same order: a repeat
    // answers PAID without adding a package.
    EXPECT_EQ(packagesOnChannel(), before + 1);
    EXPECT_EQ(post(kShopOrderPay, {{"orderNumber", number}}).code(), 1001);
}

// Takes a genuine payment text apart at its signature, builds altered ones from the pieces and
// sends each as a successful payment. The genuine text goes last, to show that the refusals left
// the order payable.
TEST_F(LocalCloudCloudOrderTest, ForgedOrAlteredPaymentTextsAreRefusedAndPayNothing) {
    const json package = goods()[0];
    const json bought = buy(package);
    const std::string number = bought["orderNumber"], genuine = bought["prepayInfo"];
    const size_t cut = genuine.find("&sign=");
    ASSERT_NE(cut, std::string::npos);
    // "&sign=" is 6 characters long, so cut + 6 is where the signature starts. What stands before
    // cut is the part that is signed.
    const std::string signedPart = genuine.substr(0, cut), sign = genuine.substr(cut + 6);
    std::string flipped = sign;
    // Picks 'b' when the character is 'a' and 'a' otherwise, so the result differs from the
    // original whatever it was and is still a hex digit.
    flipped[10] = flipped[10] == 'a' ? 'b' : 'a';
    // Changes the first occurrence and leaves the old signature in place. The text looked for must
    // be present: find would otherwise give npos, and replace throws on that position.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = genuine;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string price = std::to_string(package["price"].get<long long>());
    // The same number with its last digit changed (to another digit whatever it was).
    std::string otherNumber = number;
    // A number ending in 3 then ends in 9, and one ending in 9 ends in 8. The length stays the
    // same, so only the signature can give the change away.
    otherNumber.back() = otherNumber.back() == '9' ? '8' : '9';
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a signature with one character changed", signedPart + "&sign=" + flipped},
        {"a signature cut short", signedPart + "&sign=" + sign.substr(0, 63)},
        {"no signature", signedPart},
        {"an empty signature", signedPart + "&sign="},
        {"a smaller amount under the old signature", replaced("amount=" + price, "amount=1")},
        {"another order number under the old signature", replaced(number, otherNumber)},
        {"signed with another key", signedPart + "&sign=" + shopHmacHex("not-the-service-key", signedPart)},
        {"a member added", genuine + "&extra=1"},
        {"no text at all", ""},
        {"words", "pay me"},
    };
    // The status sent is "9000", the one that pays a genuine text, so a refusal here is due to the
    // text and not to the status.
    for (const auto& item : cases) {
        const PlistValue reply = cloud().notifyPayment(item.text, "9000");
        EXPECT_EQ(reply["code"].integerValue(), 1001) << item.what << ": " << reply.description();
    }
    EXPECT_EQ(info(number)["orderStatus"], "WAIT_PAY");
    // The provider's real notice still pays it.
    EXPECT_EQ(cloud().notifyPayment(genuine, "9000")["data"]["orderStatus"].stringValue(), "PAID");
}

// Moves the order's creation back instead of waiting, first to just inside the window and then to
// just past it.
TEST_F(LocalCloudCloudOrderTest, AWaitingOrderIsCancelledSeventyTwoHoursAfterItsCreationOnTheServicesClock) {
    const json bought = buy(goods()[3]);
    const std::string number = bought["orderNumber"];
    // An age of 259080 seconds leaves the order two minutes to wait, enough for the two lookups
    // below to finish before it runs out.
    cloud().setOrder(number, PlistValue::dictionary({{"ageSeconds", kShopPayWindow - 120}}));
    EXPECT_EQ(info(number)["orderStatus"], "WAIT_PAY");
    EXPECT_EQ(info(number)["updateTime"], "");

    cloud().setOrder(number, PlistValue::dictionary({{"ageSeconds", kShopPayWindow + 30}}));
    const json cancelled = info(number);
    EXPECT_EQ(cancelled["orderStatus"], "CANCELLED");
    // The difference below means something only if the times can be read: two unreadable ones
    // would both be -1.
    ASSERT_GT(shopSecondsOf(cancelled["createTime"]), 0);
    // The update time is the moment the window closed, 259200 seconds after creation, and not the
    // later moment when the order was looked up.
    EXPECT_EQ(shopSecondsOf(cancelled["updateTime"]) - shopSecondsOf(cancelled["createTime"]), kShopPayWindow);
    EXPECT_EQ(orders({{"pageSize", 10}})[0]["orderStatus"], "CANCELLED");
    // Neither paying again nor the provider's notice of the old text pays a cancelled order.
    EXPECT_EQ(post(kShopOrderPay, {{"orderNumber", number}}).code(), 1001);
    // The text still bears its genuine signature, so it is the order's state that makes the
    // service refuse it.
    EXPECT_EQ(cloud().notifyPayment(bought["prepayInfo"], "9000")["code"].integerValue(), 1001);
    EXPECT_EQ(info(number)["orderStatus"], "CANCELLED");
}

// Pages through more orders than one page holds. The cursor is the id of the last order seen, and
// the next page starts strictly below it.
TEST_F(LocalCloudCloudOrderTest, TheOrderListPagesNewestFirstBelowA64BitCursor) {
    EXPECT_TRUE(orders({{"pageSize", 100}}).empty());
    // One full page of 100 and 5 more. The numbers come back oldest first, the reverse of the
    // list, so made.back() heads the first page and made.front() ends the second.
    const std::vector<std::string> made = cloud().addOrders(105, serial, 0, 0, account);
    ASSERT_EQ(made.size(), 105u);
    const json first = orders({{"pageSize", 100}});
    ASSERT_EQ(first.size(), 100u);
    EXPECT_EQ(first[0]["orderNumber"], made.back()) << "the newest first";
    for (size_t i = 1; i < first.size(); ++i)
        ASSERT_LT(first[i]["id"].get<long long>(), first[i - 1]["id"].get<long long>()) << i;
    const long long last = first.back()["id"].get<long long>();
    // An id above 4294967296 shows that the cursor would be cut off if it were held in 32 bits.
    EXPECT_GT(last, 1LL << 32);
    const json rest = orders({{"pageSize", 100}, {"pageStartId", last}});
    ASSERT_EQ(rest.size(), 5u);
    // The cursor's own order is left out. If it were included, each page would repeat the last
    // order of the page before.
    EXPECT_LT(rest[0]["id"].get<long long>(), last);
    EXPECT_EQ(rest.back()["orderNumber"], made.front());
    EXPECT_TRUE(orders({{"pageSize", 100}, {"pageStartId", rest.back()["id"]}}).empty());
    // The cursor as its text, and the inner list, answer the same.
    EXPECT_EQ(orders({{"pageSize", 3}, {"pageStartId", std::to_string(last)}}), json(rest.begin(), rest.begin() + 3));
    const CloudReply inner = post(kShopInnerOrders, {{"pageSize", 100}});
    ASSERT_EQ(inner.code(), 1000);
    EXPECT_EQ(inner.data()["items"], first);
    // Page sizes from 1 to 100 only.
    for (const json& size : {json(0), json(101), json(-1), json("many")})
        EXPECT_EQ(post(kShopOrders, {{"pageSize", size}}).code(), 1001) << size;
    EXPECT_EQ(post(kShopOrders, {{"pageSize", 10}, {"pageStartId", -5}}).code(), 1001);
}

// Signs in a second account and tries the first account's order by every route the test knows:
// reading it, paying it and listing.
TEST_F(LocalCloudCloudOrderTest, AnotherAccountsOrderIsNeitherReadNorPaidNorListed) {
    const std::string number = buy(goods()[0])["orderNumber"];
    const std::string stranger = "stranger-" + std::to_string(getpid()) + "@example.test";
    cloud().setAccount(stranger, "Stranger-Pass-1");
    // Both accounts use the one client. The token is passed with each call, so post still acts for
    // the buyer after this sign-in.
    const std::string other = client.signIn(stranger, "Stranger-Pass-1");
    ASSERT_FALSE(other.empty());
    EXPECT_EQ(client.call("POST", kShopOrderInfo, {{"orderNumber", number}}, other).code(), 3007);
    EXPECT_EQ(client.call("POST", kShopOrderPay, {{"orderNumber", number}}, other).code(), 3007);
    EXPECT_TRUE(client.call("POST", kShopOrders, {{"pageSize", 100}}, other).data()["items"].empty());
    // An order number that does not exist gets the same 3007 as another account's order, so the
    // answer does not tell the two apart. A request with no number at all gets 1001.
    EXPECT_EQ(post(kShopOrderInfo, {{"orderNumber", "CS0000"}}).code(), 3007);
    EXPECT_EQ(post(kShopOrderInfo).code(), 1001);
    // Without a session nothing of the shop but the provider's notice answers.
    EXPECT_EQ(client.call("POST", kShopOrderInfo, {{"orderNumber", number}}).code(), 2302);
}

TEST_F(LocalCloudCloudOrderTest, TheControlPathScriptsAnOrdersTimesAndState) {
    const std::string number = buy(goods()[0])["orderNumber"];
    // A creation time the phone cannot read, shown as given; the order still waits by its real creation.
    cloud().setOrderCreateTime(number, "yesterday-ish");
    EXPECT_EQ(info(number)["createTime"], "yesterday-ish");
    EXPECT_EQ(info(number)["orderStatus"], "WAIT_PAY");
    // An old creation time shown while the service still has the order waiting.
    cloud().setOrderCreateTime(number, "2020-01-01 08:00:00");
    // The shown time is far older than 72 hours, yet the order is not cancelled. Only a change of
    // ageSeconds, as in the 72-hour test, moves the creation that the service counts from.
    EXPECT_EQ(info(number)["orderStatus"], "WAIT_PAY");
    cloud().setOrderStatus(number, "PAID");
    EXPECT_EQ(info(number)["orderStatus"], "PAID");
    // A state set by hand keeps the rule for updateTime: PAID gives it a readable time, and going
    // back to WAIT_PAY below blanks it again.
    EXPECT_GT(shopSecondsOf(info(number)["updateTime"]), 0);
    cloud().setOrderStatus(number, "REFUNDED");
    EXPECT_EQ(info(number)["orderStatus"], "REFUNDED");
    cloud().setOrderStatus(number, "WAIT_PAY");
    EXPECT_EQ(info(number)["updateTime"], "");
    // The helper reports an unknown order by throwing, so a mistyped number in a test does not
    // pass unnoticed.
    EXPECT_THROW(cloud().setOrderStatus("CS-none", "PAID"), std::runtime_error);
}

// Sends the same successful notice four times at once. Each one must be answered as paid, and
// together they may add a single package.
TEST_F(LocalCloudCloudOrderTest, NoticesOfOnePaymentArrivingTogetherGiveOnePackage) {
    const json bought = buy(goods()[0]);
    const size_t before = packagesOnChannel();
    // Each notice on a connection of its own, so the service takes them at once.
    const json notice = {{"prepayInfo", bought["prepayInfo"]}, {"resultStatus", "9000"}};
    std::vector<std::future<CloudReply>> notices;
    // std::launch::async starts a thread for each notice at once. The default policy may put a
    // call off until get(), which would send the notices one after another. The threads read
    // notice by reference, so it must outlive them.
    for (int i = 0; i < 4; ++i)
        notices.push_back(std::async(std::launch::async, [&notice] {
            CloudClient provider(cloud());
            return provider.call("POST", "/pay/notify", notice);
        }));
    for (auto& answer : notices) {
        // get() waits for the thread and rethrows what it threw, so a failed connection fails the
        // test here.
        const CloudReply reply = answer.get();
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        EXPECT_EQ(reply.json.value("data", json::object()).value("orderStatus", ""), "PAID");
    }
    EXPECT_EQ(packagesOnChannel(), before + 1);
}

// Looks for the key in what the service gives out, and then uses the key from the file to
// recompute a signature, which shows that the key searched for is the one in use.
TEST_F(LocalCloudCloudOrderTest, TheSigningKeyStaysInTheSettingsFileAndInNoReplyOrRecord) {
    const std::string key = settingsKey();
    ASSERT_GE(key.size(), 32u);
    // This variable hides the fixture's info() for the rest of the test, so an order cannot be
    // looked up by that name here.
    struct stat info {};
    ASSERT_EQ(::stat((cloud().home() + "/settings.json").c_str(), &info), 0);
    // The mask keeps only the permission bits: reading and writing for the owner, and nothing for
    // group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600);
    const json bought = buy(goods()[0]);
    const CloudReply again = post(kShopOrderPay, {{"orderNumber", bought["orderNumber"]}});
    cloud().payOrder(bought["orderNumber"]);
    // The record of requests is read last, after the purchase and both payment calls, so that it
    // can cover them.
    const std::vector<std::string> seen = {bought.dump(), again.body, PlistValueToJSONText(cloud().requests()).value_or("")};
    for (const std::string& text : seen)
        EXPECT_EQ(text.find(key), std::string::npos);
    // The signature is the key's: the service checks what the key signs.
    const std::string genuine = bought["prepayInfo"];
    const size_t cut = genuine.find("&sign=");
    EXPECT_EQ(genuine.substr(cut + 6), shopHmacHex(key, genuine.substr(0, cut)));
}

// scripts/pay stands for the payment app: the account's newest waiting order paid through the notice, then
// the return URL handed to the program.
TEST_F(LocalCloudCloudOrderTest, ScriptsPayPaysTheNewestWaitingOrderAndHandsTheProgramItsReturnURL) {
    // The scripts folder is found beside the resources folder, through "/../scripts/pay" below.
    const char* resources = std::getenv("NIMBRAVA_RESOURCES");
    ASSERT_TRUE(resources) << "the tests run with NIMBRAVA_RESOURCES set";
    const std::string folder = makeTemporaryDirectory("scripts-pay-");
    const std::string passwordFile = folder + "/password", program = folder + "/program", heard = folder + "/heard";
    // The stream is a temporary that closes at the end of this statement, so the password is on
    // disk before the script reads it. The program file below is written the same way and must be
    // closed before it can be run.
    std::ofstream(passwordFile) << "Buyer-Pass-1\n";
    // The program only writes down what it was given.
    std::ofstream(program) << "#!/bin/sh\necho \"$@\" >> '" << heard << "'\n";
    ::chmod(program.c_str(), 0700);
    // Runs the script in a shell and returns its exit code with all it printed. Error output is
    // merged in through 2>&1, so a failed check can show it. A run ended by a signal gives -1.
    const auto pay = [&](const std::string& arguments) {
        const std::string command = "python3 '" + std::string(resources) + "/../scripts/pay' --home '" + cloud().home() +
                                    "' --port " + std::to_string(cloud().port()) + " --account '" + account +
                                    "' --password-file '" + passwordFile + "' --program '" + program + "' " +
                                    arguments + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        char buffer[512];
        while (pipe && fgets(buffer, sizeof buffer, pipe)) output += buffer;
        const int status = pipe ? pclose(pipe) : -1;
        return std::pair{WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
    };
    // Reads the file anew on each call. Before the program has first been run there is no file,
    // and the result is an empty list.
    const auto heardLines = [&heard] {
        std::ifstream in(heard);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    // Declarations in one statement are initialised from left to right, so the order named older
    // is really bought first.
    const std::string older = buy(goods()[0])["orderNumber"], newer = buy(goods()[1])["orderNumber"];
    const size_t before = packagesOnChannel();

    auto [status, output] = pay("--status 6001");
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(info(newer)["orderStatus"], "WAIT_PAY");
    // Compares the whole list, so it also shows that the program was started exactly once. The
    // return URL is handed over for a cancelled payment too.
    EXPECT_EQ(heardLines(), std::vector<std::string>{"--open-url TEEL15442413://safepay/?resultStatus=6001"});

    // With no status given the script reports 9000, as the URL below shows, and pays the newer
    // order that the cancelled run left waiting.
    std::tie(status, output) = pay("");
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(info(newer)["orderStatus"], "PAID");
    EXPECT_EQ(info(older)["orderStatus"], "WAIT_PAY");
    EXPECT_EQ(packagesOnChannel(), before + 1);
    // An ASSERT, because the next line reads the second entry and must not run without one.
    ASSERT_EQ(heardLines().size(), 2u);
    EXPECT_EQ(heardLines()[1], "--open-url TEEL15442413://safepay/?resultStatus=9000");

    // Only the older order still waits, so it is now the newest waiting one. It gets paid, but the
    // program is not started and the count of heard lines stays at 2.
    std::tie(status, output) = pay("--no-open");
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(info(older)["orderStatus"], "PAID");
    EXPECT_EQ(heardLines().size(), 2u);
    std::tie(status, output) = pay("");
    EXPECT_NE(status, 0) << "nothing waits: " << output;
    EXPECT_NE(output.find("no order waiting"), std::string::npos) << output;
    std::filesystem::remove_all(folder);
}

// Starts the service three times on one home folder: to create the settings, to add the key after
// it was removed, and to show that the added key is kept. Each instance ends with its block before
// the next step touches the file.
TEST(LocalCloudCloudOrderKeyTest, ASettingsFileFromBeforeTheShopGainsItsKeyAndKeepsIt) {
    const std::string home = makeTemporaryDirectory("localcloud-key-");
    { NimbravaTest::LocalCloud first(true, home); }
    const std::string path = home + "/settings.json";
    const auto read = [&path] {
        std::ifstream in(path);
        return json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
    };
    json settings = read();
    // Makes sure that the erase below takes away a real member. Otherwise the test would not show
    // that the second start puts it back.
    ASSERT_TRUE(settings.contains("paymentKey"));
    settings.erase("paymentKey");
    {
        // The stream needs its own block: it must be closed, with the text written out, before the
        // second instance reads the file.
        std::ofstream out(path, std::ios::trunc);
        out << settings.dump(2);
    }
    // Declared outside the blocks so that the third start can be compared with the key the second
    // one made.
    std::string key;
    {
        NimbravaTest::LocalCloud second(true, home);
        key = read().value("paymentKey", "");
        EXPECT_GE(key.size(), 32u);
        struct stat rewritten {};
        ASSERT_EQ(::stat(path.c_str(), &rewritten), 0);
        EXPECT_EQ(rewritten.st_mode & 0777, 0600) << "the rewritten file is the user's alone";
        CloudClient client(second);
        const std::string token = client.signIn(second.demoAccount(), second.demoPassword());
        ASSERT_FALSE(token.empty());
        const json package = client.call("POST", kShopGoods, json::object(), token).data()[0];
        // This camera belongs to the demo account signed in above. The purchase test uses the same
        // serial as another account's camera and gets 3007 for it.
        const CloudReply bought = client.call("POST", kShopPurchase, {{"deviceSn", "NBV300000003"}, {"channelId", 0},
                                                                  {"tenantStorageId", package["id"]},
                                                                  {"amount", package["price"]}}, token);
        ASSERT_EQ(bought.code(), 1000) << bought.body;
        const std::string text = bought.data()["prepayInfo"];
        const size_t cut = text.find("&sign=");
        // Shows that the running service signs with the very key it wrote to the file, and not
        // with one it holds only in memory.
        EXPECT_EQ(text.substr(cut + 6), shopHmacHex(key, text.substr(0, cut)));
    }
    {
        NimbravaTest::LocalCloud third(true, home);
        EXPECT_EQ(read().value("paymentKey", ""), key) << "the key is made once";
    }
    std::filesystem::remove_all(home);
}

}  // namespace
