// The life of a share on the service: offers by phone number and their refusals, each side's state changes,
// the 48-hour time-out, what each side's lists show in each state, the replies' shapes, the personal
// message, to-do and push every change makes, the owner's cancel-all and share codes, and the rewrite of the
// one state an older service knew.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "support/LocalCloud.h"
#include "support/TestSupport.h"
#include "tools/localcloud/CloudClient.h"
#include "tools/localcloud/SharedCloudTest.h"

using nlohmann::json;
using namespace NimbravaTest;

namespace {

// Shared by the accounts these tests make, so the migration test can sign its receiver in again
// after a restart with nothing but the kept name.
constexpr const char* kPassword = "Share-States-1";
// Walked in this order by TheDeviceListsFollowTheState. INIT and ACCEPT are the two in force: they
// fill places on a device and make the owner's card read "SHARING". The other four are ended
// states.
constexpr const char* kStates[] = {"INIT", "ACCEPT", "IGNORE", "AUTO_CANCEL", "SHARE_CANCEL", "SHARED_CANCEL"};

// An 11-digit phone number no other account of this process has.
std::string freshPhone() {
    // The count lives as long as the process, so fixtures built one after another still get
    // different numbers.
    static int count = 0;
    char digits[16];
    // Three fixed digits, four from the process id and four from the count make 11. With process
    // id 54321 the first call gives 136, 4321 and 0001, so "13643210001". The remainders keep each
    // part at four digits, and the buffer of 16 has room for the closing zero.
    std::snprintf(digits, sizeof digits, "136%04d%04d", int(getpid() % 10000), ++count % 10000);
    return digits;
}

// An owner with a phone and a camera (or recorder), and a receiver with a phone, each signed in with a phone
// that takes its pushes.
struct Sides {
    // The order matters: the accounts must exist before the device names its owner and before the
    // sign-ins, and each push registration needs the token its sign-in returned. A type and
    // channel count other than the defaults give a recorder.
    explicit Sides(LocalCloud& cloud, const std::string& type = "IPC", int channels = 1) : cloud(cloud) {
        static int serial = 0;
        // Keeps the names of several Sides on one cloud apart, as when a test builds a recorder's
        // Sides beside the fixture's own. The third one in process 54321 gets "3S54321" and the
        // device "SHST3S54321".
        const std::string suffix = std::to_string(++serial) + "S" + std::to_string(getpid() % 100000);
        owner = "share-owner" + suffix + "@example.test";
        receiver = "share-receiver" + suffix + "@example.test";
        ownerPhone = freshPhone();
        receiverPhone = freshPhone();
        device = "SHST" + suffix;
        cloud.setPhoneAccount(owner, kPassword, ownerPhone);
        cloud.setPhoneAccount(receiver, kPassword, receiverPhone);
        cloud.addDevice({device, "state-cam-1", "Hall", type, "PUBLICCLOUD", "admin", channels, true, owner, ""});
        ownerToken = client.signIn(owner, kPassword, "owner-phone-" + suffix);
        receiverToken = client.signIn(receiver, kPassword, "receiver-phone-" + suffix);
        ownerPush = registerPush(ownerToken);
        receiverPush = registerPush(receiverToken);
    }
    // Works in two steps: the first call, made without an account, yields a push token, and the
    // second, made with the account's token, ties that push token to the account. The check is an
    // EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    std::string registerPush(const std::string& token) {
        const std::string pushToken = client.call("POST", "/push/register").data()["deviceToken"];
        EXPECT_EQ(client.call("POST", "/v1/ums/upload_userInfo",
                              {{"thirdToken", pushToken}, {"tokenType", "IOS"}, {"appType", "IOS"}, {"language", "en"}}, token)
                      .code(),
                  1000);
        return pushToken;
    }
    // Returns the reply unchecked, so a test can expect a refusal as easily as a success. The same
    // holds for asReceiver.
    CloudReply asOwner(const std::string& path, const json& body = json::object()) {
        return client.call("POST", path, body, ownerToken);
    }
    CloudReply asReceiver(const std::string& path, const json& body = json::object()) {
        return client.call("POST", path, body, receiverToken);
    }
    // Offers this side's device to a phone number. The text goes out as the account unchanged,
    // which lets a test send a name where a number belongs.
    CloudReply offer(const std::string& phone, const json& permission = nullptr) {
        json body = {{"deviceSn", device}, {"account", phone}};
        // Without a permission argument the member is left out of the request altogether; it is
        // not sent as null.
        if (!permission.is_null()) body["permission"] = permission;
        return asOwner("/v1/udms/device/share/add", body);
    }
    std::string status(const std::string& number) {
        // An empty dictionary names nothing to change, so the call serves as a read of the share's
        // record. It asks the cloud object directly and needs no token, which lets a test look at
        // a share after a refused request without sending another one.
        return cloud.setShare(number, PlistValue::dictionary({}))["shareStatus"].stringValue();
    }
    // What waited for a phone's push token, taken.
    json pushes(const std::string& pushToken) {
        // A wait of 0 asks for what is there now, so expecting no push does not hold a test up.
        const CloudReply polled = client.call("GET", "/push/poll", {{"deviceToken", pushToken}, {"wait", "0"}});
        EXPECT_EQ(polled.code(), 1000) << polled.body;
        // Data of another kind, such as null, becomes an empty array, so callers can count the
        // result without a check of their own.
        return polled.data().is_array() ? polled.data() : json::array();
    }
    json messages(const std::string& token) {
        // One page of up to 50 messages. Callers take index 0 as the newest, and the time-out test
        // compares two sizes, which works only while an account holds fewer messages than the page
        // takes.
        return client.call("POST", "/v1/uac/personal_msg/list", {{"pageSize", 50}}, token).data()["items"];
    }
    bool listed(const std::string& token) {
        const json list = client.call("POST", "/v1/udms/device/list", json::object(), token).data()["deviceList"];
        // Looks for this device by serial and passes over others, since an account may hold
        // several: in the list-shape test the receiver also accepts a recorder.
        for (const auto& item : list)
            if (item["deviceSn"] == device) return true;
        return false;
    }
    // The share type on the owner's card for this device. When the device is missing from the list
    // the result is an empty string, which matches neither "SHARING" nor "INIT", so a test
    // comparing with either one fails.
    std::string ownersCard() {
        const json list = client.call("POST", "/v1/udms/device/list", json::object(), ownerToken).data()["deviceList"];
        for (const auto& item : list)
            if (item["deviceSn"] == device) return item["shareType"];
        return {};
    }

