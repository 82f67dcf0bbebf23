#pragma once
// The purchase bar of the cloud-storage purchase page: "total", the chosen package's price and the buy button.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SACloudServiceBuyBottomView : public UIView {
public:
    using Ptr = std::shared_ptr<SACloudServiceBuyBottomView>;

    void initWithFrame(CGRect frame) override;

    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UILabel::Ptr& priceLab() const { return _priceLab; }
    const UIButton::Ptr& submitBtn() const { return _submitBtn; }
    // Called on every tap of the buy button.
    const std::function<void()>& serviceBuyBlock() const { return _serviceBuyBlock; }
    void setServiceBuyBlock(std::function<void()> block) { _serviceBuyBlock = std::move(block); }

    void layoutSubviews() override;

private:
    void submitAction();

    UILabel::Ptr _titleLab;
    UILabel::Ptr _priceLab;
    UIButton::Ptr _submitBtn;
    std::shared_ptr<CALayer> _gradient;
    std::function<void()> _serviceBuyBlock;
};
