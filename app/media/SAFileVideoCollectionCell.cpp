/*
 * Adds a play button and a length label to the base album item. Both are made once in
 * initWithFrame, placed in layoutSubviews and kept up to date by setMediaModel. Play taps and
 * selection changes leave through a weakly held delegate and are dropped when it is gone. A play
 * tap reports curIndexPath, so that must be set again whenever the cell is reused.
 */
#include "media/SAFileVideoCollectionCell.h"

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/tools/SACommonTools.h"

void SAFileVideoCollectionCell::initWithFrame(CGRect frame) {
    SAFileCollectionCell::initWithFrame(frame);
    coverImgView()->setBackgroundColor(LVColor::lv_colorWithHexString("#F1F2F5"));
    LVButton::setLv_touchAreaInsets(selectBtn(), UIEdgeInsetsMake(-12, -12, -12, -12));
    // The closure is stored in a button the cell owns; a strong pointer would keep the cell alive
    // through its own button.
    auto weak = NSWeak<SAFileVideoCollectionCell>(this);
    _playBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _playBtn->setImage(UIImage::imageNamed("video_play_icon"), UIControlStateNormal);
    LVButton::setLv_touchAreaInsets(_playBtn, UIEdgeInsetsMake(-8, -8, -8, -8));
    _playBtn->setAccessibilityIdentifier("albumPlay");
    _playBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto cell = weak.lock()) cell->playAction();
    }, UIControlEventTouchUpInside, "playAction:");
    contentView()->addSubview(_playBtn);
    _timeLab = NSAlloc<UILabel>();
    _timeLab->initWithFrame(CGRectZero);
    _timeLab->setFont(UIFont::systemFontOfSize(10));
    _timeLab->setTextColor(LVColor::lv_colorWithHexString("#ffffff"));
    contentView()->addSubview(_timeLab);
}

void SAFileVideoCollectionCell::layoutSubviews() {
    SAFileCollectionCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    const CGFloat side = lvAdaptedWidth(30);
    _playBtn->setFrame(CGRectMake((size.width - side) / 2, (size.height - side) / 2, side, side));
    // The label is anchored by its right and bottom edges, so a longer time grows to the left and
    // the inset stays the same.
    const CGSize text = _timeLab->sizeThatFits(size);
    const CGFloat inset = lvAdaptedWidth(4);
    _timeLab->setFrame(CGRectMake(size.width - inset - text.width, size.height - inset - text.height, text.width, text.height));
}

void SAFileVideoCollectionCell::setMediaModel(SAFileMediaModel::Ptr model) {
    SAFileCollectionCell::setMediaModel(std::move(model));
    // The parameter was moved away above, so the model is read back from the base class. Without a
    // model the text is cleared, or a reused cell would go on showing the previous length.
    _timeLab->setText(mediaModel() ? SACommonTools::convertTimeToString(mediaModel()->durtion()) : "");
    // The label's frame depends on its text, so new text needs a new layout pass.
    setNeedsLayout();
}

void SAFileVideoCollectionCell::playAction() {
    if (auto listener = delegate()) listener->playVideoWithIndexPath(curIndexPath());
}

void SAFileVideoCollectionCell::itemSelected(const NSIndexPath& indexPath, bool selected) {
    if (auto listener = delegate()) listener->selectItemWithIndex(indexPath, selected);
}

UIColor::Ptr SAFileVideoCollectionCell::plainBorderColor() const { return LVColor::lv_colorWithHexString("#F1F2F5"); }
