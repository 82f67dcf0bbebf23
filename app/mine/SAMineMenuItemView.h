#pragma once
// One shortcut of the mine tab's menu card: an icon over its title.

#include <memory>
#include <string>

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SAMineMenuItemView : public UIView {
public:
    using Ptr = std::shared_ptr<SAMineMenuItemView>;

    void initWithFrame(CGRect frame) override;
    // The title text and the bundle picture by name.
    void configTitle(const std::string& title, const std::string& icon);
    void layoutSubviews() override;

    UIImageView::Ptr iconImgView;
    UILabel::Ptr nameLab;
};
