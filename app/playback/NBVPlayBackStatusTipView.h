#pragma once
// The strip at the foot of the time-axis box: what the axis colours mean (normal and alarm recordings) on the
// left and, for devices that take timed snapshots, the picture-playback button on the right. It holds no
// playback state: the page decides whether the button shows and what a tap does.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class NBVPlayBackStatusTipView : public UIView {
public:
    using Ptr = std::shared_ptr<NBVPlayBackStatusTipView>;
    using Handler = std::function<void(bool selected)>;
    void init();

    UIButton::Ptr picButton;
    Handler playBackStatusTipViewHandler;
    void setPlayBackStatusTipViewHandler(Handler handler) { playBackStatusTipViewHandler = std::move(handler); }
    bool isShowPicButton() const { return _isShowPicButton; }
    void setIsShowPicButton(bool show);
    void picButtonDidClicked(const UIButton::Ptr& button);

    // The legend's swatches and labels, for tests: normal swatch, normal label, alarm swatch, alarm label.
    UIView::Ptr normalSwatch() const { return _normalSwatch; }
    UILabel::Ptr normalLabel() const { return _normalLabel; }
    UIView::Ptr alarmSwatch() const { return _alarmSwatch; }
    UILabel::Ptr alarmLabel() const { return _alarmLabel; }

    void layoutSubviews() override;

private:
    void setUI();
    bool _isShowPicButton = false;
    UIView::Ptr _normalSwatch, _alarmSwatch;
    UILabel::Ptr _normalLabel, _alarmLabel;
};
