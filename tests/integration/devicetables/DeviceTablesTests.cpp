/*
 * Runs the application's request operations, and a few raw stream connections, against one local
 * cloud service, checking the replies and what the service received. A test signs in as the demo
 * account or a second one, passes an operation to `send`, which waits for the answer, then reads
 * the reply, the recorded requests or a fresh device list. The service lives for the whole suite
 * and keeps devices, names and shares from test to test, so tests must tolerate what others leave
 * behind. The longest test walks a table of steps whose order matters, because earlier answers
 * supply later parameters.
 */
#include <ctime>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DeviceStream/DeviceStreamProtocol.h"
#include "Foundation/NSJSONSerialization.h"
#include "app/network/requests/DeviceRequestOperations.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "common/categories/NSDate+Extension.h"
#include "home/SADeviceModel.h"
#include "network/devicelink/SAOneSendData.h"
#include "network/SAUserInfo.h"
#include "network/requests/SAAddDeviceRequest.h"
#include "network/requests/SAContractorRequest.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SALoginModuleRequest.h"
#include "network/requests/SAMessageRequest.h"
#include "network/requests/SAPBVideoRequest.h"
#include "network/requests/SAShareRequest.h"
#include "network/requests/SAVideoRequest.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::Answers;
using NimbravaTest::LocalCloud;

using Operation = NimbravaTest::DeviceOperation;

// The second account, registered with the service once per suite. It plays the receiver of shares
// and the stranger whose requests for the demo account's devices must be refused.
const std::string kFriend = "friend@nimbrava.local";
const std::string kFriendPassword = "friend-pass-7";
// Shares are offered to the receiver's bound phone.
const std::string kFriendPhone = "13900007007";
// The demo account's devices as the service seeds them.
const std::string kCloudCamera = "NBV300000003";
// Has sixteen channels with ids "0" to "15". Channel names changed by one test stay changed for
// the next, so the tests rename different channels: the walk takes "2" and the model test "9". The
// device's own name must stay as seeded, because the model test compares it.
const std::string kRecorder = "NBV400000004";
// Reaches the demo account through a share, so its entry in that account's list reads "SHARED",
// where a device the account added itself reads "INIT".
const std::string kSharedCamera = "NBV500000005";
// A live request for this one answers 3004 for its channel instead of an address, so the stream
// test never tries to connect to it.
const std::string kOfflineCamera = "NBV600000006";
// The second-generation NVR of the settings file, whose stream login the service knows.
const std::string kDemoRecorder = "NBV200000002";

// A share's permission set as the sharing pages send it: all six rights, the named ones granted.
NSDictionary permissionSet(std::initializer_list<std::string> granted) {
    // Goes through the six fixed rights and sets each to whether it appears in `granted`.
    // `permissionSet({"view"})` therefore gives six members, "view" true and the other five false,
    // never a set with members left out. The share detail check compares whole sets and relies on
    // this. A name in `granted` that is not one of the six has no effect.
    NSDictionary set;
    for (const std::string right : {"view", "voice", "localRecord", "ptz", "cloudRecord", "alarmMsg"})
        set[right] = std::find(granted.begin(), granted.end(), right) != granted.end();
    return set;
}

// Binds the flag of a playback operation so that it fits the table's `Operation` type. The walk
// passes true for its cloud steps and false for its device steps, running the same operation both
// ways.
const auto stored = NimbravaTest::withCloud;
// Gives the scene operation for a type number. The tests use 0 to add a scene, 1 to send a new
// channel list for an existing one and 2 to change the name alone.
const auto scene = NimbravaTest::sceneOfType;

// The value at a path such as "deviceList[0].channelList[15].channelId"; null when any step is missing.
PlistValue at(const PlistValue& root, const std::string& path) {
    // Splits the path at the dots and takes each step as an optional member name followed by any
    // number of indices. For "[0].sceneId" the first step has no name, so the root itself is
    // indexed with 0, and the second step then looks up "sceneId" in that element. An empty path
    // gives the root back.
    PlistValue value = root;
    std::stringstream steps(path);
    std::string step;
    while (std::getline(steps, step, '.')) {
        // For a step without an index this is npos, so the `substr` below takes the whole step as
        // the name and the index loop does not run. Zero means that the step begins with an index
        // and there is no name to look up.
        const size_t bracket = step.find('[');
        // Each step is copied out before it replaces the value that holds it.
        if (bracket != 0) value = PlistValue(value[step.substr(0, bracket)]);
        // Visits each '[' in turn. `std::stoul` stops at the first character that is not a digit,
        // so for "channelList[15]" it is given "15]" and yields 15 without the closing bracket
        // being cut off first.
        for (size_t open = bracket; open != std::string::npos; open = step.find('[', open + 1)) {
            // An index into something that is not a list ends the search with null, so a reply of
            // the wrong shape shows up as a missing member in the caller's check.
            if (!value.isArray()) return {};
            value = PlistValue(value[size_t(std::stoul(step.substr(open + 1)))]);
        }
    }
    return value;
}

// One `cloud` is shared by the tests of this fixture, while googletest makes a new fixture object
// for each test. Changes to the service's world therefore outlive a test, but `_signedIn` and
// `home` do not, and so each test has to sign in again before it sends anything.
class DeviceTablesTest : public NimbravaTest::ServiceClientTest {
protected:
    // Runs once, before the first test. The second account must exist before `signInFriend`, and
    // the two serials must be known to the service before a test adds them to the demo account.
    // The last member of each entry is the password those adds pass along.
    static void SetUpTestSuite() {
        cloud = new LocalCloud();
        cloud->setPhoneAccount(kFriend, kFriendPassword, kFriendPhone);
        // Devices of the service's world that no account holds yet, for the adds.
        for (const char* serial : {"NBVWALK00001", "NBVSTATE0001"})
            cloud->addWorldDevice({serial, "ROROZEDA2", "IPC", 1, "ONLINE", "", "world-pass-1"});
    }
    // Clearing the pointer after the delete leaves nothing dangling if the suite is set up again
    // in the same process, as a repeated googletest run does.
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    // The service's address, certificate file, realm, tenant and client id are read from `cloud`,
    // so the suite's set-up must have run by now. They are applied again for each test because the
    // fixture is new each time.
    void SetUp() override {
        ServiceClientTest::SetUp();
        pointAt(cloud->baseURL(), cloud->caFile(), cloud->realm(), cloud->tenantId(), cloud->clientId());
    }

    // Signs in unless this account is the one already in use. The walk calls it before each step,
    // and thanks to the remembered name a login takes place just when the account changes.
    void signIn(const std::string& account, const std::string& password) {
        if (account == _signedIn) return;
        signInWithPassword(account, password, cloud->clientId(), cloud->tenantId());
        // A fatal assertion in a helper returns from that helper alone, so it has to be asked for
        // here. Without this the account would be remembered as signed in after a failed login,
        // and later calls would skip the login.
        if (HasFatalFailure()) return;
        _signedIn = account;
    }
    void signInDemo() { signIn(cloud->demoAccount(), cloud->demoPassword()); }
    void signInFriend() { signIn(kFriend, kFriendPassword); }

    // The reply of one operation (a transport failure fails the test).
    PlistValue send(const Operation& operation, const NSDictionary& parame) {
        // Turns the asynchronous operation into a plain call. A refusal by the service comes
        // through the success block too, so a reply with code 1001 or 3007 passes the check below
        // and the caller has to read "code" itself. When the operation fails or does not answer in
        // time, the test is marked as failed but goes on with whatever `answers.reply` holds.
        Answers answers;
        operation(parame, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        EXPECT_EQ(answers.failures, 0) << answers.error.localizedDescription();
        return answers.reply;
    }
    // The bodies the service received for exactly this path since the last reset.
    static std::vector<PlistValue> bodiesFor(const std::string& path) {
        // Collects the bodies in the order in which the service lists its requests. A request of
        // any other path is left out, so callers can send several operations and look at each path
        // separately.
        std::vector<PlistValue> bodies;
        PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i)
            if (all[i]["path"].stringValue() == path) bodies.push_back(all[i]["body"]);
        return bodies;
    }
    // Fetches the list anew on each call, for the account signed in at that moment. It is itself a
    // request the service records, so it must not run between a `reset` and a check that counts
    // requests.
    PlistValue deviceList() {
        PlistValue reply = send(SAHomeModuleRequest::getDeviceListWithParame, {});
        EXPECT_EQ(reply["code"].integerValue(), 1000);
        return reply["data"]["deviceList"];
    }
    // Gives the first entry with this serial, or null when there is none. The tests use both
    // outcomes: null is how they show that a device has been deleted, is not yet accepted or
    // belongs to someone else.
    static PlistValue listed(const PlistValue& list, const std::string& serial) {
        for (const auto& device : list.arrayValue())
            if (device["deviceSn"].stringValue() == serial) return device;
        return {};
    }

    // Created in `SetUpTestSuite` and deleted in `TearDownTestSuite`. It is static because those
    // two are static and the object has to outlast the single fixtures.
    static LocalCloud* cloud;
    NimbravaTest::ScopedTemporaryHome home;
    // Empty until a sign-in has succeeded, so the first sign-in of a test is never skipped.
    std::string _signedIn;
};

LocalCloud* DeviceTablesTest::cloud = nullptr;

// What the walk carries from one answer to a later request.
struct Walk {
    // Each text is empty until the step that fills it has run, and a step that reads it earlier
    // would send an empty value. `shareNumber` is the camera share offered by phone and
    // `friendShare` the recorder share received through a code, so the two name different shares.
    std::string sceneId, alarmUuid, alarmMonth, personalUuid, shareNumber, friendShare, shareToken, controlToken;
    std::string cloudFile, deviceFile;  // files the record lists gave
    // These are sent as numbers in "msgIdList", whereas the matching uuids are sent as texts in
    // other members, so both forms of an item's identity are kept.
    long long alarmId = 0, personalId = 0;
};

