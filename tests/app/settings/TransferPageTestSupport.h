#pragma once
// What the tests of the transfer pages share: the signed-in user's own phone and the test camera as the
// channel model the settings page hands over.

#include "SettingsPagesTestSupport.h"
#include "account/SAUserInfoModel.h"
#include "home/SAChannelModel.h"
#include "network/SAUserInfo.h"

namespace SettingsTest {

class TransferPageTest : public SettingsPageTest {
protected:
    void TearDown() override {
        if (auto info = SAUserInfo::userInfo()) info->setUserInfoModel(nullptr);
        SettingsPageTest::TearDown();
    }
    static void ownPhone(const std::string& phone) {
        auto model = NSNew<SAUserInfoModel>();
        model->phone = phone;
        SAUserInfo::userInfo()->setUserInfoModel(model);
    }
    SAChannelModel::Ptr camera(bool cloudStorage = false) const {
        auto model = NSNew<SAChannelModel>();
        model->deviceSn = cloudCamera;
        model->channelId = "0";
        model->deviceName = model->channelName = "Garden";
        model->deviceType = model->channelType = "IPC";
        model->accessProtocol = "PUBLICCLOUD";
        model->onlineState = model->channelState = "ONLINE";
        model->cloudStorageStatus = cloudStorage ? "OPEN" : "CLOSE";
        return model;
    }
};

}  // namespace SettingsTest
