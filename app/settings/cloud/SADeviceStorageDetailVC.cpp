#include "settings/cloud/SADeviceStorageDetailVC.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "common/alerts/SAAlertManager.h"
#include "common/hud/STProgressHUD.h"
#include "home/scene/SASceneReply.h"
#include "messages/model/SAMessageTools.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "settings/cloud/SADeviceStorageDetailCell.h"
#include "settings/general/SADeviceSetDetailCell.h"

namespace {

using Task = std::shared_ptr<NSURLSessionDataTask>;

constexpr int64_t kStorageSuccess = 1000;
constexpr int64_t kStorageOffline = 3004;
constexpr NSTimeInterval kStoragePollInterval = 3.0;
const char* const kStorageDetailCell = "SADeviceSetDetailCell";
const char* const kStorageSpaceCell = "SADeviceStorageDetailCell";

// A relayed command's reply as an ordinary one; nil when it carries no code.
std::shared_ptr<SABaseModel> storageReply(const PlistValue& reply) {
    auto model = SASceneReply::envelope(reply);
    return model ? SADeviceSendCmdRequest::changeBaseModel(model) : model;
}

}  // namespace

SADeviceStorageDetailVC::~SADeviceStorageDetailVC() { stopTimer(); }

PlistValue SADeviceStorageDetailVC::fact(const char* key) const { return setModel() ? setModel()->fact(key) : PlistValue(); }

bool SADeviceStorageDetailVC::isRecorder() const {
    const std::string type = fact("deviceType").stringValue();
    return type == "NVR" || type == "DVR";
}

bool SADeviceStorageDetailVC::hasStorage() const {
    const PlistValue storage = fact("storage");
    return (storage.isString() ? NSString::intValue(storage.stringValue()) : storage.longLongValue()) != 0;
}

void SADeviceStorageDetailVC::viewDidLoad() {
    SADeviceSetBaseVC::viewDidLoad();
    setupData();
    setupView();
}

void SADeviceStorageDetailVC::setupData() {
    Sections sections = SADeviceSetTable::readTable("DeviceStorage");
    if (setModel()) SADeviceSetTable::shareDict(sections, setModel()->dict);
    if (!sections.empty()) {
        if (isRecorder()) {
            if (sections.size() > 1) {
                auto& storage = sections[1];
                for (size_t position : {size_t(2), size_t(1)})
                    if (position < storage.size()) storage.erase(storage.begin() + long(position));
            }
            // Section 2 serves the first disk; each further disk gets a copy of it.
            const PlistValue disks = fact("storageArray");
            if (sections.size() > 2 && disks.isArray()) {
                const auto diskRows = sections[2];
                for (size_t disk = 1; disk < disks.count(); ++disk) {
                    std::vector<SADeviceSetModel::Ptr> copies;
                    for (const auto& row : diskRows) {
                        if (!row) continue;
                        auto copy = row->copy();
                        copy->index = int64_t(disk);
                        copies.push_back(copy);
                    }
                    sections.push_back(std::move(copies));
                }
            }
        } else {
            sections.pop_back();
        }
    }
    _showsEmpty = !hasStorage();
    if (_showsEmpty && !sections.empty()) sections.resize(1);
    _sources = std::move(sections);
}

void SADeviceStorageDetailVC::setupView() {
    setTitle(NSLocalizedString("device_local_storage", ""));
    view()->setBackgroundColor(UIColor::whiteColor());
    _tableView = SADeviceSetTable::pageTable(100);
    _tableView->registerClass<SADeviceSetDetailCell>(kStorageDetailCell);
    _tableView->registerClass<SADeviceStorageDetailCell>(kStorageSpaceCell);
    auto self = std::static_pointer_cast<SADeviceStorageDetailVC>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    if (fact("deviceType").stringValue() == "IPC" && hasStorage()) {
        auto weak = NSWeak<SADeviceStorageDetailVC>(this);
        SADeviceSetTable::addFooterButton(*_tableView, NSLocalizedString("device_formatter", ""), [weak] {
            if (auto page = weak.lock()) page->resetClick();
        }, "resetClick");
        _footView = _tableView->tableFooterView();
    }
    view()->addSubview(_tableView);
    if (_showsEmpty)
        showEmptyViewOnView(_tableView, "device_no_storage",
                            NSLocalizedString(isRecorder() ? "device_no_hardDisk" : "device_no_cardStorage", ""));
}

NSInteger SADeviceStorageDetailVC::numberOfRowsInSection(UITableView&, NSInteger section) {
    return SADeviceSetTable::rowCount(_sources, section);
}

UITableViewCell::Ptr SADeviceStorageDetailVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    return SADeviceSetTable::rowCell(tableView, _sources, indexPath);
}

CGFloat SADeviceStorageDetailVC::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return SADeviceSetTable::rowHeight(_sources, indexPath);
}

CGFloat SADeviceStorageDetailVC::heightForHeaderInSection(UITableView&, NSInteger section) {
    return SADeviceSetTable::headerHeight(_sources, section);
}

UIView::Ptr SADeviceStorageDetailVC::viewForHeaderInSection(UITableView&, NSInteger section) {
    return SADeviceSetTable::headerStrip(SADeviceSetTable::headerHeight(_sources, section), "", false);
}

// ---- Formatting ----

void SADeviceStorageDetailVC::resetClick() {
    auto weak = NSWeak<SADeviceStorageDetailVC>(this);
    SAAlertManager::showDeviceTipsAlertWithText(NSLocalizedString("device_formatter_tips", ""), [weak](const std::string&, NSInteger) {
        if (auto page = weak.lock()) page->deviceStorageResetRequest();
    });
}

