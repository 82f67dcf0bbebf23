// The remote-operation list's model read from list replies as JSON text: rows titled by the setters in their
// order, channels completed from their device, NVR sections closed, and replies that do not read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contractor/SAContractorsRemoteOperationController.h"
#include "contractor/SAContractorsRemoteOperationModel.h"

namespace {

using Model = SAContractorsRemoteOperationModel;

// Collects the derived titles in list order, so one vector comparison checks the number of
// channels, their order and their names together.
std::vector<std::string> channelNames(const Model& device) {
    std::vector<std::string> names;
    for (const auto& channel : device.channelList) names.push_back(channel->name);
    return names;
}

// Each row feeds one device. Only the NVR rows number their channels, as serial, underscore and
// channelId plus one: id "0" gives NVR9_1 and the bare number 1 gives NVR9_2. The other types
// repeat the plain serial, even for a DVR with two channels.
TEST(RemoteOperationModel, RowsAreTitledByTypeThenSerial) {
    const struct {
        const char* json;
        const char* deviceName;
        // Expected on the device and on each of its channels. It follows the type, not the channel
        // count, so the DVR with two channels stays false.
        bool isNVR;
        std::vector<std::string> channels;
    } cases[] = {
        {R"({"deviceList":[{"deviceSn":"CAM1","deviceType":"IPC","channelList":[{"channelId":"0"}]}]})", "CAM1", false, {"CAM1"}},
        {R"({"deviceList":[{"deviceSn":"NVR9","deviceType":"NVR","channelList":[{"channelId":"0"},{"channelId":1},{"channelId":"2"}]}]})",
         "NVR9", true, {"NVR9_1", "NVR9_2", "NVR9_3"}},
        {R"({"deviceList":[{"deviceSn":"DVR3","deviceType":"DVR","channelList":[{"channelId":"0"},{"channelId":"1"}]}]})", "DVR3", false,
         {"DVR3", "DVR3"}},
        // The type set after the serial on the device itself: the device keeps its plain serial.
        {R"({"deviceList":[{"deviceType":"NVR","deviceSn":"NVR2","channelList":[{"channelId":"7"}]}]})", "NVR2", true, {"NVR2_8"}},
        // A channel without a number counts as the first; one that is no number too.
        {R"({"deviceList":[{"deviceSn":"NVR4","deviceType":"NVR","channelList":[{"channelName":"A"},{"channelId":"x"}]}]})", "NVR4", true,
         {"NVR4_1", "NVR4_1"}},
        // An unknown type is laid out as a camera.
        {R"({"deviceList":[{"deviceSn":"BOX","deviceType":"BOX","channelList":[{"channelId":"3"}]}]})", "BOX", false, {"BOX"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // The reply goes in as text and not as a parsed tree, so devicesOfData has to do the
        // parsing as well.
        const auto devices = Model::devicesOfData(PlistValue(std::string(c.json)));
        // Asserted rather than expected, because the lines below index the first device.
        ASSERT_EQ(devices.size(), 1u);
        EXPECT_EQ(devices[0]->name, c.deviceName);
        EXPECT_EQ(devices[0]->isNVR, c.isNVR);
        EXPECT_EQ(channelNames(*devices[0]), c.channels);
        // No channel in these replies carries a type of its own, so the flag can only have come
        // from the device.
        for (const auto& channel : devices[0]->channelList) EXPECT_EQ(channel->isNVR, c.isNVR);
    }
}

TEST(RemoteOperationModel, ChannelsCopyTheDeviceLoginAndNVRSectionsStartClosed) {
    // Both devices arrive with isOpen true, and the channel brings login fields that contradict
    // its device. The password is escaped for JSON inside a raw literal: the text p\\\"1 reads as
    // p, one backslash, one quote and 1.
    const auto devices = Model::devicesOfData(PlistValue(std::string(R"({"deviceList":[
        {"deviceSn":"NVR1","deviceName":"Shop","accessProtocol":"REDERIRE1","deviceUser":"u1","devicePwd":"p\\\"1",
         "deviceType":"NVR","ability":["ptz"],"isOpen":true,
         "channelList":[{"channelId":"1","channelName":"Door","channelAbility":["talk","ptz"],
                         "deviceSn":"OTHER","deviceUser":"x","devicePwd":"y","accessProtocol":"PUBLICCLOUD"}]},
        {"deviceSn":"EMPTY","deviceType":"NVR","isOpen":true,"channelList":[]}]})")));
    ASSERT_EQ(devices.size(), 2u);
    const Model& nvr = *devices[0];
    EXPECT_FALSE(nvr.isOpen) << "closed after every load";
    EXPECT_EQ(nvr.ability, std::vector<std::string>{"ptz"});
    ASSERT_EQ(nvr.channelList.size(), 1u);
    const Model& channel = *nvr.channelList[0];
    // The channel's own serial was OTHER, so this also shows that the copy overwrites and does not
    // merely fill gaps.
    EXPECT_EQ(channel.deviceSn, "NVR1") << "the device's fields win over the channel's own";
    EXPECT_EQ(channel.deviceName, "Shop");
    EXPECT_EQ(channel.accessProtocol, "REDERIRE1");
    EXPECT_EQ(channel.deviceUser, "u1");
    EXPECT_EQ(channel.devicePwd, "p\\\"1") << "backslash and quote kept";
    EXPECT_EQ(channel.deviceType, "NVR");
    EXPECT_EQ(channel.channelId, "1");
    EXPECT_EQ(channel.channelName, "Door");
    EXPECT_EQ(channel.channelAbility, (std::vector<std::string>{"talk", "ptz"}));
    // Built from the copied serial and channelId "1" plus one. A title made before the copy would
    // start with OTHER.
    EXPECT_EQ(channel.name, "NVR1_2");
    // A device without channels is left as it came.
    EXPECT_TRUE(devices[1]->isOpen);
    // An empty list is the condition that skips the closing of the section, which is why isOpen
    // above is still true.
    EXPECT_TRUE(devices[1]->channelList.empty());
}

// Covers a top level that is no object, a missing key, a deviceList of the wrong kind, and a list
// without a single object in it. Each has to end in an empty result and not in a failure.
TEST(RemoteOperationModel, DataThatHoldsNoDeviceListGivesNoDevices) {
    for (const char* text : {"[]", "null", "\"text\"", "{}", R"({"deviceList":null})", R"({"deviceList":{"deviceSn":"A"}})",
                             R"({"deviceList":"not json"})", R"({"deviceList":[1,"two",null,[]]})"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(Model::devicesOfData(PlistValue(std::string(text))).empty());
    }
    // Entries that are no objects are left out, the others kept in order.
    const auto devices = Model::devicesOfData(
        PlistValue(std::string(R"({"deviceList":[7,{"deviceSn":"A","channelList":"bad"},{"deviceSn":"B","channelList":[5,{"channelId":"0"}]}]})")));
    // The leading 7 is dropped, so A moves to index 0. A channelList that is no list costs A its
    // channels but not its row, and in B only the 5 is lost.
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0]->name, "A");
    EXPECT_TRUE(devices[0]->channelList.empty());
    EXPECT_EQ(channelNames(*devices[1]), std::vector<std::string>{"B"});
}

// channelModelOf turns a list channel into the model the preview plays. It is fed from a parsed
// reply, so the fields copied from the device are checked on their way through too.
TEST(RemoteOperationModel, TheChannelModelForThePreview) {
    const auto devices = Model::devicesOfData(PlistValue(std::string(R"({"deviceList":[
        {"deviceSn":"NVR1","deviceName":"Shop","accessProtocol":"ROROZEDA2","deviceUser":"","devicePwd":"pw",
         "deviceType":"NVR","channelList":[{"channelId":"3","channelName":"Yard","channelAbility":["talk"]},{"channelName":"NoId"}]},
        {"deviceSn":"CAM1","deviceType":"IPC","accessProtocol":"PUBLICCLOUD","deviceUser":"op","devicePwd":"cam-pw",
         "channelList":[{"channelId":"0"}]}]})")));
    ASSERT_EQ(devices.size(), 2u);
    auto yard = SAContractorsRemoteOperationController::channelModelOf(*devices[0]->channelList[0]);
    EXPECT_EQ(yard->deviceSn, "NVR1");
    EXPECT_EQ(yard->channelId, "3");
    // The number sent to the device is the id as it stands. The plus one belongs to the row title
    // only, so id "3" stays 3 here.
    EXPECT_EQ(yard->remoteChannel(), 3);
    EXPECT_EQ(yard->deviceName, "Shop");
    EXPECT_EQ(yard->channelName, "Yard");
    EXPECT_EQ(yard->accessProtocol, "ROROZEDA2");
    EXPECT_EQ(yard->deviceUser(), "admin") << "an empty user reads as the default one";
    EXPECT_EQ(yard->devicePwd, "pw");
    EXPECT_TRUE(SADeviceBaseModel::hasAbility(yard->channelAbility, "talk"));
    EXPECT_TRUE(yard->isBelongtoNVR);
    auto noId = SAContractorsRemoteOperationController::channelModelOf(*devices[0]->channelList[1]);
    // A channel without an id is addressed as channel 0, which agrees with the list titling such a
    // channel as the first.
    EXPECT_EQ(noId->channelId, "0");
    EXPECT_EQ(noId->remoteChannel(), 0);
    auto camera = SAContractorsRemoteOperationController::channelModelOf(*devices[1]->channelList[0]);
    // A user that is present passes unchanged; the default stands in only when it is empty, as for
    // the yard channel above.
    EXPECT_EQ(camera->deviceUser(), "op");
    EXPECT_FALSE(camera->isBelongtoNVR);
}

TEST(RemoteOperationModel, ItsDescriptionHoldsNoPassword) {
    const auto devices = Model::devicesOfData(PlistValue(std::string(
        R"({"deviceList":[{"deviceSn":"CAM1","deviceType":"IPC","devicePwd":"Secret-Dev-9","channelList":[{"channelId":"0"}]}]})")));
    ASSERT_EQ(devices.size(), 1u);
    // Both levels are checked because the device's password is copied into its channels, so either
    // description could show it.
    for (const auto& model : {devices[0], devices[0]->channelList[0]}) {
        const std::string text = model->description();
        // The serial has to be found first: a blank description would pass the password check
        // below without proving anything.
        EXPECT_NE(text.find("CAM1"), std::string::npos) << text;
        EXPECT_EQ(text.find("Secret-Dev-9"), std::string::npos) << text;
    }
}

}  // namespace
