/*
 * Builds and runs the settings page of one camera, recorder channel or whole recorder. The model's
 * facts go into a shared dictionary that the rows read, the plist table is trimmed by abilities
 * and state into the sections on show, and a group of requests then fills in the rest before one
 * redraw. Four dictionaries are the shared state: replies and switches write them, and reloading
 * the table makes the change visible. Rows must be built before the requests start, since the
 * requests take the serial and channel from those facts. A reply with the offline code at any
 * stage swaps in a shorter layout rebuilt from the untrimmed table.
 */
#include "settings/SADeviceSetVC.h"
#include "settings/SANimbravaOneSetController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSData.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "MJExtension/MJExtension.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "adddevice/SAReadyConfigVC.h"
#include "alarm/settings/SADeviceAlarmOutputSetVC.h"
#include "alarm/settings/SADeviceDeployVC.h"
#include "common/alerts/QZCAlertHelper.h"
#include "common/alerts/SAAlertManager.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "home/SADeviceModel.h"
#include "home/scene/SADeviceSceneSetVC.h"
#include "home/scene/SASceneReply.h"
#include "messages/model/SAMessageTools.h"
#include "network/SANotificationNames.h"
#include "network/SARequestManager.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "network/devicelink/SAPreConnect.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "settings/cloud/SADeviceAdvancedSetVC.h"
#include "settings/cloud/SADeviceRecordModelVC.h"
#include "settings/cloud/SADeviceStorageDetailVC.h"
#include "settings/general/SADeviceAbilityVC.h"
#include "settings/general/SADeviceSetDetailCell.h"
#include "settings/general/SADeviceSetNameCell.h"
#include "settings/general/SADeviceSetSummary.h"
#include "settings/general/SADeviceSetTable.h"
#include "settings/general/SADeviceUpgradeVC.h"
#include "settings/general/SAEditDeviceNameVC.h"
#include "settings/transfer/SADeviceTransferViewController.h"
#include "settings/wifi/SAWIFIConfigViewC.h"

namespace {

using Task = std::shared_ptr<NSURLSessionDataTask>;

constexpr int64_t kDeviceSetSuccess = 1000;
constexpr int64_t kDeviceSetOffline = 3004;
constexpr int64_t kUnsupported = 3008;
const char* const kDeviceSetNameCell = "SADeviceSetNameCell";
const char* const kDeviceSetDetailCell = "SADeviceSetDetailCell";

UIColor::Ptr deviceSetHex(const char* text) { return LVColor::lv_colorWithHexString(text); }

std::string deviceSetLocalized(const std::string& key) { return key.empty() ? key : NSLocalizedString(key, ""); }

SADeviceSetVC::Sections readTable(const char* name) { return SADeviceSetTable::readTable(name); }

// One match is enough, so callers list abilities that each justify the same row or request.
bool holdsAny(const SADeviceBaseModel::Abilities& list, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (SADeviceBaseModel::hasAbility(list, name)) return true;
    return false;
}

PlistValue abilityList(const SADeviceBaseModel::Abilities& list) {
    // The rows' dictionary holds plist values, so the ability names are rewrapped as a plist array
    // in their original order.
    PlistValue::Array items;
    for (const auto& name : list) items.emplace_back(name);
    return PlistValue(std::move(items));
}

// The reply's envelope; nil when it is none (a reply without a code).
std::shared_ptr<SABaseModel> envelopeOf(const PlistValue& reply, bool command) {
    auto model = SASceneReply::envelope(reply);
    // Command replies have their envelope converted before the code is read, so the flag must
    // match the request class that was used. A null envelope skips the conversion and is returned
    // as null, which callers test for.
    return model && command ? SADeviceSendCmdRequest::changeBaseModel(model) : model;
}

// Status 0 alone counts here, while the end of the opening load shows the network error for -1 as
// well.
bool unreachable() { return SARequestManager::sharedManager()->status() == 0; }

}  // namespace

