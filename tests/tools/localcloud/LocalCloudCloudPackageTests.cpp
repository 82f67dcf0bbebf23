// The cloud storage packages of a channel: the seeded ones in the list's shape, waiting ones planned one after
// another, enabling and unbinding, the recording switch apart from whether a package is in effect, what an
// older service stored, and the cloud storage web page.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "support/LocalCloud.h"
#include "support/TestSupport.h"
#include "tools/localcloud/CloudClient.h"

// A named namespace: in a unity batch the other files' constants stand beside these.
namespace cloud_packages {

using nlohmann::json;
using NimbravaTest::CloudClient;
using NimbravaTest::CloudReply;

// The garden camera has channel 0 alone, as channel 1 is refused for it as past the last. The
// office recorder is the one with several channels, and the tests here use its channels 0 to 5.
const std::string kGarden = "NBV300000003";
const std::string kOffice = "NBV400000004";
const std::string kList = "/v1/udms/cloud_storage_package/list";
const std::string kEnable = "/v1/udms/cloud_storage_package/enable";
const std::string kUnbind = "/v1/udms/cloud_storage_package/unbind_channel";
const std::string kGetStatus = "/v1/udms/device/get_cloud_storage_status";
const std::string kSetStatus = "/v1/udms/device/update_cloud_storage_status";
const std::string kEnabled = "/v1/udms/cloud_storage_package/get_enabled";

// The members of a package as the page's model reads them, by name and type.
const std::vector<std::pair<std::string, std::function<bool(const json&)>>> kPackageMembers = {
    {"id", &json::is_number_integer},          {"orderNumber", &json::is_number_integer},
    {"deviceSn", &json::is_string},            {"channelId", &json::is_number_integer},
    {"storageId", &json::is_string},           {"storageType", &json::is_string},
    {"storageName", &json::is_string},         {"storageDays", &json::is_number_integer},
    {"expireDays", &json::is_number_integer},  {"validDays", &json::is_number_integer},
    {"freeFlag", &json::is_number_integer},    {"status", &json::is_string},
    {"enableTime", &json::is_string},          {"createTime", &json::is_string},
    {"planEnableTime", &json::is_string},      {"updateTime", &json::is_string}};

// Checks that each listed member is there and has its type; members beyond the list pass
// unnoticed. The ASSERT leaves only this helper, so a missing name is never looked up in the const
// object, and the calling test goes on with the failure recorded.
void expectPackageShape(const json& item) {
    for (const auto& [name, typed] : kPackageMembers) {
        ASSERT_TRUE(item.contains(name)) << name << " in " << item.dump();
        // The table holds pointers to json's own type tests, and std::function calls them on the
        // member. An integer test turns down 7.0 as well as "7", and "status" has to be the text
        // "1", not the number.
        EXPECT_TRUE(typed(item[name])) << name << " in " << item.dump();
    }
}

// "yyyy-MM-dd HH:mm:ss" of local time as a moment (-1 for another text), and its day as a day number.
std::time_t momentOf(const std::string& text) {
    std::tm parts{};
    // strptime takes short fields such as "2024-1-5" and ignores text after the last one, so the
    // length of 19 is what holds the service to the padded form.
    if (text.size() != 19 || !strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &parts)) return -1;
    // With -1 mktime works out itself whether summer time holds on that date. The 0 left by the
    // initialiser would put summer moments an hour off.
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}
// Reads only the first ten characters, so a date with or without a time will do; -1 stands for
// unreadable text.
long long dayNumber(const std::string& text) {
    std::tm parts{};
    if (text.size() < 10 || !strptime(text.substr(0, 10).c_str(), "%Y-%m-%d", &parts)) return -1;
    // The local date is taken as if it were UTC, where each day has 86400 seconds. Neighbouring
    // dates therefore differ by exactly 1 even across a change of clocks: "1970-01-02" gives 1,
    // and the next day 2.
    return (long long)timegm(&parts) / 86400;
}
// Whole days left, counted up, of a package of `days` calendar days from `start`.
long long daysLeft(const std::string& start, long long days) {
    std::tm parts{};
    if (!strptime(start.c_str(), "%Y-%m-%d %H:%M:%S", &parts)) return -1;
    // A day past the month's end is allowed, since mktime carries it over: January 25 plus 30 is
    // January 55, which becomes February 24. Adding calendar days rather than seconds keeps the
    // time of day when the clocks change in between.
    parts.tm_mday += int(days);
    parts.tm_isdst = -1;
    const long long left = (long long)(std::mktime(&parts) - std::time(nullptr));
    // Rounds up, so a day that has begun counts whole. Five seconds into the last 23 days 1987195
    // s are left; with 86399 added that is 2073594, and the division gives 23. Exactly 0 s left
    // gives 0.
    return (left + 86399) / 86400;
}
// The day number a package of `days` from `start` ends on (its last moment's day).
long long lastDay(const std::string& start, long long days) {
    const long long first = dayNumber(start);
    // A start at midnight fills its first day, so the package ends a day earlier by number. 30
    // days from April 1 00:00:00 last to the end of April 30 (first + 29), but from April 1
    // 10:00:00 they run into May 1 (first + 30). The text must carry its time, as substr throws on
    // one shorter than 11 characters.
    const bool midnight = start.substr(11) == "00:00:00";
    return first + days - (midnight ? 1 : 0);
}

