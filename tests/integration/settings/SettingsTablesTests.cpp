// The paths of the cloud devices' settings pages, read through the application's own request tables against
// the local cloud service: every member the pages read, by name and JSON type, and the state the service keeps
// between answers (a router change, a scripted upgrade, a transfer).
#include <gtest/gtest.h>

#include <functional>

#include "Foundation/NSJSONSerialization.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "common/categories/NSDate+Extension.h"
#include "network/SABaseModel.h"
#include "network/SAUserInfo.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SALoginModuleRequest.h"
#include "network/requests/SAMineModuleRequest.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::Answers;
using NimbravaTest::LocalCloud;
using Operation = void (*)(const NSDictionary&, SARequestSuccess, SARequestFail);
using Kind = bool (PlistValue::*)() const;

// The serial most tests here work on. Its settings live in the cloud shared by the suite, so
// whatever one test changes on it is what the next test finds.
const std::string kCloudCamera = "NBV300000003";
const std::string kRecorder = "NBV400000004";
const std::string kFriend = "friend@nimbrava.local";
const std::string kFriendPassword = "friend-pass-7";

// One LocalCloud serves the whole suite, while each test gets a newly set up and signed-in client.
// State on the service therefore outlives a test, and the tests that change kCloudCamera finish by
// switching its cover alarm off, rejoining Garden-Home or setting its firmware back. A new test
// that alters this camera has to do the same.
class SettingsTablesTest : public NimbravaTest::ServiceClientTest {
protected:
    static void SetUpTestSuite() {
        cloud = new LocalCloud();
        // The second account must exist before the transfer test, which uses it first as a known
        // receiver and then signs in with it.
        cloud->setAccount(kFriend, kFriendPassword);
    }
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    // The order matters: the base fixture comes up first, then the client is pointed at the local
    // cloud, and only then can it sign in, because the demo account belongs to that cloud.
    void SetUp() override {
        ServiceClientTest::SetUp();
        pointAt(cloud->baseURL(), cloud->caFile(), cloud->realm(), cloud->tenantId(), cloud->clientId());
        signIn(cloud->demoAccount(), cloud->demoPassword());
    }

    // A fatal failure during SetUp makes GoogleTest skip the test body. When a test body calls
    // this to change accounts, the requests that follow run as the new account.
    void signIn(const std::string& account, const std::string& password) {
        signInWithPassword(account, password, cloud->clientId(), cloud->tenantId());
        if (HasFatalFailure()) return;
    }

    // One request's reply as the pages read it (device commands mapped by changeBaseModel).
    std::shared_ptr<SABaseModel> send(Operation operation, const NSDictionary& parame, bool command) {
        Answers answers;
        operation(parame, answers.success(), answers.fail());
        // Blocks until the single reply is in, so calls to send are strictly sequential. The
        // scripted tests rely on this, since they count queries.
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        // A refusal by the service, such as 1001 or 3048, is still expected through the success
        // callback and is read from code(). Only a request that ends in the fail callback counts
        // as a failure here.
        EXPECT_EQ(answers.failures, 0) << answers.error.localizedDescription();
        auto model = mj_objectWithKeyValues<SABaseModel>(answers.reply);
        // A reply that maps to no model becomes an empty one, so callers can chain ->code() and
        // ->data() without a null check.
        if (!model) return NSNew<SABaseModel>();
        // The flag must match the request: true for the SADeviceSendCmdRequest commands, false for
        // the home and mine requests, whose model is used as first mapped.
        return command ? SADeviceSendCmdRequest::changeBaseModel(model) : model;
    }
    // Each call is a real query and counts towards the scripted delay of a router change, so
    // adding or dropping a call shifts what later calls report.
    std::shared_ptr<SABaseModel> inet() {
        return send(SADeviceSendCmdRequest::deviceGetCurrentWifiInfoWithParame,
                    {{"deviceSn", kCloudCamera}, {"channelId", "0"}, {"param", NSDictionary{}}}, true);
    }

    static LocalCloud* cloud;
    // As a member it is constructed before SetUp runs and destroyed after TearDown, so it spans
    // the sign-in and every request of the test.
    NimbravaTest::ScopedTemporaryHome home;
};

// Null outside the suite's run; SetUpTestSuite fills it before the first fixture uses it.
LocalCloud* SettingsTablesTest::cloud = nullptr;

// Entries in more are written last, so one with the key deviceSn or channelId replaces the
// default.
NSDictionary camera(NSDictionary more = {}) {
    NSDictionary parame{{"deviceSn", kCloudCamera}, {"channelId", "0"}};
    for (auto& [key, value] : more) parame[key] = value;
    return parame;
}
// A param passed in replaces the default as a whole and is not merged with it. A command that
// needs channelid must name it again, as the cover alarm test does. The outer channelId is a
// string, the inner channelid a number.
NSDictionary commandFor(const std::string& serial, NSDictionary param = NSDictionary{{"channelid", 0}}) {
    return {{"deviceSn", serial}, {"channelId", "0"}, {"param", param}};
}

