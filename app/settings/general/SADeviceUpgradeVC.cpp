/*
 * Drives a firmware upgrade from the button to its end: a confirmed tap sends the start request,
 * its success starts a repeating one-second timer, and each tick sends at most one query. Queries
 * ask the upgrade's status and feed the pop-up until the device is reported offline; from then on
 * they ask its version. Replies can arrive after the upgrade has ended or the page has gone, so
 * they hold the page weakly and check _finished before acting on it. The timer, _restarting and
 * the query count are set afresh by startTimer, so one page can run several upgrades in turn.
 */
#include "settings/general/SADeviceUpgradeVC.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/alerts/SAAlertManager.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "home/scene/SASceneReply.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "settings/general/SADeviceSetTable.h"
#include "settings/general/SADeviceUpgradeDetailCell.h"

namespace {

using Task = std::shared_ptr<NSURLSessionDataTask>;

constexpr int64_t kUpgradeSuccess = 1000;
constexpr int64_t kUpgradeOffline = 3004;
const char* const kUpgradeNameCell = "UITableViewCell";
const char* const kUpgradeDetailCell = "SADeviceUpgradeDetailCell";

UIColor::Ptr upgradeHex(const char* text) { return LVColor::lv_colorWithHexString(text); }

// The shown value: the first file fills half the bar, the second ("2/2" exactly) the other half.
double shownValue(const PlistValue& data) {
    const PlistValue& progress = data.isDictionary() ? data["progress"] : PlistValue::null();
    // The percent is taken from a number or from text; any other kind counts as 0.
    const double p = progress.isNumber() || progress.isString() ? progress.doubleValue() : 0;
    const PlistValue& file = data.isDictionary() ? data["fileProcess"] : PlistValue::null();
    const bool second = file.isString() && file.stringValue() == "2/2";
    // Progress 40 gives 20 for the first file and 70 for "2/2". A first file at 100 gives just 50,
    // so the test for 100 in the status reply does not end the upgrade between the two files.
    return std::clamp(second ? 50 + p / 2 : p / 2, 0.0, 100.0);
}

}  // namespace

// Gives text facts only: without a model, or when the fact is a number or another kind, the result
// is empty.
std::string SADeviceUpgradeVC::fact(const char* key) const {
    if (!setModel()) return {};
    const PlistValue value = setModel()->fact(key);
    return value.isString() ? value.stringValue() : std::string();
}

bool SADeviceUpgradeVC::isNeedUpgrade() const {
    return setModel() && SADeviceUpgradeDetailCell::isNeedUpgrade(*setModel());
}

void SADeviceUpgradeVC::viewDidLoad() {
    SADeviceSetBaseVC::viewDidLoad();
    setupView();
}

void SADeviceUpgradeVC::setupView() {
    setTitle(NSLocalizedString("device_version_update", ""));
    view()->setBackgroundColor(UIColor::whiteColor());
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat bars = SASceneReply::barsHeight();
    _tableView = UITableView::tableViewWithFrame(CGRectMake(0, 0, screen.width, std::max<CGFloat>(0, screen.height - bars)),
                                                 UITableViewStylePlain);
    _tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    SASceneReply::stylePlainTable(*_tableView);
    _tableView->setBackgroundColor(upgradeHex("#F6F7FA"));
    _tableView->registerClass<UITableViewCell>(kUpgradeNameCell);
    _tableView->registerClass<SADeviceUpgradeDetailCell>(kUpgradeDetailCell);
    auto self = std::static_pointer_cast<SADeviceUpgradeVC>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    // The button is made once, from the state at load time; when no upgrade is due then, _footView
    // stays null. Its handler holds the page weakly because the page owns the table that owns the
    // button, and a strong pointer would close a cycle.
    if (isNeedUpgrade()) {
        auto weak = NSWeak<SADeviceUpgradeVC>(this);
        SADeviceSetTable::addFooterButton(*_tableView, NSLocalizedString("device_set_update", ""), [weak] {
            if (auto page = weak.lock()) page->upgradeClick();
        }, "upgradeClick");
        _footView = _tableView->tableFooterView();
    }
    view()->addSubview(_tableView);
}

UITableViewCell::Ptr SADeviceUpgradeVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto cell = tableView.dequeueReusableCellWithIdentifier(kUpgradeNameCell, indexPath);
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        cell->textLabel()->setText(fact("deviceName"));
        cell->textLabel()->setFont(UIFont::systemFontOfSize(16 * SASceneReply::fontScale()));
        cell->textLabel()->setTextColor(upgradeHex("#191F25"));
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<SADeviceUpgradeDetailCell>(
        tableView.dequeueReusableCellWithIdentifier(kUpgradeDetailCell, indexPath));
    if (cell) cell->setModel(setModel());
    return cell;
}

