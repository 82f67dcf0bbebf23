#pragma once
// The mine tab's shortcut row: a white card with three items (shares, files, orders); a tap on item i
// (0, 1 or 2) goes out through mineMenuClickBlock.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UIKit/UITableViewCell.h"
#include "UIKit/UIView.h"
#include "mine/SAMineMenuItemView.h"

class SAMineMenuCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAMineMenuCell>;
    using Block = std::function<void(NSInteger index)>;
    static constexpr const char* kReuseIdentifier = "SAMineMenuCell";
    // Item i carries the tag kItemTag + i.
    static constexpr NSInteger kItemTag = 12306;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    void setMineMenuClickBlock(Block block) { _mineMenuClickBlock = std::move(block); }
    const Block& mineMenuClickBlock() const { return _mineMenuClickBlock; }

    const UIView::Ptr& containerView() const { return _containerView; }
    const std::vector<SAMineMenuItemView::Ptr>& items() const { return _items; }

private:
    UIView::Ptr _containerView;
    std::vector<SAMineMenuItemView::Ptr> _items;
    Block _mineMenuClickBlock;
};
