/*
 * Passes a tap's new state to the delegate, if one is still alive, and gives unmarked pictures a
 * white border.
 */
#include "media/SAFileImageCollectionCell.h"

#include "PLXUIKit/UIColor+LVColor.h"

void SAFileImageCollectionCell::itemSelected(const NSIndexPath& indexPath, bool selected) {
    if (auto listener = delegate()) listener->selectItemWithIndex(indexPath, selected);
}

UIColor::Ptr SAFileImageCollectionCell::plainBorderColor() const { return LVColor::lv_colorWithHexString("#ffffff"); }
