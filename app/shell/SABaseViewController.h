#pragma once
// The base of the application's pages: a white page, portrait only, told when the application comes
// back to the foreground (HSAppWillEnterForeground).

#include <memory>

#include "UIKit/UILabel.h"
#include "UIKit/UIViewController.h"

class SABaseViewController : public UIViewController {
public:
    using Ptr = std::shared_ptr<SABaseViewController>;

    ~SABaseViewController() override;

    // The platform's, then the white background and the foreground observer.
    void viewDidLoad() override;

    // Made on first use: system font of 13 × (smaller screen side) / 375, "#333333", centred, any
    // number of lines. Subclasses may keep a label of their own under the name.
    virtual UILabel::Ptr titleLab();

    // Runs on the main thread when the application will enter the foreground; nothing by default.
    virtual void HSAppWillEnterForeground() {}

    UIInterfaceOrientationMask supportedInterfaceOrientations() const override {
        return UIInterfaceOrientationMaskPortrait;
    }
    bool shouldAutorotate() const override { return false; }
    UIInterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
        return UIInterfaceOrientationPortrait;
    }

private:
    UILabel::Ptr _titleLab;
};
