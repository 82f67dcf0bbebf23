/*
 * Builds a two-section table, a switch and three strength rows, over one stored mode dictionary,
 * and turns each user change into a copy of that dictionary with a new "WhiteLight". A change runs
 * from switchChanged or a row tap through setOpen and sendChange to a global queue, and the answer
 * returns on the main thread to changeAnswered. There, success stores the sent dictionary before
 * handing it back, and failure redraws from the stored one. The rows are therefore a view of the
 * stored dictionary, which stays untouched until the device accepts. loadForm has to run before
 * the light mode query, because it resets the permission that the query's answer decides.
 */
#include "alarm/settings/GYLightAlarmVC.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIScreen.h"
#include "alarm/settings/NBVLightAlermHeaderView.h"
#include "alarm/settings/NBVSetLightAlermCell.h"
#include "common/cells/GYListCell.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/NBVTimeOutTools.h"
#include "home/scene/SASceneReply.h"
#include "network/SAServiceRequestManager.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "settings/second/SASecondReply.h"

namespace {

// Seconds until the progress HUD of a change is taken down if no answer has stopped the counter.
constexpr int64_t kCounterSeconds = 20;
constexpr CGFloat kRowHeight = 50;
// Stands in for zero: a grouped table reads a height of 0 as a request for its default spacing, so
// a tiny positive value is what collapses a header or footer.
constexpr CGFloat kNoHeight = 0.01;

UIColor::Ptr pageGrey() { return UIColor::colorWithRed(242 / 255.0, 243 / 255.0, 245 / 255.0, 1); }

// The match is exact and needs a string. A mode that is missing or of another type does not
// refuse, so changes stay possible when the device reports nothing usable.
bool lightModeRefuses(const PlistValue& mode) {
    return mode.isString() && (mode.stringValue() == "AutoWhite" || mode.stringValue() == "SmartLight");
}

}  // namespace

// ---- The shared form ----

const std::vector<GYListSectionItem::Ptr>& GYLightAlarmForm::itemArr() {
    // Built on first use, so callers may come in any order; methods that read _openItem directly
    // rely on this having run.
    if (_itemArr.empty()) buildItems();
    return _itemArr;
}

void GYLightAlarmForm::buildItems() {
    _openItem = NSNew<GYListBaseItem>();
    // The row's tap handler is deliberately empty: didSelectRowAtIndexPath calls it for section 0,
    // and only the switch itself changes the setting.
    _openItem->initWithIcon("", NSLocalizedString("devset_dev_alarm_light", ""), "", "", nullptr, nullptr, nullptr,
                            [](const GYListBaseItem::Ptr&) {});
    _openItem->accessoryType = GYListBaseItem::AccessorySwitch;
    // The value put in ext serves twice: lightAlarmLabelContent compares it as text with the
    // stored strength to place the tick, and setOpen parses it into the number that is sent. It
    // must stay a plain decimal string.
    auto strength = [](const char* title, const char* subTitle, const char* value) {
        auto item = NSNew<GYListBaseItem>();
        item->initWithIcon("", NSLocalizedString(title, ""), "", subTitle ? NSLocalizedString(subTitle, "") : "",
                           nullptr, nullptr, nullptr);
        item->ext = value;
        return item;
    };
    auto first = NSNew<GYListSectionItem>();
    // The section holds the same object as _openItem, so setting switchIsOn there changes what the
    // row shows after the next reload.
    first->initWithTitle("", GYListSectionItem::Items{_openItem});
    auto second = NSNew<GYListSectionItem>();
    second->initWithTitle(NSLocalizedString("Light_effect_alarm_strength", ""),
                          GYListSectionItem::Items{strength("Light_effect_alarm_low", nullptr, "0"),
                                                   strength("Light_effect_alarm_middle", nullptr, "50"),
                                                   strength("Light_effect_alarm_Height", "Light_effect_alarm_Height_des", "100")});
    _itemArr = {first, second};
}

