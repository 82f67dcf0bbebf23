/*
 * Lists the alarm messages of one category, page by page and grouped by day, with filtering,
 * reading, deleting and an edit mode. Replies go into a flat list in arrival order, from which the
 * day sections are rebuilt; both hold the same message objects, so a check or read mark set
 * through one is seen through the other. A load number ties each reply to the load that asked for
 * it. Changes accepted by the service set a flag, and leaving the page then tells other pages.
 * Views must exist before the first load, since replies touch the table and empty state.
 */
#include "messages/list/SAMessageWarnListController.h"

#include <algorithm>
#include <set>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "MJRefresh/UIScrollView+MJRefresh.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIControl+FixMultiClick.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "common/alerts/SAActionSheetView.h"
#include "common/alerts/SAAlertView.h"
#include "common/controls/SARefreshNormalHeader.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SATimeSliderTools.h"
#include "messages/video/SAMessageVideoViewController.h"
#include "messages/legacy/QZCAlarmPicturePreview.h"
#include "messages/list/SAMessageEditSectionView.h"
#include "messages/list/SAMessageFilterViewController.h"
#include "messages/list/SAMessageListParts.h"
#include "messages/model/SAMessageTools.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "network/requests/SAMessageRequest.h"

namespace {

const std::string kWarnItemCell = "SAMessageWarnItemCell";

// A larger grow value widens the touch area on all four sides: the insets are negated, so 10
// reaches 10 points beyond the frame.
UIButton::Ptr imageButton(const std::string& image, CGFloat grow) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setImage(UIImage::imageNamed(image), UIControlStateNormal);
    button->setFrame(CGRectMake(0, 0, 44, 44));
    LVButton::setLv_touchAreaInsets(button, UIEdgeInsetsMake(-grow, -grow, -grow, -grow));
    return button;
}

UIButton::Ptr warnListTitleButton(const std::string& title, const char* colour) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(LVColor::lv_colorWithHexString(colour), UIControlStateNormal);
    button->titleLabel()->setFont(lvSystemFont(14));
    button->sizeToFit();
    LVButton::setLv_touchAreaInsets(button, UIEdgeInsetsMake(-8, -8, -8, -8));
    return button;
}

// Has the same "yyyy-MM-dd" form as a section's day, so the two can be compared as plain strings.
std::string warnListTodayText() { return LVDate::lv_getDateStringWithDate(NSDate::date(), "yyyy-MM-dd"); }

}  // namespace

// Block observers stay registered with the centre until their token is removed, so the page has to
// hand the tokens back.
SAMessageWarnListController::~SAMessageWarnListController() {
    auto center = NSNotificationCenter::defaultCenter();
    for (const auto& token : _observers) center->removeObserver(token);
}

void SAMessageWarnListController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    // -1 means no filter: the request then leaves out devices and date, whatever those fields
    // hold.
    _type = -1;
    _filterDateIndex = 0;
    setNavi();
    setUI();
    loadData();
    auto weak = NSWeak<SAMessageWarnListController>(this);
    // Delivered on the main queue because the reload touches views. The weak capture matters, as
    // the centre keeps the block and would otherwise keep the page alive, so that the destructor
    // never ran.
    _observers.push_back(NSNotificationCenter::defaultCenter()->addObserverForName(
        SANotificationMessageChangedWarnList, nullptr, dispatch_get_main_queue(), [weak](const NSNotification&) {
            if (auto page = weak.lock()) page->loadData();
        }));
}

