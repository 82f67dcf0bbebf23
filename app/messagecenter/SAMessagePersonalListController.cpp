/*
 * Loads messages page by page, groups them by day, and lets rows be marked and deleted in one
 * request. List replies go through handleListReply into _dataSource, which handleSectionDate
 * regroups into _sectionSource, the form read by the table callbacks, the selection count and the
 * delete. Both hold the same message objects, so marks survive a regroup. viewDidLoad has to build
 * the buttons and the table before the first load, since the reply handlers use them unchecked.
 * _loadNumber and _isLoading keep replies in step with reloads, and _isDeleting holds back a
 * second delete.
 */
#include "messagecenter/SAMessagePersonalListController.h"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "MJExtension/MJExtension.h"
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
#include "common/controls/SARefreshNormalHeader.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SATimeSliderTools.h"
#include "messages/list/SAMessageEditSectionView.h"
#include "messages/list/SAMessageListParts.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "network/requests/SAMessageRequest.h"

namespace {

const std::string kPersonalCell = SAMessagePersonalCell::reuseIdentifier;

// Title and font are set before sizeToFit, which measures them, so the button already has a usable
// frame when it is wrapped in a bar item.
UIButton::Ptr personalEditTitleButton(const std::string& title, const char* colour, const char* identifier) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(LVColor::lv_colorWithHexString(colour), UIControlStateNormal);
    button->titleLabel()->setFont(lvSystemFont(14));
    button->sizeToFit();
    LVButton::setLv_touchAreaInsets(button, UIEdgeInsetsMake(-8, -8, -8, -8));
    button->setAccessibilityIdentifier(identifier);
    return button;
}

UIBarButtonItem::Ptr personalEditBarItem(const UIButton::Ptr& button) {
    auto item = NSNew<UIBarButtonItem>();
    item->initWithCustomView(button);
    return item;
}

// A day's whole seconds since 1970; none for a text that is no "yyyy-MM-dd" day.
std::optional<long long> personalDaySeconds(const std::string& day) {
    const auto date = SATimeSliderTools::dateformString(day, "yyyy-MM-dd");
    if (!date) return std::nullopt;
    return static_cast<long long>(date->timeIntervalSince1970());
}

// The first 10 UTF-16 units of a time ("yyyy-MM-dd" of the service's "yyyy-MM-dd HH:mm:ss"); a shorter text whole.
// An ASCII head, as the service writes it, is cut without decoding.
std::string personalDayOf(const std::string& time) {
    // Capped at the text's own length so that the iterator stays inside it: "2024-05-06 08:30:00"
    // gives "2024-05-06", and an empty text gives an empty day.
    const auto head = time.begin() + std::ptrdiff_t(std::min<size_t>(time.size(), 10));
    // A byte below 0x80 is one whole UTF-16 unit, so here ten bytes are ten units; with other
    // bytes a cut after the tenth could split a character.
    if (std::all_of(time.begin(), head, [](unsigned char c) { return c < 0x80; })) return std::string(time.begin(), head);
    return NSString::substringToIndex(time, 10);
}

}  // namespace

SAMessagePersonalListController::~SAMessagePersonalListController() = default;

// The order matters: the pull-down block set up by setUI uses the select button made by setNavi,
// and a list reply needs the table and the empty state made by setUI.
void SAMessagePersonalListController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    _isEdit = true;
    setNavi();
    setUI();
    loadData();
}

void SAMessagePersonalListController::viewDidLayoutSubviews() {
    SABaseViewController::viewDidLayoutSubviews();
    // A layout pass may come before setUI has made the table and the delete button; there is
    // nothing to place then.
    if (_tableview) layoutDeleteBar();
}

