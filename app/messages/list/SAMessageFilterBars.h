#pragma once
// The alarm filter page's three bars: the navigation title that shows the date filter and opens the
// calendar, the search bar over the device tree, and the reset and submit bar at the bottom. Each only
// reports through its blocks, called when set.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIView.h"

class SAMessageFilterTitleView : public UIView {
public:
    using Ptr = std::shared_ptr<SAMessageFilterTitleView>;
    void initWithFrame(CGRect frame) override;
    using UIView::initWithFrame;
    CGSize intrinsicContentSize() const override { return UILayoutFittingExpandedSize; }
    // The button's new text, sized to fit, with the arrow after it.
    void setTitle(const std::string& title);
    void layoutSubviews() override;

    UIButton::Ptr titleViewBtn;
    UIImageView::Ptr iconImg;
};

class SAMessageFliterTopView : public UIView {
public:
    using Ptr = std::shared_ptr<SAMessageFliterTopView>;
    void initWithFrame(CGRect frame) override;
    using UIView::initWithFrame;

    UITextField::Ptr searchField;
    UIButton::Ptr cancelBtn, clearBtn;
    std::function<void()> messageFilterTopCancelBlock;
    std::function<void(const std::string&)> messageFilterTopExchangeBlock;

    void textChanged();
    void cancelAction();
    void clearAction();
};

class SAMessageFliterBottomView : public UIView {
public:
    using Ptr = std::shared_ptr<SAMessageFliterBottomView>;
    void initWithFrame(CGRect frame) override;
    using UIView::initWithFrame;
    void layoutSubviews() override;

    UIButton::Ptr resetBtn, submitBtn;
    // YES submit, NO reset.
    std::function<void(bool)> messageFilterBlock;
};
