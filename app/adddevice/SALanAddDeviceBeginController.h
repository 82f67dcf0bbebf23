#pragma once
// The first page of adding devices found on the local network: it says the phone must share the device's
// network, checks once at load that the phone is on Wi-Fi, and its button opens the search page (the
// contractor's LAN page in contractor mode), without animation.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "shell/SABaseViewController.h"

class SALanAddDeviceBeginController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SALanAddDeviceBeginController>;

    void setIsFromContractors(bool fromContractors) { isFromContractors = fromContractors; }
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void startNetWorkMonitor();
    void sureButtonDidCliked();

    bool isFromContractors = false;
    UILabel::Ptr titleLabel;
    UIView::Ptr noNetView, tipView;
    std::weak_ptr<UIButton> sureButton;

private:
    UIImageView::Ptr _tipImage, _noNetImage;
    UILabel::Ptr _tipLabel, _noNetLabel;
};
