/*
 * Builds the table of settings rows, fetches the device's basic information when the opener passed
 * none, and runs the rename and deletion steps. viewDidLoad makes the views first, because
 * configData reloads the table and fills the header. The fetch runs through getDeviceInfo,
 * packetSent and handleReply, which share _requestPending on the main queue. Rename and deletion
 * are static functions over a plain SABaseViewController, so they work only with that page's
 * blocks and navigation. Their callbacks hold the page weakly, except the deletion request, which
 * keeps it until the reply.
 */
#include "settings/SANimbravaOneSetController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSThread.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UINavigationController.h"
#include "alarm/settings/QZCAlarmSettingViewController.h"
#include "common/alerts/QZCAlertHelper.h"
#include "common/alerts/SAAlertManager.h"
#include "common/cells/SAListCell.h"
#include "common/hud/STProgressHUD.h"
#include "home/scene/SASceneReply.h"
#include "network/SANotificationNames.h"
#include "network/devicelink/SAOneRecevieTools.h"
#include "network/devicelink/SAOneSendData.h"
#include "network/devicelink/SAPreConnect.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "settings/SADeviceAdvanceSettingController.h"
#include "settings/SANimbravaOneSdInfoController.h"
#include "settings/general/SADeviceSetModel.h"

namespace {

using Task = std::shared_ptr<NSURLSessionDataTask>;

constexpr CGFloat kOneSetRowHeight = 48;
// The 10-pt gap above the delete button plus its 44-pt height: 10 + 44 = 54. Changing either in
// deleteFooter means changing this too.
constexpr CGFloat kOneSetFooterHeight = 54;

// Does nothing when the page is in no navigation stack; the new page is then simply released.
void pushOver(SABaseViewController& page, const UIViewController::Ptr& next) {
    if (auto navigation = page.navigationController()) navigation->pushViewController(next, true);
}

// A settings page of the device over the page's window.
template <class Page> UIViewController::Ptr channelPage(SANimbravaOneSetController& page) {
    // Model and channel are set before the page is returned, hence before the push, so its
    // viewDidLoad can already read both. Page must offer setChannelModel and a public
    // selectLocalChannel.
    auto next = NSNew<Page>();
    next->setChannelModel(page.channelModel());
    next->selectLocalChannel = page.selectLocalChannel;
    return next;
}

}  // namespace

void SANimbravaOneSetController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("device_set_name", ""));
    setUI();
    configData();
}

void SANimbravaOneSetController::viewDidLayoutSubviews() {
    // A layout pass may come before setUI has made the table.
    if (_tableView) _tableView->setFrame(view()->bounds());
}

void SANimbravaOneSetController::setUI() {
    // shared_from_this needs a shared_ptr that already owns the page, so this cannot run from a
    // constructor.
    auto self = std::static_pointer_cast<SANimbravaOneSetController>(shared_from_this());
    _tableView = UITableView::tableViewWithFrame(view()->bounds(), UITableViewStylePlain);
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->registerClass<SAListCell>(SAListCell::reuseIdentifier);
    _tableView->setBackgroundColor(UIColor::colorWithRed(245 / 255.0, 245 / 255.0, 245 / 255.0, 1));
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    _tableView->setRowHeight(kOneSetRowHeight);
    // Zero estimates turn off UIKit's height estimation, so the content size comes from the real
    // heights.
    _tableView->setEstimatedRowHeight(0);
    _tableView->setEstimatedSectionHeaderHeight(0);
    _tableView->setEstimatedSectionFooterHeight(0);
    // configData gives a whole recorder no rows, so its table is just the header and this footer.
    if (_channelModel && _channelModel->isNVR) {
        auto weak = NSWeak(this);
        _footView = deleteFooter("#F6F7FA", [weak] {
            if (auto page = weak.lock()) page->deleteClick();
        });
        _tableView->setTableFooterView(_footView);
    }
    view()->addSubview(_tableView);
    _headerView = NSNew<SANimbravaOneSetHeaderView>();
    // A table header takes its height from its own frame, so the frame is set before the view is
    // handed to the table.
    _headerView->setFrame(CGRectMake(0, 0, lvScreenWidth(), SANimbravaOneSetHeaderView::headerHeight));
    // The page owns the header and the header keeps this block: a strong capture would hold both
    // forever.
    auto weak = NSWeak(this);
    _headerView->setCallBack([weak] {
        if (auto page = weak.lock()) page->headerViweDidTap();
    });
    _tableView->setTableHeaderView(_headerView);
}

