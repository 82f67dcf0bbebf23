#pragma once
// The landscape time slider: a horizontal ruler over one day (00:00 at offset 0, 24:00 at offset L) under
// a fixed pointer at the middle; scrolled to choose a time, pinched (through setGesture) to zoom.

#include <memory>

#include "UIKit/UIImageView.h"
#include "timeline/SATimeSliderBaseView.h"
#include "timeline/SATimeView.h"

// Sent only to a delegate that is set; both optional.
class ASTimeSliderProtocol {
public:
    virtual ~ASTimeSliderProtocol() = default;
    // A scroll by the user has come to rest inside the ruler (none when currentTime was never set).
    virtual void as_onTimeSliderSelectedTime(const std::optional<NSDate>&) {}
    // A pinch has ended: the scale code and the step spacing.
    virtual void as_onTimeSliderSelectedScale(NSInteger, double) {}
};

class SATimeSliderView : public SATimeSliderBaseView {
public:
    using Ptr = std::shared_ptr<SATimeSliderView>;
    SATimeSliderView() : SATimeSliderBaseView(SATimeSliderZoom::landscape()) {}
    using UIScrollView::initWithFrame;
    // Resets the landscape zoom for every landscape slider alive.
    void initWithFrame(CGRect frame, bool isNimbrava);

    const SATimeView::Ptr& timeView() const { return _timeView; }
    const UIImageView::Ptr& tipImageView();
    bool isNimbrava() const { return _isNimbrava; }
    std::weak_ptr<ASTimeSliderProtocol> timeDelegate;
    void setTimeDelegate(std::weak_ptr<ASTimeSliderProtocol> delegate) { timeDelegate = std::move(delegate); }

    void setHisBlockArray(std::vector<SAVideoRecordFileModel::Ptr> records) override;
    void scrollViewDidScroll(UIScrollView&) override;

protected:
    double axisOffset() const override { return contentOffset().x; }
    void setAxisOffset(double offset) override { setContentOffset(CGPointMake(offset, contentOffset().y)); }
    CGSize contentSizeForLength(double length) const override {
        return CGSizeMake(bounds().size.width + length, bounds().size.height);
    }
    double offsetForDate(const std::optional<NSDate>& date, double length) const override;
    std::array<int, 3> timeForOffset(double offset, double length) const override;
    UIView* rulerView() const override { return _timeView.get(); }
    void reportSelectedTime(const std::optional<NSDate>& time) override;
    void reportSelectedScale(NSInteger scaleCode, double stepSpace) override;
    bool hasTimeDelegate() const override { return !timeDelegate.expired(); }

private:
    bool _isNimbrava = false;
    SATimeView::Ptr _timeView;
    UIImageView::Ptr _tipImageView;
};