    // Not owned: the cloud has to outlive this object. It must also stay declared above the
    // client, whose initializer uses it, because members are initialized in the order of their
    // declaration.
    LocalCloud& cloud;
    CloudClient client{cloud};
    std::string owner, receiver, ownerPhone, receiverPhone, device, ownerToken, receiverToken, ownerPush, receiverPush;
};

// gtest builds a new fixture object for each test, so each starts with its own two accounts and a
// device that has no shares, whatever other tests left on the cloud. The member is initialized
// before SetUp runs, so cloud() must already work at that point.
class LocalCloudShareStatesTest : public SharedCloudTest {
protected:
    Sides sides{cloud()};
};

// The receiver is found by its bound phone only; each refusal has its own code.
TEST_F(LocalCloudShareStatesTest, AnOfferGoesToTheAccountOfAPhoneNumberAndEachRefusalHasItsCode) {
    // An account made without a phone. Offering to it by name shows that a name does not stand in
    // for a missing number.
    const std::string stranger = "name-only" + sides.device + "@example.test";
    cloud().setAccount(stranger, kPassword);
    // The unknown number starts with 130 while freshPhone's start with 136, so no account made
    // here can have it. Names get the same 2201 as an unknown number, and only the owner's own
    // phone gets 3038.
    const struct {
        const char* what;
        std::string account;
        long long code;
    } refused[] = {{"a number no account has", "13000000000", 2201},
                   {"an account's name instead of its phone", sides.receiver, 2201},
                   {"an account without a phone, by its name", stranger, 2201},
                   {"the owner's own number", sides.ownerPhone, 3038}};
    for (const auto& item : refused) {
        SCOPED_TRACE(item.what);
        EXPECT_EQ(sides.offer(item.account).code(), item.code);
    }
    // None of the refused offers may leave a share behind. This also gives the offer below a clean
    // start.
    EXPECT_EQ(sides.asOwner("/v1/udms/device/share/list", {{"deviceSn", sides.device}}).data()["shareCount"], 0);

    const CloudReply offered = sides.offer(sides.receiverPhone);
    ASSERT_EQ(offered.code(), 1000) << offered.body;
    const std::string number = offered.data()["shareNumber"];
    EXPECT_EQ(sides.status(number), "INIT");
    EXPECT_EQ(sides.offer(sides.receiverPhone).code(), 3008) << "an offer in force is not made twice";

    // An ended share of the same receiver starts again as a new offer.
    cloud().setShareStatus(number, "IGNORE");
    // The new offer must come with a number of its own, so the ended share is not reopened under
    // its old one.
    const CloudReply again = sides.offer(sides.receiverPhone);
    ASSERT_EQ(again.code(), 1000) << again.body;
    EXPECT_NE(again.data()["shareNumber"], number);
    EXPECT_EQ(sides.status(again.data()["shareNumber"]), "INIT");
}

