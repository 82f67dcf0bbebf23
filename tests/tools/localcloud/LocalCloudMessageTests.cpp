// The personal messages, to-dos and push switches on the service: the demo account's seeds, pages by the id
// cursor with the day counts, marking read and deleting all or some (never another account's), the to-dos
// of the open offers, the switches' checked values, the pushes they hold back (never the messages), and the
// control calls the page tests use.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/LocalCloud.h"
#include "support/TestSupport.h"
#include "tools/localcloud/CloudClient.h"
#include "tools/localcloud/SharedCloudTest.h"

// A named namespace: in a unity batch the other files' helpers stand beside these.
namespace message_store {

using nlohmann::json;
using namespace NimbravaTest;

constexpr const char* kPassword = "Message-Store-1";

// An account of its own for each test (the suite shares one instance), signed in on a phone that takes its
// pushes; a phone number for offers by phone.
struct Account {
    Account(NimbravaTest::LocalCloud& cloud, CloudClient& client) : client(client) {
        static int count = 0;
        const int serial = ++count;
        char digits[16];
        std::snprintf(digits, sizeof digits, "137%04d%04d", int(getpid() % 10000), serial % 10000);
        phone = digits;
        name = "messages" + std::to_string(serial) + "-" + std::to_string(getpid()) + "@example.test";
        cloud.setPhoneAccount(name, kPassword, phone);
        token = client.signIn(name, kPassword, "messages-phone-" + std::to_string(serial));
        EXPECT_FALSE(token.empty());
        pushToken = client.call("POST", "/push/register").data()["deviceToken"];
        EXPECT_EQ(client.call("POST", "/v1/ums/upload_userInfo",
                              {{"thirdToken", pushToken}, {"tokenType", "IOS"}, {"appType", "IOS"}, {"language", "en"}}, token)
                      .code(),
                  1000);
    }
    CloudReply post(const std::string& path, const json& body = json::object()) const {
        return client.call("POST", path, body, token);
    }
    // What waited for the phone, taken.
    json pushes() const {
        const CloudReply polled = client.call("GET", "/push/poll", {{"deviceToken", pushToken}, {"wait", "0"}});
        EXPECT_EQ(polled.code(), 1000) << polled.body;
        return polled.data().is_array() ? polled.data() : json::array();
    }

