#pragma once
// A row of the system messages page: an icon, a name of up to two lines and a date. No operation fills
// it: the page never has a row.

#include <memory>
#include <string>

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"

class SAMessageSystemCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAMessageSystemCell>;
    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    const UIImageView::Ptr& iconImageView() const { return _iconImageView; }
    const UILabel::Ptr& nameLab() const { return _nameLab; }
    const UILabel::Ptr& dateLab() const { return _dateLab; }

private:
    UIImageView::Ptr _iconImageView;
    UILabel::Ptr _nameLab, _dateLab;
};
