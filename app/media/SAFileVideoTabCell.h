#pragma once
// A day of recordings in the album. Only an item's play button goes to the list, which opens the player
// outside the edit mode.

#include <memory>

#include "media/SAFileTabCell.h"
#include "media/SAFileVideoCollectionCell.h"

class FileVideoTabCellDelegate {
public:
    virtual ~FileVideoTabCellDelegate() = default;
    virtual void didClickFileVideoIndex(NSInteger /*item*/, const NSIndexPath& /*indexPath*/) {}
    virtual void didSelectVideoMediaItem(const SAFileMediaModel::Ptr& /*model*/, NSInteger /*item*/,
                                         const NSIndexPath& /*indexPath*/) {}
};

class SAFileVideoTabCell : public SAFileTabCell, public FileVideoCollectionCellDelegate {
public:
    using Ptr = std::shared_ptr<SAFileVideoTabCell>;
    static constexpr const char* reuseIdentifier = "SAFileVideoTabCell";

    std::shared_ptr<FileVideoTabCellDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<FileVideoTabCellDelegate> delegate) { _delegate = std::move(delegate); }

    void selectItemWithIndex(const NSIndexPath& indexPath, bool selected) override;
    void playVideoWithIndexPath(const NSIndexPath& indexPath) override;

protected:
    const char* itemIdentifier() const override { return SAFileVideoCollectionCell::reuseIdentifier; }
    void registerItems(UICollectionView& collectionView) override;
    void adoptItem(const std::shared_ptr<SAFileCollectionCell>& cell) override;

private:
    std::weak_ptr<FileVideoTabCellDelegate> _delegate;
};
