#include "shell/AppDelegate.h"

#include <set>
#include <string>

#include "Foundation/NSBundle.h"
#include "Foundation/NSProcessInfo.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIColor.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"
#include "common/tools/SALanguageTools.h"
#include "common/tools/SAVideoTool.h"
#include "account/SALoginHelper.h"
#include "network/SAAppSettings.h"
#include "network/SAUserInfo.h"
#include "network/requests/SALoginModuleRequest.h"
#include "shell/DevicePreviewController.h"
#include "shell/SAPushUploadMarker.h"

namespace {

// Until the first screens exist the window shows a white page with the product's name.
class EmptyPageController : public UIViewController {
public:
    void viewDidLoad() override {
        UIViewController::viewDidLoad();
        auto page = view();
        page->setBackgroundColor(UIColor::whiteColor());
        CGRect bounds = page->bounds();
        auto name = NSAlloc<UILabel>();
        name->initWithFrame(CGRectMake(0, bounds.size.height / 2 - 20, bounds.size.width, 40));
        name->setText(NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleDisplayName").stringValue());
        name->setFont(UIFont::boldSystemFontOfSize(24));
        name->setTextColor(UIColor::darkGrayColor());
        name->setTextAlignment(NSTextAlignmentCenter);
        name->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin |
                                  UIViewAutoresizingFlexibleBottomMargin);
        page->addSubview(name);
    }
};

// The page groups of the window mask, by class name: the pages of the video subsystems.
const std::set<std::string>& liveAndDrawingPages() {
    static const std::set<std::string> names = {"SARTVideoPreviewViewController", "SADrawAreaGroupViewC",
                                                "SADrawRectangleViewC"};
    return names;
}

const std::set<std::string>& playbackAndVideoPages() {
    static const std::set<std::string> names = {
        "SAVideoPlayBackViewController",   "SAFileVideoPlayerViewController", "SAMessageVideoViewController",
        "QZCSecondAlarmVideoViewController", "SAFirstPlayBackController",     "SAAPFirstPlayBackController",
        "SAVideoPlayBackControllerForTwo", "SAApPlayBackController",          "SAApVideoPreviewController",
        "SAContractorVideoPreviewController"};
    return names;
}

const std::set<std::string>& portraitListPages() {
    static const std::set<std::string> names = {"SAMessagePersonalViewController", "SAMessageWarnListController",
                                                "SALoginViewController", "SAMyShareViewController"};
    return names;
}

}  // namespace

bool AppDelegate::didFinishLaunchingWithOptions(UIApplication&, const NSDictionary&) {
    SALanguageTools::getPhoneLanguage();
    _window = UIWindow::windowWithScreenBounds();
    const auto& settings = SAAppSettings::shared();
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    if (!settings.deviceStreamHost.empty() && settings.deviceStreamPort > 0)
        sdk->setDeviceEndpoint(settings.deviceStreamHost, settings.deviceStreamPort);
    if (!settings.relayURL.empty()) sdk->setRelayURL(settings.relayURL);
    if (auto device = DevicePreviewController::deviceFromEnvironment()) {
        auto preview = NSAlloc<DevicePreviewController>();
        preview->setDevice(*device);
        preview->init();
        _window->setRootViewController(preview);
    } else {
        auto root = NSAlloc<EmptyPageController>();
        root->init();
        _window->setRootViewController(root);
    }
    _window->makeKeyAndVisible();
    return true;
}

UIInterfaceOrientationMask AppDelegate::supportedInterfaceOrientationsForWindow(UIApplication&,
                                                                               const std::shared_ptr<UIWindow>&) {
    constexpr UIInterfaceOrientationMask portrait = UIInterfaceOrientationMaskPortrait;
    constexpr UIInterfaceOrientationMask left = UIInterfaceOrientationMaskLandscapeLeft;
    constexpr UIInterfaceOrientationMask right = UIInterfaceOrientationMaskLandscapeRight;
    const bool locks = NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({16, 0, 0});

    auto page = SAVideoTool::getCurrentViewController();
    const std::string name = NSStringFromClass(page);
    if (page && liveAndDrawingPages().count(name)) {
        if (locks && _lockType == 1) return left;
        if (locks && _lockType == 2) return right;
        if (locks && _lockType == 3 && name == "SARTVideoPreviewViewController") return portrait;
        return UIInterfaceOrientationMaskAll;
    }
    if (page && playbackAndVideoPages().count(name)) {
        if (locks && _lockType == 1) return left;
        if (locks && _lockType == 2) return right;
        return UIInterfaceOrientationMaskAllButUpsideDown;
    }
    if (page && portraitListPages().count(name)) return portrait;
    if (NSDynamicCast<UIAlertController>(page)) return getCurrentScreen();
    return _allowRotation ? right : portrait;
}

UIInterfaceOrientationMask AppDelegate::getCurrentScreen() const {
    switch (UIApplication::sharedApplication()->statusBarOrientation()) {
        case UIInterfaceOrientationLandscapeLeft: return UIInterfaceOrientationMaskLandscapeLeft;
        case UIInterfaceOrientationLandscapeRight: return UIInterfaceOrientationMaskLandscapeRight;
        default: return UIInterfaceOrientationMaskPortrait;
    }
}

void AppDelegate::uploadDeviceToken(const std::string& pushToken) {
    if (pushToken.empty() || !SAUserInfo::exitsToken()) return;
    const std::string accessToken = SAUserInfo::userInfo()->token();
    if (SAPushUploadMarker::isUploaded(pushToken, accessToken)) return;
    SALoginHelper::shareHelper()->uploadUserInfoComplete([pushToken, accessToken](bool accepted, const PlistValue&) {
        if (accepted) SAPushUploadMarker::markUploaded(pushToken, accessToken);
    });
}

void AppDelegate::stopPush() { SALoginModuleRequest::stopPushMsgWithParame({{"appType", "APP"}}, nullptr, nullptr); }
