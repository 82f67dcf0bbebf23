#include "playback/SAPlayBackListController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSNotificationCenter.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "playback/SAPlayBackListCell.h"

namespace {

std::string L(const char* key) { return NSLocalizedString(key, ""); }

}  // namespace

const UITableView::Ptr& SAPlayBackListController::tableView() {
    if (!_tableView) {
        _tableView = NSAlloc<UITableView>();
        _tableView->initWithFrame(CGRectZero, UITableViewStylePlain);
        _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
        _tableView->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
        _tableView->registerClass<SAPlayBackListCell>(SAPlayBackListCell::kReuseIdentifier);
        _tableView->setTableHeaderView(
            UIView::viewWithFrame(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, 10)));
        _tableView->setDataSource(self<SAPlayBackListController>());
        _tableView->setDelegate(self<SAPlayBackListController>());
    }
    return _tableView;
}

void SAPlayBackListController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    view()->addSubview(tableView());
    if (channelModel) setTitle(channelModel->mName());
    const std::weak_ptr<SAPlayBackListController> weak = self<SAPlayBackListController>();
    NSNotificationCenter::defaultCenter()->addObserver(
        self<NSObject>(),
        [weak](const NSNotification&) {
            if (auto page = weak.lock()) page->enterBackGround();
        },
        "didEnterBackGround", nullptr);
}

void SAPlayBackListController::viewDidLayoutSubviews() {
    SABaseViewController::viewDidLayoutSubviews();
    tableView()->setFrame(view()->bounds());
}

void SAPlayBackListController::loadData(const std::vector<SANimbravaPlaybackFile_Records_Model::Ptr>& records) {
    if (records.empty()) return;
    // A finished download is found again in any day folder, under the name it was written with.
    for (const auto& record : records) {
        if (!record || !channelModel) continue;
        const auto times = clipTimesOf(*record);
        const NSArray found = times[0].empty() || times[1].empty()
                                  ? NSArray{PlistValue(false)}
                                  : SAVideoTool::judgeDownPathExistStartTime(times[0], times[1], channelModel->deviceSn,
                                                                             channelModel->channelId);
        record->hasDownload = !found.empty() && found[0].boolValue();
    }
    dataMarr = records;
    tableView()->reloadData();
}

UITableViewCell::Ptr SAPlayBackListController::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAPlayBackListCell>(
        table.dequeueReusableCellWithIdentifier(SAPlayBackListCell::kReuseIdentifier, indexPath));
    const size_t row = size_t(indexPath.row);
    if (!cell || row >= dataMarr.size()) return cell;
    cell->loadData(dataMarr[row], row == 0, row + 1 == dataMarr.size());
    const std::weak_ptr<SAPlayBackListController> weak = self<SAPlayBackListController>();
    cell->playBackListCellHandler = [weak](const SANimbravaPlaybackFile_Records_Model::Ptr& record) {
        if (auto page = weak.lock()) page->downLoadDataWithModel(record);
    };
    return cell;
}

CGFloat SAPlayBackListController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return lvAdaptedWidth(64);
}

void SAPlayBackListController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    const NSInteger row = indexPath.row;
    if (row < 0 || size_t(row) >= dataMarr.size() || !callBack) return;
    const auto record = dataMarr[size_t(row)];
    const auto block = callBack;
    block(record, row);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// ---- Downloads ----

SAPlayBackListController::~SAPlayBackListController() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

std::array<std::string, 2> SAPlayBackListController::clipTimesOf(
    const SANimbravaPlaybackFile_Records_Model& record) const {
    if (channelModel && channelModel->accessProtocol == "REDERIRE1")
        return {SAVideoTool::getTZSimpleCurrentTime(record.begin_time),
                SAVideoTool::getTZSimpleCurrentTime(record.end_time)};
    // A second-generation camera's own list (the hotspot file page) carries the same ISO times as the
    // first-generation one: named by the same rule, so its clip is written and found as every other clip is.
    // The time-axis pages' "yyyyMMddHHmmss" texts do not read as ISO and stay as they are.
    const auto named = [](const std::string& time) {
        const std::string simple = SAVideoTool::getTZSimpleCurrentTime(time);
        return simple.empty() ? time : simple;
    };
    return {named(record.begin_time), named(record.end_time)};
}

void SAPlayBackListController::downLoadDataWithModel(const SANimbravaPlaybackFile_Records_Model::Ptr& record) {
    if (!record) return;
    if (SAVideoTool::availableMemory()) {
        STProgressHUD::saas_otherShowErrorWithStatus(L("tvm_memory_little"));
        return;
    }
    // One download at a time: the overlay covers the page while one runs.
    if (isLoading) return;
    currentDownloadModel = record;
    downloadRorozeda2WithModel(record);
}

