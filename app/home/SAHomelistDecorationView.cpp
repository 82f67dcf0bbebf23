#include "home/SAHomelistDecorationView.h"

#include "Foundation/NSString.h"
#include "UIKit/UICollectionViewLayoutAttributes.h"
#include "UIKit/UIImage.h"

std::string SAHomelistDecorationView::kind() {
    return NSString::stringWithFormat("%@_kind", "SAHomelistDecorationView");
}

std::string SAHomelistDecorationView_noNeed::kind() {
    return NSString::stringWithFormat("%@_kind", "SAHomelistDecorationView_noNeed");
}

void SAHomelistDecorationView::initWithFrame(CGRect frame) {
    UICollectionReusableView::initWithFrame(frame);
    _imageView = NSNew<UIImageView>();
    // Stretched between its rounded corners.
    if (auto picture = UIImage::imageNamed("home_list_bg"))
        _imageView->setImage(picture->resizableImageWithCapInsets(UIEdgeInsetsMake(12, 12, 12, 12)));
    // A background: below the section's header and cards whatever order the grid adds views in, and
    // never in the way of their touches.
    setUserInteractionEnabled(false);
    _imageView->setHidden(!showsPicture());
    addSubview(_imageView);
}

void SAHomelistDecorationView::layoutSubviews() {
    UICollectionReusableView::layoutSubviews();
    _imageView->setFrame(bounds());
    _imageView->setHidden(!showsPicture());
}

void SAHomelistDecorationView::applyLayoutAttributes(const UICollectionViewLayoutAttributes& attributes) {
    UICollectionReusableView::applyLayoutAttributes(attributes);
    layer()->setZPosition(CGFloat(attributes.zIndex()));
}
