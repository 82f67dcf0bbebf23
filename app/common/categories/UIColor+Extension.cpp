/*
 * Turns hex texts into colours and builds colours that switch with the interface style.
 * colorWithHexString strips the text, then lets the remaining length choose how it is cut into
 * parts, and component() converts each part. That length check also keeps the indexes in
 * component() inside the text. A bad digit doesn't make the result null; a wrong length or a
 * left-over "0x" does.
 */
#include "common/categories/UIColor+Extension.h"

#include <cctype>

#include "Foundation/NSProcessInfo.h"
#include "UIKit/UITraitCollection.h"

namespace UIColorExtension {

namespace {

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The part read as hex up to its first other character, over 255 in single precision.
CGFloat component(const std::string& text, size_t start, size_t length) {
    // Digits before a bad character count: "1G" gives 1 and "G1" gives 0.
    unsigned value = 0;
    for (size_t i = start; i < start + length; ++i) {
        int digit = hexDigit(text[i]);
        if (digit < 0) break;
        value = value * 16 + unsigned(digit);
    }
    // The division is done in float and widened afterwards, so results can differ from a double
    // division in the later decimals.
    return CGFloat(float(value) / 255.0f);
}

}  // namespace

UIColor::Ptr colorWithHexString(const std::string& color) {
    size_t begin = 0, end = color.size();
    while (begin < end && isTrimmed(color[begin])) ++begin;
    while (end > begin && isTrimmed(color[end - 1])) --end;
    std::string text = color.substr(begin, end - begin);
    // One prefix at most is removed. "#0xFF0000" loses its "#" and is then turned down by the "0x"
    // test below, which runs after either branch.
    if (text.starts_with("#")) text.erase(0, 1);
    else if (text.starts_with("0X")) text.erase(0, 2);
    // Only the upper-case prefix is one: a lower-case "0x" left in front makes the text invalid.
    if (text.starts_with("0x")) return nullptr;
    switch (text.size()) {
    case 6:
        return UIColor::colorWithRed(component(text, 0, 2), component(text, 2, 2), component(text, 4, 2), 1);
    // Alpha is the last pair, not the first: "FF000080" is red with alpha 128/255.
    case 8:
        return UIColor::colorWithRed(component(text, 0, 2), component(text, 2, 2), component(text, 4, 2),
                                     component(text, 6, 2));
    case 3:
        return UIColor::colorWithRed(component(text, 0, 1), component(text, 1, 1), component(text, 2, 1), 1);
    case 4:
        return UIColor::colorWithRed(component(text, 0, 1), component(text, 1, 1), component(text, 2, 1),
                                     component(text, 3, 1));
    default:
        return nullptr;
    }
}

UIColor::Ptr colorWithDarkModeColor(const UIColor::Ptr& darkColor, const UIColor::Ptr& normalColor) {
    if (!NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({13, 0, 0})) return normalColor;
    // Both pointers are captured by value, so the provider keeps the colours alive after the
    // caller lets go. The dark colour comes first in this function, the reverse of
    // tab_getColorWithLightColor in HBCategory.
    return UIColor::colorWithDynamicProvider([darkColor, normalColor](UITraitCollection& traits) {
        return traits.userInterfaceStyle() == UIUserInterfaceStyleDark ? darkColor : normalColor;
    });
}

}  // namespace UIColorExtension
