/*
 * Lists clip messages page by page, lets the user tick them and deletes the ticked ones. loadData
 * starts afresh and getMessageData fetches each page, moving the cursor _startId to the last
 * message received; the footer asks for the next. The tick is the message's own isSelect, which
 * row taps, the cell's callback and the select-all button change, each followed by
 * calculateSelectCount to bring the title and delete button into line. A confirmed deletion tells
 * the caller and other screens, then leaves the page.
 */
#include "messages/video/SAMessageFilterVideoViewController.h"

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "MJRefresh/UIScrollView+MJRefresh.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIControl+FixMultiClick.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "messages/list/SAMessageListParts.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "network/requests/SAMessageRequest.h"

namespace {

using Task = std::shared_ptr<NSURLSessionDataTask>;

UIButton::Ptr filterVideoTitleButton(const std::string& title, const char* colour) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(LVColor::lv_colorWithHexString(colour), UIControlStateNormal);
    button->sizeToFit();
    button->titleLabel()->setFont(lvSystemFont(14));
    LVButton::setLv_touchAreaInsets(button, UIEdgeInsetsMake(-8, -8, -8, -8));
    return button;
}

// Wraps the button as a custom view, so that its own title, colours and selected state show in the
// navigation bar.
UIBarButtonItem::Ptr barItem(const UIButton::Ptr& button) {
    auto item = NSNew<UIBarButtonItem>();
    item->initWithCustomView(button);
    return item;
}

}  // namespace

// Sent with each page request. These are the categories SAMessageTools::isClipCategory accepts;
// their order differs from the position table there and carries no number.
NSArray SAMessageFilterVideoViewController::categories() {
    return NSArray{std::string("MOTION_DETECTION"), std::string("PD_ALARM"),     std::string("REGION_INVASION_ALARM"),
                   std::string("INTELLIGENCE"),     std::string("COVER_ALARM"), std::string("UNKNOWN_ALARM")};
}

// The order matters: calculateSelectCount needs the delete button and loadData the table with its
// footer, so both come last.
void SAMessageFilterVideoViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    // The page exists only for choosing, so editing is on from the start and nothing in these
    // methods turns it off.
    _isEdit = true;
    setNavi();
    auto weak = NSWeak<SAMessageFilterVideoViewController>(this);
    const CGFloat width = lvScreenWidth();
    // The 44 points taken off at the bottom, beside the safe margin, are the delete button's
    // height; change them together with its frame below.
    _tableview = UITableView::tableViewWithFrame(
        CGRectMake(0, 0, width, lvScreenHeight() - lvStatusBarAndNavigationBarHeight() - lvTabbarSafeBottomMargin() - 44),
        UITableViewStylePlain);
    _tableview->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _tableview->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableview->setTableFooterView(NSNew<UIView>());
    _tableview->registerClass<SAMessageWarnVideoCell>(SAMessageWarnVideoCell::kIdentifier);
    _tableview->setDataSource(self<SAMessageFilterVideoViewController>());
    _tableview->setDelegate(self<SAMessageFilterVideoViewController>());
    _tableview->setAccessibilityIdentifier("alarmFilterList");
    view()->addSubview(_tableview);
    // Continues from the current cursor, unlike loadData, which would throw away the pages already
    // shown. The page owns the table and its footer, hence the weak pointer.
    MJRefresh::setMj_footer(*_tableview, MJRefreshAutoFooter::footerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->getMessageData();
    }));
    _emptyState = EmptyStateView::emptyViewWithImage("home_no_device", NSLocalizedString("msg_nodata", ""), "");
    _emptyState->attachTo(_tableview);
    _deleteBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _deleteBtn->setBackgroundColor(UIColor::whiteColor());
    _deleteBtn->setTitle(NSLocalizedString("msg_filter_delete_btn", ""), UIControlStateNormal);
    _deleteBtn->setTitleColor(LVColor::lv_colorWithHexString("#46B2FF"), UIControlStateNormal);
    _deleteBtn->setTitleColor(LVColor::lv_colorWithHexString("#999999"), UIControlStateDisabled);
    _deleteBtn->setEnabled(false);
    _deleteBtn->setAccessibilityIdentifier("alarmFilterDelete");
    LVButton::setLv_touchAreaInsets(_deleteBtn, UIEdgeInsetsMake(-8, -8, -8, -8));
    _deleteBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->deleteAction();
    }, UIControlEventTouchUpInside);
    const CGRect bounds = view()->bounds();
    // Sits directly above the bottom safe margin: in a view 800 high with a margin of 34 it starts
    // at 722. The flexible top margin keeps it at the bottom when the view's height changes.
    _deleteBtn->setFrame(CGRectMake(0, bounds.size.height - lvTabbarSafeBottomMargin() - 44, bounds.size.width, 44));
    _deleteBtn->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    view()->addSubview(_deleteBtn);
    calculateSelectCount();
    loadData();
}

