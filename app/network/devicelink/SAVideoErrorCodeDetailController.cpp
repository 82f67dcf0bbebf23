/*
 * Turns a numeric connection error into a page with a title, an explanation and a service button.
 * Loading builds the views, then writes the texts, then creates the chat manager; the texts need
 * the labels to exist, and the error code must be set before loading starts. The button's action
 * and, once loading is done, the status bar style both go through the chat manager.
 */
#include "network/devicelink/SAVideoErrorCodeDetailController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSString.h"
#include "Masonry/MASConstraintMaker.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/categories/UIColor+Extension.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/QZCCreatImage.h"
#include "shell/SAServiceChatManager.h"

namespace {

bool errorTextContains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

UIColor::Ptr errorDetailHexColor(const std::string& text) { return UIColorExtension::colorWithHexString(text); }

}  // namespace

void SAVideoErrorCodeDetailController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("video_errorCodeTip", ""));
    showDetails();
    showLabelText();
    // The style argument is worked out while the member is still null, so the manager starts with
    // the dark-content fallback and not with its own answer.
    _serviceChatManager = std::make_shared<SAServiceChatManager>(self<UIViewController>(), preferredStatusBarStyle());
}

UIStatusBarStyle SAVideoErrorCodeDetailController::preferredStatusBarStyle() const {
    if (_serviceChatManager) return _serviceChatManager->preferredStatusBarStyle();
    return SAServiceChatManager::darkContentStyle();
}

// Built on first use and then kept, so later calls return the same button and its action is added
// once.
UIButton::Ptr SAVideoErrorCodeDetailController::onlineServeBtn() {
    if (!_onlineServeBtn) {
        _onlineServeBtn = UIButton::buttonWithType(UIButtonTypeCustom);
        _onlineServeBtn->setTitle(NSLocalizedString("mine_service_item1", ""), UIControlStateNormal);
        _onlineServeBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        _onlineServeBtn->titleLabel()->setFont(UIFont::systemFontOfSize(16));
        // Half of the 44 point height set in showDetails, which makes the ends round. Clipping to
        // bounds is needed for the background image to follow that shape.
        _onlineServeBtn->layer()->setCornerRadius(22);
        _onlineServeBtn->layer()->setMasksToBounds(true);
        CGRect screen = UIScreen::mainScreen()->bounds();
        // The shorter screen edge gives the same image size in portrait and landscape. With an
        // edge of 375 the image is 66 by 28 points, and the button stretches it to fill its own
        // size.
        CGFloat side = std::min(screen.size.width, screen.size.height);
        auto image = QZCCreatImage::creatImageFromColors(
            {UIColor::colorWithRed(0, 149 / 255.0, 1, 1), UIColor::colorWithRed(70 / 255.0, 178 / 255.0, 1, 1)}, 1,
            CGRectMake(0, 0, side * 132 / 750, side * 56 / 750));
        _onlineServeBtn->setBackgroundImage(image, UIControlStateNormal);
        // The page owns the button and the button owns this handler, so a strong pointer here
        // would keep the page alive for good.
        auto weak = NSWeak(this);
        _onlineServeBtn->addTarget(
            nullptr,
            [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                if (auto page = weak.lock()) page->serveAction(std::static_pointer_cast<UIButton>(sender));
            },
            UIControlEventTouchUpInside, "serveAction:");
    }
    return _onlineServeBtn;
}