void SANimbravaOneSetController::configData() {
    _dataArr.clear();
    auto weak = NSWeak(this);
    // Makes a row whose tap runs `make` and pushes the result. The next page is built at the tap,
    // not here, so it gets the page's model, channel and device information as they are at that
    // moment.
    const auto row = [weak](const char* key, std::function<UIViewController::Ptr(SANimbravaOneSetController&)> make) {
        auto item = NSNew<SAListBaseItem>();
        item->initWithIcon("", NSLocalizedString(key, ""), "", "", nullptr, nullptr, nullptr,
                           [weak, make = std::move(make)](const SAListBaseItem::Ptr&) {
            if (auto page = weak.lock()) pushOver(*page, make(*page));
        });
        return item;
    };
    auto storage = row("device_storage_set", channelPage<SANimbravaOneSdInfoController>);
    auto alarm = row("device_alarm_Set", [](SANimbravaOneSetController& page) -> UIViewController::Ptr {
        auto next = NSNew<QZCAlarmSettingViewController>();
        next->setDeviceModel(page.channelModel());
        next->selectChannel = page.selectLocalChannel;
        // Read at the tap: an answer that came after configData is included, while a tap before it
        // passes on whatever the opener gave, possibly nothing.
        next->deviceInfoDict = page.deviceInfoDict;
        return next;
    });
    auto advanced = row("device_high_set", channelPage<SADeviceAdvanceSettingController>);
    // A recorder, a recorder's channel or a missing model leaves _dataArr empty, and no packet is
    // sent for them.
    if (_channelModel && !_channelModel->isNVR && !_channelModel->isBelongtoNVR) {
        _dataArr = {storage, alarm, advanced};
        getDeviceInfo();
    }
    if (_tableView) _tableView->reloadData();
    if (_headerView) _headerView->setChannelModel(_channelModel);
}

void SANimbravaOneSetController::getDeviceInfo() {
    // Information the opener already read is reused, and the page then never becomes the SDK's
    // receiver here.
    if (!deviceInfoDict.empty()) return;
    // Set before the packet goes out. The answer may reach the main queue ahead of packetSent, and
    // handleReply would drop it if the flag were still false.
    _requestPending = true;
    QZSPlayerSDK::shareInstanceSDK()->setNimbravaSendDataDelegate(
        std::static_pointer_cast<SANimbravaOneSetController>(shared_from_this()));
    auto weak = NSWeak(this);
    const int channel = selectLocalChannel;
    // The send runs off the main thread so that it cannot stall the interface; its result hops
    // back because packetSent touches the flag and the HUD.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [weak, channel] {
        const bool sent = SAOneSendData::sendRemoteGetBasicInfo(channel) == 0;
        dispatch_async(dispatch_get_main_queue(), [weak, sent] {
            if (auto page = weak.lock()) page->packetSent(sent);
        });
    });
}

// A window without a connection (from home there is none) takes no packet, and no answer will come: the page
// says so instead of a spinner that would hold the screen until its safety dismissal.
void SANimbravaOneSetController::packetSent(bool sent) {
    // The answer may have been handled before this block runs. Showing the spinner then would
    // leave no answer to dismiss it.
    if (!_requestPending) return;
    if (sent) return STProgressHUD::show();
    _requestPending = false;
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_not_connected", ""));
}

void SANimbravaOneSetController::nimbravaSendDataCallBackChannel(int channel, int, const NSDictionary& withJsonData) {
    auto weak = NSWeak(this);
    // The block keeps its own copy of the reply, since it may run after the SDK's call has
    // returned and the reference is gone.
    const auto handle = [weak, channel, reply = withJsonData] {
        if (auto page = weak.lock()) page->handleReply(channel, reply);
    };
    if (NSThread::isMainThread()) handle();
    else dispatch_async(dispatch_get_main_queue(), handle);
}