UITableView::Ptr GYLightAlarmForm::tableView() {
    if (_tableView) return _tableView;
    // The view starts under the opaque bars: the table fills it from its top to the screen's bottom.
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat bars = SASceneReply::barsHeight();
    _tableView = UITableView::tableViewWithFrame(CGRectMake(0, 0, screen.width, std::max<CGFloat>(0, screen.height - bars)),
                                                 UITableViewStyleGrouped);
    _tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    _tableView->setBackgroundColor(pageGrey());
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // Zero estimates turn off UIKit's self-sizing guesses, so the layout comes from the height
    // methods below and does not jump when the strength section opens or closes.
    _tableView->setEstimatedRowHeight(0);
    _tableView->setEstimatedSectionHeaderHeight(0);
    _tableView->setEstimatedSectionFooterHeight(0);
    // Dequeuing a cell by identifier and index path raises an exception for an unregistered
    // identifier, so both cell classes are registered before the table gets its data source.
    _tableView->registerClass<GYListCell>(GYListCell::reuseIdentifier);
    _tableView->registerClass<NBVSetLightAlermCell>(NBVSetLightAlermCell::kReuseIdentifier);
    _tableView->registerHeaderFooterClass<NBVLightAlermHeaderView>(NBVLightAlermHeaderView::kReuseIdentifier);
    return _tableView;
}

void GYLightAlarmForm::loadForm(const std::string& title, UIViewController& page) {
    // Changes are allowed until an answer names a refusing mode; a failed or unreadable query
    // leaves it that way.
    _isCanOpen = true;
    itemArr();
    page.setTitle(title);
    page.view()->setBackgroundColor(pageGrey());
    auto table = tableView();
    // The data source and delegate are set here and not in tableView(), since formSelf() needs a
    // page already owned by a shared pointer.
    auto self = formSelf();
    table->setDataSource(self);
    table->setDelegate(self);
    page.view()->addSubview(table);
}

void GYLightAlarmForm::OCTSetDevcieCallBack(const PlistValue& answer) {
    // The HUD goes first, so that none of the early returns below can leave it on screen.
    STProgressHUD::dismiss();
    if (!answer.isDictionary() || SASecondReply::errorcode(answer) != 0) return;
    if (answer["method"].stringValue() != "image_get_dncut_param") return;
    // The first good answer settles the question; later ones are ignored. Answers rejected above
    // do not count, so a later good one can still decide.
    if (_modeDecided) return;
    _modeDecided = true;
    _isCanOpen = !lightModeRefuses(answer["result"]["LightMode"]);
}

void GYLightAlarmForm::lightAlarmLabelContent(const PlistValue& whiteLight) {
    itemArr();
    if (whiteLight.isDictionary() && whiteLight.contains("bEnable")) {
        // Read as a number, so a stored true or any nonzero value turns the switch on.
        _openItem->switchIsOn = whiteLight["bEnable"].intValue() != 0;
        const PlistValue& stored = whiteLight["Strength"];
        // With no "Strength" key the low row is ticked. A stored 50 reads as "50" and ticks the
        // middle row, while a value such as 30 matches no ext and leaves all three rows unticked.
        const std::string strength = whiteLight.contains("Strength") ? stored.stringValue() : "0";
        for (const auto& item : *_itemArr[1]->itemArr) item->isSelect = item->ext == strength;
    } else {
        _openItem->switchIsOn = false;
    }
    // The number of strength rows depends on the switch, so the whole table is reloaded and not
    // just the switch row. Before the table exists the items alone are updated.
    if (_tableView) _tableView->reloadData();
}

void GYLightAlarmForm::switchChanged(const GYListBaseItem::Ptr& item, bool isOn) {
    if (_isCanOpen) {
        setOpen(isOn, std::nullopt);
        return;
    }
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("go_hight_set_light_mode", ""));
    // The control has already moved under the user's finger. The item gets the opposite of the
    // requested state, and the reload draws the switch back where it was.
    if (item) item->switchIsOn = !isOn;
    if (_tableView) _tableView->reloadData();
}

