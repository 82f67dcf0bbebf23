/*
 * Runs a photo picker as a navigation controller holding one page: a grid of library assets, or a
 * preview of given pictures. The picker owns the selection, as two parallel lists of assets and
 * models, and the pages reach it through weak pointers. A tap goes from a page to the picker,
 * which changes the selection, and the page then redraws its numbers and done button from it. Done
 * and cancel both end in the picker, which answers the delegate once and dismisses itself. One of
 * the initWith methods has to run before showing, since the pages read the settings when their
 * views load. A separate page shows a single GIF.
 */
#include "ImagePicker/TZImagePickerController.h"

#include <algorithm>

#include "Foundation/NSDispatch.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIButton.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewCell.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UINavigationItem.h"

namespace {

// Height of the strip at the bottom above the safe area; the grid and the preview both place their
// done button in it.
constexpr CGFloat kBottomBarHeight = 50;
// Used between cells and as the margin around them, so the cell width computed in the grid's
// layout has to count it columns + 1 times.
constexpr CGFloat kCellSpacing = 4;
constexpr NSTimeInterval kTipDuration = 1.5;
const char* const kCellIdentifier = "TZAssetCell";

// An empty name means no image was configured, and the null result lets callers fall back to a
// plain colour.
UIImage::Ptr namedImage(const std::string& name) { return name.empty() ? nullptr : UIImage::imageNamed(name); }

// Fallback for the done title, and also the fill of a selection mark that has no image.
UIColor::Ptr defaultDoneColor() { return UIColor::colorWithRed(83 / 255.0, 179 / 255.0, 17 / 255.0, 1); }

// Leaves the number out at zero: 0 gives "Done", 3 gives "Done(3)".
std::string doneTitle(size_t count) { return count ? "Done(" + std::to_string(count) + ")" : "Done"; }

UIButton::Ptr makeButton(const std::string& title, const std::string& identifier) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    button->setAccessibilityIdentifier(identifier);
    return button;
}

// A button whose tap runs the action on the page's picker while both live.
template <class Page>
UIButton::Ptr pickerButton(Page* page, const std::string& title, const std::string& identifier, const UIColor::Ptr& colour,
                           void (TZImagePickerController::*action)()) {
    // The action is a pointer to a picker method, so the same helper serves cancel and done on
    // both the grid and the preview page. A null colour leaves the black title from makeButton,
    // which suits the done buttons because styleDoneButton colours them afterwards.
    auto button = makeButton(title, identifier);
    if (colour) button->setTitleColor(colour, UIControlStateNormal);
    // The page owns the button and the button holds this handler, so a strong pointer here would
    // keep the page alive in a cycle.
    auto weak = NSWeak(page);
    button->addTarget(nullptr, [weak, action](auto&&...) {
        if (auto me = weak.lock())
            if (auto picker = me->pickerOfPage()) (picker.get()->*action)();
    }, UIControlEventTouchUpInside);
    return button;
}

// Selects an unselected model, deselects a selected one.
void toggleSelection(TZImagePickerController& picker, const TZAssetModel::Ptr& model) {
    // Asks the picker by asset and not by the model's isSelected flag, since the picker may hold a
    // different model object for the same asset. Adding can be refused, and no page is redrawn
    // here, so callers refresh afterwards in either case.
    if (picker.selectionNumberOfAsset(model->asset)) picker.removeSelectedModel(model);
    else picker.addSelectedModel(model);
}

// The done button's count, and whether done can be tapped.
void showSelectionCount(const UIButton::Ptr& button, const TZImagePickerController& picker) {
    // Reads the picker's list afresh on each call, so the button follows changes made from any
    // page. The title is set for both states because the button may switch to disabled in the same
    // call.
    const size_t count = picker.selectedModels().size();
    button->setTitle(doneTitle(count), UIControlStateNormal);
    button->setTitle(doneTitle(count), UIControlStateDisabled);
    // Zero pictures keep done disabled even when minImagesCount is 0. With a minimum of 2, one
    // picture leaves it disabled and two enable it. finishPicking applies the same rule, so the
    // two have to change together.
    button->setEnabled(count > 0 && NSInteger(count) >= picker.minImagesCount);
}

// Sets a colour for each state, so the title changes look by itself when showSelectionCount
// enables or disables the button.
void styleDoneButton(const UIButton::Ptr& button, const TZImagePickerController& picker) {
    button->setTitleColor(picker.oKButtonTitleColorNormal ? picker.oKButtonTitleColorNormal : defaultDoneColor(),
                          UIControlStateNormal);
    button->setTitleColor(picker.oKButtonTitleColorDisabled ? picker.oKButtonTitleColorDisabled : UIColor::lightGrayColor(),
                          UIControlStateDisabled);
}

