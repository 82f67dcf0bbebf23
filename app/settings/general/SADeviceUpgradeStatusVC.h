#pragma once
// The firmware upgrade progress: "<device_is_updating><percent>%" (the absolute value, no decimals) over a bar
// that fills its track by the percent and never runs past either end of it, whatever the device reports. The
// caller keeps the page, updates progress and dismisses it.

#include <memory>

#include "UIKit/UILabel.h"
#include "UIKit/UIViewController.h"

class SADeviceUpgradeStatusVC : public UIViewController {
public:
    using Ptr = std::shared_ptr<SADeviceUpgradeStatusVC>;

    double progress() const { return _progress; }
    // Percent; may be set before the view loads (applied on load).
    void setProgress(double progress);

    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UIView::Ptr& progressView() const { return _progressView; }
    const UIView::Ptr& bottomView() const { return _bottomView; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    double _progress = 0;
    UIView::Ptr _conView, _bottomView, _progressView;
    UILabel::Ptr _titleLab;
};
