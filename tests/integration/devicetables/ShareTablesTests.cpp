// The sharing request table against the local cloud service: every path sent through `SAShareRequest` by the
// owner and by a receiver with a phone, each member the sharing pages read checked by name and type, the
// bodies the service heard, and the faults the pages meet (codes, null "data", delays, drops) forced on each.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/network/road/ServiceClientTestSupport.h"
#include "network/requests/SAShareRequest.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

// A named namespace: in a unity batch the other files' helpers stand beside these.
namespace share_tables {

using NimbravaTest::Answers;
using NimbravaTest::ForcedReply;
using S = SAShareRequest;
using Operation = std::function<void(const NSDictionary&, SARequestSuccess, SARequestFail)>;

// The owner's two devices travel different ways in the first test: the garden camera is offered to
// a phone number, the office recorder by a share code.
const std::string kGarden = "NBV300000003";
const std::string kOffice = "NBV400000004";
// One account known two ways: it signs in with this address, while an offer names it by its phone,
// and the phone is what the owner's list then shows as its account.
const std::string kReceiver = "share-tables@nimbrava.local";
const std::string kReceiverPassword = "share-tables-7";
const std::string kReceiverPhone = "13900008118";

// The kinds are exact. A text of digits is plain Text here, with no separate "number text" as in
// replyKind, so a number sent as its digits fails a member listed as Integer.
enum class Kind { Text, Integer, Bool, Object, Array, Null };

// Used for the failure message alone. The switch has no default, so a compiler that warns about
// unhandled enumerators can point out a new Kind; the "?" after it is reached just by a value
// outside the enum.
const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Text: return "text";
    case Kind::Integer: return "integer";
    case Kind::Bool: return "truth value";
    case Kind::Object: return "object";
    case Kind::Array: return "array";
    case Kind::Null: return "null";
    }
    return "?";
}

bool isKind(const PlistValue& value, Kind kind) {
    switch (kind) {
    case Kind::Text: return value.isString();
    case Kind::Integer: return value.isInteger();
    case Kind::Bool: return value.isBool();
    case Kind::Object: return value.isDictionary();
    case Kind::Array: return value.isArray();
    case Kind::Null: return value.isNull();
    }
    return false;
}

struct Member {
    const char* name;
    Kind kind;
};

// The checks are EXPECTs, so one call reports every wrong member at once, and the trace prints the
// whole object beside them. Members the list does not name are ignored: a reply may carry more
// than the pages read.
void expectMembers(const PlistValue& object, const std::vector<Member>& members) {
    SCOPED_TRACE(object.description());
    for (const auto& member : members)
        EXPECT_TRUE(isKind(object[member.name], member.kind)) << member.name << " should be a " << kindName(member.kind);
}

// Checks that the six rights are there as truth values, whichever way each is set. The names must
// stay the same as those permissionSet writes.
void expectPermission(const PlistValue& set) {
    expectMembers(set, {{"view", Kind::Bool}, {"voice", Kind::Bool}, {"localRecord", Kind::Bool},
                        {"ptz", Kind::Bool}, {"cloudRecord", Kind::Bool}, {"alarmMsg", Kind::Bool}});
}

// Writes all six rights, the ones not granted as false: {"view", "ptz"} gives two true and four
// false. The loop walks the fixed list and not `granted`, so a misspelt right is silently left out
// and its real name stays false.
NSDictionary permissionSet(std::initializer_list<std::string> granted) {
    NSDictionary set;
    for (const std::string right : {"view", "voice", "localRecord", "ptz", "cloudRecord", "alarmMsg"})
        set[right] = std::find(granted.begin(), granted.end(), right) != granted.end();
    return set;
}

// Each test changes the demo account's shares: an instance of its own.
class ShareTablesTest : public NimbravaTest::ServiceClientTest {
protected:
    // The client has to be pointed at the service before the sign-in, which goes there. The
    // receiver's account is set up here too, so a test can offer to its phone at once; each test
    // starts signed in as the owner.
    void SetUp() override {
        ServiceClientTest::SetUp();
        cloud.setPhoneAccount(kReceiver, kReceiverPassword, kReceiverPhone);
        pointAt(cloud.baseURL(), cloud.caFile(), cloud.realm(), cloud.tenantId(), cloud.clientId());
        signInOwner();
    }
    // Requests do not name who is asking, so everything sent after one of these calls is asked as
    // that account until the other is called.
    void signInOwner() { signInWithPassword(cloud.demoAccount(), cloud.demoPassword(), cloud.clientId(), cloud.tenantId()); }
    void signInReceiver() { signInWithPassword(kReceiver, kReceiverPassword, cloud.clientId(), cloud.tenantId()); }

