#pragma once
// Sends the user to the system Wi-Fi settings to join the camera's hotspot "ZUD-A-" + serial and opens the
// hotspot password page once the phone is on exactly that network: when the page comes on screen, and when the
// application becomes active again while it is the visible page. For "ct" "8" the navigation bar offers the
// QR-code way instead. Main thread only.

#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScrollView.h"
#include "shell/SABaseViewController.h"

class SAConectWifiTipVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAConectWifiTipVC>;
    ~SAConectWifiTipVC() override;

    std::string deviceSn;
    std::string validateCode;
    std::string ctInfoString;
    UILabel::Ptr titleL;
    UIScrollView::Ptr myScrollView;
    UIButton::Ptr nextButton, changeButton;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void addNotification();
    void applicationDidBecomeActive();
    void creatUI();
    void nextButtonClick();
    void changeToScanCode();
    // Opens the password page when the phone is on this camera's hotspot; true when it did.
    bool checkHotspot();
};
