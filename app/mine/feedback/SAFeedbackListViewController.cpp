/*
 * Shows the user's feedbacks in a table that loads page by page. Pulling down asks for page 1 and
 * the footer asks for _currentPage; both go through getDataPage, which numbers each load in
 * _loadTurn so that only the newest reply counts. handleListReply fills _dataSource, reloads the
 * table and sets the header, the footer and the next page. Tapping a row pushes the detail page
 * with that row's model.
 */
#include "mine/feedback/SAFeedbackListViewController.h"

#include <algorithm>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "MJExtension/MJExtension.h"
#include "MJRefresh/UIScrollView+MJRefresh.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UINavigationController.h"
#include "common/controls/SARefreshNormalHeader.h"
#include "common/hud/STProgressHUD.h"
#include "messages/model/SAMessageTools.h"
#include "mine/feedback/SAFeedbackDetailViewController.h"
#include "mine/feedback/SAFeedbackTableViewCell.h"
#include "network/SABaseModel.h"
#include "network/requests/SAMineModuleRequest.h"

namespace {

constexpr const char* kFeedbackCell = "SAFeedbackTableViewCell";
// Where the empty state's content starts below the list's top.
constexpr CGFloat kEmptyContentTop = 115;

}  // namespace

SAFeedbackListViewController::~SAFeedbackListViewController() = default;

void SAFeedbackListViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    _currentPage = 1;
    // The table, empty state and refresh controls must exist before the first load, whose reply
    // uses them.
    creatUI();
    getDataPage(1);
    setTitle(NSLocalizedString("Feedback_My_Feedbackk", ""));
}

void SAFeedbackListViewController::viewWillAppear(bool animated) {
    BasicViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

// The view shrinks once the system bar shows: the table keeps to it.
void SAFeedbackListViewController::viewWillLayoutSubviews() {
    BasicViewController::viewWillLayoutSubviews();
    // Layout may run before creatUI has made the table.
    if (!_myTableView) return;
    _myTableView->setFrame(tableFrame());
    placeEmptyState();
}

void SAFeedbackListViewController::placeEmptyState() {
    const CGFloat content = _emptyState->frame().size.height;
    // The offset counts from the centred position, so the centred top is taken off the wanted one.
    // With a table 600 high and content 200 high the centred top is 200, and 115 - 200 = -85 moves
    // it up to 115. It depends on the table's height, so it is worked out again after each layout.
    _emptyState->setVerticalOffset(kEmptyContentTop - (_myTableView->bounds().size.height - content) / 2);
}

CGRect SAFeedbackListViewController::tableFrame() {
    const CGRect bounds = view()->bounds();
    // Leaves 20 points free below the table, and never gives a negative height.
    return CGRectMake(0, 0, bounds.size.width, std::max<CGFloat>(0, bounds.size.height - 20));
}

void SAFeedbackListViewController::creatUI() {
    _myTableView = UITableView::tableViewWithFrame(tableFrame(), UITableViewStyleGrouped);
    auto self = this->self<SAFeedbackListViewController>();
    _myTableView->setDataSource(self);
    _myTableView->setDelegate(self);
    _myTableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _myTableView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _myTableView->registerClass<SAFeedbackTableViewCell>(kFeedbackCell);
    _myTableView->setSectionHeaderTopPadding(0);
    _myTableView->setAccessibilityIdentifier("feedbackList");
    view()->addSubview(_myTableView);
    _emptyState = EmptyStateView::emptyViewWithImage("order_nodata", NSLocalizedString("mine_no_feedback", ""), "");
    _emptyState->setCoversWholeView(false);
    _emptyState->attachTo(_myTableView);
    // Hidden until the first good reply, so an empty list is not announced while it is still
    // loading.
    _emptyState->setHidden(true);
    // The table holds the refresh controls and they hold these blocks; a strong page here would
    // close a ring of owners and never be freed.
    std::weak_ptr<SAFeedbackListViewController> weak = self;
    MJRefresh::setMj_header(*_myTableView, SARefreshNormalHeader::headerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->headRefreshData();
    }));
    MJRefresh::setMj_footer(*_myTableView, MJRefreshAutoFooter::footerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->footRefreshData();
    }));
}

MJRefreshHeader::Ptr SAFeedbackListViewController::header() const {
    return _myTableView ? MJRefresh::mj_header(*_myTableView) : nullptr;
}

MJRefreshAutoFooter::Ptr SAFeedbackListViewController::footer() const {
    return _myTableView ? MJRefresh::mj_footer(*_myTableView) : nullptr;
}

void SAFeedbackListViewController::headRefreshData() { getDataPage(1); }

// _currentPage is the page to ask for next, not the last one shown.
void SAFeedbackListViewController::footRefreshData() { getDataPage(_currentPage); }

