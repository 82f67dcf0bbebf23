/*
 * Loads the personal messages page by page, shows them with the to-dos as table header, and sends
 * the read and delete actions. viewDidLoad builds the top view and the table before the first
 * loadData, because the reply handlers work on both. loadData resets _startId and starts two
 * independent requests, one for the to-dos and one for the list. _startId, _isRefreshIng and
 * _inFlightSuperseded together decide which page is asked for and whether a list reply counts. The
 * callbacks hold the page weakly, so one that comes after it is gone does nothing.
 */
#include "messagecenter/SAMessagePersonalViewController.h"

#include <algorithm>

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
#include "common/tools/SAOrientationTools.h"
#include "messagecenter/SAMessagePersonalCell.h"
#include "messagecenter/SAMessagePersonalContentController.h"
#include "messagecenter/SAMessagePersonalListController.h"
#include "messages/list/SAMessageListParts.h"
#include "messages/list/SAMessageSectionView.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "network/requests/SAMessageRequest.h"
#include "share/SAMyShareViewController.h"

namespace {

using PersonalTask = std::shared_ptr<NSURLSessionDataTask>;

// The reply as the envelope when it succeeded, else nil after its message (or the retry text) went to the HUD.
std::shared_ptr<SABaseModel> personalAcceptedReply(const PlistValue& reply) {
    // If the mapper yields null, the reply is refused like one with a code other than 1000, and
    // refusalText is handed the null.
    auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
    if (answer && answer->code() == 1000) return answer;
    STProgressHUD::saas_otherShowErrorWithStatus(SAMessageListParts::refusalText(answer));
    return nullptr;
}

}  // namespace

SAMessagePersonalViewController::~SAMessagePersonalViewController() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

const UITableView::Ptr& SAMessagePersonalViewController::tableview() {
    if (_tableview) return _tableview;
    // Asking an unloaded controller for view() would load it, so the table then starts at zero
    // size and gets its frame in viewDidLayoutSubviews.
    _tableview = UITableView::tableViewWithFrame(isViewLoaded() ? view()->bounds() : CGRectZero, UITableViewStylePlain);
    SAMessageListParts::styleList(_tableview);
    _tableview->setContentInset(UIEdgeInsetsZero);
    _tableview->setSectionHeaderTopPadding(0);
    _tableview->registerClass<SAMessagePersonalCell>(SAMessagePersonalCell::reuseIdentifier);
    auto self = this->self<SAMessagePersonalViewController>();
    _tableview->setDataSource(self);
    _tableview->setDelegate(self);
    _tableview->setAccessibilityIdentifier("messagePersonalList");
    return _tableview;
}

MJRefreshHeader::Ptr SAMessagePersonalViewController::header() const {
    // Reads the member, not tableview(), so that asking for the header does not create the table.
    return _tableview ? MJRefresh::mj_header(*_tableview) : nullptr;
}

MJRefreshAutoFooter::Ptr SAMessagePersonalViewController::footer() const {
    return _tableview ? MJRefresh::mj_footer(*_tableview) : nullptr;
}

void SAMessagePersonalViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    auto weak = NSWeak<SAMessagePersonalViewController>(this);
    _topView = NSAlloc<SAMessagePersonalTopView>();
    // Room for one to-do, 50 + 90 adapted units, until handleTodosReply sets the height for the
    // real count and puts the view into the table.
    _topView->initWithFrame(CGRectMake(0, 0, lvScreenWidth(), lvAdaptedWidth(50) + lvAdaptedWidth(90)));
    // The page owns the top view and the top view owns this block, so a strong capture would keep
    // both alive for good.
    _topView->setMessagePersonalTopBlock([weak] {
        auto page = weak.lock();
        if (!page || !page->navigationController()) return;
        auto shares = NSNew<SAMyShareViewController>();
        shares->setIsPush(true);
        page->navigationController()->pushViewController(shares, true);
    });
    view()->addSubview(tableview());
    MJRefresh::setMj_header(*_tableview, SARefreshNormalHeader::headerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->loadData();
    }));
    MJRefresh::setMj_footer(*_tableview, MJRefreshAutoFooter::footerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->getMessageData();
    }));
    loadData();
    auto center = NSNotificationCenter::defaultCenter();
    // The read and delete actions here post SANotificationMessageChanged, which is not among these
    // names, so they call loadData themselves where a reload is needed.
    for (const char* name : {SANotificationDeleteDeviceComplete, SANotificationAddDeviceComplete,
                             SANotificationMessageChangedPersonal, SANotificationSerMessageNewReceive})
        center->addObserver(weak, [weak](const NSNotification&) {
            if (auto page = weak.lock()) page->loadData();
        }, name, nullptr);
}

void SAMessagePersonalViewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    setDeviceOrientation(UIInterfaceOrientationPortrait);
}

void SAMessagePersonalViewController::viewDidLayoutSubviews() {
    SABaseViewController::viewDidLayoutSubviews();
    if (!_tableview) return;
    _tableview->setFrame(view()->bounds());
    // The empty state is centred on the list as it is now.
    if (_emptyState && !_emptyState->isHidden()) _emptyState->updateForItemCount(0);
}

void SAMessagePersonalViewController::receivePushMessage() { loadData(); }

void SAMessagePersonalViewController::setDeviceOrientation(int32_t orientation) {
    SAOrientationTools::turnPage(*this, orientation == UIInterfaceOrientationLandscapeRight);
}

void SAMessagePersonalViewController::loadData() {
    _startId = -1;
    getTodosData();
    // The request out asks for what the list held before this reload; its reply is not to be shown.
    if (_isRefreshIng == 1) _inFlightSuperseded = true;
    // With a request out this call returns at once; the flag set above makes that request's reply,
    // or its failure, send the new one. Several reloads in the meantime thus cost one further list
    // request.
    getMessageData();
}

void SAMessagePersonalViewController::getMessageData() {
    // A pull on the footer while a request is out ends here; the footer stops when a list reply is
    // handled.
    if (_isRefreshIng == 1) return;
    _isRefreshIng = 1;
    NSDictionary body{{"pageSize", kPageSize}};
    // The first page is asked for by leaving the key out: -1 sends pageSize 10 alone, 57 sends
    // pageSize 10 and pageStartId 57.
    if (_startId != -1) body["pageStartId"] = static_cast<long long>(_startId);
    auto weak = NSWeak<SAMessagePersonalViewController>(this);
    SAMessageRequest::getMsgPersonalListWithParame(
        body,
        [weak](const PersonalTask&, const PlistValue& reply) {
            if (auto page = weak.lock()) page->handleListReply(reply);
        },
        [weak](const PersonalTask&, const NSError&) {
            if (auto page = weak.lock()) page->handleListFailure();
        });
}

// Callers must have set _isRefreshIng to 0 before this, or getMessageData would return without
// sending and, with the flag already cleared, the reload would be lost. On true they return at
// once, so header and footer are not ended until the new reply.
bool SAMessagePersonalViewController::dropSupersededReply() {
    if (!_inFlightSuperseded) return false;
    _inFlightSuperseded = false;
    getMessageData();
    return true;
}

void SAMessagePersonalViewController::handleListReply(const PlistValue& reply) {
    _isRefreshIng = 0;
    if (dropSupersededReply()) return;
    // A first page replaces the list, also when it was refused.
    if (_startId == -1) _dataSource.clear();
    auto footer = this->footer();
    if (auto answer = personalAcceptedReply(reply)) {
        const PlistValue& items = answer->data()["items"];
        auto messages = mj_objectArrayWithKeyValuesArray<SAMessagePersonalModel>(items);
        _dataSource.insert(_dataSource.end(), messages.begin(), messages.end());
        // The service's page size decides whether more may follow, whatever of it was unreadable.
        const size_t count = items.isArray() ? items.count() : 0;
        if (footer) {
            // More than 9 means a full page of kPageSize: 10 items leave the footer ready for
            // another pull; 9 or fewer, or items that are no array, close it. The 9 has to follow
            // kPageSize.
            if (count > 9)
                footer->endRefreshing();
            else
                footer->endRefreshingWithNoMoreData();
        }
        // The last loaded ID is the next page's starting point. If nothing was read _startId
        // stays, so after an empty first page it is still -1 and the next request asks for the
        // first page again.
        if (!messages.empty()) _startId = _dataSource.back()->ID;
    } else if (footer) {
        // A refused page does not mean the end of the list: the footer stays usable and _startId
        // is unchanged, so the next pull repeats the same request.
        footer->endRefreshing();
    }
    if (auto header = this->header()) header->endRefreshing();
    showEmptyState();
    _tableview->reloadData();
}

