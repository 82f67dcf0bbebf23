/*
 * Forwards invalidation to the attached view, if any, and by default follows bounds changes in
 * size but not in scroll offset.
 */
#include "UIKit/UICollectionViewLayout.h"

#include "UIKit/UICollectionView.h"

void UICollectionViewLayout::invalidateLayout() {
    if (auto view = collectionView()) view->layoutInvalidated();
}

bool UICollectionViewLayout::shouldInvalidateLayoutForBoundsChange(CGRect newBounds) const {
    auto view = collectionView();
    return view && !(view->bounds().size == newBounds.size);
}
