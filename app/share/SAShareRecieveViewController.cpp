/*
 * Presents a share offered to this account and accepts it, reusing the permission page it derives
 * from. getData looks at shareInfoDic to choose between the offered rights and a lookup of the
 * share record, and notes the choice in _sharerGiven, which headerSubtitle reads later. The
 * scanner's fields must therefore be set before getData runs. Accepting sends the token, and the
 * result is handled on the main thread without needing the page.
 */
#include "share/SAShareRecieveViewController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSValueObject.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UINavigationController.h"
#include "common/hud/SAToastHud.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "network/SANotificationNames.h"
#include "network/requests/SAShareRequest.h"
#include "share/SAShareUnits.h"

namespace {

using RecieveTask = std::shared_ptr<NSURLSessionDataTask>;

// Runs the block at once when already on the main thread and queues it there otherwise, so callers
// must not count on it having finished on return. The HUD calls and the notification go through it
// because they reach the interface.
void recieveOnMain(std::function<void()> block) {
    if (NSThread::isMainThread())
        block();
    else
        dispatch_async(dispatch_get_main_queue(), std::move(block));
}

}  // namespace

void SAShareRecieveViewController::viewWillAppear(bool animated) {
    SAShareAllowViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void SAShareRecieveViewController::getData() {
    // Set before either branch, since both lead to a header whose subtitle depends on it.
    _sharerGiven = !shareInfoDic.empty();
    if (!_sharerGiven) {
        // No sharer in the offer: what this account already holds of the device.
        loadShareRecord();
        return;
    }
    // The rows must be in place before the reload, which draws from them.
    setDataSource(SharePermissionSet::grantedRows(permission));
    reloadTable();
}

std::string SAShareRecieveViewController::headerTitle() const { return deviceName; }

std::string SAShareRecieveViewController::headerSubtitle() const {
    if (!_sharerGiven) return NSLocalizedString("tvm_frome_share_use_device", "");
    const PlistValue sharer(shareInfoDic);
    // The nickname fills the first placeholder and the shortened account the second, so
    // translations have to keep that order.
    return NSString::stringWithFormat(NSLocalizedString("tvm_frome_use_share_device", ""),
                                      sharer["nickname"].stringValue(),
                                      accountTail(sharer["account"].stringValue()));
}

CGFloat SAShareRecieveViewController::footerHeight() const {
    // A bottom safe area adds 68 units to the footer.
    return lvTabbarSafeBottomMargin() > 0 ? shareUnit(268) : shareUnit(200);
}

std::string SAShareRecieveViewController::footerTitle() const {
    return NSLocalizedString("recieve_share_give_me", "");
}

void SAShareRecieveViewController::addButtonClick() {
    STProgressHUD::show();
    // The serial is copied because the callbacks do not capture the page: the outcome is still
    // reported, and the notification still sent, if the user has left by then.
    const std::string serial = devideSn;
    // The token goes only into the request; the request log masks it by its name.
    SAShareRequest::recieveQrShareWithParame(
        {{"shareToken", shareToken}},
        [serial](const RecieveTask&, const PlistValue& reply) {
            recieveOnMain([serial, reply] {
                const PlistValue& code = reply["code"];
                // A refused offer ends here with a text chosen by the reply's code, and no
                // notification is posted. The progress HUD is dismissed first so that the message
                // is not taken down with it.
                if (code.longLongValue() != 1000) {
                    STProgressHUD::dismiss();
                    STProgressHUD::saas_otherShowErrorWithStatus(SAVideoTool::getServeceDetailCode(code));
                    return;
                }
                // Carries the serial so that observers can tell which device was added.
                NSNotificationCenter::defaultCenter()->postNotificationName(
                    SANotificationAddDeviceComplete, NSValueObject::withValue(NSDictionary{{"deviceSn", serial}}));
                STProgressHUD::dismiss();
                SAToastHud::shareInstance()->showMessageWithHud(NSLocalizedString("handle_success_check_net", ""));
            });
        },
        [](const RecieveTask&, const NSError&) {
            // No reply means no code to translate, so a fixed text is shown.
            recieveOnMain([] {
                STProgressHUD::dismiss();
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("handle_fail_check_net", ""));
            });
        });
}