// Unlike a refused first page, a failed request keeps the rows, and so needs no reloadData. If it
// was a first page, _startId is still -1, and the next footer pull asks for the first page, whose
// reply replaces the list.
void SAMessagePersonalViewController::handleListFailure() {
    _isRefreshIng = 0;
    if (dropSupersededReply()) return;
    if (auto footer = this->footer()) footer->endRefreshing();
    if (auto header = this->header()) header->endRefreshing();
    showEmptyState();
}

void SAMessagePersonalViewController::showEmptyState() {
    if (!_dataSource.empty()) {
        // Hidden, not dropped: viewDidLayoutSubviews skips a hidden one, and the next empty list
        // replaces it.
        if (_emptyState) _emptyState->setHidden(true);
        return;
    }
    if (_emptyState) _emptyState->removeFromSuperview();
    _emptyState = EmptyStateView::emptyViewWithImage("message_nodata", NSLocalizedString("msg_nodata", ""), "");
    // Centred and clear: the to-do header and the section's "more" stay visible around it.
    _emptyState->setCoversWholeView(false);
    // Below the to-dos when they show, whichever of the two replies came first.
    _emptyState->setVerticalOffset(_todosSource.empty() ? 0 : lvAdaptedWidth(80));
    _emptyState->attachTo(_tableview);
    _emptyState->updateForItemCount(0);
}

// There is no in-flight check as the list has: each call sends a request, and each accepted reply
// replaces the to-dos. A failure leaves them as they were, without a message from here.
void SAMessagePersonalViewController::getTodosData() {
    auto weak = NSWeak<SAMessagePersonalViewController>(this);
    SAMessageRequest::getTodosPersonalListWithParame(
        {},
        [weak](const PersonalTask&, const PlistValue& reply) {
            if (auto page = weak.lock()) page->handleTodosReply(reply);
        },
        [](const PersonalTask&, const NSError&) {});
}

void SAMessagePersonalViewController::handleTodosReply(const PlistValue& reply) {
    if (auto answer = personalAcceptedReply(reply))
        _todosSource = mj_objectArrayWithKeyValuesArray<SAMessagePersonalTodoModel>(answer->data()["items"]);
    // After a refused reply this counts the to-dos kept from before, so the header is set up again
    // with the same rows.
    const size_t count = _todosSource.size();
    if (count > 0) {
        CGRect frame = _topView->frame();
        // Title area plus 90 per row: three to-dos give 50 + 3 * 90 = 320 adapted units.
        frame.size.height = lvAdaptedWidth(50) + CGFloat(count) * lvAdaptedWidth(90);
        _topView->setFrame(frame);
        _topView->setDataSource(_todosSource);
        if (_emptyState) _emptyState->setVerticalOffset(lvAdaptedWidth(80));
        // Assigned again even when it is already the header, since a table takes the header's
        // height at that moment.
        _tableview->setTableHeaderView(_topView);
    } else {
        _topView->setDataSource(_todosSource);
        if (_emptyState) _emptyState->setVerticalOffset(0);
        // The blank view replaces the whole to-do header, its title and no-data line included.
        _tableview->setTableHeaderView(NSNew<UIView>());
    }
}

void SAMessagePersonalViewController::readAllMsgActionWithIds(const std::optional<std::vector<int64_t>>& ids) {
    NSDictionary body;
    // No value and an empty vector differ: the first sends no msgIdList at all, the second sends
    // an empty list.
    if (ids) {
        NSArray list;
        for (const int64_t id : *ids) list.push_back(static_cast<long long>(id));
        body["msgIdList"] = list;
    }
    auto weak = NSWeak<SAMessagePersonalViewController>(this);
    SAMessageRequest::updateMsgPersonalStateWithParame(
        body,
        [weak, ids](const PersonalTask&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            if (personalAcceptedReply(reply)) {
                // Known IDs are marked in place, which keeps the pages loaded so far; a reload
                // would go back to the first ten.
                if (ids)
                    page->markRead(*ids);
                else
                    page->loadData();
                NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationMessageChanged, nullptr);
            }
            page->_tableview->reloadData();
        },
        [](const PersonalTask&, const NSError&) {});
}

void SAMessagePersonalViewController::markRead(const std::vector<int64_t>& ids) {
    // By ID, not by row: a reload while the mark was out may have moved or replaced the rows.
    for (const auto& message : _dataSource)
        if (std::find(ids.begin(), ids.end(), message->ID) != ids.end()) message->readStatus = "READ";
}