// One grid cell: the picture, its selection mark with the number, and the layer over what cannot be chosen.
class TZAssetCell : public UICollectionViewCell {
public:
    void initWithFrame(CGRect frame) override {
        // The order of adding is the stacking order: picture, mark, number, GIF tag, and on top
        // the layer that covers them all when a cell cannot be chosen.
        UICollectionViewCell::initWithFrame(frame);
        setClipsToBounds(true);
        imageView = NSNew<UIImageView>();
        imageView->setContentMode(UIViewContentModeScaleAspectFill);
        imageView->setClipsToBounds(true);
        contentView()->addSubview(imageView);
        markView = NSNew<UIImageView>();
        contentView()->addSubview(markView);
        numberLabel = NSNew<UILabel>();
        numberLabel->setFont(UIFont::boldSystemFontOfSize(13));
        numberLabel->setTextColor(UIColor::whiteColor());
        numberLabel->setTextAlignment(NSTextAlignmentCenter);
        contentView()->addSubview(numberLabel);
        gifLabel = NSNew<UILabel>();
        gifLabel->setText("GIF");
        gifLabel->setFont(UIFont::boldSystemFontOfSize(11));
        gifLabel->setTextColor(UIColor::whiteColor());
        gifLabel->setBackgroundColor(UIColor::colorWithWhite(0, 0.5));
        gifLabel->setTextAlignment(NSTextAlignmentCenter);
        contentView()->addSubview(gifLabel);
        cannotSelectLayer = NSNew<UIView>();
        // The layer spans the whole cell, so it must let touches through; a tap on a covered cell
        // still has to reach the grid, for instance to show the maximum tip.
        cannotSelectLayer->setUserInteractionEnabled(false);
        contentView()->addSubview(cannotSelectLayer);
    }
    void layoutSubviews() override {
        UICollectionViewCell::layoutSubviews();
        // Everything is placed from the content view's size, so the cell follows whatever item
        // size the grid computes. In a cell 88 wide the mark starts at x = 88 - 24 - 3 = 61, and
        // the number shares its frame to sit centred on it.
        const CGRect bounds = contentView()->bounds();
        imageView->setFrame(bounds);
        cannotSelectLayer->setFrame(bounds);
        const CGFloat side = 24;
        markView->setFrame(CGRectMake(bounds.size.width - side - 3, 3, side, side));
        numberLabel->setFrame(markView->frame());
        gifLabel->setFrame(CGRectMake(0, bounds.size.height - 16, 30, 16));
    }
    UIImageView::Ptr imageView, markView;
    UILabel::Ptr numberLabel, gifLabel;
    UIView::Ptr cannotSelectLayer;
};

}  // namespace

