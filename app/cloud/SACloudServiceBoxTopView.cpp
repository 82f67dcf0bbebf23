/*
 * Draws the head from three separate inputs, the open flag, the lock flag and the package model,
 * each with a setter that writes texts or hidden flags on subviews built once by setUI. The
 * setters use those subviews without checks, so initWithFrame must have run first. The lock setter
 * changes no label while the head is closed, so a caller showing a paused package opens the head
 * before locking it. layoutSubviews then places everything from measured text sizes, hidden labels
 * included, because some visible labels are positioned from hidden ones.
 */
#include "cloud/SACloudServiceBoxTopView.h"
#include "cloud/SACloudUnits.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXFoundation/NSAttributedString+LVAttributedString.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIFont+LVFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "cloud/SACloudStorageModel.h"
#include "common/tools/SATimeSliderTools.h"

UIColor::Ptr SACloudServiceBoxTopView::darkGold() {
    // Built on the first call; later calls hand out the same shared colour object instead of
    // parsing the hex string again.
    static const UIColor::Ptr color = LVColor::lv_colorWithHexString("#3B2905");
    return color;
}

UILabel::Ptr SACloudServiceBoxTopView::makeLabel(const UIFont::Ptr& font, const UIColor::Ptr& color) {
    auto label = NSNew<UILabel>();
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

UILabel::Ptr SACloudServiceBoxTopView::makeBadge(const std::string& text) {
    auto badge = makeLabel(cloudScaledFont(12), LVColor::lv_colorWithHexString("#ffffff"));
    // Only the size matters here: layoutSubviews reads it back from the badge's bounds and just
    // moves the badge, so a different badge size is set on this line.
    badge->setFrame(CGRectMake(0, 0, lvAdaptedWidth(46), lvAdaptedWidth(18)));
    badge->setTextAlignment(NSTextAlignmentCenter);
    // 59, 41 and 5 are the 3B, 29 and 05 of darkGold written as fractions of 255, at 30% opacity.
    // A change of the box's gold has to be made in both places.
    badge->setBackgroundColor(UIColor::colorWithRed(59 / 255.0, 41 / 255.0, 5 / 255.0, 0.3));
    // Half of the 18 height, which gives fully round ends. The clipping on the next line makes the
    // background follow the corners.
    badge->layer()->setCornerRadius(lvAdaptedWidth(9));
    badge->setClipsToBounds(true);
    badge->setText(text);
    return badge;
}

std::string SACloudServiceBoxTopView::dayText(const std::string& time, int64_t days) {
    // A time that does not parse gives no date, so nothing is added to it and the text stays empty.
    const auto date = SATimeSliderTools::dateformString(time);
    if (!date) return {};
    // Zero days skips the day arithmetic and formats the parsed date itself. The pattern has no
    // hours, so the time of day is dropped either way.
    return LVDate::lv_getDateStringWithDate(days ? LVDate::lv_getDaysDateWithDate(*date, days) : *date, "yyyy-MM-dd");
}

NSAttributedString SACloudServiceBoxTopView::dayCountsText(int64_t expireDays, int64_t validDays,
                                                           const UIFont::Ptr& font, const UIColor::Ptr& color) {
    // A package of 30 days with 12 still valid gives 18 used days.
    const int64_t used = expireDays - validDays;
    // The localized format receives the used days first and the valid days second, both as long,
    // so every translation must keep that order and that integer width.
    const std::string text =
        NSString::stringWithFormat(NSLocalizedString("cloud_service_times", ""), long(used), long(validDays));
    NSMutableAttributedString counts(text);
    // The base font and colour cover the whole text first. The larger font is added afterwards on
    // the number alone and replaces the base font there; the other order would wipe out the
    // emphasis.
    counts.addAttribute(NSFontAttributeName, font, NSMakeRange(0, counts.length()));
    counts.addAttribute(NSForegroundColorAttributeName, color, NSMakeRange(0, counts.length()));
    const NSRange range = NSString::rangeOfString(text, NSString::stringWithFormat("%ld", long(used)));
    // A translation that does not print the used days leaves nothing to enlarge, and the evenly
    // styled text is returned as it is.
    if (range.location == NSNotFound || range.length == 0) return counts;
    counts.addAttribute(NSFontAttributeName, cloudScaledFont(18, UIFontWeightMedium), range);
    return counts;
}

void SACloudServiceBoxTopView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // Stored before setUI, which gives this frame to the background image. setIsOpen comes last
    // because it writes to labels that setUI creates.
    _creationFrame = frame;
    setUI();
    setIsOpen(false);
}

