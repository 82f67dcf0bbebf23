/*
 * Makes image attachments, works out the room they take in a line and draws them.
 */
#include "UIKit/NSTextAttachment.h"

#include "UIKit/UIImage.h"

NSTextAttachment::Ptr NSTextAttachment::textAttachmentWithImage(std::shared_ptr<UIImage> image) {
    auto attachment = NSAlloc<NSTextAttachment>();
    attachment->setImage(std::move(image));
    return attachment;
}

CGRect NSTextAttachment::layoutBounds() const {
    // One side other than 0 is enough to keep the bounds as set: (20, 0) stays 0 high.
    if (_bounds.size.width != 0 || _bounds.size.height != 0 || !_image) return _bounds;
    return {_bounds.origin, _image->size()};
}

void NSTextAttachment::drawInRect(CGContextRef context, CGRect rect) const {
    if (_image && context) _image->drawInContext(context, rect, nullptr);
}
