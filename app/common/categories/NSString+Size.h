#pragma once
// Text sizes for a font with a line limit (LAN-search views, share-message layout).

#include <memory>
#include <string>

#include "CoreGraphics/CGGeometry.h"
#include "UIKit/NSParagraphStyle.h"

#include "UIKit/Forward.h"

namespace Size {

// Width w; height = line height × lines + (lines − 1) × spacing, lines limited to numberOfLines (0: no
// limit) and counted as a fraction; one line or less gives the single-line size.
CGSize yt_textSizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font, NSInteger numberOfLines,
                           CGFloat lineSpacing, CGFloat constrainedWidth);
CGSize yt_textSizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font, NSInteger numberOfLines,
                           CGFloat constrainedWidth);
// One line, width at most the limit; both rounded up.
CGSize yt_textSizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font, CGFloat limitWidth);
// The older measure with character wrapping for a size; the zero size: the text's plain size.
CGSize yt_textSizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font, CGSize constrainedToSize,
                           NSLineBreakMode lineBreakMode);

}  // namespace Size
