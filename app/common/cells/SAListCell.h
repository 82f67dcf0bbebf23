#pragma once
// The general list cell of the device pages: a title (or a title over a subtitle), a right text, and
// an arrow, a picture switch or nothing, by the row's accessoryType.

#include <memory>

#include "common/cells/SABaseListCell.h"

#include "UIKit/Forward.h"

class SAListCell : public SABaseListCell {
public:
    using Ptr = std::shared_ptr<SAListCell>;
    static constexpr const char* reuseIdentifier = "SAListCell";

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    const std::shared_ptr<UILabel>& title2Label() const { return _title2Label; }
    const std::shared_ptr<UILabel>& subLabel() const { return _subLabel; }
    const std::shared_ptr<UIButton>& mSwitch() const { return _mSwitch; }
    // Never filled by the cell.
    const UIView::Ptr& rightPotView() const { return _rightPotView; }
    const SAListBaseItem::Ptr& item() const { return _item; }

    // Shows the row: texts, colours, one or two lines and the accessory; the cell takes touches only
    // for a row that canTap.
    void loadItem(const SAListBaseItem::Ptr& item, bool isLast) override;
    // The picture switch was tapped: it flips, the row's switchIsOn follows, the handler hears of it.
    void GYSwitchChange(const std::shared_ptr<UIButton>& button);

private:
    void setUI();

    std::shared_ptr<UILabel> _title2Label, _subLabel;
    std::shared_ptr<UIButton> _mSwitch;
    UIView::Ptr _rightPotView;
    SAListBaseItem::Ptr _item;
};
