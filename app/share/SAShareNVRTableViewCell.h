/*
 * Declares a table row that holds a channel model and its position; setMyShareModel also writes
 * the labels, while setIndexPath only records the value.
 */
#pragma once
// A channel row of the NVR share list: the channel's name and how many accounts it is shared with.

#include <memory>
#include <string>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIView.h"
#include "share/SAMyShareModel.h"

class SAShareNVRTableViewCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAShareNVRTableViewCell>;
    static constexpr const char* reuseIdentifier = "SAShareNVRTableViewCell";

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    const NSIndexPath& indexPath() const { return _indexPath; }
    void setIndexPath(const NSIndexPath& indexPath) { _indexPath = indexPath; }
    const SAMyShareModel::Ptr& myShareModel() const { return _myShareModel; }
    void setMyShareModel(SAMyShareModel::Ptr model);

    const UILabel::Ptr& nameLabel() const { return _nameLabel; }
    const UILabel::Ptr& accountLabel() const { return _accountLabel; }
    const UIView::Ptr& lineView() const { return _lineView; }

private:
    NSIndexPath _indexPath;
    // Shared with whoever set it, not copied, so a change made inside the model shows only after
    // it is set again.
    SAMyShareModel::Ptr _myShareModel;
    // Created in initWithStyle, which must run before a non-null model is set.
    UILabel::Ptr _nameLabel, _accountLabel;
    UIView::Ptr _lineView;
};