void GYLightAlarmForm::setOpen(bool on, const std::optional<std::string>& level) {
    auto weak = std::weak_ptr<GYLightAlarmForm>(formSelf());
    // Running out of time only hides the HUD. The command is not cancelled, so an answer arriving
    // later is still stored or reported as a failure.
    NBVTimeOutTools::sharedInstance()->fireWithInfo(PlistValue(std::string()), kCounterSeconds,
                                                    [](const PlistValue&) { STProgressHUD::dismiss(); });
    _holdsCounter = true;
    if (!typeIsOffered()) return;
    STProgressHUD::show();
    // This is a copy, so the stored dictionary keeps the old light until the device accepts, and
    // setFail can show it again.
    NSDictionary changed = selectedDictionary();
    const PlistValue stored = changed.count("WhiteLight") ? changed["WhiteLight"] : PlistValue();
    // A tapped row's level wins, then the stored strength, then 0. With 100 stored, tapping the
    // middle row sends 50, while just flipping the switch sends 100 again.
    PlistValue strength;
    if (level && !level->empty()) strength = PlistValue(static_cast<long long>(NSString::intValue(*level)));
    else if (stored.isDictionary() && stored.contains("Strength") && !stored["Strength"].isNull()) strength = stored["Strength"];
    // Nothing stored: the low strength the page shows for it, never a null the device cannot take.
    else strength = PlistValue(0LL);
    // The object is replaced, not merged: it leaves with exactly these two keys, while the mode's
    // other settings travel along unchanged.
    changed["WhiteLight"] = PlistValue::dictionary({{"bEnable", PlistValue(on)}, {"Strength", strength}});
    sendChange(std::move(changed));
}

bool GYLightAlarmForm::handleCallBackDataSuccess(const PlistValue& reply) {
    if (!reply.isDictionary()) return false;
    // The service code is optional, but if present it must be readable and either 0 or 1000.
    // Passing it is not enough, since the device's own answer is checked next.
    if (reply.contains("code")) {
        const std::optional<long long> code = SAServiceRequestManager::replyCode(reply);
        if (!code || (*code != 0 && *code != 1000)) return false;
    }
    const PlistValue answer = SASecondReply::answer(reply);
    if (!answer.isDictionary()) return false;
    const PlistValue& error = answer["error"];
    // An answer without an error code is a failure. It is tested separately so that the result
    // does not depend on what errorcode() gives for a missing value.
    if (!error.isDictionary() || !error.contains("errorcode")) return false;
    return SASecondReply::errorcode(answer) == 0;
}

void GYLightAlarmForm::changeAnswered(const NSDictionary& changed, const PlistValue* reply) {
    stopCounter();
    if (reply && handleCallBackDataSuccess(*reply)) {
        // Stored before setSuccessDic runs, so the opener's handler already finds the new
        // dictionary on this page when it is called.
        storeAccepted(changed);
        setSuccessDic(changed);
    } else {
        setFail();
    }
}

void GYLightAlarmForm::stopCounter() {
    // The counter is shared: one that another page armed since is that page's.
    if (!_holdsCounter) return;
    _holdsCounter = false;
    NBVTimeOutTools::sharedInstance()->invalidate();
}

void GYLightAlarmForm::setSuccessDic(const NSDictionary& changed) {
    if (_tableView) _tableView->reloadData();
    STProgressHUD::dismiss();
    handBack(changed);
    auto found = changed.find("WhiteLight");
    // Redrawn from the accepted dictionary, which sets the switch and, with it, whether the
    // strength rows are visible.
    lightAlarmLabelContent(found == changed.end() ? PlistValue() : found->second);
}

