/*
 * Keeps two stacks per thread: the contexts that drawing goes to, and the image contexts opened
 * here, held by shared pointers. Begin pushes on both, even when no bitmap could be made, and End
 * takes the pair off again, so both calls belong on the same thread. The UIRect functions paint on
 * the top context. The default scale is one atomic value for all threads.
 */
#include "UIKit/UIGraphics.h"

#include <atomic>
#include <cmath>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "UIKit/UIImage.h"

namespace {
thread_local std::vector<CGContextRef> contextStack;
// Image contexts this thread opened, innermost last; an empty pointer stands for one that failed.
thread_local std::vector<std::shared_ptr<CGContext>> imageContexts;
std::atomic<double> mainScreenScale{2.0};

// Pixels for points at a scale, rounded up; tiny excesses from floating point do not add a pixel.
size_t pixelsFor(CGFloat points, CGFloat scale) {
    double pixels = points * scale;
    if (!std::isfinite(pixels) || pixels <= 0) return 0;
    // 33.4 points at scale 2 are 66.8 pixels and give 67, while 30.0000001 gives 30.
    return size_t(std::ceil(pixels - 1e-6));
}
}  // namespace

CGContextRef UIGraphicsGetCurrentContext() { return contextStack.empty() ? nullptr : contextStack.back(); }
void UIGraphicsPushContext(CGContextRef context) { contextStack.push_back(context); }
void UIGraphicsPopContext() {
    if (!contextStack.empty()) contextStack.pop_back();
}

void UIGraphicsSetMainScreenScale(CGFloat scale) {
    if (std::isfinite(scale) && scale > 0) mainScreenScale = scale;
}
CGFloat UIGraphicsGetMainScreenScale() { return mainScreenScale; }

void UIGraphicsBeginImageContext(CGSize size) { UIGraphicsBeginImageContextWithOptions(size, false, 1); }

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale) {
    // Written as !(scale > 0) so that NaN also falls back to the main screen's scale.
    if (!(scale > 0) || !std::isfinite(scale)) scale = UIGraphicsGetMainScreenScale();
    size_t w = pixelsFor(size.width, scale), h = pixelsFor(size.height, scale);
    std::shared_ptr<CGContext> context;
    if (CGImageSizeIsAcceptable(w, h)) context = CGContext::makeBitmap(w, h, scale, opaque);
    imageContexts.push_back(context);
    contextStack.push_back(context.get());
}

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
    CGContextRef current = UIGraphicsGetCurrentContext();
    // The innermost image context must also be on top: with another context pushed over it the
    // result is nullptr.
    if (!current || imageContexts.empty() || imageContexts.back().get() != current.get()) return nullptr;
    auto image = CGBitmapContextCreateImage(current);
    return image ? UIImage::imageWithCGImage(image, current->scale(), UIImageOrientationUp) : nullptr;
}

void UIGraphicsEndImageContext() {
    if (imageContexts.empty()) return;
    auto context = imageContexts.back();
    imageContexts.pop_back();
    // Pop the context pushed with it (normally the top of the stack).
    for (auto it = contextStack.rbegin(); it != contextStack.rend(); ++it) {
        if (it->get() == context.get()) {
            // A reverse iterator's base() is one element further on, hence the next(). A failed
            // context finds its null entry here.
            contextStack.erase(std::next(it).base());
            break;
        }
    }
}

void UIRectFillUsingBlendMode(CGRect rect, CGBlendMode mode) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGContextSaveGState(c);
    CGContextSetBlendMode(c, mode);
    CGContextFillRect(c, rect);
    CGContextRestoreGState(c);
}
void UIRectFill(CGRect rect) { UIRectFillUsingBlendMode(rect, kCGBlendModeCopy); }

void UIRectFrameUsingBlendMode(CGRect rect, CGBlendMode mode) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    rect = CGRectStandardize(rect);
    CGContextSaveGState(c);
    CGContextSetBlendMode(c, mode);
    CGPath frame;
    frame.addRect(rect);
    CGRect inner = CGRectInset(rect, 1, 1);
    // Even-odd filling leaves the inner rectangle empty: 10 x 10 gets an 8 x 8 hole. Under 2
    // points wide or high the inset is null and the whole rectangle is filled.
    if (!CGRectIsNull(inner)) frame.addRect(inner);
    CGContextAddPath(c, frame);
    CGContextEOFillPath(c);
    CGContextRestoreGState(c);
}
void UIRectFrame(CGRect rect) { UIRectFrameUsingBlendMode(rect, kCGBlendModeCopy); }

void UIRectClip(CGRect rect) { CGContextClipToRect(UIGraphicsGetCurrentContext(), rect); }
