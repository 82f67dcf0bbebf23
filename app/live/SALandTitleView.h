#pragma once
// The landscape live page's title bar: a white back button and the title after it.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SALandTitleView : public UIView {
public:
    using Ptr = std::shared_ptr<SALandTitleView>;
    using UIView::initWithFrame;
    void initWithFrame(CGRect frame) override;

    const UIButton::Ptr& backButton() const { return _backButton; }
    const UILabel::Ptr& titleLabel() const { return _titleLabel; }
    std::string title() const { return _titleLabel ? _titleLabel->text() : std::string(); }
    void setTitle(const std::string& title);
    // LandButtonBack: what the back button does.
    const std::function<void()>& backBlock() const { return _backBlock; }
    void setBackBlock(std::function<void()> block) { _backBlock = std::move(block); }
    void callBackClick();
    void layoutSubviews() override;

private:
    UIButton::Ptr _backButton;
    UILabel::Ptr _titleLabel;
    std::function<void()> _backBlock;
};
