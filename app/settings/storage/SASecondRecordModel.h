#pragma once
// The record settings of a second-generation device's channel ("record_get"): the first object of
// "result"."record_params" as `infoDict`, and the recording-mode choices built from it. The page sends every
// member of `infoDict` back unchanged beside the ones it sets.

#include <memory>
#include <string>
#include <vector>

#include "Foundation/PlistValue.h"
#include "common/cells/SAListBaseItem.h"
#include "network/devicelink/SASecondTransmissionBaseResponseModel.h"

class SASecondRecordModel_result : public NSObject {
public:
    using Ptr = std::shared_ptr<SASecondRecordModel_result>;
    NSArray record_params;
};

class SASecondRecordModel : public SASecondTransmissionBaseResponseModel {
public:
    using Ptr = std::shared_ptr<SASecondRecordModel>;

    const SASecondRecordModel_result::Ptr& result() const { return _result; }
    // Empties infoDict; a first element that is an object becomes it and the choices are rebuilt. An empty or
    // malformed list leaves the choices as they were.
    void setResult(SASecondRecordModel_result::Ptr result);

    NSDictionary infoDict;
    std::vector<SAListBaseItem::Ptr> supportTypeArr;
    SAListBaseItem::Ptr recordTypeItem;

    // The choices from infoDict: continuous, disconnected and scheduled recording where the device names
    // them, then stop; the last one on is the mode in force, stop when none is.
    void updateRecrdTypeArr();

    // 0 HD, any other value SD; 0 when absent.
    long long streamid() const;
    // Minutes of one segment; 0 when absent.
    long long currenTpackettimelen() const;
    // The lengths the device offers (as texts), else timeArr_def; their display texts.
    std::vector<std::string> timeParamArr() const;
    std::vector<std::string> timeArr() const;
    static std::vector<std::string> timeArr_def();
    static std::vector<std::string> timeParamArr_def();
    // "%@%@" of an entry and the localised minute.
    static std::string minuteText(const std::string& entry);

    static Ptr modelWithAnswer(const PlistValue& answer);
    // The integer a record parameter holds: a number, a flag or the leading digits of a text.
    static long long integerOf(const PlistValue& value);

private:
    SASecondRecordModel_result::Ptr _result;
};
