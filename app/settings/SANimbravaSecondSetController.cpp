/*
 * Builds the settings page of one device or channel and fills its firmware row from two start-up
 * commands. viewDidLoad sets up the table, the header and, for a whole recorder, the delete
 * footer, then configData chooses the rows and starts the commands if there are rows to show. Both
 * commands share a dispatch group and a request set: the set tells whether an outcome still
 * belongs to this page, the group tells when both are in. handleDeviceVersion then writes the
 * results into the first row, and back() cancels whatever still runs. Row taps go through the
 * items' handlers, while renaming and deletion are handed to SANimbravaOneSetController.
 */
#include "settings/SANimbravaSecondSetController.h"

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "alarm/settings/SASecondAlarmSetVC.h"
#include "common/cells/SAListCell.h"
#include "common/hud/STProgressHUD.h"
#include "network/devicelink/SASecondTransmission.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "settings/SANimbravaOneSetController.h"
#include "settings/SANimbravaSecondSdInfoController.h"
#include "settings/general/SADeviceSetModel.h"
#include "settings/second/SAListUpdateCell.h"
#include "settings/second/SASecondHighSetVC.h"
#include "settings/second/SASecondReply.h"
#include "settings/second/SASecondUpgradeVC.h"

namespace {

const char* const kSecondSetBackground = "#F7F7F8";

// A missing key and a value that is not a string both give an empty string, so a reply of an
// unexpected shape leaves a blank text and needs no check at the call.
std::string secondSetText(const NSDictionary& from, const char* key) {
    auto found = from.find(key);
    return found != from.end() && found->second.isString() ? found->second.stringValue() : std::string();
}

// Unlike secondSetText this keeps the value's own type; the fallback is used only when the key is
// absent, so a null that is present comes back as null.
PlistValue secondSetValue(const NSDictionary& from, const char* key, PlistValue otherwise) {
    auto found = from.find(key);
    return found != from.end() ? found->second : otherwise;
}

// The title stays empty because the gaps between sections are drawn by the header and footer
// strips, not by a text.
SAListSectionItem::Ptr secondSetSection(SAListSectionItem::Items rows) {
    auto section = NSNew<SAListSectionItem>();
    section->initWithTitle("", std::move(rows));
    return section;
}

UIView::Ptr secondSetStrip() {
    auto strip = NSNew<UIView>();
    strip->setBackgroundColor(LVColor::lv_colorWithHexString(kSecondSetBackground));
    return strip;
}

}  // namespace

void SANimbravaSecondSetController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("device_set_name", ""));
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    _tableView = UITableView::tableViewWithFrame(view()->bounds(), UITableViewStylePlain);
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->setBackgroundColor(LVColor::lv_colorWithHexString(kSecondSetBackground));
    _tableView->setRowHeight(48);
    // An estimate of 0 turns UIKit's height estimation off, so the content size is worked out from
    // the real heights from the start.
    _tableView->setEstimatedRowHeight(0);
    _tableView->registerClass<SAListCell>(SAListCell::reuseIdentifier);
    _tableView->registerClass<SAListUpdateCell>(SAListUpdateCell::reuseIdentifier);
    // shared_from_this() needs the page to be owned by a shared_ptr already, which holds here but
    // would not in a constructor.
    auto self = std::static_pointer_cast<SANimbravaSecondSetController>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);
    if (_channelModel && _channelModel->isNVR) {
        // The page owns the footer and the footer owns this block; a strong reference in it would
        // keep both alive for good.
        auto weak = NSWeak<SANimbravaSecondSetController>(this);
        _footView = SANimbravaOneSetController::deleteFooter(kSecondSetBackground, [weak] {
            if (auto page = weak.lock()) page->deleteClick(nullptr);
        });
        _tableView->setTableFooterView(_footView);
    }
    // The header has to exist before configData() runs, because that method hands it the channel
    // without a null check.
    _headerView = NSNew<SANimbravaOneSetHeaderView>();
    _headerView->setFrame(CGRectMake(0, 0, screen.width, SANimbravaOneSetHeaderView::headerHeight));
    auto weak = NSWeak<SANimbravaSecondSetController>(this);
    _headerView->setCallBack([weak] {
        if (auto page = weak.lock()) page->headerViweDidTap();
    });
    _tableView->setTableHeaderView(_headerView);
    configData();
}

