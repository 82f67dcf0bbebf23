/*
 * Measures texts for a font through NSStringDrawing. The line-limited forms measure the wrapped
 * height, turn it into a number of lines and rebuild the height with spacing, falling back to the
 * single-line form when the text does not wrap.
 */
#include "common/categories/NSString+Size.h"

#include <cfloat>
#include <cmath>

#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIFont.h"

namespace Size {

CGSize yt_textSizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font, NSInteger numberOfLines,
                           CGFloat lineSpacing, CGFloat constrainedWidth) {
    // Leaves before the font is asked for the line height that the division below needs.
    if (text.empty() || !font) return CGSizeZero;
    CGFloat lineHeight = font->lineHeight();
    // The practically unlimited height lets the text wrap as far as the width makes it.
    CGRect box = NSStringDrawing::boundingRectWithSize(text, CGSizeMake(constrainedWidth, FLT_MAX),
                                                       NSStringDrawingUsesLineFragmentOrigin,
                                                       {{NSFontAttributeName, font}});
    CGFloat lines = box.size.height / lineHeight;
    if (lines <= 1) return yt_textSizeWithFont(text, font, constrainedWidth);
    if (numberOfLines != 0) lines = std::min<CGFloat>(lines, CGFloat(numberOfLines));
    // With line height 20, a box 60 high is 3 lines; limited to 2 with spacing 4 this gives 20 * 2
    // + 1 * 4 = 44. The width is the full constraint, not the widest line.
    return CGSizeMake(constrainedWidth, lineHeight * lines + (lines - 1) * lineSpacing);
}

CGSize yt_textSizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font, NSInteger numberOfLines,
                           CGFloat constrainedWidth) {
    return yt_textSizeWithFont(text, font, numberOfLines, 1, constrainedWidth);
}

CGSize yt_textSizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font, CGFloat limitWidth) {
    if (!font) return CGSizeZero;
    CGRect box = NSStringDrawing::boundingRectWithSize(
        text, CGSizeMake(FLT_MAX, 36),
        NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading | NSStringDrawingTruncatesLastVisibleLine,
        {{NSFontAttributeName, font}});
    // The limit applies before rounding, so a limit of 100.5 can give 101.
    return CGSizeMake(std::ceil(std::min(box.size.width, limitWidth)), std::ceil(box.size.height));
}

CGSize yt_textSizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font, CGSize constrainedToSize,
                           NSLineBreakMode) {
    if (!font) return CGSizeZero;
    // One non-zero side is enough for the constrained measure, which wraps by character whatever
    // mode the caller passes.
    if (constrainedToSize.width != 0 || constrainedToSize.height != 0)
        return NSStringDrawing::sizeWithFont(text, font, constrainedToSize, NSLineBreakByCharWrapping);
    return NSStringDrawing::sizeWithAttributes(text, {{NSFontAttributeName, font}});
}

}  // namespace Size
