#include "UIKitHost/UIKitHost.h"
#include "WechatOpenSDK/WXApi.h"
#include "shell/AppDelegate.h"
#include "shell/NimbravaLoadHooks.h"

int main(int argc, char** argv) {
    NimbravaRunLoadHooks();
    // No WeChat app runs beside the program to answer a sign-in.
    WXApi::setWeChatAppPresent(false);
    return UIKitHostMain(argc, argv, [] { return NSNew<AppDelegate>(); });
}