const std::map<std::string, SADeviceSetVC::PageMaker>& SADeviceSetVC::pageMakers() {
    // The pages a row may name; later pages join as they come.
    static const std::map<std::string, PageMaker> makers = {
        {"SADeviceAbilityVC", SADeviceSetTable::pageMaker<SADeviceAbilityVC>()},
        {"SAWIFIConfigViewC", SADeviceSetTable::pageMaker<SAWIFIConfigViewC>()},
        {"SADeviceUpgradeVC", SADeviceSetTable::pageMaker<SADeviceUpgradeVC>()},
        {"SAEditDeviceNameVC", SADeviceSetTable::pageMaker<SAEditDeviceNameVC>()},
        {"SADeviceSceneSetVC", SADeviceSetTable::pageMaker<SADeviceSceneSetVC>()},
        {"SADeviceAdvancedSetVC", SADeviceSetTable::pageMaker<SADeviceAdvancedSetVC>()},
        {"SADeviceRecordModelVC", SADeviceSetTable::pageMaker<SADeviceRecordModelVC>()},
        {"SADeviceStorageDetailVC", SADeviceSetTable::pageMaker<SADeviceStorageDetailVC>()},
        {"SADeviceAlarmOutputSetVC", SADeviceSetTable::pageMaker<SADeviceAlarmOutputSetVC>()},
        {"SADeviceDeployVC", SADeviceSetTable::pageMaker<SADeviceDeployVC>()},
    };
    return makers;
}

// ---- Rows ----

bool SADeviceSetVC::isBelongToRecorder() const { return _channelModel && _channelModel->isBelongtoNVR; }

// Looks up with find, so asking for an absent fact gives empty text and leaves the shared
// dictionary unchanged.
std::string SADeviceSetVC::fact(const char* key) const {
    auto found = _parames->find(key);
    return found == _parames->end() ? std::string() : found->second.stringValue();
}

// The facts keep the channel id as text but the requests carry a number, so "3" goes out as 3.
PlistValue SADeviceSetVC::channelNumber() const {
    return PlistValue(static_cast<long long>(NSString::intValue(fact("channelId"))));
}

// Both sides of the comparison are localised text, so callers must pass the title through the same
// lookup. Null rows are skipped.
void SADeviceSetVC::safeRemoveData(const std::string& title, std::vector<SADeviceSetModel::Ptr>& section) {
    for (auto it = section.begin(); it != section.end(); ++it)
        if (*it && deviceSetLocalized((*it)->title) == title) {
            // Erasing invalidates the iterator, so the search has to end here. A second row with
            // the same title would stay.
            section.erase(it);
            return;
        }
}

// Needs a channel model, which viewDidLoad checks first. It writes the facts, ties the rows to the
// shared dictionaries, then picks the layout: all rows for a recorder, the offline set, or the
// table trimmed by abilities.
void SADeviceSetVC::buildRows() {
    _sources.clear();
    _plists.clear();
    const auto& model = *_channelModel;
    const bool recorder = model.isNVR;
    NSDictionary& p = *_parames;
    // A whole recorder is described by its device fields and anything else by its channel fields;
    // the online state below follows the same split.
    p["deviceType"] = PlistValue(recorder ? model.deviceType : model.channelType);
    p["deviceSn"] = PlistValue(model.deviceSn);
    p["channelId"] = PlistValue(model.channelId);
    // The name the card shows: a stand-alone camera's is its device's, a recorder channel's its own.
    p["deviceName"] = PlistValue(model.mName());
    p["ability"] = abilityList(model.ability);
    p["channelAbility"] = abilityList(model.channelAbility);
    p["onlineState"] = PlistValue(recorder ? model.onlineState == "ONLINE" : model.channelState == "ONLINE");
    p["privateEnable"] = PlistValue(model.enable);
    _plists = readTable(recorder ? "NVRDeviceinfo" : "Deviceinfo");
    for (auto& section : _plists)
        for (auto& row : section) {
            if (!row) continue;
            // Rows hold the page's own dictionaries, not copies. A reply merged into one of them
            // later is therefore seen by the rows without rebuilding them, and a table reload is
            // enough.
            row->dict = _parames;
            row->mdetectDict = _mdetectDict;
            row->perimeterDict = _perimeterDict;
            row->hideDict = _hideDict;
        }
    // A recorder's table is shown uncut, even when its state is not ONLINE. It changes to the
    // offline layout later, if a reply says so.
    if (recorder) {
        _sources = _plists;
        return;
    }
    if (_plists.empty()) return;
    // Just the exact text OFFLINE leads here. A channel in some third state has onlineState stored
    // as false but still gets the full, trimmed layout.
    if (model.channelState == "OFFLINE") {
        // Set here as well as further down because this branch returns before the later assignment
        // is reached.
        if (isBelongToRecorder()) p["isBelongtoNVR"] = PlistValue(1);
        offLineAction();
        return;
    }
    // The cuts are made on a copy so that _plists stays complete for offLineAction, which picks
    // from it by section number. The row objects themselves are shared between the two lists.
    Sections shown = _plists;
    // A section number past the end of the table is ignored, so a shorter plist does no harm.
    // Sections are counted from 0.
    const auto cut = [&shown](size_t section, const char* title) {
        if (section < shown.size()) safeRemoveData(deviceSetLocalized(title), shown[section]);
    };
    const auto& abilities = model.channelAbility;
    cut(4, "device_private_mode");
    if (!holdsAny(abilities, {"coveralarm"})) cut(3, "device_video_cover");
    // Any of the three detection abilities keeps the row. A stand-alone camera with just
    // "motiondetect" keeps device_intell_deploy, but loses device_video_cover for want of
    // "coveralarm" and device_alarm_outputSet for want of "alarmsound".
    if (!holdsAny(abilities, {"motiondetect", "peopledetect", "intelligent"})) cut(3, "device_intell_deploy");
    // A recorder's channel loses its storage, alarm output, network and version rows whatever its
    // abilities are. Removal goes by title and not by row number, so the order of the cuts does
    // not matter.
    if (isBelongToRecorder()) {
        p["isBelongtoNVR"] = PlistValue(1);
        cut(2, "device_storage_card");
        cut(3, "device_alarm_outputSet");
        cut(4, "device_net_setconfig");
        cut(1, "device_set_version");
    } else {
        // The Wi-Fi row stays: it is the way to the router change (and, offline, to provisioning again).
        if (!holdsAny(abilities, {"alarmsound"})) cut(3, "device_alarm_outputSet");
    }
    _sources = std::move(shown);
}

