#pragma once
// The last page of every add that bound the device: it says so and lets the user name the device. Leaving it
// in any way returns to the root page.

#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"
#include "shell/SABaseViewController.h"

class SAAddSuccessVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAAddSuccessVC>;

    std::string deviceSn;
    // Held only: the page sends it nowhere.
    std::string validateCode;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    void completeClick(const UIButton::Ptr& sender);
    void clearTellField(const UIButton::Ptr& sender);
    void back();
    // Whether a name passes: at most 31 GB18030 bytes, and its trimmed text accepted as a name.
    static bool nameAccepted(const std::string& name);

    UIImageView::Ptr imageView;
    UILabel::Ptr successLabel, tipsLabel;
    UITextField::Ptr nameField;
    UIButton::Ptr completeButton;
    const UIButton::Ptr& clearButton() const { return _clearButton; }

private:
    void edited();
    UIView::Ptr _clearContainer;
    UIButton::Ptr _clearButton;
};