// The grid's collection answers, kept apart from the page so the page owns no protocol state.
class TZPhotoPickerCollectionSource : public NSObject, public UICollectionViewDataSource, public UICollectionViewDelegate {
public:
    // Weak because the page keeps this object alive through its _source member; a strong pointer
    // back would form a cycle.
    std::weak_ptr<TZPhotoPickerController> page;
    NSInteger numberOfItemsInSection(UICollectionView&, NSInteger) override {
        auto me = page.lock();
        // A page that is gone answers as an empty grid, so the collection view then asks for no
        // cells.
        return me ? NSInteger(me->_models.size()) : 0;
    }
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override {
        auto cell = std::dynamic_pointer_cast<TZAssetCell>(
            collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
        auto me = page.lock();
        auto picker = me ? me->_picker.lock() : nullptr;
        const NSInteger item = indexPath.item();
        // Without a page, a picker or a valid index there is nothing to fill in, and the cell goes
        // back as it was dequeued.
        if (!cell || !me || !picker || item < 0 || item >= NSInteger(me->_models.size())) return cell;
        // Cells are reused for other assets, so each property below is set in both directions,
        // such as hidden or shown and coloured or cleared. Setting one only when it applies would
        // leave marks from the previous asset.
        const auto& model = me->_models[size_t(item)];
        cell->setAccessibilityIdentifier("pickerAsset" + std::to_string(item));
        cell->imageView->setImage(TZImageManager::photoOfAsset(model->asset));
        const NSInteger number = picker->selectionNumberOfAsset(model->asset);
        cell->markView->setImage(number ? namedImage(picker->photoSelImageName) : nullptr);
        // The green fill stands in when the cell is selected and no mark image came back, be it
        // for an empty name or one that yields no image.
        if (number && !cell->markView->image()) cell->markView->setBackgroundColor(defaultDoneColor());
        else cell->markView->setBackgroundColor(nullptr);
        cell->markView->setHidden(!number);
        cell->numberLabel->setText(number && picker->showSelectedIndex ? std::to_string(number) : std::string());
        // Dark on a given mark image (light ones are usual), white on the package's own green.
        cell->numberLabel->setTextColor(cell->markView->image() ? UIColor::colorWithWhite(0.15, 1) : UIColor::whiteColor());
        cell->gifLabel->setHidden(model->type != TZAssetModelMediaTypePhotoGif);
        // At the maximum, the assets not yet selected become blocked while the selected ones stay
        // open, so the user can still drop one. With a maximum of 3 and 3 selected, a cell
        // numbered 2 is free and an unnumbered one is blocked.
        const bool full = NSInteger(picker->selectedModels().size()) >= picker->maxImagesCount;
        const bool blocked = !picker->canSelectAsset(model->asset) || (full && !number);
        cell->cannotSelectLayer->setBackgroundColor(
            picker->cannotSelectLayerColor ? picker->cannotSelectLayerColor : UIColor::colorWithWhite(1, 0.8));
        // An asset that canSelectAsset refuses gets the layer whatever the setting; one blocked
        // only by a full selection gets it just when showPhotoCannotSelectLayer is on. The
        // delegate may be asked twice for one cell, so its answer should be quick and steady.
        cell->cannotSelectLayer->setHidden(!(blocked && (picker->showPhotoCannotSelectLayer || !picker->canSelectAsset(model->asset))));
        return cell;
    }
    void didSelectItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override {
        // The selection lives in the picker, so the collection view's own is cleared at once and
        // each tap arrives as a new one.
        collectionView.deselectItemAtIndexPath(indexPath, false);
        if (auto me = page.lock()) me->didTapAssetAtIndex(indexPath.item());
    }
};

// ---- Models and the library ----

TZAssetModel::Ptr TZAssetModel::modelWithAsset(const PHAsset::Ptr& asset, TZAssetModelMediaType type) {
    auto model = NSAlloc<TZAssetModel>();
    model->asset = asset;
    model->type = type;
    return model;
}

// Yields only photo, GIF or video, with photo for a null asset. The name is searched case
// sensitively and at any position, so "IMG_7.GIF" counts as a GIF and "IMG_7.gif" as a photo. A
// video is recognised first, whatever its name.
TZAssetModelMediaType TZAssetModel::mediaTypeOfAsset(const PHAsset::Ptr& asset) {
    if (!asset) return TZAssetModelMediaTypePhoto;
    if (asset->mediaType() == PHAssetMediaTypeVideo) return TZAssetModelMediaTypeVideo;
    return asset->filename().find("GIF") != std::string::npos ? TZAssetModelMediaTypePhotoGif : TZAssetModelMediaTypePhoto;
}

std::shared_ptr<UIImage> TZImageManager::photoOfAsset(const PHAsset::Ptr& asset) {
    return asset ? UIImage::imageWithContentsOfFile(asset->filePath()) : nullptr;
}

std::vector<PHAsset::Ptr> TZImageManager::allAssets(bool ascending) {
    auto assets = PHAsset::fetchAllAssets();  // oldest first: the order they were added and last changed
    if (!ascending) std::reverse(assets.begin(), assets.end());
    return assets;
}

bool TZImageManager::authorizationStatusAuthorized() {
    const auto status = PHPhotoLibrary::authorizationStatus();
    // Limited access counts as access, so the grid then lists what the library returns; with any
    // other status it shows its tip.
    return status == PHAuthorizationStatusAuthorized || status == PHAuthorizationStatusLimited;
}

// ---- The picker ----

void TZImagePickerController::init() {
    // Remembered so that the initWith methods run init themselves after NSAlloc but do not run it
    // a second time after NSNew.
    _initialised = true;
    UINavigationController::init();
    setModalPresentationStyle(UIModalPresentationFullScreen);
}

void TZImagePickerController::initWithMaxImagesCount(NSInteger maxCount, NSInteger columns,
                                                     std::weak_ptr<TZImagePickerControllerDelegate> delegate, bool) {
    // Made with NSNew the picker is already initialised.
    if (!_initialised) init();
    // Values out of range are pulled in, not refused: a maximum of 0 becomes 1, and 9 columns
    // become 6. Assigning the fields directly later skips these limits.
    maxImagesCount = std::max<NSInteger>(1, maxCount);
    columnNumber = std::clamp<NSInteger>(columns, 2, 6);
    pickerDelegate = std::move(delegate);
    auto grid = NSNew<TZPhotoPickerController>();
    // Set before the grid joins the stack, because its viewDidLoad reads the picker's settings
    // through it. The pointer is weak since the picker owns its pages.
    grid->_picker = NSWeak(this);
    setViewControllers({grid});
}

void TZImagePickerController::initWithSelectedAssets(const Assets& assets, const Photos& photos, NSInteger index) {
    if (!_initialised) init();
    _previewMode = true;
    // Pairs the lists by position up to the shorter one: 3 assets with 2 photos give 2 entries. A
    // null asset is dropped together with its photo, while a null photo is kept and refresh later
    // reads the file for it.
    const size_t count = std::min(assets.size(), photos.size());
    Assets kept;
    for (size_t i = 0; i < count; ++i)
        if (assets[i]) {
            kept.push_back(assets[i]);
            _previewPhotos.push_back(photos[i]);
        }
    // The maximum becomes the number of given pictures, so a picture the user drops can be taken
    // back without meeting the limit.
    maxImagesCount = std::max<NSInteger>(1, NSInteger(kept.size()));
    setSelectedAssets(kept);
    auto preview = NSNew<TZPhotoPreviewController>();
    preview->_picker = NSWeak(this);
    // A copy of the list holding the same model objects. The picker's list shrinks when a picture
    // is deselected, while the preview goes on showing it so that it can be selected again.
    preview->_models = _selectedModels;
    preview->_photos = _previewPhotos;
    // The empty case is split off because its upper bound would be -1, below the lower one, which
    // std::clamp does not allow.
    preview->_currentIndex = kept.empty() ? 0 : std::clamp<NSInteger>(index, 0, NSInteger(kept.size()) - 1);
    setViewControllers({preview});
}

void TZImagePickerController::setSelectedAssets(const Assets& assets) {
    // Replaces the whole selection. Nulls are skipped, and of assets sharing a local identifier
    // the first keeps its place: A, B, A gives A as 1 and B as 2. Neither maxImagesCount nor
    // canSelectAsset is applied here.
    _selectedAssets.clear();
    _selectedModels.clear();
    for (const auto& asset : assets) {
        if (!asset) continue;
        const bool twice = std::any_of(_selectedAssets.begin(), _selectedAssets.end(),
                                       [&](const PHAsset::Ptr& a) { return a->localIdentifier() == asset->localIdentifier(); });
        if (twice) continue;
        auto model = TZAssetModel::modelWithAsset(asset, TZAssetModel::mediaTypeOfAsset(asset));
        model->isSelected = true;
        _selectedAssets.push_back(asset);
        _selectedModels.push_back(model);
    }
    // There is no grid in the preview mode; on a grid whose view has not loaded, reloadSelection
    // returns early and viewDidLoad calls it again later.
    if (auto grid = photoPickerPage()) grid->reloadSelection();
}

std::shared_ptr<TZPhotoPickerController> TZImagePickerController::photoPickerPage() const {
    for (const auto& page : viewControllers())
        if (auto grid = std::dynamic_pointer_cast<TZPhotoPickerController>(page)) return grid;
    return nullptr;
}

// Asks the picker's own settings first and the delegate last, so the delegate can narrow the
// choice but never widen it. No delegate means yes.
bool TZImagePickerController::canSelectAsset(const PHAsset::Ptr& asset) {
    if (!asset) return false;
    const auto type = TZAssetModel::mediaTypeOfAsset(asset);
    if (type == TZAssetModelMediaTypeVideo && !allowPickingVideo) return false;
    // A GIF can also be taken as an ordinary picture, so it is refused only when both GIFs and
    // images are off. The grid's viewDidLoad filters by the same three conditions and should be
    // kept in step.
    if (type == TZAssetModelMediaTypePhotoGif && !allowPickingGif && !allowPickingImage) return false;
    if (type == TZAssetModelMediaTypePhoto && !allowPickingImage) return false;
    auto delegate = pickerDelegate.lock();
    return !delegate || delegate->isAssetCanSelect(asset);
}

bool TZImagePickerController::addSelectedModel(const TZAssetModel::Ptr& model) {
    if (!model || !model->asset || selectionNumberOfAsset(model->asset)) return false;
    // The limit is checked before canSelectAsset, so a tap in a full selection shows the tip even
    // on an asset the delegate would refuse. A null model, an asset already selected and a refused
    // asset return false with no tip.
    if (NSInteger(_selectedModels.size()) >= maxImagesCount) {
        showAlertWithTitle("Select a maximum of " + std::to_string(maxImagesCount) + " photos");
        return false;
    }
    if (!canSelectAsset(model->asset)) return false;
    model->isSelected = true;
    // Both lists grow together; entry i of one belongs to entry i of the other, which
    // removeSelectedModel relies on when it erases.
    _selectedModels.push_back(model);
    _selectedAssets.push_back(model->asset);
    return true;
}

void TZImagePickerController::removeSelectedModel(const TZAssetModel::Ptr& model) {
    if (!model || !model->asset) return;
    // Copied before the search and compared by value, since the grid's model and the stored one
    // may be different objects for one asset, as after setSelectedAssets.
    const std::string identifier = model->asset->localIdentifier();
    for (size_t i = 0; i < _selectedModels.size(); ++i) {
        if (_selectedModels[i]->asset->localIdentifier() != identifier) continue;
        _selectedModels[i]->isSelected = false;
        // Erasing the same index from both lists keeps them paired and renumbers what follows:
        // after removing B from A, B, C, asset C goes from 3 to 2.
        _selectedModels.erase(_selectedModels.begin() + long(i));
        _selectedAssets.erase(_selectedAssets.begin() + long(i));
        break;
    }
    // The model passed in may not be the one stored, so its flag is cleared as well.
    model->isSelected = false;
}

NSInteger TZImagePickerController::selectionNumberOfAsset(const PHAsset::Ptr& asset) const {
    if (!asset) return 0;
    for (size_t i = 0; i < _selectedAssets.size(); ++i)
        if (_selectedAssets[i]->localIdentifier() == asset->localIdentifier()) return NSInteger(i + 1);
    return 0;
}

void TZImagePickerController::finishPicking() {
    // Checks the minimum itself, so a call that does not come from the done button is held to the
    // same rule. _finished is shared with cancelButtonClick: whichever comes first wins, and later
    // taps do nothing.
    if (_finished || _selectedModels.empty() || NSInteger(_selectedModels.size()) < minImagesCount) return;
    _finished = true;
    // Holds the picker until the method ends, as the delegate or a block may let go of the last
    // other reference while it is being called.
    auto keep = self<TZImagePickerController>();
    Photos photos;
    Assets assets;
    for (const auto& model : _selectedModels) {
        UIImage::Ptr photo;
        // The preview mode hands back the pictures it was given, not new reads of the files.
        auto preview = _previewMode && !viewControllers().empty()
                           ? std::dynamic_pointer_cast<TZPhotoPreviewController>(viewControllers().front())
                           : nullptr;
        // Comparing asset pointers is enough here, because the preview's models are the very
        // objects the selection was built from.
        for (size_t i = 0; preview && i < preview->_models.size() && i < preview->_photos.size(); ++i)
            if (preview->_models[i]->asset == model->asset) photo = preview->_photos[i];
        if (!photo) photo = TZImageManager::photoOfAsset(model->asset);
        // A picture whose file went away is left out with its asset, so both lists stay paired.
        if (!photo) continue;
        photos.push_back(photo);
        assets.push_back(model->asset);
    }
    auto delegate = pickerDelegate.lock();
    // Counts the pictures that could be read, not those selected: if two were chosen and one file
    // is gone, the remaining one is treated as single. With allowPickingMultipleVideo on, even one
    // asset takes the general answer.
    const bool single = photos.size() == 1 && !allowPickingMultipleVideo;
    const auto type = assets.empty() ? TZAssetModelMediaTypePhoto : TZAssetModel::mediaTypeOfAsset(assets.front());
    if (single && type == TZAssetModelMediaTypeVideo) {
        if (delegate) delegate->imagePickerControllerDidFinishPickingVideo(*this, photos.front(), assets.front());
    } else if (single && type == TZAssetModelMediaTypePhotoGif && allowPickingGif) {
        if (delegate) delegate->imagePickerControllerDidFinishPickingGifImage(*this, photos.front(), assets.front());
        if (didFinishPickingGifImageHandle) didFinishPickingGifImageHandle(photos.front(), assets.front());
    } else {
        if (delegate) delegate->imagePickerControllerDidFinishPickingPhotos(*this, photos, assets, isSelectOriginalPhoto);
        if (didFinishPickingPhotosHandle) didFinishPickingPhotosHandle(photos, assets, isSelectOriginalPhoto);
    }
    dismissViewControllerAnimated(true);
}

void TZImagePickerController::cancelButtonClick() {
    // Does nothing once done or cancel has gone through, so the delegate never hears of a cancel
    // after it has received pictures.
    if (_finished) return;
    _finished = true;
    auto keep = self<TZImagePickerController>();
    if (auto delegate = pickerDelegate.lock()) delegate->tz_imagePickerControllerDidCancel(*this);
    dismissViewControllerAnimated(true);
}

void TZImagePickerController::showAlertWithTitle(const std::string& title) {
    // Stored apart from the label so tipText can report the message; the timer below clears it.
    _tipText = title;
    auto label = NSNew<UILabel>();
    label->setText(title);
    label->setTextColor(UIColor::whiteColor());
    label->setBackgroundColor(UIColor::colorWithWhite(0, 0.75));
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setFont(UIFont::systemFontOfSize(14));
    const CGRect bounds = view()->bounds();
    label->setFrame(CGRectMake(20, bounds.size.height / 2 - 20, std::max<CGFloat>(0, bounds.size.width - 40), 40));
    view()->addSubview(label);
    auto weakLabel = std::weak_ptr<UILabel>(label);
    auto weak = NSWeak(this);
    // The timer holds the label and the picker weakly, so a pending tip does not prolong either's
    // life. It clears the text only if it is still its own: when a different message has come up
    // meanwhile, the older timer removes just its own label.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(kTipDuration * NSEC_PER_SEC)), dispatch_get_main_queue(),
                   [weakLabel, weak, title] {
                       if (auto shown = weakLabel.lock()) shown->removeFromSuperview();
                       if (auto me = weak.lock(); me && me->_tipText == title) me->_tipText.clear();
                   });
}

