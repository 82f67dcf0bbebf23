/*
 * Gathers the player SDK's replies, filters them through two service requests and shows what is
 * left as rows. Replies land in _waiting until a timer ends the pause; manageDeviceData then moves
 * them into _inPass and asks for their protocols, batchAnswered fills in the models, and
 * otherGetDeviceListRequest drops the account's own devices before passEnded redraws. The number
 * _pass ties these steps together: each callback carries the number it began with and is dropped
 * once a newer pass or search has raised it. State is changed on the main queue, so it needs no
 * lock.
 */
#include "adddevice/SALanSearchController.h"

#include <algorithm>
#include <cctype>

#include "Foundation/NSBundle.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSThread.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "adddevice/SALanAddActivateController.h"
#include "adddevice/SALanAddDeviceRequest.h"
#include "common/alerts/QZCAlertHelper.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/NBVTimeOutTools.h"
#include "network/SABaseModel.h"
#include "network/SADeviceRequestManager.h"
#include "Network/AFHTTPSessionManager.h"
#include "network/SARequestManager.h"
#include "network/requests/SAHomeModuleRequest.h"

namespace {

constexpr CGFloat kTitleShowsFrom = 38;
// holdPassRequest compares these two paths with the end of a task's URL path, so they must stay
// equal to what the requests really call, or a pass's request is not found and cannot be
// cancelled.
const std::string kBatchQueryPath = "/v1/udms/device/batch_query_device_protocol";
const std::string kDeviceListPath = "/v1/udms/device/list";

// With a start position of 0, rfind can only match at the front, so the rest of the text is not
// scanned.
bool lanProtocolStartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The match is exact and case-sensitive; an empty protocol fails it, and cellDidClicked then
// refuses the row.
bool knownProtocol(const std::string& protocol) {
    return protocol == "REDERIRE1" || protocol == "ROROZEDA2" || protocol == "PUBLICCLOUD";
}

}  // namespace

// Works on an upper-case copy, so "tmp01" and "c9" are refused like "TMP01" and "C9", while the
// serial itself keeps its case. The unsigned char parameter matters: toupper is undefined for
// negative values.
bool SALanSearchController::canAddToList(const std::string& serial) {
    if (serial.empty()) return false;
    std::string upper = serial;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return !lanProtocolStartsWith(upper, "TMP") && !lanProtocolStartsWith(upper, "C") &&
           !lanProtocolStartsWith(upper, "H");
}

void SALanSearchController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    navigationItem()->setTitle(NSLocalizedString("home_add_device3", ""));
    view()->setBackgroundColor(UIColor::whiteColor());
    // The views keep these handlers and the page keeps the views, so a strong capture would form a
    // cycle and the page would never be freed.
    auto weak = NSWeak(this);
    auto views = SALanAddPageViews::build(*this, "LanAdd", [weak] {
        if (auto page = weak.lock()) page->net_beginToSearch();
    });
    titleLabel = views.titleLabel;
    defaultView = views.defaultView;
    tableView = views.tableView;
    tableView->registerClass<SALanAddCell>(SALanAddCell::reuseIdentifier);
    // shared_from_this needs the page to be owned by a shared_ptr already, so the view must not be
    // loaded from a constructor.
    auto self = std::static_pointer_cast<SALanSearchController>(shared_from_this());
    tableView->setDataSource(self);
    tableView->setDelegate(self);

    reSearchView = UIView::viewWithFrame(CGRectZero);
    reSearchView->setBackgroundColor(UIColor::whiteColor());
    reSearchView->layer()->setShadowColor(CGColor::rgb(0, 0, 0, 0.03));
    reSearchView->layer()->setShadowOffset(CGSizeMake(0, -1));
    reSearchView->layer()->setShadowOpacity(1);
    reSearchView->layer()->setShadowRadius(4);
    // Stays hidden until showWhichView has rows to show; until then the state view covers the
    // page.
    reSearchView->setHidden(true);
    reSearchButton = UIButton::buttonWithType(UIButtonTypeCustom);
    reSearchButton->setTitle(NSLocalizedString("search_again", ""), UIControlStateNormal);
    reSearchButton->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    reSearchButton->setTitleColor(UIColor::colorWithRed(0, 149 / 255.0, 1, 1), UIControlStateNormal);
    reSearchButton->setAccessibilityIdentifier("lanSearchAgain");
    reSearchButton->addTarget(
        nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->net_beginToSearch();
        },
        UIControlEventTouchUpInside, "net_beginToSearch");
    reSearchView->addSubview(reSearchButton);
    view()->addSubview(reSearchView);
    // Has to come last: the search calls showWhichView at once, which uses the table, the bar and
    // the state view built above.
    net_beginToSearch();
}

