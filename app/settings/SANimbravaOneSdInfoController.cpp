/*
 * Shows the state of a device's memory card, formats the card and changes the recording mode. Two
 * requests feed the page, one for the card and one for the device's basic information, and their
 * answers may come in either order, so both end in the same method, which fills the mode row and
 * enables formatting once both are known. Answers come back through the delegate of the shared
 * player SDK, so the page registers itself before a request. A card read is also watched by a
 * shared time-out counter, and its number tells this page's count from another's. Page state is
 * handled on the main thread.
 */
#include "settings/SANimbravaOneSdInfoController.h"

#include <atomic>
#include <utility>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "common/alerts/SAAlertManager.h"
#include "common/alerts/SAAlertView.h"
#include "common/cells/SAListCell.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/NBVTimeOutTools.h"
#include "network/devicelink/SAOneRecevieTools.h"
#include "network/devicelink/SAOneSendData.h"
#include "settings/storage/SANimbravaSdInfoCell.h"
#include "settings/storage/SASdPageParts.h"

namespace {

// Every SD-card read gets its own number, so that an answer stops the counter only while it counts that read.
std::atomic<uint64_t> oneSdReads{0};

// The expiry of one SD-card read: the spinner goes and the rows show what is known.
struct OneSdReadExpiry {
    // Weak, so that a counter still running does not keep a closed page alive.
    std::weak_ptr<SANimbravaOneSdInfoController> page;
    uint64_t token = 0;
    // The spinner is dismissed first because the format message uses the same HUD and would be
    // hidden with it. When no card answer has ever come, the last call leads to the view that says
    // there is no storage.
    void operator()(const PlistValue&) const {
        auto held = page.lock();
        if (!held) return;
        STProgressHUD::dismiss();
        held->finishFormat();
        held->manageStorageMode();
    }
};

// A missing key reads as 0, so callers cannot tell it from a reported 0; where that matters, they
// test for the key itself.
long long oneSdInteger(const SAOneRecevieData::Items& items, const char* key) {
    const auto found = items.find(key);
    return found == items.end() ? 0 : NSString::intValue(found->second);
}

}  // namespace

SANimbravaOneSdInfoController::~SANimbravaOneSdInfoController() = default;

void SANimbravaOneSdInfoController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    // The rows have to exist before the first request, since the answer handlers write into them
    // without a null check.
    configData();
    _tableView = SASdPageParts::table(view()->bounds());
    auto self = std::static_pointer_cast<SANimbravaOneSdInfoController>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);
    _headerView = SASdPageParts::header(_channelModel ? _channelModel->mName() : "");
    _tableView->setTableHeaderView(_headerView);
    // The footer keeps this callback and the page keeps the footer, hence the weak capture.
    auto weak = NSWeak<SANimbravaOneSdInfoController>(this);
    _footerView = SASdPageParts::footer(self, "toFormatSdk", [weak] {
        if (auto page = weak.lock()) page->toFormatSdk();
    }, _formatButton);
    _tableView->setTableFooterView(_footerView);

    setTitle(NSLocalizedString("device_local_storage", ""));
    getSdInfo();
    getRecordType();
}

void SANimbravaOneSdInfoController::viewDidLayoutSubviews() {
    SABaseViewController::viewDidLayoutSubviews();
    if (_tableView) _tableView->setFrame(view()->bounds());
}

// An open mode choice would otherwise stay on screen without its page. The counter is stopped only
// if it still counts this page's read.
void SANimbravaOneSdInfoController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    if (auto alert = _recordTypeAlert.lock()) alert->dismiss();
    stopReadCounter();
}