void SAPlayBackListController::downloadRorozeda2WithModel(const SANimbravaPlaybackFile_Records_Model::Ptr& record) {
    if (!channelModel) return;
    const std::string& protocol = channelModel->accessProtocol;
    if (protocol != "REDERIRE1" && protocol != "ROROZEDA2") return;
    const auto times = clipTimesOf(*record);
    // A time that does not convert or a name the album refuses: nothing is written anywhere.
    const NSArray place = times[0].empty() || times[1].empty()
                              ? NSArray{}
                              : SAVideoTool::getSaveDownPathStartTime(times[0], times[1], channelModel->deviceSn,
                                                                      channelModel->channelId);
    if (place.size() < 2 || record->file_path.empty()) return downloadFailed(L("tvm_down_fail"));
    const std::string folder = place[0].stringValue(), name = place[1].stringValue();
    downProgress = 0;
    downPogressViewShow();
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->setPlayerBackDownDelegate(self<SAPlayBackListController>());
    isLoading = true;
    downPath = folder + name;
    // The SDK answers at once with the id (the transfer runs on its own threads), so the id is known before
    // the first event is handled on the main queue.
    downPlayId =
        sdk->playerDownloadForFileStart(infoJsonString, record->file_path, "", "", std::nullopt, folder, name + ".mp4");
    if (downPlayId < 0) {
        isLoading = false;
        deleteFailFile();
        downloadFailed(L("tvm_down_fail"));
    }
}

void SAPlayBackListController::downloadFailed(const std::string& text) {
    if (downProgressView) downProgressView->hide();
    downProgressView.reset();
    downProgress = 0;
    STProgressHUD::saas_otherShowErrorWithStatus(text);
}

void SAPlayBackListController::downPogressViewShow() {
    downProgressView = SADownProgressView::showProgressView();
    if (!downProgressView) return;
    downProgressView->setDelegate(self<SAPlayBackListController>());
    downProgressView->setProgress(downProgress);
    downProgressView->closeButtonHidden();
    const std::weak_ptr<SAPlayBackListController> weak = self<SAPlayBackListController>();
    downProgressView->setCallBackBlock([weak] {
        auto page = weak.lock();
        if (!page) return;
        page->downProgressView.reset();
        page->downProgress = 0;
        page->downErrorString("");
        page->deleteFailFile();
    });
}

void SAPlayBackListController::downPlayerId(int playerId, int state, const NSDictionary& json) {
    const std::weak_ptr<SAPlayBackListController> weak = self<SAPlayBackListController>();
    dispatch_async(dispatch_get_main_queue(), [weak, playerId, state, json] {
        auto page = weak.lock();
        // Only the running download's events: a stopped one's late events, or another page's, are not it.
        if (!page || playerId < 0 || playerId != page->downPlayId) return;
        const auto fail = [&](const std::string& text) {
            page->downErrorString(text);
            page->deleteFailFile();
            // The overlay stays with its last percentage until cancelled; the reason is shown.
            STProgressHUD::saas_otherShowErrorWithStatus(text.empty() ? L("tvm_down_fail") : text);
        };
        switch (state) {
        case 1:
        case 9: return fail(SAVideoTool::getConnectDetailCode(json.count("code") ? json.at("code") : PlistValue()));
        case 3: return fail(L("tvm_down_creat_fail"));
        case 5: return fail(L("tvm_down_write_fail"));
        case 6: return fail(L("tvm_down_memory_fail"));
        case 7:
            if (page->isLoading) {
                STProgressHUD::saas_showWithStatus(L("tvm_down_success"));
                if (page->downProgressView) page->downProgressView->hide();
                page->downProgressView.reset();
                if (page->currentDownloadModel) page->currentDownloadModel->hasDownload = true;
                page->tableView()->reloadData();
            } else if (!page->downPath.empty()) {
                NSFileManager::defaultManager()->removeItemAtPath(page->downPath + ".mp4");
            }
            page->downProgress = 0;
            page->isLoading = false;
            page->downPath.clear();
            page->downPlayId = -1;
            return;
        case 8: {
            const PlistValue result = json.count("result") ? json.at("result") : PlistValue();
            page->downProgress = std::clamp(result["percentage"].doubleValue(), 0.0, 100.0) / 100;
            if (!page->isLoading && page->downProgress == 1) page->downProgress = 0;
            if (page->downProgressView) page->downProgressView->setProgress(page->downProgress);
            return;
        }
        default: return;
        }
    });
}

void SAPlayBackListController::downErrorString(const std::string&) {
    isLoading = false;
    if (downPlayId >= 0) QZSPlayerSDK::shareInstanceSDK()->playerDownloadStop(downPlayId);
    downPlayId = -1;
}

void SAPlayBackListController::deleteFailFile() {
    if (downPath.empty()) return;
    const auto slash = downPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : downPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? downPath : downPath.substr(slash + 1);
    downPath.clear();
    if (folder.empty() || name.empty()) return;
    // This download's files only: its name, or its name and an extension (channel 1's name begins channel 10's).
    auto manager = NSFileManager::defaultManager();
    for (const auto& entry : manager->subpathsAtPath(folder)) {
        const std::string base = entry.substr(entry.rfind('/') == std::string::npos ? 0 : entry.rfind('/') + 1);
        if (base == name || base.rfind(name + ".", 0) == 0) manager->removeItemAtPath(folder + entry);
    }
}

void SAPlayBackListController::performDeletFile() {
    downProgressView.reset();
    downProgress = 0;
    downErrorString("");
    deleteFailFile();
}

void SAPlayBackListController::enterBackGround() {
    if (downProgressView) downProgressView->removeFromSuperview();
    performDeletFile();
}
