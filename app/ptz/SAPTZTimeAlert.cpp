/*
 * Asks for a number of seconds in an input alert and passes the raw text on without checking it,
 * so the range check belongs to the caller. show sets up the alert, the field and a right-hand
 * view with the unit and a clear button; that button is found again by its tag, not through a
 * stored pointer. Since "sure" leaves the alert open, the caller keeps the returned pointer to
 * clear the field or remove the alert.
 */
#include "ptz/SAPTZTimeAlert.h"

#include <memory>

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"
#include "common/categories/UIButton+EnlargeTouchArea.h"
#include "ptz/SAPTZSetList.h"

namespace SAPTZTimeAlert {

namespace {

// Gives null if the alert, the field, its right view or the tagged button is absent, so callers
// test a single result.
UIView::Ptr clearButtonOf(const SAAlertView::Ptr& alert) {
    auto field = alert ? alert->inputTextField() : nullptr;
    auto right = field ? field->rightView() : nullptr;
    return right ? right->viewWithTag(clearButtonTag) : nullptr;
}

// Laid out from right to left in an 80 by 25 box, because the unit's width depends on the
// language. With a unit 20 wide, the label starts at 80 - 10 - 20 = 50 and the clear button at 50
// - 10 - 16 = 24.
UIView::Ptr rightView(std::function<void()> clearTapped) {
    auto right = UIView::viewWithFrame(CGRectMake(0, 0, 80, 25));
    auto unit = UILabel::labelWithFrame(CGRectZero);
    unit->setText(NSLocalizedString("second", ""));
    unit->setTextColor(LVColor::lv_colorWithHexString("4A4B5B"));
    unit->setFont(SAPTZSetList::pingFang(13));
    // The width read below is only meaningful after sizeToFit, as the label starts with an empty
    // frame.
    unit->sizeToFit();
    const CGFloat unitWidth = unit->frame().size.width;
    unit->setFrame(CGRectMake(80 - 10 - unitWidth, 0, unitWidth, 25));
    right->addSubview(unit);
    auto clear = UIButton::buttonWithType(UIButtonTypeCustom);
    clear->setFrame(CGRectMake(unit->frame().origin.x - 10 - 16, (25 - 16) / 2.0, 16, 16));
    clear->setTag(clearButtonTag);
    // Hidden at first because the field starts empty; the input block in show reveals it once text
    // is typed.
    clear->setHidden(true);
    clear->setBackgroundImage(UIImage::imageNamed("field_clear"), UIControlStateNormal);
    EnlargeTouchArea::setEnlargeEdge(clear, 10);
    clear->addTarget(nullptr, [clearTapped](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (clearTapped) clearTapped();
    }, UIControlEventTouchUpInside, "clearTellField:");
    right->addSubview(clear);
    return right;
}

}  // namespace

SAAlertView::Ptr show(const std::string& title, const std::string& placeholder, std::function<void()> clearTapped,
                      std::function<void(const std::string& text)> sure, std::function<void()> cancelled) {
    // The input block is made before the alert it watches.
    auto shown = std::make_shared<std::weak_ptr<SAAlertView>>();
    // Both blocks reach the alert through the weak pointer inside `shown`, so the alert's own
    // handlers don't keep it alive. Until that pointer is filled in below, the input block finds
    // no button and does nothing.
    auto alert = SAAlertView::showWithTitleInputText(
        title, "", SAAlertView::defaultInputLength, {NSLocalizedString("cancel", ""), NSLocalizedString("sure", "")},
        [shown](const std::string& text) {
            if (auto clear = clearButtonOf(shown->lock())) clear->setHidden(text.empty());
        },
        [shown, sure, cancelled](NSInteger index) {
            // Index 0 is "cancel" because it comes first in the title list above, and any other
            // index counts as "sure". Reordering the titles would swap the two actions.
            if (index == 0) {
                if (cancelled) cancelled();
                return;
            }
            auto field = shown->lock() ? shown->lock()->inputTextField() : nullptr;
            if (sure) sure(field ? field->text() : std::string());
        });
    if (!alert) return alert;
    *shown = alert;
    alert->setNotAutoHidden(true);
    if (auto field = alert->inputTextField()) {
        field->setKeyboardType(UIKeyboardTypeNumberPad);
        field->setPlaceholder(placeholder);
        // The field's built-in clear button is off so that it doesn't compete with the custom one
        // in the right view.
        field->setClearButtonMode(UITextFieldViewModeNever);
        field->setRightView(rightView(std::move(clearTapped)));
        field->setRightViewMode(UITextFieldViewModeAlways);
    }
    return alert;
}

void clearField(const SAAlertView::Ptr& alert) {
    auto field = alert ? alert->inputTextField() : nullptr;
    if (!field) return;
    field->setText("");
    // Hidden directly, so the result doesn't depend on whether setting the text from code also
    // runs the input block.
    if (auto clear = clearButtonOf(alert)) clear->setHidden(true);
}

}  // namespace SAPTZTimeAlert
