/*
 * Stacks a cell's background, selected background and content view, all at the full size of the
 * cell. The state setters record a flag, then a shared step shows or hides the selected
 * background.
 */
#include "UIKit/UICollectionViewCell.h"

void UICollectionViewCell::initWithFrame(CGRect frame) {
    UICollectionReusableView::initWithFrame(frame);
    _contentView = UIView::viewWithFrame(bounds());
    addSubview(_contentView);
}

void UICollectionViewCell::setBackgroundView(UIView::Ptr view) {
    if (_backgroundView) _backgroundView->removeFromSuperview();
    _backgroundView = std::move(view);
    // Index 0 keeps it behind the selected background too, whichever of the two was set first.
    if (_backgroundView) insertSubview(_backgroundView, 0);
    setNeedsLayout();
}

void UICollectionViewCell::setSelectedBackgroundView(UIView::Ptr view) {
    if (_selectedBackgroundView) _selectedBackgroundView->removeFromSuperview();
    _selectedBackgroundView = std::move(view);
    if (_selectedBackgroundView) insertSubviewBelow(_selectedBackgroundView, _contentView);
    // A view given to an already selected cell must show at once; otherwise it starts hidden.
    updateBackgrounds();
    setNeedsLayout();
}

void UICollectionViewCell::setSelected(bool selected) {
    _selected = selected;
    updateBackgrounds();
}

void UICollectionViewCell::setHighlighted(bool highlighted) {
    _highlighted = highlighted;
    updateBackgrounds();
}

void UICollectionViewCell::prepareForReuse() {
    // Writes the fields directly, so overrides of the virtual setters don't run here.
    _selected = _highlighted = false;
    updateBackgrounds();
}

void UICollectionViewCell::updateBackgrounds() {
    if (_selectedBackgroundView) _selectedBackgroundView->setHidden(!(_selected || _highlighted));
}

void UICollectionViewCell::layoutSubviews() {
    CGRect b = bounds();
    for (auto* view : {&_backgroundView, &_selectedBackgroundView, &_contentView})
        if (*view) (*view)->setFrame(b);
}