// Googletest builds the fixture anew for each test, so each has its own service with fresh seeds
// and a signed-in demo account. A switch set or a package unbound in one test is not seen by the
// next.
class LocalCloudCloudPackageTest : public testing::Test {
protected:
    void SetUp() override {
        token = client.signIn(cloud.demoAccount(), cloud.demoPassword());
        // A fatal failure here makes googletest skip the test's body, so no test runs with an
        // empty token.
        ASSERT_FALSE(token.empty());
    }
    CloudReply post(const std::string& path, const json& body) { return client.call("POST", path, body, token); }
    // The channel and the states come as json, so that a test can send 0 or "0" and see both taken
    // alike. In the status array 1 asks for packages in effect and 0 for waiting ones.
    json items(const std::string& serial, const json& channel, const json& status) {
        const CloudReply reply = post(kList, {{"deviceSn", serial}, {"channelId", channel}, {"status", status}});
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        // A reply without items gives a null json, whose size is 0 and which counts as empty. Only
        // the check of the code above tells a failed request from a channel without packages.
        return reply.json.is_object() && reply.data().contains("items") ? reply.data()["items"] : json();
    }
    // The recording switch as the service reports it, "OPEN" or "CLOSE". get throws if the status
    // is no text, so requests that are to be refused go through post instead.
    std::string recording(const std::string& serial, const json& channel) {
        return post(kGetStatus, {{"deviceSn", serial}, {"channelId", channel}}).data()["status"].get<std::string>();
    }
    // Takes the channel by its place in channelList, not by an id inside it. An unknown serial
    // gives a null json, and a member read from that is null too, so the caller's comparison fails
    // instead of throwing.
    json channelOfList(const std::string& serial, int channel) {
        const CloudReply list = post("/v1/udms/device/list", json::object());
        for (const auto& device : list.data()["deviceList"])
            if (device["deviceSn"] == serial) return device["channelList"][channel];
        return {};
    }

    // The order of these members matters: the client is built from the running service and is
    // destroyed before it.
    NimbravaTest::LocalCloud cloud;
    CloudClient client{cloud};
    std::string token;
};

