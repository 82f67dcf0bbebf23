/*
 * Builds and places the parts of an alarm row and leaves the texts and pictures to the subclass.
 * buildRow has to run first, because placeRow and the check box's tap work on the views it
 * creates. placeRow works inwards from the right edge, so the edit flag moves the picture and
 * narrows the text column it returns. clipLengthText stands apart and needs no cell.
 */
#include "messages/list/SAMessageAlarmRowCell.h"

#include <algorithm>

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVLine.h"
#include "QuartzCore/CAGradientLayer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/categories/NSDate+Extension.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SATimeSliderTools.h"
#include "messages/list/SAMessageListParts.h"

void SAMessageAlarmRowCell::buildRow(const UIView::Ptr& parent, const std::string& pictureIdentifier) {
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    _iconImageView = UIImageView::imageViewWithImage(nullptr);
    _deviceLab = UILabel::labelWithFrame(CGRectZero);
    _deviceLab->setFont(UIFont::systemFontOfSize(16));
    _deviceLab->setTextColor(LVColor::lv_colorWithHexString("#4A4B5B"));
    _dateLab = UILabel::labelWithFrame(CGRectZero);
    _dateLab->setFont(UIFont::systemFontOfSize(14));
    _dateLab->setTextColor(LVColor::lv_colorWithHexString("#999999"));
    _imagecView = UIView::viewWithFrame(CGRectZero);
    _warnImageView = UIImageView::imageViewWithImage(nullptr);
    _warnImageView->setClipsToBounds(true);
    _warnImageView->setAccessibilityIdentifier(pictureIdentifier);
    // The strip is set in plain points within the picture holder: 1 to 89 across and 35 to 53
    // down, a point inside a 90 by 54 picture.
    _blurView = UIView::viewWithFrame(CGRectMake(1, 35, 88, 18));
    _blurView->layer()->setCornerRadius(4);
    _blurView->setClipsToBounds(true);
    _blurView->layer()->addSublayer(SACommonTools::colorGradient(
        _blurView, {UIColor::colorWithWhite(0, 0), UIColor::colorWithWhite(0, 0.5)}, CGPointMake(0.5, 0),
        CGPointMake(0.5, 1), {0, 1}));
    _timeLab = UILabel::labelWithFrame(CGRectZero);
    _timeLab->setFont(UIFont::systemFontOfSize(10));
    _timeLab->setTextColor(LVColor::lv_colorWithHexString("#ffffff"));
    _timeLab->setHidden(true);
    _redDot = SAMessageListParts::makeUnreadDot();
    _selectBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _selectBtn->setBackgroundColor(UIColor::clearColor());
    _selectBtn->setImage(UIImage::imageNamed("inputbox_normal"), UIControlStateNormal);
    _selectBtn->setImage(UIImage::imageNamed("inputbox_selected"), UIControlStateSelected);
    LVButton::setLv_touchAreaInsets(_selectBtn, UIEdgeInsetsMake(-12, -12, -12, -12));
    // The cell owns the button and the button keeps this closure, so a strong pointer here would
    // be a cycle that keeps the cell alive.
    std::weak_ptr<SAMessageAlarmRowCell> weak = NSWeak<SAMessageAlarmRowCell>(this);
    _selectBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto cell = weak.lock()) cell->selButtonAction();
    }, UIControlEventTouchUpInside);
    _imagecView->addSubview(_warnImageView);
    _imagecView->addSubview(_blurView);
    // The order sets the stacking: the dot comes after the icon and the clip length after the
    // picture, so both are drawn on top.
    for (const UIView::Ptr& view : std::initializer_list<UIView::Ptr>{_iconImageView, _deviceLab, _dateLab, _selectBtn,
                                                                       _imagecView, _redDot, _timeLab})
        parent->addSubview(view);
    LVLine::addBottomLine(self<UIView>());
}