// Makes the rows once; later answers change the kept items in place and reload the table. The size
// row has its own cell class and a height of 110 to suit it.
void SANimbravaOneSdInfoController::configData() {
    auto type = SASdPageParts::row("device_storage_type", NSLocalizedString("device_record_cover", ""), SAListBaseItem::AccessoryNone);
    _saveStatusItem = SASdPageParts::row("device_storage_status", "", SAListBaseItem::AccessoryNone);
    _saveSizeItem = SASdPageParts::row("device_storage_space", "", SAListBaseItem::AccessoryNone);
    _saveSizeItem->rowHeight = 110;
    _saveSizeItem->cellIdentifier = SANimbravaSdInfoCell::reuseIdentifier;
    // Taps reach the mode row once both the card and the basic information are known.
    _recordTypeItem = SASdPageParts::row("device_record_mode", "", SAListBaseItem::AccessoryArrow);
    auto section = NSNew<SAListSectionItem>();
    section->initWithTitle("", SAListSectionItem::Items{type, _saveStatusItem, _saveSizeItem, _recordTypeItem});
    _dataArr = {section};
}

// The SDK instance is shared, so another page may have registered since the last request; without
// this call the next answer could go there.
void SANimbravaOneSdInfoController::becomeReceiver() {
    QZSPlayerSDK::shareInstanceSDK()->setNimbravaSendDataDelegate(
        std::static_pointer_cast<SANimbravaOneSdInfoController>(shared_from_this()));
}

// ---- Reads ----

void SANimbravaOneSdInfoController::getSdInfo() {
    STProgressHUD::show();
    // The number is taken before the counter starts, so that the expiry object and the page hold
    // the same one. The first read gets 1, which leaves 0 to mean that no read was made.
    _readToken = ++oneSdReads;
    NBVTimeOutTools::sharedInstance()->fireWithInfo(
        PlistValue(""), readTimeOut,
        OneSdReadExpiry{std::static_pointer_cast<SANimbravaOneSdInfoController>(shared_from_this()), _readToken});
    becomeReceiver();
    SAOneSendData::getSdInfoWithchannel(selectLocalChannel);
}

// Looks inside the stored handler: target returns null unless the handler is a OneSdReadExpiry,
// which is why the expiry is a named type and not a lambda. If this page holds 4 and a newer read
// has put 5 in the counter, the numbers differ and the result is false.
bool SANimbravaOneSdInfoController::isReadCounting() const {
    const auto tools = NBVTimeOutTools::sharedInstance();
    const auto* expiry = tools->timeOutToolsHandler().target<OneSdReadExpiry>();
    return tools->timer() && expiry && expiry->token == _readToken && _readToken != 0;
}

void SANimbravaOneSdInfoController::stopReadCounter() {
    if (isReadCounting()) NBVTimeOutTools::sharedInstance()->invalidate();
}

// Dropping the old information first makes the page wait for the new answer: until it arrives, a
// format request is put off rather than decided on outdated recording flags.
void SANimbravaOneSdInfoController::getRecordType() {
    dispatch_async(dispatch_get_main_queue(), [] { STProgressHUD::show(); });
    becomeReceiver();
    _deviceInfoDict.reset();
    SAOneSendData::sendRemoteGetBasicInfo(selectLocalChannel);
}

// Decodes on the calling thread and moves to the main thread only when needed, because the
// handling touches views. The page is captured weakly, so an answer that arrives after it has
// closed is dropped.
void SANimbravaOneSdInfoController::nimbravaSendDataCallBackChannel(int channel, int withEventState,
                                                                    const NSDictionary& withJsonData) {
    auto data = SAOneRecevieTools::nimbravaSendDataCallBackChannel(channel, withEventState, PlistValue(withJsonData));
    auto weak = NSWeak<SANimbravaOneSdInfoController>(this);
    const auto handle = [weak, data] {
        if (auto page = weak.lock()) page->mangeSDInfoWithData(data);
    };
    if (NSThread::isMainThread()) handle();
    else dispatch_async(dispatch_get_main_queue(), handle);
}

