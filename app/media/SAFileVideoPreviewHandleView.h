#pragma once
// The control bar over the bottom of the local video: play/pause, mute and full screen above a time strip
// (current time, slider, total time). Each button toggles its selected state and reports its kind (0 play,
// 1 volume, 2 full screen) with the new state. Play selected = playing, volume selected = muted.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"
#include "media/SAVideoSlider.h"

class SAFileVideoPreviewHandleView : public UIImageView {
public:
    using Ptr = std::shared_ptr<SAFileVideoPreviewHandleView>;
    using Block = std::function<void(NSInteger kind, bool selected)>;

    void initWithFrame(CGRect frame) override;

    const UIButton::Ptr& playBtn() const { return _playBtn; }
    const UIButton::Ptr& volBtn() const { return _volBtn; }
    const UIButton::Ptr& fullBtn() const { return _fullBtn; }
    const UIView::Ptr& timeBox() const { return _timeBox; }
    const UILabel::Ptr& curtimeLab() const { return _curtimeLab; }
    const UILabel::Ptr& toltimeLab() const { return _toltimeLab; }
    const SAVideoSlider::Ptr& slider() const { return _slider; }
    double sliderPercent() const { return _sliderPercent; }
    // Sets the slider only when the value differs from the last one given.
    void setSliderPercent(double percent);
    const Block& clickPreviewHandleBlock() const { return _clickPreviewHandleBlock; }
    void setClickPreviewHandleBlock(Block block) { _clickPreviewHandleBlock = std::move(block); }

    // The total label takes its text only when it is not empty; the current label always.
    void loadTotalTime(const std::string& totalTime, const std::string& currentTime);
    void remakeVideoPreviewHandleViewConstraintsWithLan(bool landscape);
    void clickPlayBtn(const UIButton::Ptr& button);
    void clickVolBtn(const UIButton::Ptr& button);
    void clickBtn(const UIButton::Ptr& button);
    void layoutSubviews() override;

    // Width of a time label: "00:00:00" in the bold system font of 12, plus 4 points.
    static CGFloat timeLabelWidth();

private:
    UIButton::Ptr makeButton(const char* normal, const char* selected, const char* identifier, NSInteger kind);
    UILabel::Ptr makeLabel(NSTextAlignment alignment);
    void toggle(const UIButton::Ptr& button, NSInteger kind);

    UIButton::Ptr _playBtn, _volBtn, _fullBtn;
    UIView::Ptr _timeBox;
    UILabel::Ptr _curtimeLab, _toltimeLab;
    SAVideoSlider::Ptr _slider;
    double _sliderPercent = 0;
    Block _clickPreviewHandleBlock;
};
