/*
 * Builds a list row whose card gets its size once, from the screen, and places the card's contents
 * by hand. Creation, layout passes and configDataWithTitle all go through layoutCard, which reads
 * the card's bounds, so cView must have its frame before the first call. Configuration sets the
 * picture, title, dot and corners together, so a reused cell keeps nothing of its earlier row.
 */
#include "mine/SAMineSingleCell.h"

#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+RectCorners.h"
#include "UIKit/UIFont.h"
#include "common/categories/UIColor+Extension.h"

namespace {
constexpr CGFloat kCardInset = 15;
constexpr CGFloat kDotSide = 7;
constexpr CGFloat kDotGap = 10;
}  // namespace

void SAMineSingleCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    contentView()->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));

    cView = NSNew<UIView>();
    cView->setBackgroundColor(UIColor::whiteColor());
    // The width comes from the screen because the cell may not have its final width yet; on a
    // screen 375 wide the card is 375 - 30 = 345.
    cView->setFrame(CGRectMake(kCardInset, 0, lvScreenWidth() - 2 * kCardInset, lvAdaptedWidth(62)));
    contentView()->addSubview(cView);

    iconImgView = NSNew<UIImageView>();
    cView->addSubview(iconImgView);

    nameLab = NSNew<UILabel>();
    nameLab->setFont(UIFont::systemFontOfSize(16));
    nameLab->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    cView->addSubview(nameLab);

    arrowImgView = NSNew<UIImageView>();
    arrowImgView->setImage(lvImageNamed("mine_arrow_icon"));
    cView->addSubview(arrowImgView);

    tipsLab = NSNew<UILabel>();
    tipsLab->setBackgroundColor(UIColorExtension::colorWithHexString("FF4C3C"));
    tipsLab->layer()->setCornerRadius(lvAdaptedWidth(3.5));
    tipsLab->setClipsToBounds(true);
    tipsLab->setHidden(true);
    cView->addSubview(tipsLab);
    layoutCard();
}

void SAMineSingleCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    layoutCard();
}

void SAMineSingleCell::layoutCard() {
    const CGSize card = cView->bounds().size;
    const CGFloat middle = card.height / 2;
    const CGFloat iconSide = lvAdaptedWidth(18), arrowSide = lvAdaptedWidth(12);
    iconImgView->setFrame(CGRectMake(lvAdaptedWidth(12), middle - iconSide / 2, iconSide, iconSide));
    arrowImgView->setFrame(
        CGRectMake(card.width - lvAdaptedWidth(12) - arrowSide, middle - arrowSide / 2, arrowSide, arrowSide));
    // The dot's place is reserved even while it is hidden, so the title's limit is the same with
    // and without it. With a card of 345 and a scale of 1, the arrow starts at 321 and the dot at
    // 321 - 10 - 7 = 304.
    tipsLab->setFrame(CGRectMake(arrowImgView->frame().origin.x - kDotGap - kDotSide, middle - kDotSide / 2, kDotSide, kDotSide));
    // Measured without a limit each time: the frame of an earlier layout (before the cell had its width) must
    // not cut the title short.
    const CGSize name = nameLab->sizeThatFits(CGSizeMake(10000, 10000));
    const CGFloat nameLeft = CGRectGetMaxX(iconImgView->frame()) + lvAdaptedWidth(10);
    // With those numbers the title starts at 12 + 18 + 10 = 40 and may take at most 304 - 40 =
    // 264; the inner max keeps a very narrow card from giving a negative width.
    const CGFloat nameWidth = std::min(name.width, std::max<CGFloat>(0, tipsLab->frame().origin.x - nameLeft));
    nameLab->setFrame(CGRectMake(nameLeft, middle - name.height / 2, nameWidth, name.height));
}

void SAMineSingleCell::configDataWithTitle(const std::string& title, const std::string& icon, unsigned rectCorners,
                                           bool isNew, bool noNeedCorners) {
    iconImgView->setImage(lvImageNamed(icon));
    nameLab->setText(title);
    tipsLab->setHidden(!isNew);
    // Runs after setText because the title's frame is measured from the text.
    layoutCard();
    // The card keeps the size it was made with, so the mask cut here needs no layout pass to cut it again.
    RectCorners::setRectCorners(cView, UIRectCorner(rectCorners), noNeedCorners ? 0 : lvAdaptedWidth(8));
}
