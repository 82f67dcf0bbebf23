#pragma once
// A setting row: the model's title at the left and its content at the right (an empty content shows
// nothing), with a bottom line that isHiddenLion hides. Cell type 1 of the setting rows.

#include <memory>

#include "common/cells/SASetingBaseCell.h"

#include "UIKit/Forward.h"

class SASetTitleContentCell : public SASetingBaseCell {
public:
    using Ptr = std::shared_ptr<SASetTitleContentCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void setModel(SASetingBaseModel::Ptr model) override;
    void setIsHiddenLion(bool hidden) override;
    void layoutSubviews() override;

    const std::shared_ptr<UILabel>& titleLabel() const { return _titleLabel; }
    const std::shared_ptr<UILabel>& contentLabel() const { return _contentLabel; }
    const UIView::Ptr& lineView() const { return _lineView; }

private:
    void creatSubViews();

    std::shared_ptr<UILabel> _titleLabel;
    std::shared_ptr<UILabel> _contentLabel;
    UIView::Ptr _lineView;
};
