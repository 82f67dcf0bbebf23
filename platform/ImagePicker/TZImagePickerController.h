#pragma once
// The image picker package: a navigation controller presented full screen over the photo library. It opens
// on a grid of the library's pictures (columnNumber columns), where a tap on a cell selects or deselects it
// up to maxImagesCount; selected cells show their selection number (1, 2, … in the order of selection,
// renumbered when one is deselected). Done hands the chosen pictures with their assets, in the order of
// selection, to the delegate and the finishing block, at the tap; cancel tells the delegate. The picker
// dismisses itself in both cases. One GIF alone (allowPickingGif, not allowPickingMultipleVideo) goes to the GIF
// answers instead, one video alone to the video answer (the library here holds pictures only).
//
// The preview mode (initWithSelectedAssets) opens on one of given pictures and lets the user drop some of
// them before done. TZGifPhotoPreviewController shows one GIF asset full screen.
//
// Without access to the photo library (its authorisation stand-in denied or restricted) the grid shows a
// tip instead of pictures, and done stays disabled. Main thread only.
//
// Identifiers: grid cells "pickerAsset" + index, the done button "pickerDone", cancel "pickerCancel".

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Photos/PHPhotoLibrary.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIGeometry.h"
#include "UIKit/UINavigationController.h"

#include "UIKit/Forward.h"

class TZImagePickerController;
class TZPhotoPickerController;

enum TZAssetModelMediaType : NSInteger {
    TZAssetModelMediaTypePhoto = 0,
    TZAssetModelMediaTypeLivePhoto,
    TZAssetModelMediaTypePhotoGif,
    TZAssetModelMediaTypeVideo,
    TZAssetModelMediaTypeAudio,
};

// One asset of the grid with its selection state.
class TZAssetModel : public NSObject {
public:
    using Ptr = std::shared_ptr<TZAssetModel>;
    static Ptr modelWithAsset(const PHAsset::Ptr& asset, TZAssetModelMediaType type);
    // The kind the picker gives an asset: a GIF when its file name holds "GIF", else a photo.
    static TZAssetModelMediaType mediaTypeOfAsset(const PHAsset::Ptr& asset);

    PHAsset::Ptr asset;
    TZAssetModelMediaType type = TZAssetModelMediaTypePhoto;
    bool isSelected = false;
};

class TZImagePickerControllerDelegate {
public:
    virtual ~TZImagePickerControllerDelegate() = default;
    // Done with pictures (photos, or a GIF's first frame among several).
    virtual void imagePickerControllerDidFinishPickingPhotos(TZImagePickerController&,
                                                             const std::vector<std::shared_ptr<UIImage>>& /*photos*/,
                                                             const std::vector<PHAsset::Ptr>& /*assets*/,
                                                             bool /*isSelectOriginalPhoto*/) {}
    // Done with one video alone: its cover.
    virtual void imagePickerControllerDidFinishPickingVideo(TZImagePickerController&,
                                                            const std::shared_ptr<UIImage>& /*coverImage*/,
                                                            const PHAsset::Ptr& /*asset*/) {}
    // Done with one GIF alone: the GIF picture.
    virtual void imagePickerControllerDidFinishPickingGifImage(TZImagePickerController&,
                                                               const std::shared_ptr<UIImage>& /*animatedImage*/,
                                                               const PHAsset::Ptr& /*asset*/) {}
    virtual void tz_imagePickerControllerDidCancel(TZImagePickerController&) {}
    // Whether an album is listed and an asset may be chosen (chosen-out assets get the cannot-select layer).
    virtual bool isAlbumCanSelect(const std::string& /*albumName*/) { return true; }
    virtual bool isAssetCanSelect(const PHAsset::Ptr& /*asset*/) { return true; }
};

class TZImagePickerController : public UINavigationController {
public:
    using Ptr = std::shared_ptr<TZImagePickerController>;
    using Photos = std::vector<std::shared_ptr<UIImage>>;
    using Assets = std::vector<PHAsset::Ptr>;
    using FinishPickingPhotosHandle = std::function<void(const Photos& photos, const Assets& assets, bool isSelectOriginalPhoto)>;
    using FinishPickingGifImageHandle = std::function<void(const std::shared_ptr<UIImage>& animatedImage, const PHAsset::Ptr& asset)>;
    using GifImagePlayBlock = std::function<void()>;
    using PageUIConfigBlock = std::function<void(UIViewController& page)>;

