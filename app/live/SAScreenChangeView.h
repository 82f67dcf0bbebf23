#pragma once
// The live page's split chooser: a bar of four buttons (1, 4, 9, 16 windows) over the video, the current
// layout's button blue. A new choice reports (number, YES); a tap beside the bar closes with (0, NO).

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIView.h"

class SAScreenChangeView : public UIView {
public:
    using Ptr = std::shared_ptr<SAScreenChangeView>;
    using UIView::initWithFrame;
    void initWithFrame(CGRect frame, bool withIsLand, int withScreenNumber);

    bool isLand = false;
    int screenNumber = 1;
    std::function<void(int number, bool changed)> screenChangeClickBlock;

    const UIView::Ptr& barView() const { return _bar; }
    // The button of a layout (1, 4, 9 or 16), or nil.
    UIButton::Ptr buttonForNumber(int number) const;
    void buttonClick(const UIButton::Ptr& sender);
    void oneTapClick();

private:
    void creatSubViews();
    UIView::Ptr _bar;
    std::vector<UIButton::Ptr> _buttons;
};
