#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIWindow.h"
#include "UIKitHost/HostScript.h"
#include "UIKitHost/UIKitHost.h"
#include "WechatOpenSDK/WXApi.h"
#include "shell/AppDelegate.h"
#include "shell/NimbravaLoadHooks.h"

int main(int argc, char** argv) {
    NimbravaRunLoadHooks();
    // No WeChat app runs beside the program to answer a sign-in.
    WXApi::setWeChatAppPresent(false);
    // A steps script's `show-to-camera SERIAL`: the phone's screen before that simulated camera's lens.
    HostScript::setLensHandler([](const std::string& serial, std::string& error) {
        auto window = UIApplication::sharedApplication()->keyWindow();
        if (window && QZSPlayerSDK::shareInstanceSDK()->showToCameraLens(serial, window->snapshotImage())) return true;
        error = "the screen shows no code the camera can read";
        return false;
    });
    return UIKitHostMain(argc, argv, [] { return NSNew<AppDelegate>(); });
}