void GYLightAlarmForm::handBack(const NSDictionary& changed) {
    if (_lightAlarmVCHandler) _lightAlarmVCHandler(changed);
}

void GYLightAlarmForm::showStoredState() {
    const NSDictionary stored = selectedDictionary();
    auto found = stored.find("WhiteLight");
    lightAlarmLabelContent(found == stored.end() ? PlistValue() : found->second);
}

void GYLightAlarmForm::setFail() {
    showStoredState();
    STProgressHUD::dismiss();
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("devset_dev_Fail", ""));
}

std::function<void(const PlistValue*)> GYLightAlarmForm::onMain(std::weak_ptr<GYLightAlarmForm> weak,
                                                               std::function<void(GYLightAlarmForm&, const PlistValue*)> done) {
    // The callback is shared, so copies of the returned function, one each for success and
    // failure, use the same one.
    auto shared = std::make_shared<std::function<void(GYLightAlarmForm&, const PlistValue*)>>(std::move(done));
    return [weak, shared](const PlistValue* reply) {
        std::optional<PlistValue> copy;
        // The pointer is good only during the call, so the reply is copied before it may wait in
        // the main queue. A null pointer, meaning the request failed, stays null on the other
        // side.
        if (reply) copy = *reply;
        auto run = [weak, shared, copy = std::move(copy)] {
            // The form is looked up when the block runs, not when it is queued. If the page has
            // gone by then, the outcome is dropped.
            if (auto form = weak.lock()) (*shared)(*form, copy ? &*copy : nullptr);
        };
        if (NSThread::isMainThread()) run();
        else dispatch_async(dispatch_get_main_queue(), std::move(run));
    };
}

GYListBaseItem::Ptr GYLightAlarmForm::itemAt(const NSIndexPath& indexPath) {
    const auto& sections = itemArr();
    // Returns null for any index outside the sections or rows. It does not look at the switch, so
    // strength items are found even while their rows are hidden.
    if (indexPath.section < 0 || size_t(indexPath.section) >= sections.size()) return nullptr;
    const auto& rows = sections[size_t(indexPath.section)]->itemArr;
    if (!rows || indexPath.row < 0 || size_t(indexPath.row) >= rows->size()) return nullptr;
    return (*rows)[size_t(indexPath.row)];
}

NSInteger GYLightAlarmForm::numberOfSectionsInTableView(UITableView&) { return NSInteger(itemArr().size()); }

NSInteger GYLightAlarmForm::numberOfRowsInSection(UITableView&, NSInteger section) {
    if (section == 0) return 1;
    const auto& sections = itemArr();
    if (section < 0 || size_t(section) >= sections.size() || !sections[size_t(section)]->itemArr) return 0;
    // With the switch off the section stays but has no rows; with it on it has three.
    return _openItem->switchIsOn ? NSInteger(sections[size_t(section)]->itemArr->size()) : 0;
}

UITableViewCell::Ptr GYLightAlarmForm::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto item = itemAt(indexPath);
    // Taken from the visible row count: with the switch on, row 2 of the strength section is last
    // because 2 equals 3 - 1.
    const bool last = indexPath.row == numberOfRowsInSection(tableView, indexPath.section) - 1;
    if (indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<GYListCell>(
            tableView.dequeueReusableCellWithIdentifier(GYListCell::reuseIdentifier, indexPath));
        cell->setItem(item);
        cell->setIsLast(last);
        cell->mSwitch()->setAccessibilityIdentifier("lightAlarmSwitch");
        // The form owns the table, which owns its cells, so a strong reference in the cell's
        // handler would keep the page alive in a cycle.
        auto weak = std::weak_ptr<GYLightAlarmForm>(formSelf());
        cell->setListCellSwitchHandler([weak](const GYListBaseItem::Ptr& row, bool isOn) {
            if (auto form = weak.lock()) form->switchChanged(row, isOn);
        });
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<NBVSetLightAlermCell>(
        tableView.dequeueReusableCellWithIdentifier(NBVSetLightAlermCell::kReuseIdentifier, indexPath));
    cell->setItem(item);
    cell->setIsLast(last);
    cell->setAccessibilityIdentifier("lightAlarmStrength" + (item ? item->ext : std::string()));
    return cell;
}