// Starts from the untrimmed _plists, so it gives the same result whether the page was fully shown
// or already offline, and calling it twice is harmless.
void SADeviceSetVC::offLineAction() {
    _offline = true;
    Sections shown;
    if (!_plists.empty()) shown.push_back(_plists.front());
    const bool recorder = _channelModel && (_channelModel->isNVR || _channelModel->isBelongtoNVR);
    // A recorder or one of its channels keeps the first section alone. A stand-alone camera also
    // keeps section 4, without two of its rows, so that its network row stays within reach; the
    // size test needs at least five sections.
    if (!recorder && _plists.size() > 4) {
        auto section = _plists[4];
        for (const char* title : {"device_high_set", "device_private_mode"})
            safeRemoveData(deviceSetLocalized(title), section);
        shown.push_back(std::move(section));
    }
    _sources = std::move(shown);
    // The table does not exist yet when buildRows calls this for a camera that is offline from the
    // start; setupView then creates it over the sections already chosen.
    if (_tableView) _tableView->reloadData();
}

// Null for a position outside the shown sections, which didSelectRow takes as nothing to open.
SADeviceSetModel::Ptr SADeviceSetVC::rowAt(const NSIndexPath& indexPath) const {
    if (indexPath.section < 0 || size_t(indexPath.section) >= _sources.size()) return nullptr;
    const auto& section = _sources[size_t(indexPath.section)];
    return indexPath.row >= 0 && size_t(indexPath.row) < section.size() ? section[size_t(indexPath.row)] : nullptr;
}

// Compares the raw text key, unlike safeRemoveData, which compares localised text. It searches the
// shown sections, so a row that was cut is not found.
SADeviceSetModel::Ptr SADeviceSetVC::rowTitled(const std::string& title) const {
    for (const auto& section : _sources)
        for (const auto& row : section)
            if (row && row->title == title) return row;
    return nullptr;
}

// ---- The page ----

void SADeviceSetVC::viewDidLoad() {
    SADeviceSetBaseVC::viewDidLoad();
    // Without a model there are no rows, no table and no requests, which is one reason other
    // methods test _tableView before using it.
    if (!_channelModel) return;
    // The order matters: this fills deviceSn and channelId, which groupRequest reads, and it
    // chooses the sections before the table asks for them.
    buildRows();
    setupView();
    groupRequest();
}

void SADeviceSetVC::viewWillAppear(bool animated) {
    SADeviceSetBaseVC::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
    hiddenNaviBarLine();
}

