/*
 * Fills a day's row with picture cells and passes taps and selections in them on to the row's
 * delegate, adding the row's own index path so that the receiver knows which day they belong to.
 */
#include "media/SAFileImageTabCell.h"

void SAFileImageTabCell::registerItems(UICollectionView& collectionView) {
    collectionView.registerClass<SAFileImageCollectionCell>(SAFileImageCollectionCell::reuseIdentifier);
}

void SAFileImageTabCell::adoptItem(const std::shared_ptr<SAFileCollectionCell>& cell) {
    if (auto item = std::dynamic_pointer_cast<SAFileImageCollectionCell>(cell))
        item->setDelegate(std::static_pointer_cast<FileImageCollectionCellDelegate>(self<SAFileImageTabCell>()));
}

void SAFileImageTabCell::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) {
    if (auto listener = delegate()) listener->didClickFileImageIndex(indexPath.item(), this->indexPath());
}

void SAFileImageTabCell::selectItemWithIndex(const NSIndexPath& indexPath, bool selected) {
    // A null model from recordSelection() ends here, so the delegate is not handed one.
    auto model = recordSelection(indexPath, selected);
    if (!model) return;
    if (auto listener = delegate()) listener->didSelectMediaItem(model, indexPath.item(), this->indexPath());
}
