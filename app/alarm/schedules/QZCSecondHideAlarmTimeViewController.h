/*
 * Configures the shared schedule editor for the cover command; the methods only forward to the
 * base, which keeps the object.
 */
#pragma once
// The weekly schedule of cover detection: "channelid" inside the object, which is "param".

#include "alarm/schedules/SASecondScheduleEditorVC.h"

class QZCSecondHideAlarmTimeViewController : public SASecondScheduleEditorVC {
public:
    using Ptr = std::shared_ptr<QZCSecondHideAlarmTimeViewController>;

    // The first flag is true, as "channelid" is put into the object itself.
    QZCSecondHideAlarmTimeViewController() : SASecondScheduleEditorVC({"ivp_hide_set_param", true, "hideOpenMuDic%@_%d", "hideCloseMuDic%@_%d", true}) {}

    const std::optional<NSDictionary>& hideMuDic() const { return input(); }
    void setHideMuDic(std::optional<NSDictionary> paramObject) { setInput(std::move(paramObject)); }
    void getHideData() { readInput(); }
    void setHideDataParam(const NSDictionary& paramObject) { sendParam(paramObject); }
};
