#pragma once
// The hint laid over an empty alarm video window when the channel has no cloud storage: an icon and
// "msg_open_cloud_tips"; a tap anywhere on it calls cloudTipsBlock.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SAMessageCloudTipsView : public UIView {
public:
    using Ptr = std::shared_ptr<SAMessageCloudTipsView>;
    using UIView::initWithFrame;
    void initWithFrame(CGRect frame) override;

    std::function<void()> cloudTipsBlock;
    const UIImageView::Ptr& icomImgView() const { return _icomImgView; }
    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UIButton::Ptr& tapButton() const { return _tapButton; }
    void tabAction() {
        if (cloudTipsBlock) cloudTipsBlock();
    }
    void layoutSubviews() override;

private:
    UIImageView::Ptr _icomImgView;
    UILabel::Ptr _titleLab;
    UIButton::Ptr _tapButton;
};
