#pragma once
// The first run's guide: three full-screen pictures paged horizontally, a page indicator hidden on the last
// one, and on the last a start button that hands the window to its normal root. Main thread only.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIScrollView.h"
#include "common/controls/SAPageControl.h"
#include "shell/SABaseViewController.h"

class SANewFeatureViewController : public SABaseViewController, public UIScrollViewDelegate {
public:
    using Ptr = std::shared_ptr<SANewFeatureViewController>;
    static constexpr int kPages = 3;

    const UIScrollView::Ptr& guideScrollview() const { return _guideScrollview; }
    const SAPageControl::Ptr& guidePagecontrol() const { return _guidePagecontrol; }
    // The start button on the last picture.
    const UIButton::Ptr& startButton() const { return _startButton; }

    void viewDidLoad() override;
    void scrollViewDidScroll(UIScrollView& scrollView) override;
    void setUpLastImageView(const UIImageView::Ptr& imageView);
    // The key window's normal root (the login page or the tab bar: the first run is over).
    void didClickStartBtn();
    UIStatusBarStyle preferredStatusBarStyle() const override { return UIStatusBarStyleLightContent; }

private:
    UIScrollView::Ptr _guideScrollview;
    SAPageControl::Ptr _guidePagecontrol;
    UIButton::Ptr _startButton;
};
