/*
 * Ties one day's video items to the list: it registers their cell class, becomes their delegate,
 * and passes selections and play taps on with the item's index and the day's own index path.
 */
#include "media/SAFileVideoTabCell.h"

void SAFileVideoTabCell::registerItems(UICollectionView& collectionView) {
    collectionView.registerClass<SAFileVideoCollectionCell>(SAFileVideoCollectionCell::reuseIdentifier);
}

void SAFileVideoTabCell::adoptItem(const std::shared_ptr<SAFileCollectionCell>& cell) {
    if (auto item = std::dynamic_pointer_cast<SAFileVideoCollectionCell>(cell))
        item->setDelegate(std::static_pointer_cast<FileVideoCollectionCellDelegate>(self<SAFileVideoTabCell>()));
}

void SAFileVideoTabCell::selectItemWithIndex(const NSIndexPath& indexPath, bool selected) {
    auto model = recordSelection(indexPath, selected);
    // Without a recorded model the list hears nothing.
    if (!model) return;
    if (auto listener = delegate()) listener->didSelectVideoMediaItem(model, indexPath.item(), this->indexPath());
}

void SAFileVideoTabCell::playVideoWithIndexPath(const NSIndexPath& indexPath) {
    if (auto listener = delegate()) listener->didClickFileVideoIndex(indexPath.item(), this->indexPath());
}
