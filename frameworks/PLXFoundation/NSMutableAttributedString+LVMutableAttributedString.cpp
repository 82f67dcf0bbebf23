/*
 * Both entry points share one path: a plain text is wrapped as an attributed one, then copied and
 * given a single new paragraph style from position 0 to its end, so the caller's text stays
 * untouched.
 */
#include "PLXFoundation/NSMutableAttributedString+LVMutableAttributedString.h"

#include "UIKit/NSParagraphStyle.h"

namespace LVMutableAttributedString {

NSMutableAttributedString lv_attributedStringWithString(std::string_view text, CGFloat lineSpacing) {
    return lv_attributedStringWithAttributedString(NSAttributedString(text), lineSpacing);
}

NSMutableAttributedString lv_attributedStringWithAttributedString(const NSAttributedString& text, CGFloat lineSpacing) {
    NSMutableAttributedString copy(text);
    auto style = NSNew<NSMutableParagraphStyle>();
    style->setLineSpacing(lineSpacing);
    copy.addAttribute(NSParagraphStyleAttributeName, NSAttributeValue(style), NSMakeRange(0, copy.length()));
    return copy;
}

}  // namespace LVMutableAttributedString
