#pragma once
// The player SDK's time report of file playback: {"method", "error": {"errorcode"}, "result":
// {"duration_time", "past_time"}} in seconds. Read leniently: a member of another kind is left out.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"
#include "playback/SASANimbravaPlayBackDatesModel.h"

class SANimbravaOnePlaybackDateResultModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SANimbravaOnePlaybackDateResultModel>;
    double duration_time = 0;  // the current file's length
    double past_time = 0;      // played from its start

    static void mj_describe(MJKeyValues<SANimbravaOnePlaybackDateResultModel>& map) {
        map.property("duration_time", &SANimbravaOnePlaybackDateResultModel::duration_time)
            .property("past_time", &SANimbravaOnePlaybackDateResultModel::past_time);
    }
};

class SATimeSliderModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SATimeSliderModel>;
    std::string method;
    SANimbravaPlaybackDates_Error_Model::Ptr error;
    SANimbravaOnePlaybackDateResultModel::Ptr result;

    static void mj_describe(MJKeyValues<SATimeSliderModel>& map) {
        map.property("method", &SATimeSliderModel::method)
            .property("error", &SATimeSliderModel::error)
            .property("result", &SATimeSliderModel::result);
    }
};
