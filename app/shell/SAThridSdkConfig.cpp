#include "shell/SAThridSdkConfig.h"

#include "network/SAAppSettings.h"

namespace {

const SAOutsideSDKSettings& sdk() { return SAAppSettings::shared().outsideSDK; }

}  // namespace

std::string SAThridSdkConfig::csjAppId() { return sdk().csjAppId; }
std::string SAThridSdkConfig::csjStartId() { return sdk().csjStartId; }
std::string SAThridSdkConfig::csjBannerId() { return sdk().csjBannerId; }
std::string SAThridSdkConfig::baiduAppId() { return sdk().baiduAppId; }
std::string SAThridSdkConfig::baiduStartId() { return sdk().baiduStartId; }
std::string SAThridSdkConfig::baiduBannerId() { return sdk().baiduBannerId; }
std::string SAThridSdkConfig::gdtAppId() { return sdk().gdtAppId; }
std::string SAThridSdkConfig::gdtStartId() { return sdk().gdtStartId; }
std::string SAThridSdkConfig::gdtBannerId() { return sdk().gdtBannerId; }
std::string SAThridSdkConfig::meiShuAppId() { return sdk().meiShuAppId; }
std::string SAThridSdkConfig::meiShuStartId() { return sdk().meiShuStartId; }
std::string SAThridSdkConfig::meiShuBannerId() { return sdk().meiShuBannerId; }
std::string SAThridSdkConfig::analyticsKey() { return sdk().analyticsKey; }
std::string SAThridSdkConfig::crashReportKey() { return sdk().crashReportKey; }
std::string SAThridSdkConfig::baiduMapKey() { return sdk().baiduMapKey; }
std::string SAThridSdkConfig::wxAppId() { return sdk().wxAppId; }
std::string SAThridSdkConfig::wxAppSecret() { return sdk().wxAppSecret; }
std::string SAThridSdkConfig::UNIVERSAL_LINK() { return sdk().universalLink; }
std::string SAThridSdkConfig::qqAppId() { return sdk().qqAppId; }
std::string SAThridSdkConfig::qqAppSecret() { return sdk().qqAppSecret; }
std::string SAThridSdkConfig::shopAppID() { return sdk().shopAppID; }
std::string SAThridSdkConfig::shopUserAgent() { return sdk().shopUserAgent; }
std::string SAThridSdkConfig::shopAppSecret() { return sdk().shopAppSecret; }
std::string SAThridSdkConfig::ownAdShopScheme() { return sdk().ownAdShopScheme; }
