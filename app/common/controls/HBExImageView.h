#pragma once
// An image view that runs a block with itself when tapped.

#include <functional>
#include <memory>

#include "UIKit/UIImageView.h"

class HBExImageView : public UIImageView {
public:
    using Ptr = std::shared_ptr<HBExImageView>;
    using Action = std::function<void(const Ptr& imageView)>;

    // Attaches the tap recognizer (tapImageBtnClick).
    void initWithFrame(CGRect frame) override;
    using UIImageView::initWithImage;

    const Action& action() const { return _action; }
    void setAction(Action action) { _action = std::move(action); }

    // Calls the block with the image view when one is set.
    void tapImageBtnClick();

private:
    Action _action;
};
