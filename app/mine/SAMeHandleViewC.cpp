/*
 * Runs the options table from one constant row list: handleData turns each entry into a cell
 * model, and a tap or switch finds its entry again through the model's contentType. A folder row
 * is zipped on a global queue, and the result returns to the main queue, where the share sheet is
 * presented. A switch row writes its flag straight to user defaults. _exporting spans the whole
 * export and keeps a second one from starting meanwhile.
 */
#include "mine/SAMeHandleViewC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIActivityViewController.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "common/zip/SAZipArchive.h"
#include "settings/general/SASetingCells.h"

namespace {

const char* const kMeHandleBackground = "#F6F7FA";

// The six rows in their order: a folder row exports its Documents folder, a switch row stores its flag.
struct MeHandleRow {
    const char* title;
    int32_t contentType;
    const char* folder;  // nullptr for a switch row
    const char* key;     // nullptr for a folder row
};
// Each entry sets either folder or key and leaves the other null; the code below tells the two
// kinds apart by that. Content types must stay unique, since the lookup stops at the first match.
constexpr MeHandleRow kMeHandleRows[] = {
    {"1.0及相关的日志文件", SAMeHandleViewC::kNimbravaLog, "NimbravaLOG", nullptr},
    {"项目的日志文件", SAMeHandleViewC::kProjectLog, "ProjectLOG", nullptr},
    {"推送的日志文件", SAMeHandleViewC::kPushLog, "pushLOG", nullptr},
    {"网络请求日志文件", SAMeHandleViewC::kRequestLog, "RequestManageLOG", nullptr},
    {"打开连接方式展示", SAMeHandleViewC::kShowConnectType, nullptr, "Show_ConnectType"},
    {"AccountLOG", SAMeHandleViewC::kAccountLog, nullptr, "accountCenterLOG"},
};

// Looks up by content type, not by position, because the two differ: kAccountLog is 7 but sits at
// index 5. An unknown type gives nullptr, which callers must check.
const MeHandleRow* meHandleRowOf(int32_t contentType) {
    for (const MeHandleRow& row : kMeHandleRows)
        if (row.contentType == contentType) return &row;
    return nullptr;
}

}  // namespace

void SAMeHandleViewC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    _tableView = UITableView::tableViewWithFrame(
        CGRectMake(0, 0, screen.width, std::max<CGFloat>(0, screen.height - lvStatusBarAndNavigationBarHeight())),
        UITableViewStyleGrouped);
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->setBackgroundColor(LVColor::lv_colorWithHexString(kMeHandleBackground));
    SASetingCells::registerCells(*_tableView);
    auto self = this->self<SAMeHandleViewC>();
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);
    handleData();
}

void SAMeHandleViewC::handleData() {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Cleared first, so a repeated call rebuilds the rows instead of appending six more.
    _sourceArray.clear();
    for (const MeHandleRow& row : kMeHandleRows) {
        auto model = NSNew<SASetingBaseModel>();
        model->title = row.title;
        model->cellType = row.key ? 3 : 0;  // the switch cell, else the click cell
        model->contentType = row.contentType;
        // The key test comes first, so a folder row's null key does not reach boolForKey. A flag
        // that was never stored reads as off.
        model->btnStatus = row.key && defaults->boolForKey(row.key);
        _sourceArray.push_back(model);
    }
    // Before viewDidLoad there is no table yet; the list is then filled without a reload.
    if (_tableView) _tableView->reloadData();
}

