#pragma once
// One recording of a day in the album: its cover, a play button in the middle and the length at the bottom
// right. Only the play button opens it.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "media/SAFileCollectionCell.h"

class FileVideoCollectionCellDelegate {
public:
    virtual ~FileVideoCollectionCellDelegate() = default;
    virtual void selectItemWithIndex(const NSIndexPath& /*indexPath*/, bool /*selected*/) {}
    virtual void playVideoWithIndexPath(const NSIndexPath& /*indexPath*/) {}
};

class SAFileVideoCollectionCell : public SAFileCollectionCell {
public:
    using Ptr = std::shared_ptr<SAFileVideoCollectionCell>;
    static constexpr const char* reuseIdentifier = "SAFileVideoCollectionCell";

    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;
    void setMediaModel(SAFileMediaModel::Ptr model) override;

    std::shared_ptr<FileVideoCollectionCellDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<FileVideoCollectionCellDelegate> delegate) { _delegate = std::move(delegate); }
    const UIButton::Ptr& playBtn() const { return _playBtn; }
    const UILabel::Ptr& timeLab() const { return _timeLab; }

    void playAction();

protected:
    void itemSelected(const NSIndexPath& indexPath, bool selected) override;
    UIColor::Ptr plainBorderColor() const override;

private:
    std::weak_ptr<FileVideoCollectionCellDelegate> _delegate;
    UIButton::Ptr _playBtn;
    UILabel::Ptr _timeLab;
};
