#pragma once
// A row of the account mode switch: a white card with the mode's icon and title, and at its right either the
// "currentUse" label (the mode shown now) or the "switch" button, which hands the row's type to `handler`.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIView.h"
#include "contractor/SAAccountSwitchModel.h"

class SAAccountSwitchTableViewCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAAccountSwitchTableViewCell>;
    using Handler = std::function<void(long long type)>;
    static constexpr const char* kReuseIdentifier = "SAAccountSwitchTableViewCell";

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    // Nil shows an empty row with neither the label nor the button.
    void setModel(SAAccountSwitchModel::Ptr model);
    const SAAccountSwitchModel::Ptr& model() const { return _model; }
    void buttonDidClicked();

    void setHandler(Handler handler) { _handler = std::move(handler); }
    const Handler& handler() const { return _handler; }

    // Held weakly, as the cell's own subviews.
    std::weak_ptr<UIView> bgView;
    std::weak_ptr<UIImageView> icon;
    std::weak_ptr<UILabel> titleLabel;
    std::weak_ptr<UIButton> changeButton;
    std::weak_ptr<UILabel> currentLabel;

private:
    SAAccountSwitchModel::Ptr _model;
    Handler _handler;
};
