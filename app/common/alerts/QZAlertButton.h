#pragma once
// The buttons of the application's older alert and of the multi-style alert.

#include <memory>

#include "UIKit/UIButton.h"

class QZAlertButton : public UIButton {
public:
    using Ptr = std::shared_ptr<QZAlertButton>;

    // A custom-type button (the platform's button factory).
    static Ptr button();

    NSInteger buttonStyle() const { return _buttonStyle; }
    // Stores the default colours and the style, then sets the normal title colour: styles 0 and 2
    // RGB 112,112,130, style 1 RGB 44,158,254; other styles leave it.
    void setButtonStyle(NSInteger style);
    UIColor::Ptr positiveColor() const { return _positiveColor; }
    void setPositiveColor(UIColor::Ptr color) { _positiveColor = std::move(color); }
    UIColor::Ptr negativeColor() const { return _negativeColor; }
    void setNegativeColor(UIColor::Ptr color) { _negativeColor = std::move(color); }

private:
    NSInteger _buttonStyle = 0;
    UIColor::Ptr _positiveColor;
    UIColor::Ptr _negativeColor;
};