// Follows the seeds from the gift through the chain of waiting packages, then sets the two views
// of a channel against each other on the recorder: the switch from get_cloud_storage_status and
// the package state from the device list.
TEST_F(LocalCloudCloudPackageTest, TheSeededPackagesListInThePagesShapeTheWaitingOnesPlannedOneAfterAnother) {
    const json inEffect = items(kGarden, "0", json::array({1}));
    ASSERT_EQ(inEffect.size(), 1u) << inEffect.dump();
    expectPackageShape(inEffect[0]);
    const json gift = inEffect[0];
    EXPECT_EQ(gift["freeFlag"], 1);
    EXPECT_EQ(gift["deviceSn"], kGarden);
    EXPECT_EQ(gift["channelId"], 0);
    EXPECT_EQ(gift["expireDays"], 30);
    // Taken a week ago: 23 of its 30 days left.
    const std::time_t enabled = momentOf(gift["enableTime"]);
    ASSERT_NE(enabled, -1) << gift.dump();
    // The 3700 s of tolerance cover an hour's change of clocks within the week and leave 100 s for
    // the service to start and answer.
    EXPECT_NEAR(double(std::time(nullptr) - enabled), 7 * 86400.0, 3700.0);
    EXPECT_EQ(gift["validDays"], daysLeft(gift["enableTime"], 30));

    const json waiting = items(kGarden, "0", json::array({0}));
    ASSERT_EQ(waiting.size(), 3u) << waiting.dump();
    // Each waiting package must begin the day after the one before it ends, the first one after
    // the gift. If the gift ends on day 100, the first is planned for day 101; with 30 days from
    // midnight it ends on day 130, and the next is planned for 131.
    long long previousEnd = lastDay(gift["enableTime"], gift["expireDays"]);
    for (const auto& item : waiting) {
        expectPackageShape(item);
        EXPECT_EQ(item["freeFlag"], 0);
        // A waiting package has not begun to count down, so its days left are its full length.
        EXPECT_EQ(item["validDays"], item["expireDays"]);
        const std::string planned = item["planEnableTime"];
        EXPECT_EQ(planned.substr(10), " 00:00:00") << planned;
        EXPECT_EQ(dayNumber(planned), previousEnd + 1) << item.dump();
        previousEnd = lastDay(planned, item["expireDays"]);
    }
    // The same as text, and both states at once: those in effect first.
    EXPECT_EQ(items(kGarden, 0, json::array({"0"})), waiting);
    json both = inEffect;
    for (const auto& item : waiting) both.push_back(item);
    // The request names 0 before 1 while the reply has state 1 first, so the order of the list
    // does not follow the order asked for.
    EXPECT_EQ(items(kGarden, "0", json::array({0, 1})), both);

    // The recorder: its second channel has none, its third one with recording switched off.
    EXPECT_TRUE(items(kOffice, "1", json::array({0, 1})).empty());
    const json office = items(kOffice, "2", json::array({1}));
    ASSERT_EQ(office.size(), 1u);
    expectPackageShape(office[0]);
    EXPECT_EQ(office[0]["freeFlag"], 0);
    EXPECT_EQ(office[0]["channelId"], 2);
    EXPECT_TRUE(items(kOffice, "2", json::array({0})).empty());
    // This channel has a package in effect and its switch off, and channel 1 the reverse. The
    // device list checks below therefore fail if the service derives either value from the other.
    EXPECT_EQ(recording(kOffice, 2), "CLOSE");
    // An unset switch is on.
    EXPECT_EQ(recording(kOffice, 1), "OPEN");
    EXPECT_EQ(recording(kGarden, 0), "OPEN");

    // The device list tells whether a package is in effect, whatever the switch says.
    EXPECT_EQ(channelOfList(kOffice, 2)["cloudStorageStatus"], "OPEN");
    EXPECT_EQ(channelOfList(kOffice, 1)["cloudStorageStatus"], "CLOSE");
    EXPECT_EQ(channelOfList(kGarden, 0)["cloudStorageStatus"], "OPEN");
    const json enabledNow = post(kEnabled, {{"deviceSn", kGarden}, {"channelId", 0}}).data();
    EXPECT_EQ(enabledNow["enabled"], true);
    EXPECT_EQ(enabledNow["package"]["id"], gift["id"]);
}