// "yyyyMMdd" of the local day `days` before today, as the pages ask for a day's records.
std::string localDay(int days) {
    // Goes back by 86400 seconds for each day and then reads the result as local calendar time.
    // The text has fixed positions that callers cut apart: characters 0 to 3 are the year, 4 and 5
    // the month, 6 and 7 the day. Appending "000000" or "235959" makes the first or the last
    // second of that day.
    const std::time_t when = std::time(nullptr) - std::time_t(days) * 86400;
    std::tm local{};
    localtime_r(&when, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

// One row of the walk's table. Rows are filled by position, so a new field belongs at the end with
// a default value, or the existing rows would assign their values to the wrong fields.
struct Step {
    std::string name;
    Operation operation;
    // A function and not a ready dictionary, because many parameters contain ids that exist only
    // after earlier steps have been answered. It is called just before the step is sent.
    std::function<NSDictionary(const Walk&)> parame;
    // Paths under the reply's "data" that the callers read.
    std::vector<std::string> members;
    // What the step keeps for later ones, and its own further checks.
    std::function<void(const PlistValue& data, Walk&)> then = nullptr;
    // The path the service hears, when the operation sends its own body there (else: the parameters).
    std::string ownBodyPath = {};
    // Runs the step as the second account; the others run as the demo account. As it is the last
    // field, a row that needs it must spell out the two before it, which is why such rows carry an
    // empty check or an empty path.
    bool asFriend = false;
};

// Every operation of the eight tables once against the service, in an order that lets each find what it
// needs: each answers 1000 with the members its readers need, and (but for the few that build their own
// body) the service receives exactly the caller's parameters.
TEST_F(DeviceTablesTest, EveryOperationOfTheTablesAnswersWithTheMembersItsReadersNeed) {
    using H = SAHomeModuleRequest;
    using M = SAMessageRequest;
    using S = SAShareRequest;
    using V = SAVideoRequest;
    using P = SAPBVideoRequest;
    // Registered by the suite's set-up and held by no account at first. The walk adds it, renames
    // it and finally deletes it, so the demo account no longer lists it afterwards.
    const std::string added = "NBVWALK00001";
    const NSDictionary camera{{"deviceSn", kCloudCamera}, {"channelId", "0"}};
    // Adds the camera's serial and channel to the members a step needs. `more` is taken by value
    // and `camera` is captured as a copy, so neither the caller's dictionary nor the shared one
    // changes.
    auto cameraWith = [camera](NSDictionary more) {
        more.insert(camera.begin(), camera.end());
        return more;
    };
    // Wraps parameters that are known in advance in a function that ignores the walk, so that
    // fixed and computed parameters fit the same field. The dictionary is built while the table is
    // being built, not when the step runs.
    auto fixed = [](NSDictionary parame) { return [parame](const Walk&) { return parame; }; };
    // The order is part of the test. A step that reads a value of `walk` must come after the one
    // that stores it, a "get" that expects a certain value after its "set", and a delete after the
    // last step that needs the item. The lambdas that capture by reference are called in the loop
    // below, while the locals they refer to still exist.
    const std::vector<Step> steps{
        // Scenes.
        {"scene list", H::getSceneListWithParame, fixed({}), {"[0].sceneId", "[0].sceneName", "[0].sort"}},
        {"scene add",
         scene(0),
         fixed({{"sceneName", "Walk scene"},
                {"devices", NSArray{NSDictionary{{"deviceSn", kCloudCamera}, {"channelId", "0"}},
                                    NSDictionary{{"deviceSn", kRecorder}, {"channelId", 3}}}}}),
         {"sceneId"},
         [](const PlistValue& data, Walk& walk) { walk.sceneId = data["sceneId"].stringValue(); }},
        {"scene update",
         scene(1),
         [&](const Walk& walk) {
             // Sends one channel where the scene was added with two. The next step reads the list
             // back and expects one entry, which shows that the list is replaced and not merged.
             return NSDictionary{{"sceneId", walk.sceneId},
                                 {"sceneName", "Walk two"},
                                 {"devices", NSArray{NSDictionary{{"deviceSn", kRecorder}, {"channelId", "4"}}}}};
         },
         {}},
        {"scene channels",
         H::getSceneChannelListWithParame,
         [](const Walk& walk) {
             return NSDictionary{{"sceneId", walk.sceneId}};
         },
         {"channelList[0].deviceSn", "channelList[0].channelId", "channelList[0].channelState",
          "channelList[0].channelName"},
         [&](const PlistValue& data, Walk&) {
             // The two channels of the add are gone and the single one of the update is left. Ids
             // are compared as text, since the reply is read that way whether a request sent a
             // number, as in the add, or a text, as in the update.
             EXPECT_EQ(data["channelList"].count(), 1u);
             EXPECT_EQ(data["channelList"][0]["deviceSn"].stringValue(), kRecorder);
             EXPECT_EQ(data["channelList"][0]["channelId"].stringValue(), "4");
         }},
        {"scene order",
         H::sceneSortWithParame,
         [](const Walk& walk) {
             return NSDictionary{{"scenes", NSArray{NSDictionary{{"sceneId", walk.sceneId}, {"sort", 9}}}}};
         },
         {}},
        {"scenes of a channel",
         H::getDeviceSceneListWithParame,
         fixed({{"deviceSn", kRecorder}, {"channelId", 4}}),
         {"[0].sceneId", "[0].sceneName", "[0].belongStatus"},
         [](const PlistValue& data, Walk& walk) {
             // The reply lists scenes with a status for the asked channel. The update put channel
             // 4 into the walk's scene, so that scene has to appear as "BELONG". The flag stays
             // false, and the check fails, both when the scene is missing from the list and when
             // it has another status.
             bool belongs = false;
             for (const auto& item : data.arrayValue())
                 if (item["sceneId"].stringValue() == walk.sceneId)
                     belongs = item["belongStatus"].stringValue() == "BELONG";
             EXPECT_TRUE(belongs);
         }},
        {"change scenes of a channel",
         H::changeDeviceSceneListWithParame,
         [&](const Walk& walk) {
             // Changes membership from the channel's side: the camera's channel is added to the
             // walk's scene by an action, without the scene's channel list being sent.
             return cameraWith({{"scenes", NSArray{NSDictionary{{"sceneId", walk.sceneId}, {"action", "ADD"}}}}});
         },
         {}},
        {"scene delete",
         H::sceneDeleteWithParame,
         [](const Walk& walk) {
             // Comes last of the scene steps, since the update, the channel list, the order and
             // the membership steps all send this id.
             return NSDictionary{{"sceneId", walk.sceneId}};
         },
         {}},
        // Devices.
        {"device list",
         H::getDeviceListWithParame,
         fixed({}),
         {"deviceList[0].deviceSn", "deviceList[0].deviceName", "deviceList[0].deviceType", "deviceList[0].onlineState",
          "deviceList[0].accessProtocol", "deviceList[0].ability", "deviceList[0].shareType",
          "deviceList[0].channelCnt", "deviceList[0].deviceUser", "deviceList[0].currentVersion",
          "deviceList[0].latestVersion", "deviceList[0].channelList[0].channelId",
          "deviceList[0].channelList[0].channelState", "deviceList[0].channelList[0].channelAbility",
          "deviceList[0].channelList[0].cloudStorageStatus"},
         [&](const PlistValue& data, Walk&) {
             // Gathers the different protocols and share types over the whole list. The protocol
             // set is compared for equality, so the demo account must have a device of each of the
             // three and none of a fourth; for the share types it is enough that a shared device
             // is there.
             std::set<std::string> protocols, shareTypes;
             for (const auto& device : data["deviceList"].arrayValue()) {
                 protocols.insert(device["accessProtocol"].stringValue());
                 shareTypes.insert(device["shareType"].stringValue());
             }
             EXPECT_EQ(protocols, (std::set<std::string>{"PUBLICCLOUD", "REDERIRE1", "ROROZEDA2"}));
             EXPECT_TRUE(shareTypes.count("SHARED"));
             const PlistValue recorder = listed(data["deviceList"], kRecorder);
             EXPECT_EQ(recorder["deviceType"].stringValue(), "NVR");
             EXPECT_EQ(recorder["channelList"].count(), 16u);
             // Channel ids count from 0, so the sixteenth channel has id "15".
             EXPECT_EQ(recorder["channelList"][15]["channelId"].stringValue(), "15");
             EXPECT_EQ(listed(data["deviceList"], kSharedCamera)["shareType"].stringValue(), "SHARED");
         }},
        {"device add",
         H::deviceAddWithParame,
         fixed({{"deviceSn", added},
                {"accessProtocol", "REDERIRE1"},
                {"deviceUser", "admin"},
                {"devicePassword", "world-pass-1"}}),
         {"deviceSn"}},
        {"device rename",
         H::editDeviceNameWithParame,
         fixed({{"deviceSn", added}, {"deviceName", "Walk camera"}, {"accessProtocol", "REDERIRE1"}}),
         {}},
        {"channel rename",
         H::editDeviceNameForCloudNVRWithParame,
         fixed({{"deviceSn", kRecorder}, {"channelId", "2"}, {"channelName", "Stairs"}}),
         {}},
        {"privacy get", H::getDevicePrivateStatusWithParame, fixed(camera), {"enable"}},
        {"privacy set", H::deviceSetPrivateWithParame, fixed(cameraWith({{"enable", true}})), {}},
        {"encryption get", H::getDeviceEncryptWithParame, fixed({{"deviceSn", kCloudCamera}}), {"enable"}},
        {"encryption set", H::setDeviceEncryptWithParame, fixed(cameraWith({{"enable", "true"}})), {}},
        {"firmware version", H::getDeviceVersionWithParame, fixed(camera), {"currentVersion", "latestVersion"}},
        {"firmware upgrade", H::upgradeDeviceVersionWithParame, fixed({{"deviceSn", kCloudCamera}}), {}},
        {"firmware upgrade status",
         H::getUpgradeDeviceStatuWithParame,
         fixed({{"deviceSn", kCloudCamera}}),
         {"status", "progress"}},
        {"storage", H::getDeviceStorageWithParame, fixed(camera), {"[0].status", "[0].totalSize", "[0].usedSize"}},
        {"record type", H::getDeviceRecordTypeWithParame, fixed(camera), {"type", "time"}},
        {"record model set",
         H::deviceSetRecordModelWithParame,
         fixed(cameraWith({{"type", "DAY_PARTING"},
                           {"time", NSArray{NSDictionary{{"week", "WEN"}, {"startTime", "083000"}, {"endTime", "173000"}}}}})),
         {}},
        {"record model get",
         H::deviceGetRecordModelWithParame,
         fixed(camera),
         {"type", "time"},
         [](const PlistValue& data, Walk&) {
             // Reads back the schedule the step before has stored. An answer that merely had both
             // members would pass the member check, so the values are compared as well.
             EXPECT_EQ(data["type"].stringValue(), "DAY_PARTING");
             EXPECT_EQ(data["time"][0]["week"].stringValue(), "WEN");
         }},
        {"audio set", H::deviceSetAudioWithParame, fixed(cameraWith({{"enable", false}})), {}},
        {"audio get",
         H::deviceGetAudioWithParame,
         fixed(camera),
         {"enable"},
         [](const PlistValue& data, Walk&) { EXPECT_FALSE(data["enable"].boolValue()); }},
        {"status light", H::deviceSetLedStatusWithParame, fixed(cameraWith({{"status", "1"}})), {}},
        {"reboot of an NVR channel",
         H::deviceRebootWithParame,
         fixed({{"deviceSn", kRecorder}, {"channelId", "3"}, {"isBelongtoNVR", true}}),
         {},
         nullptr,
         "/v1/udms/trans_cmd"},
        {"reboot", H::deviceRebootWithParame, fixed(camera), {}, nullptr, "/v1/udms/device/control_reboot"},
        {"factory reset", H::deviceResetFactoryWithParame, fixed({{"deviceSn", kCloudCamera}}), {}},
        {"snapshot", H::deviceStreamSnapshotWithParame, fixed(camera), {"url"}},
        {"transparent command",
         H::deviceSendCmdWithParame,
         fixed(cameraWith({{"data", R"({"method":"dev_get_hwinfo","param":{}})"}})),
         {},
         [](const PlistValue& data, Walk&) {
             // The reply's "data" is a text that itself holds JSON, the device's own answer, and
             // so it has to be parsed before its members can be read. The command was sent in the
             // same way, as a JSON text in "data".
             PlistValue answer = NSJSONSerialization::JSONObjectWithData(data.stringValue());
             EXPECT_EQ(answer["method"].stringValue(), "dev_get_hwinfo");
             EXPECT_EQ(answer["error"]["errorcode"].integerValue(), 0);
             EXPECT_TRUE(answer["result"].isDictionary());
         }},
        {"weather", H::getWeatherWithParame, fixed({{"districtId", "310100"}}), {"weather", "temperature"}},
        {"screen overturn set",
         H::setScreenOverturnWithParame,
         fixed(cameraWith({{"overTurn", true}, {"rotation", 180}})),
         {}},
        {"screen overturn get",
         H::getScreenOverturnWithParame,
         fixed(camera),
         {"overTurn", "rotation"},
         [](const PlistValue& data, Walk&) {
             // Kept as the flags the advanced page reads: any turn counts as rotated.
             EXPECT_TRUE(data["rotation"].isBool() && data["rotation"].boolValue());
             EXPECT_TRUE(data["overTurn"].isBool() && data["overTurn"].boolValue());
         }},
        {"application version",
         H::ACWithParame,
         fixed({{"aa", "1.0.0"}, {"ff", "17.2"}}),
         {"aa", "bb", "dd"},
         nullptr,
         "/v1/beetle/api/realm/" + cloud->realm() + "/app/aa"},
        {"protocols of serials",
         H::batchQueryDeviceWithParame,
         fixed({{"deviceSns", NSArray{PlistValue(kCloudCamera), PlistValue(kRecorder)}}}),
         {"[1].deviceSn", "[1].accessProtocol"}},
        {"service centre",
         H::getSeverItemWithParame,
         fixed({{"appType", "IOS"}}),
         {"afterServices[0].type", "afterServices[0].title", "afterServices[0].photoUrl", "afterServices[0].status",
          "afterServices[0].serviceType", "tools[0].serviceType", "tools[0].serviceUrl"}},
        {"device delete",
         H::deviceDeleteWithParame,
         fixed({{"devices", NSArray{NSDictionary{{"deviceSn", added}}}}}),
         {}},
        // Messages.
        {"badges",
         M::getMsgRedDotCountWithParame,
         fixed({}),
         {"totalCount"},
         [](const PlistValue& data, Walk&) { EXPECT_GT(data["totalCount"].integerValue(), 0); }},
        {"alarm categories",
         M::getMsgWarnCollectWithParame,
         fixed({}),
         {"items[0].alarmCategory", "items[0].alarmTime"}},
        {"alarm list",
         M::getMsgWarnListWithParame,
         fixed({{"alarmCategories", NSArray{}},
                {"pageSize", 20},
                {"devices", NSArray{NSDictionary{{"deviceSn", kCloudCamera}, {"channelId", 0}}}}}),
         {"items[0].id", "items[0].alarmUuid", "items[0].alarmCategory", "items[0].alarmType", "items[0].deviceSn",
          "items[0].channelId", "items[0].alarmTime", "items[0].readStatus", "items[0].accessProtocol", "dayCount"},
         [&](const PlistValue& data, Walk& walk) {
             // The request names one device and no categories, so an item of any other device
             // would mean that the filter was not applied.
             for (const auto& item : data["items"].arrayValue())
                 EXPECT_EQ(item["deviceSn"].stringValue(), kCloudCamera);
             // The first alarm is the one the following steps use: its uuid for the detail, the
             // clips and the pictures, its id for marking it read and deleting it.
             walk.alarmUuid = data["items"][0]["alarmUuid"].stringValue();
             walk.alarmId = data["items"][0]["id"].longLongValue();
             const std::string time = data["items"][0]["alarmTime"].stringValue();
             // Takes characters 0 to 3 and 5 to 6 and steps over the separator at position 4, so a
             // time that begins with 2031-04 gives "203104". Asking for this month guarantees that
             // it holds at least one alarm, which the bitmap step relies on.
             walk.alarmMonth = time.substr(0, 4) + time.substr(5, 2);
         }},
        {"alarm detail",
         M::getMsgWarnDetailWithParame,
         [](const Walk& walk) {
             return NSDictionary{{"alarmUuid", walk.alarmUuid}};
         },
         {"alarmUuid", "deviceSn", "alarmTime"}},
        {"alarm badges of a channel",
         M::getSingleMsgWarnRedDotCountWithParame,
         fixed({{"deviceSn", kCloudCamera}, {"channelId", 0}}),
         {"unreadCount"}},
        {"alarm days of a month",
         M::getSingleMsgWarnMaskCodeWithParame,
         [](const Walk& walk) {
             // Uses the month of an alarm just listed, so at least one day in the bitmap must be
             // marked '1'. It has to run before the alarm is deleted further down.
             return NSDictionary{
                 {"deviceSn", kCloudCamera}, {"alarmCategories", NSArray{}}, {"yearMonth", walk.alarmMonth}};
         },
         {"bitmap"},
         [](const PlistValue& data, Walk&) { EXPECT_NE(data["bitmap"].stringValue().find('1'), std::string::npos); }},
        {"alarm clip from the cloud",
         M::getMsgWarnRecordVideoUrlWithParame,
         [&](const Walk& walk) {
             return cameraWith({{"alarmUuid", walk.alarmUuid}});
         },
         {"url"}},
        {"alarm picture from the cloud",
         M::getMsgWarnRecordImageUrlWithParame,
         [&](const Walk& walk) {
             return cameraWith({{"alarmUuid", walk.alarmUuid}});
         },
         {"url", "encryptIv", "workingKey"}},
        {"alarm clip from the device",
         M::getMsgWarnLocalRecordVideoUrlWithParame,
         [&](const Walk& walk) {
             return cameraWith({{"alarmUuid", walk.alarmUuid}});
         },
         {"ip", "port", "user"}},
        {"alarm picture",
         M::getMsgWarnLocalRecordImageWithParame,
         [](const Walk& walk) {
             return NSDictionary{{"alarmUuid", walk.alarmUuid}};
         },
         {"alarmImg"}},
        {"alarm read",
         M::updateMsgWarnStateWithParame,
         [](const Walk& walk) {
             // Marks a single alarm as read by its numeric id, with the category list left empty.
             return NSDictionary{{"alarmCategories", NSArray{}}, {"msgIdList", NSArray{walk.alarmId}}};
         },
         {}},
        {"alarm delete",
         M::clearMsgWarnWithParame,
         [](const Walk& walk) {
             // Deletes the alarm whose id and uuid the steps above have used, and so it must stay
             // behind them.
             return NSDictionary{{"alarmCategories", NSArray{}}, {"msgIdList", NSArray{walk.alarmId}}};
         },
         {}},
        {"personal messages",
         M::getMsgPersonalListWithParame,
         fixed({{"pageSize", 20}}),
         {"items[0].id", "items[0].msgUuid", "items[0].msgContent", "items[0].readStatus", "dayCount"},
         [](const PlistValue& data, Walk& walk) {
             // The same message is kept under both identities, because reading and deleting from
             // the list use the number while the step for a push uses the uuid.
             walk.personalId = data["items"][0]["id"].longLongValue();
             walk.personalUuid = data["items"][0]["msgUuid"].stringValue();
         }},
        {"personal read",
         M::updateMsgPersonalStateWithParame,
         [](const Walk& walk) {
             return NSDictionary{{"msgIdList", NSArray{walk.personalId}}};
         },
         {}},
        {"personal read from a push",
         M::updateMsgPersonalStateFromPushWithParame,
         [](const Walk& walk) {
             // Here "msgId" carries the uuid text and not the numeric id that "msgIdList" takes in
             // the neighbouring steps.
             return NSDictionary{{"msgId", walk.personalUuid}};
         },
         {}},
        {"personal delete",
         M::clearMsgPersonalWithParame,
         [](const Walk& walk) {
             return NSDictionary{{"msgIdList", NSArray{walk.personalId}}};
         },
         {}},
        {"to-dos", M::getTodosPersonalListWithParame, fixed({}), {"items"}},
        {"push token", M::uploadDevicetokenWithParame, fixed({{"deviceToken", "walk-token"}}), {}},
        {"push switches set",
         M::changeMessagePushStateWithParame,
         fixed({{"alarmSwitch", 0}, {"userSwitch", 1}, {"noticeSwitch", 1}, {"offlineSwitch", 0}}),
         {}},
        {"push switches",
         M::getMessagePushStateWithParame,
         fixed({}),
         {"alarmSwitch", "userSwitch", "noticeSwitch", "offlineSwitch"},
         [](const PlistValue& data, Walk&) {
             // The step before sent the switches as the numbers 0 and 1. Read as truth values they
             // must come back the same way: the alarm switch 0 as false, the user switch 1 as
             // true.
             EXPECT_FALSE(data["alarmSwitch"].boolValue());
             EXPECT_TRUE(data["userSwitch"].boolValue());
         }},
        {"device details",
         M::getDeviceDetailWithParame,
         fixed({{"deviceSn", kRecorder}}),
         {"deviceSn", "deviceName", "onlineState", "deviceType", "channelNum", "accessProtocol", "ability"}},
        {"channel details",
         M::getDeviceChannelDetailWithParame,
         fixed({{"deviceSn", kRecorder}}),
         {"channelList[15].channelId"},
         [](const PlistValue& data, Walk&) {
             // The name was given by the "channel rename" step of the device part, through another
             // table. Channel id "2" is the third entry, at index 2.
             EXPECT_EQ(data["channelList"][2]["channelName"].stringValue(), "Stairs");
         }},
        // Sharing.
        {"share add",
         S::addShareWithParame,
         fixed({{"deviceSn", kCloudCamera}, {"account", kFriendPhone}, {"permission", permissionSet({"view"})}}),
         {"shareNumber"},
         [](const PlistValue& data, Walk& walk) { walk.shareNumber = data["shareNumber"].stringValue(); }},
        {"share accepted",
         S::modifyShareStatusWithParame,
         [](const Walk& walk) {
             // Has to go out as the second account, because the share was offered to that
             // account's phone.
             return NSDictionary{{"shareNumber", walk.shareNumber}, {"shareStatus", "ACCEPT"}};
         },
         {},
         nullptr,
         "",
         true},
        {"my shares",
         S::getMyShareWithParame,
         fixed({}),
         {"[0].deviceSn", "[0].deviceName", "[0].deviceType", "[0].shareCount", "[0].freeMaxShareCount",
          "[0].accessProtocol"}},
        {"shares of a device",
         S::shareListWithParame,
         fixed({{"deviceSn", kCloudCamera}}),
         {"deviceSn", "shareCount", "sharedList[0].shareNumber", "sharedList[0].sharedUserInfo.account",
          "sharedList[0].shareStatus"},
         [](const PlistValue& data, Walk&) {
             // By now the second account has accepted, so the first entry must name its phone and
             // read "ACCEPT". Moved before the acceptance, this step would no longer fit.
             EXPECT_EQ(data["sharedList"][0]["sharedUserInfo"]["account"].stringValue(), kFriendPhone);
             EXPECT_EQ(data["sharedList"][0]["shareStatus"].stringValue(), "ACCEPT");
         }},
        {"share permission",
         S::setUpdatePermissionWithParame,
         [](const Walk& walk) {
             // Widens the share from the single right it was offered with to three. The six
             // members are sent again in full, with the withheld ones as false.
             return NSDictionary{{"shareNumber", walk.shareNumber},
                                 {"permission", permissionSet({"view", "localRecord", "cloudRecord"})}};
         },
         {}},
        {"share detail",
         S::getShareDetailWithParame,
         [](const Walk& walk) {
             return NSDictionary{{"shareNumber", walk.shareNumber}};
         },
         {"shareNumber", "permission"},
         [](const PlistValue& data, Walk&) {
             // Compares the whole set, so the three rights that were not granted must come back as
             // false and not merely be absent.
             EXPECT_EQ(data["permission"], PlistValue(permissionSet({"view", "localRecord", "cloudRecord"})));
         }},
        {"shared to me",
         S::getshareToMeWithParame,
         fixed({}),
         {"[0].deviceSn", "[0].shareNumber", "[0].shareUserInfo.account"},
         [](const PlistValue& data, Walk&) {
             // Newest first: the seeded shares, the porch camera's the later one.
             bool shared = false;
             for (const auto& item : data.arrayValue()) shared = shared || item["deviceSn"].stringValue() == kSharedCamera;
             EXPECT_TRUE(shared) << data.description();
         }},
        {"share code",
         S::creatShareQrWithParame,
         fixed({{"deviceSn", kRecorder}, {"permission", permissionSet({"view"})}}),
         {"shareToken"},
         [](const PlistValue& data, Walk& walk) { walk.shareToken = data["shareToken"].stringValue(); }},
        {"share code detail",
         S::checkShareQrInfoWithParame,
         [](const Walk& walk) {
             // Must run before the code is received: once it has been used, the same question is
             // answered with null data, as the share code test further down shows.
             return NSDictionary{{"shareToken", walk.shareToken}};
         },
         {"deviceSn", "deviceName", "shareUserInfo", "permission"}},
        {"share code received",
         S::recieveQrShareWithParame,
         [](const Walk& walk) {
             // Sent by the second account, since the owner cannot receive its own code. The share
             // number in the reply is a new one and is kept apart from that of the phone share.
             return NSDictionary{{"shareToken", walk.shareToken}};
         },
         {"shareNumber"},
         [](const PlistValue& data, Walk& walk) { walk.friendShare = data["shareNumber"].stringValue(); },
         "",
         true},
        // The owner names the receiver on its share.
        {"share nickname",
         S::updateShareNickNameWithParame,
         [](const Walk& walk) {
             return NSDictionary{{"shareNumber", walk.friendShare}, {"nickname", "Office"}};
         },
         {}},
        {"share status",
         S::modifyShareStatusWithParame,
         [](const Walk& walk) {
             // The receiver gives up the recorder's share. This also matters outside the walk: the
             // test about another account's devices expects that the second account does not list
             // this recorder.
             return NSDictionary{{"shareNumber", walk.friendShare}, {"shareStatus", "SHARED_CANCEL"}};
         },
         {},
         nullptr,
         "",
         true},
        {"share cancel", S::cancelShareWithParame, fixed({{"deviceList", NSArray{PlistValue(kCloudCamera)}}}), {}},
        {"agreement links",
         S::getAgreementUrlWithParame,
         fixed({{"ignored", "x"}}),
         {"agreementLink", "privacyLink", "agreementVersion", "privacyVersion"},
         nullptr,
         "/v1/ums/agreement/get_enable_link"},
        {"agreement consent", S::agreeAgreementUrlWithParame, fixed({{"type", "1"}}), {}},
        {"questions link", S::getQuestionsUrlWithParame, fixed({}), {"link"}, nullptr, "/v1/ums/question/link"},
        {"advertising",
         S::getAdListUrlWithParame,
         fixed({{"userId", "1"}, {"appType", "IOS"}}),
         {"openAdSwitch", "videoAdSwitch", "adInfo"}},
        // Live view and pan-tilt.
        {"live address",
         V::getDeviceRealtimeWithParame,
         fixed({{"deviceChannels",
                 NSArray{NSDictionary{{"deviceSn", kCloudCamera}, {"channelId", 0}, {"streamId", 1}}}}}),
         {"[0].code", "[0].ip", "[0].port", "[0].user", "[0].password", "[0].protocol", "[0].channel_count"},
         [&](const PlistValue& data, Walk&) {
             // The walk's loop has checked the code of the whole reply; this is the code of the
             // one channel asked for. The two can differ, as a request for another account's
             // recorder shows with 1000 outside and 3007 inside.
             EXPECT_EQ(data[0]["code"].integerValue(), 1000);
             EXPECT_EQ(data[0]["ip"].stringValue(), "127.0.0.1");
             EXPECT_EQ(data[0]["port"].integerValue(), cloud->devicePort());
             // The demo device's stream login, as the settings file holds it.
             EXPECT_FALSE(cloud->demoDevicePassword(kCloudCamera).empty());
             // The check above makes sure that there is a password at all, because two empty texts
             // would also compare equal here.
             EXPECT_EQ(data[0]["password"].stringValue(), cloud->demoDevicePassword(kCloudCamera));
         }},
        {"live address of a recorder channel",
         V::getCloudDeviceRealtimeWithParame,
         fixed({{"deviceChannels", NSArray{NSDictionary{{"deviceSn", kRecorder}, {"channelId", 5}}}}}),
         {"[0].code", "[0].ip", "[0].port", "[0].protocol", "[0].channel_count"},
         [](const PlistValue& data, Walk&) { EXPECT_EQ(data[0]["channel_count"].integerValue(), 16); }},
        {"talk address", V::getDeviceVoiceWithParame, fixed(camera), {"ip", "port"}},
        {"pan-tilt token",
         V::getControlTokenWithParame,
         fixed(camera),
         {"controlToken"},
         [](const PlistValue& data, Walk& walk) { walk.controlToken = data["controlToken"].stringValue(); }},
        {"pan-tilt start",
         V::getStartControlMoveWithParame,
         [&](const Walk& walk) {
             // The token obtained in the step before goes with start, stop and command. The
             // release comes last and names just the camera's channel.
             return cameraWith({{"controlToken", walk.controlToken}, {"param", NSDictionary{{"direction", "UP"}}}});
         },
         {}},
        {"pan-tilt stop",
         V::getStopControlMoveWithParame,
         [&](const Walk& walk) {
             // A stop carries the token and an empty "param", since there is no direction to give.
             return cameraWith({{"controlToken", walk.controlToken}, {"param", NSDictionary{}}});
         },
         {}},
        {"pan-tilt command",
         V::devicePTZSendCmdWithParame,
         [&](const Walk& walk) {
             return cameraWith(
                 {{"controlToken", walk.controlToken}, {"data", R"({"method":"ptz_goto_preset","param":{}})"}});
         },
         {}},
        {"pan-tilt release", V::getReleaseControlTokenWithParame, fixed(camera), {}},
        {"talk gain", V::deviceVoiceStrengthWithParame, fixed({{"deviceId", kCloudCamera}}), {"strength"}},
        // Playback, from the cloud and from the device.
        {"cloud record days",
         stored(P::getDeviceRecordMaskWithParame, true),
         fixed(cameraWith({{"year", std::stoi(localDay(0).substr(0, 4))}, {"month", std::stoi(localDay(0).substr(4, 2))}})),
         {"mask", "bitmap"},
         [](const PlistValue& data, Walk&) {
             // The bitmap has one character per day with the first day at index 0, so today's
             // character is at the day number minus one: on the 9th, "09" is read as 9 and index 8
             // is compared with "1".
             EXPECT_EQ(data["bitmap"].stringValue().substr(std::stoul(localDay(0).substr(6, 2)) - 1, 1), "1") << "today";
         }},
        {"device record days",
         stored(P::getDeviceRecordMaskWithParame, false),
         fixed(cameraWith({{"year", std::stoi(localDay(0).substr(0, 4))}, {"month", std::stoi(localDay(0).substr(4, 2))}})),
         {"mask", "bitmap"}},
        {"cloud records",
         stored(P::getDeviceLocalRecordVideosWithParame, true),
         fixed(cameraWith({{"pageStart", 0}, {"pageSize", 10}, {"startTime", localDay(2) + "000000"},
                           {"endTime", localDay(2) + "235959"}})),
         {"items[9].fileName", "items[0].startTime", "items[0].endTime", "items[0].recordType", "total"},
         [](const PlistValue& data, Walk& walk) {
             // The first cloud file must begin with the very first second of the asked day, so the
             // record is expected to cover the day from its start. The second file is the one kept
             // for the playback step.
             EXPECT_EQ(data["items"][0]["startTime"].stringValue(), localDay(2) + "000000");
             walk.cloudFile = data["items"][1]["fileName"].stringValue();
         }},
        {"device records",
         stored(P::getDeviceLocalRecordVideosWithParame, false),
         fixed(cameraWith({{"pageStart", 3}, {"pageSize", 10}, {"startTime", localDay(2) + "000000"},
                           {"endTime", localDay(2) + "235959"}})),
         {"items[0].fileName", "total"},
         [](const PlistValue& data, Walk& walk) {
             // The third page of a whole day: ten of its half-hour and event files.
             EXPECT_GE(data["total"].integerValue(), 48);
             // With at least 48 files, the first two pages of ten take 20 and at least 28 are
             // left, so the third page must be full.
             EXPECT_EQ(data["items"].count(), 10u);
             walk.deviceFile = data["items"][0]["fileName"].stringValue();
         }},
        {"cloud playback of a file",
         stored(P::getDeviceVideUrlWithFileParame, true),
         [&](const Walk& walk) { return cameraWith({{"fileName", walk.cloudFile}, {"startPos", 0}}); },
         {"url"}},
        {"device playback of a file",
         stored(P::getDeviceVideUrlWithFileParame, false),
         [&](const Walk& walk) { return cameraWith({{"fileName", walk.deviceFile}, {"startPos", 0}}); },
         {"ip", "port", "user"}},
        {"cloud playback of a time",
         stored(P::getDeviceVideUrlWithDateParame, true),
         fixed(cameraWith({{"startTime", localDay(1) + "080000"}, {"endTime", localDay(1) + "090000"}})),
         {"url"}},
        {"device playback of a time",
         stored(P::getDeviceVideUrlWithDateParame, false),
         fixed(cameraWith({{"startTime", localDay(1) + "080000"}, {"endTime", localDay(1) + "090000"}})),
         {"ip", "port"}},
        // Installer mode and device adding.
        {"download speed", SAContractorRequest::getServerDownloadSpeedUrlWithParame, fixed({}), {"fileLink"}},
        {"protocol of a serial",
         SAAddDeviceRequest::getDeviceInfoProtocolWithParame,
         fixed({{"deviceSn", "NBV770000077"}}),
         {"deviceSn", "deviceState", "accessProtocol", "deviceType", "channelCount"},
         [](const PlistValue& data, Walk&) { EXPECT_EQ(data["accessProtocol"].stringValue(), "PUBLICCLOUD"); }},
    };
    // Starts out empty and is passed to the steps in turn: `parame` may read it, `then` may write
    // to it.
    Walk walk;
    // For each step the loop signs in, clears the record, sends, checks the reply and finally
    // compares what the service received. The step's name is put on the trace, as the failing line
    // is the same for the whole table.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.asFriend) signInFriend();
        else signInDemo();
        // Clears the recorded requests after the sign-in and directly before the operation, so
        // that whatever a change of account sent does not count towards the one request expected
        // below.
        cloud->reset();
        // Built now and not earlier, so that it contains what the previous steps have stored. The
        // same dictionary is later compared with the received body.
        const NSDictionary parame = step.parame(walk);
        const PlistValue reply = send(step.operation, parame);
        // Ends the walk at the first refused step, because the steps after it may depend on its
        // result and would fail for that reason alone.
        ASSERT_EQ(reply["code"].integerValue(), 1000) << reply.description();
        const PlistValue& data = reply["data"];
        for (const auto& member : step.members)
            EXPECT_FALSE(at(data, member).isNull()) << member << " in " << data.description();
        // Steps without further checks hold an empty function, and calling one of those would
        // throw.
        if (step.then) step.then(data, walk);
        PlistValue all = cloud->requests();
        // Exactly one request may have arrived, so a repeated or an additional request fails the
        // step. A `then` function must not send anything itself for the same reason.
        ASSERT_EQ(all.count(), 1u);
        // There are three cases. "device list" has no parameters, so the received body must be
        // empty. "device rename" has some, and the body must equal them member for member.
        // "reboot" names a path of its own, so the path is compared and the body is not.
        if (step.ownBodyPath.empty() && parame.empty()) {
            // The client sends no body for an empty parameter object.
            EXPECT_EQ(all[0]["body"].count(), 0u) << all[0].description();
        } else if (step.ownBodyPath.empty()) {
            EXPECT_EQ(all[0]["body"], PlistValue(parame)) << all[0].description();
        } else {
            // The bodies of both reboots and of the agreement links are compared in the next test.
            EXPECT_EQ(all[0]["path"].stringValue(), step.ownBodyPath);
        }
    }
}

// The bodies of the operations that build their own, as the service receives them.
TEST_F(DeviceTablesTest, TheOperationsThatBuildTheirOwnBodySendWhatTheServiceExpects) {
    // The same reboot operation chooses between two paths. With "isBelongtoNVR" it wraps a command
    // for the recorder's channel; without it the parameters go to the device's own reboot path.
    // The three requests are sent first and then sorted by path.
    signInDemo();
    cloud->reset();
    EXPECT_EQ(send(SAHomeModuleRequest::deviceRebootWithParame,
                   {{"deviceSn", kRecorder}, {"channelId", "3"}, {"isBelongtoNVR", true}})["code"]
                  .integerValue(),
              1000);
    EXPECT_EQ(
        send(SAHomeModuleRequest::deviceRebootWithParame, {{"deviceSn", kCloudCamera}, {"channelId", "0"}})["code"]
            .integerValue(),
        1000);
    // The tenant given here differs on purpose from the client's own. The check at the end expects
    // the client's, so the operation has to fill it in itself and not pass on the caller's.
    EXPECT_EQ(send(SAShareRequest::getAgreementUrlWithParame, {{"tenantId", "00000000"}})["code"].integerValue(), 1000);
    const auto commands = bodiesFor("/v1/udms/trans_cmd");
    ASSERT_EQ(commands.size(), 1u);
    // The channel appears twice and in two forms: as the text "3" beside the serial, as the caller
    // gave it, and as the number 3 inside the command. The flag that selected this path is not
    // sent along.
    EXPECT_EQ(commands[0], PlistValue(NSDictionary{{"deviceSn", kRecorder},
                                                   {"channelId", "3"},
                                                   {"data", NSDictionary{{"method", "dev_reboot"},
                                                                         {"param", NSDictionary{{"channelId", 3}}}}}}));
    const auto reboots = bodiesFor("/v1/udms/device/control_reboot");
    ASSERT_EQ(reboots.size(), 1u);
    EXPECT_EQ(reboots[0], PlistValue(NSDictionary{{"deviceSn", kCloudCamera}, {"channelId", "0"}}));
    const auto links = bodiesFor("/v1/ums/agreement/get_enable_link");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0], PlistValue(NSDictionary{{"tenantId", cloud->tenantId()}}));
}

