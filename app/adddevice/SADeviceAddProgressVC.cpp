/*
 * Drives the wait for a camera to come online from one repeating timer. Loading builds the views
 * and starts the count; progressChange then advances the ring, sends the protocol queries, and
 * opens the way back or gives up as the count grows. Replies pass through handleProtocolReply into
 * the shared SADeviceAddHelper, and an "ONLINE" state leads to onLineAddDevice, whose answer picks
 * the success or the failure page. The flags _finished, _isOnlineAdd and _adding hold off late
 * replies, a second add and an early failure page. They are read and written on the main queue, so
 * they need no lock.
 */
#include "adddevice/SADeviceAddProgressVC.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "adddevice/SAAddFailedVC.h"
#include "adddevice/SAAddSuccessVC.h"
#include "adddevice/SADeviceAddHelper.h"
#include "adddevice/SADeviceWifiInfoVC.h"
#include "adddevice/SAReadyConfigVC.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "home/scene/SASceneReply.h"
#include "network/SABaseModel.h"
#include "network/requests/SAAddDeviceRequest.h"

namespace {

constexpr double kSteps = 60;
// Reached 18 s after loading, since the first tick already makes the count 2.
constexpr double kBackFrom = 20;
// In steps: the first query leaves on the third tick, 2 s after loading.
constexpr NSInteger kQueryEvery = 3;

}  // namespace

// The run loop and the notification centre hold the timer and the observer, which would outlive
// the page. Their blocks keep it weakly, so they do not prevent its destruction, but they would go
// on being called for nothing.
SADeviceAddProgressVC::~SADeviceAddProgressVC() {
    if (_timer) _timer->invalidate();
    if (_loginObserver) NSNotificationCenter::defaultCenter()->removeObserver(_loginObserver);
}

// The views come before the timer: startTimer ticks at once, and a ring first made by that tick,
// with no _conView yet, would get a zero frame.
void SADeviceAddProgressVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setupView();
    startTimer();
    startPlayAudio();
    addNotification();
    STProgressHUD::dismiss();
}

// Clears the guard against a second add. The count is not restarted here, and _finished stays set
// once the page has been left.
void SADeviceAddProgressVC::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    _isOnlineAdd = false;
}

// Leaving by any route ends the flow on this page: replies to queries still running are dropped
// afterwards. An add already sent is not called back; its callback checks for itself whether the
// page is still in front.
void SADeviceAddProgressVC::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    stopTimerAndPlayer();
}

void SADeviceAddProgressVC::setupView() {
    view()->setBackgroundColor(UIColor::whiteColor());
    const double scale = SASceneReply::fontScale();
    _titleLab = NSNew<UILabel>();
    _titleLab->setTextAlignment(NSTextAlignmentCenter);
    _titleLab->setNumberOfLines(2);
    _titleLab->setAdjustsFontSizeToFitWidth(true);
    _titleLab->setMinimumScaleFactor(0.5);
    _titleLab->setFont(UIFont::boldSystemFontOfSize(20 * scale));
    _titleLab->setTextColor(LVColor::lv_colorWithHexString("#191F25"));
    _titleLab->setText(NSLocalizedString("device_isConnecting_newwork", ""));
    _tipsLab = NSNew<UILabel>();
    _tipsLab->setNumberOfLines(0);
    _tipsLab->setTextAlignment(NSTextAlignmentCenter);
    _tipsLab->setFont(UIFont::systemFontOfSize(14 * scale));
    _tipsLab->setTextColor(LVColor::lv_colorWithHexString("#999999"));
    _tipsLab->setText(NSLocalizedString("device_connect_tips", ""));
    _conView = NSNew<UIView>();
    _lineView = NSNew<UIView>();
    _lineView->setBackgroundColor(LVColor::lv_colorWithHexString("#E5E5E5"));
    _lineView->setHidden(true);
    auto weak = NSWeak<SADeviceAddProgressVC>(this);
    _searchBtn = SASceneReply::textButton(CGRectZero, NSLocalizedString("device_interrupt_Search", ""), "#0095FF", 16,
                                          [weak] {
        if (auto page = weak.lock()) page->stopSearch();
    }, "stopSearch:");
    _searchBtn->setHidden(true);
    for (const auto& part : std::vector<UIView::Ptr>{_titleLab, _tipsLab, _conView, _lineView, _searchBtn})
        view()->addSubview(part);
    // Laid out by hand before the ring is made, because processView takes its size from _conView,
    // whose frame is zero until then.
    viewWillLayoutSubviews();
    _conView->addSubview(processView());
}

