/*
 * Draws a storage row: title, used and total amounts, a usage bar, and the used and free amounts
 * below it. setObj() reads either of two storage models, whose sizes are texts in megabytes, turns
 * them into _ratio and the label texts, and asks for a layout. layoutSubviews() then turns _ratio
 * into the width of the fill, so the two must stay paired. The bar and the lower labels are built
 * on first use and kept.
 */
#include "settings/storage/SANimbravaSdInfoCell.h"

#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "settings/cloud/SADeviceStorageDetailCell.h"
#include "settings/storage/SAOneRecevieData_nStorage.h"
#include "settings/storage/SASecondSDInfoModel.h"

namespace {

constexpr CGFloat kSdInfoMargin = 15;
// The corner radius of 3 used for the bar and its fill is half this height, which gives round
// ends; change them together.
constexpr CGFloat kSdInfoBarHeight = 6;

UIFont::Ptr sdInfoFont(CGFloat size) {
    auto font = UIFont::fontWithName("PingFangSC-Regular", size);
    // The named font may be missing on the system; the system font of the same size takes its
    // place.
    return font ? font : UIFont::systemFontOfSize(size);
}

UIColor::Ptr sdInfoRGB(int red, int green, int blue) { return UIColor::colorWithRed(red / 255.0, green / 255.0, blue / 255.0, 1); }

// The grey amounts under the bar.
std::shared_ptr<UILabel> sdInfoAmountLabel(NSTextAlignment alignment) {
    auto label = NSNew<UILabel>();
    label->setTextColor(sdInfoRGB(153, 153, 153));
    label->setFont(sdInfoFont(14));
    label->setTextAlignment(alignment);
    return label;
}

double sdInfoMegabytes(const std::string& text) {
    const double number = NSString::doubleValue(text);
    // A text that reads as infinity or NaN counts as 0, so it cannot spread into the ratio, the
    // labels and the frames.
    return std::isfinite(number) ? number : 0;
}

}  // namespace

void SANimbravaSdInfoCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SABaseListCell::initWithStyle(style, reuseIdentifier);
    contentView()->addSubview(titleLabel());
    contentView()->addSubview(rightLabel());
    contentView()->addSubview(bottomView());
    contentView()->addSubview(leftsizeLab());
    contentView()->addSubview(sizeLab());
    contentView()->addSubview(line());
}

const UIView::Ptr& SANimbravaSdInfoCell::bottomView() {
    if (!_bottomView) {
        _bottomView = NSNew<UIView>();
        _bottomView->setBackgroundColor(sdInfoRGB(246, 247, 250));
        _bottomView->layer()->setCornerRadius(3);
        _bottomView->setClipsToBounds(true);
        // The fill is a child of the track, so its frame is in the track's coordinates and is
        // clipped to the rounded ends.
        _bottomView->addSubview(progressView());
    }
    return _bottomView;
}

const UIView::Ptr& SANimbravaSdInfoCell::progressView() {
    if (!_progressView) {
        _progressView = NSNew<UIView>();
        _progressView->setBackgroundColor(sdInfoRGB(70, 178, 255));
        _progressView->layer()->setCornerRadius(3);
    }
    return _progressView;
}

const std::shared_ptr<UILabel>& SANimbravaSdInfoCell::leftsizeLab() {
    if (!_leftsizeLab) _leftsizeLab = sdInfoAmountLabel(NSTextAlignmentLeft);
    return _leftsizeLab;
}

const std::shared_ptr<UILabel>& SANimbravaSdInfoCell::sizeLab() {
    if (!_sizeLab) _sizeLab = sdInfoAmountLabel(NSTextAlignmentRight);
    return _sizeLab;
}

std::string SANimbravaSdInfoCell::amountText(double megabytes) {
    // The unit changes above 100 and not at 1024: 100 gives "100.00M", while 512 gives "0.50G".
    return megabytes > 100 ? NSString::stringWithFormat("%.2fG", megabytes / 1024) : NSString::stringWithFormat("%.2fM", megabytes);
}

