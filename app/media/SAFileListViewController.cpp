/*
 * Reads one user's folder of pictures or videos into days of models and shows each day as a single
 * table row that holds a grid. The cells are filled from _dataSource, the pager holds the same
 * pointer, and loads and deletions end in reloadTable(). The mark is stored as a path and turned
 * into a position on request. A tap marks its item and opens a viewer, whose blocks come back here
 * to delete or, from the pager, to move the mark. An entry leaves the list only after removeFile()
 * has confirmed that its file is gone.
 */
#include "media/SAFileListViewController.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITableViewHeaderFooterView.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SATimeSliderTools.h"
#include "common/tools/SAVideoTool.h"
#include "media/SAFileImagePreviewViewController.h"
#include "media/SAFileVideoPlayerViewController.h"
#include "media/SAPhotoOperationHelper.h"

namespace {

constexpr const char* kHeaderIdentifier = "SAFileListHeader";

// Drawn at the item's size: the picture as the item shows it, without keeping its full pixels.
UIImage::Ptr thumbnailOf(const UIImage::Ptr& image) {
    if (!image) return nullptr;
    // The limit is in pixels while the picture's size is in points, so its size is multiplied by
    // its scale before the two are compared. With a limit of 360 by 360, a 300 by 200 picture is
    // returned as it is and a 1920 by 1080 one is redrawn.
    const CGSize pixels = SAFileListViewController::thumbnailPixelSize();
    const CGSize size = image->size();
    const CGFloat scale = image->scale();
    if (size.width * scale <= pixels.width && size.height * scale <= pixels.height) return image;
    // Scale 1 makes a point of this context one pixel. The screen's scale would multiply a size
    // that already includes it.
    UIGraphicsBeginImageContextWithOptions(pixels, false, 1);
    image->drawInRect(CGRectMake(0, 0, pixels.width, pixels.height));
    auto small = UIGraphicsGetImageFromCurrentImageContext();
    // Each begun context has to be ended, and the image must be taken out before that.
    UIGraphicsEndImageContext();
    return small;
}

bool onDisk(const std::string& path) {
    std::error_code error;
    // symlink_status looks at the entry itself, so a link whose target is gone still counts as
    // present. The overload with an error code reports a failure instead of throwing.
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found && !error;
}

// An item is a third of the screen wide and a line is as high. Seven items give ceil(7 / 3) = 3
// lines, none give height 0. The count is converted before the division because whole-number
// division would lose the last, partly filled line.
CGFloat rowHeightFor(size_t items) { return lvScreenWidth() / 3 * std::ceil(CGFloat(items) / 3); }

}  // namespace

SAFileListViewController::~SAFileListViewController() = default;

CGSize SAFileListViewController::thumbnailPixelSize() {
    // Rounded up so that a thumbnail is not smaller than its item: 124.3 points at scale 3 are
    // 372.9 pixels, which become 373. A screen scale below 1 is treated as 1.
    const CGFloat side = std::ceil(SAFileTabCell::itemSide() * std::max<CGFloat>(1, UIScreen::mainScreen()->scale()));
    return CGSizeMake(side, side);
}

void SAFileListViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    // tableview() creates the table, so this has to come before the empty view is attached to it.
    view()->addSubview(tableview());
    const bool videos = _curIndex != 0;
    _emptyState = EmptyStateView::emptyViewWithImage(videos ? "image_file1_nodata" : "image_file_nodata",
                                                     NSLocalizedString(videos ? "mine_no_video" : "mine_no_image", ""), "");
    _emptyState->attachTo(_tableview);
    _emptyState->setHidden(true);
    // Last, because loading ends in reloadTable(), which then decides with the first real count
    // whether the empty view shows.
    loadData();
}

