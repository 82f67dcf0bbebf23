#pragma once
// An image inside an attributed text, standing on the attachment character U+FFFC.

#include <memory>

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObject.h"

#include "UIKit/Forward.h"

inline constexpr char16_t NSAttachmentCharacter = 0xFFFC;

class NSTextAttachment : public NSObject {
public:
    using Ptr = std::shared_ptr<NSTextAttachment>;

    static Ptr textAttachmentWithImage(std::shared_ptr<UIImage> image);

    std::shared_ptr<UIImage> image() const { return _image; }
    void setImage(std::shared_ptr<UIImage> image) { _image = std::move(image); }
    // The attachment's rectangle relative to the baseline, y up as the platform's: (0, -2, w, h)
    // stands 2 points below the baseline. A zero size means the image's own size.
    CGRect bounds() const { return _bounds; }
    void setBounds(CGRect bounds) { _bounds = bounds; }

    // The room the attachment takes in a line: bounds, or the image's size at the bounds' origin.
    CGRect layoutBounds() const;
    // Draws the image into the rectangle (y down).
    void drawInRect(CGContextRef context, CGRect rect) const;

private:
    std::shared_ptr<UIImage> _image;
    CGRect _bounds = CGRectZero;
};
