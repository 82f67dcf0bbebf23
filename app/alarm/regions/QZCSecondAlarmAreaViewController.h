#pragma once
// The editor of a second-generation channel's motion-detection rectangles.

#include "alarm/regions/SASecondRegionEditorVC.h"

class QZCSecondAlarmAreaViewController : public SASecondRegionEditorVC {
public:
    using Ptr = std::shared_ptr<QZCSecondAlarmAreaViewController>;
};
