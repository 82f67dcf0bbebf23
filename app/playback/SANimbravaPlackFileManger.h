#pragma once
// Turns a device's record files of one day into what the time-axis pages show: the records that touch the
// day, clipped to it, and one block a record for the landscape slider, in one pass. Class operations only.

#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/NSObject.h"
#include "playback/SANimbravaPlaybackFileModel.h"
#include "playback/SAVideoRecordFileModel.h"

// "v": the kept records (the objects passed in, rewritten); "l": their blocks; both in input order.
struct SANimbravaPlackFileList {
    std::vector<SANimbravaPlaybackFile_Records_Model::Ptr> v;
    std::vector<SAVideoRecordFileModel::Ptr> l;
};

class SANimbravaPlackFileManger : public NSObject {
public:
    // The day is the date's calendar day in the phone's time zone (today when there is none). A record is
    // kept when it starts or ends on the day, or runs through it (then clipped to 000000-235959, so a day
    // inside one long file still shows it); one with a missing, short or unreadable time is left out.
    // Kept records are rewritten in place (times become "yyyyMMddHHmmss"), so a second pass over the same
    // objects leaves them all out: pass the records of a fresh reply each time.
    static SANimbravaPlackFileList getTimeListWithList(const std::vector<SANimbravaPlaybackFile_Records_Model::Ptr>& list,
                                                       const std::optional<NSDate>& checkDate);

    // A "yyyy-MM-dd'T'HH:mm:ss.SSSZ" text; none when it does not parse.
    static std::optional<NSDate> dateFromString(const std::string& text);
    static std::string timeStr(const NSDate& date);          // "HHmmss"
    static std::string listTimeStr(const std::string& text);  // "HHmmss" as "HH:mm:ss"
    static std::string playTimeStr(const NSDate& date);      // "yyyyMMddHHmmss"
};
