#pragma once
// The clip page's progress slider: the platform slider under its own name, nothing added.

#include "UIKit/UISlider.h"

class QZCSeondSlider : public UISlider {
public:
    using Ptr = std::shared_ptr<QZCSeondSlider>;
};
