#pragma once
// The empty state of a home tab's grid: a picture, "no devices" and one button (tag 0) whose meaning the
// list decides. An empty button title hides the button.

#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SADeviceEmptyViewDelegate {
public:
    virtual ~SADeviceEmptyViewDelegate() = default;
    virtual void deviceEmptyViewClick(NSInteger /*tag*/) {}
};

class SADeviceEmptyView : public UIView {
public:
    using Ptr = std::shared_ptr<SADeviceEmptyView>;

    void initWithFrame(CGRect frame) override;

    const UIImageView::Ptr& imgView() const { return _imgView; }
    const UILabel::Ptr& tipsLab() const { return _tipsLab; }
    UIButton::Ptr addDeviceBtn() const { return _addDeviceBtn.lock(); }
    std::shared_ptr<SADeviceEmptyViewDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(const std::shared_ptr<SADeviceEmptyViewDelegate>& delegate) { _delegate = delegate; }

    // Empty hides the button; any other title shows it.
    void setButtonTitle(const std::string& title);
    void btnClick(const UIButton::Ptr& button);

    void layoutSubviews() override;

private:
    UIImageView::Ptr _imgView;
    UILabel::Ptr _tipsLab;
    std::weak_ptr<UIButton> _addDeviceBtn;
    std::weak_ptr<SADeviceEmptyViewDelegate> _delegate;
};
