#pragma once
// A device's answer to a month's record query: {"method", "error": {"errorcode"}, "result": {"dates":
// ["yyyy-MM-dd" ...]}}, and the month bitmap the record calendar marks its days from.

#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSDate.h"
#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "MJExtension/MJExtension.h"
#include "network/SABaseModel.h"

class SANimbravaPlaybackDates_Error_Model : public NSObject {
public:
    using Ptr = std::shared_ptr<SANimbravaPlaybackDates_Error_Model>;
    // "1000" when the device said "0", else what it said.
    std::string errorcode() const { return SADeviceErrorCodeText(_errorcode); }
    void setErrorcode(const std::string& errorcode) { _errorcode = errorcode; }

    static void mj_describe(MJKeyValues<SANimbravaPlaybackDates_Error_Model>& map) {
        map.property("errorcode", &SANimbravaPlaybackDates_Error_Model::_errorcode);
    }

private:
    std::string _errorcode;
};

class SANimbravaPlaybackDate_Result_Model : public NSObject {
public:
    using Ptr = std::shared_ptr<SANimbravaPlaybackDate_Result_Model>;
    // The days that hold recordings, as the device lists them; only texts count.
    NSArray dates;

    // One character a day of the date's month ("1" at index d - 1 marks day d); only the number after the
    // last "-" of an entry counts. Empty for no date.
    std::string getTimeMapWithDate(const std::optional<NSDate>& date) const;

    static void mj_describe(MJKeyValues<SANimbravaPlaybackDate_Result_Model>& map) {
        map.property("dates", &SANimbravaPlaybackDate_Result_Model::dates);
    }
};

class SASANimbravaPlayBackDatesModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SASANimbravaPlayBackDatesModel>;
    std::string method;
    SANimbravaPlaybackDates_Error_Model::Ptr error;
    SANimbravaPlaybackDate_Result_Model::Ptr result;

    static void mj_describe(MJKeyValues<SASANimbravaPlayBackDatesModel>& map) {
        map.property("method", &SASANimbravaPlayBackDatesModel::method)
            .property("error", &SASANimbravaPlayBackDatesModel::error)
            .property("result", &SASANimbravaPlayBackDatesModel::result);
    }

    // The calendar's bitmap of the month from a reply the device accepted ("1000"); empty for no reply, a
    // refusal or a reply without its "error" or "result".
    static std::string bitmapOfReply(const Ptr& reply, const std::optional<NSDate>& month) {
        if (!reply || !reply->error || !reply->result || reply->error->errorcode() != "1000") return {};
        return reply->result->getTimeMapWithDate(month);
    }
};
