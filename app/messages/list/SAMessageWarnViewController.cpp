/*
 * Fetches one summary message per alarm category into _dataSource and draws the table straight
 * from that vector. The first load, later appearances, a pull on the table, the alarm-changed
 * notification and an accepted bulk operation all go through loadData, whose reply replaces the
 * rows as a whole. The section header's menu leads to settle, which sends a bulk operation,
 * announces the change and loads again. Replies, menu choices and notifications reach the page
 * through weak references, so one that arrives after the page is gone does nothing.
 */
#include "messages/list/SAMessageWarnViewController.h"

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "MJRefresh/UIScrollView+MJRefresh.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UINavigationController.h"
#include "common/alerts/SAActionSheetView.h"
#include "common/alerts/SAAlertView.h"
#include "common/controls/SARefreshNormalHeader.h"
#include "common/hud/STProgressHUD.h"
#include "messages/list/SAMessageListParts.h"
#include "messages/list/SAMessageSectionView.h"
#include "messages/list/SAMessageWarnCell.h"
#include "messages/list/SAMessageWarnListController.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "network/requests/SAMessageRequest.h"

namespace {
const std::string kWarnCell = "SAMessageWarnCell";
}  // namespace

// The centre holds each block until its token is removed, so every token collected in _observers
// is handed back here.
SAMessageWarnViewController::~SAMessageWarnViewController() {
    auto center = NSNotificationCenter::defaultCenter();
    for (const auto& token : _observers) center->removeObserver(token);
}

void SAMessageWarnViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    // Makes the viewWillAppear that follows skip its load, since the loadData call below already
    // covers the first appearance.
    _isFirstViewLoad = true;
    auto self = this->self<SAMessageWarnViewController>();
    _tableview = UITableView::tableViewWithFrame(view()->bounds(), UITableViewStylePlain);
    SAMessageListParts::styleList(_tableview);
    // cellForRowAtIndexPath dequeues by this identifier and casts to this class, so registration
    // has to come before the table first asks for a row.
    _tableview->registerClass<SAMessageWarnCell>(kWarnCell);
    _tableview->setDataSource(self);
    _tableview->setDelegate(self);
    view()->addSubview(_tableview);
    _emptyState = EmptyStateView::emptyViewWithImage("message_nodata", NSLocalizedString("msg_nodata", ""), "");
    _emptyState->attachTo(_tableview);
    // The page owns the table, the table its refresh header and the header this block, so a strong
    // capture would close a cycle. In the observer block below it would let the notification
    // centre keep the page alive, and the destructor that removes the observer would never run.
    std::weak_ptr<SAMessageWarnViewController> weak = self;
    MJRefresh::setMj_header(*_tableview, SARefreshNormalHeader::headerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) {
            // Marks that the user asked for fresh data; the reply handler in loadData reads it
            // when deciding whether to announce unread alarms.
            page->_isRefresh = true;
            page->loadData();
        }
    }));
    loadData();
    // Delivery on the main queue matters because the block leads to loadData and table work,
    // whichever thread posts the notification.
    _observers.push_back(NSNotificationCenter::defaultCenter()->addObserverForName(
        SANotificationMessageChangedWarn, nullptr, dispatch_get_main_queue(), [weak](const NSNotification&) {
            if (auto page = weak.lock()) page->loadData();
        }));
}

void SAMessageWarnViewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    if (_isFirstViewLoad) {
        _isFirstViewLoad = false;
        return;
    }
    // Coming back from a category's list lands here, so read marks or deletions made there show up
    // in the rows.
    loadData();
}

void SAMessageWarnViewController::viewDidLayoutSubviews() {
    SABaseViewController::viewDidLayoutSubviews();
    // The null check covers a layout pass that runs before viewDidLoad has created the table.
    if (_tableview) _tableview->setFrame(view()->bounds());
}

// Asks for the whole collection with no parameters and no paging. Only a reply with code 1000
// replaces _dataSource; a refusal or a network failure leaves the earlier rows on screen. Each
// outcome ends the refresh header and gives the empty view the current row count.
void SAMessageWarnViewController::loadData() {
    auto weak = NSWeak<SAMessageWarnViewController>(this);
    SAMessageRequest::getMsgWarnCollectWithParame(
        {},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            // The result can be null when the reply doesn't convert, so it is tested before code()
            // is read; a null answer takes the refusal branch.
            const auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            if (answer && answer->code() == 1000) {
                auto items = mj_objectArrayWithKeyValuesArray<SAMessageModel>(answer->data()["items"]);
                // Has to run before items is moved into _dataSource below, as the vector can't be
                // relied on afterwards.
                const bool unread = std::any_of(items.begin(), items.end(), [](const auto& item) { return item->isUnread(); });
                // Loads made before the user has ever pulled to refresh don't post, even when they
                // bring unread alarms.
                if (page->_isRefresh && unread)
                    NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationMessageChanged, nullptr);
                page->_dataSource = std::move(items);
            } else {
                STProgressHUD::saas_otherShowErrorWithStatus(SAMessageListParts::refusalText(answer));
            }
            page->_emptyState->updateForItemCount(NSInteger(page->_dataSource.size()));
            if (auto header = MJRefresh::mj_header(*page->_tableview)) header->endRefreshing();
            // Comes after _dataSource is replaced. The row callbacks index the vector without a
            // bounds check, so the table must not go on using an older, larger row count.
            page->_tableview->reloadData();
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            auto page = weak.lock();
            if (!page) return;
            // Without this the pull indicator would keep spinning after a failed request.
            if (auto header = MJRefresh::mj_header(*page->_tableview)) header->endRefreshing();
            page->_emptyState->updateForItemCount(NSInteger(page->_dataSource.size()));
        });
}

