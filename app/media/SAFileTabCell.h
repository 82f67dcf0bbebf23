#pragma once
// What the album's two day rows share: a collection that never scrolls, one item per file of the day, three to
// a line; the row is as tall as all its lines.

#include <memory>
#include <optional>
#include <vector>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "UIKit/UITableViewCell.h"
#include "media/SAFileCollectionCell.h"
#include "media/SAFileMediaModel.h"

class SAFileTabCell : public UITableViewCell,
                      public UICollectionViewDataSource,
                      public UICollectionViewDelegateFlowLayout {
public:
    using Ptr = std::shared_ptr<SAFileTabCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    // The day's files (the list's model objects).
    const std::vector<SAFileMediaModel::Ptr>& dataSource() const { return _dataSource; }
    void setDataSource(std::vector<SAFileMediaModel::Ptr> dataSource);
    bool isEdit() const { return _isEdit; }
    // Reloads the items.
    void setIsEdit(bool edit);
    // The row's place in the table; its section is the day.
    const NSIndexPath& indexPath() const { return _indexPath; }
    void setIndexPath(const NSIndexPath& indexPath) { _indexPath = indexPath; }
    // The list's marked item (row = item, section = day).
    const std::optional<NSIndexPath>& selectIndexPath() const { return _selectIndexPath; }
    void setSelectIndexPath(std::optional<NSIndexPath> indexPath) { _selectIndexPath = indexPath; }
    const UICollectionView::Ptr& collectionView();

    // The item's side: three items and two gaps fill the screen's width.
    static CGFloat itemSide();

    NSInteger numberOfItemsInSection(UICollectionView&, NSInteger section) override;
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    CGSize sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath&) override;

protected:
    virtual const char* itemIdentifier() const = 0;
    virtual void registerItems(UICollectionView& collectionView) = 0;
    // Sets the cell's delegate to this row.
    virtual void adoptItem(const std::shared_ptr<SAFileCollectionCell>& cell) = 0;
    // The flip of an item's select button: kept on its model; the model, or nil outside the day.
    SAFileMediaModel::Ptr recordSelection(const NSIndexPath& item, bool selected);

private:
    std::vector<SAFileMediaModel::Ptr> _dataSource;
    bool _isEdit = false;
    NSIndexPath _indexPath;
    std::optional<NSIndexPath> _selectIndexPath;
    UICollectionView::Ptr _collectionView;
};
