#include "common/tools/QZCUserDefaultsTools.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSUserDefaults.h"
#include "Security/SecItem.h"

namespace {

const char* const kPasswordAccount = "keypwdlocal";

std::shared_ptr<NSUserDefaults> defaults() { return NSUserDefaults::standardUserDefaults(); }
bool read(const char* key) { return defaults()->boolForKey(key); }
void write(const char* key, bool value) {
    defaults()->setBool(value, key);
    defaults()->synchronize();
}

NSDictionary passwordQuery() {
    return {{kSecClass, PlistValue(kSecClassGenericPassword)},
            {kSecAttrService, PlistValue(NSBundle::mainBundle()->bundleIdentifier())},
            {kSecAttrAccount, PlistValue(kPasswordAccount)}};
}

}  // namespace

bool QZCUserDefaultsTools::isKeyboardShow() { return read("keyboardShow"); }
void QZCUserDefaultsTools::keyboardShowStatus(bool shown) { write("keyboardShow", shown); }

bool QZCUserDefaultsTools::isFirstInstall() {
    bool installed = read("isFirstInstall");
    if (!installed) write("isFirstInstall", true);
    return installed;
}

void QZCUserDefaultsTools::firstInstallStatus(bool installed) { write("isFirstInstall", installed); }
void QZCUserDefaultsTools::guideMoreViewToSingleViewSave() { write("kMoreViewToSingleViewGuide", true); }
bool QZCUserDefaultsTools::guideMoreViewToSingleViewGet() { return read("kMoreViewToSingleViewGuide"); }
void QZCUserDefaultsTools::guideScrollToSeeMoreViewSave() { write("kScrollToSeeMoreViewGuide", true); }
bool QZCUserDefaultsTools::guideScrollToSeeMoreViewGet() { return read("kScrollToSeeMoreViewGuide"); }
void QZCUserDefaultsTools::guideShowPageAndNumberSave() { write("kShowPageAndNumberGuide", true); }
bool QZCUserDefaultsTools::guideShowPageAndNumberGet() { return read("kShowPageAndNumberGuide"); }
bool QZCUserDefaultsTools::isTalking() { return read("isTalking"); }
void QZCUserDefaultsTools::talkingStatus(bool talking) { write("isTalking", talking); }
bool QZCUserDefaultsTools::isShowAlarm() { return read("showAlarm"); }
void QZCUserDefaultsTools::showAlarmStatus(bool shown) { write("showAlarm", shown); }
bool QZCUserDefaultsTools::isTalkViewExist() { return read("talkViewExist"); }
void QZCUserDefaultsTools::talkViewExistStaus(bool exists) { write("talkViewExist", exists); }
bool QZCUserDefaultsTools::isGoingLogout() { return read("isgoingLogout"); }
void QZCUserDefaultsTools::logoutStatus(bool going) { write("isgoingLogout", going); }
bool QZCUserDefaultsTools::isLogin() { return read("isUserLogin"); }
void QZCUserDefaultsTools::loginStatus(bool loggedIn) { write("isUserLogin", loggedIn); }

bool QZCUserDefaultsTools::isNeedShowOpenTouchFaceIdAlert() {
    if (!isLogin()) return false;
    return !read("isNeedShowOpenTouchFaceId");
}

void QZCUserDefaultsTools::touchFaceIdAlertHasShow(bool shown) { write("isNeedShowOpenTouchFaceId", shown); }
bool QZCUserDefaultsTools::isOpenTouchFaceId() { return false; }
void QZCUserDefaultsTools::touchFaceIdStatus(bool) {}

bool QZCUserDefaultsTools::isNeedShowTouchFaceIdLogin() {
    if (!isOpenTouchFaceId()) return false;
    return !isNeedShowOpenTouchFaceIdAlert();
}


void QZCUserDefaultsTools::savePhone(const std::string& phone, const std::string& pwd) {
    defaults()->setObject(PlistValue(phone), "keyPhonelocal");
    defaults()->synchronize();
    SecItemDelete(passwordQuery());
    NSDictionary item = passwordQuery();
    item[kSecAttrAccessible] = PlistValue(kSecAttrAccessibleWhenUnlocked);
    item[kSecValueData] = PlistValue(NSData::dataWithString(pwd));
    SecItemAdd(item, nullptr);
}

std::optional<std::string> QZCUserDefaultsTools::phone() { return defaults()->stringForKey("keyPhonelocal"); }

std::optional<std::string> QZCUserDefaultsTools::pwd() {
    NSDictionary query = passwordQuery();
    query[kSecReturnData] = PlistValue(true);
    query[kSecMatchLimit] = PlistValue(kSecMatchLimitOne);
    PlistValue result;
    if (SecItemCopyMatching(query, &result) != errSecSuccess) return std::nullopt;
    return result.dataValue().string();
}

void QZCUserDefaultsTools::removePhoneAndPwd() {
    defaults()->removeObjectForKey("keyPhonelocal");
    SecItemDelete(passwordQuery());
    defaults()->synchronize();
}
