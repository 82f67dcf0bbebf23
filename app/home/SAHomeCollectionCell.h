#pragma once
// One device card of the home grid: the channel's picture with its name bar, the online state, the
// offline overlay with its time and help, the privacy switch, the share tag and the cloud controls. It
// acts on nothing: every button and long press goes to the delegate as a code with the record:
// 0 upgrade, 1 cloud storage, 2 menu, 3 offline help, 4 privacy cover, 5 long press (remove).
// `type` (0 wide, 1 half-width) is set before `model`; setting the model refreshes the whole card.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UICollectionViewCell.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "home/SADeviceBaseModel.h"

class SAHomeCollectionCellDelegate {
public:
    virtual ~SAHomeCollectionCellDelegate() = default;
    virtual void homeCollectionCellDidClick(NSInteger /*code*/, const SADeviceBaseModel::Ptr& /*model*/) {}
};

class SAHomeCollectionCell : public UICollectionViewCell {
public:
    using Ptr = std::shared_ptr<SAHomeCollectionCell>;

    void initWithFrame(CGRect frame) override;

    NSInteger type() const { return _type; }
    void setType(NSInteger type) { _type = type; }
    const SADeviceBaseModel::Ptr& model() const { return _model; }
    void setModel(SADeviceBaseModel::Ptr model);
    std::shared_ptr<SAHomeCollectionCellDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(const std::shared_ptr<SAHomeCollectionCellDelegate>& delegate) { _delegate = delegate; }

    const UIImageView::Ptr& imgView() const { return _imgView; }
    const UIView::Ptr& cornerView() const { return _cornerView; }
    const UIView::Ptr& shadowView() const { return _shadowView; }
    const UIView::Ptr& bottomView() const { return _bottomView; }
    const UILabel::Ptr& nameLab() const { return _nameLab; }
    const UILabel::Ptr& onlineLab() const { return _onlineLab; }
    const UIView::Ptr& onlineView() const { return _onlineView; }
    const UILabel::Ptr& offlineLabel() const { return _offlineLabel; }
    const UILabel::Ptr& offlineTimeLab() const { return _offlineTimeLab; }
    const UIButton::Ptr& helpBtn() const { return _helpBtn; }
    const UIButton::Ptr& privateBtn() const { return _privateBtn; }
    const UIButton::Ptr& shareBtn() const { return _shareBtn; }
    const UIButton::Ptr& cloudBtn() const { return _cloudBtn; }
    const UIButton::Ptr& statusBtn() const { return _statusBtn; }
    const UIButton::Ptr& upBtn() const { return _upBtn; }
    const UIButton::Ptr& moreBtn() const { return _moreBtn; }

    // The constants the card's layout takes from its record.
    CGFloat upBtnRightConstraint() const { return _upBtnRight; }
    CGFloat onlineLabelBottomConstraint() const { return _onlineLabelBottom; }
    CGFloat helpTopConstraint() const { return _helpTop; }
    CGFloat bottomViewHeightConstraint() const { return _bottomViewHeight; }
    CGFloat shadowViewBottomConstraint() const { return _shadowViewBottom; }
    CGFloat shadowViewTopConstraint() const { return _shadowViewTop; }
    CGFloat privateButtonTopConstraint() const { return _privateButtonTop; }

    void btnClick(const UIButton::Ptr& button);
    void longPregress(UIGestureRecognizer& gesture);

    void layoutSubviews() override;

private:
    UIButton::Ptr makeButton(NSInteger tag);
    void send(NSInteger code);

    NSInteger _type = 0;
    SADeviceBaseModel::Ptr _model;
    std::weak_ptr<SAHomeCollectionCellDelegate> _delegate;

    UIImageView::Ptr _imgView;
    UIView::Ptr _cornerView, _shadowView, _bottomView, _onlineView;
    UILabel::Ptr _nameLab, _onlineLab, _offlineLabel, _offlineTimeLab;
    UIButton::Ptr _helpBtn, _privateBtn, _shareBtn, _cloudBtn, _statusBtn, _upBtn, _moreBtn;

    CGFloat _upBtnRight = -22, _onlineLabelBottom = 3, _helpTop = -3, _bottomViewHeight = 44;
    CGFloat _shadowViewBottom = 8, _shadowViewTop = 4, _privateButtonTop = 4;
};
