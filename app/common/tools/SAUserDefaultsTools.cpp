/*
 * Reads and writes small flags in the standard user defaults. Most flags pass through readSAFlag
 * and writeSAFlag under one fixed key and so hold for the whole device, whichever account is in
 * use. The Touch ID and home list choices build their key from the stored user id, so each account
 * has its own. The mobile-data warning stores a date instead of a flag and compares it by day.
 */
#include "common/tools/SAUserDefaultsTools.h"

#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSTimeZone.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVFunctionCommon.h"

namespace {

std::shared_ptr<NSUserDefaults> saDefaults() { return NSUserDefaults::standardUserDefaults(); }

bool readSAFlag(const char* key) { return saDefaults()->boolForKey(key); }

void writeSAFlag(const char* key, bool value) {
    saDefaults()->setBool(value, key);
    // Writes the change out at once instead of leaving it to the system's own timing.
    saDefaults()->synchronize();
}

// Read afresh on each call, so the per-account flags follow a change of account at once. The
// result is null when no id is stored.
PlistValue storedUserId() { return saDefaults()->objectForKey("SA_USERID_KEY"); }

// Two dates fall on one day exactly when these texts match: 23:59 and 00:01 are two minutes apart
// but give different texts. The zone is the phone's, so the day changes at local midnight.
std::string defaultsDayText(const NSDate& date) {
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat("yyyy-MM-dd");
    formatter->setTimeZone(NSTimeZone::localTimeZone());
    return formatter->stringFromDate(date);
}

}  // namespace

// A stored true means closed although the key says "need". Getter and setter must keep sharing
// this key and this sense, or choices already stored would turn around.
bool SAUserDefaultsTools::isCloseMobileNetwork() { return readSAFlag("isNeedMobileNetwork"); }
void SAUserDefaultsTools::updateNeedMobileNetworkStatus(bool closed) { writeSAFlag("isNeedMobileNetwork", closed); }

bool SAUserDefaultsTools::mobileNetworkTodayIsShow() {
    PlistValue shown = saDefaults()->objectForKey("mobileNetworkTodayShowTime");
    // A key never written, or one that holds another type, counts as not shown today.
    if (!shown.isDate()) return false;
    return defaultsDayText(shown.dateValue()) == defaultsDayText(NSDate::date());
}

void SAUserDefaultsTools::updateMobileNetworkShowDate() {
    saDefaults()->setObject(PlistValue(NSDate::date()), "mobileNetworkTodayShowTime");
    saDefaults()->synchronize();
}

bool SAUserDefaultsTools::isOpenTouchId() {
    PlistValue userId = storedUserId();
    // Without this test every missing id would share the key "touch_". For the id "42" the key is
    // "touch_42".
    if (lvStringIsEmpty(userId)) return false;
    return saDefaults()->boolForKey("touch_" + userId.stringValue());
}

void SAUserDefaultsTools::updateTouchIdStatus(bool open) {
    PlistValue userId = storedUserId();
    if (lvStringIsEmpty(userId)) return;
    saDefaults()->setBool(open, "touch_" + userId.stringValue());
    saDefaults()->synchronize();
}

bool SAUserDefaultsTools::isCloseMessagePushTips() { return readSAFlag("isOpenMessagePushTips"); }
void SAUserDefaultsTools::updateNeedMessagePushTipsStatus(bool closed) { writeSAFlag("isOpenMessagePushTips", closed); }
bool SAUserDefaultsTools::isCloseMessagePush() { return readSAFlag("isOpenMessagePush"); }
void SAUserDefaultsTools::updateNeedMessagePushStatus(bool closed) { writeSAFlag("isOpenMessagePush", closed); }
bool SAUserDefaultsTools::isCloseWarnMessagePush() { return readSAFlag("isOpenWarnMessagePush"); }
void SAUserDefaultsTools::updateNeedWarnMessagePushStatus(bool closed) { writeSAFlag("isOpenWarnMessagePush", closed); }
bool SAUserDefaultsTools::isClosePersonalMessagePush() { return readSAFlag("isOpenPersonalMessagePush"); }
void SAUserDefaultsTools::updateNeedPersonalMessagePushStatus(bool closed) { writeSAFlag("isOpenPersonalMessagePush", closed); }
bool SAUserDefaultsTools::isCloseSystemMessagePush() { return readSAFlag("isOpenSystemMessagePush"); }
void SAUserDefaultsTools::updateNeedSystemMessagePushStatus(bool closed) {
    writeSAFlag("isOpenSystemMessagePush", closed);
}
// The key ends in "PushShake" but is separate from "isOpenMessagePushShake" below; joining the two
// would tie two settings together.
bool SAUserDefaultsTools::isCloseOnlieMessagePush() { return readSAFlag("isOpenOnliePushShake"); }
void SAUserDefaultsTools::updateNeedOnLinePushStatus(bool closed) { writeSAFlag("isOpenOnliePushShake", closed); }
bool SAUserDefaultsTools::isCloseMessagePushVoice() { return readSAFlag("isOpenMessagePushVoice"); }
void SAUserDefaultsTools::updateNeedMessagePushVoiceStatus(bool closed) {
    writeSAFlag("isOpenMessagePushVoice", closed);
}
bool SAUserDefaultsTools::isCloseMessagePushShake() { return readSAFlag("isOpenMessagePushShake"); }
void SAUserDefaultsTools::updateNeedMessagePushShakeStatus(bool closed) {
    writeSAFlag("isOpenMessagePushShake", closed);
}
bool SAUserDefaultsTools::isEchoSuppressio() { return readSAFlag("isEchoSuppressio"); }
void SAUserDefaultsTools::updateEchoSuppressioStatus(bool on) { writeSAFlag("isEchoSuppressio", on); }

// The id alone is the key, so for "42" this flag is under "42" and the Touch ID flag under
// "touch_42". Only a null id is turned away here.
bool SAUserDefaultsTools::getHomeListPicType() {
    PlistValue userId = storedUserId();
    if (userId.isNull()) return false;
    return saDefaults()->boolForKey(userId.stringValue());
}

void SAUserDefaultsTools::updateHomeListTypeBigPic(bool bigPictures) {
    PlistValue userId = storedUserId();
    if (userId.isNull()) return;
    saDefaults()->setBool(bigPictures, userId.stringValue());
    saDefaults()->synchronize();
}
