#pragma once
// The session: the token pair every service request carries, the moment it was stored and its
// lifetimes, and the signed-in account's small profile values. One shared instance. The session record
// lives only in the keychain (item "SA_TOKEN_KEY"); its presence means "signed in". The account text
// ("usrId") and the nickname are plain user defaults; the avatar is a PNG in Documents named from
// "usrId" through the safe-name rule. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIImage.h"

class SAUserInfoModel;

class SAUserInfo : public NSObject {
public:
    SAUserInfo();

    // Created on first use with an empty profile.
    static std::shared_ptr<SAUserInfo> userInfo();
    // Replaces the shared instance by a new, empty one; later userInfo() calls return the new one.
    static void resetDefaultValue();

    // Fills the shared instance from the stored record; with none the five token fields become empty.
    static void loadUserToken();
    // YES when a session record is stored, whatever its age.
    static bool exitsToken();
    // Fills the shared instance from the record, then stores it as the session record. The record gets
    // "dateStamp" (seconds since 1970 UTC) beside its "dateStr" when it has none, so the token's age
    // never depends on the time zone.
    static void saveToken(const NSDictionary& record);
    // Sets the five token fields from "accessToken", "accessTokenExpire", "dateStr", "refreshToken",
    // "refreshTokenExpire" (and the stored moment from "dateStamp"); a missing key empties the field.
    void setValueWithDict(const NSDictionary& record);
    // After a renewal: the reply's data with the current refresh token and its lifetime (a new one in the
    // reply is ignored) and the moment set to now; then saveToken with it.
    static void reNewToken(const NSDictionary& data);
    // The sign-out clean-up: pre-connections, the session's push marker, the record and the nickname,
    // a new shared instance, the renewal queue, the player windows. "usrId" and the avatar stay.
    static void clearUserToken();
    // Disconnects player windows 1 to 16, in that order.
    void clearPlayerLink();

    // Seconds from the moment the pair was stored to now; nothing when no moment is stored. Taken from
    // "dateStamp"; a record of before holds only "dateStr", which is read in the local time zone.
    std::optional<NSTimeInterval> secondsSinceTokenSaved() const;

    // "usrId"; nothing when none is stored.
    static std::optional<std::string> getAccount();
    // Does nothing for an empty text; else stores "usrId" and adds it to the remembered accounts.
    static void saveAccount(const std::string& account);
    // "SA_NICKNAME_KEY"; nothing when none is stored.
    static std::optional<std::string> getNickname();
    static void saveNickname(const std::string& nickname);

    // The avatar file of the current account: written as PNG atomically; moved to another account's name
    // (NO when the source is missing, the target exists or a name is not safe); read, else the image
    // "home_header"; deleted.
    static bool saveUserAvatarWithImage(const UIImage::Ptr& image);
    static bool updateUserAvatarWithName(const std::string& account);
    static UIImage::Ptr getUserAvatar();
    static bool clearUserAvatar();
    // The avatar file's path for an account; nothing when the account text is not a safe file name.
    static std::optional<std::string> avatarPathForAccount(const std::string& account);

    // The access token, sent as the bearer token.
    const std::string& token() const { return _token; }
    void setToken(const std::string& token) { _token = token; }
    // The access token's lifetime in seconds, text or number as the service gave it.
    const PlistValue& tokenValidPeriod() const { return _tokenValidPeriod; }
    void setTokenValidPeriod(const PlistValue& period) { _tokenValidPeriod = period; }
    // The moment the pair was stored, "yyyyMMdd HH:mm:ss" in the local time zone.
    const std::string& dateStr() const { return _dateStr; }
    void setDateStr(const std::string& dateStr) { _dateStr = dateStr; }
    // The same moment in seconds since 1970 UTC; nothing for a record of before.
    std::optional<NSTimeInterval> dateStamp() const { return _dateStamp; }
    void setDateStamp(std::optional<NSTimeInterval> stamp) { _dateStamp = stamp; }
    // The refresh token and its lifetime (carried forward, never used for a decision).
    const std::string& tiken() const { return _tiken; }
    void setTiken(const std::string& tiken) { _tiken = tiken; }
    const PlistValue& tikenValidPeriod() const { return _tikenValidPeriod; }
    void setTikenValidPeriod(const PlistValue& period) { _tikenValidPeriod = period; }

    // The phone's last known position in degrees (the user-information upload sends them).
    double latitude() const { return _latitude; }
    void setLatitude(double latitude) { _latitude = latitude; }
    double longitude() const { return _longitude; }
    void setLongitude(double longitude) { _longitude = longitude; }
    // Never nil: an empty profile until one is set.
    const std::shared_ptr<SAUserInfoModel>& userInfoModel() const { return _userInfoModel; }
    void setUserInfoModel(std::shared_ptr<SAUserInfoModel> model);

    const std::string& agreementVersion() const { return _agreementVersion; }
    void setAgreementVersion(const std::string& version) { _agreementVersion = version; }
    const std::string& privacyVersion() const { return _privacyVersion; }
    void setPrivacyVersion(const std::string& version) { _privacyVersion = version; }
    const std::string& netVersion() const { return _netVersion; }
    void setNetVersion(const std::string& version) { _netVersion = version; }
    bool isWeakPwd() const { return _isWeakPwd; }
    void setIsWeakPwd(bool isWeakPwd) { _isWeakPwd = isWeakPwd; }

private:
    std::string _token;
    PlistValue _tokenValidPeriod;
    std::string _dateStr;
    std::optional<NSTimeInterval> _dateStamp;
    std::string _tiken;
    PlistValue _tikenValidPeriod;
    double _latitude = 0;
    double _longitude = 0;
    std::shared_ptr<SAUserInfoModel> _userInfoModel;
    std::string _agreementVersion;
    std::string _privacyVersion;
    std::string _netVersion;
    bool _isWeakPwd = false;
};
