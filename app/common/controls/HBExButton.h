#pragma once
// A button that runs a block (without arguments) on every touch-up, inside or outside; it is never
// disabled by a tap. Its hit area is the application's button rule (UIButton+HBExtension).

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"

class HBExButton : public UIButton {
public:
    using Ptr = std::shared_ptr<HBExButton>;
    using Action = std::function<void()>;

    // Registers the button's own handler for touch-up-inside and touch-up-outside.
    void initWithFrame(CGRect frame) override;

    const Action& action() const { return _action; }
    void setAction(Action action) { _action = std::move(action); }

    void btnClick(const Ptr& sender);

private:
    Action _action;
};
