/*
 * Runs a firmware upgrade over the relay, from the version queries to the proof that the new
 * firmware runs. The start command's success starts the inherited timer, and its rounds enter
 * deviceUpgradeStatusRequest(), which polls progress. On "backwrite" polling stops, a one-shot
 * delay passes, and performUpdateSuccess() starts the timer again with _confirming set, so the
 * same entry now polls the running firmware instead. Replies arrive late, so the blocks hold the
 * page weakly and check _finished before acting on progress or firmware.
 */
#include "settings/second/SASecondUpgradeVC.h"

#include <string>

#include "Foundation/NSBundle.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITableView.h"
#include "common/alerts/SAAlertManager.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "settings/second/SASecondReply.h"

namespace {

// The check and the start send this same dictionary, and the progress query repeats its "type";
// keep the three in step.
NSDictionary upgradeChannel() {
    return {{"method", "http"}, {"url", "wt"}, {"port", 1001LL}, {"type", "sctrl"}};
}

// Success and failure texts alike go through this one HUD call, so a change of style here changes
// both.
void showSecondUpgradeText(const char* key) {
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(key, ""));
}

}  // namespace

long long SASecondUpgradeVC::versionNumber(const std::string& text) {
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // Stops the growth long before overflow: at most 1000000000 goes into another round, so
        // the result never passes 10000000009.
        if (value > 1000000000) break;
    }
    return value;
}

double SASecondUpgradeVC::shownValue(const std::string& phase, double progress) {
    // The two long phases share one bar: a download at 100 shows 50, a write at 0 shows 49 and at
    // 100 shows 99. The bar thus steps back by one at the change, and 100 is left for the real
    // end. An unknown phase shows the device's own number.
    if (phase == "download") return progress / 2;
    if (phase == "write") return progress / 2 + 49;
    if (phase == "backwrite") return 99;
    return progress;
}

void SASecondUpgradeVC::viewDidLoad() {
    SADeviceUpgradeVC::viewDidLoad();
    // Zero means no usable leading number, as in "", "V1.2" or "0.9"; such a version is asked from
    // the device.
    if (versionNumber(fact("currentVersion")) == 0) getDeviceInfo();
    if (versionNumber(fact("latestVersion")) == 0) checkDeviceUpdate();
}

void SASecondUpgradeVC::getDeviceInfo() { versionQuery("dev_get_hwinfo", {}, "firmware", "currentVersion"); }

void SASecondUpgradeVC::checkDeviceUpdate() {
    versionQuery("dev_update_check", upgradeChannel(), "version", "latestVersion");
}

void SASecondUpgradeVC::versionQuery(const char* method, const NSDictionary& param, const char* resultKey,
                                     const char* dictKey) {
    auto weak = NSWeak<SASecondUpgradeVC>(this);
    // Copied into strings because the reply block runs later and must not depend on the caller's
    // pointers.
    const std::string key = dictKey, member = resultKey;
    SASecondReply::send(_deviceModel, method, param, [weak, key, member](const PlistValue& reply) {
        auto page = weak.lock();
        if (!page || !page->setModel()) return;
        const NSDictionary result = SASecondReply::result(reply);
        auto found = result.find(member);
        // The dictionary is copied, changed and set back whole, so the other facts survive. A
        // reply without a text version stores "", which confirmRestart() treats as unknown; a
        // transport failure changes nothing.
        NSDictionary copy = *page->setModel()->dict;
        copy[key] = PlistValue(found != result.end() && found->second.isString() ? found->second.stringValue() : "");
        page->setModel()->setDict(std::move(copy));
        if (page->tableView()) page->tableView()->reloadData();
    }, {});
}

void SASecondUpgradeVC::deviceUpgradeRequest() {
    STProgressHUD::show();
    auto weak = NSWeak<SASecondUpgradeVC>(this);
    SASecondReply::send(_deviceModel, "dev_update", upgradeChannel(), [weak](const PlistValue& reply) {
        // Dismissed before the page is checked, so the spinner goes away even when the page is
        // already gone.
        STProgressHUD::dismiss();
        auto page = weak.lock();
        if (!page) return;
        if (!SASecondReply::isSuccess(reply)) return showSecondUpgradeText("dev_update_error");
        // A recorder's channel is upgraded with its recorder, which drops the connection.
        if (page->_deviceModel && page->_deviceModel->isBelongtoNVR)
            return showSecondUpgradeText("device_updata_auto_disconnect");
        page->startTimer();
    }, [] {
        STProgressHUD::dismiss();
        showSecondUpgradeText("dev_update_error");
    });
}