    CloudClient& client;
    std::string name, phone, token, pushToken;
};

class LocalCloudMessageTest : public SharedCloudTest {
protected:
    CloudClient client{cloud()};
};

json asJSON(const PlistValue& value) {
    json out;
    if (value.isArray()) {
        out = json::array();
        for (const auto& item : value.arrayValue()) out.push_back(asJSON(item));
    } else if (value.isDictionary()) {
        out = json::object();
        for (const auto& [key, item] : value.dictionaryValue()) out[key] = asJSON(item);
    } else if (value.isInteger()) {
        out = value.longLongValue();
    } else if (value.isBool()) {
        out = value.boolValue();
    } else if (value.isString()) {
        out = value.stringValue();
    }
    return out;
}

// The members the detail page reads of a message's share, by name and type.
void expectShareDetail(const std::string& text) {
    const json detail = json::parse(text, nullptr, false);
    ASSERT_TRUE(detail.is_object()) << text;
    for (const char* member : {"deviceSn", "deviceName", "channelId", "channelName", "channelType", "shareStatus"})
        EXPECT_TRUE(detail[member].is_string()) << member << ": " << text;
    ASSERT_TRUE(detail["permission"].is_object()) << text;
    for (const char* right : {"view", "voice", "localRecord", "ptz", "cloudRecord", "alarmMsg"})
        EXPECT_TRUE(detail["permission"][right].is_boolean()) << right << ": " << text;
    for (const char* party : {"shareUserInfo", "sharedUserInfo"})
        for (const char* member : {"account", "headPictureUrl", "nickname", "userId"})
            EXPECT_TRUE(detail[party][member].is_string()) << party << "." << member << ": " << text;
}

// The demo account starts with share messages of three days in every state, one of them unread: the offer
// of the sharing account's camera, which is also its one to-do.
TEST_F(LocalCloudMessageTest, TheDemoAccountsSeedsAreShareMessagesOfThreeDaysWithOneUnreadOffer) {
    const std::string token = client.signIn(cloud().demoAccount(), cloud().demoPassword(), "messages-demo");
    ASSERT_FALSE(token.empty());
    const CloudReply listed = client.call("POST", "/v1/uac/personal_msg/list", {{"pageSize", 20}}, token);
    ASSERT_EQ(listed.code(), 1000) << listed.body;
    const json items = listed.data()["items"];
    ASSERT_EQ(items.size(), 7u) << items.dump();
    std::map<std::string, long long> days;
    std::set<std::string> states;
    json unread;
    for (const auto& item : items) {
        for (const char* member : {"msgContent", "createTime", "readStatus", "shareDetail", "msgUuid"})
            EXPECT_TRUE(item[member].is_string()) << member << ": " << item.dump();
        EXPECT_TRUE(item["id"].is_number_integer());
        EXPECT_NE(item["msgContent"].get<std::string>().find('"'), std::string::npos) << "names its device";
        ++days[item["createTime"].get<std::string>().substr(0, 10)];
        expectShareDetail(item["shareDetail"]);
        states.insert(json::parse(item["shareDetail"].get<std::string>())["shareStatus"].get<std::string>());
        if (item["readStatus"] == "UNREAD") {
            EXPECT_TRUE(unread.is_null()) << "a second unread message: " << item.dump();
            unread = item;
        }
    }
    EXPECT_EQ(days.size(), 3u) << listed.data()["dayCount"].dump();
    EXPECT_EQ(listed.data()["dayCount"], json(days));
    EXPECT_EQ(states, (std::set<std::string>{"INIT", "ACCEPT", "IGNORE", "AUTO_CANCEL", "SHARE_CANCEL", "SHARED_CANCEL"}));
    ASSERT_TRUE(unread.is_object());
    EXPECT_EQ(unread, items[0]) << "the newest is the unread offer";
    const json offer = json::parse(unread["shareDetail"].get<std::string>());
    EXPECT_EQ(offer["shareStatus"], "INIT");
    EXPECT_EQ(offer["shareUserInfo"]["account"], "owner@nimbrava.local");
    EXPECT_EQ(offer["deviceName"], "Back yard");

    const json todos = client.call("POST", "/v1/uac/personal_todo/list", json::object(), token).data()["items"];
    ASSERT_EQ(todos.size(), 1u) << todos.dump();
    EXPECT_TRUE(todos[0]["content"].is_string());
    EXPECT_TRUE(todos[0]["createTime"].is_string());
    const json badges = client.call("POST", "/v1/uac/msg/badges", json::object(), token).data();
    EXPECT_EQ(badges["personalCount"], 1);
    EXPECT_EQ(badges["todoCount"], 1);
    EXPECT_EQ(badges["systemCount"], 0) << "no system messages exist";
    EXPECT_EQ(badges["totalCount"], badges["alarmCount"].get<long long>() + 2);
}

// Newest first by time (then id), ten at a time after the last id seen; "dayCount" counts all of the
// account's messages on every page, loaded or not.
TEST_F(LocalCloudMessageTest, PagesFollowTheIdCursorAndCountEveryDay) {
    const Account account(cloud(), client);
    std::vector<PersonalMessage> added;
    std::map<std::string, long long> days;
    for (int i = 0; i < 23; ++i) {
        char time[32];
        // Three days, oldest first; two messages share one second.
        std::snprintf(time, sizeof time, "2026-11-%02d %02d:%02d:00", 10 + i / 9, 8 + (i % 9), i);
        added.push_back({"message " + std::to_string(i), time, i % 3 == 0, "", account.name});
        ++days[std::string(time).substr(0, 10)];
    }
    added[5].createTime = added[4].createTime;
    const std::vector<long long> ids = cloud().addPersonalMessages(added);
    ASSERT_EQ(ids.size(), added.size());

    std::vector<long long> seen;
    json body = {{"pageSize", 10}};
    std::vector<size_t> sizes;
    for (int page = 0; page < 4; ++page) {
        const CloudReply reply = account.post("/v1/uac/personal_msg/list", body);
        ASSERT_EQ(reply.code(), 1000) << reply.body;
        EXPECT_EQ(reply.data()["dayCount"], json(days));
        const json items = reply.data()["items"];
        sizes.push_back(items.size());
        for (const auto& item : items) seen.push_back(item["id"]);
        if (!items.empty()) body = {{"pageStartId", items.back()["id"]}, {"pageSize", 10}};
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{10, 10, 3, 0}));
    // Newest first: the reverse of the order they were added in (the two of one second by id).
    EXPECT_EQ(seen, std::vector<long long>(ids.rbegin(), ids.rend()));