const UITableView::Ptr& SAFileListViewController::tableview() {
    if (_tableview) return _tableview;
    // What is left of the screen below the bars and the album page's menu, which is also
    // lvAdaptedWidth(44) high, and above the bottom safe area.
    const CGFloat height = lvScreenHeight() - lvStatusBarAndNavigationBarHeight() - lvAdaptedWidth(44) -
                           lvTabbarSafeBottomMargin();
    _tableview = UITableView::tableViewWithFrame(CGRectMake(0, 0, lvScreenWidth(), height), UITableViewStylePlain);
    _tableview->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    _tableview->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    auto footer = NSAlloc<UIView>();
    footer->initWithFrame(CGRectZero);
    _tableview->setTableFooterView(footer);
    _tableview->setSectionHeaderTopPadding(0);
    _tableview->registerClass<SAFileImageTabCell>(SAFileImageTabCell::reuseIdentifier);
    _tableview->registerClass<SAFileVideoTabCell>(SAFileVideoTabCell::reuseIdentifier);
    _tableview->registerHeaderFooterClass<UITableViewHeaderFooterView>(kHeaderIdentifier);
    // _curIndex is read when the table is first asked for, so it has to be set before then.
    _tableview->setAccessibilityIdentifier(_curIndex == 0 ? "albumPictures" : "albumVideos");
    auto self = this->self<SAFileListViewController>();
    _tableview->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
    _tableview->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
    return _tableview;
}

// Builds the days in a local list and moves them into the existing vector at the end. The shared
// pointer itself stays the same, so whoever holds it sees the new days.
void SAFileListViewController::loadData() {
    const std::string user = SAVideoTool::mediaUserName();
    Days days;
    // The user's name comes from the service: one that could leave the folder lists nothing.
    if (SAVideoTool::isSafePathComponent(user)) {
        const bool videos = _curIndex != 0;
        const std::string folder = NSString::stringWithFormat("%@/%@", user, videos ? "SASS_Video" : "SASS_Capture");
        const auto names = SAPhotoOperationHelper::getAllFileNamesWithPath(folder);
        std::vector<std::string> keys;
        for (const auto& [day, files] : names) keys.push_back(day);
        for (const auto& day : SAPhotoOperationHelper::sortPhotoForDayArr(keys)) {
            auto section = NSNew<SAFileMediaSectionModel>();
            section->setKeyName(day);
            // at() throws for an unknown key. The days sorted here were collected from this same
            // map.
            for (const auto& name : names.at(day)) {
                const std::string path = SAPhotoOperationHelper::getPicLocalPath(name, folder, day);
                if (path.empty()) continue;
                auto model = NSNew<SAFileMediaModel>();
                model->setLocalPath(path);
                if (videos) {
                    // A video is shown by its thumbnail picture and also gets its length, cut to a
                    // whole number.
                    model->setImage(thumbnailOf(SAPhotoOperationHelper::getRecordVideoThumImagePath(path)));
                    model->setDurtion(int(SACommonTools::getVideoDurationWithPath(path)));
                } else {
                    model->setImage(thumbnailOf(UIImage::imageWithContentsOfFile(path)));
                }
                section->data().push_back(model);
            }
            // A day whose names all gave empty paths gets no section, so the table has no header
            // without items.
            if (!section->data().empty()) days.push_back(section);
        }
    }
    if (!_localMediaPath.empty()) {
        // Paths are compared as exact text, so doubled slashes are reduced first: "a//b.mp4" can
        // then match "a/b.mp4". The copy also keeps the wanted path usable after _localMediaPath
        // is cleared inside the loop. Without a match _localMediaPath stays set and no mark is
        // made.
        const std::string wanted = NSString::stringByReplacingOccurrencesOfString(_localMediaPath, "//", "/");
        for (const auto& section : days)
            for (const auto& model : section->data())
                if (model->localPath() == wanted) {
                    _currentPath = wanted;
                    _localMediaPath.clear();
                }
    }
    CGFloat content = 0;
    for (const auto& section : days) content += lvAdaptedWidth(30) + lvScreenWidth() / 3 * CGFloat(section->data().size());
    // scrollViewDidScroll() changes the insets only while this flag is set. It is worked out here
    // alone, so later deletions leave it as it was.
    _isFull = content > view()->bounds().size.height;
    *_dataSource = std::move(days);
    reloadTable();
}

