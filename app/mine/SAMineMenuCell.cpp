/*
 * Builds a white card with three equal items once, when the cell is created, and centres it again
 * on each layout pass. Each item's tap handler carries its index and passes it to the click block
 * stored in the cell.
 */
#include "mine/SAMineMenuCell.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVGesture.h"

namespace {
// Titles and icons are matched by index, and that index is also what the click block receives, so
// reordering one list means reordering the other and the receiver's cases.
constexpr const char* kTitles[] = {"mine_menu_item1", "mine_menu_item2", "mine_menu_item3"};
constexpr const char* kIcons[] = {"mine_share_icon", "mine_file_icon", "mine_order_icon"};
}  // namespace

void SAMineMenuCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setUserInteractionEnabled(true);
    setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    contentView()->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    setClipsToBounds(true);
    contentView()->setClipsToBounds(true);

    const CGFloat cardWidth = lvAdaptedWidth(345);
    _containerView = NSNew<UIView>();
    _containerView->setBackgroundColor(UIColor::whiteColor());
    _containerView->layer()->setCornerRadius(lvAdaptedWidth(8));
    _containerView->setFrame(CGRectMake(0, 0, cardWidth, lvAdaptedWidth(90)));
    contentView()->addSubview(_containerView);

    // The 48 is four gaps of 12: at scale 1 the width is (345 - 48) / 3 = 99, the items start at
    // 12, 123 and 234, and the last ends at 333, 12 short of the edge.
    const CGFloat gap = lvAdaptedWidth(12), width = (cardWidth - lvAdaptedWidth(48)) / 3;
    // The cell owns the items and they hold the handlers, so a strong capture would form a cycle.
    std::weak_ptr<SAMineMenuCell> weak = self<SAMineMenuCell>();
    for (NSInteger i = 0; i < 3; ++i) {
        auto item = NSAlloc<SAMineMenuItemView>();
        item->initWithFrame(CGRectMake(gap + (gap + width) * CGFloat(i), 2, width, lvAdaptedWidth(70)));
        item->configTitle(NSLocalizedString(kTitles[i], ""), kIcons[i]);
        item->setBackgroundColor(UIColor::whiteColor());
        item->layer()->setCornerRadius(lvAdaptedWidth(8));
        item->setTag(kItemTag + i);
        item->setUserInteractionEnabled(true);
        LVGesture::addTapGestureRecognizer(item, [weak, i](const UITapGestureRecognizer::Ptr&, const std::string&) {
            auto cell = weak.lock();
            // The block is read at the tap, so it may be set or replaced after creation; without
            // one the tap is dropped.
            if (cell && cell->_mineMenuClickBlock) cell->_mineMenuClickBlock(i);
        });
        _containerView->addSubview(item);
        _items.push_back(item);
    }
}

void SAMineMenuCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    CGRect card = _containerView->frame();
    // Just x changes, so repeated passes agree: a content width of 375 and a card of 345 give 15.
    card.origin.x = (contentView()->bounds().size.width - card.size.width) / 2;
    _containerView->setFrame(card);
}
