/*
 * Builds the row from a dictionary and sizes itself to its contents. The type chosen in build
 * decides which right button exists and how the editing callbacks treat it. The row is its own
 * text field delegate: edits pass through edited for trimming, while the focus and selection
 * callbacks show or hide the clear button.
 */
#include "adddevice/SAAddTextFieldView.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

namespace {

// For "\tab " first is 1 and the last kept position is 2, so the result is "ab". Blank text
// returns empty before npos can enter the subtraction.
std::string trimmedFieldText(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

SAAddTextFieldView::Ptr SAAddTextFieldView::initWithFrame(CGRect frame, const NSDictionary& param) {
    auto row = NSNew<SAAddTextFieldView>();
    // Named with its class because the static initWithFrame here hides the inherited one. The
    // frame has to be set before build, which takes its width from it.
    row->UIView::initWithFrame(frame);
    row->build(param);
    return row;
}

void SAAddTextFieldView::build(const NSDictionary& param) {
    const PlistValue values(param);
    const CGFloat width = frame().size.width;
    const CGFloat unit = lvScreenWidthRatio();
    type = values["textFieldType"].integerValue();

    _titleLabel = UILabel::labelWithFrame(CGRectMake(0, 0, width, 20));
    _titleLabel->setText(NSLocalizedString(values["title"].stringValue(), ""));
    _titleLabel->setTextColor(UIColor::colorWithWhite(0.6, 1));
    _titleLabel->setFont(UIFont::systemFontOfSize(13));
    addSubview(_titleLabel);

    const CGFloat fieldHeight = 32 * unit;
    textField = UITextField::textFieldWithFrame(CGRectMake(0, 20 + 5 * unit, width, fieldHeight));
    textField->setTextColor(UIColor::colorWithWhite(0.2, 1));
    textField->setFont(UIFont::systemFontOfSize(16));
    textField->setText(values["content"].stringValue());
    const std::string placeholder = values["placeholder"].stringValue();
    if (!placeholder.empty()) textField->setPlaceholder(NSLocalizedString(placeholder, ""));
    textField->setDelegate(std::static_pointer_cast<UITextFieldDelegate>(self<SAAddTextFieldView>()));
    auto weak = NSWeak(this);
    textField->addTarget(
        nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto row = weak.lock()) row->edited();
        },
        UIControlEventEditingChanged, "textFieldEditChanged:");
    addSubview(textField);

    // A read-only row gets no right button, so rightButton stays null for type 0. Types other than
    // 0 and 1 are built as a password row.
    if (type == 0) {
        textField->setEnabled(false);
    } else {
        rightButton = UIButton::buttonWithType(UIButtonTypeCustom);
        rightButton->setFrame(CGRectMake(0, 0, fieldHeight, fieldHeight));
        if (type == 1) {
            rightButton->setImage(UIImage::imageNamed("field_clear"), UIControlStateNormal);
            // Hidden even when content was passed in; it appears once editing begins.
            rightButton->setHidden(true);
        } else {
            rightButton->setImage(UIImage::imageNamed("field_look_off"), UIControlStateNormal);
            rightButton->setImage(UIImage::imageNamed("field_look_on"), UIControlStateSelected);
            textField->setSecureTextEntry(true);
        }
        rightButton->addTarget(
            nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
                if (auto row = weak.lock()) row->rightTapped();
            },
            UIControlEventTouchUpInside, type == 1 ? "clearClick:" : "lookClick:");
        // The field shows its right view by its mode alone: the button inside it is what hides.
        auto container = UIView::viewWithFrame(CGRectMake(0, 0, fieldHeight, fieldHeight));
        container->addSubview(rightButton);
        textField->setRightView(container);
        textField->setRightViewMode(UITextFieldViewModeAlways);
    }

    _line = UIView::viewWithFrame(CGRectMake(0, CGRectGetMaxY(textField->frame()), width, 1 * unit));
    _line->setBackgroundColor(UIColor::colorWithRed(237 / 255.0, 237 / 255.0, 238 / 255.0, 1));
    addSubview(_line);
    CGRect whole = frame();
    // The height passed in is replaced by the bottom of the line, 58 for a unit of 1, so a caller
    // stacking rows has to read the frame back.
    whole.size.height = CGRectGetMaxY(_line->frame());
    setFrame(whole);
}

void SAAddTextFieldView::edited() {
    const std::string text = textField->text();
    const std::string kept = trimmedFieldText(text);
    // Written back only when trimming changed something, because setting the text moves the cursor
    // to the end, which would disturb typing in the middle.
    if (kept != text) textField->setText(kept);
}

void SAAddTextFieldView::rightTapped() {
    if (type == 1) {
        textField->setText("");
        rightButton->setHidden(true);
        return;
    }
    // Selected means the password is readable, so secure entry is the opposite of the new state.
    rightButton->setSelected(!rightButton->isSelected());
    textField->setSecureTextEntry(!rightButton->isSelected());
}

void SAAddTextFieldView::textFieldDidBeginEditing(UITextField& field) {
    if (type == 1 && !field.text().empty()) rightButton->setHidden(false);
}

void SAAddTextFieldView::textFieldDidEndEditing(UITextField&) {
    // The type test keeps the show button of a password row in place when the field loses focus.
    if (type == 1) rightButton->setHidden(true);
}

void SAAddTextFieldView::textFieldDidChangeSelection(UITextField& field) {
    if (type != 1) return;
    // A Simplified Chinese input still composing leaves the button as it is.
    const auto mode = field.textInputMode();
    if (mode && mode->primaryLanguage() == "zh-Hans" && field.markedTextRange()) return;
    // Typing and deleting move the cursor, so this follows the text as it becomes empty or filled.
    rightButton->setHidden(field.text().empty());
}
