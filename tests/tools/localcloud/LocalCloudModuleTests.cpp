// The device service's message module, answered from its store: the demo account's alarm and personal messages
// with their counts, and the push switches.
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <string>

#include "support/LocalCloud.h"
#include "tools/localcloud/CloudClient.h"

using nlohmann::json;
using namespace NimbravaTest;

namespace {

// The demo account's seeded messages change here, so each test has an instance of its own.
class LocalCloudModuleTest : public testing::Test {
protected:
    void SetUp() override {
        token = client.signIn(cloud.demoAccount(), cloud.demoPassword());
        ASSERT_FALSE(token.empty());
    }
    CloudReply post(const std::string& path, const json& body = json::object()) {
        return client.call("POST", path, body, token);
    }
    json alarms(const json& body = {{"pageSize", 100}}) { return post("/v1/uac/alarm_msg/list", body).data()["items"]; }
    long long unread() { return post("/v1/uac/msg/badges").data()["alarmCount"].get<long long>(); }

    NimbravaTest::LocalCloud cloud;
    CloudClient client{cloud};
    std::string token;
};

TEST_F(LocalCloudModuleTest, AlarmMessagesPageAndCountAndAreMarkedReadOrDeleted) {
    // The demo account's seeds: the few alarm messages of the device service and the alarms of each device kind.
    const json all = alarms();
    ASSERT_GE(all.size(), 5u);
    const auto unreadIn = [](const json& items, const std::string& category) {
        long long n = 0;
        for (const auto& item : items)
            n += item["readStatus"] == "UNREAD" && (category.empty() || item["alarmCategory"] == category);
        return n;
    };
    const long long before = unread();
    EXPECT_EQ(before, unreadIn(all, ""));
    ASSERT_GE(before, 2);
    // Newest first, pages continue below the last identifier seen.
    const json first = alarms({{"pageSize", 2}});
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]["id"], all[0]["id"]);
    const json next = alarms({{"pageSize", 2}, {"pageStartId", first[1]["id"]}});
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0]["id"], all[2]["id"]);

    std::set<std::string> categories;
    const CloudReply categoryList = post("/v1/uac/alarm_msg/category_list");
    for (const auto& item : categoryList.data()["items"]) {
        categories.insert(item["alarmCategory"].get<std::string>());
        EXPECT_GE(item["unreadCount"].get<long long>(), 0);
    }
    EXPECT_GE(categories.size(), 5u);

    // One unread message by its identifier, then the motion alarms by their category.
    json marked;
    for (const auto& item : all)
        if (item["readStatus"] == "UNREAD" && item["alarmCategory"] != "MOTION_DETECTION") { marked = item; break; }
    ASSERT_TRUE(marked.is_object());
    ASSERT_EQ(post("/v1/uac/alarm_msg/update", {{"msgIdList", json::array({marked["id"]})}}).code(), 1000);
    EXPECT_EQ(post("/v1/uac/alarm_msg/get_alarm_info", {{"alarmUuid", marked["alarmUuid"]}}).data()["readStatus"], "READ");
    EXPECT_EQ(unread(), before - 1);
    const long long motion = unreadIn(all, "MOTION_DETECTION");
    ASSERT_EQ(post("/v1/uac/alarm_msg/update", {{"alarmCategories", json::array({"MOTION_DETECTION"})}}).code(), 1000);
    EXPECT_EQ(unread(), before - 1 - motion);

    ASSERT_EQ(post("/v1/uac/alarm_msg/delete", {{"msgIdList", json::array({all[1]["id"]})}}).code(), 1000);
    EXPECT_EQ(alarms().size(), all.size() - 1);
    EXPECT_EQ(post("/v1/uac/alarm_msg/get_alarm_info", {{"alarmUuid", all[1]["alarmUuid"]}}).code(), 1002);
    ASSERT_EQ(post("/v1/uac/alarm_msg/delete").code(), 1000);
    EXPECT_TRUE(alarms().empty());
    EXPECT_EQ(unread(), 0);
}

TEST_F(LocalCloudModuleTest, PersonalMessagesAndPushSwitches) {
    // The seeds: share messages of three days, the newest (an offer) unread.
    const json items = post("/v1/uac/personal_msg/list", {{"pageSize", 20}}).data()["items"];
    ASSERT_EQ(items.size(), 7u) << items.dump();
    EXPECT_EQ(items[0]["readStatus"], "UNREAD");
    EXPECT_EQ(post("/v1/uac/msg/badges").data()["personalCount"], 1);
    ASSERT_EQ(post("/v1/uac/personal_msg/update_by_uuid", {{"msgId", items[0]["msgUuid"]}}).code(), 1000);
    EXPECT_EQ(post("/v1/uac/msg/badges").data()["personalCount"], 0);
    ASSERT_EQ(post("/v1/uac/personal_msg/delete", {{"msgIdList", json::array({items[0]["id"]})}}).code(), 1000);
    EXPECT_EQ(post("/v1/uac/personal_msg/list", {{"pageSize", 20}}).data()["items"].size(), 6u);

    const json on = {{"alarmSwitch", 1}, {"userSwitch", 1}, {"noticeSwitch", 1}, {"offlineSwitch", 1}};
    EXPECT_EQ(post("/v1/mns/get_switch").data(), on);
    // All four at once, each 1 or 0.
    const json changed = {{"alarmSwitch", 1}, {"userSwitch", 1}, {"noticeSwitch", 0}, {"offlineSwitch", 0}};
    ASSERT_EQ(post("/v1/mns/modify_switch", changed).code(), 1000);
    EXPECT_EQ(post("/v1/mns/get_switch").data(), changed);
    EXPECT_EQ(post("/v1/mns/modify_switch", {{"noticeSwitch", 1}}).code(), 1001);
    EXPECT_EQ(post("/v1/mns/get_switch").data(), changed);
}

}  // namespace
