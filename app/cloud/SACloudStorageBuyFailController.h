#pragma once
// The purchase result page: an order was created but not paid. It shows the amount, the order number and the
// package, opens the order list, or pays the same order again. Leaving goes back to the channel's
// cloud-storage page (or the root), never to the purchase page beneath.

#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"
#include "shell/SABaseViewController.h"

class SACloudStorageGoodsModel;

class SACloudStorageBuyFailController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SACloudStorageBuyFailController>;

    const std::shared_ptr<SACloudStorageGoodsModel>& goodsModel() const { return _goodsModel; }
    void setGoodsModel(std::shared_ptr<SACloudStorageGoodsModel> model) { _goodsModel = std::move(model); }
    const std::string& orderNum() const { return _orderNum; }
    void setOrderNum(const std::string& orderNum) { _orderNum = orderNum; }

    void viewDidLoad() override;
    // Pops to the first cloud-storage page from the root, or to the root.
    void back() override;

    // Opens the order list.
    void leftAction();
    // Pays the order again.
    void rightAction();
    void _gy_handleResult(bool paid);

    // Made on first use.
    const UIView::Ptr& cardView();
    const UIImageView::Ptr& closeImgView();
    UILabel::Ptr titleLab() override;
    const UILabel::Ptr& contentLab();
    const UILabel::Ptr& priceLab();
    const UILabel::Ptr& orderNumLab();
    const UILabel::Ptr& orderTypeLab();
    const UIButton::Ptr& leftBtn();
    const UIButton::Ptr& rightBtn();

    void viewDidLayoutSubviews() override;

private:
    std::shared_ptr<SACloudStorageGoodsModel> _goodsModel;
    std::string _orderNum;
    UIView::Ptr _cardView;
    UIImageView::Ptr _closeImgView;
    UILabel::Ptr _titleLab, _contentLab, _priceLab, _orderNumLab, _orderTypeLab;
    UIButton::Ptr _leftBtn, _rightBtn;
};