void SANimbravaOneSetController::handleReply(int channel, const NSDictionary& reply) {
    // Replies meant for another page on the same data channel leave this one and the HUD alone.
    if (!_requestPending) return;
    STProgressHUD::dismiss();
    const auto data = SAOneRecevieTools::nimbravaSendDataCallBackChannel(channel, 1, PlistValue(reply));
    // Another kind of reply leaves the request pending, so the basic information can still be
    // taken when it comes.
    if (!data || data->chatType() != SAOneRecevieData::kBasicInfo) return;
    _requestPending = false;
    if (data->afterDict() && !data->afterDict()->empty()) {
        deviceInfoDict = *data->afterDict();
        return;
    }
    // An answer without items counts as a failure and closes the page, unlike a packet that could
    // not be sent, which leaves it open. This pop does not pass through back(), so the channel
    // stays connected.
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("get_data_fail", ""));
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

UITableViewCell::Ptr SANimbravaOneSetController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAListCell>(tableView.dequeueReusableCellWithIdentifier(SAListCell::reuseIdentifier, indexPath));
    if (cell && indexPath.row >= 0 && size_t(indexPath.row) < _dataArr.size()) cell->loadItem(_dataArr[size_t(indexPath.row)], false);
    return cell;
}

void SANimbravaOneSetController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    if (indexPath.row < 0 || size_t(indexPath.row) >= _dataArr.size()) return;
    // The copy keeps the item alive while its handler runs, even if the handler led to _dataArr
    // being rebuilt.
    const auto item = _dataArr[size_t(indexPath.row)];
    if (item->listItemHandler) item->listItemHandler(item);
}

void SANimbravaOneSetController::headerViweDidTap() {
    toEditVCIsShare(_channelModel && _channelModel->shareType == "SHARED", "");
}

void SANimbravaOneSetController::toEditVCIsShare(bool, const std::string& shareNumber) {
    openRename(*this, _channelModel, _headerView, shareNumber);
}

void SANimbravaOneSetController::deleteClick() { confirmDelete(*this, _channelModel); }

// Sends the deletion without asking; deleteClick is the path that confirms first.
void SANimbravaOneSetController::deviceDeleteRequest() {
    if (_channelModel) requestDelete(*this, _channelModel->deviceSn);
}

