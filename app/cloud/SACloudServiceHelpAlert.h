#pragma once
// The help panel of the cloud-storage purchase page: title, explanation and one close button over a dimmed
// screen. The key window holds it from show until the close button; a tap on the dimming does nothing.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SACloudServiceHelpAlert : public UIView {
public:
    using Ptr = std::shared_ptr<SACloudServiceHelpAlert>;

    // The whole alert on a full-screen frame.
    void init();

    // On the key window, the panel scaled 1.1 to 1 over 0.2 s.
    void show();
    // Removed at once.
    void hideAlertview();
    void dismiss() { hideAlertview(); }

    const UIView::Ptr& maskView();
    const UIView::Ptr& containerView();
    const UILabel::Ptr& titleLab();
    const UILabel::Ptr& contentLab();
    const UIButton::Ptr& closeBtn();
    const UIView::Ptr& lineView() const { return _lineView; }

    void layoutSubviews() override;

private:
    UIView::Ptr _maskView;
    UIView::Ptr _containerView;
    UILabel::Ptr _titleLab;
    UILabel::Ptr _contentLab;
    UIButton::Ptr _closeBtn;
    UIView::Ptr _lineView;
};