// Sets no frame for the device and date labels; the caller places those from the returned column,
// whose iconY and icon let it line them up with the icon.
SAMessageAlarmRowCell::TextColumn SAMessageAlarmRowCell::placeRow(CGFloat textGap, CGFloat lengthInset) {
    const CGSize size = bounds().size;
    TextColumn column;
    column.icon = lvAdaptedWidth(50);
    column.iconY = (size.height - column.icon) / 2;
    _iconImageView->setFrame(CGRectMake(lvAdaptedWidth(15), column.iconY, column.icon, column.icon));
    // The check box pins the picture: 15 from the right outside edit mode, 15 + 16 + 14 in it.
    const CGFloat box = _isEdit ? lvAdaptedWidth(16) : 0, gap = _isEdit ? lvAdaptedWidth(14) : 0;
    // At scale 1 on a row 375 wide, boxX is 360 and the picture starts at 270 outside edit mode;
    // in it they are 344 and 240. Outside edit mode the box has zero width.
    const CGFloat boxX = size.width - lvAdaptedWidth(15) - box;
    _selectBtn->setFrame(CGRectMake(boxX, (size.height - lvAdaptedWidth(16)) / 2, box, lvAdaptedWidth(16)));
    const CGFloat pictureW = lvAdaptedWidth(90), pictureH = lvAdaptedWidth(54);
    const CGFloat pictureX = boxX - gap - pictureW;
    _imagecView->setFrame(CGRectMake(pictureX, (size.height - pictureH) / 2, pictureW, pictureH));
    _warnImageView->setFrame(_imagecView->bounds());
    column.x = CGRectGetMaxX(_iconImageView->frame()) + textGap;
    // With the same row and a textGap of 10, the column starts at 75 and is 183 wide, or 153 in
    // edit mode. A row too narrow for any text gives 0, not a negative width.
    column.width = std::max<CGFloat>(0, pictureX - lvAdaptedWidth(12) - column.x);
    const CGSize timeSize = _timeLab->sizeThatFits(CGSizeMake(pictureW, pictureH));
    // The label is a sibling of the picture holder, not its child, so the holder's right and
    // bottom edges are taken in the parent's coordinates. The text must be set before this call,
    // as its size fixes the origin.
    _timeLab->setFrame(CGRectMake(CGRectGetMaxX(_imagecView->frame()) - lengthInset - timeSize.width,
                                  CGRectGetMaxY(_imagecView->frame()) - lengthInset - timeSize.height, timeSize.width,
                                  timeSize.height));
    const CGFloat dot = lvAdaptedWidth(8);
    // The dot overlaps the icon's upper right corner: at scale 1 the icon spans 15 to 65 and the
    // dot 53 to 61.
    _redDot->setFrame(CGRectMake(CGRectGetMaxX(_iconImageView->frame()) - lvAdaptedWidth(4) - dot,
                                 CGRectGetMinY(_iconImageView->frame()) + lvAdaptedWidth(1), dot, dot));
    return column;
}

// Moves nothing by itself; the new positions appear when the next layout pass reaches placeRow.
void SAMessageAlarmRowCell::setIsEdit(bool isEdit) {
    _isEdit = isEdit;
    setNeedsLayout();
}

// The box flips first, so the model and the delegate both get the new state. A missing model or a
// delegate that has gone skips its own step only.
void SAMessageAlarmRowCell::selButtonAction() {
    _selectBtn->setSelected(!_selectBtn->isSelected());
    if (_msgModel) _msgModel->isSelect = _selectBtn->isSelected();
    if (auto delegate = _deleagete.lock()) delegate->selectItemIndex(_indexPath, _selectBtn->isSelected());
}

std::string SAMessageAlarmRowCell::clipLengthText(const SAMessageModel::Ptr& model) {
    // The literal text "(null)" counts as a missing time, just like an empty one.
    if (!model || model->alarmTime.empty() || model->alarmTime == "(null)") return "00:00";
    const auto start = SATimeSliderTools::dateformString(model->alarmTime);
    const auto end = SATimeSliderTools::dateformString(SACommonTools::getStopTimeWithModelModel(model));
    if (!start || !end) return "00:00";
    // The start is moved back 5 s before the two are compared: an alarm at 10:00:00 that stops at
    // 10:00:20 counts as 25 s.
    return SACommonTools::convertTimeToString(NSDateExtension::compareWithOtherDate(*end, start->dateByAddingTimeInterval(-5)));
}
