#include "live/SAEmptyVideoView.h"

#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"

void SAEmptyVideoView::initWithFrame(CGRect frame, int withStyle) {
    UIView::initWithFrame(frame);
    _style = withStyle;
    setBackgroundColor(UIColor::colorWithRed(74 / 255.0, 75 / 255.0, 91 / 255.0, 1));
    if (withStyle == 1) {
        _addImageView = NSAlloc<UIImageView>();
        _addImageView->initWithImage(UIImage::imageNamed("btn-add-device"));
        addSubview(_addImageView);
    }
    setFrame(frame);
}

void SAEmptyVideoView::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    if (_addImageView)
        _addImageView->setFrame(CGRectMake((frame.size.width - 24) / 2, (frame.size.height - 24) / 2, 24, 24));
}
