#pragma once
// The message centre of the account. While it is on the home tab's stack it keeps the home page's red dot
// up to date from the badge counts, fetched when it loads and on every change of devices or messages; the
// home page then leaves the dot to it.

#include <memory>
#include <vector>

#include "messagecenter/SAMessageBagesModel.h"
#include "shell/SABaseViewController.h"

class SAMessageWarnViewController;

class SAMessageViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAMessageViewController>;

    ~SAMessageViewController() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // The badge request; its counts go to the home red dot.
    void loadData();
    // Shows or hides the red dot of the first home page on this page's navigation stack, when there is one.
    void homeMessegaShow(bool show);
    void receiveDeleteDevicde() { loadData(); }
    // The counts of the last accepted badge reply (nil before one).
    const SAMessageBagesModel::Ptr& bagesModel() const { return _bagesModel; }
    // The alarm page, the centre's first page.
    const std::shared_ptr<SAMessageWarnViewController>& warnPage() const { return _warnPage; }

private:
    SAMessageBagesModel::Ptr _bagesModel;
    std::shared_ptr<SAMessageWarnViewController> _warnPage;
    std::vector<std::shared_ptr<NSObject>> _observers;
};
