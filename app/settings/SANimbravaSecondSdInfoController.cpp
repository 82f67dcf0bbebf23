/*
 * Drives a table page for one channel's storage card and recording settings. configData builds the
 * row objects once; after that, answers to the commands fill _storageModel and _recordModel, and
 * manageStorageMode copies both into the rows, the footer and the empty view. Each command goes
 * through send, whose blocks run only if the page is still alive. A format is a chain: toFormatSdk
 * may first fetch the record settings, then starts a repeating timer whose ticks call
 * getFormatProgress until success or formatFail. Each settings pop-up edits a copy of the record
 * dictionary and hands it to updateDeviceInfo, which stores it once the device has accepted it.
 */
#include "settings/SANimbravaSecondSdInfoController.h"

#include <utility>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSThread.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "common/alerts/SAAlertManager.h"
#include "common/cells/SAListCell.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/NBVTimeOutTools.h"
#include "common/tools/QZCControlFactory.h"
#include "common/tools/SACommonTools.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "settings/storage/SANimbravaSdInfoCell.h"
#include "settings/storage/SASdPageParts.h"

namespace {

using Task = std::shared_ptr<NSURLSessionDataTask>;

// updateDeviceInfo passes this limit to the shared time-out tool. The reads and the format
// commands start no such time-out.
constexpr int64_t kSdPageTimeOut = 15;
const char* const kSdDeviceSuccess = "1000";

void sdPageFailText() { STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("devset_dev_Fail", "")); }

// The envelope of the relay said yes (an absent code reads as 1000).
bool sdEnvelopeOK(const PlistValue& reply) {
    // An answer that gives no envelope object counts as a refusal, so callers need no null test of
    // their own.
    auto envelope = mj_objectWithKeyValues<SABaseModel>(reply);
    return envelope && envelope->code() == 1000;
}

// The device itself said yes: its answer holds "error" with the code "0".
bool sdDeviceOK(const PlistValue& reply) {
    if (!reply.isDictionary()) return false;
    auto answer = mj_objectWithKeyValues<SASecondTransmissionBaseResponseModel>(reply["data"]);
    return answer && answer->error && answer->error->errorcode() == kSdDeviceSuccess;
}

}  // namespace

// A query in flight keeps its own reference to the timer, so letting go of the page's pointer
// would not be enough to end the ticks; stopTimer invalidates it explicitly.
SANimbravaSecondSdInfoController::~SANimbravaSecondSdInfoController() { stopTimer(); }

void SANimbravaSecondSdInfoController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    // The rows must exist before anything else here: the answer blocks and manageStorageMode write
    // to the row pointers without testing them for null.
    configData();
    _tableView = SASdPageParts::table(view()->bounds());
    // shared_from_this needs the page to be owned by a shared_ptr already, so the view must not be
    // loaded from a constructor.
    auto self = std::static_pointer_cast<SANimbravaSecondSdInfoController>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);

    _headerView = SASdPageParts::header(_channelModel ? _channelModel->mName() : "");
    _tableView->setTableHeaderView(_headerView);
    auto weak = NSWeak<SANimbravaSecondSdInfoController>(this);
    // The footer builder receives _formatButton as its last argument; nothing else here sets that
    // weak pointer, and setFormatEnabled depends on it.
    _footerView = SASdPageParts::footer(self, "showTipFormatSDAlert", [weak] {
        if (auto page = weak.lock()) page->showTipFormatSDAlert();
    }, _formatButton);
    _tableView->setTableFooterView(_footerView);

    _emptyView = EmptyStateView::emptyViewWithImage("device_no_storage", NSLocalizedString("device_no_cardStorage", ""), "");
    _emptyView->attachTo(_tableView);
    _emptyView->updateForItemCount(0);

    setTitle(NSLocalizedString("device_local_storage", ""));
    // Both reads are started without waiting for each other. Their answers may come in either
    // order, because each one calls manageStorageMode, which copes with one model still being
    // absent.
    getSdInfoNotNeedHUD(false);
    getRecordType();
}

