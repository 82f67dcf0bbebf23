#pragma once
// The torch button: its image centred at the top, the title below it across the whole width.

#include <memory>

#include "UIKit/UIButton.h"

class HSLightButton : public UIButton {
public:
    using Ptr = std::shared_ptr<HSLightButton>;

    // After the platform's layout: image view x = (width - image width) / 2, y = 0; title label x = 0,
    // y = the image view's bottom + 10, the button's width, centred text.
    void layoutSubviews() override;
};
