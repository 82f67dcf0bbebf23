/*
 * Shows one day's files as a grid inside a table row. The row is data source and delegate of its
 * own collection, and subclasses choose the item class through registerItems, itemIdentifier and
 * adoptItem. Setting the files or the edit mode reloads the grid, while the row's index path and
 * the marked item are only stored; set those two first, so that the reload picks them up.
 */
#include "media/SAFileTabCell.h"

#include <cmath>

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"

void SAFileTabCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    contentView()->addSubview(collectionView());
}

const UICollectionView::Ptr& SAFileTabCell::collectionView() {
    if (_collectionView) return _collectionView;
    auto layout = NSNew<UICollectionViewFlowLayout>();
    layout->setScrollDirection(UICollectionViewScrollDirectionVertical);
    layout->setMinimumLineSpacing(lvAdaptedWidth(2));
    layout->setMinimumInteritemSpacing(lvAdaptedWidth(2));
    layout->setItemSize(CGSizeMake(itemSide(), itemSide()));
    _collectionView = UICollectionView::collectionViewWithFrame(CGRectZero, layout);
    _collectionView->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    _collectionView->setScrollEnabled(false);
    _collectionView->setShowsHorizontalScrollIndicator(false);
    _collectionView->setBounces(true);
    // The item class has to be registered before the first item is dequeued. The call is virtual
    // and reaches the subclass because it runs from the init method, after construction.
    registerItems(*_collectionView);
    auto self = this->self<SAFileTabCell>();
    _collectionView->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(self));
    _collectionView->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(self));
    return _collectionView;
}

void SAFileTabCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    collectionView()->setFrame(contentView()->bounds());
}

// At a scale of 1 and a width of 390 the side is (390 - 6) / 3 = 128. Three items and two gaps of
// 2 then take 388, so the third item still fits on the line.
CGFloat SAFileTabCell::itemSide() { return (lvScreenWidth() - lvAdaptedWidth(6)) / 3; }

void SAFileTabCell::setDataSource(std::vector<SAFileMediaModel::Ptr> dataSource) {
    _dataSource = std::move(dataSource);
    collectionView()->reloadData();
}

void SAFileTabCell::setIsEdit(bool edit) {
    _isEdit = edit;
    collectionView()->reloadData();
}

NSInteger SAFileTabCell::numberOfItemsInSection(UICollectionView&, NSInteger) { return NSInteger(_dataSource.size()); }

UICollectionViewCell::Ptr SAFileTabCell::cellForItemAtIndexPath(UICollectionView& collectionView,
                                                               const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAFileCollectionCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(itemIdentifier(), indexPath));
    if (!cell) return cell;
    cell->setIsEdit(_isEdit);
    cell->setCurIndexPath(indexPath);
    // The mark carries the day in its section, while indexPath only counts inside this row's
    // collection, so the day is compared with the row's own index path. A mark of row 2, section 1
    // lights the third item of the second day and no other.
    cell->setIsSelect(_selectIndexPath && _selectIndexPath->row == indexPath.item() &&
                      _selectIndexPath->section == _indexPath.section);
    adoptItem(cell);
    const auto item = size_t(indexPath.item());
    // An index past the files passes null, so that a reused cell does not keep the file it showed
    // before.
    cell->setMediaModel(item < _dataSource.size() ? _dataSource[item] : nullptr);
    // The walk finds the first day's items by their place.
    cell->setAccessibilityIdentifier(_indexPath.section == 0 ? "albumItem" + std::to_string(indexPath.item()) : "");
    return cell;
}

CGSize SAFileTabCell::sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath&) {
    return CGSizeMake(itemSide(), itemSide());
}

// The choice is written to the shared model and not to the cell, so it outlives reuse and reloads.
// Callers must be ready for null.
SAFileMediaModel::Ptr SAFileTabCell::recordSelection(const NSIndexPath& item, bool selected) {
    if (item.item() < 0 || size_t(item.item()) >= _dataSource.size()) return nullptr;
    auto model = _dataSource[size_t(item.item())];
    if (model) model->setSelectState(selected);
    return model;
}