TEST_F(DeviceTablesTest, ADeviceAddedShowsInTheListUnderItsNewNameUntilItIsDeleted) {
    signInDemo();
    // Not the serial the walk adds and deletes, so the two tests do not depend on which of them
    // runs first.
    const std::string serial = "NBVSTATE0001";
    auto answer =
        send(SAHomeModuleRequest::deviceAddWithParame,
             {{"deviceSn", serial}, {"accessProtocol", "ROROZEDA2"}, {"deviceUser", "admin"}, {"devicePassword", "world-pass-1"}});
    ASSERT_EQ(answer["code"].integerValue(), 1000) << answer.description();
    PlistValue device = listed(deviceList(), serial);
    ASSERT_FALSE(device.isNull());
    EXPECT_EQ(device["accessProtocol"].stringValue(), "ROROZEDA2");
    EXPECT_EQ(device["channelList"].count(), 1u);
    // The mark of a device that the account holds itself and has not shared. Devices received from
    // others read "SHARED".
    EXPECT_EQ(device["shareType"].stringValue(), "INIT");

    // Added twice: refused, the first one stays.
    EXPECT_NE(
        send(SAHomeModuleRequest::deviceAddWithParame, {{"deviceSn", serial}, {"accessProtocol", "ROROZEDA2"}})["code"]
            .integerValue(),
        1000);
    EXPECT_FALSE(listed(deviceList(), serial).isNull());

    answer = send(SAHomeModuleRequest::editDeviceNameWithParame,
                  {{"deviceSn", serial}, {"deviceName", "Back yard"}, {"accessProtocol", "ROROZEDA2"}});
    ASSERT_EQ(answer["code"].integerValue(), 1000);
    EXPECT_EQ(listed(deviceList(), serial)["deviceName"].stringValue(), "Back yard");

    answer =
        send(SAHomeModuleRequest::deviceDeleteWithParame, {{"devices", NSArray{NSDictionary{{"deviceSn", serial}}}}});
    ASSERT_EQ(answer["code"].integerValue(), 1000);
    // Besides checking the delete, this leaves the demo account without the device, so the add at
    // the top starts from the same state if the suite is run again.
    EXPECT_TRUE(listed(deviceList(), serial).isNull());
}

