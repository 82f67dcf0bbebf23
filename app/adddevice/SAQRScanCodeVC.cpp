/*
 * Decides what a scanned text means and carries it through the matching server request to the next
 * page. viewDidLoad builds the controls and sets up the camera once permission is given;
 * addDeviceQRString then marks scanning as stopped and picks a route by the text's form. The
 * replies come later, so their callbacks hold the page weakly and either open a page or call
 * resume. Serial, codes and access protocol travel between the steps in the shared
 * SADeviceAddHelper, which therefore has to be filled before addDeviceMethod or the credentials
 * page relies on it.
 */
#include "adddevice/SAQRScanCodeVC.h"

#include <cctype>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "account/SAAccountCommon.h"
#include "account/SAScanCodeLoginViewController.h"
#include "adddevice/SAAddSuccessVC.h"
#include "adddevice/SADeviceAddHelper.h"
#include "adddevice/SADeviceReadyConfigVC.h"
#include "adddevice/SAInputDeviceInfoVC.h"
#include "adddevice/SAQMVDeviceDetailVCViewController.h"
#include "adddevice/SAReadyConfigVC.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "common/tools/ToolBox.h"
#include "network/SARequestManager.h"
#include "network/requests/SAScanCodeRequest.h"
#include "network/requests/SAShareRequest.h"
#include "share/SAShareRecieveViewController.h"

namespace {

constexpr const char* kSharePrefix = "DEVICESHARE:";
constexpr const char* kLoginPrefix = "QRCODELOGIN_";

void showScanKey(const char* key) { STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(key, "")); }

// rfind limited to position 0 tests the beginning alone and does not search the rest; the match is
// case-sensitive.
bool scanStartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string scanWithoutSpaces(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// "sn=AB 12" gives "AB12", "sn=a=b" gives "b" and "sn=" gives an empty text. A part without "=" is
// returned whole, its key letters included.
std::string afterLastEquals(const std::string& part) {
    const auto equals = part.rfind('=');
    return scanWithoutSpaces(equals == std::string::npos ? part : part.substr(equals + 1));
}

// Changes ASCII letters only, independent of the locale; other bytes stay as they are.
std::string scanUpperCased(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// Both conditions count: a text that begins with "sn" but has no ";" is taken as a plain serial.
bool isKeyValueForm(const std::string& text) {
    return scanStartsWith(text, "sn") && text.find(';') != std::string::npos;
}

// The number at the start of the text; none reads as 0.
long ctNumber(const std::string& ct) { return std::strtol(ct.c_str(), nullptr, 10); }

}  // namespace

// Walks the parts between semicolons: "sn=AB12;ct=5;vc=XY" gives sn = AB12, ct = 5 and vc = XY. A
// part is recognised by its first two letters, so one with a leading space is skipped, and a
// repeated key keeps its last value. Letter case is left unchanged.
std::map<std::string, std::string> SAQRScanCodeVC::extractQRString(const std::string& text) {
    std::map<std::string, std::string> found;
    size_t start = 0;
    while (start <= text.size()) {
        // After the last ";" find returns npos, which min turns into the text's length; start then
        // passes the end and the loop stops.
        const size_t end = std::min(text.find(';', start), text.size());
        const std::string part = text.substr(start, end - start);
        const char* key = scanStartsWith(part, "sn") ? "sn" : scanStartsWith(part, "ct") ? "ct" : scanStartsWith(part, "vc") ? "vc" : nullptr;
        if (key) found[key] = afterLastEquals(part);
        start = end + 1;
    }
    return found;
}

// In the key-value form only the first part is read, so "sn=ab 12;ct=5" gives "AB12". A plain
// serial is upper-cased but keeps its spaces.
std::string SAQRScanCodeVC::serialOf(const std::string& text) {
    if (!isKeyValueForm(text)) return scanUpperCased(text);
    return scanUpperCased(afterLastEquals(text.substr(0, text.find(';'))));
}

void SAQRScanCodeVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    _scanning = true;
    // A new add flow: no login of an earlier device goes with this one.
    if (!_from4G) SADeviceAddHelper::shareHelper()->startFlow();
    setUpControls();
    auto weak = NSWeak(this);
    // Asked after setUpControls, so that the preview layer can go beneath views that already
    // exist. The answer may come when the page is gone, hence the weak pointer.
    ToolBox::instance()->checkCameraAuth([weak](bool granted) {
        auto page = weak.lock();
        if (!page) return;
        if (!granted) {
            page->showCameraRefused();
            return;
        }
        page->setUpScanner();
        page->view()->setNeedsLayout();
        // The page may already be showing: its start came before the camera.
        if (page->_scanning && page->view()->window()) page->startScan();
    });
}