    void init() override;
    // The grid: at most maxImagesCount pictures, columnNumber columns; pushPhotoPickerVc opens the grid at
    // once (this package has one album, the whole library, so it always does). Either on NSAlloc or after
    // NSNew's init.
    void initWithMaxImagesCount(NSInteger maxImagesCount, NSInteger columnNumber,
                                std::weak_ptr<TZImagePickerControllerDelegate> delegate, bool pushPhotoPickerVc = true);
    // The preview mode: the given pictures and their assets (same length), opened on index.
    void initWithSelectedAssets(const Assets& selectedAssets, const Photos& selectedPhotos, NSInteger index);

    // Settings.
    NSInteger maxImagesCount = 9;
    NSInteger minImagesCount = 0;
    NSInteger columnNumber = 4;
    std::weak_ptr<TZImagePickerControllerDelegate> pickerDelegate;
    bool allowPickingImage = true;
    bool allowPickingVideo = true;
    bool allowPickingGif = false;
    bool allowPickingOriginalPhoto = true;
    bool allowPickingMultipleVideo = false;
    bool allowTakePicture = true;
    bool allowTakeVideo = true;
    bool allowPreview = true;
    bool sortAscendingByModificationDate = true;
    bool showSelectedIndex = false;
    bool showSelectBtn = true;
    bool showPhotoCannotSelectLayer = false;
    bool isSelectOriginalPhoto = false;
    // The crop settings are kept for callers that set them; pictures are handed back uncropped.
    bool allowCrop = false;
    bool needCircleCrop = false;
    bool scaleAspectFillCrop = false;
    CGRect cropRect = CGRectZero;
    NSTimeInterval videoMaximumDuration = 600;
    UIStatusBarStyle statusBarStyle = UIStatusBarStyleDefault;
    // Images: the selection mark of a selected cell (under its number), the count badge of the done bar, the
    // selected full-size-photo mark. Names of bundle images; empty: the package's own look.
    std::string photoSelImageName;
    std::string photoNumberIconImageName;
    std::string photoOriginSelImageName;
    std::shared_ptr<UIColor> naviBgColor;
    std::shared_ptr<UIColor> naviTitleColor;
    std::shared_ptr<UIColor> barItemTextColor;
    bool naviBarTranslucent = true;
    std::shared_ptr<UIColor> oKButtonTitleColorNormal;
    std::shared_ptr<UIColor> oKButtonTitleColorDisabled;
    std::shared_ptr<UIColor> cannotSelectLayerColor;
    FinishPickingPhotosHandle didFinishPickingPhotosHandle;
    FinishPickingGifImageHandle didFinishPickingGifImageHandle;
    GifImagePlayBlock gifImagePlayBlock;
    // Called on the grid page and on the preview page once their views exist, to restyle them.
    PageUIConfigBlock photoPickerPageUIConfigBlock;
    PageUIConfigBlock photoPreviewPageUIConfigBlock;

    // Pre-selection: the assets already chosen, matched by local identifier; set before the picker appears.
    const Assets& selectedAssets() const { return _selectedAssets; }
    void setSelectedAssets(const Assets& assets);

    // The selection as it stands, in the order of selection.
    const std::vector<TZAssetModel::Ptr>& selectedModels() const { return _selectedModels; }
    // The grid page (nil in the preview mode until it exists).
    std::shared_ptr<TZPhotoPickerController> photoPickerPage() const;

    // What the grid and preview pages call.
    bool canSelectAsset(const PHAsset::Ptr& asset);
    // Adds a model to the selection; false (with the "at most" tip shown) when the maximum is reached.
    bool addSelectedModel(const TZAssetModel::Ptr& model);
    void removeSelectedModel(const TZAssetModel::Ptr& model);
    // 1-based place of an asset in the selection, 0 when not selected.
    NSInteger selectionNumberOfAsset(const PHAsset::Ptr& asset) const;
    void finishPicking();
    void cancelButtonClick();
    // The short message the picker shows ("Select a maximum of 3 photos"); empty when none shows.
    const std::string& tipText() const { return _tipText; }
    void showAlertWithTitle(const std::string& title);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void applyBarLook();
    Assets _selectedAssets;
    std::vector<TZAssetModel::Ptr> _selectedModels;
    std::string _tipText;
    bool _initialised = false;
    bool _finished = false;
    bool _previewMode = false;
    Photos _previewPhotos;
    NSInteger _previewIndex = 0;
    friend class TZPhotoPreviewController;
};

