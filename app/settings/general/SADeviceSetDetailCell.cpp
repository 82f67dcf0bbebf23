/*
 * Draws one settings row and writes its switch back. The subviews are made once; setModel then
 * fills them in two passes, first from the row's table entry and then from SADeviceSetSummary,
 * whose answers win. The layout follows from which views are hidden and from the margin chosen
 * there. A tap on the switch goes the other way: the new state is stored in the row's dictionaries
 * and the delegate gets the switch's index.
 */
#include "settings/general/SADeviceSetDetailCell.h"

#include "settings/general/SADeviceSetSummary.h"

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

namespace {

UIColor::Ptr detailCellHex(const char* text) { return LVColor::lv_colorWithHexString(text); }

// An empty key stays an empty text instead of being looked up.
std::string detailCellLocalized(const std::string& key) { return key.empty() ? key : NSLocalizedString(key, ""); }

}  // namespace

void SADeviceSetDetailCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SADeviceInfoBaseCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setBackgroundColor(UIColor::whiteColor());
    _nameLab = NSNew<UILabel>();
    _nameLab->setTextColor(detailCellHex("#333333"));
    _nameLab->setFont(UIFont::systemFontOfSize(15));
    contentView()->addSubview(_nameLab);
    _tipsLab = NSNew<UILabel>();
    _tipsLab->setTextColor(detailCellHex("#999999"));
    _tipsLab->setFont(UIFont::systemFontOfSize(11));
    contentView()->addSubview(_tipsLab);
    _rightLab = NSNew<UILabel>();
    _rightLab->setTextColor(detailCellHex("#999999"));
    _rightLab->setFont(UIFont::systemFontOfSize(14));
    _rightLab->setTextAlignment(NSTextAlignmentRight);
    contentView()->addSubview(_rightLab);
    _switchBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _switchBtn->setImage(UIImage::imageNamed("home_switch_off"), UIControlStateNormal);
    _switchBtn->setImage(UIImage::imageNamed("home_switch_on"), UIControlStateSelected);
    _switchBtn->setAccessibilityIdentifier("deviceSetSwitch");
    // The cell owns the button, so a strong capture in the button's action would keep the cell
    // alive through its own subview.
    auto weak = NSWeak<SADeviceSetDetailCell>(this);
    _switchBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto cell = weak.lock()) cell->switchClick();
    }, UIControlEventTouchUpInside, "switchClick:");
    contentView()->addSubview(_switchBtn);
    _directImgView = NSNew<UIImageView>();
    _directImgView->setImage(UIImage::imageNamed("cell_arrow"));
    contentView()->addSubview(_directImgView);
    _bottomView = NSNew<UIView>();
    _bottomView->setBackgroundColor(detailCellHex("#EDEDEE"));
    contentView()->addSubview(_bottomView);
}

// Cells are reused, so texts, flags and margin are all set anew for a row. A null row is stored,
// but the cell keeps what it drew before.
void SADeviceSetDetailCell::setModel(SADeviceSetModel::Ptr model) {
    SADeviceInfoBaseCell::setModel(model);
    if (!model) return;
    _nameLab->setText(detailCellLocalized(model->title));
    _tipsLab->setText(detailCellLocalized(model->tips));
    _tipsLab->setHidden(!model->isShowTips);
    _switchBtn->setSelected(model->switchType);
    _switchBtn->setHidden(!model->isShowSwitch);
    _rightLab->setText(detailCellLocalized(model->rightTitle));
    _rightLab->setHidden(!model->isShowRightTitle);
    // Back to the default first, or a reused cell would keep the -10 or 40 of the row it showed
    // earlier.
    _rightLabRightCons = 10;
    _directImgView->setHidden(!model->isShowRightIcon);
    _bottomView->setHidden(model->isHiddenLine);
    SADeviceSetSummary::Content content = SADeviceSetSummary::contentOf(*model);
    // These tests ask whether the summary gave an answer, not what it is: a switchOn holding false
    // still turns the switch off, while an unset one leaves the table's value.
    if (content.switchOn) _switchBtn->setSelected(*content.switchOn);
    if (content.rightText) _rightLab->setText(*content.rightText);
    if (content.nameText) _nameLab->setText(*content.nameText);
    if (content.tipsShown) _tipsLab->setHidden(!*content.tipsShown);
    if (content.arrowShown) _directImgView->setHidden(!*content.arrowShown);
    if (content.rightLabRightCons) _rightLabRightCons = *content.rightLabRightCons;
    // The frames depend on the hidden flags and the margin just set, so they must be worked out
    // again.
    setNeedsLayout();
}

void SADeviceSetDetailCell::switchClick() {
    // The button flips before the row is looked at, so it changes on screen even when there is no
    // row to write to.
    _switchBtn->setSelected(!_switchBtn->isSelected());
    auto row = model();
    if (!row) return;
    // The state is stored before the delegate is called, so the delegate can already read it from
    // the row's dictionaries.
    const std::optional<NSInteger> index = SADeviceSetSummary::writeSwitch(*row, _switchBtn->isSelected());
    // A key outside the switch table is no switch the page knows: nothing is reported for it.
    if (!index) return;
    // The delegate is held weakly; if it is gone, the stored state stays but nobody is told.
    if (auto target = delegate()) target->deviceSetClick(*index);
}

std::string SADeviceSetDetailCell::lightAlarmLabelContent(const PlistValue& light) {
    return SADeviceSetSummary::lightAlarmText(light);
}

void SADeviceSetDetailCell::layoutSubviews() {
    SADeviceInfoBaseCell::layoutSubviews();
    CGSize size = contentView()->bounds().size;
    const bool tips = !_tipsLab->isHidden();
    // In a row 60 high with a hint, the name takes 10 to 32 and the hint starts at 32; without a
    // hint the name fills the height and is centred in it.
    _nameLab->setFrame(CGRectMake(15, tips ? size.height / 2 - 20 : 0, size.width / 2, tips ? 22 : size.height));
    _tipsLab->setFrame(CGRectMake(15, size.height / 2 + 2, size.width - 30, 16));
    _directImgView->setFrame(CGRectMake(size.width - 31, (size.height - 16) / 2, 16, 16));
    _switchBtn->setFrame(CGRectMake(size.width - 15 - 51, (size.height - 31) / 2, 51, 31));
    // In a row 375 wide the text ends at 360 without the arrow, and at 375 - 31 - 10 = 334 with
    // it. The margin counts only while the arrow is shown; a negative one moves the text towards
    // the arrow.
    const CGFloat right = _directImgView->isHidden() ? size.width - 15 : size.width - 31 - _rightLabRightCons;
    _rightLab->setFrame(CGRectMake(size.width / 2, 0, std::max<CGFloat>(0, right - size.width / 2), size.height));
    _bottomView->setFrame(CGRectMake(15, size.height - 0.5, size.width - 15, 0.5));
}
