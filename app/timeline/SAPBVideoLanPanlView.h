#pragma once
// The landscape playback panel along the bottom of the full-screen picture: the play box at its top, the
// landscape time slider across the bottom over a dark strip, the time under the slider's middle, and a
// pinch that zooms the slider. It hosts the slider (sliderView): passes the host's settings on, mirrors
// its drag flag, shows its times and turns its reports into its own delegate's.

#include <memory>
#include <optional>
#include <vector>

#include "Foundation/NSDate.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"
#include "playback/SAVideoRecordFileModel.h"
#include "timeline/SAPBVideoPlayBoxView.h"
#include "timeline/SATimeSliderView.h"

class PBVideoLanPanlViewDelegate {
public:
    virtual ~PBVideoLanPanlViewDelegate() = default;
    // 0 play/pause, 1 step back, 2 speed.
    virtual void clickPBLanPanlItemWithType(NSInteger /*type*/, bool /*select*/) {}
    virtual void timeSliderSelectedTime(const std::optional<NSDate>&) {}
    virtual void timeSliderSelectedScale(NSInteger /*scale*/, double /*step*/) {}
};

class SAPBVideoLanPanlView : public UIView, public ASTimeSliderProtocol {
public:
    using Ptr = std::shared_ptr<SAPBVideoLanPanlView>;
    void init();
    void initWithNimbrava(bool isNimbrava);
    ~SAPBVideoLanPanlView() override;

    // The panel's height on this screen (with or without a home-indicator area).
    static CGFloat panelHeight();

    std::weak_ptr<PBVideoLanPanlViewDelegate> delegate;
    void setDelegate(std::weak_ptr<PBVideoLanPanlViewDelegate> value) { delegate = std::move(value); }
    bool isNimbrava() const { return _isNimbrava; }
    const SAPBVideoPlayBoxView::Ptr& controlView() const { return _controlView; }
    const SATimeSliderView::Ptr& sliderView() const { return _sliderView; }
    const UIView::Ptr& stripView() const { return _stripView; }
    const UILabel::Ptr& timeLab();
    const std::optional<NSDate>& currentTime() const { return _currentTime; }
    const std::vector<SAVideoRecordFileModel::Ptr>& hisBlockArray() const { return _hisBlockArray; }
    NSInteger scaleMinute() const { return _scaleMinute; }
    double stepSpace() const { return _stepSpace; }
    bool isTimeDragging() const { return _isTimeDragging; }

    void setCurrentTime(const std::optional<NSDate>& time);
    void setHisBlockArray(std::vector<SAVideoRecordFileModel::Ptr> records);
    void setScaleMinute(NSInteger scaleMinute);
    void setStepSpace(double stepSpace);

    void as_onTimeSliderSelectedTime(const std::optional<NSDate>& date) override;
    void as_onTimeSliderSelectedScale(NSInteger scaleCode, double stepSpace) override;

    void layoutSubviews() override;

private:
    void build();
    void showTime(const std::optional<NSDate>& date);

    bool _isNimbrava = false;
    SAPBVideoPlayBoxView::Ptr _controlView;
    SATimeSliderView::Ptr _sliderView;
    UIView::Ptr _stripView;
    UILabel::Ptr _timeLab;
    std::optional<NSDate> _currentTime;
    std::vector<SAVideoRecordFileModel::Ptr> _hisBlockArray;
    NSInteger _scaleMinute = 0;
    double _stepSpace = 0;
    bool _isTimeDragging = false;
};
