// What the person does in the alert: the buttons and rows answered to the delegate, the veil's tap,
// the keyboard's raise, the slider and the text fields' limits.
#include "common/alerts/QZCNimbravaAlertView.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "common/alerts/QZCNimbravaAlertViewLayout.h"
#include "common/tools/QZCDateFormatter.h"

using namespace QZCNimbravaAlertLayout;

// MARK: - Answers

void QZCNimbravaAlertView::reportButton(NSInteger index, const std::optional<std::string>& time, int32_t value) {
    if (auto delegate = liveDelegate())
        delegate->nimbravaAlertView(*this, index, editText(), _tableViewIndex, time, value);
}

void QZCNimbravaAlertView::alertButtonClick(const std::shared_ptr<UIButton>& sender) {
    auto keep = self();
    if (_loginTimer) {
        _loginTimer->invalidate();
        _loginTimer.reset();
    }
    if (sender && sender == _buttonCancel) {
        const bool blocked = _style == StyleUpdate && !_isReminder &&
                             NSUserDefaults::standardUserDefaults()->stringForKey("updateDeviceVersion").value_or("") == "1";
        if (blocked) return;
        hide();
        reportButton(0, std::nullopt, 0);
        return;
    }
    if (!liveDelegate()) return;
    if (_style == StyleEdit) endEditing(true);
    std::optional<std::string> time;
    if ((_style == StyleTime || _style == StyleDateTime) && _timePicker) {
        auto formatter = QZCDateFormatter::sharedInstance()->formatterWithString(
            _timePicker->datePickerMode() == UIDatePickerModeDateAndTime ? "yyyy-MM-dd HH:mm:ss" : "HH:mm");
        if (formatter) time = formatter->stringFromDate(_timePicker->date());
    }
    reportButton(1, time, _value);
}

void QZCNimbravaAlertView::cellBgBtnClick(const std::shared_ptr<UIButton>& sender) {
    if (!sender) return;
    auto keep = self();
    _tableViewIndex = static_cast<int32_t>(sender->tag() - 1000);
    if (_tableViewIndex == static_cast<int32_t>(_tableViewArr.size())) {
        // The cancel row closes the sheet even without a delegate to hear it.
        hide();
        reportButton(0, std::nullopt, _value);
    } else {
        reportButton(1, std::nullopt, _value);
    }
}

void QZCNimbravaAlertView::oneHideTap(UIGestureRecognizer& recognizer) {
    // Only the veil around the box closes the alert; a tap on the box itself (beside a field, between
    // the buttons) leaves it up.
    if (_contentView && _contentView->pointInside(recognizer.locationInView(_contentView), nullptr)) return;
    hide();
}

void QZCNimbravaAlertView::keyboardWillShow(const NSNotification&) {
    if (_keyboardIsVisible || !_contentView) return;
    _keyboardIsVisible = true;
    auto box = _contentView;
    UIView::animateWithDuration(0.2, [box] {
        CGRect frame = box->frame();
        frame.origin.y -= 120;
        box->setFrame(frame);
    });
    NSUserDefaults::standardUserDefaults()->setBool(false, "autoLand");
    _orientationPause.pause();
}

void QZCNimbravaAlertView::keyboardWillHide(const NSNotification&) { lowerForKeyboard(); }

void QZCNimbravaAlertView::lowerForKeyboard() {
    if (!_keyboardIsVisible) return;
    _keyboardIsVisible = false;
    auto box = _contentView;
    if (box && _isOnShowing)
        UIView::animateWithDuration(0.2, [box] {
            CGRect frame = box->frame();
            frame.origin.y += 120;
            box->setFrame(frame);
        });
    NSUserDefaults::standardUserDefaults()->setBool(true, "autoLand");
    // The design left them off here; they come back so the pages can follow the device again.
    _orientationPause.resume();
}

void QZCNimbravaAlertView::slider(const std::shared_ptr<UISlider>& slider) {
    if (!slider || !_sliderLable) return;
    _value = static_cast<int32_t>(slider->value());
    _sliderLable->setText(std::to_string(_value));
    _sliderLable->sizeToFit();
    CGSize size = _sliderLable->frame().size;
    _sliderLable->setFrame(CGRectMake(_customView->frame().size.width - 10 - size.width, 15, size.width, 20));
}

NSInteger QZCNimbravaAlertView::textLength(const std::string& text) {
    NSInteger length = 0;
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        length += lead < 0x80 ? 1 : 2;
        i += extra + 1;
    }
    return length;
}

// MARK: - Text fields

bool QZCNimbravaAlertView::textFieldShouldReturn(UITextField& textField) {
    if (&textField == _userTextField.get() && _pwdTextField) {
        _pwdTextField->becomeFirstResponder();
        return true;
    }
    textField.resignFirstResponder();
    return true;
}

bool QZCNimbravaAlertView::shouldChangeCharactersInRange(UITextField& field, NSRange range,
                                                         const std::string& replacement) {
    const std::string old = field.text();
    const std::string now = NSString::stringByReplacingCharactersInRange(old, range, replacement);
    if (_style == StyleEdit) {
        if (textLength(now) > 20 && NSString::length(now) > NSString::length(old)) {
            showError(NSLocalizedString("nickNameErr", ""));
            return false;
        }
        return true;
    }
    // The user name and the password: at most 20 characters, the longest password the devices take.
    if (!replacement.empty() && NSString::length(now) > 20 && NSString::length(now) > NSString::length(old)) {
        showError(NSLocalizedString("modifyDevicePassword_error", ""));
        return false;
    }
    return true;
}
