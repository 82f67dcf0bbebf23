/*
 * Keeps the signed-in session in memory and in the keychain, and beside it the account name,
 * nickname and avatar. loadUserToken fills the shared object from the stored JSON record, while
 * saveToken and reNewToken update both. clearUserToken wipes the session and puts a fresh object
 * in the slot, so callers should ask userInfo() each time and not keep the pointer. The image
 * cache follows the account: its namespace is set again on load, on saveAccount and on sign-out.
 */
#include "network/SAUserInfo.h"

#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVSystemCommon.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "SDWebImage/SDImageCache.h"
#include "Security/SAMKeychain.h"
#include "account/SAUserInfoModel.h"
#include "account/SAUserListManager.h"
#include "common/categories/NSDate+Extension.h"
#include "common/tools/SAPathComponent.h"
#include "network/SAReNewTokenTools.h"
#include "network/devicelink/SAPreConnect.h"
#include "shell/SAPushUploadMarker.h"

namespace {

constexpr const char* kUserTokenItem = "SA_TOKEN_KEY";
constexpr const char* kUserInfoAccountKey = "usrId";
constexpr const char* kNicknameKey = "SA_NICKNAME_KEY";
constexpr const char* kDateFormat = "yyyyMMdd HH:mm:ss";
// Beside "dateStr": the same moment in seconds since 1970 UTC, which no time-zone change moves.
constexpr const char* kDateStampKey = "dateStamp";

// Returned by reference so that resetDefaultValue can swap the object; whoever still holds the old
// one keeps it alive with its old values.
std::shared_ptr<SAUserInfo>& userInfoSlot() {
    static auto shared = NSNew<SAUserInfo>();
    return shared;
}

// The stored record; nothing when there is none or it is not a JSON object (which stays as it is).
std::optional<NSDictionary> storedRecord() {
    auto text = SAMKeychain::passwordForService(kUserTokenItem, kUserTokenItem);
    if (!text) return std::nullopt;
    PlistValue record = NSJSONSerialization::JSONObjectWithData(std::string_view(*text));
    if (!record.isDictionary()) return std::nullopt;
    return record.dictionaryValue();
}

// A member that is text or a number, as the service gave it; anything else is nothing.
PlistValue scalarMember(const NSDictionary& record, const char* key) {
    auto found = record.find(key);
    if (found == record.end()) return {};
    const PlistValue& value = found->second;
    return value.isString() || value.isInteger() || value.isReal() ? value : PlistValue();
}

// A text member as text: a number as its decimal text; anything else empties the field.
std::string userInfoTextMember(const NSDictionary& record, const char* key) {
    PlistValue value = scalarMember(record, key);
    return value.isNull() ? std::string() : value.stringValue();
}

void flushDefaults() { NSUserDefaults::standardUserDefaults()->synchronize(); }

// The image cache's disk store is the signed-in account's own; signed out, the shared one.
void followAccountInImageCache() {
    // Both are needed: the account name stays in the defaults after a sign-out, so the name alone
    // would still point to the old account's store.
    const auto account = storedRecord() ? SAUserInfo::getAccount() : std::nullopt;
    SDImageCache::sharedImageCache()->setDiskCacheNamespace(account ? "account:" + *account : std::string());
}

}  // namespace

SAUserInfo::SAUserInfo() : _userInfoModel(NSNew<SAUserInfoModel>()) {}

std::shared_ptr<SAUserInfo> SAUserInfo::userInfo() { return userInfoSlot(); }

void SAUserInfo::resetDefaultValue() { userInfoSlot() = NSNew<SAUserInfo>(); }

// A null model is replaced by an empty one, so _userInfoModel is never null.
void SAUserInfo::setUserInfoModel(std::shared_ptr<SAUserInfoModel> model) {
    _userInfoModel = model ? std::move(model) : NSNew<SAUserInfoModel>();
}

void SAUserInfo::loadUserToken() {
    userInfo()->setValueWithDict(storedRecord().value_or(NSDictionary{}));
    followAccountInImageCache();
}

// Tells only that a JSON record is stored; its "accessToken" may still be empty.
bool SAUserInfo::exitsToken() { return storedRecord().has_value(); }

void SAUserInfo::saveToken(const NSDictionary& record) {
    NSDictionary stored = record;
    // A record made at sign-in carries only "dateStr", written a moment ago in this time zone.
    if (!stored.count(kDateStampKey) || !stored[kDateStampKey].isNumber()) {
        stored.erase(kDateStampKey);
        if (auto saved = NSDateExtension::date(userInfoTextMember(stored, "dateStr"), kDateFormat))
            stored[kDateStampKey] = saved->timeIntervalSince1970();
    }
    userInfo()->setValueWithDict(stored);
    if (auto text = NSJSONSerialization::stringWithJSONObject(PlistValue(stored)))
        SAMKeychain::setPassword(*text, kUserTokenItem, kUserTokenItem);
}

// Replaces all fields at once: a member missing from the record empties its field, so a partial
// record must be completed before it comes here.
void SAUserInfo::setValueWithDict(const NSDictionary& record) {
    _token = userInfoTextMember(record, "accessToken");
    _tokenValidPeriod = scalarMember(record, "accessTokenExpire");
    _dateStr = userInfoTextMember(record, "dateStr");
    _tiken = userInfoTextMember(record, "refreshToken");
    _tikenValidPeriod = scalarMember(record, "refreshTokenExpire");
    auto stamp = record.find(kDateStampKey);
    _dateStamp = stamp != record.end() && stamp->second.isNumber()
                     ? std::optional<NSTimeInterval>(stamp->second.doubleValue())
                     : std::nullopt;
}

