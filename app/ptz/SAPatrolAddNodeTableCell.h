#pragma once
// One preset to choose: the title and a mark while it is the chosen one.

#include <memory>
#include <string>

#include "ptz/SAPTZPresetRowCell.h"

class SAPatrolAddNodeTableCell : public SAPTZPresetRowCell {
public:
    using Ptr = std::shared_ptr<SAPatrolAddNodeTableCell>;
    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void setModel(SAPresetModel::Ptr model) override;
    const UIImageView::Ptr& markImageView() const { return _markImageView; }
    void layoutSubviews() override;

private:
    UIImageView::Ptr _markImageView;
};