void SANimbravaSecondSdInfoController::viewDidLayoutSubviews() {
    SABaseViewController::viewDidLayoutSubviews();
    // The table was created with the bounds known at load time, so it has to follow later size
    // changes. Layout can also run while there is no table.
    if (_tableView) _tableView->setFrame(view()->bounds());
}

void SANimbravaSecondSdInfoController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    if (auto alert = _recordTypeAlert.lock()) alert->dismiss();
    STProgressHUD::dismiss();
    // The time-out tool is shared and its block tests only that the page is alive, not that it is
    // visible. Left running, it could show the failure text over the next page.
    NBVTimeOutTools::sharedInstance()->invalidate();
    stopTimer();
    if (_nimbravaAlertView) _nimbravaAlertView->hide();
    _nimbravaAlertView = nullptr;
}

// Builds one section of six rows. The rows are also kept as members, apart from the fixed first
// one, so that later answers can change their right-hand texts without searching the section.
void SANimbravaSecondSdInfoController::configData() {
    auto weak = NSWeak<SANimbravaSecondSdInfoController>(this);
    // Turns a function on the page into a row handler. The page owns the rows and the rows own
    // their handlers, so a strong capture would form a cycle and the page would never be freed.
    const auto tap = [weak](void (*action)(SANimbravaSecondSdInfoController&)) {
        return [weak, action](const SAListBaseItem::Ptr&) {
            if (auto page = weak.lock()) action(*page);
        };
    };
    auto type = SASdPageParts::row("device_storage_type", NSLocalizedString("device_record_cover", ""), SAListBaseItem::AccessoryNone);
    _saveStatusItem = SASdPageParts::row("device_storage_status", NSLocalizedString("second_common_DeviceNoSD", ""), SAListBaseItem::AccessoryNone);
    _saveSizeItem = SASdPageParts::row("device_storage_space", "", SAListBaseItem::AccessoryNone);
    _saveSizeItem->rowHeight = 110;
    // This identifier makes cellForRowAtIndexPath dequeue the usage cell, which is then given the
    // card's info; rows with an empty identifier fall back to SAListCell.
    _saveSizeItem->cellIdentifier = SANimbravaSdInfoCell::reuseIdentifier;
    _recordTypeItem = SASdPageParts::row("device_record_mode", "", SAListBaseItem::AccessoryArrow,
                                tap([](auto& page) { page.showSelectRecordTypeAlert(); }));
    // Without record settings the stream is taken as 0, so the pop-up opens with HD selected.
    _recordChannelItem = SASdPageParts::row("second_Information_channel", "", SAListBaseItem::AccessoryArrow, tap([](auto& page) {
        page.showAlert(page._recordModel ? page._recordModel->streamid() : 0);
    }));
    _recordFileTimeItem = SASdPageParts::row("second_Information_timeLong", "", SAListBaseItem::AccessoryArrow,
                                    tap([](auto& page) { page.showTimeAlert(); }));
    auto section = NSNew<SAListSectionItem>();
    section->initWithTitle("", SAListSectionItem::Items{type, _saveStatusItem, _saveSizeItem, _recordTypeItem,
                                                        _recordChannelItem, _recordFileTimeItem});
    _dataArr = {section};
}

void SANimbravaSecondSdInfoController::send(const char* method, const NSDictionary& param,
                                            std::function<void(SANimbravaSecondSdInfoController&, const PlistValue&)> answered,
                                            std::function<void(SANimbravaSecondSdInfoController&)> failed) {
    // A request can outlive the page, so its blocks hold a weak pointer and do nothing once the
    // page is gone. The answered block gets whatever reply arrived, refusals included, and must
    // judge it itself; the failed block is told nothing about the error.
    auto weak = NSWeak<SANimbravaSecondSdInfoController>(this);
    SASecondVideoTRequest::secondSendDataWithModel(
        _channelModel, NSDictionary{{"method", PlistValue(method)}, {"param", PlistValue(param)}},
        [weak, answered](const Task&, const PlistValue& reply) {
            if (auto page = weak.lock()) answered(*page, reply);
        },
        [weak, failed](const Task&, const NSError&) {
            if (auto page = weak.lock()) failed(*page);
        });
}