    // A cursor whose message was deleted in between goes on after it.
    const CloudReply first = account.post("/v1/uac/personal_msg/list", {{"pageSize", 10}});
    const long long last = first.data()["items"][9]["id"];
    ASSERT_EQ(account.post("/v1/uac/personal_msg/delete", {{"msgIdList", {last}}}).code(), 1000);
    const json next = account.post("/v1/uac/personal_msg/list", {{"pageStartId", last}, {"pageSize", 10}}).data()["items"];
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next[0]["id"], seen[10]);

    for (const long long size : {0, 101})
        EXPECT_EQ(account.post("/v1/uac/personal_msg/list", {{"pageSize", size}}).code(), 1001) << size;
    EXPECT_EQ(account.post("/v1/uac/personal_msg/list", {{"pageStartId", "last"}, {"pageSize", 10}}).code(), 1001);
}

// An empty body marks read (or deletes) all of the account's messages; "msgIdList" those of its ids that are
// the account's: another account's messages are untouched either way.
TEST_F(LocalCloudMessageTest, UpdateAndDeleteTakeAllOrSomeOfTheAccountsOwnMessages) {
    const Account mine(cloud(), client), other(cloud(), client);
    const auto add = [&](const Account& account) {
        return cloud().addPersonalMessages({{"one", "", true, "", account.name},
                                            {"two", "", true, "", account.name},
                                            {"three", "", true, "", account.name}});
    };
    const std::vector<long long> own = add(mine), theirs = add(other);
    const auto states = [&](const Account& account) {
        std::map<long long, std::string> held;
        for (const auto& item : asJSON(cloud().personalMessages(account.name))) held[item["id"]] = item["readStatus"];
        return held;
    };
    const std::map<long long, std::string> untouched = states(other);
    ASSERT_EQ(untouched.size(), 3u);

    ASSERT_EQ(mine.post("/v1/uac/personal_msg/update", {{"msgIdList", {own[0], theirs[0]}}}).code(), 1000);
    EXPECT_EQ(states(mine), (std::map<long long, std::string>{{own[0], "READ"}, {own[1], "UNREAD"}, {own[2], "UNREAD"}}));
    EXPECT_EQ(states(other), untouched);
    EXPECT_EQ(mine.post("/v1/uac/msg/badges").data()["personalCount"], 2);

    ASSERT_EQ(mine.post("/v1/uac/personal_msg/update").code(), 1000);
    EXPECT_EQ(states(mine), (std::map<long long, std::string>{{own[0], "READ"}, {own[1], "READ"}, {own[2], "READ"}}));
    EXPECT_EQ(states(other), untouched);

    ASSERT_EQ(mine.post("/v1/uac/personal_msg/delete", {{"msgIdList", {own[1], theirs[1]}}}).code(), 1000);
    EXPECT_EQ(states(mine), (std::map<long long, std::string>{{own[0], "READ"}, {own[2], "READ"}}));
    EXPECT_EQ(states(other), untouched);
    ASSERT_EQ(mine.post("/v1/uac/personal_msg/delete", {{"msgIdList", json::array()}}).code(), 1000);
    EXPECT_EQ(states(mine).size(), 2u) << "an empty list names no message";

    ASSERT_EQ(mine.post("/v1/uac/personal_msg/delete").code(), 1000);
    EXPECT_TRUE(states(mine).empty());
    EXPECT_EQ(states(other), untouched);

    for (const char* path : {"/v1/uac/personal_msg/update", "/v1/uac/personal_msg/delete"}) {
        EXPECT_EQ(other.post(path, {{"msgIdList", theirs[2]}}).code(), 1001) << path << ": not a list";
        EXPECT_EQ(other.post(path, {{"msgIdList", {"two"}}}).code(), 1001) << path << ": not ids";
    }
    EXPECT_EQ(states(other), untouched);
    // A push's read by uuid is the account's own too.
    const std::string uuid = asJSON(cloud().personalMessages(other.name))[0]["msgUuid"];
    ASSERT_EQ(mine.post("/v1/uac/personal_msg/update_by_uuid", {{"msgId", uuid}}).code(), 1000);
    EXPECT_EQ(states(other), untouched);
    ASSERT_EQ(other.post("/v1/uac/personal_msg/update_by_uuid", {{"msgId", uuid}}).code(), 1000);
    EXPECT_EQ(asJSON(cloud().personalMessages(other.name))[0]["readStatus"], "READ");
}