// After the application changed a first-generation device itself, it tells the service: the name is kept, the
// password is what the owner's list hands back from then on, a device of another account or an empty password is
// refused.
TEST_F(DeviceTablesTest, TheFirstGenerationCompanionsReachTheService) {
    signInDemo();
    const std::string serial = "NBV100000001";
    // The callbacks write to these locals by reference, so each call has to be waited for before
    // the test goes on. `answered` is set back before each further call; otherwise the wait would
    // end at once with the previous result.
    bool named = false, answered = false;
    SAOneSendData::changeSeverDeviceName("Front door", "admin", "", serial, [&](bool ok) {
        named = ok;
        answered = true;
    });
    ASSERT_TRUE(loop->runUntil([&] { return answered; }, 10));
    EXPECT_TRUE(named);
    EXPECT_EQ(listed(deviceList(), serial)["deviceName"].stringValue(), "Front door");

    auto model = std::make_shared<SADeviceModel>();
    model->deviceSn = serial;
    answered = false;
    bool stored = false;
    // The password ends with a backslash and a double quote, both of which have to be escaped in
    // JSON. The list must hand it back unchanged, so escaping once too often or not at all would
    // show here.
    SAOneSendData::changeSeverPwd("n3w-pass\\\"", model, [&](bool ok, long long) {
        stored = ok;
        answered = true;
    });
    ASSERT_TRUE(loop->runUntil([&] { return answered; }, 10));
    EXPECT_TRUE(stored);
    EXPECT_EQ(listed(deviceList(), serial)["devicePwd"].stringValue(), "n3w-pass\\\"");

    answered = false;
    // The loop is not run after this call. The callback therefore has to come before the call
    // returns, which a request to the service could not do.
    SAOneSendData::changeSeverPwd("", model, [&](bool ok, long long) {
        stored = ok;
        answered = true;
    });
    EXPECT_TRUE(answered) << "an empty password is refused before anything is sent";
    // `stored` was still true from the accepted password, so false can come only from this
    // callback.
    EXPECT_FALSE(stored);

    // The device is not in the second account's world. `named` is still true from the first
    // rename, so the refusal must set it to false, and the owner's list is read again afterwards
    // to show that the name did not change.
    signInFriend();
    answered = false;
    SAOneSendData::changeSeverDeviceName("Mine now", "", "", serial, [&](bool ok) {
        named = ok;
        answered = true;
    });
    ASSERT_TRUE(loop->runUntil([&] { return answered; }, 10));
    EXPECT_FALSE(named);
    signInDemo();
    EXPECT_EQ(listed(deviceList(), serial)["deviceName"].stringValue(), "Front door");

    // The device itself kept its own password: the service is told it again, so the other tests connect.
    answered = false;
    SAOneSendData::changeSeverPwd(cloud->demoDevicePassword(serial), model, [&](bool ok, long long) {
        stored = ok;
        answered = true;
    });
    ASSERT_TRUE(loop->runUntil([&] { return answered; }, 10));
    EXPECT_TRUE(stored);
}

