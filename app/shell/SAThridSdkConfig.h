#pragma once
// The one place the application takes the outside SDKs' identifiers, keys and secrets from: each is a
// setting (SAAppSettings::shared().outsideSDK), read anew on every call so a test's settings apply. An
// empty text means the slot is not used. Nothing here is logged or shown.

#include <string>

class SAThridSdkConfig {
public:
    static std::string csjAppId();
    static std::string csjStartId();
    static std::string csjBannerId();
    static std::string baiduAppId();
    static std::string baiduStartId();
    static std::string baiduBannerId();
    static std::string gdtAppId();
    static std::string gdtStartId();
    static std::string gdtBannerId();
    static std::string meiShuAppId();
    static std::string meiShuStartId();
    static std::string meiShuBannerId();
    static std::string analyticsKey();
    static std::string crashReportKey();
    static std::string baiduMapKey();
    static std::string wxAppId();
    static std::string wxAppSecret();
    static std::string UNIVERSAL_LINK();
    static std::string qqAppId();
    static std::string qqAppSecret();
    static std::string shopAppID();
    static std::string shopUserAgent();
    static std::string shopAppSecret();
    // The shopping application whose deep links the own advertisement may carry (its bare scheme).
    static std::string ownAdShopScheme();
};
