/*
 * Checks that two lists stay in step: the JSON texts the app keeps by device serial, and the texts
 * the player SDK has been given to connect ahead of time. Devices are built by a helper and added,
 * removed, cleared or handed over again. The tests then parse the stored text and read the SDK's
 * call record and current texts. Both lists are shared by the whole process, so each test starts
 * and ends with a reset. Where a test counts calls for one step, it clears the record after its
 * preparation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Foundation/NSError.h"
#include "Foundation/NSJSONSerialization.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "home/SADeviceBaseModel.h"
#include "network/devicelink/SAPreConnect.h"

namespace {

class SAPreConnectTest : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        // The list is cleared before the record, so that whatever the clearing itself writes to
        // the record is wiped as well.
        SAPreConnect::preconnectClear();
        sdk()->clearConnectionRecord();
    }
    static QZSPlayerSDK::Ptr sdk() { return QZSPlayerSDK::shareInstanceSDK(); }

    // Fills in every member a test may look for, so a test changes just the one it is about.
    static SADeviceBaseModel::Ptr device(const std::string& sn) {
        auto model = NSNew<SADeviceBaseModel>();
        model->deviceSn = sn;
        model->deviceIp = "192.168.1.20";
        model->devicePort = "8000";
        model->setDeviceUser("viewer");
        model->devicePwd = "secret";
        model->accessProtocol = "ROROZEDA2";
        model->channelCnt = "4";
        return model;
    }
    // The stored text of a serial, parsed back.
    static PlistValue stored(const std::string& sn) {
        auto text = SAPreConnect::preconnectDic()[sn].stringValue();
        NSError error;
        PlistValue value = NSJSONSerialization::JSONObjectWithData(text, 0, &error);
        // Printing the text on failure shows whether it was missing or malformed. EXPECT is used
        // because the function has to return a value; the caller's own checks then fail too.
        EXPECT_TRUE(value.isDictionary()) << text;
        return value;
    }
    // Counts calls since the record was last cleared, by exact name. It measures activity, not how
    // many texts the SDK holds.
    static long count(const std::string& operation) {
        auto record = sdk()->connectionRecord();
        return std::count(record.begin(), record.end(), operation);
    }
};

TEST_F(SAPreConnectTest, ConnectInfoMembersByWhatTheDeviceHolds) {
    struct Case {
        const char* what;
        std::string port, user, channels;
        PlistValue wantPort;
        std::string wantUser;
        long long wantChannels;
    };
    // A stored port stays a text, while a missing one becomes the number 0. A channel count always
    // becomes a number, and "" and "many" both give 0.
    const Case cases[] = {
        {"everything stored", "8000", "viewer", "16", PlistValue("8000"), "viewer", 16},
        {"no port: the number 0", "", "viewer", "4", PlistValue(0), "viewer", 4},
        {"no user: admin", "8000", "", "4", PlistValue("8000"), "admin", 4},
        {"no channel count", "8000", "viewer", "", PlistValue("8000"), "viewer", 0},
        {"a channel count that is no number", "8000", "viewer", "many", PlistValue("8000"), "viewer", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = device("SN-A");
        model->devicePort = c.port;
        model->setDeviceUser(c.user);
        model->channelCnt = c.channels;
        // The serial is the same in each case, so every add replaces the text of the case before
        // and stored() reads the current one.
        SAPreConnect::addPreconnectModel(model);
        PlistValue info = stored("SN-A");
        // The type is compared as well, because the text "0" and the number 0 have the same string
        // value.
        EXPECT_EQ(info["port"].type(), c.wantPort.type());
        EXPECT_EQ(info["port"].stringValue(), c.wantPort.stringValue());
        EXPECT_EQ(info["user"].stringValue(), c.wantUser);
        EXPECT_TRUE(info["channel_count"].isInteger());
        EXPECT_EQ(info["channel_count"].longLongValue(), c.wantChannels);
        EXPECT_EQ(info["ip"].stringValue(), "192.168.1.20");
        EXPECT_EQ(info["password"].stringValue(), "secret");
        EXPECT_EQ(info["protocol"].stringValue(), "ROROZEDA2");
        EXPECT_EQ(info["sn"].stringValue(), "SN-A");
        EXPECT_TRUE(info["code"].isInteger());
        EXPECT_EQ(info["code"].longLongValue(), 1000);
        EXPECT_EQ(info["msg"].stringValue(), "success");
        // Nine is the number of members checked above, so an added member fails here even if the
        // others are right.
        EXPECT_EQ(info.dictionaryValue().size(), 9u);
    }
}

TEST_F(SAPreConnectTest, AbsentTextsAreEmptyTexts) {
    auto model = NSNew<SADeviceBaseModel>();
    model->deviceSn = "SN-B";
    SAPreConnect::addPreconnectModel(model);
    PlistValue info = stored("SN-B");
    // These members must be present as empty texts, not null and not left out.
    for (const char* key : {"ip", "password", "protocol"}) {
        EXPECT_TRUE(info[key].isString()) << key;
        EXPECT_EQ(info[key].stringValue(), "") << key;
    }
}

TEST_F(SAPreConnectTest, TheTextIsPrettyPrintedWithPlainSlashesAndKeepsOtherEscapes) {
    auto model = device("SN/1");
    model->deviceIp = "10.0.0.1/24";
    model->devicePwd = "a\"b\\c/d";
    SAPreConnect::addPreconnectModel(model);
    std::string text = SAPreConnect::preconnectDic()["SN/1"].stringValue();
    // JSON allows a slash to be written with a backslash before it. The stored text must use the
    // plain slash, without touching the other escapes.
    EXPECT_EQ(text.find("\\/"), std::string::npos) << text;
    EXPECT_NE(text.find("\"10.0.0.1/24\""), std::string::npos) << text;
    // The password a"b\c/d has to appear as a\"b\\c/d: the quote and the backslash stay escaped
    // and the slash stays bare.
    EXPECT_NE(text.find("\"a\\\"b\\\\c/d\""), std::string::npos) << text;
    EXPECT_NE(text.find("\n  "), std::string::npos) << "one member per indented line: " << text;
    PlistValue info = stored("SN/1");
    EXPECT_EQ(info["password"].stringValue(), "a\"b\\c/d");
    EXPECT_EQ(info["sn"].stringValue(), "SN/1");
    // The SDK gets the same text.
    EXPECT_EQ(sdk()->preconnectionTexts(), std::vector<std::string>{text});
}

TEST_F(SAPreConnectTest, AddingADeviceAgainKeepsOneEntryWithTheNewerTextAndCallsTheSDKEachTime) {
    SAPreConnect::addPreconnectModel(device("SN-C"));
    auto newer = device("SN-C");
    newer->devicePwd = "changed";
    SAPreConnect::addPreconnectModel(newer);
    EXPECT_EQ(SAPreConnect::preconnectDic().size(), 1u);
    EXPECT_EQ(stored("SN-C")["password"].stringValue(), "changed");
    // Two calls but one text: the SDK is told about each add, and the newer text takes the place
    // of the older one.
    EXPECT_EQ(count("playerPreconnectionAdd"), 2);
    ASSERT_EQ(sdk()->preconnectionTexts().size(), 1u);
    EXPECT_EQ(sdk()->preconnectionTexts()[0], SAPreConnect::preconnectDic()["SN-C"].stringValue());
}

// The serial is the key of the list, so without one there is nothing to store under, and the SDK
// must not be called either.
TEST_F(SAPreConnectTest, ADeviceWithoutASerialIsLeftOut) {
    SAPreConnect::addPreconnectModel(device(""));
    SAPreConnect::addPreconnectModel(nullptr);
    EXPECT_TRUE(SAPreConnect::preconnectDic().empty());
    EXPECT_EQ(count("playerPreconnectionAdd"), 0);
}

TEST_F(SAPreConnectTest, RemovingTakesTheDeviceOffBothListsAndAResetDoesNotBringItBack) {
    SAPreConnect::addPreconnectModel(device("SN-D"));
    SAPreConnect::addPreconnectModel(device("SN-E"));
    // Copied before the removal, so the remaining entry can be compared with what it was and not
    // with itself.
    std::string kept = SAPreConnect::preconnectDic()["SN-E"].stringValue();

    SAPreConnect::deletePreconnectModel("SN-D");
    EXPECT_EQ(count("playerPreconnectionRemove"), 1);
    EXPECT_FALSE(SAPreConnect::preconnectDic().count("SN-D"));
    EXPECT_EQ(sdk()->preconnectionTexts(), std::vector<std::string>{kept});

    // Clears the calls of the adds and the removal. The single add expected next can then come
    // only from the reset.
    sdk()->clearConnectionRecord();
    SAPreConnect::resetPreconnect();
    EXPECT_EQ(sdk()->connectionRecord(), std::vector<std::string>{"playerPreconnectionAdd"});
    EXPECT_EQ(sdk()->preconnectionTexts(), std::vector<std::string>{kept});
}

TEST_F(SAPreConnectTest, RemovingWhatIsNotThereCallsNothing) {
    SAPreConnect::deletePreconnectModel("never-added");
    // Puts an empty text straight into the list, which adding a device would not do. An entry
    // without a text has nothing to take off the SDK, so removing it makes no call.
    SAPreConnect::preconnectDic()["SN-EMPTY"] = "";
    SAPreConnect::deletePreconnectModel("SN-EMPTY");
    EXPECT_TRUE(sdk()->connectionRecord().empty());
}

TEST_F(SAPreConnectTest, ResetHandsEveryStoredTextOnceEach) {
    for (const char* sn : {"SN-1", "SN-2", "SN-3"}) SAPreConnect::addPreconnectModel(device(sn));
    // Leaves out the three adds just made, so a count of 3 means one call for each stored text.
    sdk()->clearConnectionRecord();
    SAPreConnect::resetPreconnect();
    EXPECT_EQ(count("playerPreconnectionAdd"), 3);
    EXPECT_EQ(sdk()->preconnectionTexts().size(), 3u);
}

TEST_F(SAPreConnectTest, AfterClearingNothingIsLeftToRemove) {
    SAPreConnect::addPreconnectModel(device("SN-F"));
    SAPreConnect::preconnectClear();
    EXPECT_TRUE(SAPreConnect::preconnectDic().empty());
    EXPECT_TRUE(sdk()->preconnectionTexts().empty());
    // Drops what the add and the clearing recorded; the check below is about the removal alone.
    sdk()->clearConnectionRecord();
    SAPreConnect::deletePreconnectModel("SN-F");
    EXPECT_TRUE(sdk()->connectionRecord().empty());
}

// The SDK's pre-connections stop and start again through the list's own operations; the list stays.
TEST_F(SAPreConnectTest, StoppingAndStartingThePreConnectionsKeepsTheList) {
    SAPreConnect::addPreconnectModel(device("SN-G"));
    sdk()->clearConnectionRecord();
    SAPreConnect::playerPreconnectionDeinit();
    SAPreConnect::playerPreconnectionInit();
    SAPreConnect::playerPreconnectionReconnect();
    EXPECT_EQ(sdk()->connectionRecord(), (std::vector<std::string>{"playerPreconnectionDeinit", "playerPreconnectionInit",
                                                                   "playerPreconnectionReconnect"}));
    EXPECT_EQ(SAPreConnect::preconnectDic().count("SN-G"), 1u);
    EXPECT_EQ(sdk()->preconnectionTexts().size(), 1u);
    // The init above started the pre-connections, so the test stops them before it ends.
    SAPreConnect::playerPreconnectionDeinit();
}

}  // namespace