CGFloat SADeviceUpgradeVC::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    if (indexPath.section == 0) return 48;
    // The first part grows with the screen in the proportion 345 to 152, and 156 points are added
    // below it. A 375-point screen gives 345 * 152 / 345 + 156 = 308.
    return (UIScreen::mainScreen()->bounds().size.width - 30) * 152 / 345 + 156;
}

UIView::Ptr SADeviceUpgradeVC::viewForHeaderInSection(UITableView& tableView, NSInteger) {
    auto strip = UIView::viewWithFrame(CGRectMake(0, 0, tableView.bounds().size.width, 10));
    strip->setBackgroundColor(upgradeHex("#F6F7FA"));
    return strip;
}

void SADeviceUpgradeVC::upgradeClick() {
    // Tested again because the method is public and the button only reflects the state at load
    // time.
    if (!isNeedUpgrade()) return;
    auto weak = NSWeak<SADeviceUpgradeVC>(this);
    SAAlertManager::showDeviceTipsAlertWithText(NSLocalizedString("device_update_not_power", ""), [weak](const std::string&, NSInteger) {
        if (auto page = weak.lock()) page->deviceUpgradeRequest();
    });
}

void SADeviceUpgradeVC::deviceUpgradeRequest() {
    STProgressHUD::show();
    auto weak = NSWeak<SADeviceUpgradeVC>(this);
    SAHomeModuleRequest::upgradeDeviceVersionWithParame(
        {{"deviceSn", PlistValue(fact("deviceSn"))}},
        [weak](const Task&, const PlistValue& reply) {
            // Runs before the page is looked up, so the progress display goes away even if the
            // page has gone meanwhile.
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            auto model = SASceneReply::envelope(reply);
            // Only the success code starts the polling. Any other reply shows the refusal text,
            // and the offline code also asks for a refresh with "3".
            if (model && model->code() == kUpgradeSuccess) return page->startTimer();
            STProgressHUD::saas_otherShowErrorWithStatus(SASceneReply::refusalText(reply));
            if (model && model->code() == kUpgradeOffline) page->reportRefresh("3");
        },
        [](const Task&, const NSError&) { STProgressHUD::dismiss(); });
}

// Clears what an earlier attempt left, so a new start gets the full query bound and its replies
// are not dropped by _finished. This has to come before the fire at the end, which already runs
// the first query.
void SADeviceUpgradeVC::startTimer() {
    _queries = 0;
    _restarting = false;
    _finished = false;
    // A timer that is still running is kept; a second one would double the rate of queries and use
    // up the bound in half the time.
    if (!_timer) {
        auto weak = NSWeak<SADeviceUpgradeVC>(this);
        _timer = NSTimer::timerWithTimeInterval(1, true, [weak](NSTimer&) {
            if (auto page = weak.lock()) page->deviceUpgradeStatusRequest();
        });
        // The common modes keep the ticks coming while the table is being scrolled.
        NSRunLoop::currentRunLoop()->addTimer(_timer, NSRunLoopCommonModes);
    }
    // Sends the first query at once instead of a second later.
    _timer->fire();
}

void SADeviceUpgradeVC::stopTimer() {
    // The run loop holds a scheduled timer too, so clearing the pointer alone would not stop the
    // ticks. The null pointer then makes isPolling false and lets startTimer create a new timer.
    if (_timer) _timer->invalidate();
    _timer = nullptr;
}

bool SADeviceUpgradeVC::isVisiblePage() const {
    // The page's own progress pop-up over it still shows the page's upgrade.
    const auto current = SAVideoTool::getCurrentViewController();
    return current && (current.get() == this || current == _progressVC.lock());
}

void SADeviceUpgradeVC::showProgress(double value) {
    if (auto shown = _progressVC.lock()) return shown->setProgress(value);
    // Stored before the test for a running wait, so a pop-up that has to wait opens with the
    // newest value and not with the one that began the wait.
    _pendingProgress = value;
    if (_progressWaiting) return;
    _progressChecks = 20;
    presentProgressWhenFree();
}

