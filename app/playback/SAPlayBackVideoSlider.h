#pragma once
// The progress slider of file playback: one unit a second of the current file. While the thumb is dragged
// (isSliding) the page's progress reports leave it alone; letting go tells the delegate, which seeks and
// clears the flag.

#include <memory>

#include "UIKit/UISlider.h"

class SAPlayBackVideoSlider;

class BackSliderDelegate {
public:
    virtual ~BackSliderDelegate() = default;
    virtual void sliderValueChange(const std::shared_ptr<SAPlayBackVideoSlider>&) {}
};

class SAPlayBackVideoSlider : public UISlider {
public:
    using Ptr = std::shared_ptr<SAPlayBackVideoSlider>;
    void initWithFrame(CGRect frame) override;

    std::weak_ptr<BackSliderDelegate> delegate;
    bool isSliding = false;

    void addOperation();
    void sliderChange();
    void sliderAction();
};
