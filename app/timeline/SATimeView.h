#pragma once
// The ruler of the landscape time slider: one view as long as the day at the landscape zoom plus 30 pt at
// each end, drawn in one pass (band, one fill a record, one stroke for all ticks, the hour labels).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIView.h"
#include "playback/SAVideoRecordFileModel.h"

class SATimeView : public UIView {
public:
    using Ptr = std::shared_ptr<SATimeView>;
    using UIView::initWithFrame;
    // The given origin and height, the width of the landscape zoom's day plus 60.
    void initWithFrame(CGRect frame, bool isNimbrava);

    bool isNimbrava() const { return _isNimbrava; }
    const std::vector<SAVideoRecordFileModel::Ptr>& hisBlockArray() const { return _hisBlockArray; }
    void setHisBlockArray(std::vector<SAVideoRecordFileModel::Ptr> records);

    // 30 + L x t / 86400, t the whole seconds from the date's own midnight.
    double offsetForDate(const NSDate& date) const;
    static const NSAttributes& attributes();

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

private:
    // Of each record that has both dates: its ends as seconds of their own days, and its kind.
    struct Block {
        double start, end;
        std::string type;
    };
    bool _isNimbrava = false;
    std::vector<SAVideoRecordFileModel::Ptr> _hisBlockArray;
    std::vector<Block> _blocks;
    // Each block begins where the one before ended or later: none lies over another.
    bool _disjoint = true;
};