void SAMessagePersonalListController::setNavi() {
    setTitle(NSString::stringWithFormat(NSLocalizedString("msg_select_count", ""), 0L));
    auto weak = NSWeak<SAMessagePersonalListController>(this);
    _selectBtn = personalEditTitleButton(NSLocalizedString("msg_select_btn_all", ""), "#46B2FF", "messageEditSelectAll");
    _selectBtn->setTitle(NSLocalizedString("msg_select_btn_none", ""), UIControlStateSelected);
    _selectBtn->setTitleColor(LVColor::lv_colorWithHexString("#46B2FF"), UIControlStateSelected);
    _selectBtn->sizeToFit();
    if (isIOS11()) {
        CGRect frame = _selectBtn->frame();
        frame.size.width += 30;
        _selectBtn->setFrame(frame);
    }
    LVFixMultiClick::setTimeInterval(_selectBtn, 0.1);
    // The page owns the button and the button keeps this block, so a strong capture would keep the
    // page alive for good; the weak one turns a late tap into nothing.
    _selectBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->selectAction();
    }, UIControlEventTouchUpInside, "selectAction:");
    _cancelBtn = personalEditTitleButton(NSLocalizedString("msg_filter_cancel_btn", ""), "#333333", "messageEditCancel");
    _cancelBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->backAction();
    }, UIControlEventTouchUpInside, "backAction:");
    navigationItem()->setLeftBarButtonItem(personalEditBarItem(_selectBtn));
    navigationItem()->setRightBarButtonItem(personalEditBarItem(_cancelBtn));
}

void SAMessagePersonalListController::setUI() {
    auto self = this->self<SAMessagePersonalListController>();
    std::weak_ptr<SAMessagePersonalListController> weak = self;
    _deleteBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _deleteBtn->setBackgroundColor(UIColor::whiteColor());
    _deleteBtn->setTitle(NSLocalizedString("msg_filter_delete_btn", ""), UIControlStateNormal);
    _deleteBtn->setTitleColor(LVColor::lv_colorWithHexString("#46B2FF"), UIControlStateNormal);
    _deleteBtn->setTitleColor(LVColor::lv_colorWithHexString("#999999"), UIControlStateDisabled);
    // Disabled until calculateSelectCount finds at least one marked message.
    _deleteBtn->setEnabled(false);
    _deleteBtn->setAccessibilityIdentifier("messageEditDelete");
    LVButton::setLv_touchAreaInsets(_deleteBtn, UIEdgeInsetsMake(-8, -8, -8, -8));
    _deleteBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->deleteAction();
    }, UIControlEventTouchUpInside, "deleteAction:");

    _tableview = UITableView::tableViewWithFrame(view()->bounds(), UITableViewStylePlain);
    SAMessageListParts::styleList(_tableview);
    _tableview->setDataSource(self);
    _tableview->setDelegate(self);
    _tableview->registerClass<SAMessagePersonalCell>(kPersonalCell);
    _tableview->setSectionHeaderTopPadding(0);
    _tableview->setAccessibilityIdentifier("messageEditList");
    view()->addSubview(_tableview);
    view()->addSubview(_deleteBtn);
    _emptyState = EmptyStateView::emptyViewWithImage("message_nodata", NSLocalizedString("msg_nodata", ""), "");
    _emptyState->attachTo(_tableview);
    // Hidden at first so that "no data" does not show before a reply has come; from then on
    // updateForItemCount is told the number of day sections, which is 0 exactly when no message is
    // held.
    _emptyState->setHidden(true);
    // A first page brings new message objects, whose isSelect starts false, so the select-all
    // button goes back to its unselected title before the reload.
    MJRefresh::setMj_header(*_tableview, SARefreshNormalHeader::headerWithRefreshingBlock([weak] {
        auto page = weak.lock();
        if (!page) return;
        if (page->_selectBtn->isSelected()) page->_selectBtn->setSelected(false);
        page->loadData();
    }));
    MJRefresh::setMj_footer(*_tableview, MJRefreshAutoFooter::footerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->getMessageData();
    }));
    layoutDeleteBar();
}