// One to-do per offer the account has not answered, in no other state; the badges count them.
TEST_F(LocalCloudMessageTest, TheToDosAreTheAccountsOpenOffers) {
    const Account owner(cloud(), client), receiver(cloud(), client);
    const char* states[] = {"INIT", "ACCEPT", "INIT", "IGNORE", "AUTO_CANCEL", "INIT", "SHARE_CANCEL", "SHARED_CANCEL"};
    std::vector<std::string> numbers;
    for (size_t i = 0; i < std::size(states); ++i) {
        const std::string serial = "MSGT" + std::to_string(getpid() % 100000) + "X" + receiver.phone.substr(7) + std::to_string(i);
        cloud().addDevice({serial, "todo-cam-1", "Todo cam " + std::to_string(i), "IPC", "PUBLICCLOUD", "admin", 1, true,
                           owner.name, ""});
        numbers.push_back(cloud().addShare(serial, receiver.name, states[i]));
    }
    const auto todos = [&] { return receiver.post("/v1/uac/personal_todo/list").data()["items"]; };
    json items = todos();
    ASSERT_EQ(items.size(), 3u) << items.dump();
    for (const auto& item : items) {
        EXPECT_TRUE(item["content"].is_string()) << item.dump();
        EXPECT_NE(item["content"].get<std::string>().find("Todo cam"), std::string::npos) << item.dump();
        EXPECT_TRUE(item["createTime"].is_string()) << item.dump();
    }
    EXPECT_EQ(receiver.post("/v1/uac/msg/badges").data()["todoCount"], 3);
    EXPECT_TRUE(owner.post("/v1/uac/personal_todo/list").data()["items"].empty()) << "the owner has nothing to answer";

    // Answered or timed out, an offer is no to-do any more.
    ASSERT_EQ(receiver.post("/v1/udms/device/share/updateShareStatus", {{"shareNumber", numbers[0]}, {"shareStatus", "ACCEPT"}})
                  .code(),
              1000);
    cloud().setShareAge(numbers[2], 48 * 3600 + 1);
    EXPECT_EQ(todos().size(), 1u);
    EXPECT_EQ(receiver.post("/v1/uac/msg/badges").data()["todoCount"], 1);
}

// "modify_switch" takes all four switches, each the number 1 or 0; anything else is refused and changes
// nothing. "get_switch" answers the numbers.
TEST_F(LocalCloudMessageTest, TheSwitchesAreAllFourAsOneOrZero) {
    const Account account(cloud(), client);
    const json on = {{"alarmSwitch", 1}, {"userSwitch", 1}, {"noticeSwitch", 1}, {"offlineSwitch", 1}};
    EXPECT_EQ(account.post("/v1/mns/get_switch").data(), on);
    const json set = {{"alarmSwitch", 0}, {"userSwitch", 1}, {"noticeSwitch", 0}, {"offlineSwitch", 1}};
    ASSERT_EQ(account.post("/v1/mns/modify_switch", set).code(), 1000);
    EXPECT_EQ(account.post("/v1/mns/get_switch").data(), set);
    EXPECT_EQ(cloud().pushSwitches(account.name), (PushSwitches{false, true, false, true}));

    const auto with = [&](const char* key, const json& value) {
        json body = on;
        if (value.is_null()) body.erase(key);
        else body[key] = value;
        return body;
    };
    const struct {
        const char* what;
        json body;
    } refused[] = {
        {"a switch left out", with("noticeSwitch", nullptr)},
        {"a truth value", with("alarmSwitch", true)},
        {"a text", with("userSwitch", "1")},
        {"two", with("offlineSwitch", 2)},
        {"minus one", with("noticeSwitch", -1)},
        {"a fraction", with("alarmSwitch", 1.0)},
        {"an object", with("userSwitch", json::object())},
        {"nothing", json::object()},
    };
    for (const auto& item : refused) {
        SCOPED_TRACE(item.what);
        EXPECT_EQ(account.post("/v1/mns/modify_switch", item.body).code(), 1001);
        EXPECT_EQ(account.post("/v1/mns/get_switch").data(), set);
    }
    // The control call sets them as the page would.
    cloud().setPushSwitches({true, false, true, false}, account.name);
    EXPECT_EQ(account.post("/v1/mns/get_switch").data(),
              (json{{"alarmSwitch", 1}, {"userSwitch", 0}, {"noticeSwitch", 1}, {"offlineSwitch", 0}}));
}