    // Waits until one of the two blocks has been called and leaves it to the caller to judge
    // which. The wait is an EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value; after a timeout the answers come back as they are.
    Answers ask(const Operation& operation, const NSDictionary& parame) {
        Answers answers;
        operation(parame, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        return answers;
    }
    // The reply of one operation, which must answer `code`.
    PlistValue send(const Operation& operation, const NSDictionary& parame, long code = 1000) {
        // A refusal by the service, such as 2201, also comes to the success block, so no failure
        // is allowed here whatever `code` is. The whole reply is returned, and callers take "data"
        // from it themselves.
        const Answers answers = ask(operation, parame);
        EXPECT_EQ(answers.failures, 0) << answers.error.localizedDescription();
        EXPECT_EQ(answers.reply["code"].integerValue(), code) << answers.reply.description();
        return answers.reply;
    }
    // The path must match in full, unlike lastRequest in the tables' support, which compares its
    // end. Bodies keep the order in which the service lists its requests.
    std::vector<PlistValue> bodiesFor(const std::string& path) {
        std::vector<PlistValue> bodies;
        const PlistValue all = cloud.requests();
        for (size_t i = 0; i < all.count(); ++i)
            if (all[i]["path"].stringValue() == path) bodies.push_back(all[i]["body"]);
        return bodies;
    }

    // gtest builds a new fixture object for each test, and with it a new service, so shares left
    // by one test cannot change the counts another expects.
    NimbravaTest::LocalCloud cloud;
};

// The owner offers the camera by phone, reads its lists and changes the share; the receiver reads its offer,
// accepts it and takes a code; every reply's members by name and type.
TEST_F(ShareTablesTest, EveryPathAnswersWithTheMembersThePagesReadByNameAndType) {
    const NSDictionary offer{{"deviceSn", kGarden}, {"account", kReceiverPhone}, {"permission", permissionSet({"view", "ptz"})}};
    const PlistValue added = send(S::addShareWithParame, offer);
    expectMembers(added["data"], {{"shareNumber", Kind::Text}});
    const std::string number = added["data"]["shareNumber"].stringValue();
    // The service heard exactly the page's body.
    ASSERT_EQ(bodiesFor("/v1/udms/device/share/add").size(), 1u);
    // Whole bodies are compared, so a member added, dropped or retyped on the way fails, the
    // rights sent as false included.
    EXPECT_EQ(bodiesFor("/v1/udms/device/share/add")[0], PlistValue(offer));

    const PlistValue list = send(S::shareListWithParame, {{"deviceSn", kGarden}})["data"];
    expectMembers(list, {{"deviceSn", Kind::Text}, {"deviceName", Kind::Text}, {"shareCount", Kind::Integer},
                         {"sharedList", Kind::Array}});
    // An ASSERT, since the item at index 0 is read next.
    ASSERT_EQ(list["sharedList"].count(), 1u);
    const PlistValue item = list["sharedList"][0];
    expectMembers(item, {{"sharedUserInfo", Kind::Object}, {"permission", Kind::Object}, {"shareStatus", Kind::Text},
                         {"shareNumber", Kind::Text}, {"shareCount", Kind::Integer}, {"freeMaxShareCount", Kind::Integer}});
    expectMembers(item["sharedUserInfo"], {{"nickname", Kind::Text}, {"account", Kind::Text}, {"headPictureUrl", Kind::Text},
                                           {"userId", Kind::Text}});
    expectPermission(item["permission"]);
    EXPECT_EQ(item["sharedUserInfo"]["account"].stringValue(), kReceiverPhone);
    // The offer stays INIT until the receiver answers it with ACCEPT further down.
    EXPECT_EQ(item["shareStatus"].stringValue(), "INIT");
    EXPECT_TRUE(item["permission"]["ptz"].boolValue());

    // The new set is sent whole: alarmMsg turns true and ptz, granted in the offer, is now sent as
    // false.
    send(S::setUpdatePermissionWithParame, {{"shareNumber", number}, {"permission", permissionSet({"view", "alarmMsg"})}});
    send(S::updateShareNickNameWithParame, {{"shareNumber", number}, {"nickname", "Neighbour"}});
    const PlistValue detail = send(S::getShareDetailWithParame, {{"shareNumber", number}})["data"];
    // sharedUserInfo and shareUserInfo are two members one letter apart. The nickname the owner
    // gave the receiver is looked for in sharedUserInfo.
    expectMembers(detail, {{"shareNumber", Kind::Text}, {"deviceSn", Kind::Text}, {"deviceName", Kind::Text},
                           {"channelId", Kind::Text}, {"channelName", Kind::Text}, {"channelType", Kind::Text},
                           {"permission", Kind::Object}, {"shareStatus", Kind::Text}, {"shareUserInfo", Kind::Object},
                           {"sharedUserInfo", Kind::Object}});
    EXPECT_TRUE(detail["permission"]["alarmMsg"].boolValue());
    EXPECT_EQ(detail["sharedUserInfo"]["nickname"].stringValue(), "Neighbour");

    // Must be made while the owner is signed in. It names no receiver, and its expireTime is a
    // text, while the createTime of a received share is an integer.
    const PlistValue code = send(S::creatShareQrWithParame, {{"deviceSn", kOffice}, {"permission", permissionSet({"view"})}})["data"];
    expectMembers(code, {{"shareToken", Kind::Text}, {"expireTime", Kind::Text}});
    EXPECT_FALSE(code["shareToken"].stringValue().empty());

    signInReceiver();
    const PlistValue toMe = send(S::getshareToMeWithParame, {})["data"];
    // One share, though two devices are on offer: the recorder's code has not been taken yet. The
    // same reason gives 1 for the garden and 0 for the office when the list is asked by device
    // below.
    ASSERT_EQ(toMe.count(), 1u) << toMe.description();
    expectMembers(toMe[0], {{"deviceName", Kind::Text}, {"deviceSn", Kind::Text}, {"channelName", Kind::Text},
                            {"shareNumber", Kind::Text}, {"shareStatus", Kind::Text}, {"createTime", Kind::Integer},
                            {"accessProtocol", Kind::Text}, {"permission", Kind::Object}, {"shareUserInfo", Kind::Object}});
    expectMembers(toMe[0]["shareUserInfo"], {{"account", Kind::Text}, {"nickname", Kind::Text}});
    expectPermission(toMe[0]["permission"]);
    EXPECT_EQ(toMe[0]["shareStatus"].stringValue(), "INIT");
    EXPECT_EQ(send(S::getshareToMeWithParame, {{"deviceSn", kGarden}})["data"].count(), 1u);
    EXPECT_EQ(send(S::getshareToMeWithParame, {{"deviceSn", kOffice}})["data"].count(), 0u);
    send(S::modifyShareStatusWithParame, {{"shareNumber", number}, {"shareStatus", "ACCEPT"}});

    const NSDictionary token{{"shareToken", code["shareToken"]}};
    // Looking at a code does not spend it, but receiving it does, so this must come before the
    // receive. The same look afterwards still answers 1000, with null "data".
    const PlistValue offeredByCode = send(S::checkShareQrInfoWithParame, token)["data"];
    expectMembers(offeredByCode, {{"deviceSn", Kind::Text}, {"deviceName", Kind::Text}, {"permission", Kind::Object},
                                  {"shareUserInfo", Kind::Object}});
    expectMembers(offeredByCode["shareUserInfo"], {{"nickname", Kind::Text}, {"account", Kind::Text}});
    expectPermission(offeredByCode["permission"]);
    const PlistValue received = send(S::recieveQrShareWithParame, token)["data"];
    expectMembers(received, {{"shareNumber", Kind::Text}, {"deviceSn", Kind::Text}});
    EXPECT_EQ(received["deviceSn"].stringValue(), kOffice);
    // A spent code reads as no share at all.
    expectMembers(send(S::checkShareQrInfoWithParame, token), {{"data", Kind::Null}});

    signInOwner();
    const PlistValue mine = send(S::getMyShareWithParame, {})["data"];
    // One entry for each shared device: the garden camera by phone and the recorder by code.
    ASSERT_EQ(mine.count(), 2u) << mine.description();
    for (size_t i = 0; i < mine.count(); ++i)
        expectMembers(mine[i], {{"deviceName", Kind::Text}, {"deviceSn", Kind::Text}, {"deviceType", Kind::Text},
                                {"freeMaxShareCount", Kind::Integer}, {"shareCount", Kind::Integer},
                                {"accessProtocol", Kind::Text}});
    const PlistValue recorder = send(S::getMyShareWithParame, {{"deviceSn", kOffice}})["data"];
    ASSERT_EQ(recorder.count(), 1u);
    ASSERT_EQ(recorder[0]["channelList"].count(), 16u);
    // One share of the recorder counts on each of its 16 channels. The channelId is an integer
    // here but a text in the share's detail.
    for (size_t i = 0; i < 16; ++i) {
        expectMembers(recorder[0]["channelList"][i], {{"channelId", Kind::Integer}, {"channelName", Kind::Text},
                                                       {"channelType", Kind::Text}, {"shareCount", Kind::Integer}});
        EXPECT_EQ(recorder[0]["channelList"][i]["shareCount"].integerValue(), 1);
    }
    // Cancelling takes the recorder out of the owner's shared devices, from 2 to 1, yet its share
    // stays in the device's own list, marked SHARE_CANCEL.
    send(S::cancelShareWithParame, {{"deviceList", NSArray{NSDictionary{{"deviceSn", kOffice}}}}});
    EXPECT_EQ(send(S::getMyShareWithParame, {})["data"].count(), 1u);
    EXPECT_EQ(send(S::shareListWithParame, {{"deviceSn", kOffice}})["data"]["sharedList"][0]["shareStatus"].stringValue(),
              "SHARE_CANCEL");

    // The receiver removes the camera it accepted.
    signInReceiver();
    // SHARED_CANCEL is the receiver's word, SHARE_CANCEL the owner's side. The receiver's own
    // removal takes the camera off its list, while the recorder the owner withdrew stays, so 2
    // entries become 1.
    send(S::modifyShareStatusWithParame, {{"shareNumber", number}, {"shareStatus", "SHARED_CANCEL"}});
    EXPECT_EQ(send(S::getshareToMeWithParame, {})["data"].count(), 1u) << "the withdrawn recorder's share is still listed";
}

// The refusals the pages tell apart arrive through the table as the service's codes.
TEST_F(ShareTablesTest, TheRefusalsArriveAsTheirCodes) {
    // The table is built before the share exists, so "__NUMBER__" and "__OWN__" are marks the loop
    // below replaces. The long nickname has 21 characters.
    const struct {
        const char* what;
        Operation operation;
        NSDictionary parame;
        long code;
    } cases[] = {
        {"unknown number", S::addShareWithParame, {{"deviceSn", kGarden}, {"account", "13000000001"}}, 2201},
        {"own number", S::addShareWithParame, {{"deviceSn", kGarden}, {"account", "__OWN__"}}, 3038},
        {"not the owner's device", S::addShareWithParame, {{"deviceSn", "NBV500000005"}, {"account", kReceiverPhone}}, 3007},
        {"a state the application does not send", S::modifyShareStatusWithParame,
         {{"shareNumber", "__NUMBER__"}, {"shareStatus", "AUTO_CANCEL"}}, 1001},
        {"the owner accepting", S::modifyShareStatusWithParame, {{"shareNumber", "__NUMBER__"}, {"shareStatus", "ACCEPT"}},
         1001},
        {"a long nickname", S::updateShareNickNameWithParame,
         {{"shareNumber", "__NUMBER__"}, {"nickname", "123456789012345678901"}}, 1001},
        {"a made-up code", S::recieveQrShareWithParame, {{"shareToken", "made-up"}}, 1002},
    };
    // Gives the account a phone for the "own number" case to offer to. It differs from the
    // receiver's in the last digit alone.
    cloud.setAccountState(PlistValue::dictionary({{"phone", "13900008119"}}));
    // The share is put straight into the service, still INIT, and the owner stays signed in; that
    // is what makes ACCEPT the wrong side's answer.
    const std::string number = cloud.addShare(kGarden, kReceiver, "INIT");
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        NSDictionary parame = item.parame;
        if (parame.count("account") && parame["account"] == PlistValue("__OWN__")) parame["account"] = "13900008119";
        // Guarded, because assigning without the check would add a shareNumber to the cases that
        // offer a device or take a code.
        if (parame.count("shareNumber")) parame["shareNumber"] = number;
        send(item.operation, parame, item.code);
    }
}

