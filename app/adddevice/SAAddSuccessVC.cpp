/*
 * Lays out the naming page, checks the typed name and sends it to the server. Typing runs edited,
 * which keeps the clear and complete buttons in step with the text, and completeClick passes the
 * text through nameAccepted before it starts the request. A reply of 1000 is announced by
 * notification and then closes the page. The request takes deviceSn from the page and
 * accessProtocol from the shared add helper, so both have to be set before the user taps complete.
 */
#include "adddevice/SAAddSuccessVC.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "adddevice/SADeviceAddHelper.h"
#include "common/categories/NSString+Replace.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "network/requests/SAHomeModuleRequest.h"

namespace {

// Inclusive: a count of 31 passes and 32 is refused.
constexpr NSInteger kLongestName = 31;

// Cuts spaces and tabs at both ends and leaves those inside; line breaks are not cut. For " cam "
// first is 1 and the last kept position is 3, so 3 - 1 + 1 = 3 characters remain. Text made only
// of blanks returns early, because npos would spoil the arithmetic.
std::string trimmedSuccessName(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// The length is counted on the text as typed, blanks included, while the character check sees the
// trimmed text. Thirty letters with two trailing spaces count 32 and fail, although the trimmed
// name would fit.
bool SAAddSuccessVC::nameAccepted(const std::string& name) {
    if (SACommonTools::charactorNumberWithString(name) > kLongestName) return false;
    const std::string kept = trimmedSuccessName(name);
    return !kept.empty() && Replace::matchAction(kept);
}

void SAAddSuccessVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    imageView = UIImageView::imageViewWithImage(UIImage::imageNamed("add_device_success"));
    successLabel = UILabel::labelWithFrame(CGRectZero);
    successLabel->setText(NSLocalizedString("device_bind_success", ""));
    successLabel->setFont(UIFont::systemFontOfSize(20, UIFontWeightMedium));
    successLabel->setTextAlignment(NSTextAlignmentCenter);
    tipsLabel = UILabel::labelWithFrame(CGRectZero);
    tipsLabel->setText(NSLocalizedString("device_add_name_tips", ""));
    tipsLabel->setFont(UIFont::systemFontOfSize(13));
    tipsLabel->setTextColor(UIColor::colorWithWhite(0.6, 1));
    tipsLabel->setTextAlignment(NSTextAlignmentCenter);
    tipsLabel->setNumberOfLines(0);
    nameField = UITextField::textFieldWithFrame(CGRectZero);
    nameField->setPlaceholder(NSLocalizedString("device_settingName", ""));
    nameField->setFont(UIFont::systemFontOfSize(16));
    nameField->setAccessibilityIdentifier("deviceName");
    // The handlers below are kept by controls that the page itself holds, so they capture it
    // weakly; a strong capture would form a cycle.
    auto weak = NSWeak(this);
    nameField->addTarget(
        nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->edited();
        },
        UIControlEventEditingChanged, "textFieldEditChanged:");
    _clearContainer = UIView::viewWithFrame(CGRectMake(0, 0, 40, 40));
    auto clear = UIButton::buttonWithType(UIButtonTypeCustom);
    clear->setFrame(CGRectMake(0, 0, 40, 40));
    clear->setImage(UIImage::imageNamed("field_clear"), UIControlStateNormal);
    clear->setAccessibilityIdentifier("deviceNameClear");
    clear->addTarget(
        nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto page = weak.lock()) page->clearTellField(std::static_pointer_cast<UIButton>(sender));
        },
        UIControlEventTouchUpInside, "clearTellField:");
    _clearContainer->addSubview(clear);
    // The field shows its right view by its mode alone: the button inside it is what hides.
    _clearButton = clear;
    // Hidden, as the complete button below starts disabled, because the field starts empty and no
    // edit event has run yet to set either of them.
    _clearButton->setHidden(true);
    nameField->setRightView(_clearContainer);
    nameField->setRightViewMode(UITextFieldViewModeAlways);
    completeButton = UIButton::buttonWithType(UIButtonTypeCustom);
    completeButton->setTitle(NSLocalizedString("complete", ""), UIControlStateNormal);
    completeButton->setBackgroundColor(UIColor::colorWithRed(0, 149 / 255.0, 1, 1));
    completeButton->layer()->setCornerRadius(22);
    completeButton->setEnabled(false);
    completeButton->setAccessibilityIdentifier("deviceNameComplete");
    completeButton->addTarget(
        nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto page = weak.lock()) page->completeClick(std::static_pointer_cast<UIButton>(sender));
        },
        UIControlEventTouchUpInside, "completeClick:");
    for (const UIView::Ptr& item : std::initializer_list<UIView::Ptr>{imageView, successLabel, tipsLabel, nameField, completeButton})
        root->addSubview(item);

    auto backItem = NSAlloc<UIBarButtonItem>();
    backItem->initWithImage(UIImage::imageNamed("back"), UIBarButtonItemStylePlain, nullptr, [weak](UIBarButtonItem&) {
        if (auto page = weak.lock()) page->back();
    });
    navigationItem()->setLeftBarButtonItem(backItem);
}