// Runs once, from viewDidLoad: each call adds a new strip and new labels, while the button is
// reused.
void SAVideoErrorCodeDetailController::showDetails() {
    auto root = view();
    auto strip = NSNew<UIView>();
    strip->setBackgroundColor(errorDetailHexColor("#F7F7F8"));
    root->addSubview(strip);
    mas_makeConstraints(strip, [&](MASConstraintMaker& make) {
        make.top().left().right().equalTo(root);
        make.height().equalTo(10);
    });

    _errorTitleLabel = NSNew<UILabel>();
    _errorTitleLabel->setFont(UIFont::systemFontOfSize(16, UIFontWeightMedium));
    _errorTitleLabel->setTextColor(errorDetailHexColor("#191f25"));
    root->addSubview(_errorTitleLabel);
    mas_makeConstraints(_errorTitleLabel, [&](MASConstraintMaker& make) {
        make.top().equalTo(mas_bottom(strip)).offset(20);
        make.left().equalTo(root).offset(20);
        make.right().equalTo(root).offset(-20);
    });

    _errorDetailLabel = NSNew<UILabel>();
    _errorDetailLabel->setFont(UIFont::systemFontOfSize(14));
    _errorDetailLabel->setTextColor(errorDetailHexColor("#4a4b5b"));
    // Zero means no line limit, so a long explanation wraps within the title's width and grows
    // downwards.
    _errorDetailLabel->setNumberOfLines(0);
    root->addSubview(_errorDetailLabel);
    mas_makeConstraints(_errorDetailLabel, [&](MASConstraintMaker& make) {
        make.top().equalTo(mas_bottom(_errorTitleLabel)).offset(8);
        make.left().right().equalTo(_errorTitleLabel);
    });

    auto button = onlineServeBtn();
    root->addSubview(button);
    auto delegate = UIApplication::sharedApplication()->delegate();
    auto window = delegate ? delegate->window() : nullptr;
    // The version test comes first because safeAreaInsets exists only from system 11. A window
    // with a bottom inset lifts the button from 40 to 74 points above the edge.
    const bool bottomInset = NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({11, 0, 0}) && window &&
                             window->safeAreaInsets().bottom > 0;
    mas_makeConstraints(button, [&](MASConstraintMaker& make) {
        make.left().equalTo(root).offset(35);
        make.right().equalTo(root).offset(-35);
        make.height().equalTo(44);
        make.bottom().equalTo(root).offset(bottomInset ? -74 : -40);
    });
}

// Picks two text keys from the code, looks them up and falls back to the general texts. A player
// code such as 5 gives "connect_code_5" and "connect_code_detail_5".
void SAVideoErrorCodeDetailController::showLabelText() {
    std::string titleKey;
    std::string detailKey;
    if (_errorCode > 9999) {
        // 10404 becomes 404 and gives "servece_code_404". The lowered value stays in the field, so
        // this method must run once per code set: a second run would take 404 for a player code.
        _errorCode -= 10000;
        titleKey = "servece_code_" + std::to_string(_errorCode);
        detailKey = "servece_detail_" + std::to_string(_errorCode);
    } else if (_errorCode == 0) {
        titleKey = "connect_code_other";
        detailKey = "connect_code_detail_other";
    } else if (_errorCode == 6) {
        // One text serves as both title and explanation; the title differs only by the colon added
        // below.
        titleKey = detailKey = "tvm_device_connect_end";
    } else if (_errorCode == 8) {
        titleKey = detailKey = "tvm_decode_fail";
    } else if (_errorCode == 11) {
        titleKey = detailKey = "tvm_password_fail";
    } else {
        titleKey = "connect_code_" + std::to_string(_errorCode);
        detailKey = "connect_code_detail_" + std::to_string(_errorCode);
    }
    // The full-width colon is already attached when the title is checked, which is why the check
    // searches for the key's stem and does not compare whole strings. The fallback title carries
    // no colon.
    std::string title = NSLocalizedString(titleKey, "") + "\uFF1A";
    std::string detail = NSLocalizedString(detailKey, "");
    // A key without a text comes back as itself: never show it.
    if (errorTextContains(title, "servece_code") || errorTextContains(title, "connect_code")) {
        title = NSLocalizedString("connect_code_other", "");
        detail = NSLocalizedString("connect_code_detail_other", "");
    }
    // Checked apart from the title: a code that has a title but no explanation keeps its title and
    // gets the general explanation.
    if (errorTextContains(detail, "servece_detail") || errorTextContains(detail, "connect_code_detail"))
        detail = NSLocalizedString("connect_code_detail_other", "");
    _errorTitleLabel->setText(title);
    _errorDetailLabel->setText(detail);
}

// Does nothing until viewDidLoad has created the chat manager.
void SAVideoErrorCodeDetailController::serveAction(const UIButton::Ptr&) {
    if (_serviceChatManager) _serviceChatManager->toServiceChatVc();
}

void SAVideoErrorCodeDetailController::timeOutMethod() { STProgressHUD::dismiss(); }
