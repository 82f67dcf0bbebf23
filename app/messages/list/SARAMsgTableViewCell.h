#pragma once
// One row of the alarm filter's device tree: an NVR or DVR header (its name with the online channels out of
// all, an arrow), one of its channels, or a camera; a select button on every row. The cell decides nothing:
// a select-button tap goes to the delegate, and the page sets the mark. The landscape flag "GYLand" only
// changes colours and horizontal offsets.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "home/SADeviceModel.h"

class TreeView;

class RAMsgTableViewDeleagte {
public:
    virtual ~RAMsgTableViewDeleagte() = default;
    // Optional.
    virtual void msgTableViewWithTreeView(TreeView&, const SADeviceModel::Ptr&) {}
};

class SARAMsgTableViewCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SARAMsgTableViewCell>;
    static constexpr const char* kIdentifier = "SARAMsgTableViewCell";
    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    UILabel::Ptr customTitleLabel, detailedLabel;
    UIButton::Ptr selectButton;
    UIImageView::Ptr deviceImageV, expandImageV;
    int32_t level = 0;
    SADeviceModel::Ptr currentModel;
    std::weak_ptr<RAMsgTableViewDeleagte> delegate;
    std::weak_ptr<TreeView> treeView;

    void setupWithTitle(const SADeviceModel::Ptr& model, NSInteger withLevel, bool additionButtonHidden, bool selectStatus);
    // Flips the select button; its new state.
    bool clickSelectButtonMethod();
    void setSelectBtnState(bool selected) { selectButton->setSelected(selected); }
    bool additionButtonHidden() const { return _additionButtonHidden; }
    void setAdditionButtonHidden(bool hidden) { _additionButtonHidden = hidden; }
    void setAdditionButtonHidden(bool hidden, bool /*animated*/) { _additionButtonHidden = hidden; }
    void selectBtnAction();
    // An NVR or DVR header row rather than a leaf.
    bool isHeaderRow() const;

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    bool _additionButtonHidden = false;
};
