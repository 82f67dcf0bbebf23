#pragma once
// An image inside an attributed text, standing on the attachment character U+FFFC.
//
// The text layer cannot see the image class, so it asks two hooks that the image side installs once:
// the image's size in points, and drawing the image into a rectangle of a context. Until they are
// installed an attachment without bounds takes no room and attachments draw nothing.

#include <functional>
#include <memory>

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObject.h"

class UIImage;

inline constexpr char16_t NSAttachmentCharacter = 0xFFFC;

class NSTextAttachment : public NSObject {
public:
    using Ptr = std::shared_ptr<NSTextAttachment>;
    using ImageSizeHook = std::function<CGSize(const UIImage& image)>;
    using ImageDrawHook = std::function<void(const UIImage& image, CGContextRef context, CGRect rect)>;

    static Ptr textAttachmentWithImage(std::shared_ptr<UIImage> image);
    static void setImageHooks(ImageSizeHook size, ImageDrawHook draw);

    std::shared_ptr<UIImage> image() const { return _image; }
    void setImage(std::shared_ptr<UIImage> image) { _image = std::move(image); }
    // The attachment's rectangle relative to the baseline, y up as the platform's: (0, -2, w, h)
    // stands 2 points below the baseline. A zero size means the image's own size.
    CGRect bounds() const { return _bounds; }
    void setBounds(CGRect bounds) { _bounds = bounds; }

    // The room the attachment takes in a line: bounds, or the image's size at the bounds' origin.
    CGRect layoutBounds() const;
    // Draws the image into the rectangle (y down) through the installed hook.
    void drawInRect(CGContextRef context, CGRect rect) const;

private:
    std::shared_ptr<UIImage> _image;
    CGRect _bounds = CGRectZero;
};
