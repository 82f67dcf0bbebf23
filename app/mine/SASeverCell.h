#pragma once
// One service-centre entry in the grid: its icon (no placeholder) and its title. A tap anywhere on the
// content hands the entry to `clicked`.

#include <functional>
#include <memory>

#include "UIKit/UICollectionViewCell.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "mine/SASeverModel.h"

class SASeverCell : public UICollectionViewCell {
public:
    using Ptr = std::shared_ptr<SASeverCell>;
    using Clicked = std::function<void(const SASeverModel_item::Ptr& model)>;
    static constexpr const char* reuseIdentifier = "SASeverCell";

    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;

    std::weak_ptr<UIImageView> icon;
    std::weak_ptr<UILabel> titleLabel;

    const SASeverModel_item::Ptr& model() const { return _model; }
    // Shows the entry: its title, and its icon loaded by the image downloader.
    void setModel(SASeverModel_item::Ptr model);
    const Clicked& clicked() const { return _clicked; }
    void setClicked(Clicked clicked) { _clicked = std::move(clicked); }
    // What a tap on the content does.
    void tapped();

private:
    UIImageView::Ptr _icon;
    UILabel::Ptr _titleLabel;
    SASeverModel_item::Ptr _model;
    Clicked _clicked;
};
