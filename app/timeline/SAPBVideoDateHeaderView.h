#pragma once
// The strip under the playback pages' tool bar: previous day, the shown day (a tap asks for the calendar),
// next day (only before today), and at the right the source switch, cloud storage or SD card. It keeps
// the day and the switch; loading is the page's. Codes of pbVideoDateHeaderBlock: 1 the date, 2 cloud
// storage chosen, 3 the SD card chosen.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSDate.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIView.h"

class SAPBVideoDateHeaderView : public UIView {
public:
    using Ptr = std::shared_ptr<SAPBVideoDateHeaderView>;
    void init();

    const std::optional<NSDate>& currentDate() const { return _currentDate; }
    // Nothing on screen changes until setVideoRecordCount.
    void setCurrentDate(const std::optional<NSDate>& date) { _currentDate = date; }
    std::function<void(NSInteger code)> pbVideoDateHeaderBlock;
    std::function<void(const NSDate& day)> pbVideoDateHeaderForDayBlock;

    const UIButton::Ptr& countBtn();
    const UIButton::Ptr& preDayBtn();
    const UIButton::Ptr& nextDayBtn();
    const UIView::Ptr& controlView() const { return _controlView; }
    const UIButton::Ptr& cloudBtn();
    const UIButton::Ptr& localBtn();

    // Refreshes the title and the next-day button for currentDate; the count is not shown.
    void setVideoRecordCount(NSInteger count);
    // Enabled only while currentDate is before today's midnight.
    void nextDayButtonCanUse();
    static std::string compareDate(const NSDate& date);
    void setCloudStatus(bool cloud);
    bool getCloudStatus() { return cloudBtn()->isSelected(); }
    // One source alone in the right slot: the cloud button (YES) or the SD button (NO).
    void changeBtnFrameOnlyCloud(bool onlyCloud);
    void recoveryBtnFrame();
    void btnHidden() { _controlView->setHidden(true); }

    void preDayDidClicked();
    void nextDayDidClicked();
    void countAction();
    void cloudBtnAction();
    void localBtnAction();

    void layoutSubviews() override;

private:
    void stepDay(double seconds);
    CGRect slot(bool right) const;

    std::optional<NSDate> _currentDate;
    UIButton::Ptr _countBtn, _preDayBtn, _nextDayBtn, _cloudBtn, _localBtn;
    UIView::Ptr _controlView;
    bool _cloudOnRight = false;
};