// Faults forced on each path reach the caller's blocks: a code, null data, a late reply, a dropped connection.
TEST_F(ShareTablesTest, FaultsOnEachPathReachTheCallersBlocks) {
    // Added before the table below, whose entries already hold its number.
    const std::string number = cloud.addShare(kGarden, kReceiver, "ACCEPT");
    // Each path must be the one its operation really asks, or the forced fault would miss it. The
    // outcome is decided by the fault, so a share number "000", a token "none" or an empty
    // deviceList will do.
    const struct {
        const char* path;
        Operation operation;
        NSDictionary parame;
    } paths[] = {
        {"/v1/udms/device/share/list", S::shareListWithParame, {{"deviceSn", kGarden}}},
        {"/v1/udms/device/share/myShare", S::getMyShareWithParame, {}},
        {"/v1/udms/device/share/shareToMe", S::getshareToMeWithParame, {}},
        {"/v1/udms/device/share/add", S::addShareWithParame, {{"deviceSn", kGarden}, {"account", kReceiverPhone}}},
        {"/v1/udms/device/share/updatePermission", S::setUpdatePermissionWithParame,
         {{"shareNumber", number}, {"permission", permissionSet({"view"})}}},
        {"/v1/udms/device/share/updateSharedNickName", S::updateShareNickNameWithParame,
         {{"shareNumber", number}, {"nickname", "Fault"}}},
        {"/v1/udms/device/share/updateShareStatus", S::modifyShareStatusWithParame,
         {{"shareNumber", "000"}, {"shareStatus", "SHARE_CANCEL"}}},
        {"/v1/udms/device/share/cancel", S::cancelShareWithParame, {{"deviceList", NSArray{}}}},
        {"/v1/udms/device/share/create_qrcode", S::creatShareQrWithParame, {{"deviceSn", kGarden}}},
        {"/v1/udms/device/share/qrcode_detail", S::checkShareQrInfoWithParame, {{"shareToken", "none"}}},
        {"/v1/udms/device/share/receive_qrcode", S::recieveQrShareWithParame, {{"shareToken", "none"}}},
    };
    // Which block is called: Code is the success block with the code in the reply's body, Failure
    // the fail block alone.
    enum class Heard { Code, Failure };
    // The server fault's 500 is a code inside the reply, not an HTTP status, so it still comes to
    // the success block. The dropped row's code is not read.
    const struct {
        const char* name;
        ForcedReply fault;
        Heard heard;
        long code;
    } faults[] = {
        {"limit", {.code = 3052}, Heard::Code, 3052},
        {"server fault", {.code = 500}, Heard::Code, 500},
        {"null data", {.body = R"({"code":1000,"msg":"ok","data":null})"}, Heard::Code, 1000},
        {"late", {.body = R"({"code":1000,"msg":"ok","data":null})", .delayMs = 300}, Heard::Code, 1000},
        {"dropped", {.drop = true, .times = -1}, Heard::Failure, 0},
    };
    // Eleven paths with five faults each, so 55 requests, one after the other.
    for (const auto& path : paths) {
        for (const auto& fault : faults) {
            SCOPED_TRACE(std::string(path.path) + ": " + fault.name);
            // A copy, because the table's faults are const and name no path; the path is filled in
            // here.
            ForcedReply forced = fault.fault;
            forced.path = path.path;
            cloud.force(forced);
            const Answers answers = ask(path.operation, path.parame);
            // Cleared before the checks, so that the `continue` for a dropped connection cannot
            // carry its fault over to the next round.
            cloud.reset();
            if (fault.heard == Heard::Failure) {
                EXPECT_EQ(answers.successes, 0);
                EXPECT_EQ(answers.failures, 1);
                continue;
            }
            // The lines below read the reply, so a missing success ends the whole test here and
            // the remaining paths are not tried.
            ASSERT_EQ(answers.successes, 1) << answers.error.localizedDescription();
            EXPECT_EQ(answers.reply["code"].integerValue(), fault.code) << answers.reply.description();
            // Checked just for the faults that force a body, whose "data" is null; those forced by
            // code alone are judged by their code.
            if (fault.fault.body) EXPECT_TRUE(answers.reply["data"].isNull());
        }
    }
}

}  // namespace share_tables
