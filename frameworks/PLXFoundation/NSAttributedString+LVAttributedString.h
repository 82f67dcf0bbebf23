#pragma once
// NSAttributedString(LVAttributedString): measuring, colour and font over a range, prefix and suffix
// texts, image attachments.
//
// Ranges count UTF-16 units. A range that does not lie within the text is cut to it (a location past
// the end changes nothing). Every operation that builds a text answers a changeable copy.

#include <memory>
#include <string_view>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSRange.h"
#include "UIKit/NSAttributedString.h"

#include "UIKit/Forward.h"

namespace LVAttributedString {

// The height the typesetter needs for the text at the width: the last line's bottom (whole points,
// cut) plus one point; 0 without lines.
CGFloat lv_attributedStringHeightWithContainWidth(const NSAttributedString& text, CGFloat width);

NSMutableAttributedString lv_attributeStringWithString(std::string_view text, const std::shared_ptr<UIColor>& color,
                                                       NSRange range);
NSMutableAttributedString lv_attributeStringWithAttributedString(const NSAttributedString& text,
                                                                 const std::shared_ptr<UIColor>& color, NSRange range);
NSMutableAttributedString lv_attributeStringWithString(std::string_view text, const std::shared_ptr<UIFont>& font,
                                                       NSRange range);
NSMutableAttributedString lv_attributeStringWithAttributedString(const NSAttributedString& text,
                                                                 const std::shared_ptr<UIFont>& font, NSRange range);

// The prefix followed by the suffix. A side with neither font nor colour takes the system font of 10
// points and 0x999999 (prefix) or 0xFF786E (suffix); a side given only one of them takes the side's
// default for the other.
NSMutableAttributedString lv_attributeStringWithPrefixString(std::string_view prefixString,
                                                             const std::shared_ptr<UIFont>& prefixFont,
                                                             const std::shared_ptr<UIColor>& prefixColor,
                                                             std::string_view suffixString,
                                                             const std::shared_ptr<UIFont>& suffixFont,
                                                             const std::shared_ptr<UIColor>& suffixColor);
NSMutableAttributedString lv_attributeStringWithPrefixString(std::string_view prefixString,
                                                             const std::shared_ptr<UIFont>& prefixFont,
                                                             std::string_view suffixString,
                                                             const std::shared_ptr<UIFont>& suffixFont);

// 0xRRGGBB, alpha 1.
std::shared_ptr<UIColor> colorWithHex(NSInteger hex);

// Image attachments sit 2 points below the baseline at the image's own size (bounds (0, -2, w, h)).
// The text followed by the image(s), in list order ...
NSMutableAttributedString lv_attributeStringWithPrefixString(std::string_view prefixString,
                                                             const std::shared_ptr<UIImage>& prefixImage);
NSMutableAttributedString lv_attributeStringWithPrefixString(std::string_view prefixString,
                                                             const std::vector<std::shared_ptr<UIImage>>& prefixImages);
// ... or the image(s), in list order, followed by the text. A missing image adds nothing.
NSMutableAttributedString lv_attributeStringWithSubffixString(std::string_view subffixString,
                                                              const std::shared_ptr<UIImage>& subffixImage);
NSMutableAttributedString lv_attributeStringWithSubffixString(std::string_view subffixString,
                                                              const std::vector<std::shared_ptr<UIImage>>& subffixImages);

}  // namespace LVAttributedString
