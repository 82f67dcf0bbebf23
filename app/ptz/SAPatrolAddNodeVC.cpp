/*
 * A tapped row becomes _presetModel and enables the button; the button opens the time question,
 * timeEntered checks the range, and _type decides which of two commands is sent. Both commands end
 * in closeAccepted when the reply's status is 1000; otherwise the page and the question stay open
 * for another try. The type and the presets have to be set before the view loads, because the
 * title and layout are worked out once from them. Handlers that may run after the page is gone
 * hold it weakly.
 */
#include "ptz/SAPatrolAddNodeVC.h"

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UINavigationController.h"
#include "common/hud/STProgressHUD.h"
#include "ptz/SADevicePTZSendCmdRequest.h"
#include "ptz/SAPTZPageCommand.h"
#include "ptz/SAPTZPatrolBar.h"
#include "ptz/SAPTZTimeAlert.h"
#include "ptz/SAPatrolAddNodeTableCell.h"

namespace {

const char* const kAddNodeCell = "SAPatrolAddNodeTableCell";

UIColor::Ptr addNodeRgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

// What differs between the two types. The strings are localization keys, looked up when shown, and
// least and most are both accepted values.
struct TypeTexts {
    const char* title;
    const char* question;
    const char* placeholder;
    int least, most;
    const char* outside;
};
const TypeTexts kPatrolNode{"ptz_patrol_add_preset", "ptz_set_stop_time", "ptz_input_stop_time", 5, 86400,
                            "ptz_patrol_add_node_error"};
const TypeTexts kGuard{"ptz_patrol_add_guard", "ptz_set_waitting_time", "ptz_input_waitting_time", 3, 65534,
                       "ptz_waitting_add_node_error"};

// Gives null for any type but 1 and 2, including the initial 0; the callers then stop before
// asking or sending anything.
const TypeTexts* textsOf(NSInteger type) { return type == 1 ? &kPatrolNode : type == 2 ? &kGuard : nullptr; }

using SAPTZPatrolBar::tallBottom;

}  // namespace

void SAPatrolAddNodeVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString(_type == 2 ? kGuard.title : kPatrolNode.title, ""));
    creatSubView();
}

void SAPatrolAddNodeVC::creatSubView() {
    const CGFloat width = view()->bounds().size.width;
    const bool none = _presetS.empty();
    // With presets, the table gives up the bar's height as well: 162 is 88 + 74 with a bottom safe
    // area, 108 is 64 + 44 without. With no presets the bar is hidden and the table takes its
    // space.
    const CGFloat tableHeight = lvScreenHeight() - (none ? (tallBottom() ? 88 : 64) : (tallBottom() ? 162 : 108));
    _tableView = UITableView::tableViewWithFrame(CGRectMake(0, 0, width, tableHeight), UITableViewStyleGrouped);
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->setBackgroundColor(addNodeRgb(247, 247, 248));
    _tableView->registerClass<SAPatrolAddNodeTableCell>(kAddNodeCell);
    // shared_from_this needs the page to be owned by a shared_ptr already, so this can't run from
    // a constructor.
    auto self = std::static_pointer_cast<SAPatrolAddNodeVC>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);
    _emptyState = EmptyStateView::emptyViewWithImage("ptz_patrol_no_preset", NSLocalizedString("ptz_set_noPreset", ""),
                                                     NSLocalizedString("ptz_set_noPresetDes", ""));
    _emptyState->setTitleOffset(-24);
    _emptyState->attachTo(_tableView);
    _emptyState->updateForItemCount(NSInteger(_presetS.size()));

    // The bar starts at the table's lower edge. It is made even when there are no presets and
    // merely hidden, so _addButton is set for the lines below.
    _addBackView = SAPTZPatrolBar::make(tableHeight, width, NSLocalizedString("sure", ""), _addButton);
    _addBackView->setHidden(none);
    view()->addSubview(_addBackView);
    _addButton->setTitleColor(addNodeRgb(153, 153, 153), UIControlStateDisabled);
    // Stays disabled until didSelectRowAtIndexPath has stored a preset.
    _addButton->setEnabled(false);
    auto weak = NSWeak<SAPatrolAddNodeVC>(this);
    _addButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->sureButtonClick();
    }, UIControlEventTouchUpInside, "sureButtonClick:");
}

