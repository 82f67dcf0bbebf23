#pragma once
// The older flags in the standard user defaults; of them only the keyboard flag is still written. The
// saved password lives in the keychain, never in user defaults.

#include <optional>
#include <string>

class QZCUserDefaultsTools {
public:
    static bool isKeyboardShow();
    static void keyboardShowStatus(bool shown);
    // NO on the first call after installation, YES on every later one.
    static bool isFirstInstall();
    static void firstInstallStatus(bool installed);
    static void guideMoreViewToSingleViewSave();
    static bool guideMoreViewToSingleViewGet();
    static void guideScrollToSeeMoreViewSave();
    static bool guideScrollToSeeMoreViewGet();
    static void guideShowPageAndNumberSave();
    static bool guideShowPageAndNumberGet();
    static bool isTalking();
    static void talkingStatus(bool talking);
    static bool isShowAlarm();
    static void showAlarmStatus(bool shown);
    static bool isTalkViewExist();
    static void talkViewExistStaus(bool exists);
    static bool isGoingLogout();
    static void logoutStatus(bool going);
    static bool isLogin();
    static void loginStatus(bool loggedIn);
    static bool isNeedShowOpenTouchFaceIdAlert();
    static void touchFaceIdAlertHasShow(bool shown);
    static bool isOpenTouchFaceId();  // always NO
    static void touchFaceIdStatus(bool open);  // does nothing
    static bool isNeedShowTouchFaceIdLogin();
    static void splashAdFirstStatus(bool shown);
    // The phone number in user defaults, the password in the keychain (accessible while unlocked).
    static void savePhone(const std::string& phone, const std::string& pwd);
    static std::optional<std::string> phone();
    static std::optional<std::string> pwd();
    static void removePhoneAndPwd();
};