void SAQRScanCodeVC::resume() {
    _scanning = true;
    ++_resumes;
    startScan();
}

void SAQRScanCodeVC::inputButtonClick() {
    if (auto navigation = navigationController()) navigation->pushViewController(NSNew<SAInputDeviceInfoVC>(), true);
}

// The plain serial is the last resort, since it accepts whatever no other form has claimed; a new
// kind of code must be tested before it. An empty text matches none of the forms and only resumes
// scanning.
void SAQRScanCodeVC::addDeviceQRString(const std::string& text) {
    _scanning = false;
    // A code from the camera has stopped it already, but a text from an album picture arrives
    // after the page has reappeared and started the camera again.
    stopScan();
    if (_from4G) {
        if (text.empty()) {
            resume();
            return;
        }
        // The handler may drop the last outside reference to this page; keep holds it until the
        // pop is done. The handler is copied for the call, so replacing _handler meanwhile does
        // not destroy the function that is running.
        auto keep = self<SAQRScanCodeVC>();
        if (auto handler = _handler) handler(text);
        if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
        return;
    }
    if (isKeyValueForm(text)) {
        const std::string serial = serialOf(text);
        // Reached with a text such as "sn=;ct=5", which has the right form but names no serial.
        if (serial.empty()) {
            showScanKey("device_code_error_tips");
            resume();
            return;
        }
        getDeviceInfoDeivceNumber(serial, text);
        return;
    }
    if (scanStartsWith(text, kSharePrefix)) {
        // The prefix itself ends in ":", so rfind finds one. "DEVICESHARE:abc" gives "abc", and
        // with further colons only the text after the last one counts.
        const std::string token = text.substr(text.rfind(':') + 1);
        if (token.empty()) {
            showScanKey("device_code_error_tips");
            resume();
            return;
        }
        getShareQRInfoToken(token);
        return;
    }
    if (scanStartsWith(text, kLoginPrefix)) {
        scanCodeLoginString(text);
        return;
    }
    if (text.empty()) {
        resume();
        return;
    }
    getDeviceInfoDeivceNumber(scanUpperCased(text), text);
}

void SAQRScanCodeVC::getDeviceInfoDeivceNumber(const std::string& serial, const std::string& allString) {
    auto helper = SADeviceAddHelper::shareHelper();
    helper->deviceSn = scanUpperCased(serial);
    // A plain serial has no codes, so sn, ct and vc are all empty below: an online device then
    // goes to the credentials page and an offline one gets the network hint.
    const auto codes = isKeyValueForm(allString) ? extractQRString(allString) : std::map<std::string, std::string>{};
    const auto code = [&codes](const char* key) {
        const auto found = codes.find(key);
        return found == codes.end() ? std::string() : found->second;
    };
    auto weak = NSWeak(this);
    // The codes are captured by value because the local map is gone by the time the reply arrives.
    helper->getDeviceInfoProtocolAddType(2, [weak, sn = code("sn"), ct = code("ct"), vc = code("vc")](int result) {
        auto page = weak.lock();
        if (!page) return;
        auto helper = SADeviceAddHelper::shareHelper();
        auto navigation = page->navigationController();
        if (result == SADeviceAddOnline) {
            // Stored before the branches below, as addDeviceMethod copies the validation code from
            // the helper to the success page.
            helper->validateCode = vc;
            helper->ctString = ct;
            const bool byLogin = helper->accessProtocol == "REDERIRE1" || helper->accessProtocol == "ROROZEDA2";
            // A device with a validation code that is not reached by login is added at once. The
            // others go to the credentials page; if the protocol was neither of the two login
            // ones, it is set to one of them first.
            if (!byLogin && !vc.empty()) {
                page->addDeviceMethod();
                return;
            }
            if (!byLogin) helper->accessProtocol = "ROROZEDA2";
            if (navigation) navigation->pushViewController(NSNew<SAQMVDeviceDetailVCViewController>(), true);
            return;
        }
        if (result == SADeviceAddOffline) {
            const long type = ctNumber(ct);
            // ctNumber reads an empty text as 0, so emptiness is tested first; otherwise a missing
            // ct would open the page meant for type 0.
            if (ct.empty() || type == 5) {
                showScanKey("set_net_please");
                page->resume();
            } else if (type == 0 || type == 6 || type == 7 || type == 8) {
                const auto fill = [&](auto next) {
                    next->deviceSn = sn;
                    next->validateCode = vc;
                    next->ctInfoString = ct;
                    if (navigation) navigation->pushViewController(next, true);
                };
                if (type == 0) fill(NSNew<SAReadyConfigVC>());
                else fill(NSNew<SADeviceReadyConfigVC>());
            } else {
                showScanKey("device_code_error_tips");
                page->resume();
            }
            return;
        }
        // Neither online nor offline. A status of 0 or -1 is shown as a network error; other
        // values add no message here, and scanning resumes in each case.
        const NSInteger status = SARequestManager::sharedManager()->status();
        if (status == 0 || status == -1) showScanKey("network_error");
        page->resume();
    });
}

