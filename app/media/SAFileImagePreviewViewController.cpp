/*
 * Pages through the pictures of one day, with _currentIndex as the single record of the day and
 * row shown: the title, the layout's scroll, the choice of full pictures and both buttons read it.
 * When the pager comes to rest, pagerCameToRest moves that index, trims _fullPictures, tells the
 * opener and refreshes the visible pages. Deletion is left to the opener's block, and the file's
 * presence afterwards decides whether the page stays or pops. Days and index should be set before
 * the view loads, since their setters do not reload the pager.
 */
#include "media/SAFileImagePreviewViewController.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIActivityViewController.h"
#include "UIKit/UINavigationController.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAOrientationTools.h"
#include "common/tools/SAVideoTool.h"
#include "media/SAFileImagePreviewCollectionCell.h"
#include "media/SAFilePreviewBottomView.h"

namespace {

bool fileExists(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a link whose target is gone still counts as existing. An
    // empty path does not.
    return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

const SAFileImagePreviewViewController::Days& SAFileImagePreviewViewController::dataSource() const { return *_dataSource; }

void SAFileImagePreviewViewController::setDataSource(std::shared_ptr<Days> dataSource) {
    // A null array becomes an empty one, so the rest of the class can dereference _dataSource
    // without a test.
    _dataSource = dataSource ? std::move(dataSource) : std::make_shared<Days>();
    _fullPictures.clear();
}

void SAFileImagePreviewViewController::setDataSource(Days dataSource) {
    setDataSource(std::make_shared<Days>(std::move(dataSource)));
}

const SAFileImagePreviewViewController::Days* SAFileImagePreviewViewController::currentDays() const {
    return _dataSource.get();
}

// Counts the pictures of the current day, or of day 0 while there is no index. A section outside
// the array or a null day gives 0, so a row that passes the test against this count also proves
// that its section can be indexed.
NSInteger SAFileImagePreviewViewController::picturesInCurrentDay() const {
    const NSInteger section = _currentIndex ? _currentIndex->section : 0;
    if (section < 0 || section >= NSInteger(_dataSource->size()) || !(*_dataSource)[size_t(section)]) return 0;
    return NSInteger((*_dataSource)[size_t(section)]->data().size());
}

SAFileMediaModel::Ptr SAFileImagePreviewViewController::currentModel() const {
    if (!_currentIndex) return nullptr;
    const NSInteger row = _currentIndex->row;
    if (row < 0 || row >= picturesInCurrentDay()) return nullptr;
    return (*_dataSource)[size_t(_currentIndex->section)]->data()[size_t(row)];
}

// ---- Loading ----

void SAFileImagePreviewViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setNavTitle();
    // The application's orientation lock is left as it is: this page is portrait by its class, and a lock set
    // here would outlive it and refuse the video player's portrait request.
    if (_autoLand) setControllerOrientation(false);
    setUI();
    // shouldAutorotate answers with this flag, so it has to stay true until the portrait request
    // above has been made.
    _autoLand = false;
}

void SAFileImagePreviewViewController::setNavTitle() {
    const long row = _currentIndex ? long(_currentIndex->row) : 0;
    // Rows count from 0 and the title from 1: row 2 of 5 pictures reads "3/5".
    setTitle(NSString::stringWithFormat("%ld/%ld", row + 1, long(picturesInCurrentDay())));
}

void SAFileImagePreviewViewController::setUI() {
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    // The page owns the bar and the bar keeps the block, so the block may hold the page only
    // weakly.
    auto weak = NSWeak(this);
    bottomView()->setVideoPreviewBottomBlock([weak](NSInteger kind) {
        auto page = weak.lock();
        if (!page) return;
        // Kind 1 shares; every other value leads to the deletion question.
        if (kind == 1)
            page->shareAction();
        else
            page->confirmDeletion();
    });
    view()->addSubview(bottomView());
    view()->addSubview(collectionView());
    // Gives both views their frames at once and scrolls to the opening picture.
    viewDidLayoutSubviews();
}

const std::shared_ptr<SAFilePreviewBottomView>& SAFileImagePreviewViewController::bottomView() {
    if (!_bottomView) {
        _bottomView = NSAlloc<SAFilePreviewBottomView>();
        _bottomView->initWithFrame(CGRectZero);
        _bottomView->setBackgroundColor(UIColor::whiteColor());
        if (_bottomView->shareBtn()) _bottomView->shareBtn()->setAccessibilityIdentifier("pagerShare");
        if (_bottomView->deleteBtn()) _bottomView->deleteBtn()->setAccessibilityIdentifier("pagerDelete");
    }
    return _bottomView;
}

const UICollectionView::Ptr& SAFileImagePreviewViewController::collectionView() {
    if (!_collectionView) {
        auto layout = NSAlloc<UICollectionViewFlowLayout>();
        layout->init();
        layout->setMinimumLineSpacing(0);
        layout->setMinimumInteritemSpacing(0);
        layout->setScrollDirection(UICollectionViewScrollDirectionHorizontal);
        _collectionView = UICollectionView::collectionViewWithFrame(CGRectZero, layout);
        _collectionView->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
        _collectionView->setShowsHorizontalScrollIndicator(false);
        _collectionView->setScrollEnabled(true);
        _collectionView->setBounces(true);
        _collectionView->setPagingEnabled(true);
        auto self = std::static_pointer_cast<SAFileImagePreviewViewController>(shared_from_this());
        _collectionView->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(self));
        _collectionView->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(self));
        _collectionView->registerClass<SAFileImagePreviewCollectionCell>(kCellIdentifier);
    }
    return _collectionView;
}