void SAFileListViewController::reloadTable() {
    tableview()->reloadData();
    // The empty view is made in viewDidLoad(), but the album page can end edit mode on a tab whose
    // view has not loaded yet, so it may still be null. The count passed is the number of days,
    // not of items.
    if (_emptyState) _emptyState->updateForItemCount(NSInteger(_dataSource->size()));
}

// Walks the days in order and returns the first item with the marked path. Nothing is cached, so
// the answer stays right after items before it were removed.
std::optional<NSIndexPath> SAFileListViewController::currentIndex() const {
    if (_currentPath.empty()) return std::nullopt;
    for (size_t day = 0; day < _dataSource->size(); ++day) {
        const auto& items = (*_dataSource)[day]->data();
        for (size_t item = 0; item < items.size(); ++item)
            if (items[item]->localPath() == _currentPath) return lvIndexPath(NSInteger(day), NSInteger(item));
    }
    return std::nullopt;
}

void SAFileListViewController::setCurrentIndex(const std::optional<NSIndexPath>& indexPath) {
    // Without an index path, or with one outside the data, there is no model and the mark is
    // cleared.
    auto model = indexPath ? itemAt(indexPath->section, indexPath->row) : nullptr;
    _currentPath = model ? model->localPath() : std::string();
}

// The bounds check the other methods rely on: after a non-null result they index _dataSource with
// the same numbers without checking again. Negative values are turned away before the cast to
// size_t, which would make them huge.
SAFileMediaModel::Ptr SAFileListViewController::itemAt(NSInteger day, NSInteger item) const {
    if (day < 0 || size_t(day) >= _dataSource->size()) return nullptr;
    const auto& items = (*_dataSource)[size_t(day)]->data();
    if (item < 0 || size_t(item) >= items.size()) return nullptr;
    return items[size_t(item)];
}

void SAFileListViewController::editDataWithType(NSInteger, bool edit) {
    _isEdit = edit;
    // Selections are cleared before the reload, so the cells are filled with unselected models.
    // resetData() also reports that nothing is selected, which disables the page's delete button.
    if (!edit) resetData();
    // The bottom inset lets the last line scroll clear of the delete bar, which is equally high.
    tableview()->setContentInset(UIEdgeInsetsMake(0, 0, edit ? lvAdaptedWidth(44) : 0, 0));
    reloadTable();
}

void SAFileListViewController::selectDataWithType(NSInteger, bool selectAll) {
    for (const auto& section : *_dataSource)
        for (const auto& model : section->data()) model->setSelectState(selectAll);
    reloadTable();
    // Reports the real count rather than selectAll: choosing all in an empty list still gives
    // false, and the delete button stays disabled.
    calculateSelectCount();
}

int SAFileListViewController::getCurrentNumber() const {
    int count = 0;
    for (const auto& section : *_dataSource)
        for (const auto& model : section->data()) count += model->selectState() ? 1 : 0;
    return count;
}

void SAFileListViewController::calculateSelectCount() {
    if (_fileListSelectBlock) _fileListSelectBlock(getCurrentNumber() > 0);
}

void SAFileListViewController::resetData() {
    for (const auto& section : *_dataSource)
        for (const auto& model : section->data()) model->setSelectState(false);
    if (_fileListSelectBlock) _fileListSelectBlock(false);
}

bool SAFileListViewController::removeFile(const std::string& path) {
    SAPhotoOperationHelper::deleteFileWithPath(path);
    // The disk decides, not the delete call. A file that was already missing therefore counts as
    // removed, and its entry can go.
    return !onDisk(path);
}

