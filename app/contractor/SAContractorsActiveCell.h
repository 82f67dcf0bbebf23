#pragma once
// One device row of the contractor's batch activation: serial, address and a select button before the batch
// ends; afterwards the row's result ("activation_succeeded", or a tappable "activation_fail" with its icon).

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "adddevice/SALanAddDeviceModel.h"

class SAContractorsActiveCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAContractorsActiveCell>;
    static constexpr const char* reuseIdentifier = "SAContractorsActiveCell";
    // The model and whether the tap came from a failed row's status.
    using Handler = std::function<void(const SALanAddDeviceModel::Ptr& model, bool isFail)>;

    void initWithStyle(UITableViewCellStyle style, const std::string& identifier) override;
    void layoutSubviews() override;
    // isActived: the batch has ended; isLast is drawn from nothing.
    void loadData(const SALanAddDeviceModel::Ptr& model, bool isActived, bool isLast);
    // The row's index names its buttons for the walks ("lanActiveSelect" + row, "lanActiveStatus" + row).
    void setRow(NSInteger row);
    void setLanAddCellHandler(Handler block) { lanAddCellHandler = std::move(block); }
    void selectedButtonDidClicked();
    void failButtonDidClicked();

    UIImageView::Ptr icon;
    UILabel::Ptr titleLabel, ipLabel;
    UIButton::Ptr selectedButton, statusButton;
    UIImageView::Ptr failImageView;
    UIView::Ptr line;
    SALanAddDeviceModel::Ptr model;
    Handler lanAddCellHandler;

private:
    bool _failed = false;
};
