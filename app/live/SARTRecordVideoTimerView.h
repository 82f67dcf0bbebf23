#pragma once
// The recording counter laid on a recorded window: a blinking dot and the seconds since the start ("00:00",
// "01:02:03" from an hour). It counts from a display link at one frame a second on the main run loop, so it
// goes on while lists scroll. The live, playback, timeline, alarm-video and PTZ pages share it. Main thread.

#include <memory>

#include "QuartzCore/CADisplayLink.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SARTRecordVideoTimerView : public UIView {
public:
    using Ptr = std::shared_ptr<SARTRecordVideoTimerView>;
    using UIView::init;
    // A recording must run longer than this to be kept.
    static constexpr double kMinimumLength = 5;

    void initWithFrame(CGRect frame) override;
    ~SARTRecordVideoTimerView() override;

    // Counts from 0 again.
    void start();
    // Stops counting and shows "00:00".
    void stop();
    void stopNoNeedSetTimerZero();
    // Laid centred at the top of the recorded window (10 adapted points down, the given height) and counting
    // from 0.
    void startOnView(const UIView::Ptr& window, CGFloat height);
    // Off its window with a zero frame; the counter goes on only with keepCounting.
    void takeOffView(bool keepCounting);
    // One tick: a second more, the dot blinks.
    void updateDate();
    // Whether the recording is long enough to keep.
    bool judgeBeforeTime() const { return _timeInterval > kMinimumLength; }

    double timeInterval() const { return _timeInterval; }
    void setTimeInterval(double value) { _timeInterval = value; }
    const CADisplayLink::Ptr& link() const { return _link; }
    const UIImageView::Ptr& dotImgView() const { return _dotImgView; }
    const UILabel::Ptr& timeLab() const { return _timeLab; }

    void layoutSubviews() override;
    // Its width for the current text: the dot, the label and the margins, at least 54 (adapted).
    CGFloat fittingWidth() const;

private:
    void setUI();
    void endLink();

    double _timeInterval = 0;
    CADisplayLink::Ptr _link;
    UIImageView::Ptr _dotImgView;
    UILabel::Ptr _timeLab;
};
