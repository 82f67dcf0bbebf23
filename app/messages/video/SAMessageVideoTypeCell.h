#pragma once
// One tile of the alarm type selector: row 0 "all types" with its name centred, the others a category's
// icon and short name.

#include <memory>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UICollectionViewCell.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

class SAMessageVideoTypeCell : public UICollectionViewCell {
public:
    using Ptr = std::shared_ptr<SAMessageVideoTypeCell>;
    using UICollectionViewCell::initWithFrame;
    void initWithFrame(CGRect frame) override;

    const NSIndexPath& curIndexPath() const { return _curIndexPath; }
    void setCurIndexPath(const NSIndexPath& indexPath);
    const UIImageView::Ptr& iconImageView() const { return _iconImageView; }
    const UILabel::Ptr& nameLab() const { return _nameLab; }
    void layoutSubviews() override;

private:
    NSIndexPath _curIndexPath;
    UIImageView::Ptr _iconImageView;
    UILabel::Ptr _nameLab;
};
