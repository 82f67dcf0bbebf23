#pragma once
// Label factories. Every label has a clear background unless a colour is given.

#include <string>

#include "UIKit/UIBezierPath.h"
#include "UIKit/UILabel.h"

namespace UILabelHBExtension {

UILabel::Ptr hb_labelWithFrame(CGRect frame, const std::string& title, UIColor::Ptr titleColor,
                               NSTextAlignment textAlignment, UIFont::Ptr font);
// The first occurrence of rangeOfString drawn in valueColor; when it does not occur the text is plain.
UILabel::Ptr hb_labelWithFrame(CGRect frame, const std::string& text, UIColor::Ptr textColor, UIFont::Ptr textFont,
                               NSTextAlignment textAlignment, UIColor::Ptr valueColor,
                               const std::string& rangeOfString);
// With a background colour, clipped and masked by the bounds rounded at the corners with the radii.
UILabel::Ptr hb_labelWithFrame(CGRect frame, const std::string& title, UIColor::Ptr titleColor,
                               UIColor::Ptr backgroundColor, UIRectCorner bezierPathByRoundingCorners,
                               CGSize cornerRadii, NSTextAlignment textAlignment, UIFont::Ptr font);
// The label's text as an attributed copy with the line spacing over all of it (nothing for no text).
void hb_lineSpaceWithSpacing(UILabel& label, CGFloat spacing);

}  // namespace UILabelHBExtension
