/*
 * Shows the chosen pictures as tiles, turns taps into picker or preview pages, and keeps two
 * parallel arrays in which one index means one picture and its asset. Results from the picker and
 * the preview go through takePickedPhotos, which swaps in new arrays, while a deletion erases from
 * the current arrays in place. Both paths then run afterChange to pass the photos on for upload,
 * and finish in reloadAll. The _removing flag spans an animated deletion and holds back taps and
 * the reload in updateWithModel. The presenting page and the form's collection view are weak
 * references set from outside; without the page no picker or preview opens.
 */
#include "mine/feedback/SAFeedbackSelectPicCell.h"

#include <algorithm>

#include "PLXUIKit/UIColor+LVColor.h"
#include "common/categories/UIColor+HBCategory.h"
#include "mine/feedback/SAFeedbackAddPicCell.h"
#include "mine/feedback/SAFeedbackLayout.h"

using SAFeedbackLayout::scaledWidth;

namespace {

const std::string kFeedbackTile = SAFeedbackAddPicCell::cellIdentifier();
const char* const kFeedbackPickerTint = "#46B2FF";
const char* const kFeedbackPickerMark = "rt_pzt_slider_icon";

// With two pictures, indexes 0 and 1 pass, while 2 (the add tile) and -1 fail. The sign is tested
// before the cast to the unsigned size_t.
bool feedbackIndexWithin(NSInteger index, size_t size) { return index >= 0 && size_t(index) < size; }

// The bar, the done button and the marks of both the grid and the preview.
void feedbackPickerLook(TZImagePickerController& picker) {
    picker.showSelectedIndex = true;
    picker.allowPickingGif = true;
    picker.allowPickingOriginalPhoto = true;
    picker.allowPickingMultipleVideo = false;
    picker.photoSelImageName = kFeedbackPickerMark;
    picker.photoNumberIconImageName = kFeedbackPickerMark;
    picker.photoOriginSelImageName = kFeedbackPickerMark;
    picker.naviBgColor = UIColor::whiteColor();
    picker.naviBarTranslucent = false;
    picker.naviTitleColor = UIColor::blackColor();
    picker.barItemTextColor = UIColor::blackColor();
    picker.oKButtonTitleColorNormal = LVColor::lv_colorWithHexString(kFeedbackPickerTint);
    picker.oKButtonTitleColorDisabled = LVColor::lv_colorWithHexString(kFeedbackPickerTint);
    // Has to be set before the page is presented, because UIKit reads the style at presentation.
    picker.setModalPresentationStyle(UIModalPresentationFullScreen);
}

}  // namespace

CGSize SAFeedbackSelectPicCell::cellSize() { return SAFeedbackLayout::rowSize(132); }

void SAFeedbackSelectPicCell::initWithFrame(CGRect frame) {
    BaseCollectionCellOf::initWithFrame(frame);
    contentView()->setBackgroundColor(HBCategory::tab_normalDynamicBackgroundColor());
    _sectionArray = {kFeedbackTile};
    contentView()->addSubview(mainCollectionView());
}

void SAFeedbackSelectPicCell::layoutSubviews() {
    BaseCollectionCellOf::layoutSubviews();
    // The strip was created with the bounds of that moment, so each layout pass fits it to the
    // current size.
    mainCollectionView()->setFrame(contentView()->bounds());
}

const UICollectionView::Ptr& SAFeedbackSelectPicCell::mainCollectionView() {
    if (_mainCollectionView) return _mainCollectionView;
    auto layout = NSNew<UICollectionViewFlowLayout>();
    layout->setScrollDirection(UICollectionViewScrollDirectionVertical);
    _mainCollectionView = UICollectionView::collectionViewWithFrame(contentView()->bounds(), layout);
    // With scrolling off, a tile outside the bounds cannot be reached, so the tile size, the
    // insets and kMaxPictures have to fit within cellSize.
    _mainCollectionView->setScrollEnabled(false);
    _mainCollectionView->setShowsVerticalScrollIndicator(false);
    _mainCollectionView->setShowsHorizontalScrollIndicator(false);
    _mainCollectionView->setBackgroundColor(UIColor::clearColor());
    SAFeedbackAddPicCell::registerCellInCollectionView(_mainCollectionView);
    // The cell owns the strip, so the strip gets only weak references back; strong ones would form
    // a cycle and keep both alive.
    auto me = self<SAFeedbackSelectPicCell>();
    _mainCollectionView->setDataSource(std::weak_ptr<UICollectionViewDataSource>(me));
    _mainCollectionView->setDelegate(std::weak_ptr<UICollectionViewDelegateFlowLayout>(me));
    return _mainCollectionView;
}

