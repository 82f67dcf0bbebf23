/*
 * Adds to the shared album cell a delegate that hears of each flip of the select button, and the
 * border colour for pictures.
 */
#pragma once
// One picture of a day in the album.

#include <memory>

#include "media/SAFileCollectionCell.h"

class FileImageCollectionCellDelegate {
public:
    virtual ~FileImageCollectionCellDelegate() = default;
    // The empty body lets a delegate leave this out.
    virtual void selectItemWithIndex(const NSIndexPath& /*indexPath*/, bool /*selected*/) {}
};

class SAFileImageCollectionCell : public SAFileCollectionCell {
public:
    using Ptr = std::shared_ptr<SAFileImageCollectionCell>;
    static constexpr const char* reuseIdentifier = "SAFileImageCollectionCell";

    std::shared_ptr<FileImageCollectionCellDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<FileImageCollectionCellDelegate> delegate) { _delegate = std::move(delegate); }

protected:
    void itemSelected(const NSIndexPath& indexPath, bool selected) override;
    UIColor::Ptr plainBorderColor() const override;

private:
    // Held weakly, so the cell does not keep its delegate alive; delegate() gives null once it is
    // gone.
    std::weak_ptr<FileImageCollectionCellDelegate> _delegate;
};
