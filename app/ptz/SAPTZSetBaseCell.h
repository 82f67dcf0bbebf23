#pragma once
// The row of the pan-tilt setting lists (patrols, trails, timed tasks): a title over a subtitle, a switch
// ("device_off" / "device_on" when selected), a text button at the right and a bottom line. The two
// buttons' actions do nothing here; each row kind raises its events there.

#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"

class SAPTZSetBaseCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAPTZSetBaseCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    const UILabel::Ptr& titleLabel() const { return _titleLabel; }
    const UILabel::Ptr& subTitleLabel() const { return _subTitleLabel; }
    const UIButton::Ptr& openButton() const { return _openButton; }
    const UIButton::Ptr& setButton() const { return _setButton; }
    const UIView::Ptr& lineView() const { return _lineView; }

    virtual void openButtonClick() {}
    virtual void setButtonClick() {}

    void layoutSubviews() override;

private:
    void creatSubView();

    UILabel::Ptr _titleLabel, _subTitleLabel;
    UIButton::Ptr _openButton, _setButton;
    UIView::Ptr _lineView;
};
