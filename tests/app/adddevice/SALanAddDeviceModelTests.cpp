// The LAN search's row model read from a search record: every field by its key, keys it lacks ignored, absent
// ones empty, the state setting isOnLine; the batch query's element read by key.
#include <gtest/gtest.h>

#include "adddevice/SALanAddDeviceModel.h"

namespace {

TEST(SALanAddDeviceModelTest, ARecordIsReadByKeyAndTheStateSetsOnline) {
    // Strings and numbers are mixed in one record: port is the text "18320" while active_status is
    // the number 2, and each field keeps its own kind.
    const auto model = SALanAddDeviceModel::modelWithRecord(NSDictionary{
        {"sn", "NBV800000008"}, {"ip", "192.168.1.32"}, {"port", "18320"}, {"active_status", 2}, {"protocol", "ROROZEDA2"},
        {"verification_code", "QWERTY"}, {"device_name", "New camera"}, {"channel_count", 1}, {"deviceType", "IPC"},
        {"deviceState", "ONLINE"}, {"unknown", "ignored"}});
    ASSERT_TRUE(model);
    EXPECT_EQ(model->sn, "NBV800000008");
    EXPECT_EQ(model->ip, "192.168.1.32");
    EXPECT_EQ(model->port, "18320");
    EXPECT_EQ(model->active_status, 2);
    EXPECT_EQ(model->protocol, "ROROZEDA2");
    EXPECT_EQ(model->verification_code, "QWERTY");
    EXPECT_EQ(model->device_name, "New camera");
    EXPECT_EQ(model->channel_count, 1);
    EXPECT_EQ(model->deviceType, "IPC");
    EXPECT_TRUE(model->isOnLine);
    // isOnLine is derived when the state is set, so a later change must go through the setter or
    // the flag goes stale.
    model->setDeviceState("OFFLINE");
    EXPECT_FALSE(model->isOnLine);
    // The match is exact and case-sensitive: "online" in lower case leaves the flag false.
    model->setDeviceState("online");
    EXPECT_FALSE(model->isOnLine);

    const auto bare = SALanAddDeviceModel::modelWithRecord(NSDictionary{{"sn", "X"}});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->active_status, 0);
    EXPECT_FALSE(bare->isOnLine);
    EXPECT_FALSE(bare->hasAdd);
    // Anything but a dictionary gives an empty pointer, so a caller has to test the result before
    // reading a field.
    EXPECT_FALSE(SALanAddDeviceModel::modelWithRecord(PlistValue(NSArray{})));
}

TEST(SALanAddDeviceModelTest, TheBatchQuerysElementIsReadByKey) {
    // channelCount stays the text "4" here, whereas the LAN row above holds channel_count as a
    // number; the two models are not interchangeable.
    const auto model = mj_objectWithKeyValues<SALanProtocolModel>(NSDictionary{
        {"deviceSn", "NBV900000009"}, {"deviceState", "ONLINE"}, {"accessProtocol", "REDERIRE1"}, {"deviceType", "NVR"},
        {"channelCount", "4"}});
    ASSERT_TRUE(model);
    EXPECT_EQ(model->deviceSn, "NBV900000009");
    EXPECT_EQ(model->accessProtocol, "REDERIRE1");
    EXPECT_EQ(model->deviceType, "NVR");
    EXPECT_EQ(model->deviceState, "ONLINE");
    EXPECT_EQ(model->channelCount, "4");
}

}  // namespace