// Each case spoils one thing in an otherwise good request. Code 1001 answers a missing or bad
// value, 3007 a device or package that this account may not use or that does not exist.
TEST_F(LocalCloudCloudPackageTest, MalformedOrForeignRequestsAreRefused) {
    const json camera = {{"deviceSn", kGarden}, {"channelId", "0"}};
    // Starts from a copy of the good camera body each time and replaces members of the same name,
    // so no case carries over into another.
    const auto with = [&](json extra) {
        json body = camera;
        for (const auto& [name, value] : extra.items()) body[name] = value;
        return body;
    };
    cloud.setAccount("stranger@example.test", "Stranger-Pass-1");
    const std::string stranger = client.signIn("stranger@example.test", "Stranger-Pass-1");
    // The id of a package that does wait on this channel. When the stranger is refused with it,
    // the account is the cause and not an unknown id.
    const long long waiting = items(kGarden, "0", json::array({0}))[0]["id"];
    // In these bodies a braced {2} becomes the array [2], so such a case has only a bad element,
    // while the bare 0 is refused for not being an array.
    const struct {
        const char* name;
        std::string path;
        json body;
        long long code;
        bool asStranger = false;
    } cases[] = {
        {"status missing", kList, camera, 1001},
        {"status a bare number", kList, with({{"status", 0}}), 1001},
        {"status empty", kList, with({{"status", json::array()}}), 1001},
        {"status 2", kList, with({{"status", {2}}}), 1001},
        {"status a word", kList, with({{"status", {"waiting"}}}), 1001},
        {"status true", kList, with({{"status", {true}}}), 1001},
        {"status a fraction", kList, with({{"status", {0.5}}}), 1001},
        {"status too long", kList, with({{"status", {0, 1, 0}}}), 1001},
        {"channel a word", kList, with({{"channelId", "first"}, {"status", {0}}}), 1001},
        {"channel negative", kList, with({{"channelId", -1}, {"status", {0}}}), 1001},
        {"channel past the last", kList, with({{"channelId", 1}, {"status", {0}}}), 1001},
        {"channel a fraction", kList, with({{"channelId", "0.5"}, {"status", {0}}}), 1001},
        {"no device", kList, {{"channelId", "0"}, {"status", {0}}}, 1001},
        {"another account's device", kList, with({{"status", {0}}}), 3007, true},
        {"a shared device", kList, {{"deviceSn", "NBV500000005"}, {"channelId", "0"}, {"status", {0}}}, 3007},
        {"enable without a package", kEnable, camera, 1001},
        {"enable a word", kEnable, with({{"packageId", "second"}}), 1001},
        {"enable an unknown package", kEnable, with({{"packageId", 987654321}}), 3007},
        {"enable on another's account", kEnable, with({{"packageId", waiting}}), 3007, true},
        {"unbind on another's account", kUnbind, with({{"packageId", waiting}}), 3007, true},
        {"status of another's device", kGetStatus, camera, 3007, true},
        {"switch of another's device", kSetStatus, with({{"status", "CLOSE"}}), 3007, true},
        {"switch of a shared device", kSetStatus, {{"deviceSn", "NBV500000005"}, {"channelId", 0}, {"status", "CLOSE"}}, 3007},
        {"switch to a word", kSetStatus, with({{"status", "open"}}), 1001},
        {"switch without a state", kSetStatus, camera, 1001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls the client directly because post always sends the demo account's token.
        const CloudReply reply = client.call("POST", c.path, c.body, c.asStranger ? stranger : token);
        EXPECT_EQ(reply.code(), c.code) << reply.body;
    }
    // Nothing changed.
    EXPECT_EQ(items(kGarden, "0", json::array({0})).size(), 3u);
    // Several cases asked for "CLOSE"; had one of them been carried out on this camera, it would
    // show here.
    EXPECT_EQ(recording(kGarden, 0), "OPEN");
}

TEST_F(LocalCloudCloudPackageTest, TheSwitchTakesTheChannelAsNumberOrTextAndNeverFallsBackToChannelZero) {
    // Written as text, read as a number and as text: one channel.
    ASSERT_EQ(post(kSetStatus, {{"deviceSn", kOffice}, {"channelId", "3"}, {"status", "CLOSE"}}).code(), 1000);
    EXPECT_EQ(recording(kOffice, 3), "CLOSE");
    EXPECT_EQ(recording(kOffice, "3"), "CLOSE");
    // A neighbouring channel keeps its state, so the switch is held per channel and not per
    // device.
    EXPECT_EQ(recording(kOffice, 4), "OPEN");
    ASSERT_EQ(post(kSetStatus, {{"deviceSn", kOffice}, {"channelId", 3}, {"status", "OPEN"}}).code(), 1000);
    EXPECT_EQ(recording(kOffice, "3"), "OPEN");
    // Text that is no number is refused, for both paths, and channel 0 keeps its state.
    for (const json& channel : {json("x"), json("3a"), json(""), json(" 0"), json(1.0)}) {
        // The whole text has to be a number: a lenient parser would read "3a" as 3 and " 0" as 0.
        // The number 1.0 is refused too, since it is a fraction by type though whole in value.
        SCOPED_TRACE(channel.dump());
        EXPECT_EQ(post(kSetStatus, {{"deviceSn", kOffice}, {"channelId", channel}, {"status", "CLOSE"}}).code(), 1001);
        EXPECT_EQ(post(kGetStatus, {{"deviceSn", kOffice}, {"channelId", channel}}).code(), 1001);
    }
    // Had a bad channel been read as 0, the CLOSE sent with it would have stuck here.
    EXPECT_EQ(recording(kOffice, 0), "OPEN");
    // The switch does not touch what the device list says of the package.
    ASSERT_EQ(post(kSetStatus, {{"deviceSn", kGarden}, {"channelId", 0}, {"status", "CLOSE"}}).code(), 1000);
    EXPECT_EQ(channelOfList(kGarden, 0)["cloudStorageStatus"], "OPEN");
    EXPECT_EQ(post(kEnabled, {{"deviceSn", kGarden}, {"channelId", 0}}).data()["enabled"], true);
}

TEST_F(LocalCloudCloudPackageTest, AnEnabledPackageTakesEffectNowIsListedFirstAndSwitchesRecordingOn) {
    // Switched off first, so that the OPEN read after the enabling can only come from the enabling
    // itself.
    ASSERT_EQ(post(kSetStatus, {{"deviceSn", kGarden}, {"channelId", 0}, {"status", "CLOSE"}}).code(), 1000);
    const json gift = items(kGarden, "0", json::array({1}))[0];
    const json waiting = items(kGarden, "0", json::array({0}));
    ASSERT_EQ(waiting.size(), 3u);
    // The middle one of three, so that taking it out leaves a gap and the order of the other two
    // can be checked.
    const json chosen = waiting[1];
    const CloudReply enabled =
        post(kEnable, {{"deviceSn", kGarden}, {"channelId", "0"}, {"packageId", chosen["id"]}});
    ASSERT_EQ(enabled.code(), 1000) << enabled.body;

    const json inEffect = items(kGarden, "0", json::array({1}));
    ASSERT_EQ(inEffect.size(), 2u);
    // The package enabled last comes first, ahead of the gift that has been in effect for a week.
    EXPECT_EQ(inEffect[0]["id"], chosen["id"]);
    EXPECT_EQ(inEffect[1]["id"], gift["id"]);
    EXPECT_NEAR(double(std::time(nullptr) - momentOf(inEffect[0]["enableTime"])), 0.0, 60.0);
    EXPECT_EQ(inEffect[0]["validDays"], chosen["expireDays"]);
    EXPECT_EQ(inEffect[0]["status"], "1");
    EXPECT_EQ(recording(kGarden, 0), "OPEN");
    EXPECT_EQ(post(kEnabled, {{"deviceSn", kGarden}, {"channelId", 0}}).data()["package"]["id"], chosen["id"]);

    // The two left wait after the one that ends last.
    const json left = items(kGarden, "0", json::array({0}));
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]["id"], waiting[0]["id"]);
    EXPECT_EQ(left[1]["id"], waiting[2]["id"]);
    // Both packages in effect run side by side, so the later end counts. The gift has 23 days
    // left: a chosen package of 30 days would end after it and set the plan, one of 7 days would
    // not.
    const long long lastEnd = std::max(lastDay(inEffect[0]["enableTime"], inEffect[0]["expireDays"]),
                                       lastDay(gift["enableTime"], gift["expireDays"]));
    EXPECT_EQ(dayNumber(left[0]["planEnableTime"]), lastEnd + 1);

    // Only a waiting package of this channel: not one in effect, not one of another channel.
    const long long office = items(kOffice, "2", json::array({1}))[0]["id"];
    // These ids all exist, and the demo account owns both devices, so the answer is 1001 for a
    // package that does not wait on the named channel, not the 3007 of an unknown id.
    const struct {
        const char* name;
        json body;
    } refused[] = {
        {"in effect already", {{"deviceSn", kGarden}, {"channelId", "0"}, {"packageId", chosen["id"]}}},
        {"the gift", {{"deviceSn", kGarden}, {"channelId", 0}, {"packageId", std::to_string(gift["id"].get<long long>())}}},
        {"another device's", {{"deviceSn", kGarden}, {"channelId", 0}, {"packageId", office}}},
        {"another channel's", {{"deviceSn", kOffice}, {"channelId", 1}, {"packageId", office}}},
        {"this one elsewhere", {{"deviceSn", kOffice}, {"channelId", 2}, {"packageId", left[0]["id"]}}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(post(kEnable, c.body).code(), 1001);
    }
    // Two in effect and two waiting: the refused requests neither moved nor dropped a package.
    EXPECT_EQ(items(kGarden, "0", json::array({0, 1})).size(), 4u);
    // The package's id as text serves as well.
    EXPECT_EQ(post(kEnable, {{"deviceSn", kGarden}, {"channelId", "0"},
                             {"packageId", std::to_string(left[1]["id"].get<long long>())}})
                  .code(),
              1000);
    // A third package in effect goes ahead of the one enabled just before it, so the order is by
    // the latest enabling.
    EXPECT_EQ(items(kGarden, "0", json::array({1}))[0]["id"], left[1]["id"]);
}

