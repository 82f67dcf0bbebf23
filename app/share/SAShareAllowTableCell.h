#pragma once
// One permission row: icon, title, subtitle and a check mark; row 0 of an editing page also carries the
// select-all band above it, whose button reports each tap through allButtonClickBlock.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIView.h"
#include "share/SharePermission.h"

class SAShareAllowTableCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAShareAllowTableCell>;
    using AllButtonClickBlock = std::function<void(bool select)>;
    static constexpr const char* kReuseIdentifier = "SAShareAllowTableCell";

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    // Row 0 takes the fixed check-mark image.
    void setIndexPath(const NSIndexPath& indexPath);
    const NSIndexPath& indexPath() const { return _indexPath; }
    void setInfoDic(SharePermissionRow::Ptr row);
    const SharePermissionRow::Ptr& infoDic() const { return _infoDic; }
    // YES hides the check mark.
    void setIsShowSelect(bool isShowSelect);
    void setHiddenLine(bool hiddenLine);
    // YES shows the select-all band (button and divider), NO hides it.
    void setAllButtonHidden(bool show);
    bool allButtonShown() const { return _allButtonShown; }
    void setAllButtonSelect(bool select);
    const AllButtonClickBlock& allButtonClickBlock() const { return _allButtonClickBlock; }
    void setAllButtonClickBlock(AllButtonClickBlock block) { _allButtonClickBlock = std::move(block); }

    // The width of a text in the system font of the size.
    static CGFloat getStringLengthString(const std::string& text, CGFloat fontSize);

    void allButtonClick();

    const UIImageView::Ptr& iconImageView() const { return _iconImageView; }
    const UILabel::Ptr& titleLabel() const { return _titleLabel; }
    const UILabel::Ptr& detailLabel() const { return _detailLabel; }
    const UIButton::Ptr& selectButton() const { return _selectButton; }
    const UIButton::Ptr& allButton() const { return _allButton; }
    const UIView::Ptr& allLineView() const { return _allLineView; }
    const UIView::Ptr& lineView() const { return _lineView; }

private:
    void updateSelectImage();

    NSIndexPath _indexPath;
    SharePermissionRow::Ptr _infoDic;
    bool _allButtonShown = false;
    AllButtonClickBlock _allButtonClickBlock;
    UIImageView::Ptr _iconImageView;
    UILabel::Ptr _titleLabel, _detailLabel;
    UIButton::Ptr _selectButton, _allButton;
    UIView::Ptr _allLineView, _lineView;
};