// A switch off holds back its pushes, never the messages: "userSwitch" the shares', "alarmSwitch" the alarms'
// (with the online/offline notices, which sit under it), "offlineSwitch" the online/offline notices';
// "noticeSwitch" (system messages, none) none of these.
TEST_F(LocalCloudMessageTest, TheSwitchesHoldBackTheirPushesButNotTheMessages) {
    const Account owner(cloud(), client), receiver(cloud(), client);
    const std::string camera = "MSGP" + std::to_string(getpid() % 100000) + "C" + receiver.phone.substr(7);
    const std::string shared = "MSGP" + std::to_string(getpid() % 100000) + "S" + receiver.phone.substr(7);
    cloud().addDevice({camera, "push-cam-1", "Porch", "IPC", "REDERIRE1", "admin", 1, true, receiver.name, ""});
    cloud().addDevice({shared, "push-cam-2", "Shed", "IPC", "PUBLICCLOUD", "admin", 1, true, owner.name, ""});
    const struct {
        const char* what;
        PushSwitches switches;
        bool alarm, onlineOffline, share;
    } cases[] = {
        {"all on", {true, true, true, true}, true, true, true},
        {"alarms off", {false, true, true, true}, false, false, true},
        {"online and offline off", {true, true, true, false}, true, false, true},
        {"shares off", {true, false, true, true}, true, true, false},
        {"system off", {true, true, false, true}, true, true, true},
        {"all off", {false, false, false, false}, false, false, false},
    };
    receiver.pushes();
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        cloud().setPushSwitches(item.switches, receiver.name);
        const size_t alarmsBefore = receiver.post("/v1/uac/alarm_msg/list", {{"pageSize", 100}}).data()["items"].size();
        const size_t messagesBefore = cloud().personalMessages(receiver.name).count();

        const PlistValue motion = cloud().raiseAlarm({.serial = camera, .picture = "none", .account = receiver.name});
        EXPECT_EQ(motion["pushed"].boolValue(), item.alarm);
        EXPECT_EQ(receiver.pushes().size(), item.alarm ? 1u : 0u);
        for (const char* type : {"DEVICE_OFFLINE", "DEVICE_ONLINE"}) {
            const PlistValue notice = cloud().raiseAlarm(
                {.serial = camera, .category = "DEVICE_ALARM", .type = type, .picture = "none", .account = receiver.name});
            EXPECT_EQ(notice["pushed"].boolValue(), item.onlineOffline) << type;
            EXPECT_EQ(receiver.pushes().size(), item.onlineOffline ? 1u : 0u) << type;
        }
        // A device alarm that is no online or offline notice is an alarm like any other.
        const PlistValue disk = cloud().raiseAlarm(
            {.serial = camera, .category = "DEVICE_ALARM", .type = "DISK_FULL", .picture = "none", .account = receiver.name});
        EXPECT_EQ(disk["pushed"].boolValue(), item.alarm);
        EXPECT_EQ(receiver.pushes().size(), item.alarm ? 1u : 0u);
        EXPECT_EQ(receiver.post("/v1/uac/alarm_msg/list", {{"pageSize", 100}}).data()["items"].size(), alarmsBefore + 4);

        // An offer and its withdrawal, each told to the receiver.
        const CloudReply offered = owner.post("/v1/udms/device/share/add", {{"deviceSn", shared}, {"account", receiver.phone}});
        ASSERT_EQ(offered.code(), 1000) << offered.body;
        EXPECT_EQ(receiver.pushes().size(), item.share ? 1u : 0u);
        ASSERT_EQ(owner.post("/v1/udms/device/share/updateShareStatus",
                             {{"shareNumber", offered.data()["shareNumber"]}, {"shareStatus", "SHARE_CANCEL"}})
                      .code(),
                  1000);
        EXPECT_EQ(receiver.pushes().size(), item.share ? 1u : 0u);
        EXPECT_EQ(cloud().personalMessages(receiver.name).count(), messagesBefore + 2);
    }
}

