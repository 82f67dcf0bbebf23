#pragma once
// A scrolling set of items in sections, placed by a layout (UICollectionViewFlowLayout).
//
// Tiling: in layoutSubviews (after every offset change) the view asks the layout for the elements in
// the visible rectangle (and 50 points beyond each edge along both axes); only those have cells or
// supplementary views, as direct subviews. A view leaving the rectangle is hidden and kept for the
// dequeue calls, so scrolling through thousands of items makes only a screenful of views.
//
// Updates (insert/delete/reload items and sections, alone or inside performBatchUpdates): the data
// source must already hold the new state. The counts are checked against the old ones and the changes;
// a mismatch is reported (NSLog and lastUpdateInconsistency) and answered by a reload instead of the
// platform's crash. Selection follows the items that stay. Changes are not animated.
//
// Selection: a touch on an item highlights it (shouldHighlight) and a lift on it selects it
// (shouldSelect, didSelect; with multiple selection a selected item is deselected — shouldDeselect,
// didDeselect); scrolling cancels the touch. selectItemAtIndexPath / deselectItemAtIndexPath call no
// delegate. Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UICollectionReusableView.h"
#include "UIKit/UICollectionViewCell.h"
#include "UIKit/UICollectionViewLayout.h"
#include "UIKit/UIReusePool.h"
#include "UIKit/UIScrollView.h"

#include "UIKit/Forward.h"

// Bits: one vertical and one horizontal position may be combined.
enum UICollectionViewScrollPosition : NSUInteger {
    UICollectionViewScrollPositionNone = 0,
    UICollectionViewScrollPositionTop = 1 << 0,
    UICollectionViewScrollPositionCenteredVertically = 1 << 1,
    UICollectionViewScrollPositionBottom = 1 << 2,
    UICollectionViewScrollPositionLeft = 1 << 3,
    UICollectionViewScrollPositionCenteredHorizontally = 1 << 4,
    UICollectionViewScrollPositionRight = 1 << 5,
};

class UICollectionViewDataSource {
public:
    virtual ~UICollectionViewDataSource() = default;
    virtual NSInteger numberOfSectionsInCollectionView(UICollectionView&) { return 1; }
    virtual NSInteger numberOfItemsInSection(UICollectionView& collectionView, NSInteger section) = 0;
    virtual UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& collectionView,
                                                             const NSIndexPath& indexPath) = 0;
    // For the layout's headers and footers; nil shows nothing there.
    virtual UICollectionReusableView::Ptr viewForSupplementaryElementOfKind(UICollectionView&, const std::string&,
                                                                           const NSIndexPath&) {
        return nullptr;
    }
};

class UICollectionViewDelegate : public UIScrollViewDelegate {
public:
    virtual bool shouldHighlightItemAtIndexPath(UICollectionView&, const NSIndexPath&) { return true; }
    virtual bool shouldSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) { return true; }
    virtual bool shouldDeselectItemAtIndexPath(UICollectionView&, const NSIndexPath&) { return true; }
    virtual void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) {}
    virtual void didDeselectItemAtIndexPath(UICollectionView&, const NSIndexPath&) {}
    virtual void didHighlightItemAtIndexPath(UICollectionView&, const NSIndexPath&) {}
    virtual void didUnhighlightItemAtIndexPath(UICollectionView&, const NSIndexPath&) {}
    virtual void willDisplayCell(UICollectionView&, const UICollectionViewCell::Ptr&, const NSIndexPath&) {}
    virtual void didEndDisplayingCell(UICollectionView&, const UICollectionViewCell::Ptr&, const NSIndexPath&) {}
    virtual void willDisplaySupplementaryView(UICollectionView&, const UICollectionReusableView::Ptr&,
                                              const std::string& /*kind*/, const NSIndexPath&) {}
};

class UICollectionView : public UIScrollView {
public:
    using Ptr = std::shared_ptr<UICollectionView>;
    using CellFactory = std::function<UICollectionViewCell::Ptr()>;
    using SupplementaryFactory = std::function<UICollectionReusableView::Ptr()>;

    void initWithFrame(CGRect frame) override;
    virtual void initWithFrame(CGRect frame, UICollectionViewLayout::Ptr layout);
    static Ptr collectionViewWithFrame(CGRect frame, UICollectionViewLayout::Ptr layout);

