#pragma once
// One row of the channel picker's tree: a recorder (group row, level 0, with its online count, an arrow and
// a mark button that toggles its channels), one of its channels (level 1) or a single-channel camera (level 0).
// Leaf rows show their mark but leave the tap to the row. Both looks: portrait (white) and landscape (dark).

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "home/SADeviceModel.h"

class SATreeTableViewCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SATreeTableViewCell>;
    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    SADeviceModel::Ptr currentModel;
    int level = 0;
    // The landscape look; set by the picker before setup.
    bool landView = false;
    UIImageView::Ptr deviceImageV, expandImageV;
    UILabel::Ptr customTitleLabel, detailedLabel;
    UIButton::Ptr selectButton;
    std::function<void(int selectType)> selectButtonClickAction;

    void setupWithTitle(const SADeviceModel::Ptr& model, int withLevel, bool additionButtonHidden);
    // Flips the mark: 2 stays 2 (already shown), else the new state 1 - old, with its mark image.
    int clickSelectButtonMethod();
    void selectButtonClick(const UIButton::Ptr& sender);
    // The arrow of a group row: down when expanded.
    void setExpanded(bool expanded);
    // A group row (a recorder with its channel rows) rather than a leaf.
    bool isGroupRow() const;
    static const char* markImageName(int selectType);
    void layoutSubviews() override;
};
