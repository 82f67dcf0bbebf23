/*
 * Declares a table cell that keeps its model and index path beside the views showing them.
 * initWithStyle has to run before either setter, because it creates the views they write to.
 */
#pragma once
// A my-shares row: the share icon, the device's name (its serial when it has none) and how many accounts
// it is shared with.

#include <memory>
#include <string>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIView.h"
#include "share/SAMyShareModel.h"

class SAMyShareTableViewCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAMyShareTableViewCell>;
    // The page registers the class and dequeues cells under this same string.
    static constexpr const char* reuseIdentifier = "SAMyShareTableViewCell";

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    const NSIndexPath& indexPath() const { return _indexPath; }
    void setIndexPath(const NSIndexPath& indexPath);
    const SAMyShareModel::Ptr& myShareModel() const { return _myShareModel; }
    // Taken by value and moved into the cell, which then shares ownership of the model with the
    // page's list.
    void setMyShareModel(SAMyShareModel::Ptr model);

    const UIImageView::Ptr& headImageView() const { return _headImageView; }
    const UILabel::Ptr& nameLabel() const { return _nameLabel; }
    const UILabel::Ptr& accountLabel() const { return _accountLabel; }
    // Open to the page, which hides the line on the last row.
    const UIView::Ptr& lineView() const { return _lineView; }

private:
    NSIndexPath _indexPath;
    SAMyShareModel::Ptr _myShareModel;
    UIImageView::Ptr _headImageView;
    UILabel::Ptr _nameLabel, _accountLabel;
    UIView::Ptr _lineView;
};
