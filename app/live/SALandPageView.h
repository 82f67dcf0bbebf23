#pragma once
// The landscape live page's page number ("n/m") on a dark rounded label.

#include <memory>
#include <string>

#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SALandPageView : public UIView {
public:
    using Ptr = std::shared_ptr<SALandPageView>;
    using UIView::initWithFrame;
    void initWithFrame(CGRect frame) override;

    const UILabel::Ptr& pageLabel() const { return _pageLabel; }
    std::string pageString() const { return _pageLabel ? _pageLabel->text() : std::string(); }
    void setPageString(const std::string& text);
    void layoutSubviews() override;

private:
    UILabel::Ptr _pageLabel;
};
