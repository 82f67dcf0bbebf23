#pragma once
// One page of the picture pager: a zoom area (1 to 2) holding the picture fitted into the pager's area.

#include <memory>

#include "UIKit/UICollectionViewCell.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIScrollView.h"

class SAFileImagePreviewCollectionCell : public UICollectionViewCell, public UIScrollViewDelegate {
public:
    using Ptr = std::shared_ptr<SAFileImagePreviewCollectionCell>;

    void initWithFrame(CGRect frame) override;

    const UIImage::Ptr& image() const { return _image; }
    void setImage(UIImage::Ptr image);
    const UIScrollView::Ptr& scrollView() const { return _scrollView; }
    const UIImageView::Ptr& imgView() const { return _imgView; }

    void setUI();
    void layoutSubviews() override;
    void prepareForReuse() override;
    // The picture's rectangle fitted into the pager's area (zero without a picture); sets the content size.
    CGRect calculateImageViewFullScreenFrameForImage(const UIImage::Ptr& image);
    // The pager's area: the screen width by the height left under the bars.
    static CGSize previewArea();

    UIView::Ptr viewForZoomingInScrollView(UIScrollView&) override;
    void scrollViewDidZoom(UIScrollView& scrollView) override;

private:
    UIImage::Ptr _image;
    UIScrollView::Ptr _scrollView;
    UIImageView::Ptr _imgView;
};
