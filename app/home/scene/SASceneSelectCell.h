#pragma once
// A row of the scene editor: a title on the left, a value on the right and the arrow.

#include <memory>
#include <string>

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"

class SASceneSelectCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SASceneSelectCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    const std::string& title() const { return _title; }
    void setTitle(const std::string& title);
    const std::string& name() const { return _name; }
    void setName(const std::string& name);
    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UILabel::Ptr& nameLab() const { return _nameLab; }

    void layoutSubviews() override;

private:
    std::string _title, _name;
    UILabel::Ptr _titleLab, _nameLab;
    UIImageView::Ptr _arrow;
};
