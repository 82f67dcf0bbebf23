#pragma once
// A row of the first-generation alarm page, rebuilt from its GYNMoreSetting by initContentCells: the title at the
// left, then by the row's kind a time or a value with the arrow, or the on/off button (normal and highlighted
// "device_off", selected "device_on"). The owner sets the texts, colours and the button's state and action.

#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "alarm/settings/GYNMoreSetting.h"

class QZCAlarmSettingCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<QZCAlarmSettingCell>;
    static constexpr const char* reuseIdentifier = "cellIndentifiy";

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    // Empties the content view and builds the row's views for a row of that height.
    void initContentCells(const GYNMoreSetting::Ptr& model, CGFloat height);

    const UILabel::Ptr& labelTitle() const { return _labelTitle; }
    const UILabel::Ptr& timeLabel() const { return _timeLabel; }
    const UILabel::Ptr& desLabelTitle() const { return _desLabelTitle; }
    const UIButton::Ptr& checkBtn() const { return _checkBtn; }
    // Made on first use from the row's icon name and "tag_line_Icon"; never added to the cell.
    const UIImageView::Ptr& iconImageView();
    const UIImageView::Ptr& HeadlineImageView();
    const UIImageView::Ptr& BlineImageView();

private:
    UILabel::Ptr _labelTitle, _timeLabel, _desLabelTitle;
    UIButton::Ptr _checkBtn;
    UIImageView::Ptr _iconImageView, _HeadlineImageView, _BlineImageView;
    std::string _iconName;
};
