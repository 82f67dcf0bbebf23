/*
 * Shows a scene as a table row whose subviews are made once in initWithStyle, filled by setModel
 * and placed by layoutSubviews. initWithStyle has to run first, because the other two use the
 * subviews without a check.
 */
#include "home/scene/SAScenePreviewCell.h"

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "home/scene/SASceneReply.h"

void SAScenePreviewCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setBackgroundColor(UIColor::whiteColor());
    _moveBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _moveBtn->setImage(UIImage::imageNamed("scene_move"), UIControlStateNormal);
    // The whole row answers the long press; the handle only shows where to hold.
    _moveBtn->setUserInteractionEnabled(false);
    contentView()->addSubview(_moveBtn);
    _nameLab = NSNew<UILabel>();
    _nameLab->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    _nameLab->setFont(UIFont::systemFontOfSize(15 * SASceneReply::fontScale()));
    contentView()->addSubview(_nameLab);
    _directImgView = NSNew<UIImageView>();
    _directImgView->setImage(UIImage::imageNamed("cell_arrow"));
    contentView()->addSubview(_directImgView);
}

// A null model blanks the name, so a reused row does not keep the text of its former scene.
void SAScenePreviewCell::setModel(SASceneModel::Ptr model) {
    _model = std::move(model);
    _nameLab->setText(_model ? _model->sceneName : std::string());
}

void SAScenePreviewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    CGSize size = contentView()->bounds().size;
    _moveBtn->setFrame(CGRectMake(12, (size.height - 24) / 2, 24, 24));
    _directImgView->setFrame(CGRectMake(size.width - 15 - 16, (size.height - 16) / 2, 16, 16));
    // With a content width of 375 the name runs from 48 to 335, which leaves 9 points before the
    // arrow at 344. The max keeps the width from going negative in a very narrow row.
    _nameLab->setFrame(CGRectMake(_nameLabLeftCons, 0, std::max<CGFloat>(0, size.width - _nameLabLeftCons - 40),
                                  size.height));
}
