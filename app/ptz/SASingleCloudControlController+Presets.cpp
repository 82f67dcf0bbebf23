// The PTZ page's preset tab: the abilities and presets read at load, the add dialog with its checks, adding,
// deleting (with the patrol nodes and the keep-watch position that named the preset) and calling up a preset,
// and the show-all toggle.
#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSString.h"
#include "MJExtension/MJExtension.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "ptz/SADevicePTZSendCmdRequest.h"
#include "ptz/SAPTZCommonTool.h"
#include "ptz/SASingleCloudControlController.h"

namespace {

std::string presetsText(const char* key) { return NSLocalizedString(key, ""); }

// Removes spaces and tabs at both ends and keeps those inside, so "  Gate 2 " becomes "Gate 2".
// Line breaks are not in this set.
std::string trimmedPresetName(const std::string& text) {
    return NSString::stringByTrimmingCharactersInSet(text, NSCharacterSet::whitespaceCharacterSet());
}

// The number a text of ASCII digits stands for; nothing for any other text or one past the limit, so that
// no sign, letter, fraction or overflow reads as a preset number.
std::optional<long long> digitsValue(const std::string& text, long long limit) {
    // The loop would read an empty text as 0, so it is turned away first.
    if (text.empty()) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Tested after each digit, so the value stops growing once it passes the limit and cannot
        // overflow: with a limit of 255, "2560" goes 2, 25, 256 and ends there. Leading zeros are
        // accepted, and "007" gives 7.
        if (value > limit) return std::nullopt;
    }
    return value;
}

constexpr NSTimeInterval kListAnimation = 0.3;

}  // namespace

// Builds the whole tab on first call and returns the same view afterwards. _contentHeight has to
// be set by then, because the list's first frame is worked out from it here.
const SAPresetPointView::Ptr& SASingleCloudControlController::preSetPointView() {
    if (_preSetPointView) return _preSetPointView;
    const CGFloat SW = UIScreen::mainScreen()->bounds().size.width;
    _preSetPointView = NSAlloc<SAPresetPointView>();
    _preSetPointView->init();
    _preSetPointView->addSubview(creatPTZView());
    const CGFloat top = CGRectGetMaxY(_preSetPointView->lineView()->frame());
    const auto& list = _preSetPointView->listView();
    // The list runs from the bottom of the separator line to 10 points short of _contentHeight:
    // with the line ending at 300 and a height of 600, it is 290 high.
    list->setFrame(CGRectMake(0, top, SW, _contentHeight - 10 - top));
    list->setDelegate(weakAs<SApresetListViewDelegate>());
    // The line and the list have to lie above the pad, because the show-all state stretches the
    // list over the whole panel.
    _preSetPointView->bringSubviewToFront(_preSetPointView->lineView());
    _preSetPointView->bringSubviewToFront(list);
    return _preSetPointView;
}

// ---- Reading ----

void SASingleCloudControlController::getPTZSetAbility() {
    const std::weak_ptr<SASingleCloudControlController> weak = weakAs<SASingleCloudControlController>();
    sendPTZCommand(&SADevicePTZSendCmdRequest::devicePTZAbilityGetWithParame, {}, [weak](const PlistValue& reply) {
        if (auto page = weak.lock()) page->_ptzAbility = handleSendCallBackData(reply);
    }, nullptr);
}

void SASingleCloudControlController::getPresets() {
    const std::weak_ptr<SASingleCloudControlController> weak = weakAs<SASingleCloudControlController>();
    sendPTZCommand(&SADevicePTZSendCmdRequest::devicePTZPresetsGetWithParame, {}, [weak](const PlistValue& reply) {
        auto page = weak.lock();
        if (!page) return;
        const PlistValue result(handleSendCallBackData(reply));
        auto presets = mj_objectArrayWithKeyValuesArray<SAPresetModel>(result["presetsList"]);
        // Positions in the list and in _presetsArray must agree, as refreshPresetList turns one
        // into the other, so nulls are removed first.
        std::erase(presets, nullptr);
        // The reading makes new objects, so a preset framed before no longer matches and the frame
        // disappears until one is called up again.
        page->_presetsArray = std::move(presets);
        page->refreshPresetList();
        // Status 0 is the layout of the short list, the one showAllAction returns to when its
        // button is not selected.
        page->preSetPointView()->listView()->updateLayoutWithStatus(0);
    }, nullptr);
}