UITableViewCell::Ptr SAPatrolAddNodeVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAPatrolAddNodeTableCell>(
        tableView.dequeueReusableCellWithIdentifier(kAddNodeCell, indexPath));
    const NSInteger row = indexPath.row;
    // The row check keeps an index outside the list from reading past the vector; such a row keeps
    // whatever it showed.
    if (cell && row >= 0 && size_t(row) < _presetS.size()) cell->setModel(_presetS[size_t(row)]);
    return cell;
}

CGFloat SAPatrolAddNodeVC::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return lvAdaptedWidth(90); }
CGFloat SAPatrolAddNodeVC::heightForHeaderInSection(UITableView&, NSInteger) { return lvAdaptedWidth(10); }

UIView::Ptr SAPatrolAddNodeVC::viewForHeaderInSection(UITableView& tableView, NSInteger) {
    auto header = UIView::viewWithFrame(CGRectMake(0, 0, tableView.bounds().size.width, lvAdaptedWidth(10)));
    header->setBackgroundColor(addNodeRgb(247, 247, 248));
    return header;
}

// Makes the choice exclusive by rewriting the flag on all presets, not just the tapped one. The
// whole table is reloaded because the previously marked row has to lose its mark too.
void SAPatrolAddNodeVC::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    const NSInteger row = indexPath.row;
    if (row < 0 || size_t(row) >= _presetS.size()) return;
    for (size_t i = 0; i < _presetS.size(); ++i)
        if (_presetS[i]) _presetS[i]->isAddNode = NSInteger(i) == row;
    _presetModel = _presetS[size_t(row)];
    _addButton->setEnabled(true);
    tableView.reloadData();
}

void SAPatrolAddNodeVC::sureButtonClick() { showTimeAlertModel(_presetModel); }

// The alert is kept in _timeAlertView because clearTellField, closeAccepted and viewWillDisappear
// act on it later. "cancel" just drops that reference, as the alert closes itself.
void SAPatrolAddNodeVC::showTimeAlertModel(const SAPresetModel::Ptr& preset) {
    const TypeTexts* texts = textsOf(_type);
    if (!preset || !texts) return;
    auto weak = NSWeak<SAPatrolAddNodeVC>(this);
    _timeAlertView = SAPTZTimeAlert::show(
        NSLocalizedString(texts->question, ""), NSLocalizedString(texts->placeholder, ""),
        [weak] { if (auto page = weak.lock()) page->clearTellField(); },
        [weak](const std::string& text) { if (auto page = weak.lock()) page->timeEntered(text); },
        [weak] { if (auto page = weak.lock()) page->_timeAlertView = nullptr; });
}

void SAPatrolAddNodeVC::clearTellField() { SAPTZTimeAlert::clearField(_timeAlertView); }

// Empty text is ignored without a message, while a number outside the range shows the type's
// error; the question stays open in both cases. For type 1, "4" is refused, and "5" and "86400"
// are accepted.
void SAPatrolAddNodeVC::timeEntered(const std::string& text) {
    const TypeTexts* texts = textsOf(_type);
    if (text.empty() || !texts || !_presetModel) return;
    // The platform's read saturates at the integer bounds, so ten nines are refused rather than wrapped.
    const int seconds = NSString::intValue(text);
    if (seconds < texts->least || seconds > texts->most) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(texts->outside, ""));
        return;
    }
    // The else branch can only be type 2, since textsOf has already turned away other types.
    if (_type == 1)
        addPatrolNode(_presetModel, seconds);
    else
        addGuardPreset(_presetModel, seconds);
}

// Extracts the status the reply handlers compare with 1000; any other value is treated as a failed
// save. Being static, it can be called in those handlers without the page.
long long SAPatrolAddNodeVC::handleCallBackDataSuccess(const PlistValue& reply) {
    return SADevicePTZSendCmdRequest::changeStatus(reply);
}

