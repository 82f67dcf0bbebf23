#pragma once
// The time-axis control of the time-axis playback pages: the current time over the day ruler, with a fixed
// line across the ruler's centre. It takes the day's records and the running playback time from its page and
// turns the user's drags into times of the shown day, reported through PlayBackTimeControllDelegate.
// Main queue only; the entry points re-post their view work from other queues.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIView.h"
#include "timeline/NBVTimeAxisView.h"

// What the host page hears; a message it does not override reaches nobody.
class PlayBackTimeControllDelegate {
public:
    virtual ~PlayBackTimeControllDelegate() = default;
    virtual void axisScrollViewWillBeginDragging(UIScrollView& /*scrollView*/) {}
    // Every offset change while isAccurateScrolling is YES: the time under the centre, "HH:mm:ss".
    virtual void axisScrollViewDidScroll(UIScrollView& /*scrollView*/, const std::string& /*timeStr*/) {}
    // Once per drag when the ruler is at rest; willDecelerate is always YES.
    virtual void axisScrollViewDidEndDragging(UIScrollView& /*scrollView*/, bool /*willDecelerate*/,
                                              const NSDate& /*time*/) {}
};

class NBVPlayBackTimeControllView : public UIView, public UIScrollViewDelegate {
public:
    using Ptr = std::shared_ptr<NBVPlayBackTimeControllView>;
    using Records = NBVTimeAxisView::Records;

    // init leads here: builds the layout (setUI).
    void initWithFrame(CGRect frame) override;

    std::weak_ptr<PlayBackTimeControllDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<PlayBackTimeControllDelegate> delegate) { _delegate = std::move(delegate); }
    bool isAccurateScrolling() const { return _isAccurateScrolling; }
    void setIsAccurateScrolling(bool value) { _isAccurateScrolling = value; }

    // Lays the control out now and answers the ruler's bottom edge: the height the host gives it.
    double selfH();
    // A day: its records (or none, to clear it) and the time to centre once the ruler is rebuilt.
    void axisLoadData(const std::string& timeStr, const Records& dataArr);
    // Follows playback: the ruler and the text move to the time ("HH:mm:ss").
    void upDateTimeAxisViewLineAndTimeWithTime(const std::string& time);
    // The text only; without records "00:00:00", offset 0 and no touches.
    void onlyUpdateTime(const std::string& time);

    const NBVTimeAxisView::Ptr& axisView();
    const UILabel::Ptr& currentTimeLabel();
    const UIView::Ptr& line() const { return _line; }
    const UIView::Ptr& backgroundView() const { return _background; }
    const std::optional<NSDate>& zeroOfDate() const { return _zeroOfDate; }
    const std::optional<NSDate>& firstDate() const { return _firstDate; }

    void scrollViewWillBeginDragging(UIScrollView& scrollView) override;
    void scrollViewDidScroll(UIScrollView& scrollView) override;
    void scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;

    void layoutSubviews() override;

private:
    void setUI();
    // Seconds of the day under the centre, single precision as the design holds them.
    float secondsUnderCentre(UIScrollView& scrollView) const;

    std::weak_ptr<PlayBackTimeControllDelegate> _delegate;
    bool _isAccurateScrolling = false;
    NBVTimeAxisView::Ptr _axisView;
    UILabel::Ptr _currentTimeLabel;
    UIView::Ptr _line, _background;
    std::optional<NSDate> _zeroOfDate, _firstDate;
};