void SAMessageFilterVideoViewController::setNavi() {
    auto weak = NSWeak<SAMessageFilterVideoViewController>(this);
    _selectBtn = filterVideoTitleButton(NSLocalizedString("msg_select_btn_all", ""), "#46B2FF");
    // The button's selected state doubles as the page's "all are ticked" switch: it swaps the
    // title here and is read back in selectAction.
    _selectBtn->setTitle(NSLocalizedString("msg_select_btn_none", ""), UIControlStateSelected);
    _selectBtn->setTitleColor(LVColor::lv_colorWithHexString("#46B2FF"), UIControlStateSelected);
    _selectBtn->sizeToFit();
    if (isIOS11()) {
        CGRect frame = _selectBtn->frame();
        frame.size.width += 30;
        _selectBtn->setFrame(frame);
    }
    _selectBtn->setAccessibilityIdentifier("alarmFilterSelectAll");
    LVFixMultiClick::setTimeInterval(_selectBtn, 0.1);
    _selectBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->selectAction();
    }, UIControlEventTouchUpInside);
    _cancelBtn = filterVideoTitleButton(NSLocalizedString("msg_filter_cancel_btn", ""), "#333333");
    _cancelBtn->setAccessibilityIdentifier("alarmFilterCancel");
    _cancelBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->backAction();
    }, UIControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(barItem(_selectBtn));
    navigationItem()->setRightBarButtonItem(barItem(_cancelBtn));
}

// Null until viewDidLoad has built the table, so callers check it.
MJRefreshAutoFooter::Ptr SAMessageFilterVideoViewController::footer() const {
    return _tableview ? MJRefresh::mj_footer(*_tableview) : nullptr;
}

// The cursor -1 stands for the first page. The raised load number makes replies to requests of an
// earlier load fall away, and the footer is reset because an earlier last page may have put it in
// its no-more-data state.
void SAMessageFilterVideoViewController::loadData() {
    _startId = -1;
    ++_loadNumber;
    if (auto footer = this->footer()) footer->resetNoMoreData();
    getMessageData();
}

// Asks for ten messages from the cursor on. The first request carries no "pageStartId"; if its
// last message has ID 480, the next one sends 480.
void SAMessageFilterVideoViewController::getMessageData() {
    NSDictionary body{{"alarmCategories", categories()}, {"pageSize", 10}};
    // With no deviceSn the request names no device at all, and channelId is left out as well,
    // since it has meaning only together with the serial number.
    if (!deviceSn.empty()) body["devices"] = NSArray{NSDictionary{{"deviceSn", deviceSn}, {"channelId", channelId}}};
    if (_startId != -1) body["pageStartId"] = static_cast<long long>(_startId);
    auto weak = NSWeak<SAMessageFilterVideoViewController>(this);
    // Taken when the request is sent, to be compared with the page's number when the reply comes.
    const uint64_t number = _loadNumber;
    SAMessageRequest::getMsgWarnListWithParame(
        body,
        [weak, number](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            // A reply from before the last loadData must not mix its messages into the new list or
            // move the new cursor.
            if (!page || number != page->_loadNumber) return;
            STProgressHUD::dismiss();
            // The old rows go only once an answer to the first page is here, so the list does not
            // blank while the request is under way. A failed request never gets here and leaves
            // them.
            if (page->_startId == -1) page->_dataSource.clear();
            auto footer = page->footer();
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            std::vector<SAMessageModel::Ptr> items;
            if (base && base->code() == 1000) {
                items = mj_objectArrayWithKeyValuesArray<SAMessageModel>(base->data()["items"]);
            } else {
                if (footer) footer->endRefreshing();
                STProgressHUD::saas_otherShowErrorWithStatus(SAMessageListParts::refusalText(base));
            }
            page->_dataSource.insert(page->_dataSource.end(), items.begin(), items.end());
            if (footer) {
                // A full page of 10 means there may be more; 9 or fewer is the end. With exactly
                // 20 messages the second page is still full, and a third, empty one ends the list.
                if (items.size() > 9)
                    footer->endRefreshing();
                else
                    footer->endRefreshingWithNoMoreData();
            }
            // An empty page has no last message, so the cursor stays where it was.
            if (!items.empty()) page->_startId = items.back()->ID;
            page->_emptyState->updateForItemCount(NSInteger(page->_dataSource.size()));
            page->_tableview->reloadData();
            // Newly read messages are unticked and a first page replaces the ticked ones, so the
            // count is taken again after each reply.
            page->calculateSelectCount();
        },
        [weak, number](const Task&, const NSError&) {
            auto page = weak.lock();
            if (!page || number != page->_loadNumber) return;
            STProgressHUD::dismiss();
            // The cursor has not moved, so pulling the footer again repeats the same page.
            if (auto footer = page->footer()) footer->endRefreshing();
            page->_emptyState->updateForItemCount(NSInteger(page->_dataSource.size()));
        });
}

