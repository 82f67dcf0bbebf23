#pragma once
// The contractor user centre's header: the account's avatar, name and masked account with a fixed
// "contractors" badge on the mine tab's background picture. updateInfo refills it from the shared profile.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

class SAContractorsUserCenterHeaderView : public UIImageView {
public:
    using Ptr = std::shared_ptr<SAContractorsUserCenterHeaderView>;

    // Made with init (initWithFrame of the zero rectangle).
    void initWithFrame(CGRect frame) override;
    void setUI();
    void updateInfo();

    const UIImageView::Ptr& icon();
    const UILabel::Ptr& nameLabel();
    const UILabel::Ptr& accountLabel();
    const UIButton::Ptr& logoButton();

private:
    void showStoredAvatar();

    UIImageView::Ptr _icon;
    UILabel::Ptr _nameLabel;
    UILabel::Ptr _accountLabel;
    UIButton::Ptr _logoButton;
};
