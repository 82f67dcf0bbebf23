#pragma once
// The preparation page of the hotspot path (configuration type 0, or a device's Wi-Fi row): power on and
// reset, two numbered steps with pictures drawn on the 750 design grid, and the "device_reset" prompt each time
// the page is about to show (a fresh player, so it starts from the beginning). Next: the Wi-Fi details page for
// configuration type "8", the hotspot tip page otherwise.

#include <memory>
#include <string>

#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "adddevice/SAAudioPlayer.h"
#include "shell/SABaseViewController.h"

class SAReadyConfigVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAReadyConfigVC>;
    std::string deviceSn;
    std::string validateCode;
    std::string ctInfoString;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void creatUI();
    // One step row ({"imageName", "title"}) for index i, added to the page.
    UIView::Ptr creatOnConfigView(const NSDictionary& step, NSInteger index);
    void nextButtonClick();
    const SAAudioPlayer::Ptr& player();
    // The steps in order.
    static NSArray steps();

    UILabel::Ptr titleLab() override { return _titleLabel; }
    const std::vector<UIView::Ptr>& rows() const { return _rows; }
    const UIButton::Ptr& nextButton() const { return _nextButton; }
    bool hasPlayer() const { return _player != nullptr; }

private:
    SAAudioPlayer::Ptr _player;
    UILabel::Ptr _titleLabel;
    std::vector<UIView::Ptr> _rows;
    UIButton::Ptr _nextButton;
};
