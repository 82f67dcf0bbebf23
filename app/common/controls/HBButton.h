#pragma once
// A button that runs a block with itself when a touch that began on it is lifted (inside or outside),
// and then stays disabled for half a second, so a second tap in that time does nothing.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"

class HBButton : public UIButton {
public:
    using Ptr = std::shared_ptr<HBButton>;
    using Action = std::function<void(const Ptr& button)>;

    // Registers the button's own handler for touch-up-inside and touch-up-outside.
    void initWithFrame(CGRect frame) override;

    const Action& action() const { return _action; }
    void setAction(Action action) { _action = std::move(action); }

    // Without a block nothing happens; else the button is disabled, re-enabled on the main queue 0.5 s
    // later (whatever state was set meanwhile), and the block runs.
    void btnClick(const Ptr& sender);

private:
    Action _action;
};
