#pragma once
// A second-generation device's answer to the timed-snapshot commands, as the relay's "data" text holds it:
// {"method", "error": {"errorcode"}, "result": {"total_cnt", "snap_list": [{"name", "path", "file_size",
// "snap_type", "time": {"year", "month", "day", "hour", "min", "sec"}}], "data_list": [{"year", "month", "day"}]},
// "sentcnt", "user": {"name", "digest"}}. Read leniently: numbers arrive as their texts where a text is kept.

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SAPicPlayBackModel_Error : public NSObject {
public:
    using Ptr = std::shared_ptr<SAPicPlayBackModel_Error>;
    std::string errorcode;  // a number is taken as its text

    static void mj_describe(MJKeyValues<SAPicPlayBackModel_Error>& map) {
        map.property("errorcode", &SAPicPlayBackModel_Error::errorcode);
    }
};

class SAPicPlayBackModel_User : public NSObject {
public:
    using Ptr = std::shared_ptr<SAPicPlayBackModel_User>;
    std::string name, digest;

    static void mj_describe(MJKeyValues<SAPicPlayBackModel_User>& map) {
        map.property("name", &SAPicPlayBackModel_User::name).property("digest", &SAPicPlayBackModel_User::digest);
    }
};

// A local calendar time; each part as the device sent it, read as an integer where used.
class SAPicPlayBackModel_Result_Time : public NSObject {
public:
    using Ptr = std::shared_ptr<SAPicPlayBackModel_Result_Time>;
    std::string year, month, day, hour, min, sec;

    static void mj_describe(MJKeyValues<SAPicPlayBackModel_Result_Time>& map) {
        map.property("year", &SAPicPlayBackModel_Result_Time::year)
            .property("month", &SAPicPlayBackModel_Result_Time::month)
            .property("day", &SAPicPlayBackModel_Result_Time::day)
            .property("hour", &SAPicPlayBackModel_Result_Time::hour)
            .property("min", &SAPicPlayBackModel_Result_Time::min)
            .property("sec", &SAPicPlayBackModel_Result_Time::sec);
    }
};

class SAPicPlayBackModel_Result_Imge : public NSObject {
public:
    using Ptr = std::shared_ptr<SAPicPlayBackModel_Result_Imge>;
    std::string name;  // the file name on the device: the last part of the cache name
    std::string path;  // handed to the player SDK as the picture to fetch
    long long file_size = 0;
    long long snap_type = 0;
    SAPicPlayBackModel_Result_Time::Ptr time;

    static void mj_describe(MJKeyValues<SAPicPlayBackModel_Result_Imge>& map) {
        map.property("name", &SAPicPlayBackModel_Result_Imge::name)
            .property("path", &SAPicPlayBackModel_Result_Imge::path)
            .property("file_size", &SAPicPlayBackModel_Result_Imge::file_size)
            .property("snap_type", &SAPicPlayBackModel_Result_Imge::snap_type)
            .property("time", &SAPicPlayBackModel_Result_Imge::time);
    }
};

class SAPicPlayBackModel_Result : public NSObject {
public:
    using Ptr = std::shared_ptr<SAPicPlayBackModel_Result>;
    long long total_cnt = 0;
    std::vector<SAPicPlayBackModel_Result_Imge::Ptr> snap_list;
    std::vector<SAPicPlayBackModel_Result_Time::Ptr> data_list;

    static void mj_describe(MJKeyValues<SAPicPlayBackModel_Result>& map) {
        map.property("total_cnt", &SAPicPlayBackModel_Result::total_cnt)
            .property("snap_list", &SAPicPlayBackModel_Result::snap_list)
            .property("data_list", &SAPicPlayBackModel_Result::data_list);
    }
};

class SAPicPlayBackModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAPicPlayBackModel>;
    std::string method;
    SAPicPlayBackModel_Error::Ptr error;
    SAPicPlayBackModel_Result::Ptr result;
    long long sentcnt = 0;
    SAPicPlayBackModel_User::Ptr user;

    static void mj_describe(MJKeyValues<SAPicPlayBackModel>& map) {
        map.property("method", &SAPicPlayBackModel::method)
            .property("error", &SAPicPlayBackModel::error)
            .property("result", &SAPicPlayBackModel::result)
            .property("sentcnt", &SAPicPlayBackModel::sentcnt)
            .property("user", &SAPicPlayBackModel::user);
    }

    // Whether error.errorcode read as an integer is 0 or 1000; no error object is no success.
    bool succeeded() const;
    // The device's answer in a relay reply's "data" text; nil for no text or one that is not a JSON object.
    static Ptr modelWithDataText(const std::string& text);
};
