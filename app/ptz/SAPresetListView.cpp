/*
 * Shows the presets in a collection view under a title with their count, with a button that
 * switches delete mode on and off. refreshData brings title, button, grid and the models' delete
 * flags in line with _listArray, and updateLayoutWithStatus turns the grid from a sideways strip
 * into a downward grid and back. Frames come from placeSubviews, which runs at setup, on layout
 * and before the strip is measured. Cells read their state from the model objects, so a flag has
 * to be written before the reload that shows it. Selections and confirmed deletions go to the
 * delegate with their index path.
 */
#include "ptz/SAPresetListView.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

namespace {

// The named font may not be available, in which case the system font of the same size stands in.
UIFont::Ptr presetListFont(CGFloat size) {
    auto font = UIFont::fontWithName("PingFangSC-Regular", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

constexpr CGFloat kLineSpacing = 12;
constexpr CGFloat kCollapsedLineSpacing = 8;
constexpr CGFloat kInteritemSpacing = 8;

}  // namespace

CGSize SAPresetListView::itemSize() {
    const CGFloat width = (lvScreenWidth() - 2 * lvAdaptedWidth(20) - 16) / 3;
    return CGSizeMake(width, width * 62 / 109 + 24);
}

void SAPresetListView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setupViews();
}

void SAPresetListView::setupViews() {
    setBackgroundColor(UIColor::whiteColor());
    _backView = UIView::viewWithFrame(CGRectZero);
    _backView->setBackgroundColor(UIColor::whiteColor());
    addSubview(_backView);
    _titleLabel = UILabel::labelWithFrame(CGRectZero);
    _titleLabel->setFont(UIFont::systemFontOfSize(14, UIFontWeightMedium));
    _titleLabel->setTextColor(LVColor::lv_colorWithHexString("#4A4B5B"));
    addSubview(_titleLabel);
    _trashBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _trashBtn->setImage(UIImage::imageNamed("preset_trash"), UIControlStateNormal);
    _trashBtn->setImage(UIImage::imageNamed("icon_nav_normal"), UIControlStateSelected);
    _trashBtn->setTitle(NSLocalizedString("complete", ""), UIControlStateSelected);
    _trashBtn->setTitleColor(LVColor::lv_colorWithHexString("#999999"), UIControlStateSelected);
    _trashBtn->titleLabel()->setFont(presetListFont(14));
    // The view owns the button, so a strong capture would keep the two alive for good.
    auto weak = NSWeak<SAPresetListView>(this);
    _trashBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto list = weak.lock()) list->deleteStatus(std::static_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "deleteStatus:");
    addSubview(_trashBtn);
    _nolistLabel = UILabel::labelWithFrame(CGRectZero);
    _nolistLabel->setText(NSLocalizedString("ptz_set_noPreset", ""));
    _nolistLabel->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    _nolistLabel->setFont(presetListFont(14));
    addSubview(_nolistLabel);
    _nolistDesLabel = UILabel::labelWithFrame(CGRectZero);
    _nolistDesLabel->setText(NSLocalizedString("ptz_set_noPresetDes", ""));
    _nolistDesLabel->setTextColor(LVColor::lv_colorWithHexString("#999999"));
    _nolistDesLabel->setFont(presetListFont(12));
    addSubview(_nolistDesLabel);
    // After the empty-list texts, so that the grid covers them whenever it shows.
    addSubview(listCollectionView());
    _titleLabel->setText(NSString::stringWithFormat(NSLocalizedString("ptz_set_presetPointList", ""), 0));
    placeSubviews();
}

// Creates the grid and its layout on the first call and returns the same grid afterwards. Other
// methods use _listCollectionView and _collectiongLayout directly, so setupViews has to come
// through here before placeSubviews runs.
const UICollectionView::Ptr& SAPresetListView::listCollectionView() {
    if (_listCollectionView) return _listCollectionView;
    _collectiongLayout = NSNew<UICollectionViewFlowLayout>();
    _collectiongLayout->setItemSize(itemSize());
    _collectiongLayout->setMinimumLineSpacing(kLineSpacing);
    _collectiongLayout->setMinimumInteritemSpacing(kInteritemSpacing);
    _collectiongLayout->setScrollDirection(UICollectionViewScrollDirectionHorizontal);
    _listCollectionView = UICollectionView::collectionViewWithFrame(CGRectZero, _collectiongLayout);
    _listCollectionView->setBackgroundColor(UIColor::whiteColor());
    _listCollectionView->setShowsHorizontalScrollIndicator(false);
    _listCollectionView->setShowsVerticalScrollIndicator(false);
    _listCollectionView->registerClass<SAPresetListCell>(kCellIdentifier);
    // Needs the view to be owned by a shared_ptr already, and this runs during initWithFrame, so
    // the view cannot be set up as a plain local object.
    auto self = std::static_pointer_cast<SAPresetListView>(shared_from_this());
    _listCollectionView->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(self));
    _listCollectionView->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(self));
    return _listCollectionView;
}