TEST_F(LocalCloudCloudPackageTest, AnUnboundPackageLeavesTheChannel) {
    const json waiting = items(kGarden, "0", json::array({0}));
    ASSERT_EQ(waiting.size(), 3u);
    // One body serves three requests: the unbinding that works, its repetition and an enabling,
    // both refused once the package has left the channel.
    const json first = {{"deviceSn", kGarden}, {"channelId", "0"}, {"packageId", waiting[0]["id"]}};
    ASSERT_EQ(post(kUnbind, first).code(), 1000);
    const json left = items(kGarden, "0", json::array({0}));
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]["id"], waiting[1]["id"]);
    // The next one moves up into its place.
    EXPECT_EQ(left[0]["planEnableTime"], waiting[0]["planEnableTime"]);
    EXPECT_EQ(post(kUnbind, first).code(), 1001);
    EXPECT_EQ(post(kEnable, first).code(), 1001);
    // The gift is still in effect, as only a waiting package was taken away.
    EXPECT_EQ(post(kEnabled, {{"deviceSn", kGarden}, {"channelId", 0}}).data()["enabled"], true);

    // The one in effect too: nothing is in effect then.
    const long long gift = items(kGarden, "0", json::array({1}))[0]["id"];
    ASSERT_EQ(post(kUnbind, {{"deviceSn", kGarden}, {"channelId", 0}, {"packageId", gift}}).code(), 1000);
    EXPECT_TRUE(items(kGarden, "0", json::array({1})).empty());
    EXPECT_EQ(post(kEnabled, {{"deviceSn", kGarden}, {"channelId", 0}}).data()["enable"], false);
    EXPECT_EQ(channelOfList(kGarden, 0)["cloudStorageStatus"], "CLOSE");
}

