#pragma once
// The rounded time label on the record box's marker: a blue gradient under a centred white text.

#include <memory>
#include <string>

#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SATimeShowLabelView : public UIView {
public:
    using Ptr = std::shared_ptr<SATimeShowLabelView>;
    using UIView::initWithFrame;
    void initWithFrame(CGRect frame) override;

    const UILabel::Ptr& currentDateLab() const { return _currentDateLab; }
    const std::string& text() const { return _text; }
    void setText(const std::string& text);

    void layoutSubviews() override;

private:
    UILabel::Ptr _currentDateLab;
    std::string _text;
};