void SANimbravaOneSdInfoController::mangeSDInfoWithData(const SAOneRecevieData::Ptr& data) {
    // The spinner goes for an empty or unknown answer too, before the checks that return early.
    STProgressHUD::dismiss();
    if (!data || !data->dataDict().isDictionary() || data->dataDict().dictionaryValue().empty()) return;
    static const Items none;
    // An answer without items is handled as an empty set, so the handlers below need no null
    // check.
    const Items& items = data->afterDict() ? *data->afterDict() : none;
    switch (data->chatType()) {
    case SAOneRecevieData::kSdInfo:
        // The answer ends its read's wait; a counter another page started since keeps running.
        stopReadCounter();
        manageSDInfo(items);
        // Comes after the dismiss at the top, so the success message of a finished format stays
        // visible.
        finishFormat();
        if (_toFormatBool) {
            // Cleared before the call, because toFormatSdk sets it again when the basic
            // information is still lacking.
            _toFormatBool = false;
            toFormatSdk();
        }
        break;
    case SAOneRecevieData::kSdFormatted:
        // The read's spinner would hide the success at once: it shows when the read ends.
        _formatFinished = true;
        // Shows the card as empty at once; the read started next brings the device's own figures.
        if (_storageModel) _storageModel->nUsedSize = "0";
        getSdInfo();
        break;
    case SAOneRecevieData::kBasicInfo:
        manageDeviceInfo(items);
        break;
    default:
        return;
    }
    if (_tableView) _tableView->reloadData();
}

// Called both by the card answer and by the expiry; clearing the flag makes the message appear
// once, whichever comes first.
void SANimbravaOneSdInfoController::finishFormat() {
    if (!_formatFinished) return;
    _formatFinished = false;
    STProgressHUD::saas_showWithStatus(NSLocalizedString("device_formatter_success", ""));
}

void SANimbravaOneSdInfoController::manageSDInfo(const Items& items) {
    _storageModel = SAOneRecevieData_nStorage::modelWithItems(items);
    // With a storage value of 0 the status row keeps its earlier text.
    if (NSString::intValue(_storageModel->nStorage) != 0) _saveStatusItem->rightTitle = _storageModel->after_status();
    manageStorageMode();
}

void SANimbravaOneSdInfoController::manageDeviceInfo(const Items& items) {
    // Leaving the stored information unset on an empty answer keeps the mode row and the format
    // button waiting for a usable one.
    if (items.empty()) return;
    _deviceInfoDict = items;
    // A device that does not report this key is treated as old from here on, which changes how its
    // mode is worked out, which choices it gets and which commands are sent.
    if (!items.count("MobileQuality")) _isOldDevice = true;
    if (!_isOldDevice) {
        const long long b = oneSdInteger(items, "bRecEnable"), d = oneSdInteger(items, "bRecAlarmEnable"),
                        f = oneSdInteger(items, "storageMode");
        // With both flags 0 the mode is stop, whatever storageMode says. If either is set,
        // storageMode decides, and a value that is neither manual nor alarm leaves the previous
        // mode.
        if (b == 0 && d == 0) _recordType = RecordStop;
        else if (f == RecordManual || f == RecordAlarm) _recordType = NSInteger(f);
    }
    manageStorageMode();
}

// Reached after a card answer, after a basic-information answer and at expiry, so it has to cope
// with either half being absent: the first block waits for both, the second needs only the card.
void SANimbravaOneSdInfoController::manageStorageMode() {
    if (_deviceInfoDict && !_deviceInfoDict->empty() && _storageModel) {
        // An old device's mode comes from the card status, not from the basic information, so it
        // can be worked out only here, where both are present: status 3 gives the old recording
        // mode, other values give stop.
        if (_isOldDevice) _recordType = NSString::intValue(_storageModel->nStatus()) == 3 ? RecordOld : RecordStop;
        _recordTypeItem->rightTitle = recordTypeStr();
        auto weak = NSWeak<SANimbravaOneSdInfoController>(this);
        _recordTypeItem->listItemHandler = [weak](const SAListBaseItem::Ptr&) {
            if (auto page = weak.lock()) page->showSelectRecordTypeAlert();
        };
        if (auto button = _formatButton.lock()) button->setEnabled(true);
    }
    // The views are updated in a later turn of the main queue, which looks at the storage model as
    // it is then and does nothing if the page has gone.
    auto weak = NSWeak<SANimbravaOneSdInfoController>(this);
    dispatch_async(dispatch_get_main_queue(), [weak] {
        auto page = weak.lock();
        if (!page) return;
        if (page->_storageModel && page->_storageModel->hasSd()) {
            page->removeEmptyView();
            if (page->_footerView) page->_footerView->setHidden(false);
        } else {
            // Removed before it is shown again, since repeated answers without a card come through
            // here.
            page->removeEmptyView();
            page->showEmptyViewOnView(page->_tableView, "device_no_storage", NSLocalizedString("device_no_cardStorage", ""));
            if (page->_footerView) page->_footerView->setHidden(true);
        }
        if (page->_tableView) page->_tableView->reloadData();
    });
}

