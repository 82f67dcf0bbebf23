#pragma once
// The mine tab's account header: background picture, round avatar, name, the account on a blue pill and an
// arrow, with a transparent button over the text. Taps go out through mineTopViewBlock: 1 edit the profile,
// 2 change the avatar. Filled from what is stored at creation, from the shared profile by configData.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SAMineTopView : public UIView {
public:
    using Ptr = std::shared_ptr<SAMineTopView>;
    using Block = std::function<void(NSInteger action)>;

    // The owner passes the screen's width by 200 design units.
    void initWithFrame(CGRect frame) override;
    // Refills the header from the current profile (after every profile load and avatar change).
    void configData();

    void setMineTopViewBlock(Block block) { _mineTopViewBlock = std::move(block); }
    const Block& mineTopViewBlock() const { return _mineTopViewBlock; }

    // The account pill's width for its text: max(text width + 8, 66 design units).
    static CGFloat accountLabelWidth(const std::string& text);
    // The account line of a profile: the masked phone, else the masked mail, else the account as it is.
    static std::string profileAccountLine(const std::string& phone, const std::string& mail, const std::string& account);

    UIImageView::Ptr backImgView;
    UIImageView::Ptr avatarImgView;
    UILabel::Ptr nameLab;
    UILabel::Ptr accountLab;
    UIButton::Ptr tapBtn;
    UIImageView::Ptr arrowImgView;

private:
    void buildViews();
    void layoutAccountLabel(bool exact);
    void showStoredAvatar();

    Block _mineTopViewBlock;
};