// The control calls the page tests use: messages added as given (oldest first), listed as the service holds
// them, a share's record as a message carries it, and cleared.
TEST_F(LocalCloudMessageTest, TheControlCallsAddListAndClearMessages) {
    const Account owner(cloud(), client), account(cloud(), client);
    const std::string serial = "MSGC" + std::to_string(getpid() % 100000) + "X" + account.phone.substr(7);
    cloud().addDevice({serial, "control-cam-1", "Attic", "IPC", "PUBLICCLOUD", "admin", 1, true, owner.name, ""});
    const std::string number = cloud().addShare(serial, account.name, "ACCEPT");
    const std::string detail = cloud().shareDetail(number, "SHARE_CANCEL");
    expectShareDetail(detail);
    EXPECT_EQ(json::parse(detail)["shareStatus"], "SHARE_CANCEL");
    EXPECT_EQ(json::parse(cloud().shareDetail(number))["shareStatus"], "ACCEPT") << "the share itself is unchanged";

    const long long first = cloud().addPersonalMessage({"Attic shared", "2026-12-01 09:30:00", false, detail, account.name});
    const long long second = cloud().addPersonalMessage({"short time", "2026", true, "", account.name});
    EXPECT_GT(second, first);
    const json held = asJSON(cloud().personalMessages(account.name));
    ASSERT_EQ(held.size(), 2u) << held.dump();
    EXPECT_EQ(held[0]["id"], first) << "the later time first, whatever its id";
    EXPECT_EQ(held[0]["msgContent"], "Attic shared");
    EXPECT_EQ(held[0]["createTime"], "2026-12-01 09:30:00");
    EXPECT_EQ(held[0]["readStatus"], "READ");
    EXPECT_EQ(held[0]["shareDetail"], detail);
    EXPECT_FALSE(held[0]["msgUuid"].get<std::string>().empty());
    EXPECT_EQ(held[1]["createTime"], "2026") << "kept as given";
    EXPECT_EQ(held[1]["readStatus"], "UNREAD");
    // What the page reads is the same.
    const json page = account.post("/v1/uac/personal_msg/list", {{"pageSize", 10}}).data();
    EXPECT_EQ(page["items"], held);
    EXPECT_EQ(page["dayCount"], (json{{"2026-12-01", 1}, {"2026", 1}}));

    cloud().clearPersonalMessages(account.name);
    EXPECT_EQ(cloud().personalMessages(account.name).count(), 0u);
    EXPECT_THROW(cloud().addPersonalMessage({"nobody's", "", true, "", "no-such-account@example.test"}), std::runtime_error);
}