// The confirmation that started the upgrade is still fading out when the first status comes back over loopback;
// a pop-up presented then would be refused, so the progress waits until the window presents nothing else.
void SADeviceUpgradeVC::presentProgressWhenFree() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (root && root->presentedViewController()) {
        // Looked at again for two seconds at most; after that the next answer tries again.
        if (--_progressChecks < 0) return;
        _progressWaiting = true;
        auto weak = NSWeak<SADeviceUpgradeVC>(this);
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(NSEC_PER_SEC / 10)), dispatch_get_main_queue(), [weak] {
            auto page = weak.lock();
            if (!page) return;
            page->_progressWaiting = false;
            // Much can change during the wait: the upgrade may have ended, the page may have been
            // left, or a pop-up may already be up. Presenting in any of these cases would leave a
            // stale or a second pop-up.
            if (page->_finished || !page->isAppeared() || page->_progressVC.lock()) return;
            page->presentProgressWhenFree();
        });
        return;
    }
    // Only a weak pointer is kept, so a pop-up that no longer exists reads as null and the next
    // showProgress presents another.
    _progressVC = SAAlertManager::showUpgradeProgress(_pendingProgress);
}

void SADeviceUpgradeVC::deviceUpgradeStatusRequest() {
    if (_finished) return;
    // An upgrade that never ends is given up after its bound, with a text that says so.
    if (!countQuery()) return;
    if (_restarting) return versionRequest();
    auto weak = NSWeak<SADeviceUpgradeVC>(this);
    SAHomeModuleRequest::getUpgradeDeviceStatuWithParame(
        {{"deviceSn", PlistValue(fact("deviceSn"))}},
        [weak](const Task&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page || page->_finished) return;
            auto model = SASceneReply::envelope(reply);
            if (model && model->code() == kUpgradeSuccess) {
                const double value = shownValue(model->data());
                page->showProgress(value);
                if (value != 100) return;
                // The full bar stays for a second before the page closes. The timer still runs in
                // that second, so another reply of 100 can schedule a second call; the _finished
                // test lets only the first one reach finish.
                dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(NSEC_PER_SEC)), dispatch_get_main_queue(), [weak] {
                    if (auto later = weak.lock(); later && !later->_finished) later->finish();
                });
                return;
            }
            if (model && model->code() == kUpgradeOffline) {
                // The device restarts into the new firmware, or went away: only its version will tell.
                page->reportRefresh("3");
                // Several status requests can be under way at once and each may answer offline.
                // The flag shows the restarting text once and turns the following ticks into
                // version queries.
                if (!page->_restarting) {
                    page->_restarting = true;
                    STProgressHUD::saas_showWithStatus(NSLocalizedString("device_update_restarting", ""));
                }
                return;
            }
            // Other refusals are shown but leave the timer running, so the next tick asks again.
            STProgressHUD::saas_otherShowErrorWithStatus(SASceneReply::refusalText(reply));
        },
        [](const Task&, const NSError&) { STProgressHUD::dismiss(); });
}

void SADeviceUpgradeVC::versionRequest() {
    auto weak = NSWeak<SADeviceUpgradeVC>(this);
    SAHomeModuleRequest::getDeviceVersionWithParame(
        {{"deviceSn", PlistValue(fact("deviceSn"))}, {"channelId", PlistValue(0LL)}},
        [weak](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page || page->_finished) return;
            auto model = SASceneReply::envelope(reply);
            // An unusable answer is passed over without a message, as is a failed request below,
            // because a restarting device may not answer yet; the next tick repeats the question.
            if (!model || model->code() != kUpgradeSuccess || !model->data().isDictionary()) return;
            const PlistValue& data = model->data();
            const std::string current = data["currentVersion"].stringValue(), latest = data["latestVersion"].stringValue();
            // Two empty versions would compare equal, so an empty current version is ruled out
            // first and does not count as done.
            if (current.empty() || current != latest) return;
            if (auto shown = page->_progressVC.lock()) shown->setProgress(100);
            // The success text depends on the page being in view, but finish runs either way.
            if (page->isVisiblePage())
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_update_success", ""));
            page->finish();
        },
        [](const Task&, const NSError&) {});
}

void SADeviceUpgradeVC::finish() {
    // Stopping the timer prevents new queries only. Requests already sent still answer, and this
    // flag makes their handlers return.
    _finished = true;
    stopTimer();
    if (auto shown = _progressVC.lock()) shown->dismissViewControllerAnimated(true, {});
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
}

// Ends the polling as finish does but stays on the page, so the button can start another attempt;
// startTimer then clears _finished.
void SADeviceUpgradeVC::giveUp() {
    _finished = true;
    stopTimer();
    if (auto shown = _progressVC.lock()) shown->dismissViewControllerAnimated(true, {});
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_update_timeout", ""));
}

void SADeviceUpgradeVC::viewWillDisappear(bool animated) {
    SADeviceSetBaseVC::viewWillDisappear(animated);
    stopTimer();
    if (auto shown = _progressVC.lock()) shown->dismissViewControllerAnimated(animated, {});
}