void TZImagePickerController::applyBarLook() {
    auto bar = navigationBar();
    // Reads the settings anew on each call, and a colour left null gets its default, so it can be
    // repeated at any time.
    bar->setTranslucent(naviBarTranslucent);
    bar->setBarTintColor(naviBgColor ? naviBgColor : UIColor::colorWithWhite(0.13, 1));
    const auto titleColor = naviTitleColor ? naviTitleColor : UIColor::whiteColor();
    bar->setTitleTextAttributes({{NSForegroundColorAttributeName, titleColor}});
    bar->setTintColor(barItemTextColor ? barItemTextColor : UIColor::whiteColor());
}

void TZImagePickerController::viewDidLoad() {
    UINavigationController::viewDidLoad();
    applyBarLook();
}

void TZImagePickerController::viewWillAppear(bool animated) {
    UINavigationController::viewWillAppear(animated);
    // Settings made between loading and showing count too.
    applyBarLook();
    // The default style means the caller asked for nothing, so the application's status bar is
    // then left as it is.
    if (statusBarStyle != UIStatusBarStyleDefault) UIApplication::sharedApplication()->setStatusBarStyle(statusBarStyle);
}

// ---- The grid ----

void TZPhotoPickerController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // May be null if the picker is gone; the page still builds its views, with default colours and
    // no filtering of assets.
    auto picker = _picker.lock();
    view()->setBackgroundColor(UIColor::whiteColor());
    setTitle("Camera Roll");
    // The bar button wraps a custom button, so the configured bar colour has to be given to it
    // directly.
    _cancelButton = pickerButton(this, "Cancel", "pickerCancel",
                                 picker && picker->barItemTextColor ? picker->barItemTextColor : UIColor::whiteColor(),
                                 &TZImagePickerController::cancelButtonClick);
    _cancelButton->setFrame(CGRectMake(0, 0, 60, 44));
    auto item = NSAlloc<UIBarButtonItem>();
    item->initWithCustomView(_cancelButton);
    navigationItem()->setRightBarButtonItem(item);

    _bottomBar = NSNew<UIView>();
    _bottomBar->setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
    view()->addSubview(_bottomBar);
    _doneButton = pickerButton(this, "Done", "pickerDone", nullptr, &TZImagePickerController::finishPicking);
    if (picker) styleDoneButton(_doneButton, *picker);
    view()->addSubview(_doneButton);

    _tipLabel = NSNew<UILabel>();
    _tipLabel->setTextAlignment(NSTextAlignmentCenter);
    _tipLabel->setNumberOfLines(0);
    _tipLabel->setTextColor(UIColor::darkGrayColor());
    _tipLabel->setFont(UIFont::systemFontOfSize(15));
    view()->addSubview(_tipLabel);

    // The early return leaves _collectionView null, which the layout and reloadSelection allow
    // for. The config block runs on this path too, so a block that restyles the grid has to expect
    // no collection view.
    if (!TZImageManager::authorizationStatusAuthorized()) {
        _tipLabel->setText("Allow the app to access your photos in Settings > Privacy > Photos");
        reloadSelection();
        if (picker && picker->photoPickerPageUIConfigBlock) picker->photoPickerPageUIConfigBlock(*this);
        return;
    }
    const bool ascending = !picker || picker->sortAscendingByModificationDate;
    // The models are gathered once, when the view loads. Changing the sort order or the
    // allowPicking settings afterwards does not alter which assets are listed.
    for (const auto& asset : TZImageManager::allAssets(ascending)) {
        const auto type = TZAssetModel::mediaTypeOfAsset(asset);
        if (type == TZAssetModelMediaTypeVideo && picker && !picker->allowPickingVideo) continue;
        if (type == TZAssetModelMediaTypePhotoGif && picker && !picker->allowPickingGif && !picker->allowPickingImage) continue;
        if (type == TZAssetModelMediaTypePhoto && picker && !picker->allowPickingImage) continue;
        _models.push_back(TZAssetModel::modelWithAsset(asset, type));
    }
    _tipLabel->setText(_models.empty() ? "No photos" : "");
    // One label serves both tips; here it shows only when no asset passed the filter, so a library
    // holding nothing but disallowed kinds also reads "No photos".
    _tipLabel->setHidden(!_models.empty());

    auto layout = NSNew<UICollectionViewFlowLayout>();
    layout->setMinimumLineSpacing(kCellSpacing);
    layout->setMinimumInteritemSpacing(kCellSpacing);
    _collectionView = NSAlloc<UICollectionView>();
    _collectionView->initWithFrame(CGRectZero, layout);
    _collectionView->setBackgroundColor(UIColor::whiteColor());
    _collectionView->registerClass<TZAssetCell>(kCellIdentifier);
    auto source = NSAlloc<TZPhotoPickerCollectionSource>();
    source->page = NSWeak(this);
    // The collection view gets only weak pointers to its data source and delegate, so this member
    // is what keeps the source alive. Without it the object would be gone once this method
    // returns.
    _source = source;
    _collectionView->setDataSource(std::weak_ptr<UICollectionViewDataSource>(source));
    _collectionView->setDelegate(std::weak_ptr<UICollectionViewDelegate>(source));
    // Goes in above the bottom bar's background but below the done button and the tip label, so
    // both stay on top of the grid.
    view()->insertSubviewBelow(_collectionView, _doneButton);
    // Runs once the source is connected, so assets selected before the page loaded show their
    // marks and count from the start.
    reloadSelection();
    if (picker && picker->photoPickerPageUIConfigBlock) picker->photoPickerPageUIConfigBlock(*this);
}

