/*
 * Fills one alarm record from a reply item and then gives access to its fields by name. Two sets
 * of names are in play: the initialiser reads the service's keys, such as "alarmUuid", while
 * valueForKey and setValueForKey know the record's own, such as "aguid". Both of these look in one
 * table of text fields first and handle the numbers and the flag by hand.
 */
#include "messages/legacy/QZCAlarmModel.h"

#include <map>

#include "Foundation/NSString.h"

namespace {

// A text member as text; numbers (a "channelId" of 3) in their decimal form.
std::string alarmTextOf(const PlistValue& item, const char* key) {
    // A missing member, or a nested list or dictionary, gives empty text rather than some printed
    // form.
    const PlistValue value = item[key];
    return value.isString() || value.isInteger() || value.isReal() ? value.stringValue() : std::string();
}

using TextField = std::string QZCAlarmModel::*;

// Built on first use and shared by all records, since a pointer to member names the field and not
// one object's copy. A text field added to the class must be entered here to be reachable by name,
// for reading and writing alike.
const std::map<std::string, TextField>& textFields() {
    static const std::map<std::string, TextField> fields = {
        {"aguid", &QZCAlarmModel::aguid},         {"amsg", &QZCAlarmModel::amsg},
        {"apic", &QZCAlarmModel::apic},           {"atss", &QZCAlarmModel::atss},
        {"atype", &QZCAlarmModel::atype},         {"avd", &QZCAlarmModel::avd},
        {"dcn", &QZCAlarmModel::dcn},             {"dguid", &QZCAlarmModel::dguid},
        {"dname", &QZCAlarmModel::dname},         {"guid", &QZCAlarmModel::guid},
        {"username", &QZCAlarmModel::username},   {"accessProtocol", &QZCAlarmModel::accessProtocol},
        {"cloudAlarm", &QZCAlarmModel::cloudAlarm}, {"deviceType", &QZCAlarmModel::deviceType},
        {"alarmCategory", &QZCAlarmModel::alarmCategory}, {"channelName", &QZCAlarmModel::channelName},
        {"amt", &QZCAlarmModel::amt},             {"alarmPic", &QZCAlarmModel::alarmPic},
        {"other", &QZCAlarmModel::other}};
    return fields;
}

}  // namespace

QZCAlarmModel::Ptr QZCAlarmModel::initAlarmModelWithDictionary(const PlistValue& item) {
    auto model = NSNew<QZCAlarmModel>();
    // The caller gets a record even for an item that is no dictionary: one with empty texts, ID 0
    // and bRead 1.
    if (!item.isDictionary()) return model;
    model->aguid = alarmTextOf(item, "alarmUuid");
    model->apic = alarmTextOf(item, "alarmPicPath");
    model->atss = alarmTextOf(item, "alarmTime");
    model->atype = alarmTextOf(item, "alarmType");
    model->avd = alarmTextOf(item, "videoPath");
    model->dcn = alarmTextOf(item, "channelId");
    model->dguid = alarmTextOf(item, "deviceSn");
    model->deviceType = alarmTextOf(item, "deviceType");
    model->accessProtocol = alarmTextOf(item, "accessProtocol");
    model->cloudAlarm = alarmTextOf(item, "cloudAlarm");
    model->alarmCategory = alarmTextOf(item, "alarmCategory");
    model->ID = item["id"].integerValue();
    model->channelName = alarmTextOf(item, "channelName");
    // Only the exact text "UNREAD" marks the message unread; a missing or unfamiliar status counts
    // as read.
    model->bRead = item["readStatus"].stringValue() == "UNREAD" ? 0 : 1;
    return model;
}

PlistValue QZCAlarmModel::valueForKey(const std::string& key) const {
    if (const auto found = textFields().find(key); found != textFields().end()) return this->*(found->second);
    if (key == "ID") return static_cast<long long>(ID);
    if (key == "asln") return static_cast<long long>(asln);
    if (key == "bRead") return static_cast<long long>(bRead);
    if (key == "isSelected") return isSelected;
    return valueForUndefinedKey(key);
}

void QZCAlarmModel::setValueForKey(const PlistValue& value, const std::string& key) {
    if (const auto found = textFields().find(key); found != textFields().end()) {
        // Unlike the initialiser, this takes the value's text without checking its type.
        this->*(found->second) = value.stringValue();
    } else if (key == "ID") {
        ID = value.integerValue();
    } else if (key == "asln") {
        asln = value.integerValue();
    } else if (key == "bRead") {
        bRead = value.integerValue();
    } else if (key == "isSelected") {
        isSelected = value.boolValue();
    } else {
        setValueForUndefinedKey(value, key);
    }
}

// A text that does not start with a number gives 0, the same as a real channel 0; "3" gives 3.
int QZCAlarmModel::channelNumber() const { return NSString::intValue(dcn); }