// Ten offered or accepted shares fill a device; ended ones do not count.
TEST_F(LocalCloudShareStatesTest, TenSharesInForceFillADeviceAndEndedOnesDoNotCount) {
    std::vector<std::string> numbers;
    // Even indexes are accepted and odd ones offered: five ACCEPT and four INIT, nine places
    // taken. Both kinds have to count, or the refusal further down would not come.
    for (int i = 0; i < 9; ++i) {
        const std::string account = "filler" + std::to_string(i) + sides.device + "@example.test";
        cloud().setAccount(account, kPassword);
        numbers.push_back(cloud().addShare(sides.device, account, i % 2 ? "INIT" : "ACCEPT"));
    }
    const std::string ended = "ended" + sides.device + "@example.test";
    cloud().setAccount(ended, kPassword);
    // If ended shares counted, this one would be the tenth and the receiver's offer below would be
    // refused instead of accepted.
    cloud().addShare(sides.device, ended, "SHARE_CANCEL");
    const CloudReply tenth = sides.offer(sides.receiverPhone);
    ASSERT_EQ(tenth.code(), 1000) << tenth.body;
    const std::string late = freshPhone();
    // This account needs a phone because it is reached through a real offer. The fillers were
    // added directly by account name and do without one.
    cloud().setPhoneAccount("late" + sides.device + "@example.test", kPassword, late);
    EXPECT_EQ(sides.offer(late).code(), 3052);
    const json listed = sides.asOwner("/v1/udms/device/share/list", {{"deviceSn", sides.device}}).data();
    // Nine fillers, the ended share and the receiver's offer make 11. The free places are counted
    // from shares in force only: 10 minus 9 minus 1 leaves 0.
    EXPECT_EQ(listed["shareCount"], 11) << "every state is listed";
    EXPECT_EQ(listed["sharedList"][0]["freeMaxShareCount"], 0);
    // A withdrawn share frees a place.
    ASSERT_EQ(sides.asOwner("/v1/udms/device/share/updateShareStatus", {{"shareNumber", numbers[0]}, {"shareStatus", "SHARE_CANCEL"}})
                  .code(),
              1000);
    EXPECT_EQ(sides.offer(late).code(), 1000);
}

// Each side makes only its own changes: the receiver answers, removes what it holds or what ended; the owner
// withdraws a share in force. Anything else is 1001 and changes nothing; a stranger is told 3007.
TEST_F(LocalCloudShareStatesTest, EachSideMakesOnlyItsOwnTransitions) {
    enum Side { Owner, Receiver, Stranger };
    // Each row gives the starting state, who asks, the state asked for and the expected code. A
    // new rule for a change needs its row here, for the allowed side as well as for the side that
    // must be refused.
    const struct {
        const char* from;
        Side side;
        const char* to;
        long long code;
    } cases[] = {
        {"INIT", Receiver, "ACCEPT", 1000},         {"INIT", Receiver, "IGNORE", 1000},
        {"ACCEPT", Receiver, "SHARED_CANCEL", 1000}, {"IGNORE", Receiver, "SHARED_CANCEL", 1000},
        {"AUTO_CANCEL", Receiver, "SHARED_CANCEL", 1000}, {"SHARE_CANCEL", Receiver, "SHARED_CANCEL", 1000},
        {"INIT", Owner, "SHARE_CANCEL", 1000},       {"ACCEPT", Owner, "SHARE_CANCEL", 1000},
        // The receiver never withdraws, the owner never answers.
        {"INIT", Receiver, "SHARE_CANCEL", 1001},    {"ACCEPT", Receiver, "SHARE_CANCEL", 1001},
        {"INIT", Owner, "ACCEPT", 1001},             {"INIT", Owner, "IGNORE", 1001},
        {"ACCEPT", Owner, "SHARED_CANCEL", 1001},
        // Nothing comes back, and the service's own states are not the application's to send.
        {"IGNORE", Receiver, "ACCEPT", 1001},        {"SHARE_CANCEL", Receiver, "ACCEPT", 1001},
        {"SHARED_CANCEL", Receiver, "SHARED_CANCEL", 1001}, {"ACCEPT", Receiver, "ACCEPT", 1001},
        {"INIT", Receiver, "SHARED_CANCEL", 1001},   {"ACCEPT", Owner, "INIT", 1001},
        {"INIT", Owner, "AUTO_CANCEL", 1001},        {"ACCEPT", Receiver, "SHARED", 1001},
        {"SHARE_CANCEL", Owner, "SHARE_CANCEL", 1001},
        {"ACCEPT", Stranger, "SHARED_CANCEL", 3007},
    };
    // Signed in but on neither end of the share. Its row asks for a change the receiver could
    // make, so the 3007 comes from who asks and not from the state.
    const std::string stranger = "stranger" + sides.device + "@example.test";
    cloud().setAccount(stranger, kPassword);
    const std::string strangerToken = sides.client.signIn(stranger, kPassword);
    for (const auto& item : cases) {
        const std::string side = item.side == Owner ? "owner" : item.side == Receiver ? "receiver" : "stranger";
        SCOPED_TRACE(std::string(item.from) + " -> " + item.to + " by the " + side);
        // Puts the share straight into the starting state, so a row does not depend on the
        // requests that would lead there or on what the row before it left.
        const std::string number = cloud().addShare(sides.device, sides.receiver, item.from);
        const std::string& token =
            item.side == Owner ? sides.ownerToken : item.side == Receiver ? sides.receiverToken : strangerToken;
        const CloudReply reply = sides.client.call("POST", "/v1/udms/device/share/updateShareStatus",
                                                   {{"shareNumber", number}, {"shareStatus", item.to}}, token);
        EXPECT_EQ(reply.code(), item.code) << reply.body;
        // The stored state is checked as well as the code: a refused change must leave the
        // starting state, and an accepted one must have reached the state asked for.
        EXPECT_EQ(sides.status(number), item.code == 1000 ? item.to : item.from);
    }
}

