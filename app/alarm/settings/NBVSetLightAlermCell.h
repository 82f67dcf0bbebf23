#pragma once
// One strength row of the light alarm page: the item's title, its sub-title beside it (hidden when empty), the
// tick while the item is selected, and a hairline along the bottom that starts 15 in, at 0 on a section's last row.

#include <memory>

#include "UIKit/UITableViewCell.h"
#include "common/cells/GYListBaseItem.h"

#include "UIKit/Forward.h"

class NBVSetLightAlermCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<NBVSetLightAlermCell>;
    static constexpr const char* kReuseIdentifier = "NBVSetLightAlermCell";

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    const std::shared_ptr<UILabel>& titleLabel() const { return _titleLabel; }
    const std::shared_ptr<UILabel>& subTitleLabel() const { return _subTitleLabel; }
    const std::shared_ptr<UIImageView>& selectImageView() const { return _selectImageView; }
    const UIView::Ptr& line() const { return _line; }

    const GYListBaseItem::Ptr& item() const { return _item; }
    void setItem(GYListBaseItem::Ptr item);
    bool isLast() const { return _isLast; }
    void setIsLast(bool isLast);

    void layoutSubviews() override;

private:
    std::shared_ptr<UILabel> _titleLabel, _subTitleLabel;
    std::shared_ptr<UIImageView> _selectImageView;
    UIView::Ptr _line;
    GYListBaseItem::Ptr _item;
    bool _isLast = false;
};