void SADeviceAddProgressVC::viewWillLayoutSubviews() {
    SABaseViewController::viewWillLayoutSubviews();
    // Layout can be asked for before setupView has made the views.
    if (!_titleLab) return;
    const CGSize size = view()->bounds().size;
    // A view that has no size yet borrows the screen's, so the direct call from setupView still
    // gives usable frames.
    const CGFloat width = size.width > 0 ? size.width : UIScreen::mainScreen()->bounds().size.width;
    const CGFloat height = size.height > 0 ? size.height : UIScreen::mainScreen()->bounds().size.height;
    // The ring is 200 wide, or less on a view narrower than 280: at 260 it is 180. At 375 it is
    // 200 and starts at x 87.5.
    const CGFloat top = SASceneReply::barsHeight() + 40, ring = std::min<CGFloat>(200, width - 80);
    // Two lines of title: the English one is longer than a narrow phone is wide.
    _titleLab->setFrame(CGRectMake(20, top, std::max<CGFloat>(0, width - 40), 56));
    _tipsLab->setFrame(CGRectMake(30, top + 64, std::max<CGFloat>(0, width - 60), 60));
    _conView->setFrame(CGRectMake((width - ring) / 2, top + 140, ring, ring));
    _lineView->setFrame(CGRectMake(0, height - 60, width, 1));
    _searchBtn->setFrame(CGRectMake(0, height - 59, width, 59));
}

// Made on first use and kept. Its frame is copied from _conView at that moment and does not follow
// later layouts.
const SYRingProgressView::Ptr& SADeviceAddProgressVC::processView() {
    if (!_processView) {
        const CGRect bounds = _conView ? _conView->bounds() : CGRectZero;
        _processView = NSAlloc<SYRingProgressView>();
        _processView->initWithFrame(CGRectMake(0, 0, bounds.size.width, bounds.size.height));
        _processView->setBackgroundColor(UIColor::clearColor());
        _processView->setLineColor(UIColor::clearColor());
        _processView->setLineWidth(10);
        _processView->setProgressColor(LVColor::lv_colorWithHexString("#0095FF"));
        _processView->label()->setHidden(false);
        _processView->label()->setTextColor(LVColor::lv_colorWithHexString("#0095FF"));
        _processView->initializeProgress();
    }
    return _processView;
}

void SADeviceAddProgressVC::startPlayAudio() {
    if (!_player) _player = SAAudioPlayer::initWithContentsOfFile("add_wait", true, [](bool) {});
    if (_player) _player->play();
}

// Any change of the login status stops the count and the prompt, whatever the notification
// carries, and no failure page is shown. The token is kept because the destructor needs it to
// unregister.
void SADeviceAddProgressVC::addNotification() {
    auto weak = NSWeak<SADeviceAddProgressVC>(this);
    _loginObserver = NSNotificationCenter::defaultCenter()->addObserverForName(
        "loginStatusChange", nullptr, dispatch_get_main_queue(), [weak](const NSNotification&) {
            if (auto page = weak.lock()) page->stopTimerAndPlayer();
        });
}

// Ends the prompt as well; stopTimer alone leaves it playing, as when the count runs out while an
// add is still on its way.
void SADeviceAddProgressVC::stopTimerAndPlayer() {
    stopTimer();
    if (_player) {
        _player->stop();
        _player = nullptr;
    }
}

