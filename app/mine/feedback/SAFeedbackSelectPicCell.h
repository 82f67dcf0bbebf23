#pragma once
// The pictures row of the feedback form: a strip of up to three picture tiles followed by the add tile while
// fewer than three are chosen. The add tile opens the image picker; a picture opens the picker's preview (a
// GIF its GIF page); a tile's delete button removes its picture. The chosen pictures and their assets are
// the cell's own arrays, handed to the form's view model (the same array objects), whose uploadArray follows
// every change; the strip and the form's collection view are reloaded after each.
//
// A removal below three pictures animates the tile away in a batch update; until that batch ends the tiles'
// tags are stale, so taps on tiles and delete buttons are ignored, and every index is checked against the
// arrays. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "ImagePicker/TZImagePickerController.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "UIKit/UIViewController.h"
#include "common/cells/BaseCollectionCell.h"
#include "mine/feedback/SAFeedbackViewModel.h"

class SAFeedbackSelectPicCell : public BaseCollectionCellOf<SAFeedbackSelectPicCell>,
                                public UICollectionViewDataSource,
                                public UICollectionViewDelegateFlowLayout,
                                public TZImagePickerControllerDelegate {
public:
    using Ptr = std::shared_ptr<SAFeedbackSelectPicCell>;
    using Photos = SAFeedbackViewModel::Photos;
    using Assets = SAFeedbackViewModel::Assets;
    // The strip's limit, fixed whatever the view model's picMax.
    static constexpr NSInteger kMaxPictures = 3;

    // Row width x 132 (h).
    static CGSize cellSize();

    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;
    // The form's SAFeedbackViewModel: kept, and given the cell's own arrays.
    void updateWithModel(std::shared_ptr<NSObject> model) override;

    const UICollectionView::Ptr& mainCollectionView();
    const std::vector<std::string>& sectionArray() const { return _sectionArray; }
    const std::shared_ptr<Photos>& selectedPhotos();
    const std::shared_ptr<Assets>& selectedAssets();
    const SAFeedbackViewModel::Ptr& feedbackViewModel() const { return _feedbackViewModel; }
    std::shared_ptr<UIViewController> selectPicVC() const { return _selectPicVC.lock(); }
    void setSelectPicVC(const std::shared_ptr<UIViewController>& page) { _selectPicVC = page; }
    std::shared_ptr<UICollectionView> superCollectionView() const { return _superCollectionView.lock(); }
    void setSuperCollectionView(const std::shared_ptr<UICollectionView>& view) { _superCollectionView = view; }
    // A removal's batch update is running (taps are ignored until it ends).
    bool isRemoving() const { return _removing; }

    // The delete buttons' action: the button's tag is its tile's index.
    void deleteBtnClik(UIButton& button);
    // The add tile (index = count) opens the picker; a picture its preview or GIF page.
    void didTapTileAtIndex(NSInteger index);
    // The picker configured as the form wants it, not yet presented.
    TZImagePickerController::Ptr makeImagePicker();
    void pushTZImagePickerController();
    void previewPictureAtIndex(NSInteger index);
    // Replaces the selection (both arrays new copies) and reloads.
    void takePickedPhotos(const Photos& photos, const Assets& assets);

    // Strip.
    NSInteger numberOfItemsInSection(UICollectionView&, NSInteger section) override;
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    CGSize sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath&) override;
    UIEdgeInsets insetForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger) override;
    CGFloat minimumLineSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger) override;
    CGFloat minimumInteritemSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger) override { return 0; }
    CGSize referenceSizeForHeaderInSection(UICollectionView&, UICollectionViewLayout&, NSInteger) override { return CGSizeZero; }
    CGSize referenceSizeForFooterInSection(UICollectionView&, UICollectionViewLayout&, NSInteger) override { return CGSizeZero; }
    void didSelectItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;

    // Picker.
    void imagePickerControllerDidFinishPickingPhotos(TZImagePickerController&, const std::vector<std::shared_ptr<UIImage>>& photos,
                                                     const std::vector<PHAsset::Ptr>& assets, bool isSelectOriginalPhoto) override;
    void imagePickerControllerDidFinishPickingVideo(TZImagePickerController&, const std::shared_ptr<UIImage>& coverImage,
                                                    const PHAsset::Ptr& asset) override;
    void imagePickerControllerDidFinishPickingGifImage(TZImagePickerController&, const std::shared_ptr<UIImage>& animatedImage,
                                                       const PHAsset::Ptr& asset) override;

private:
    void afterChange();
    void reloadAll();

    UICollectionView::Ptr _mainCollectionView;
    std::vector<std::string> _sectionArray;
    std::shared_ptr<Photos> _selectedPhotos;
    std::shared_ptr<Assets> _selectedAssets;
    SAFeedbackViewModel::Ptr _feedbackViewModel;
    std::weak_ptr<UIViewController> _selectPicVC;
    std::weak_ptr<UICollectionView> _superCollectionView;
    bool _removing = false;
};
