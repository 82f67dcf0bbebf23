// Each alarm path read through the message request table from the local cloud service: the reply shapes the
// pages read (member names and JSON types), what the service changes for each body, refused, failed and
// malformed replies, and the encrypted pictures decrypted by the player SDK.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <stdexcept>

#include "AlarmServiceTest.h"
#include "Foundation/NSDate.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "common/tools/SATimeSliderTools.h"
#include "messages/model/SAMessageModel.h"
#include "network/SAPushToken.h"
#include "tools/localcloud/CloudClient.h"

namespace NimbravaTest {
namespace {

// Today as the service writes its days, "yyyy-MM-dd" in local time.
std::string todayText() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

// Each test starts without messages, so the ids and counts it checks are its own. send() passes a
// body through a request of the message table and hands back Answers, which holds the reply and
// the numbers of successes and failures, so a refusal by code can be told from a failed request.
class AlarmRequestTest : public AlarmServiceTest {
protected:
    // The camera's own alarms only: the seeds of the demo devices stay out of the counts.
    void SetUp() override {
        AlarmServiceTest::SetUp();
        // An empty body clears the messages of the whole account.
        send(SAMessageRequest::clearMsgWarnWithParame, {});
        cloud->reset();
    }
    static bool isJPEG(const NSData& data) { return data.length() > 4 && data.bytes()[0] == 0xFF && data.bytes()[1] == 0xD8; }
    // Gives back the number of plain bytes the SDK reports, 0 for an object it cannot decrypt. The
    // buffer has the object's size, which is enough because the picture is 16 bytes shorter than
    // its object. out is written on success only, so after a failure it keeps what it held.
    static int decrypt(const NSData& object, const std::string& key, const std::string& iv, NSData* out = nullptr) {
        std::vector<uint8_t> buffer(object.length());
        const int n = QZSPlayerSDK::shareInstanceSDK()->QZSDecDataImage(object.bytes(), int(object.length()), key, iv,
                                                                          buffer.data());
        if (out && n > 0) *out = NSData(std::vector<uint8_t>(buffer.begin(), buffer.begin() + n));
        return n;
    }
};

// The category entry takes its id from the newest message and its read mark from all of them: here
// the newer motion alarm is read and the older is not, so the entry carries the newer id together
// with UNREAD.
TEST_F(AlarmRequestTest, CategoryListGivesOneMessageACategoryUnreadWhileAnyIs) {
    const int64_t older = raise("MOTION_DETECTION");
    const int64_t newer = raise("MOTION_DETECTION");
    raise("DEVICE_ALARM");
    ASSERT_EQ(send(SAMessageRequest::updateMsgWarnStateWithParame, {{"msgIdList", NSArray{newer}}}).successes, 1);
    const Answers answers = send(SAMessageRequest::getMsgWarnCollectWithParame, {});
    ASSERT_EQ(answers.reply["code"].integerValue(), 1000);
    const PlistValue items = answers.reply["data"]["items"];
    ASSERT_TRUE(items.isArray());
    ASSERT_EQ(items.count(), 2u);
    // Keyed by category, since the order of the two entries is not part of the check. A category
    // that is not in the reply gives an empty value here, and the checks after it fail.
    std::map<std::string, PlistValue> byCategory;
    for (size_t i = 0; i < items.count(); ++i) byCategory[items[i]["alarmCategory"].stringValue()] = items[i];
    const PlistValue motion = byCategory["MOTION_DETECTION"];
    EXPECT_EQ(motion["id"].integerValue(), newer) << "the newest message of the category";
    EXPECT_EQ(motion["readStatus"].stringValue(), "UNREAD") << "an older unread message marks the category";
    EXPECT_TRUE(motion["id"].isInteger());
    EXPECT_TRUE(motion["channelId"].isInteger());
    EXPECT_TRUE(motion["photoUrl"].isDictionary());
    for (const char* text : {"alarmUuid", "alarmType", "deviceSn", "deviceName", "channelName", "alarmTime",
                             "accessProtocol", "deviceType", "readStatus"})
        EXPECT_TRUE(motion[text].isString()) << text;
    const auto models = mj_objectArrayWithKeyValuesArray<SAMessageModel>(items);
    ASSERT_EQ(models.size(), 2u);
    const PlistValue device = byCategory["DEVICE_ALARM"];
    EXPECT_EQ(device["photoUrl"]["url"].stringValue(), "") << "a device alarm has no picture";
    EXPECT_EQ(device["alarmPicPath"].stringValue(), "");
    EXPECT_EQ(device["videoPath"].stringValue(), "");
    (void)older;
}

// Twelve alarms and pages of ten. The first page holds ids[11] down to ids[2]; first[9] is
// therefore ids[2], and the page below it holds ids[1] and ids[0].
TEST_F(AlarmRequestTest, ListPagesNewestFirstBelowTheStartWithDayCounts) {
    std::vector<int64_t> ids;
    for (int i = 0; i < 12; ++i) ids.push_back(raise());
    const PlistValue first = listOf("MOTION_DETECTION", 10);
    ASSERT_EQ(first.count(), 10u);
    EXPECT_EQ(first[0]["id"].integerValue(), ids.back());
    // The channel goes as the text "0" here and as a number in the next test; the service takes
    // both.
    const Answers next = send(SAMessageRequest::getMsgWarnListWithParame,
                              {{"alarmCategories", NSArray{"MOTION_DETECTION"}},
                               {"pageSize", 10},
                               {"pageStartId", first[9]["id"]},
                               {"devices", NSArray{NSDictionary{{"deviceSn", kCloudCamera}, {"channelId", "0"}}}}});
    const PlistValue rest = next.reply["data"]["items"];
    ASSERT_EQ(rest.count(), 2u);
    EXPECT_EQ(rest[1]["id"].integerValue(), ids.front());
    const PlistValue days = next.reply["data"]["dayCount"];
    ASSERT_TRUE(days.isDictionary());
    const std::string today = todayText();
    EXPECT_TRUE(days[today].isInteger());
    // The count covers the whole day: 12, although only two messages are on this page.
    EXPECT_EQ(days[today].integerValue(), 12);
}

// Alarms come in as their devices send them, not in the order they happened: the list runs by alarm time,
// newest first, and pages on from its cursor's message in that order.
TEST_F(AlarmRequestTest, ListRunsByAlarmTimeWhateverOrderTheAlarmsCameIn) {
    // Raised in the order 3600, 0, 7200, 1800 seconds of age, so ids and times disagree. Newest id
    // first would give the ages 1800, 7200, 0, 3600; by alarm time the list runs 0, 1800, 3600,
    // 7200.
    std::map<long, int64_t> byAge;
    for (const long age : {3600L, 0L, 7200L, 1800L})
        byAge[age] = cloud->raiseAlarm({kCloudCamera, 0, "MOTION_DETECTION", {}, 5, "base64", {}, age})["id"].integerValue();
    const auto ids = [](const PlistValue& items) {
        std::vector<int64_t> out;
        for (size_t i = 0; i < items.count(); ++i) out.push_back(items[i]["id"].integerValue());
        return out;
    };
    const PlistValue all = listOf("MOTION_DETECTION");
    EXPECT_EQ(ids(all), (std::vector<int64_t>{byAge[0], byAge[1800], byAge[3600], byAge[7200]}));
    // The times are written year first with fixed widths, so comparing the texts compares the
    // times.
    for (size_t i = 1; i < all.count(); ++i)
        EXPECT_GE(all[i - 1]["alarmTime"].stringValue(), all[i]["alarmTime"].stringValue());
    const NSArray devices{NSDictionary{{"deviceSn", kCloudCamera}, {"channelId", 0}}};
    // key names the kind of cursor, so the same request can page by message id or by alarm id.
    const auto page = [&](const char* key, const PlistValue& value) {
        return send(SAMessageRequest::getMsgWarnListWithParame,
                    {{"alarmCategories", NSArray{"MOTION_DETECTION"}}, {"pageSize", 10}, {key, value}, {"devices", devices}})
            .reply["data"]["items"];
    };
    // The alarm aged 1800 came in last and has the highest id. A page cut by lower ids would also
    // bring back the one aged 0, which is newer in time.
    EXPECT_EQ(ids(page("pageStartId", byAge[1800])), (std::vector<int64_t>{byAge[3600], byAge[7200]}))
        << "after the cursor's message, though a newer id";
    // A cursor by alarm id includes its own message, while one by message id starts after it: from
    // the same alarm this page has three entries and the one before had two.
    EXPECT_EQ(ids(page("pageStartAlarmUuid", all[1]["alarmUuid"])), (std::vector<int64_t>{byAge[1800], byAge[3600], byAge[7200]}));
    // A cursor whose message is gone has no place in the order: an empty page, never the newest again.
    ASSERT_EQ(send(SAMessageRequest::clearMsgWarnWithParame, {{"msgIdList", NSArray{byAge[1800]}}}).successes, 1);
    EXPECT_TRUE(ids(page("pageStartId", byAge[1800])).empty());
    EXPECT_EQ(ids(listOf("MOTION_DETECTION")), (std::vector<int64_t>{byAge[0], byAge[3600], byAge[7200]}));
}

// A camera is its one channel: its alarms and their pushes carry no channel name ("Channel 1"), so rows and
// banners show the camera's name; a recorder's channel keeps its own.
TEST_F(AlarmRequestTest, ACamerasAlarmsNameTheCameraARecordersItsChannel) {
    raise();
    // Channels are numbered from 0 in requests and from 1 in their names, so channel 1 reads
    // "Channel 2".
    cloud->raiseAlarm({kRecorder, 1, "MOTION_DETECTION", {}, 5, "base64"});
    const PlistValue camera = listOf("MOTION_DETECTION")[0];
    EXPECT_EQ(camera["channelName"].stringValue(), "");
    EXPECT_EQ(camera["deviceName"].stringValue(), "Yard");
    const PlistValue recorder =
        send(SAMessageRequest::getMsgWarnListWithParame,
             {{"pageSize", 1}, {"devices", NSArray{NSDictionary{{"deviceSn", kRecorder}, {"channelId", 1}}}}})
            .reply["data"]["items"][0];
    EXPECT_EQ(recorder["channelName"].stringValue(), "Channel 2");
    EXPECT_EQ(recorder["deviceName"].stringValue(), "Shop");
}

// scripts/push's alarm is what a raised alarm pushes: the same kind, names and alert (a push without "aps"
// shows no banner), for the account's own device and channel.
TEST_F(AlarmRequestTest, ScriptsPushGivesTheAlarmPushARaisedAlarmGives) {
    // getenv gives null for an unset name, and a string must not be built from null, so the test
    // stops before that.
    const char* resources = std::getenv("NIMBRAVA_RESOURCES");
    ASSERT_TRUE(resources) << "the tests run with NIMBRAVA_RESOURCES set";
    const std::string script = std::string(resources) + "/../scripts/push";
    // Plays the phone: it registers for a token of its own and collects the pushes sent to that
    // token.
    CloudClient phone(*cloud);
    const std::string deviceToken = phone.call("POST", "/push/register").data()["deviceToken"];
    // The token is saved before the upload, whose body is empty here; once the upload is answered,
    // the account's alarms are pushed to this phone.
    ASSERT_TRUE(SAPushToken::saveToken(deviceToken));
    Answers uploaded;
    SALoginModuleRequest::upLoadUserInfoWithParame({}, uploaded.success(), uploaded.fail());
    ASSERT_TRUE(waitFor([&] { return uploaded.answered() == 1; }, 20));
    // Waits on the service for a push. Anything but exactly one push gives a null value, so a
    // second, unexpected push fails the checks too.
    const auto poll = [&] {
        const CloudReply polled = phone.call("GET", "/push/poll", {{"deviceToken", deviceToken}, {"wait", "5"}});
        EXPECT_EQ(polled.code(), 1000) << polled.body;
        return polled.data().size() == 1 ? polled.data()[0] : nlohmann::json();
    };
    // Gives the exit status and the output. Error output is merged in, so a failed run can show
    // its reason in the assertion. The pipe is read to its end before pclose, which waits for the
    // script; a status of 0 means a normal exit with 0.
    const auto run = [&](const std::string& arguments) {
        const std::string command = "python3 '" + script + "' --home '" + cloud->home() + "' --port " +
                                    std::to_string(cloud->port()) + " " + arguments + " 2>&1";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return std::make_pair(-1, output);
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
        return std::make_pair(pclose(pipe), output);
    };
    ASSERT_TRUE(cloud->raiseAlarm({kCloudCamera, 0, "DEVICE_ALARM", {}, 5, "none"})["pushed"].boolValue());
    // Taken before the script runs, so that the next poll holds the script's push alone.
    const nlohmann::json raised = poll();
    // A fixed time makes the alert text predictable to the letter; the raised alarm has the
    // current time, so the two alert bodies are not compared with each other.
    const auto [status, output] = run("--type alarm --serial " + kCloudCamera + " --time '2026-03-04 05:06:07'");
    ASSERT_EQ(status, 0) << output;
    const nlohmann::json pushed = poll();
    ASSERT_TRUE(pushed.is_object()) << output;
    EXPECT_EQ(pushed["message_type"], raised["message_type"]);
    EXPECT_EQ(pushed["aps"]["alert"]["title"], "Yard");
    EXPECT_EQ(pushed["aps"]["alert"]["title"], raised["aps"]["alert"]["title"]);
    EXPECT_EQ(pushed["aps"]["alert"]["body"], "Device alarm at 2026-03-04 05:06:07");
    EXPECT_EQ(pushed["aps"]["sound"], raised["aps"]["sound"]);
    EXPECT_EQ(pushed["message_body"]["alarmTime"], "2026-03-04 05:06:07");
    EXPECT_TRUE(pushed["message_body"]["alarmUuid"].is_string());
    // Runs over the raised push's members: each must be in the script's push with the same value,
    // while a further member there would pass.
    for (const auto& [key, value] : raised["message_body"]["messageData"].items())
        EXPECT_EQ(pushed["message_body"]["messageData"][key], value) << key;
    // A recorder's first-generation push, its channel's name.
    ASSERT_EQ(run("--type alarm --serial " + kRecorder + " --channel 2 --category MOTION_DETECTION").first, 0);
    const nlohmann::json recorder = poll();
    EXPECT_EQ(recorder["message_type"], "qmv_device_alarm_message");
    EXPECT_EQ(recorder["aps"]["alert"]["title"], "Channel 3");
    EXPECT_EQ(recorder["message_body"]["messageData"]["channelId"], "2");
    // Nothing for a device or channel the account does not have.
    EXPECT_NE(run("--type alarm --serial NBV999999999").first, 0);
    EXPECT_NE(run("--type alarm --serial " + kCloudCamera + " --channel 1").first, 0);
    Answers stopped;
    // Ends the pushes to this phone. Another test of the suite expects a raised alarm to report
    // that nothing was pushed.
    SALoginModuleRequest::stopPushMsgWithParame({{"appType", "IOS"}}, stopped.success(), stopped.fail());
    ASSERT_TRUE(waitFor([&] { return stopped.answered() == 1; }, 20));
}

TEST_F(AlarmRequestTest, ListRefusesBadPagesAndForeignDevices) {
    // The two sizes just outside the range on either side: pages of 1 and of 100 are taken
    // elsewhere in these tests.
    for (const int size : {0, 101}) {
        const Answers answers = send(SAMessageRequest::getMsgWarnListWithParame, {{"pageSize", size}});
        EXPECT_EQ(answers.reply["code"].integerValue(), 1001) << size;
    }
    // A device the account does not have refuses the request; it is not dropped from the filter in
    // silence.
    const Answers foreign = send(SAMessageRequest::getMsgWarnListWithParame,
                                 {{"pageSize", 10}, {"devices", NSArray{NSDictionary{{"deviceSn", "NBV999999999"}}}}});
    EXPECT_EQ(foreign.reply["code"].integerValue(), 3007);
    // A category the service does not know is no error in the filter: the reply is 1000 with an
    // empty list, whereas raising an alarm of an unknown category gives 1001.
    const Answers injected = send(SAMessageRequest::getMsgWarnListWithParame,
                                  {{"pageSize", 10}, {"alarmCategories", NSArray{"MOTION_DETECTION' OR 1=1 --"}}});
    EXPECT_EQ(injected.reply["code"].integerValue(), 1000);
    EXPECT_EQ(injected.reply["data"]["items"].count(), 0u);
}

// The filter names every device of the device list: a camera shared without alarm rights narrows the list to
// nothing of its own instead of refusing the whole request.
TEST_F(AlarmRequestTest, AShareWithoutAlarmRightsInTheDevicesListsNothingOfIt) {
    const int64_t own = raise("MOTION_DETECTION", "base64");
    const NSDictionary porch{{"deviceSn", "NBV700000007"}, {"channelId", 0}};
    const NSDictionary camera{{"deviceSn", kCloudCamera}, {"channelId", 0}};
    const auto listed = [&](const NSArray& devices) {
        return send(SAMessageRequest::getMsgWarnListWithParame,
                    {{"pageSize", 10}, {"alarmCategories", NSArray{"MOTION_DETECTION"}}, {"devices", devices}})
            .reply;
    };
    // Dropping the share leaves no device in the filter. That must not count as no filter at all,
    // or the camera's alarm would be listed here.
    const PlistValue alone = listed({porch});
    ASSERT_EQ(alone["code"].integerValue(), 1000);
    EXPECT_EQ(alone["data"]["items"].count(), 0u) << "not every alarm of the account";
    const PlistValue both = listed({porch, camera});
    ASSERT_EQ(both["code"].integerValue(), 1000);
    ASSERT_EQ(both["data"]["items"].count(), 1u);
    EXPECT_EQ(both["data"]["items"][0]["id"].integerValue(), own);
}

// A list that is present limits the change to its ids, even to none; without a list the category
// decides; with neither, the whole account is meant. An empty list and an absent one are thus
// opposites, and mixing them up would delete or mark far too much.
TEST_F(AlarmRequestTest, MarkAndDeleteBodies) {
    const int64_t motion = raise("MOTION_DETECTION");
    const int64_t person = raise("PD_ALARM");
    // An empty list names nothing.
    ASSERT_EQ(send(SAMessageRequest::clearMsgWarnWithParame,
                   {{"alarmCategories", NSArray{"MOTION_DETECTION"}}, {"msgIdList", NSArray{}}})
                  .reply["code"]
                  .integerValue(),
              1000);
    ASSERT_EQ(send(SAMessageRequest::updateMsgWarnStateWithParame, {{"msgIdList", NSArray{}}}).reply["code"].integerValue(),
              1000);
    EXPECT_EQ(listOf("MOTION_DETECTION").count(), 1u);
    EXPECT_EQ(listOf("PD_ALARM")[0]["readStatus"].stringValue(), "UNREAD");
    // Without a list: the named category only.
    send(SAMessageRequest::updateMsgWarnStateWithParame, {{"alarmCategories", NSArray{"PD_ALARM"}}});
    EXPECT_EQ(listOf("PD_ALARM")[0]["readStatus"].stringValue(), "READ");
    EXPECT_EQ(listOf("MOTION_DETECTION")[0]["readStatus"].stringValue(), "UNREAD");
    send(SAMessageRequest::clearMsgWarnWithParame, {{"alarmCategories", NSArray{"MOTION_DETECTION"}}, {"msgIdList", NSArray{motion}}});
    EXPECT_EQ(listOf("MOTION_DETECTION").count(), 0u);
    EXPECT_EQ(listOf("PD_ALARM")[0]["id"].integerValue(), person);
    // {}: the whole account.
    send(SAMessageRequest::clearMsgWarnWithParame, {});
    EXPECT_EQ(listOf("PD_ALARM").count(), 0u);
}

// The mask is a text with one character for each day of the month, '1' where an alarm matches the
// category and device.
TEST_F(AlarmRequestTest, DateMaskIsAsLongAsTheMonth) {
    raise("MOTION_DETECTION");
    const std::string today = todayText();
    // From "2026-03-04" this takes "2026" and "03" for the month 202603, and the next line takes 4
    // as the day.
    const std::string month = today.substr(0, 4) + today.substr(5, 2);
    const int day = std::stoi(today.substr(8, 2));
    // The one alarm is a MOTION_DETECTION on the camera, so asking for PD_ALARM or for the
    // recorder must leave today at '0'.
    const struct {
        NSDictionary body;
        bool marked;
    } cases[] = {{{{"alarmCategories", "ALL"}, {"yearMonth", month}}, true},
                 {{{"alarmCategories", "MOTION_DETECTION"}, {"yearMonth", month}}, true},
                 {{{"alarmCategories", "PD_ALARM"}, {"yearMonth", month}}, false},
                 {{{"alarmCategories", "ALL"}, {"yearMonth", month}, {"deviceSn", kCloudCamera}}, true},
                 {{{"alarmCategories", "ALL"}, {"yearMonth", month}, {"deviceSn", kRecorder}}, false}};
    for (const auto& item : cases) {
        const Answers answers = send(SAMessageRequest::getSingleMsgWarnMaskCodeWithParame, item.body);
        ASSERT_EQ(answers.reply["code"].integerValue(), 1000);
        const std::string bitmap = answers.reply["data"]["bitmap"].stringValue();
        // Also keeps the index below within the text: day 4 is read at index 3.
        ASSERT_GE(bitmap.size(), size_t(day));
        EXPECT_EQ(bitmap[size_t(day - 1)], item.marked ? '1' : '0');
    }
    // 2024 is a leap year and 2023 is not, so their Februaries have 29 and 28 characters.
    const struct {
        std::string month;
        size_t days;
    } lengths[] = {{"202402", 29}, {"202302", 28}, {"202404", 30}, {"202412", 31}};
    for (const auto& item : lengths)
        EXPECT_EQ(send(SAMessageRequest::getSingleMsgWarnMaskCodeWithParame, {{"alarmCategories", "ALL"}, {"yearMonth", item.month}})
                      .reply["data"]["bitmap"]
                      .stringValue()
                      .size(),
                  item.days)
            << item.month;
    // A dash, a thirteenth month and text that is no number are refused; the accepted form is year
    // and month as in 202402.
    for (const char* bad : {"2024-02", "202413", "x"})
        EXPECT_EQ(send(SAMessageRequest::getSingleMsgWarnMaskCodeWithParame, {{"yearMonth", bad}}).reply["code"].integerValue(), 1001)
            << bad;
    EXPECT_EQ(send(SAMessageRequest::getSingleMsgWarnMaskCodeWithParame, {{"yearMonth", month}, {"deviceSn", "NBV999999999"}})
                  .reply["code"]
                  .integerValue(),
              3007);
}

TEST_F(AlarmRequestTest, Base64PictureByAlarmId) {
    raise("MOTION_DETECTION", "base64");
    raise("DEVICE_ALARM");
    const PlistValue motion = listOf("MOTION_DETECTION")[0];
    EXPECT_EQ(motion["photoUrl"]["url"].stringValue(), "") << "asked for by its alarm id";
    const Answers answers = send(SAMessageRequest::getMsgWarnLocalRecordImageWithParame, {{"alarmUuid", motion["alarmUuid"]}});
    ASSERT_EQ(answers.reply["code"].integerValue(), 1000);
    ASSERT_TRUE(answers.reply["data"]["alarmImg"].isString());
    const auto bytes = NSData::initWithBase64EncodedString(answers.reply["data"]["alarmImg"].stringValue());
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(isJPEG(*bytes));
    const PlistValue device = listOf("DEVICE_ALARM")[0];
    // 1002 answers both an alarm that has no picture and an id that is not known, so the caller
    // cannot tell them apart by the code.
    EXPECT_EQ(send(SAMessageRequest::getMsgWarnLocalRecordImageWithParame, {{"alarmUuid", device["alarmUuid"]}}).reply["code"].integerValue(),
              1002);
    EXPECT_EQ(send(SAMessageRequest::getMsgWarnLocalRecordImageWithParame, {{"alarmUuid", "no-such-alarm"}}).reply["code"].integerValue(),
              1002);
}

// Follows one picture from its list entry to the plain JPEG, then changes one thing at a time.
// Decryption has to give nothing for another key or changed bytes, and the service has to refuse a
// changed address.
TEST_F(AlarmRequestTest, EncryptedPictureIsPreSignedForTheAccountAndDecrypts) {
    raise("MOTION_DETECTION", "encrypted");
    raise("MOTION_DETECTION", "encrypted");
    const PlistValue items = listOf("MOTION_DETECTION");
    ASSERT_EQ(items.count(), 2u);
    const PlistValue photo = items[0]["photoUrl"];
    const std::string url = photo["url"].stringValue(), key = photo["workingKey"].stringValue(),
                      iv = photo["encryptIv"].stringValue();
    // The match takes in the whole address, so the query has just these three parameters in this
    // order, and the file is named by the alarm id.
    const std::regex shape("https://localhost:[0-9]+/.*/" + items[0]["alarmUuid"].stringValue() +
                           R"(\.jpg\?AWSAccessKeyId=[0-9A-F]+&Expires=[0-9]+&Signature=[0-9a-f]{64})");
    EXPECT_TRUE(std::regex_match(url, shape)) << url;
    // Both are hex text, two characters a byte: a key of 16 bytes and an iv of 12.
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(iv.size(), 24u);
    EXPECT_NE(items[1]["photoUrl"]["workingKey"].stringValue(), key) << "a key of each picture's own";
    EXPECT_NE(items[1]["photoUrl"]["encryptIv"].stringValue(), iv);

    const auto [status, object] = fetch(url);
    ASSERT_EQ(status, 200);
    EXPECT_FALSE(isJPEG(object)) << "stored encrypted";
    NSData plain;
    ASSERT_GT(decrypt(object, key, iv, &plain), 0);
    EXPECT_TRUE(isJPEG(plain));
    // The object is the encrypted picture with a tag of 16 bytes at its end.
    EXPECT_EQ(plain.length(), object.length() - 16);
    // Another picture's key, a changed byte, a cut tag, bad hex: nothing.
    EXPECT_EQ(decrypt(object, items[1]["photoUrl"]["workingKey"].stringValue(), iv), 0);
    NSData tampered = object;
    // Flips one bit in the middle of a copy; object itself is used again below.
    tampered.mutableVector()[object.length() / 2] ^= 0x01;
    EXPECT_EQ(decrypt(tampered, key, iv), 0);
    EXPECT_EQ(decrypt(object.subdataWithRange(0, object.length() - 1), key, iv), 0);
    EXPECT_EQ(decrypt(object.subdataWithRange(0, 16), key, iv), 0);
    // The length stays 32, so it is the digits that are refused; the iv in the next check is two
    // characters short.
    EXPECT_EQ(decrypt(object, "zz" + key.substr(2), iv), 0);
    EXPECT_EQ(decrypt(object, key, iv.substr(2)), 0);

    // A changed signature, key id or lifetime is refused.
    const std::string flipped = url.substr(0, url.size() - 1) + (url.back() == '0' ? "1" : "0");
    EXPECT_EQ(fetch(flipped).first, 403);
    // 15 is the length of the searched text, so idAt is the first character of the id; 9 does the
    // same for the expiry below.
    const size_t idAt = url.find("AWSAccessKeyId=") + 15;
    std::string otherId = url;
    otherId[idAt] = url[idAt] == 'A' ? 'B' : 'A';
    EXPECT_EQ(fetch(otherId).first, 403);
    const size_t expiresAt = url.find("&Expires=") + 9;
    EXPECT_EQ(fetch(url.substr(0, expiresAt) + "1" + url.substr(url.find("&Signature="))).first, 403);
}

// scripts/alarm's road: the account's own devices only, and a category the service knows.
TEST_F(AlarmRequestTest, RaisingAnAlarmTakesOwnDevicesOnly) {
    const auto raiseBy = [&](const NSDictionary& body) {
        Answers answers;
        SADeviceRequestManager::POST("/v1/uac/alarm_msg/raise", body, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        return answers.reply;
    };
    const PlistValue raised = raiseBy({{"deviceSn", kCloudCamera}, {"channelId", 0}, {"alarmCategory", "PD_ALARM"}});
    ASSERT_EQ(raised["code"].integerValue(), 1000);
    EXPECT_FALSE(raised["data"]["pushed"].boolValue()) << "no phone of this test takes pushes";
    EXPECT_EQ(listOf("PD_ALARM")[0]["id"].integerValue(), raised["data"]["id"].integerValue());
    EXPECT_EQ(raiseBy({{"deviceSn", "NBV500000005"}, {"channelId", 0}, {"alarmCategory", "PD_ALARM"}})["code"].integerValue(), 3007)
        << "a device shared to the account is not its own";
    // A serial the account does not have gets the same code as one that is shared to it.
    EXPECT_EQ(raiseBy({{"deviceSn", "NBV999999999"}, {"alarmCategory", "PD_ALARM"}})["code"].integerValue(), 3007);
    // With a device of the account's own the code is 1001: now the body itself is refused, first
    // for an unknown category, then for a picture kind that does not exist.
    EXPECT_EQ(raiseBy({{"deviceSn", kCloudCamera}, {"alarmCategory", "FIRE"}})["code"].integerValue(), 1001);
    EXPECT_EQ(raiseBy({{"deviceSn", kCloudCamera}, {"alarmCategory", "PD_ALARM"}, {"picture", "../x"}})["code"].integerValue(), 1001);
}

// The tests' control path raises an alarm as if earlier, its clip and stop then; the account's own road
// always raises it now, whatever "age" it names.
TEST_F(AlarmRequestTest, AnAlarmRaisedAsIfEarlierHasItsTimesThen) {
    // Taken before the raise, so the alarm's time may come out a little later than this; the 5 s
    // below allow for it.
    const int64_t hourAgo = int64_t(std::time(nullptr)) - 3600;
    // A clip of 20 s that began 3600 s ago ended 3580 s ago, so it has its stop time already.
    const PlistValue raised = cloud->raiseAlarm({kCloudCamera, 0, "PD_ALARM", {}, 20, "base64", {}, 3600});
    ASSERT_GT(raised["id"].integerValue(), 0);
    const PlistValue detail = send(SAMessageRequest::getMsgWarnDetailWithParame, {{"alarmUuid", raised["alarmUuid"]}}).reply["data"];
    const auto at = SATimeSliderTools::dateformString(detail["alarmTime"].stringValue());
    const auto stop = SATimeSliderTools::dateformString(detail["stopTime"].stringValue());
    ASSERT_TRUE(at && stop) << detail.description();
    EXPECT_NEAR(at->timeIntervalSince1970(), double(hourAgo), 5);
    EXPECT_NEAR(stop->timeIntervalSinceDate(*at), 20, 1) << "ended, 20 s after it began";
    // One age in the future and one of three 366-day years, 94,867,200 s, both beyond what is
    // taken.
    for (const long long age : {-1LL, 3LL * 366 * 86400}) {
        SCOPED_TRACE(age);
        try {
            cloud->raiseAlarm({kCloudCamera, 0, "PD_ALARM", {}, 20, "base64", {}, long(age)});
            ADD_FAILURE() << "raised";
        } catch (const std::runtime_error& refused) {
            EXPECT_NE(std::string(refused.what()).find("\"code\":1001"), std::string::npos) << refused.what();
        }
    }
    Answers own;
    SADeviceRequestManager::POST("/v1/uac/alarm_msg/raise",
                                 NSDictionary{{"deviceSn", kCloudCamera}, {"alarmCategory", "PD_ALARM"}, {"age", 3600}},
                                 own.success(), own.fail());
    ASSERT_TRUE(waitFor([&] { return own.answered() == 1; }, 20));
    const PlistValue ownDetail = send(SAMessageRequest::getMsgWarnDetailWithParame,
                                      {{"alarmUuid", own.reply["data"]["alarmUuid"]}}).reply["data"];
    const auto ownAt = SATimeSliderTools::dateformString(ownDetail["alarmTime"].stringValue());
    ASSERT_TRUE(ownAt);
    EXPECT_NEAR(ownAt->timeIntervalSince1970(), double(std::time(nullptr)), 5);
}

// A forced reply applies to a request whose path holds the given piece, and takes the place of the
// service's own answer. A refusal arrives as a reply with its code, a request that fails in the
// failure block.
TEST_F(AlarmRequestTest, RefusedFailedAndMalformedRepliesReachTheCaller) {
    cloud->force({"/alarm_msg/list", 1003L});
    EXPECT_EQ(send(SAMessageRequest::getMsgWarnListWithParame, {{"pageSize", 10}}).reply["code"].integerValue(), 1003);
    cloud->force({"/alarm_msg/category_list", {}, false, 0, std::string("{\"code\":1000,")});
    const Answers malformed = send(SAMessageRequest::getMsgWarnCollectWithParame, {});
    // Whether cut-off JSON counts as a success or a failure is left open; what matters is that the
    // caller hears exactly once.
    EXPECT_EQ(malformed.successes + malformed.failures, 1);
    EXPECT_FALSE(malformed.reply["data"]["items"].isArray());
    cloud->force({"/alarm_msg/date_mask", {}, false, 0, std::nullopt, 0, true});
    EXPECT_EQ(send(SAMessageRequest::getSingleMsgWarnMaskCodeWithParame, {{"yearMonth", "202401"}}).failures, 1);
}

// A suite of its own, so that its service keeps the demo account's seeds (the other suites clear them).
using AlarmSeedTest = AlarmServiceTest;

TEST_F(AlarmSeedTest, TheSeedsHaveEveryPictureKindAndTheOldGenerationsFilesOnTheDevice) {
    // Looks at one channel of a device and one category. An ASSERT cannot be used in a lambda that
    // returns a value, so an empty list records a failure and gives an empty value instead of
    // reading items[0].
    const auto newest = [&](const std::string& serial, int channel, const std::string& category) {
        const PlistValue items =
            send(SAMessageRequest::getMsgWarnListWithParame,
                 {{"alarmCategories", NSArray{category}},
                  {"pageSize", 100},
                  {"devices", NSArray{NSDictionary{{"deviceSn", serial}, {"channelId", channel}}}}})
                .reply["data"]["items"];
        EXPECT_TRUE(items.isArray() && items.count() > 0) << serial << " " << category;
        return items.count() ? items[0] : PlistValue();
    };
    // The cloud camera: a Base64 picture by its alarm id, no paths.
    const PlistValue base64 = newest("NBV300000003", 0, "INTELLIGENCE");
    EXPECT_EQ(base64["photoUrl"]["url"].stringValue(), "");
    EXPECT_EQ(base64["alarmPicPath"].stringValue(), "");
    const Answers picture = send(SAMessageRequest::getMsgWarnLocalRecordImageWithParame, {{"alarmUuid", base64["alarmUuid"]}});
    EXPECT_GT(picture.reply["data"]["alarmImg"].stringValue().size(), 1000u);
    // And an encrypted one, pre-signed.
    EXPECT_NE(newest("NBV300000003", 0, "MOTION_DETECTION")["photoUrl"]["url"].stringValue().find("?AWSAccessKeyId="),
              std::string::npos);
    // The first generation's camera and the second generation's recorder: both files on the device, no object.
    struct Case {
        const char* serial;
        int channel;
        const char* category;
        const char* clipFolder;
    };
    for (const auto& c : {Case{"NBV100000001", 0, "MOTION_DETECTION", "/mnt/sd0/record/"},
                          Case{"NBV200000002", 1, "PD_ALARM", "/mnt/mmc01/record/"}}) {
        SCOPED_TRACE(c.serial);
        const PlistValue alarm = newest(c.serial, c.channel, c.category);
        EXPECT_EQ(alarm["photoUrl"]["url"].stringValue(), "");
        EXPECT_EQ(alarm["alarmPicPath"].stringValue(), "/mnt/sd/alarm/" + alarm["alarmUuid"].stringValue() + ".jpg");
        // rfind at position 0 tests the start of the path: the clip folder differs between the two
        // devices, while the picture folder is the same.
        EXPECT_EQ(alarm["videoPath"].stringValue().rfind(c.clipFolder, 0), 0u) << alarm["videoPath"].stringValue();
        EXPECT_TRUE(alarm["channelId"].isInteger());
    }
    // A device alarm: no picture, no paths.
    const PlistValue device = newest("NBV200000002", 0, "DEVICE_ALARM");
    EXPECT_EQ(device["photoUrl"]["url"].stringValue(), "");
    EXPECT_EQ(device["alarmPicPath"].stringValue(), "");
    EXPECT_EQ(device["videoPath"].stringValue(), "");
    EXPECT_EQ(send(SAMessageRequest::getMsgWarnLocalRecordImageWithParame, {{"alarmUuid", device["alarmUuid"]}}).reply["code"].integerValue(),
              1002);
}

}  // namespace
}  // namespace NimbravaTest
