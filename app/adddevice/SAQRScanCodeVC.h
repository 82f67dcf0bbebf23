#pragma once
// The QR scanner page, as far as the in-app browser uses it: in raw-text mode (setFrom4G YES) the first
// non-empty scanned text goes to the handler and the page pops itself; an empty result resumes scanning.
// The camera belongs to device adding; a scan arrives through scanResult. Another terminal's login code
// ("QRCODELOGIN_...") is reported to the account service and, once accepted, confirmed on its own page.

#include <functional>
#include <memory>
#include <string>

#include "shell/SABaseViewController.h"

class SAQRScanCodeVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAQRScanCodeVC>;

    bool from4G() const { return _from4G; }
    void setFrom4G(bool from4G) { _from4G = from4G; }
    void setHandler(std::function<void(const std::string& text)> handler) { _handler = std::move(handler); }
    // Whether the camera is looking for a code.
    bool isScanning() const { return _scanning; }

    void viewDidLoad() override;
    // A text the camera read.
    void scanResult(const std::string& text);
    // A login code: reported, then the confirmation page presented over the scanner; scanning resumes
    // when the service refuses it or cannot be reached.
    void scanCodeLoginString(const std::string& text);

private:
    bool _from4G = false;
    bool _scanning = false;
    std::function<void(const std::string&)> _handler;
};