TEST_F(DeviceTablesTest, AScenesNameAndChannelsFollowItsAddUpdateAndDelete) {
    signInDemo();
    // Fetches the scene list anew and gives the entry with this id, or null when it is not there,
    // which is how the deletion is checked at the end.
    auto sceneNamed = [&](const std::string& id) {
        PlistValue scenes = send(SAHomeModuleRequest::getSceneListWithParame, {})["data"];
        for (const auto& s : scenes.arrayValue())
            if (s["sceneId"].stringValue() == id) return s;
        return PlistValue();
    };
    auto channelsOf = [&](const std::string& id) {
        std::vector<std::pair<std::string, std::string>> channels;
        // Keeps the reply in a local for the whole loop. A temporary made inside the expression of
        // a range-for could be gone before the first pass.
        const PlistValue reply = send(SAHomeModuleRequest::getSceneChannelListWithParame, {{"sceneId", id}});
        for (const auto& c : reply["data"]["channelList"].arrayValue())
            channels.emplace_back(c["deviceSn"].stringValue(), c["channelId"].stringValue());
        return channels;
    };
    // One channel belongs to the account's own recorder and the other to a camera that was shared
    // with it, so a scene may mix both. One id is sent as a number and one as text; they are read
    // back as the texts "7" and "0".
    PlistValue added =
        send(scene(0), {{"sceneName", "Upstairs"},
                        {"devices", NSArray{NSDictionary{{"deviceSn", kRecorder}, {"channelId", 7}},
                                            NSDictionary{{"deviceSn", kSharedCamera}, {"channelId", "0"}}}}});
    ASSERT_EQ(added["code"].integerValue(), 1000) << added.description();
    const std::string id = added["data"]["sceneId"].stringValue();
    EXPECT_EQ(sceneNamed(id)["sceneName"].stringValue(), "Upstairs");
    EXPECT_EQ(sceneNamed(id)["channelNum"].stringValue(), "2");
    using Channels = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(channelsOf(id), (Channels{{kRecorder, "7"}, {kSharedCamera, "0"}}));

    // A rename alone keeps the channels; a list replaces them.
    ASSERT_EQ(send(scene(2), {{"sceneId", id}, {"sceneName", "Floor one"}})["code"].integerValue(), 1000);
    EXPECT_EQ(sceneNamed(id)["sceneName"].stringValue(), "Floor one");
    EXPECT_EQ(channelsOf(id).size(), 2u);
    // The counterpart to the rename: a channel list without a name. Afterwards the scene holds
    // channel "1" alone, so neither channel of the add survives.
    ASSERT_EQ(send(scene(1), {{"sceneId", id},
                              {"devices", NSArray{NSDictionary{{"deviceSn", kRecorder}, {"channelId", "1"}}}}})["code"]
                  .integerValue(),
              1000);
    EXPECT_EQ(channelsOf(id), (Channels{{kRecorder, "1"}}));

    ASSERT_EQ(send(SAHomeModuleRequest::sceneDeleteWithParame, {{"sceneId", id}})["code"].integerValue(), 1000);
    EXPECT_TRUE(sceneNamed(id).isNull());
    // Once deleted, the scene is refused with 1002, the same code another account gets for a scene
    // that is not its own.
    EXPECT_EQ(send(SAHomeModuleRequest::getSceneChannelListWithParame, {{"sceneId", id}})["code"].integerValue(), 1002);
}