void SACloudServiceBoxTopView::setUI() {
    const UIColor::Ptr gold = darkGold();
    _backImageView = UIImageView::imageViewWithImage(UIImage::imageNamed("cloud_s_service_box"));
    _backImageView->setFrame(_creationFrame);
    // Image views ignore touches by default; this lets the background take part in hit testing.
    _backImageView->setUserInteractionEnabled(true);
    addSubview(_backImageView);

    _iconImageView = UIImageView::imageViewWithImage(UIImage::imageNamed("cloud_s_device_icon"));
    addSubview(_iconImageView);

    _stateLab = makeBadge(NSLocalizedString("cloud_service_off", ""));
    addSubview(_stateLab);

    _nameLab = makeLabel(cloudScaledFont(21, UIFontWeightBold), gold);
    _nameLab->setNumberOfLines(2);
    _nameLab->setLineBreakMode(NSLineBreakByCharWrapping);
    addSubview(_nameLab);

    _titleLab = makeLabel(cloudScaledFont(16, UIFontWeightBold), gold);
    _blockLab = makeLabel(cloudScaledFont(16, UIFontWeightBold), gold);
    _dateLab = makeLabel(cloudScaledFont(13), gold);
    _infoLab = makeLabel(cloudScaledFont(13), gold);
    _tipsLab = makeLabel(cloudScaledFont(14), gold);
    _tipsLab->setNumberOfLines(2);
    _tipsLab->setText(NSLocalizedString("cloud_service_off_tips", ""));
    _pauseLabel = makeLabel(cloudScaledFont(12), gold);
    _pauseLabel->setTextAlignment(NSTextAlignmentCenter);
    _pauseLabel->setText(NSLocalizedString("func_pause", ""));
    // All six start hidden, so nothing shows until a setter asks for it. initWithFrame closes the
    // head right after, which brings up the tip.
    for (const auto& label : {_titleLab, _blockLab, _dateLab, _infoLab, _tipsLab, _pauseLabel}) {
        label->setHidden(true);
        addSubview(label);
    }

    // Over the box image's top-left corner, so it comes last.
    _giveImageView = UIImageView::imageViewWithImage(UIImage::imageNamed("cloud_s_service_state1"));
    _giveImageView->setHidden(true);
    addSubview(_giveImageView);
    _giveLab = makeLabel(LVFont::lv_fitSystemFontOfSize(11), LVColor::lv_colorWithHexString("#ffffff"));
    _giveLab->setTextAlignment(NSTextAlignmentCenter);
    _giveLab->setText(NSLocalizedString("cloud_service_gift", ""));
    _giveLab->setHidden(true);
    addSubview(_giveLab);
}

// The title, end date and day counts are shown as one group, and the tip is their opposite, so the
// two never appear together after this call. Swapping the title for the paused name is left to
// setIsLocked.
void SACloudServiceBoxTopView::setIsOpen(bool isOpen) {
    _isOpen = isOpen;
    _stateLab->setText(NSLocalizedString(isOpen ? "cloud_service_on" : "cloud_service_off", ""));
    _titleLab->setHidden(!isOpen);
    _dateLab->setHidden(!isOpen);
    _infoLab->setHidden(!isOpen);
    _tipsLab->setHidden(isOpen);
    // setIsLocked stores its flag even while the head is closed, so reading the stored flag here
    // picks up a lock set during that time.
    _pauseLabel->setHidden(!_isLocked);
}

void SACloudServiceBoxTopView::setIsLocked(bool isLocked) {
    _isLocked = isLocked;
    // The flag is already stored at this point; only the labels are left alone while no package is
    // in effect.
    if (!_isOpen) return;
    _pauseLabel->setHidden(!isLocked);
    // The paused name and the plain title take the same place above the date, so one is hidden
    // exactly when the other is shown.
    _blockLab->setHidden(!isLocked);
    _titleLab->setHidden(isLocked);
}

void SACloudServiceBoxTopView::setItemModel(std::shared_ptr<SACloudStorageModel> itemModel) {
    _itemModel = std::move(itemModel);
    // A default-made model stands in for a null one, so the lines below need no null checks and a
    // cleared model overwrites the texts of the previous package.
    static const SACloudStorageModel kNone;
    const SACloudStorageModel& model = _itemModel ? *_itemModel : kNone;
    _giveImageView->setHidden(model.freeFlag == 0);
    _giveLab->setHidden(model.freeFlag == 0);
    _titleLab->setText(model.storageName);
    _blockLab->setText(NSString::stringWithFormat(NSLocalizedString("cloud_service_pause", ""), model.storageName));
    // The end date is the enable time moved on by the full length of the package, not by the days
    // left. An enable time that does not parse leaves the date part of the sentence empty.
    _dateLab->setText(NSString::stringWithFormat(NSLocalizedString("cloud_service_enddate", ""),
                                                 dayText(model.enableTime, model.expireDays)));
    _infoLab->setAttributedText(dayCountsText(model.expireDays, model.validDays, _infoLab->font(), darkGold()));
    _pauseLabel->setHidden(!_isLocked);
    // The frames depend on the measured texts, so new texts need a new layout pass.
    setNeedsLayout();
}