// ---- Reads ----

void SANimbravaSecondSdInfoController::getSdInfoNotNeedHUD(bool quiet) {
    // A quiet read neither shows nor dismisses the HUD, which leaves alone any message its caller
    // has just put up.
    if (!quiet) STProgressHUD::show();
    send(
        "storage_get_info", {},
        [quiet](SANimbravaSecondSdInfoController& page, const PlistValue& reply) {
            if (!quiet) STProgressHUD::dismiss();
            // For a read, the relay's yes and a parsable "data" are enough. A refusal gives
            // nullptr here and is handled like an unreadable answer.
            auto parsed = sdEnvelopeOK(reply) ? SASecondSDInfoModel::modelWithAnswer(reply["data"]) : nullptr;
            // A bad answer leaves the last good card state in place. The status text then stays as
            // it is on a quiet read, while a read with the HUD changes it to the "no card" text.
            if (parsed) page._storageModel = parsed;
            if (parsed && parsed->info())
                page._saveStatusItem->rightTitle =
                    parsed->hasSDK() ? parsed->info()->after_status() : NSLocalizedString("second_common_DeviceNoSD", "");
            else if (!quiet)
                page._saveStatusItem->rightTitle = NSLocalizedString("second_common_DeviceNoSD", "");
            page.manageStorageMode();
        },
        [quiet](SANimbravaSecondSdInfoController& page) {
            if (!quiet) STProgressHUD::dismiss();
            page.manageStorageMode();
        });
}

void SANimbravaSecondSdInfoController::getRecordType() {
    // The spinner is put on the main queue, so this method may be called from another thread.
    dispatch_async(dispatch_get_main_queue(), [] { STProgressHUD::show(); });
    const long long channel = _channelModel ? _channelModel->remoteChannel() : 0;
    send(
        "record_get", {{"channelid", PlistValue(channel)}},
        [](SANimbravaSecondSdInfoController& page, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto parsed = sdEnvelopeOK(reply) ? SASecondRecordModel::modelWithAnswer(reply["data"]) : nullptr;
            // As with the card, an unusable answer does not wipe settings that were read earlier.
            if (parsed) page._recordModel = parsed;
            // A waiting format goes on, or ends: it asks for the settings only once.
            if (page._toFormatBool) {
                // Cleared before the call, so that one wait resumes the format once and a later
                // record answer does not start it again.
                page._toFormatBool = false;
                page.toFormatSdk();
            }
            page.manageStorageMode();
        },
        [](SANimbravaSecondSdInfoController& page) {
            STProgressHUD::dismiss();
            // A failed request must also resume the waiting format. toFormatSdk then finds the
            // settings still missing and ends in formatFail, which enables the button again;
            // without this the format would wait for good.
            if (page._toFormatBool) {
                page._toFormatBool = false;
                page.toFormatSdk();
            }
            page.manageStorageMode();
        });
}

