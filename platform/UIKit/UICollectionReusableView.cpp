/*
 * Copies frame and alpha from layout attributes to the view, calling a setter only on change.
 */
#include "UIKit/UICollectionReusableView.h"

#include "UIKit/UICollectionViewLayoutAttributes.h"

void UICollectionReusableView::applyLayoutAttributes(const UICollectionViewLayoutAttributes& attributes) {
    if (!(frame() == attributes.frame())) setFrame(attributes.frame());
    if (alpha() != attributes.alpha()) setAlpha(attributes.alpha());
}