void SAMessagePersonalViewController::clearAllMsgActionWithIds(const std::vector<int64_t>&) {
    auto weak = NSWeak<SAMessagePersonalViewController>(this);
    SAMessageRequest::clearMsgPersonalWithParame(
        {},
        [weak](const PersonalTask&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            if (personalAcceptedReply(reply)) {
                NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationMessageChanged, nullptr);
                page->loadData();
            }
            page->_tableview->reloadData();
        },
        [](const PersonalTask&, const NSError&) {});
}

void SAMessagePersonalViewController::confirmClearAll() {
    auto weak = NSWeak<SAMessagePersonalViewController>(this);
    SAAlertView::showWithTitle(NSLocalizedString("msg_alert_clear_tips", ""), "",
                               {NSLocalizedString("msg_filter_cancel_btn", ""), NSLocalizedString("msg_filter_submit_btn", "")},
                               [weak](NSInteger button) {
                                   auto page = weak.lock();
                                   // Titles count from 0, so 1 is the second one, the submit
                                   // button; another value leaves the messages alone.
                                   if (page && button == 1) page->clearAllMsgActionWithIds({});
                               });
}

void SAMessagePersonalViewController::moreAction() {
    auto weak = NSWeak<SAMessagePersonalViewController>(this);
    SAActionSheetView::showWithButtonTitles(
        {NSLocalizedString("msg_alert_read_all", ""), NSLocalizedString("msg_alert_clear_all", ""),
         NSLocalizedString("msg_alert_edit", "")},
        [weak](NSInteger index) {
            auto page = weak.lock();
            if (!page) return;
            // The indexes follow the order of the titles above, so a reordered title needs these
            // tests changed too. Delete all goes through confirmClearAll; the other two act at
            // once.
            if (index == 0) page->readAllMsgActionWithIds(std::nullopt);
            if (index == 1) page->confirmClearAll();
            if (index == 2 && page->navigationController())
                page->navigationController()->pushViewController(NSNew<SAMessagePersonalListController>(), true);
        });
}

NSInteger SAMessagePersonalViewController::numberOfRowsInSection(UITableView&, NSInteger) {
    return NSInteger(_dataSource.size());
}

UITableViewCell::Ptr SAMessagePersonalViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                            const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAMessagePersonalCell>(
        tableView.dequeueReusableCellWithIdentifier(SAMessagePersonalCell::reuseIdentifier, indexPath));
    if (cell && indexPath.row >= 0 && size_t(indexPath.row) < _dataSource.size())
        cell->setMessageModel(_dataSource[size_t(indexPath.row)]);
    return cell;
}

CGFloat SAMessagePersonalViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return lvAdaptedWidth(90);
}

// The same 50 is used for the frame in viewForHeaderInSection; keep the two equal.
CGFloat SAMessagePersonalViewController::heightForHeaderInSection(UITableView&, NSInteger) { return lvAdaptedWidth(50); }

UIView::Ptr SAMessagePersonalViewController::viewForHeaderInSection(UITableView&, NSInteger) {
    auto header = NSAlloc<SAMessageSectionView>();
    header->initWithFrame(CGRectMake(0, 0, lvScreenWidth(), lvAdaptedWidth(50)));
    header->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    header->titleLab()->setText(NSLocalizedString("msg_personl_section_title", ""));
    auto weak = NSWeak<SAMessagePersonalViewController>(this);
    header->setMessageSectionViewBlock([weak] {
        if (auto page = weak.lock()) page->moreAction();
    });
    return header;
}

void SAMessagePersonalViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    if (indexPath.row < 0 || size_t(indexPath.row) >= _dataSource.size()) return;
    _selectIndexPath = indexPath;
    const auto& message = _dataSource[size_t(indexPath.row)];
    // Sent before the detail opens, but the row turns READ only once the reply is accepted.
    readAllMsgActionWithIds(std::vector<int64_t>{message->ID});
    auto detail = NSNew<SAMessagePersonalContentController>();
    detail->setModel(message);
    auto weak = NSWeak<SAMessagePersonalViewController>(this);
    // Redraws the rows from the loaded messages without a new request; the block's string is not
    // used.
    detail->setRefreshVoidBlock([weak](const std::string&) {
        if (auto page = weak.lock(); page && page->_tableview) page->_tableview->reloadData();
    });
    if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
}