// Stacks the table above the delete button, which ends at the bottom margin. With a view 800 high,
// a margin of 34 and an adapted height of 44, the button runs from 722 to 766 and the table takes
// the 722 above it. In a view lower than that the table's height stops at 0.
void SAMessagePersonalListController::layoutDeleteBar() {
    const CGRect bounds = view()->bounds();
    const CGFloat height = lvAdaptedWidth(44);
    const CGFloat bottom = bounds.size.height - lvTabbarSafeBottomMargin();
    _deleteBtn->setFrame(CGRectMake(0, bottom - height, bounds.size.width, height));
    _tableview->setFrame(CGRectMake(0, 0, bounds.size.width, std::max<CGFloat>(0, bottom - height)));
}

MJRefreshHeader::Ptr SAMessagePersonalListController::header() const {
    return _tableview ? MJRefresh::mj_header(*_tableview) : nullptr;
}

MJRefreshAutoFooter::Ptr SAMessagePersonalListController::footer() const {
    return _tableview ? MJRefresh::mj_footer(*_tableview) : nullptr;
}

// Raising the number makes a request already on its way stale. With load 1 unanswered, a reload
// sets 2 and getMessageData returns at once; when the reply to 1 arrives, the numbers differ and
// the first page is asked for under 2. The footer is reset because an earlier short page may have
// left it at "no more data".
void SAMessagePersonalListController::loadData() {
    _startId = -1;
    ++_loadNumber;
    if (auto footer = this->footer()) footer->resetNoMoreData();
    getMessageData();
}

void SAMessagePersonalListController::getMessageData() {
    // The request on its way answers for this one too: its reply ends the refresh indicators, and a reload
    // meanwhile has made it stale, so its reply asks for the first page then.
    if (_isLoading) return;
    _isLoading = true;
    NSDictionary body{{"pageSize", kPageSize}};
    // The first page is asked for by leaving pageStartId out; -1 is only this page's own mark and
    // is not sent.
    if (_startId != -1) body["pageStartId"] = static_cast<long long>(_startId);
    auto weak = NSWeak<SAMessagePersonalListController>(this);
    // Number and page kind are copied when the request leaves, since a reload can change
    // _loadNumber and _startId before the reply.
    const uint64_t number = _loadNumber;
    const bool firstPage = _startId == -1;
    SAMessageRequest::getMsgPersonalListWithParame(
        body,
        [weak, number, firstPage](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            // Cleared before the stale check, because the getMessageData called there would
            // otherwise return at its own guard and the reload would never be sent.
            page->_isLoading = false;
            if (number != page->_loadNumber) return page->getMessageData();
            page->handleListReply(reply, firstPage);
        },
        [weak, number](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            auto page = weak.lock();
            if (!page) return;
            page->_isLoading = false;
            if (number != page->_loadNumber) return page->getMessageData();
            // A failed request leaves _dataSource and _startId as they were, so the next pull-up
            // asks for the same page again.
            if (auto header = page->header()) header->endRefreshing();
            if (auto footer = page->footer()) footer->endRefreshing();
            page->_emptyState->updateForItemCount(NSInteger(page->_sectionSource.size()));
        });
}

