#pragma once
// A setting row with a switch: the model's title over its detail line at the left and a switch button
// at the right, selected when btnStatus is YES, with a bottom line that isHiddenLion hides. Cell type 3
// of the setting rows. A tap flips the button and reports the new state with the cell's indexPath to
// clickDelegate; the model is left to the page.

#include <memory>

#include "common/cells/SASetingBaseCell.h"

#include "UIKit/Forward.h"

class SATitleDetailButtonCell : public SASetingBaseCell {
public:
    using Ptr = std::shared_ptr<SATitleDetailButtonCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void setModel(SASetingBaseModel::Ptr model) override;
    void setIsHiddenLion(bool hidden) override;
    void layoutSubviews() override;
    // The switch's touch-up-inside action.
    void buttonClick(const std::shared_ptr<UIButton>& button);

    const std::shared_ptr<UILabel>& titleLabel() const { return _titleLabel; }
    const std::shared_ptr<UILabel>& detailLabel() const { return _detailLabel; }
    const std::shared_ptr<UIButton>& clickButton() const { return _clickButton; }
    const UIView::Ptr& lineView() const { return _lineView; }

private:
    void creatSubViews();

    std::shared_ptr<UILabel> _titleLabel;
    std::shared_ptr<UILabel> _detailLabel;
    std::shared_ptr<UIButton> _clickButton;
    UIView::Ptr _lineView;
};