// Gives the list the current presets and works out the frame's index again. Every change to
// _presetsArray has to be followed by this call, or the list and the frame go on showing the old
// positions.
void SASingleCloudControlController::refreshPresetList() {
    const auto& list = preSetPointView()->listView();
    list->setListArray(_presetsArray);
    // The frame marks a preset, not a place: after an add or a delete it stays on the same preset.
    std::optional<NSIndexPath> framed;
    // The search is by object: with presets 1, 2 and 3 and the frame on 3, deleting 1 moves the
    // frame from item 2 to item 1.
    if (auto located = _locatedPreset.lock()) {
        const auto found = std::find(_presetsArray.begin(), _presetsArray.end(), located);
        if (found != _presetsArray.end()) framed = NSIndexPath::indexPathForItem(NSInteger(found - _presetsArray.begin()), 0);
    }
    // Reached when nothing was framed or the framed preset has left the array; forgetting it here
    // keeps it from being looked for again.
    if (!framed) _locatedPreset.reset();
    list->setSelectedIndex(framed);
    list->refreshData();
}

// ---- Adding ----

void SASingleCloudControlController::addPresetAction() {
    const int max = maxPreset();
    if (long(_presetsArray.size()) > max) {
        tellUser("ptz_setttings_add_preset_error7");
        return;
    }
    // The proposed number fills both fields: 5 gives "5" as the number and a default name ending
    // in "(5)". The user can change either, so addPresetConfirmed checks them afresh.
    const int proposed = SAPTZCommonTool::sortPersetNumber(_presetsArray);
    const std::weak_ptr<SASingleCloudControlController> weak = weakAs<SASingleCloudControlController>();
    auto alert = SAAlertView::showWithTitleDesEditContentText(
        presetsText("ptz_set_addPresetPoint"), "", NSString::stringWithFormat("%d", proposed),
        NSString::stringWithFormat("%@(%d)", presetsText("ptz_preset_name"), proposed), 2147483647, 6,
        {presetsText("cancel"), presetsText("sure")}, [](const std::string&, const std::string&) {},
        [weak](NSInteger index, const SAAlertView::Text& number, const SAAlertView::Text& name) {
            auto page = weak.lock();
            if (!page) return;
            // The index follows the order of the button titles: 0 is cancel, 1 is confirm.
            if (index == 0) {
                page->_timeAlertView = nullptr;
                return;
            }
            if (index == 1) page->addPresetConfirmed(number.value_or(""), name.value_or(""));
        });
    // addPresetConfirmed can refuse the input and does not remove the dialog; presetAdded does
    // that once the device has taken the preset.
    alert->setNotAutoHidden(true);
    if (auto field = alert->inputTextField0()) {
        field->setUserInteractionEnabled(true);
        field->setKeyboardType(UIKeyboardTypeNumberPad);
        field->setBackgroundColor(UIColor::whiteColor());
    }
    // The keep-watch tab keeps its idle-time dialog in this same member, so the page tracks one
    // dialog at a time.
    _timeAlertView = alert;
}