void SALanSearchController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // The activation page holds the same model object as its row, so the rows are bound again on
    // return to pick up changes.
    if (tableView) tableView->reloadData();
}

void SALanSearchController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    releaseDelegate();
}

void SALanSearchController::viewWillLayoutSubviews() {
    // Layout can run before viewDidLoad has built the views.
    if (!tableView) return;
    const CGRect bounds = view()->bounds();
    // A 20-point status bar gives 64 and a bar of 44; a 44-point one gives 88 and a bar of 78. The
    // button keeps the top 44 points, which leaves 34 free below it.
    const CGFloat barHeight = lvStatusBarHeight() + 44 > 64 ? 78 : 44;
    defaultView->setFrame(bounds);
    reSearchView->setFrame(CGRectMake(0, bounds.size.height - barHeight, bounds.size.width, barHeight));
    reSearchButton->setFrame(CGRectMake(0, 0, bounds.size.width, 44));
    tableView->setFrame(CGRectMake(0, 0, bounds.size.width, bounds.size.height - barHeight));
}

// Ends only the shared timeout tool. The pause timer and the pass under way go on, so answers can
// still fill the list while another page covers this one.
void SALanSearchController::releaseDelegate() { NBVTimeOutTools::sharedInstance()->invalidate(); }

// The callbacks hold the page weakly and would do nothing after this, but the timer and the
// request would otherwise run on for no one.
SALanSearchController::~SALanSearchController() {
    if (_pauseTimer) _pauseTimer->invalidate();
    cancelPassRequest();
}

// Starts from nothing: rows, gathered records, settled serials and the reply count all go, so a
// serial settled in the last search is asked again in this one.
void SALanSearchController::net_beginToSearch() {
    releaseDelegate();
    deviceArr.clear();
    _inPass.clear();
    _waiting.clear();
    _settled.clear();
    _replies = 0;
    if (_pauseTimer) _pauseTimer->invalidate();
    _pauseTimer = nullptr;
    _firstWaiting = -1;
    cancelPassRequest();
    // Answers of a pass begun before this search are dropped.
    ++_pass;
    // The order matters. With the list empty and no pass under way, showWhichView puts up the
    // no-device form, and changeStatus then replaces it with the searching form.
    showWhichView();
    defaultView->changeStatus();
    // The delegate is set before the search starts, so that the first reply already has a
    // receiver.
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->setDeviceSearchDelegate(std::static_pointer_cast<SALanSearchController>(shared_from_this()));
    sdk->deviceNoIpPortSearchTimeout(kSearchMilliseconds);
}

void SALanSearchController::deviceSearchCallBackData(const PlistValue& data) {
    auto weak = NSWeak(this);
    // Whatever thread the SDK calls from, the reply is handled on the main queue, where the timer
    // and the lists are used. Messages of another method, or of another shape, are dropped there.
    dispatch_async(dispatch_get_main_queue(), [weak, data] {
        auto page = weak.lock();
        if (!page || !data.isDictionary() || !data["method"].isString() || data["method"].stringValue() != "search_device")
            return;
        page->takeReply(data["devices"]);
    });
}

