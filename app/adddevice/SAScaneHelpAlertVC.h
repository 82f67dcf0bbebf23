#pragma once
// The help pop-up of the Wi-Fi code page: how to show the code to the camera, three lines and one
// button over a dimmed view of the page beneath. The button calls the block with "" and 1 and closes.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIViewController.h"

class SAScaneHelpAlertVC : public UIViewController {
public:
    using Ptr = std::shared_ptr<SAScaneHelpAlertVC>;
    using Block = std::function<void(const std::string& text, NSInteger type)>;

    const Block& block() const { return _block; }
    void setBlock(Block block) { _block = std::move(block); }
    const UILabel::Ptr& label1() const { return _label1; }
    const UILabel::Ptr& label2() const { return _label2; }
    const UILabel::Ptr& label3() const { return _label3; }
    const UIButton::Ptr& konwButton() const { return _konwButton; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void sureClick(const UIButton::Ptr& sender);

private:
    Block _block;
    UIView::Ptr _panel;
    UILabel::Ptr _label1, _label2, _label3;
    UIButton::Ptr _konwButton;
};