void SAMeHandleViewC::getFilePathFileName(const std::string& fileName) {
    // A second tap during a running export is dropped; otherwise two jobs could write the same
    // archive at once.
    if (_exporting) return;
    // The HUD is up from here on, so each later way out has to take it down or replace it.
    STProgressHUD::show();
    const std::string document = lvPathDocument();
    // One folder directly in Documents: a name never reaches outside it.
    const bool plainName = !fileName.empty() && fileName != "." && fileName != ".." &&
                           fileName.find('/') == std::string::npos && fileName.find('\0') == std::string::npos;
    // An empty Documents path is refused too, since "/" plus the name would point at the root of
    // the file system.
    if (document.empty() || !plainName ||
        !NSFileManager::defaultManager()->fileExistsAtPath(document + "/" + fileName)) {
        STProgressHUD::dismiss();
        return;
    }
    // Set after the checks, so a missing folder does not block the next export.
    _exporting = true;
    // Large logs take seconds to pack: off the main thread while the HUD shows, the sheet back on it.
    auto weak = NSWeak<SAMeHandleViewC>(this);
    // The job copies both strings and holds the page weakly, so packing does not keep a closed
    // page alive.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [weak, fileName, document] {
        const std::string archive = zipFolderMethodFileName(fileName, document);
        dispatch_async(dispatch_get_main_queue(), [weak, archive] {
            auto page = weak.lock();
            // The page was closed while packing: the HUD still has to go, and a finished archive
            // simply stays in Documents.
            if (!page) {
                STProgressHUD::dismiss();
                return;
            }
            // Cleared ahead of both outcomes, so a failed export can be tried again.
            page->_exporting = false;
            // Null covers both a failed archive and a sheet that could not be made; the user sees
            // the same text for either.
            auto sheet = archive.empty() ? nullptr : SAVideoTool::shareMethodPath(archive, nullptr);
            if (!sheet) {
                STProgressHUD::saas_showErrorWithStatus(NSLocalizedString("developer_export_failed", ""));
                return;
            }
            page->presentViewController(sheet, true);
            STProgressHUD::dismiss();
        });
    });
}

// The archive is placed beside the folder, not inside it, so it is not packed into itself:
// "pushLOG" becomes "pushLOG.zip" next to it. The name is used as given, so the caller has to
// check it first.
std::string SAMeHandleViewC::zipFolderMethodFileName(const std::string& fileName, const std::string& document) {
    const std::string archive = document + "/" + fileName + ".zip";
    const auto result = SAZipArchive::createZipFileAtPath(archive, document + "/" + fileName, true);
    if (!result.ok) {
        // The reason goes to the log here, as the caller learns of the failure just from the empty
        // path.
        NSLog("developer export of %@ failed: %@", fileName, result.error);
        return {};
    }
    return archive;
}

UITableViewCell::Ptr SAMeHandleViewC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    const size_t row = size_t(indexPath.row);
    // A row past the end, or a negative one that wraps to a huge size_t, gives a null model
    // instead of a read outside the list.
    auto model = row < _sourceArray.size() ? _sourceArray[row] : nullptr;
    auto cell = SASetingCells::cellForRow(tableView, model, indexPath, row + 1 == _sourceArray.size(),
                                          self<SAMeHandleViewC>());
    // The table must be given a cell, so a blank one stands in.
    if (!cell) return NSNew<UITableViewCell>();
    cell->setAccessibilityIdentifier("developerRow" + std::to_string(indexPath.row));
    return cell;
}

CGFloat SAMeHandleViewC::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return lvDesignUnit(100);
}

CGFloat SAMeHandleViewC::heightForHeaderInSection(UITableView&, NSInteger) { return lvDesignUnit(30); }

UIView::Ptr SAMeHandleViewC::viewForHeaderInSection(UITableView&, NSInteger) {
    auto header = NSAlloc<UIView>();
    // The height must match heightForHeaderInSection, which reserves the same lvDesignUnit(30).
    header->initWithFrame(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, lvDesignUnit(30)));
    header->setBackgroundColor(LVColor::lv_colorWithHexString(kMeHandleBackground));
    return header;
}

UIView::Ptr SAMeHandleViewC::viewForFooterInSection(UITableView&, NSInteger) {
    auto footer = NSAlloc<UIView>();
    // Tiny but not zero, like heightForFooterInSection: a grouped table treats a zero height as a
    // request for its default spacing.
    footer->initWithFrame(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, 0.001));
    return footer;
}

void SAMeHandleViewC::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    const size_t row = size_t(indexPath.row);
    if (row >= _sourceArray.size()) return;
    const MeHandleRow* kind = meHandleRowOf(_sourceArray[row]->contentType);
    // A switch row has no folder, so tapping outside its switch does nothing.
    if (kind && kind->folder) getFilePathFileName(kind->folder);
}

void SAMeHandleViewC::cellButtonClickCallBackIndexPath(const NSIndexPath& indexPath, bool btnStatus) {
    const size_t row = size_t(indexPath.row);
    if (row >= _sourceArray.size()) return;
    const MeHandleRow* kind = meHandleRowOf(_sourceArray[row]->contentType);
    // A folder row has no key and therefore nothing to store.
    if (!kind || !kind->key) return;
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBool(btnStatus, kind->key);
    defaults->synchronize();
}
