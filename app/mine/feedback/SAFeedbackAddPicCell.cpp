/*
 * Builds both looks of the tile once and then switches between them by hiding views. initWithFrame
 * creates the picture, the add image, the text and the delete button and ends in the add look;
 * showPhotoImage changes the look later, and layoutSubviews places all four views whichever look
 * is on.
 */
#include "mine/feedback/SAFeedbackAddPicCell.h"

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/categories/UIColor+HBCategory.h"
#include "mine/feedback/SAFeedbackLayout.h"

using SAFeedbackLayout::scaledWidth;

CGSize SAFeedbackAddPicCell::cellSize() { return CGSizeMake(scaledWidth(108), scaledWidth(108)); }

void SAFeedbackAddPicCell::initWithFrame(CGRect frame) {
    BaseCollectionCellOf::initWithFrame(frame);
    setClipsToBounds(true);
    contentView()->setClipsToBounds(true);
    _photoImageView = NSNew<UIImageView>();
    _photoImageView->setBackgroundColor(HBCategory::colorWithHex(0x4A4B5B, 0.08));
    _photoImageView->setContentMode(UIViewContentModeScaleAspectFill);
    _photoImageView->setClipsToBounds(true);
    _photoImageView->layer()->setCornerRadius(5);
    _photoImageView->setUserInteractionEnabled(false);
    _addPicImageView = NSNew<UIImageView>();
    _addPicImageView->setImage(UIImage::imageNamed("feedback_add"));
    _photoLabel = NSNew<UILabel>();
    auto font = UIFont::fontWithName("PingFangSC-Regular", 12);
    _photoLabel->setFont(font ? font : UIFont::systemFontOfSize(12));
    _photoLabel->setTextColor(LVColor::lv_colorWithHexString("#888888"));
    _photoLabel->setTextAlignment(NSTextAlignmentCenter);
    _photoLabel->setText(NSLocalizedString("Feedback_Camera_Album", ""));
    _deleteButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _deleteButton->setImage(UIImage::imageNamed("feedback_delete"), UIControlStateNormal);
    contentView()->addSubview(_photoImageView);
    contentView()->addSubview(_addPicImageView);
    contentView()->addSubview(_photoLabel);
    contentView()->addSubview(_deleteButton);
    // Must come after the four views exist, since it sets each of them.
    showPhotoImage(nullptr, true);
}

void SAFeedbackAddPicCell::layoutSubviews() {
    BaseCollectionCellOf::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    // The picture is smaller than the tile and sits at the bottom left. At scale 1 a 108 tile
    // holds a 100 picture at (0, 8), which leaves 8 above and to the right for the delete button
    // to overhang the corner.
    const CGFloat side = scaledWidth(100);
    const CGRect photo = CGRectMake(0, size.height - side, side, side);
    _photoImageView->setFrame(photo);
    const CGFloat centreX = CGRectGetMidX(photo), centreY = CGRectGetMidY(photo);
    const CGSize add = _addPicImageView->image() ? _addPicImageView->image()->size() : CGSizeMake(24, 24);
    // Image and text are placed around the picture's centre. With centreY 58 and a 24 high image,
    // the image spans 30 to 54 and the text starts at 68.
    _addPicImageView->setFrame(CGRectMake(centreX - add.width / 2, centreY - 4 - add.height, add.width, add.height));
    const CGFloat labelHeight = 17;
    _photoLabel->setFrame(CGRectMake(photo.origin.x, centreY + 10, photo.size.width, labelHeight));
    const CGSize del = _deleteButton->sizeThatFits(CGSizeZero);
    _deleteButton->setFrame(CGRectMake(size.width - del.width, 0, del.width, del.height));
}

// Sets all four views in both cases, so a reused cell keeps nothing of its former look. With
// isDefault true the image argument is ignored.
void SAFeedbackAddPicCell::showPhotoImage(const UIImage::Ptr& image, bool isDefault) {
    _photoImageView->setImage(isDefault ? nullptr : image);
    _addPicImageView->setHidden(!isDefault);
    _photoLabel->setHidden(!isDefault);
    _deleteButton->setHidden(isDefault);
}