// Shared path of the two bulk operations: both request functions have the same signature, so the
// caller just passes the one to run. The parameters are empty, so no category or message id is
// sent. Rows aren't edited locally; after code 1000 the list is fetched again and shows what the
// service now holds.
void SAMessageWarnViewController::settle(void (*operation)(const NSDictionary&, SARequestSuccess, SARequestFail)) {
    auto weak = NSWeak<SAMessageWarnViewController>(this);
    operation(
        {},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            const auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            if (answer && answer->code() == 1000) {
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("msg_tips_success", ""));
                // Two names are posted because they have different listeners: viewDidLoad here
                // subscribes to the second, while the first is the one loadData also posts for
                // unread alarms.
                auto center = NSNotificationCenter::defaultCenter();
                center->postNotificationName(SANotificationMessageChanged, nullptr);
                center->postNotificationName(SANotificationMessageChangedWarn, nullptr);
                page->loadData();
            } else {
                STProgressHUD::saas_otherShowErrorWithStatus(SAMessageListParts::refusalText(answer));
            }
            page->_tableview->reloadData();
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
}

void SAMessageWarnViewController::readAllMsgAction() { settle(SAMessageRequest::updateMsgWarnStateWithParame); }

void SAMessageWarnViewController::clearAllMsgAction() { settle(SAMessageRequest::clearMsgWarnWithParame); }

// The index passed back follows the order of the titles: 0 marks all read at once, 1 first opens
// the confirmation. In that alert cancel is button 0 and submit is button 1, so reordering either
// list of titles means changing the comparisons too.
void SAMessageWarnViewController::moreAction() {
    auto weak = NSWeak<SAMessageWarnViewController>(this);
    SAActionSheetView::showWithButtonTitles(
        {NSLocalizedString("msg_alert_read_all", ""), NSLocalizedString("msg_alert_clear_all", "")}, [weak](NSInteger index) {
            auto page = weak.lock();
            if (!page) return;
            if (index == 0) page->readAllMsgAction();
            if (index == 1)
                SAAlertView::showWithTitle(NSLocalizedString("msg_alert_clear_tips", ""), "",
                                           {NSLocalizedString("msg_filter_cancel_btn", ""), NSLocalizedString("msg_filter_submit_btn", "")},
                                           [weak](NSInteger button) {
                                               // The page is locked again because it may have been
                                               // closed while the alert was open; the alert itself
                                               // holds only the weak reference.
                                               if (auto page = weak.lock(); page && button == 1) page->clearAllMsgAction();
                                           });
        });
}

// The number of sections isn't overridden, so the table uses its default of one and the section
// argument can be ignored.
NSInteger SAMessageWarnViewController::numberOfRowsInSection(UITableView&, NSInteger) { return NSInteger(_dataSource.size()); }

UITableViewCell::Ptr SAMessageWarnViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    // The cast gives null for any other cell class and the result is used unchecked, so kWarnCell
    // must stay registered for SAMessageWarnCell.
    auto cell =
        std::dynamic_pointer_cast<SAMessageWarnCell>(tableView.dequeueReusableCellWithIdentifier(kWarnCell, indexPath));
    cell->setMsgModel(_dataSource[size_t(indexPath.row)]);
    return cell;
}

CGFloat SAMessageWarnViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return lvAdaptedWidth(90); }
CGFloat SAMessageWarnViewController::heightForHeaderInSection(UITableView&, NSInteger) { return lvAdaptedWidth(50); }

UIView::Ptr SAMessageWarnViewController::viewForHeaderInSection(UITableView&, NSInteger) {
    auto header = NSNew<SAMessageSectionView>();
    // The height repeats the value from heightForHeaderInSection; change the two together.
    header->setFrame(CGRectMake(0, 0, lvScreenWidth(), lvAdaptedWidth(50)));
    header->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    header->titleLab()->setText(NSLocalizedString("msg_alarm_section_title", ""));
    auto weak = NSWeak<SAMessageWarnViewController>(this);
    header->setMessageSectionViewBlock([weak] {
        if (auto page = weak.lock()) page->moreAction();
    });
    return header;
}

void SAMessageWarnViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    auto list = NSNew<SAMessageWarnListController>();
    // Set before the push, so the category is in place by the time the list's view loads and asks
    // for its messages.
    list->setAlarmCategory(_dataSource[size_t(indexPath.row)]->alarmCategory);
    if (auto navigation = navigationController()) navigation->pushViewController(list, true);
}
