/*
 * Lists a day's records, returns the tapped one to the opener, and downloads single files through
 * the player SDK. loadData marks the records already on disk and fills the table; a row's button
 * leads through downLoadDataWithModel to the SDK, whose events come back through downPlayerId to
 * handleDownEvent. isLoading, downPlayId, downPath and downProgressView together describe the
 * running transfer, so each way out of it has to reset them consistently. Stopping comes before
 * deleting files, and the path must survive until the deletion is done.
 */
#include "playback/SAPlayBackListController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "playback/SAPlayBackListCell.h"
#include "playback/SAPlaybackDownloadEvents.h"

namespace {

std::string playbackListText(const char* key) { return NSLocalizedString(key, ""); }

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
        // The table calls back into this page for its rows and taps, so the page must already be
        // owned by a shared pointer when the table is first asked for.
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
            // Held weakly, so the observer block does not keep a closed page alive.
            if (auto page = weak.lock()) page->enterBackGround();
        },
        "didEnterBackGround", nullptr);
}

void SAPlayBackListController::viewDidLayoutSubviews() {
    SABaseViewController::viewDidLayoutSubviews();
    tableView()->setFrame(view()->bounds());
}

void SAPlayBackListController::loadData(const std::vector<SANimbravaPlaybackFile_Records_Model::Ptr>& records) {
    // An empty list leaves the rows already shown in place.
    if (records.empty()) return;
    // A finished download is found again in any day folder, under the name it was written with.
    for (const auto& record : records) {
        if (!record || !channelModel) continue;
        const auto times = clipTimesOf(*record);
        // The lookup uses the same clipTimesOf as the download does; if the two built names
        // differently, finished clips would no longer be recognised.
        const NSArray found = times[0].empty() || times[1].empty()
                                  ? NSArray{PlistValue(false)}
                                  : SAVideoTool::judgeDownPathExistStartTime(times[0], times[1], channelModel->deviceSn,
                                                                             channelModel->channelId);
        // Written into the shared record, so the opener's copy of the pointer sees the mark too.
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
    // Set again on each use of the cell. The weak pointer avoids a cycle from page to table to
    // cell and back.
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
    // The record and the callback are copied first, so both stay valid even if the callback
    // replaces the list or callBack itself. The opener is told before the page is popped.
    const auto record = dataMarr[size_t(row)];
    const auto block = callBack;
    block(record, row);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// ---- Downloads ----

SAPlayBackListController::~SAPlayBackListController() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

std::array<std::string, 2> SAPlayBackListController::clipTimesOf(
    const SANimbravaPlaybackFile_Records_Model& record) const {
    // For this protocol a time that does not convert stays empty, which makes the download fail
    // and the lookup answer false. Other protocols fall back to the raw text.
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
    // A true answer leads to the low-memory message and ends the attempt, so read the result as
    // "too little room" despite the name.
    if (SAVideoTool::availableMemory()) {
        STProgressHUD::saas_otherShowErrorWithStatus(playbackListText("tvm_memory_little"));
        return;
    }
    // One download at a time: the overlay covers the page while one runs.
    if (isLoading) return;
    // Remembered so that the Finished event can mark this record as downloaded.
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
    // Both parts of the place are needed, folder and name. This exit comes before the overlay and
    // the busy flag are set, so there is no transfer to undo.
    if (place.size() < 2 || record->file_path.empty()) return downloadFailed(playbackListText("tvm_down_fail"));
    const std::string folder = place[0].stringValue(), name = place[1].stringValue();
    downProgress = 0;
    downPogressViewShow();
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->setPlayerBackDownDelegate(self<SAPlayBackListController>());
    // Set before the start call, together with the path, because the event handling reads both.
    isLoading = true;
    // Kept without the extension, while the SDK is given the name with ".mp4"; the finishing and
    // removing helpers receive this shorter form.
    downPath = folder + name;
    // The SDK answers at once with the id (the transfer runs on its own threads), so the id is known before
    // the first event is handled on the main queue.
    downPlayId =
        sdk->playerDownloadForFileStart(infoJsonString, record->file_path, "", "", std::nullopt, folder, name + ".mp4");
    // A negative id means nothing was started. The flag is cleared so the next tap can try again,
    // and the files go while downPath still names them.
    if (downPlayId < 0) {
        isLoading = false;
        deleteFailFile();
        downloadFailed(playbackListText("tvm_down_fail"));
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
    // Without an overlay the download still runs; the other uses of the pointer check it for null.
    if (!downProgressView) return;
    downProgressView->setDelegate(self<SAPlayBackListController>());
    downProgressView->setProgress(downProgress);
    downProgressView->closeButtonHidden();
    const std::weak_ptr<SAPlayBackListController> weak = self<SAPlayBackListController>();
    // Runs when the overlay is closed. The overlay holds this block, hence the weak page pointer.
    // The transfer is stopped first and its files are removed afterwards, so the SDK is not told
    // to stop writing to files already deleted.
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
    // Passes a weak pointer to the page and the member to call, so an event still waiting does not
    // extend the page's life.
    SAPlaybackDownloadEvents::post(std::weak_ptr<SAPlayBackListController>(self<SAPlayBackListController>()), playerId,
                                   state, json, &SAPlayBackListController::handleDownEvent);
}

void SAPlayBackListController::handleDownEvent(const SAPlaybackDownloadEvents::Event& event) {
    using Kind = SAPlaybackDownloadEvents::Event::Kind;
    switch (event.kind) {
    case Kind::Failed:
        // Stops the transfer but leaves downPath set, so closing the overlay later runs the
        // removal for the same path again.
        downErrorString(event.failure);
        deleteFailFile();
        // The overlay stays with its last percentage until cancelled; the reason is shown.
        STProgressHUD::saas_otherShowErrorWithStatus(event.failure.empty() ? playbackListText("tvm_down_fail")
                                                                           : event.failure);
        return;
    case Kind::Finished:
        // Decided from isLoading and downPath, which is why they are reset below and not before.
        if (SAPlaybackDownloadEvents::finished(isLoading, downPath)) {
            if (downProgressView) downProgressView->hide();
            downProgressView.reset();
            // The rows share this record object, so reloading the table is enough to swap the
            // button for the downloaded mark.
            if (currentDownloadModel) currentDownloadModel->hasDownload = true;
            tableView()->reloadData();
        }
        downProgress = 0;
        isLoading = false;
        // Must be emptied: going to the background calls deleteFailFile with whatever path is
        // stored, and the finished clip must not be the one named there.
        downPath.clear();
        downPlayId = -1;
        return;
    case Kind::Progress:
        downProgress = SAPlaybackDownloadEvents::progressOf(event, isLoading);
        if (downProgressView) downProgressView->setProgress(downProgress);
        return;
    case Kind::Ignored: return;
    }
}

void SAPlayBackListController::downErrorString(const std::string&) {
    isLoading = false;
    // Zero is a valid id and -1 means no transfer. Resetting the id afterwards keeps a second call
    // from stopping the same transfer twice.
    if (downPlayId >= 0) QZSPlayerSDK::shareInstanceSDK()->playerDownloadStop(downPlayId);
    downPlayId = -1;
}

void SAPlayBackListController::deleteFailFile() { SAPlaybackDownloadEvents::removeFiles(downPath); }

void SAPlayBackListController::performDeletFile() {
    downProgressView.reset();
    downProgress = 0;
    downErrorString("");
    deleteFailFile();
}

void SAPlayBackListController::enterBackGround() {
    // The overlay has to leave the screen here, because performDeletFile only drops the pointer
    // and the view could not be reached afterwards. With no download running, the id of -1 means
    // no stop is sent.
    if (downProgressView) downProgressView->removeFromSuperview();
    performDeletFile();
}