// Checks in order for an empty number, its range, a number in use and an empty name, and reports
// only the first failure. True means that the command was sent, not that the device stored the
// preset.
bool SASingleCloudControlController::addPresetConfirmed(const std::string& numberText, const std::string& nameText) {
    const std::string number = trimmedPresetName(numberText);
    const std::string name = trimmedPresetName(nameText);
    const int max = maxPreset();
    if (number.empty()) {
        tellUser("ptz_preset_notNull");
        return false;
    }
    const auto value = digitsValue(number, max);
    // digitsValue covers the upper limit but lets 0 through, so the lower one is tested here. With
    // a maximum of 8, "0", "9" and "1.5" are refused and "08" is taken as 8.
    if (!value || *value < 1) {
        STProgressHUD::saas_otherShowErrorWithStatus(
            NSString::stringWithFormat(presetsText("ptz_preset_inputNumLimit"), max));
        return false;
    }
    const bool taken = std::any_of(_presetsArray.begin(), _presetsArray.end(),
                                   [&](const SAPresetModel::Ptr& preset) { return preset && preset->presetno == *value; });
    if (taken) {
        tellUser("ptz_preset_idexist");
        return false;
    }
    if (name.empty()) {
        tellUser("ptz_preset_ptzNameNull");
        return false;
    }
    addPresetWithNo(NSInteger(*value), name);
    return true;
}

// The callback copies number and name, since it runs after this call has returned. The page's list
// grows only there, through presetAdded.
void SASingleCloudControlController::addPresetWithNo(NSInteger no, const std::string& name) {
    sendPTZChange(&SADevicePTZSendCmdRequest::devicePTZPresetsSetWithParame,
                  {{"presetno", PlistValue(static_cast<long long>(no))}, {"name", PlistValue(name)}},
                  [no, name](SASingleCloudControlController& page) { page.presetAdded(no, name); }, "save_success",
                  "save_fail");
}

// Brings the page up to date without another reading. The new preset goes to the end whatever its
// number: adding 2 to 1 and 3 shows 1, 3, 2.
void SASingleCloudControlController::presetAdded(NSInteger no, const std::string& name) {
    auto preset = NSNew<SAPresetModel>();
    // addPresetConfirmed limits the number to an int maximum, so nothing is lost in the narrowing.
    preset->presetno = int(no);
    preset->name = name;
    _presetsArray.push_back(preset);
    // The array has just grown, so this brings the show-all button into view.
    upShowBtn()->setHidden(_presetsArray.empty());
    refreshPresetList();
    if (_timeAlertView) _timeAlertView->removeFromSuperview();
    _timeAlertView = nullptr;
}

// ---- Calling up and deleting ----

void SASingleCloudControlController::didSelectItemWithModel(const SAPresetModel::Ptr& model, const NSIndexPath& index) {
    actionPresetModel(model, index);
}

void SASingleCloudControlController::deletItemWithModel(const SAPresetModel::Ptr& model, const NSIndexPath& index) {
    const auto& list = preSetPointView()->listView();
    // Either sign is enough: the frame stands on the tapped place, or the located preset is this
    // object. The model is tested for null first, because an expired _locatedPreset also locks to
    // null and would compare equal.
    const bool framed = (list->selectedIndex() && *list->selectedIndex() == index) || (model && _locatedPreset.lock() == model);
    if (framed) {
        // The frame goes at the tap, before the device has answered.
        list->setSelectedIndex(std::nullopt);
        _locatedPreset.reset();
    }
    deletePresetModel(model);
}

void SASingleCloudControlController::actionPresetModel(const SAPresetModel::Ptr& model, const NSIndexPath&) {
    if (!model) return;
    sendPTZChange(
        &SADevicePTZSendCmdRequest::devicePTZPresetLocateWithParame,
        {{"presetno", PlistValue(static_cast<long long>(model->presetno))},
         {"movespeed", PlistValue(static_cast<long long>(kLocateSpeed))}},
        [model](SASingleCloudControlController& page) {
            // The tapped place held this preset; the list may have changed since, so the frame goes to
            // wherever the preset stands now.
            page._locatedPreset = model;
            // Turns the object into its present index; if the preset was deleted while the command
            // was under way, no frame is shown.
            page.refreshPresetList();
        },
        "ptz_cmd_open_success", "ptz_cmd_open_fail");
}