void SAAddSuccessVC::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // The page before may have hidden the bar, and this page's back button sits in it.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

// Stacks the views from the top, each placed from the bottom of the one above. With a top inset of
// 0 the image spans 40 to 160, the title 180 to 208, the tips 216 to 252, the field 276 to 320 and
// the button 360 to 404.
void SAAddSuccessVC::viewWillLayoutSubviews() {
    // A layout pass can come before viewDidLoad has built the views, and then there is nothing to
    // place.
    if (!imageView) return;
    const CGFloat width = view()->bounds().size.width;
    const CGFloat top = view()->safeAreaInsets().top + 40;
    imageView->setFrame(CGRectMake((width - 120) / 2, top, 120, 120));
    successLabel->setFrame(CGRectMake(35, CGRectGetMaxY(imageView->frame()) + 20, width - 70, 28));
    tipsLabel->setFrame(CGRectMake(35, CGRectGetMaxY(successLabel->frame()) + 8, width - 70, 36));
    nameField->setFrame(CGRectMake(35, CGRectGetMaxY(tipsLabel->frame()) + 24, width - 70, 44));
    completeButton->setFrame(CGRectMake(35, CGRectGetMaxY(nameField->frame()) + 40, width - 70, 44));
}

void SAAddSuccessVC::edited() {
    const bool holds = !nameField->text().empty();
    _clearButton->setHidden(!holds);
    completeButton->setEnabled(holds);
}

// Text set from code sends no editing-changed event in UIKit, so edited does not run and both
// buttons are set by hand.
void SAAddSuccessVC::clearTellField(const UIButton::Ptr&) {
    nameField->setText("");
    _clearButton->setHidden(true);
    completeButton->setEnabled(false);
}

void SAAddSuccessVC::back() {
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
}

void SAAddSuccessVC::completeClick(const UIButton::Ptr&) {
    const std::string name = nameField->text();
    // Checked before the spinner appears, so a refused name leaves none behind and sends nothing.
    if (!nameAccepted(name)) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_nameErrorTips", ""));
        return;
    }
    STProgressHUD::show();
    auto weak = NSWeak(this);
    SAHomeModuleRequest::editDeviceNameWithParame(
        NSDictionary{{"deviceSn", deviceSn}, {"deviceName", name},
                     {"accessProtocol", SADeviceAddHelper::shareHelper()->accessProtocol}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // Dismissed first, so that the offline message shown further down is not wiped away
            // with the spinner.
            STProgressHUD::dismiss();
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            // A reply that cannot be read as a model becomes -1, which matches neither of the
            // codes tested below.
            const int64_t code = base ? base->code() : -1;
            if (code == 1000) {
                // Posted outside the check for a living page, so listeners hear of the new name
                // even when the user has already left. Posting is synchronous, so they have run
                // before the pop starts.
                NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationAddDeviceComplete);
                if (auto page = weak.lock())
                    if (auto navigation = page->navigationController()) navigation->popToRootViewControllerAnimated(true);
                return;
            }
            if (code == 3004) STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_not_online", ""));
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}