void SAFeedbackListViewController::getDataPage(int32_t page) {
    // A later page while a load runs would land after whatever that load brings: it waits for the next pull.
    if (_loading && page != 1) return;
    _loading = true;
    // Page 1 may start while another load runs. If turn 4 is fetching page 3 and a pull starts
    // turn 5, the reply to turn 4 no longer matches and is dropped, so its rows cannot mix with
    // the fresh list.
    const uint64_t turn = ++_loadTurn;
    STProgressHUD::show();
    auto weak = NSWeak<SAFeedbackListViewController>(this);
    SAMineModuleRequest::getFeedbackListWithParame(
        NSDictionary{{"pageStart", page}, {"pageSize", kPageSize}},
        [weak, turn, page](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto list = weak.lock();
            if (!list) return STProgressHUD::dismiss();
            // An outdated reply must leave _loading and the progress display alone, since both now
            // belong to the newer load.
            if (turn != list->_loadTurn) return;
            list->_loading = false;
            STProgressHUD::dismiss();
            list->handleListReply(reply, page);
        },
        [weak, turn](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            auto list = weak.lock();
            if (!list) return STProgressHUD::dismiss();
            if (turn != list->_loadTurn) return;
            list->_loading = false;
            STProgressHUD::dismiss();
            // Rows and _currentPage stay as they were, so the next pull of the footer asks for the
            // same page again.
            list->endRefreshing();
        });
}

void SAFeedbackListViewController::handleListReply(const PlistValue& reply, int32_t page) {
    auto model = mj_objectWithKeyValues<SABaseModel>(reply);
    if (!model || model->code() != 1000) {
        endRefreshing();
        std::string text = model ? SAMessageTools::getCodeMessageWithCode(model->code()) : "";
        if (text.empty()) text = model ? model->msg() : NSLocalizedString("network_error_again", "");
        STProgressHUD::saas_otherShowErrorWithStatus(text);
        return;
    }
    // Cleared only after the reply proved good: a failed reload keeps the old rows on screen.
    if (page == 1) _dataSource.clear();
    const PlistValue& items = model->data()["items"];
    size_t count = 0;
    if (items.isArray()) {
        for (const auto& item : items.arrayValue()) {
            // Counts every item sent, even one that gives no model, because the count decides
            // below whether the page was full.
            ++count;
            if (auto feedback = SAFeedbackListModel::fromKeyValues(item)) _dataSource.push_back(std::move(feedback));
        }
    }
    reloadList();
    if (auto header = this->header()) header->endRefreshing();
    auto footer = this->footer();
    // Ten or more items mean there may be another page, nine or fewer mean the end. After 10 items
    // for page 1 the next request is for page 2.
    if (count > 9) {
        if (footer) {
            // Wakes a footer that an earlier short page had put into its "no more data" state.
            footer->resetNoMoreData();
            footer->endRefreshing();
        }
        _currentPage = page + 1;
    } else if (footer) {
        footer->endRefreshingWithNoMoreData();
    }
}

// Ends both controls, because the failure paths do not track which of them, if either, started the
// load.
void SAFeedbackListViewController::endRefreshing() {
    if (auto header = this->header()) header->endRefreshing();
    if (auto footer = this->footer()) footer->endRefreshing();
}

// Every change of _dataSource must be followed by this, so that the rows and the empty state match
// the data.
void SAFeedbackListViewController::reloadList() {
    _myTableView->reloadData();
    _emptyState->updateForItemCount(NSInteger(_dataSource.size()));
    placeEmptyState();
}

NSInteger SAFeedbackListViewController::numberOfRowsInSection(UITableView&, NSInteger) {
    return NSInteger(_dataSource.size());
}

UITableViewCell::Ptr SAFeedbackListViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                        const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAFeedbackTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kFeedbackCell, indexPath));
    // A row outside the data gives back the cell unfilled instead of reading past the end.
    if (!cell || indexPath.row < 0 || size_t(indexPath.row) >= _dataSource.size()) return cell;
    cell->setModel(_dataSource[size_t(indexPath.row)]);
    // The last row has no line below it. This is set for each row, since a reused cell may have
    // been the last one before.
    cell->setLineHidden(size_t(indexPath.row) + 1 == _dataSource.size());
    cell->setAccessibilityIdentifier("feedbackRow" + std::to_string(indexPath.row));
    return cell;
}

CGFloat SAFeedbackListViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return lvDesignUnit(210);
}

CGFloat SAFeedbackListViewController::heightForHeaderInSection(UITableView&, NSInteger) { return lvDesignUnit(40); }

UIView::Ptr SAFeedbackListViewController::viewForHeaderInSection(UITableView&, NSInteger) { return NSNew<UIView>(); }

// Almost nothing instead of 0, because a grouped table may take 0 as a wish for its default footer
// height.
CGFloat SAFeedbackListViewController::heightForFooterInSection(UITableView&, NSInteger) { return 0.0001; }

void SAFeedbackListViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    if (indexPath.row < 0 || size_t(indexPath.row) >= _dataSource.size()) return;
    auto detail = NSNew<SAFeedbackDetailViewController>();
    // The model is handed over before the push, as the detail page reads it when its view loads.
    detail->setFeedbackModel(_dataSource[size_t(indexPath.row)]);
    if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
}
