#include "adddevice/SAQRScanCodeVC.h"

#include "UIKit/UINavigationController.h"

void SAQRScanCodeVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    _scanning = true;
}

void SAQRScanCodeVC::scanResult(const std::string& text) {
    if (!_from4G) return;
    if (text.empty()) {
        _scanning = true;
        return;
    }
    _scanning = false;
    auto keep = self<SAQRScanCodeVC>();
    if (auto handler = _handler) handler(text);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
