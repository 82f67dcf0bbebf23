/*
 * Renders a block of drawing into a new bitmap and returns it as an image or as encoded data. Each
 * of the three output methods goes through render(), which sizes the bitmap from the bounds and
 * the format's scale, makes it the thread's current context while the actions run, and then pops
 * it. A null context from render() becomes a null image, and from that empty data. The context
 * object given to the actions draws on the same bitmap.
 */
#include "UIKit/UIGraphicsImageRenderer.h"

#include <cmath>

#include "CoreGraphics/CGBitmapContext.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"

UIGraphicsImageRendererFormat::Ptr UIGraphicsImageRendererFormat::defaultFormat() {
    auto format = NSAlloc<UIGraphicsImageRendererFormat>();
    // The scale is fixed here: a later change of the main screen's scale does not reach this
    // format.
    format->_scale = UIGraphicsGetMainScreenScale();
    return format;
}

void UIGraphicsImageRendererContext::initWithContext(std::shared_ptr<::CGContext> context,
                                                     UIGraphicsImageRendererFormat::Ptr format) {
    _context = std::move(context);
    _format = std::move(format);
}

std::shared_ptr<UIImage> UIGraphicsImageRendererContext::currentImage() const {
    auto image = CGBitmapContextCreateImage(_context.get());
    // Passing on the context's scale keeps the size in points: 200 pixels at scale 2 make 100
    // points.
    return image ? UIImage::imageWithCGImage(image, _context->scale(), UIImageOrientationUp) : nullptr;
}

void UIGraphicsImageRendererContext::fillRect(CGRect rect) { CGContextFillRect(_context, rect); }
void UIGraphicsImageRendererContext::fillRect(CGRect rect, CGBlendMode mode) {
    // Saving and restoring keeps the blend mode to this one fill.
    CGContextSaveGState(_context);
    CGContextSetBlendMode(_context, mode);
    CGContextFillRect(_context, rect);
    CGContextRestoreGState(_context);
}
void UIGraphicsImageRendererContext::strokeRect(CGRect rect) { CGContextStrokeRect(_context, rect); }
void UIGraphicsImageRendererContext::strokeRect(CGRect rect, CGBlendMode mode) {
    CGContextSaveGState(_context);
    CGContextSetBlendMode(_context, mode);
    CGContextStrokeRect(_context, rect);
    CGContextRestoreGState(_context);
}
void UIGraphicsImageRendererContext::clipToRect(CGRect rect) { CGContextClipToRect(_context, rect); }

UIGraphicsImageRenderer::Ptr UIGraphicsImageRenderer::rendererWithSize(CGSize size, UIGraphicsImageRendererFormat::Ptr format) {
    auto renderer = NSAlloc<UIGraphicsImageRenderer>();
    renderer->initWithSize(size, std::move(format));
    return renderer;
}

void UIGraphicsImageRenderer::initWithBounds(CGRect bounds, UIGraphicsImageRendererFormat::Ptr format) {
    _bounds = CGRectStandardize(bounds);
    _format = format ? format : UIGraphicsImageRendererFormat::defaultFormat();
}

std::shared_ptr<::CGContext> UIGraphicsImageRenderer::render(const Actions& actions) {
    CGFloat scale = _format->scale() > 0 ? _format->scale() : UIGraphicsGetMainScreenScale();
    double w = _bounds.size.width * scale, h = _bounds.size.height * scale;
    // Rejected before the casts below, since converting NaN or an infinite value to size_t is
    // undefined.
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return nullptr;
    size_t pw = size_t(std::ceil(w - 1e-6)), ph = size_t(std::ceil(h - 1e-6));
    if (!CGImageSizeIsAcceptable(pw, ph)) return nullptr;
    auto context = ::CGContext::makeBitmap(pw, ph, scale, _format->opaque());
    if (!context) return nullptr;
    // Moves the bounds' origin to the picture's top left: with bounds starting at (10, 20), a
    // drawing at (10, 20) lands on (0, 0).
    CGContextTranslateCTM(context, -_bounds.origin.x, -_bounds.origin.y);
    auto rendererContext = NSAlloc<UIGraphicsImageRendererContext>();
    rendererContext->initWithContext(context, _format);
    // Lets code in the actions that draws on the current context, such as UIRectFill, reach this
    // bitmap.
    UIGraphicsPushContext(context);
    CGContextSaveGState(context);
    // Without actions the picture is simply blank.
    if (actions) actions(*rendererContext);
    CGContextRestoreGState(context);
    UIGraphicsPopContext();
    return context;
}

std::shared_ptr<UIImage> UIGraphicsImageRenderer::imageWithActions(const Actions& actions) {
    auto context = render(actions);
    if (!context) return nullptr;
    auto image = CGBitmapContextCreateImage(context);
    return image ? UIImage::imageWithCGImage(image, context->scale(), UIImageOrientationUp) : nullptr;
}

std::optional<NSData> UIGraphicsImageRenderer::PNGDataWithActions(const Actions& actions) {
    return UIImagePNGRepresentation(imageWithActions(actions));
}

std::optional<NSData> UIGraphicsImageRenderer::JPEGDataWithCompressionQuality(CGFloat quality, const Actions& actions) {
    return UIImageJPEGRepresentation(imageWithActions(actions), quality);
}
