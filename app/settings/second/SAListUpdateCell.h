#pragma once
// The firmware row of the second-generation settings list: a title with the update hint raised just after it, a
// right text, and an arrow, a switch or nothing at the right edge by the row's accessoryType (2 nothing, 1 switch,
// any other the arrow). The row's red dot is not shown.

#include <memory>

#include "common/cells/SABaseListCell.h"

#include "UIKit/Forward.h"

class SAListUpdateCell : public SABaseListCell {
public:
    using Ptr = std::shared_ptr<SAListUpdateCell>;
    static constexpr const char* reuseIdentifier = "SAListUpdateCell";

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    const SAListBaseItem::Ptr& item() const { return _item; }
    const std::shared_ptr<UILabel>& title2Label() const { return _title2Label; }
    const std::shared_ptr<UILabel>& subLabel() const { return _subLabel; }
    const std::shared_ptr<UIButton>& mSwitch() const { return _mSwitch; }

    void loadItem(const SAListBaseItem::Ptr& item, bool isLast) override;
    // The switch was tapped: it flips, the row follows, the handler hears of it.
    void GYSwitchChange(const std::shared_ptr<UIButton>& button);

private:
    void setUI();

    SAListBaseItem::Ptr _item;
    std::shared_ptr<UILabel> _title2Label, _subLabel;
    std::shared_ptr<UIButton> _mSwitch;
};