// Another account's device or scene is refused (3007 for devices) and left as it was; the device lists
// keep to their accounts.
TEST_F(DeviceTablesTest, AnotherAccountsDevicesAndScenesAreRefused) {
    signInDemo();
    const std::string demoScene = send(scene(0), {{"sceneName", "Private"}})["data"]["sceneId"].stringValue();
    // With an empty id the second account's delete could be refused for the wrong reason, so the
    // test does not go on without a real scene.
    ASSERT_FALSE(demoScene.empty());
    // Taken as found rather than written out, so the comparison at the end does not depend on what
    // name the recorder has by then.
    const std::string before = listed(deviceList(), kRecorder)["deviceName"].stringValue();

    signInFriend();
    const PlistValue friendsDevices = deviceList();
    for (const auto& device : friendsDevices.arrayValue()) EXPECT_NE(device["deviceSn"].stringValue(), kRecorder);
    // One request of the second account together with the code that it must be refused with.
    struct Case {
        std::string name;
        std::function<void(const NSDictionary&, SARequestSuccess, SARequestFail)> operation;
        NSDictionary parame;
        long code;
    };
    // A serial that nobody has gets the same 3007 as a device of another account, so the answer
    // does not tell the two apart. A new scene is refused for the recorder it contains, hence with
    // the device's code and not with the 1002 of an unknown scene.
    const std::vector<Case> cases{
        {"rename",
         SAHomeModuleRequest::editDeviceNameWithParame,
         {{"deviceSn", kRecorder}, {"deviceName", "Mine now"}},
         3007},
        {"delete",
         SAHomeModuleRequest::deviceDeleteWithParame,
         {{"devices", NSArray{NSDictionary{{"deviceSn", kRecorder}}}}},
         3007},
        {"privacy",
         SAHomeModuleRequest::deviceSetPrivateWithParame,
         {{"deviceSn", kRecorder}, {"channelId", "1"}, {"enable", true}},
         3007},
        {"share", SAShareRequest::addShareWithParame, {{"deviceSn", kRecorder}, {"account", kFriend}}, 3007},
        {"command",
         SAHomeModuleRequest::deviceSendCmdWithParame,
         {{"deviceSn", kRecorder}, {"channelId", 0}, {"data", R"({"method":"dev_reboot","param":{}})"}},
         3007},
        {"details", SAMessageRequest::getDeviceDetailWithParame, {{"deviceSn", kRecorder}}, 3007},
        {"unknown serial", SAMessageRequest::getDeviceDetailWithParame, {{"deviceSn", "NBVNOBODY"}}, 3007},
        {"scene", SAHomeModuleRequest::sceneDeleteWithParame, {{"sceneId", demoScene}}, 1002},
        {"scene with the device",
         scene(0),
         {{"sceneName", "Borrowed"}, {"devices", NSArray{NSDictionary{{"deviceSn", kRecorder}, {"channelId", 0}}}}},
         3007},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(send(c.operation, c.parame)["code"].integerValue(), c.code);
    }
    // Each channel of a live request answers for itself.
    PlistValue live = send(SAVideoRequest::getDeviceRealtimeWithParame,
                           {{"deviceChannels", NSArray{NSDictionary{{"deviceSn", kRecorder}, {"channelId", 0}}}}});
    // The request as a whole succeeds with 1000, and the refusal stands in the channel's entry,
    // which must not contain a password. A caller that looked at the outer code alone would miss
    // it.
    EXPECT_EQ(live["code"].integerValue(), 1000);
    EXPECT_EQ(live["data"][0]["code"].integerValue(), 3007);
    EXPECT_TRUE(live["data"][0]["password"].isNull());

    signInDemo();
    EXPECT_EQ(listed(deviceList(), kRecorder)["deviceName"].stringValue(), before);
    // That the owner can still delete the scene shows that the other account's attempt left it in
    // place. It also removes the scene from the shared service.
    EXPECT_EQ(send(SAHomeModuleRequest::sceneDeleteWithParame, {{"sceneId", demoScene}})["code"].integerValue(), 1000);
}

