/*
 * Loads the cloud-recording state of one channel into a small form and writes the switch back to
 * the service. The channel model must be set before the view loads, because viewDidLoad sends the
 * state request at once. Replies change the form model first, and the table is then redrawn from
 * it. A flip of the switch passes through switchValueChanged to changeServiceState, and the row's
 * own state changes only after the service accepts. Both requests hold the page weakly, so it can
 * be closed while they run.
 */
#include "cloud/SACloudStorageSettingController.h"
#include "cloud/SACloudUnits.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVFunctionCommon.h"
#include "UIKit/UINavigationItem.h"
#include "account/SAFormTableLook.h"
#include "common/controls/LQXSwitch.h"
#include "common/hud/STProgressHUD.h"
#include "home/SADeviceBaseModel.h"
#include "home/scene/SASceneReply.h"
#include "network/SABaseModel.h"
#include "network/requests/SACloudStorageRequest.h"

UITableView::Ptr SACloudStorageSettingController::tableView() {
    if (!_tableView) {
        auto self = std::static_pointer_cast<SACloudStorageSettingController>(shared_from_this());
        _tableView = SAFormTableLook::makeTable(self, self);
    }
    return _tableView;
}

void SACloudStorageSettingController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    navigationItem()->setTitle(NSLocalizedString("cloud_set_title", ""));
    // The form must exist before the request and the table: the reply writes to it without a
    // check, and the table takes its rows from it.
    _formModel = NSNew<SACloudStorageSettingFormModel>();
    loadData();
    view()->addSubview(tableView());
}

void SACloudStorageSettingController::viewWillLayoutSubviews() {
    SABaseViewController::viewWillLayoutSubviews();
    // Layout can run before the table exists. Testing the field, not calling tableView(), keeps
    // layout from creating it.
    if (!_tableView) return;
    const CGRect bounds = view()->bounds();
    _tableView->setFrame(CGRectMake(0, 0, bounds.size.width, bounds.size.height - lvTabbarSafeBottomMargin()));
}

void SACloudStorageSettingController::loadData() {
    // Without a channel nothing is sent, and the form keeps the rows it was built with.
    if (!_channelModel) return;
    STProgressHUD::show();
    const NSDictionary parame{{"deviceSn", _channelModel->deviceSn}, {"channelId", cloudChannelNumber(_channelModel->channelId)}};
    auto weak = NSWeak(this);
    SACloudStorageRequest::getCloudStorageStateWithParame(
        parame,
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // The progress display is dismissed before the page is checked, so it goes away even
            // when the page has already been released.
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            auto model = SASceneReply::accepted(reply);
            if (!model) return;
            const PlistValue& status = model->data()["status"];
            const auto& channel = page->_channelModel;
            if (!channel) return;
            // An empty channelName falls back to the device's name: with channelName "" and
            // deviceName "Porch" the row reads "Porch".
            const std::string name = lvStringIsEmpty(PlistValue(channel->channelName)) ? channel->deviceName : channel->channelName;
            // Only the exact text "OPEN" turns the switch on; any other text, or a value that is
            // not a string, shows it as off.
            page->_formModel->refreshDataWithDeviceName(name, status.isString() && status.stringValue() == "OPEN");
            if (page->_tableView) page->_tableView->reloadData();
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

void SACloudStorageSettingController::switchValueChanged(bool isOn, const LVFormItemModel::Ptr& model,
                                                         const NSIndexPath& indexPath) {
    // model->gender holds the switch state last recorded for the row. A report of that same state
    // sends no request, so only a real change reaches the service.
    if (!model || isOn == model->gender) return;
    changeServiceState(isOn, model, indexPath);
}

void SACloudStorageSettingController::changeServiceState(bool value, const LVFormItemModel::Ptr& model,
                                                         const NSIndexPath& indexPath) {
    if (!_channelModel || !model) return;
    STProgressHUD::show();
    const NSDictionary parame{{"deviceSn", _channelModel->deviceSn},
                              {"channelId", cloudChannelNumber(_channelModel->channelId)},
                              {"status", value ? "OPEN" : "CLOSE"}};
    auto weak = NSWeak(this);
    SACloudStorageRequest::changeCloudStorageStateWithParame(
        parame,
        [weak, value, model, indexPath](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            if (!SASceneReply::accepted(reply)) return page->redrawRow(indexPath);
            // Written only on acceptance, because redrawRow depends on the old value still being
            // there after a refusal. The block is told the opposite of the switch: turning
            // recording on gives value true and passes false, turning it off passes true.
            model->gender = value;
            if (page->_storageSettingBlock) page->_storageSettingBlock(!value);
        },
        // The service kept its state: the switch goes back to it, as after a refusal.
        [weak, indexPath](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            STProgressHUD::dismiss();
            if (auto page = weak.lock()) page->redrawRow(indexPath);
        });
}

void SACloudStorageSettingController::redrawRow(const NSIndexPath& indexPath) {
    // Reloads just this row, without animation, which makes the table ask cellForRowAtIndexPath
    // for it again.
    if (_tableView) _tableView->reloadRowsAtIndexPaths({indexPath}, UITableViewRowAnimationNone);
}

NSInteger SACloudStorageSettingController::numberOfSectionsInTableView(UITableView&) {
    // Before viewDidLoad has made the form there are no sections, so the table does not go on to
    // the row methods below, which use _formModel without a check.
    return _formModel ? NSInteger(_formModel->sectionArray().size()) : 0;
}

NSInteger SACloudStorageSettingController::numberOfRowsInSection(UITableView&, NSInteger section) {
    return _formModel ? SAFormTableLook::rowCount(_formModel->sectionArray(), section) : 0;
}

UITableViewCell::Ptr SACloudStorageSettingController::cellForRowAtIndexPath(UITableView& tableView,
                                                                           const NSIndexPath& indexPath) {
    auto item = _formModel->item(indexPath.section, indexPath.row);
    auto cell = SAFormTableLook::cell(tableView, indexPath, item,
                                      std::static_pointer_cast<SACloudStorageSettingController>(shared_from_this()));
    // Named for the walks that switch recording as a person does.
    if (auto form = std::dynamic_pointer_cast<LVFormTableViewCell>(cell);
        form && item && item->accessoryType == LVFormItemModel::AccessorySwitch)
        form->aswitch()->setAccessibilityIdentifier("cloudRecordingSwitch");
    return cell;
}

CGFloat SACloudStorageSettingController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return SAFormTableLook::rowHeight(_formModel->item(indexPath.section, indexPath.row));
}

CGFloat SACloudStorageSettingController::heightForHeaderInSection(UITableView&, NSInteger section) {
    return SAFormTableLook::headerHeight(section);
}

UIView::Ptr SACloudStorageSettingController::viewForHeaderInSection(UITableView&, NSInteger section) {
    return SAFormTableLook::headerView(section);
}

void SACloudStorageSettingController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    // Clears the highlight that a tap leaves on the row.
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto item = _formModel->item(indexPath.section, indexPath.row);
    // A row without executeCode does nothing more; setupSections gives none of its rows one.
    if (item && item->executeCode) item->executeCode();
}
