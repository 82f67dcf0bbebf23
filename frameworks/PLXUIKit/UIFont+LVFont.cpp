/*
 * Gives system fonts whose size follows the screen width. The font makers all pass their size
 * through lv_fitScreen, which scales it against a width of 375 and rounds up.
 */
#include "PLXUIKit/UIFont+LVFont.h"

#include <cmath>

#include "UIKit/UIScreen.h"

namespace LVFont {

CGFloat lv_fitScreen(CGFloat value) {
    // The screen's bounds as they are, not turned to portrait as the layout scaling's screen width is.
    const double scaled = UIScreen::mainScreen()->bounds().size.width / 375.0 * value;
    // At width 414, 15 becomes 16.56 and then 17. Narrowing to float first drops a tiny
    // double-precision excess that would otherwise push a whole result up by one.
    return CGFloat(std::ceil(float(scaled)));
}

UIFont::Ptr lv_fitSystemFontOfSize(CGFloat fontSize) { return UIFont::systemFontOfSize(lv_fitScreen(fontSize)); }

UIFont::Ptr lv_fitBoldSystemFontOfSize(CGFloat fontSize) { return UIFont::boldSystemFontOfSize(lv_fitScreen(fontSize)); }

UIFont::Ptr lv_fitItalicSystemFontOfSize(CGFloat fontSize) {
    return UIFont::italicSystemFontOfSize(lv_fitScreen(fontSize));
}

UIFont::Ptr lv_fitSystemFontOfSize(CGFloat fontSize, UIFontWeight weight) {
    return UIFont::systemFontOfSize(lv_fitScreen(fontSize), weight);
}

UIFont::Ptr lv_fitMonospacedDigitSystemFontOfSize(CGFloat fontSize, UIFontWeight weight) {
    return UIFont::monospacedDigitSystemFontOfSize(lv_fitScreen(fontSize), weight);
}

}  // namespace LVFont