// The receiver has the device only while it accepted the share; the owner's card reads "SHARING" while one is
// offered or accepted.
TEST_F(LocalCloudShareStatesTest, TheDeviceListsFollowTheState) {
    for (const char* state : kStates) {
        SCOPED_TRACE(state);
        // Used again for the same device and receiver on each pass. The list sizes below rely on
        // one share being left for the pair: if the earlier ones stayed, the fifth pass would find
        // more than one.
        cloud().addShare(sides.device, sides.receiver, state);
        const std::string status = state;
        EXPECT_EQ(sides.listed(sides.receiverToken), status == "ACCEPT");
        // The word INIT has two meanings here. As a share's state it is an open offer, for which
        // the card reads "SHARING"; as the card's share type it means that nothing is in force,
        // which is what an ignored or cancelled share gives.
        EXPECT_EQ(sides.ownersCard(), status == "ACCEPT" || status == "INIT" ? "SHARING" : "INIT");
        // The receiver's list of shares leaves out what it removed.
        const json toMe = sides.asReceiver("/v1/udms/device/share/shareToMe", {{"deviceSn", sides.device}}).data();
        // Shares that were ignored, timed out or withdrawn by the owner stay in the receiver's
        // list. They go once the receiver removes them, which is SHARED_CANCEL.
        EXPECT_EQ(toMe.size(), status == "SHARED_CANCEL" ? 0u : 1u) << toMe.dump();
        // The owner's device items count only shares in force.
        const json mine = sides.asOwner("/v1/udms/device/share/myShare").data();
        // Looks at the device items, not at the shares: with nothing in force the device has no
        // item at all, instead of one with a count of 0.
        EXPECT_EQ(mine.size(), status == "ACCEPT" || status == "INIT" ? 1u : 0u) << mine.dump();
    }
}

// An offer not answered in 48 hours times out at the next share request: its owner is told, the receiver's to-do
// goes and the owner's card no longer reads "SHARING".
TEST_F(LocalCloudShareStatesTest, AnOfferTimesOutAfter48Hours) {
    const CloudReply offered = sides.offer(sides.receiverPhone);
    ASSERT_EQ(offered.code(), 1000);
    const std::string number = offered.data()["shareNumber"];
    const json todos = sides.client.call("POST", "/v1/uac/personal_todo/list", json::object(), sides.receiverToken).data()["items"];
    // Exactly one to-do, from the offer just made. It is the one that has to be gone after the
    // time-out.
    ASSERT_EQ(todos.size(), 1u) << todos.dump();
    EXPECT_TRUE(todos[0]["content"].is_string());
    EXPECT_TRUE(todos[0]["createTime"].is_string());
    EXPECT_EQ(sides.client.call("POST", "/v1/uac/msg/badges", json::object(), sides.receiverToken).data()["todoCount"], 1);

    // Sets the share's age in seconds so that the test need not wait: 47 * 3600 is 169,200, an
    // hour short of the limit of 172,800.
    cloud().setShareAge(number, 47 * 3600);
    // The reply does not matter here, but the request does. Offers time out when a share request
    // comes in, so without one the INIT below would prove nothing.
    sides.asOwner("/v1/udms/device/share/list", {{"deviceSn", sides.device}});
    EXPECT_EQ(sides.status(number), "INIT");
    // Taken after the early request and before the late one, so the single message expected below
    // can only come from the time-out.
    const size_t before = sides.messages(sides.ownerToken).size();

    // 172,801 seconds, one past the limit. The list reply itself must already show AUTO_CANCEL, so
    // the time-out has to happen before the reply is put together.
    cloud().setShareAge(number, 48 * 3600 + 1);
    EXPECT_EQ(sides.asOwner("/v1/udms/device/share/list", {{"deviceSn", sides.device}}).data()["sharedList"][0]["shareStatus"],
              "AUTO_CANCEL");
    EXPECT_TRUE(sides.client.call("POST", "/v1/uac/personal_todo/list", json::object(), sides.receiverToken).data()["items"].empty());
    EXPECT_EQ(sides.ownersCard(), "INIT");
    const json told = sides.messages(sides.ownerToken);
    ASSERT_EQ(told.size(), before + 1) << told.dump();
    // The detail travels as a string that holds JSON, hence the parse before a member can be read.
    EXPECT_EQ(json::parse(told[0]["shareDetail"].get<std::string>())["shareStatus"], "AUTO_CANCEL");
    // Too late to accept.
    EXPECT_EQ(sides.asReceiver("/v1/udms/device/share/updateShareStatus", {{"shareNumber", number}, {"shareStatus", "ACCEPT"}})
                  .code(),
              1001);
}

