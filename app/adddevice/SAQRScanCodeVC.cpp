#include "adddevice/SAQRScanCodeVC.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "UIKit/UINavigationController.h"
#include "account/SAAccountCommon.h"
#include "account/SAScanCodeLoginViewController.h"
#include "common/hud/STProgressHUD.h"
#include "network/requests/SAScanCodeRequest.h"

void SAQRScanCodeVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    _scanning = true;
}

void SAQRScanCodeVC::scanResult(const std::string& text) {
    if (!_from4G) {
        if (text.rfind("QRCODELOGIN_", 0) == 0) scanCodeLoginString(text);
        return;
    }
    if (text.empty()) {
        _scanning = true;
        return;
    }
    _scanning = false;
    auto keep = self<SAQRScanCodeVC>();
    if (auto handler = _handler) handler(text);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void SAQRScanCodeVC::scanCodeLoginString(const std::string& text) {
    _scanning = false;
    NSDictionary body;
    body["qrCode"] = text;
    STProgressHUD::show();
    auto weak = NSWeak(this);
    SAScanCodeRequest::scanCodeParame(
        body,
        [weak, text](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            const NSInteger code = SAAccountCommon::replyCode(reply);
            if (code != 1000) {
                if (page) page->_scanning = true;
                const std::string shown =
                    NSLocalizedString(NSString::stringWithFormat("account_code_%ld", static_cast<long>(code)), "");
                STProgressHUD::saas_otherShowErrorWithStatus(
                    shown.rfind("account_code_", 0) == 0 ? NSLocalizedString("network_error_again", "") : shown);
                return;
            }
            if (!page) return;
            auto confirm = NSNew<SAScanCodeLoginViewController>();
            confirm->setQrCode(text);
            confirm->setSuccessCallBack([weak] {
                if (auto scanner = weak.lock())
                    if (auto navigation = scanner->navigationController()) navigation->popToRootViewControllerAnimated(false);
            });
            confirm->setModalPresentationStyle(UIModalPresentationFullScreen);
            page->presentViewController(confirm, true);
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            if (auto page = weak.lock()) page->_scanning = true;
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("network_error_again", ""));
        });
}
