/*
 * Measures and draws strings by building a temporary NSTextLayout for each call and asking it for
 * its size or telling it to draw. The calls that take options share containerFor, layoutFor and
 * boundsOf, so the same options give the same lines whether measured or drawn. Apart from
 * sizeWithFont, the string_view functions wrap their text and attributes in an NSAttributedString
 * and pass it on. Nothing is kept between calls except the result written to the caller's drawing
 * context.
 */
#include "UIKit/NSStringDrawing.h"

#include "UIKit/NSTextLayout.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"

namespace NSStringDrawing {
namespace {

// The truncation option counts only together with the line fragment option; without that one the
// size is dropped too.
NSTextLayout::Container containerFor(CGSize size, NSStringDrawingOptions options) {
    NSTextLayout::Container container;
    container.usesFontLeading = options & NSStringDrawingUsesFontLeading;
    if (options & NSStringDrawingUsesLineFragmentOrigin) {
        container.size = size;
        container.truncatesLastVisibleLine = options & NSStringDrawingTruncatesLastVisibleLine;
    } else {
        container.singleLine = true;
    }
    return container;
}

// Lays the text out, shrunk first when the context asks for it.
NSTextLayout layoutFor(const NSAttributedString& text, const NSTextLayout::Container& container,
                       NSStringDrawingContext* context, CGFloat* scale) {
    *scale = 1;
    // A factor of 0, the default, or of 1 and more leaves the text at full size.
    if (context && context->minimumScaleFactor() > 0 && context->minimumScaleFactor() < 1) {
        *scale = NSTextLayout::fittingScale(text, container, context->minimumScaleFactor());
        // The scale stays 1 when the text already fits, and then no scaled copy is needed.
        if (*scale < 1) return NSTextLayout(NSTextLayout::textScaledBy(text, *scale), container);
    }
    return NSTextLayout(text, container);
}

CGRect boundsOf(const NSTextLayout& layout, NSStringDrawingOptions options) {
    CGRect rect = CGRectZero;
    if (options & NSStringDrawingUsesDeviceMetrics) {
        rect = layout.inkRect();
        // Text without ink, such as spaces alone, gives the null rectangle, whose origin is
        // infinite and must not get into the result.
        if (CGRectIsNull(rect)) rect = CGRectZero;
    } else {
        rect.size = layout.usedSize();
    }
    // Moves the origin from the top of the line to its baseline: a baseline 9 points down turns y
    // 0 into -9.
    if (!(options & NSStringDrawingUsesLineFragmentOrigin)) rect.origin.y -= layout.firstBaseline();
    return rect;
}

}  // namespace

CGSize size(const NSAttributedString& text) {
    NSTextLayout::Container container;
    return NSTextLayout(text, container).usedSize();
}

CGRect boundingRectWithSize(const NSAttributedString& text, CGSize size, NSStringDrawingOptions options,
                            NSStringDrawingContext* context) {
    CGFloat scale = 1;
    NSTextLayout layout = layoutFor(text, containerFor(size, options), context, &scale);
    CGRect bounds = boundsOf(layout, options);
    if (context) context->setResult(scale, bounds);
    return bounds;
}

void drawAtPoint(const NSAttributedString& text, CGPoint point) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    NSTextLayout(text, NSTextLayout::Container()).drawAtPoint(context, point);
}

void drawInRect(const NSAttributedString& text, CGRect rect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    // A side of 0 or less would count as unlimited, so a negative size is turned round first: x 10
    // with width -100 becomes x -90 with width 100.
    rect = CGRectStandardize(rect);
    NSTextLayout::Container container;
    container.size = rect.size;
    NSTextLayout(text, container).drawAtPoint(context, rect.origin);
}

void drawWithRect(const NSAttributedString& text, CGRect rect, NSStringDrawingOptions options,
                  NSStringDrawingContext* context) {
    CGFloat scale = 1;
    rect = CGRectStandardize(rect);
    NSTextLayout layout = layoutFor(text, containerFor(rect.size, options), context, &scale);
    // Reported before the graphics context is looked up, so the caller gets the scale and bounds
    // even when nothing can be drawn.
    if (context) context->setResult(scale, CGRectOffset(boundsOf(layout, options), rect.origin.x, rect.origin.y));
    CGContextRef cg = UIGraphicsGetCurrentContext();
    if (!cg) return;
    CGPoint origin = rect.origin;
    // The layout draws from its top left, while the point given here is the baseline's.
    if (!(options & NSStringDrawingUsesLineFragmentOrigin)) origin.y -= layout.firstBaseline();
    layout.drawAtPoint(cg, origin);
}

CGSize sizeWithAttributes(std::string_view text, const NSAttributes& attributes) {
    return size(NSAttributedString(text, attributes));
}

CGRect boundingRectWithSize(std::string_view text, CGSize size, NSStringDrawingOptions options,
                            const NSAttributes& attributes, NSStringDrawingContext* context) {
    return boundingRectWithSize(NSAttributedString(text, attributes), size, options, context);
}

void drawAtPoint(std::string_view text, CGPoint point, const NSAttributes& attributes) {
    drawAtPoint(NSAttributedString(text, attributes), point);
}

void drawInRect(std::string_view text, CGRect rect, const NSAttributes& attributes) {
    drawInRect(NSAttributedString(text, attributes), rect);
}

void drawWithRect(std::string_view text, CGRect rect, NSStringDrawingOptions options, const NSAttributes& attributes,
                  NSStringDrawingContext* context) {
    drawWithRect(NSAttributedString(text, attributes), rect, options, context);
}

CGSize sizeWithFont(std::string_view text, const std::shared_ptr<UIFont>& font, CGSize size,
                    NSLineBreakMode lineBreakMode) {
    NSAttributes attributes;
    if (font) attributes[NSFontAttributeName] = font;
    NSTextLayout::Container container;
    container.size = size;
    // Setting a mode on the container makes it override the paragraph style's.
    container.lineBreakMode = lineBreakMode;
    return NSTextLayout(NSAttributedString(text, attributes), container).usedSize();
}

}  // namespace NSStringDrawing