void TZPhotoPickerController::viewDidLayoutSubviews() {
    UIViewController::viewDidLayoutSubviews();
    const CGRect bounds = view()->bounds();
    const UIEdgeInsets safe = view()->safeAreaInsets();
    // The strip sits above the safe area while its background runs on to the screen edge: with
    // height 812 and a bottom inset of 34, barTop is 728 and the background is 84 high.
    const CGFloat barTop = bounds.size.height - safe.bottom - kBottomBarHeight;
    _doneButton->setFrame(CGRectMake(bounds.size.width - 100, barTop, 90, kBottomBarHeight));
    _bottomBar->setFrame(CGRectMake(0, barTop, bounds.size.width, bounds.size.height - barTop));
    _tipLabel->setFrame(CGRectMake(20, safe.top + 40, std::max<CGFloat>(0, bounds.size.width - 40), 80));
    if (!_collectionView) return;
    _collectionView->setFrame(CGRectMake(0, safe.top, bounds.size.width, std::max<CGFloat>(0, barTop - safe.top)));
    auto picker = _picker.lock();
    const CGFloat columns = CGFloat(picker ? picker->columnNumber : 4);
    // Takes the gaps between columns and both margins off the width, then rounds down so the row
    // is sure to fit. For 375 and 4 columns: (375 - 5 * 4) / 4 = 88.75, so 88, and the row needs 4
    // * 88 + 20 = 372.
    const CGFloat side = std::floor((bounds.size.width - (columns + 1) * kCellSpacing) / columns);
    auto layout = std::dynamic_pointer_cast<UICollectionViewFlowLayout>(_collectionView->collectionViewLayout());
    // The layout is touched only when the size really changes, as layout passes may come often. A
    // width too small for the columns gives a side of zero or less and leaves the item size alone.
    if (layout && side > 0 && layout->itemSize().width != side) {
        layout->setItemSize(CGSizeMake(side, side));
        layout->setSectionInset(UIEdgeInsetsMake(kCellSpacing, kCellSpacing, kCellSpacing, kCellSpacing));
    }
}