std::string SANimbravaOneSdInfoController::recordTypeStr() const {
    switch (_recordType) {
    case RecordStop: return NSLocalizedString("qzc_Stop_video", "");
    case RecordManual: return NSLocalizedString("qzc_Manual_video", "");
    case RecordAlarm: return NSLocalizedString("qzc_Alarm_video", "");
    case RecordOld: return NSLocalizedString("qzc_Start_video", "");
    default: return "";
    }
}

// ---- Formatting ----

void SANimbravaOneSdInfoController::toFormatSdk() {
    if (!_storageModel || !_storageModel->hasSd())
        return STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("noSDCard", ""));
    if (!_deviceInfoDict) {
        // Goes on with the next SD-card answer.
        _toFormatBool = true;
        getRecordType();
        return;
    }
    // Either flag is enough to refuse: bRecEnable 0 with bRecAlarmEnable 1 still asks the user to
    // stop recording first. A key the device did not send counts as 0.
    if (oneSdInteger(*_deviceInfoDict, "bRecEnable") != 0 || oneSdInteger(*_deviceInfoDict, "bRecAlarmEnable") == 1) {
        SAAlertView::showWithTitle(NSLocalizedString("alert", ""), NSLocalizedString("stopVideoFirst", ""),
                                   {NSLocalizedString("sure", "")}, [](NSInteger) {});
        return;
    }
    auto weak = NSWeak<SANimbravaOneSdInfoController>(this);
    SAAlertManager::showDeviceTipsAlertWithText(NSLocalizedString("device_formatter_tips", ""), [weak](const std::string&, NSInteger) {
        auto page = weak.lock();
        if (!page) return;
        // Time may have passed while the question was open, so the page registers again to get the
        // answer about the format.
        page->becomeReceiver();
        STProgressHUD::show();
        // Copied so that the background task does not need the page; once confirmed, the command
        // goes out even if the page closes.
        const int channel = page->selectLocalChannel;
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                       [channel] { SAOneSendData::formatSdInfoWithchannel(channel); });
    });
}

// ---- Recording mode ----

std::vector<SAListBaseItem::Ptr> SANimbravaOneSdInfoController::getRccordTypeArr() const {
    std::vector<std::pair<NSInteger, const char*>> choices;
    if (_isOldDevice) choices = {{RecordStop, "qzc_Stop_video"}, {RecordOld, "qzc_Start_video"}};
    else choices = {{RecordStop, "qzc_Stop_video"}, {RecordManual, "qzc_Manual_video"}, {RecordAlarm, "qzc_Alarm_video"}};
    std::vector<SAListBaseItem::Ptr> items;
    for (const auto& [tag, key] : choices) {
        auto item = NSNew<SAListBaseItem>();
        item->initWithTitle(NSLocalizedString(key, ""), "", nullptr);
        item->accessoryType = SAListBaseItem::AccessorySwitch;
        // The mode number travels as text in ext and is parsed back in changeRecordType when the
        // row is chosen.
        item->ext = std::to_string(tag);
        // The current mode is found by comparing texts, so these keys have to stay the same as
        // those in recordTypeStr; otherwise no switch would be on. Before the mode is known the
        // row's text is empty and none matches.
        item->switchIsOn = item->title == _recordTypeItem->rightTitle;
        items.push_back(item);
    }
    return items;
}

