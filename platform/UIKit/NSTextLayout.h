#pragma once
// Lays an attributed text out in lines, measures it and draws it: the one text engine of the view layer
// (labels, text fields, text views, text layers and the NSStringDrawing functions), over Pango.
//
// Coordinates are points, y down, relative to the container's top left. Sizes are not rounded.
// Layout rules, as the platform's text system:
// - Paragraphs end at "\n", "\r", "\r\n", U+2029 and U+0085; a paragraph takes its style from its first
//   character. A line break at the very end of the text starts no further line. U+2028 breaks a line
//   inside a paragraph.
// - A line's height is the largest ascender minus descender of the fonts (the attributes' fonts, not
//   fallback fonts) and attachments on it, raised or lowered by baseline offsets, plus the fonts'
//   leading when usesFontLeading; then times lineHeightMultiple, then held between the minimum and
//   maximum line heights. Extra height goes above the text. lineSpacing is added between lines,
//   paragraphSpacing after and paragraphSpacingBefore before a paragraph that has a neighbour.
// - Word wrapping breaks at word boundaries (between any two CJK characters) and breaks a word that is
//   wider than the line; character wrapping breaks between any two characters. No hyphens are added.
// - A line that does not fit under the container's height is not laid out (the first line always is);
//   nor are lines past maximumNumberOfLines. The text left over may truncate the last shown line:
//   "…" at its tail, head or middle as the line break mode says, the line then standing for the rest of
//   its paragraph.
// - Attributes without a font use Helvetica 12 (defaultFont), without a colour black.
// - Drawn: fonts, colours, background colours, underline (single; double; thick drawn single) and
//   strikethrough with their colours, kern, baseline offset, obliqueness (as an oblique face), stroke
//   width and colour, shadows (without blur), attachments (through NSTextAttachment's hooks).
//   Expansion and links are kept as attributes but change nothing drawn.
//
// Thread: a layout may be built and drawn on any thread; the Pango engine serialises the work.

#include <memory>
#include <optional>
#include <vector>

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGGeometry.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/UIFont.h"

class NSTextLayout {
public:
    struct Container {
        // A side of 0 or less, not finite, or of 1,000,000 points or more is unlimited.
        CGSize size = CGSizeZero;
        NSInteger maximumNumberOfLines = 0;  // 0: unlimited
        // Set (labels, the older sizeWithFont measure): every paragraph wraps, by characters for
        // ByCharWrapping and by words otherwise, and this mode ends the last shown line when text is
        // left over (ByClipping: the rest of its paragraph on one line, clipped; word and character
        // wrapping: the line as broken).
        // Unset (string drawing): each paragraph follows its own style; a truncating or clipping
        // paragraph stays on one line, truncated at the width as its mode says.
        std::optional<NSLineBreakMode> lineBreakMode;
        // String drawing's NSStringDrawingTruncatesLastVisibleLine: when text is left over, the last
        // shown line gets "…" (at its tail unless its paragraph truncates at the head or middle).
        bool truncatesLastVisibleLine = false;
        bool usesFontLeading = true;
        // All the text on one line, line breaks laid out as spaces (text fields, text layers that do not
        // wrap, string drawing without a line-fragment origin). A truncating lineBreakMode truncates it.
        bool singleLine = false;
    };

    struct Line {
        CGRect rect;          // the glyphs' extent: x where the line starts, width without hanging spaces
        CGFloat baseline = 0;  // y of the baseline
        CGFloat ascent = 0;    // above the baseline, as the line's height was computed
        CGFloat descent = 0;   // below the baseline (positive)
        NSRange range;         // UTF-16 range it shows (the last line of a paragraph includes its break)
        bool truncated = false;  // ends (or starts) with "…", or clipped
    };

    static UIFont::Ptr defaultFont();

    NSTextLayout();
    NSTextLayout(const NSAttributedString& text, const Container& container);
    ~NSTextLayout();
    NSTextLayout(NSTextLayout&&) noexcept;
    NSTextLayout& operator=(NSTextLayout&&) noexcept;

    const NSAttributedString& text() const;
    const Container& container() const;
    // The lines' extent from the top of the first line to the bottom of the last one; left-aligned lines
    // count from x = 0. Zero for an empty text. The width is held to a limited container width.
    CGSize usedSize() const;
    CGRect usedRect() const;
    CGRect inkRect() const;  // the drawn glyphs' ink; CGRectNull for an empty text
    const std::vector<Line>& lines() const;
    CGFloat firstBaseline() const;  // 0 without lines
    CGFloat lastBaseline() const;
    // Some text is not shown whole: left over below the lines, or cut by "…" or clipping.
    bool isTruncated() const;

    // The box of the character (of its composed character) at a UTF-16 index; CGRectNull when it is
    // on no line (left over, or the index is past the end). A character hidden by "…" gets the ellipsis's
    // place.
    CGRect rectForCharacterAtIndex(NSUInteger index) const;
    // A zero-width rectangle, the line's height, at the insertion point before the UTF-16 index (the
    // text's length: after the last character).
    CGRect caretRectForIndex(NSUInteger index) const;
    // The insertion index nearest the point (for a caret): on the nearest line, before or after the
    // composed character the point falls in, whichever edge is nearer.
    NSUInteger closestIndexToPoint(CGPoint point) const;
    // The index of the character under the point, or of the nearest one on the nearest line.
    NSUInteger characterIndexAtPoint(CGPoint point) const;

    // Draws with the container's top left at origin, into the context's current transform.
    void drawAtPoint(CGContextRef context, CGPoint origin) const;
    // As UILabel draws: the used height centred vertically in the rect, lines from the rect's left.
    void drawVerticallyCentredInRect(CGContextRef context, CGRect rect) const;

    // Shrinking to fit (UILabel's adjustsFontSizeToFitWidth, the drawing context's minimum scale factor):
    // the text with every font's size times scale (a missing font becomes defaultFont, scaled) ...
    static NSAttributedString textScaledBy(const NSAttributedString& text, CGFloat scale);
    // ... and the largest scale in [minimumScale, 1] at which it fits the container without truncation,
    // within 1/1000; minimumScale when it fits at none; 1 when minimumScale is 0 or more than 1.
    static CGFloat fittingScale(const NSAttributedString& text, const Container& container, CGFloat minimumScale);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};
