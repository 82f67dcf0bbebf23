/*
 * Holds the layout settings of one paragraph as plain values that text layout reads through the
 * base class. The base class owns the fields and gives only getters; the mutable subclass writes
 * the same protected fields, with setters that neither check nor clamp what they are given.
 * NSTextLayout takes the style found at a paragraph's first byte and applies it to the whole
 * paragraph.
 */
#pragma once
// How paragraphs of an attributed text are laid out. NSParagraphStyle is immutable once it is in a
// text; NSMutableParagraphStyle builds one. Values are the platform's (points; 0 means "not set" for
// the minimum and maximum line heights and the multiple).

#include <memory>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"

#include "UIKit/Forward.h"

// NSTextLayout resolves Natural and Justified by the line's own direction: left for left-to-right
// text, right for right-to-left.
enum NSTextAlignment : NSInteger {
    NSTextAlignmentLeft = 0,
    NSTextAlignmentCenter = 1,
    NSTextAlignmentRight = 2,
    NSTextAlignmentJustified = 3,
    NSTextAlignmentNatural = 4,
};

// Without a mode on the layout container, just the first two modes wrap at a limited width; the
// others keep a paragraph on one line, cut by an ellipsis or clipped.
enum NSLineBreakMode : NSInteger {
    NSLineBreakByWordWrapping = 0,
    NSLineBreakByCharWrapping,
    NSLineBreakByClipping,
    NSLineBreakByTruncatingHead,
    NSLineBreakByTruncatingTail,
    NSLineBreakByTruncatingMiddle,
};

// Natural lets Pango find the direction from the text; the other two fix it whatever the text
// holds.
enum NSWritingDirection : NSInteger {
    NSWritingDirectionNatural = -1,
    NSWritingDirectionLeftToRight = 0,
    NSWritingDirectionRightToLeft = 1,
};

class NSParagraphStyle : public NSObject {
public:
    using Ptr = std::shared_ptr<NSParagraphStyle>;

    static Ptr defaultParagraphStyle();  // one shared object; never change it

    NSTextAlignment alignment() const { return _alignment; }
    NSLineBreakMode lineBreakMode() const { return _lineBreakMode; }
    CGFloat lineSpacing() const { return _lineSpacing; }  // added between the lines
    CGFloat paragraphSpacing() const { return _paragraphSpacing; }  // added after the paragraph
    // Added to the previous paragraph's paragraphSpacing, and unused above the first paragraph of
    // a layout.
    CGFloat paragraphSpacingBefore() const { return _paragraphSpacingBefore; }
    CGFloat firstLineHeadIndent() const { return _firstLineHeadIndent; }
    CGFloat headIndent() const { return _headIndent; }
    // Above 0: the lines' trailing edge from the leading margin; 0 or less: from the trailing margin.
    CGFloat tailIndent() const { return _tailIndent; }
    CGFloat minimumLineHeight() const { return _minimumLineHeight; }
    // Applied after the multiple and the minimum, so it wins over both: a natural 20 with multiple
    // 1.5 and maximum 24 gives 24.
    CGFloat maximumLineHeight() const { return _maximumLineHeight; }
    CGFloat lineHeightMultiple() const { return _lineHeightMultiple; }
    NSWritingDirection baseWritingDirection() const { return _baseWritingDirection; }

    std::shared_ptr<NSMutableParagraphStyle> mutableCopy() const;
    bool isEqual(const std::shared_ptr<const NSObject>& other) const override;
    std::string description() const override;

protected:
    NSTextAlignment _alignment = NSTextAlignmentNatural;
    NSLineBreakMode _lineBreakMode = NSLineBreakByWordWrapping;
    CGFloat _lineSpacing = 0;
    CGFloat _paragraphSpacing = 0;
    CGFloat _paragraphSpacingBefore = 0;
    CGFloat _firstLineHeadIndent = 0;
    CGFloat _headIndent = 0;
    CGFloat _tailIndent = 0;
    CGFloat _minimumLineHeight = 0;
    CGFloat _maximumLineHeight = 0;
    CGFloat _lineHeightMultiple = 0;
    NSWritingDirection _baseWritingDirection = NSWritingDirectionNatural;
};

// NSTextLayout reads the style while it is being built, so a setter called later does not move
// lines already laid out.
class NSMutableParagraphStyle : public NSParagraphStyle {
public:
    using Ptr = std::shared_ptr<NSMutableParagraphStyle>;

    void setAlignment(NSTextAlignment v) { _alignment = v; }
    void setLineBreakMode(NSLineBreakMode v) { _lineBreakMode = v; }
    void setLineSpacing(CGFloat v) { _lineSpacing = v; }
    void setParagraphSpacing(CGFloat v) { _paragraphSpacing = v; }
    void setParagraphSpacingBefore(CGFloat v) { _paragraphSpacingBefore = v; }
    void setFirstLineHeadIndent(CGFloat v) { _firstLineHeadIndent = v; }
    void setHeadIndent(CGFloat v) { _headIndent = v; }
    // In a container 300 wide, -20 and 280 both end the lines at 280.
    void setTailIndent(CGFloat v) { _tailIndent = v; }
    void setMinimumLineHeight(CGFloat v) { _minimumLineHeight = v; }
    void setMaximumLineHeight(CGFloat v) { _maximumLineHeight = v; }
    void setLineHeightMultiple(CGFloat v) { _lineHeightMultiple = v; }
    void setBaseWritingDirection(NSWritingDirection v) { _baseWritingDirection = v; }
    void setParagraphStyle(const NSParagraphStyle& style);
};
