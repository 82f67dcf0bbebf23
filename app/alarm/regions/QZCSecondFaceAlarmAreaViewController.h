#pragma once
// The editor of a second-generation channel's face-detection rectangles: the motion editor with
// "ivp_facercg_get/set_param", "maxW", "maxH" and "stRect", "channelid" inside the settings it sends (so the
// settings handed back hold it too), and its own title and delete colours. Back asks before dropping changes,
// as in the other editors.

#include "alarm/regions/QZCSecondAlarmAreaViewController.h"

class QZCSecondFaceAlarmAreaViewController : public QZCSecondAlarmAreaViewController {
public:
    using Ptr = std::shared_ptr<QZCSecondFaceAlarmAreaViewController>;
    static const Kind& faceKind();

    QZCSecondFaceAlarmAreaViewController() : QZCSecondAlarmAreaViewController(faceKind()) {}

    void getFacercgmMouth() { getAlarmAreaData(); }
    // The unsaved-change check, which back runs.
    void BackClick() { back(); }
};