void SAQRScanCodeVC::addDeviceMethod() {
    STProgressHUD::show();
    auto weak = NSWeak(this);
    // Despite the method's name the callback also receives success.
    SADeviceAddHelper::shareHelper()->deviceAddRequestWithFail([weak](int result) {
        auto page = weak.lock();
        // If the page is gone or another one is in front, only the progress display is removed, so
        // nothing is pushed behind the user's back.
        if (!page || SAVideoTool::getCurrentViewController() != page) {
            STProgressHUD::dismiss();
            return;
        }
        if (result != SADeviceAddAdded) {
            page->resume();
            return;
        }
        auto helper = SADeviceAddHelper::shareHelper();
        auto success = NSNew<SAAddSuccessVC>();
        success->deviceSn = helper->deviceSn;
        success->validateCode = helper->validateCode;
        if (auto navigation = page->navigationController()) navigation->pushViewController(success, true);
    });
}

void SAQRScanCodeVC::getShareQRInfoToken(const std::string& token) {
    STProgressHUD::show();
    auto weak = NSWeak(this);
    SAShareRequest::checkShareQrInfoWithParame(
        NSDictionary{{"shareToken", token}},
        [weak, token](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // Dismissed before the page is checked, so the display also goes away when the page no
            // longer exists.
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            const PlistValue& code = reply["code"];
            // A reply without a code counts as 1000, the value treated as success.
            const long long value = code.isNull() ? 1000 : code.longLongValue();
            if (value != 1000) {
                page->resume();
                STProgressHUD::saas_otherShowErrorWithStatus(SAVideoTool::getServeceDetailCode(code));
                return;
            }
            const PlistValue& data = reply["data"];
            if (!data.isDictionary()) {
                page->resume();
                return;
            }
            auto offer = NSNew<SAShareRecieveViewController>();
            offer->devideSn = data["deviceSn"].stringValue();
            offer->deviceName = data["deviceName"].stringValue();
            if (data["shareUserInfo"].isDictionary()) offer->shareInfoDic = data["shareUserInfo"].dictionaryValue();
            if (data["permission"].isDictionary()) offer->permission = data["permission"].dictionaryValue();
            offer->isOnlyShow = true;
            offer->shareToken = token;
            if (auto navigation = page->navigationController()) navigation->pushViewController(offer, true);
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            STProgressHUD::dismiss();
            if (auto page = weak.lock()) page->resume();
            showScanKey("network_error");
        });
}

void SAQRScanCodeVC::scanCodeLoginString(const std::string& text) {
    _scanning = false;
    // The whole scanned text is sent, prefix included, and the confirmation page later receives
    // the same text.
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
                if (page) page->resume();
                const std::string shown =
                    NSLocalizedString(NSString::stringWithFormat("account_code_%ld", static_cast<long>(code)), "");
                // NSLocalizedString returns the key itself when it has no entry. A result still
                // beginning with "account_code_" therefore means the code has no text of its own,
                // and the general message is shown.
                STProgressHUD::saas_otherShowErrorWithStatus(
                    shown.rfind("account_code_", 0) == 0 ? NSLocalizedString("network_error_again", "") : shown);
                return;
            }
            if (!page) return;
            auto confirm = NSNew<SAScanCodeLoginViewController>();
            confirm->setQrCode(text);
            // After a confirmed login the stack returns to its root, which removes the scanner as
            // well; scanning is not resumed here.
            confirm->setSuccessCallBack([weak] {
                if (auto scanner = weak.lock())
                    if (auto navigation = scanner->navigationController()) navigation->popToRootViewControllerAnimated(false);
            });
            confirm->setModalPresentationStyle(UIModalPresentationFullScreen);
            page->presentViewController(confirm, true);
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            if (auto page = weak.lock()) page->resume();
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("network_error_again", ""));
        });
}