void SAMessagePersonalListController::handleListReply(const PlistValue& reply, bool firstPage) {
    // Done before the answer is checked: a refused first page leaves the list empty, while a
    // refused later page keeps the rows already there.
    if (firstPage) _dataSource.clear();
    auto footer = this->footer();
    const auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
    if (answer && answer->code() == 1000) {
        const PlistValue& items = answer->data()["items"];
        const auto batch = mj_objectArrayWithKeyValuesArray<SAMessagePersonalModel>(items);
        // Counts are replaced as a whole, not merged; a day missing from the new reply falls back
        // to its number of loaded rows in sectionTitle.
        _timeRecordCountDic.clear();
        const PlistValue& days = answer->data()["dayCount"];
        if (days.isDictionary())
            for (const auto& [day, count] : days.dictionaryValue())
                if (count.isNumber() || count.isString()) _timeRecordCountDic[day] = count.integerValue();
        // A message already listed (a page that moved under a new one) is kept once.
        std::set<int64_t> known;
        // Seeded with the IDs already listed, and insert reports true only for a new one. With 30
        // to 21 held and a page of 21 to 12, message 21 is skipped and nine are added; the object
        // held before stays, and its selection mark with it.
        for (const auto& message : _dataSource) known.insert(message->ID);
        for (const auto& message : batch)
            if (known.insert(message->ID).second) _dataSource.push_back(message);
        if (footer) {
            // Counts the items as sent, before duplicates are dropped, so a full page that repeats
            // a row still lets the footer go on. Ten items mean there may be more and nine or
            // fewer end the list; the 9 is tied to kPageSize and has to change with it.
            if (items.isArray() && items.count() > 9)
                footer->endRefreshing();
            else
                footer->endRefreshingWithNoMoreData();
        }
    } else {
        // Ends only the spinner, without "no more data", so that the same page can be pulled
        // again.
        if (footer) footer->endRefreshing();
        STProgressHUD::saas_otherShowErrorWithStatus(SAMessageListParts::refusalText(answer));
    }
    // Runs after a refusal too, since the first-page clear above may have emptied _dataSource
    // while the sections still show the old rows.
    handleSectionDate();
    // Taken from the last message in reply order, not from the last row of the table, whose
    // sections are sorted by day. An empty list goes back to -1, so the next request is for the
    // first page.
    _startId = _dataSource.empty() ? -1 : _dataSource.back()->ID;
    if (auto header = this->header()) header->endRefreshing();
}

void SAMessagePersonalListController::handleSectionDate() {
    _sectionSource.clear();
    // Maps a day to its index in _sectionSource; an index stays right when the vector grows, where
    // a reference would not.
    std::unordered_map<std::string, size_t> at;
    for (const auto& message : _dataSource) {
        message->simpleTime = personalDayOf(message->createTime);
        // The current size is the index a new section would get, and it is stored only if the day
        // is new. For the days A, B, A the first two get 0 and 1, and the third finds 0 and joins
        // the first section.
        const auto [where, fresh] = at.try_emplace(message->simpleTime, _sectionSource.size());
        if (fresh) _sectionSource.push_back({message->simpleTime, {}});
        _sectionSource[where->second].list.push_back(message);
    }
    // Each day parsed once; unreadable days after the readable ones, in the order they came.
    std::vector<std::pair<std::optional<long long>, size_t>> order;
    order.reserve(_sectionSource.size());
    for (size_t index = 0; index < _sectionSource.size(); ++index)
        order.emplace_back(personalDaySeconds(_sectionSource[index].time), index);
    // Newest day first. Two unreadable days compare as equal, so the stable sort keeps their
    // order: "2024-05-01", "abc", "2024-05-03" becomes "2024-05-03", "2024-05-01", "abc".
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        if (a.first && b.first) return *a.first > *b.first;
        return a.first.has_value() && !b.first.has_value();
    });
    std::vector<DaySection> sorted;
    sorted.reserve(order.size());
    // Each index occurs once in order, so no section is read after it has been moved from.
    for (const auto& entry : order) sorted.push_back(std::move(_sectionSource[entry.second]));
    _sectionSource = std::move(sorted);
    _emptyState->updateForItemCount(NSInteger(_sectionSource.size()));
    calculateSelectCount();
    _tableview->reloadData();
}