TEST_F(SettingsTablesTest, EveryPathOfTheSettingsPageAnswersTheMembersItReads) {
    // Each short name holds a pointer to a PlistValue check, so the table can name the expected
    // JSON type and the loop can call it through .* on the value it reached.
    const auto S = &PlistValue::isString;
    const auto B = &PlistValue::isBool;
    const auto N = &PlistValue::isInteger;
    const auto A = &PlistValue::isArray;
    const auto D = &PlistValue::isDictionary;
    struct Case {
        const char* name;
        Operation operation;
        NSDictionary parame;
        bool command;
        std::vector<std::pair<std::string, Kind>> members;  // "a.b" reads b of a; "a[0].b" b of a's first entry
    };
    // Paths with an index also demand enough entries: disk[1] in the recorder case needs a second
    // disk, while the camera case reads just disk[0].
    const Case cases[] = {
        {"firmware version", SAHomeModuleRequest::getDeviceVersionWithParame, camera(), false,
         {{"currentVersion", S}, {"latestVersion", S}, {"isNeedUpgrade", B}}},
        {"record mode", SAHomeModuleRequest::getDeviceRecordTypeWithParame, camera(), false, {{"type", S}}},
        {"storage of a camera", SADeviceSendCmdRequest::getDeviceStorageWithParame, commandFor(kCloudCamera), true,
         {{"disk", A}, {"disk[0].usedMB", N}, {"disk[0].sizeMB", N}, {"disk[0].status", S}}},
        {"storage of a recorder", SADeviceSendCmdRequest::getDeviceStorageWithParame, commandFor(kRecorder), true,
         {{"disk[1].devName", S}, {"disk[1].status", S}}},
        {"motion detection", SADeviceSendCmdRequest::deviceGetDeployWithParame, commandFor(kCloudCamera), true,
         {{"bEnable", B}, {"bEnableSMD", B}, {"sensitivity", N}, {"rects", A}, {"task", D}, {"task.time", A},
          {"task.time[0].week", S}, {"task.time[0].begin_hour", N}, {"task.time[0].end_min", N},
          {"bAlarmSoundEnable", B}, {"WhiteLight", D}, {"WhiteLight.bEnable", B}, {"WhiteLight.Strength", N},
          {"AlarmLight.bEnable", B}, {"bOutClient", B}}},
        {"perimeter", SADeviceSendCmdRequest::deviceGetPerimeterWithParame, commandFor(kCloudCamera), true,
         {{"bEnable", B}, {"stRegion", A}, {"pTask.time", A}, {"nSen", N}, {"bAlarmSoundEnable", B},
          {"WhiteLight.bEnable", B}, {"AlarmLight.bEnable", B}, {"bOutClient", B}}},
        {"cover alarm", SADeviceSendCmdRequest::deviceGetAlarmStatusWithParame, commandFor(kCloudCamera), true,
         {{"bEnable", B}}},
        {"current network", SADeviceSendCmdRequest::deviceGetCurrentWifiInfoWithParame,
         commandFor(kCloudCamera, NSDictionary{}), true, {{"wifi", D}, {"wifi.name", S}, {"wifi.quality", N}}},
        {"networks in reach", SADeviceSendCmdRequest::deviceGetWifiListWithParame,
         commandFor(kCloudCamera, NSDictionary{{"bResearch", true}}), true,
         {{"apList", A}, {"apList[0].name", S}, {"apList[0].quality", N}, {"apList[0].iestat", S}, {"apList[0].passwd", S}}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        auto model = send(item.operation, item.parame, item.command);
        // A wrong code ends the whole test, leaving later cases unchecked, whereas a member of the
        // wrong type is reported and the loop goes on.
        ASSERT_EQ(model->code(), 1000) << model->msg();
        for (const auto& [path, kind] : item.members) {
            SCOPED_TRACE(path);
            PlistValue value = model->data();
            size_t start = 0;
            // Walks one step per dot. For "task.time[0].week" the steps are "task", "time[0]" and
            // "week", and the last one, having no dot after it, leaves through the break.
            while (start <= path.size()) {
                const size_t dot = path.find('.', start);
                std::string step = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
                const size_t bracket = step.find('[');
                // Without a bracket the substr takes the whole step. The child is built as a
                // separate PlistValue before it replaces the parent it was read from.
                value = PlistValue(value[step.substr(0, bracket)]);
                // For "disk[1]" the bracket is at 4, and stoul reads "1]" as 1, stopping at the
                // closing bracket. Just one index per step is understood: the second in "a[0][1]"
                // would be dropped silently.
                if (bracket != std::string::npos) value = PlistValue(value[size_t(std::stoul(step.substr(bracket + 1)))]);
                if (dot == std::string::npos) break;
                start = dot + 1;
            }
            EXPECT_TRUE((value.*kind)()) << value.description();
        }
    }
    // The week starts on Sunday on the device; the page turns it round.
    auto motion = send(SADeviceSendCmdRequest::deviceGetDeployWithParame, commandFor(kCloudCamera), true);
    // The table above checks types only; these two lines pin the values, one entry for each day
    // with Sunday first.
    EXPECT_EQ(motion->data()["task"]["time"].count(), 7u);
    EXPECT_EQ(motion->data()["task"]["time"][size_t(0)]["week"].stringValue(), "Sun");
}

TEST_F(SettingsTablesTest, TheCoverAlarmIsKeptAcrossReadsAndTheDemoCameraHoldsItsAbilities) {
    NSDictionary on = NSDictionary{{"channelid", 0}, {"bEnable", true}};
    EXPECT_EQ(send(SADeviceSendCmdRequest::deviceSetAlarmStatusWithParame, commandFor(kCloudCamera, on), true)->code(), 1000);
    EXPECT_TRUE(send(SADeviceSendCmdRequest::deviceGetAlarmStatusWithParame, commandFor(kCloudCamera), true)
                    ->data()["bEnable"]
                    .boolValue());
    auto list = send(SAHomeModuleRequest::getDeviceListWithParame, {}, false);
    bool found = false;
    for (const auto& device : list->data()["deviceList"].arrayValue()) {
        if (device["deviceSn"].stringValue() != kCloudCamera) continue;
        found = true;
        for (const std::string ability : {"coveralarm", "alarmsound", "motiondetect"}) {
            bool held = false;
            // Looks at the camera's first channel alone.
            for (const auto& item : device["channelList"][size_t(0)]["channelAbility"].arrayValue())
                held = held || item.stringValue() == ability;
            EXPECT_TRUE(held) << ability;
        }
    }
    // Without this flag a list lacking the camera would skip every ability check and still pass.
    EXPECT_TRUE(found);
    send(SADeviceSendCmdRequest::deviceSetAlarmStatusWithParame,
         commandFor(kCloudCamera, NSDictionary{{"channelid", 0}, {"bEnable", false}}), true);
}

TEST_F(SettingsTablesTest, ARouterChangeIsReportedAfterTheScriptedQueriesOnlyWithTheRightPassword) {
    // Scripts the delay: a join with the right password shows from the second network query after
    // it, not the first.
    cloud->setDeviceSetting(kCloudCamera, -1, "cmd:wifi_join", NSDictionary{{"after", 2}});
    const auto join = [&](const std::string& name, const std::string& password) {
        return send(SADeviceSendCmdRequest::deviceChangeWifiConfigWithParame,
                    commandFor(kCloudCamera, NSDictionary{{"name", name}, {"passwd", password}, {"bDHCP", true}, {"mode", "sta"}}),
                    true)
            ->code();
    };
    const std::string home = inet()->data()["wifi"]["name"].stringValue();
    // The test depends on starting from this network, which is why it rejoins it at the end.
    EXPECT_EQ(home, "Garden-Home");
    // A wrong password: the device stays where it was.
    EXPECT_EQ(join("Office-Net", "wrong"), 1000);
    // Three queries go one past the scripted two, so a join wrongly accepted would show here. The
    // 1000 above only says that the command was taken, not that the device joined.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(inet()->data()["wifi"]["name"].stringValue(), home);
    // The right one: the second query after it reports the new network.
    EXPECT_EQ(join("Office-Net", "office-pass-9"), 1000);
    // First query after the join, still the old network; the next line is the second query and
    // sees the change.
    EXPECT_EQ(inet()->data()["wifi"]["name"].stringValue(), home);
    EXPECT_EQ(inet()->data()["wifi"]["name"].stringValue(), "Office-Net");
    EXPECT_EQ(inet()->data()["wifi"]["quality"].integerValue(), 61);
    // The command's own members are required; the old "ssid" form is refused.
    EXPECT_EQ(send(SADeviceSendCmdRequest::deviceChangeWifiConfigWithParame,
                   commandFor(kCloudCamera, NSDictionary{{"ssid", "Office-Net"}}), true)
                  ->code(),
              1001);
    EXPECT_EQ(join("Garden-Home", "garden-home-24"), 1000);
    // Uses up the first query of the delay, so that the next one reports Garden-Home.
    inet();
    EXPECT_EQ(inet()->data()["wifi"]["name"].stringValue(), "Garden-Home");
}

TEST_F(SettingsTablesTest, AnUpgradeRunsAlongItsScriptRestartsAndEndsOnTheLatestVersion) {
    const NSDictionary serial{{"deviceSn", kCloudCamera}};
    // Fatal because, with no newer version on offer, the upgrade and its steps below would have
    // nothing to run.
    ASSERT_TRUE(send(SAHomeModuleRequest::getDeviceVersionWithParame, camera(), false)->data()["isNeedUpgrade"].boolValue());
    ASSERT_EQ(send(SAHomeModuleRequest::upgradeDeviceVersionWithParame, serial, false)->code(), 1000);
    struct Expected {
        int64_t code;
        double progress;
        const char* file;
    };
    // One row per status query, in order: 0, 50 and 100 for file "1/2", the same for "2/2", then
    // two answers of 3004. Each query moves the script on, so an extra one would shift all later
    // rows.
    const Expected steps[] = {{1000, 0, "1/2"}, {1000, 50, "1/2"}, {1000, 100, "1/2"}, {1000, 0, "2/2"},
                              {1000, 50, "2/2"}, {1000, 100, "2/2"}, {3004, 0, ""}, {3004, 0, ""}};
    for (const auto& step : steps) {
        auto status = send(SAHomeModuleRequest::getUpgradeDeviceStatuWithParame, serial, false);
        ASSERT_EQ(status->code(), step.code);
        // The progress and file in the 3004 rows are fillers and are never compared.
        if (step.code != 1000) continue;
        EXPECT_TRUE(status->data()["progress"].isNumber());
        EXPECT_EQ(status->data()["progress"].doubleValue(), step.progress);
        EXPECT_EQ(status->data()["fileProcess"].stringValue(), step.file);
    }
    auto version = send(SAHomeModuleRequest::getDeviceVersionWithParame, camera(), false);
    EXPECT_FALSE(version->data()["isNeedUpgrade"].boolValue());
    EXPECT_EQ(version->data()["currentVersion"].stringValue(), version->data()["latestVersion"].stringValue());
    // Any code but 1000 will do, as the test does not fix which refusal is given.
    EXPECT_NE(send(SAHomeModuleRequest::upgradeDeviceVersionWithParame, serial, false)->code(), 1000)
        << "nothing left to upgrade";
    // Puts the current version below the latest again, so the shared camera once more has an
    // upgrade waiting.
    cloud->setDeviceSetting(kCloudCamera, -1, "firmware", NSDictionary{{"currentVersion", "V1.2.0"}, {"latestVersion", "V1.3.0"}});
}

TEST_F(SettingsTablesTest, ATransferMovesTheDeviceOnlyWithTheRightCodeToAnotherKnownAccount) {
    // A device of its own, so that giving it away leaves kCloudCamera with the demo account.
    NimbravaTest::SimulatedDevice moved;
    moved.serial = "NBV700000071";
    moved.password = "moved-pass-1";
    moved.name = "Porch";
    moved.accessProtocol = "PUBLICCLOUD";
    cloud->addDevice(moved);
    const auto requestCode = [&] {
        Answers answers;
        SALoginModuleRequest::smsSendCodeWithParame(
            {{"receiver", cloud->demoAccount()}, {"sendBy", "MAIL"}, {"type", "TRANSFER"}}, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        EXPECT_EQ(answers.reply["code"].integerValue(), 1000) << answers.reply.description();
        // The code is read straight from the local service, standing in for the mail its receiver
        // would open.
        return cloud->verifyCode(cloud->demoAccount());
    };
    const auto transfer = [&](const std::string& receiver, const std::string& code) {
        return send(SAMineModuleRequest::transferDeviceWithParame,
                    {{"receiver", receiver}, {"deviceSn", moved.serial}, {"verificationCode", code}, {"isTrans", false}},
                    false)
            ->code();
    };
    const std::string code = requestCode();
    ASSERT_FALSE(code.empty());
    // The refusals come first and use the same code that succeeds below, which also shows that
    // failed attempts do not spend it.
    EXPECT_EQ(transfer("nobody@nimbrava.local", code), 3002);
    EXPECT_EQ(transfer(cloud->demoAccount(), code), 3048);
    // Picks a code sure to be wrong: "000000", or "111111" should the real one happen to be
    // "000000".
    EXPECT_EQ(transfer(kFriend, code == "000000" ? "111111" : "000000"), 3005);
    EXPECT_EQ(transfer(kFriend, code), 1000);
    // Answers for whichever account is signed in at the time: false for the demo account after the
    // transfer, then true once the friend has signed in.
    const auto listed = [&](const std::string& serial) {
        const auto reply = send(SAHomeModuleRequest::getDeviceListWithParame, {}, false);
        for (const auto& device : reply->data()["deviceList"].arrayValue())
            if (device["deviceSn"].stringValue() == serial) return true;
        return false;
    };
    EXPECT_FALSE(listed(moved.serial));
    signIn(kFriend, kFriendPassword);
    EXPECT_TRUE(listed(moved.serial));
}

}  // namespace