// The count starts at 1, and fire() runs the first tick before the timer is on the run loop, so it
// stands at 2 on return. _timer must be assigned before fire(), because progressChange ignores a
// tick without one.
void SADeviceAddProgressVC::startTimer() {
    _process = 1;
    _index = 0;
    _countStart = NSClock::uptime();
    auto weak = NSWeak<SADeviceAddProgressVC>(this);
    _timer = NSTimer::timerWithTimeInterval(1.0, true, [weak](NSTimer&) {
        if (auto page = weak.lock()) page->progressChange();
    });
    _timer->fire();
    // The common modes keep the ticks coming while the user drags or scrolls; in the default mode
    // they would pause.
    if (_timer) NSRunLoop::mainRunLoop()->addTimer(_timer, NSRunLoopCommonModes);
}

// Sets _finished even when no timer is left, so repeated calls are harmless. Nothing on this page
// clears the flag again.
void SADeviceAddProgressVC::stopTimer() {
    if (_timer) _timer->invalidate();
    _timer = nullptr;
    _finished = true;
}

void SADeviceAddProgressVC::progressChange() {
    if (!_timer) return;
    // The first tick (at once) makes 2, each whole second since one more: the page gives up 58 s after it
    // loaded however late the timer's fires came. Skipped steps ask once, not once each.
    const double counted = 2 + std::floor(NSClock::uptime() - _countStart + 1e-6);
    // At least one step per tick, even for one that comes early: at 0.9 s counted is 2, equal to
    // _process, and the forced step makes 3; at 2 s counted is 4 and the step is 1 again. After a
    // stall of 5 s at count 10, counted is 15 and a single tick adds 5.
    const double steps = std::max(1.0, counted - _process);
    _process += steps;
    // Clamped because a late tick can carry the count past 60.
    processView()->setProgress(std::min(_process, kSteps) / kSteps);
    _index += NSInteger(steps);
    if (_index >= kQueryEvery) {
        // The remainder is kept so the rhythm holds: an index of 2 plus 5 skipped steps makes 7,
        // which sends one query and leaves 1.
        _index %= kQueryEvery;
        getDevicePorotolInfo();
    }
    if (_process >= kBackFrom) {
        _searchBtn->setHidden(false);
        _lineView->setHidden(false);
        _isCanBack = true;
    }
    if (_process >= kSteps) {
        // Stopped before the choice below, since stopSearch returns early when another page is in
        // front and the count must end then too.
        stopTimer();
        // An add still on its way decides: giving up now would show the failure page and then the success.
        if (_adding) _giveUpWaiting = true;
        else stopSearch();
    }
}

// Does not wait for the previous query, so several replies may be under way together;
// handleProtocolReply has to cope with that.
void SADeviceAddProgressVC::getDevicePorotolInfo() {
    auto weak = NSWeak<SADeviceAddProgressVC>(this);
    SAAddDeviceRequest::getDeviceInfoProtocolWithParame(
        NSDictionary{{"deviceSn", deviceSn}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            dispatch_async(dispatch_get_main_queue(), [weak, reply] {
                if (auto page = weak.lock()) page->handleProtocolReply(reply);
            });
        },
        // A transport failure waits for the next query.
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
}

// An unreadable reply, or a code not listed here, changes nothing and the next query asks again.
void SADeviceAddProgressVC::handleProtocolReply(const PlistValue& reply) {
    if (_finished) return;
    const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
    if (!base) return;
    const int64_t code = base->code();
    if (code == 1000) {
        auto helper = SADeviceAddHelper::shareHelper();
        helper->takeProtocol(base->data());
        // Replies can overlap, so a second "ONLINE" one that arrives while the add is running ends
        // here instead of sending another add.
        if (helper->deviceState != "ONLINE" || _isOnlineAdd) return;
        _isOnlineAdd = true;
        onLineAddDevice();
    } else if (code == 3002 || code == 3048) {
        STProgressHUD::saas_otherShowErrorWithStatus(
            NSLocalizedString(code == 3002 ? "device_has_binded" : "device_binded_byother", ""));
        stopTimer();
        if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
    } else if (code == 1001 || code == 1004) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(code == 1001 ? "account_code_1001" : "account_code_1004", ""));
        stopTimer();
        stopSearch();
    }
}

