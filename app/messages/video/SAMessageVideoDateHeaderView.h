#pragma once
// The bar over the alarm video page's day list: the day and its alarm count behind a calendar icon (code 0),
// the type filter carrying the chosen type's name (code 1) and the edit button (code 2), all through one
// block. Set currentDate before the count: the count re-titles the day button.

#include <functional>
#include <memory>

#include "Foundation/NSDate.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIView.h"

class SAMessageVideoDateHeaderView : public UIView {
public:
    using Ptr = std::shared_ptr<SAMessageVideoDateHeaderView>;
    void init();

    NSInteger videoRecordCount() const { return _videoRecordCount; }
    void setVideoRecordCount(NSInteger count);
    const NSDate& currentDate() const { return _currentDate; }
    void setCurrentDate(const NSDate& date) { _currentDate = date; }
    std::function<void(NSInteger)> messageVideoDateViewBlock;
    void setMessageVideoDateViewBlock(std::function<void(NSInteger)> block) { messageVideoDateViewBlock = std::move(block); }

    const UIButton::Ptr& countBtn() const { return _countBtn; }
    const UIButton::Ptr& cloudBtn() const { return _cloudBtn; }
    const UIButton::Ptr& localBtn() const { return _localBtn; }

    void countAction() { report(0); }
    void cloudBtnAction() { report(1); }
    void localBtnAction() { report(2); }
    void layoutSubviews() override;

private:
    void report(NSInteger code) {
        if (messageVideoDateViewBlock) messageVideoDateViewBlock(code);
    }
    NSInteger _videoRecordCount = 0;
    NSDate _currentDate = NSDate::date();
    UIButton::Ptr _countBtn, _cloudBtn, _localBtn;
};