std::optional<NSDictionary> SADeviceStorageDetailVC::formatParame() const {
    const PlistValue disks = fact("storageArray");
    if (!disks.isArray() || disks.count() == 0 || !disks[size_t(0)].isDictionary()) return std::nullopt;
    const PlistValue& disk = disks[size_t(0)];
    return NSDictionary{{"deviceSn", fact("deviceSn")},
                        {"channelId", fact("channelId")},
                        {"param", NSDictionary{{"diskNum", disk["diskNum"]}, {"diskName", disk["diskName"]}, {"partionNum", "-1"}}}};
}

void SADeviceStorageDetailVC::showRefusal(const SABaseModel& model) const {
    const std::string text = SAMessageTools::getCodeMessageWithCode(model.code());
    STProgressHUD::saas_otherShowErrorWithStatus(text.empty() ? model.msg() : text);
    if (model.code() == kStorageOffline) reportRefresh("3");
}

void SADeviceStorageDetailVC::deviceStorageResetRequest() {
    const auto parame = formatParame();
    if (!parame) return;
    STProgressHUD::show();
    auto weak = NSWeak<SADeviceStorageDetailVC>(this);
    SADeviceSendCmdRequest::deviceStorageResetWithParame(
        *parame,
        [weak](const Task&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            auto model = storageReply(reply);
            if (!model) return STProgressHUD::saas_otherShowErrorWithStatus(SASceneReply::refusalText(reply));
            if (model->code() != kStorageSuccess) return page->showRefusal(*model);
            STProgressHUD::showWithStatus(NSLocalizedString("device_card_formatering", ""));
            page->startTimer();
        },
        [](const Task&, const NSError&) { STProgressHUD::dismiss(); });
}

void SADeviceStorageDetailVC::startTimer() {
    _polls = 0;
    _finished = false;
    _progress = 0;
    if (!_timer) {
        auto weak = NSWeak<SADeviceStorageDetailVC>(this);
        _timer = NSTimer::timerWithTimeInterval(kStoragePollInterval, true, [weak](NSTimer&) {
            if (auto page = weak.lock()) page->getDeviceStorageResetProgressRequest();
        });
        NSRunLoop::currentRunLoop()->addTimer(_timer, NSRunLoopCommonModes);
    }
    _timer->fire();
}

void SADeviceStorageDetailVC::stopTimer() {
    if (_timer) _timer->invalidate();
    _timer = nullptr;
}

// A device that never reports the format finished would keep the spinner up and the queries going for good.
void SADeviceStorageDetailVC::giveUp() {
    stopTimer();
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_formatter_timeout", ""));
}

void SADeviceStorageDetailVC::getDeviceStorageResetProgressRequest() {
    const auto parame = formatParame();
    if (!parame) return;
    if (++_polls > _pollLimit) return giveUp();
    auto weak = NSWeak<SADeviceStorageDetailVC>(this);
    SADeviceSendCmdRequest::deviceStorageResetProgressWithParame(
        *parame,
        [weak](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            // An answer that comes after the end (finished, given up, the page left) changes nothing.
            if (!page || !page->isPolling()) return;
            auto model = storageReply(reply);
            if (!model) return STProgressHUD::saas_otherShowErrorWithStatus(SASceneReply::refusalText(reply));
            if (model->code() != kStorageSuccess) return page->showRefusal(*model);
            const PlistValue& data = model->data();
            page->_progress = data.isDictionary() ? NSInteger(data["progress"].longLongValue()) : 0;
            page->_finished = data.isDictionary() && data["finished"].boolValue();
            if (!page->_finished) return;
            STProgressHUD::saas_showWithStatus(NSLocalizedString("device_formatter_success", ""));
            page->stopTimer();
            page->getDeviceStorageRequest();
        },
        [](const Task&, const NSError&) {});
}

void SADeviceStorageDetailVC::getDeviceStorageRequest() {
    STProgressHUD::show();
    auto weak = NSWeak<SADeviceStorageDetailVC>(this);
    SADeviceSendCmdRequest::getDeviceStorageWithParame(
        {{"deviceSn", fact("deviceSn")}, {"channelId", fact("channelId")}},
        [weak](const Task&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page || !page->setModel()) return;
            auto model = storageReply(reply);
            if (!model) return STProgressHUD::saas_otherShowErrorWithStatus(SASceneReply::refusalText(reply));
            if (model->code() != kStorageSuccess) return page->showRefusal(*model);
            const PlistValue& disks = model->data().isDictionary() ? model->data()["disk"] : PlistValue::null();
            NSDictionary& facts = *page->setModel()->dict;
            if (!disks.isArray() || disks.count() == 0) {
                facts["storage"] = PlistValue("0");
                return;
            }
            facts["storage"] = PlistValue("1");
            facts["storageArray"] = disks;
            page->reportRefresh("");
            if (page->_tableView) page->_tableView->reloadData();
            STProgressHUD::saas_showWithStatus(NSLocalizedString("device_formatter_complete", ""));
        },
        [](const Task&, const NSError&) { STProgressHUD::dismiss(); });
}

void SADeviceStorageDetailVC::viewWillDisappear(bool animated) {
    SADeviceSetBaseVC::viewWillDisappear(animated);
    // The spinner of a running format has no time-out of its own: it goes with the page.
    if (isPolling()) STProgressHUD::dismiss();
    stopTimer();
}
