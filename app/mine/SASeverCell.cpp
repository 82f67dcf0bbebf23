/*
 * Fills one grid cell with an entry's icon and title and turns a tap into a callback. The cell
 * owns both views; the public icon and titleLabel only observe them. setModel stores the entry
 * that a later tap passes on, so a reused cell reports the entry it shows now.
 */
#include "mine/SASeverCell.h"

#include "Foundation/NSURL.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVGesture.h"
#include "SDWebImage/UIImageView+WebCache.h"
#include "UIKit/UIFont.h"

namespace {
constexpr CGFloat kIconSide = 40;
constexpr CGFloat kTitleHeight = 18;
constexpr CGFloat kGap = 8;
}  // namespace

void SASeverCell::initWithFrame(CGRect frame) {
    UICollectionViewCell::initWithFrame(frame);
    _icon = NSNew<UIImageView>();
    _icon->setContentMode(UIViewContentModeScaleAspectFit);
    _titleLabel = NSNew<UILabel>();
    _titleLabel->setFont(UIFont::systemFontOfSize(12));
    _titleLabel->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    _titleLabel->setTextAlignment(NSTextAlignmentCenter);
    contentView()->addSubview(_icon);
    contentView()->addSubview(_titleLabel);
    icon = _icon;
    titleLabel = _titleLabel;
    contentView()->setUserInteractionEnabled(true);
    // Held weakly because the recogniser hangs on the cell's own content view; a strong capture
    // would keep the cell alive through itself.
    std::weak_ptr<SASeverCell> weak = self<SASeverCell>();
    LVGesture::addTapGestureRecognizer(contentView(), [weak](const UITapGestureRecognizer::Ptr&, const std::string&) {
        if (auto cell = weak.lock()) cell->tapped();
    });
}

void SASeverCell::layoutSubviews() {
    UICollectionViewCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    // Centres icon, gap and title as one block of 40 + 8 + 18 = 66: a height of 89 gives a top of
    // 11.5, and under 66 it stays 0.
    const CGFloat top = std::max<CGFloat>(0, (size.height - kIconSide - kGap - kTitleHeight) / 2);
    _icon->setFrame(CGRectMake((size.width - kIconSide) / 2, top, kIconSide, kIconSide));
    _titleLabel->setFrame(CGRectMake(2, top + kIconSide + kGap, std::max<CGFloat>(0, size.width - 4), kTitleHeight));
}

void SASeverCell::setModel(SASeverModel_item::Ptr model) {
    _model = std::move(model);
    _titleLabel->setText(_model ? _model->title : std::string());
    UIImageViewWebCache::sd_setImageWithURL(_icon, NSURL::URLWithString(_model ? _model->photoUrl : std::string()));
}

void SASeverCell::tapped() {
    if (_clicked) _clicked(_model);
}
