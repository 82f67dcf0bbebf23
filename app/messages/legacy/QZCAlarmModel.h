#pragma once
// One alarm message of the per-device alarm list of first- and second-generation devices, under the short
// field names that list uses; values as the reply gives them. Made only from one item of the alarm list reply.

#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

class QZCAlarmModel : public NSObject {
public:
    using Ptr = std::shared_ptr<QZCAlarmModel>;

    // The item's known keys; any other key is ignored, a missing one leaves its field empty.
    static Ptr initAlarmModelWithDictionary(const PlistValue& item);
    // Key-value access by the record's own names ("aguid", "ID" ...); an unknown key gives nothing and a
    // value for it is dropped.
    PlistValue valueForUndefinedKey(const std::string&) const { return {}; }
    void setValueForUndefinedKey(const PlistValue&, const std::string&) {}
    PlistValue valueForKey(const std::string& key) const;
    void setValueForKey(const PlistValue& value, const std::string& key);

    // The channel as a number ("channelId" may come as a number or a text).
    int channelNumber() const;
    bool hasClip() const { return !avd.empty(); }

    std::string aguid;
    std::string amsg;
    std::string apic;
    int64_t asln = 0;
    std::string atss;
    std::string atype;
    std::string avd;
    std::string dcn;
    std::string dguid;
    std::string dname;
    std::string guid;
    std::string username;
    std::string accessProtocol;
    std::string cloudAlarm;
    std::string deviceType;
    std::string alarmCategory;
    int64_t ID = 0;
    std::string channelName;
    std::string amt;
    int64_t bRead = 1;
    // Set by the list page once the picture is on disk.
    std::string alarmPic;
    std::string other;
    bool isSelected = false;
};