void SANimbravaSecondSdInfoController::manageStorageMode() {
    // Everything below touches views, which UIKit allows on the main thread only. A call from
    // elsewhere queues itself there and returns, so such a caller can't count on the rows being
    // updated yet.
    if (!NSThread::isMainThread()) {
        auto weak = NSWeak<SANimbravaSecondSdInfoController>(this);
        dispatch_async(dispatch_get_main_queue(), [weak] {
            if (auto page = weak.lock()) page->manageStorageMode();
        });
        return;
    }
    if (_recordModel) {
        _recordTypeItem->rightTitle = _recordModel->recordTypeItem ? _recordModel->recordTypeItem->title : "";
        // This method only ever enables the button; disabling it is left to toFormatSdk.
        if (_storageModel && _storageModel->info()) setFormatEnabled(true);
        // Stream 0 is shown as HD and every other value as SD, the same split that showAlert uses
        // for its two buttons.
        _recordChannelItem->rightTitle = NSLocalizedString(_recordModel->streamid() != 0 ? "SD" : "HD", "");
        const long long length = _recordModel->currenTpackettimelen();
        // A length of 0 or less leaves the text blank instead of showing a zero duration.
        _recordFileTimeItem->rightTitle =
            length > 0 ? SASecondRecordModel::minuteText(std::to_string(length)) : std::string();
    } else {
        _recordTypeItem->rightTitle = "";
    }
    // The card's presence decides the whole layout. Without one the footer is hidden and
    // numberOfSectionsInTableView gives 0, and that 0 is what the empty view receives; with a card
    // it receives 1, the single section from configData.
    const bool card = _storageModel && _storageModel->hasSDK();
    if (card) removeEmptyView();
    if (_footerView) _footerView->setHidden(!card);
    if (_tableView) {
        _tableView->reloadData();
        if (_emptyView) _emptyView->updateForItemCount(numberOfSectionsInTableView(*_tableView));
    }
}

void SANimbravaSecondSdInfoController::setFormatEnabled(bool enabled) {
    // The button is held weakly, so before the footer is built, or after it is gone, this does
    // nothing.
    if (auto button = _formatButton.lock()) button->setEnabled(enabled);
}

// ---- Formatting ----

void SANimbravaSecondSdInfoController::showTipFormatSDAlert() {
    if (!_storageModel || !_storageModel->hasSDK())
        return STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("noSDCard", ""));
    auto weak = NSWeak<SANimbravaSecondSdInfoController>(this);
    SAAlertManager::showDeviceTipsAlertWithText(NSLocalizedString("device_formatter_tips", ""), [weak](const std::string&, NSInteger) {
        if (auto page = weak.lock()) page->toFormatSdk();
    });
}

NSDictionary SANimbravaSecondSdInfoController::formatParam() const {
    // The conditional with nullptr yields a temporary, and binding it to a const reference keeps
    // it alive to the end of the method. Without card info the disk number is 0 and the name
    // empty.
    const auto& info = _storageModel ? _storageModel->info() : nullptr;
    return {{"diskNum", PlistValue(info ? info->diskNum : 0LL)},
            {"diskName", PlistValue(info ? info->devName : std::string())},
            {"channelid", PlistValue(static_cast<long long>(_channelModel ? _channelModel->remoteChannel() : 0))}};
}

void SANimbravaSecondSdInfoController::toFormatSdk() {
    // Disabled at once, so a second tap can't start another format while this one waits or runs.
    setFormatEnabled(false);
    if (!_recordModel || _recordModel->infoDict.empty()) {
        // A device that keeps answering without record settings would be asked again after every answer.
        if (_askedRecordForFormat) {
            // Second pass for the same tap: the settings were asked for and are still missing.
            // Clearing the flag lets the next tap ask again.
            _askedRecordForFormat = false;
            return formatFail();
        }
        _askedRecordForFormat = true;
        // Must be set before the request goes out, because its answer reads this flag to decide
        // whether to come back here.
        _toFormatBool = true;
        getRecordType();
        return;
    }
    // The settings are present, so the one permitted request is available again to a later format.
    _askedRecordForFormat = false;
    if (!_storageModel || !_storageModel->info()) return formatFail();
    STProgressHUD::show();
    send(
        "storage_format", formatParam(),
        [](SANimbravaSecondSdInfoController& page, const PlistValue& reply) {
            if (!sdDeviceOK(reply)) {
                sdPageFailText();
                return page.setFormatEnabled(true);
            }
            // The spinner stays while the queries run.
            page._polls = 0;
            // Ends a timer left from an earlier format. Two running timers would share _polls and
            // use up the limit twice as fast.
            page.stopTimer();
            auto weak = NSWeak<SANimbravaSecondSdInfoController>(&page);
            // The timer holds the page weakly, repeats, and fires on the main queue. Its callback
            // gets the target as NSObject, and the cast is valid because the page itself was
            // passed as target.
            page._timer = MSWeakTimer::scheduledTimerWithTimeInterval(
                pollInterval, weak, [](NSObject& target, MSWeakTimer&) {
                    static_cast<SANimbravaSecondSdInfoController&>(target).getFormatProgress();
                }, PlistValue(), true, dispatch_get_main_queue());
        },
        [](SANimbravaSecondSdInfoController& page) {
            STProgressHUD::dismiss();
            page.setFormatEnabled(true);
            sdPageFailText();
        });
}

