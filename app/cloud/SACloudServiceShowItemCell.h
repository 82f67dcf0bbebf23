#pragma once
// One feature of the cloud-service grid: an icon over a short title.

#include <memory>

#include "UIKit/UICollectionViewCell.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

class SACloudServiceShowItemCell : public UICollectionViewCell {
public:
    using Ptr = std::shared_ptr<SACloudServiceShowItemCell>;
    static constexpr const char* reuseIdentifier = "SACloudServiceShowItemCell";
    using UICollectionViewCell::initWithFrame;
    void initWithFrame(CGRect frame) override;

    // Made on first use.
    const UIImageView::Ptr& iconImageView();
    const UILabel::Ptr& titleLab();


private:
    void setUI();

    UIImageView::Ptr _iconImageView;
    UILabel::Ptr _titleLab;
};
