#pragma once
// A group's title above its entries (also the blank gap after a group, with an empty title).

#include <memory>
#include <string>

#include "UIKit/UICollectionViewCell.h"
#include "UIKit/UILabel.h"

class SASeverHeaderView : public UICollectionReusableView {
public:
    using Ptr = std::shared_ptr<SASeverHeaderView>;
    static constexpr const char* reuseIdentifier = "SASeverHeaderView";

    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;
    void loadTitle(const std::string& title);

    UILabel::Ptr titleLabel;
};
