/*
 * Sets the shared schedule editor up for one command and gives the base's input, reading and
 * sending this page's own method names.
 */
#pragma once
// The weekly schedule of motion detection: the object goes under "md", beside "channelid".

#include "alarm/schedules/SASecondScheduleEditorVC.h"

class QZCSecondAlarmTimeVController : public SASecondScheduleEditorVC {
public:
    using Ptr = std::shared_ptr<QZCSecondAlarmTimeVController>;

    // The first flag is false because "channelid" stays outside the object.
    QZCSecondAlarmTimeVController() : SASecondScheduleEditorVC({"mdetect_set_param", false, "openMuDic%@_%d", "closeMuDic%@_%d", false}) {}

    const std::optional<NSDictionary>& mdetectMuDic() const { return input(); }
    void setMdetectMuDic(std::optional<NSDictionary> paramObject) { setInput(std::move(paramObject)); }
    void getMdetect() { readInput(); }
    void setMoveSenseDataParam(const NSDictionary& paramObject) { sendParam(paramObject); }
};