void SANimbravaSecondSdInfoController::getFormatProgress() {
    // A tick already queued when the timer was stopped ends here. With the default limit of 150
    // and a tick every 2 s, queries 1 to 150 go out over about 300 s, and tick 151 ends in
    // formatFail.
    if (!_timer) return;
    // A device that stays "formating" would keep the modal spinner up for good.
    if (++_polls > _pollLimit) return formatFail();
    STProgressHUD::show();
    // Ticks don't wait for answers, so several queries may be open at once. The captured timer
    // marks which format a query belongs to, and as the block keeps it alive, a later timer can't
    // get the same address and be mistaken for it.
    const auto timer = _timer;
    send(
        "storage_format_get_progress", formatParam(),
        [timer](SANimbravaSecondSdInfoController& page, const PlistValue& reply) {
            // An answer after the end of its format changes nothing.
            if (page._timer != timer) return;
            // Counted before the answer is judged, so refusals and malformed answers count too.
            ++page._progressAnswers;
            if (!sdDeviceOK(reply)) return page.formatFail();
            const PlistValue answer = SACommonTools::strToDict(reply["data"]);
            const PlistValue& result = answer.isDictionary() ? answer["result"] : PlistValue::null();
            if (!result.isDictionary() || !result.contains("status") || !result.contains("finished") ||
                result["status"] != PlistValue("normal"))
                return page.formatFail();
            // Status "normal" with "finished" false means wait: the timer goes on and the next
            // tick asks again. With "finished" true the steps below end the format.
            if (!result["finished"].boolValue()) return;
            page.setFormatEnabled(true);
            STProgressHUD::saas_showWithStatus(NSLocalizedString("SDCodeFormat", ""));
            // Clearing the timer also makes the remaining open queries fail the comparison above,
            // so a late one can't report a failure after the success message.
            page.stopTimer();
            // Read quietly so that the success message stays up while the card's new state is
            // fetched.
            page.getSdInfoNotNeedHUD(true);
        },
        [timer](SANimbravaSecondSdInfoController& page) {
            if (page._timer == timer) page.formatFail();
        });
}

// Common end of a failed format, also reached before any timer exists; stopTimer accepts that
// case.
void SANimbravaSecondSdInfoController::formatFail() {
    STProgressHUD::dismiss();
    sdPageFailText();
    stopTimer();
    setFormatEnabled(true);
}

void SANimbravaSecondSdInfoController::stopTimer() {
    if (_timer) _timer->invalidate();
    // A null timer is the page's sign that no format is being polled: isPolling, getFormatProgress
    // and its answer blocks rely on it.
    _timer = nullptr;
}

// ---- Recording mode ----

std::vector<SAListBaseItem::Ptr> SANimbravaSecondSdInfoController::getRccordTypeArr() const {
    // The modes the device supports take precedence. Without them the list still holds one row,
    // the one that stops recording, so the pop-up is never empty.
    if (_recordModel && !_recordModel->supportTypeArr.empty()) return _recordModel->supportTypeArr;
    auto stop = NSNew<SAListBaseItem>();
    stop->initWithTitle(NSLocalizedString("qzc_Stop_video", ""), "");
    stop->accessoryType = SAListBaseItem::AccessorySwitch;
    stop->switchIsOn = true;
    return {stop};
}

