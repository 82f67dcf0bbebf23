#pragma once
// Measuring a label's text, and one paragraph style over it.

#include <string>

#include "UIKit/UILabel.h"

namespace StringFrame {

// The size of the label's text in its font and colour inside the size: line-fragment origin, font
// leading, the last visible line truncated.
CGSize boundingRectWithSize(const UILabel& label, CGSize size);
// The text with one paragraph style: head indent = the font's point size x headIndent, first-line head
// indent and line spacing in points, tail indent 0, and the alignment given.
void setParagraphStyleWithText(UILabel& label, const std::string& text, NSTextAlignment alignment, CGFloat headIndent,
                               CGFloat firstLineHeadIndent, CGFloat lineSpacing);

}  // namespace StringFrame