void SAFileImagePreviewViewController::viewDidLayoutSubviews() {
    SABaseViewController::viewDidLayoutSubviews();
    // Tests the members and not the accessors, which would create the views: a layout pass may
    // arrive before setUI has added them.
    if (!_collectionView || !_bottomView) return;
    const CGRect bounds = view()->bounds();
    const CGFloat barHeight = lvAdaptedWidth(44) + lvTabbarSafeBottomMargin();
    _bottomView->setFrame(CGRectMake(0, bounds.size.height - barHeight, bounds.size.width, barHeight));
    _collectionView->setFrame(CGRectMake(0, 0, bounds.size.width, std::max<CGFloat>(0, bounds.size.height - barHeight)));
    // The scroll below needs item positions for the new size, so the pending layout is done first.
    _collectionView->layoutIfNeeded();
    // Every pass shows the current picture again, whatever changed the layout.
    const NSInteger row = _currentIndex ? _currentIndex->row : 0;
    if (row >= 0 && row < picturesInCurrentDay())
        _collectionView->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(row, 0),
                                                 UICollectionViewScrollPositionCenteredHorizontally, false);
}

// ---- Pages ----

CGSize SAFileImagePreviewViewController::sizeForItemAtIndexPath(UICollectionView& collectionView, UICollectionViewLayout&,
                                                                const NSIndexPath&) {
    // The page width has to match the pager's own width, because paging moves by that width and
    // pagerCameToRest divides the offset by it.
    return CGSizeMake(lvScreenWidth(), collectionView.frame().size.height);
}

NSInteger SAFileImagePreviewViewController::numberOfItemsInSection(UICollectionView&, NSInteger) {
    return picturesInCurrentDay();
}

UICollectionViewCell::Ptr SAFileImagePreviewViewController::cellForItemAtIndexPath(UICollectionView& collectionView,
                                                                                   const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAFileImagePreviewCollectionCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
    if (cell) cell->setImage(displayImageAtRow(indexPath.row));
    return cell;
}

// Decodes on demand and keeps the result in _fullPictures. The list's small picture stands in for
// rows out of reach, models without a file and files that cannot be decoded; a failed decode is
// not recorded, so the next call tries again.
UIImage::Ptr SAFileImagePreviewViewController::displayImageAtRow(NSInteger row) {
    if (row < 0 || row >= picturesInCurrentDay()) return nullptr;
    const auto& model = (*_dataSource)[size_t(_currentIndex ? _currentIndex->section : 0)]->data()[size_t(row)];
    if (!model) return nullptr;
    const NSInteger current = _currentIndex ? _currentIndex->row : 0;
    // With row 4 current and a reach of 1, rows 3, 4 and 5 are shown in full, rows 2 and 6 from
    // the list.
    if (std::abs(row - current) > kFullPictureReach || model->localPath().empty()) return model->image();
    for (const auto& [path, picture] : _fullPictures)
        if (path == model->localPath()) return picture;
    auto picture = UIImage::imageWithContentsOfFile(model->localPath());
    if (!picture) return model->image();  // unreadable now: the list's picture
    _fullPictures.emplace_back(model->localPath(), picture);
    return picture;
}

std::vector<std::string> SAFileImagePreviewViewController::fullPicturePaths() const {
    std::vector<std::string> paths;
    for (const auto& entry : _fullPictures) paths.push_back(entry.first);
    return paths;
}

// Keeps only full pictures whose files lie within reach of the current row; it needs a current
// index, which its caller has checked. Going from row 4 to row 5 drops the file of row 3, keeps
// those of 4 and 5, and leaves 6 to be decoded when its page asks. Entries are matched by path, so
// they stay right when a deletion shifts the rows.
void SAFileImagePreviewViewController::dropFarPictures() {
    std::vector<std::string> near;
    const NSInteger current = _currentIndex ? _currentIndex->row : 0;
    const NSInteger count = picturesInCurrentDay();
    for (NSInteger row = current - kFullPictureReach; row <= current + kFullPictureReach; ++row)
        if (row >= 0 && row < count)
            if (const auto& model = (*_dataSource)[size_t(_currentIndex->section)]->data()[size_t(row)])
                near.push_back(model->localPath());
    std::erase_if(_fullPictures, [&](const auto& entry) {
        return std::find(near.begin(), near.end(), entry.first) == near.end();
    });
}

