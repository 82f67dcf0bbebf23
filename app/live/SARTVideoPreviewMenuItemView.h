#pragma once
// One card of the live page's service menu: an icon, a title over a subtitle, and a badge with its text over
// the top-left corner.

#include <memory>
#include <string>

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SARTVideoPreviewMenuItemView : public UIView {
public:
    using Ptr = std::shared_ptr<SARTVideoPreviewMenuItemView>;
    using UIView::initWithFrame;
    void initWithFrame(CGRect frame) override;

    const UIImageView::Ptr& iconImgView();
    const UILabel::Ptr& titleLab();
    const UILabel::Ptr& subtitleLab();
    const UIImageView::Ptr& stateImgView();
    const UILabel::Ptr& stateLab();

    void configIcon(const std::string& imageName, const std::string& title, const std::string& subtitle);
    void layoutSubviews() override;

private:
    UIImageView::Ptr _iconImgView, _stateImgView;
    UILabel::Ptr _titleLab, _subtitleLab, _stateLab;
};