void SANimbravaSecondSetController::viewDidLayoutSubviews() {
    SABaseViewController::viewDidLayoutSubviews();
    // The table was created with the bounds known at load time; each layout pass gives it the
    // current ones. The check covers a layout that comes before the table is made.
    if (_tableView) _tableView->setFrame(view()->bounds());
}

// Rebuilds the rows from the channel's state. A recorder, an offline channel or a page without a
// model gets no rows, and then no command is sent and no spinner is shown. It needs the table and
// the header, so it must not run before viewDidLoad has made them.
void SANimbravaSecondSetController::configData() {
    _dataArr.clear();
    auto weak = NSWeak<SANimbravaSecondSetController>(this);
    // Makes one row from a title key, a cell identifier and an action. The item is owned by the
    // page through _dataArr, so its handler holds the page weakly and does nothing once the page
    // is gone.
    const auto row = [&](const char* title, const char* cell, std::function<void(SANimbravaSecondSetController&)> tap) {
        auto item = NSNew<SAListBaseItem>();
        item->initWithTitle(NSLocalizedString(title, ""), "", [weak, tap](const SAListBaseItem::Ptr&) {
            if (auto page = weak.lock()) tap(*page);
        });
        item->cellIdentifier = cell;
        return item;
    };
    // This row must stay first in the first section: handleDeviceVersion finds it by position, not
    // by a key.
    auto version = row("device_set_version", SAListUpdateCell::reuseIdentifier, [](auto& page) { page.upDateClickStep(); });
    auto storage = row("device_storage_set", SAListCell::reuseIdentifier,
                       [](auto& page) { page.template openWithChannel<SANimbravaSecondSdInfoController>(); });
    auto alarm = row("device_alarm_Set", SAListCell::reuseIdentifier,
                     [](auto& page) { page.template openWithChannel<SASecondAlarmSetVC>(); });
    auto advanced = row("device_high_set", SAListCell::reuseIdentifier,
                        [](auto& page) { page.template openWithChannel<SASecondHighSetVC>(); });
    if (_channelModel && !_channelModel->isNVR && _channelModel->channelState == "ONLINE") {
        _dataArr.push_back(secondSetSection({version}));
        // A channel that belongs to a recorder gets no storage row, so its second section has two
        // rows where a stand-alone device has three.
        if (_channelModel->isBelongtoNVR) _dataArr.push_back(secondSetSection({alarm, advanced}));
        else _dataArr.push_back(secondSetSection({storage, alarm, advanced}));
    }
    // Rows exist only for an online channel, so this test also keeps the start-up commands from
    // going to a device that is offline.
    if (!_dataArr.empty()) getSourceData();
    _tableView->reloadData();
    _headerView->setChannelModel(_channelModel);
}

// ---- The start-up commands ----

void SANimbravaSecondSetController::getSourceData() {
    STProgressHUD::show();
    _group = dispatch_group_create();
    // A new set for each start-up also serves as its identity: outcomes compare their own set with
    // _requests, so those of an earlier run no longer match and are dropped.
    _requests = std::make_shared<SASecondRequestSet>();
    _transportFailures = 0;
    auto weak = NSWeak<SANimbravaSecondSetController>(this);
    // What the queue's block needs is taken here: the page itself is read on the main queue only.
    const Start start{weak, _channelModel, _requests, _group};
    dispatch_queue_t queue = dispatch_queue_create("dataQueue", DISPATCH_QUEUE_CONCURRENT);
    dispatch_async(queue, [start] {
        // Each enter comes before its send, so an answer that arrives at once cannot leave a group
        // that was not yet entered.
        dispatch_group_enter(start.group);
        sendStartCommand(start, "dev_get_hwinfo", {}, &SANimbravaSecondSetController::_infoResultDic);
        dispatch_group_enter(start.group);
        sendStartCommand(start, "dev_update_check", {{"method", "http"}, {"url", "wt"}, {"port", 1001LL}, {"type", "sctrl"}},
                         &SANimbravaSecondSetController::_checkResultDic);
        // Registered once both are in, so that it cannot see an empty group before the second enter. The block
        // holds the page weakly and not the group, which it would keep alive with itself.
        dispatch_group_notify(start.group, dispatch_get_main_queue(), [weak = start.page, requests = start.requests] {
            // The same test as for the single outcomes, plus the group: after back() has cleared
            // it, or when a newer start-up owns the page, the firmware row is left alone.
            auto page = weak.lock();
            if (!page || page->_requests != requests || requests->isCancelled() || !page->_group) return;
            // Cleared before the results are shown, so that isLoading() is already false and a
            // later back() does not dismiss a HUD that is no longer the spinner.
            page->_group = nullptr;
            page->handleDeviceVersion();
        });
    });
}

