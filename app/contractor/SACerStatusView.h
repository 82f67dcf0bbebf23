#pragma once
// Where the certification stands: a picture, the state and its description, the main button and, once
// certified, the switch button; both buttons' distances from the bottom are fixed, lifted with a bottom
// safe-area inset.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SACerStatusViewDelegate {
public:
    virtual ~SACerStatusViewDelegate() = default;
    virtual void reStartCerAction() {}
    virtual void switchCerTeminalAction() {}
};

class SACerStatusView : public UIView {
public:
    using Ptr = std::shared_ptr<SACerStatusView>;
    static constexpr CGFloat kButtonHeight = 44;

    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;

    void configWithState(unsigned state);
    void cerAction();
    void switchCerTerminal();

    // Whether the window has a bottom safe-area inset (the margins are lifted then).
    static bool hasBottomInset();
    // The certification pages' button background: blue, left to right, sized by the screen's smaller side.
    static UIImage::Ptr buttonGradient();

    std::weak_ptr<UILabel> stateLabel;
    std::weak_ptr<UIImageView> stateImage;
    std::weak_ptr<UILabel> desLabel;
    std::weak_ptr<UIButton> stateBtn;
    std::weak_ptr<UIButton> switchTeminalBtn;
    // Distances of the two buttons' bottoms from the view's bottom.
    CGFloat btnBottomMargin = 30;
    CGFloat switchButtonBottomMargin = 30;
    std::weak_ptr<SACerStatusViewDelegate> delegate;

private:
    UILabel::Ptr _stateLabel;
    UIImageView::Ptr _stateImage;
    UILabel::Ptr _desLabel;
    UIButton::Ptr _stateBtn;
    UIButton::Ptr _switchTeminalBtn;
};
