/*
 * Builds labels and restyles their text. The first factory sets the common properties; the other
 * two call it and then add either a second colour on part of the text or a background with rounded
 * corners. hb_lineSpaceWithSpacing works on a finished label and rewrites its attributed text, so
 * it belongs after the text and alignment are set.
 */
#include "common/categories/UILabel+HBExtension.h"

#include "Foundation/NSString.h"
#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/NSParagraphStyle.h"

namespace UILabelHBExtension {

UILabel::Ptr hb_labelWithFrame(CGRect frame, const std::string& title, UIColor::Ptr titleColor,
                               NSTextAlignment textAlignment, UIFont::Ptr font) {
    auto label = NSNew<UILabel>();
    label->setFrame(frame);
    label->setBackgroundColor(UIColor::clearColor());
    label->setText(title);
    label->setTextColor(std::move(titleColor));
    label->setTextAlignment(textAlignment);
    label->setFont(std::move(font));
    return label;
}

UILabel::Ptr hb_labelWithFrame(CGRect frame, const std::string& text, UIColor::Ptr textColor, UIFont::Ptr textFont,
                               NSTextAlignment textAlignment, UIColor::Ptr valueColor,
                               const std::string& rangeOfString) {
    auto label = hb_labelWithFrame(frame, text, textColor, textAlignment, textFont);
    NSMutableAttributedString attributed(label->attributedText());
    // An empty part is treated as not found without searching. For the text "Total 25" and the
    // part "25" the range is location 6, length 2, and only those two characters change colour.
    const NSRange range = rangeOfString.empty() ? NSMakeRange(NSNotFound, 0) : NSString::rangeOfString(text, rangeOfString);
    // A part that is not there colours nothing (the platform raised on such a range).
    if (range.location != NSNotFound && valueColor) {
        // The change is made on a copy, so the label shows it only once the copy is set back.
        attributed.addAttribute(NSForegroundColorAttributeName, valueColor, range);
        label->setAttributedText(attributed);
    }
    return label;
}

UILabel::Ptr hb_labelWithFrame(CGRect frame, const std::string& title, UIColor::Ptr titleColor,
                               UIColor::Ptr backgroundColor, UIRectCorner bezierPathByRoundingCorners,
                               CGSize cornerRadii, NSTextAlignment textAlignment, UIFont::Ptr font) {
    auto label = hb_labelWithFrame(frame, title, std::move(titleColor), textAlignment, std::move(font));
    // Has to follow the base factory, which sets a clear background.
    label->setBackgroundColor(std::move(backgroundColor));
    label->setClipsToBounds(true);
    // The path is taken from the bounds as they are now. The mask does not follow the label, so a
    // later change of size needs a new mask.
    auto path = UIBezierPath::bezierPathWithRoundedRect(label->bounds(), bezierPathByRoundingCorners, cornerRadii);
    auto mask = NSNew<CAShapeLayer>();
    mask->setFrame(label->bounds());
    mask->setPath(path->CGPath());
    label->layer()->setMask(mask);
    return label;
}

void hb_lineSpaceWithSpacing(UILabel& label, CGFloat spacing) {
    if (label.text().empty()) return;
    auto style = std::make_shared<NSMutableParagraphStyle>();
    // A paragraph style carries its own alignment, which applies to the text it covers. Without
    // this copy a centred label would fall back to the new style's default.
    style->setAlignment(label.textAlignment());
    style->setLineSpacing(spacing);
    // Starting from the label's attributed text keeps attributes already there, such as a coloured
    // part; only the paragraph style is replaced.
    NSMutableAttributedString attributed(label.attributedText());
    attributed.addAttribute(NSParagraphStyleAttributeName, std::shared_ptr<NSParagraphStyle>(style),
                            NSMakeRange(0, attributed.length()));
    label.setAttributedText(attributed);
}

}  // namespace UILabelHBExtension