// The preset stays in the page's lists until the device has agreed; only then does presetDeleted
// clear it everywhere.
void SASingleCloudControlController::deletePresetModel(const SAPresetModel::Ptr& model) {
    if (!model) return;
    sendPTZChange(
        &SADevicePTZSendCmdRequest::devicePTZPresetDeleteWithParame,
        {{"presetno", PlistValue(static_cast<long long>(model->presetno))}},
        [model](SASingleCloudControlController& page) { page.presetDeleted(model); }, "mine_delete_success",
        "third_alarm_delete_failed",
        // The cell that asked for the delete shows its preset again.
        [](SASingleCloudControlController& page) { page.preSetPointView()->listView()->refreshData(); });
}

// Removes every use of the preset the page knows of: patrol nodes, the keep-watch position, then
// the preset itself. Nodes and the keep-watch setting are matched by number, the entry in
// _presetsArray by object.
void SASingleCloudControlController::presetDeleted(const SAPresetModel::Ptr& model) {
    bool patrolsChanged = false;
    for (const auto& patrol : _patrolsArray) {
        if (!patrol) continue;
        // Comparing sizes shows whether any node went, so the cruise tab is redrawn only for a
        // real change. A patrol over 1, 3, 1 that loses preset 1 keeps just 3.
        const size_t before = patrol->preset.size();
        std::erase_if(patrol->preset, [&](const SAPresetModel::Ptr& node) { return node && node->presetno == model->presetno; });
        patrolsChanged |= patrol->preset.size() != before;
    }
    if (patrolsChanged) cruiseView()->setPatrols(_patrolsArray);
    if (_guardModel && _guardModel->preset == model->presetno) {
        _guardModel->presetName.clear();
        // Numbers accepted by addPresetConfirmed start at 1, so 0 matches none of them. The empty
        // name makes the keep-watch tab ask for a preset before it offers the idle time.
        _guardModel->preset = 0;
        // The keep-watch tab shows the page's setting again.
        addNodeReloadCallBack();
    }
    // model refers to the callback's own copy, not to an element of the array, so it stays valid
    // while erase shifts the elements.
    std::erase(_presetsArray, model);
    refreshPresetList();
}

// ---- Show all ----

void SASingleCloudControlController::showAllAction() {
    // The button's selected state is the only record of whether the list is expanded.
    auto toggle = upShowBtn();
    toggle->setSelected(!toggle->isSelected());
    changeCollectionViewFrameWithStatus(toggle->isSelected() ? 1 : 0);
}

void SASingleCloudControlController::changeCollectionViewFrameWithStatus(NSInteger status) {
    const CGFloat SW = UIScreen::mainScreen()->bounds().size.width;
    const auto& panel = preSetPointView();
    const auto& list = panel->listView();
    const auto& line = panel->lineView();
    const CGFloat top = CGRectGetMaxY(line->frame());
    const CGFloat height = _contentHeight - 10;
    if (status == 1) {
        // The line is hidden before the list grows over its place, and shown again only when the
        // list has come back down.
        line->setHidden(true);
        UIView::animateWithDuration(kListAnimation, [list, SW, height] { list->setFrame(CGRectMake(0, 0, SW, height)); });
        list->updateLayoutWithStatus(1);
        return;
    }
    // The completion runs after the animation, when the views may be gone, so it holds them
    // weakly.
    const std::weak_ptr<SAPresetListView> weakList = list;
    const std::weak_ptr<UIView> weakLine = line;
    // The list slides down at full height and is cut only afterwards, so that no gap opens below
    // it on the way. With the line ending at 300 and a height of 600, it moves to 300 still 600
    // high, then shrinks to 300.
    UIView::animateWithDuration(
        kListAnimation, [list, SW, top, height] { list->setFrame(CGRectMake(0, top, SW, height)); },
        [weakList, weakLine, SW, top, height, status](bool) {
            auto shown = weakList.lock();
            if (auto separator = weakLine.lock()) separator->setHidden(false);
            if (!shown) return;
            shown->setFrame(CGRectMake(0, top, SW, height - top));
            shown->updateLayoutWithStatus(status);
        });
}
