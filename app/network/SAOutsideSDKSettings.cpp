/*
 * Fills the outside SDKs' settings from the "outsideSDK" object of the settings file. A table ties
 * each JSON key to a string member, and one loop checks and copies them.
 * SAAppSettings::loadFromFile calls it and adds the file's path to the problem text.
 */
#include "network/SAOutsideSDKSettings.h"

bool SAOutsideSDKSettings::readFrom(const PlistValue& object, SAOutsideSDKSettings& settings, std::string* problem) {
    struct Text {
        const char* key;
        std::string SAOutsideSDKSettings::*member;
    };
    // Built once and kept. A new text member needs a row here, or its key in the file is ignored
    // without an error.
    static const Text texts[] = {
        {"csjAppId", &SAOutsideSDKSettings::csjAppId},
        {"csjStartId", &SAOutsideSDKSettings::csjStartId},
        {"csjBannerId", &SAOutsideSDKSettings::csjBannerId},
        {"baiduAppId", &SAOutsideSDKSettings::baiduAppId},
        {"baiduStartId", &SAOutsideSDKSettings::baiduStartId},
        {"baiduBannerId", &SAOutsideSDKSettings::baiduBannerId},
        {"gdtAppId", &SAOutsideSDKSettings::gdtAppId},
        {"gdtStartId", &SAOutsideSDKSettings::gdtStartId},
        {"gdtBannerId", &SAOutsideSDKSettings::gdtBannerId},
        {"gdtDefaultStartId", &SAOutsideSDKSettings::gdtDefaultStartId},
        {"gdtDefaultBannerId", &SAOutsideSDKSettings::gdtDefaultBannerId},
        {"meiShuAppId", &SAOutsideSDKSettings::meiShuAppId},
        {"meiShuStartId", &SAOutsideSDKSettings::meiShuStartId},
        {"meiShuBannerId", &SAOutsideSDKSettings::meiShuBannerId},
        {"analyticsKey", &SAOutsideSDKSettings::analyticsKey},
        {"crashReportKey", &SAOutsideSDKSettings::crashReportKey},
        {"baiduMapKey", &SAOutsideSDKSettings::baiduMapKey},
        {"wxAppId", &SAOutsideSDKSettings::wxAppId},
        {"wxAppSecret", &SAOutsideSDKSettings::wxAppSecret},
        {"universalLink", &SAOutsideSDKSettings::universalLink},
        {"qqAppId", &SAOutsideSDKSettings::qqAppId},
        {"qqAppSecret", &SAOutsideSDKSettings::qqAppSecret},
        {"shopAppID", &SAOutsideSDKSettings::shopAppID},
        {"shopUserAgent", &SAOutsideSDKSettings::shopUserAgent},
        {"shopAppSecret", &SAOutsideSDKSettings::shopAppSecret},
        {"ownAdShopScheme", &SAOutsideSDKSettings::ownAdShopScheme},
        {"wxOpenBaseURL", &SAOutsideSDKSettings::wxOpenBaseURL},
        {"payReferrer", &SAOutsideSDKSettings::payReferrer},
        {"wxPayCheckURL", &SAOutsideSDKSettings::wxPayCheckURL},
        {"webAllowedHosts", &SAOutsideSDKSettings::webAllowedHosts},
        {"chatDomain", &SAOutsideSDKSettings::chatDomain},
        {"chatAppKey", &SAOutsideSDKSettings::chatAppKey},
        {"chatAppId", &SAOutsideSDKSettings::chatAppId},
    };
    // A missing object is no error and leaves the settings untouched. An explicit null passes too,
    // unlike a null for one of the members below.
    if (object.isNull()) return true;
    if (!object.isDictionary()) {
        if (problem) *problem = "\"outsideSDK\" is not an object";
        return false;
    }
    // The table sets the order, not the file: with two wrong members, the one listed first above
    // is reported.
    for (const auto& text : texts) {
        // An absent key keeps what the caller's object already holds, which is an empty text for a
        // fresh one.
        if (!object.contains(text.key)) continue;
        const PlistValue& value = object[text.key];
        if (!value.isString()) {
            // The key is named with its parent and the value is left out, as it may be a secret: a
            // number for "wxAppId" gives "outsideSDK.wxAppId" is not a text.
            if (problem) *problem = std::string("\"outsideSDK.") + text.key + "\" is not a text";
            return false;
        }
        // Written straight into the caller's object, so after a failure the rows before the wrong
        // one are already stored. A caller that gets false must discard the settings, as
        // loadFromFile does by returning nothing.
        settings.*text.member = value.stringValue();
    }
    return true;
}
