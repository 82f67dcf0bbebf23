#pragma once
// The weekly schedule of region intrusion and trip-wire detection: "channelid" inside the object, which is "param".

#include "alarm/schedules/SASecondScheduleEditorVC.h"

class QZCSecondAreaAlarmTimeViewController : public SASecondScheduleEditorVC {
public:
    using Ptr = std::shared_ptr<QZCSecondAreaAlarmTimeViewController>;

    QZCSecondAreaAlarmTimeViewController() : SASecondScheduleEditorVC({"ivp_rl_set_param", true, "areaOpenMuDic%@_%d", "areaCloseMuDic%@_%d", false}) {}

    const std::optional<NSDictionary>& areaMuDic() const { return input(); }
    void setAreaMuDic(std::optional<NSDictionary> paramObject) { setInput(std::move(paramObject)); }
    void getIvprlData() { readInput(); }
    void setAreaLionDataParam(const NSDictionary& paramObject) { sendParam(paramObject); }
};
