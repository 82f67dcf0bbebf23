#pragma once
// One row of the device search: an IPC, an NVR/DVR header (name with its online count, expand button) or
// a channel (indented). The right-hand button is the menu in search mode (type 0) and the selection box in
// scene selection mode (type 1). Taps go to the blocks, a 1 s press to the delegate.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UILongPressGestureRecognizer.h"
#include "UIKit/UITableViewCell.h"
#include "home/SADeviceBaseModel.h"

class SASearchResultCellDelegate {
public:
    virtual ~SASearchResultCellDelegate() = default;
    virtual void searchResultCellLongPress(const SADeviceBaseModel::Ptr& /*model*/) {}
};

class SASearchResultCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SASearchResultCell>;
    using Block = std::function<void(const SADeviceBaseModel::Ptr& model)>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    NSInteger type() const { return _type; }
    void setType(NSInteger type) { _type = type; }
    const SADeviceBaseModel::Ptr& model() const { return _model; }
    void setModel(SADeviceBaseModel::Ptr model);
    std::shared_ptr<SASearchResultCellDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<SASearchResultCellDelegate> delegate) { _delegate = std::move(delegate); }
    void setBlock(Block block) { _block = std::move(block); }
    void setReloadBlock(Block block) { _reloadBlock = std::move(block); }
    void setAlertBlock(Block block) { _alertBlock = std::move(block); }

    const UIImageView::Ptr& imgView() const { return _imgView; }
    const UILabel::Ptr& nameLab() const { return _nameLab; }
    const UILabel::Ptr& statusLab() const { return _statusLab; }
    CGFloat imgLeftCons() const { return _imgLeftCons; }
    const UIButton::Ptr& directBtn() const { return _directBtn; }
    const UIButton::Ptr& selectBtn() const { return _selectBtn; }
    const UILongPressGestureRecognizer::Ptr& longPress() const { return _longPress; }

    void directClick();
    void selectClick();
    void longPregress(UIGestureRecognizer& gesture);

    void layoutSubviews() override;

private:
    NSInteger _type = 0;
    SADeviceBaseModel::Ptr _model;
    std::weak_ptr<SASearchResultCellDelegate> _delegate;
    Block _block, _reloadBlock, _alertBlock;
    UIImageView::Ptr _imgView;
    UILabel::Ptr _nameLab, _statusLab;
    CGFloat _imgLeftCons = 40;
    UIButton::Ptr _directBtn, _selectBtn;
    UILongPressGestureRecognizer::Ptr _longPress;
};
