#pragma once
// The failure page of adding a camera (type 0) or of moving one to another Wi-Fi network (type 1, with the
// camera's serial): what failed, and a retry that for a Wi-Fi change opens the preparation page with the
// serial. It ends no requests itself: the pages before it stop their own (another page's requests are not
// this page's to end). The reasons page lists the likely causes.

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
    void setupNavi();
    void helpClick();
    void resetClick();
    // Type 0 returns to the start of the add flow; any other type one page back.
    void back() override;
    // To the hotspot preparation page when it is on the stack, else the root (a flow begun at home) or one back.
    void goBack();

    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UILabel::Ptr& subTitleLab() const { return _subTitleLab; }
    const UIButton::Ptr& reBtn() const { return _reBtn; }

    const UIButton::Ptr& reasonButton() const { return _reasonButton; }

private:
    UIButton::Ptr _reasonButton;
    NSInteger _type = 0;
    std::string _deviceSn;
    bool _isFromHome = false;
    UILabel::Ptr _titleLab, _subTitleLab;
    UIButton::Ptr _reBtn;
};

// The likely reasons of a failed add (type 0) or a failed Wi-Fi change (type 1).
class SAAddFailedReasonVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAAddFailedReasonVC>;
    NSInteger type = 0;

    void viewDidLoad() override;
    void setupView();

    const UIView::Ptr& card() const { return _card; }
    const UILabel::Ptr& reasonLabel() const { return _reasonLabel; }

private:
    UIView::Ptr _card;
    UILabel::Ptr _reasonLabel;
};
