/*
 * Builds one table row and fills it from either a personal message or a to-do. Its subviews are
 * created once in initWithStyle and get their frames in layoutSubviews, so whatever changes the
 * text or the edit state asks for a new layout. Each model setter drops the other model, which
 * keeps a reused row from holding both. A tap on the selection box goes through selButtonAction
 * into the message and then to the delegate.
 */
#include "messagecenter/SAMessagePersonalCell.h"

#include <algorithm>

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVLine.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/tools/SATimeSliderTools.h"
#include "messages/list/SAMessageListParts.h"

namespace {

// The pattern both setters hand to formatTime for reading createTime; the shorter patterns beside
// it are for display.
constexpr const char* kPersonalServiceTimeFormat = "yyyy-MM-dd HH:mm:ss";

// The frame starts at zero because layoutSubviews places the label once the row's size is known.
UILabel::Ptr personalCellLabel(CGFloat size, const char* colour) {
    auto made = UILabel::labelWithFrame(CGRectZero);
    made->setFont(UIFont::systemFontOfSize(size));
    made->setTextColor(LVColor::lv_colorWithHexString(colour));
    return made;
}

}  // namespace

void SAMessagePersonalCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    _iconImageView = UIImageView::imageViewWithImage(UIImage::imageNamed("msg_persional_icon"));
    _nameLab = personalCellLabel(16, "#4A4B5B");
    _nameLab->setNumberOfLines(2);
    _dateLab = personalCellLabel(12, "#999999");
    _redDot = SAMessageListParts::makeUnreadDot();
    _selectBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _selectBtn->setBackgroundColor(UIColor::clearColor());
    _selectBtn->setImage(UIImage::imageNamed("inputbox_normal"), UIControlStateNormal);
    _selectBtn->setImage(UIImage::imageNamed("inputbox_selected"), UIControlStateSelected);
    // Negative insets widen the touch area: a box 16 points wide answers over 16 + 12 + 12 = 40
    // points.
    LVButton::setLv_touchAreaInsets(_selectBtn, UIEdgeInsetsMake(-12, -12, -12, -12));
    _selectBtn->setHidden(true);
    // The cell owns the button and the button keeps this handler, so a strong capture would be a
    // cycle that keeps the cell alive.
    auto weak = NSWeak<SAMessagePersonalCell>(this);
    _selectBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        auto cell = weak.lock();
        if (auto button = std::dynamic_pointer_cast<UIButton>(sender); cell && button) cell->selButtonAction(button);
    }, UIControlEventTouchUpInside, "selButtonAction:");
    // The list type is spelled out because the views have different pointer types. The dot comes
    // after the icon and is therefore drawn on top of it.
    for (const UIView::Ptr& view : std::initializer_list<UIView::Ptr>{_iconImageView, _nameLab, _dateLab, _redDot, _selectBtn})
        contentView()->addSubview(view);
    LVLine::addBottomLine(self<UIView>());
}

// Works from left to right, and the box is placed before the text because the text's right limit
// is read from its frame. If lvAdaptedWidth returned its argument unchanged, a 375-point row would
// have the icon at 15 to 65, text from 75 and the box at 344. The text is then 285 wide normally
// and 259 in edit mode.
void SAMessagePersonalCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    const CGFloat icon = lvAdaptedWidth(50);
    _iconImageView->setFrame(CGRectMake(lvAdaptedWidth(15), (size.height - icon) / 2, icon, icon));
    const CGRect iconFrame = _iconImageView->frame();
    const CGFloat box = lvAdaptedWidth(16);
    _selectBtn->setFrame(CGRectMake(size.width - lvAdaptedWidth(15) - box, (size.height - box) / 2, box, box));
    const CGFloat textX = CGRectGetMaxX(iconFrame) + lvAdaptedWidth(10);
    // In edit mode the text stops short of the selection box instead of running under it.
    const CGFloat textRight = _selectBtn->isHidden() ? size.width - lvAdaptedWidth(15)
                                                     : CGRectGetMinX(_selectBtn->frame()) - lvAdaptedWidth(10);
    const CGFloat textWidth = std::max<CGFloat>(0, textRight - textX);
    // The height of 1e4 is a practically open limit; the name is held to two lines by its
    // numberOfLines.
    const CGSize name = _nameLab->sizeThatFits(CGSizeMake(textWidth, 1e4));
    _nameLab->setFrame(CGRectMake(textX, CGRectGetMinY(iconFrame), textWidth, name.height));
    const CGSize date = _dateLab->sizeThatFits(CGSizeMake(textWidth, 1e4));
    _dateLab->setFrame(CGRectMake(textX, CGRectGetMaxY(_nameLab->frame()) + lvAdaptedWidth(6), textWidth, date.height));
    const CGFloat dot = lvAdaptedWidth(8);
    // The dot sits inside the icon's top right corner, ending 4 adapted points before its right
    // edge.
    _redDot->setFrame(CGRectMake(CGRectGetMaxX(iconFrame) - lvAdaptedWidth(4) - dot, CGRectGetMinY(iconFrame) + lvAdaptedWidth(1),
                                 dot, dot));
}

// A null model clears both references and returns early, leaving the labels as they were.
void SAMessagePersonalCell::setMessageModel(SAMessagePersonalModel::Ptr model) {
    _messageModel = std::move(model);
    _todoModel.reset();
    if (!_messageModel) return;
    const SAMessagePersonalModel& message = *_messageModel;
    _nameLab->setText(message.msgContent);
    _redDot->setHidden(message.readStatus != "UNREAD");
    // In edit mode the month and day are left out. The pattern is picked here, so a later
    // setIsEdit does not rewrite a time already shown.
    _dateLab->setText(SATimeSliderTools::formatTime(message.createTime, kPersonalServiceTimeFormat,
                                                    _isEdit ? "HH:mm:ss" : "MM/dd HH:mm:ss"));
    _selectBtn->setSelected(message.isSelect);
    setNeedsLayout();
}

void SAMessagePersonalCell::setTodoModel(SAMessagePersonalTodoModel::Ptr model) {
    _todoModel = std::move(model);
    // With the message gone, a tap on the box cannot write isSelect into the message this row
    // showed before.
    _messageModel.reset();
    if (!_todoModel) return;
    _nameLab->setText(_todoModel->content);
    _redDot->setHidden(false);
    _dateLab->setText(SATimeSliderTools::formatTime(_todoModel->createTime, kPersonalServiceTimeFormat, "MM/dd HH:mm:ss"));
    setNeedsLayout();
}

// The new layout is needed because the text width depends on whether the box is hidden.
void SAMessagePersonalCell::setIsEdit(bool isEdit) {
    _isEdit = isEdit;
    _selectBtn->setHidden(!isEdit);
    setNeedsLayout();
}

// Flips the button first and takes the new state from it. The message is updated before the
// delegate is told, so a delegate that looks at the model finds the new value. The delegate gets
// the path last given to setIndexPath, which has to be kept current when rows are reused.
void SAMessagePersonalCell::selButtonAction(const UIButton::Ptr& sender) {
    if (!sender) return;
    sender->setSelected(!sender->isSelected());
    const bool state = sender->isSelected();
    if (_messageModel) _messageModel->isSelect = state;
    if (auto delegate = _deleagete.lock()) delegate->selectItemIndex(_indexPath, state);
}
