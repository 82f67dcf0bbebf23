#pragma once
// One alarm category of the message centre: its icon and name, the device of its latest alarm, that
// alarm's time and an unread dot.

#include <memory>
#include <string>

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "messages/model/SAMessageModel.h"

class SAMessageWarnCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAMessageWarnCell>;
    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;
    const SAMessageModel::Ptr& msgModel() const { return _msgModel; }
    void setMsgModel(SAMessageModel::Ptr model);

    const UIImageView::Ptr& iconImageView() const { return _iconImageView; }
    const UILabel::Ptr& nameLab() const { return _nameLab; }
    const UILabel::Ptr& deviceLab() const { return _deviceLab; }
    const UILabel::Ptr& dateLab() const { return _dateLab; }
    const UILabel::Ptr& redDot() const { return _redDot; }

private:
    SAMessageModel::Ptr _msgModel;
    UIImageView::Ptr _iconImageView;
    UILabel::Ptr _nameLab, _deviceLab, _dateLab, _redDot;
};
