/*
 * Lists the account's scenes for one device channel and sends the marks the user leaves on them. A
 * load puts the rows of a bundled table first and one row per scene last, and the table view
 * callbacks draw from that nested list. The cells change the scene models in place, so saving
 * walks the last section and reads each model's action without asking the cells. Loading, saving
 * and the editor opened from the bar button all depend on the opening row's facts or on a reload
 * through the refresh block.
 */
#include "home/scene/SADeviceSceneSetVC.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSData.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "MJExtension/MJExtension.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/hud/STProgressHUD.h"
#include "home/scene/SAAddSceneVC.h"
#include "home/scene/SADeviceSceneCell.h"
#include "home/scene/SASceneReply.h"
#include "network/SANotificationNames.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "settings/general/SADeviceSetDetailCell.h"

namespace {

UIColor::Ptr sceneSetHexColor(const char* text) { return LVColor::lv_colorWithHexString(text); }

const char* const kSceneCell = "SADeviceSceneCell";
const char* const kSceneDetailCell = "SADeviceSetDetailCell";

}  // namespace

// A missing file, or JSON that isn't an array, gives no sections, and entries that aren't arrays
// are skipped. The page still works then, since the scene section is added by the load and not by
// this table.
std::vector<std::vector<SADeviceSetModel::Ptr>> SADeviceSceneSetVC::tableSections() {
    std::vector<std::vector<SADeviceSetModel::Ptr>> sections;
    const std::string path = NSBundle::mainBundle()->pathForResource("DeviceSceneSet", "json");
    auto data = path.empty() ? std::nullopt : NSData::dataWithContentsOfFile(path);
    if (!data) return sections;
    const PlistValue table = NSJSONSerialization::JSONObjectWithData(*data);
    if (!table.isArray()) return sections;
    for (const auto& section : table.arrayValue())
        if (section.isArray()) sections.push_back(mj_objectArrayWithKeyValuesArray<SADeviceSetModel>(section));
    return sections;
}

// A null opening row or an absent key gives an empty string. The row's dict is dereferenced
// unchecked, so a row that is set must carry one.
std::string SADeviceSceneSetVC::fact(const char* key) const {
    auto model = setModel();
    if (!model) return {};
    auto found = model->dict->find(key);
    return found == model->dict->end() ? std::string() : found->second.stringValue();
}

// The service gets the channel as a number: "3" is sent as 3, and an absent channelId, read as an
// empty string, is sent as 0.
PlistValue SADeviceSceneSetVC::channelNumber() const {
    return PlistValue(static_cast<long long>(NSString::intValue(fact("channelId"))));
}

void SADeviceSceneSetVC::viewDidLoad() {
    SADeviceSetBaseVC::viewDidLoad();
    setTitle(NSLocalizedString("device_scene_set", ""));
    view()->setBackgroundColor(sceneSetHexColor("#ffffff"));
    // The button handlers are held by views that the page itself owns, so a strong capture would
    // form a cycle and keep the page alive.
    auto weak = NSWeak<SADeviceSceneSetVC>(this);

    auto add = SASceneReply::textButton(CGRectMake(0, 0, 32, 30), NSLocalizedString("add_scene", ""), "#333333", 14, [weak] {
        if (auto page = weak.lock()) page->addSceneClick();
    }, "addSceneClick");
    auto item = NSAlloc<UIBarButtonItem>();
    item->initWithCustomView(add);
    navigationItem()->setRightBarButtonItem(item);
    _addBtn = add;

    CGSize size = view()->bounds().size;
    auto window = UIApplication::sharedApplication()->keyWindow();
    // The button covers 10 to 54 of the footer. Where the window has a bottom inset, the taller
    // footer leaves another 24 points free beneath it.
    const CGFloat footHeight = window && window->safeAreaInsets().bottom > 0 ? 78 : 54;
    _footView = UIView::viewWithFrame(CGRectMake(0, size.height - footHeight, size.width, footHeight));
    _footView->setBackgroundColor(UIColor::whiteColor());
    _footView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    view()->addSubview(_footView);
    auto sure = SASceneReply::textButton(CGRectMake(0, 10, size.width, 44), NSLocalizedString("makeSure_modify", ""),
                                         "#46B2FF", 17, [weak] {
        if (auto page = weak.lock()) page->saveClick();
    }, "sureClick");
    sure->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    sure->setBackgroundColor(UIColor::whiteColor());
    _footView->addSubview(sure);
    _sureBtn = sure;

    const CGFloat bars = SASceneReply::barsHeight();
    // The list fills what the bars and the footer leave: a view 667 high with bars of 64 and a
    // footer of 54 gives 549. The clamp guards against a negative height in a very short view.
    _tableView = UITableView::tableViewWithFrame(
        CGRectMake(0, bars, size.width, std::max<CGFloat>(0, size.height - footHeight - bars)), UITableViewStylePlain);
    _tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    SASceneReply::stylePlainTable(*_tableView);
    _tableView->registerClass<SADeviceSceneCell>(kSceneCell);
    _tableView->registerClass<SADeviceSetDetailCell>(kSceneDetailCell);
    auto self = std::static_pointer_cast<SADeviceSceneSetVC>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);

    // Loading comes last because the reply reloads _tableView, which must exist by then.
    loadScenes();
}

