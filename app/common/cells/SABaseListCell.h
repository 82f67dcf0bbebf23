#pragma once
// The base of the device pages' list cells: a title, a right text, an arrow and a separator line
// (made on first use; subclasses add them), whether the row is the last of its section, and the
// switch block the owner sets on the cell. Pages call loadItem for every row they show.

#include <functional>
#include <memory>

#include "UIKit/UITableViewCell.h"
#include "common/cells/SAListBaseItem.h"

#include "UIKit/Forward.h"

class SABaseListCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SABaseListCell>;
    using ListCellSwitchHandler = std::function<void(const SAListBaseItem::Ptr& item, bool isOn)>;

    // Clips to its bounds, no selection style, white; adds no subviews.
    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    std::shared_ptr<UILabel> titleLabel();
    std::shared_ptr<UILabel> rightLabel();
    std::shared_ptr<UIImageView> arrowImageView();
    UIView::Ptr line();

    bool isLast() const { return _isLast; }
    void setIsLast(bool isLast) { _isLast = isLast; }
    // Free for subclasses and pages.
    const std::shared_ptr<NSObject>& obj() const { return _obj; }
    void setObj(std::shared_ptr<NSObject> obj) { _obj = std::move(obj); }
    // Kept until replaced.
    const ListCellSwitchHandler& listCellSwitchHandler() const { return _listCellSwitchHandler; }
    void setListCellSwitchHandler(ListCellSwitchHandler handler) { _listCellSwitchHandler = std::move(handler); }

    // Records isLast and hides the line of a section's last row; the base ignores the row.
    virtual void loadItem(const SAListBaseItem::Ptr& item, bool isLast);

    // The line: 0.7 high at the bottom, from 15 (0 on the last row) to the full width.
    void layoutSubviews() override;

private:
    std::shared_ptr<UILabel> _titleLabel, _rightLabel;
    std::shared_ptr<UIImageView> _arrowImageView;
    UIView::Ptr _line;
    bool _isLast = false;
    std::shared_ptr<NSObject> _obj;
    ListCellSwitchHandler _listCellSwitchHandler;
};