void SANimbravaOneSetController::back() {
    QZSPlayerSDK::shareInstanceSDK()->disconnect(selectLocalChannel);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// ---- What both generations share ----

SAEditDeviceNameVC::Ptr SANimbravaOneSetController::renamePage(const SADeviceBaseModel::Ptr& model,
                                                               const std::string& shareNumber) {
    // The model must not be null; openRename checks that before it calls.
    auto row = NSNew<SADeviceSetModel>();
    NSDictionary facts{{"deviceName", PlistValue(model->mName())},
                       {"deviceSn", PlistValue(model->deviceSn)},
                       {"channelId", PlistValue(model->channelId)},
                       {"onlineState", "ONLINE"},
                       {"isBelongtoNVR", model->isBelongtoNVR ? "1" : "0"},
                       {"accessProtocol", PlistValue(model->accessProtocol)}};
    // A device shared to the account opens as its details.
    if (model->shareType == "SHARED") {
        facts["deviceDetail"] = "1";
        facts["shareNumber"] = PlistValue(shareNumber);
    }
    row->setDict(std::move(facts));
    auto page = NSNew<SAEditDeviceNameVC>();
    page->setSetModel(row);
    return page;
}

void SANimbravaOneSetController::openRename(SABaseViewController& page, const SADeviceBaseModel::Ptr& model,
                                            const std::weak_ptr<SANimbravaOneSetHeaderView>& header,
                                            const std::string& shareNumber) {
    if (!model) return;
    auto rename = renamePage(model, shareNumber);
    auto weakPage = NSWeak<SABaseViewController>(&page);
    // The opener's block is looked up when the report comes, not now, so one set or replaced after
    // the push is the one called.
    rename->setRefreshRequestBlock([weakPage](const std::string& text) {
        auto opener = weakPage.lock();
        if (opener && opener->refreshRequestBlock()) opener->refreshRequestBlock()(text);
    });
    // The model is held strongly and the page, header and row weakly. Once the opener is gone
    // nothing more happens, and the model keeps its old name too.
    rename->setRefreshVoidBlock([weakPage, header, model, row = std::weak_ptr<SADeviceSetModel>(rename->setModel())](
                                    const std::string& text) {
        auto opener = weakPage.lock();
        if (!opener) return;
        // Only a rename the device or service took changes the name; a refusal ("3": offline) goes on as it came.
        if (text != "1") {
            if (opener->refreshVoidBlock()) opener->refreshVoidBlock()(text);
            return;
        }
        auto facts = row.lock();
        // The text carries only the result, so the name comes from the row's "deviceName" fact. A
        // missing, non-string or empty name leaves the model as it was, yet the opener is still
        // told "1".
        const PlistValue name = facts ? facts->fact("deviceName") : PlistValue();
        if (name.isString() && !name.stringValue().empty()) model->updateName(name.stringValue());
        // Comes after updateName, because the header reads the name from the model at this call.
        if (auto shown = header.lock()) shown->setChannelModel(model);
        if (opener->refreshVoidBlock()) opener->refreshVoidBlock()("1");
    });
    pushOver(page, rename);
}

void SANimbravaOneSetController::confirmDelete(SABaseViewController& page, const SADeviceBaseModel::Ptr& model) {
    if (!model) return;
    auto weak = NSWeak<SABaseViewController>(&page);
    // The serial is copied when the alert opens, so the confirmed deletion concerns that device
    // whatever the page holds by then.
    SAAlertManager::showDeviceDeleteWithType(model->isBelongtoNVR ? 1 : 0, [weak, serial = model->deviceSn](const std::string&, NSInteger) {
        if (auto opener = weak.lock()) requestDelete(*opener, serial);
    });
}

void SANimbravaOneSetController::requestDelete(SABaseViewController& page, const std::string& serial) {
    STProgressHUD::show();
    // The page is held until the answer came: a deletion done while it left still reaches its opener.
    auto held = NSWeak<SABaseViewController>(&page).lock();
    // The service takes a list, here with one entry: {"devices": [{"deviceSn": serial}]}. A
    // request that fails outright only takes the spinner away and leaves the page open.
    SAHomeModuleRequest::deviceDeleteWithParame(
        {{"devices", PlistValue::array({PlistValue::dictionary({{"deviceSn", serial}})})}},
        [held, serial](const Task&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            const auto& page = held;
            if (!page) return;
            auto model = SASceneReply::envelope(reply);
            // A reply without an envelope is treated like any code other than 1000: the refusal
            // text is shown, and neither the notification nor the pop follows.
            if (!model || model->code() != 1000)
                return STProgressHUD::saas_otherShowErrorWithStatus(SASceneReply::refusalText(reply));
            deleted(page, serial);
        },
        [](const Task&, const NSError&) { STProgressHUD::dismiss(); });
}

UIView::Ptr SANimbravaOneSetController::deleteFooter(const char* background, std::function<void()> tap) {
    const CGFloat width = lvScreenWidth();
    auto footer = NSNew<UIView>();
    footer->setFrame(CGRectMake(0, 0, width, kOneSetFooterHeight));
    footer->setBackgroundColor(LVColor::lv_colorWithHexString(background));
    // Starting at y 10, the button leaves the strip's own colour visible as a gap above it.
    auto remove = SASceneReply::textButton(CGRectMake(0, 10, width, 44), NSLocalizedString("delete", ""), "#46B2FF", 17,
                                           std::move(tap), "deleteClick:");
    remove->setBackgroundColor(UIColor::whiteColor());
    remove->setTag(0);
    footer->addSubview(remove);
    return footer;
}

void SANimbravaOneSetController::deleted(const SABaseViewController::Ptr& page, const std::string& serial) {
    // Removed before the notification, which is delivered synchronously, so its observers run with
    // the pre-connection already gone.
    SAPreConnect::deletePreconnectModel(serial);
    QZCAlertHelper::shareAlertHelper()->alertToastWithKeyWindowWithMessage(NSLocalizedString("device_delete_success", ""));
    NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationDeleteDeviceComplete);
    if (page->refreshRequestBlock()) page->refreshRequestBlock()("");
    // The root pop leaves a window's channel connected: only the back button disconnects it.
    std::weak_ptr<UINavigationController> navigation = page->navigationController();
    // The stack was fetched before the delay, because a page that has left it by then could no
    // longer name it. If the stack itself is gone, nothing is popped.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(NSEC_PER_SEC)), dispatch_get_main_queue(), [navigation] {
        if (auto stack = navigation.lock()) stack->popToRootViewControllerAnimated(true);
    });
}
