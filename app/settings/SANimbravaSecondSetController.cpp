#include "settings/SANimbravaSecondSetController.h"

#include "Foundation/NSBundle.h"
#include "UIKit/UINavigationController.h"
#include "common/cells/SAListCell.h"
#include "settings/SANimbravaOneSetController.h"
#include "settings/general/SADeviceSetModel.h"
#include "settings/second/SAListUpdateCell.h"
#include "settings/second/SASecondHighSetVC.h"
#include "settings/second/SASecondReply.h"
#include "settings/second/SASecondUpgradeVC.h"

namespace {

enum Row { kFirmwareRow = 1, kAdvancedRow = 2 };

std::string secondSetText(const NSDictionary& from, const char* key) {
    auto found = from.find(key);
    return found != from.end() && found->second.isString() ? found->second.stringValue() : std::string();
}

}  // namespace

void SANimbravaSecondSetController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("device_set_name", ""));
    _tableView = SANimbravaOneSetController::makeTable(*this, UITableViewStyleGrouped);
    _tableView->registerClass<SAListUpdateCell>(SAListUpdateCell::reuseIdentifier);
    _tableView->registerClass<SAListCell>(SAListCell::reuseIdentifier);
    auto self = std::static_pointer_cast<SANimbravaSecondSetController>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    _headerView = SANimbravaOneSetController::makeHeader(*this, _channelModel);
    _tableView->setTableHeaderView(_headerView);
    buildRows();
    query("dev_get_hwinfo", {}, &SANimbravaSecondSetController::_hardwareInfo);
    query("dev_update_check", {{"method", "http"}, {"url", "wt"}, {"port", 1001LL}, {"type", "sctrl"}},
          &SANimbravaSecondSetController::_updateCheck);
}

bool SANimbravaSecondSetController::showsAdvanced() const {
    if (!_channelModel) return false;
    const auto& model = *_channelModel;
    const bool online = model.isBelongtoNVR ? model.channelState == "ONLINE" : model.onlineState != "OFFLINE";
    const bool recorder = !model.isBelongtoNVR && (model.deviceType == "NVR" || model.deviceType == "DVR");
    return online && !recorder;
}

void SANimbravaSecondSetController::query(const char* method, const NSDictionary& param,
                                          NSDictionary SANimbravaSecondSetController::*into) {
    auto weak = NSWeak<SANimbravaSecondSetController>(this);
    SASecondReply::send(_channelModel, method, param, [weak, into](const PlistValue& reply) {
        auto page = weak.lock();
        if (!page) return;
        (*page).*into = SASecondReply::result(reply);
        page->buildRows();
    }, {});
}

void SANimbravaSecondSetController::buildRows() {
    _sections.clear();
    auto firmware = NSNew<SAListBaseItem>();
    firmware->initWithTitle(NSLocalizedString("device_set_version", ""), secondSetText(_hardwareInfo, "firmware"));
    firmware->subTitle = SASecondReply::flag(_updateCheck, "bNeedUpdate") ? NSLocalizedString("device_set_update", "") : "";
    firmware->rowHeight = 48;
    firmware->cellIdentifier = SAListUpdateCell::reuseIdentifier;
    firmware->identifier = std::to_string(kFirmwareRow);
    _sections.push_back({firmware});
    if (showsAdvanced()) {
        auto advanced = NSNew<SAListBaseItem>();
        advanced->initWithTitle(NSLocalizedString("device_high_set", ""), "");
        advanced->cellIdentifier = SAListCell::reuseIdentifier;
        advanced->identifier = std::to_string(kAdvancedRow);
        _sections.push_back({advanced});
    }
    if (_tableView) _tableView->reloadData();
}

NSInteger SANimbravaSecondSetController::numberOfRowsInSection(UITableView&, NSInteger section) {
    return section >= 0 && size_t(section) < _sections.size() ? NSInteger(_sections[size_t(section)].size()) : 0;
}

UITableViewCell::Ptr SANimbravaSecondSetController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    const auto& rows = _sections.at(size_t(indexPath.section));
    const auto& item = rows.at(size_t(indexPath.row));
    auto cell = std::dynamic_pointer_cast<SABaseListCell>(tableView.dequeueReusableCellWithIdentifier(item->cellIdentifier, indexPath));
    if (cell) cell->loadItem(item, size_t(indexPath.row) + 1 == rows.size());
    return cell;
}

void SANimbravaSecondSetController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    if (size_t(indexPath.section) >= _sections.size() || size_t(indexPath.row) >= _sections[size_t(indexPath.section)].size())
        return;
    const auto& item = _sections[size_t(indexPath.section)][size_t(indexPath.row)];
    if (item->identifier == std::to_string(kFirmwareRow)) return openUpgrade();
    if (item->identifier == std::to_string(kAdvancedRow)) return openAdvanced();
}

void SANimbravaSecondSetController::openUpgrade() {
    if (!_channelModel) return;
    auto row = NSNew<SADeviceSetModel>();
    const std::string name = _channelModel->mName();
    auto need = _updateCheck.find("bNeedUpdate");
    row->setDict({{"deviceSn", PlistValue(_channelModel->deviceSn)},
                  {"deviceName", PlistValue(name.empty() ? _channelModel->deviceSn : name)},
                  {"currentVersion", PlistValue(secondSetText(_hardwareInfo, "firmware"))},
                  {"latestVersion", PlistValue(secondSetText(_updateCheck, "version"))},
                  {"isNeedUpgrade", need != _updateCheck.end() ? need->second : PlistValue(0LL)}});
    auto page = NSNew<SASecondUpgradeVC>();
    page->setSetModel(row);
    page->setDeviceModel(_channelModel);
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

void SANimbravaSecondSetController::openAdvanced() {
    auto page = NSNew<SASecondHighSetVC>();
    page->setChannelModel(_channelModel);
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}
