/*
 * Shows one patrol as a table, with the speed row in the section header and one row per node,
 * above a bar that opens the add-node page. Edits follow one path: a tap asks for a choice, the
 * choice becomes a device command, and a reply of 1000 changes the shared patrol model and then
 * the screen. Deleted and added nodes are also reported to the patrol list through a weak
 * delegate, while a speed change is not. The patrol, channel and presets are handed on or sent as
 * they stand, so they have to be set before the user can act.
 */
#include "ptz/SAPatrolNodesViewController.h"

#include <algorithm>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITableViewRowAction.h"
#include "common/alerts/SAActionSheetView.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "ptz/SADevicePTZSendCmdRequest.h"
#include "ptz/SAPTZPageCommand.h"
#include "ptz/SAPTZPatrolBar.h"
#include "ptz/SAPatrolNodeTableCell.h"

namespace {

const char* const kPatrolNodeCell = "SAPatrolNodeTableCell";
// The position in this table is the speed code sent to the device, so the order must not change:
// code 3 is "eight_speed". The loop in viewDidLoad runs to 6 and must match the number of keys.
const char* const kSpeedKeys[] = {"all_speed", "half_speed", "four_speed", "eight_speed", "sixTeen_speed", "thirtyTwo_speed"};

UIColor::Ptr patrolNodesRgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }
using SAPTZPatrolBar::tallBottom;

}  // namespace

void SAPatrolNodesViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("ptz_patrol_set_title", ""));
    // Both arrays are emptied first so that loading the view again cannot double them. They are
    // filled in step, and speedTitle and the action sheet rely on the same index meaning the same
    // speed in both.
    _speedTitleArray.clear();
    _speedArray.clear();
    for (int code = 0; code < 6; ++code) {
        _speedTitleArray.push_back(NSLocalizedString(kSpeedKeys[code], ""));
        _speedArray.push_back(code);
    }
    creatSubView();
}

void SAPatrolNodesViewController::creatSubView() {
    const CGFloat width = view()->bounds().size.width;
    // The same height is passed on to the add bar, so the two must change together. On a screen
    // 812 high the table gets 650 with the tall bottom and 704 without it.
    const CGFloat tableHeight = lvScreenHeight() - (tallBottom() ? 162 : 108);
    _tableView = UITableView::tableViewWithFrame(CGRectMake(0, 0, width, tableHeight), UITableViewStyleGrouped);
    _tableView->setBackgroundColor(UIColor::whiteColor());
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->registerClass<SAPatrolNodeTableCell>(kPatrolNodeCell);
    // shared_from_this needs the page to be owned by a shared_ptr already, so the view must not
    // load before that.
    auto self = std::static_pointer_cast<SAPatrolNodesViewController>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);
    _emptyState = EmptyStateView::emptyViewWithImage("ptz_patrol_no_preset", NSLocalizedString("ptz_no_patrol_preset", ""), "");
    _emptyState->attachTo(_tableView);

    UIButton::Ptr add;
    _addBackView = SAPTZPatrolBar::make(tableHeight, width, NSLocalizedString("ptz_patrol_add_preset", ""), add);
    view()->addSubview(_addBackView);
    // The page holds the bar that carries this button, so a strong capture here would be a cycle
    // that keeps the page alive.
    auto weak = NSWeak<SAPatrolNodesViewController>(this);
    add->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->addNodeClick();
    }, UIControlEventTouchUpInside, "addNodeClick:");
    reloadAll();
}

void SAPatrolNodesViewController::reloadAll() {
    _tableView->reloadData();
    // The count comes from the data source method itself, so the empty picture and the table
    // cannot disagree about whether there are nodes.
    _emptyState->updateForItemCount(numberOfRowsInSection(*_tableView, 0));
}

void SAPatrolNodesViewController::tellPatrolList() {
    if (auto delegate = _reloadDelegate.lock()) delegate->patrolListReloadCallBack();
}

// Finds the code's position in _speedArray and reads the title at that position: 2 gives the
// "four_speed" text, while 9 is not found and gives "9". The size check also covers a title array
// shorter than the code array.
std::string SAPatrolNodesViewController::speedTitle(int speed) const {
    const auto found = std::find(_speedArray.begin(), _speedArray.end(), speed);
    if (found == _speedArray.end() || size_t(found - _speedArray.begin()) >= _speedTitleArray.size())
        return std::to_string(speed);
    return _speedTitleArray[size_t(found - _speedArray.begin())];
}

NSInteger SAPatrolNodesViewController::numberOfRowsInSection(UITableView&, NSInteger) {
    return _patrolModel ? NSInteger(_patrolModel->preset.size()) : 0;
}