void TZPhotoPickerController::didTapAssetAtIndex(NSInteger index) {
    auto picker = _picker.lock();
    // Indexes come from the collection view as well as from outside callers, so one out of range
    // is ignored.
    if (!picker || index < 0 || index >= NSInteger(_models.size())) return;
    const auto& model = _models[size_t(index)];
    toggleSelection(*picker, model);
    // Redraws the whole grid and not just the tapped cell, since removing one asset renumbers
    // others and reaching the maximum can change the cells not selected.
    reloadSelection();
}

void TZPhotoPickerController::reloadSelection() {
    auto picker = _picker.lock();
    // The done button exists only after viewDidLoad, so its absence means there is nothing to
    // redraw yet.
    if (!picker || !_doneButton) return;
    // Rebuilds each flag from the picker's list, which is the authority; the grid's models may be
    // other objects than the selected ones.
    for (const auto& model : _models) model->isSelected = picker->selectionNumberOfAsset(model->asset) != 0;
    showSelectionCount(_doneButton, *picker);
    if (_collectionView) _collectionView->reloadData();
}

// ---- The preview ----

void TZPhotoPreviewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto picker = _picker.lock();
    view()->setBackgroundColor(UIColor::blackColor());
    _imageView = NSNew<UIImageView>();
    _imageView->setContentMode(UIViewContentModeScaleAspectFit);
    view()->addSubview(_imageView);
    _indexLabel = NSNew<UILabel>();
    _indexLabel->setTextColor(UIColor::whiteColor());
    _indexLabel->setTextAlignment(NSTextAlignmentCenter);
    view()->addSubview(_indexLabel);
    auto weak = NSWeak(this);
    _selectButton = makeButton("", "pickerSelect");
    _selectButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    // This button calls the page's own method, as the page has to redraw after the toggle;
    // pickerButton could only reach the picker. The weak capture has the same reason as there.
    _selectButton->addTarget(nullptr, [weak](auto&&...) {
        if (auto me = weak.lock()) me->selectButtonClick();
    }, UIControlEventTouchUpInside);
    view()->addSubview(_selectButton);
    _backButton = pickerButton(this, "Cancel", "pickerCancel", UIColor::whiteColor(), &TZImagePickerController::cancelButtonClick);
    view()->addSubview(_backButton);
    _doneButton = pickerButton(this, "Done", "pickerDone", nullptr, &TZImagePickerController::finishPicking);
    if (picker) styleDoneButton(_doneButton, *picker);
    view()->addSubview(_doneButton);
    // Called after all views exist, since refresh writes to several of them but checks only for
    // the image view.
    refresh();
    if (picker && picker->photoPreviewPageUIConfigBlock) picker->photoPreviewPageUIConfigBlock(*this);
}

