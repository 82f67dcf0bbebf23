#pragma once
// An NVR's section header in the remote-operation list: the arrow, the recorder icon and the serial. A tap
// anywhere on it opens or closes the section through openHandler.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewHeaderFooterView.h"
#include "contractor/SAContractorsRemoteOperationModel.h"

class SAContractorsRemoteOperationHeaderView : public UITableViewHeaderFooterView {
public:
    using Ptr = std::shared_ptr<SAContractorsRemoteOperationHeaderView>;
    static constexpr const char* kReuseIdentifier = "SAContractorsRemoteOperationHeaderView";

    UIImageView::Ptr icon;
    UILabel::Ptr titleLabel;
    UIButton::Ptr selectedButton;  // the arrow
    SAContractorsRemoteOperationModel::Ptr model;
    std::function<void(const SAContractorsRemoteOperationModel::Ptr&)> openHandler;

    void initWithReuseIdentifier(const std::string& reuseIdentifier) override;
    void layoutSubviews() override;
    void prepareForReuse() override;

    void loadData(const SAContractorsRemoteOperationModel::Ptr& device);
    void selectedButtonDidClicked();

private:
    UIView::Ptr _backView;
};
