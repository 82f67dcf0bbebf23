/*
 * Runs a detail page whose table shows permission rows under a header describing the share. The
 * message is turned into texts, rows and frames by the content model; the header view and the
 * table's data source both read from that one model. On load and on each refresh the order is the
 * same: load the model, size the header, reload the table, then send the read request. The reply
 * comes back later through handleReadReply, which works on the message captured when the request
 * was sent.
 */
#include "messagecenter/SAMessagePersonalContentController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "messagecenter/SAMessagePersonalContentCell.h"
#include "messagecenter/SAMessagePersonalContentSectionHeaderView.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "network/requests/SAMessageRequest.h"

const SAMessagePersonalContentHeaderView::Ptr& SAMessagePersonalContentController::headerView() {
    if (!_headerView) _headerView = NSNew<SAMessagePersonalContentHeaderView>();
    return _headerView;
}

// Built on first use, with the cell and section header classes registered here because the data
// source methods below dequeue both by identifier.
const UITableView::Ptr& SAMessagePersonalContentController::tableView() {
    if (!_tableView) {
        _tableView = UITableView::tableViewWithFrame(CGRectZero, UITableViewStylePlain);
        auto self = this->self<SAMessagePersonalContentController>();
        _tableView->setDataSource(self);
        _tableView->setDelegate(self);
        _tableView->setBackgroundColor(UIColor::colorWithRed(245 / 255.0, 245 / 255.0, 245 / 255.0, 1));
        _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
        // The same 80 points that heightForRowAtIndexPath returns; change both together.
        _tableView->setRowHeight(80);
        _tableView->registerClass<SAMessagePersonalContentCell>(SAMessagePersonalContentCell::kReuseIdentifier);
        _tableView->registerHeaderFooterClass<SAMessagePersonalContentSectionHeaderView>(
            SAMessagePersonalContentSectionHeaderView::kReuseIdentifier);
        _tableView->setAccessibilityIdentifier("messagePersonalContentList");
    }
    return _tableView;
}

// managerData has to run before setUI, which reads totalHeight from the content model that
// managerData creates.
void SAMessagePersonalContentController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    managerData();
    setUI();
    markRead();
}

void SAMessagePersonalContentController::managerData() {
    if (!_contentModel) _contentModel = NSNew<SAMessagePersonalContentHeaderViewModel>();
    _contentModel->loadData(_model);
    // Handed over on every load, even though the object is the same, because the header copies
    // texts and frames only inside setModel.
    headerView()->setModel(_contentModel);
}

void SAMessagePersonalContentController::setUI() {
    setTitle(NSLocalizedString("msg_personl_section_title", ""));
    const auto& table = tableView();
    table->setFrame(view()->bounds());
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view()->addSubview(table);
    // The height is set before the table receives the header, since the table places its rows
    // below the header's frame.
    headerView()->setFrame(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, _contentModel->totalHeight));
    table->setTableHeaderView(headerView());
    table->reloadData();
}

// The message is stored before the loaded check, so a call made before the view exists still takes
// effect when viewDidLoad runs.
void SAMessagePersonalContentController::refreshData(const SAMessagePersonalModel::Ptr& model) {
    _model = model;
    // Not loaded yet: viewDidLoad shows and marks it.
    if (!isViewLoaded()) return;
    managerData();
    // Only the height follows the new message; origin and width stay as they are.
    CGRect frame = headerView()->frame();
    frame.size.height = _contentModel->totalHeight;
    headerView()->setFrame(frame);
    // Handed again so that the table places its rows under the new height.
    tableView()->setTableHeaderView(headerView());
    tableView()->reloadData();
    markRead();
}

// An ID of 0 counts as having none, and the uuid is then tried. A message with neither sends no
// request.
void SAMessagePersonalContentController::markRead() {
    if (!_model) return;
    if (_model->ID != 0)
        readAllMsgActionWithIds(std::vector<int64_t>{_model->ID});
    else if (!_model->msgUuid.empty())
        readFromPush();
}

// No value and an empty vector differ: the first leaves "msgIdList" out altogether, the second
// sends it as an empty list.
void SAMessagePersonalContentController::readAllMsgActionWithIds(const std::optional<std::vector<int64_t>>& ids) {
    NSDictionary parame;
    if (ids) {
        NSArray list;
        for (int64_t id : *ids) list.emplace_back(static_cast<long long>(id));
        parame["msgIdList"] = PlistValue(list);
    }
    // The page is held weakly, so a pending request does not keep it alive; if it is gone when the
    // reply arrives, the reply is dropped.
    auto weak = NSWeak<SAMessagePersonalContentController>(this);
    // Captured now because refreshData may replace _model before the reply. The shared pointer
    // also keeps this message alive until then.
    auto message = _model;
    SAMessageRequest::updateMsgPersonalStateWithParame(
        parame,
        [weak, message](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            if (auto page = weak.lock()) page->handleReadReply(message, reply);
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
}

// Checks the message and uuid itself because it is public and can be called without going through
// markRead.
void SAMessagePersonalContentController::readFromPush() {
    if (!_model || _model->msgUuid.empty()) return;
    auto weak = NSWeak<SAMessagePersonalContentController>(this);
    auto message = _model;
    SAMessageRequest::updateMsgPersonalStateFromPushWithParame(
        {{"msgId", _model->msgUuid}},
        [weak, message](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            if (auto page = weak.lock()) page->handleReadReply(message, reply);
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
}

// Only code 1000 counts as success. Any other code shows the service's own message, and a reply
// that cannot be turned into a model shows the general network text. In both cases the message
// keeps its read status and neither the notification nor the block is triggered.
void SAMessagePersonalContentController::handleReadReply(const SAMessagePersonalModel::Ptr& message,
                                                         const PlistValue& reply) {
    auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
    if (!answer || answer->code() != 1000) {
        STProgressHUD::saas_otherShowErrorWithStatus(answer ? answer->msg() : NSLocalizedString("network_error_again", ""));
        return;
    }
    NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationMessageChanged);
    // The message the request was sent for, which may no longer be the one shown.
    if (message) message->readStatus = "READ";
    // Runs last, so the block already finds the message marked "READ".
    if (const auto& block = refreshVoidBlock()) block("2");
}

// Zero rows until managerData has made the content model.
NSInteger SAMessagePersonalContentController::numberOfRowsInSection(UITableView&, NSInteger) {
    return _contentModel ? NSInteger(_contentModel->dataArr().size()) : 0;
}

// An index outside the rows loads an empty PlistValue, which blanks the cell instead of reading
// past the array.
UITableViewCell::Ptr SAMessagePersonalContentController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAMessagePersonalContentCell>(
        tableView.dequeueReusableCellWithIdentifier(SAMessagePersonalContentCell::kReuseIdentifier, indexPath));
    if (!cell) return nullptr;
    const NSArray* rows = _contentModel ? &_contentModel->dataArr() : nullptr;
    const bool inside = rows && indexPath.row >= 0 && size_t(indexPath.row) < rows->size();
    cell->loadData(inside ? (*rows)[size_t(indexPath.row)] : PlistValue());
    return cell;
}

CGFloat SAMessagePersonalContentController::heightForHeaderInSection(UITableView&, NSInteger) {
    return SAMessagePersonalContentSectionHeaderView::kHeight;
}

// Gives the view class registered in tableView(), at the height returned by
// heightForHeaderInSection.
UIView::Ptr SAMessagePersonalContentController::viewForHeaderInSection(UITableView& tableView, NSInteger) {
    return tableView.dequeueReusableHeaderFooterViewWithIdentifier(SAMessagePersonalContentSectionHeaderView::kReuseIdentifier);
}
