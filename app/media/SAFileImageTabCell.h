#pragma once
// A day of pictures in the album. A tap on a picture goes to the list, which opens the pager outside the edit
// mode.

#include <memory>

#include "media/SAFileImageCollectionCell.h"
#include "media/SAFileTabCell.h"

class FileImageTabCellDelegate {
public:
    virtual ~FileImageTabCellDelegate() = default;
    // item: index within the day; indexPath: the row's, its section the day.
    virtual void didClickFileImageIndex(NSInteger /*item*/, const NSIndexPath& /*indexPath*/) {}
    virtual void didSelectMediaItem(const SAFileMediaModel::Ptr& /*model*/, NSInteger /*item*/,
                                    const NSIndexPath& /*indexPath*/) {}
};

class SAFileImageTabCell : public SAFileTabCell, public FileImageCollectionCellDelegate {
public:
    using Ptr = std::shared_ptr<SAFileImageTabCell>;
    static constexpr const char* reuseIdentifier = "SAFileImageTabCell";

    std::shared_ptr<FileImageTabCellDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<FileImageTabCellDelegate> delegate) { _delegate = std::move(delegate); }

    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) override;
    void selectItemWithIndex(const NSIndexPath& indexPath, bool selected) override;

protected:
    const char* itemIdentifier() const override { return SAFileImageCollectionCell::reuseIdentifier; }
    void registerItems(UICollectionView& collectionView) override;
    void adoptItem(const std::shared_ptr<SAFileCollectionCell>& cell) override;

private:
    std::weak_ptr<FileImageTabCellDelegate> _delegate;
};
