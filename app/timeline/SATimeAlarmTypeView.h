#pragma once
// The record box's legend: the colours of normal and alarm recordings, one above the other.

#include <memory>

#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SATimeAlarmTypeView : public UIView {
public:
    using Ptr = std::shared_ptr<SATimeAlarmTypeView>;
    using UIView::initWithFrame;
    void initWithFrame(CGRect frame) override;

    const UIView::Ptr& imgView() const { return _imgView; }
    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UIView::Ptr& imgView1() const { return _imgView1; }
    const UILabel::Ptr& titleLab1() const { return _titleLab1; }

    void layoutSubviews() override;

private:
    UIView::Ptr _imgView, _imgView1;
    UILabel::Ptr _titleLab, _titleLab1;
};