// Called once the models hold the new values, so the delegate reads current data. The alert is
// removed before the pop, and clearing the pointer leaves viewWillDisappear nothing to remove. The
// delegate is held weakly and skipped if it no longer exists.
void SAPatrolAddNodeVC::closeAccepted() {
    if (auto delegate = _reloadDelegate.lock()) delegate->addNodeReloadCallBack();
    if (_timeAlertView) _timeAlertView->removeFromSuperview();
    _timeAlertView = nullptr;
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("save_success", ""));
}

// Does nothing without a preset and a patrol. The request carries the patrol's id, the preset's
// number and the stay time; the local patrol gains its node in the reply handler.
void SAPatrolAddNodeVC::addPatrolNode(const SAPresetModel::Ptr& preset, int staySeconds) {
    if (!preset || !_patrolModel) return;
    STProgressHUD::show();
    auto weak = NSWeak<SAPatrolAddNodeVC>(this);
    SAPTZPageCommand::send(
        &SADevicePTZSendCmdRequest::devicePTZPatrolAddNodeWithParame, _channelModel,
        {{"patrolid", PlistValue((long long)_patrolModel->patrolid)},
         {"presetno", PlistValue((long long)preset->presetno)},
         {"staySeconds", PlistValue((long long)staySeconds)}},
        [weak, preset, staySeconds](const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            // The mark is removed whether or not the device accepted, as the flag sits on a preset
            // shared with other holders.
            preset->isAddNode = false;
            if (handleCallBackDataSuccess(reply) != 1000) {
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("save_fail", ""));
                return;
            }
            // The node is a new object, not the chosen preset itself, so the stay time belongs to
            // this node alone. One preset can then appear in a patrol several times with different
            // times, and the channel's own preset stays unchanged.
            auto node = NSNew<SAPresetModel>();
            node->presetno = preset->presetno;
            node->name = preset->name;
            node->staySeconds = staySeconds;
            auto nodes = page->_patrolModel->preset;
            nodes.push_back(node);
            page->_patrolModel->preset = std::move(nodes);
            page->closeAccepted();
        },
        [weak, preset] {
            // Clears the mark even when the page is gone, because the captured preset can outlive
            // it; the message is shown only while the page exists.
            preset->isAddNode = false;
            if (weak.lock()) STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("save_fail", ""));
        });
}

// Unlike the patrol command, this one names its parameters "preset" and "stayseconds", so the two
// lists can't be exchanged.
void SAPatrolAddNodeVC::addGuardPreset(const SAPresetModel::Ptr& preset, int staySeconds) {
    if (!preset || !_guardModel) return;
    STProgressHUD::show();
    auto weak = NSWeak<SAPatrolAddNodeVC>(this);
    SAPTZPageCommand::send(
        &SADevicePTZSendCmdRequest::devicePTZGuardSetWithParame, _channelModel,
        {{"preset", PlistValue((long long)preset->presetno)}, {"stayseconds", PlistValue((long long)staySeconds)}},
        [weak, preset, staySeconds](const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            // A refusal leaves the guard model and the mark as they were, so the same preset can
            // be sent again with another time.
            if (handleCallBackDataSuccess(reply) != 1000) {
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("save_fail", ""));
                return;
            }
            // The guard model is changed in place, so whoever shares the object sees the new time,
            // number and name by the time the delegate is called.
            page->_guardModel->stayseconds = staySeconds;
            page->_guardModel->preset = preset->presetno;
            page->_guardModel->presetName = preset->name;
            preset->isAddNode = false;
            page->closeAccepted();
        },
        [weak] {
            if (weak.lock()) STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("save_fail", ""));
        });
}

// The presets outlive this page, so a flag left set would show a row as chosen the next time the
// same list is displayed.
void SAPatrolAddNodeVC::back() {
    for (const auto& preset : _presetS)
        if (preset) preset->isAddNode = false;
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// Removes an open question however the page is left, since its handlers hold the page weakly and
// would do nothing once it is gone. After closeAccepted the pointer is already null and this step
// is skipped.
void SAPatrolAddNodeVC::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    if (_timeAlertView) _timeAlertView->removeFromSuperview();
    _timeAlertView = nullptr;
}