// The grid page of the picker.
class TZPhotoPickerController : public UIViewController {
public:
    using Ptr = std::shared_ptr<TZPhotoPickerController>;
    // The models shown, in the grid's order (the library sorted by the picker's order).
    const std::vector<TZAssetModel::Ptr>& models() const { return _models; }
    // The collection view of the grid (nil without access).
    std::shared_ptr<UICollectionView> collectionView() const { return _collectionView; }
    // Shown instead of the grid without access, and when the library is empty.
    std::shared_ptr<UILabel> tipLabel() const { return _tipLabel; }
    std::shared_ptr<UIButton> doneButton() const { return _doneButton; }
    // Taps a cell as the user would (select or deselect).
    void didTapAssetAtIndex(NSInteger index);
    void reloadSelection();
    std::shared_ptr<TZImagePickerController> pickerOfPage() const { return _picker.lock(); }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    friend class TZImagePickerController;
    friend class TZPhotoPickerCollectionSource;
    std::weak_ptr<TZImagePickerController> _picker;
    std::vector<TZAssetModel::Ptr> _models;
    std::shared_ptr<UICollectionView> _collectionView;
    std::shared_ptr<NSObject> _source;
    std::shared_ptr<UILabel> _tipLabel;
    std::shared_ptr<UIButton> _doneButton;
    std::shared_ptr<UIButton> _cancelButton;
    std::shared_ptr<UIView> _bottomBar;
};

// The preview page: one picture at a time, with its selection number and a select toggle.
class TZPhotoPreviewController : public UIViewController {
public:
    using Ptr = std::shared_ptr<TZPhotoPreviewController>;
    NSInteger currentIndex() const { return _currentIndex; }
    void setCurrentIndex(NSInteger index);
    NSInteger numberOfPictures() const { return NSInteger(_models.size()); }
    std::shared_ptr<UIImageView> imageView() const { return _imageView; }
    std::shared_ptr<UIButton> selectButton() const { return _selectButton; }
    std::shared_ptr<UIButton> doneButton() const { return _doneButton; }
    // Toggles the selection of the current picture.
    void selectButtonClick();
    std::shared_ptr<TZImagePickerController> pickerOfPage() const { return _picker.lock(); }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    friend class TZImagePickerController;
    void refresh();
    std::weak_ptr<TZImagePickerController> _picker;
    std::vector<TZAssetModel::Ptr> _models;
    std::vector<std::shared_ptr<UIImage>> _photos;
    NSInteger _currentIndex = 0;
    std::shared_ptr<UIImageView> _imageView;
    std::shared_ptr<UIButton> _selectButton;
    std::shared_ptr<UILabel> _indexLabel;
    std::shared_ptr<UIButton> _doneButton;
    std::shared_ptr<UIButton> _backButton;
};

// One GIF asset full screen; a tap dismisses it. Present it full screen with its model set.
class TZGifPhotoPreviewController : public UIViewController {
public:
    using Ptr = std::shared_ptr<TZGifPhotoPreviewController>;
    TZAssetModel::Ptr model;
    std::shared_ptr<UIImageView> imageView() const { return _imageView; }
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    std::shared_ptr<UIImageView> _imageView;
};

// The pictures of assets: what the picker hands back. Read from the library's files on the caller's thread.
namespace TZImageManager {
// The picture of an asset (a GIF's first frame), nil when its file is gone or unreadable.
std::shared_ptr<UIImage> photoOfAsset(const PHAsset::Ptr& asset);
// The library's pictures in the given order of modification date.
std::vector<PHAsset::Ptr> allAssets(bool ascending);
// Whether the photo library may be read now.
bool authorizationStatusAuthorized();
}  // namespace TZImageManager
