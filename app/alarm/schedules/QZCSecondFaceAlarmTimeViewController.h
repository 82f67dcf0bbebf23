/*
 * Configures the shared schedule editor for the face command; the methods only forward to the
 * base, which keeps the object.
 */
#pragma once
// The weekly schedule of face detection: "channelid" inside the object, which is "param".

#include "alarm/schedules/SASecondScheduleEditorVC.h"

class QZCSecondFaceAlarmTimeViewController : public SASecondScheduleEditorVC {
public:
    using Ptr = std::shared_ptr<QZCSecondFaceAlarmTimeViewController>;

    // The first flag is true because "channelid" travels inside the object sent.
    QZCSecondFaceAlarmTimeViewController() : SASecondScheduleEditorVC({"ivp_facercg_set_param", true, "faceOpenMuDic%@_%d", "faceCloseMuDic%@_%d", false}) {}

    const std::optional<NSDictionary>& faceMuDic() const { return input(); }
    void setFaceMuDic(std::optional<NSDictionary> paramObject) { setInput(std::move(paramObject)); }
    void getFacercgmMouth() { readInput(); }
    void setFacecgMouthDataParam(const NSDictionary& paramObject) { sendParam(paramObject); }
};
