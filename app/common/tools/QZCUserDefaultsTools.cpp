/*
 * Keeps small yes/no flags and the phone number in the standard user defaults, and the password in
 * the keychain. The flag methods go through readQZCFlag and writeQZCFlag, each with its own key,
 * so a getter and its setter must name the same key. The password methods build on passwordQuery,
 * which lets saving, reading and removing address the same keychain item.
 */
#include "common/tools/QZCUserDefaultsTools.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSUserDefaults.h"
#include "Security/SecItem.h"

namespace {

const char* const kPasswordAccount = "keypwdlocal";

std::shared_ptr<NSUserDefaults> qzcDefaults() { return NSUserDefaults::standardUserDefaults(); }
// A key that was never written reads as false, so each flag must be worded to make false the right
// starting answer.
bool readQZCFlag(const char* key) { return qzcDefaults()->boolForKey(key); }
void writeQZCFlag(const char* key, bool value) {
    qzcDefaults()->setBool(value, key);
    qzcDefaults()->synchronize();
}

// These three attributes identify the item. Changing one of them would leave passwords saved
// earlier out of reach.
NSDictionary passwordQuery() {
    return {{kSecClass, PlistValue(kSecClassGenericPassword)},
            {kSecAttrService, PlistValue(NSBundle::mainBundle()->bundleIdentifier())},
            {kSecAttrAccount, PlistValue(kPasswordAccount)}};
}

}  // namespace

bool QZCUserDefaultsTools::isKeyboardShow() { return readQZCFlag("keyboardShow"); }
void QZCUserDefaultsTools::keyboardShowStatus(bool shown) { writeQZCFlag("keyboardShow", shown); }

bool QZCUserDefaultsTools::isFirstInstall() {
    bool installed = readQZCFlag("isFirstInstall");
    // Asking changes the answer: the first call returns false and stores true, so a second call
    // returns true even in the same run. Ask once and keep the result. firstInstallStatus(false)
    // makes the next call count as the first again.
    if (!installed) writeQZCFlag("isFirstInstall", true);
    return installed;
}

void QZCUserDefaultsTools::firstInstallStatus(bool installed) { writeQZCFlag("isFirstInstall", installed); }
// The guide flags only go up: each Save method stores true, and nothing here sets them back.
void QZCUserDefaultsTools::guideMoreViewToSingleViewSave() { writeQZCFlag("kMoreViewToSingleViewGuide", true); }
bool QZCUserDefaultsTools::guideMoreViewToSingleViewGet() { return readQZCFlag("kMoreViewToSingleViewGuide"); }
void QZCUserDefaultsTools::guideScrollToSeeMoreViewSave() { writeQZCFlag("kScrollToSeeMoreViewGuide", true); }
bool QZCUserDefaultsTools::guideScrollToSeeMoreViewGet() { return readQZCFlag("kScrollToSeeMoreViewGuide"); }
void QZCUserDefaultsTools::guideShowPageAndNumberSave() { writeQZCFlag("kShowPageAndNumberGuide", true); }
bool QZCUserDefaultsTools::guideShowPageAndNumberGet() { return readQZCFlag("kShowPageAndNumberGuide"); }
bool QZCUserDefaultsTools::isTalking() { return readQZCFlag("isTalking"); }
void QZCUserDefaultsTools::talkingStatus(bool talking) { writeQZCFlag("isTalking", talking); }
bool QZCUserDefaultsTools::isShowAlarm() { return readQZCFlag("showAlarm"); }
void QZCUserDefaultsTools::showAlarmStatus(bool shown) { writeQZCFlag("showAlarm", shown); }
bool QZCUserDefaultsTools::isTalkViewExist() { return readQZCFlag("talkViewExist"); }
void QZCUserDefaultsTools::talkViewExistStaus(bool exists) { writeQZCFlag("talkViewExist", exists); }
bool QZCUserDefaultsTools::isGoingLogout() { return readQZCFlag("isgoingLogout"); }
void QZCUserDefaultsTools::logoutStatus(bool going) { writeQZCFlag("isgoingLogout", going); }
bool QZCUserDefaultsTools::isLogin() { return readQZCFlag("isUserLogin"); }
void QZCUserDefaultsTools::loginStatus(bool loggedIn) { writeQZCFlag("isUserLogin", loggedIn); }

bool QZCUserDefaultsTools::isNeedShowOpenTouchFaceIdAlert() {
    if (!isLogin()) return false;
    // The key holds whether the alert was already shown, hence the negation. Logged in with the
    // key unset gives true; after touchFaceIdAlertHasShow(true) it gives false. Logged out, the
    // answer is false whatever the key holds.
    return !readQZCFlag("isNeedShowOpenTouchFaceId");
}

void QZCUserDefaultsTools::touchFaceIdAlertHasShow(bool shown) { writeQZCFlag("isNeedShowOpenTouchFaceId", shown); }
bool QZCUserDefaultsTools::isOpenTouchFaceId() { return false; }
void QZCUserDefaultsTools::touchFaceIdStatus(bool) {}

bool QZCUserDefaultsTools::isNeedShowTouchFaceIdLogin() {
    if (!isOpenTouchFaceId()) return false;
    return !isNeedShowOpenTouchFaceIdAlert();
}


void QZCUserDefaultsTools::savePhone(const std::string& phone, const std::string& pwd) {
    qzcDefaults()->setObject(PlistValue(phone), "keyPhonelocal");
    qzcDefaults()->synchronize();
    // The old item must go first: SecItemAdd does not overwrite and refuses an item with the same
    // class, service and account. Deleting when there is none does no harm.
    SecItemDelete(passwordQuery());
    NSDictionary item = passwordQuery();
    // The accessibility is set on the added item only. It stays out of passwordQuery so that
    // lookups and deletes match by identity alone.
    item[kSecAttrAccessible] = PlistValue(kSecAttrAccessibleWhenUnlocked);
    item[kSecValueData] = PlistValue(NSData::dataWithString(pwd));
    SecItemAdd(item, nullptr);
}

std::optional<std::string> QZCUserDefaultsTools::phone() { return qzcDefaults()->stringForKey("keyPhonelocal"); }

std::optional<std::string> QZCUserDefaultsTools::pwd() {
    NSDictionary query = passwordQuery();
    // Asks for the stored bytes themselves; without it the search would report only whether an
    // item matches.
    query[kSecReturnData] = PlistValue(true);
    query[kSecMatchLimit] = PlistValue(kSecMatchLimitOne);
    PlistValue result;
    // Any failure reads as no password, whether nothing was saved or the keychain cannot give the
    // item out now, as on a locked device.
    if (SecItemCopyMatching(query, &result) != errSecSuccess) return std::nullopt;
    return result.dataValue().string();
}

void QZCUserDefaultsTools::removePhoneAndPwd() {
    qzcDefaults()->removeObjectForKey("keyPhonelocal");
    // Both halves are removed together, so no password stays behind without its phone number.
    SecItemDelete(passwordQuery());
    qzcDefaults()->synchronize();
}
