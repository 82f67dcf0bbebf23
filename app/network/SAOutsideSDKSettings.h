#pragma once
// The outside SDKs' identifiers, keys and secrets and the addresses the glue to them uses: the members of
// the settings file's "outsideSDK" object. Identifiers may sit in the file in the clear; keys and secrets
// belong in the protected configuration the file stands for. None is written into code, logged or shown.

#include <string>

#include "Foundation/PlistValue.h"

struct SAOutsideSDKSettings {
    std::string csjAppId, csjStartId, csjBannerId;
    std::string baiduAppId, baiduStartId, baiduBannerId;
    std::string gdtAppId, gdtStartId, gdtBannerId;
    // Used where the configured "guangdiantong" placement is empty.
    std::string gdtDefaultStartId, gdtDefaultBannerId;
    std::string meiShuAppId, meiShuStartId, meiShuBannerId;
    std::string analyticsKey;    // secret
    std::string crashReportKey;  // secret
    std::string baiduMapKey;     // secret
    std::string wxAppId;
    std::string wxAppSecret;  // secret
    std::string universalLink;
    std::string qqAppId;
    std::string qqAppSecret;  // secret
    std::string shopAppID;
    std::string shopUserAgent;  // secret
    std::string shopAppSecret;  // secret
    // The bare scheme of the shopping application the own advertisement links to.
    std::string ownAdShopScheme;
    // The WeChat open platform's base address (its token path is "/sns/oauth2/access_token").
    std::string wxOpenBaseURL;
    // The domain registered for web payment, "<domain>://", and the pay service's check address.
    std::string payReferrer;
    std::string wxPayCheckURL;
    // Hosts the in-app browser may open besides the maker's web host (exact host names).
    std::string webAllowedHosts;
    // The chat service's domain, the chat SDK's application key (secret) and application identifier.
    std::string chatDomain, chatAppKey, chatAppId;

    // Reads the texts of an "outsideSDK" object; false, with the member's name in *problem, when one is
    // not a text. Absent members stay empty.
    static bool readFrom(const PlistValue& object, SAOutsideSDKSettings& settings, std::string* problem);
};
