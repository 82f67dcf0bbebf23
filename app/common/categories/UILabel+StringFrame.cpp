/*
 * Measures a label's text within a limiting size and applies one paragraph style to a text. Both
 * functions read the label's font, so it must be set before either is called.
 */
#include "common/categories/UILabel+StringFrame.h"

#include "UIKit/NSParagraphStyle.h"
#include "UIKit/NSStringDrawing.h"

namespace StringFrame {

CGSize boundingRectWithSize(const UILabel& label, CGSize size) {
    NSAttributes attributes;
    // Font and colour are added only when the label has them, so no null value enters the
    // attributes.
    if (label.font()) attributes[NSFontAttributeName] = label.font();
    if (label.textColor()) attributes[NSForegroundColorAttributeName] = label.textColor();
    const auto options =
        NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading | NSStringDrawingTruncatesLastVisibleLine;
    return NSStringDrawing::boundingRectWithSize(label.text(), size, options, attributes).size;
}

void setParagraphStyleWithText(UILabel& label, const std::string& text, NSTextAlignment alignment, CGFloat headIndent,
                               CGFloat firstLineHeadIndent, CGFloat lineSpacing) {
    auto style = std::make_shared<NSMutableParagraphStyle>();
    style->setAlignment(alignment);
    // headIndent counts in font sizes, unlike the first-line indent: with a 17-point font, 2 gives
    // 34 points. Without a font the indent is 0. The value is fixed here, so a later font change
    // does not move it.
    style->setHeadIndent((label.font() ? label.font()->pointSize() : 0) * headIndent);
    style->setFirstLineHeadIndent(firstLineHeadIndent);
    style->setTailIndent(0);
    style->setLineSpacing(lineSpacing);
    // Built from the bare text, so attributes the label had before are dropped.
    NSMutableAttributedString attributed(NSAttributedString(text, {}));
    attributed.addAttribute(NSParagraphStyleAttributeName, std::shared_ptr<NSParagraphStyle>(style),
                            NSMakeRange(0, attributed.length()));
    label.setAttributedText(attributed);
}

}  // namespace StringFrame