// Every reply taken counts towards the limit and restarts the pause, even one without a usable
// record. Past the limit it returns before the timer is touched, so further replies cannot delay a
// pass.
void SALanSearchController::takeReply(const PlistValue& devices) {
    if (_replies >= kMostReplies) return;
    ++_replies;
    if (devices.isArray())
        for (const PlistValue& record : devices.arrayValue())
            if (auto model = SALanAddDeviceModel::modelWithRecord(record)) _waiting.push_back(model);
    // Replies come in bursts: one pass over a burst, not one per reply.
    const double now = NSClock::uptime();
    if (_firstWaiting < 0) _firstWaiting = now;
    // Say the first reply comes at 10.0: the pass is due at 10.3. Another at 10.2 moves that to
    // 10.5, but one at 10.8 gives min(11.1, 11.0), so 11.0 is the latest. If the timer runs late
    // and a reply comes at 11.1, the negative rest is raised to 0.
    const double due = std::min(now + kReplyPause, _firstWaiting + kLongestWait);
    if (_pauseTimer) _pauseTimer->invalidate();
    auto weak = NSWeak(this);
    _pauseTimer = NSTimer::scheduledTimerWithTimeInterval(std::max(0.0, due - now), false, [weak](NSTimer&) {
        if (auto page = weak.lock()) page->endPause();
    });
}

void SALanSearchController::endPause() {
    // Cleared before the pass starts because passUnderWay counts a set timer; left in place, it
    // would keep showWhichView from showing the no-device form.
    _pauseTimer = nullptr;
    _firstWaiting = -1;
    manageDeviceData();
}

// The task is held weakly, so one that has finished and been freed simply gives nothing to cancel.
void SALanSearchController::cancelPassRequest() {
    if (auto task = _passRequest.lock()) task->cancel();
    _passRequest.reset();
}

void SALanSearchController::holdPassRequest(const std::string& path, NSUInteger newerThan) {
    // The request table hands out no task: the device client's newest one to the path is the pass's.
    const auto manager = SADeviceRequestManager::sharedManager();
    const auto tasks = manager && manager->sessionManager() ? manager->sessionManager()->tasks()
                                                            : std::vector<std::shared_ptr<NSURLSessionTask>>{};
    // Walks from the back and stops at the first identifier not above newerThan, which relies on
    // the list being in ascending order. With newerThan 7 and tasks 6, 7, 8, 9, only 9 and 8 are
    // compared.
    for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) {
        const auto& task = *it;
        if (task->taskIdentifier() <= newerThan) break;
        const auto& request = task->originalRequest();
        const std::string url = request && request->URL() ? request->URL()->path() : std::string();
        // Compares the end only, as the URL may carry a prefix before the path. The size test
        // comes first because the unsigned subtraction would wrap on a shorter URL.
        if (url.size() >= path.size() && url.compare(url.size() - path.size(), path.size(), path) == 0) {
            _passRequest = task;
            return;
        }
    }
}

namespace {

// Read just before a request is sent, so that holdPassRequest can tell the new task from older
// ones to the same path. It gives 0 when there is no session or no task.
NSUInteger newestDeviceTask() {
    const auto manager = SADeviceRequestManager::sharedManager();
    if (!manager || !manager->sessionManager()) return 0;
    NSUInteger newest = 0;
    for (const auto& task : manager->sessionManager()->tasks()) newest = std::max(newest, task->taskIdentifier());
    return newest;
}

}  // namespace

void SALanSearchController::manageDeviceData() {
    // The devices of a pass still waiting for the service come along: that pass is replaced, not repeated.
    std::vector<SALanAddDeviceModel::Ptr> all = std::move(_inPass);
    // The old pass's models were moved out before the cancel below, so a failure reported by that
    // cancel finds no devices to lose. They go in ahead of the waiting ones, which lets a newer
    // record win.
    all.insert(all.end(), _waiting.begin(), _waiting.end());
    _waiting.clear();
    _inPass.clear();
    cancelPassRequest();
    const int pass = ++_pass;
    auto working = std::make_shared<std::map<std::string, SALanAddDeviceModel::Ptr>>();
    NSArray serials;
    for (const auto& model : all) {
        if (!canAddToList(model->sn) || _settled.count(model->sn)) continue;
        // A later record of a serial replaces the earlier one; the serial is asked once.
        auto [place, added] = working->insert_or_assign(model->sn, model);
        if (added) serials.emplace_back(model->sn);
    }
    // Nothing new to ask: no request is sent, and an empty list now shows the no-device form.
    if (serials.empty()) return showWhichView();
    // Filled before the request goes out; it keeps passUnderWay true until passEnded clears it.
    for (const auto& [serial, model] : *working) _inPass.push_back(model);
    auto weak = NSWeak(this);
    const NSUInteger before = newestDeviceTask();
    SAHomeModuleRequest::batchQueryDeviceWithParame(
        NSDictionary{{"deviceSns", serials}},
        [weak, pass, working](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            if (auto page = weak.lock()) page->batchAnswered(reply, false, pass, *working);
        },
        [weak, pass, working](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            if (auto page = weak.lock()) page->batchAnswered(PlistValue(), true, pass, *working);
        });
    // The task is held only if this pass is still the current one once the call returns, so a
    // newer pass's task is not overwritten.
    if (pass == _pass) holdPassRequest(kBatchQueryPath, before);
}