// Never returns a null pointer. takePickedPhotos replaces the array object, so read it again after
// a change instead of keeping a reference to the old array.
const std::shared_ptr<SAFeedbackSelectPicCell::Photos>& SAFeedbackSelectPicCell::selectedPhotos() {
    if (!_selectedPhotos) _selectedPhotos = std::make_shared<Photos>();
    return _selectedPhotos;
}

const std::shared_ptr<SAFeedbackSelectPicCell::Assets>& SAFeedbackSelectPicCell::selectedAssets() {
    if (!_selectedAssets) _selectedAssets = std::make_shared<Assets>();
    return _selectedAssets;
}

// A model of another type is ignored and the earlier one stays. The cell's own arrays win over
// whatever the view model held, so a selection survives the form binding the cell again.
void SAFeedbackSelectPicCell::updateWithModel(std::shared_ptr<NSObject> model) {
    auto viewModel = std::dynamic_pointer_cast<SAFeedbackViewModel>(model);
    if (!viewModel) return;
    BaseCollectionCellOf::updateWithModel(model);
    _feedbackViewModel = viewModel;
    _feedbackViewModel->setSelectedPhotos(selectedPhotos());
    _feedbackViewModel->setSelectedAssets(selectedAssets());
    // A reload in the middle of a batch update would disturb the item counts that update relies
    // on. The batch's completion reloads the strip anyway.
    if (!_removing) mainCollectionView()->reloadData();
}

NSInteger SAFeedbackSelectPicCell::numberOfItemsInSection(UICollectionView&, NSInteger) {
    const auto count = NSInteger(selectedPhotos()->size());
    // No pictures give 1 item, two give 3, and three also give 3 because the add tile has gone.
    return count < kMaxPictures ? count + 1 : kMaxPictures;
}

UICollectionViewCell::Ptr SAFeedbackSelectPicCell::cellForItemAtIndexPath(UICollectionView& collectionView,
                                                                          const NSIndexPath& indexPath) {
    auto tile = std::dynamic_pointer_cast<SAFeedbackAddPicCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kFeedbackTile, indexPath));
    if (!tile) return nullptr;
    const NSInteger index = indexPath.item();
    const auto& photos = *selectedPhotos();
    if (feedbackIndexWithin(index, photos.size())) {
        tile->showPhotoImage(photos[size_t(index)], false);
        tile->setAccessibilityIdentifier("feedbackPicture" + std::to_string(index));
    } else {
        // An index past the photos is the add tile, and numberOfItemsInSection allows at most one
        // of these.
        tile->showPhotoImage(nullptr, true);
        tile->setAccessibilityIdentifier("feedbackAddPicture");
    }
    auto& button = *tile->deleteButton();
    // deleteBtnClik reads the index back from this tag. A deletion shifts the later indexes, so
    // the tags are right again only after a reload.
    button.setTag(index);
    button.setAccessibilityIdentifier("feedbackDeletePicture" + std::to_string(index));
    // Tiles are reused, so the handler from an earlier use has to go first. Otherwise handlers
    // would pile up and one tap could delete more than one picture.
    button.removeTarget(nullptr, UIControlEventTouchUpInside);
    // The button sits below the cell in the view tree and keeps this handler, so a strong capture
    // would form a cycle.
    auto weak = NSWeak<SAFeedbackSelectPicCell>(this);
    button.addTarget(
        nullptr,
        [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            auto strip = weak.lock();
            auto pressed = std::dynamic_pointer_cast<UIButton>(sender);
            if (strip && pressed) strip->deleteBtnClik(*pressed);
        },
        UIControlEventTouchUpInside, "deleteBtnClik:");
    return tile;
}

CGSize SAFeedbackSelectPicCell::sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath&) {
    return SAFeedbackAddPicCell::cellSize();
}

UIEdgeInsets SAFeedbackSelectPicCell::insetForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger) {
    return UIEdgeInsetsMake(10, 15, 0, 15);
}

CGFloat SAFeedbackSelectPicCell::minimumLineSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger) {
    return scaledWidth(20);
}

