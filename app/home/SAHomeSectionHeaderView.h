#pragma once
// The header above an NVR's or DVR's channel cards: the expand arrow, the status dot, "name（online/all）",
// the one-key preview and the menu. It acts on nothing itself but the expanded flag; every tap and long
// press goes to the delegate as a code: 0 expand or collapse (the flag already flipped), 1 upgrade,
// 2 menu, 3 long press (remove), 4 preview all channels.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UICollectionReusableView.h"
#include "UIKit/UILabel.h"
#include "home/SADeviceModel.h"

class SAHomeSectionHeaderViewDelegate {
public:
    virtual ~SAHomeSectionHeaderViewDelegate() = default;
    virtual void homeSectionHeaderViewDidClick(NSInteger /*code*/, const SADeviceModel::Ptr& /*model*/) {}
};

class SAHomeSectionHeaderView : public UICollectionReusableView {
public:
    using Ptr = std::shared_ptr<SAHomeSectionHeaderView>;

    void initWithFrame(CGRect frame) override;

    const SADeviceModel::Ptr& model() const { return _model; }
    void setModel(SADeviceModel::Ptr model);
    NSInteger type() const { return _type; }
    void setType(NSInteger type) { _type = type; }
    std::shared_ptr<SAHomeSectionHeaderViewDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(const std::shared_ptr<SAHomeSectionHeaderViewDelegate>& delegate) { _delegate = delegate; }

    const UIView::Ptr& conView() const { return _conView; }
    const UIButton::Ptr& directBtn() const { return _directBtn; }
    const UIView::Ptr& onlineLab() const { return _onlineLab; }
    const UILabel::Ptr& nameLab() const { return _nameLab; }
    const UIButton::Ptr& upBtn() const { return _upBtn; }
    const UIButton::Ptr& shareBtn() const { return _shareBtn; }
    const UIButton::Ptr& moreBtn() const { return _moreBtn; }

    void oneTapClick();
    void btnClick(const UIButton::Ptr& button);
    void longPregress(UIGestureRecognizer& gesture);

    void layoutSubviews() override;

private:
    void send(NSInteger code);
    UIButton::Ptr makeButton(NSInteger tag);

    SADeviceModel::Ptr _model;
    NSInteger _type = 0;
    std::weak_ptr<SAHomeSectionHeaderViewDelegate> _delegate;
    UIView::Ptr _conView;
    UIButton::Ptr _directBtn;
    UIView::Ptr _onlineLab;
    UILabel::Ptr _nameLab;
    UIButton::Ptr _upBtn;
    UIButton::Ptr _shareBtn;
    UIButton::Ptr _moreBtn;
};
