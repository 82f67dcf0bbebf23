#pragma once
// The application's colour category: colours from hex texts and colours that follow the dark
// appearance.

#include <string>

#include "UIKit/UIColor.h"

// Named after class and category: several classes of the application have a category "Extension".
namespace UIColorExtension {

// A colour from a hex text: white space and line breaks trimmed, then one "#" or else "0X" removed
// (upper-case X only: a text starting with "0x" gives nil). 6 or 8 digits give red, green, blue (and
// alpha) from pairs, 3 or 4 digits from single characters, each read as hex (either case) over 255 in
// single precision. A single digit is not doubled ("FFF" is a near-black 15/255 grey). A part that does
// not start with a hex digit reads 0; reading stops at the first other character. Any other length
// gives nil.
UIColor::Ptr colorWithHexString(const std::string& color);

// On systems 13 and later a dynamic colour: the first colour under the dark appearance, the second
// otherwise; on older systems the second colour.
UIColor::Ptr colorWithDarkModeColor(const UIColor::Ptr& darkColor, const UIColor::Ptr& normalColor);

}  // namespace UIColorExtension
