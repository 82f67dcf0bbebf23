/*
 * Shows one picture in a scroll view that zooms it from its fitted size to twice that. setImage
 * only stores the picture and asks for layout; layoutSubviews then computes the fitted frame,
 * which also sets the content size. During a zoom scrollViewDidZoom keeps the picture centred, and
 * prepareForReuse must bring the scale back to 1, as layoutSubviews skips the fit at any other
 * scale.
 */
#include "media/SAFileImagePreviewCollectionCell.h"

#include <algorithm>

#include "PLXMacros/LVCGCommon.h"

CGSize SAFileImagePreviewCollectionCell::previewArea() {
    return CGSizeMake(lvScreenWidth(), lvScreenHeight() - lvStatusBarAndNavigationBarHeight() - lvAdaptedWidth(44));
}

void SAFileImagePreviewCollectionCell::initWithFrame(CGRect frame) {
    UICollectionViewCell::initWithFrame(frame);
    setUI();
}

void SAFileImagePreviewCollectionCell::setUI() {
    const CGSize area = previewArea();
    _scrollView = NSAlloc<UIScrollView>();
    _scrollView->initWithFrame(CGRectMake(0, 0, area.width, area.height));
    _scrollView->setMaximumZoomScale(2);
    _scrollView->setMinimumZoomScale(1);
    _scrollView->setContentInset(UIEdgeInsetsZero);
    _scrollView->setDelegate(std::dynamic_pointer_cast<UIScrollViewDelegate>(shared_from_this()));
    contentView()->addSubview(_scrollView);

    _imgView = NSAlloc<UIImageView>();
    _imgView->initWithFrame(CGRectZero);
    _imgView->setContentMode(UIViewContentModeScaleAspectFit);
    _scrollView->addSubview(_imgView);
}

void SAFileImagePreviewCollectionCell::layoutSubviews() {
    UICollectionViewCell::layoutSubviews();
    const CGSize area = previewArea();
    _scrollView->setFrame(CGRectMake(0, 0, area.width, area.height));
    // A zoomed picture keeps the frame its zoom gave it; the fit is the unzoomed frame.
    if (_scrollView->zoomScale() == 1) _imgView->setFrame(calculateImageViewFullScreenFrameForImage(_imgView->image()));
}

void SAFileImagePreviewCollectionCell::prepareForReuse() {
    UICollectionViewCell::prepareForReuse();
    // A page reused for another picture starts unzoomed.
    _scrollView->setZoomScale(1);
}

void SAFileImagePreviewCollectionCell::setImage(UIImage::Ptr image) {
    _image = std::move(image);
    _imgView->setImage(_image);
    setNeedsLayout();
}

CGRect SAFileImagePreviewCollectionCell::calculateImageViewFullScreenFrameForImage(const UIImage::Ptr& image) {
    if (!image) return CGRectZero;
    const CGSize picture = image->size();
    // A side of zero would end up as a divisor in the ratios below.
    if (picture.width <= 0 || picture.height <= 0) return CGRectZero;
    const CGSize area = previewArea();
    CGSize fitted;
    // The relatively wider picture is bound by the width, any other by the height. In an area of
    // 400 by 600, a picture of 800 by 400 has ratio 2 against 0.67, so it becomes 400 by 200 and
    // starts at y = 200.
    if (picture.width / picture.height > area.width / area.height)
        fitted = CGSizeMake(area.width, picture.height * area.width / picture.width);
    else
        fitted = CGSizeMake(picture.width * area.height / picture.height, area.height);
    _scrollView->setContentSize(fitted);
    return CGRectMake((area.width - fitted.width) / 2, (area.height - fitted.height) / 2, fitted.width, fitted.height);
}

UIView::Ptr SAFileImagePreviewCollectionCell::viewForZoomingInScrollView(UIScrollView&) { return _imgView; }

void SAFileImagePreviewCollectionCell::scrollViewDidZoom(UIScrollView& scrollView) {
    const CGSize bounds = scrollView.bounds().size;
    const CGSize content = scrollView.contentSize();
    // Half the spare room on each side, or none once the content is larger than the view. With the
    // 400 by 200 picture at zoom 2 the content is 800 by 400: dx is 0, dy is 100 and the centre is
    // (400, 300).
    const CGFloat dx = std::max<CGFloat>(0, (bounds.width - content.width) / 2);
    const CGFloat dy = std::max<CGFloat>(0, (bounds.height - content.height) / 2);
    _imgView->setCenter(CGPointMake(dx + content.width / 2, dy + content.height / 2));
}