UITableViewCell::Ptr SAMessageFilterVideoViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAMessageWarnVideoCell>(
        tableView.dequeueReusableCellWithIdentifier(SAMessageWarnVideoCell::kIdentifier, indexPath));
    // Read without a range check: the table must be reloaded whenever _dataSource changes, so that
    // it does not ask for rows that are gone.
    cell->setMsgModel(_dataSource[size_t(indexPath.row)]);
    cell->setDeleagete(NSWeak<SAMessageFilterVideoViewController>(this));
    // A reused cell still carries the path of its former row, so it is set anew each time; the
    // cell's callback names the message by it.
    cell->setIndexPath(indexPath);
    cell->setIsEdit(_isEdit);
    cell->setAccessibilityIdentifier("alarmFilterRow" + std::to_string(indexPath.row));
    return cell;
}

// Flips the tick in the message and not in the cell, so it survives scrolling and cell reuse; the
// one row is then reloaded to show it.
void SAMessageFilterVideoViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    if (!_isEdit || indexPath.row < 0 || size_t(indexPath.row) >= _dataSource.size()) return;
    auto& message = _dataSource[size_t(indexPath.row)];
    message->isSelect = !message->isSelect;
    calculateSelectCount();
    _tableview->reloadRowsAtIndexPaths({indexPath}, UITableViewRowAnimationNone);
}

// Takes the state as given instead of flipping it, and does not reload the row. The range check
// covers a path that no longer fits the list.
void SAMessageFilterVideoViewController::selectItemIndex(const NSIndexPath& indexPath, bool state) {
    if (indexPath.row < 0 || size_t(indexPath.row) >= _dataSource.size()) return;
    _dataSource[size_t(indexPath.row)]->isSelect = state;
    calculateSelectCount();
}

// Counts from the messages each time, so no separate counter can drift from the ticks. Must follow
// every change to isSelect or to the list.
void SAMessageFilterVideoViewController::calculateSelectCount() {
    long count = 0;
    for (const auto& message : _dataSource) count += message->isSelect ? 1 : 0;
    _deleteBtn->setEnabled(count > 0);
    // The count is passed as a long, so the localised format must hold a matching specifier such
    // as %ld.
    setTitle(NSString::stringWithFormat(NSLocalizedString("msg_select_count", ""), count));
}

// The button is flipped first, and its new state is then copied to every loaded message: one press
// ticks all, the next unticks all, whatever was ticked by hand. Messages on pages not yet fetched
// are not touched.
void SAMessageFilterVideoViewController::selectAction() {
    _selectBtn->setSelected(!_selectBtn->isSelected());
    navigationItem()->setLeftBarButtonItem(barItem(_selectBtn));
    for (const auto& message : _dataSource) message->isSelect = _selectBtn->isSelected();
    _tableview->reloadData();
    calculateSelectCount();
}

// The IDs come in list order and cover loaded messages only.
std::vector<int64_t> SAMessageFilterVideoViewController::getSelectIds() const {
    std::vector<int64_t> ids;
    for (const auto& message : _dataSource)
        if (message->isSelect) ids.push_back(message->ID);
    return ids;
}

void SAMessageFilterVideoViewController::deleteAction() {
    auto weak = NSWeak<SAMessageFilterVideoViewController>(this);
    SAAlertView::showWithTitle(NSLocalizedString("msg_alert_delete_tips", ""), "",
                               {NSLocalizedString("msg_filter_cancel_btn", ""), NSLocalizedString("msg_filter_submit_btn", "")},
                               [weak](NSInteger button) {
                                   auto page = weak.lock();
                                   // Button 0 is cancel and 1 confirms, following the order of the
                                   // titles above. The IDs are gathered at the confirmation, so
                                   // they match the ticks as they are then.
                                   if (page && button == 1) page->clearAllMsgActionWithIds(page->getSelectIds());
                               });
}

// Sends the deletion and leaves the page only when the service accepts it. After a refusal the
// page stays with its ticks, so the user can try again.
void SAMessageFilterVideoViewController::clearAllMsgActionWithIds(const std::vector<int64_t>& ids) {
    // An empty list would read as no list at all on the service: never sent.
    if (ids.empty()) return;
    // The IDs are stored as numbers of type long long, the same form the paging cursor is sent in.
    NSArray list;
    for (const int64_t id : ids) list.push_back(PlistValue(static_cast<long long>(id)));
    auto weak = NSWeak<SAMessageFilterVideoViewController>(this);
    SAMessageRequest::clearMsgWarnWithParame(
        NSDictionary{{"msgIdList", list}},
        [weak](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            page->_tableview->reloadData();
            if (!base || base->code() != 1000) {
                STProgressHUD::saas_otherShowErrorWithStatus(SAMessageListParts::refusalText(base));
                return;
            }
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("msg_tips_success", ""));
            // The caller's block runs first, then the two notifications, and the pop comes last.
            // The deleted messages are not taken out of _dataSource, because the page is on its
            // way out.
            if (page->filterVideoBlock) page->filterVideoBlock();
            auto center = NSNotificationCenter::defaultCenter();
            center->postNotificationName(SANotificationMessageChanged, nullptr);
            center->postNotificationName(SANotificationMessageChangedWarn, nullptr);
            if (auto navigation = page->navigationController()) navigation->popViewControllerAnimated(true);
        },
        [](const Task&, const NSError&) {});
}

// Leaves without calling filterVideoBlock or posting a notification, since nothing was deleted.
void SAMessageFilterVideoViewController::backAction() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