void SADeviceAddProgressVC::onLineAddDevice() {
    // Only this page's own queries are dropped (through _finished once the add answers); the global cancel of
    // both clients would also end requests of pages that have nothing to do with this flow.
    auto helper = SADeviceAddHelper::shareHelper();
    // The page's own serial is put back, because takeProtocol has just stored the reply's. All of
    // these fields must be set before the request, whose body is built from the helper as it
    // stands.
    helper->deviceSn = deviceSn;
    helper->validateCode = validateCode;
    helper->ctString = ctString;
    // With no validate code, "PUBLICCLOUD" is replaced in the add; with a code, or with any other
    // protocol, the reply's value is sent.
    if (validateCode.empty() && helper->accessProtocol == "PUBLICCLOUD") helper->accessProtocol = "ROROZEDA2";
    // Set ahead of the request, so that a count reaching 60 in the meantime leaves the decision to
    // the answer.
    _adding = true;
    auto weak = NSWeak<SADeviceAddProgressVC>(this);
    helper->deviceAddRequestWithFail([weak](int result) {
        dispatch_async(dispatch_get_main_queue(), [weak, result] {
            auto page = weak.lock();
            if (!page) return;
            page->_adding = false;
            page->_giveUpWaiting = false;
            // Any answer ends the flow before a page is pushed, so a query reply that comes later
            // cannot start anything.
            page->stopTimer();
            if (result != SADeviceAddAdded) {
                page->stopSearch();
                return;
            }
            // The user interrupted while the add ran and is on another page: the home list shows the device.
            if (!page->isVisiblePage()) return;
            auto success = NSNew<SAAddSuccessVC>();
            success->deviceSn = page->deviceSn;
            success->validateCode = page->validateCode;
            if (auto navigation = page->navigationController()) navigation->pushViewController(success, true);
        });
    });
}

// Compares by identity with the page in front, so it turns false as soon as another page covers
// this one.
bool SADeviceAddProgressVC::isVisiblePage() const {
    return SAVideoTool::getCurrentViewController().get() == this;
}

// Shared by the button, the end of the count, a refused query and a failed add. The visibility
// test prevents a second failure page when the add fails after the user has already interrupted.
void SADeviceAddProgressVC::stopSearch() {
    if (!isVisiblePage()) return;
    stopTimerAndPlayer();
    auto failed = NSNew<SAAddFailedVC>();
    failed->setIsFromHome(isFromHome);
    if (auto navigation = navigationController()) navigation->pushViewController(failed, true);
}

// Ignored until the count has reached 20. The stack is then searched from its root for the page
// where the set-up can be repeated: the Wi-Fi details for "8", SAReadyConfigVC otherwise. If it is
// not there, the page goes back to the root or by one page, depending on isFromHome.
void SADeviceAddProgressVC::back() {
    if (!_isCanBack) return;
    auto navigation = navigationController();
    if (!navigation) return;
    for (const auto& page : navigation->viewControllers()) {
        const bool wanted = ctString == "8" ? std::dynamic_pointer_cast<SADeviceWifiInfoVC>(page) != nullptr
                                            : std::dynamic_pointer_cast<SAReadyConfigVC>(page) != nullptr;
        if (wanted) {
            navigation->popToViewController(page, true);
            return;
        }
    }
    if (isFromHome) navigation->popToRootViewControllerAnimated(true);
    else navigation->popViewControllerAnimated(true);
}
