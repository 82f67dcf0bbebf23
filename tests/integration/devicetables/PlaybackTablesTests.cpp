// The playback request table (SAPBVideoRequest) against the local cloud service's stored recordings, both
// sources: month masks, day lists and their pages, playback addresses by file and by time, refusals and
// malformed replies; and the player SDK's day and month lists read into the record models and through the
// day clipping, with the devices in UTC+8 and the phone in UTC+8 and in UTC.
#include <cstdlib>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSTimeZone.h"
#include "MJExtension/MJExtension.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "common/categories/NSDate+Extension.h"
#include "network/SAUserInfo.h"
#include "network/requests/SALoginModuleRequest.h"
#include "network/requests/SACloudStorageRequest.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAPBVideoRequest.h"
#include "network/requests/SAVideoRequest.h"
#include "playback/SANimbravaPlackFileManger.h"
#include "playback/SANimbravaPlaybackFileModel.h"
#include "playback/SASANimbravaPlayBackDatesModel.h"
#include "support/DateTestSupport.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::Answers;
using NimbravaTest::LocalCloud;

// The demo account's garden camera, whose channel has cloud storage in use, and its front door, which has none.
const std::string kGarden = "NBV300000003";
const std::string kFrontDoor = "NBV100000001";
// A cloud camera another account shares with the demo account: live view and its card, not its cloud.
const std::string kPorch = "NBV700000007";
const std::string kStranger = "stranger@nimbrava.local";

// The devices (and the service) keep Beijing time, as the application's users' devices do.
constexpr const char* kDeviceZone = "Asia/Shanghai";

// Seconds of a device-local "yyyyMMddHHmmss".
int64_t deviceMoment(const std::string& text) {
    std::tm parts{};
    if (text.size() != 14 || !strptime(text.c_str(), "%Y%m%d%H%M%S", &parts)) return -1;
    // Beijing keeps no summer time.
    return int64_t(timegm(&parts)) - 8 * 3600;
}

std::string deviceText(int64_t moment, const char* pattern = "%Y%m%d%H%M%S") {
    const std::time_t when = std::time_t(moment + 8 * 3600);
    std::tm parts{};
    gmtime_r(&when, &parts);
    char text[32];
    std::strftime(text, sizeof text, pattern, &parts);
    return text;
}

// The start of the device-local day `days` before today.
int64_t deviceDay(int days) {
    const int64_t now = int64_t(std::time(nullptr));
    return (now + 8 * 3600) / 86400 * 86400 - 8 * 3600 - int64_t(days) * 86400;
}

