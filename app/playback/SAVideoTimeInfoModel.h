#pragma once
// The player SDK's play-position report of span and cloud playback, passed to
// playBackTimeInfoChannel:withTimeInfo:: {"method", "error": {"errorcode"}, "result": {"time_pos":
// "yyyy-MM-dd'T'HH:mm:ss.SSSZ"}}. Read leniently: a member of another kind is left out.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SAVideoTimeInfoError : public NSObject {
public:
    using Ptr = std::shared_ptr<SAVideoTimeInfoError>;
    int errorcode = 0;

    static void mj_describe(MJKeyValues<SAVideoTimeInfoError>& map) {
        map.property("errorcode", &SAVideoTimeInfoError::errorcode);
    }
};

class SAVideoTimeInfoResult : public NSObject {
public:
    using Ptr = std::shared_ptr<SAVideoTimeInfoResult>;
    std::string time_pos;  // the current play position

    static void mj_describe(MJKeyValues<SAVideoTimeInfoResult>& map) {
        map.property("time_pos", &SAVideoTimeInfoResult::time_pos);
    }
};

class SAVideoTimeInfoModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAVideoTimeInfoModel>;
    std::string method;
    SAVideoTimeInfoError::Ptr error;
    SAVideoTimeInfoResult::Ptr result;

    static void mj_describe(MJKeyValues<SAVideoTimeInfoModel>& map) {
        map.property("method", &SAVideoTimeInfoModel::method)
            .property("error", &SAVideoTimeInfoModel::error)
            .property("result", &SAVideoTimeInfoModel::result);
    }
};