// The transport carries the send to the main queue, where the blocks run.
void SANimbravaSecondSetController::sendStartCommand(const Start& start, const char* method, const NSDictionary& param,
                                                     NSDictionary SANimbravaSecondSetController::*into) {
    // An outcome that comes after the page was left (or after a newer start-up) is dropped: it must not touch
    // the HUD of the page shown then.
    const auto current = [weak = start.page, requests = start.requests]() -> Ptr {
        // Gives the page only while it lives, still uses this request set and has not cancelled
        // it; otherwise null, which both outcome blocks take as a sign to do nothing at all.
        auto page = weak.lock();
        return page && page->_requests == requests && !requests->isCancelled() ? page : nullptr;
    };
    // Success stores the reply's result through the member pointer, so one method serves both
    // dictionaries. Both outcomes leave the group, which lets one failed command still release the
    // other's result.
    SASecondVideoTRequest::secondSendDataWithModel(
        start.model, {{"method", PlistValue(method)}, {"param", PlistValue(param)}},
        [current, group = start.group, into](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = current();
            if (!page) return;
            (*page).*into = SASecondReply::result(reply);
            // The group is left only while the page still waits on this very one; after it has
            // been cleared nobody is waiting for the count.
            if (page->_group == group) dispatch_group_leave(group);
        },
        [current, group = start.group](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            auto page = current();
            if (!page) return;
            // Counted before the leave, because the leave of the last command is what lets
            // handleDeviceVersion read the count.
            ++page->_transportFailures;
            if (page->_group == group) dispatch_group_leave(group);
        },
        start.requests);
}

void SANimbravaSecondSetController::handleDeviceVersion() {
    // A reply that arrived is shown whatever the reachability says; only when neither did is the network to blame.
    if (_transportFailures >= 2) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("network_error", ""));
        return;
    }
    // With one failure out of two the page still shows what it has: if only the update check
    // failed, the firmware text appears and the hint follows whatever _checkResultDic held before.
    STProgressHUD::dismiss();
    // The row is looked up by position, so an empty list, a section without items and an empty
    // section are each ruled out first.
    if (_dataArr.empty() || !_dataArr.front()->itemArr || _dataArr.front()->itemArr->empty()) return;
    const auto& version = _dataArr.front()->itemArr->front();
    // The row object is shared with _dataArr, so changing it in place is enough; the reload below
    // makes the cell read it again.
    version->subTitle = SASecondReply::flag(_checkResultDic, "bNeedUpdate") ? NSLocalizedString("device_set_update", "") : "";
    version->rightTitle = secondSetText(_infoResultDic, "firmware");
    if (_tableView) _tableView->reloadData();
}

// ---- Rows ----

