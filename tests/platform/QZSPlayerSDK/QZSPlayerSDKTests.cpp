#include <gtest/gtest.h>

#include "QZSPlayerSDK/QZSPlayerSDK.h"

namespace {

TEST(QZSPlayerSDK, KeepsTheTalkSettingsItWasGiven) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    EXPECT_EQ(QZSPlayerSDK::shareInstanceSDK(), sdk);
    sdk->clearTalkDeviceInfoRecord();
    sdk->playerDeviceTalkDeviceInfo({{"agc_value", 1.5f}});
    sdk->playerDeviceTalkDeviceInfo({{"agc_value", 2.0f}});
    auto record = sdk->talkDeviceInfoRecord();
    ASSERT_EQ(record.size(), 2u);
    EXPECT_FLOAT_EQ(record[0].at("agc_value").floatValue(), 1.5f);
    EXPECT_FLOAT_EQ(record[1].at("agc_value").floatValue(), 2.0f);
    sdk->clearTalkDeviceInfoRecord();
    EXPECT_TRUE(sdk->talkDeviceInfoRecord().empty());
}

TEST(QZSPlayerSDK, RecordsTheConnectionOperationsInOrder) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->clearConnectionRecord();
    sdk->disconnect(3);
    sdk->playerPreconnectionClear();
    sdk->disconnect(16);
    EXPECT_EQ(sdk->connectionRecord(),
              (std::vector<std::string>{"disconnect:3", "playerPreconnectionClear", "disconnect:16"}));
    sdk->clearConnectionRecord();
    EXPECT_TRUE(sdk->connectionRecord().empty());
}

}  // namespace
