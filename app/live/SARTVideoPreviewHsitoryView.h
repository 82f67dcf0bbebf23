#pragma once
// The live page's recording strip: a header naming the day and the number of recordings (a tap asks the
// delegate for the calendar) with a two-button source switch (cloud storage or the device's SD card), and
// below it a horizontal list of the day's recordings; a tap on one hands its index to the delegate. An
// empty-state view shows while the list is empty.

#include <memory>
#include <optional>
#include <vector>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSDate.h"
#include "UIKit/UIButton.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "UIKit/UIView.h"
#include "playback/SAVideoRecordFileModel.h"

class VideoPreviewHistoryDelegate {
public:
    virtual ~VideoPreviewHistoryDelegate() = default;
    virtual void didHistoryVideoSelectIndex(NSInteger) {}
    virtual void switchVideoSourceCloud(bool) {}
    virtual void showSelectDateView() {}
};

class SARTVideoPreviewHsitoryView : public UIView,
                                    public UICollectionViewDataSource,
                                    public UICollectionViewDelegateFlowLayout {
public:
    using Ptr = std::shared_ptr<SARTVideoPreviewHsitoryView>;
    using UIView::initWithFrame;
    void initWithFrame(CGRect frame) override;

    std::weak_ptr<VideoPreviewHistoryDelegate> delegate;

    const std::optional<NSDate>& currentDate() const { return _currentDate; }
    void setCurrentDate(const NSDate& date) { _currentDate = date; }
    const std::vector<SAVideoRecordFileModel::Ptr>& dataSource() const { return _dataSource; }
    // Refreshes the header and reloads the list.
    void setDataSource(std::vector<SAVideoRecordFileModel::Ptr> items);

    bool getCloudBtnStatus() const { return _cloudBtn->isSelected(); }
    void setCloudCloseLocal();
    void setLocalCloseCloud();
    // One source alone at the holder's right edge: the cloud button (YES) or the SD button (NO).
    void changeBtnFrameOnlyCloud(bool onlyCloud);
    void recoveryBtnFrame();
    void changeNoDataTipImage(const std::string& imageName, const std::string& tip);

    const UIButton::Ptr& countBtn() const { return _countBtn; }
    const UIButton::Ptr& cloudBtn() const { return _cloudBtn; }
    const UIButton::Ptr& localBtn() const { return _localBtn; }
    const UIButton::Ptr& currentBtn() const { return _currentBtn; }
    const UIView::Ptr& controlView() const { return _controlView; }
    const UIView::Ptr& headerView() const { return _headerView; }
    const UICollectionView::Ptr& collectionView() const { return _collectionView; }
    const EmptyStateView::Ptr& emptyView() const { return _emptyView; }

    void layoutSubviews() override;

    NSInteger numberOfItemsInSection(UICollectionView&, NSInteger) override;
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& list, const NSIndexPath& indexPath) override;
    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) override;
    CGSize sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath&) override;

private:
    void sourceTapped(const UIButton::Ptr& button);
    void select(const UIButton::Ptr& chosen, const UIButton::Ptr& other);
    void refreshHeader();
    void refreshEmptyView();

    std::optional<NSDate> _currentDate;
    std::vector<SAVideoRecordFileModel::Ptr> _dataSource;
    UIView::Ptr _headerView, _controlView;
    UIButton::Ptr _countBtn, _cloudBtn, _localBtn, _currentBtn;
    UICollectionView::Ptr _collectionView;
    EmptyStateView::Ptr _emptyView;
};
