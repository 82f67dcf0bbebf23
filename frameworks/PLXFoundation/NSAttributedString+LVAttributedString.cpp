/*
 * Builds attributed strings with a colour, a font or inline images, and measures the height of
 * laid-out text. The colour and font functions go through one helper that copies the text, cuts
 * the range to it and adds the attribute. The two-part builder joins a prefix and a suffix and
 * styles each side separately, with defaults for absent fonts and colours. The image functions
 * turn each picture into a text attachment and place it after or before the string. Results are
 * new strings; the inputs are left unchanged.
 */
#include "PLXFoundation/NSAttributedString+LVAttributedString.h"

#include "Foundation/NSString.h"
#include "UIKit/NSTextAttachment.h"
#include "UIKit/NSTextLayout.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

namespace LVAttributedString {

namespace {

// The range cut to the text; a location past the end gives an empty range at the end.
NSRange clipped(NSRange range, NSUInteger length) {
    // The location is cut first so that the unsigned subtraction below cannot wrap. With a length
    // of 5, the range {3, 10} becomes {3, 2} and {9, 2} becomes {5, 0}.
    const NSUInteger location = std::min(range.location, length);
    return NSMakeRange(location, std::min(range.length, length - location));
}

NSMutableAttributedString withAttribute(const NSAttributedString& text, const NSAttributedStringKey& name,
                                        NSAttributeValue value, NSRange range) {
    NSMutableAttributedString copy(text);
    const NSRange inside = clipped(range, copy.length());
    // With an empty range or a nil value the caller still gets a copy of the text, just without
    // the new attribute.
    if (inside.length > 0 && !value.isNil()) copy.addAttribute(name, std::move(value), inside);
    return copy;
}

// The image is dereferenced, so callers must filter out null pointers first.
NSAttributedString attachment(const std::shared_ptr<UIImage>& image) {
    auto attachment = NSTextAttachment::textAttachmentWithImage(image);
    const CGSize size = image->size();
    // An attachment's bounds are measured from the baseline with y up, so -2 lets the image hang
    // two points below it.
    attachment->setBounds(CGRectMake(0, -2, size.width, size.height));
    return NSAttributedString::attributedStringWithAttachment(attachment);
}

}  // namespace

CGFloat lv_attributedStringHeightWithContainWidth(const NSAttributedString& text, CGFloat width) {
    // As the platform's typesetter measured it: a frame 100000 points high, y up; the last line's
    // origin and descent are cut to whole points.
    constexpr CGFloat frameHeight = 100000;
    NSTextLayout::Container container;
    container.size = CGSizeMake(width, frameHeight);
    const NSTextLayout layout(text, container);
    // Text without lines has no last line to measure, and back() on an empty list is undefined.
    if (layout.lines().empty()) return 0;
    const NSTextLayout::Line& last = layout.lines().back();
    // Cutting the y-up origin to a whole number rounds the baseline's distance from the top
    // upwards: a baseline at 30.4 gives 99969, which stands for 31.
    const auto originY = static_cast<long long>(frameHeight - last.baseline);
    const auto descent = static_cast<long long>(last.descent);
    // The 100001 is the frame height plus one point, which makes up for the fraction cut from the
    // descent. With a baseline of 30.4 and a descent of 4.7 this is 4 - 99969 + 100001 = 36,
    // enough for the real 35.1. The 100000 part must stay equal to frameHeight.
    return static_cast<CGFloat>(descent - originY + 100001);
}

NSMutableAttributedString lv_attributeStringWithString(std::string_view text, const std::shared_ptr<UIColor>& color,
                                                       NSRange range) {
    return withAttribute(NSAttributedString(text), NSForegroundColorAttributeName, NSAttributeValue(color), range);
}

NSMutableAttributedString lv_attributeStringWithAttributedString(const NSAttributedString& text,
                                                                 const std::shared_ptr<UIColor>& color, NSRange range) {
    return withAttribute(text, NSForegroundColorAttributeName, NSAttributeValue(color), range);
}

NSMutableAttributedString lv_attributeStringWithString(std::string_view text, const std::shared_ptr<UIFont>& font,
                                                       NSRange range) {
    return withAttribute(NSAttributedString(text), NSFontAttributeName, NSAttributeValue(font), range);
}

NSMutableAttributedString lv_attributeStringWithAttributedString(const NSAttributedString& text,
                                                                 const std::shared_ptr<UIFont>& font, NSRange range) {
    return withAttribute(text, NSFontAttributeName, NSAttributeValue(font), range);
}

NSMutableAttributedString lv_attributeStringWithPrefixString(std::string_view prefixString,
                                                             const std::shared_ptr<UIFont>& prefixFont,
                                                             const std::shared_ptr<UIColor>& prefixColor,
                                                             std::string_view suffixString,
                                                             const std::shared_ptr<UIFont>& suffixFont,
                                                             const std::shared_ptr<UIColor>& suffixColor) {
    NSMutableAttributedString text(NSString::stringWithFormat("%@%@", prefixString, suffixString));
    // Attribute ranges count NSString characters, not the bytes that string_view::size() gives, so
    // using the byte size would misplace the border between the parts after non-ASCII text.
    const NSUInteger prefixLength = NSString::length(prefixString);
    const NSRange prefixRange = NSMakeRange(0, prefixLength);
    const NSRange suffixRange = NSMakeRange(prefixLength, NSString::length(suffixString));
    // Styles one part of the joined text. The fallbacks, a 10-point system font and the given hex
    // colour, are chosen separately, so a caller may pass a font without a colour or the reverse.
    // An empty part is skipped.
    auto side = [&](NSRange range, const std::shared_ptr<UIFont>& font, const std::shared_ptr<UIColor>& color,
                    NSInteger defaultHex) {
        if (range.length == 0) return;
        text.addAttribute(NSFontAttributeName, NSAttributeValue(font ? font : UIFont::systemFontOfSize(10)), range);
        text.addAttribute(NSForegroundColorAttributeName, NSAttributeValue(color ? color : colorWithHex(defaultHex)),
                          range);
    };
    side(prefixRange, prefixFont, prefixColor, 0x999999);
    side(suffixRange, suffixFont, suffixColor, 0xFF786E);
    return text;
}

NSMutableAttributedString lv_attributeStringWithPrefixString(std::string_view prefixString,
                                                             const std::shared_ptr<UIFont>& prefixFont,
                                                             std::string_view suffixString,
                                                             const std::shared_ptr<UIFont>& suffixFont) {
    // The null colours select the default of each side.
    return lv_attributeStringWithPrefixString(prefixString, prefixFont, nullptr, suffixString, suffixFont, nullptr);
}

// Takes eight bits per channel from a 0xRRGGBB number and ignores higher bits; alpha is always 1.
// For 0xFF786E the channels are 255, 120 and 110, or about 1, 0.47 and 0.43 after the division.
std::shared_ptr<UIColor> colorWithHex(NSInteger hex) {
    return UIColor::colorWithRed(static_cast<CGFloat>((hex >> 16) & 0xFF) / 255,
                                 static_cast<CGFloat>((hex >> 8) & 0xFF) / 255, static_cast<CGFloat>(hex & 0xFF) / 255, 1);
}

NSMutableAttributedString lv_attributeStringWithPrefixString(std::string_view prefixString,
                                                             const std::shared_ptr<UIImage>& prefixImage) {
    // The vector type is spelled out to reach the list overload; bare braces around the image
    // would match this overload and call it again without end. A null image gives a list with one
    // null entry, which is skipped there.
    return lv_attributeStringWithPrefixString(prefixString, std::vector<std::shared_ptr<UIImage>>{prefixImage});
}

NSMutableAttributedString lv_attributeStringWithPrefixString(std::string_view prefixString,
                                                             const std::vector<std::shared_ptr<UIImage>>& prefixImages) {
    NSMutableAttributedString text(prefixString);
    // The images follow the string in list order, and null entries leave no gap.
    for (const auto& image : prefixImages)
        if (image) text.appendAttributedString(attachment(image));
    return text;
}

NSMutableAttributedString lv_attributeStringWithSubffixString(std::string_view subffixString,
                                                              const std::shared_ptr<UIImage>& subffixImage) {
    // Names the vector type for the same reason as the single-image prefix function.
    return lv_attributeStringWithSubffixString(subffixString, std::vector<std::shared_ptr<UIImage>>{subffixImage});
}

NSMutableAttributedString lv_attributeStringWithSubffixString(std::string_view subffixString,
                                                              const std::vector<std::shared_ptr<UIImage>>& subffixImages) {
    // Starts empty because the images come first here; the string is appended after the last of
    // them.
    NSMutableAttributedString text;
    for (const auto& image : subffixImages)
        if (image) text.appendAttributedString(attachment(image));
    text.appendAttributedString(NSAttributedString(subffixString));
    return text;
}

}  // namespace LVAttributedString
