#pragma once
// The preset list of the PTZ page: a title with the count, a trash button that switches delete mode, and a
// grid of preset cells, collapsed into one sideways strip under the pad or expanded over the whole tab. It
// shows the page's presets and hands selections and confirmed deletions up; the page sends the commands.
// selectedIndex is the framed cell; only the page sets it. Main thread only.

#include <memory>
#include <optional>
#include <vector>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UIButton.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"
#include "ptz/SAPresetListCell.h"
#include "ptz/SAPresetModel.h"

class SApresetListViewDelegate {
public:
    virtual ~SApresetListViewDelegate() = default;
    virtual void didSelectItemWithModel(const SAPresetModel::Ptr& model, const NSIndexPath& index) = 0;
    virtual void deletItemWithModel(const SAPresetModel::Ptr& model, const NSIndexPath& index) = 0;
};

class SAPresetListView : public UIView,
                         public UICollectionViewDataSource,
                         public UICollectionViewDelegateFlowLayout,
                         public SAPresetListCellDelegate {
public:
    using Ptr = std::shared_ptr<SAPresetListView>;
    static constexpr const char* kCellIdentifier = "SAPresetListCell";

    void initWithFrame(CGRect frame) override;

    const std::vector<SAPresetModel::Ptr>& listArray() const { return _listArray; }
    // Stored only; refreshData draws it.
    void setListArray(std::vector<SAPresetModel::Ptr> list) { _listArray = std::move(list); }
    std::shared_ptr<SApresetListViewDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<SApresetListViewDelegate> delegate) { _delegate = std::move(delegate); }
    const std::optional<NSIndexPath>& selectedIndex() const { return _selectedIndex; }
    void setSelectedIndex(std::optional<NSIndexPath> index) { _selectedIndex = std::move(index); }

    const UILabel::Ptr& titleLabel() const { return _titleLabel; }
    const UILabel::Ptr& nolistLabel() const { return _nolistLabel; }
    const UILabel::Ptr& nolistDesLabel() const { return _nolistDesLabel; }
    const UIButton::Ptr& trashBtn() const { return _trashBtn; }
    const UICollectionView::Ptr& listCollectionView();
    const UIView::Ptr& backView() const { return _backView; }
    const UICollectionViewFlowLayout::Ptr& collectiongLayout() const { return _collectiongLayout; }

    void refreshData();
    // 1: the grid three items across, scrolling down; any other: one strip scrolling sideways.
    void updateLayoutWithStatus(NSInteger status);
    void deleteStatus(const UIButton::Ptr& sender);
    // The item size of the grid in points.
    static CGSize itemSize();

    NSInteger numberOfItemsInSection(UICollectionView&, NSInteger) override { return NSInteger(_listArray.size()); }
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& collectionView,
                                                     const NSIndexPath& indexPath) override;
    void didSelectItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    void deletePresetPointWithModel(const SAPresetModel::Ptr& model, const std::shared_ptr<SAPresetListCell>& cell) override;

    void layoutSubviews() override;

private:
    void setupViews();
    void placeSubviews();

    std::vector<SAPresetModel::Ptr> _listArray;
    std::weak_ptr<SApresetListViewDelegate> _delegate;
    std::optional<NSIndexPath> _selectedIndex;
    UILabel::Ptr _titleLabel, _nolistLabel, _nolistDesLabel;
    UIButton::Ptr _trashBtn;
    UICollectionView::Ptr _listCollectionView;
    UIView::Ptr _backView;
    UICollectionViewFlowLayout::Ptr _collectiongLayout;
};