// Works without the fixture, because two services run one after the other on the same home
// directory, with the database rewritten between them.
TEST(LocalCloudCloudPackageStoreTest, PackagesAnOlderServiceStoredGetTheMembersThePagesRead) {
    const std::string home = NimbravaTest::makeTemporaryDirectory("nimbrava-localcloud-");
    std::string demo;
    {
        // Lives only in this block: it creates the database and is gone before the test opens the
        // file itself. The account's name is copied out, as the insert below looks up its row by
        // it.
        NimbravaTest::LocalCloud first(true, home);
        demo = first.demoAccount();
    }
    // The rows as the older service kept them: its week in use on the garden camera (its own seed), a month in
    // use on the recorder's sixth channel and a month bought and bound to nothing.
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open((home + "/cloud.sqlite").c_str(), &database), SQLITE_OK);
    // Besides the rows, the mark that seeding was done goes too. Without it the next start seeds
    // again, which the three waiting packages and the one on the recorder's channel 2 checked
    // below rely on.
    std::string older = "DELETE FROM storage_packages; DELETE FROM meta WHERE key = 'cloud_storage_packages_seeded';"
                        "DELETE FROM channel_settings WHERE key = 'cloudStorageStatus';";
    for (const char* column : {"storage_name", "storage_type", "storage_days", "expire_days", "free_flag",
                               "order_number", "create_time", "update_time", "enable_order"})
        older += std::string("ALTER TABLE storage_packages DROP COLUMN ") + column + ";";
    // The row holds only a start and an end. From 7 days back to 23 ahead is 30 days, which must
    // come out as expireDays, while the 7 of storageDays goes with CS7.
    older += "INSERT INTO storage_packages (account_id, tenant_storage_id, serial, channel, status, start_time, end_time) "
             "SELECT id, 'CS7', 'NBV300000003', 0, 'USING', datetime('now', 'localtime', '-7 days'), "
             "datetime('now', 'localtime', '+23 days') FROM accounts WHERE account = '" + demo + "';";
    ASSERT_EQ(sqlite3_exec(database, older.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(database);
    // The first insert copies the account from the table's single row. By the second there are two
    // rows, and its WHERE channel = 0 keeps it to one new row. The span from 2 days back to 58
    // ahead gives the expireDays of 60.
    const std::string more =
        "INSERT INTO storage_packages (account_id, tenant_storage_id, serial, channel, status, start_time, end_time) "
        "SELECT account_id, 'CS30', 'NBV400000004', 5, 'USING', datetime('now', 'localtime', '-2 days'), "
        "datetime('now', 'localtime', '+58 days') FROM storage_packages;"
        "INSERT INTO storage_packages (account_id, tenant_storage_id, serial, channel, status, start_time, end_time) "
        "SELECT account_id, 'CS30', '', -1, 'UNUSED', datetime('now', 'localtime'), "
        "datetime('now', 'localtime', '+30 days') FROM storage_packages WHERE channel = 0;";
    ASSERT_EQ(sqlite3_exec(database, more.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(database);
    // The connection is closed before the next service opens the same file.
    sqlite3_close(database);

    // Starting on the same home is what brings the older rows up to date; the checks below read
    // the result through the API alone.
    NimbravaTest::LocalCloud cloud(true, home);
    CloudClient client(cloud);
    const std::string token = client.signIn(cloud.demoAccount(), cloud.demoPassword());
    const auto list = [&](const std::string& serial, int channel, int status) {
        const CloudReply reply = client.call(
            "POST", "/v1/udms/cloud_storage_package/list",
            {{"deviceSn", serial}, {"channelId", channel}, {"status", json::array({status})}}, token);
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        return reply.data()["items"];
    };
    const json garden = list(kGarden, 0, 1);
    ASSERT_EQ(garden.size(), 1u) << garden.dump();
    expectPackageShape(garden[0]);
    EXPECT_EQ(garden[0]["storageName"], "7-day loop");
    EXPECT_EQ(garden[0]["storageDays"], 7);
    EXPECT_EQ(garden[0]["expireDays"], 30);
    EXPECT_EQ(garden[0]["validDays"], daysLeft(garden[0]["enableTime"], 30));
    // The older seed's week becomes the gift; the waiting ones are added once.
    EXPECT_EQ(garden[0]["freeFlag"], 1);
    EXPECT_EQ(list(kGarden, 0, 0).size(), 3u);
    const json office = list(kOffice, 5, 1);
    ASSERT_EQ(office.size(), 1u);
    expectPackageShape(office[0]);
    EXPECT_EQ(office[0]["storageName"], "30-day loop");
    EXPECT_EQ(office[0]["storageDays"], 30);
    EXPECT_EQ(office[0]["expireDays"], 60);
    EXPECT_EQ(office[0]["freeFlag"], 0);
    EXPECT_EQ(client.call("POST", "/v1/udms/cloud_storage_package/get_enabled",
                          {{"deviceSn", kGarden}, {"channelId", 0}}, token).data()["enabled"], true);
    // The recorder's own seed is there as well, beside the older package on channel 5.
    EXPECT_EQ(list(kOffice, 2, 1).size(), 1u);
    std::filesystem::remove_all(home);
}

// The page is fetched without a token, and the time in its query does not keep the path from
// matching.
TEST_F(LocalCloudCloudPackageTest, TheCloudStorageWebPageHasATitleAndAShareButton) {
    const CloudReply page = client.send("GET", "/cloudH5/index.html?t=1766222222");
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.contentType.find("text/html"), std::string::npos);
    EXPECT_NE(page.body.find("<title>"), std::string::npos);
    // messageHandlers is WebKit's bridge from a page's script to the app around it, so the call
    // has to stand in the page letter for letter.
    EXPECT_NE(page.body.find("messageHandlers.share.postMessage('id:1')"), std::string::npos) << page.body;
    EXPECT_EQ(client.send("POST", "/cloudH5/index.html", "{}").status, 404);
    EXPECT_EQ(client.send("GET", "/cloudH5/other.html").status, 404);
}

}  // namespace cloud_packages
