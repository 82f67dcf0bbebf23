#pragma once
// One waiting package of the service box: a gold card with its name, planned start date, the "waiting" badge
// and the open button. The unbind button is built but not placed, so no unbind is offered from the card.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"

class SACloudStorageModel;

class SACloudServiceBoxItemCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SACloudServiceBoxItemCell>;
    // YES: open the package; NO: unbind it.
    using ServiceBoxItemBlock = std::function<void(bool enable)>;
    static constexpr const char* reuseIdentifier = "SACloudServiceBoxItemCell";

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    const std::shared_ptr<SACloudStorageModel>& itemModel() const { return _itemModel; }
    void setItemModel(std::shared_ptr<SACloudStorageModel> itemModel);
    const ServiceBoxItemBlock& serviceBoxItemBlock() const { return _serviceBoxItemBlock; }
    void setServiceBoxItemBlock(ServiceBoxItemBlock block) { _serviceBoxItemBlock = std::move(block); }

    const UIImageView::Ptr& cardView() const { return _cardView; }
    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UILabel::Ptr& dateLab() const { return _dateLab; }
    const UILabel::Ptr& stateLab() const { return _stateLab; }
    const UIButton::Ptr& enableBtn() const { return _enableBtn; }
    const UIButton::Ptr& unbindBtn() const { return _unbindBtn; }

    void enableAction();
    void unbindAction();

    void layoutSubviews() override;

private:
    void setUI();

    std::shared_ptr<SACloudStorageModel> _itemModel;
    ServiceBoxItemBlock _serviceBoxItemBlock;
    UIImageView::Ptr _cardView;
    UILabel::Ptr _titleLab, _dateLab, _stateLab;
    UIButton::Ptr _enableBtn, _unbindBtn;
};