void SADeviceSceneSetVC::viewWillAppear(bool animated) {
    SADeviceSetBaseVC::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

// Runs on opening and again from the editor's refresh block. An accepted reply replaces both the
// scenes and the rows, so marks toggled but not yet saved give way to the service's state.
void SADeviceSceneSetVC::loadScenes() {
    const std::string deviceSn = fact("deviceSn");
    STProgressHUD::show();
    auto weak = NSWeak<SADeviceSceneSetVC>(this);
    SAHomeModuleRequest::getDeviceSceneListWithParame(
        {{"deviceSn", PlistValue(deviceSn)}, {"channelId", channelNumber()}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            // Counted before the reply is judged, so a refused reply counts as an answered load
            // too.
            ++page->_loadsAnswered;
            STProgressHUD::dismiss();
            auto model = SASceneReply::accepted(reply);
            // A refused reply leaves the earlier rows and their marks on screen.
            if (!model) return;
            page->_scenes = mj_objectArrayWithKeyValuesArray<SASceneModel>(model->data());
            auto sections = tableSections();
            std::vector<SADeviceSetModel::Ptr> sceneRows;
            for (const auto& scene : page->_scenes) {
                if (!scene) continue;
                // Every scene carries its action from the start, so scenes never shown are sent too.
                scene->action = scene->belongStatus == "BELONG" ? "ADD" : "REMOVE";
                auto row = NSNew<SADeviceSetModel>();
                row->cell = kSceneCell;
                // The header methods read only the first row of a section, so each scene row
                // carries the same header height and name and any of them can come first.
                row->headerHeight = 30;
                row->headerName = NSLocalizedString("device_set_scene", "");
                row->cellH = 48;
                // The row shares the scene object with _scenes. A toggle made through the cell is
                // therefore seen by both lists.
                row->sceneModel = scene;
                sceneRows.push_back(row);
            }
            // The scene section must stay last, because saveClick finds it with back(). It is
            // added even when there are no scenes, so back() never points at a section of the
            // bundled table.
            sections.push_back(std::move(sceneRows));
            // Every row, bundled or scene, gets the opening row's dictionary itself and not a
            // copy. Without an opening row they share one new empty dictionary.
            const auto dict = page->setModel() ? page->setModel()->dict : std::make_shared<NSDictionary>();
            for (auto& section : sections)
                for (auto& row : section)
                    if (row) row->dict = dict;
            page->_sources = std::move(sections);
            page->_tableView->reloadData();
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            if (auto page = weak.lock()) ++page->_loadsAnswered;
        });
}

// Nothing is sent before the first accepted load, when _sources is empty, or when the account has
// no scenes. Both cases show the same message.
void SADeviceSceneSetVC::saveClick() {
    if (_sources.empty() || _sources.back().empty()) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("no_sence", ""));
        return;
    }
    // All scenes go out, not just the changed ones. With scenes "7" and "8" and only "7" marked,
    // the list is "7" with "ADD" and "8" with "REMOVE".
    NSArray scenes;
    for (const auto& row : _sources.back()) {
        if (!row || !row->sceneModel) continue;
        scenes.push_back(PlistValue::dictionary({{"sceneId", PlistValue(row->sceneModel->sceneId)},
                                                 {"action", PlistValue(row->sceneModel->action)}}));
    }
    const std::string deviceSn = fact("deviceSn");
    STProgressHUD::show();
    SAHomeModuleRequest::changeDeviceSceneListWithParame(
        {{"deviceSn", PlistValue(deviceSn)}, {"channelId", channelNumber()}, {"scenes", PlistValue(scenes)}},
        [](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            // The block doesn't capture the page, so the success message and the notification go
            // out even if the page was closed meanwhile. After a refusal the marks stay in the
            // scene models and can be sent again.
            if (!SASceneReply::accepted(reply)) return;
            STProgressHUD::saas_showWithStatus(NSLocalizedString("modify_success", ""));
            NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationNoShowSceneChangedComplete);
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
}