UITableViewCell::Ptr SAPatrolNodesViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAPatrolNodeTableCell>(
        tableView.dequeueReusableCellWithIdentifier(kPatrolNodeCell, indexPath));
    const NSInteger row = indexPath.row;
    // A row outside the current list still returns its dequeued cell, only without a new model.
    if (cell && _patrolModel && row >= 0 && size_t(row) < _patrolModel->preset.size())
        cell->setModel(_patrolModel->preset[size_t(row)]);
    return cell;
}

std::vector<UITableViewRowAction::Ptr> SAPatrolNodesViewController::editActionsForRowAtIndexPath(UITableView&,
                                                                                                const NSIndexPath&) {
    auto weak = NSWeak<SAPatrolNodesViewController>(this);
    auto remove = UITableViewRowAction::rowActionWithStyle(
        UITableViewRowActionStyleNormal, NSLocalizedString("delete", ""),
        [weak](UITableViewRowAction&, const NSIndexPath& indexPath) {
            // The action only opens the question; the command is sent from deletePatrolNodeIndex
            // once the user agrees.
            if (auto page = weak.lock()) page->deleteRowAsked(indexPath.row);
        });
    remove->setBackgroundColor(patrolNodesRgb(254, 92, 92));
    return {remove};
}

CGFloat SAPatrolNodesViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return lvAdaptedWidth(90); }
CGFloat SAPatrolNodesViewController::heightForHeaderInSection(UITableView&, NSInteger) { return lvAdaptedWidth(90); }

// Builds a new header at each request and takes the speed from the model, so a rebuilt header
// shows the last accepted speed. Inside the height of 90 the white speed row covers 10 to 58 and
// the list caption starts at 63, before adaptation to the screen.
UIView::Ptr SAPatrolNodesViewController::viewForHeaderInSection(UITableView& tableView, NSInteger) {
    const CGFloat width = tableView.bounds().size.width;
    auto header = UIView::viewWithFrame(CGRectMake(0, 0, width, lvAdaptedWidth(90)));
    header->setBackgroundColor(patrolNodesRgb(247, 247, 248));
    auto speedRow = UIButton::buttonWithType(UIButtonTypeCustom);
    speedRow->setFrame(CGRectMake(0, lvAdaptedWidth(10), width, lvAdaptedWidth(48)));
    speedRow->setBackgroundColor(UIColor::whiteColor());
    auto weak = NSWeak<SAPatrolNodesViewController>(this);
    speedRow->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->speedButtonClick();
    }, UIControlEventTouchUpInside, "speedButtonClick:");
    header->addSubview(speedRow);
    auto name = UILabel::labelWithFrame(CGRectMake(lvAdaptedWidth(16), lvAdaptedWidth(13), lvAdaptedWidth(190), lvAdaptedWidth(22)));
    name->setText(NSLocalizedString("ptz_patrol_speed", ""));
    name->setFont(UIFont::systemFontOfSize(16));
    name->setTextColor(patrolNodesRgb(25, 31, 37));
    speedRow->addSubview(name);
    // Kept as a member so that modifyPatrolSpeed can change the text in place, without reloading
    // the table. It refers to the header built last.
    _speedLabel = UILabel::labelWithFrame(
        CGRectMake(width - lvAdaptedWidth(220), lvAdaptedWidth(13), lvAdaptedWidth(190), lvAdaptedWidth(22)));
    _speedLabel->setFont(UIFont::systemFontOfSize(14));
    _speedLabel->setTextAlignment(NSTextAlignmentRight);
    _speedLabel->setTextColor(patrolNodesRgb(153, 153, 153));
    _speedLabel->setText(_patrolModel ? speedTitle(_patrolModel->speed) : std::string());
    speedRow->addSubview(_speedLabel);
    auto mark = UIImageView::imageViewWithImage(UIImage::imageNamed("ptz_mark_icon"));
    // Before adaptation, the label ends 30 from the right edge, so the mark runs from 22 to 15
    // from that edge.
    mark->setFrame(CGRectMake(CGRectGetMaxX(_speedLabel->frame()) + lvAdaptedWidth(8), lvAdaptedWidth(18),
                              lvAdaptedWidth(7), lvAdaptedWidth(12)));
    speedRow->addSubview(mark);
    auto list = UILabel::labelWithFrame(
        CGRectMake(lvAdaptedWidth(16), CGRectGetMaxY(speedRow->frame()) + lvAdaptedWidth(5), lvAdaptedWidth(190), lvAdaptedWidth(22)));
    list->setText(NSLocalizedString("ptz_preset_list", ""));
    list->setFont(UIFont::systemFontOfSize(12));
    list->setTextColor(patrolNodesRgb(153, 153, 153));
    header->addSubview(list);
    return header;
}

long long SAPatrolNodesViewController::handleCallBackDataSuccess(const PlistValue& reply) {
    return SADevicePTZSendCmdRequest::changeStatus(reply);
}