void SASecondUpgradeVC::deviceUpgradeStatusRequest() {
    // When countQuery() returns false the round ends here and nothing is sent.
    if (_finished || !countQuery()) return;
    if (_confirming) return confirmRestart();
    auto weak = NSWeak<SASecondUpgradeVC>(this);
    SASecondReply::send(_deviceModel, "dev_update_get_progress", {{"type", "sctrl"}}, [weak](const PlistValue& reply) {
        auto page = weak.lock();
        // A query sent before the state changed can still be answered afterwards; without these
        // checks an old progress would overwrite the confirming stage. An unsuccessful reply is
        // skipped and leaves the timer as it is.
        if (!page || page->_finished || page->_confirming || !SASecondReply::isSuccess(reply)) return;
        const NSDictionary result = SASecondReply::result(reply);
        if (SASecondReply::flag(result, "finished")) {
            // The refresh is reported even when the page is not visible; the success text and the
            // finish need a visible page.
            page->reportRefresh("3");
            if (page->isVisiblePage()) page->succeed();
            return;
        }
        auto progress = result.find("progress");
        const double p = progress != result.end() ? progress->second.doubleValue() : 0;
        if (p < 0) {
            page->stopTimer();
            // The pop-up goes with the error, so that the page can be left.
            if (auto shown = page->progressVC()) shown->dismissViewControllerAnimated(true, {});
            // The cast cuts toward zero, so -3 looks up "dev_update_error_3", while -0.5 becomes 0
            // and, like -8, ends the polling without a text.
            const long long code = static_cast<long long>(p);
            if (code <= -1 && code >= -7) {
                const std::string key = "dev_update_error_" + std::to_string(-code);
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(key, ""));
            }
            return;
        }
        auto phase = result.find("phase");
        const std::string name = phase != result.end() && phase->second.isString() ? phase->second.stringValue() : "";
        if (name == "backwrite") {
            page->stopTimer();
            // A second "backwrite" reply already under way would otherwise leave two delays
            // running; cancelling first restarts the single one.
            page->cancelSuccess();
            page->_successTimer = NSTimer::timerWithTimeInterval(successDelay, false, [weak](NSTimer&) {
                if (auto later = weak.lock()) {
                    // Cleared before the next stage so that isSuccessPending() no longer reports a
                    // timer that has fired.
                    later->_successTimer = nullptr;
                    later->performUpdateSuccess();
                }
            });
            NSRunLoop::currentRunLoop()->addTimer(page->_successTimer, NSRunLoopCommonModes);
        }
        page->showProgress(shownValue(name, p));
    }, [] { showSecondUpgradeText("dev_update_error"); });
}

void SASecondUpgradeVC::cancelSuccess() {
    if (_successTimer) _successTimer->invalidate();
    _successTimer = nullptr;
}

void SASecondUpgradeVC::performUpdateSuccess() {
    if (_finished) return;
    showProgress(100);
    // The write-back is done; only the firmware the device runs after its restart tells the upgrade took.
    _confirming = true;
    STProgressHUD::saas_showWithStatus(NSLocalizedString("device_update_restarting", ""));
    startTimer();
}

void SASecondUpgradeVC::confirmRestart() {
    auto weak = NSWeak<SASecondUpgradeVC>(this);
    // A restarting device may fail to answer; failures and unreadable replies are ignored here,
    // and a later round asks again.
    SASecondReply::send(_deviceModel, "dev_get_hwinfo", {}, [weak](const PlistValue& reply) {
        auto page = weak.lock();
        if (!page || page->_finished) return;
        const NSDictionary result = SASecondReply::result(reply);
        auto found = result.find("firmware");
        if (found == result.end() || !found->second.isString()) return;
        const std::string running = found->second.stringValue();
        const std::string latest = page->fact("latestVersion"), before = page->fact("currentVersion");
        // With a known latest version the match must be exact: latest "1.3" accepts "1.3" and not
        // "1.3.0". Without it, any firmware different from the earlier one counts, so "1.2"
        // turning into "1.3" passes. With both unknown nothing is ever confirmed.
        const bool upgraded = !latest.empty() ? running == latest : !before.empty() && running != before;
        if (!upgraded) return;
        page->succeed();
    }, {});
}

void SASecondUpgradeVC::succeed() {
    if (auto shown = progressVC()) shown->setProgress(100);
    showSecondUpgradeText("tvm_update_success");
    finish();
}

void SASecondUpgradeVC::viewWillDisappear(bool animated) {
    SADeviceUpgradeVC::viewWillDisappear(animated);
    // Without this the delay could fire after the page was left and start the confirming stage
    // there.
    cancelSuccess();
}