void SANimbravaSdInfoCell::setObj(std::shared_ptr<NSObject> obj) {
    // A null object or one of another type leaves both at 0, so a reused cell shows zeros and not
    // the previous card's numbers.
    double used = 0, total = 0;
    if (auto disk = std::dynamic_pointer_cast<SASecondSDInfoModel_result_disk>(obj)) {
        used = sdInfoMegabytes(disk->usedMB);
        total = sdInfoMegabytes(disk->sizeMB);
    } else if (auto card = std::dynamic_pointer_cast<SAOneRecevieData_nStorage>(obj)) {
        used = sdInfoMegabytes(card->nUsedSize);
        total = sdInfoMegabytes(card->nTotalSize);
    }
    // The object is moved away here, so anything needed from it has to be read above.
    SABaseListCell::setObj(std::move(obj));
    // A device that reports more used than it holds gets a full bar and nothing free, never a bar past its end.
    _ratio = SADeviceStorageDetailCell::usedRatio(used, total);
    // Free space comes from the limited ratio and not from total minus used, so it cannot turn
    // negative. With 1500 used of 1024 the ratio is 1 and free is 0, though the right label still
    // shows "1.46G/1.00G".
    const double free = total > 0 ? total * (1 - _ratio) : 0;
    const std::string usedText = amountText(used);
    // The used part brings its own unit while the total is always in G: 50 of 32000 reads
    // "50.00M/31.25G".
    rightLabel()->setText(NSString::stringWithFormat("%@/%@G", usedText, NSString::stringWithFormat("%.2f", total / 1024)));
    leftsizeLab()->setText(
        NSString::stringWithFormat("%@%@  %.2f%%", NSLocalizedString("device_storaged_used", ""), usedText, _ratio * 100));
    sizeLab()->setText(NSString::stringWithFormat("%@%@", NSLocalizedString("device_storaged_canUsed", ""), amountText(free)));
    // The new ratio reaches the bar in layoutSubviews(); without this call a reused cell could
    // keep its old fill.
    setNeedsLayout();
}

void SANimbravaSdInfoCell::loadItem(const SAListBaseItem::Ptr& item, bool isLast) {
    if (item) titleLabel()->setText(item->title);
    // Shown again before setIsLast(), so a cell reused from another position starts from a visible
    // line and setIsLast() has the last word.
    line()->setHidden(false);
    setIsLast(isLast);
}

void SANimbravaSdInfoCell::layoutSubviews() {
    SABaseListCell::layoutSubviews();
    // Widths follow the screen, not the cell, so the row is meant to span the full screen width.
    // Going down, the title ends at 31, the bar covers 46 to 52 and the amounts 70 to 86, so the
    // row needs a height of at least 86.
    const CGFloat width = lvScreenWidth();
    titleLabel()->setFrame(CGRectMake(kSdInfoMargin, 15, 200, 16));
    rightLabel()->setFrame(CGRectMake(width - kSdInfoMargin - 200, 15, 200, 16));
    const CGRect bar = CGRectMake(kSdInfoMargin, CGRectGetMaxY(titleLabel()->frame()) + 15, width - 2 * kSdInfoMargin, kSdInfoBarHeight);
    bottomView()->setFrame(bar);
    const CGFloat filled = _ratio * bar.size.width;
    // On a 375 wide screen the bar is 345, and a ratio of 0.25 fills 86.25. An empty card gets
    // 0.1, so the fill never has zero width.
    progressView()->setFrame(CGRectMake(0, 0, filled > 0 ? filled : 0.1, kSdInfoBarHeight));
    leftsizeLab()->setFrame(CGRectMake(kSdInfoMargin, CGRectGetMaxY(bar) + 18, 200, 16));
    sizeLab()->setFrame(CGRectMake(width - kSdInfoMargin - 200, CGRectGetMaxY(bar) + 18, 200, 16));
    // Keeps the separator above the other subviews whatever order they were added in.
    contentView()->bringSubviewToFront(line());
}
