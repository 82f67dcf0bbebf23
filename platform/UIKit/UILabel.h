#pragma once
// A label: read-only text, laid out and drawn by NSTextLayout into the view's backing store. The store
// is redrawn only when the text, an attribute or the bounds change.
//
// text and attributedText are one content, kept in step as on the platform: setting text makes an
// attributed text of it with the label's font, colour, alignment and shadow; setting attributedText
// sets text to its characters, and font and textColor then read the first character's. Setting font,
// textColor or textAlignment afterwards applies it to the whole attributed text. Characters without a
// font or colour draw in the label's.
//
// Drawing: drawRect calls drawTextInRect(bounds), which lays the text out in the rectangle (its width,
// numberOfLines, lineBreakMode; shrunk when adjustsFontSizeToFitWidth) and centres the lines vertically.
// Subclasses that add insets override drawTextInRect (calling the base with the inset rectangle) and
// textRectForBounds (for sizing).
//
// Sizes are rounded up to whole pixels of the screen, as the platform's. Labels of the same plain text, font,
// lines and width share one measurement (the last 64 measured are kept), and those that also agree in size and
// resolved colour draw with one shared text layout (the last 64 drawn). Main thread only.

#include <memory>
#include <string>

#include "UIKit/NSAttributedString.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/NSTextLayout.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIView.h"

enum UIBaselineAdjustment : NSInteger {
    UIBaselineAdjustmentAlignBaselines = 0,  // a shrunk line keeps the baseline of the unshrunk one
    UIBaselineAdjustmentAlignCenters = 1,    // a shrunk line is centred
    UIBaselineAdjustmentNone = 2,            // a shrunk line keeps the top of the unshrunk one
};

class UILabel : public UIView {
public:
    using Ptr = std::shared_ptr<UILabel>;

    void initWithFrame(CGRect frame) override;
    static Ptr labelWithFrame(CGRect frame);
    ~UILabel() override;

    const std::string& text() const { return _attributedText.string(); }
    void setText(const std::string& text);
    const NSAttributedString& attributedText() const { return _attributedText; }
    void setAttributedText(const NSAttributedString& text);

    // nil resets to the system font of 17 points.
    UIFont::Ptr font() const { return _font; }
    void setFont(UIFont::Ptr font);
    // nil resets to the label colour.
    UIColor::Ptr textColor() const { return _textColor; }
    void setTextColor(UIColor::Ptr color);
    NSTextAlignment textAlignment() const { return _textAlignment; }
    void setTextAlignment(NSTextAlignment alignment);
    // 0: as many lines as needed.
    NSInteger numberOfLines() const { return _numberOfLines; }
    void setNumberOfLines(NSInteger lines);
    NSLineBreakMode lineBreakMode() const { return _lineBreakMode; }
    void setLineBreakMode(NSLineBreakMode mode);

    // Shrinking: with adjustsFontSizeToFitWidth the fonts shrink (to minimumScaleFactor of their size
    // at least; 0 means no shrinking, as on the platform) until the text fits without truncation.
    bool adjustsFontSizeToFitWidth() const { return _adjustsFontSizeToFitWidth; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    CGFloat minimumScaleFactor() const { return _minimumScaleFactor; }
    void setMinimumScaleFactor(CGFloat factor);
    UIBaselineAdjustment baselineAdjustment() const { return _baselineAdjustment; }
    void setBaselineAdjustment(UIBaselineAdjustment adjustment);
    // The wrapping width of intrinsicContentSize for labels of more than one line; 0: the bounds' width.
    CGFloat preferredMaxLayoutWidth() const { return _preferredMaxLayoutWidth; }
    void setPreferredMaxLayoutWidth(CGFloat width);

    // While highlighted, a set highlightedTextColor replaces every colour of the text.
    bool isHighlighted() const { return _highlighted; }
    void setHighlighted(bool highlighted);
    UIColor::Ptr highlightedTextColor() const { return _highlightedTextColor; }
    void setHighlightedTextColor(UIColor::Ptr color);
    // A disabled label draws its text grey.
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled);
    // The text's shadow, without blur; nil colour: none. The offset defaults to (0, -1).
    UIColor::Ptr shadowColor() const { return _shadowColor; }
    void setShadowColor(UIColor::Ptr color);
    CGSize shadowOffset() const { return _shadowOffset; }
    void setShadowOffset(CGSize offset);

    // The rectangle the text takes inside the bounds (origin at the bounds' origin), limited to the
    // number of lines (0: unlimited).
    virtual CGRect textRectForBounds(CGRect bounds, NSInteger numberOfLines) const;
    // Draws the text in the rectangle, lines centred vertically.
    virtual void drawTextInRect(CGRect rect);

    void drawRect(CGRect rect) override;
    CGSize sizeThatFits(CGSize size) const override;
    CGSize intrinsicContentSize() const override;
    CGSize intrinsicContentSizeForWidth(CGFloat width) const override;
    // From the font, for a label as high as its text (the usual case under constraints).
    CGFloat firstBaselineOffsetFromTop() const override;
    CGFloat lastBaselineOffsetFromBottom() const override;
    std::string textForFinding() const override { return text(); }
    std::string description() const override;

    // The text with the label's defaults filled in and its state (highlight, disabled, shadow) applied:
    // what drawTextInRect draws and the sizes measure.
    NSAttributedString textForDrawing() const;
    // The layout drawTextInRect would use for the rectangle, shrink included; scale gets the font
    // scale applied (1 when not shrunk).
    NSTextLayout layoutForRect(CGRect rect, CGFloat* scale = nullptr) const;

private:
    NSAttributes baseAttributes() const;
    void applyToWholeText(const NSAttributedStringKey& key, const NSAttributeValue& value);
    void contentChanged(bool sizeChanged = true);
    CGFloat roundUp(CGFloat value) const;

    NSAttributedString _attributedText;
    UIFont::Ptr _font;
    UIColor::Ptr _textColor;
    NSTextAlignment _textAlignment = NSTextAlignmentNatural;
    NSInteger _numberOfLines = 1;
    NSLineBreakMode _lineBreakMode = NSLineBreakByTruncatingTail;
    bool _adjustsFontSizeToFitWidth = false;
    CGFloat _minimumScaleFactor = 0;
    UIBaselineAdjustment _baselineAdjustment = UIBaselineAdjustmentAlignBaselines;
    CGFloat _preferredMaxLayoutWidth = 0;
    bool _highlighted = false;
    UIColor::Ptr _highlightedTextColor;
    bool _enabled = true;
    UIColor::Ptr _shadowColor;
    CGSize _shadowOffset{0, -1};
    // One remembered measurement (sizes are asked for again and again by layout code).
    mutable CGSize _measuredFor{-1, -1};
    mutable NSInteger _measuredLines = -1;
    mutable CGSize _measured{};
    bool _plainText = true;  // set by text and the label's font, colour and alignment only
};
