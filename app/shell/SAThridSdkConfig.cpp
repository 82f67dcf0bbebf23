/*
 * Forwards each getter to one field of the settings through a single helper. The text is returned
 * as a copy, so one that a caller keeps does not follow a later change of the settings.
 */
#include "shell/SAThridSdkConfig.h"

#include "network/SAAppSettings.h"

namespace {

// Hands out a reference to the shared settings and keeps nothing itself; a copy held here would
// freeze the values of the first call.
const SAOutsideSDKSettings& sdkSettings() { return SAAppSettings::shared().outsideSDK; }

}  // namespace

// The getters add no check and no default, so an empty setting comes back empty and the caller has
// to deal with it, as SAVideoADView does for gdtBannerId.
std::string SAThridSdkConfig::csjAppId() { return sdkSettings().csjAppId; }
std::string SAThridSdkConfig::csjStartId() { return sdkSettings().csjStartId; }
std::string SAThridSdkConfig::csjBannerId() { return sdkSettings().csjBannerId; }
std::string SAThridSdkConfig::baiduAppId() { return sdkSettings().baiduAppId; }
std::string SAThridSdkConfig::baiduStartId() { return sdkSettings().baiduStartId; }
std::string SAThridSdkConfig::baiduBannerId() { return sdkSettings().baiduBannerId; }
std::string SAThridSdkConfig::gdtAppId() { return sdkSettings().gdtAppId; }
std::string SAThridSdkConfig::gdtStartId() { return sdkSettings().gdtStartId; }
std::string SAThridSdkConfig::gdtBannerId() { return sdkSettings().gdtBannerId; }
std::string SAThridSdkConfig::meiShuAppId() { return sdkSettings().meiShuAppId; }
std::string SAThridSdkConfig::meiShuStartId() { return sdkSettings().meiShuStartId; }
std::string SAThridSdkConfig::meiShuBannerId() { return sdkSettings().meiShuBannerId; }
std::string SAThridSdkConfig::analyticsKey() { return sdkSettings().analyticsKey; }
std::string SAThridSdkConfig::crashReportKey() { return sdkSettings().crashReportKey; }
std::string SAThridSdkConfig::baiduMapKey() { return sdkSettings().baiduMapKey; }
std::string SAThridSdkConfig::wxAppId() { return sdkSettings().wxAppId; }
std::string SAThridSdkConfig::wxAppSecret() { return sdkSettings().wxAppSecret; }
// The one getter whose name differs from its field, which is universalLink.
std::string SAThridSdkConfig::UNIVERSAL_LINK() { return sdkSettings().universalLink; }
std::string SAThridSdkConfig::qqAppId() { return sdkSettings().qqAppId; }
std::string SAThridSdkConfig::qqAppSecret() { return sdkSettings().qqAppSecret; }
std::string SAThridSdkConfig::shopAppID() { return sdkSettings().shopAppID; }
std::string SAThridSdkConfig::shopUserAgent() { return sdkSettings().shopUserAgent; }
std::string SAThridSdkConfig::shopAppSecret() { return sdkSettings().shopAppSecret; }
std::string SAThridSdkConfig::ownAdShopScheme() { return sdkSettings().ownAdShopScheme; }
