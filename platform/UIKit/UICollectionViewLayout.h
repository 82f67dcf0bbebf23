#pragma once
// What places a collection view's elements. The collection view calls prepareLayout after the layout is
// invalidated (a reload, an update, a new layout, a bounds size change the layout asks to follow), then
// asks the content size and the elements in the rectangle it shows. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "UIKit/UICollectionViewLayoutAttributes.h"

#include "UIKit/Forward.h"

class UICollectionViewLayout : public NSObject {
public:
    using Ptr = std::shared_ptr<UICollectionViewLayout>;

    // The view using the layout (set by the view); nil when none.
    std::shared_ptr<UICollectionView> collectionView() const { return _collectionView.lock(); }

    virtual void prepareLayout() {}
    virtual CGSize collectionViewContentSize() const { return {}; }
    // In any order; content coordinates.
    virtual std::vector<UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(CGRect rect) const = 0;
    virtual std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const NSIndexPath& indexPath) const = 0;
    virtual std::optional<UICollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(
        const std::string&, const NSIndexPath&) const {
        return std::nullopt;
    }
    // Marks the layout to be prepared again before the next layout pass of the view.
    void invalidateLayout();
    virtual bool shouldInvalidateLayoutForBoundsChange(CGRect newBounds) const;

private:
    friend class UICollectionView;
    std::weak_ptr<UICollectionView> _collectionView;
};