// Also runs after edit mode and on a push, so it must stand being repeated: the buttons are made
// on the first call only, while title and bar items are set each time, because edit mode replaces
// them.
void SAMessageWarnListController::setNavi() {
    auto weak = NSWeak<SAMessageWarnListController>(this);
    // Turns a member function into a tap handler that does nothing once the page is gone.
    const auto action = [weak](void (SAMessageWarnListController::*method)()) {
        return [weak, method](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) ((*page).*method)();
        };
    };
    setTitle(SAMessageTools::getNameWithAlarmCategory(_alarmCategory));
    if (!_backBtn) {
        _backBtn = imageButton("back", 10);
        _backBtn->setAccessibilityIdentifier("alarmListBack");
        _backBtn->addTarget(nullptr, action(&SAMessageWarnListController::back), UIControlEventTouchUpInside);
        _editBtn = imageButton("message_more", 8);
        _editBtn->setAccessibilityIdentifier("alarmListMore");
        _editBtn->addTarget(nullptr, action(&SAMessageWarnListController::editAction), UIControlEventTouchUpInside);
        _filterBtn = imageButton("msg_filter_icon", 8);
        _filterBtn->setAccessibilityIdentifier("alarmFilter");
        _filterBtn->addTarget(nullptr, action(&SAMessageWarnListController::filterAction), UIControlEventTouchUpInside);
        _selectBtn = warnListTitleButton(NSLocalizedString("msg_select_btn_all", ""), "#46B2FF");
        _selectBtn->setTitle(NSLocalizedString("msg_select_btn_none", ""), UIControlStateSelected);
        _selectBtn->setTitleColor(LVColor::lv_colorWithHexString("#46B2FF"), UIControlStateSelected);
        if (isIOS11()) {
            CGRect frame = _selectBtn->frame();
            frame.size.width += 30;
            _selectBtn->setFrame(frame);
        }
        LVFixMultiClick::setTimeInterval(_selectBtn, 0.1);
        _selectBtn->setAccessibilityIdentifier("alarmListSelectAll");
        _selectBtn->addTarget(nullptr, action(&SAMessageWarnListController::selectAction), UIControlEventTouchUpInside);
        _cancelBtn = warnListTitleButton(NSLocalizedString("msg_filter_cancel_btn", ""), "#333333");
        _cancelBtn->setAccessibilityIdentifier("alarmListCancel");
        _cancelBtn->addTarget(nullptr, action(&SAMessageWarnListController::cancelAction), UIControlEventTouchUpInside);
    }
    auto item = [](const UIButton::Ptr& button) {
        auto bar = NSNew<UIBarButtonItem>();
        bar->initWithCustomView(button);
        return bar;
    };
    navigationItem()->setLeftBarButtonItem(item(_backBtn));
    // Only clip categories offer the filter; the others get the edit button alone.
    if (SAMessageTools::isClipCategory(_alarmCategory))
        navigationItem()->setRightBarButtonItems({item(_editBtn), item(_filterBtn)});
    else
        navigationItem()->setRightBarButtonItems({item(_editBtn)});
}

void SAMessageWarnListController::setUI() {
    auto self = this->self<SAMessageWarnListController>();
    _deleteBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _deleteBtn->setBackgroundColor(UIColor::whiteColor());
    _deleteBtn->setTitle(NSLocalizedString("msg_filter_delete_btn", ""), UIControlStateNormal);
    _deleteBtn->setTitleColor(LVColor::lv_colorWithHexString("#46B2FF"), UIControlStateNormal);
    _deleteBtn->setTitleColor(LVColor::lv_colorWithHexString("#999999"), UIControlStateDisabled);
    // Starts out of sight and disabled: startEdit shows it, and calculateSelectCount enables it
    // once something is checked.
    _deleteBtn->setHidden(true);
    _deleteBtn->setEnabled(false);
    _deleteBtn->setAccessibilityIdentifier("alarmListDelete");
    LVButton::setLv_touchAreaInsets(_deleteBtn, UIEdgeInsetsMake(-8, -8, -8, -8));
    std::weak_ptr<SAMessageWarnListController> weak = self;
    _deleteBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->deleteAction();
    }, UIControlEventTouchUpInside);
    _tableview = UITableView::tableViewWithFrame(view()->bounds(), UITableViewStylePlain);
    SAMessageListParts::styleList(_tableview);
    _tableview->registerClass<SAMessageWarnItemCell>(kWarnItemCell);
    _tableview->setDataSource(self);
    _tableview->setDelegate(self);
    view()->addSubview(_tableview);
    view()->addSubview(_deleteBtn);
    _emptyState = EmptyStateView::emptyViewWithImage("message_nodata", NSLocalizedString("msg_nodata", ""), "");
    _emptyState->attachTo(_tableview);
    // A pull starts again from the first page. That replaces the messages the select-all state
    // referred to, so the button goes back to unselected first.
    MJRefresh::setMj_header(*_tableview, SARefreshNormalHeader::headerWithRefreshingBlock([weak] {
        auto page = weak.lock();
        if (!page) return;
        if (page->_selectBtn->isSelected()) page->_selectBtn->setSelected(false);
        page->loadData();
    }));
    // The footer continues from the stored cursor and does not raise the load number, so its reply
    // still belongs to the current load.
    MJRefresh::setMj_footer(*_tableview, MJRefreshAutoFooter::footerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->getMessageData();
    }));
    layoutDeleteBar();
}

