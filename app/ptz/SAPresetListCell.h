#pragma once
// One preset of the preset grid: the fixed preset picture (framed for the preset last called up), the
// number, the name and, in delete mode, a delete button that asks before it hands the deletion up.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UICollectionViewCell.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "ptz/SAPresetModel.h"

class SAPresetListCell;

class SAPresetListCellDelegate {
public:
    virtual ~SAPresetListCellDelegate() = default;
    virtual void deletePresetPointWithModel(const SAPresetModel::Ptr& model, const std::shared_ptr<SAPresetListCell>& cell) = 0;
};

class SAPresetListCell : public UICollectionViewCell {
public:
    using Ptr = std::shared_ptr<SAPresetListCell>;

    void initWithFrame(CGRect frame) override;

    std::shared_ptr<UIImageView> presetImg() const { return _presetImg.lock(); }
    std::shared_ptr<UIButton> deletBtn() const { return _deletBtn.lock(); }
    std::shared_ptr<UILabel> numLabel() const { return _numLabel.lock(); }
    std::shared_ptr<UILabel> presetNameLabel() const { return _presetNameLabel.lock(); }
    const SAPresetModel::Ptr& model() const { return _model; }
    void setDelegate(std::weak_ptr<SAPresetListCellDelegate> delegate) { _delegate = std::move(delegate); }

    void configCellWithModel(const SAPresetModel::Ptr& model);
    void deletPresetAction();

    void layoutSubviews() override;

private:
    // The cell's own layout: what a designer's layout file gives on the platform.
    void awakeFromNib();

    std::weak_ptr<UIImageView> _presetImg;
    std::weak_ptr<UIButton> _deletBtn;
    std::weak_ptr<UILabel> _numLabel;
    std::weak_ptr<UILabel> _presetNameLabel;
    SAPresetModel::Ptr _model;
    std::weak_ptr<SAPresetListCellDelegate> _delegate;
};
