#include "common/tools/SAUserDefaultsTools.h"

#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSTimeZone.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVFunctionCommon.h"

namespace {

std::shared_ptr<NSUserDefaults> defaults() { return NSUserDefaults::standardUserDefaults(); }

bool read(const char* key) { return defaults()->boolForKey(key); }

void write(const char* key, bool value) {
    defaults()->setBool(value, key);
    defaults()->synchronize();
}

PlistValue storedUserId() { return defaults()->objectForKey("SA_USERID_KEY"); }

std::string dayText(const NSDate& date) {
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat("yyyy-MM-dd");
    formatter->setTimeZone(NSTimeZone::localTimeZone());
    return formatter->stringFromDate(date);
}

}  // namespace

bool SAUserDefaultsTools::isCloseMobileNetwork() { return read("isNeedMobileNetwork"); }
void SAUserDefaultsTools::updateNeedMobileNetworkStatus(bool closed) { write("isNeedMobileNetwork", closed); }

bool SAUserDefaultsTools::mobileNetworkTodayIsShow() {
    PlistValue shown = defaults()->objectForKey("mobileNetworkTodayShowTime");
    if (!shown.isDate()) return false;
    return dayText(shown.dateValue()) == dayText(NSDate::date());
}

void SAUserDefaultsTools::updateMobileNetworkShowDate() {
    defaults()->setObject(PlistValue(NSDate::date()), "mobileNetworkTodayShowTime");
    defaults()->synchronize();
}

bool SAUserDefaultsTools::isOpenTouchId() {
    PlistValue userId = storedUserId();
    if (lvStringIsEmpty(userId)) return false;
    return defaults()->boolForKey("touch_" + userId.stringValue());
}

void SAUserDefaultsTools::updateTouchIdStatus(bool open) {
    PlistValue userId = storedUserId();
    if (lvStringIsEmpty(userId)) return;
    defaults()->setBool(open, "touch_" + userId.stringValue());
    defaults()->synchronize();
}

bool SAUserDefaultsTools::isCloseMessagePushTips() { return read("isOpenMessagePushTips"); }
void SAUserDefaultsTools::updateNeedMessagePushTipsStatus(bool closed) { write("isOpenMessagePushTips", closed); }
bool SAUserDefaultsTools::isCloseMessagePush() { return read("isOpenMessagePush"); }
void SAUserDefaultsTools::updateNeedMessagePushStatus(bool closed) { write("isOpenMessagePush", closed); }
bool SAUserDefaultsTools::isCloseWarnMessagePush() { return read("isOpenWarnMessagePush"); }
void SAUserDefaultsTools::updateNeedWarnMessagePushStatus(bool closed) { write("isOpenWarnMessagePush", closed); }
bool SAUserDefaultsTools::isClosePersonalMessagePush() { return read("isOpenPersonalMessagePush"); }
void SAUserDefaultsTools::updateNeedPersonalMessagePushStatus(bool closed) { write("isOpenPersonalMessagePush", closed); }
bool SAUserDefaultsTools::isCloseSystemMessagePush() { return read("isOpenSystemMessagePush"); }
void SAUserDefaultsTools::updateNeedSystemMessagePushStatus(bool closed) { write("isOpenSystemMessagePush", closed); }
bool SAUserDefaultsTools::isCloseOnlieMessagePush() { return read("isOpenOnliePushShake"); }
void SAUserDefaultsTools::updateNeedOnLinePushStatus(bool closed) { write("isOpenOnliePushShake", closed); }
bool SAUserDefaultsTools::isCloseMessagePushVoice() { return read("isOpenMessagePushVoice"); }
void SAUserDefaultsTools::updateNeedMessagePushVoiceStatus(bool closed) { write("isOpenMessagePushVoice", closed); }
bool SAUserDefaultsTools::isCloseMessagePushShake() { return read("isOpenMessagePushShake"); }
void SAUserDefaultsTools::updateNeedMessagePushShakeStatus(bool closed) { write("isOpenMessagePushShake", closed); }
bool SAUserDefaultsTools::isEchoSuppressio() { return read("isEchoSuppressio"); }
void SAUserDefaultsTools::updateEchoSuppressioStatus(bool on) { write("isEchoSuppressio", on); }

bool SAUserDefaultsTools::getHomeListPicType() {
    PlistValue userId = storedUserId();
    if (userId.isNull()) return false;
    return defaults()->boolForKey(userId.stringValue());
}

void SAUserDefaultsTools::updateHomeListTypeBigPic(bool bigPictures) {
    PlistValue userId = storedUserId();
    if (userId.isNull()) return;
    defaults()->setBool(bigPictures, userId.stringValue());
    defaults()->synchronize();
}
