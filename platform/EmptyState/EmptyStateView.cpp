/*
 * Builds a passive overlay of a picture, a title and a detail label, then works out where it sits
 * in its superview and where its parts sit inside it. The factory creates the three subviews, and
 * the measuring and layout code uses them without a null check, so a view has to come from there.
 * contentSize measures the stack for both placeInList, which sets the outer frame, and
 * layoutSubviews, which sets the inner ones, so their gaps must agree. Setters store a value and
 * request layout; the outer frame is recomputed by updateForItemCount and, for a centred view, by
 * setVerticalOffset.
 */
#include "EmptyState/EmptyStateView.h"

#include <algorithm>

#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

EmptyStateView::Ptr EmptyStateView::emptyViewWithImage(const std::string& imageName, const std::string& title,
                                                       const std::string& detail) {
    auto view = NSAlloc<EmptyStateView>();
    view->initWithFrame(CGRectZero);
    view->_imageName = imageName;
    view->_imageView = NSNew<UIImageView>();
    view->_imageView->setImage(imageName.empty() ? nullptr : UIImage::imageNamed(imageName));
    view->_imageView->setContentMode(UIViewContentModeScaleAspectFit);
    view->addSubview(view->_imageView);
    view->_titleLabel = NSNew<UILabel>();
    view->_titleLabel->setText(title);
    view->_titleLabel->setFont(UIFont::systemFontOfSize(14));
    view->_titleLabel->setTextColor(UIColor::grayColor());
    view->_titleLabel->setTextAlignment(NSTextAlignmentCenter);
    view->addSubview(view->_titleLabel);
    view->_detailLabel = NSNew<UILabel>();
    view->_detailLabel->setText(detail);
    view->_detailLabel->setFont(UIFont::systemFontOfSize(12));
    view->_detailLabel->setTextColor(UIColor::lightGrayColor());
    view->_detailLabel->setTextAlignment(NSTextAlignmentCenter);
    view->_detailLabel->setNumberOfLines(0);
    view->_detailLabel->setHidden(detail.empty());
    view->addSubview(view->_detailLabel);
    // Touches pass through to the list below, so it can still be scrolled while the overlay is
    // showing.
    view->setUserInteractionEnabled(false);
    return view;
}

void EmptyStateView::setImageSize(CGSize size) {
    _imageSize = size;
    setNeedsLayout();
}

void EmptyStateView::setTitleOffset(CGFloat offset) {
    _titleOffset = offset;
    setNeedsLayout();
}

void EmptyStateView::setVerticalOffset(CGFloat offset) {
    _verticalOffset = offset;
    // A centred view already placed moves now, not only at the next count.
    if (!_coversWholeView && superview()) placeInList();
    setNeedsLayout();
}

void EmptyStateView::setTitleColor(UIColor::Ptr colour) { _titleLabel->setTextColor(std::move(colour)); }

void EmptyStateView::setCoversWholeView(bool covers) {
    _coversWholeView = covers;
    setBackgroundColor(covers ? UIColor::whiteColor() : UIColor::clearColor());
    setNeedsLayout();
}

CGSize EmptyStateView::contentSize() const {
    CGSize picture = _imageSize;
    // One side at zero or below discards the whole explicit size. With no image either, the
    // picture takes up no room.
    if ((picture.width <= 0 || picture.height <= 0) && _imageView->image()) picture = _imageView->image()->size();
    const CGSize title = _titleLabel->sizeThatFits(CGSizeMake(1e4, 1e4));
    const CGSize detail = _detailLabel->isHidden() ? CGSizeZero : _detailLabel->sizeThatFits(CGSizeMake(280, 1e4));
    // For a picture of 100x80, a title of 60x17, a detail of 200x30 and a title offset of 8, this
    // gives 200 by 80 + 8 + 17 + 6 + 30 = 141. The gap of 6 is repeated in layoutSubviews and must
    // change in both places.
    return CGSizeMake(std::max({picture.width, title.width, detail.width}),
                      picture.height + _titleOffset + title.height + (detail.height > 0 ? 6 + detail.height : 0));
}

void EmptyStateView::attachTo(const UIScrollView::Ptr& list) {
    if (!list) return;
    list->addSubview(self<EmptyStateView>());
    setNeedsLayout();
}

void EmptyStateView::placeInList() {
    auto list = superview();
    if (!list) return;
    const CGRect area = list->bounds();
    const CGSize size = contentSize();
    // The bounds origin of a scroll view is its scroll position, so adding it centres the view in
    // the visible part.
    setFrame(_coversWholeView ? area
                              : CGRectMake(area.origin.x + (area.size.width - size.width) / 2,
                                           area.origin.y + (area.size.height - size.height) / 2 + _verticalOffset, size.width, size.height));
}

void EmptyStateView::updateForItemCount(NSInteger count) {
    setHidden(count > 0);
    placeInList();
    if (auto list = superview(); list && count == 0) list->bringSubviewToFront(self<EmptyStateView>());
    // Called directly so that the subviews match the new frame at once, without waiting for a
    // layout pass.
    layoutSubviews();
}

void EmptyStateView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = contentSize(), area = bounds().size;
    CGSize picture = _imageSize;
    if ((picture.width <= 0 || picture.height <= 0) && _imageView->image()) picture = _imageView->image()->size();
    // A centred view already carries the vertical offset in its frame, so adding it here too would
    // shift the content twice.
    const CGFloat top = (area.height - size.height) / 2 + (_coversWholeView ? _verticalOffset : 0);
    _imageView->setFrame(CGRectMake((area.width - picture.width) / 2, top, picture.width, picture.height));
    const CGSize title = _titleLabel->sizeThatFits(CGSizeMake(1e4, 1e4));
    _titleLabel->setFrame(CGRectMake(0, top + picture.height + _titleOffset, area.width, title.height));
    // The detail gets what remains of the content height: in the example of contentSize, 141 - (80
    // + 8 + 17 + 6) = 30.
    if (!_detailLabel->isHidden())
        _detailLabel->setFrame(CGRectMake(0, CGRectGetMaxY(_titleLabel->frame()) + 6, area.width,
                                          size.height - (CGRectGetMaxY(_titleLabel->frame()) + 6 - top)));
}
