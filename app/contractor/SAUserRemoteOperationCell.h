#pragma once
// A row of the owner's remote-operation page: the device's id and a select button that toggles the row's
// mark and hands the model to handler.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIView.h"
#include "contractor/SARemoteOperationModel.h"

class SAUserRemoteOperationCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAUserRemoteOperationCell>;
    static constexpr const char* kReuseIdentifier = "SAUserRemoteOperationCell";

    UIImageView::Ptr icon;
    UILabel::Ptr titleLabel;
    UIButton::Ptr selectedButton;
    UIView::Ptr lineView;
    SARemoteOperationModel::Ptr model;
    std::function<void(const SARemoteOperationModel::Ptr&)> handler;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    void loadData(const SARemoteOperationModel::Ptr& model);
    void selectedButtonDidClicked(const UIButton::Ptr& sender);
};