void TZPhotoPreviewController::viewDidLayoutSubviews() {
    UIViewController::viewDidLayoutSubviews();
    const CGRect bounds = view()->bounds();
    const UIEdgeInsets safe = view()->safeAreaInsets();
    // Keeps the top row at least 20 down where there is no top inset.
    const CGFloat top = std::max<CGFloat>(safe.top, 20);
    _backButton->setFrame(CGRectMake(10, top, 70, 44));
    // 90 is left free on either side so the label stays centred between the cancel and select
    // buttons: at width 375 it covers 90 to 285. The select button, 30 high, is centred in the 44
    // row by the offset of 7.
    _indexLabel->setFrame(CGRectMake(90, top, std::max<CGFloat>(0, bounds.size.width - 180), 44));
    _selectButton->setFrame(CGRectMake(bounds.size.width - 54, top + 7, 30, 30));
    const CGFloat barTop = bounds.size.height - safe.bottom - kBottomBarHeight;
    _doneButton->setFrame(CGRectMake(bounds.size.width - 100, barTop, 90, kBottomBarHeight));
    // The picture fills what is left between the top row and the strip: height 812, top 44 and
    // barTop 728 give it 88 to 728. The max keeps the height from going negative on a very low
    // view.
    _imageView->setFrame(CGRectMake(0, top + 44, bounds.size.width, std::max<CGFloat>(0, barTop - top - 44)));
}

