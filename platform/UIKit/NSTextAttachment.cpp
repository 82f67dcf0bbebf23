#include "UIKit/NSTextAttachment.h"

#include <mutex>

namespace {

struct Hooks {
    std::mutex mutex;
    NSTextAttachment::ImageSizeHook size;
    NSTextAttachment::ImageDrawHook draw;
};

Hooks& hooks() {
    static Hooks* shared = new Hooks;
    return *shared;
}

}  // namespace

NSTextAttachment::Ptr NSTextAttachment::textAttachmentWithImage(std::shared_ptr<UIImage> image) {
    auto attachment = NSAlloc<NSTextAttachment>();
    attachment->setImage(std::move(image));
    return attachment;
}

void NSTextAttachment::setImageHooks(ImageSizeHook size, ImageDrawHook draw) {
    auto& h = hooks();
    std::lock_guard guard(h.mutex);
    h.size = std::move(size);
    h.draw = std::move(draw);
}

CGRect NSTextAttachment::layoutBounds() const {
    if (_bounds.size.width != 0 || _bounds.size.height != 0 || !_image) return _bounds;
    ImageSizeHook size;
    {
        auto& h = hooks();
        std::lock_guard guard(h.mutex);
        size = h.size;
    }
    if (!size) return _bounds;
    CGSize imageSize = size(*_image);
    return {_bounds.origin, imageSize};
}

void NSTextAttachment::drawInRect(CGContextRef context, CGRect rect) const {
    if (!_image || !context) return;
    ImageDrawHook draw;
    {
        auto& h = hooks();
        std::lock_guard guard(h.mutex);
        draw = h.draw;
    }
    if (draw) draw(*_image, context, rect);
}
