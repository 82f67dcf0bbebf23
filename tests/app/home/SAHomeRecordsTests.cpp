/*
 * Exercises the records behind the home page as plain data, without a window or a service. A
 * record is built either by hand through record(), which fills in only the serial and the channel
 * number, or from JSON text that json() parses and the key-value mapping or modelWithReply() turns
 * into an object. The checks then look at what follows from those fields: the shown name, the
 * channel number, equality and hash, copies and descriptions. Each test builds its own records, so
 * the order of the tests does not matter.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Foundation/NSJSONSerialization.h"
#include "home/SAChannelModel.h"
#include "home/SADeviceDetailModel.h"
#include "home/SADeviceModel.h"
#include "home/SASceneModel.h"

namespace {

// The other fields keep their defaults, so a test that depends on one of them has to set it
// itself.
template <class T> std::shared_ptr<T> record(const std::string& serial, const std::string& channel) {
    auto made = NSNew<T>();
    made->deviceSn = serial;
    made->channelId = channel;
    return made;
}

PlistValue json(const std::string& text) { return NSJSONSerialization::JSONObjectWithData(std::string_view(text)); }

TEST(SADeviceRecords, DisplayNameByKindOfRecord) {
    struct Case {
        const char* name;
        bool belongsToNVR;
        bool isNVR;
        std::string deviceName, channelName, serial, channel;
        std::string expected;
    };
    // The rows walk through the choice. Outside an NVR, or when the NVR is shown whole, the device
    // name is used and then the serial. For a channel of an NVR it is the channel name, then
    // serial, underscore and number + 1: "S2" with "0" gives "S2_1", and "x" reads as 0, so it
    // gives the same.
    const Case cases[] = {
        {"camera by its name", false, false, "Door", "ch", "S1", "0", "Door"},
        {"camera without a name", false, false, "", "ch", "S1", "0", "S1"},
        {"NVR channel by its channel name", true, false, "Recorder", "Yard", "S2", "3", "Yard"},
        {"NVR channel without a name: serial and number + 1", true, false, "Recorder", "", "S2", "0", "S2_1"},
        {"NVR channel of a non-numeric number", true, false, "Recorder", "", "S2", "x", "S2_1"},
        {"the NVR shown whole", true, true, "Recorder", "Yard", "S2", "3", "Recorder"},
        {"the NVR shown whole without a name", true, true, "", "Yard", "S2", "3", "S2"},
    };
    for (const auto& c : cases) {
        auto channel = record<SAChannelModel>(c.serial, c.channel);
        channel->isBelongtoNVR = c.belongsToNVR;
        channel->isNVR = c.isNVR;
        channel->deviceName = c.deviceName;
        channel->channelName = c.channelName;
        EXPECT_EQ(channel->mName(), c.expected) << c.name;
    }
}

TEST(SADeviceRecords, DerivedValues) {
    auto channel = record<SAChannelModel>("S", "3");
    EXPECT_EQ(channel->remoteChannel(), 3);
    // Text that holds no number reads as channel 0 instead of failing, so callers cannot tell it
    // from a real first channel.
    for (const char* notNumber : {"", "abc"}) {
        channel->channelId = notNumber;
        EXPECT_EQ(channel->remoteChannel(), 0) << notNumber;
    }
    EXPECT_EQ(channel->deviceUser(), "admin");
    // An empty user counts as not set: the getter falls back to "admin", just as it does before a
    // user is set.
    channel->setDeviceUser("");
    EXPECT_EQ(channel->deviceUser(), "admin");
    channel->setDeviceUser("operator");
    EXPECT_EQ(channel->deviceUser(), "operator");
    // The comparison is exact and case-sensitive, so "open" does not count as open.
    for (const auto& [status, open] : std::vector<std::pair<std::string, bool>>{{"OPEN", true}, {"open", false}, {"CLOSE", false}}) {
        channel->cloudStorageStatus = status;
        EXPECT_EQ(channel->cloudStatus(), open) << status;
    }
    // Both names are written, so mName() gives the new one whether the record is a camera or a
    // channel of an NVR.
    channel->updateName("Garden");
    EXPECT_EQ(channel->deviceName, "Garden");
    EXPECT_EQ(channel->channelName, "Garden");
}

TEST(SADeviceRecords, EqualByTheSerialAndTheChannelNumberAndHashAlike) {
    auto two = record<SAChannelModel>("S", "2");
    // "02" and "2" are different text but both read as 2, which shows that equality goes by the
    // number.
    auto zeroTwo = record<SAChannelModel>("S", "02");
    auto device = record<SADeviceModel>("S", "2");
    EXPECT_TRUE(two->isEqual(zeroTwo));
    // An unordered set compares only records whose hashes lead it to the same bucket, so equal
    // records with different hashes could both stay in it.
    EXPECT_EQ(two->hash(), zeroTwo->hash()) << "equal records must hash alike";
    EXPECT_TRUE(device->isEqual(two)) << "the class plays no part";
    EXPECT_EQ(device->hash(), two->hash());
    EXPECT_TRUE(two->isEqual(two));
    EXPECT_FALSE(two->isEqual(nullptr));
    EXPECT_FALSE(two->isEqual(record<SAChannelModel>("S", "3")));
    EXPECT_FALSE(two->isEqual(record<SAChannelModel>("T", "2")));
    // These are two separate objects with matching fields; without a serial there is nothing to
    // identify them by, so the match is refused.
    EXPECT_FALSE(record<SAChannelModel>("", "2")->isEqual(record<SAChannelModel>("", "2"))) << "no serial equals nothing";

    // A set of records keyed by that equality keeps one of "2" and "02".
    struct Hash {
        size_t operator()(const std::shared_ptr<NSObject>& o) const { return o->hash(); }
    };
    struct Equal {
        bool operator()(const std::shared_ptr<NSObject>& a, const std::shared_ptr<NSObject>& b) const { return a->isEqual(b); }
    };
    // Three records go in. The first stays, and the other two are dropped as equal to it, the
    // device record included, because the key type is the common base class.
    std::unordered_set<std::shared_ptr<NSObject>, Hash, Equal> set{two, zeroTwo, device};
    EXPECT_EQ(set.size(), 1u);
}

TEST(SADeviceRecords, ADeviceCopyKeepsItsIdentityAndNoCredentialsOrChannels) {
    auto device = record<SADeviceModel>("S9", "0");
    device->deviceName = "Recorder";
    device->deviceType = "NVR";
    device->onlineState = "ONLINE";
    device->ability = {"physicalcover"};
    device->channelCnt = "16";
    device->accessProtocol = "ROROZEDA2";
    device->devicePwd = "secret";
    device->setDeviceUser("operator");
    device->deviceIp = "10.10.0.1";
    device->isNVR = true;
    // The credentials, the address, the flag and this channel are filled in so that their absence
    // from the copy shows they are left out, not that they were empty to begin with.
    device->channelList.push_back(record<SAChannelModel>("S9", "0"));
    auto copied = device->copy();
    // This compares pointers, so a copy() that returned the same object would stop the test here.
    ASSERT_NE(copied, device);
    EXPECT_EQ(copied->deviceSn, "S9");
    EXPECT_EQ(copied->deviceName, "Recorder");
    EXPECT_EQ(copied->deviceType, "NVR");
    EXPECT_EQ(copied->onlineState, "ONLINE");
    EXPECT_EQ(copied->ability, SADeviceBaseModel::Abilities{"physicalcover"});
    EXPECT_EQ(copied->channelCnt, "16");
    EXPECT_EQ(copied->accessProtocol, "ROROZEDA2");
    EXPECT_TRUE(copied->channelList.empty());
    EXPECT_EQ(copied->devicePwd, "");
    // No user came across, so the getter gives its fallback instead of "operator".
    EXPECT_EQ(copied->deviceUser(), "admin");
    EXPECT_EQ(copied->deviceIp, "");
    EXPECT_FALSE(copied->isNVR);
    copied->ability.push_back("ptz");
    EXPECT_EQ(device->ability.size(), 1u) << "the abilities are copied, not shared";
}

TEST(SADeviceRecords, MappedFromTheDeviceListWithTheirChannels) {
    // The reply mixes types on purpose: the numbers 2, 8000 and 0 land in text fields, the key
    // "unknown" has no field and is passed over, and the nested objects become channel records in
    // their order.
    auto device = mj_objectWithKeyValues<SADeviceModel>(json(
        R"({"deviceSn": "S1", "deviceName": "Recorder", "channelCnt": 2, "devicePort": 8000, "devicePwd": "pw",
            "deviceUser": "", "unknown": 1, "channelList": [{"deviceSn": "S1", "channelId": 0, "channelName": "A",
            "isHidden": true}, {"deviceSn": "S1", "channelId": "1"}]})"));
    ASSERT_TRUE(device);
    EXPECT_EQ(device->channelCnt, "2");
    EXPECT_EQ(device->devicePort, "8000");
    EXPECT_EQ(device->deviceUser(), "admin");
    ASSERT_EQ(device->channelList.size(), 2u);
    EXPECT_EQ(device->channelList[0]->channelName, "A");
    EXPECT_TRUE(device->channelList[0]->isHidden);
    EXPECT_EQ(device->channelList[1]->remoteChannel(), 1);
}

TEST(SADeviceRecords, DescriptionsCarryNoCredentials) {
    auto channel = record<SAChannelModel>("S1", "0");
    channel->devicePwd = "hunter2-pass";
    channel->setDeviceUser("operator-x");
    // Finding the serial proves that the description has content; an empty one would pass the
    // checks for absent credentials by itself.
    EXPECT_NE(channel->description().find("S1"), std::string::npos);
    EXPECT_EQ(channel->description().find("hunter2-pass"), std::string::npos);
    auto details = SADeviceDetailModel::modelWithReply(json(
        R"({"code": 1000, "data": {"deviceSn": "S2", "ct": "VERIFY-77", "devicePwd": "pw-99", "deviceUser": "",
            "channelNum": 4, "linkMode": 2, "ability": ["ptz"]}})"));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->ct, "VERIFY-77");
    EXPECT_EQ(details->deviceUser, "") << "as sent, no admin in its place";
    EXPECT_EQ(details->channelNum, 4);
    EXPECT_EQ(details->description().find("VERIFY-77"), std::string::npos);
    EXPECT_EQ(details->description().find("pw-99"), std::string::npos);
}

TEST(SADeviceDetailModel, OnlyASuccessfulReplyWithAnObjectMakesARecord) {
    // Each reply breaks one condition: a code other than 1000, data that is an array, a code that
    // is text, and an array at the top level. The result is a null record in each case.
    for (const char* reply : {R"({"code": 3007, "data": {"deviceSn": "S"}})", R"({"code": 1000, "data": []})",
                              R"({"code": "x", "data": {"deviceSn": "S"}})", R"([1, 2])"})
        EXPECT_FALSE(SADeviceDetailModel::modelWithReply(json(reply))) << reply;
}

TEST(SASceneModel, TheWorkingListStartsEmptyAndIsNeverCopied) {
    auto scene = mj_objectWithKeyValues<SASceneModel>(
        json(R"({"sceneId": "7", "sceneName": "Home", "sort": 2, "channelNum": "3", "belongStatus": "BELONG"})"));
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->sort, "2");
    EXPECT_TRUE(scene->devices().empty());
    // devices() hands out the list itself, so an item pushed through one call is seen by the next.
    scene->devices().push_back(record<SAChannelModel>("S", "1"));
    EXPECT_EQ(scene->devices().size(), 1u) << "items added stay in the same list";
    // Set after the mapping, so that the blank values in the copies show these fields are skipped.
    scene->action = "ADD";
    scene->index = 3;
    // Both kinds of copy follow one rule: the id, name, sort and channel number carry over, while
    // the status, action, index and device list start afresh.
    for (const auto& copied : {scene->copy(), scene->mutableCopy()}) {
        EXPECT_EQ(copied->sceneId, "7");
        EXPECT_EQ(copied->sceneName, "Home");
        EXPECT_EQ(copied->sort, "2");
        EXPECT_EQ(copied->channelNum, "3");
        EXPECT_EQ(copied->belongStatus, "");
        EXPECT_EQ(copied->action, "");
        EXPECT_EQ(copied->index, 0);
        EXPECT_TRUE(copied->devices().empty());
    }
}

}  // namespace
