#pragma once
// The live page's navigation title: the channel or page title over the page number ("n/m").

#include <memory>
#include <string>

#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SATitleView : public UIView {
public:
    using Ptr = std::shared_ptr<SATitleView>;
    using UIView::initWithFrame;
    void initWithFrame(CGRect frame) override;

    const UILabel::Ptr& titleLabel() const { return _titleLabel; }
    const UILabel::Ptr& pageLabel() const { return _pageLabel; }
    void setTitleLabelString(const std::string& text);
    void setPageLabelString(const std::string& text);

private:
    void creatLabels();
    UILabel::Ptr _titleLabel, _pageLabel;
};