class PlaybackTablesTest : public NimbravaTest::ServiceClientTest {
protected:
    static void SetUpTestSuite() {
        // The service and its devices in the devices' zone; this process keeps its own.
        DateTest::ScopedEnvironment zone("TZ", std::string(kDeviceZone));
        tzset();
        cloud = new LocalCloud();
        cloud->setAccount(kStranger, "stranger-pass-3");
    }
    static void TearDownTestSuite() {
        tzset();
        delete cloud;
        cloud = nullptr;
    }
    void SetUp() override {
        ServiceClientTest::SetUp();
        pointAt(cloud->baseURL(), cloud->caFile(), cloud->realm(), cloud->tenantId(), cloud->clientId());
        signIn(cloud->demoAccount(), cloud->demoPassword());
        cloud->reset();
    }
    void signIn(const std::string& account, const std::string& password) {
        signInWithPassword(account, password, cloud->clientId(), cloud->tenantId());
        if (HasFatalFailure()) return;
    }
    using Operation = void (*)(const NSDictionary&, bool, SARequestSuccess, SARequestFail);
    // The reply of one request of the table; nothing when it failed (then *failed is set).
    PlistValue send(Operation operation, const NSDictionary& parame, bool withCloud, bool* failed = nullptr) {
        Answers answers;
        operation(parame, withCloud, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        if (failed) *failed = answers.failures > 0;
        else EXPECT_EQ(answers.failures, 0) << answers.error.localizedDescription();
        return answers.reply;
    }
    using PlainOperation = void (*)(const NSDictionary&, SARequestSuccess, SARequestFail);
    PlistValue send(PlainOperation operation, const NSDictionary& parame, bool* failed = nullptr) {
        Answers answers;
        operation(parame, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        if (failed) *failed = answers.failures > 0;
        else EXPECT_EQ(answers.failures, 0) << answers.error.localizedDescription();
        return answers.reply;
    }
    static NSDictionary channel(const std::string& serial, NSDictionary more = {}) {
        more["deviceSn"] = serial;
        more["channelId"] = "0";
        return more;
    }
    // A day's records of the source, every page of `pageSize`.
    std::vector<PlistValue> dayList(const std::string& serial, bool withCloud, int64_t day, int pageSize = 500) {
        std::vector<PlistValue> items;
        for (int page = 1; page < 100; ++page) {
            const PlistValue reply = send(SAPBVideoRequest::getDeviceLocalRecordVideosWithParame,
                                          channel(serial, {{"pageStart", page},
                                                           {"pageSize", pageSize},
                                                           {"startTime", deviceText(day, "%Y%m%d") + "000000"},
                                                           {"endTime", deviceText(day, "%Y%m%d") + "235959"}}),
                                          withCloud);
            EXPECT_EQ(reply["code"].integerValue(), 1000) << reply.description();
            const PlistValue list = reply["data"]["items"];
            for (const auto& item : list.arrayValue()) items.push_back(item);
            EXPECT_EQ(size_t(reply["data"]["total"].integerValue()) >= items.size(), true);
            if (list.count() < size_t(pageSize)) break;
        }
        return items;
    }

    static LocalCloud* cloud;
    NimbravaTest::ScopedTemporaryHome home;
};

LocalCloud* PlaybackTablesTest::cloud = nullptr;

TEST_F(PlaybackTablesTest, MonthMasksMarkTheDaysEachSourceHolds) {
    const int64_t today = deviceDay(0);
    const int year = std::stoi(deviceText(today, "%Y")), month = std::stoi(deviceText(today, "%m"));
    const int dayOfMonth = std::stoi(deviceText(today, "%d"));
    for (const bool withCloud : {true, false}) {
        SCOPED_TRACE(withCloud ? "cloud" : "card");
        const PlistValue reply = send(SAPBVideoRequest::getDeviceRecordMaskWithParame,
                                      channel(kGarden, {{"year", year}, {"month", month}}), withCloud);
        ASSERT_EQ(reply["code"].integerValue(), 1000) << reply.description();
        const std::string bitmap = reply["data"]["bitmap"].stringValue();
        // One character a day of the month; the card's seven days of loop, the cloud's week of plan.
        std::tm last{};
        last.tm_year = year - 1900;
        last.tm_mon = month;  // the 0th of the next month: this month's last day
        last.tm_mday = 0;
        const std::time_t lastDay = timegm(&last);
        std::tm lastParts{};
        gmtime_r(&lastDay, &lastParts);
        const int days = lastParts.tm_mday;
        ASSERT_EQ(bitmap.size(), size_t(days)) << bitmap;
        EXPECT_EQ(reply["data"]["mask"].stringValue(), bitmap);
        for (int day = 1; day <= days; ++day) {
            const bool recorded = day <= dayOfMonth && day > dayOfMonth - 7;
            EXPECT_EQ(bitmap[size_t(day - 1)], recorded ? '1' : '0') << "day " << day << " of " << bitmap;
        }
        // A month long past holds nothing.
        const PlistValue old = send(SAPBVideoRequest::getDeviceRecordMaskWithParame,
                                    channel(kGarden, {{"year", year - 1}, {"month", 2}}), withCloud);
        EXPECT_EQ(old["data"]["bitmap"].stringValue(), std::string((year - 1) % 4 == 0 ? 29 : 28, '0'));
    }
    // A channel without cloud storage has an empty cloud month and a recorded card.
    const PlistValue none = send(SAPBVideoRequest::getDeviceRecordMaskWithParame,
                                 channel(kFrontDoor, {{"year", year}, {"month", month}}), true);
    EXPECT_EQ(none["data"]["bitmap"].stringValue().find('1'), std::string::npos);
    const PlistValue card = send(SAPBVideoRequest::getDeviceRecordMaskWithParame,
                                 channel(kFrontDoor, {{"year", year}, {"month", month}}), false);
    EXPECT_EQ(card["data"]["bitmap"].stringValue()[size_t(dayOfMonth - 1)], '1');
}

TEST_F(PlaybackTablesTest, DayListsOfBothSourcesAreTheStoresRecordingsPagedFromOne) {
    const int64_t day = deviceDay(1);
    const auto card = dayList(kGarden, false, day);
    const auto copies = dayList(kGarden, true, day);
    ASSERT_GE(card.size(), 48u);
    ASSERT_EQ(copies.size(), card.size()) << "every file of the day was copied to the cloud";
    std::set<std::string> types;
    int64_t last = day;
    for (size_t i = 0; i < card.size(); ++i) {
        SCOPED_TRACE(i);
        const int64_t start = deviceMoment(card[i]["startTime"].stringValue()), end = deviceMoment(card[i]["endTime"].stringValue());
        EXPECT_EQ(start, last) << "the day is recorded without a gap";
        EXPECT_GT(end, start);
        last = end + 1;  // the end is the file's last second
        types.insert(card[i]["recordType"].stringValue());
        EXPECT_EQ(copies[i]["startTime"], card[i]["startTime"]);
        EXPECT_EQ(copies[i]["endTime"], card[i]["endTime"]);
        EXPECT_EQ(card[i]["fileName"].stringValue().rfind(kGarden + "_0_" + card[i]["startTime"].stringValue(), 0), 0u);
        EXPECT_EQ(copies[i]["fileName"].stringValue().rfind("cloud_" + kGarden + "_0_", 0), 0u);
    }
    EXPECT_EQ(last, day + 86400);
    EXPECT_TRUE(types.count("normal"));
    EXPECT_TRUE(types.count("motion") || types.count("alarm"));
    for (const auto& type : types) EXPECT_TRUE(type == "normal" || type == "motion" || type == "alarm") << type;
    // Pages of ten give the same records in the same order; page 0 reads as page 1.
    const auto paged = dayList(kGarden, false, day, 10);
    ASSERT_EQ(paged.size(), card.size());
    for (size_t i = 0; i < card.size(); ++i) EXPECT_EQ(paged[i]["fileName"], card[i]["fileName"]);
    const PlistValue zero = send(SAPBVideoRequest::getDeviceLocalRecordVideosWithParame,
                                 channel(kGarden, {{"pageStart", 0}, {"pageSize", 10},
                                                   {"startTime", deviceText(day, "%Y%m%d") + "000000"},
                                                   {"endTime", deviceText(day, "%Y%m%d") + "235959"}}),
                                 false);
    EXPECT_EQ(zero["data"]["items"][0]["fileName"], card[0]["fileName"]);
    // A span added with a type shows in both sources; today's list ends with the file under way.
    cloud->changeRecordings({kGarden, 0, "add", day + 4 * 3600, day + 4 * 3600 + 90, "alarm"});
    for (const bool withCloud : {false, true}) {
        const auto changed = dayList(kGarden, withCloud, day);
        bool found = false;
        for (const auto& item : changed)
            found = found || (item["startTime"].stringValue() == deviceText(day + 4 * 3600) &&
                              item["endTime"].stringValue() == deviceText(day + 4 * 3600 + 89) &&
                              item["recordType"].stringValue() == "alarm");
        EXPECT_TRUE(found) << withCloud;
    }
    const auto today = dayList(kGarden, false, deviceDay(0));
    ASSERT_FALSE(today.empty());
    EXPECT_NEAR(double(deviceMoment(today.back()["endTime"].stringValue())), double(std::time(nullptr)), 5);
    // The front door keeps first-generation names; its cloud holds nothing.
    const auto door = dayList(kFrontDoor, false, day);
    ASSERT_FALSE(door.empty());
    EXPECT_EQ(door[0]["fileName"].stringValue().rfind("CH01_" + deviceText(day), 0), 0u) << door[0]["fileName"].stringValue();
    EXPECT_TRUE(dayList(kFrontDoor, true, day).empty());
}

TEST_F(PlaybackTablesTest, PlaybackAddressesByFileAndByTime) {
    const int64_t day = deviceDay(2);
    const auto card = dayList(kGarden, false, day);
    const auto copies = dayList(kGarden, true, day);
    ASSERT_FALSE(card.empty());
    ASSERT_FALSE(copies.empty());
    // The card: the device's connect information, for the player SDK.
    for (const auto& parame : {channel(kGarden, {{"fileName", card[3]["fileName"]}, {"startPos", 0}})}) {
        const PlistValue info = send(SAPBVideoRequest::getDeviceVideUrlWithFileParame, parame, false);
        ASSERT_EQ(info["code"].integerValue(), 1000) << info.description();
        EXPECT_EQ(info["data"]["ip"].stringValue(), "127.0.0.1");
        EXPECT_EQ(info["data"]["port"].integerValue(), cloud->devicePort());
        EXPECT_EQ(info["data"]["sn"].stringValue(), kGarden);
        EXPECT_EQ(info["data"]["protocol"].stringValue(), "PUBLICCLOUD");
        EXPECT_EQ(info["data"]["password"].stringValue(), cloud->demoDevicePassword(kGarden));
    }
    const PlistValue byTime = send(SAPBVideoRequest::getDeviceVideUrlWithDateParame,
                                   channel(kGarden, {{"startTime", card[0]["startTime"]}, {"endTime", card[0]["endTime"]}}),
                                   false);
    EXPECT_EQ(byTime["data"]["user"].stringValue(), "admin");
    // The cloud: an address of its own for each request, on the service's host.
    std::set<std::string> addresses;
    for (int i = 0; i < 2; ++i) {
        const PlistValue file = send(SAPBVideoRequest::getDeviceVideUrlWithFileParame,
                                     channel(kGarden, {{"fileName", copies[1]["fileName"]}, {"startPos", 10}}), true);
        ASSERT_EQ(file["code"].integerValue(), 1000) << file.description();
        addresses.insert(file["data"]["url"].stringValue());
        const PlistValue span = send(SAPBVideoRequest::getDeviceVideUrlWithDateParame,
                                     channel(kGarden, {{"startTime", copies[0]["startTime"]}, {"endTime", copies[0]["endTime"]}}),
                                     true);
        ASSERT_EQ(span["code"].integerValue(), 1000) << span.description();
        addresses.insert(span["data"]["url"].stringValue());
    }
    EXPECT_EQ(addresses.size(), 4u);
    for (const auto& address : addresses) EXPECT_EQ(address.rfind(cloud->baseURL() + "/cloudrecord/play?token=", 0), 0u);
    // What the service heard is what the caller sent.
    const PlistValue heard = cloud->requests();
    size_t asked = 0;
    for (const auto& request : heard.arrayValue())
        if (request["path"].stringValue() == "/v1/udms/device/cloudstorage/get_playback_url_byfile") {
            EXPECT_EQ(request["body"]["fileName"], copies[1]["fileName"]);
            EXPECT_EQ(request["body"]["startPos"].integerValue(), 10);
            ++asked;
        }
    EXPECT_EQ(asked, 2u);
}

TEST_F(PlaybackTablesTest, RefusalsAndMalformedRepliesOfEveryPath) {
    const int64_t day = deviceDay(1);
    const NSDictionary span{{"startTime", deviceText(day)}, {"endTime", deviceText(day + 3599)}};
    const NSDictionary dayParame{{"pageStart", 1}, {"pageSize", 500}, {"startTime", deviceText(day)},
                                 {"endTime", deviceText(day + 86399)}};
    const NSDictionary month{{"year", 2026}, {"month", 12}};
    struct Path {
        const char* name;
        Operation operation;
        NSDictionary parame;
    };
    const auto with = [](NSDictionary base, const NSDictionary& more) {
        for (const auto& [key, value] : more) base[key] = value;
        return base;
    };
    const std::vector<Path> paths = {
        {"get_record_mask", SAPBVideoRequest::getDeviceRecordMaskWithParame, month},
        {"get_record_list", SAPBVideoRequest::getDeviceLocalRecordVideosWithParame, dayParame},
        {"get_playback_url_byfile", SAPBVideoRequest::getDeviceVideUrlWithFileParame, {{"fileName", "unlisted.mp4"}, {"startPos", 0}}},
        {"get_playback_url_bytime", SAPBVideoRequest::getDeviceVideUrlWithDateParame, span},
    };
    for (const auto& path : paths) {
        for (const bool withCloud : {true, false}) {
            SCOPED_TRACE(std::string(path.name) + (withCloud ? " cloud" : " card"));
            const std::string full = std::string(withCloud ? "/v1/udms/device/cloudstorage/" : "/v1/udms/device/media/") + path.name;
            // A device the account may not reach: 3007.
            EXPECT_EQ(send(path.operation, with(path.parame, channel("NBV999999999")), withCloud)["code"].integerValue(), 3007);
            // A channel the device lacks, and a malformed time: 1001.
            NSDictionary badChannel = with(path.parame, channel(kGarden));
            badChannel["channelId"] = "7";
            EXPECT_EQ(send(path.operation, badChannel, withCloud)["code"].integerValue(), 1001);
            // A reply the service could not form: the caller's failure, not a crash.
            cloud->force({.path = full, .body = "{\"code\":1000,\"data\":"});
            bool failed = false;
            send(path.operation, with(path.parame, channel(kGarden)), withCloud, &failed);
            EXPECT_TRUE(failed);
            cloud->force({.path = full, .httpStatus = 502});
            send(path.operation, with(path.parame, channel(kGarden)), withCloud, &failed);
            EXPECT_TRUE(failed);
            // A refusal of the service: its code comes through.
            cloud->force({.path = full, .code = 3004});
            EXPECT_EQ(send(path.operation, with(path.parame, channel(kGarden)), withCloud)["code"].integerValue(), 3004);
        }
    }
    // An unlisted file is no address; a channel without cloud storage has no cloud address.
    EXPECT_EQ(send(SAPBVideoRequest::getDeviceVideUrlWithFileParame, channel(kGarden, {{"fileName", "../etc/passwd"}}), false)["code"]
                  .integerValue(),
              1002);
    EXPECT_EQ(send(SAPBVideoRequest::getDeviceVideUrlWithFileParame, channel(kGarden, {{"fileName", "unlisted.mp4"}}), true)["code"]
                  .integerValue(),
              1002);
    EXPECT_EQ(send(SAPBVideoRequest::getDeviceVideUrlWithDateParame, channel(kFrontDoor, span), true)["code"].integerValue(), 3049);
    // Times that do not read, pages out of range, months that do not exist.
    EXPECT_EQ(send(SAPBVideoRequest::getDeviceVideUrlWithDateParame,
                   channel(kGarden, {{"startTime", "2026-12-01 00:00"}, {"endTime", deviceText(day)}}), false)["code"]
                  .integerValue(),
              1001);
    EXPECT_EQ(send(SAPBVideoRequest::getDeviceLocalRecordVideosWithParame, channel(kGarden, with(dayParame, {{"pageSize", 501}})), true)["code"]
                  .integerValue(),
              1001);
    EXPECT_EQ(send(SAPBVideoRequest::getDeviceRecordMaskWithParame, channel(kGarden, {{"year", 2026}, {"month", 13}}), true)["code"]
                  .integerValue(),
              1001);
    // Another account, signed in, reaches none of the garden camera's recordings.
    signIn(kStranger, "stranger-pass-3");
    EXPECT_EQ(send(SAPBVideoRequest::getDeviceLocalRecordVideosWithParame, channel(kGarden, dayParame), false)["code"].integerValue(), 3007);
    EXPECT_EQ(send(SAPBVideoRequest::getDeviceVideUrlWithDateParame, channel(kGarden, span), true)["code"].integerValue(), 3007);
}

// Every path the cloud playback page asks, for an own camera with both sources and for the shared porch camera,
// whose share grants the card only: the cloud's paths refuse it, the card's answer it, and its download address
// (the live address of stream 1) downloads a listed card file through the player SDK with the share's login.
TEST_F(PlaybackTablesTest, TheCloudPlaybackPagesPathsForAnOwnCameraAndACardOnlyShare) {
    const int64_t day = deviceDay(1);
    const NSDictionary dayParame{{"pageStart", 1}, {"pageSize", 500}, {"startTime", deviceText(day)},
                                 {"endTime", deviceText(day + 86399)}};
    const auto with = [](NSDictionary base, const NSDictionary& more) {
        for (const auto& [key, value] : more) base[key] = value;
        return base;
    };
    // The card check: a list of cards, empty without one; refused and malformed as the others.
    const PlistValue storage = send(SAHomeModuleRequest::getDeviceStorageWithParame, {{"deviceSn", kGarden}});
    ASSERT_EQ(storage["code"].integerValue(), 1000) << storage.description();
    ASSERT_TRUE(storage["data"].isArray()) << storage.description();
    ASSERT_EQ(storage["data"].count(), 1u);
    EXPECT_EQ(storage["data"][0]["status"].stringValue(), "NORMAL");
    EXPECT_GT(storage["data"][0]["totalSize"].integerValue(), 0);
    cloud->setDeviceSetting(kGarden, 0, "storage", PlistValue::array());
    const PlistValue noCard = send(SAHomeModuleRequest::getDeviceStorageWithParame, {{"deviceSn", kGarden}});
    EXPECT_TRUE(noCard["data"].isArray());
    EXPECT_EQ(noCard["data"].count(), 0u);
    cloud->setDeviceSetting(kGarden, 0, "storage", PlistValue());
    EXPECT_EQ(send(SAHomeModuleRequest::getDeviceStorageWithParame, {{"deviceSn", "NBV999999999"}})["code"].integerValue(), 3007);
    cloud->force({.path = "/v1/udms/device/get_storage", .body = "{\"code\":1000,\"data\":["});
    bool failed = false;
    send(SAHomeModuleRequest::getDeviceStorageWithParame, {{"deviceSn", kGarden}}, &failed);
    EXPECT_TRUE(failed);
    // The cloud state: enabled for the garden camera.
    const PlistValue enabled = send(SACloudStorageRequest::getCloudStorageServiceStateWithParame,
                                    {{"deviceSn", kGarden}, {"channelId", "0"}});
    ASSERT_EQ(enabled["code"].integerValue(), 1000) << enabled.description();
    EXPECT_TRUE(enabled["data"]["enable"].boolValue());
    // The card download's address: the connect info of stream 1 in a list.
    const NSDictionary entry{{"deviceSn", kGarden}, {"channelId", 0}, {"streamId", 1}};
    const PlistValue live = send(SAVideoRequest::getDeviceRealtimeWithParame,
                                 {{"deviceChannels", std::vector<PlistValue>{PlistValue(entry)}}});
    ASSERT_EQ(live["code"].integerValue(), 1000) << live.description();
    EXPECT_EQ(live["data"][0]["sn"].stringValue(), kGarden);
    EXPECT_EQ(live["data"][0]["streamId"].integerValue(), 1);

    // The shared porch camera: the card's paths answer, the cloud's refuse with 3007.
    for (const bool withCloud : {false, true}) {
        SCOPED_TRACE(withCloud ? "cloud" : "card");
        const long long expected = withCloud ? 3007 : 1000;
        EXPECT_EQ(send(SAPBVideoRequest::getDeviceRecordMaskWithParame, channel(kPorch, {{"year", 2026}, {"month", 12}}),
                       withCloud)["code"].integerValue(),
                  expected);
        EXPECT_EQ(send(SAPBVideoRequest::getDeviceLocalRecordVideosWithParame, with(dayParame, channel(kPorch)), withCloud)["code"]
                      .integerValue(),
                  expected);
        EXPECT_EQ(send(SAPBVideoRequest::getDeviceVideUrlWithDateParame,
                       channel(kPorch, {{"startTime", deviceText(day)}, {"endTime", deviceText(day + 3599)}}), withCloud)["code"]
                      .integerValue(),
                  expected);
    }
    EXPECT_EQ(send(SACloudStorageRequest::getCloudStorageServiceStateWithParame, {{"deviceSn", kPorch}, {"channelId", "0"}})["code"]
                  .integerValue(),
              3007);
    const auto card = dayList(kPorch, false, day);
    ASSERT_FALSE(card.empty());
    const PlistValue bytime = send(SAPBVideoRequest::getDeviceVideUrlWithDateParame,
                                   channel(kPorch, {{"startTime", card[0]["startTime"]}, {"endTime", card[0]["endTime"]}}), false);
    EXPECT_EQ(bytime["data"]["sn"].stringValue(), kPorch);
    EXPECT_NE(bytime["data"]["password"].stringValue(), cloud->demoDevicePassword(kGarden));
    const PlistValue porchLive = send(SAVideoRequest::getDeviceRealtimeWithParame,
                                      {{"deviceChannels", std::vector<PlistValue>{PlistValue(with(entry, {{"deviceSn", kPorch}}))}}});
    ASSERT_EQ(porchLive["data"][0]["sn"].stringValue(), kPorch) << porchLive.description();
    const PlistValue storageShared = send(SAHomeModuleRequest::getDeviceStorageWithParame, {{"deviceSn", kPorch}});
    EXPECT_EQ(storageShared["data"].count(), 1u);

    // The download by file with that live address's login: the device takes it and its progress comes; stopped,
    // it ends.
    struct Downloads : DownDelegate {
        std::mutex mutex;
        std::vector<int> states;
        void downPlayerId(int, int state, const NSDictionary&) override {
            std::lock_guard lock(mutex);
            states.push_back(state);
        }
        std::vector<int> seen() {
            std::lock_guard lock(mutex);
            return states;
        }
    };
    auto downloads = std::make_shared<Downloads>();
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->setDeviceEndpoint("127.0.0.1", cloud->devicePort());
    sdk->setPlayerBackDownDelegate(downloads);
    const std::string folder = home.path();
    const std::string connectText = NSJSONSerialization::stringWithJSONObject(porchLive["data"][0]).value_or("");
    const int id = sdk->playerDownloadForFileStart(connectText, card[0]["fileName"].stringValue(), "", "", std::nullopt,
                                                   folder, "porch.mp4");
    ASSERT_GE(id, 1);
    ASSERT_TRUE(waitFor([&] { return !downloads->seen().empty(); }, 30));
    EXPECT_EQ(downloads->seen().front(), 8) << "progress, not a refusal";
    sdk->playerDownloadStop(id);
    ASSERT_TRUE(waitFor([&] { return downloads->seen().back() == 7; }, 30));
    sdk->setPlayerBackDownDelegate({});
}

// The player SDK's replies as the playback pages hand them to the record models.
class Lists : public PlayBackCallBackDelegate {
public:
    void playBackRecordListData(const PlistValue& reply) override { add(_days, reply); }
    void playBackDateListData(const PlistValue& reply) override { add(_months, reply); }
    std::vector<PlistValue> days() const {
        std::lock_guard lock(_mutex);
        return _days;
    }
    std::vector<PlistValue> months() const {
        std::lock_guard lock(_mutex);
        return _months;
    }

private:
    void add(std::vector<PlistValue>& list, const PlistValue& reply) {
        {
            std::lock_guard lock(_mutex);
            list.push_back(reply);
        }
        dispatch_async(dispatch_get_main_queue(), [] {});
    }
    mutable std::mutex _mutex;
    std::vector<PlistValue> _days, _months;
};

TEST_F(PlaybackTablesTest, TheSDKsListsReadIntoTheModelsAndThroughTheDayClippingInUTCPlus8AndUTC) {
    // The connect information the service hands over for the card, as the pages get it.
    const int64_t day = deviceDay(1);
    const PlistValue info = send(SAPBVideoRequest::getDeviceVideUrlWithDateParame,
                                 channel(kGarden, {{"startTime", deviceText(day)}, {"endTime", deviceText(day + 60)}}), false);
    ASSERT_EQ(info["code"].integerValue(), 1000);
    const std::string connectInfo = NSJSONSerialization::stringWithJSONObject(info["data"]).value_or("");
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    ASSERT_TRUE(sdk->setDeviceEndpoint("127.0.0.1", cloud->devicePort()));
    auto lists = std::make_shared<Lists>();
    sdk->setPlayBackCallBackDelegate(lists);
    // The device's day, asked as the pages ask: its start and end with the device's offset.
    const std::string dayText = deviceText(day, "%Y-%m-%d");
    ASSERT_EQ(sdk->playBackCloudDeviceRecordListConnectInfo(connectInfo, 0, 1, dayText + "T00:00:00+08:00",
                                                            dayText + "T23:59:59+08:00"),
              0);
    ASSERT_EQ(sdk->playBackCloudDeviceRecordDatasConnectInfo(connectInfo, 0, 1, deviceText(day - 20 * 86400, "%Y-%m-%d") + "T00:00:00+08:00",
                                                             dayText + "T23:59:59+08:00"),
              0);
    ASSERT_TRUE(waitFor([&] { return !lists->days().empty() && !lists->months().empty(); }, 20));
    const PlistValue reply = lists->days()[0];

    for (const char* zone : {"Asia/Shanghai", "UTC"}) {
        SCOPED_TRACE(zone);
        DateTest::ScopedDefaultTimeZone phone(zone);
        // A fresh model each pass: the clipping rewrites the records it keeps.
        const auto model = mj_objectWithKeyValues<SANimbravaPlaybackFileModel>(reply);
        ASSERT_TRUE(model && model->result);
        EXPECT_EQ(model->method, "playback_file_list_get");
        EXPECT_EQ(model->error->errorcode, "0");
        const auto records = model->result->records;
        ASSERT_GE(records.size(), 48u);
        std::vector<std::pair<int64_t, int64_t>> spans;
        for (const auto& record : records) {
            const auto begin = SANimbravaPlackFileManger::dateFromString(record->begin_time);
            const auto end = SANimbravaPlackFileManger::dateFromString(record->end_time);
            ASSERT_TRUE(begin && end) << record->begin_time;
            spans.emplace_back(int64_t(begin->timeIntervalSince1970()), int64_t(end->timeIntervalSince1970()));
            EXPECT_FALSE(record->file_path.empty());
        }
        // The phone's day that holds the device's noon.
        const NSDate noon = NSDate::dateWithTimeIntervalSince1970(double(day + 12 * 3600));
        const int64_t offset = NSTimeZone::defaultTimeZone()->secondsFromGMTForDate(noon);
        const int64_t phoneDay = (day + 12 * 3600 + offset) / 86400 * 86400 - offset;
        size_t expected = 0;
        for (const auto& [begin, end] : spans) {
            const bool starts = begin >= phoneDay && begin < phoneDay + 86400, ends = end >= phoneDay && end < phoneDay + 86400;
            expected += starts || ends || (begin < phoneDay && end >= phoneDay + 86400);
        }
        const auto clipped = SANimbravaPlackFileManger::getTimeListWithList(records, noon);
        EXPECT_EQ(clipped.v.size(), expected);
        ASSERT_EQ(clipped.l.size(), clipped.v.size());
        ASSERT_FALSE(clipped.v.empty());
        if (std::string(zone) == "Asia/Shanghai") {
            EXPECT_EQ(clipped.v.size(), records.size()) << "the device's day is the phone's";
            EXPECT_EQ(clipped.v.front()->begintimeStr, "000000");
            EXPECT_EQ(clipped.v.back()->endTimeStr, "235959");
        } else {
            // The device's day from 16:00 the day before to 16:00 in UTC: the phone's day keeps what lies after midnight.
            EXPECT_LT(clipped.v.size(), records.size());
            EXPECT_EQ(clipped.v.back()->endTimeStr, "160000");
        }
        std::string previous;
        for (size_t i = 0; i < clipped.v.size(); ++i) {
            const auto& kept = clipped.v[i];
            EXPECT_EQ(kept->begin_time.size(), 14u);
            EXPECT_EQ(kept->listTimeStr.size(), 8u);
            EXPECT_GE(kept->begin_time, previous) << "in the device's order";
            previous = kept->begin_time;
            EXPECT_EQ(clipped.l[i]->startTime, kept->begin_time);
            EXPECT_EQ(clipped.l[i]->endTime, kept->end_time);
        }
        // The month's days mark the calendar.
        const auto months = mj_objectWithKeyValues<SASANimbravaPlayBackDatesModel>(lists->months()[0]);
        ASSERT_TRUE(months && months->result);
        EXPECT_EQ(months->error->errorcode(), "1000");
        // The card's loop holds the six days before today.
        EXPECT_EQ(months->result->dates.size(), 6u);
        const std::string bitmap = months->result->getTimeMapWithDate(noon);
        EXPECT_NE(bitmap.find('1'), std::string::npos);
    }
    sdk->setPlayBackCallBackDelegate({});
}

}  // namespace