void SADeviceSetVC::setupView() {
    setTitle(NSLocalizedString("device_set_name", ""));
    view()->setBackgroundColor(deviceSetHex("#ffffff"));
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat bars = SASceneReply::barsHeight();
    // The table gets the screen height less the bars, held at 0 or more so that the frame never
    // has a negative height.
    _tableView = UITableView::tableViewWithFrame(CGRectMake(0, 0, screen.width, std::max<CGFloat>(0, screen.height - bars)),
                                                 UITableViewStylePlain);
    _tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    SASceneReply::stylePlainTable(*_tableView);
    _tableView->setBackgroundColor(deviceSetHex("#F6F7FA"));
    _tableView->setContentInset(UIEdgeInsetsMake(0, 0, 100, 0));
    // Both identifiers must be registered before the first dequeue, and cellForRowAtIndexPath asks
    // for these same two names.
    _tableView->registerClass<SADeviceSetNameCell>(kDeviceSetNameCell);
    _tableView->registerClass<SADeviceSetDetailCell>(kDeviceSetDetailCell);
    // shared_from_this needs the page to be owned by a shared pointer already, so it must not be
    // created on the stack.
    auto self = std::static_pointer_cast<SADeviceSetVC>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    // A recorder's channel has no footer, so deletion and transfer are offered for a stand-alone
    // camera or a whole recorder.
    if (!isBelongToRecorder()) {
        // The height follows from the two buttons: the first covers 10 to 54, a gap of 10 follows,
        // and the second covers 64 to 108. Moving or adding a button means changing this number
        // too.
        _footView = UIView::viewWithFrame(CGRectMake(0, 0, screen.width, 108));
        _footView->setBackgroundColor(deviceSetHex("#F6F7FA"));
        // The page owns the footer and the footer its buttons, so a strong reference in their
        // handlers could keep the page alive in a cycle.
        auto weak = NSWeak<SADeviceSetVC>(this);
        auto remove = SASceneReply::textButton(CGRectMake(0, 10, screen.width, 44), NSLocalizedString("delete", ""), "#46B2FF",
                                               17, [weak] {
            if (auto page = weak.lock()) page->deleteClick();
        }, "deleteClick:");
        remove->setBackgroundColor(UIColor::whiteColor());
        remove->setTag(1);
        _footView->addSubview(remove);
        auto transfer = SASceneReply::textButton(CGRectMake(0, 64, screen.width, 44), NSLocalizedString("device_set_trans", ""),
                                                 "#46B2FF", 17, [weak] {
            if (auto page = weak.lock()) page->transferClick();
        }, "transferClick:");
        transfer->setBackgroundColor(UIColor::whiteColor());
        transfer->setTag(2);
        _footView->addSubview(transfer);
        _tableView->setTableFooterView(_footView);
    }
    view()->addSubview(_tableView);
}

NSInteger SADeviceSetVC::numberOfRowsInSection(UITableView&, NSInteger section) {
    return section >= 0 && size_t(section) < _sources.size() ? NSInteger(_sources[size_t(section)].size()) : 0;
}

UITableViewCell::Ptr SADeviceSetVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto row = rowAt(indexPath);
    // The detail cell is the fallback for a null row and for any cell name other than the name
    // cell's.
    const std::string identifier = row && row->cell == kDeviceSetNameCell ? kDeviceSetNameCell : kDeviceSetDetailCell;
    auto cell = std::dynamic_pointer_cast<SADeviceInfoBaseCell>(tableView.dequeueReusableCellWithIdentifier(identifier, indexPath));
    if (!cell) return cell;
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    cell->setDelegate(std::static_pointer_cast<SADeviceSetVC>(shared_from_this()));
    cell->setModel(row);
    return cell;
}

CGFloat SADeviceSetVC::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return SADeviceSetTable::rowHeight(_sources, indexPath);
}

CGFloat SADeviceSetVC::heightForHeaderInSection(UITableView&, NSInteger section) {
    return SADeviceSetTable::headerHeight(_sources, section);
}

UIView::Ptr SADeviceSetVC::viewForHeaderInSection(UITableView&, NSInteger section) {
    return SADeviceSetTable::sectionHeader(_sources, section, true);
}

void SADeviceSetVC::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) { didSelectRow(rowAt(indexPath)); }

