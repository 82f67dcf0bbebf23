#pragma once
// What the landscape live page's two side columns share: two square buttons, one at the top edge and one at
// the bottom edge, each toggling its selected state on a tap and then telling the owner (1 top, 2 lower).

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIView.h"

class SARTVideoLanColumnView : public UIView {
public:
    // Background pictures by state; nullptr: none for that state.
    struct Pictures {
        const char* normal;
        const char* selected;
        const char* highlighted;
        const char* disabled;
    };

    const UIButton::Ptr& topBtn() { return button(_topBtn, topPictures()); }
    const UIButton::Ptr& downBtn() { return button(_downBtn, downPictures()); }
    void layoutSubviews() override;
    // Toggles the button, then reports it.
    void btnAction(const UIButton::Ptr& sender);

protected:
    virtual Pictures topPictures() const = 0;
    virtual Pictures downPictures() const = 0;
    virtual void report(int index, bool select) = 0;

private:
    const UIButton::Ptr& button(UIButton::Ptr& slot, const Pictures& pictures);
    UIButton::Ptr _topBtn, _downBtn;
};