// Requests the service cannot read are refused with 1001 and change nothing.
TEST_F(DeviceTablesTest, MalformedMembersAreRefusedAndChangeNothing) {
    signInDemo();
    // Counted now because other tests may have left devices in the account. The same number at the
    // end shows that the refused adds and deletes had no effect on the list.
    const size_t devices = deviceList().count();
    struct Case {
        std::string name;
        std::function<void(const NSDictionary&, SARequestSuccess, SARequestFail)> operation;
        NSDictionary parame;
    };
    // Each case breaks one thing in a request, such as the kind of a member, its range or a name
    // missing from it. Channel 16 is the first one outside the recorder's range of 0 to 15.
    const std::vector<Case> cases{
        {"devices not a list", SAHomeModuleRequest::deviceDeleteWithParame, {{"devices", "NBV300000003"}}},
        {"device entry not an object",
         SAHomeModuleRequest::deviceDeleteWithParame,
         {{"devices", NSArray{PlistValue(3)}}}},
        {"serial of the wrong kind",
         SAHomeModuleRequest::deviceAddWithParame,
         {{"deviceSn", NSArray{}}, {"accessProtocol", "PUBLICCLOUD"}}},
        {"unknown protocol",
         SAHomeModuleRequest::deviceAddWithParame,
         {{"deviceSn", "NBVBAD"}, {"accessProtocol", "X"}}},
        {"channel out of range",
         SAHomeModuleRequest::getDevicePrivateStatusWithParame,
         {{"deviceSn", kRecorder}, {"channelId", 16}}},
        {"channel not a number",
         SAHomeModuleRequest::getDevicePrivateStatusWithParame,
         {{"deviceSn", kRecorder}, {"channelId", "two"}}},
        {"command not JSON",
         SAHomeModuleRequest::deviceSendCmdWithParame,
         {{"deviceSn", kCloudCamera}, {"channelId", 0}, {"data", "{not json"}}},
        {"page too large", SAMessageRequest::getMsgWarnListWithParame, {{"pageSize", 100000}}},
        {"scene without a name", scene(0), {{"devices", NSArray{}}}},
        {"unknown share status",
         SAShareRequest::modifyShareStatusWithParame,
         {{"shareNumber", "1"}, {"shareStatus", "X"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long code = send(c.operation, c.parame)["code"].integerValue();
        // Both codes count as a refusal here: 1001 for a request that cannot be read and 3007, the
        // code used for devices the account cannot use.
        EXPECT_TRUE(code == 1001 || code == 3007) << code;
    }
    EXPECT_EQ(deviceList().count(), devices);
}

// The home list reads the reply's "deviceList" into device models whose channels are channel models.
TEST_F(DeviceTablesTest, TheDeviceListReadsIntoDeviceModelsWithTheirChannels) {
    signInDemo();
    // Gives channel 9 a name that only this test uses, so finding it in the model proves that
    // channel members are carried over from the reply.
    ASSERT_EQ(send(SAHomeModuleRequest::editDeviceNameForCloudNVRWithParame,
                   {{"deviceSn", kRecorder}, {"channelId", "9"}, {"channelName", "Loading bay"}})["code"]
                  .integerValue(),
              1000);
    const auto devices = mj_objectArrayWithKeyValuesArray<SADeviceModel>(deviceList());
    // A lower limit and not an exact number, since other tests add devices to the same account.
    ASSERT_GE(devices.size(), 4u);
    // Both stay null when the serial is not found, and the assertion after the loop stops the test
    // before either is dereferenced.
    SADeviceModel::Ptr recorder, shared;
    for (const auto& device : devices) {
        if (device->deviceSn == kRecorder) recorder = device;
        if (device->deviceSn == kSharedCamera) shared = device;
    }
    ASSERT_TRUE(recorder && shared);
    EXPECT_EQ(recorder->deviceType, "NVR");
    // The seeded name. The one attempt in these tests to rename this recorder comes from the other
    // account and is refused.
    EXPECT_EQ(recorder->deviceName, "Office NVR");
    EXPECT_EQ(recorder->onlineState, "ONLINE");
    ASSERT_EQ(recorder->channelList.size(), 16u);
    EXPECT_EQ(recorder->channelList[9]->channelId, "9");
    EXPECT_EQ(recorder->channelList[9]->channelName, "Loading bay");
    EXPECT_EQ(recorder->channelList[9]->channelState, "ONLINE");
    EXPECT_EQ(recorder->channelList[9]->deviceSn, kRecorder);
    EXPECT_FALSE(recorder->channelList[9]->channelAbility.empty());
    EXPECT_EQ(shared->shareType, "SHARED");
    EXPECT_EQ(shared->channelList.size(), 1u);
    EXPECT_FALSE(shared->ability.empty());
}

// The device list shows each channel's own state as the simulated device keeps it (numbered there from 1,
// identified here from 0), and a device added with an address lists it.
TEST_F(DeviceTablesTest, TheDeviceListShowsEachChannelsStateAndTheDevicesAddress) {
    signInDemo();
    NimbravaTest::SimulatedDevice recorder;
    recorder.serial = "NBVSTATE0002";
    recorder.password = "state-pass-2";
    recorder.name = "Yard NVR";
    recorder.deviceType = "NVR";
    recorder.accessProtocol = "ROROZEDA2";
    recorder.channels = 4;
    recorder.ip = "192.168.7.20";
    // Puts the device straight into the service's world; the demo account lists it from then on
    // without an add request.
    cloud->addDevice(recorder);
    // The device counts its channels from 1, so its channel 3 is id "2" in the list. Of the four
    // states the third is therefore the one expected to be offline.
    cloud->setChannelOnline(recorder.serial, 3, false);
    PlistValue listedRecorder = listed(deviceList(), recorder.serial);
    ASSERT_EQ(listedRecorder["channelList"].count(), 4u);
    std::vector<std::string> states;
    for (const auto& channel : listedRecorder["channelList"].arrayValue())
        states.push_back(channel["channelState"].stringValue());
    EXPECT_EQ(states, (std::vector<std::string>{"ONLINE", "ONLINE", "OFFLINE", "ONLINE"}));
    EXPECT_EQ(listedRecorder["channelList"][2]["channelId"].stringValue(), "2");
    EXPECT_EQ(listedRecorder["deviceIp"].stringValue(), "192.168.7.20");

    // A rename through the service is the name the device store keeps.
    ASSERT_EQ(send(SAHomeModuleRequest::editDeviceNameForCloudNVRWithParame,
                   {{"deviceSn", recorder.serial}, {"channelId", "2"}, {"channelName", "Gate"}})["code"]
                  .integerValue(),
              1000);
    listedRecorder = listed(deviceList(), recorder.serial);
    EXPECT_EQ(listedRecorder["channelList"][2]["channelName"].stringValue(), "Gate");
    // The rename changes the name alone, and the channel that was taken offline is still offline.
    // Id "0" keeps its default name, which uses the device's count and so says 1.
    EXPECT_EQ(listedRecorder["channelList"][2]["channelState"].stringValue(), "OFFLINE");
    EXPECT_EQ(listedRecorder["channelList"][0]["channelName"].stringValue(), "Channel 1");
}

// A share in force is not made twice; once the receiver cancels it, the owner may offer the device again, and
// only an accepted share puts the device in the receiver's list.
TEST_F(DeviceTablesTest, ACancelledShareCanBeMadeAgainButNotOneInForce) {
    // A device made for this test, so no earlier share of it can get in the way of the first
    // offer.
    NimbravaTest::SimulatedDevice porch;
    porch.serial = "NBVSTATE0003";
    porch.password = "state-pass-3";
    porch.accessProtocol = "PUBLICCLOUD";
    cloud->addDevice(porch);
    signInDemo();
    // The same parameters are sent three times: the first offer is accepted by the service, the
    // repeated one is refused, and the one after the cancellation works again.
    const NSDictionary share{{"deviceSn", "NBVSTATE0003"}, {"account", kFriendPhone}, {"permission", permissionSet({"view"})}};
    const PlistValue first = send(SAShareRequest::addShareWithParame, share);
    ASSERT_EQ(first["code"].integerValue(), 1000) << first.description();
    // Refused with 3008 although the receiver has not answered yet, so an open offer already
    // counts as a share in force.
    EXPECT_EQ(send(SAShareRequest::addShareWithParame, share)["code"].integerValue(), 3008);

    // An offer is not yet in the receiver's list; accepted, it is.
    signInFriend();
    EXPECT_TRUE(listed(deviceList(), "NBVSTATE0003").isNull());
    ASSERT_EQ(send(SAShareRequest::modifyShareStatusWithParame,
                   {{"shareNumber", first["data"]["shareNumber"]}, {"shareStatus", "ACCEPT"}})["code"]
                  .integerValue(),
              1000);
    EXPECT_FALSE(listed(deviceList(), "NBVSTATE0003").isNull());
    // The receiver ends the share from its own side, and the device leaves its list at once,
    // without the owner doing anything.
    ASSERT_EQ(send(SAShareRequest::modifyShareStatusWithParame,
                   {{"shareNumber", first["data"]["shareNumber"]}, {"shareStatus", "SHARED_CANCEL"}})["code"]
                  .integerValue(),
              1000);
    EXPECT_TRUE(listed(deviceList(), "NBVSTATE0003").isNull());
    // The receiver cannot put the cancelled share back in force itself.
    EXPECT_EQ(send(SAShareRequest::modifyShareStatusWithParame,
                   {{"shareNumber", first["data"]["shareNumber"]}, {"shareStatus", "SHARED"}})["code"]
                  .integerValue(),
              1001);
    // "ACCEPT" was the right answer while the offer was open. After the cancellation it is refused
    // just like "SHARED", so the old share number cannot be used again.
    EXPECT_EQ(send(SAShareRequest::modifyShareStatusWithParame,
                   {{"shareNumber", first["data"]["shareNumber"]}, {"shareStatus", "ACCEPT"}})["code"]
                  .integerValue(),
              1001);
    EXPECT_TRUE(listed(deviceList(), "NBVSTATE0003").isNull());

    signInDemo();
    const PlistValue again = send(SAShareRequest::addShareWithParame, share);
    EXPECT_EQ(again["code"].integerValue(), 1000) << again.description();
    // The new offer has a number of its own, and the acceptance below has to name this one because
    // the old one stays cancelled.
    EXPECT_NE(again["data"]["shareNumber"], first["data"]["shareNumber"]);
    signInFriend();
    ASSERT_EQ(send(SAShareRequest::modifyShareStatusWithParame,
                   {{"shareNumber", again["data"]["shareNumber"]}, {"shareStatus", "ACCEPT"}})["code"]
                  .integerValue(),
              1000);
    EXPECT_EQ(listed(deviceList(), "NBVSTATE0003")["shareType"].stringValue(), "SHARED");
}

// A share code is received once, by another account, and never by the device's owner.
TEST_F(DeviceTablesTest, AShareCodeIsReceivedOnceAndNotByTheOwner) {
    // A device of this test alone, so that the receiver cannot already have it through another
    // share.
    NimbravaTest::SimulatedDevice shed;
    shed.serial = "NBVSTATE0004";
    shed.password = "state-pass-4";
    cloud->addDevice(shed);
    signInDemo();
    const PlistValue code =
        send(SAShareRequest::creatShareQrWithParame, {{"deviceSn", shed.serial}, {"permission", permissionSet({"view"})}});
    ASSERT_EQ(code["code"].integerValue(), 1000);
    const NSDictionary token{{"shareToken", code["data"]["shareToken"]}};
    // The owner is turned away with 3038, and the attempt does not use up the code, since the
    // other account can still receive it below.
    EXPECT_EQ(send(SAShareRequest::recieveQrShareWithParame, token)["code"].integerValue(), 3038);

    signInFriend();
    // Looking at a code does not use it up either; the receipt in the next line still succeeds.
    EXPECT_EQ(send(SAShareRequest::checkShareQrInfoWithParame, token)["data"]["deviceSn"].stringValue(), shed.serial);
    EXPECT_EQ(send(SAShareRequest::recieveQrShareWithParame, token)["code"].integerValue(), 1000);
    // The second receipt gets 1002, the same code as a token that was never issued.
    EXPECT_EQ(send(SAShareRequest::recieveQrShareWithParame, token)["code"].integerValue(), 1002);
    // A spent code reads as no share at all.
    EXPECT_EQ(send(SAShareRequest::checkShareQrInfoWithParame, token)["code"].integerValue(), 1000);
    // The question itself still succeeds with 1000 but the data is null, so a caller has to check
    // the data and not just the code.
    EXPECT_TRUE(send(SAShareRequest::checkShareQrInfoWithParame, token)["data"].isNull());
    EXPECT_EQ(send(SAShareRequest::recieveQrShareWithParame, {{"shareToken", "made-up"}})["code"].integerValue(), 1002);
    // A share received by code needs no separate acceptance: the device is in the receiver's list
    // straight away, unlike one offered by phone.
    EXPECT_EQ(listed(deviceList(), shed.serial)["shareType"].stringValue(), "SHARED");
}

// The first frames a device sends after a hello and login made of a live address's members: nothing when the
// connection fails or goes quiet for two seconds.
std::vector<::DeviceStream::StreamFrame> framesAfterLogin(const PlistValue& address, int count) {
    // Connects, sends hello and login, and collects frames until `count` are there. It reports
    // trouble through the number of frames alone: a failed connection gives none, and one that
    // ends or falls silent later gives those read so far, so callers must check the size before
    // they index.
    std::vector<::DeviceStream::StreamFrame> frames;
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // Connects to the loopback address whatever the "ip" member says, and takes only the port from
    // the live address. Both values have to be in network byte order.
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(uint16_t(address["port"].integerValue()));
    if (::connect(socket, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(socket);
        return frames;
    }
    // The service names channels from 0, the device from 1.
    const nlohmann::json hello{{"sn", address["deviceSn"].stringValue()},
                               {"channel", address["channelId"].integerValue() + 1},
                               {"stream", "sub"}};
    // The login comes from the live address itself, so a wrong user or password handed out by the
    // service shows up as a refused stream.
    const nlohmann::json login{{"user", address["user"].stringValue()},
                               {"password", address["password"].stringValue()}};
    // The hello has to go first, because it names the device and channel the login is for. Both
    // are sent one after the other without waiting for a reply in between.
    for (const auto& [kind, payload] : {std::pair{::DeviceStream::StreamFrameKind::Hello, hello.dump()},
                                        std::pair{::DeviceStream::StreamFrameKind::Auth, login.dump()}}) {
        ::DeviceStream::StreamFrame frame;
        frame.kind = kind;
        frame.payload.assign(payload.begin(), payload.end());
        // Sent with MSG_NOSIGNAL, so a connection the device has already closed gives an error
        // here and not a SIGPIPE, which would end the whole test program.
        const auto bytes = ::DeviceStream::encodeStreamFrame(frame);
        ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    ::DeviceStream::StreamParser parser;
    while (int(frames.size()) < count) {
        // The parser is emptied before anything more is read, since one read can bring several
        // frames. Reading first could mean waiting for data although the wanted frame is already
        // there.
        if (auto frame = parser.nextFrame()) {
            frames.push_back(std::move(*frame));
            continue;
        }
        pollfd poller{socket, POLLIN, 0};
        uint8_t buffer[65536];
        // Waits up to 10000 ms, ten seconds, each time for more bytes. A timeout and an error both
        // end the loop, as does a parser that can no longer make sense of the stream.
        if (parser.hasFailed() || ::poll(&poller, 1, 10000) <= 0) break;
        const ssize_t read = ::recv(socket, buffer, sizeof buffer, 0);
        // Zero means that the device closed the connection and a negative value is an error. They
        // are tested first because a negative count turned into `size_t` would be a huge length
        // for `feed`.
        if (read <= 0 || !parser.feed(buffer, size_t(read))) break;
    }
    ::close(socket);
    return frames;
}

// A live address the service hands out opens the channel's stream on the simulated device, a shared camera's
// too (with its share's own login).
TEST_F(DeviceTablesTest, ALiveAddressOpensTheChannelsStream) {
    signInDemo();
    // Pairs each device with the operation that asks for its live address, so both live request
    // paths are covered.
    const std::vector<std::pair<Operation, std::string>> cases{
        {SAVideoRequest::getCloudDeviceRealtimeWithParame, kDemoRecorder},
        {SAVideoRequest::getDeviceRealtimeWithParame, kCloudCamera},
        {SAVideoRequest::getCloudDeviceRealtimeWithParame, kSharedCamera}};
    for (const auto& [operation, serial] : cases) {
        SCOPED_TRACE(serial);
        const PlistValue reply =
            send(operation, {{"deviceChannels", NSArray{NSDictionary{{"deviceSn", serial}, {"channelId", 0}}}}});
        ASSERT_EQ(reply["data"][0]["code"].integerValue(), 1000) << reply.description();
        const auto frames = framesAfterLogin(reply["data"][0], 2);
        // A refused login or a silent channel gives fewer frames, and the checks below would then
        // index past the end.
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].kind, ::DeviceStream::StreamFrameKind::Control);
        // The first frame is the device's answer to the login. When it has no "result", the
        // default -1 makes the comparison fail, so a missing member is not taken for success.
        EXPECT_EQ(nlohmann::json::parse(frames[0].payload.begin(), frames[0].payload.end()).value("result", -1), 0);
        EXPECT_EQ(frames[1].kind, ::DeviceStream::StreamFrameKind::Video);
        // The stream must open with a keyframe, since a decoder cannot start from a frame that
        // refers to earlier ones.
        EXPECT_TRUE(frames[1].isKeyframe());
    }
}

// The demo account's world plays as it is seeded: every channel of every device, its own, the recorder's sixteen and
// the shared camera's, opens its stream with the login its live address carries; the offline camera is told as
// offline.
TEST_F(DeviceTablesTest, EveryChannelOfTheDemoAccountsDevicesPlaysWithTheLoginOfItsLiveAddress) {
    signInDemo();
    // The seeded devices whose streams are tried. The list may also contain devices that other
    // tests have added to the shared service, and those are skipped below.
    const std::set<std::string> world{"NBV100000001", "NBV200000002", kCloudCamera,
                                      kRecorder,      kSharedCamera,  kOfflineCamera};
    std::set<std::string> seen;
    int streams = 0;
    const PlistValue list = deviceList();
    for (const auto& device : list.arrayValue()) {
        const std::string serial = device["deviceSn"].stringValue();
        if (!world.count(serial)) continue;  // added by another test
        SCOPED_TRACE(serial);
        seen.insert(serial);
        // The window manager's choice of path.
        const Operation operation = device["accessProtocol"].stringValue() == "PUBLICCLOUD"
                                        ? SAVideoRequest::getDeviceRealtimeWithParame
                                        : SAVideoRequest::getCloudDeviceRealtimeWithParame;
        // Asks for all channels of a device in a single request, so the recorder's sixteen come
        // back as sixteen entries, each with its own code and address.
        PlistValue channels = PlistValue::array();
        for (const auto& channel : device["channelList"].arrayValue())
            channels.append(NSDictionary{{"deviceSn", serial}, {"channelId", channel["channelId"]}, {"streamId", 1}});
        const PlistValue reply = send(operation, {{"deviceChannels", channels}});
        ASSERT_EQ(reply["data"].count(), channels.count()) << reply.description();
        // Without this a device with no channels would pass unnoticed, because the loop over its
        // addresses would not run.
        ASSERT_GT(channels.count(), 0u);
        for (const auto& address : reply["data"].arrayValue()) {
            SCOPED_TRACE(address["channelId"].description());
            // The refusal stands in the channel's entry. No connection is tried for this camera,
            // and it does not count towards `streams`, though it has been recorded in `seen`.
            if (serial == kOfflineCamera) {
                EXPECT_EQ(address["code"].integerValue(), 3004);
                continue;
            }
            ASSERT_EQ(address["code"].integerValue(), 1000) << address.description();
            const auto frames = framesAfterLogin(address, 2);
            ASSERT_EQ(frames.size(), 2u);
            EXPECT_EQ(nlohmann::json::parse(frames[0].payload.begin(), frames[0].payload.end()).value("result", -1), 0);
            EXPECT_EQ(frames[1].kind, ::DeviceStream::StreamFrameKind::Video);
            ++streams;
        }
    }
    // Shows that no seeded device was missing from the list; the loop alone would not notice one
    // that is absent.
    EXPECT_EQ(seen, world);
    // The terms follow the order of `world`, with the recorder's 16 in fourth place, and make 23
    // streams. The offline camera adds none.
    EXPECT_EQ(streams, 1 + 4 + 1 + 16 + 1);
}

}  // namespace
