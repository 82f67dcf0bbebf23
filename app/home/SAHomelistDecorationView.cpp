#include "home/SAHomelistDecorationView.h"

#include "Foundation/NSString.h"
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
    _imageView->setImage(UIImage::imageNamed("home_list_bg"));
    _imageView->setHidden(!showsPicture());
    addSubview(_imageView);
}

void SAHomelistDecorationView::layoutSubviews() {
    UICollectionReusableView::layoutSubviews();
    _imageView->setFrame(bounds());
    _imageView->setHidden(!showsPicture());
}
