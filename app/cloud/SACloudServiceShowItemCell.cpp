/*
 * Builds a grid cell whose icon hangs from the top edge and whose title stands on the bottom edge,
 * both centred; the image and the text are left for the caller to set.
 */
#include "cloud/SACloudServiceShowItemCell.h"

#include "Masonry/MASConstraintMaker.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"

void SACloudServiceShowItemCell::initWithFrame(CGRect frame) {
    UICollectionViewCell::initWithFrame(frame);
    setUI();
}

void SACloudServiceShowItemCell::setUI() {
    const UIView::Ptr& content = contentView();
    // These getter calls create the two views, so the constraints below can use the fields
    // directly. The views must also be in the content view before they are constrained against it.
    content->addSubview(iconImageView());
    content->addSubview(titleLab());
    mas_makeConstraints(_iconImageView, [&](MASConstraintMaker& make) {
        make.centerX().equalTo(content);
        make.top().equalTo(content).offset(lvAdaptedWidth(2));
        make.width().height().equalTo(lvAdaptedWidth(54));
    });
    mas_makeConstraints(_titleLab, [&](MASConstraintMaker& make) {
        make.centerX().equalTo(content);
        // The offset is negative because y grows downwards: it lifts the title off the edge. No
        // width is set, so the label takes that of its text.
        make.bottom().equalTo(content).offset(-lvAdaptedWidth(4));
    });
}

const UIImageView::Ptr& SACloudServiceShowItemCell::iconImageView() {
    if (!_iconImageView) _iconImageView = NSNew<UIImageView>();
    return _iconImageView;
}

const UILabel::Ptr& SACloudServiceShowItemCell::titleLab() {
    if (_titleLab) return _titleLab;
    _titleLab = NSNew<UILabel>();
    _titleLab->setFont(UIFont::systemFontOfSize(14));
    _titleLab->setTextAlignment(NSTextAlignmentCenter);
    _titleLab->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    return _titleLab;
}
