#pragma once
// The card of one cloud-storage order in the order list: the package kind and the state, the package
// name, the creation time ("today" for an order of today) and the amount; a waiting order also shows a
// second line and a pay button, whose tap goes to the list through PayClickDelegate.

#include <memory>
#include <string>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIView.h"
#include "cloud/SAOrderModel.h"

class PayClickDelegate {
public:
    virtual ~PayClickDelegate() = default;
    // The pay button of the card at the index path was tapped.
    virtual void payClickDelegateIndexPath(const NSIndexPath& indexPath) = 0;
};

class SACloudOrderTableViewCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SACloudOrderTableViewCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    const SAOrderModel::Ptr& orderModel() const { return _orderModel; }
    // Fills the card from the order.
    void setOrderModel(SAOrderModel::Ptr model);
    const NSIndexPath& indexPath() const { return _indexPath; }
    void setIndexPath(const NSIndexPath& indexPath) { _indexPath = indexPath; }
    std::shared_ptr<PayClickDelegate> payClickDelegate() const { return _payClickDelegate.lock(); }
    void setPayClickDelegate(std::weak_ptr<PayClickDelegate> delegate) { _payClickDelegate = std::move(delegate); }

    void payButtonClick();

    const UILabel::Ptr& nameLabel() const { return _nameLabel; }
    const UILabel::Ptr& statusLabel() const { return _statusLabel; }
    const UILabel::Ptr& detailLabel() const { return _detailLabel; }
    const UILabel::Ptr& timeLabel() const { return _timeLabel; }
    const UILabel::Ptr& moneyLabel() const { return _moneyLabel; }
    const UILabel::Ptr& tipLabel() const { return _tipLabel; }
    const UIView::Ptr& lineView() const { return _lineView; }
    const UIView::Ptr& otherLineView() const { return _otherLineView; }
    const UIButton::Ptr& payButton() const { return _payButton; }
    const UIImageView::Ptr& headImageView() const { return _headImageView; }

    // The time text of a creation time against the day of now ("yyyy-MM-dd").
    static std::string timeText(const std::string& createTime, const std::string& today);
    // "¥%0.2f" of hundredths.
    static std::string moneyText(int64_t amount);

private:
    SAOrderModel::Ptr _orderModel;
    NSIndexPath _indexPath;
    std::weak_ptr<PayClickDelegate> _payClickDelegate;
    UILabel::Ptr _nameLabel, _statusLabel, _detailLabel, _timeLabel, _moneyLabel, _tipLabel;
    UIView::Ptr _lineView, _otherLineView;
    UIButton::Ptr _payButton;
    UIImageView::Ptr _headImageView;
};