void SANimbravaSecondSdInfoController::showSelectRecordTypeAlert() {
    if (auto shown = _recordTypeAlert.lock()) shown->dismiss();
    auto alert = NSNew<SAOneRecordTypeView>();
    alert->titleLabel()->setText(NSLocalizedString("Video_mode", ""));
    auto weak = NSWeak<SANimbravaSecondSdInfoController>(this);
    alert->setCallback([weak](const SAListBaseItem::Ptr& chosen) {
        if (auto page = weak.lock()) page->changeRecordType(chosen);
    });
    alert->show();
    // Held weakly, so the page doesn't keep the pop-up alive; lock() gives null once it is gone,
    // and the callers test for that.
    _recordTypeAlert = alert;
    alert->loadStrArr(getRccordTypeArr());
}

NSDictionary SANimbravaSecondSdInfoController::recordParamsCopy() const {
    // Returned by value, so a change that the device refuses leaves the model as it was. Keys the
    // user didn't touch travel along in the copy; without a model the copy starts empty.
    return _recordModel ? _recordModel->infoDict : NSDictionary{};
}

void SANimbravaSecondSdInfoController::changeRecordType(const SAListBaseItem::Ptr& item) {
    if (auto shown = _recordTypeAlert.lock()) shown->dismiss();
    NSDictionary params = recordParamsCopy();
    const std::string ext = item ? item->ext : std::string();
    // Recording by schedule needs at least one entry under "task", "time". If the task is missing,
    // or its list is absent or empty, an alert is shown and nothing is sent.
    if (ext == "time_record") {
        const auto task = params.find("task");
        const PlistValue& times = task == params.end() ? PlistValue::null() : std::as_const(task->second)["time"];
        if (!times.isArray() || times.arrayValue().empty()) {
            auto alert = NSNew<QZAlertView>();
            alert->initWithErrorTitle(std::string(), -1, NSLocalizedString("second_common_NoSwitchTimeVideo", ""),
                                      std::static_pointer_cast<SANimbravaSecondSdInfoController>(shared_from_this()),
                                      NSLocalizedString("device_SDCardNoDesBtn", ""), std::nullopt);
            alert->show(std::static_pointer_cast<UIViewController>(shared_from_this()));
            return;
        }
    }
    // The three modes exclude each other, so all three flags are written each time. For
    // "normal_record" they become true, false, false; an item with none of these names, or a null
    // item, turns all of them off, which stops recording.
    params["normal_record"] = PlistValue(ext == "normal_record");
    params["disconnect_record"] = PlistValue(ext == "disconnect_record");
    params["time_record"] = PlistValue(ext == "time_record");
    updateDeviceInfo(params);
}

// ---- Stream and segment length ----

