/*
 * Builds, fills and lays out one row of the connection-settings table. Creation makes the four
 * subviews once and wires the field and the eye button to the cell; filling then overwrites what
 * an earlier row left, since table cells are reused. The field carries the row's tag, which
 * decides the identifier, the hidden characters and the placeholder, and goes out with an edit so
 * that the delegate knows which value changed.
 */
#include "settings/SALinkSetCell.h"

#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

namespace {

// What scripts and tests tap to reach a row's field.
std::string fieldIdentifier(NSInteger tag) {
    switch (tag) {
    case SALinkSetModel::kNickName: return "linkSetNickName";
    case SALinkSetModel::kUserName: return "linkSetUser";
    case SALinkSetModel::kPassword: return "linkSetPassword";
    default: return "linkSetSerial";
    }
}

}  // namespace

void SALinkSetCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    _nameLabel = NSNew<UILabel>();
    _nameLabel->setFont(UIFont::systemFontOfSize(15));
    _nameLabel->setTextColor(UIColor::colorWithRed(51 / 255.0, 51 / 255.0, 51 / 255.0, 1));
    _textField = NSNew<UITextField>();
    _textField->setFont(UIFont::systemFontOfSize(15));
    _textField->setClearButtonMode(UITextFieldViewModeWhileEditing);
    // The cell owns the field and the button, and they keep these callbacks, so a strong pointer
    // here would form a cycle that keeps the cell alive.
    auto weak = NSWeak<SALinkSetCell>(this);
    _textField->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto cell = weak.lock()) cell->editingAction();
    }, UIControlEventEditingChanged, "editingAction:");
    _showButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _showButton->setImage(UIImage::imageNamed("field_look_off"), UIControlStateNormal);
    _showButton->setImage(UIImage::imageNamed("field_look_on"), UIControlStateSelected);
    _showButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto cell = weak.lock()) cell->secretAction();
    }, UIControlEventTouchUpInside, "secretAction:");
    _showButton->setAccessibilityIdentifier("linkSetEye");
    _lineView = NSNew<UIView>();
    _lineView->setBackgroundColor(UIColor::colorWithRed(237 / 255.0, 237 / 255.0, 238 / 255.0, 1));
    for (const UIView::Ptr& view : std::initializer_list<UIView::Ptr>{_nameLabel, _textField, _showButton, _lineView})
        contentView()->addSubview(view);
}

// Properties that do not apply to the row are reset rather than skipped, because a reused cell
// still holds the previous row's; a null model changes nothing.
void SALinkSetCell::setContentWithModel(const SALinkSetModel::Ptr& model) {
    if (!model) return;
    _nameLabel->setText(model->title);
    _textField->setText(model->contentText);
    _textField->setEnabled(model->isEdit);
    _textField->setTag(model->kTag);
    _textField->setAccessibilityIdentifier(fieldIdentifier(model->kTag));
    // Hiding goes by the tag, while the eye button's visibility goes by isSecret, so a secret row
    // with another tag would show plain text.
    _textField->setSecureTextEntry(model->kTag == SALinkSetModel::kPassword);
    const bool holds = model->kTag == SALinkSetModel::kNickName || model->kTag == SALinkSetModel::kPassword;
    _textField->setPlaceholder(holds ? model->placeHolder : std::string());
    _textField->setTextColor(model->textColor ? model->textColor : UIColor::blackColor());
    _showButton->setHidden(!model->isSecret);
    // Unselected agrees with the hidden characters set above, even if the cell's last row had been
    // revealed.
    _showButton->setSelected(false);
    _lineView->setHidden(model->hideLineView);
    setNeedsLayout();
}

void SALinkSetCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGRect bounds = contentView()->bounds();
    const CGFloat w = bounds.size.width, h = bounds.size.height;
    // Wide enough for the longest row name ("Device password") at every phone width; the field follows.
    constexpr CGFloat nameWidth = 125;
    _nameLabel->setFrame(CGRectMake(15, 0, nameWidth, h));
    _showButton->setFrame(CGRectMake(w - 15 - 30, (h - 30) / 2, 30, 30));
    const CGFloat fieldX = 15 + nameWidth + 5;
    // At a width of 375 the field starts at 145 and gets 375 - 145 - 50 = 180, ending at 325, 5
    // before the eye at 330. Below a width of 195 the clamp keeps it from going negative.
    _textField->setFrame(CGRectMake(fieldX, 0, std::max<CGFloat>(0, w - fieldX - 15 - 35), h));
    _lineView->setFrame(CGRectMake(15, h - 0.5, std::max<CGFloat>(0, w - 15), 0.5));
}

void SALinkSetCell::editingAction() {
    // Held while the delegate runs: a reload may reuse or drop the cell.
    auto field = _textField;
    if (auto delegate = _delegate.lock()) delegate->tfChangedWithString(field, field->tag());
}

void SALinkSetCell::secretAction() {
    // The flip comes first because the next line reads the new state: the first tap selects the
    // eye and reveals the password.
    _showButton->setSelected(!_showButton->isSelected());
    _textField->setSecureTextEntry(_textField->tag() == SALinkSetModel::kPassword && !_showButton->isSelected());
}