void SAUserInfo::reNewToken(const NSDictionary& data) {
    auto session = userInfo();
    NSDictionary record = data;
    // The refresh token and its term are carried over from the running session, replacing whatever
    // data holds under those keys; saveToken would otherwise lose them. The age restarts from now.
    record["refreshToken"] = session->tiken();
    record["refreshTokenExpire"] = session->tikenValidPeriod();
    // One reading serves both forms, so text and stamp name the same moment.
    NSDate now = NSDate::date();
    record["dateStr"] = NSDateExtension::stringWithFormat(now, kDateFormat);
    record[kDateStampKey] = now.timeIntervalSince1970();
    saveToken(record);
}

void SAUserInfo::clearUserToken() {
    SAPreConnect::preconnectClear();
    // Reads the token from memory, so it has to come before resetDefaultValue.
    if (!userInfo()->token().empty()) SAPushUploadMarker::forget();
    SAMKeychain::deletePasswordForService(kUserTokenItem, kUserTokenItem);
    // The account's pictures go with its session; a fetch still on its way keeps none of them.
    auto images = SDImageCache::sharedImageCache();
    // Runs while the namespace is still the account's; after the switch below it would empty the
    // shared store. The switch in turn needs the keychain record gone, since it looks there.
    if (!images->diskCacheNamespace().empty()) images->clearDiskOnCompletion(nullptr);
    followAccountInImageCache();
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(kNicknameKey);
    flushDefaults();
    resetDefaultValue();
    SAReNewTokenTools::sharedManager()->clearSaceRequest();
    userInfo()->clearPlayerLink();
}

void SAUserInfo::clearPlayerLink() {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    for (int ch = 1; ch <= 16; ++ch) sdk->disconnect(ch);
}

// With a stamp of 1000 and a clock at 1600 the answer is 600. A clock set back gives a negative
// number, and no readable date gives nothing, so callers must handle both.
std::optional<NSTimeInterval> SAUserInfo::secondsSinceTokenSaved() const {
    NSDate now = NSDate::date();
    if (_dateStamp) return now.timeIntervalSince1970() - *_dateStamp;
    // A record of before: "dateStr" was written in the phone's local time zone, read back in it.
    if (auto saved = NSDateExtension::date(_dateStr, kDateFormat))
        return NSDateExtension::compareWithOtherDate(now, *saved);
    return std::nullopt;
}

std::optional<std::string> SAUserInfo::getAccount() {
    return NSUserDefaults::standardUserDefaults()->stringForKey(kUserInfoAccountKey);
}

// The image cache moves to this account only if a token record is already stored, so saveToken
// should come first; otherwise the shared store stays in use until the next load.
void SAUserInfo::saveAccount(const std::string& account) {
    if (account.empty()) return;
    NSUserDefaults::standardUserDefaults()->setObject(account, kUserInfoAccountKey);
    flushDefaults();
    followAccountInImageCache();
    SAUserListManager::addAccount(account);
}

std::optional<std::string> SAUserInfo::getNickname() {
    return NSUserDefaults::standardUserDefaults()->stringForKey(kNicknameKey);
}

void SAUserInfo::saveNickname(const std::string& nickname) {
    NSUserDefaults::standardUserDefaults()->setObject(nickname, kNicknameKey);
    flushDefaults();
}

// The account becomes part of a file name, so one that SAIsSafePathComponent turns down gets no
// path, and the avatar methods treat it as having no picture.
std::optional<std::string> SAUserInfo::avatarPathForAccount(const std::string& account) {
    if (!SAIsSafePathComponent(account)) return std::nullopt;
    std::string documents = lvPathDocument();
    if (documents.empty()) return std::nullopt;
    return documents + "/avatar_" + account + ".png";
}

bool SAUserInfo::saveUserAvatarWithImage(const UIImage::Ptr& image) {
    auto path = avatarPathForAccount(getAccount().value_or(""));
    auto png = image ? UIImagePNGRepresentation(image) : std::nullopt;
    if (!path || !png) return false;
    NimbravaCreateDirectories(lvPathDocument());
    return NimbravaWriteFileAtomically(*path, std::string(png->bytes(), png->bytes() + png->length()));
}

// Moves the current account's picture to the new name, so call it before saveAccount stores that
// name; afterwards source and target would be the same file.
bool SAUserInfo::updateUserAvatarWithName(const std::string& account) {
    auto source = avatarPathForAccount(getAccount().value_or(""));
    auto target = avatarPathForAccount(account);
    if (!source || !target || !NSFileManager::defaultManager()->fileExistsAtPath(*source)) return false;
    return NimbravaRenameWithoutReplacing(*source, *target);
}

// A missing file and one that cannot be read as an image both end at the bundled "home_header"
// picture.
UIImage::Ptr SAUserInfo::getUserAvatar() {
    if (auto path = avatarPathForAccount(getAccount().value_or(""));
        path && NSFileManager::defaultManager()->fileExistsAtPath(*path))
        if (auto image = UIImage::imageWithContentsOfFile(*path)) return image;
    return UIImage::imageNamed("home_header");
}

bool SAUserInfo::clearUserAvatar() {
    auto path = avatarPathForAccount(getAccount().value_or(""));
    return path && NSFileManager::defaultManager()->removeItemAtPath(*path);
}