void SALanSearchController::passEnded(int pass, bool answered) {
    if (pass != _pass) return;
    // What the service answered for is not asked again in this search; a failed pass's devices may be.
    if (answered)
        for (const auto& model : _inPass) _settled.insert(model->sn);
    // Emptied before the redraw, since showWhichView asks passUnderWay. A failed pass's devices
    // are gone too, and return only if a later reply names them.
    _inPass.clear();
    _passRequest.reset();
    showWhichView();
}

void SALanSearchController::batchAnswered(const PlistValue& reply, bool failed, int pass,
                                          std::map<std::string, SALanAddDeviceModel::Ptr> working) {
    if (pass != _pass) return;
    _passRequest.reset();
    const auto base = failed ? nullptr : mj_objectWithKeyValues<SABaseModel>(reply);
    // Anything but code 1000 with an array counts as a failure, so the serials stay unsettled.
    if (!base || base->code() != 1000 || !base->data().isArray()) return passEnded(pass, false);
    std::map<std::string, SALanAddDeviceModel::Ptr> kept;
    for (const PlistValue& element : base->data().arrayValue()) {
        const auto known = mj_objectWithKeyValues<SALanProtocolModel>(element);
        if (!known || known->deviceSn.empty()) continue;
        const auto found = working.find(known->deviceSn);
        // Serials that were not asked for are skipped. One asked for but missing from the answer
        // does not reach kept: it is not listed, yet is settled with the rest of the pass.
        if (found == working.end()) continue;
        const auto& model = found->second;
        model->setDeviceState(known->deviceState);
        model->channel_count = PlistValue(known->channelCount).longLongValue();
        model->protocol = known->accessProtocol;
        model->deviceType = known->deviceType;
        kept[known->deviceSn] = model;
    }
    otherGetDeviceListRequest(std::move(kept), pass);
}

void SALanSearchController::otherGetDeviceListRequest(std::map<std::string, SALanAddDeviceModel::Ptr> kept, int pass) {
    // The service answered but knew none of the devices, so there is nothing to compare with the
    // account.
    if (kept.empty()) return passEnded(pass, true);
    auto weak = NSWeak(this);
    auto held = std::make_shared<std::map<std::string, SALanAddDeviceModel::Ptr>>(std::move(kept));
    const NSUInteger before = newestDeviceTask();
    SAHomeModuleRequest::getDeviceListWithParame(
        NSDictionary{},
        [weak, pass, held](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            // A late answer must stop here, because the rows are added below before passEnded
            // makes its own check.
            if (!page || pass != page->_pass) return;
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            if (!base || base->code() != 1000) return page->passEnded(pass, false);
            for (const PlistValue& device : base->data()["deviceList"].arrayValue()) {
                const PlistValue& serial = device["deviceSn"];
                if (serial.isString()) held->erase(serial.stringValue());
            }
            // Devices awaiting activation come first.
            for (const auto& [serial, model] : *held) {
                // Each goes to the very front, so the last one inserted leads. With X listed and
                // A, B, C held, A and C awaiting activation, the list becomes C, A, X, B.
                if (model->active_status == 2) page->deviceArr.insert(page->deviceArr.begin(), model);
                else page->deviceArr.push_back(model);
            }
            page->passEnded(pass, true);
        },
        [weak, pass](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            if (auto page = weak.lock()) page->passEnded(pass, false);
        });
    // An empty _inPass means the pass has already ended, so there is no request left to hold.
    if (pass == _pass && !_inPass.empty()) holdPassRequest(kDeviceListPath, before);
}

