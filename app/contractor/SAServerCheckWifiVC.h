#pragma once
// The installer's Wi-Fi check: the network's name, the phone's address on it and a download bandwidth
// measured on the spot. Made with a plain initialiser and pushed. One check per opening: the checking page,
// then the result page; the no-network page when the phone names no Wi-Fi (and then nothing is asked).
// The test file is the service's "fileLink" when it is https or on the configured device service, else the
// settings' own test file; no other host is reached. Main thread only.

#include <memory>
#include <string>

#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScrollView.h"
#include "common/tools/MeasurNetTools.h"
#include "shell/SABaseViewController.h"

class SAServerCheckWifiVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAServerCheckWifiVC>;

    ~SAServerCheckWifiVC() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void creatSubView();
    // Reads the network's name and address; with a name, starts the check.
    void getLocalAndWifiName();
    // Asks for the test file and starts the meter on it.
    void netCheck();
    // Stops the meter, then pops.
    void back() override;

    // The address the meter measures for a reply's "fileLink" (empty or not acceptable: the fallback).
    static std::string testFileURLFor(const std::string& fileLink);

    const UIScrollView::Ptr& backScrollView() const { return _backScrollView; }
    const UIScrollView::Ptr& backLoadingScrollView() const { return _backLoadingScrollView; }
    const UIView::Ptr& noNetView() const { return _noNetView; }
    const UILabel::Ptr& headingLabel() const { return _headingLabel; }
    const UILabel::Ptr& wifiNameLabel() const { return _wifiNameLabel; }
    const UILabel::Ptr& ipLabel() const { return _ipLabel; }
    const UILabel::Ptr& bandwidthLabel() const { return _bandwidthLabel; }
    const UIActivityIndicatorView::Ptr& loadingIndicator() const { return _loadingIndicator; }
    const UIImageView::Ptr& backImageView() const { return _backImageView; }
    const std::shared_ptr<MeasurNetTools>& meaurNet() const { return _meaurNet; }
    // The address being measured (empty before the reply).
    const std::string& measuredURL() const { return _measuredURL; }

private:
    UIScrollView::Ptr _backScrollView;
    UIScrollView::Ptr _backLoadingScrollView;
    UIView::Ptr _noNetView;
    UILabel::Ptr _headingLabel;
    UILabel::Ptr _wifiNameLabel;
    UILabel::Ptr _ipLabel;
    UILabel::Ptr _bandwidthLabel;
    UIActivityIndicatorView::Ptr _loadingIndicator;
    UIImageView::Ptr _backImageView;
    std::shared_ptr<MeasurNetTools> _meaurNet;
    std::string _measuredURL;
    bool _left = false;
};