void SACloudServiceBoxTopView::layoutSubviews() {
    UIView::layoutSubviews();
    // A height no text reaches, so sizeThatFits is limited by the width alone.
    constexpr CGFloat kUnbounded = 1e6;
    const CGFloat width = bounds().size.width;
    const CGFloat margin = lvAdaptedWidth(37);
    _backImageView->setFrame(_creationFrame);

    _iconImageView->setFrame(CGRectMake(margin, lvAdaptedWidth(20), lvAdaptedWidth(22), lvAdaptedWidth(36)));
    const CGRect icon = _iconImageView->frame();
    const CGFloat iconMid = CGRectGetMidY(icon);

    const CGSize badge = _stateLab->bounds().size;
    // Flush with the right margin and centred on the icon's middle. Taking lvAdaptedWidth as 1:1
    // and a width of 375, x is 375 - 37 - 46 = 292.
    _stateLab->setFrame(CGRectMake(width - margin - badge.width, iconMid - badge.height / 2, badge.width, badge.height));
    const CGRect state = _stateLab->frame();

    const CGFloat nameLeft = CGRectGetMaxX(icon) + lvAdaptedWidth(8);
    // The name gets what is left between icon and badge. With the same numbers it starts at 37 +
    // 22 + 8 = 67 and is 292 - 12 - 67 = 213 wide. The clamp keeps a very narrow view from giving
    // a negative width.
    const CGFloat nameWidth = std::max<CGFloat>(0, CGRectGetMinX(state) - lvAdaptedWidth(12) - nameLeft);
    const CGFloat nameHeight = _nameLab->sizeThatFits(CGSizeMake(nameWidth, kUnbounded)).height;
    _nameLab->setFrame(CGRectMake(nameLeft, iconMid - nameHeight / 2, nameWidth, nameHeight));

    const CGFloat textWidth = std::max<CGFloat>(0, width - 2 * margin);
    // Measures a label within the given room and caps the width at that room, since a single-line
    // label may report more than it was offered.
    auto fit = [](const UILabel::Ptr& label, CGFloat room) {
        const CGSize size = label->sizeThatFits(CGSizeMake(room, kUnbounded));
        return CGSizeMake(std::min(size.width, room), size.height);
    };
    const CGSize title = fit(_titleLab, textWidth);
    _titleLab->setFrame(CGRectMake(margin, CGRectGetMaxY(icon) + lvAdaptedWidth(36), title.width, title.height));
    // Measured before the date because the day counts have first claim on the shared line. With
    // 301 of text width and counts 120 wide, the date may use at most 181.
    const CGSize info = fit(_infoLab, textWidth);
    const CGSize date = fit(_dateLab, std::max<CGFloat>(0, textWidth - info.width));
    _dateLab->setFrame(CGRectMake(margin, CGRectGetMaxY(_titleLab->frame()) + lvAdaptedWidth(8), date.width, date.height));
    const CGFloat dateMid = CGRectGetMidY(_dateLab->frame());
    _infoLab->setFrame(CGRectMake(width - margin - info.width, dateMid - info.height / 2, info.width, info.height));
    // Anchored from the date upwards, not from the icon down. The date lies 8 below the title, so
    // the paused name's bottom edge lands where the title's does, even if it is taller.
    const CGSize block = fit(_blockLab, textWidth);
    _blockLab->setFrame(CGRectMake(margin, CGRectGetMinY(_dateLab->frame()) - lvAdaptedWidth(8) - block.height,
                                   block.width, block.height));

    const CGFloat tipsHeight = _tipsLab->sizeThatFits(CGSizeMake(textWidth, kUnbounded)).height;
    _tipsLab->setFrame(CGRectMake(margin, CGRectGetMaxY(icon) + lvAdaptedWidth(38), textWidth, tipsHeight));

    // Measured without a width limit and centred under the badge, so a long translation spreads
    // evenly to both sides.
    const CGSize pause = _pauseLabel->sizeThatFits(CGSizeMake(kUnbounded, kUnbounded));
    _pauseLabel->setFrame(CGRectMake(CGRectGetMidX(state) - pause.width / 2, CGRectGetMaxY(state) + 3, pause.width,
                                     pause.height));

    const CGRect box = _creationFrame;
    // Starts slightly left of and above the box so the ribbon overlaps its corner. It follows the
    // creation frame, as the background image does, not the current bounds.
    _giveImageView->setFrame(CGRectMake(CGRectGetMinX(box) - lvAdaptedWidth(2.2), CGRectGetMinY(box) - lvAdaptedHeight(0.5),
                                        lvAdaptedWidth(58), lvAdaptedWidth(23)));
    const CGRect ribbon = _giveImageView->frame();
    const CGSize gift = _giveLab->sizeThatFits(CGSizeMake(kUnbounded, kUnbounded));
    // Centred on the ribbon, then raised by 2.
    _giveLab->setFrame(CGRectMake(CGRectGetMidX(ribbon) - gift.width / 2,
                                  CGRectGetMidY(ribbon) - lvAdaptedWidth(2) - gift.height / 2, gift.width, gift.height));
}