void SALanSearchController::showWhichView() {
    // Views may only be touched on the main thread, so a call from elsewhere is sent there and
    // leaves.
    if (!NSThread::isMainThread()) {
        auto weak = NSWeak(this);
        dispatch_async(dispatch_get_main_queue(), [weak] {
            if (auto page = weak.lock()) page->showWhichView();
        });
        return;
    }
    tableView->reloadData();
    const bool listed = !deviceArr.empty();
    tableView->setHidden(!listed);
    reSearchView->setHidden(!listed);
    defaultView->setHidden(listed);
    // While a pass is under way the state view keeps its present form, so "no device" is not shown
    // too early.
    if (!listed && !passUnderWay()) defaultView->searchNone();
}

UITableViewCell::Ptr SALanSearchController::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) {
    auto cell = std::static_pointer_cast<SALanAddCell>(table.dequeueReusableCellWithIdentifier(SALanAddCell::reuseIdentifier, indexPath));
    auto weak = NSWeak(this);
    // Cells are reused, so the handler and the model are set on each use; a row past the end of
    // the list gets a null model.
    cell->setLanAddCellHandler([weak](const SALanAddDeviceModel::Ptr& model) {
        if (auto page = weak.lock()) page->cellDidClicked(model);
    });
    const size_t row = size_t(indexPath.row);
    cell->setModel(row < deviceArr.size() ? deviceArr[row] : nullptr);
    return cell;
}

CGFloat SALanSearchController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    // Takes the shorter side, so rows keep their height when the screen turns: 375 points give 95.
    return std::min(lvScreenWidth(), lvScreenHeight()) * 190 / 750;
}

UIView::Ptr SALanSearchController::viewForHeaderInSection(UITableView& table, NSInteger) {
    auto header = std::static_pointer_cast<SALanAddSectionHeaderView>(
        table.dequeueReusableHeaderFooterViewWithIdentifier(SALanAddSectionHeaderView::reuseIdentifier));
    if (!header) return nullptr;
    header->loadAllCount(NSInteger(deviceArr.size()), 0);
    headerView = header;
    return header;
}

UIView::Ptr SALanSearchController::viewForFooterInSection(UITableView&, NSInteger) {
    // Goes with the footer height of 0.01: a grouped table would put its own default gap in place
    // of a height of 0.
    return UIView::viewWithFrame(CGRectZero);
}

void SALanSearchController::scrollViewDidScroll(UIScrollView& scrollView) {
    // At an offset of 37 the title is hidden, from 38 on it shows.
    titleLabel->setHidden(scrollView.contentOffset().y < kTitleShowsFrom);
}

void SALanSearchController::cellDidClicked(const SALanAddDeviceModel::Ptr& model) {
    if (!model) return;
    if (SARequestManager::sharedManager()->status() == 0) {
        dispatch_async(dispatch_get_main_queue(), [] {
            STProgressHUD::dismiss();
            QZCAlertHelper::shareAlertHelper()->alertToastMainThreadOnWindow(
                NSLocalizedString("device_addition_failed_please_try_again", ""));
        });
        return;
    }
    // Checked before the activation branch, so a device of another protocol opens no activation
    // page either.
    if (!knownProtocol(model->protocol)) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_ont_onlie", ""));
        return;
    }
    auto weak = NSWeak(this);
    if (SALanAddCell::buttonStateOf(*model) == SALanAddCell::ButtonState::Activate) {
        auto page = NSNew<SALanAddActivateController>();
        page->setModel(model);
        page->setHandler([weak] {
            if (auto held = weak.lock()) held->tableView->reloadData();
        });
        if (auto navigation = navigationController()) navigation->pushViewController(page, true);
        return;
    }
    STProgressHUD::show();
    // The model is captured strongly and the page weakly: the device is marked as added even if
    // the page has gone, and only a living page redraws. On failure the row stays as it was.
    SALanAddDeviceRequest::deviceAddRequestWithModel(model, std::string(), false, [weak, model](bool added) {
        if (!added) return;
        model->hasAdd = true;
        if (auto page = weak.lock()) page->tableView->reloadData();
    });
}
