#pragma once
// The platform's text measuring and drawing (its NSString and NSAttributedString drawing categories),
// over NSTextLayout. Drawing goes into UIGraphicsGetCurrentContext() and does nothing without one.
// Points are the text's top left unless the options say the baseline; sizes are not rounded (callers
// round up as on the platform).
//
// - Without NSStringDrawingUsesLineFragmentOrigin, boundingRectWithSize lays the text on one line (line
//   breaks as spaces), whatever the size, and the rectangle's origin is the baseline's: y = -ascent.
// - With it, the text wraps at the size's width (0, unlimited or 1,000,000 and more: no limit) and lines
//   stop at its height; NSStringDrawingTruncatesLastVisibleLine puts "…" on the last line shown when
//   text is left over. NSStringDrawingUsesFontLeading adds the fonts' leading to each line;
//   NSStringDrawingUsesDeviceMetrics measures the glyphs' ink instead of the lines.
// - sizeWithAttributes is the text's size with no limit, line breaks starting lines.
// - A drawing context with a minimumScaleFactor shrinks the fonts until the text fits (NSTextLayout::
//   fittingScale) and reports the scale used and the bounds.

#include <memory>
#include <string_view>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/NSParagraphStyle.h"

#include "UIKit/Forward.h"

using NSStringDrawingOptions = NSInteger;
inline constexpr NSStringDrawingOptions NSStringDrawingUsesLineFragmentOrigin = 1 << 0;
inline constexpr NSStringDrawingOptions NSStringDrawingUsesFontLeading = 1 << 1;
inline constexpr NSStringDrawingOptions NSStringDrawingUsesDeviceMetrics = 1 << 3;
inline constexpr NSStringDrawingOptions NSStringDrawingTruncatesLastVisibleLine = 1 << 5;

class NSStringDrawingContext : public NSObject {
public:
    using Ptr = std::shared_ptr<NSStringDrawingContext>;

    CGFloat minimumScaleFactor() const { return _minimumScaleFactor; }
    void setMinimumScaleFactor(CGFloat factor) { _minimumScaleFactor = factor; }
    CGFloat actualScaleFactor() const { return _actualScaleFactor; }
    CGRect totalBounds() const { return _totalBounds; }
    // Set by the drawing functions.
    void setResult(CGFloat actualScaleFactor, CGRect totalBounds) {
        _actualScaleFactor = actualScaleFactor;
        _totalBounds = totalBounds;
    }

private:
    CGFloat _minimumScaleFactor = 0;
    CGFloat _actualScaleFactor = 1;
    CGRect _totalBounds = CGRectZero;
};

namespace NSStringDrawing {

CGSize sizeWithAttributes(std::string_view text, const NSAttributes& attributes);
CGRect boundingRectWithSize(std::string_view text, CGSize size, NSStringDrawingOptions options,
                            const NSAttributes& attributes, NSStringDrawingContext* context = nullptr);
void drawAtPoint(std::string_view text, CGPoint point, const NSAttributes& attributes);
void drawInRect(std::string_view text, CGRect rect, const NSAttributes& attributes);
void drawWithRect(std::string_view text, CGRect rect, NSStringDrawingOptions options, const NSAttributes& attributes,
                  NSStringDrawingContext* context = nullptr);
// The platform's older measure (sizeWithFont:constrainedToSize:lineBreakMode:): wraps every line and
// ends the last one that fits by the mode, as a label does; the zero size is no limit.
CGSize sizeWithFont(std::string_view text, const std::shared_ptr<UIFont>& font, CGSize size = CGSizeZero,
                    NSLineBreakMode lineBreakMode = NSLineBreakByWordWrapping);

CGSize size(const NSAttributedString& text);
CGRect boundingRectWithSize(const NSAttributedString& text, CGSize size, NSStringDrawingOptions options,
                            NSStringDrawingContext* context = nullptr);
void drawAtPoint(const NSAttributedString& text, CGPoint point);
void drawInRect(const NSAttributedString& text, CGRect rect);
void drawWithRect(const NSAttributedString& text, CGRect rect, NSStringDrawingOptions options,
                  NSStringDrawingContext* context = nullptr);

}  // namespace NSStringDrawing
