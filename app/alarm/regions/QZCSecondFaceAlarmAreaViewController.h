#pragma once
// The editor of a second-generation channel's face-detection rectangle.

#include "alarm/regions/SASecondRegionEditorVC.h"

class QZCSecondFaceAlarmAreaViewController : public SASecondRegionEditorVC {
public:
    using Ptr = std::shared_ptr<QZCSecondFaceAlarmAreaViewController>;
};