void SADeviceSetVC::didSelectRow(const SADeviceSetModel::Ptr& row) {
    if (!row) return;
    // An empty or unknown page name in the row yields no page, which is how a row that opens
    // nothing is handled.
    auto page = SADeviceSetTable::makePage(pageMakers(), row->vc);
    if (!page) return;
    if (std::dynamic_pointer_cast<SAEditDeviceNameVC>(page)) {
        // The rename page gets a copy of the facts that names the road to the device.
        NSDictionary copy = *row->dict;
        copy["accessProtocol"] = PlistValue("PUBLICCLOUD");
        // From here on this row has its own dictionary while the other rows still share _parames.
        // A new name written by the rename page therefore has to be carried back by the block
        // below.
        row->dict = std::make_shared<NSDictionary>(std::move(copy));
    }
    page->setSetModel(row);
    auto weak = NSWeak<SADeviceSetVC>(this);
    std::weak_ptr<SADeviceSetModel> weakRow = row;
    // The opened page answers with a text code: "1" takes over the name and refreshes, "3" changes
    // to the offline layout, and anything else just redraws the table. Page and row are held
    // weakly, so a late answer to a closed page does nothing.
    page->setRefreshVoidBlock([weak, weakRow](const std::string& text) {
        auto self = weak.lock();
        if (!self) return;
        if (text == "1") {
            auto opened = weakRow.lock();
            const std::string name = opened ? opened->fact("deviceName").stringValue() : std::string();
            if (!name.empty()) {
                // The model is updated along with the shared facts so that the two agree; an empty
                // name changes neither.
                self->_channelModel->updateName(name);
                (*self->_parames)["deviceName"] = PlistValue(name);
            }
            self->refreshView();
        } else if (text == "3") {
            self->offLineAction();
        } else if (self->_tableView) {
            self->_tableView->reloadData();
        }
    });
    auto navigation = navigationController();
    if (!navigation) return;
    // _isNotOnline records an offline reply, while _offline is set by every way into the offline
    // layout, including a camera that was offline when the page opened. The page made above is
    // dropped in favour of this one.
    if (std::dynamic_pointer_cast<SAWIFIConfigViewC>(page) && (_isNotOnline || _offline)) {
        // An offline camera cannot be told a new router: it is brought onto a network again.
        auto ready = NSNew<SAReadyConfigVC>();
        ready->deviceSn = row->fact("deviceSn").stringValue();
        navigation->pushViewController(ready, true);
        return;
    }
    navigation->pushViewController(page, true);
}

void SADeviceSetVC::refreshView() {
    if (_tableView) _tableView->reloadData();
    if (refreshRequestBlock()) refreshRequestBlock()("");
}

// ---- The opening load ----

void SADeviceSetVC::leaveGroup() {
    // _group is cleared once the load has ended, and leaving a null group would crash. While a
    // load runs, each enter must be matched by exactly one leave.
    if (_group) dispatch_group_leave(_group);
}

void SADeviceSetVC::showCodeError(int64_t code, const std::string& msg) const {
    // The app's own text for the code wins; the service's message is shown when there is none.
    const std::string text = SAMessageTools::getCodeMessageWithCode(code);
    STProgressHUD::saas_otherShowErrorWithStatus(text.empty() ? msg : text);
}

void SADeviceSetVC::wentOffline() {
    // Tells the end of the load to show the offline message once more. offLineAction by itself
    // changes the layout without setting this flag.
    _isNotOnline = true;
    offLineAction();
}

