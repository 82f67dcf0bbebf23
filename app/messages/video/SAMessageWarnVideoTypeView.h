#pragma once
// The alarm video page's type selector: a dimmed sheet over the key window with six tiles. Row r reports
// type code 0 for r = 0 and r + 1 otherwise (codes 0 and 2 to 6; 1, "all" by its category text, is never
// reported); selectIndex highlights row selectIndex - 1, row 0 for codes 0 and 1. A tap above the grid closes
// the sheet without a report.

#include <functional>
#include <memory>

#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SAMessageWarnVideoTypeView : public UIView, public UICollectionViewDataSource, public UICollectionViewDelegateFlowLayout {
public:
    using Ptr = std::shared_ptr<SAMessageWarnVideoTypeView>;
    void init();

    NSInteger selectIndex() const { return _selectIndex; }
    void setSelectIndex(NSInteger index);
    std::function<void(NSInteger)> messageWarnVideoTypeBlock;
    void setMessageWarnVideoTypeBlock(std::function<void(NSInteger)> block) { messageWarnVideoTypeBlock = std::move(block); }

    void show();
    void dismiss() { hideAlertview(); }
    void hideAlertview() { removeFromSuperview(); }
    // The row highlighted for the current code.
    NSInteger highlightedRow() const { return _selectIndex == 0 ? 0 : _selectIndex - 1; }

    const UIView::Ptr& maskView() const { return _maskView; }
    const UIView::Ptr& containerView() const { return _containerView; }
    const UILabel::Ptr& titleLab() const { return _titleLab; }
    const UICollectionView::Ptr& collectionView() const { return _collectionView; }
    const UIView::Ptr& tapCatcher() const { return _tapCatcher; }

    NSInteger numberOfItemsInSection(UICollectionView&, NSInteger) override { return 6; }
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    CGSize sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath&) override;
    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) override;

private:
    NSInteger _selectIndex = 0;
    UIView::Ptr _maskView, _containerView, _tapCatcher;
    UILabel::Ptr _titleLab;
    UICollectionView::Ptr _collectionView;
};
