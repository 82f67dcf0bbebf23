#pragma once
// The trail tab of the PTZ page. It shows the page's trails and hands taps up; the page sends the commands.

#include <memory>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UIView.h"

class TrailClickDelegate {
public:
    virtual ~TrailClickDelegate() = default;
    virtual void trailClickCallBackType(NSInteger type, const NSIndexPath& withIndexPath) = 0;
};

class SADeviceTrackView : public UIView {
public:
    using Ptr = std::shared_ptr<SADeviceTrackView>;
};
