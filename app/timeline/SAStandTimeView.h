#pragma once
// The ruler of the portrait time slider: a white column as long as the day at the portrait zoom plus 30 pt
// at each end, 24:00 at the top and 00:00 at the bottom, drawn in one pass.

#include <memory>
#include <vector>

#include "UIKit/NSAttributedString.h"
#include "UIKit/UIView.h"
#include "playback/SAVideoRecordFileModel.h"

class SAStandTimeView : public UIView {
public:
    using Ptr = std::shared_ptr<SAStandTimeView>;
    // The given origin and width, the height of the portrait zoom's day plus 60.
    void initWithFrame(CGRect frame) override;

    const std::vector<SAVideoRecordFileModel::Ptr>& hisBlockArray() const { return _hisBlockArray; }
    void setHisBlockArray(std::vector<SAVideoRecordFileModel::Ptr> records);
    static const NSAttributes& attributes();

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

private:
    // Of each record that has both dates: its ends as seconds from the first record's midnight, and whether
    // it is an alarm.
    struct Block {
        double start, end;
        bool alarm;
    };
    std::vector<SAVideoRecordFileModel::Ptr> _hisBlockArray;
    std::vector<Block> _blocks;
    // Each block begins where the one before ended or later: none lies over another.
    bool _disjoint = true;
};