void SAPresetListView::layoutSubviews() {
    UIView::layoutSubviews();
    placeSubviews();
}

// The order matters: the trash button is centred on the title's frame, the detail text hangs under
// the empty-list text, and the grid starts below the title, so each frame must be set before the
// one that reads it.
void SAPresetListView::placeSubviews() {
    const CGSize size = bounds().size;
    const CGFloat side = lvAdaptedWidth(20);
    // Setup can run with an empty frame, where the width less two margins would be negative; the
    // lower bound of 0 covers that.
    _backView->setFrame(CGRectMake(side, 0, std::max<CGFloat>(0, size.width - 2 * side), lvAdaptedWidth(45)));
    const CGSize title = _titleLabel->intrinsicContentSize();
    _titleLabel->setFrame(CGRectMake(side, lvAdaptedWidth(16), std::min(title.width, size.width - 2 * side), title.height));
    const CGFloat titleMid = CGRectGetMidY(_titleLabel->frame());
    const CGSize trash = _trashBtn->intrinsicContentSize();
    _trashBtn->setFrame(CGRectMake(size.width - side - trash.width, titleMid - trash.height / 2, trash.width, trash.height));
    const CGSize empty = _nolistLabel->intrinsicContentSize();
    _nolistLabel->setFrame(CGRectMake((size.width - empty.width) / 2, size.height / 2 + lvAdaptedWidth(8) - empty.height / 2,
                                      empty.width, empty.height));
    const CGSize detail = _nolistDesLabel->intrinsicContentSize();
    _nolistDesLabel->setFrame(CGRectMake((size.width - detail.width) / 2, CGRectGetMaxY(_nolistLabel->frame()) + lvAdaptedWidth(5),
                                         detail.width, detail.height));
    // The grid's top follows the title's height: a title 17 high puts it at 16 + 17 + 12 = 45,
    // before adaptation.
    const CGFloat gridTop = CGRectGetMaxY(_titleLabel->frame()) + lvAdaptedWidth(12);
    _listCollectionView->setFrame(CGRectMake(side, gridTop, std::max<CGFloat>(0, size.width - 2 * side),
                                             std::max<CGFloat>(0, size.height - gridTop)));
}

// Has to run after _listArray changes. Hiding the grid for an empty list uncovers the two texts
// beneath it.
void SAPresetListView::refreshData() {
    const NSInteger count = NSInteger(_listArray.size());
    _titleLabel->setText(NSString::stringWithFormat(NSLocalizedString("ptz_set_presetPointList", ""), int(count)));
    _trashBtn->setHidden(count == 0);
    _listCollectionView->setHidden(count == 0);
    if (count > 0) {
        // Freshly loaded models know nothing of the mode the button is in, so each takes it over
        // here; otherwise a refresh during delete mode would leave them without their delete
        // buttons.
        for (const auto& preset : _listArray)
            if (preset) preset->isDeleteStatus = _trashBtn->isSelected();
    } else {
        // Ends delete mode with the last preset, so that a later list does not open with its
        // delete buttons showing.
        _trashBtn->setSelected(false);
    }
    setNeedsLayout();
    _listCollectionView->reloadData();
}

// Flips the button and every preset's flag together. The flags are inverted rather than copied
// from the button, so the two stay equal only if they were equal before, which refreshData sees
// to.
void SAPresetListView::deleteStatus(const UIButton::Ptr& sender) {
    if (!sender) return;
    sender->setSelected(!sender->isSelected());
    for (const auto& preset : _listArray)
        if (preset) preset->isDeleteStatus = !preset->isDeleteStatus;
    setNeedsLayout();
    _listCollectionView->reloadData();
}