void SANimbravaSecondSdInfoController::showAlert(long long streamid) {
    auto content = NSNew<UIView>();
    content->setFrame(CGRectMake(0, 0, 280, 130));
    auto self = std::static_pointer_cast<SANimbravaSecondSdInfoController>(shared_from_this());
    auto weak = NSWeak<SANimbravaSecondSdInfoController>(this);
    // Adds one line of the pop-up, a radio button with its label. The helper may capture by
    // reference as it is used only within this method, but the tap block lives longer and captures
    // the weak pointer alone. Lines at 20 and 75, each 35 high, leave 20 free at the top and
    // bottom of the 130 high view.
    const auto radio = [&](CGFloat y, NSInteger tag, const char* title) {
        auto button = QZCControlFactory::creatButtonWithFrameImageSelected(
            CGRectMake(215, y, 35, 35), "", self,
            [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                if (auto page = weak.lock()) page->btnClick(std::static_pointer_cast<UIButton>(sender));
            },
            tag, UIImage::imageNamed("rb_deviceModel_n"), UIImage::imageNamed("rb_deviceModel_s"));
        content->addSubview(button);
        auto label = NSNew<UILabel>();
        label->setFrame(CGRectMake(25, y, 120, 35));
        label->setText(NSLocalizedString(title, ""));
        label->setFont(UIFont::systemFontOfSize(15));
        label->setTextColor(UIColor::colorWithRed(57 / 255.0, 57 / 255.0, 67 / 255.0, 1));
        label->setTextAlignment(NSTextAlignmentLeft);
        content->addSubview(label);
        return button;
    };
    auto hd = radio(20, hdButtonTag, "HD");
    auto sd = radio(75, sdButtonTag, "SD");
    sd->setSelected(streamid != 0);
    hd->setSelected(streamid == 0);
    // Set from the current stream on opening, so confirming without touching a button sends the
    // stream shown, not the choice left from an earlier pop-up.
    _streamCopy = streamid != 0 ? 1 : 0;
    auto alert = NSNew<QZAlertView>();
    alert->initWithCustomStyle(4, 1, NSLocalizedString("second_common_VideoDefinition", ""), content, self,
                               NSLocalizedString("cancel", ""), NSLocalizedString("sure", ""));
    alert->setTag(streamAlertTag);
    alert->show(self);
    _streamAlert = alert;
}

void SANimbravaSecondSdInfoController::btnClick(const std::shared_ptr<UIButton>& button) {
    if (!button) return;
    const NSInteger tag = button->tag();
    if (tag != hdButtonTag && tag != sdButtonTag) return;
    _streamCopy = tag == sdButtonTag ? 1 : 0;
    button->setSelected(true);
    // The two buttons share one superview, where the other is found by its tag and switched off.
    // Tapping the button already selected just leaves it selected.
    if (auto content = button->superview())
        if (auto other = std::dynamic_pointer_cast<UIButton>(content->viewWithTag(tag == hdButtonTag ? sdButtonTag : hdButtonTag)))
            other->setSelected(false);
}

void SANimbravaSecondSdInfoController::alertView(QZAlertView& alertView, NSInteger buttonIndex) {
    // Button 0 is cancel. The tag test is needed because the "no schedule" alert of
    // changeRecordType has this page as its delegate too.
    if (buttonIndex == 0 || alertView.tag() != streamAlertTag) return;
    NSDictionary params = recordParamsCopy();
    params["streamid"] = PlistValue(_streamCopy);
    updateDeviceInfo(params);
}

void SANimbravaSecondSdInfoController::showTimeAlert() {
    const auto list = _recordModel ? _recordModel->timeArr() : SASecondRecordModel::timeParamArr_def();
    const std::string current =
        SASecondRecordModel::minuteText(std::to_string(_recordModel ? _recordModel->currenTpackettimelen() : 0));
    // Looks for the current length among the offered texts; the first match is preselected, and
    // the first entry is used if none matches.
    int32_t index = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == current) {
            index = int32_t(i);
            break;
        }
    if (_nimbravaAlertView) _nimbravaAlertView->hide();
    auto alert = NSNew<QZCNimbravaAlertView>();
    alert->initWithTableView("", "", std::static_pointer_cast<SANimbravaSecondSdInfoController>(shared_from_this()), list,
                             index, NSLocalizedString("cancel", ""), NSLocalizedString("sure", ""));
    alert->setTag(timeAlertTag);
    _nimbravaAlertView = alert;
    alert->show();
}

void SANimbravaSecondSdInfoController::nimbravaAlertView(QZCNimbravaAlertView& alertView, NSInteger buttonIndex,
                                                         const std::string&, int32_t selectIndex,
                                                         const std::optional<std::string>&, int32_t) {
    if (buttonIndex == 0) return;
    alertView.hide();
    if (alertView.tag() != timeAlertTag) return;
    const auto values = _recordModel ? _recordModel->timeParamArr() : SASecondRecordModel::timeArr_def();
    // The sign is tested before the cast, since a negative index would become a huge size_t. An
    // index of -1, or one past the end, falls back to "5".
    const std::string value = selectIndex >= 0 && size_t(selectIndex) < values.size() ? values[size_t(selectIndex)] : "5";
    NSDictionary params = recordParamsCopy();
    params["packettimelen"] = PlistValue(SASecondRecordModel::integerOf(PlistValue(value)));
    updateDeviceInfo(params);
}

