#pragma once
// The failure page of adding a camera (type 0) or of moving one to another Wi-Fi network (type 1, with the
// camera's serial): what failed, and a retry that for a Wi-Fi change opens the preparation page with the
// serial. Opening it ends the requests still running.

#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "shell/SABaseViewController.h"

class SAAddFailedVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAAddFailedVC>;

    NSInteger type() const { return _type; }
    void setType(NSInteger type) { _type = type; }
    const std::string& deviceSn() const { return _deviceSn; }
    void setDeviceSn(std::string serial) { _deviceSn = std::move(serial); }
    bool isFromHome() const { return _isFromHome; }
    void setIsFromHome(bool value) { _isFromHome = value; }

    void viewDidLoad() override;
    // The page before it may have hidden the navigation bar (the Wi-Fi page draws its own); this one uses it.
    void viewWillAppear(bool animated) override;
    void setupView();
    void resetClick();

    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UILabel::Ptr& subTitleLab() const { return _subTitleLab; }
    const UIButton::Ptr& reBtn() const { return _reBtn; }

private:
    NSInteger _type = 0;
    std::string _deviceSn;
    bool _isFromHome = false;
    UILabel::Ptr _titleLab, _subTitleLab;
    UIButton::Ptr _reBtn;
};
