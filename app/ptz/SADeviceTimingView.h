#pragma once
// The timed-task tab of the PTZ page. It shows the page's timed tasks and hands taps up; the page sends the
// commands.

#include <memory>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UIView.h"

class TimeTaskClickDelegate {
public:
    virtual ~TimeTaskClickDelegate() = default;
    virtual void timeTaskClickCallBackType(NSInteger type, const NSIndexPath& withIndexPath) = 0;
};

class SADeviceTimingView : public UIView {
public:
    using Ptr = std::shared_ptr<SADeviceTimingView>;
};