CGFloat GYLightAlarmForm::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return kRowHeight; }

CGFloat GYLightAlarmForm::heightForHeaderInSection(UITableView&, NSInteger section) {
    if (section == 0) return 15;
    // With the switch off, the strength header collapses together with its rows, leaving no gap
    // where the section was.
    if (!_openItem || !_openItem->switchIsOn) return kNoHeight;
    const auto& sections = itemArr();
    const bool titled = section < NSInteger(sections.size()) && !sections[size_t(section)]->title.empty();
    return titled ? 45 : 15;
}

CGFloat GYLightAlarmForm::heightForFooterInSection(UITableView&, NSInteger) { return kNoHeight; }

UIView::Ptr GYLightAlarmForm::viewForHeaderInSection(UITableView& tableView, NSInteger section) {
    auto header = std::dynamic_pointer_cast<NBVLightAlermHeaderView>(
        tableView.dequeueReusableHeaderFooterViewWithIdentifier(NBVLightAlermHeaderView::kReuseIdentifier));
    // Set on each call, in both directions, because header views are reused between sections and
    // could carry over the other section's state.
    if (header) header->titleLabel()->setHidden(section == 0);
    return header;
}

UIView::Ptr GYLightAlarmForm::viewForFooterInSection(UITableView&, NSInteger) { return nullptr; }

void GYLightAlarmForm::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    auto item = itemAt(indexPath);
    if (!item) return;
    if (indexPath.section == 0) {
        if (item->listItemHandler) item->listItemHandler(item);
        return;
    }
    if (!_isCanOpen) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("go_hight_set_light_mode", ""));
        return;
    }
    // The tick moves at once, before the device answers. If the change fails, setFail puts it back
    // from the stored strength.
    for (const auto& row : *itemArr()[size_t(indexPath.section)]->itemArr) row->isSelect = false;
    item->isSelect = true;
    if (_tableView) _tableView->reloadData();
    // Choosing a strength also sends the light as enabled.
    setOpen(true, item->ext);
}

// ---- The second-generation form ----

void GYLightAlarmVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    loadForm(NSLocalizedString("devset_dev_alarm_light", ""), *this);
    getCurrentSet();
}

void GYLightAlarmVC::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // Runs on each appearance, so dictionaries set by the opener after loading, or while the page
    // was covered, are shown.
    showStoredState();
}

void GYLightAlarmVC::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    // Ends only the HUD timer. A change still under way can complete while the page is alive.
    stopCounter();
}

std::shared_ptr<GYLightAlarmForm> GYLightAlarmVC::formSelf() {
    // The cast goes to the concrete class first, because the view controller base and the form are
    // unrelated types; the conversion to the form is then implicit. It needs a page held by a
    // shared pointer, so it cannot be used during construction.
    return std::static_pointer_cast<GYLightAlarmVC>(shared_from_this());
}