    std::weak_ptr<UICollectionViewDataSource> dataSource() const { return _dataSource; }
    void setDataSource(std::weak_ptr<UICollectionViewDataSource> dataSource);
    std::weak_ptr<UICollectionViewDelegate> delegate() const { return _collectionDelegate; }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<UICollectionViewDelegate> delegate);

    const UICollectionViewLayout::Ptr& collectionViewLayout() const { return _layout; }
    // Behind every cell and supplementary view, over the visible bounds; nil removes the one there was.
    const UIView::Ptr& backgroundView() const { return _backgroundView; }
    void setBackgroundView(UIView::Ptr view);
    // Not animated either way; the elements move to the new layout at once.
    void setCollectionViewLayout(UICollectionViewLayout::Ptr layout, bool animated = false);

    // Reuse. registerClass:forCellWithReuseIdentifier: — cells made with initWithFrame(zero).
    void registerCellFactory(const std::string& identifier, CellFactory factory);
    template <class T> void registerClass(const std::string& identifier) {
        registerCellFactory(identifier, [] {
            auto cell = NSAlloc<T>();
            cell->initWithFrame(CGRectZero);
            return std::static_pointer_cast<UICollectionViewCell>(cell);
        });
    }
    void registerSupplementaryFactory(const std::string& kind, const std::string& identifier,
                                      SupplementaryFactory factory);
    template <class T> void registerClassForSupplementaryView(const std::string& kind, const std::string& identifier) {
        registerSupplementaryFactory(kind, identifier, [] {
            auto view = NSAlloc<T>();
            view->initWithFrame(CGRectZero);
            return std::static_pointer_cast<UICollectionReusableView>(view);
        });
    }
    // A kept cell (prepared for reuse) or a new one from the factory; nil and a log line when the
    // identifier has no factory.
    UICollectionViewCell::Ptr dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                     const NSIndexPath& indexPath);
    UICollectionReusableView::Ptr dequeueReusableSupplementaryViewOfKind(const std::string& kind,
                                                                         const std::string& identifier,
                                                                         const NSIndexPath& indexPath);

    // Data.
    void reloadData();
    void reloadItemsAtIndexPaths(const std::vector<NSIndexPath>& paths);
    void reloadSections(const std::set<NSInteger>& sections);
    void insertItemsAtIndexPaths(const std::vector<NSIndexPath>& paths);
    void deleteItemsAtIndexPaths(const std::vector<NSIndexPath>& paths);
    void insertSections(const std::set<NSInteger>& sections);
    void deleteSections(const std::set<NSInteger>& sections);
    // The changes made in updates are checked together; the completion runs on the next run-loop turn
    // (finished false after a mismatch).
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool finished)> completion);
    // The last update's mismatch with the data source; empty after a consistent update or a reload.
    const std::string& lastUpdateInconsistency() const { return _inconsistency; }

    // Geometry (content coordinates). The counts are the ones of the last reload or update.
    NSInteger numberOfSections() const;
    NSInteger numberOfItemsInSection(NSInteger section) const;
    std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const NSIndexPath& p) const;
    std::optional<UICollectionViewLayoutAttributes> layoutAttributesForSupplementaryElementOfKind(
        const std::string& kind, const NSIndexPath& indexPath) const;
    std::optional<NSIndexPath> indexPathForItemAtPoint(CGPoint point) const;
    std::optional<NSIndexPath> indexPathForCell(const UICollectionViewCell::Ptr& cell) const;
    // nil unless the item has a cell (is on screen).
    UICollectionViewCell::Ptr cellForItemAtIndexPath(const NSIndexPath& indexPath) const;
    std::vector<UICollectionViewCell::Ptr> visibleCells() const;
    // In index path order.
    std::vector<NSIndexPath> indexPathsForVisibleItems() const;
    UICollectionReusableView::Ptr supplementaryViewForElementKind(const std::string& kind,
                                                                  const NSIndexPath& indexPath) const;
    void scrollToItemAtIndexPath(const NSIndexPath& indexPath, NSUInteger scrollPosition, bool animated);

    // Selection.
    bool allowsSelection() const { return _allowsSelection; }
    void setAllowsSelection(bool value) { _allowsSelection = value; }
    bool allowsMultipleSelection() const { return _allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool value);
    // nil path clears the selection; a position scrolls the item there.
    void selectItemAtIndexPath(const std::optional<NSIndexPath>& indexPath, bool animated, NSUInteger scrollPosition);
    void deselectItemAtIndexPath(const NSIndexPath& indexPath, bool animated);
    std::vector<NSIndexPath> indexPathsForSelectedItems() const { return {_selected.begin(), _selected.end()}; }

    // Called by the layout's invalidateLayout.
    void layoutInvalidated();

    void layoutSubviews() override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

private:
    using SupplementaryKey = std::pair<std::string, NSIndexPath>;
    struct Update {
        std::set<NSInteger> deletedSections, insertedSections, reloadedSections;
        std::map<NSInteger, std::set<NSInteger>> deletedItems, insertedItems;  // by old / new section
        std::set<NSIndexPath> reloadedItems;
    };

    std::shared_ptr<UICollectionViewDataSource> source() const { return _dataSource.lock(); }
    std::shared_ptr<UICollectionViewDelegate> delegateObject() const { return _collectionDelegate.lock(); }
    void readCounts();
    void prepareIfNeeded();
    void tile();
    void recycleAll();
    void recycleCell(const NSIndexPath& indexPath, const UICollectionViewCell::Ptr& cell);
    void recycleSupplementary(const UICollectionReusableView::Ptr& view);
    void applyUpdate(const Update& update);
    std::optional<NSIndexPath> mapIndexPath(const NSIndexPath& old, const Update& update) const;
    void setHighlightedItem(const std::optional<NSIndexPath>& indexPath);
    void tapItem(const NSIndexPath& indexPath);
    bool validIndexPath(const NSIndexPath& indexPath) const;

    std::weak_ptr<UICollectionViewDataSource> _dataSource;
    std::weak_ptr<UICollectionViewDelegate> _collectionDelegate;
    UICollectionViewLayout::Ptr _layout;
    UIView::Ptr _backgroundView;
    UIReusePool<UICollectionViewCell> _cellPool;
    UIReusePool<UICollectionReusableView> _supplementaryPool;  // by kind and identifier
    std::map<UICollectionReusableView*, std::string> _supplementaryKinds;

    std::vector<NSInteger> _counts;
    bool _needsCounts = true, _needsPrepare = true;
    CGSize _preparedSize{-1, -1};
    std::string _inconsistency;
    int _updateDepth = 0;
    Update _pending;

    std::map<NSIndexPath, UICollectionViewCell::Ptr> _visibleCells;
    std::map<SupplementaryKey, UICollectionReusableView::Ptr> _visibleSupplementary;

    std::set<NSIndexPath> _selected;
    bool _allowsSelection = true, _allowsMultipleSelection = false;
    std::optional<NSIndexPath> _touchedItem;
};
