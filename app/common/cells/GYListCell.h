#pragma once
// The cell of one GYListBaseItem: title or title over sub-title, right text, and an arrow, a picture
// switch or nothing, with a hairline under it. Registered and dequeued as reuseIdentifier. The switch
// does not turn itself: a tap asks listCellSwitchHandler for the other state, and the owner updates the
// row and reloads it.

#include <functional>
#include <memory>

#include "UIKit/UITableViewCell.h"
#include "common/cells/GYListBaseItem.h"

#include "UIKit/Forward.h"

class GYListCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<GYListCell>;
    using ListCellSwitchHandler = std::function<void(const GYListBaseItem::Ptr& item, bool isOn)>;
    static constexpr const char* reuseIdentifier = "GYListCell";

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    std::shared_ptr<UILabel> titleLabel();
    std::shared_ptr<UILabel> title2Label();
    std::shared_ptr<UILabel> subLabel();
    std::shared_ptr<UILabel> rightLabel();
    std::shared_ptr<UIImageView> arrowImageView();
    UIView::Ptr line();
    std::shared_ptr<UIButton> mSwitch();
    // Never created by the cell.
    const UIView::Ptr& rightPotView() const { return _rightPotView; }

    const GYListBaseItem::Ptr& item() const { return _item; }
    // Rewrites texts, fonts, colours, the line mode and the accessory for the item.
    void setItem(GYListBaseItem::Ptr item);
    bool isLast() const { return _isLast; }
    // The last row's hairline starts at 0, the others' at 15.
    void setIsLast(bool isLast);
    const ListCellSwitchHandler& listCellSwitchHandler() const { return _listCellSwitchHandler; }
    void setListCellSwitchHandler(ListCellSwitchHandler handler) { _listCellSwitchHandler = std::move(handler); }

    // The switch's action: the handler (when set) gets the item and the state the switch does not show.
    void GYSwitchChange(const std::shared_ptr<UIButton>& button);

    void layoutSubviews() override;

private:
    void setUI();

    std::shared_ptr<UILabel> _titleLabel, _title2Label, _subLabel, _rightLabel;
    std::shared_ptr<UIImageView> _arrowImageView;
    UIView::Ptr _line, _rightPotView;
    std::shared_ptr<UIButton> _mSwitch;
    GYListBaseItem::Ptr _item;
    ListCellSwitchHandler _listCellSwitchHandler;
    bool _isLast = false;
};
