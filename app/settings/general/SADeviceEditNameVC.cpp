/*
 * Builds the rename pop-up's controls once, when the view loads, and answers both buttons through
 * one handler that tells them apart by tag. The title, the default text and the placeholder are
 * read while the view loads, so they must be set before that. The block is read at the tap and may
 * be set later.
 */
#include "settings/general/SADeviceEditNameVC.h"

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "common/hud/STProgressHUD.h"
#include "settings/general/SADeviceConfirmFrame.h"

void SADeviceEditNameVC::viewDidLoad() {
    view()->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    _conView = SADeviceConfirmFrame::makeConView(view());
    CGFloat width = _conView->frame().size.width;
    _titleLab = SADeviceConfirmFrame::makeTitle(_conView, 25, _titles);

    _textField = NSAlloc<XXTextField>();
    _textField->initWithFrame(CGRectMake(20, 69, width - 40, 40));
    _textField->setMaxBytesLength(maxNameBytes);
    _textField->setText(_defaultText);
    _textField->setPlaceholder(_placesHolder);
    _textField->setFont(SADeviceConfirmFrame::font(15));
    _textField->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    _textField->setClearButtonMode(UITextFieldViewModeWhileEditing);
    _textField->layer()->setBorderWidth(1);
    _textField->layer()->setBorderColor(LVColor::lv_colorWithHexString("#EDEDEE")->CGColor());
    _textField->layer()->setCornerRadius(4);
    _textField->setLeftView(UIView::viewWithFrame(CGRectMake(0, 0, 10, 40)));  // keeps the text off the border
    _textField->setLeftViewMode(UITextFieldViewModeAlways);
    _conView->addSubview(_textField);

    _cancelBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _sureBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    // The handler holds the page weakly, so it does not keep the page alive, and a tap after the
    // page is gone does nothing.
    auto weak = NSWeak(this);
    // The field ends at 69 + 40 = 109, so the buttons are given 134 as their top.
    SADeviceConfirmFrame::placeButtons(_conView, CGRectGetMaxY(_textField->frame()) + 25, 40, _cancelBtn, _sureBtn,
                                       NSLocalizedString("sure", ""), [weak](const UIButton::Ptr& button) {
                                           if (auto page = weak.lock()) page->btnClick(button);
                                       });
}

void SADeviceEditNameVC::btnClick(const UIButton::Ptr& button) {
    // Holds the page until the method returns, since the block or the dismissal may drop the last
    // other reference to it.
    auto self = shared_from_this();
    if (button && button->tag() == 1) {
        std::string name = _textField ? _textField->text() : std::string();
        if (name.empty()) {
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_input_dname", ""));
            return;
        }
        if (_block) _block(name, 1);
    }
    // Cancel and an accepted name both end here; the block has already run by the time the page
    // starts to close.
    if (_textField) _textField->resignFirstResponder();
    dismissViewControllerAnimated(true);
}
