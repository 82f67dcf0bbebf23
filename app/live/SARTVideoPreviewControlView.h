#pragma once
// The white row of controls under the portrait live video: snapshot, recording, talk and pan-tilt, found by
// their tags 10086 to 10089. A tap toggles the button's selected state, then reports its type and new state.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIView.h"

class RTVideoPreviewControlDelegate {
public:
    virtual ~RTVideoPreviewControlDelegate() = default;
    // type: 0 snapshot, 1 recording, 2 talk, 3 pan-tilt; select: the state after the tap.
    virtual void clickControlItemWithType(NSInteger /*type*/, bool /*select*/) {}
};

class SARTVideoPreviewControlView : public UIView {
public:
    using Ptr = std::shared_ptr<SARTVideoPreviewControlView>;
    static constexpr NSInteger kFirstTag = 10086;
    using UIView::initWithFrame;
    void initWithFrame(CGRect frame) override;

    std::weak_ptr<RTVideoPreviewControlDelegate> delegate;

    // The button of the type (0 to 3), or nil.
    UIButton::Ptr getControlBtnWithTag(NSInteger type) const;

    void layoutSubviews() override;
    void clickItem(const UIButton::Ptr& sender);
};
