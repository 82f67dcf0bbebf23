#pragma once
// The rounded single row of the mine tab and the contractor user centre: a white card with an icon, a title,
// a red dot for news and an arrow; its corners by mask.

#include <memory>
#include <string>

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIView.h"

class SAMineSingleCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAMineSingleCell>;
    static constexpr const char* kReuseIdentifier = "SAMineSingleCell";

    UIView::Ptr cView;
    UIImageView::Ptr iconImgView;
    UILabel::Ptr nameLab;
    UILabel::Ptr tipsLab;
    UIImageView::Ptr arrowImgView;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    // Corner mask: top-left 1, top-right 2, bottom-left 4, bottom-right 8; noNeedCorners makes the card square.
    void configDataWithTitle(const std::string& title, const std::string& icon, unsigned rectCorners, bool isNew,
                             bool noNeedCorners);

private:
    void layoutCard();
};