void SANimbravaOneSdInfoController::showSelectRecordTypeAlert() {
    // A second tap replaces the open choice instead of stacking another one on it.
    if (auto shown = _recordTypeAlert.lock()) shown->dismiss();
    auto alert = NSNew<SAOneRecordTypeView>();
    alert->titleLabel()->setText(NSLocalizedString("Video_mode", ""));
    auto weak = NSWeak<SANimbravaOneSdInfoController>(this);
    alert->setCallback([weak](const SAListBaseItem::Ptr& chosen) {
        if (auto page = weak.lock()) page->changeRecordType(chosen);
    });
    alert->show();
    // The page keeps a weak reference to the alert, enough to dismiss it while it is shown.
    _recordTypeAlert = alert;
    alert->loadStrArr(getRccordTypeArr());
}

// Sends the command that fits the device's kind, then asks for both answers again, so the mode row
// changes to what the device reports and not to what was tapped.
void SANimbravaOneSdInfoController::changeRecordType(const SAListBaseItem::Ptr& item) {
    becomeReceiver();
    auto weak = NSWeak<SANimbravaOneSdInfoController>(this);
    dispatch_async(dispatch_get_main_queue(), [weak] {
        STProgressHUD::show();
        if (auto page = weak.lock())
            if (auto shown = page->_recordTypeAlert.lock()) shown->dismiss();
    });
    // A missing item counts as 0, which on both kinds of device sends the stop command.
    const int t = item ? NSString::intValue(item->ext) : 0;
    const int channel = selectLocalChannel;
    if (_isOldDevice) {
        if (t != 0) SAOneSendData::RemoteStartOldVedio(channel);
        else SAOneSendData::RemoteStopOldVedio(channel);
    } else if (t == RecordAlarm) {
        SAOneSendData::RemoteAlarmVedio(channel);
    } else if (t != 0) {
        SAOneSendData::RemoteManualVedio(channel);
    } else {
        SAOneSendData::RemoteStopVedio(channel);
    }
    getRecordType();
    getSdInfo();
}

// ---- Table ----

NSInteger SANimbravaOneSdInfoController::numberOfSectionsInTableView(UITableView&) {
    // Without a card the table has no sections, so the empty view is not drawn over rows.
    return _storageModel && _storageModel->hasSd() ? NSInteger(_dataArr.size()) : 0;
}

NSInteger SANimbravaOneSdInfoController::numberOfRowsInSection(UITableView&, NSInteger section) {
    if (section < 0 || size_t(section) >= _dataArr.size() || !_dataArr[size_t(section)]->itemArr) return 0;
    return NSInteger(_dataArr[size_t(section)]->itemArr->size());
}

UITableViewCell::Ptr SANimbravaOneSdInfoController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    const auto item = SASdPageParts::itemAt(_dataArr, indexPath);
    // An item may name its own cell class, as the size row does; the others share the general list
    // cell.
    const std::string identifier = item && !item->cellIdentifier.empty() ? item->cellIdentifier : SAListCell::reuseIdentifier;
    auto cell = std::dynamic_pointer_cast<SABaseListCell>(tableView.dequeueReusableCellWithIdentifier(identifier, indexPath));
    if (!cell) return NSNew<UITableViewCell>();
    // The usage cell needs the card figures besides its item, and gets them before the item is
    // loaded.
    if (auto usage = std::dynamic_pointer_cast<SANimbravaSdInfoCell>(cell)) usage->setObj(_storageModel);
    cell->loadItem(item, false);
    return cell;
}

CGFloat SANimbravaOneSdInfoController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    const auto item = SASdPageParts::itemAt(_dataArr, indexPath);
    // A position without an item gets a height near zero.
    return item ? item->rowHeight : 0.01;
}

void SANimbravaOneSdInfoController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    const auto item = SASdPageParts::itemAt(_dataArr, indexPath);
    // The mode row gets its handler once both answers are in, so earlier taps on it do nothing.
    if (item && item->listItemHandler) item->listItemHandler(item);
}