// Type 0 with a new model opens the editor for creating. Its refresh block loads the list again so
// that the new scene gets a row here.
void SADeviceSceneSetVC::addSceneClick() {
    auto editor = NSNew<SAAddSceneVC>();
    editor->setType(0);
    editor->setModel(NSNew<SASceneModel>());
    auto weak = NSWeak<SADeviceSceneSetVC>(this);
    editor->setRefreshRequestBlock([weak](const std::string&) {
        if (auto page = weak.lock()) page->loadScenes();
    });
    if (auto navigation = navigationController()) navigation->pushViewController(editor, true);
}

// Gives null for a path outside the current rows. The cast to size_t turns a negative index into a
// huge one, so the single comparison rejects that as well.
SADeviceSetModel::Ptr SADeviceSceneSetVC::rowAt(const NSIndexPath& indexPath) const {
    if (size_t(indexPath.section) >= _sources.size()) return nullptr;
    const auto& section = _sources[size_t(indexPath.section)];
    return size_t(indexPath.row) < section.size() ? section[size_t(indexPath.row)] : nullptr;
}

NSInteger SADeviceSceneSetVC::numberOfRowsInSection(UITableView&, NSInteger section) {
    return size_t(section) < _sources.size() ? NSInteger(_sources[size_t(section)].size()) : 0;
}

UITableViewCell::Ptr SADeviceSceneSetVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto row = rowAt(indexPath);
    // Any row not naming the scene cell, including a missing row, uses the detail cell. Both
    // identifiers must stay registered in viewDidLoad, since a row's cell name is never used
    // directly for the dequeue.
    const std::string identifier = row && row->cell == kSceneCell ? kSceneCell : kSceneDetailCell;
    auto cell = std::dynamic_pointer_cast<SADeviceInfoBaseCell>(tableView.dequeueReusableCellWithIdentifier(identifier, indexPath));
    if (cell) cell->setModel(row);
    return cell;
}

CGFloat SADeviceSceneSetVC::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    auto row = rowAt(indexPath);
    return row ? row->cellH : 48;
}

// A section without rows has no first row to ask, so it gets a header of almost no height. Scene
// sections with rows get the 30 set in loadScenes.
CGFloat SADeviceSceneSetVC::heightForHeaderInSection(UITableView&, NSInteger section) {
    if (size_t(section) >= _sources.size() || _sources[size_t(section)].empty()) return 0.01;
    return _sources[size_t(section)].front()->headerHeight;
}

UIView::Ptr SADeviceSceneSetVC::viewForHeaderInSection(UITableView& tableView, NSInteger section) {
    auto strip = UIView::viewWithFrame(CGRectMake(0, 0, tableView.bounds().size.width, heightForHeaderInSection(tableView, section)));
    strip->setBackgroundColor(sceneSetHexColor("#F6F7FA"));
    if (size_t(section) >= _sources.size() || _sources[size_t(section)].empty()) return strip;
    const std::string& name = _sources[size_t(section)].front()->headerName;
    if (name.empty()) return strip;
    auto label = NSNew<UILabel>();
    // The label spans 5 to 25, which centres it in the 30 point header of the scene section.
    label->setFrame(CGRectMake(15, 5, 200, 20));
    label->setText(name);
    label->setTextColor(sceneSetHexColor("#999999"));
    label->setFont(UIFont::systemFontOfSize(12 * SASceneReply::fontScale()));
    strip->addSubview(label);
    return strip;
}