// Collects the requests that apply to this device, enters the group for all of them, then sends
// them side by side. Each reply writes into the shared dictionaries, and the last one to leave the
// group triggers the closing redraw.
void SADeviceSetVC::groupRequest() {
    _group = dispatch_group_create();
    STProgressHUD::show();
    auto weak = NSWeak<SADeviceSetVC>(this);
    const NSDictionary where{{"deviceSn", PlistValue(fact("deviceSn"))}, {"channelId", channelNumber()}};
    NSDictionary command = where;
    // Commands name the channel twice: as channelId beside the serial, and as channelid inside
    // param.
    command["param"] = NSDictionary{{"channelid", channelNumber()}};
    const bool camera = _channelModel->channelType == "IPC";
    // The same three abilities decide in buildRows whether the detection row is shown, so the two
    // lists need to change together.
    const bool motion = holdsAny(_channelModel->channelAbility, {"motiondetect", "peopledetect", "intelligent"});

    // Each reply: its envelope handed to `read` on the main queue, then the load's share left.
    using Read = std::function<void(SADeviceSetVC&, const std::shared_ptr<SABaseModel>&)>;
    // Wraps a reader into a success and a failure handler. While the page exists both leave the
    // group once, even when the reply has no envelope and the reader is skipped; otherwise the
    // progress display would never close.
    const auto answer = [weak](bool isCommand, Read read) {
        SARequestSuccess success = [weak, isCommand, read](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            if (auto model = envelopeOf(reply, isCommand)) read(*page, model);
            page->leaveGroup();
        };
        // A failed request shows nothing itself; the closing step checks the network state once
        // for the whole load.
        SARequestFail fail = [weak](const Task&, const NSError&) {
            if (auto page = weak.lock()) page->leaveGroup();
        };
        return std::make_pair(std::move(success), std::move(fail));
    };
    struct Load {
        void (*operation)(const NSDictionary&, SARequestSuccess, SARequestFail);
        NSDictionary parame;
        bool command;
        Read read;
    };
    std::vector<Load> loads;
    loads.push_back({SAHomeModuleRequest::getDeviceVersionWithParame, where, false, [](SADeviceSetVC& page, const auto& model) {
        if (model->code() == kDeviceSetSuccess) {
            for (const char* key : {"currentVersion", "latestVersion", "isNeedUpgrade"})
                if (model->data().isDictionary() && !model->data()[key].isNull()) (*page._parames)[key] = model->data()[key];
            return;
        }
        page.showCodeError(model->code(), model->msg());
        if (model->code() == kDeviceSetOffline) page.wentOffline();
    }});
    loads.push_back({SADeviceSendCmdRequest::getDeviceStorageWithParame, where, true, [](SADeviceSetVC& page, const auto& model) {
        if (model->code() == kDeviceSetSuccess) {
            const PlistValue& disks = model->data().isDictionary() ? model->data()["disk"] : PlistValue::null();
            // A reply with one disk stores storage "1" and the list; an empty or missing list
            // stores "0" and leaves storageArray untouched.
            const bool any = disks.isArray() && disks.count() > 0;
            (*page._parames)["storage"] = PlistValue(any ? "1" : "0");
            if (any) (*page._parames)["storageArray"] = disks;
            return;
        }
        page.showCodeError(model->code(), model->msg());
        if (model->code() == kDeviceSetOffline) page.wentOffline();
    }});
    if (camera) {
        loads.push_back({SAHomeModuleRequest::getDeviceRecordTypeWithParame, where, false, [](SADeviceSetVC& page, const auto& model) {
            if (model->code() == kDeviceSetSuccess) {
                const PlistValue& type = model->data().isDictionary() ? model->data()["type"] : PlistValue::null();
                (*page._parames)["recordType"] = PlistValue(type.isString() ? type.stringValue() : std::string());
                return;
            }
            if (model->code() == kUnsupported) {
                // The size tests matter because another reply may already have changed to the
                // offline layout, which has at most two sections, so index 2 would not exist.
                if (page._sources.size() > 2 && page._sources[2].size() >= 2) page._sources[2][1]->rightTitle = "device_no_support";
                return;
            }
            // Recording type errors take their text from a different table than showCodeError
            // uses, with the service's message again as the fallback.
            const std::string text = SAVideoTool::getServeceDetailCode(PlistValue(static_cast<long long>(model->code())));
            STProgressHUD::saas_otherShowErrorWithStatus(text.empty() ? model->msg() : text);
            if (model->code() == kDeviceSetOffline) page.wentOffline();
        }});
        // Makes a reader for whichever dictionary the member pointer names, so motion and
        // perimeter replies share one body. Codes other than success are not shown here; the
        // offline one is announced at the end of the load.
        const auto merge = [](SADeviceSetModel::Dictionary SADeviceSetVC::*dict) {
            return [dict](SADeviceSetVC& page, const std::shared_ptr<SABaseModel>& model) {
                if (model->code() == kDeviceSetOffline) return page.wentOffline();
                if (model->code() != kDeviceSetSuccess || !model->data().isDictionary()) return;
                NSDictionary& kept = *(page.*dict);
                // Merges key by key: a key missing from the reply keeps its old value, and the
                // dictionary object stays the one the rows point to. The schedule is put in order
                // afterwards, on the merged result.
                for (const auto& [key, value] : model->data().dictionaryValue()) kept[key] = value;
                SADeviceSetSummary::orderSchedule(kept);
            };
        };
        if (motion) loads.push_back({SADeviceSendCmdRequest::deviceGetDeployWithParame, command, true, merge(&SADeviceSetVC::_mdetectDict)});
        loads.push_back({SADeviceSendCmdRequest::deviceGetPerimeterWithParame, command, true, merge(&SADeviceSetVC::_perimeterDict)});
        loads.push_back({SADeviceSendCmdRequest::deviceGetAlarmStatusWithParame, command, true,
                         [](SADeviceSetVC& page, const auto& model) {
            if (model->code() == kDeviceSetSuccess && model->data().isDictionary()) {
                for (const auto& [key, value] : model->data().dictionaryValue()) (*page._hideDict)[key] = value;
                // Remembers the state the device reported, which sendCoverAlarm puts back when a
                // change is refused.
                page._coverAlarmKept = (*page._hideDict)["bEnable"].boolValue();
                return;
            }
            if (model->code() == kDeviceSetSuccess) return;
            page.showCodeError(model->code(), model->msg());
            if (model->code() == kDeviceSetOffline) page.wentOffline();
        }});
    }
    // All entries are made before anything is sent. Entering one by one could let a quick reply
    // bring the count to zero and end the load early. A camera with a detection ability makes 6
    // entries, one without makes 5, and any other type makes 2.
    for (size_t i = 0; i < loads.size(); ++i) dispatch_group_enter(_group);
    auto group = _group;
    dispatch_group_notify(group, dispatch_get_main_queue(), [weak] {
        auto page = weak.lock();
        if (!page) return;
        const NSInteger status = SARequestManager::sharedManager()->status();
        if (status == 0 || status == -1) STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("network_error", ""));
        else STProgressHUD::dismiss();
        if (page->_tableView) page->_tableView->reloadData();
        page->_group = nullptr;
        // Comes after the dismiss above, which would otherwise have cleared the offline message
        // shown by an earlier reply.
        if (page->_isNotOnline) STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("message_code_3004", ""));
    });
    static const dispatch_queue_t queue = dispatch_queue_create("myQueue", DISPATCH_QUEUE_CONCURRENT);
    for (auto& load : loads) {
        auto [success, fail] = answer(load.command, std::move(load.read));
        // The operation and its parameters are copied into the block because the list of loads is
        // gone once this method returns.
        dispatch_async(queue, [operation = load.operation, parame = load.parame, success, fail] {
            operation(parame, success, fail);
        });
    }
}