void SAPatrolNodesViewController::speedButtonClick() {
    auto weak = NSWeak<SAPatrolNodesViewController>(this);
    SAActionSheetView::showWithButtonTitles(_speedTitleArray, [weak](NSInteger index) {
        auto page = weak.lock();
        // An index that matches no speed sends nothing.
        if (!page || index < 0 || size_t(index) >= page->_speedArray.size()) return;
        page->modifyPatrolSpeed(page->_speedArray[size_t(index)], page->_speedTitleArray[size_t(index)]);
    });
}

// Sends the new speed and leaves model and label alone until the reply is in. Speed and title are
// captured by value: title refers to an element of the page's own array, which may be gone by the
// time the device answers.
void SAPatrolNodesViewController::modifyPatrolSpeed(int speed, const std::string& title) {
    if (!_patrolModel) return;
    STProgressHUD::show();
    auto weak = NSWeak<SAPatrolNodesViewController>(this);
    SAPTZPageCommand::send(
        &SADevicePTZSendCmdRequest::devicePTZPatrolSetSpeedWithParame, _channelModel,
        {{"patrolid", PlistValue((long long)_patrolModel->patrolid)}, {"speed", PlistValue((long long)speed)}},
        [weak, speed, title](const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            // Any status other than 1000 counts as refused and leaves the old speed in the model
            // and on the label. The same HUD call shows both the failure and the success text.
            if (handleCallBackDataSuccess(reply) != 1000) {
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("save_fail", ""));
                return;
            }
            page->_patrolModel->speed = speed;
            if (page->_speedLabel) page->_speedLabel->setText(title);
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("save_success", ""));
        },
        [] { STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("save_fail", "")); });
}

// Checks the row, then builds the question from the node's number and name; a null node is asked
// about as number 0 with an empty name. Only the row goes on to the answer, not the node.
void SAPatrolNodesViewController::deleteRowAsked(NSInteger row) {
    if (!_patrolModel || row < 0 || size_t(row) >= _patrolModel->preset.size()) return;
    const auto& node = _patrolModel->preset[size_t(row)];
    const int number = node ? node->presetno : 0;
    const std::string name = node ? node->name : std::string();
    const std::string title = NSString::stringWithFormat(NSLocalizedString("ptz_delete_sure", ""), number, name);
    auto weak = NSWeak<SAPatrolNodesViewController>(this);
    SAAlertView::showWithTitle(title, "", {NSLocalizedString("cancel", ""), NSLocalizedString("sure", "")},
                               [weak, row](NSInteger index) {
        // Buttons are indexed in the order of the titles, so 1 is "sure"; every other index leaves
        // the node in place.
        if (index != 1) return;
        if (auto page = weak.lock()) page->deletePatrolNodeIndex(int(row));
    });
}

// The row doubles as the device's presetindex, so the model's order has to match the route's order
// on the device. The local node is removed only after a reply of 1000, at the same position that
// was sent.
void SAPatrolNodesViewController::deletePatrolNodeIndex(int row) {
    if (!_patrolModel) return;
    STProgressHUD::show();
    auto weak = NSWeak<SAPatrolNodesViewController>(this);
    SAPTZPageCommand::send(
        &SADevicePTZSendCmdRequest::devicePTZPatrolDelNodeWithParame, _channelModel,
        {{"patrolid", PlistValue((long long)_patrolModel->patrolid)}, {"presetindex", PlistValue((long long)row)}},
        [weak, row](const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            auto& nodes = page->_patrolModel->preset;
            // The list may have changed under the question; a position past it removes nothing.
            if (handleCallBackDataSuccess(reply) != 1000 || row < 0 || size_t(row) >= nodes.size()) {
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("third_alarm_delete_failed", ""));
                return;
            }
            // nodes refers to the model's own vector, so the removal is done on a copy that then
            // replaces it: with nodes A, B, C and row 1, the model ends up with A, C.
            auto kept = nodes;
            kept.erase(kept.begin() + row);
            page->_patrolModel->preset = std::move(kept);
            page->reloadAll();
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("mine_delete_success", ""));
            // The patrol rows show a node count, which is out of date until the list reloads.
            page->tellPatrolList();
        },
        [] { STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("third_alarm_delete_failed", "")); });
}

// The add page gets the same patrol object, not a copy, and this page as its delegate, so its
// report comes back through addNodeReloadCallBack. Everything is set before the push, and without
// a navigation controller the new page is simply released.
void SAPatrolNodesViewController::addNodeClick() {
    auto page = NSNew<SAPatrolAddNodeVC>();
    page->setChannelModel(_channelModel);
    page->setPatrolModel(_patrolModel);
    page->setPresetS(_presetS);
    page->setReloadDelegate(std::static_pointer_cast<SAPatrolNodesViewController>(shared_from_this()));
    page->setType(1);
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

// Reads the shared patrol again for this table and its empty state, then passes the news on so
// that the list's count follows.
void SAPatrolNodesViewController::addNodeReloadCallBack() {
    reloadAll();
    tellPatrolList();
}