// Must run after every change of _isEdit, which decides the bar's height. With a view 800 high, a
// safe margin of 34 and a scale of 1, the bottom is 766: in edit mode the table ends at 722 with
// the bar below it, otherwise the table takes all 766 and the bar has no height.
void SAMessageWarnListController::layoutDeleteBar() {
    const CGRect bounds = view()->bounds();
    const CGFloat height = _isEdit ? lvAdaptedWidth(44) : 0;
    const CGFloat bottom = bounds.size.height - lvTabbarSafeBottomMargin();
    _deleteBtn->setFrame(CGRectMake(0, bottom - height, bounds.size.width, height));
    _tableview->setFrame(CGRectMake(0, 0, bounds.size.width, std::max<CGFloat>(0, bottom - height)));
}

// Null until setUI has made the table, so callers check the result before using it.
MJRefreshAutoFooter::Ptr SAMessageWarnListController::footer() const {
    return _tableview ? MJRefresh::mj_footer(*_tableview) : nullptr;
}

void SAMessageWarnListController::back() {
    // Other pages are told only when the service accepted a read or delete here; a visit that
    // changed nothing causes no reloads.
    if (_isHandle) {
        auto center = NSNotificationCenter::defaultCenter();
        center->postNotificationName(SANotificationMessageChanged, nullptr);
        center->postNotificationName(SANotificationMessageChangedWarn, nullptr);
    }
    SABaseViewController::back();
}

void SAMessageWarnListController::receivePushMessage() {
    // A push in edit mode leaves edit mode first: the checks would not match the new first page.
    if (_isEdit) cancelAction();
    setNavi();
    loadData();
}

// Restarts the list. The new number makes replies still on their way stale, and the footer is
// reset because it may have been told there is no more data. The old rows stay on screen until the
// first page's reply comes.
void SAMessageWarnListController::loadData() {
    _startId = -1;
    ++_loadNumber;
    if (auto footer = this->footer()) footer->resetNoMoreData();
    getMessageData();
}

// Asks for the page after _startId, or the first page when it is -1. The filter goes into the body
// only while one is set: an empty device list or a missing date is left out, not sent empty.
void SAMessageWarnListController::getMessageData() {
    NSDictionary body{{"alarmCategories", NSArray{_alarmCategory}}, {"pageSize", 10}};
    if (_startId != -1) body["pageStartId"] = static_cast<long long>(_startId);
    if (_type != -1 && !_receiveArr.empty()) body["devices"] = _receiveArr;
    if (_type != -1 && _selectDate) body["alarmDate"] = LVDate::lv_getDateStringWithDate(*_selectDate, "yyyy-MM-dd");
    auto weak = NSWeak<SAMessageWarnListController>(this);
    // Number and page kind are captured by value, as the fields may have changed by the time the
    // reply comes.
    const uint64_t number = _loadNumber;
    const bool firstPage = _startId == -1;
    SAMessageRequest::getMsgWarnListWithParame(
        body,
        [weak, number, firstPage](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            // A reply of an older load: the list has started again since.
            if (!page || number != page->_loadNumber) return;
            // Cleared here and not when the load starts, so the rows do not vanish while waiting.
            // It happens before the answer is checked, so a refused first page leaves an empty
            // list.
            if (firstPage) page->_dataSource.clear();
            auto footer = page->footer();
            const auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            std::vector<SAMessageModel::Ptr> batch;
            if (answer && answer->code() == 1000) {
                batch = mj_objectArrayWithKeyValuesArray<SAMessageModel>(answer->data()["items"]);
                // Each accepted page brings the day counts anew, so the old ones are dropped, not
                // added to.
                page->_timeRecordCountDic.clear();
                const PlistValue days = answer->data()["dayCount"];
                if (days.isDictionary())
                    for (const auto& [day, count] : days.dictionaryValue()) page->_timeRecordCountDic[day] = count.integerValue();
            } else {
                if (footer) footer->endRefreshing();
                STProgressHUD::saas_otherShowErrorWithStatus(SAMessageListParts::refusalText(answer));
            }
            // The same message twice (a page that moved under a new one) is kept once.
            std::set<int64_t> known;
            // Insertion reports whether the id was new, which also catches repeats inside the
            // batch. With ids 30 to 21 loaded, a page of 21 to 12 adds nine messages, as 21 is
            // known.
            for (const auto& message : page->_dataSource) known.insert(message->ID);
            for (const auto& message : batch)
                if (known.insert(message->ID).second) page->_dataSource.push_back(message);
            if (footer) {
                // A full page has 10 messages, so 10 means there may be more; 9 or fewer marks the
                // end of the list.
                if (batch.size() > 9)
                    footer->endRefreshing();
                else
                    footer->endRefreshingWithNoMoreData();
            }
            // Taken from the batch and not from the kept messages, so the cursor moves on even
            // when the whole page was known already. An empty batch leaves it where it was.
            if (!batch.empty()) page->_startId = batch.back()->ID;
            page->handleSectionDate();
            if (auto header = MJRefresh::mj_header(*page->_tableview)) header->endRefreshing();
        },
        [weak, number](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            auto page = weak.lock();
            if (!page || number != page->_loadNumber) return;
            // After a network failure rows and cursor stay as they were, so the next pull at the
            // footer asks for the same page again.
            if (auto header = MJRefresh::mj_header(*page->_tableview)) header->endRefreshing();
            if (auto footer = page->footer()) footer->endRefreshing();
            page->_emptyState->updateForItemCount(NSInteger(page->_sectionSource.size()));
        });
}