void TZPhotoPreviewController::setCurrentIndex(NSInteger index) {
    if (_models.empty()) return;
    // An index out of range goes to the nearest end: with 3 pictures, 7 becomes 2 and -1 becomes
    // 0. Before the view loads only the index is stored, and viewDidLoad shows it.
    _currentIndex = std::clamp<NSInteger>(index, 0, NSInteger(_models.size()) - 1);
    refresh();
}

void TZPhotoPreviewController::selectButtonClick() {
    auto picker = _picker.lock();
    if (!picker || _models.empty()) return;
    const auto& model = _models[size_t(_currentIndex)];
    // The picture stays in the preview's own list when deselected. Selected again, it goes to the
    // end of the selection: deselecting and reselecting the first of three makes it number 3.
    toggleSelection(*picker, model);
    refresh();
}

void TZPhotoPreviewController::refresh() {
    auto picker = _picker.lock();
    if (!_imageView || !picker) return;
    showSelectionCount(_doneButton, *picker);
    // With nothing to show, the picture and index are cleared and the select button is hidden, as
    // it would have no model to toggle.
    if (_models.empty()) {
        _imageView->setImage(nullptr);
        _indexLabel->setText("");
        _selectButton->setHidden(true);
        return;
    }
    const auto& model = _models[size_t(_currentIndex)];
    const size_t at = size_t(_currentIndex);
    // The picture handed in is preferred; the file is read only where none was given, and then
    // again on each refresh.
    _imageView->setImage(at < _photos.size() && _photos[at] ? _photos[at] : TZImageManager::photoOfAsset(model->asset));
    // The index counts from 0 inside and from 1 on screen, so index 0 of 3 reads "1/3".
    _indexLabel->setText(std::to_string(_currentIndex + 1) + "/" + std::to_string(_models.size()));
    const NSInteger number = picker->selectionNumberOfAsset(model->asset);
    _selectButton->setHidden(false);
    _selectButton->setSelected(number != 0);
    _selectButton->setTitle(number && picker->showSelectedIndex ? std::to_string(number) : std::string(), UIControlStateNormal);
    _selectButton->setBackgroundImage(number ? namedImage(picker->photoSelImageName) : nullptr, UIControlStateNormal);
    // Three looks: green when selected with no mark image configured, fully clear when selected
    // with one so that only the image shows, and a faint white square when not selected.
    _selectButton->setBackgroundColor(number && picker->photoSelImageName.empty() ? defaultDoneColor()
                                                                                   : UIColor::colorWithWhite(1, number ? 0 : 0.3));
}

// ---- The GIF page ----

void TZGifPhotoPreviewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setModalPresentationStyle(UIModalPresentationFullScreen);
    view()->setBackgroundColor(UIColor::blackColor());
    _imageView = NSNew<UIImageView>();
    _imageView->setContentMode(UIViewContentModeScaleAspectFit);
    _imageView->setAccessibilityIdentifier("pickerGifPreview");
    // The model is read only here, so it has to be set before the view loads; without one the page
    // stays black with its cancel button.
    if (model) _imageView->setImage(TZImageManager::photoOfAsset(model->asset));
    view()->addSubview(_imageView);
    auto close = makeButton("Cancel", "pickerCancel");
    close->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    auto weak = NSWeak(this);
    close->addTarget(nullptr, [weak](auto&&...) {
        if (auto me = weak.lock()) me->dismissViewControllerAnimated(true);
    }, UIControlEventTouchUpInside);
    // No member holds the button, so the tag is how viewDidLayoutSubviews finds it again.
    close->setTag(1);
    view()->addSubview(close);
}

void TZGifPhotoPreviewController::viewDidLayoutSubviews() {
    UIViewController::viewDidLayoutSubviews();
    const CGRect bounds = view()->bounds();
    const CGFloat top = std::max<CGFloat>(view()->safeAreaInsets().top, 20);
    if (auto close = view()->viewWithTag(1)) close->setFrame(CGRectMake(10, top, 70, 44));
    // The 88 is the 44 of the top row plus an equal margin at the bottom: height 812 and top 44
    // give a picture from 88 to 768.
    _imageView->setFrame(CGRectMake(0, top + 44, bounds.size.width, std::max<CGFloat>(0, bounds.size.height - top - 88)));
}