// scripts/push --type share pushes one of the account's stored share messages as the service pushes a change
// of a share: its real uuid, its share as JSON text, its own time and words; by default the newest that is no
// offer (an offer's push opens another page).
TEST_F(LocalCloudMessageTest, ScriptsPushSendsAStoredShareMessage) {
    const char* resources = std::getenv("NIMBRAVA_RESOURCES");
    ASSERT_TRUE(resources) << "the tests run with NIMBRAVA_RESOURCES set";
    const Account owner(cloud(), client), account(cloud(), client);
    const std::string serial = "MSGS" + std::to_string(getpid() % 100000) + "X" + account.phone.substr(7);
    cloud().addDevice({serial, "script-cam-1", "Loft", "IPC", "PUBLICCLOUD", "admin", 1, true, owner.name, ""});
    const std::string number = cloud().addShare(serial, account.name, "ACCEPT");
    const std::string cancelled = cloud().shareDetail(number, "SHARE_CANCEL"), offered = cloud().shareDetail(number, "INIT");
    cloud().addPersonalMessages(
        {{"Owner stopped sharing \"Loft\" with you", "2026-12-02 08:00:00", false, cancelled, account.name},
         {"Owner shares \"Loft\" with you", "2026-12-03 09:00:00", true, offered, account.name},
         {"No share", "2026-12-04 10:00:00", true, "", account.name}});
    const json held = asJSON(cloud().personalMessages(account.name));
    ASSERT_EQ(held.size(), 3u);

    const std::string folder = makeTemporaryDirectory("scripts-push-");
    const std::string passwordFile = folder + "/password";
    std::ofstream(passwordFile) << kPassword << "\n";
    const auto push = [&](const std::string& who, const std::string& arguments) {
        const std::string command = "python3 '" + std::string(resources) + "/../scripts/push' --home '" + cloud().home() +
                                    "' --port " + std::to_string(cloud().port()) + " --account '" + who +
                                    "' --password-file '" + passwordFile + "' --type share " + arguments + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        char buffer[512];
        while (pipe && fgets(buffer, sizeof buffer, pipe)) output += buffer;
        const int status = pipe ? pclose(pipe) : -1;
        return std::pair{WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
    };
    account.pushes();
    const struct {
        const char* what;
        std::string arguments;
        const json& message;
    } cases[] = {{"the newest that is no offer", "", held[2]},
                 {"the one named", "--message-uuid " + held[1]["msgUuid"].get<std::string>(), held[1]}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const auto [status, output] = push(account.name, item.arguments);
        ASSERT_EQ(status, 0) << output;
        const json pushed = account.pushes();
        ASSERT_EQ(pushed.size(), 1u) << pushed.dump();
        EXPECT_EQ(pushed[0]["message_type"], "device_share_message");
        const json& body = pushed[0]["message_body"];
        EXPECT_EQ(body["alarmTime"], item.message["createTime"]);
        EXPECT_EQ(body["messageData"]["msgType"], 1);
        EXPECT_EQ(body["messageData"]["msgId"], item.message["msgUuid"]);
        EXPECT_EQ(body["messageData"]["shareDetail"], item.message["shareDetail"]);
        EXPECT_EQ(body["messageData"]["deviceSn"], serial);
        EXPECT_EQ(pushed[0]["aps"]["alert"]["body"], item.message["msgContent"]);
    }
    // The pushed message's uuid is what marks it read.
    ASSERT_EQ(account.post("/v1/uac/personal_msg/update_by_uuid", {{"msgId", held[1]["msgUuid"]}}).code(), 1000);
    EXPECT_EQ(asJSON(cloud().personalMessages(account.name))[1]["readStatus"], "READ");

    const auto [status, output] = push(owner.name, "");
    EXPECT_NE(status, 0) << "the owner has no share message: " << output;
    EXPECT_NE(output.find("no share message"), std::string::npos) << output;
    EXPECT_TRUE(account.pushes().empty());
    std::filesystem::remove_all(folder);
}

// A store seeded before the share messages had one "Welcome" message: it gives way to them once, and a
// later start seeds nothing again.
TEST(LocalCloudMessageSeedTest, AStoreFromBeforeTheShareMessagesGetsThemOnceInPlaceOfItsOneMessage) {
    const std::string home = makeTemporaryDirectory("nimbrava-localcloud-");
    std::string demo;
    {
        NimbravaTest::LocalCloud first(true, home);
        demo = first.demoAccount();
    }
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open((home + "/cloud.sqlite").c_str(), &database), SQLITE_OK);
    // As the older service left it: its one message, no offer, no mark of the share messages.
    const char* older = "DELETE FROM personal_messages; DELETE FROM shares WHERE status = 'INIT'; "
                        "DELETE FROM meta WHERE key = 'personal_messages_seeded';";
    ASSERT_EQ(sqlite3_exec(database, older, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(database);
    sqlite3_stmt* welcome = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(database,
                                 "INSERT INTO personal_messages (account_id, uuid, title, content, send_time) SELECT id, "
                                 "'welcome-1', 'Welcome', 'Your devices are ready.', '2026-01-01 10:00:00' FROM accounts "
                                 "WHERE account = ?",
                                 -1, &welcome, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(database);
    sqlite3_bind_text(welcome, 1, demo.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(welcome), SQLITE_DONE);
    sqlite3_finalize(welcome);
    EXPECT_EQ(sqlite3_changes(database), 1);
    sqlite3_close(database);

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "the first start after" : "a later start");
        NimbravaTest::LocalCloud cloud(true, home);
        const json held = asJSON(cloud.personalMessages());
        ASSERT_EQ(held.size(), 7u) << held.dump();
        for (const auto& item : held) EXPECT_NE(item["msgContent"], "Your devices are ready.");
        CloudClient client(cloud);
        const std::string token = client.signIn(cloud.demoAccount(), cloud.demoPassword());
        EXPECT_EQ(client.call("POST", "/v1/uac/personal_todo/list", json::object(), token).data()["items"].size(), 1u);
    }
    std::filesystem::remove_all(home);
}

}  // namespace message_store