void SANimbravaSecondSdInfoController::updateDeviceInfo(const NSDictionary& recordParams) {
    STProgressHUD::show();
    auto weak = NSWeak<SANimbravaSecondSdInfoController>(this);
    // Started before the request, so a request that gets no answer still ends the spinner with the
    // failure text. The weak pointer serves only to keep quiet once the page is gone.
    NBVTimeOutTools::sharedInstance()->fireWithInfo(PlistValue(""), kSdPageTimeOut, [weak](const PlistValue&) {
        if (!weak.lock()) return;
        STProgressHUD::dismiss();
        sdPageFailText();
    });
    send(
        "record_set", {{"record_params", PlistValue(NSArray{PlistValue(recordParams)})}},
        [recordParams](SANimbravaSecondSdInfoController& page, const PlistValue& reply) {
            // The time-out is cancelled first, so it can't show the failure text after an answer
            // has come.
            NBVTimeOutTools::sharedInstance()->invalidate();
            STProgressHUD::dismiss();
            if (sdDeviceOK(reply)) {
                if (page._recordModel) {
                    // Stores exactly the dictionary that was sent, without reading it back. The
                    // type list is then refreshed from it, before manageStorageMode below puts the
                    // new values into the rows.
                    page._recordModel->infoDict = recordParams;
                    page._recordModel->updateRecrdTypeArr();
                }
                page.getSdInfoNotNeedHUD(true);
            } else {
                sdPageFailText();
            }
            page.manageStorageMode();
        },
        [](SANimbravaSecondSdInfoController&) {
            STProgressHUD::dismiss();
            NBVTimeOutTools::sharedInstance()->invalidate();
            sdPageFailText();
        });
}

// ---- Table ----

NSInteger SANimbravaSecondSdInfoController::numberOfSectionsInTableView(UITableView&) {
    return _storageModel && _storageModel->hasSDK() ? NSInteger(_dataArr.size()) : 0;
}

NSInteger SANimbravaSecondSdInfoController::numberOfRowsInSection(UITableView&, NSInteger section) {
    // A section out of range or without items has no rows; the sign is tested before the cast to
    // size_t.
    if (section < 0 || size_t(section) >= _dataArr.size() || !_dataArr[size_t(section)]->itemArr) return 0;
    return NSInteger(_dataArr[size_t(section)]->itemArr->size());
}

UITableViewCell::Ptr SANimbravaSecondSdInfoController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    const auto item = SASdPageParts::itemAt(_dataArr, indexPath);
    const std::string identifier = item && !item->cellIdentifier.empty() ? item->cellIdentifier : SAListCell::reuseIdentifier;
    auto cell = std::dynamic_pointer_cast<SABaseListCell>(tableView.dequeueReusableCellWithIdentifier(identifier, indexPath));
    if (!cell) return NSNew<UITableViewCell>();
    // Only the usage cell needs the card's info, which it gets before loadItem runs; the other
    // cells draw on their row item alone.
    if (auto usage = std::dynamic_pointer_cast<SANimbravaSdInfoCell>(cell))
        usage->setObj(_storageModel ? _storageModel->info() : nullptr);
    cell->loadItem(item, false);
    return cell;
}

CGFloat SANimbravaSecondSdInfoController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    const auto item = SASdPageParts::itemAt(_dataArr, indexPath);
    return item ? item->rowHeight : 0.01;
}

void SANimbravaSecondSdInfoController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    const auto item = SASdPageParts::itemAt(_dataArr, indexPath);
    // Rows built without a handler, the type, status and space rows, ignore taps.
    if (item && item->listItemHandler) item->listItemHandler(item);
}