// Status 1 lays the items out as a grid that scrolls down; any other value gives the strip that
// scrolls sideways.
void SAPresetListView::updateLayoutWithStatus(NSInteger status) {
    if (status == 1) {
        _collectiongLayout->setItemSize(itemSize());
        _collectiongLayout->setMinimumLineSpacing(kLineSpacing);
        _collectiongLayout->setSectionInset(UIEdgeInsetsZero);
        _collectiongLayout->setScrollDirection(UICollectionViewScrollDirectionVertical);
    } else {
        // The strip's height is read next, and it would be stale if the view's bounds had changed
        // since the last layout.
        placeSubviews();
        const CGFloat room = _listCollectionView->bounds().size.height;
        if (room > 0 && room < itemSize().height) {
            // A short phone leaves the strip less height than a whole item: the items take the strip's height
            // (their pictures give up the difference), so every preset shows whole with its number and name
            // and the strip is seen to move under a finger.
            _collectiongLayout->setItemSize(CGSizeMake(itemSize().width, room));
            _collectiongLayout->setMinimumLineSpacing(kCollapsedLineSpacing);
            _collectiongLayout->setSectionInset(UIEdgeInsetsZero);
            _collectiongLayout->setScrollDirection(UICollectionViewScrollDirectionHorizontal);
            _listCollectionView->setContentOffset(CGPointZero);
            return;
        }
        _collectiongLayout->setItemSize(itemSize());
        const CGFloat item = itemSize().height;
        const CGFloat free = bounds().size.height - _backView->frame().size.height - item;
        // The design's inset -free / 2 is set against the platform's flow layout, which centres a column's
        // lone item along the column; ours starts it at the inset, so that centring goes into the inset too:
        // the strip's items stand right under the title, as designed.
        const CGFloat centring = (_listCollectionView->bounds().size.height - item) / 2;
        // As long as the strip's height is not cut off at 0, the item height cancels out and top
        // is half of the back view's height less the grid's top. With a view 160 high, a back view
        // of 45, an item of 84 and the grid at 45, free is 31, centring 15.5 and top 0; with the
        // grid at 49, top becomes -2.
        const CGFloat top = centring - free / 2;
        _collectiongLayout->setMinimumLineSpacing(kCollapsedLineSpacing);
        // The opposite bottom inset makes the two add up to 0, so the item is shifted without
        // changing the height left for it.
        _collectiongLayout->setSectionInset(UIEdgeInsetsMake(top, 0, -top, 0));
        _collectiongLayout->setScrollDirection(UICollectionViewScrollDirectionHorizontal);
    }
    // An offset from the other direction means nothing in the new layout, so scrolling starts
    // again at the first item.
    _listCollectionView->setContentOffset(CGPointZero);
}

UICollectionViewCell::Ptr SAPresetListView::cellForItemAtIndexPath(UICollectionView& collectionView,
                                                                   const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAPresetListCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
    if (!cell) return cell;
    // Set on every pass, so new and reused cells alike report to this view.
    cell->setDelegate(std::static_pointer_cast<SAPresetListView>(shared_from_this()));
    if (indexPath.item() >= 0 && size_t(indexPath.item()) < _listArray.size()) {
        const auto& preset = _listArray[size_t(indexPath.item())];
        // The flag is written just before configCellWithModel reads it. Without a selected index
        // no preset gets a border, and with one only the preset at that path does.
        if (preset) preset->isShowBorder = _selectedIndex && *_selectedIndex == indexPath;
        cell->configCellWithModel(preset);
    }
    return cell;
}

// Only reports the tap; _selectedIndex is not changed here, so the border does not move by this
// call alone.
void SAPresetListView::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) {
    if (indexPath.item() < 0 || size_t(indexPath.item()) >= _listArray.size()) return;
    if (auto target = delegate()) target->didSelectItemWithModel(_listArray[size_t(indexPath.item())], indexPath);
}

void SAPresetListView::deletePresetPointWithModel(const SAPresetModel::Ptr& model, const std::shared_ptr<SAPresetListCell>& cell) {
    auto target = delegate();
    if (!target || !cell) return;
    // The path is looked up when the deletion is confirmed, not when the cell was made, so it fits
    // the grid as it is now. A cell the grid no longer knows has no path, and nothing is reported.
    if (auto indexPath = _listCollectionView->indexPathForCell(cell)) target->deletItemWithModel(model, *indexPath);
}
