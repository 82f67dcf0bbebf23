#pragma once
// The QR scanner of device adding. Every scanned text (the camera's, an album picture's) comes through
// addDeviceQRString: in raw-text mode (setFrom4G YES) the first non-empty text goes to the handler and the
// page pops itself; else the text is read as a device code ("sn=...;ct=...;vc=..." or a plain serial), a
// share code ("DEVICESHARE:token") or another terminal's login code ("QRCODELOGIN_..."), and routed. A branch
// that stays on the page resumes scanning.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "shell/SABaseViewController.h"

class SAQRScanCodeVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAQRScanCodeVC>;

    bool from4G() const { return _from4G; }
    void setFrom4G(bool from4G) { _from4G = from4G; }
    void setHandler(std::function<void(const std::string& text)> handler) { _handler = std::move(handler); }
    // Whether the camera is looking for a code; the count of restarts after a branch that stayed.
    bool isScanning() const { return _scanning; }
    int resumeCount() const { return _resumes; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The camera's metadata output: a code in the back camera's view is read a second after the page shows.
    void viewDidAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    // A text the camera or an album picture gave.
    void addDeviceQRString(const std::string& text);
    // The device query of a scanned serial and the routing by its result.
    void getDeviceInfoDeivceNumber(const std::string& serial, const std::string& allString);
    // The key-value form: "sn", "ct" and "vc", each the value after its part's last "=", spaces removed.
    static std::map<std::string, std::string> extractQRString(const std::string& text);
    // The serial a scanned text names (empty when the key-value form has none).
    static std::string serialOf(const std::string& text);
    void getShareQRInfoToken(const std::string& token);
    // A login code: reported, then the confirmation page presented over the scanner; scanning resumes
    // when the service refuses it or cannot be reached.
    void scanCodeLoginString(const std::string& text);
    void inputButtonClick();

    UIButton::Ptr inputButton;

private:
    void resume();
    void addDeviceMethod();

    bool _from4G = false;
    bool _scanning = false;
    int _resumes = 0;
    std::function<void(const std::string&)> _handler;
};
