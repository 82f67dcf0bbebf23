#pragma once
// One granted permission of a share message: icon, title and subtitle, read-only, 80 points high.

#include <memory>
#include <string>

#include "Foundation/PlistValue.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIView.h"

class SAMessagePersonalContentCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAMessagePersonalContentCell>;
    static constexpr const char* kReuseIdentifier = "SAMessagePersonalContentCell";

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    // A dictionary holding "title", "sTitle" and "img" is shown; anything else empties the cell.
    void loadData(const PlistValue& row);

    const UIImageView::Ptr& icon() const { return _icon; }
    const UILabel::Ptr& titleLabel() const { return _titleLabel; }
    const UILabel::Ptr& desLabel() const { return _desLabel; }
    const UIView::Ptr& lineView() const { return _lineView; }

private:
    UIImageView::Ptr _icon;
    UILabel::Ptr _titleLabel, _desLabel;
    UIView::Ptr _lineView;
};