// Counts afresh over all sections instead of keeping a running total, so it is right after any
// change of marks or rows; whatever changes isSelect has to call it to keep the title and the
// delete button in step.
void SAMessagePersonalListController::calculateSelectCount() {
    long count = 0;
    for (const auto& day : _sectionSource)
        for (const auto& message : day.list) count += message->isSelect ? 1 : 0;
    _deleteBtn->setEnabled(count > 0);
    // The bar rebuilds its items on every new title: a regroup that counts the same keeps it.
    std::string text = NSString::stringWithFormat(NSLocalizedString("msg_select_count", ""), count);
    if (text != title()) setTitle(text);
}

std::vector<int64_t> SAMessagePersonalListController::getSelectIds() const {
    std::vector<int64_t> ids;
    for (const auto& day : _sectionSource)
        for (const auto& message : day.list)
            if (message->isSelect) ids.push_back(message->ID);
    return ids;
}

void SAMessagePersonalListController::selectAction() {
    // The button flips first and its new state is then written to every loaded message, so rows
    // marked singly before end up like the rest.
    _selectBtn->setSelected(!_selectBtn->isSelected());
    for (const auto& day : _sectionSource)
        for (const auto& message : day.list) message->isSelect = _selectBtn->isSelected();
    _tableview->reloadData();
    calculateSelectCount();
}

void SAMessagePersonalListController::deleteAction() {
    if (_isDeleting) return;
    auto weak = NSWeak<SAMessagePersonalListController>(this);
    SAAlertView::showWithTitle(NSLocalizedString("msg_alert_delete_tips", ""), "",
                               {NSLocalizedString("msg_filter_cancel_btn", ""), NSLocalizedString("msg_filter_submit_btn", "")},
                               [weak](NSInteger button) {
                                   // Index 1 is the second of the two labels, the confirming one.
                                   // The IDs are gathered now, not when the alert opened, so the
                                   // delete covers the marks as they stand at the confirmation.
                                   auto page = weak.lock();
                                   if (!page || button != 1) return;
                                   page->clearAllMsgActionWithIds(page->getSelectIds());
                               });
}

void SAMessagePersonalListController::clearAllMsgActionWithIds(const std::vector<int64_t>& ids) {
    // Nothing selected asks nothing; one delete at a time, so a second confirmation cannot pop the page twice.
    if (ids.empty() || _isDeleting) return;
    NSArray list;
    for (const int64_t id : ids) list.push_back(static_cast<long long>(id));
    // Set before the request leaves and cleared first thing in both replies; a path that missed
    // the clearing would block deletes for as long as the page lives.
    _isDeleting = true;
    auto weak = NSWeak<SAMessagePersonalListController>(this);
    SAMessageRequest::clearMsgPersonalWithParame(
        {{"msgIdList", list}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            page->_isDeleting = false;
            const auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            if (answer && answer->code() == 1000) {
                auto center = NSNotificationCenter::defaultCenter();
                // Both notifications go out before the pop, and also when the page is no longer on
                // top and stays where it is.
                center->postNotificationName(SANotificationMessageChanged, nullptr);
                center->postNotificationName(SANotificationMessageChangedPersonal, nullptr);
                page->_tableview->reloadData();
                // Only while it is the page on top: popping otherwise would take another page away.
                auto navigation = page->navigationController();
                if (navigation && navigation->topViewController() == page) navigation->popViewControllerAnimated(true);
                return;
            }
            // After a refusal the page stays open with its marks, so the same selection can be
            // confirmed again.
            STProgressHUD::saas_otherShowErrorWithStatus(SAMessageListParts::refusalText(answer));
            page->_tableview->reloadData();
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            if (auto page = weak.lock()) page->_isDeleting = false;
        });
}

void SAMessagePersonalListController::backAction() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// Turns an index path into its message and gives null for a section or row outside the current
// grouping, so callers that go on to use the message test it first.
SAMessagePersonalModel::Ptr SAMessagePersonalListController::messageAt(const NSIndexPath& indexPath) const {
    if (indexPath.section < 0 || size_t(indexPath.section) >= _sectionSource.size()) return nullptr;
    const auto& list = _sectionSource[size_t(indexPath.section)].list;
    if (indexPath.row < 0 || size_t(indexPath.row) >= list.size()) return nullptr;
    return list[size_t(indexPath.row)];
}

