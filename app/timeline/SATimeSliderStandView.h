#pragma once
// The portrait time slider, the vertical twin of SATimeSliderView: time runs upwards, 24:00 on the reading
// line (H / 5 + 30 of its frame) at offset 0 and 00:00 at offset L. No pointer: the record box draws the
// line. Its zoom is the portrait kind's, apart from the landscape one.

#include <memory>

#include "timeline/SAStandTimeView.h"
#include "timeline/SATimeSliderBaseView.h"

class ASTimeSliderStandProtocol {
public:
    virtual ~ASTimeSliderStandProtocol() = default;
    virtual void as_onTimeSliderStandSelectedTime(const std::optional<NSDate>&) {}
    virtual void as_onTimeSliderStandSelectedScale(NSInteger, double) {}
};

class SATimeSliderStandView : public SATimeSliderBaseView {
public:
    using Ptr = std::shared_ptr<SATimeSliderStandView>;
    SATimeSliderStandView() : SATimeSliderBaseView(SATimeSliderZoom::portrait()) {}
    // Resets the portrait zoom for every portrait slider alive.
    void initWithFrame(CGRect frame) override;

    const SAStandTimeView::Ptr& timeView() const { return _timeView; }
    std::weak_ptr<ASTimeSliderStandProtocol> timeDelegate;
    void setTimeDelegate(std::weak_ptr<ASTimeSliderStandProtocol> delegate) { timeDelegate = std::move(delegate); }

    void setHisBlockArray(std::vector<SAVideoRecordFileModel::Ptr> records) override;
    void setOffsetForDate(const std::optional<NSDate>& date) override;
    // Moves the ruler to the date even while isTimeDragging is YES, currentTime left as it is.
    void onlySetOffsetDate(const std::optional<NSDate>& date) { setOffsetForDate(date); }

protected:
    double axisOffset() const override { return contentOffset().y; }
    void setAxisOffset(double offset) override { setContentOffset(CGPointMake(contentOffset().x, offset)); }
    CGSize contentSizeForLength(double length) const override {
        return CGSizeMake(bounds().size.width, bounds().size.height + length);
    }
    double offsetForDate(const std::optional<NSDate>& date, double length) const override;
    std::array<int, 3> timeForOffset(double offset, double length) const override;
    UIView* rulerView() const override { return _timeView.get(); }
    void reportSelectedTime(const std::optional<NSDate>& time) override;
    void reportSelectedScale(NSInteger scaleCode, double stepSpace) override;
    bool hasTimeDelegate() const override { return !timeDelegate.expired(); }

private:
    SAStandTimeView::Ptr _timeView;
};