void SAFileListViewController::deleteData() {
    // Holds the list until the end, because the finish block runs code of the page that owns it.
    auto keep = self<SAFileListViewController>();
    bool failed = false;
    // Days and items are walked from the back, so an erase shifts only entries already visited.
    // With a, b, c and a and c selected, c goes at index 2, b is skipped at 1 and a goes at 0.
    for (size_t day = _dataSource->size(); day-- > 0;) {
        auto& items = (*_dataSource)[day]->data();
        for (size_t item = items.size(); item-- > 0;) {
            if (!items[item]->selectState()) continue;
            // A file that stays on the disk stays listed.
            if (removeFile(items[item]->localPath())) items.erase(items.begin() + std::ptrdiff_t(item));
            else failed = true;
        }
        // items refers into the day being erased and must not be used after this.
        if (items.empty()) _dataSource->erase(_dataSource->begin() + std::ptrdiff_t(day));
    }
    if (failed) STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("mine_delete_fail", ""));
    else STProgressHUD::saas_showWithStatus(NSLocalizedString("mine_delete_success", ""));
    reloadTable();
    // The page's block leaves edit mode, which also clears the selection of items whose files
    // could not be removed.
    if (_finshEditBlock) _finshEditBlock();
}

// Adds up the headers and lines down to the marked item's line, which gives that line's bottom
// edge, and scrolls from there.
void SAFileListViewController::calculateTableViewOffset() {
    const auto marked = currentIndex();
    if (!marked) return;
    CGFloat sum = 0;
    for (NSInteger day = 0; size_t(day) < _dataSource->size() && day <= marked->section; ++day) {
        // Earlier days count in full, the marked day only up to the item. Row 4 means 5 items, so
        // two lines.
        const size_t items = day < marked->section ? (*_dataSource)[size_t(day)]->data().size() : size_t(marked->row + 1);
        sum += lvAdaptedWidth(34) + std::max<CGFloat>(0, rowHeightFor(items));
    }
    CGFloat height = tableview()->bounds().size.height;
    // Subtracting a full table height would give a negative offset here, so one line's height is
    // used and the marked line comes to the top. With lines of 120, a header of 34 and a table of
    // 600, item 4 of the first day has sum 34 + 240 = 274 and offset 154.
    if (sum < height) height = lvScreenWidth() / 3;
    // The reloaded rows are laid out first, so the offset is set on content of the current size.
    _tableview->layoutIfNeeded();
    _tableview->setContentOffset(CGPointMake(0, sum - height), false);
}

void SAFileListViewController::fileImageSweep(const NSIndexPath& indexPath) {
    // The mark moves before the reload because the cells ask for it while they are being filled.
    setCurrentIndex(indexPath);
    reloadTable();
    calculateTableViewOffset();
}

void SAFileListViewController::fileImagePreviewDelete(const NSIndexPath& indexPath) {
    auto model = itemAt(indexPath.section, indexPath.row);
    if (!model) return;
    // The pager tells a failed removal itself; the picture stays with it.
    if (!removeFile(model->localPath())) return;
    auto& items = (*_dataSource)[size_t(indexPath.section)]->data();
    items.erase(items.begin() + std::ptrdiff_t(indexPath.row));
    // While the day has other items the mark is cleared explicitly. When the day goes, the path
    // may stay: currentIndex() finds no item for a file that has left the list. Erasing the day
    // can free the vector behind items, so nothing may read it afterwards.
    if (!items.empty()) _currentPath.clear();
    else _dataSource->erase(_dataSource->begin() + std::ptrdiff_t(indexPath.section));
    reloadTable();
}

void SAFileListViewController::fileVideoPreviewDelete(const SAFileMediaModel::Ptr& model, NSInteger day, NSInteger item) {
    if (!model || !removeFile(model->localPath())) return;
    // The item is found again by itself: the list may have changed while the player was open.
    auto found = itemAt(day, item) == model ? std::optional<NSIndexPath>(lvIndexPath(day, item)) : std::nullopt;
    for (size_t d = 0; !found && d < _dataSource->size(); ++d) {
        const auto& items = (*_dataSource)[d]->data();
        const auto at = std::find(items.begin(), items.end(), model);
        if (at != items.end()) found = lvIndexPath(NSInteger(d), NSInteger(at - items.begin()));
    }
    // With no match the file is gone but there is no entry to erase, and the table is just
    // reloaded.
    if (found) {
        auto& items = (*_dataSource)[size_t(found->section)]->data();
        items.erase(items.begin() + std::ptrdiff_t(found->row));
        if (items.empty()) _dataSource->erase(_dataSource->begin() + std::ptrdiff_t(found->section));
    }
    reloadTable();
}