void SAFeedbackSelectPicCell::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) {
    didTapTileAtIndex(indexPath.item());
}

void SAFeedbackSelectPicCell::didTapTileAtIndex(NSInteger index) {
    if (_removing) return;
    const auto count = NSInteger(selectedPhotos()->size());
    // With two pictures, index 2 opens the picker and 0 or 1 opens a preview. With three, the
    // limit test fails, so no index opens the picker.
    if (index == count && count < kMaxPictures) return pushTZImagePickerController();
    if (feedbackIndexWithin(index, size_t(count))) previewPictureAtIndex(index);
}

TZImagePickerController::Ptr SAFeedbackSelectPicCell::makeImagePicker() {
    auto picker = NSNew<TZImagePickerController>();
    picker->initWithMaxImagesCount(kMaxPictures, 3, std::weak_ptr<TZImagePickerControllerDelegate>(self<SAFeedbackSelectPicCell>()), true);
    picker->allowTakePicture = false;
    picker->allowTakeVideo = false;
    picker->allowPickingVideo = false;
    picker->allowPickingImage = true;
    picker->sortAscendingByModificationDate = true;
    // The picker starts with the current selection ticked, so what it returns is the whole new
    // selection. That is why takePickedPhotos replaces the arrays and does not append to them.
    picker->setSelectedAssets(*selectedAssets());
    picker->showSelectBtn = false;
    feedbackPickerLook(*picker);
    picker->showPhotoCannotSelectLayer = true;
    picker->cannotSelectLayerColor = UIColor::whiteColor()->colorWithAlphaComponent(0.8);
    picker->allowCrop = true;
    picker->needCircleCrop = true;
    picker->scaleAspectFillCrop = true;
    const CGSize content = contentView()->bounds().size;
    const CGFloat side = std::max<CGFloat>(0, content.width - 60);
    picker->cropRect = CGRectMake(30, (content.height - side) / 2, side, side);
    picker->videoMaximumDuration = 10;
    picker->statusBarStyle = UIStatusBarStyleDefault;
    // Left empty: the picks are taken in the delegate method
    // imagePickerControllerDidFinishPickingPhotos, and taking them here too would apply the same
    // selection twice.
    picker->didFinishPickingPhotosHandle = [](const TZImagePickerController::Photos&, const TZImagePickerController::Assets&, bool) {};
    picker->gifImagePlayBlock = [] {};
    return picker;
}

void SAFeedbackSelectPicCell::pushTZImagePickerController() {
    auto page = selectPicVC();
    if (!page) return;
    page->presentViewController(makeImagePicker(), true);
}

void SAFeedbackSelectPicCell::previewPictureAtIndex(NSInteger index) {
    auto page = selectPicVC();
    const auto& assets = *selectedAssets();
    // Both arrays are checked because the asset decides which page opens and the picker's preview
    // needs the photos as well.
    if (!page || !feedbackIndexWithin(index, assets.size()) || !feedbackIndexWithin(index, selectedPhotos()->size())) return;
    const PHAsset::Ptr& asset = assets[size_t(index)];
    // The test looks for upper-case GIF anywhere in the file name, so IMG_0001.GIF takes this
    // branch. A null asset falls through to the picker's preview.
    if (asset && asset->valueForKey("filename").find("GIF") != std::string::npos) {
        auto gif = NSNew<TZGifPhotoPreviewController>();
        gif->model = TZAssetModel::modelWithAsset(asset, TZAssetModelMediaTypePhotoGif);
        gif->setModalPresentationStyle(UIModalPresentationFullScreen);
        page->presentViewController(gif, true);
        return;
    }
    auto picker = NSNew<TZImagePickerController>();
    picker->initWithSelectedAssets(assets, *selectedPhotos(), index);
    picker->maxImagesCount = kMaxPictures;
    picker->isSelectOriginalPhoto = true;
    feedbackPickerLook(*picker);
    // This picker is given no delegate here, so the block below is how its result comes back. The
    // weak reference lets the cell go away while the preview is open.
    auto weak = NSWeak<SAFeedbackSelectPicCell>(this);
    picker->didFinishPickingPhotosHandle = [weak](const TZImagePickerController::Photos& photos,
                                                  const TZImagePickerController::Assets& picked, bool) {
        if (auto strip = weak.lock()) strip->takePickedPhotos(photos, picked);
    };
    page->presentViewController(picker, true);
}