// ---- The current picture ----

void SAFileImagePreviewViewController::scrollViewDidEndDecelerating(UIScrollView& scrollView) { pagerCameToRest(scrollView); }

void SAFileImagePreviewViewController::scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) {
    // Without deceleration no scrollViewDidEndDecelerating follows, so the pager already rests
    // here.
    if (!willDecelerate) pagerCameToRest(scrollView);
}

void SAFileImagePreviewViewController::scrollViewDidEndScrollingAnimation(UIScrollView& scrollView) {
    pagerCameToRest(scrollView);
}

// The common end of drags, decelerations and animated scrolls, and the place where the user's
// paging changes _currentIndex.
void SAFileImagePreviewViewController::pagerCameToRest(UIScrollView& scrollView) {
    if (&scrollView != _collectionView.get() || !_currentIndex) return;
    const CGFloat width = scrollView.bounds().size.width;
    if (width <= 0) return;
    // Rounds to the nearest page: an offset of 790 at a width of 400 is 1.975, so row 2.
    const NSInteger row = NSInteger(std::lround(scrollView.contentOffset().x / width));
    // A drag that falls back to the same picture ends here, so the sweep block hears only of real
    // changes.
    if (row == _currentIndex->row || row < 0 || row >= picturesInCurrentDay()) return;
    // Set before the calls below, since dropFarPictures, setNavTitle and displayImageAtRow all
    // measure from the current index.
    _currentIndex = NSIndexPath::indexPathForRow(row, _currentIndex->section);
    dropFarPictures();
    if (_fileImageSweepBlock) _fileImageSweepBlock(*_currentIndex);
    setNavTitle();
    // The neighbours of the new picture are shown in full now.
    for (const auto& cell : _collectionView->visibleCells())
        if (auto page = std::dynamic_pointer_cast<SAFileImagePreviewCollectionCell>(cell))
            if (auto index = _collectionView->indexPathForCell(page)) page->setImage(displayImageAtRow(index->item()));
}

// ---- Share and delete ----

void SAFileImagePreviewViewController::shareAction() {
    if (!currentModel()) return;
    // The current row is always within reach, so this is the full picture if its file can be
    // decoded, not the small one.
    auto picture = displayImageAtRow(_currentIndex->row);
    auto sheet = SAVideoTool::shareMethodPath("", picture);
    if (!sheet) return;
    sheet->setCompletionWithItemsHandler(
        [](const UIActivityType&, bool completed, const std::vector<std::any>&, const NSError*) {
            // A cancelled share shows no message.
            if (completed) STProgressHUD::saas_showWithStatus(NSLocalizedString("mine_share_success", ""));
        });
    presentViewController(sheet, true);
}

void SAFileImagePreviewViewController::confirmDeletion() {
    auto weak = NSWeak(this);
    SAAlertView::showWithTitle(NSLocalizedString("mine_delete_title", ""), "",
                               {NSLocalizedString("msg_filter_cancel_btn", ""), NSLocalizedString("msg_filter_submit_btn", "")},
                               [weak](NSInteger index) {
                                   // Index 1 is the second title, the confirming one; any other
                                   // answer leaves the picture alone.
                                   if (index != 1) return;
                                   if (auto page = weak.lock()) page->deleteAction();
                               });
}

void SAFileImagePreviewViewController::deleteAction() {
    if (_isFromList && _fileImagePreviewBlock && _currentIndex) {
        const auto model = currentModel();
        // The path is read before the block runs: the opener shares the array, so afterwards this
        // row may hold the next picture or none.
        const std::string path = model ? model->localPath() : std::string();
        // A copy, so the block's argument stays unchanged even if the opener sets a new current
        // index meanwhile.
        const NSIndexPath index = *_currentIndex;
        _fileImagePreviewBlock(index);
        // The list removes the file; when it is still there the removal failed and the picture stays.
        if (fileExists(path)) {
            STProgressHUD::saas_showWithStatus(NSLocalizedString("mine_delete_fail", ""));
            return;
        }
    }
    // Frees the decoded pictures now, without waiting for the page to be destroyed after the pop.
    _fullPictures.clear();
    STProgressHUD::saas_showWithStatus(NSLocalizedString("mine_delete_success", ""));
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void SAFileImagePreviewViewController::setControllerOrientation(bool landscape) {
    // A refused request is ignored.
    SAOrientationTools::turnPage(*this, landscape);
}
