#pragma once
// One square button of the quick-settings pop-up: the image centred above a full-width title, and a
// red dot at the image's top right for unread alarms (hidden until asked for).

#include <memory>

#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"

class SAHomeSetButton : public UIButton {
public:
    using Ptr = std::shared_ptr<SAHomeSetButton>;

    // A custom-type button with its dot.
    static Ptr button();

    // The menu item the button stands for.
    const NSDictionary& dict() const { return _dict; }
    void setDict(NSDictionary dict) { _dict = std::move(dict); }
    std::shared_ptr<UIView> badgeView() const { return _badgeView.lock(); }
    void setBadgeHidden(bool hidden);

    void layoutSubviews() override;

private:
    NSDictionary _dict;
    std::weak_ptr<UIView> _badgeView;
};