// Cuts both lists to the shortest of the photos, the assets and the limit: four photos with two
// assets keep the first two pairs.
void SAFeedbackSelectPicCell::takePickedPhotos(const Photos& photos, const Assets& assets) {
    // The two arrays stay index for index; the strip never holds more than its limit.
    const size_t count = std::min({photos.size(), assets.size(), size_t(kMaxPictures)});
    _selectedPhotos = std::make_shared<Photos>(photos.begin(), photos.begin() + std::ptrdiff_t(count));
    _selectedAssets = std::make_shared<Assets>(assets.begin(), assets.begin() + std::ptrdiff_t(count));
    // The view model still holds the previous array objects, so it has to be given the new ones or
    // it would go on showing the old selection.
    if (_feedbackViewModel) {
        _feedbackViewModel->setSelectedPhotos(_selectedPhotos);
        _feedbackViewModel->setSelectedAssets(_selectedAssets);
    }
    // Comes before the reload so that form rows rebuilt by it already find the new upload list.
    afterChange();
    reloadAll();
}

void SAFeedbackSelectPicCell::imagePickerControllerDidFinishPickingPhotos(TZImagePickerController&,
                                                                          const std::vector<std::shared_ptr<UIImage>>& photos,
                                                                          const std::vector<PHAsset::Ptr>& assets, bool) {
    takePickedPhotos(photos, assets);
}

void SAFeedbackSelectPicCell::imagePickerControllerDidFinishPickingVideo(TZImagePickerController&,
                                                                         const std::shared_ptr<UIImage>& coverImage,
                                                                         const PHAsset::Ptr& asset) {
    // The cover image stands for the video, and this one pair replaces the whole selection. If
    // either part is null, nothing changes.
    if (coverImage && asset) takePickedPhotos({coverImage}, {asset});
}

void SAFeedbackSelectPicCell::imagePickerControllerDidFinishPickingGifImage(TZImagePickerController&,
                                                                            const std::shared_ptr<UIImage>& animatedImage,
                                                                            const PHAsset::Ptr& asset) {
    if (animatedImage && asset) takePickedPhotos({animatedImage}, {asset});
}

void SAFeedbackSelectPicCell::deleteBtnClik(UIButton& button) {
    if (_removing) return;
    auto& photos = *selectedPhotos();
    auto& assets = *selectedAssets();
    const NSInteger index = button.tag();
    if (!feedbackIndexWithin(index, photos.size()) || !feedbackIndexWithin(index, assets.size())) return;
    // Measured before the erase, because it decides whether the item count drops. From two
    // pictures the items go from 3 to 2, so one tile can be animated away. From three they stay at
    // 3, since the add tile comes back; deleting an item then would contradict the data source and
    // UIKit would raise an exception, so that case reloads instead.
    const bool hadAddTile = NSInteger(photos.size()) < kMaxPictures;
    photos.erase(photos.begin() + std::ptrdiff_t(index));
    assets.erase(assets.begin() + std::ptrdiff_t(index));
    afterChange();
    if (!hadAddTile) return reloadAll();
    _removing = true;
    auto weak = NSWeak<SAFeedbackSelectPicCell>(this);
    auto strip = mainCollectionView();
    // The arrays are already shorter here, as UIKit compares the new item count with the deletion.
    // It runs the updates block before the call returns, so capturing locals by reference holds,
    // while the completion runs later and captures only a weak reference.
    strip->performBatchUpdates([&] { strip->deleteItemsAtIndexPaths({NSIndexPath::indexPathForItem(index, 0)}); },
                               [weak](bool) {
                                   auto cell = weak.lock();
                                   if (!cell) return;
                                   // Cleared before the reload, so that an updateWithModel call
                                   // caused by the form's reload is free to reload the strip.
                                   cell->_removing = false;
                                   cell->reloadAll();
                               });
}

// Call this once the arrays have their final contents, since it passes on the photos as they are
// now. Without a view model it does nothing.
void SAFeedbackSelectPicCell::afterChange() {
    if (_feedbackViewModel) _feedbackViewModel->setUploadArray(*selectedPhotos());
}

void SAFeedbackSelectPicCell::reloadAll() {
    mainCollectionView()->reloadData();
    // The form's view may be unset or already gone, in which case only the strip reloads.
    if (auto form = superCollectionView()) form->reloadData();
}
