#pragma once
// The plain bottom box of the time-axis device playback pages, into which they lay their time axis and
// status strip. Its flag changes nothing on screen.

#include <memory>

#include "UIKit/UIView.h"

class SATimeSliderBoxViewForNimbrava : public UIView {
public:
    using Ptr = std::shared_ptr<SATimeSliderBoxViewForNimbrava>;
    bool noAbility() const { return _noAbility; }
    void setNoAbility(bool noAbility) { _noAbility = noAbility; }

private:
    bool _noAbility = false;
};