// Rebuilds the sections from the flat list after every reply, so a day split over two pages still
// becomes one section. The table must be reloaded afterwards, as old index paths may no longer
// fit.
void SAMessageWarnListController::handleSectionDate() {
    _sectionSource.clear();
    std::map<std::string, size_t> at;
    for (const auto& message : _dataSource) {
        // The first ten characters are the day: "2024-05-01 08:30:00" gives "2024-05-01".
        message->simpleTime = message->alarmTime.substr(0, 10);
        // Offers the index the next new section would get; a known day keeps its old one. Days A,
        // B, A give index 0, 1, 0, so A ends up with two messages.
        const auto [where, fresh] = at.try_emplace(message->simpleTime, _sectionSource.size());
        if (fresh) _sectionSource.push_back({message->simpleTime, {}});
        _sectionSource[where->second].list.push_back(message);
    }
    const auto seconds = [](const std::string& day) {
        const auto date = SATimeSliderTools::dateformString(day, "yyyy-MM-dd");
        return date ? (long long)date->timeIntervalSince1970() : 0LL;
    };
    // Newest day first. Sorting has to wait until the sections are filled, since the indexes in
    // the map hold only for the unsorted order. A day that cannot be read counts as 0 and so sorts
    // after any date later than 1970, and equal days keep their order of arrival.
    std::stable_sort(_sectionSource.begin(), _sectionSource.end(),
                     [&](const DaySection& a, const DaySection& b) { return seconds(a.time) > seconds(b.time); });
    _emptyState->updateForItemCount(NSInteger(_sectionSource.size()));
    // New messages may have come in, so the count in the title and the delete button are brought
    // up to date.
    if (_isEdit) calculateSelectCount();
    _tableview->reloadData();
}

std::string SAMessageWarnListController::sectionTitle(NSInteger section) const {
    if (section < 0 || size_t(section) >= _sectionSource.size()) return {};
    const DaySection& day = _sectionSource[size_t(section)];
    const std::string shown = day.time == warnListTodayText() ? NSLocalizedString("today", "")
                                                      : SATimeSliderTools::formatTime(day.time, "yyyy-MM-dd", "MM/dd");
    // The service's count for the day is preferred, because later pages may still hold messages of
    // that day; without one, the loaded rows are counted.
    const auto found = _timeRecordCountDic.find(day.time);
    const long count = found != _timeRecordCountDic.end() ? long(found->second) : long(day.list.size());
    return NSString::stringWithFormat(NSLocalizedString("msg_alarm_count", ""), shown, count);
}

