#pragma once
// The editor of a second-generation channel's trip-wire lines.

#include "alarm/regions/SASecondRegionEditorVC.h"

class QZCSecondAlarmLineViewController : public SASecondRegionEditorVC {
public:
    using Ptr = std::shared_ptr<QZCSecondAlarmLineViewController>;
};
