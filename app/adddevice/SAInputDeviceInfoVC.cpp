/*
 * Takes a serial typed by hand, tests it locally and puts its upper-case form into the shared
 * SADeviceAddHelper, which then makes the request. viewDidLoad resets that helper and builds the
 * views without frames; viewWillLayoutSubviews places them later. As the user types,
 * shouldChangeCharactersInRange filters the input first and edited then brings the buttons up to
 * date. addClick tests the serial again and pushes the next page only from the helper's answer.
 * That page is given no argument here: the serial stays in the helper.
 */
#include "adddevice/SAInputDeviceInfoVC.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "adddevice/SADeviceAddHelper.h"
#include "adddevice/SAQMVDeviceDetailVCViewController.h"
#include "common/categories/NSString+Replace.h"
#include "common/hud/STProgressHUD.h"

namespace {

// Changes the ASCII letters a to z and leaves other bytes alone, so "ab-12x" becomes "AB-12X"
// whatever the locale. The text is taken by value, so the caller's string stays as typed.
std::string deviceInfoUpperCased(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

UILabel::Ptr deviceInfoLabel(const char* key, CGFloat size) {
    auto made = UILabel::labelWithFrame(CGRectZero);
    made->setText(NSLocalizedString(key, ""));
    made->setFont(UIFont::systemFontOfSize(size));
    made->setNumberOfLines(0);
    // The English texts run longer than the layout's frames on a narrow phone: they shrink rather than lose their end.
    made->setAdjustsFontSizeToFitWidth(true);
    // Half size is the floor: a 12-point tip shrinks to 6 points at the least.
    made->setMinimumScaleFactor(0.5);
    return made;
}

}  // namespace

void SAInputDeviceInfoVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    // A new add flow: no login of an earlier device goes with this one.
    SADeviceAddHelper::shareHelper()->startFlow();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    titleLabel = deviceInfoLabel("device_input_sn_title", 23);
    headTipLabel = deviceInfoLabel("device_input_sn_tips", 13);
    snTipLabel = deviceInfoLabel("device_sn_position_tips", 12);
    codeTitleLabel = deviceInfoLabel("device_validate_code", 13);
    codeTipLabel = deviceInfoLabel("device_validate_code_tips", 12);
    auto weak = NSWeak(this);
    // The lambda may borrow locals by reference because it runs only inside viewDidLoad; the
    // handlers it installs outlive this method, so they copy the weak pointer. The tag goes to the
    // field and to its clear button alike, which is how clearTellField finds the field to empty.
    const auto makeField = [&](NSInteger tag, const char* placeholder, const char* identifier) {
        auto field = UITextField::textFieldWithFrame(CGRectZero);
        field->setPlaceholder(NSLocalizedString(placeholder, ""));
        field->setFont(UIFont::systemFontOfSize(16));
        field->setAccessibilityIdentifier(identifier);
        field->setTag(tag);
        field->setRightView(clearContainer(tag));
        field->setRightViewMode(UITextFieldViewModeAlways);
        field->setDelegate(std::static_pointer_cast<UITextFieldDelegate>(self<SAInputDeviceInfoVC>()));
        field->addTarget(
            nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                if (auto page = weak.lock()) page->edited(std::static_pointer_cast<UITextField>(sender));
            },
            UIControlEventEditingChanged, "textFieldEditChanged:");
        return field;
    };
    snTextField = makeField(0, "write_device_sn_please", "deviceSerial");
    codeTextField = makeField(1, "write_device_code_please", "deviceCode");
    codeLine = UIView::viewWithFrame(CGRectZero);
    codeLine->setBackgroundColor(UIColor::colorWithRed(237 / 255.0, 237 / 255.0, 238 / 255.0, 1));
    nextButton = UIButton::buttonWithType(UIButtonTypeCustom);
    nextButton->setTitle(NSLocalizedString("next", ""), UIControlStateNormal);
    nextButton->setBackgroundColor(UIColor::colorWithRed(0, 149 / 255.0, 1, 1));
    nextButton->layer()->setCornerRadius(22);
    // The serial starts empty, so the button starts disabled; edited and clearTellField keep the
    // two in step from then on.
    nextButton->setEnabled(false);
    nextButton->setAccessibilityIdentifier("deviceSerialNext");
    nextButton->addTarget(
        nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto page = weak.lock()) page->addClick(std::static_pointer_cast<UIButton>(sender));
        },
        UIControlEventTouchUpInside, "addClick:");
    for (const UIView::Ptr& shown : std::initializer_list<UIView::Ptr>{titleLabel, headTipLabel, snTextField, snTipLabel,
                                                                      codeTitleLabel, codeTextField, codeTipLabel,
                                                                      codeLine, nextButton})
        root->addSubview(shown);
    for (const UIView::Ptr& hidden : std::initializer_list<UIView::Ptr>{codeTitleLabel, codeTextField, codeTipLabel, codeLine})
        hidden->setHidden(true);
}