// ---- Table ----

NSInteger SAFileListViewController::numberOfSectionsInTableView(UITableView&) { return NSInteger(_dataSource->size()); }

// One row a day; the row's cell lays out all the items of that day.
NSInteger SAFileListViewController::numberOfRowsInSection(UITableView&, NSInteger) { return 1; }

UITableViewCell::Ptr SAFileListViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    const bool videos = _curIndex != 0;
    auto cell = std::dynamic_pointer_cast<SAFileTabCell>(tableView.dequeueReusableCellWithIdentifier(
        videos ? SAFileVideoTabCell::reuseIdentifier : SAFileImageTabCell::reuseIdentifier, indexPath));
    if (!cell) return cell;
    auto self = this->self<SAFileListViewController>();
    // The cell may have served another day before, so its edit state, delegate, index path, mark
    // and items are all set again.
    cell->setIsEdit(_isEdit);
    if (auto image = std::dynamic_pointer_cast<SAFileImageTabCell>(cell))
        image->setDelegate(std::static_pointer_cast<FileImageTabCellDelegate>(self));
    if (auto video = std::dynamic_pointer_cast<SAFileVideoTabCell>(cell))
        video->setDelegate(std::static_pointer_cast<FileVideoTabCellDelegate>(self));
    cell->setIndexPath(indexPath);
    cell->setSelectIndexPath(currentIndex());
    const size_t day = size_t(indexPath.section);
    // A section outside the data gets an empty list, so a reused cell does not keep another day's
    // items.
    cell->setDataSource(day < _dataSource->size() ? (*_dataSource)[day]->data() : std::vector<SAFileMediaModel::Ptr>{});
    return cell;
}

CGFloat SAFileListViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    if (indexPath.section < 0 || size_t(indexPath.section) >= _dataSource->size()) return 0.01;
    return rowHeightFor((*_dataSource)[size_t(indexPath.section)]->data().size());
}

// calculateTableViewOffset() adds the same 34 for each day; the two have to change together.
CGFloat SAFileListViewController::heightForHeaderInSection(UITableView&, NSInteger) { return lvAdaptedWidth(34); }

std::string SAFileListViewController::sectionTitle(NSInteger section) const {
    if (section < 0 || size_t(section) >= _dataSource->size()) return "--";
    const std::string& day = (*_dataSource)[size_t(section)]->keyName();
    const auto date = SATimeSliderTools::dateformString(day, "yyyyMMdd");
    // A key that cannot be read as a date has no value here and skips the test for today.
    if (date && LVDate::lv_checkTodayWithDate(*date)) return NSLocalizedString("msg_filter_date_today", "");
    return SATimeSliderTools::formatTime(day, "yyyyMMdd", "yyyy-MM-dd");
}

UIView::Ptr SAFileListViewController::viewForHeaderInSection(UITableView& tableView, NSInteger section) {
    auto header = tableView.dequeueReusableHeaderFooterViewWithIdentifier(kHeaderIdentifier);
    if (!header) return header;
    auto band = NSAlloc<UIView>();
    band->initWithFrame(CGRectZero);
    band->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    header->setBackgroundView(band);
    header->setText(sectionTitle(section));
    return header;
}

void SAFileListViewController::scrollViewDidScroll(UIScrollView& scrollView) {
    if (&scrollView != _tableview.get() || !_isFull) return;
    const CGFloat y = scrollView.contentOffset().y;
    // Setting the inset replaces all four edges, so the room for the delete bar has to be given
    // again on each scroll. At y 31 in edit mode the top is -30 and the bottom lvAdaptedWidth(44);
    // at y 30 the top is 0.
    scrollView.setContentInset(UIEdgeInsetsMake(y > 30 ? -30 : 0, 0, _isEdit ? lvAdaptedWidth(44) : 0, 0));
}

