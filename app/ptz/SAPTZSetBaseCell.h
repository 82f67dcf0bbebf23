#pragma once
// The row of the pan-tilt setting lists (cruise, trail, timed tasks): a title over a sub-title, a picture
// switch and a text button at the right edge, a line under it. The two buttons' actions do nothing here;
// each list's row raises its own events from them.

#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"

class SAPTZSetBaseCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAPTZSetBaseCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    // Devices count trails, patrols and timed tasks from 0, people from 1: what a row or a question shows.
    static long long shownNumber(int deviceNumber) { return static_cast<long long>(deviceNumber) + 1; }
    // The row's title: the key's text, a hyphen and the shown number ("Trail-1" for trail 0).
    static std::string numberedTitle(const char* titleKey, int deviceNumber);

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
