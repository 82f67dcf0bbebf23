#pragma once
// A setting row that opens something: the model's title over its detail line at the left, its content
// at the right (an empty content shows nothing) and an arrow, with a bottom line that isHiddenLion
// hides. Cell type 2 of the setting rows.

#include <memory>

#include "common/cells/SASetingBaseCell.h"

#include "UIKit/Forward.h"

class SASetTitleDetailClickCell : public SASetingBaseCell {
public:
    using Ptr = std::shared_ptr<SASetTitleDetailClickCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void setModel(SASetingBaseModel::Ptr model) override;
    void setIsHiddenLion(bool hidden) override;
    void layoutSubviews() override;

    const std::shared_ptr<UILabel>& titleLabel() const { return _titleLabel; }
    const std::shared_ptr<UILabel>& detailLabel() const { return _detailLabel; }
    const std::shared_ptr<UILabel>& contentLabel() const { return _contentLabel; }
    const std::shared_ptr<UIImageView>& markImageV() const { return _markImageV; }
    const UIView::Ptr& lineView() const { return _lineView; }

private:
    void creatSubViews();

    std::shared_ptr<UILabel> _titleLabel;
    std::shared_ptr<UILabel> _detailLabel;
    std::shared_ptr<UILabel> _contentLabel;
    std::shared_ptr<UIImageView> _markImageV;
    UIView::Ptr _lineView;
};
