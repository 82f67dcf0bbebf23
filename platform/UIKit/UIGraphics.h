#pragma once
// The current drawing context of the calling thread, as UIKit keeps it: a stack that drawRect:,
// image contexts and renderers push and pop. Image contexts may be used on any thread.

#include <memory>

#include "CoreGraphics/CGContext.h"

#include "UIKit/Forward.h"

CGContextRef UIGraphicsGetCurrentContext();  // null when nothing is pushed
void UIGraphicsPushContext(CGContextRef context);
void UIGraphicsPopContext();

// The scale that image contexts and renderers take for 0 (and named images prefer): the main screen's,
// 2 unless the screen sets another.
void UIGraphicsSetMainScreenScale(CGFloat scale);
CGFloat UIGraphicsGetMainScreenScale();

// Image contexts: a bitmap of size x scale pixels (each side rounded up), y down, scale in the base
// transform, transparent (opaque: black, no alpha). scale 0 means the main screen's. A size with a
// side of no pixels (or too large) makes no context: the current context is then null until the
// matching End, so drawing does nothing and the stack stays balanced.
void UIGraphicsBeginImageContext(CGSize size);
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale);
// The picture so far, at the context's scale; nullptr when the current context is not an image context.
std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();

// Painting on the current context with its fill colour.
void UIRectFill(CGRect rect);
void UIRectFillUsingBlendMode(CGRect rect, CGBlendMode mode);
// A frame one point wide inside the rectangle.
void UIRectFrame(CGRect rect);
void UIRectFrameUsingBlendMode(CGRect rect, CGBlendMode mode);
void UIRectClip(CGRect rect);
