#include "live/SAAllConnectViewController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"

SAAllConnectViewController::Ptr SAAllConnectViewController::shareAllVideoManageVC() {
    static Ptr manager = NSNew<SAAllConnectViewController>();
    return manager;
}

void SAAllConnectViewController::getMts(const std::vector<SAVideoView::Ptr>& windows) {
    if (windows.empty()) return;
    std::vector<std::weak_ptr<SAVideoView>> waiting;
    for (const auto& window : windows) {
        if (!window) continue;
        window->setLoadingNumberValue(0, NSLocalizedString("tvm_secrity_connect", ""));
        window->hiddenErrorTipButton();
        window->showSceneImage();
        window->setConnectErrorCode(0);
        waiting.push_back(window);
    }
    dispatch_async(dispatch_get_main_queue(), [waiting] {
        for (const auto& weak : waiting)
            if (auto window = weak.lock()) window->showSingleLabel(NSLocalizedString("tvm_connect_fail", ""));
    });
}