void GYLightAlarmVC::getCurrentSet() {
    STProgressHUD::show();
    const NSDictionary command{
        {"method", "image_get_dncut_param"},
        {"param", PlistValue::dictionary({{"channelid", static_cast<long long>(_deviceModel ? _deviceModel->remoteChannel() : 0)}})}};
    auto done = onMain(formSelf(), [](GYLightAlarmForm& form, const PlistValue* reply) {
        if (reply) form.OCTSetDevcieCallBack(SASecondReply::answer(*reply));
        else STProgressHUD::dismiss();
    });
    SASecondVideoTRequest::secondSendDataWithModel(
        _deviceModel, command, [done](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) { done(&reply); },
        [done](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { done(nullptr); });
}

NSDictionary GYLightAlarmVC::selectedDictionary() const {
    switch (type()) {
    case 0: return _resultMuDic;
    case 1: return _hideResultDic;
    case 2: return _faceResultDic;
    case 3: return _areaLionResultDic;
    default: return {};
    }
}

NSDictionary GYLightAlarmVC::withChannel(NSDictionary changed) const {
    changed["channelid"] = PlistValue(static_cast<long long>(_deviceModel ? _deviceModel->remoteChannel() : 0));
    return changed;
}

void GYLightAlarmVC::sendChange(NSDictionary changed) {
    const int64_t kind = type();
    // Types 1 to 3 carry the channel inside the dictionary, so it is added before the captures
    // below; what is stored on success is then exactly what was sent. Type 0 gets its channel
    // outside the dictionary, in setMoveSenseDataParam.
    if (kind != 0) changed = withChannel(std::move(changed));
    auto answered = onMain(formSelf(), [changed](GYLightAlarmForm& form, const PlistValue* reply) {
        // changeAnswered is protected, so this class may call it only through its own type, not
        // through a plain form reference. The cast holds because formSelf() supplied the object.
        static_cast<GYLightAlarmVC&>(form).changeAnswered(changed, reply);
    });
    // The model, type and dictionary are captured here on the calling thread, so the background
    // block does not touch the page's members.
    auto model = _deviceModel;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [kind, model, changed, answered] {
        switch (kind) {
        case 0: setMoveSenseDataParam(model, changed, answered); break;
        case 1: setHideDataParam(model, changed, answered); break;
        case 2: setFacecgMouthDataParam(model, changed, answered); break;
        // Only type 3 gets here, since setOpen returns for types outside 0 to 3 before anything is
        // sent.
        default: setAreaLionDataParam(model, changed, answered); break;
        }
    });
}

void GYLightAlarmVC::storeAccepted(const NSDictionary& changed) {
    // Chosen by the type at the time of the answer, while the command used the type at sending, so
    // the type has to stay the same while a change is under way.
    switch (type()) {
    case 0: setResultMuDic(changed); break;
    case 1: setHideResultDic(changed); break;
    case 2: setFaceResultDic(changed); break;
    case 3: setAreaLionResultDic(changed); break;
    default: break;
    }
}

void GYLightAlarmVC::sendCommand(const SADeviceBaseModel::Ptr& model, const char* method, const NSDictionary& param, Done done) {
    SASecondVideoTRequest::secondSendDataWithModel(
        model, {{"method", method}, {"param", PlistValue(param)}},
        [done](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) { done(&reply); },
        [done](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { done(nullptr); });
}

void GYLightAlarmVC::setMoveSenseDataParam(const SADeviceBaseModel::Ptr& model, const NSDictionary& changed, Done done) {
    const long long channel = model ? model->remoteChannel() : 0;
    // The dictionary is nested under "md" with the channel beside it, so the stored motion
    // dictionary gains no "channelid" of its own. Without a model the channel is 0.
    sendCommand(model, "mdetect_set_param", {{"channelid", channel}, {"md", PlistValue(changed)}}, std::move(done));
}

void GYLightAlarmVC::setHideDataParam(const SADeviceBaseModel::Ptr& model, const NSDictionary& changed, Done done) {
    sendCommand(model, "ivp_hide_set_param", changed, std::move(done));
}

void GYLightAlarmVC::setFacecgMouthDataParam(const SADeviceBaseModel::Ptr& model, const NSDictionary& changed, Done done) {
    sendCommand(model, "ivp_facercg_set_param", changed, std::move(done));
}

void GYLightAlarmVC::setAreaLionDataParam(const SADeviceBaseModel::Ptr& model, const NSDictionary& changed, Done done) {
    sendCommand(model, "ivp_rl_set_param", changed, std::move(done));
}
