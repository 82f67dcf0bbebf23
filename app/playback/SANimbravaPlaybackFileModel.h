#pragma once
// A device's answer to a day's record query, as the player SDK hands it over:
// {"method", "error": {"errorcode"}, "result": {"records": [{"begin_time", "end_time", "file_size",
// "file_name", "type", "file_path"}]}}. Read leniently: a member of a kind a property cannot hold is left
// out, and an element of "records" that is not an object is skipped.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

// The error part; the code stays as the device sent it (no "0" to "1000" reading here).
class SANimbravaPlaybackFile_Error_Model : public NSObject {
public:
    using Ptr = std::shared_ptr<SANimbravaPlaybackFile_Error_Model>;
    std::string errorcode;

    static void mj_describe(MJKeyValues<SANimbravaPlaybackFile_Error_Model>& map) {
        map.property("errorcode", &SANimbravaPlaybackFile_Error_Model::errorcode);
    }
};

// One recorded file. The times arrive as "yyyy-MM-dd'T'HH:mm:ss.SSSZ"; the day clipping of the time-axis
// pages rewrites them as "yyyyMMddHHmmss" and fills the fields below them.
class SANimbravaPlaybackFile_Records_Model : public NSObject {
public:
    using Ptr = std::shared_ptr<SANimbravaPlaybackFile_Records_Model>;
    std::string begin_time;
    std::string end_time;
    std::string file_size;
    std::string file_name;
    std::string type;       // "normal", "time", "motion", "alarm", "unknown"; others are manual recordings
    std::string file_path;  // handed unchanged to the SDK's file playback and download

    std::string begintimeStr;  // "HHmmss" inside the shown day
    std::string endTimeStr;    // "HHmmss" inside the shown day
    std::optional<NSDate> beginDate;
    std::string listTimeStr;   // "HH:mm:ss", shown by the record list
    bool hasDownload = false;

    static void mj_describe(MJKeyValues<SANimbravaPlaybackFile_Records_Model>& map) {
        map.property("begin_time", &SANimbravaPlaybackFile_Records_Model::begin_time)
            .property("end_time", &SANimbravaPlaybackFile_Records_Model::end_time)
            .property("file_size", &SANimbravaPlaybackFile_Records_Model::file_size)
            .property("file_name", &SANimbravaPlaybackFile_Records_Model::file_name)
            .property("type", &SANimbravaPlaybackFile_Records_Model::type)
            .property("file_path", &SANimbravaPlaybackFile_Records_Model::file_path);
    }
};

class SANimbravaPlaybackFile_Result_Model : public NSObject {
public:
    using Ptr = std::shared_ptr<SANimbravaPlaybackFile_Result_Model>;
    // In the order the device lists them; the pages remove records from it.
    std::vector<SANimbravaPlaybackFile_Records_Model::Ptr> records;

    static void mj_describe(MJKeyValues<SANimbravaPlaybackFile_Result_Model>& map) {
        map.property("records", &SANimbravaPlaybackFile_Result_Model::records);
    }
};

class SANimbravaPlaybackFileModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SANimbravaPlaybackFileModel>;
    std::string method;
    SANimbravaPlaybackFile_Error_Model::Ptr error;
    SANimbravaPlaybackFile_Result_Model::Ptr result;

    static void mj_describe(MJKeyValues<SANimbravaPlaybackFileModel>& map) {
        map.property("method", &SANimbravaPlaybackFileModel::method)
            .property("error", &SANimbravaPlaybackFileModel::error)
            .property("result", &SANimbravaPlaybackFileModel::result);
    }
};
