#pragma once
// The local album's picture pager: one day's pictures side by side, one screen width each, each zoomable to
// twice its fitted size, with the share/delete bar below.
//
// The opener (the day list) hands in its own array of days, shared: when its deletion block removes a
// picture, the pager sees the same change. Only the pictures next to the current one are decoded in full
// (from their files); the others keep the list's small picture, so a long day never holds every picture
// decoded at once. The page leaves the application's orientation lock alone: it is portrait only anyway.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "UIKit/UIImage.h"
#include "media/SAFileMediaSectionModel.h"
#include "shell/SABaseViewController.h"

class SAFilePreviewBottomView;

class SAFileImagePreviewViewController : public SABaseViewController,
                                         public UICollectionViewDataSource,
                                         public UICollectionViewDelegateFlowLayout {
public:
    using Ptr = std::shared_ptr<SAFileImagePreviewViewController>;
    using Days = std::vector<SAFileMediaSectionModel::Ptr>;
    using IndexBlock = std::function<void(const NSIndexPath&)>;
    static constexpr const char* kCellIdentifier = "SAFileImagePreviewCollectionCell";
    // Pictures on each side of the current one that are decoded in full.
    static constexpr NSInteger kFullPictureReach = 1;

    // The days whose pictures the pager shows. The shared form keeps the opener's own array.
    const Days& dataSource() const;
    const std::shared_ptr<Days>& sharedDataSource() const { return _dataSource; }
    void setDataSource(std::shared_ptr<Days> dataSource);
    void setDataSource(Days dataSource);
    // The picture shown: section = day, row = picture within the day.
    const std::optional<NSIndexPath>& currentIndex() const { return _currentIndex; }
    void setCurrentIndex(std::optional<NSIndexPath> index) { _currentIndex = index; }
    bool isFromList() const { return _isFromList; }
    void setIsFromList(bool value) { _isFromList = value; }
    // Deletion of the picture at that index, by the opener. When its file is still on the disk afterwards the
    // removal failed: the page stays on the picture and says so instead of "mine_delete_success".
    const IndexBlock& fileImagePreviewBlock() const { return _fileImagePreviewBlock; }
    void setFileImagePreviewBlock(IndexBlock block) { _fileImagePreviewBlock = std::move(block); }
    // Told once each time another picture becomes current.
    const IndexBlock& fileImageSweepBlock() const { return _fileImageSweepBlock; }
    void setFileImageSweepBlock(IndexBlock block) { _fileImageSweepBlock = std::move(block); }

    const std::shared_ptr<SAFilePreviewBottomView>& bottomView();
    const UICollectionView::Ptr& collectionView();
    bool autoLand() const { return _autoLand; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    bool shouldAutorotate() const override { return _autoLand; }

    void setNavTitle();
    void setUI();
    void shareAction();
    void deleteAction();
    // Asks the system for portrait (NO) or landscape (YES); the page asks for portrait only.
    void setControllerOrientation(bool landscape);

    // The picture at the current index, or nil outside the days.
    SAFileMediaModel::Ptr currentModel() const;
    // The picture a page shows: decoded in full from its file near the current picture, else the list's.
    UIImage::Ptr displayImageAtRow(NSInteger row);
    // The files now held decoded in full.
    std::vector<std::string> fullPicturePaths() const;

    CGSize sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath&) override;
    CGFloat minimumLineSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger) override { return 0; }
    CGFloat minimumInteritemSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger) override {
        return 0;
    }
    NSInteger numberOfSectionsInCollectionView(UICollectionView&) override { return 1; }
    NSInteger numberOfItemsInSection(UICollectionView&, NSInteger section) override;
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) override {}
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;
    void scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndScrollingAnimation(UIScrollView& scrollView) override;

private:
    const Days* currentDays() const;
    NSInteger picturesInCurrentDay() const;
    void pagerCameToRest(UIScrollView& scrollView);
    void dropFarPictures();
    void confirmDeletion();

    std::shared_ptr<Days> _dataSource = std::make_shared<Days>();
    std::optional<NSIndexPath> _currentIndex;
    bool _isFromList = false;
    IndexBlock _fileImagePreviewBlock;
    IndexBlock _fileImageSweepBlock;
    std::shared_ptr<SAFilePreviewBottomView> _bottomView;
    UICollectionView::Ptr _collectionView;
    bool _autoLand = true;
    // Full pictures decoded from the files, by row of the current day; only near the current row.
    std::vector<std::pair<std::string, UIImage::Ptr>> _fullPictures;
};
