#pragma once
// The editor of a second-generation channel's intrusion polygons.

#include "alarm/regions/SASecondRegionEditorVC.h"

class QZCSecondAlarmShapeViewController : public SASecondRegionEditorVC {
public:
    using Ptr = std::shared_ptr<QZCSecondAlarmShapeViewController>;
};