// ---- Items ----

void SAFileListViewController::putSelection(const SAFileMediaModel::Ptr& model, NSInteger item, const NSIndexPath& indexPath) {
    if (indexPath.section >= 0 && size_t(indexPath.section) < _dataSource->size()) {
        auto& items = (*_dataSource)[size_t(indexPath.section)]->data();
        if (item >= 0 && size_t(item) < items.size()) items[size_t(item)] = model;
    }
    // The count is reported even if the position was outside the data, so the delete button
    // follows what is really selected.
    calculateSelectCount();
}

void SAFileListViewController::didSelectMediaItem(const SAFileMediaModel::Ptr& model, NSInteger item, const NSIndexPath& indexPath) {
    putSelection(model, item, indexPath);
}

void SAFileListViewController::didSelectVideoMediaItem(const SAFileMediaModel::Ptr& model, NSInteger item,
                                                       const NSIndexPath& indexPath) {
    putSelection(model, item, indexPath);
}

void SAFileListViewController::didClickFileImageIndex(NSInteger item, const NSIndexPath& indexPath) {
    // In edit mode a tap opens nothing; selection arrives through didSelectMediaItem() instead.
    if (_isEdit || !itemAt(indexPath.section, item)) return;
    // The incoming path names the table row, whose section is the day, so the item takes the row's
    // place. The third picture of the second day arrives as item 2 with section 1 and becomes
    // section 1, row 2.
    setCurrentIndex(lvIndexPath(indexPath.section, item));
    reloadTable();
    openPager(lvIndexPath(indexPath.section, item));
}

void SAFileListViewController::didClickFileVideoIndex(NSInteger item, const NSIndexPath& indexPath) {
    if (_isEdit || !itemAt(indexPath.section, item)) return;
    setCurrentIndex(lvIndexPath(indexPath.section, item));
    reloadTable();
    openPlayer(lvIndexPath(indexPath.section, item));
}

void SAFileListViewController::openPager(const NSIndexPath& indexPath) {
    auto pager = NSNew<SAFileImagePreviewViewController>();
    // The pager gets the shared pointer, not a copy, so an item erased in fileImagePreviewDelete()
    // is gone from its data too.
    pager->setDataSource(_dataSource);
    pager->setCurrentIndex(indexPath);
    pager->setIsFromList(true);
    auto weak = NSWeak<SAFileListViewController>(this);
    pager->setFileImageSweepBlock([weak](const NSIndexPath& shown) {
        if (auto list = weak.lock()) list->fileImageSweep(shown);
    });
    auto self = this->self<SAFileListViewController>();
    // This block holds the list strongly, so a deletion still reaches it for as long as the pager
    // keeps the block. The list does not store the pager, so it adds no cycle from its own side.
    pager->setFileImagePreviewBlock([self](const NSIndexPath& shown) { self->fileImagePreviewDelete(shown); });
    if (auto navigation = navigationController()) navigation->pushViewController(pager, true);
}

void SAFileListViewController::openPlayer(const NSIndexPath& indexPath) {
    auto model = itemAt(indexPath.section, indexPath.row);
    auto player = NSNew<SAFileVideoPlayerViewController>();
    player->setFileMediaModel(model);
    player->setIsFromList(true);
    auto self = this->self<SAFileListViewController>();
    const NSInteger day = indexPath.section, item = indexPath.row;
    // The day and item are fixed when the player opens and serve only as a first guess in
    // fileVideoPreviewDelete().
    player->setFileVideoPreviewBlock([self, day, item](const SAFileMediaModel::Ptr& played) {
        self->fileVideoPreviewDelete(played, day, item);
    });
    if (auto navigation = navigationController()) navigation->pushViewController(player, true);
}
