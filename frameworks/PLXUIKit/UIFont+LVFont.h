#pragma once
// System fonts fitted to the screen: sizes scaled by the main screen's width over the 375-point design
// width and rounded up after scaling. Main thread only (reads the main screen).

#include "UIKit/UIFont.h"

namespace LVFont {

// The screen's bounds width as reported (landscape reports the long side) / 375 x value, rounded up to
// a whole number in single precision.
CGFloat lv_fitScreen(CGFloat value);
UIFont::Ptr lv_fitSystemFontOfSize(CGFloat fontSize);
UIFont::Ptr lv_fitBoldSystemFontOfSize(CGFloat fontSize);
UIFont::Ptr lv_fitItalicSystemFontOfSize(CGFloat fontSize);
// The weight passes on unchanged; only the size is fitted.
UIFont::Ptr lv_fitSystemFontOfSize(CGFloat fontSize, UIFontWeight weight);
UIFont::Ptr lv_fitMonospacedDigitSystemFontOfSize(CGFloat fontSize, UIFontWeight weight);

}  // namespace LVFont