void SAInputDeviceInfoVC::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // Done at each appearance, so the bar is also back after a return from a page that hid it.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

void SAInputDeviceInfoVC::viewWillLayoutSubviews() {
    // Layout can be asked for before the views exist. viewDidLoad makes titleLabel first, so while
    // it is null there is nothing to place.
    if (!titleLabel) return;
    const CGFloat width = view()->bounds().size.width - 70;
    CGFloat y = view()->safeAreaInsets().top + 20;
    const auto place = [&](const UIView::Ptr& item, CGFloat height, CGFloat gap) {
        item->setFrame(CGRectMake(35, y, width, height));
        y += height + gap;
    };
    // Each call moves y down by height plus gap. Counted from the top inset, the title starts at
    // 20, the serial field at 116 and its tip at 166. The four hidden code views still take their
    // 127 points from 218 on, so the button starts at 345, and showing them would shift nothing.
    place(titleLabel, 32, 8);
    place(headTipLabel, 36, 20);
    place(snTextField, 44, 6);
    place(snTipLabel, 32, 20);
    place(codeTitleLabel, 20, 4);
    place(codeTextField, 44, 0);
    place(codeLine, 1, 6);
    place(codeTipLabel, 32, 20);
    place(nextButton, 44, 0);
}

UIView::Ptr SAInputDeviceInfoVC::clearContainer(NSInteger tag) {
    auto container = UIView::viewWithFrame(CGRectMake(0, 0, 40, 40));
    auto clear = UIButton::buttonWithType(UIButtonTypeCustom);
    clear->setFrame(CGRectMake(0, 0, 40, 40));
    clear->setTag(tag);
    clear->setImage(UIImage::imageNamed("field_clear"), UIControlStateNormal);
    clear->setAccessibilityIdentifier(tag == 0 ? "deviceSerialClear" : "deviceCodeClear");
    auto weak = NSWeak(this);
    clear->addTarget(
        nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto page = weak.lock()) page->clearTellField(std::static_pointer_cast<UIButton>(sender));
        },
        UIControlEventTouchUpInside, "clearTellField:");
    // The button has to stay the container's first subview, because clearButton finds it by
    // position.
    container->addSubview(clear);
    // The field shows its right view by its mode alone: the button inside it is what hides.
    clear->setHidden(true);
    return container;
}

// Needs a field whose right view came from clearContainer: neither the right view, its first
// subview nor the cast is checked.
UIButton::Ptr SAInputDeviceInfoVC::clearButton(const UITextField::Ptr& field) {
    return std::static_pointer_cast<UIButton>(field->rightView()->subviews().front());
}

void SAInputDeviceInfoVC::edited(const UITextField::Ptr& field) {
    if (!field) return;
    clearButton(field)->setHidden(field->text().empty());
    // The serial alone decides, even when the edit was in the code field.
    nextButton->setEnabled(!snTextField->text().empty());
}

void SAInputDeviceInfoVC::clearTellField(const UIButton::Ptr& sender) {
    // A null sender, like any tag other than 1, means the serial field.
    const auto& field = sender && sender->tag() == 1 ? codeTextField : snTextField;
    field->setText("");
    // UIKit sends no editing-changed event for a text set in code, so edited does not run and both
    // buttons are updated by hand.
    clearButton(field)->setHidden(true);
    nextButton->setEnabled(!snTextField->text().empty());
}

bool SAInputDeviceInfoVC::shouldChangeCharactersInRange(UITextField&, NSRange, const std::string& replacement) {
    // An empty replacement is a deletion and must pass, or the user could not erase. Returning
    // false drops the whole insertion, so a pasted text that isChinese reports is refused entirely
    // rather than filtered.
    if (replacement.empty()) return true;
    return !Replace::isChinese(replacement);
}

void SAInputDeviceInfoVC::addClick(const UIButton::Ptr&) {
    const std::string serial = snTextField->text();
    // The button is disabled for an empty serial, but this method is public and front() below
    // needs at least one character.
    if (serial.empty()) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("Please_enter_the_complete_device_serial_number", ""));
        return;
    }
    // A serial starting with H or C, in either case, is refused before any request is made; "c123"
    // ends here, while "d123" goes on as "D123".
    const char first = serial.front();
    if (first == 'H' || first == 'h' || first == 'C' || first == 'c') {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_not_exits", ""));
        return;
    }
    auto helper = SADeviceAddHelper::shareHelper();
    // Has to be set before the request, which takes no serial of its own.
    helper->deviceSn = deviceInfoUpperCased(serial);
    auto weak = NSWeak(this);
    helper->getDeviceInfoProtocolAddType(1, [weak](int result) {
        // The answer may come after the page is gone, and then nothing is pushed. Any result other
        // than SADeviceAddOnline also leaves the user here with the typed serial.
        auto page = weak.lock();
        if (!page || result != SADeviceAddOnline) return;
        if (auto navigation = page->navigationController())
            navigation->pushViewController(NSNew<SAQMVDeviceDetailVCViewController>(), true);
    });
}