// ---- Switches ----

void SADeviceSetVC::deviceSetClick(NSInteger index) {
    // The cell has already written the new value into the shared dictionary when this runs. Index
    // 0 is the privacy switch and 5 the cover alarm; other numbers are ignored.
    if (index == 0) sendPrivacy();
    else if (index == 5) sendCoverAlarm();
}

// A switch's answer: success keeps the change; anything else puts the switch back and says why.
void SADeviceSetVC::finishSwitch(const std::shared_ptr<SABaseModel>& model, const std::function<void()>& kept,
                                 const std::function<void()>& restore) {
    if (model && model->code() == kDeviceSetSuccess) return kept();
    // The old value goes back before the error is shown, and the layout changes last, so the
    // offline rows are drawn from restored facts.
    restore();
    if (!model) return STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("network_error", ""));
    showCodeError(model->code(), model->msg());
    if (model->code() == kDeviceSetOffline) wentOffline();
}

void SADeviceSetVC::sendPrivacy() {
    if (unreachable()) STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("network_error", ""));
    STProgressHUD::show();
    // The cell has written the new state; a refused change puts back what the service last took.
    const bool wanted = (*_parames)["privateEnable"].boolValue();
    auto weak = NSWeak<SADeviceSetVC>(this);
    // Serves both a refused reply and a failed request. With enable false and the switch turned
    // on, privateEnable is true while waiting; a reply of 3004 makes it false again, shows the
    // error and brings the offline layout. The model still holds the old value because it changes
    // on success alone.
    const auto restore = [weak] {
        auto page = weak.lock();
        if (!page) return;
        (*page->_parames)["privateEnable"] = PlistValue(page->_channelModel->enable);
        if (page->_tableView) page->_tableView->reloadData();
    };
    SAHomeModuleRequest::deviceSetPrivateWithParame(
        {{"deviceSn", PlistValue(fact("deviceSn"))}, {"channelId", channelNumber()}, {"enable", PlistValue(wanted)}},
        [weak, wanted, restore](const Task&, const PlistValue& reply) {
            // The progress display is closed first, since dismissing it later would also remove an
            // error shown by finishSwitch.
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            // Holding the page strongly is fine here: finishSwitch runs the block before it
            // returns and does not store it.
            page->finishSwitch(envelopeOf(reply, false), [page, wanted] {
                page->_channelModel->enable = wanted;
                page->reportRefresh("");
            }, restore);
        },
        [restore](const Task&, const NSError&) {
            STProgressHUD::dismiss();
            restore();
        });
}