template <class Page> void SANimbravaSecondSetController::openWithChannel() {
    // The channel goes in before the push, since the push can load the new page's view.
    auto page = NSNew<Page>();
    page->setChannelModel(_channelModel);
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

// Collects what both commands told into one model for the upgrade page. A tap before the answers
// are in still opens it, with empty version texts and an upgrade value of 0.
void SANimbravaSecondSetController::upDateClickStep() {
    if (!_channelModel) return;
    auto row = NSNew<SADeviceSetModel>();
    // A device without a name is shown by its serial number: with an empty mName(), deviceName and
    // deviceSn hold the same text.
    const std::string name = _channelModel->mName();
    row->setDict({{"deviceSn", PlistValue(_channelModel->deviceSn)},
                  {"deviceName", PlistValue(name.empty() ? _channelModel->deviceSn : name)},
                  {"latestVersion", PlistValue(secondSetText(_checkResultDic, "version"))},
                  {"currentVersion", PlistValue(secondSetText(_infoResultDic, "firmware"))},
                  {"isNeedUpgrade", secondSetValue(_checkResultDic, "bNeedUpdate", PlistValue(0LL))}});
    auto page = NSNew<SASecondUpgradeVC>();
    page->setSetModel(row);
    page->setDeviceModel(_channelModel);
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

// ---- The header: rename ----

void SANimbravaSecondSetController::headerViweDidTap() {
    // The share number is empty on this path; toEditVCIsShare passes it on to the rename page
    // together with the header view.
    if (_channelModel) toEditVCIsShare(_channelModel->shareType == "SHARED", "");
}

void SANimbravaSecondSetController::toEditVCIsShare(bool, const std::string& shareNumber) {
    SANimbravaOneSetController::openRename(*this, _channelModel, _headerView, shareNumber);
}

// ---- Deletion ----

void SANimbravaSecondSetController::deleteClick(const UIButton::Ptr&) {
    // Only opens the confirmation for this channel; the request itself is sent by requestDelete,
    // which deviceDeleteRequest reaches with the serial number.
    SANimbravaOneSetController::confirmDelete(*this, _channelModel);
}

void SANimbravaSecondSetController::deviceDeleteRequest() {
    if (_channelModel) SANimbravaOneSetController::requestDelete(*this, _channelModel->deviceSn);
}

void SANimbravaSecondSetController::back() {
    // Cancelling comes first: from then on the outcome blocks and the group's block see
    // isCancelled() and leave the HUD and the rows untouched.
    if (_requests) _requests->cancel();
    // A group that is still set means the spinner is up. Once start-up has ended the HUD may be
    // showing something else, so it is not dismissed.
    if (_group) {
        // The start-up's spinner is this page's: it goes with it.
        _group = nullptr;
        STProgressHUD::dismiss();
    }
    SABaseViewController::back();
}

// ---- The table ----

SAListBaseItem::Ptr SANimbravaSecondSetController::itemAt(const NSIndexPath& indexPath) const {
    // An index outside the list yields a blank item instead of null, so callers can use the result
    // without a check. Signs are tested before the casts, because a negative number turned into
    // size_t would become huge.
    if (indexPath.section < 0 || size_t(indexPath.section) >= _dataArr.size()) return NSNew<SAListBaseItem>();
    const auto& rows = _dataArr[size_t(indexPath.section)]->itemArr;
    if (!rows || indexPath.row < 0 || size_t(indexPath.row) >= rows->size()) return NSNew<SAListBaseItem>();
    return (*rows)[size_t(indexPath.row)];
}

NSInteger SANimbravaSecondSetController::numberOfRowsInSection(UITableView&, NSInteger section) {
    // An unknown section, or one without items, counts as empty.
    if (section < 0 || size_t(section) >= _dataArr.size() || !_dataArr[size_t(section)]->itemArr) return 0;
    return NSInteger(_dataArr[size_t(section)]->itemArr->size());
}

UITableViewCell::Ptr SANimbravaSecondSetController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto item = itemAt(indexPath);
    // The blank item from itemAt may carry no identifier; falling back to the plain cell keeps the
    // dequeue on a class that viewDidLoad registered.
    const std::string identifier = item->cellIdentifier.empty() ? SAListCell::reuseIdentifier : item->cellIdentifier;
    auto cell = std::dynamic_pointer_cast<SABaseListCell>(tableView.dequeueReusableCellWithIdentifier(identifier, indexPath));
    // The second argument marks the last row of a section: with three rows, row 2 gives 2 + 1 == 3
    // and is the last.
    if (cell) cell->loadItem(item, indexPath.row + 1 == numberOfRowsInSection(tableView, indexPath.section));
    return cell;
}

// The strip has the table's own background colour, so the 10 points above each section after the
// first look like a gap.
UIView::Ptr SANimbravaSecondSetController::viewForHeaderInSection(UITableView&, NSInteger) { return secondSetStrip(); }

UIView::Ptr SANimbravaSecondSetController::viewForFooterInSection(UITableView&, NSInteger) { return secondSetStrip(); }

void SANimbravaSecondSetController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    auto item = itemAt(indexPath);
    // The handler is optional: an item without one, such as a blank, takes the tap and does
    // nothing.
    if (item->listItemHandler) item->listItemHandler(item);
}
