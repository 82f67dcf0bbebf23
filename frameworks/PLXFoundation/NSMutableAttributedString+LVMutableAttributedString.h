#pragma once
// NSMutableAttributedString(LVMutableAttributedString): line spacing over a whole text.

#include <string_view>

#include "CoreGraphics/CGGeometry.h"
#include "UIKit/NSAttributedString.h"

namespace LVMutableAttributedString {

// A changeable copy with a paragraph style of that line spacing over the whole text (for an attributed
// text the style replaces the paragraph styles it had).
NSMutableAttributedString lv_attributedStringWithString(std::string_view text, CGFloat lineSpacing);
NSMutableAttributedString lv_attributedStringWithAttributedString(const NSAttributedString& text, CGFloat lineSpacing);

}  // namespace LVMutableAttributedString