NSInteger SAMessageWarnListController::numberOfSectionsInTableView(UITableView&) { return NSInteger(_sectionSource.size()); }

NSInteger SAMessageWarnListController::numberOfRowsInSection(UITableView&, NSInteger section) {
    return section >= 0 && size_t(section) < _sectionSource.size() ? NSInteger(_sectionSource[size_t(section)].list.size()) : 0;
}

UITableViewCell::Ptr SAMessageWarnListController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAMessageWarnItemCell>(
        tableView.dequeueReusableCellWithIdentifier(kWarnItemCell, indexPath));
    cell->setDeleagete(NSWeak<SAMessageWarnListController>(this));
    cell->setIndexPath(indexPath);
    cell->setIsEdit(_isEdit);
    // Unchecked indexing: the path has to come from the current sections, which holds as long as
    // each rebuild is followed by a reload.
    cell->setMsgModel(_sectionSource[size_t(indexPath.section)].list[size_t(indexPath.row)]);
    return cell;
}

CGFloat SAMessageWarnListController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return lvAdaptedWidth(90); }
CGFloat SAMessageWarnListController::heightForHeaderInSection(UITableView&, NSInteger) { return lvAdaptedWidth(44); }

UIView::Ptr SAMessageWarnListController::viewForHeaderInSection(UITableView&, NSInteger section) {
    auto header = NSNew<SAMessageEditSectionView>();
    header->setFrame(CGRectMake(0, 0, lvScreenWidth(), lvAdaptedWidth(44)));
    header->titleLab()->setText(sectionTitle(section));
    return header;
}

// In edit mode a tap only toggles the check. Otherwise it marks an unread message as read and
// opens it: the two local-picture protocols go to the preview and return at once, clip categories
// open the video page, and the rest open nothing.
void SAMessageWarnListController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    const auto message = _sectionSource[size_t(indexPath.section)].list[size_t(indexPath.row)];
    if (_isEdit) {
        message->isSelect = !message->isSelect;
        calculateSelectCount();
        _tableview->reloadRowsAtIndexPaths({indexPath}, UITableViewRowAnimationNone);
        return;
    }
    if (message->isUnread()) markRead(message->ID);
    if (message->accessProtocol == "ROROZEDA2" || message->accessProtocol == "REDERIRE1") return downloadImageShowTip(message);
    if (SAMessageTools::isClipCategory(message->alarmCategory)) {
        auto video = NSNew<SAMessageVideoViewController>();
        video->setMsgModel(message);
        if (auto navigation = navigationController()) navigation->pushViewController(video, true);
    }
}

void SAMessageWarnListController::downloadImageShowTip(const SAMessageModel::Ptr& message) {
    // Made on first use and kept for later taps. It calls back into the page weakly, since the
    // page owns it.
    if (!_preview) {
        auto weak = NSWeak<SAMessageWarnListController>(this);
        _preview = NSNew<QZCAlarmPicturePreview>(self<SAMessageWarnListController>(), [weak] {
            // The row shows the picture now in the cache.
            if (auto page = weak.lock(); page && page->_tableview) page->_tableview->reloadData();
        });
    }
    auto weak = NSWeak<QZCAlarmPicturePreview>(_preview.get());
    // Runs on a later turn of the main queue. The message is held by its shared pointer, so a list
    // reload in between cannot free it, while the preview is held weakly and the call is skipped
    // if it is gone.
    dispatch_async(dispatch_get_main_queue(), [weak, message] {
        if (auto preview = weak.lock()) preview->downloadImageShowTip(message);
    });
}

// Remembers the id so that the reply can change this one message in place instead of loading the
// list again, which would lose the scrolled pages.
void SAMessageWarnListController::markRead(int64_t id) {
    _pendingReadId = id;
    readAllMsgActionWithIds(std::vector<int64_t>{id});
}