void SADeviceSetVC::sendCoverAlarm() {
    if (unreachable()) STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("network_error", ""));
    // Read before sending, so the value confirmed on success is the one that was asked for, even
    // if the switch moves again meanwhile.
    const bool wanted = (*_hideDict)["bEnable"].boolValue();
    (*_hideDict)["channelid"] = channelNumber();
    STProgressHUD::show();
    auto weak = NSWeak<SADeviceSetVC>(this);
    // The model has no field in use for the cover alarm, so the fallback is _coverAlarmKept, set
    // by the opening load and by each accepted change.
    const auto restore = [weak] {
        auto page = weak.lock();
        if (!page) return;
        (*page->_hideDict)["bEnable"] = PlistValue(page->_coverAlarmKept);
        if (page->_tableView) page->_tableView->reloadData();
    };
    SADeviceSendCmdRequest::deviceSetAlarmStatusWithParame(
        {{"deviceSn", PlistValue(fact("deviceSn"))}, {"channelId", channelNumber()}, {"param", PlistValue(*_hideDict)}},
        [weak, wanted, restore](const Task&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            // This is a command reply, hence the converted envelope, where the privacy switch
            // reads its envelope as it comes.
            page->finishSwitch(envelopeOf(reply, true), [page, wanted] { page->_coverAlarmKept = wanted; }, restore);
        },
        [restore](const Task&, const NSError&) {
            STProgressHUD::dismiss();
            restore();
        });
}

// ---- Transfer ----

bool SADeviceSetVC::hasCloudStorage() const {
    if (_channelModel->cloudStatus()) return true;
    // Only a model that is a whole device has a channel list. For any other the cast gives null
    // and its own status decides alone.
    if (auto device = std::dynamic_pointer_cast<SADeviceModel>(_channelModel))
        for (const auto& channel : device->channelList)
            if (channel && channel->cloudStatus()) return true;
    return false;
}

void SADeviceSetVC::transferClick() {
    const std::string& type = _channelModel->deviceType;
    auto weak = NSWeak<SADeviceSetVC>(this);
    // The recorder form of the dialog goes by deviceType, so a DVR gets it too, whatever isNVR
    // says. An answer of 1 is handed to the transfer page as transCloud true.
    SAAlertManager::showDeviceTransWithType(type == "NVR" || type == "DVR" ? 1 : 0, hasCloudStorage(),
                                            [weak](const std::string&, NSInteger value) {
        auto page = weak.lock();
        if (!page) return;
        auto transfer = NSNew<SADeviceTransferViewController>();
        transfer->setTransCloud(value == 1);
        transfer->setChannelModel(page->_channelModel);
        if (auto navigation = page->navigationController()) navigation->pushViewController(transfer, true);
    });
}

// ---- Deletion ----

void SADeviceSetVC::deleteClick() {
    const std::string& type = _channelModel->deviceType;
    auto weak = NSWeak<SADeviceSetVC>(this);
    // Nothing is sent until the dialog calls back, and the page is looked up again then because it
    // may have closed in the meantime.
    SAAlertManager::showDeviceDeleteWithType(type == "NVR" || type == "DVR" ? 1 : 0, [weak](const std::string&, NSInteger) {
        auto page = weak.lock();
        if (!page) return;
        if (unreachable()) STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("network_error", ""));
        STProgressHUD::show();
        // The serial is copied out so that the reply handler works with the device that was sent
        // for deletion, independent of the model.
        const std::string serial = page->_channelModel->deviceSn;
        SAHomeModuleRequest::deviceDeleteWithParame(
            {{"devices", PlistValue::array({PlistValue::dictionary({{"deviceSn", serial}})})}},
            [weak, serial](const Task&, const PlistValue& reply) {
                STProgressHUD::dismiss();
                auto page = weak.lock();
                if (!page) return;
                auto model = envelopeOf(reply, false);
                if (!model) return STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("network_error", ""));
                if (model->code() != kDeviceSetSuccess) {
                    page->showCodeError(model->code(), model->msg());
                    // Changes the layout without setting _isNotOnline; _offline is enough to send
                    // the Wi-Fi row to provisioning afterwards.
                    if (model->code() == kDeviceSetOffline) page->offLineAction();
                    return;
                }
                // Reached with the success code alone; what follows a deletion is left to this
                // shared routine, so the page neither closes nor refreshes itself here.
                SANimbravaOneSetController::deleted(page, serial);
            },
            [](const Task&, const NSError&) { STProgressHUD::dismiss(); });
    });
}
