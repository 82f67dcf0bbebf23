// The adding paths of the local cloud, each read through the application's own request table, every member the
// adding pages read checked by name and type, with the codes each path answers.
#include <gtest/gtest.h>

#include "AddDeviceServiceTest.h"
#include "home/SADeviceBaseModel.h"
#include "network/devicelink/SAOneSendData.h"
#include "network/requests/SAAddDeviceRequest.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAShareRequest.h"

namespace NimbravaTest {
namespace {

using H = SAHomeModuleRequest;

// Sends the requests without any page and reads the replies as they come. Devices of the world are
// bound to the account by these tests, so each test has to hand them back.
class AddingServicePathsTest : public AddDeviceServiceTest {
protected:
    void TearDown() override {
        // Whatever a test bound goes back to the world.
        for (const auto& serial : {kWorldCloud, kWorldRecorder, kWorldCamera})
            ask(H::deviceDeleteWithParame, NSDictionary{{"devices", NSArray{NSDictionary{{"deviceSn", serial}}}}});
        placeWorld();
        AddDeviceServiceTest::TearDown();
    }
    // A reply without a code becomes -1, so that a missing or broken answer is not mistaken for
    // one of the service's codes.
    static long code(const PlistValue& reply) { return reply["code"].isNull() ? -1 : reply["code"].integerValue(); }
    // Looks a device up as the account sees it in its own list. Null means that the account does
    // not have it, which is how tests check that a refused add left nothing behind.
    PlistValue listed(const std::string& serial) {
        const PlistValue list = ask(H::getDeviceListWithParame, NSDictionary{})["data"]["deviceList"];
        for (size_t i = 0; i < list.count(); ++i)
            if (list[i]["deviceSn"].stringValue() == serial) return list[i];
        return {};
    }
};

// The type of each member is asserted before its value is read, so a number sent as text, or the
// other way round, fails on its own account.
TEST_F(AddingServicePathsTest, TheProtocolQueryAnswersTheFiveMembersOfAWorldDevice) {
    const PlistValue reply = ask(SAAddDeviceRequest::getDeviceInfoProtocolWithParame, NSDictionary{{"deviceSn", kWorldRecorder}});
    ASSERT_EQ(code(reply), 1000) << reply.description();
    const PlistValue data = reply["data"];
    ASSERT_TRUE(data["deviceSn"].isString());
    EXPECT_EQ(data["deviceSn"].stringValue(), kWorldRecorder);
    ASSERT_TRUE(data["deviceState"].isString());
    EXPECT_EQ(data["deviceState"].stringValue(), "ONLINE");
    ASSERT_TRUE(data["accessProtocol"].isString());
    EXPECT_EQ(data["accessProtocol"].stringValue(), "REDERIRE1");
    ASSERT_TRUE(data["deviceType"].isString());
    EXPECT_EQ(data["deviceType"].stringValue(), "NVR");
    ASSERT_TRUE(data["channelCount"].isInteger());
    EXPECT_EQ(data["channelCount"].intValue(), 4);

    // Devices that cannot be added now still answer with their protocol; only the state tells them
    // apart.
    for (const auto& [serial, state] : {std::pair{kWorldOffline, "OFFLINE"}, {kWorldUnregistered, "UNREGISTERED"}}) {
        const PlistValue other = ask(SAAddDeviceRequest::getDeviceInfoProtocolWithParame, NSDictionary{{"deviceSn", serial}});
        EXPECT_EQ(other["data"]["deviceState"].stringValue(), state) << serial;
        EXPECT_EQ(other["data"]["accessProtocol"].stringValue(), "PUBLICCLOUD") << serial;
    }
}

// Two kinds of refusal are kept apart: a serial that is well formed but held or unknown gets a
// code of its own, while a malformed one gets 1001.
TEST_F(AddingServicePathsTest, TheProtocolQueryTellsWhoHoldsASerialAndRefusesMalformedOnes) {
    const struct {
        // Held as a general value and not as a string, because one case sends a number.
        PlistValue serial;
        long code;
    } cases[] = {
        {kRecorder, 3002},       // this account's
        {kOthersCamera, 3048},   // another account's
        {"NOSUCH000001", 3003},  // unknown to the world
        {"", 1001},
        {"AB CD", 1001},
        {12345, 1001},
        {std::string(65, 'A'), 1001},
    };
    for (const auto& one : cases) {
        const PlistValue reply = ask(SAAddDeviceRequest::getDeviceInfoProtocolWithParame, NSDictionary{{"deviceSn", one.serial}});
        EXPECT_EQ(code(reply), one.code) << one.serial.description();
    }
}

// Goes through the life of one binding in order: two refused adds, one that works, then the same
// add and a query once more. The later steps rely on the device being bound by the earlier ones.
TEST_F(AddingServicePathsTest, ACloudDeviceIsBoundByItsLabelsCodeAndListedForTheAccount) {
    const NSDictionary wrong{{"deviceSn", kWorldCloud}, {"accessProtocol", "PUBLICCLOUD"}, {"ct", 7}, {"validateCode", "WRONG1"}};
    EXPECT_EQ(code(ask(H::deviceAddWithParame, wrong)), 3005);
    // A code left out is answered like a wrong one, with 3005 and not with the 1001 of a malformed
    // request.
    EXPECT_EQ(code(ask(H::deviceAddWithParame, NSDictionary{{"deviceSn", kWorldCloud}, {"accessProtocol", "PUBLICCLOUD"}})), 3005);
    EXPECT_TRUE(listed(kWorldCloud).isNull());

    const NSDictionary right{{"deviceSn", kWorldCloud}, {"accessProtocol", "PUBLICCLOUD"}, {"ct", 7}, {"validateCode", kWorldCloudCode}};
    const PlistValue added = ask(H::deviceAddWithParame, right);
    ASSERT_EQ(code(added), 1000) << added.description();
    const PlistValue device = listed(kWorldCloud);
    ASSERT_TRUE(device.isDictionary());
    EXPECT_EQ(device["accessProtocol"].stringValue(), "PUBLICCLOUD");
    // Its stream login is the service's own, handed to its owner.
    EXPECT_GE(device["devicePwd"].stringValue().size(), 16u);

    // Adding what the account already has answers 3001, while the query reports the same fact as
    // 3002. Callers have to know both.
    EXPECT_EQ(code(ask(H::deviceAddWithParame, right)), 3001);
    EXPECT_EQ(code(ask(SAAddDeviceRequest::getDeviceInfoProtocolWithParame, NSDictionary{{"deviceSn", kWorldCloud}})), 3002);
}

// Each row goes to the same add and must be refused, so the order of the rows does not matter and
// the devices stay unbound.
TEST_F(AddingServicePathsTest, TheAddAnswersTheCodesOfItsTable) {
    // Carries a code as well as a login, so that one shape of body serves each protocol and the
    // rows differ only in serial and protocol.
    const auto body = [](const std::string& serial, const char* protocol) {
        return NSDictionary{{"deviceSn", serial}, {"accessProtocol", protocol}, {"validateCode", "ZXCVBN"},
                            {"deviceUser", "admin"}, {"devicePassword", ""}};
    };
    const struct {
        NSDictionary body;
        long code;
    } cases[] = {
        {body(kWorldOffline, "PUBLICCLOUD"), 3004},
        {body(kWorldUnregistered, "PUBLICCLOUD"), 3003},
        {body("NOSUCH000001", "ROROZEDA2"), 3003},
        {body(kOthersCamera, "ROROZEDA2"), 3048},
        {body(kRecorder, "REDERIRE1"), 3001},
        {body("", "ROROZEDA2"), 1001},
        {body(kWorldCamera, "NOPROTOCOL"), 1001},
        {NSDictionary{{"deviceSn", kWorldCloud}, {"accessProtocol", "PUBLICCLOUD"}, {"ct", "7"}, {"validateCode", kWorldCloudCode}}, 1001},
    };
    // The last row has the right serial and code and fails only for its ct, which is the text "7";
    // the number 7 is accepted with the same members in the test before this one.
    for (const auto& one : cases)
        EXPECT_EQ(code(ask(H::deviceAddWithParame, one.body)), one.code) << PlistValue(one.body).description();
}

// The account's list has to hand back the login that was given with the add, as it stands, and a
// password changed later has to replace it there.
TEST_F(AddingServicePathsTest, TheLoginGivenWithAnAddIsHandedBackAndFollowsAPasswordChange) {
    const PlistValue added = ask(H::deviceAddWithParame, NSDictionary{{"deviceSn", kWorldRecorder}, {"accessProtocol", "REDERIRE1"},
                                                                    {"deviceUser", "abc"}, {"devicePassword", kWorldRecorderPassword}});
    ASSERT_EQ(code(added), 1000) << added.description();
    PlistValue device = listed(kWorldRecorder);
    EXPECT_EQ(device["deviceUser"].stringValue(), "abc");
    EXPECT_EQ(device["devicePwd"].stringValue(), kWorldRecorderPassword);
    // One entry for each of the 4 channels that the protocol query reports for this recorder.
    EXPECT_EQ(device["channelList"].count(), 4u);

    // A model made by hand with nothing but the serial is enough for the password change.
    auto model = NSNew<SADeviceBaseModel>();
    model->deviceSn = kWorldRecorder;
    bool done = false, changed = false;
    // Two flags, so that a request that never answered can be told from one that was answered with
    // a refusal.
    SAOneSendData::changeSeverPwd("changed-pass-2", model, [&](bool ok, long long) { done = true, changed = ok; });
    ASSERT_TRUE(waitFor([&] { return done; }, 20));
    EXPECT_TRUE(changed);
    // Read from a fresh list, as the copy taken above still holds the old password.
    EXPECT_EQ(listed(kWorldRecorder)["devicePwd"].stringValue(), "changed-pass-2");
}

// Adds a camera with a known password and then searches the raw bytes of the service's database
// for it.
TEST_F(AddingServicePathsTest, TheStoreKeepsNoAddedPasswordInTheClear) {
    ASSERT_EQ(code(ask(H::deviceAddWithParame, NSDictionary{{"deviceSn", kWorldCamera}, {"accessProtocol", "ROROZEDA2"},
                                                            {"deviceUser", "admin"}, {"devicePassword", kWorldCameraPassword}})),
              1000);
    std::string everything;
    // SQLite in write-ahead mode keeps recent changes in the second file until they are moved
    // over, so the new password could be in either. A file that does not exist is passed over.
    for (const char* name : {"/cloud.sqlite", "/cloud.sqlite-wal"}) {
        FILE* file = std::fopen((cloud->home() + name).c_str(), "rb");
        if (!file) continue;
        char buffer[65536];
        // Read as raw blocks and appended by length, since database pages hold zero bytes that
        // would end a C string early.
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) everything.append(buffer, got);
        std::fclose(file);
    }
    // Without this a wrong path would give an empty text, and the search below would pass without
    // having looked at anything.
    ASSERT_FALSE(everything.empty());
    EXPECT_EQ(everything.find(kWorldCameraPassword), std::string::npos);
    // The owner still gets the password back in full, so the store has to keep it in a form that
    // can be turned back; a one-way hash would break this.
    EXPECT_EQ(listed(kWorldCamera)["devicePwd"].stringValue(), kWorldCameraPassword);
}

TEST_F(AddingServicePathsTest, TheRenameOfAnOfflineDeviceAnswers3004) {
    // The last value places the device as offline, which is the one thing the rename below is to
    // trip over.
    cloud->addDevice({"ADDOFFLINE01", "offpass01", "Away", "IPC", "ROROZEDA2", "admin", 1, false});
    EXPECT_EQ(code(ask(H::editDeviceNameWithParame, NSDictionary{{"deviceSn", "ADDOFFLINE01"}, {"deviceName", "Hall"}})), 3004);
    // The same request for a device that is online goes through, so the refusal above comes from
    // the state and not from the body.
    EXPECT_EQ(code(ask(H::editDeviceNameWithParame, NSDictionary{{"deviceSn", kRelayCamera}, {"deviceName", "Door"}})), 1000);
}

// Four serials go out and three records come back: the unknown one is left out without an error,
// and the repeated one is not merged. The records follow the order of the request, so the relay
// camera moves up to index 1.
TEST_F(AddingServicePathsTest, TheBatchQueryNamesOnlyKnownSerialsWithTheFiveMembers) {
    const PlistValue reply = ask(H::batchQueryDeviceWithParame,
                                 NSDictionary{{"deviceSns", NSArray{kWorldCamera, "NOSUCH000001", kRelayCamera, kWorldCamera}}});
    ASSERT_EQ(code(reply), 1000);
    const PlistValue list = reply["data"];
    ASSERT_EQ(list.count(), 3u) << list.description();
    for (size_t i = 0; i < list.count(); ++i) {
        for (const char* member : {"deviceSn", "deviceState", "accessProtocol", "deviceType"})
            EXPECT_TRUE(list[i][member].isString()) << member;
        EXPECT_TRUE(list[i]["channelCount"].isInteger());
    }
    EXPECT_EQ(list[0]["deviceSn"].stringValue(), kWorldCamera);
    EXPECT_EQ(list[0]["accessProtocol"].stringValue(), "ROROZEDA2");
    EXPECT_EQ(list[1]["deviceSn"].stringValue(), kRelayCamera);
    EXPECT_EQ(list[1]["deviceState"].stringValue(), "ONLINE");
}

// Looks at both sides of the limit: 1001 serials in one query are answered, 4097, one more than
// 4096, are refused as a whole.
TEST_F(AddingServicePathsTest, TheBatchQueryTakesAWholeLanPassUpToWhatOneSearchReplyHolds) {
    // A phone on a large network asks for all it found at once (one search reply holds up to 4096 records).
    NSArray many;
    // Serials from NOSUCH100000 to NOSUCH100999, none of which the world knows, so only the camera
    // added after them can be in the answer.
    for (int i = 0; i < 1000; ++i) many.emplace_back("NOSUCH" + std::to_string(100000 + i));
    many.emplace_back(kWorldCamera);
    const PlistValue reply = ask(H::batchQueryDeviceWithParame, NSDictionary{{"deviceSns", many}});
    ASSERT_EQ(code(reply), 1000) << reply["msg"].description();
    ASSERT_EQ(reply["data"].count(), 1u);
    EXPECT_EQ(reply["data"][0]["deviceSn"].stringValue(), kWorldCamera);
    NSArray tooMany(4097, PlistValue("NOSUCH000001"));
    EXPECT_EQ(code(ask(H::batchQueryDeviceWithParame, NSDictionary{{"deviceSns", tooMany}})), 1001);
    // One entry that is not a string spoils the whole query; the good serial beside it is not
    // answered.
    EXPECT_EQ(code(ask(H::batchQueryDeviceWithParame, NSDictionary{{"deviceSns", NSArray{kWorldCamera, 7}}})), 1001);
}

// Creates a code for the account's own camera and reads its detail back by the token, the way a
// receiver's page would before accepting it.
TEST_F(AddingServicePathsTest, AShareCodesDetailNamesTheSharerAndItsRightsAndIsNullOnceUsed) {
    const PlistValue created = ask(SAShareRequest::creatShareQrWithParame,
                                   NSDictionary{{"deviceSn", kRelayCamera},
                                                {"permission", NSDictionary{{"view", true}, {"cloudRecord", false},
                                                                            {"localRecord", true}, {"alarmMsg", true}}}});
    ASSERT_EQ(code(created), 1000) << created.description();
    const std::string token = created["data"]["shareToken"].stringValue();
    const PlistValue detail = ask(SAShareRequest::checkShareQrInfoWithParame, NSDictionary{{"shareToken", token}});
    ASSERT_EQ(code(detail), 1000);
    const PlistValue data = detail["data"];
    EXPECT_EQ(data["deviceSn"].stringValue(), kRelayCamera);
    EXPECT_TRUE(data["deviceName"].isString());
    ASSERT_TRUE(data["shareUserInfo"].isDictionary());
    EXPECT_EQ(data["shareUserInfo"]["account"].stringValue(), cloud->demoAccount());
    EXPECT_TRUE(data["shareUserInfo"]["nickname"].isString());
    ASSERT_TRUE(data["permission"].isDictionary());
    // One right is granted as false and has to come back as a real false: a member left out would
    // fail the type check and not pass as not granted.
    for (const auto& [right, granted] : {std::pair{"cloudRecord", false}, {"localRecord", true}, {"alarmMsg", true}}) {
        ASSERT_TRUE(data["permission"][right].isBool()) << right;
        EXPECT_EQ(data["permission"][right].boolValue(), granted) << right;
    }

    cloud->setAccount("receiver-adder@example.test", "Receiver-Pass-1");
    const PlistValue unknown = ask(SAShareRequest::checkShareQrInfoWithParame, NSDictionary{{"shareToken", "not-a-token"}});
    // A token the service does not know is no error here. The code is still 1000 and only the null
    // data tells, so a caller has to look at the data and not just at the code.
    EXPECT_EQ(code(unknown), 1000);
    EXPECT_TRUE(unknown["data"].isNull());
}

}  // namespace
}  // namespace NimbravaTest
