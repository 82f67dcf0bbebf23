#pragma once
// The firmware upgrade page of a cloud device or channel: its row's `dict` holds "deviceSn" (sent with every
// request), "deviceName", "currentVersion", "latestVersion" and "isNeedUpgrade" (a boolean, or "1"/"0" from the
// home list). When an upgrade is due, its button starts it on the service and the page asks the upgrade's
// status every second, showing the progress pop-up: the first file fills 0 to 50 %, the second ("2/2") 50 to
// 100 %. A device that restarts (3004) is told as restarting, not as done: the page then asks the device's
// version until it runs the latest one. The asking is bounded; leaving the page stops it and the pop-up.

#include <memory>

#include "Foundation/NSTimer.h"
#include "UIKit/UITableView.h"
#include "settings/general/SADeviceSetBaseVC.h"
#include "settings/general/SADeviceUpgradeStatusVC.h"

class SADeviceUpgradeVC : public SADeviceSetBaseVC, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SADeviceUpgradeVC>;
    // The most status and version queries of one upgrade: ten minutes of seconds unless told.
    int queryLimit() const { return _queryLimit; }
    void setQueryLimit(int limit) { _queryLimit = limit; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void setupView();
    void upgradeClick();
    // The start and one status query; the second generation's page asks the device itself.
    virtual void deviceUpgradeRequest();
    virtual void deviceUpgradeStatusRequest();
    void startTimer();
    void stopTimer();

    bool isNeedUpgrade() const;
    const UITableView::Ptr& tableView() const { return _tableView; }
    const UIView::Ptr& footView() const { return _footView; }
    bool isPolling() const { return _timer != nullptr; }
    bool isRestarting() const { return _restarting; }
    int queries() const { return _queries; }
    std::shared_ptr<SADeviceUpgradeStatusVC> progressVC() const { return _progressVC.lock(); }

    NSInteger numberOfSectionsInTableView(UITableView&) override { return 2; }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return 1; }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override { return 10; }
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;

protected:
    std::string fact(const char* key) const;
    void showProgress(double value);
    // The page is what the person sees, also under its own progress pop-up.
    bool isVisiblePage() const;
    void finish();
    void giveUp();
    // Counts one query; false once the bound is passed (the upgrade is then given up).
    bool countQuery() {
        if (++_queries <= _queryLimit) return true;
        giveUp();
        return false;
    }
    bool _finished = false;

private:
    void versionRequest();
    void presentProgressWhenFree();

    UITableView::Ptr _tableView;
    UIView::Ptr _footView;
    std::shared_ptr<NSTimer> _timer;
    std::weak_ptr<SADeviceUpgradeStatusVC> _progressVC;
    double _pendingProgress = 0;    // the value the pop-up shows once it can be presented
    bool _progressWaiting = false;  // a presentation waits for another pop-up to leave
    int _progressChecks = 0;        // looks left before the wait ends until the next answer
    bool _restarting = false;
    int _queries = 0;
    int _queryLimit = 600;
};