// Every change tells the other side: a personal message carrying the share as the detail page reads it, and a
// push; an offer's push opens the my-shares page (msgType 2).
TEST_F(LocalCloudShareStatesTest, EveryChangeTellsTheOtherSideByMessageAndPush) {
    // Takes whatever already waits on both phones, so the count of exactly one push in each step
    // below starts from nothing.
    sides.pushes(sides.ownerPush);
    sides.pushes(sides.receiverPush);
    const CloudReply offered = sides.offer(sides.receiverPhone, {{"view", true}, {"ptz", true}});
    ASSERT_EQ(offered.code(), 1000);
    const std::string number = offered.data()["shareNumber"];
    // Adds the share's number to a copy of the body and sends it as the given side. The ASSERT
    // ends only this lambda: after a failed change the step's own checks still run and fail as
    // well.
    const auto change = [&](const std::string& token, const std::string& path, const json& body) {
        json full = body;
        full["shareNumber"] = number;
        const CloudReply reply = sides.client.call("POST", "/v1/udms/device/share/" + path, full, token);
        ASSERT_EQ(reply.code(), 1000) << path << ": " << reply.body;
    };
    // The steps depend on their order, since each works on the state the one before it left: INIT,
    // ACCEPT, ACCEPT with other permissions, SHARE_CANCEL. The first does nothing because the
    // offer is made above, where its number is needed for the later ones. The flag says which side
    // must be told, which is the one that did not act.
    const struct {
        const char* what;
        std::function<void()> act;
        bool toReceiver;
        const char* status;
        int msgType;
    } steps[] = {
        {"the offer", [] {}, true, "INIT", 2},
        {"the acceptance", [&] { change(sides.receiverToken, "updateShareStatus", {{"shareStatus", "ACCEPT"}}); }, false,
         "ACCEPT", 1},
        {"new permissions", [&] { change(sides.ownerToken, "updatePermission", {{"permission", {{"view", true}}}}); }, true,
         "ACCEPT", 1},
        {"the withdrawal", [&] { change(sides.ownerToken, "updateShareStatus", {{"shareStatus", "SHARE_CANCEL"}}); }, true,
         "SHARE_CANCEL", 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        const std::string& token = step.toReceiver ? sides.receiverToken : sides.ownerToken;
        // Read after the step has acted, so index 0 is the message this step caused.
        const json messages = sides.messages(token);
        ASSERT_FALSE(messages.empty());
        const json& message = messages[0];
        for (const char* member : {"msgContent", "createTime", "msgUuid", "shareDetail", "readStatus"})
            EXPECT_TRUE(message[member].is_string()) << member << ": " << message.dump();
        EXPECT_TRUE(message["id"].is_number_integer());
        const json detail = json::parse(message["shareDetail"].get<std::string>());
        EXPECT_EQ(detail["shareStatus"], step.status);
        EXPECT_EQ(detail["deviceSn"], sides.device);
        // The two names differ by one letter: sharedUserInfo is the receiver, shareUserInfo the
        // owner. They stay that way round whichever side the message goes to.
        EXPECT_EQ(detail["sharedUserInfo"]["account"], sides.receiverPhone);
        EXPECT_EQ(detail["shareUserInfo"]["account"], sides.ownerPhone);
        EXPECT_TRUE(detail["permission"].is_object());
        // The other side's phone hears of it; this side's own phone does not.
        const json pushed = sides.pushes(step.toReceiver ? sides.receiverPush : sides.ownerPush);
        // Polling takes the pushes away, so a count of one in each step means one for this change
        // and none left over from the last.
        ASSERT_EQ(pushed.size(), 1u) << pushed.dump();
        EXPECT_TRUE(sides.pushes(step.toReceiver ? sides.ownerPush : sides.receiverPush).empty());
        EXPECT_EQ(pushed[0]["message_type"], "device_share_message");
        const json& data = pushed[0]["message_body"]["messageData"];
        EXPECT_EQ(data["msgType"], step.msgType);
        // The push and the stored message must point to the same thing: the push's msgId is the
        // message's msgUuid, and both carry the same detail string.
        EXPECT_EQ(data["msgId"], message["msgUuid"]);
        EXPECT_EQ(data["shareDetail"], message["shareDetail"]);
        EXPECT_TRUE(pushed[0]["aps"]["alert"]["body"].is_string());
    }
    // The receiver was told of the offer, the permissions and the withdrawal, so index 1 is the
    // permissions. The offer had ptz on and the change sent only view, so ptz must now be false: a
    // permission left out is switched off, not kept.
    EXPECT_EQ(json::parse(sides.messages(sides.receiverToken)[1]["shareDetail"].get<std::string>())["permission"]["ptz"], false)
        << "the permission message carries the new set";
}

// The three lists and the code's detail in the shapes the pages read, each member by name and type.
TEST_F(LocalCloudShareStatesTest, TheListsCarryTheMembersThePagesRead) {
    // A second owner with a recorder of four channels on the same cloud. Its device is shared with
    // the first pair's receiver below, so that receiver holds shares from two owners.
    Sides recorder(cloud(), "NVR", 4);
    // The voice permission is sent as the number 1. The list further down must give it back as
    // true, because the pages read booleans.
    const CloudReply offered = sides.offer(sides.receiverPhone, {{"view", true}, {"voice", 1}});
    ASSERT_EQ(offered.code(), 1000);
    ASSERT_EQ(sides.client
                  .call("PUT", sides.client.accountPath("/user/icon"), {{"fileName", "avatar_receiver.png"}}, sides.receiverToken)
                  .code(),
              1000);
    // The address is made by the service from the file name, so the test reads it from the account
    // and compares the owner's list with that.
    const std::string icon =
        sides.client.call("GET", sides.client.accountPath("/user/info"), json::object(), sides.receiverToken).data()["icon"];
    // A search limited to position 0 finds the text only at the very start, so this checks the
    // beginning of the address.
    ASSERT_EQ(icon.rfind("https://", 0), 0u) << icon;
    ASSERT_EQ(sides.client
                  .call("POST", "/v1/udms/device/share/updateSharedNickName",
                        {{"shareNumber", offered.data()["shareNumber"]}, {"nickname", "Grandma"}}, sides.ownerToken)
                  .code(),
              1000);

    const json list = sides.asOwner("/v1/udms/device/share/list", {{"deviceSn", sides.device}}).data();
    EXPECT_EQ(list["deviceSn"], sides.device);
    EXPECT_EQ(list["deviceName"], "Hall");
    EXPECT_EQ(list["shareCount"], 1);
    ASSERT_EQ(list["sharedList"].size(), 1u);
    const json& item = list["sharedList"][0];
    EXPECT_EQ(item["sharedUserInfo"]["nickname"], "Grandma");
    EXPECT_EQ(item["sharedUserInfo"]["account"], sides.receiverPhone);
    EXPECT_EQ(item["sharedUserInfo"]["headPictureUrl"], icon);
    EXPECT_TRUE(item["sharedUserInfo"]["userId"].is_string());
    // Compares the whole object: all six members must be there and no others. The offer named two
    // of them, and the four it left out come back as false.
    EXPECT_EQ(item["permission"], json({{"view", true}, {"voice", true}, {"localRecord", false}, {"ptz", false},
                                        {"cloudRecord", false}, {"alarmMsg", false}}));
    EXPECT_EQ(item["shareStatus"], "INIT");
    EXPECT_EQ(item["shareNumber"], offered.data()["shareNumber"]);
    EXPECT_TRUE(item["shareCount"].is_number_integer());
    // One offer is in force, so 10 minus 1 leaves 9.
    EXPECT_EQ(item["freeMaxShareCount"], 9);

    // A receiver without an avatar: an empty address.
    cloud().addShare(recorder.device, sides.receiver, "ACCEPT");
    // An empty file name takes the avatar away again. The list must then still carry the member as
    // an empty string.
    ASSERT_EQ(sides.client.call("PUT", sides.client.accountPath("/user/icon"), {{"fileName", ""}}, sides.receiverToken).code(),
              1000);
    const json recorded = recorder.asOwner("/v1/udms/device/share/list", {{"deviceSn", recorder.device}}).data();
    EXPECT_EQ(recorded["sharedList"][0]["sharedUserInfo"]["headPictureUrl"], "");

    const json mine = recorder.asOwner("/v1/udms/device/share/myShare", {{"deviceSn", recorder.device}}).data();
    ASSERT_EQ(mine.size(), 1u);
    for (const char* member : {"deviceName", "deviceSn", "deviceType", "accessProtocol"})
        EXPECT_TRUE(mine[0][member].is_string()) << member;
    EXPECT_EQ(mine[0]["shareCount"], 1);
    EXPECT_EQ(mine[0]["freeMaxShareCount"], 9);
    ASSERT_EQ(mine[0]["channelList"].size(), 4u);
    // Channel numbers start at 0 and follow the order of the list, so four channels give 0 to 3.
    // The recorder's one share is counted on each of them.
    for (int channel = 0; channel < 4; ++channel) {
        const json& entry = mine[0]["channelList"][size_t(channel)];
        EXPECT_EQ(entry["channelId"], channel);
        EXPECT_TRUE(entry["channelName"].is_string());
        EXPECT_TRUE(entry["channelType"].is_string());
        EXPECT_EQ(entry["shareCount"], 1);
    }
    EXPECT_FALSE(sides.asOwner("/v1/udms/device/share/myShare").data()[0].contains("channelList")) << "a camera has none";

    // No serial is sent this time, so shares of both devices come back, unlike the calls elsewhere
    // that name one device.
    const json toMe = sides.asReceiver("/v1/udms/device/share/shareToMe").data();
    ASSERT_EQ(toMe.size(), 2u);
    EXPECT_EQ(toMe[0]["deviceSn"], recorder.device) << "newest first";
    for (const auto& share : toMe) {
        for (const char* member : {"deviceName", "deviceSn", "channelName", "shareNumber", "shareStatus", "accessProtocol"})
            EXPECT_TRUE(share[member].is_string()) << member;
        EXPECT_TRUE(share["createTime"].is_number_integer());
        // A time in seconds would be around 1,700,000,000, far below this bound, so a wrong unit
        // fails the check.
        EXPECT_GT(share["createTime"].get<long long>(), 1'600'000'000'000LL) << "milliseconds since 1970";
        EXPECT_TRUE(share["permission"].is_object());
        EXPECT_TRUE(share["shareUserInfo"]["account"].is_string());
        EXPECT_TRUE(share["shareUserInfo"]["nickname"].is_string());
    }
    EXPECT_EQ(toMe[1]["shareUserInfo"]["account"], sides.ownerPhone);
}

// Only the owner changes permissions and nicknames; a nickname has 1 to 20 characters.
TEST_F(LocalCloudShareStatesTest, PermissionsAndNicknamesAreTheOwnersWithinTheirLimits) {
    const std::string number = cloud().addShare(sides.device, sides.receiver, "ACCEPT");
    // The limit counts characters and not bytes: each of the twenty Chinese characters takes three
    // bytes in UTF-8, 60 in all, and must still pass. The receiver's row uses a name of valid
    // length, so its 3007 can only come from the side that asks.
    const struct {
        const char* what;
        bool owner;
        std::string nickname;
        long long code;
    } names[] = {{"one character", true, "A", 1000},
                 {"twenty characters", true, std::string(20, 'n'), 1000},
                 {"twenty Chinese characters", true, [] {
                      std::string text;
                      for (int i = 0; i < 20; ++i) text += "\xE5\xA5\xB6";
                      return text;
                  }(), 1000},
                 {"empty", true, "", 1001},
                 {"twenty-one characters", true, std::string(21, 'n'), 1001},
                 {"by the receiver", false, "Me", 3007}};
    for (const auto& item : names) {
        SCOPED_TRACE(item.what);
        const CloudReply reply =
            sides.client.call("POST", "/v1/udms/device/share/updateSharedNickName", {{"shareNumber", number}, {"nickname", item.nickname}},
                              item.owner ? sides.ownerToken : sides.receiverToken);
        EXPECT_EQ(reply.code(), item.code) << reply.body;
    }
    // The share is still accepted here, so the refusal is about who asks. The owner's request
    // below sends the same permissions but meets an ended share, and gets 1001 instead.
    EXPECT_EQ(sides.asReceiver("/v1/udms/device/share/updatePermission", {{"shareNumber", number}, {"permission", {{"ptz", true}}}})
                  .code(),
              3007);
    cloud().setShareStatus(number, "SHARE_CANCEL");
    EXPECT_EQ(sides.asOwner("/v1/udms/device/share/updatePermission", {{"shareNumber", number}, {"permission", {{"ptz", true}}}})
                  .code(),
              1001)
        << "an ended share keeps its set";
}

// The owner's cancel ends every share in force of the device and voids its codes; ended shares stay as they were.
// A receiver's cancel removes only its own.
TEST_F(LocalCloudShareStatesTest, CancelEndsTheDevicesSharesAndItsCodes) {
    // One share in each kind of state that matters here: accepted, offered, and already ended by
    // the receiver's refusal.
    const std::string accepted = cloud().addShare(sides.device, sides.receiver, "ACCEPT");
    const std::string other = "other" + sides.device + "@example.test", third = "third" + sides.device + "@example.test";
    cloud().setAccount(other, kPassword);
    cloud().setAccount(third, kPassword);
    const std::string offered = cloud().addShare(sides.device, other, "INIT");
    const std::string ignored = cloud().addShare(sides.device, third, "IGNORE");
    const CloudReply code = sides.asOwner("/v1/udms/device/share/create_qrcode", {{"deviceSn", sides.device}});
    ASSERT_EQ(code.code(), 1000);

    // Gives {"deviceList": [{"deviceSn": ...}]}. Both sides send this same body, so it is the
    // token that decides what the cancel does.
    const json list = {{"deviceList", json::array({{{"deviceSn", sides.device}}})}};
    EXPECT_EQ(sides.asReceiver("/v1/udms/device/share/cancel", list).code(), 1000);
    EXPECT_EQ(sides.status(accepted), "SHARED_CANCEL");
    EXPECT_EQ(sides.status(offered), "INIT") << "a receiver removes only its own";

    // Puts the receiver's share back in force, so the owner's cancel has both an accepted share
    // and an offered one to end.
    cloud().setShareStatus(accepted, "ACCEPT");
    EXPECT_EQ(sides.asOwner("/v1/udms/device/share/cancel", list).code(), 1000);
    EXPECT_EQ(sides.status(accepted), "SHARE_CANCEL");
    EXPECT_EQ(sides.status(offered), "SHARE_CANCEL");
    // The share the receiver refused keeps its state: a cancel that wrote SHARE_CANCEL over
    // everything would fail here.
    EXPECT_EQ(sides.status(ignored), "IGNORE");
    EXPECT_FALSE(sides.listed(sides.receiverToken));
    const CloudReply detail =
        sides.asReceiver("/v1/udms/device/share/qrcode_detail", {{"shareToken", code.data()["shareToken"]}});
    // A voided code is not an error for the detail request: it succeeds with null data, so a
    // caller has to look at the data and not just at the code.
    EXPECT_EQ(detail.code(), 1000);
    EXPECT_TRUE(detail.data().is_null()) << "the code went with the shares";
}

// A code gives the device at once to one other account, and never to its owner (3038).
TEST_F(LocalCloudShareStatesTest, ACodeIsAcceptedAtOnceByAnotherAccountOnly) {
    // Leaves an offer open to the same receiver, so that taking the code meets a share that
    // already exists for the pair.
    const CloudReply offered = sides.offer(sides.receiverPhone);
    ASSERT_EQ(offered.code(), 1000);
    const CloudReply code = sides.asOwner("/v1/udms/device/share/create_qrcode",
                                          {{"deviceSn", sides.device}, {"permission", {{"view", true}, {"alarmMsg", true}}}});
    ASSERT_EQ(code.code(), 1000);
    const json token = {{"shareToken", code.data()["shareToken"]}};
    const json detail = sides.asReceiver("/v1/udms/device/share/qrcode_detail", token).data();
    EXPECT_EQ(detail["deviceSn"], sides.device);
    EXPECT_EQ(detail["deviceName"], "Hall");
    EXPECT_TRUE(detail["permission"]["alarmMsg"].get<bool>());
    EXPECT_EQ(detail["shareUserInfo"]["account"], sides.ownerPhone);
    EXPECT_TRUE(detail["shareUserInfo"]["nickname"].is_string());

    // Tried before the receiver's turn on purpose: the success that follows shows that the owner's
    // refused attempt does not use up the code.
    EXPECT_EQ(sides.asOwner("/v1/udms/device/share/receive_qrcode", token).code(), 3038);
    const CloudReply received = sides.asReceiver("/v1/udms/device/share/receive_qrcode", token);
    ASSERT_EQ(received.code(), 1000) << received.body;
    EXPECT_EQ(received.data()["deviceSn"], sides.device);
    // The open offer is taken by the code: one share, accepted, with the code's set.
    EXPECT_EQ(sides.status(received.data()["shareNumber"]), "ACCEPT");
    EXPECT_TRUE(sides.listed(sides.receiverToken));
    const json toMe = sides.asReceiver("/v1/udms/device/share/shareToMe").data();
    // Still one share. If the code had added its own beside the open offer, there would be two.
    ASSERT_EQ(toMe.size(), 1u);
    EXPECT_TRUE(toMe[0]["permission"]["alarmMsg"].get<bool>());
    EXPECT_EQ(sides.asReceiver("/v1/udms/device/share/receive_qrcode", token).code(), 1002) << "a code is used once";
    // Taking a code counts as an acceptance for the owner too, whose newest message must carry it.
    EXPECT_EQ(json::parse(sides.messages(sides.ownerToken)[0]["shareDetail"].get<std::string>())["shareStatus"], "ACCEPT");
}

// An older service's one state "SHARED" is an accepted share after start-up.
TEST(LocalCloudShareMigrationTest, TheOlderStateSharedBecomesAccept) {
    const std::string home = makeTemporaryDirectory("nimbrava-localcloud-");
    // Copied out of the block below, since the Sides that made them are gone by the time the
    // second cloud starts.
    std::string device, receiver, number;
    {
        // The block ends the first service before its database is opened by hand. Sides is
        // declared after the cloud it refers to, so it is destroyed first.
        LocalCloud first(true, home);
        Sides sides(first);
        number = first.addShare(sides.device, sides.receiver, "ACCEPT");
        device = sides.device;
        receiver = sides.receiver;
    }
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open((home + "/cloud.sqlite").c_str(), &database), SQLITE_OK);
    // Puts the row back into the older form: the old state name and no creation number, so the
    // time has to be recovered from the text kept beside it. The serial is made of letters and
    // digits only and can go into the statement unescaped.
    const std::string older = "UPDATE shares SET status = 'SHARED', created = 0 WHERE serial = '" + device + "';";
    ASSERT_EQ(sqlite3_exec(database, older.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(database);
    // The test's own connection is closed before the second cloud opens the same file.
    sqlite3_close(database);

    // Starting on the same directory is what sets off the rewrite. The receiver's account is kept
    // there too, so it signs in without being made again.
    LocalCloud cloud(true, home);
    CloudClient client(cloud);
    const std::string token = client.signIn(receiver, kPassword);
    const json toMe = client.call("POST", "/v1/udms/device/share/shareToMe", {{"deviceSn", device}}, token).data();
    ASSERT_EQ(toMe.size(), 1u) << toMe.dump();
    EXPECT_EQ(toMe[0]["shareStatus"], "ACCEPT");
    // The row held 0, so a value this large shows that the creation time was filled in, and in
    // milliseconds.
    EXPECT_GT(toMe[0]["createTime"].get<long long>(), 1'600'000'000'000LL) << "the creation time read from the kept text";
    bool listed = false;
    const json devices = client.call("POST", "/v1/udms/device/list", json::object(), token).data()["deviceList"];
    // The share must also work as an accepted one: the receiver has the device only in the state
    // ACCEPT, so finding it listed shows more than a changed name.
    for (const auto& item : devices) listed = listed || item["deviceSn"] == device;
    EXPECT_TRUE(listed);
    std::filesystem::remove_all(home);
}

}  // namespace
