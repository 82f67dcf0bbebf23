#pragma once
// What the glue tests share: the HUD's text, and the bundle's settings (the local service's values)
// made the shared ones.

#include <gtest/gtest.h>

#include <string>

#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSPathUtilities.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UILabel.h"
#include "BUAdSDK/BUAdSDK.h"
#include "GDTMobSDK/GDTMobSDK.h"
#include "MSAdSDK/MSAdSDK.h"
#include "network/SAAppSettings.h"
#include "shell/SAThridSdkConfig.h"

namespace GlueTest {

inline std::string hudText() {
    return SVProgressHUD::isVisible() ? SVProgressHUD::sharedView()->statusLabel()->text() : "";
}

inline void useBundledSettings() {
    NSError error;
    auto settings = SAAppSettings::loadFromFile(NimbravaResourcesDirectory() + "/Settings.json", &error);
    ASSERT_TRUE(settings) << error.description();
    SAAppSettings::setShared(*settings);
}

// The advertising networks started afresh, as start-up starts them, so that only the reports a test
// sends reach the pages.
inline void startAdvertisingNetworks() {
    BUAdSDKManager::resetForTesting();
    GDTSDKConfig::resetForTesting();
    MSAdSDK::resetForTesting();
    BUAdSDKManager::setAppID(SAThridSdkConfig::csjAppId());
    GDTSDKConfig::registerAppId(SAThridSdkConfig::gdtAppId());
    MSAdSDK::setAppId(SAThridSdkConfig::meiShuAppId());
}

}  // namespace GlueTest
