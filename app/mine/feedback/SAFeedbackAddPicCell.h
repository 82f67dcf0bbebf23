#pragma once
// One tile of the feedback picture strip: a chosen picture with its delete button, or the add tile.

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "common/cells/BaseCollectionCell.h"

class SAFeedbackAddPicCell : public BaseCollectionCellOf<SAFeedbackAddPicCell> {
public:
    using Ptr = std::shared_ptr<SAFeedbackAddPicCell>;
    // 108 (w) square.
    static CGSize cellSize();

    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;
    // isDefault: the add tile (no picture, the add image and text, no delete button); else the picture.
    void showPhotoImage(const UIImage::Ptr& image, bool isDefault);

    const UIImageView::Ptr& photoImageView() const { return _photoImageView; }
    const UIImageView::Ptr& addPicImageView() const { return _addPicImageView; }
    const UILabel::Ptr& photoLabel() const { return _photoLabel; }
    const UIButton::Ptr& deleteButton() const { return _deleteButton; }

private:
    UIImageView::Ptr _photoImageView;
    UIImageView::Ptr _addPicImageView;
    UILabel::Ptr _photoLabel;
    UIButton::Ptr _deleteButton;
};
