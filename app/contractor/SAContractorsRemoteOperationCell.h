#pragma once
// A row of the remote-operation list: a camera, or a channel of an NVR (indented), with its "debugging"
// button, which hands the row's model to handler.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "contractor/SAContractorsRemoteOperationModel.h"

class SAContractorsRemoteOperationCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAContractorsRemoteOperationCell>;
    static constexpr const char* kReuseIdentifier = "SAContractorsRemoteOperationCell";
    static constexpr CGFloat kChannelIndent = 64;
    static constexpr CGFloat kRowIndent = 16;

    UIImageView::Ptr icon;
    UILabel::Ptr titleLabel;
    UIButton::Ptr selectedButton;  // "debugging"
    SAContractorsRemoteOperationModel::Ptr model;
    std::function<void(const SAContractorsRemoteOperationModel::Ptr&)> handler;

    // The title of a row and of an NVR's header: system 16, RGB 25/31/37.
    static UILabel::Ptr makeTitleLabel();

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    // Nil shows a blank row (a camera without channels).
    void loadData(const SAContractorsRemoteOperationModel::Ptr& channel);
    void selectedButtonDidClicked(const UIButton::Ptr& sender);
};
