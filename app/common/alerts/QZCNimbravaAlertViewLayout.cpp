/*
 * Colour, screen, text and frame helpers with which the alert's layout is worked out by hand from
 * frames rather than constraints. They keep no state: each one computes a value or changes the
 * view it is given, so a column can be stacked by passing bottomOf of one view, plus a gap, to
 * setTop of the next.
 */
#include "common/alerts/QZCNimbravaAlertViewLayout.h"

#include <algorithm>

#include "UIKit/NSParagraphStyle.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "common/tools/SALanguageTools.h"

namespace QZCNimbravaAlertLayout {

UIColor::Ptr nimbravaAlertRgb(int r, int g, int b, CGFloat alpha) {
    return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, alpha);
}
UIColor::Ptr nimbravaAlertHex(unsigned value, CGFloat alpha) {
    // The shift binds tighter than the mask, so 0xECEEF0 splits into 236, 238 and 240. Bits above
    // the low 24 are dropped; opacity comes from alpha alone.
    return nimbravaAlertRgb(int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF), alpha);
}

CGSize nimbravaAlertImageSize(const std::string& name) {
    auto image = UIImage::imageNamed(name);
    return image ? image->size() : CGSizeZero;
}

CGRect nimbravaAlertScreenBounds() { return UIScreen::mainScreen()->bounds(); }
CGFloat nimbravaAlertScreenWidth() { return nimbravaAlertScreenBounds().size.width; }
CGFloat screenHeight() { return nimbravaAlertScreenBounds().size.height; }
CGFloat smallerSide() { return std::min(nimbravaAlertScreenWidth(), screenHeight()); }

// The match is exact: "en-US" or a language that is not set counts as not English.
bool languageIsEnglish() { return SALanguageTools::language().value_or("") == "en"; }

NSAttributedString updateText(const std::string& text, NSLineBreakMode mode, const UIColor::Ptr& color) {
    auto paragraph = std::make_shared<NSMutableParagraphStyle>();
    paragraph->setLineBreakMode(mode);
    paragraph->setAlignment(NSTextAlignmentLeft);
    paragraph->setLineSpacing(languageIsEnglish() ? 0 : 7);
    auto attributes = NSPlainTextAttributes(UIFont::systemFontOfSize(13), color, NSTextAlignmentLeft);
    // Stored after the plain attributes, so this paragraph's wrapping and spacing are the ones
    // that apply.
    attributes[NSParagraphStyleAttributeName] = NSAttributeValue(std::static_pointer_cast<NSObject>(paragraph));
    return NSAttributedString(text, attributes);
}

void centreHorizontally(const UIView::Ptr& view, CGFloat width) {
    CGPoint centre = view->center();
    view->setCenter(CGPointMake(width / 2, centre.y));
}

void setTop(const UIView::Ptr& view, CGFloat top) {
    CGRect frame = view->frame();
    frame.origin.y = top;
    view->setFrame(frame);
}

CGFloat bottomOf(const UIView::Ptr& view) { return CGRectGetMaxY(view->frame()); }

UIView::Ptr hairline(CGRect frame) {
    auto line = NSNew<UIView>();
    line->setFrame(frame);
    line->setBackgroundColor(nimbravaAlertHex(0xECEEF0));
    return line;
}

}  // namespace QZCNimbravaAlertLayout