// No ids means the whole category: the body then carries the category without an id list. With
// ids, only those messages are named.
void SAMessageWarnListController::readAllMsgActionWithIds(const std::optional<std::vector<int64_t>>& ids) {
    NSDictionary body{{"alarmCategories", NSArray{_alarmCategory}}};
    if (ids) {
        NSArray list;
        for (const int64_t id : *ids) list.push_back(static_cast<long long>(id));
        body["msgIdList"] = list;
    }
    auto weak = NSWeak<SAMessageWarnListController>(this);
    const bool some = ids.has_value();
    SAMessageRequest::updateMsgWarnStateWithParame(
        body,
        [weak, some, ids](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            const auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            if (answer && answer->code() == 1000) {
                page->_isHandle = true;
                // The order of the tests matters: the ids may be read only when they were given,
                // and the pending id only when it is set. If another row was tapped meanwhile, the
                // ids differ and the list is loaded again instead.
                if (some && page->_pendingReadId && ids->size() == 1 && ids->front() == *page->_pendingReadId) {
                    // The message by its id, wherever it stands now (a refresh may have moved it or let it go).
                    for (const auto& message : page->_dataSource)
                        if (message->ID == *page->_pendingReadId) message->readStatus = "READ";
                    page->_pendingReadId.reset();
                } else {
                    page->loadData();
                }
            } else {
                STProgressHUD::saas_otherShowErrorWithStatus(SAMessageListParts::refusalText(answer));
            }
            page->_tableview->reloadData();
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
}

void SAMessageWarnListController::clearAllMsgActionWithIds(const std::vector<int64_t>& ids, bool all) {
    // Only a confirmed clear-all sends a body without ids; an empty selection sends nothing.
    if (!all && ids.empty()) return;
    NSDictionary body{{"alarmCategories", NSArray{_alarmCategory}}};
    if (!all) {
        NSArray list;
        for (const int64_t id : ids) list.push_back(static_cast<long long>(id));
        body["msgIdList"] = list;
    }
    auto weak = NSWeak<SAMessageWarnListController>(this);
    SAMessageRequest::clearMsgWarnWithParame(
        body,
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            const auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            if (answer && answer->code() == 1000) {
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("msg_tips_success", ""));
                page->_isHandle = true;
                // The deleted rows are not removed by hand; the fresh first page replaces them.
                page->loadData();
            } else {
                STProgressHUD::saas_otherShowErrorWithStatus(SAMessageListParts::refusalText(answer));
            }
            page->_tableview->reloadData();
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
}

void SAMessageWarnListController::editAction() {
    auto weak = NSWeak<SAMessageWarnListController>(this);
    SAActionSheetView::showWithButtonTitles(
        {NSLocalizedString("msg_alert_read_all", ""), NSLocalizedString("msg_alert_clear_all", ""),
         NSLocalizedString("msg_alert_edit", "")},
        [weak](NSInteger index) {
            auto page = weak.lock();
            if (!page) return;
            // The index follows the order of the titles above: 0 reads all, 1 clears all, 2 starts
            // editing.
            if (index == 0) page->readAllMsgActionWithIds(std::nullopt);
            if (index == 1)
                SAAlertView::showWithTitle(NSLocalizedString("msg_alert_clear_tips", ""), "",
                                           {NSLocalizedString("msg_filter_cancel_btn", ""), NSLocalizedString("msg_filter_submit_btn", "")},
                                           [weak](NSInteger button) {
                                               // Button 0 is cancel and 1 confirms. The explicit
                                               // flag tells a clear-all from an empty selection.
                                               if (auto page = weak.lock(); page && button == 1) page->clearAllMsgActionWithIds({}, true);
                                           });
            if (index == 2) page->startEdit();
        });
}

// The flag goes first, because both the layout and the rows read it. Select-all takes the place of
// back and cancel that of the right-hand buttons, until setNavi puts them back.
void SAMessageWarnListController::startEdit() {
    _isEdit = true;
    _deleteBtn->setHidden(false);
    layoutDeleteBar();
    _tableview->reloadData();
    auto item = [](const UIButton::Ptr& button) {
        auto bar = NSNew<UIBarButtonItem>();
        bar->initWithCustomView(button);
        return bar;
    };
    navigationItem()->setRightBarButtonItems({item(_cancelBtn)});
    navigationItem()->setLeftBarButtonItem(item(_selectBtn));
    calculateSelectCount();
}

// Counts the checks afresh from the messages, so no separate counter can drift. It also overwrites
// the page title, so it belongs to edit mode only.
void SAMessageWarnListController::calculateSelectCount() {
    long count = 0;
    for (const auto& day : _sectionSource)
        for (const auto& message : day.list) count += message->isSelect ? 1 : 0;
    _deleteBtn->setEnabled(count > 0);
    setTitle(NSString::stringWithFormat(NSLocalizedString("msg_select_count", ""), count));
}

void SAMessageWarnListController::selectAction() {
    _selectBtn->setSelected(!_selectBtn->isSelected());
    // Covers the loaded messages only; those of pages not yet fetched stay out of the selection
    // and so out of a delete.
    for (const auto& day : _sectionSource)
        for (const auto& message : day.list) message->isSelect = _selectBtn->isSelected();
    _tableview->reloadData();
    calculateSelectCount();
}

// The path comes from a row and may be older than the present sections, so both parts are checked
// and one out of range is ignored.
void SAMessageWarnListController::selectItemIndex(const NSIndexPath& indexPath, bool state) {
    if (indexPath.section < 0 || size_t(indexPath.section) >= _sectionSource.size()) return;
    const auto& list = _sectionSource[size_t(indexPath.section)].list;
    if (indexPath.row < 0 || size_t(indexPath.row) >= list.size()) return;
    list[size_t(indexPath.row)]->isSelect = state;
    calculateSelectCount();
}

std::vector<int64_t> SAMessageWarnListController::getSelectIds() const {
    std::vector<int64_t> ids;
    for (const auto& day : _sectionSource)
        for (const auto& message : day.list)
            if (message->isSelect) ids.push_back(message->ID);
    return ids;
}

void SAMessageWarnListController::deleteAction() {
    auto weak = NSWeak<SAMessageWarnListController>(this);
    SAAlertView::showWithTitle(NSLocalizedString("msg_alert_delete_tips", ""), "",
                               {NSLocalizedString("msg_filter_cancel_btn", ""), NSLocalizedString("msg_filter_submit_btn", "")},
                               [weak](NSInteger button) {
                                   auto page = weak.lock();
                                   if (!page || button != 1) return;
                                   // The ids are collected when the user confirms, not when the
                                   // question opens, so they match the checks at that moment. The
                                   // request goes out before edit mode ends.
                                   page->clearAllMsgActionWithIds(page->getSelectIds(), false);
                                   page->cancelRestLayout();
                               });
}

void SAMessageWarnListController::cancelAction() {
    // Clearing the flat list is enough, as the sections point to the same messages.
    for (const auto& message : _dataSource) message->isSelect = false;
    cancelRestLayout();
}

// Leaves edit mode without touching the checks; cancelAction clears them first. The flag must be
// false before the layout and reload, which read it, and setNavi comes last to replace the count
// in the title with the category's name.
void SAMessageWarnListController::cancelRestLayout() {
    _isEdit = false;
    _deleteBtn->setHidden(true);
    layoutDeleteBar();
    _selectBtn->setSelected(false);
    _tableview->reloadData();
    setNavi();
}

void SAMessageWarnListController::filterAction() {
    auto filter = NSNew<SAMessageFilterViewController>();
    // The current choice is handed over so that the filter page can start from it.
    filter->selectDateIndex = NSInteger(_filterDateIndex);
    filter->selDate = _selectDate;
    filter->selectIds = _receiveArr;
    filter->alarmCategory = _alarmCategory;
    auto weak = NSWeak<SAMessageWarnListController>(this);
    filter->messageFilterVCBlock = [weak](int32_t state, NSInteger dateIndex, const std::optional<NSDate>& date,
                                          const NSArray& devices) {
        if (auto page = weak.lock()) page->messageFilterVCBlock(state, dateIndex, date, devices);
    };
    if (auto navigation = navigationController()) navigation->pushViewController(filter, true);
}

void SAMessageWarnListController::messageFilterVCBlock(int state, int64_t dateIndex, const std::optional<NSDate>& date,
                                                       const NSArray& devices) {
    // All four values are stored before loading, since the request is built from them. With state
    // -1 the date and devices may still be stored, but the request ignores them and the plain icon
    // returns.
    _type = state;
    _filterDateIndex = dateIndex;
    _selectDate = date;
    _receiveArr = devices;
    _filterBtn->setImage(UIImage::imageNamed(state == -1 ? "msg_filter_icon" : "msg_filter_sel_icon"), UIControlStateNormal);
    loadData();
}
