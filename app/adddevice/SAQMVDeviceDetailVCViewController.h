#pragma once
// The credentials page of adding a device reached by its own login: the serial and generation shown, the
// device user and password asked for, then the add request; a successful add ends on the naming page.

#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "adddevice/SAAddTextFieldView.h"
#include "shell/SABaseViewController.h"

class SAQMVDeviceDetailVCViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAQMVDeviceDetailVCViewController>;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    void addButtonClick();
    // Rows 200 (serial), 201 (generation), 202 (user), 203 (password).
    SAAddTextFieldView::Ptr row(NSInteger tag) const;

    UILabel::Ptr titleLabel;
    UIButton::Ptr addButton;

private:
    std::vector<SAAddTextFieldView::Ptr> _rows;
};
