#pragma once
// A row of the cloud-protocol alarm sound list: the sound's name (its file name without ".aac"), a mark at
// the right while it is the device's sound, and a bottom line the last row of a section hides.

#include <memory>
#include <string>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIView.h"

class SAAddSoundCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAAddSoundCell>;
    static inline const std::string kReuseIdentifier = "SAAddSoundCell";

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    const NSIndexPath& indexPath() const { return _indexPath; }
    void setIndexPath(const NSIndexPath& indexPath) { _indexPath = indexPath; }
    const std::string& fileName() const { return _fileName; }
    void setFileName(const std::string& fileName);
    bool isSelect() const { return _isSelect; }
    void setIsSelect(bool isSelect);
    void setHiddenLine(bool hidden);

    const UILabel::Ptr& nameLabel() const { return _nameLabel; }
    const UIButton::Ptr& selectButton() const { return _selectButton; }
    const UIView::Ptr& lineView() const { return _lineView; }

    void layoutSubviews() override;

private:
    NSIndexPath _indexPath;
    std::string _fileName;
    bool _isSelect = false;
    UILabel::Ptr _nameLabel;
    UIButton::Ptr _selectButton;
    UIView::Ptr _lineView;
};
