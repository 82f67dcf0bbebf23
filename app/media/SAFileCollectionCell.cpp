/*
 * Builds the thumbnail, the dark veil and the select button of an album cell and keeps their look
 * in step with the model, the edit mode and the mark. Each setter stores its value and ends in
 * updateMarks, which works out visibility and border colour from the state as a whole. A tap goes
 * through selectAction, which changes the button and the veil and hands the new state to the
 * subclass; the model's selectState is not written here.
 */
#include "media/SAFileCollectionCell.h"

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIImage.h"

void SAFileCollectionCell::initWithFrame(CGRect frame) {
    UICollectionViewCell::initWithFrame(frame);
    _coverImgView = NSAlloc<UIImageView>();
    _coverImgView->initWithFrame(CGRectZero);
    _coverImgView->layer()->setBorderWidth(lvAdaptedWidth(1));
    contentView()->addSubview(_coverImgView);

    _coverView = NSAlloc<UIView>();
    _coverView->initWithFrame(CGRectZero);
    _coverView->setBackgroundColor(UIColor::colorWithWhite(0, 0.35));
    _coverView->setHidden(true);
    contentView()->addSubview(_coverView);

    _selectBtn = NSAlloc<YLButton>();
    _selectBtn->initWithFrame(CGRectZero);
    _selectBtn->setBackgroundColor(UIColor::clearColor());
    _selectBtn->setImage(UIImage::imageNamed("inputbox_normal_d"), UIControlStateNormal);
    _selectBtn->setImage(UIImage::imageNamed("inputbox_selected"), UIControlStateSelected);
    _selectBtn->setImageRect(CGRectMake(lvAdaptedWidth(10), lvAdaptedWidth(10), lvAdaptedWidth(16), lvAdaptedWidth(16)));
    _selectBtn->setHidden(true);
    auto weak = NSWeak<SAFileCollectionCell>(this);
    // The cell owns the button and the button keeps this block, so a strong capture would keep
    // both alive for good.
    _selectBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto cell = weak.lock()) cell->selectAction();
    }, UIControlEventTouchUpInside, "selectAction:");
    contentView()->addSubview(_selectBtn);
}

void SAFileCollectionCell::layoutSubviews() {
    UICollectionViewCell::layoutSubviews();
    const CGRect bounds = contentView()->bounds();
    _coverImgView->setFrame(bounds);
    _coverView->setFrame(bounds);
    // The button covers the whole cell, so in edit mode a tap anywhere on the picture flips it,
    // not just one on the small box.
    _selectBtn->setFrame(bounds);
}

void SAFileCollectionCell::setMediaModel(SAFileMediaModel::Ptr model) {
    _mediaModel = std::move(model);
    // Must come before updateMarks, which reads the button's selected state to decide on the veil.
    _selectBtn->setSelected(_mediaModel && _mediaModel->selectState());
    _coverImgView->setImage(_mediaModel ? _mediaModel->image() : nullptr);
    updateMarks();
}

void SAFileCollectionCell::setIsEdit(bool edit) {
    _isEdit = edit;
    updateMarks();
}

void SAFileCollectionCell::setIsSelect(bool select) {
    _isSelect = select;
    updateMarks();
}

void SAFileCollectionCell::updateMarks() {
    _selectBtn->setHidden(!_isEdit);
    _coverView->setHidden(!(_isEdit && _selectBtn->isSelected()));
    const auto border = _isSelect ? LVColor::lv_colorWithHexString("#46B2FF") : plainBorderColor();
    _coverImgView->layer()->setBorderColor(border->CGColor());
}

void SAFileCollectionCell::selectAction() {
    const bool selected = !_selectBtn->isSelected();
    _selectBtn->setSelected(selected);
    _coverView->setHidden(!selected);
    // Keeps the cell alive until itemSelected returns, even if the receiver drops it meanwhile.
    auto keep = self<SAFileCollectionCell>();
    itemSelected(_curIndexPath, selected);
}