// Sets the given state instead of flipping it, so a repeated call with the same state changes
// nothing; the row is not reloaded here.
void SAMessagePersonalListController::selectItemIndex(const NSIndexPath& indexPath, bool state) {
    auto message = messageAt(indexPath);
    if (!message) return;
    message->isSelect = state;
    calculateSelectCount();
}

std::string SAMessagePersonalListController::sectionTitle(NSInteger section) const {
    if (section < 0 || size_t(section) >= _sectionSource.size()) return {};
    const DaySection& day = _sectionSource[size_t(section)];
    std::string shown = SATimeSliderTools::formatTime(day.time, "yyyy-MM-dd", "MM/dd");
    // A day that does not read shows its text as the service sent it.
    if (shown.empty()) shown = day.time.empty() ? "--" : day.time;
    // The service's count is preferred because a day may run on into pages not loaded yet: with 12
    // reported and 10 rows loaded, "2024-05-06" is shown as "05/06" with 12, and without an entry
    // with 10. The lookup uses the day's own text, not the shortened one.
    const auto found = _timeRecordCountDic.find(day.time);
    const long count = found != _timeRecordCountDic.end() ? long(found->second) : long(day.list.size());
    return NSString::stringWithFormat(NSLocalizedString("msg_personl_count", ""), shown, count);
}

NSInteger SAMessagePersonalListController::numberOfSectionsInTableView(UITableView&) {
    return NSInteger(_sectionSource.size());
}

NSInteger SAMessagePersonalListController::numberOfRowsInSection(UITableView&, NSInteger section) {
    return section >= 0 && size_t(section) < _sectionSource.size() ? NSInteger(_sectionSource[size_t(section)].list.size())
                                                                    : 0;
}

UITableViewCell::Ptr SAMessagePersonalListController::cellForRowAtIndexPath(UITableView& tableView,
                                                                            const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAMessagePersonalCell>(
        tableView.dequeueReusableCellWithIdentifier(kPersonalCell, indexPath));
    // A cell of another class fails the cast and is returned as null, before anything is set on
    // it.
    if (!cell) return cell;
    // The flag first: the model reads it to choose the row's time format and box.
    cell->setIsEdit(_isEdit);
    cell->setMessageModel(messageAt(indexPath));
    // Handed over as a weak pointer, so a cell does not keep the page alive. Delegate and path are
    // set on every call because a reused cell comes from another row.
    cell->setDeleagete(std::weak_ptr<SAMessagePersonalCellDelegate>(self<SAMessagePersonalListController>()));
    cell->setIndexPath(indexPath);
    return cell;
}

CGFloat SAMessagePersonalListController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return lvAdaptedWidth(90);
}

CGFloat SAMessagePersonalListController::heightForHeaderInSection(UITableView&, NSInteger) { return lvAdaptedWidth(44); }

UIView::Ptr SAMessagePersonalListController::viewForHeaderInSection(UITableView&, NSInteger section) {
    auto header = NSNew<SAMessageEditSectionView>();
    // The height has to match heightForHeaderInSection, so a change to either 44 belongs in both.
    header->setFrame(CGRectMake(0, 0, lvScreenWidth(), lvAdaptedWidth(44)));
    header->titleLab()->setText(sectionTitle(section));
    return header;
}

void SAMessagePersonalListController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    if (!_isEdit) return;
    auto message = messageAt(indexPath);
    if (!message) return;
    // The mark is flipped on the shared message first, so that both the count and the reloaded row
    // read the new state; only the tapped row is reloaded.
    message->isSelect = !message->isSelect;
    calculateSelectCount();
    _tableview->reloadRowsAtIndexPaths({indexPath}, UITableViewRowAnimationNone);
}
