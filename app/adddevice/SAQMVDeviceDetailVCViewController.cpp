/*
 * Shows the device held by the shared SADeviceAddHelper as four text rows, with the user name and
 * password prefilled from its protocol and type, and adds it with what the user leaves in them.
 * viewDidLoad builds the rows and viewWillLayoutSubviews stacks them. The button checks the user
 * name, writes both values back to the helper and starts its request; a successful answer opens
 * the success page. The helper must therefore be filled before this page loads.
 */
#include "adddevice/SAQMVDeviceDetailVCViewController.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "adddevice/SAAddSuccessVC.h"
#include "adddevice/SADeviceAddHelper.h"
#include "common/categories/NSString+Replace.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAVideoTool.h"
#include "network/SAAppSettings.h"

void SAQMVDeviceDetailVCViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    const CGFloat unit = lvScreenWidthRatio();
    const CGFloat width = root->bounds().size.width;
    titleLabel = UILabel::labelWithFrame(CGRectMake(0, 20, width, 32 * unit));
    titleLabel->setText(NSLocalizedString("all_device_info", ""));
    titleLabel->setTextAlignment(NSTextAlignmentCenter);
    titleLabel->setTextColor(UIColor::blackColor());
    titleLabel->setFont(UIFont::systemFontOfSize(23 * unit, UIFontWeightMedium));
    root->addSubview(titleLabel);

    const auto helper = SADeviceAddHelper::shareHelper();
    const auto& settings = SAAppSettings::shared();
    // Both tests must hold: a REDERIRE1 device of type "IPC" gets the device user and an empty
    // password, one of another type gets the recorder's user and password.
    const bool firstGenerationRecorder = helper->accessProtocol == "REDERIRE1" && helper->deviceType != "IPC";
    // The order of this table fixes the tags: 200 serial, 201 version, 202 user, 203 password.
    // addButtonClick reads 202 and 203, so a row put in before them means changing those numbers.
    // The version reads "2.0" for ROROZEDA2 and "1.0" for anything else, an empty protocol
    // included.
    const struct {
        const char* title;
        std::string content;
        const char* placeholder;
        int type;
    } rows[] = {
        {"cloud_number", helper->deviceSn, "", 0},
        {"device_set_version", helper->accessProtocol == "ROROZEDA2" ? "2.0" : "1.0", "", 0},
        {"device_user_name", firstGenerationRecorder ? settings.recorderDefaultUser : settings.deviceDefaultUser,
         "write_device_use_name_please", 1},
        {"device_pwd", firstGenerationRecorder ? settings.recorderDefaultPassword : std::string(), "write_device_pwd_please", 2},
    };
    NSInteger tag = 200;
    for (const auto& one : rows) {
        // Only the left edge and the width are settled here; viewWillLayoutSubviews sets y and
        // keeps the height the row has by then.
        auto made = SAAddTextFieldView::initWithFrame(
            CGRectMake(35 * unit, 0, width - 70 * unit, 0),
            NSDictionary{{"title", one.title}, {"content", one.content}, {"placeholder", one.placeholder},
                         {"textFieldType", one.type}});
        made->setTag(tag++);
        made->textField->setAccessibilityIdentifier(std::string("deviceCredential") + std::to_string(made->tag()));
        root->addSubview(made);
        _rows.push_back(made);
    }

    addButton = UIButton::buttonWithType(UIButtonTypeCustom);
    addButton->setTitle(NSLocalizedString("quickly_add", ""), UIControlStateNormal);
    addButton->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    // Half of the 44-unit height given at layout, which makes the ends round; masking then cuts
    // the gradient picture to that shape.
    addButton->layer()->setCornerRadius(22 * unit);
    addButton->layer()->setMasksToBounds(true);
    addButton->setBackgroundImage(
        SACommonTools::getGridientImageWithColors({UIColor::colorWithRed(0, 149 / 255.0, 1, 1),
                                                   UIColor::colorWithRed(70 / 255.0, 178 / 255.0, 1, 1)},
                                                  CGRectMake(0, 0, width - 70 * unit, lvAdaptedWidth(44))),
        UIControlStateNormal);
    addButton->setAccessibilityIdentifier("deviceCredentialAdd");
    // The page owns the button and the button keeps this handler, so a strong capture would keep
    // the page alive for good.
    auto weak = NSWeak(this);
    addButton->addTarget(
        nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->addButtonClick();
        },
        UIControlEventTouchUpInside, "addButtonClick");
    root->addSubview(addButton);
}

void SAQMVDeviceDetailVCViewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // Brings the bar back without animation in case the page before had hidden it.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

void SAQMVDeviceDetailVCViewController::viewWillLayoutSubviews() {
    // The button and the rows do not exist before viewDidLoad, but a layout call may come earlier.
    if (!titleLabel) return;
    const CGFloat unit = lvScreenWidthRatio();
    const CGFloat width = view()->bounds().size.width;
    titleLabel->setFrame(CGRectMake(0, 20, width, 32 * unit));
    // With a unit of 1 the title ends at 52, so the first row starts at 82; if that row is 60
    // high, the next starts at 82 + 60 + 18 = 160.
    CGFloat y = CGRectGetMaxY(titleLabel->frame()) + 30 * unit;
    for (const auto& one : _rows) {
        CGRect frame = one->frame();
        frame.origin = CGPointMake(35 * unit, y);
        one->setFrame(frame);
        y = CGRectGetMaxY(frame) + 18 * unit;
    }
    // Measured from the last row's bottom, because y already includes the 18-unit gap after it;
    // using y would put the button 68 units below instead of 50. Without rows, y is the only
    // measure there is.
    const CGFloat last = _rows.empty() ? y : CGRectGetMaxY(_rows.back()->frame());
    addButton->setFrame(CGRectMake(35 * unit, last + 50 * unit, width - 70 * unit, 44 * unit));
}

// Gives null for a tag no row has.
SAAddTextFieldView::Ptr SAQMVDeviceDetailVCViewController::row(NSInteger tag) const {
    for (const auto& one : _rows)
        if (one->tag() == tag) return one;
    return nullptr;
}

void SAQMVDeviceDetailVCViewController::addButtonClick() {
    // Relies on viewDidLoad having made rows 202 and 203, which it does before it adds the button.
    const std::string user = row(202)->textField->text();
    if (user.empty()) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_use_name_noEmpty", ""));
        return;
    }
    if (!Replace::matchAction(user)) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_nolegalWord", ""));
        return;
    }
    auto helper = SADeviceAddHelper::shareHelper();
    helper->setDeviceUser(user);
    // Both values go into the helper before the request, as the call below is not given them. The
    // password is passed on as typed, and may be empty.
    helper->setDevicePassword(row(203)->textField->text());
    STProgressHUD::show();
    auto weak = NSWeak(this);
    helper->deviceAddRequestWithFail([weak](int result) {
        auto page = weak.lock();
        // If the user has left the page or opened another one by the time the answer comes, only
        // the progress display is closed and no success page is pushed over what they are looking
        // at.
        if (!page || SAVideoTool::getCurrentViewController() != page) {
            STProgressHUD::dismiss();
            return;
        }
        // Any other result leaves the form as filled in, so the user can correct it and try again.
        if (result != SADeviceAddAdded) return;
        auto success = NSNew<SAAddSuccessVC>();
        success->deviceSn = SADeviceAddHelper::shareHelper()->deviceSn;
        if (auto navigation = page->navigationController()) navigation->pushViewController(success, true);
    });
}
