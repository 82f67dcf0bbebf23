/*
 * Lays attributed text out in lines with Pango and answers for them: size, ink, hit testing,
 * carets and drawing. The constructor does the whole build: attribute runs become Segments, the
 * text is split into Paragraphs, a PangoLayout for each paragraph reached yields Records, the last
 * line may be redone with an ellipsis, and align() sets the x positions and fills the public
 * lines. Records and lines are parallel, one index for both. Callers' indexes are UTF-16 units,
 * Segments and Paragraphs use bytes of the working text, and Pango uses bytes of its own layout,
 * which Record::base ties to the working text. PangoTextEngine's lock is held wherever layouts are
 * used.
 */
#include "UIKit/NSTextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "UIKit/NSShadow.h"
#include "UIKit/NSTextAttachment.h"
#include "UIKit/PangoTextEngine.h"
#include "UIKit/TextUnits.h"
#include "UIKit/UIColor.h"

namespace {

// Also the bound for toPango: 1,000,000 points times 1024 is about 1.02 billion, which still fits
// an int.
constexpr CGFloat UnlimitedSide = 1e6;
constexpr const char* Ellipsis = "\xE2\x80\xA6";

// Zero, negative, infinite and NaN sides all mean no limit, which is why a zero size can stand for
// an unconstrained one.
bool isLimited(CGFloat side) { return std::isfinite(side) && side > 0 && side < UnlimitedSide; }
// Pango counts in 1/1024 of a point, so 12.5 points are 12800 units. The clamp comes before the
// rounding, to keep the result in an int's range.
int toPango(CGFloat points) { return int(std::lround(std::clamp(points, -UnlimitedSide, UnlimitedSide) * PANGO_SCALE)); }
CGFloat fromPango(int units) { return CGFloat(units) / PANGO_SCALE; }
bool isTruncating(NSLineBreakMode mode) {
    return mode == NSLineBreakByTruncatingHead || mode == NSLineBreakByTruncatingTail ||
           mode == NSLineBreakByTruncatingMiddle;
}
PangoEllipsizeMode ellipsizeMode(NSLineBreakMode mode) {
    switch (mode) {
    case NSLineBreakByTruncatingHead: return PANGO_ELLIPSIZE_START;
    case NSLineBreakByTruncatingMiddle: return PANGO_ELLIPSIZE_MIDDLE;
    case NSLineBreakByTruncatingTail: return PANGO_ELLIPSIZE_END;
    default: return PANGO_ELLIPSIZE_NONE;
    }
}

// A missing colour reads as opaque black.
void rgbaComponents(const UIColor::Ptr& color, double rgba[4]) {
    CGColor c = color ? color->CGColor() : CGColor::rgb(0, 0, 0, 1);
    rgba[0] = c.red, rgba[1] = c.green, rgba[2] = c.blue, rgba[3] = c.alpha;
}
// Pango's colour channels have 16 bits: 0.5 becomes 32768, and values outside 0 to 1 are clamped
// first so that they cannot wrap round.
guint16 channel(double value) { return guint16(std::lround(std::clamp(value, 0.0, 1.0) * 65535)); }

// The attachment being drawn draws into this context (the shape renderer sees only the cairo_t).
thread_local CGContextRef drawingContext = nullptr;

// Pango calls this for each attachment character it shows, with cairo's current point at the
// character's left end on the baseline. The logical rectangle is relative to that point with y
// down, so its y is negative for an image that stands on the line. Nothing is drawn when Pango
// wants a path, or outside NSTextLayout::drawAtPoint, where drawingContext is null.
void drawShape(cairo_t* cr, PangoAttrShape* shape, gboolean doPath, gpointer) {
    if (doPath || !shape->data || !drawingContext) return;
    auto attachment = *static_cast<const NSTextAttachment::Ptr*>(shape->data);
    double x = 0, y = 0;
    cairo_get_current_point(cr, &x, &y);
    CGRect rect{{x + fromPango(shape->logical_rect.x), y + fromPango(shape->logical_rect.y)},
                {fromPango(shape->logical_rect.width), fromPango(shape->logical_rect.height)}};
    // Keeps a clip or transform set while the image is drawn from reaching the glyphs that follow
    // on the same cairo_t.
    cairo_save(cr);
    attachment->drawInRect(drawingContext, rect);
    cairo_restore(cr);
}

// The static initializer installs the shape renderer on the contexts of both directions once,
// before the first layout is made from either. This relies on PangoTextEngine handing out the same
// context for a direction on later calls; on another one, attachments would not be drawn.
PangoContext* layoutContext(bool rightToLeft) {
    static bool installed = [] {
        for (bool rtl : {false, true})
            pango_cairo_context_set_shape_renderer(PangoTextEngine::context(rtl), drawShape, nullptr, nullptr);
        return true;
    }();
    (void)installed;
    return PangoTextEngine::context(rightToLeft);
}

// One attribute run, in bytes of the working text, with what layout and drawing read from it.
struct Segment {
    // Half open. Segments are never empty, lie in text order and leave no gaps, which the binary
    // searches in segmentAt and bytesAt depend on.
    size_t begin = 0, end = 0;
    // The UTF-16 index of the segment's first character, so that conversions can count from here
    // and not from the start of the text.
    NSUInteger unitBegin = 0;
    UIFont::Ptr font;
    NSParagraphStyle::Ptr paragraphStyle;
    UIColor::Ptr foreground, background, underlineColor, strikethroughColor, strokeColor;
    NSInteger underline = 0, strikethrough = 0;
    CGFloat baselineOffset = 0, kern = 0, strokeWidth = 0, obliqueness = 0;
    NSTextAttachment::Ptr attachment;
    NSShadow::Ptr shadow;
};

// For "ab\ncd" the two paragraphs are {0, 2, 3} and {3, 5, 5}: a break belongs to the paragraph it
// ends, and the last one here has none.
struct Paragraph {
    size_t begin = 0, end = 0, breakEnd = 0;  // text, and text with its break
    NSParagraphStyle::Ptr style;
};

struct LineMetrics {
    CGFloat ascent = 0, descent = 0, leading = 0;
};

}  // namespace

struct NSTextLayout::Impl {
    NSAttributedString text;
    Container container;
    // Has the same byte length as the source even where breaks were replaced, so an offset means
    // the same place in both.
    std::string work;  // the text as laid out (line breaks as spaces on a single line)
    std::vector<Segment> segments;
    std::vector<Paragraph> paragraphs;
    // The records' layout and line pointers borrow from these, so no layout is released before the
    // Impl goes, not even one that truncateLast has replaced.
    std::vector<PangoLayout*> layouts;  // owned

    struct Record {
        PangoLayout* layout = nullptr;
        PangoLayoutLine* line = nullptr;
        size_t paragraph = 0;
        size_t base = 0;       // byte of the working text at the layout's byte 0
        size_t sourceEnd = 0;  // one past the last byte of the working text the layout shows
        size_t textEnd = 0;    // end of the line's own text (before any paragraph break)
        bool firstInParagraph = true, lastInParagraph = true;
        // In points. top is measured from the top of the text and baselineFromTop from the line's
        // own top. logicalX is where Pango's logical box starts within its line, and drawX is
        // where the line's origin must go for that box to land at the aligned x.
        CGFloat top = 0, height = 0, baselineFromTop = 0, width = 0, logicalX = 0, drawX = 0;
        LineMetrics metrics;
        bool rightToLeft = false, truncated = false;
    };
    std::vector<Record> records;
    std::vector<Line> lines;
    CGRect used = CGRectZero;
    // Set when text was dropped because the height or the number of lines ran out.
    bool leftOver = false;

    ~Impl() {
        // Releasing a layout also touches the Pango context it shares with other layouts, hence
        // the lock.
        std::lock_guard guard(PangoTextEngine::lock());
        for (auto* layout : layouts) g_object_unref(layout);
    }

    bool widthLimited() const { return isLimited(container.size.width); }
    bool heightLimited() const { return isLimited(container.size.height); }
    // A mode on the container, as a label sets it, replaces the line break mode of every paragraph
    // style.
    bool labelMode() const { return container.lineBreakMode.has_value(); }

    // Finds the last segment that begins at or before the byte: with segments at 0, 5 and 9, byte
    // 4 gives the first and byte 5 the second. A byte past the end gives the last one. There must
    // be at least one segment.
    const Segment& segmentAt(size_t byte) const {
        auto found = std::upper_bound(segments.begin(), segments.end(), byte,
                                      [](size_t b, const Segment& s) { return b < s.begin; });
        return found == segments.begin() ? segments.front() : *(found - 1);
    }
    // Adds the units between the segment's start and the byte to the segment's own index. A
    // two-byte "é" counts as one unit and a four-byte emoji as two. Bytes past the end count as
    // the end.
    NSUInteger unitsAt(size_t byte) const {
        if (segments.empty()) return 0;
        byte = std::min(byte, work.size());
        const Segment& s = segmentAt(byte);
        return s.unitBegin + TextUnits::utf16Length(std::string_view(work).substr(s.begin, byte - s.begin));
    }
    // The reverse of unitsAt: finds the segment by its unit index, then walks that segment's UTF-8
    // for the remaining units.
    size_t bytesAt(NSUInteger units) const {
        if (segments.empty()) return 0;
        auto found = std::upper_bound(segments.begin(), segments.end(), units,
                                      [](NSUInteger u, const Segment& s) { return u < s.unitBegin; });
        const Segment& s = found == segments.begin() ? segments.front() : *(found - 1);
        return s.begin + TextUnits::utf8Offset(std::string_view(work).substr(s.begin, s.end - s.begin),
                                               units - s.unitBegin);
    }

    void build();
    void buildSegments();
    void splitParagraphs();
    PangoAttrList* attributesFor(size_t begin, size_t end, size_t extraBytes) const;
    PangoLayout* makeLayout(size_t begin, size_t end, const std::string* replacement, size_t extraBytes,
                            const Paragraph& paragraph) const;
    LineMetrics measure(const Record& record) const;
    void finishRecord(Record& record) const;
    bool placeParagraph(size_t index, CGFloat& y, CGFloat& gap, NSInteger maxLines);
    void truncateLast(NSLineBreakMode mode);
    void align();
    size_t lineNearest(CGFloat y) const;
};

// ---- building ----

void NSTextLayout::Impl::buildSegments() {
    // The text's runs give their lengths in UTF-16 units; this turns them into byte ranges and
    // reads each run's attributes once, so that layout and drawing need no further dictionary
    // lookups.
    const std::string& source = text.string();
    work = source;
    size_t byte = 0;
    NSUInteger units = 0;
    for (const auto& run : text._runs) {
        Segment s;
        s.begin = byte;
        s.unitBegin = units;
        size_t length = TextUnits::utf8Offset(std::string_view(source).substr(byte), run.length);
        s.end = byte + length;
        // Counted again from the bytes really taken, not added from run.length: a run that ends
        // inside a surrogate pair would otherwise put units and bytes out of step for all the runs
        // after it.
        units += TextUnits::utf16Length(std::string_view(source).substr(byte, length));
        byte = s.end;
        if (s.end == s.begin) continue;  // a run inside a surrogate pair: the next run has the pair
        const NSAttributes& a = run.attributes;
        auto value = [&](const std::string& name) -> const NSAttributeValue* {
            auto found = a.find(name);
            return found == a.end() ? nullptr : &found->second;
        };
        auto number = [&](const std::string& name) {
            const auto* v = value(name);
            return v ? v->doubleValue() : 0.0;
        };
        // The second argument is always null; it is there for its type alone, from which T is
        // deduced.
        auto object = [&]<class T>(const std::string& name, T*) {
            const auto* v = value(name);
            return v ? v->objectAs<T>() : nullptr;
        };
        s.font = object(NSFontAttributeName, (UIFont*)nullptr);
        // From here on a segment's font is not null, and the code that measures and sets
        // attributes uses it without a check.
        if (!s.font) s.font = NSTextLayout::defaultFont();
        s.paragraphStyle = object(NSParagraphStyleAttributeName, (NSParagraphStyle*)nullptr);
        s.foreground = object(NSForegroundColorAttributeName, (UIColor*)nullptr);
        s.background = object(NSBackgroundColorAttributeName, (UIColor*)nullptr);
        s.underlineColor = object(NSUnderlineColorAttributeName, (UIColor*)nullptr);
        s.strikethroughColor = object(NSStrikethroughColorAttributeName, (UIColor*)nullptr);
        s.strokeColor = object(NSStrokeColorAttributeName, (UIColor*)nullptr);
        s.attachment = object(NSAttachmentAttributeName, (NSTextAttachment*)nullptr);
        s.shadow = object(NSShadowAttributeName, (NSShadow*)nullptr);
        if (const auto* v = value(NSUnderlineStyleAttributeName)) s.underline = v->integerValue();
        if (const auto* v = value(NSStrikethroughStyleAttributeName)) s.strikethrough = v->integerValue();
        s.baselineOffset = number(NSBaselineOffsetAttributeName);
        s.kern = number(NSKernAttributeName);
        s.strokeWidth = number(NSStrokeWidthAttributeName);
        s.obliqueness = number(NSObliquenessAttributeName);
        segments.push_back(std::move(s));
    }
    // Should the runs cover less than the text, the last segment takes the remaining bytes, so
    // that no byte is without one.
    if (!segments.empty()) segments.back().end = work.size();
}

// Must run after buildSegments and needs at least one segment, because every paragraph looks up
// its style there.
void NSTextLayout::Impl::splitParagraphs() {
    auto at = [&](size_t i) { return static_cast<unsigned char>(work[i]); };
    size_t n = work.size();
    // The text becomes one paragraph. Each break turns into a blank of equal byte length: "\r\n"
    // becomes two spaces, and the three bytes of U+2028 become the three of U+2002.
    if (container.singleLine) {
        // Keep the byte length of every break so offsets still match the text.
        for (size_t i = 0; i < n; ++i) {
            if (work[i] == '\n' || work[i] == '\r') {
                work[i] = ' ';
            } else if (at(i) == 0xE2 && i + 2 < n && at(i + 1) == 0x80 && (at(i + 2) == 0xA8 || at(i + 2) == 0xA9)) {
                work[i + 2] = char(0x82);  // U+2002 EN SPACE
            } else if (at(i) == 0xC2 && i + 1 < n && at(i + 1) == 0x85) {
                work[i + 1] = char(0xA0);  // U+00A0
            }
        }
        paragraphs.push_back({0, n, n, nullptr});
    } else {
        // U+2028 is left in the text here: Pango starts a new line at it inside the same
        // paragraph, so it brings line spacing and no paragraph spacing.
        size_t start = 0, i = 0;
        while (i < n) {
            size_t breakLength = 0;
            if (work[i] == '\n')
                breakLength = 1;
            else if (work[i] == '\r')
                breakLength = i + 1 < n && work[i + 1] == '\n' ? 2 : 1;
            else if (at(i) == 0xE2 && i + 2 < n && at(i + 1) == 0x80 && at(i + 2) == 0xA9)
                breakLength = 3;
            else if (at(i) == 0xC2 && i + 1 < n && at(i + 1) == 0x85)
                breakLength = 2;
            if (breakLength) {
                paragraphs.push_back({start, i, i + breakLength, nullptr});
                i += breakLength;
                start = i;
            } else {
                ++i;
            }
        }
        // A break at the very end opens no further paragraph: "a\n" is one paragraph, while
        // "a\n\n" is two, the second of them empty.
        if (start < n) paragraphs.push_back({start, n, n, nullptr});
    }
    for (auto& p : paragraphs) {
        // The style at the first byte holds for the whole paragraph, whatever later runs say. In
        // an empty paragraph that byte is the break itself.
        p.style = segmentAt(p.begin).paragraphStyle;
        if (!p.style) p.style = NSParagraphStyle::defaultParagraphStyle();
    }
}

// Builds Pango's attributes for the bytes from begin to end, with positions counted from begin:
// for begin 10, a segment from 8 to 14 covers 0 to 4. extraBytes is the length of text appended
// after end, which gets the attributes of the segment that reaches end. The caller owns the list.
PangoAttrList* NSTextLayout::Impl::attributesFor(size_t begin, size_t end, size_t extraBytes) const {
    PangoAttrList* list = pango_attr_list_new();
    auto add = [&](PangoAttribute* attribute, size_t from, size_t to) {
        attribute->start_index = guint(from);
        attribute->end_index = guint(to);
        pango_attr_list_insert(list, attribute);
    };
    // Without this, Pango may put a hyphen where it breaks a line inside a word.
    add(pango_attr_insert_hyphens_new(FALSE), 0, end - begin + extraBytes);
    for (const auto& s : segments) {
        if (s.end <= begin || s.begin >= end) continue;
        size_t from = std::max(s.begin, begin) - begin;
        size_t to = std::min(s.end, end) - begin + (s.end >= end ? extraBytes : 0);
        if (s.obliqueness != 0) {
            // The font's own description is shared, so the slant is set on a copy. The attribute
            // takes a copy of its own, which is why this one can be freed at once.
            PangoFontDescription* oblique = pango_font_description_copy(s.font->pangoDescription());
            pango_font_description_set_style(oblique, PANGO_STYLE_OBLIQUE);
            add(pango_attr_font_desc_new(oblique), from, to);
            pango_font_description_free(oblique);
        } else {
            add(pango_attr_font_desc_new(s.font->pangoDescription()), from, to);
        }
        // Asks the font for digits of equal width, so that changing numbers do not shift the text.
        if (s.font->usesMonospacedDigits()) add(pango_attr_font_features_new("tnum"), from, to);
        double rgba[4];
        // A stroke width above 0 means outline alone, so the fill has to be hidden even if no
        // colour was set. A negative width keeps the fill, and drawAtPoint adds the stroke over
        // it.
        if (s.foreground || s.strokeWidth > 0) {
            rgbaComponents(s.foreground, rgba);
            add(pango_attr_foreground_new(channel(rgba[0]), channel(rgba[1]), channel(rgba[2])), from, to);
            // A hollow stroke fills nothing; Pango reads an alpha of 0 as opaque, so use the least one.
            double alpha = s.strokeWidth > 0 ? 0 : rgba[3];
            if (alpha < 1) add(pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(alpha))), from, to);
        }
        if (s.background) {
            rgbaComponents(s.background, rgba);
            add(pango_attr_background_new(channel(rgba[0]), channel(rgba[1]), channel(rgba[2])), from, to);
            if (rgba[3] < 1) add(pango_attr_background_alpha_new(std::max<guint16>(1, channel(rgba[3]))), from, to);
        }
        // Only the low byte is looked at, and anything in it other than the double style is drawn
        // as a single line.
        if (s.underline & 0xFF) {
            add(pango_attr_underline_new((s.underline & 0xFF) == NSUnderlineStyleDouble ? PANGO_UNDERLINE_DOUBLE
                                                                                         : PANGO_UNDERLINE_SINGLE),
                from, to);
            if (s.underlineColor) {
                rgbaComponents(s.underlineColor, rgba);
                add(pango_attr_underline_color_new(channel(rgba[0]), channel(rgba[1]), channel(rgba[2])), from, to);
            }
        }
        if (s.strikethrough & 0xFF) {
            add(pango_attr_strikethrough_new(TRUE), from, to);
            if (s.strikethroughColor) {
                rgbaComponents(s.strikethroughColor, rgba);
                add(pango_attr_strikethrough_color_new(channel(rgba[0]), channel(rgba[1]), channel(rgba[2])), from, to);
            }
        }
        if (s.baselineOffset != 0) add(pango_attr_rise_new(toPango(s.baselineOffset)), from, to);
        if (s.kern != 0) add(pango_attr_letter_spacing_new(toPango(s.kern)), from, to);
        if (s.attachment) {
            CGRect bounds = s.attachment->layoutBounds();
            // Turns the attachment's y-up bounds into Pango's y-down rectangle around the
            // baseline: bounds of (0, -2, 10, 20) give y -18 and height 20, so the image reaches
            // from 18 above the baseline to 2 below it.
            PangoRectangle rect{0, toPango(-(bounds.origin.y + bounds.size.height)), toPango(bounds.size.width),
                                toPango(bounds.size.height)};
            // Each attachment character of the run stands for the attachment.
            for (size_t i = std::max(s.begin, begin); i + 3 <= std::min(s.end, end); ++i) {
                if (work.compare(i, 3, "\xEF\xBF\xBC") != 0) continue;
                // Each attribute owns a shared pointer on the heap. Pango may copy attributes, so
                // the first callback makes a new pointer and the second deletes one; the
                // attachment lives as long as any of the copies.
                auto* data = new NSTextAttachment::Ptr(s.attachment);
                add(pango_attr_shape_new_with_data(
                        &rect, &rect, data,
                        [](gconstpointer d) -> gpointer {
                            return new NSTextAttachment::Ptr(*static_cast<const NSTextAttachment::Ptr*>(d));
                        },
                        [](gpointer d) { delete static_cast<NSTextAttachment::Ptr*>(d); }),
                    i - begin, i - begin + 3);
                // Together with the loop's own step this passes over the three bytes of the
                // character.
                i += 2;
            }
        }
    }
    return list;
}

// Returns a layout the caller must own; both callers put it into layouts. A replacement must match
// the working text from begin to end byte for byte in length, followed by extraBytes more, or the
// attributes would land on the wrong characters.
PangoLayout* NSTextLayout::Impl::makeLayout(size_t begin, size_t end, const std::string* replacement, size_t extraBytes,
                                            const Paragraph& paragraph) const {
    NSWritingDirection direction = paragraph.style->baseWritingDirection();
    PangoLayout* layout = pango_layout_new(layoutContext(direction == NSWritingDirectionRightToLeft));
    // With a fixed direction the context's own applies, so detection has to be switched off or the
    // first strong character could overrule it.
    pango_layout_set_auto_dir(layout, direction == NSWritingDirectionNatural);
    // Gives Pango a font where no attribute can apply, as in an empty paragraph.
    pango_layout_set_font_description(layout, NSTextLayout::defaultFont()->pangoDescription());
    if (replacement)
        pango_layout_set_text(layout, replacement->data(), int(replacement->size()));
    else
        pango_layout_set_text(layout, work.data() + begin, int(end - begin));
    PangoAttrList* attributes = attributesFor(begin, end, extraBytes);
    pango_layout_set_attributes(layout, attributes);
    // The layout holds its own reference to the list.
    pango_attr_list_unref(attributes);
    return layout;
}

// Takes the line's height from the fonts that were asked for and not from Pango's extents, so a
// glyph that comes from a fallback font does not make its line taller. Each value is the largest
// among the runs and never below 0.
LineMetrics NSTextLayout::Impl::measure(const Record& record) const {
    LineMetrics m;
    bool any = false;
    auto addFont = [&](const Segment& s) {
        // An offset moves room from below the baseline to above it: ascender 10, descender -3 and
        // offset 2 give ascent 12 and descent 1.
        m.ascent = std::max(m.ascent, s.font->ascender() + s.baselineOffset);
        m.descent = std::max(m.descent, -s.font->descender() - s.baselineOffset);
        m.leading = std::max(m.leading, s.font->leading());
        any = true;
    };
    // An appended ellipsis lies past the source text; its run is held to the last byte shown and
    // so measured with that byte's segment.
    size_t last = record.sourceEnd > record.base ? record.sourceEnd - 1 : record.base;
    for (GSList* r = record.line->runs; r; r = r->next) {
        auto* run = static_cast<PangoGlyphItem*>(r->data);
        size_t byte = std::min(record.base + size_t(run->item->offset), last);
        const Segment& s = segmentAt(byte);
        bool isAttachment = s.attachment && run->item->length == 3 && byte + 3 <= work.size() &&
                            work.compare(byte, 3, "\xEF\xBF\xBC") == 0;
        if (isAttachment) {
            CGRect bounds = s.attachment->layoutBounds();
            m.ascent = std::max(m.ascent, bounds.origin.y + bounds.size.height + s.baselineOffset);
            m.descent = std::max(m.descent, -bounds.origin.y - s.baselineOffset);
            any = true;
        } else {
            addFont(s);
        }
    }
    // A line without runs, such as an empty paragraph, still gets the height of the font at its
    // start.
    if (!any) addFont(segmentAt(std::min(record.base + size_t(record.line->start_index), last)));
    return m;
}

// Height, baseline and width of a record's line (its position comes in align()).
void NSTextLayout::Impl::finishRecord(Record& record) const {
    const auto& style = *paragraphs[record.paragraph].style;
    record.metrics = measure(record);
    CGFloat leading = container.usesFontLeading ? record.metrics.leading : 0;
    CGFloat natural = record.metrics.ascent + record.metrics.descent + leading;
    CGFloat height = natural;
    if (style.lineHeightMultiple() > 0) height *= style.lineHeightMultiple();
    if (style.minimumLineHeight() > 0) height = std::max(height, style.minimumLineHeight());
    if (style.maximumLineHeight() > 0) height = std::min(height, style.maximumLineHeight());
    record.height = height;
    record.baselineFromTop = height - record.metrics.descent - leading;
    record.rightToLeft = record.line->resolved_dir == PANGO_DIRECTION_RTL;

    PangoRectangle logical;
    pango_layout_line_get_extents(record.line, nullptr, &logical);
    record.logicalX = fromPango(logical.x);
    record.width = fromPango(logical.width);
    size_t start = size_t(record.line->start_index), end = start + size_t(record.line->length);
    const char* bytes = pango_layout_get_text(record.layout);
    size_t visibleEnd = end;
    // The last line of a paragraph and right-to-left lines keep trailing spaces in their width.
    // For other lines the spaces would push centred or right-aligned text to the left.
    if (!record.lastInParagraph && !record.rightToLeft) {
        // Spaces at a soft break hang past the line's end.
        while (visibleEnd > start) {
            if (bytes[visibleEnd - 1] == ' ' || bytes[visibleEnd - 1] == '\t')
                visibleEnd -= 1;
            else if (visibleEnd - start >= 3 && std::string_view(bytes + visibleEnd - 3, 3) == "\xE3\x80\x80")
                visibleEnd -= 3;  // U+3000 IDEOGRAPHIC SPACE
            else
                break;
        }
        if (visibleEnd < end) {
            int x = 0;
            pango_layout_line_index_to_x(record.line, int(visibleEnd), FALSE, &x);
            // index_to_x counts from the line's origin, so the box's own start is taken off to
            // leave a width.
            record.width = fromPango(x) - record.logicalX;
        }
    }
    // A truncated line keeps the width Pango gave it, since its last visible character may be the
    // ellipsis and not the one found here.
    if (visibleEnd > start && !record.truncated) {
        // The platform's kern follows every character, the last one too.
        size_t lastChar = visibleEnd - 1;
        while (lastChar > start && (static_cast<unsigned char>(bytes[lastChar]) & 0xC0) == 0x80) --lastChar;
        size_t byte = std::min(record.base + lastChar, work.size() ? work.size() - 1 : 0);
        record.width += segmentAt(byte).kern;
    }
}

// Lays out one paragraph and appends a record for each line that fits. Returns false, with
// leftOver set, at the first line that does not. y is the bottom of the last line placed and gap
// the space due before the next; both carry over from one paragraph to the next.
bool NSTextLayout::Impl::placeParagraph(size_t index, CGFloat& y, CGFloat& gap, NSInteger maxLines) {
    const Paragraph& p = paragraphs[index];
    const auto& style = *p.style;
    CGFloat width = container.size.width;
    // The right edge of the lines. Without a width limit it is not used.
    CGFloat lineEnd = style.tailIndent() > 0 ? style.tailIndent() : width + style.tailIndent();
    CGFloat first = style.firstLineHeadIndent(), head = style.headIndent();

    PangoLayout* layout = makeLayout(p.begin, p.end, nullptr, 0, p);
    layouts.push_back(layout);

    NSLineBreakMode mode = labelMode() ? *container.lineBreakMode : style.lineBreakMode();
    bool wraps = false;
    PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
    if (widthLimited()) {
        if (container.singleLine) {
            if (labelMode()) ellipsize = ellipsizeMode(mode);
        } else if (labelMode()) {
            // One line allowed: lay the paragraph out on one line, truncated or clipped, at once.
            bool oneLine = maxLines == 1 && (isTruncating(mode) || mode == NSLineBreakByClipping);
            // A label that may have several lines wraps even in a truncating mode; the ellipsis
            // then comes from truncateLast, once it is known which line is the last.
            wraps = !oneLine;
            if (oneLine) ellipsize = ellipsizeMode(mode);
        } else {
            // Outside label mode a truncating or clipping style gives each paragraph a single
            // line.
            wraps = mode == NSLineBreakByWordWrapping || mode == NSLineBreakByCharWrapping;
            if (!wraps) ellipsize = ellipsizeMode(mode);
        }
    }
    if (wraps) {
        // The width is that of the less indented kind of line. It is at least 1 because Pango
        // takes a negative width as no limit.
        pango_layout_set_width(layout, std::max(1, toPango(lineEnd - std::min(first, head))));
        pango_layout_set_indent(layout, toPango(first - head));
        // Word wrapping still breaks inside a word that is too long for a whole line.
        pango_layout_set_wrap(layout, mode == NSLineBreakByCharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
        if (style.alignment() == NSTextAlignmentJustified) pango_layout_set_justify(layout, TRUE);
    } else if (ellipsize != PANGO_ELLIPSIZE_NONE) {
        pango_layout_set_width(layout, std::max(1, toPango(lineEnd - first)));
        pango_layout_set_ellipsize(layout, ellipsize);
    }

    // True only if Pango really cut something, not merely because an ellipsize mode is set. Width,
    // indent and mode must be final by now, as changing them later would discard the lines the
    // records point to.
    bool ellipsized = pango_layout_is_ellipsized(layout);
    GSList* pangoLines = pango_layout_get_lines_readonly(layout);
    bool firstLine = true;
    for (GSList* l = pangoLines; l; l = l->next) {
        Record record;
        record.layout = layout;
        record.line = static_cast<PangoLayoutLine*>(l->data);
        record.paragraph = index;
        record.base = p.begin;
        record.sourceEnd = p.end;
        record.textEnd = p.begin + size_t(record.line->start_index + record.line->length);
        record.firstInParagraph = firstLine;
        record.lastInParagraph = l->next == nullptr;
        record.truncated = ellipsized;
        if (!wraps && widthLimited() && !ellipsized) {
            PangoRectangle logical;
            pango_layout_line_get_extents(record.line, nullptr, &logical);
            // A line that neither wraps nor has an ellipsis counts as truncated when it runs past
            // its edge. The small tolerance absorbs rounding from Pango's units.
            record.truncated = fromPango(logical.width) > lineEnd - first + 1e-6;  // clipped
        }
        // Has to come before the limits are checked, since it sets the height they are checked
        // against.
        finishRecord(record);
        // The first line starts at 0, whatever spacing has been gathered.
        CGFloat top = records.empty() ? 0 : y + gap;
        bool overLines = maxLines > 0 && NSInteger(records.size()) >= maxLines;
        bool overHeight = heightLimited() && !records.empty() && top + record.height > container.size.height + 1e-6;
        if (overLines || overHeight) {
            leftOver = true;
            return false;
        }
        record.top = top;
        y = top + record.height;
        // Replaces the gap just used. build() adds the paragraph spacing to it if this was the
        // paragraph's last line.
        gap = style.lineSpacing();
        records.push_back(record);
        firstLine = false;
    }
    return true;
}

// Lays out the last line again, from its first byte to the end of its paragraph, as a single line,
// so that Pango sees all the text it has to shorten and can also cut at the head or in the middle.
// The record is changed in place and keeps its top. There must be at least one record.
void NSTextLayout::Impl::truncateLast(NSLineBreakMode mode) {
    Record& record = records.back();
    const Paragraph& p = paragraphs[record.paragraph];
    const auto& style = *p.style;
    size_t start = record.base + size_t(record.line->start_index);
    std::string rest = work.substr(start, p.end - start);
    bool hadSeparator = false;
    // Line separators would start new lines in the fresh layout, so they become spaces of the same
    // three bytes. They are remembered because text after them must not seem to continue this
    // line.
    for (size_t i = 0; i + 2 < rest.size(); ++i)
        if (rest.compare(i, 3, "\xE2\x80\xA8") == 0) rest[i + 2] = char(0x82), hadSeparator = true;  // U+2002
    bool moreAfter = record.paragraph + 1 < paragraphs.size();
    // If the rest of the paragraph fits, Pango adds no ellipsis although more paragraphs follow.
    // One is appended for that case: "One" before a hidden "Two" is shown as "One…".
    bool force = mode == NSLineBreakByTruncatingTail && (moreAfter || hadSeparator);
    if (force) rest += Ellipsis;

    // The 3 is the ellipsis's length in UTF-8.
    PangoLayout* layout = makeLayout(start, p.end, &rest, force ? 3 : 0, p);
    layouts.push_back(layout);
    CGFloat lineEnd = style.tailIndent() > 0 ? style.tailIndent() : container.size.width + style.tailIndent();
    CGFloat head = record.firstInParagraph ? style.firstLineHeadIndent() : style.headIndent();
    // With clipping no width is set, so the line runs on past the edge and does not stop at a word
    // break.
    if (isTruncating(mode) && widthLimited()) {
        pango_layout_set_width(layout, std::max(1, toPango(lineEnd - head)));
        pango_layout_set_ellipsize(layout, ellipsizeMode(mode));
    }
    record.layout = layout;
    record.line = pango_layout_get_line_readonly(layout, 0);
    // The new layout begins at the line, not at the paragraph, so base must move with it or every
    // later index conversion would be off.
    record.base = start;
    record.sourceEnd = p.end;
    record.textEnd = p.end;
    // Makes align() give the line the whole rest of the paragraph, its break included.
    record.lastInParagraph = true;
    record.truncated = true;
    finishRecord(record);
}

void NSTextLayout::Impl::align() {
    CGFloat reference = container.size.width;
    if (!widthLimited()) {
        reference = 0;
        for (const auto& r : records) {
            const auto& style = *paragraphs[r.paragraph].style;
            CGFloat head = r.firstInParagraph ? style.firstLineHeadIndent() : style.headIndent();
            reference = std::max(reference, head + r.width);
        }
    }
    CGFloat minX = std::numeric_limits<CGFloat>::infinity(), maxX = 0;
    for (auto& r : records) {
        const auto& style = *paragraphs[r.paragraph].style;
        CGFloat head = r.firstInParagraph ? style.firstLineHeadIndent() : style.headIndent();
        CGFloat tail = style.tailIndent();
        // Without a width limit a negative tail indent has no margin to count from and is left
        // out.
        CGFloat lineEnd = tail > 0 ? tail : reference + (widthLimited() ? tail : 0);
        // Negative for a line wider than its room; when centred, such a line sticks out equally on
        // both sides.
        CGFloat room = lineEnd - head - r.width;
        NSTextAlignment alignment = style.alignment();
        if (alignment == NSTextAlignmentNatural || alignment == NSTextAlignmentJustified)
            alignment = r.rightToLeft ? NSTextAlignmentRight : NSTextAlignmentLeft;
        CGFloat x = head;
        if (alignment == NSTextAlignmentCenter) x += room / 2;
        if (alignment == NSTextAlignmentRight) x += room;
        r.drawX = x - r.logicalX;
        Line line;
        line.rect = {{x, r.top}, {r.width, r.height}};
        line.baseline = r.top + r.baselineFromTop;
        line.ascent = r.metrics.ascent;
        line.descent = r.metrics.descent;
        size_t lineStart = r.base + size_t(r.line->start_index);
        // A truncated last line stands for the rest of its paragraph (it is always the paragraph's last).
        size_t lineEndByte = r.lastInParagraph ? paragraphs[r.paragraph].breakEnd
                                               : r.base + size_t(r.line->start_index + r.line->length);
        // For "ab\ncd" the first line's range is {0, 3}, the break included, so the ranges of the
        // lines placed follow on from each other.
        NSUInteger from = unitsAt(lineStart);
        line.range = {from, unitsAt(lineEndByte) - from};
        line.truncated = r.truncated;
        lines.push_back(line);
        // A left-aligned line counts from 0, so its indent is part of the used width: indent 20
        // and text 80 wide use 100. Other lines count from where they start.
        minX = std::min(minX, alignment == NSTextAlignmentLeft ? 0 : x);
        maxX = std::max(maxX, x + r.width);
    }
    // Without records minX is still infinite and there is no last line; used stays zero.
    if (records.empty()) return;
    if (widthLimited()) maxX = std::min(maxX, container.size.width);
    const Record& last = records.back();
    used = {{minX, 0}, {std::max<CGFloat>(0, maxX - minX), last.top + last.height}};
}

// The order matters: paragraphs look up their style in the segments, truncation needs the records,
// and align() needs both in their final state. The lock is taken here once, and the steps called
// from here do not take it themselves.
void NSTextLayout::Impl::build() {
    std::lock_guard guard(PangoTextEngine::lock());
    buildSegments();
    // Empty text leaves no lines and a zero size, which the queries below allow for.
    if (segments.empty()) return;
    splitParagraphs();
    // 0 means any number of lines, and a negative number is read the same way.
    NSInteger maxLines = std::max<NSInteger>(0, container.maximumNumberOfLines);
    CGFloat y = 0, gap = 0;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        // Comes on top of the line spacing left by the paragraph before: line spacing 2, spacing
        // after 10 and spacing before 5 put 17 between the two.
        if (i > 0) gap += paragraphs[i - 1].style->paragraphSpacing() + paragraphs[i].style->paragraphSpacingBefore();
        if (!placeParagraph(i, y, gap, maxLines)) break;
        // The limit can be reached exactly at the end of a paragraph. placeParagraph saw no line
        // too many then, but the paragraphs that follow are still left over.
        if (i + 1 < paragraphs.size() && maxLines > 0 && NSInteger(records.size()) >= maxLines) {
            leftOver = true;
            break;
        }
    }
    if (leftOver && !records.empty()) {
        const auto& style = *paragraphs[records.back().paragraph].style;
        // A label's own mode decides; otherwise the style's mode if it truncates, else the tail.
        // With neither a label mode nor truncatesLastVisibleLine, the lines that do not fit are
        // simply absent.
        std::optional<NSLineBreakMode> mode;
        if (labelMode())
            mode = *container.lineBreakMode;
        else if (container.truncatesLastVisibleLine)
            mode = isTruncating(style.lineBreakMode()) ? style.lineBreakMode() : NSLineBreakByTruncatingTail;
        if (mode && (isTruncating(*mode) || (labelMode() && *mode == NSLineBreakByClipping))) truncateLast(*mode);
    }
    align();
}

// ---- NSTextLayout ----

UIFont::Ptr NSTextLayout::defaultFont() {
    static const UIFont::Ptr font = UIFont::fontWithName("Helvetica", 12);
    return font;
}

NSTextLayout::NSTextLayout() : _impl(std::make_unique<Impl>()) {}

NSTextLayout::NSTextLayout(const NSAttributedString& text, const Container& container) : _impl(std::make_unique<Impl>()) {
    _impl->text = text;
    _impl->container = container;
    _impl->build();
}

// Defined here because Impl is a complete type only in this file, and the unique_ptr needs that to
// delete it.
NSTextLayout::~NSTextLayout() = default;
// The source is left without an Impl and can then only be destroyed or assigned to, since the
// accessors do not check for one.
NSTextLayout::NSTextLayout(NSTextLayout&&) noexcept = default;
NSTextLayout& NSTextLayout::operator=(NSTextLayout&&) noexcept = default;

const NSAttributedString& NSTextLayout::text() const { return _impl->text; }
const NSTextLayout::Container& NSTextLayout::container() const { return _impl->container; }
// The size alone: for centred or right-aligned lines usedRect may begin to the right of 0.
CGSize NSTextLayout::usedSize() const { return _impl->used.size; }
CGRect NSTextLayout::usedRect() const { return _impl->used; }
const std::vector<NSTextLayout::Line>& NSTextLayout::lines() const { return _impl->lines; }
CGFloat NSTextLayout::firstBaseline() const { return _impl->lines.empty() ? 0 : _impl->lines.front().baseline; }
CGFloat NSTextLayout::lastBaseline() const { return _impl->lines.empty() ? 0 : _impl->lines.back().baseline; }

// True for dropped text as well as for a line that was shortened or clipped; fittingScale takes
// this as its sign that the text does not fit.
bool NSTextLayout::isTruncated() const {
    if (_impl->leftOver) return true;
    for (const auto& line : _impl->lines)
        if (line.truncated) return true;
    return false;
}

CGRect NSTextLayout::inkRect() const {
    std::lock_guard guard(PangoTextEngine::lock());
    CGRect ink = CGRectNull;
    for (size_t i = 0; i < _impl->records.size(); ++i) {
        const auto& r = _impl->records[i];
        PangoRectangle rect;
        pango_layout_line_get_extents(r.line, &rect, nullptr);
        // Lines without visible glyphs, such as blank ones, do not widen the result. If all lines
        // are like that, the result is the null rectangle.
        if (rect.width <= 0 || rect.height <= 0) continue;
        // Pango measures ink from the line's origin on the baseline, so drawX and the baseline
        // turn it into layout coordinates.
        CGRect box{{r.drawX + fromPango(rect.x), _impl->lines[i].baseline + fromPango(rect.y)},
                   {fromPango(rect.width), fromPango(rect.height)}};
        ink = CGRectUnion(ink, box);
    }
    return ink;
}

namespace {

// The byte after the composed character that starts at byte index of the layout.
int nextCursorByte(PangoLayout* layout, int index) {
    const char* text = pango_layout_get_text(layout);
    int length = int(strlen(text));
    if (index >= length) return length;
    const PangoLogAttr* attrs = nullptr;
    int count = 0;
    attrs = pango_layout_get_log_attrs_readonly(layout, &count);
    // Pango's log attributes are indexed by character and not by byte, so both positions are
    // advanced together.
    long offset = g_utf8_pointer_to_offset(text, text + index);
    const char* p = text + index;
    // Moves at least one character, then on over those where no cursor may stand: from an "e"
    // followed by U+0301 it goes from byte 0 to byte 3.
    do {
        p = g_utf8_next_char(p);
        ++offset;
    } while (*p && offset < count && !attrs[offset].is_cursor_position);
    return int(std::min<long>(p - text, length));
}

}  // namespace

// The border between two lines is the middle of the gap between them: with one ending at 20 and
// the next starting at 30, y 24 gives the upper and 25 the lower. Points above or below the text
// give the first or last line. lines must not be empty.
size_t NSTextLayout::Impl::lineNearest(CGFloat y) const {
    size_t i = 0;
    while (i + 1 < lines.size()) {
        CGFloat bottom = lines[i].rect.origin.y + lines[i].rect.size.height;
        if (y < (bottom + lines[i + 1].rect.origin.y) / 2) break;
        ++i;
    }
    return i;
}

// Finds the caret position nearest to the point, so a hit on the far half of a character gives the
// index after it.
NSUInteger NSTextLayout::closestIndexToPoint(CGPoint point) const {
    std::lock_guard guard(PangoTextEngine::lock());
    if (_impl->records.empty()) return 0;
    const auto& r = _impl->records[_impl->lineNearest(point.y)];
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(r.line, toPango(point.x - r.drawX), &index, &trailing);
    if (trailing) index = nextCursorByte(r.layout, index);
    // textEnd leaves out the paragraph break, so a point to the right of a line puts the caret
    // before the break and not on the next line. The clamp also brings hits on an appended
    // ellipsis back into the text.
    size_t byte = std::clamp(r.base + size_t(index), r.base + size_t(r.line->start_index), r.textEnd);
    return _impl->unitsAt(byte);
}

// Finds the character at the point whichever half was hit, so the trailing result is ignored. The
// index is held to the last character of the text.
NSUInteger NSTextLayout::characterIndexAtPoint(CGPoint point) const {
    std::lock_guard guard(PangoTextEngine::lock());
    if (_impl->records.empty()) return 0;
    const auto& r = _impl->records[_impl->lineNearest(point.y)];
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(r.line, toPango(point.x - r.drawX), &index, &trailing);
    size_t byte = std::min(r.base + size_t(index), r.sourceEnd);
    return std::min(_impl->unitsAt(byte), _impl->text.length() ? _impl->text.length() - 1 : 0);
}

CGRect NSTextLayout::rectForCharacterAtIndex(NSUInteger index) const {
    std::lock_guard guard(PangoTextEngine::lock());
    if (index >= _impl->text.length()) return CGRectNull;
    size_t byte = _impl->bytesAt(index);
    for (size_t i = 0; i < _impl->records.size(); ++i) {
        const auto& r = _impl->records[i];
        size_t start = r.base + size_t(r.line->start_index);
        // Paragraph breaks lie past every line's textEnd, as does text that was left over, so both
        // end in the null rectangle.
        if (byte < start || byte >= r.textEnd) continue;
        int local = int(byte - r.base), x0 = 0, x1 = 0;
        // The leading and trailing edges of the character. In right-to-left text the trailing edge
        // is the left one, hence the minimum and the absolute difference below.
        pango_layout_line_index_to_x(r.line, local, FALSE, &x0);
        pango_layout_line_index_to_x(r.line, local, TRUE, &x1);
        const CGRect& lineRect = _impl->lines[i].rect;
        return {{r.drawX + fromPango(std::min(x0, x1)), lineRect.origin.y},
                {fromPango(std::abs(x1 - x0)), lineRect.size.height}};
    }
    return CGRectNull;
}

CGRect NSTextLayout::caretRectForIndex(NSUInteger index) const {
    std::lock_guard guard(PangoTextEngine::lock());
    const auto& records = _impl->records;
    if (records.empty()) return CGRectZero;
    // An index equal to the length is valid here: it is the caret after the last character.
    index = std::min(index, _impl->text.length());
    size_t byte = _impl->bytesAt(index);
    const Impl::Record* chosen = nullptr;
    size_t line = 0;
    for (size_t i = 0; i < records.size() && !chosen; ++i) {
        const auto& r = records[i];
        size_t start = r.base + size_t(r.line->start_index);
        // At a soft break the byte is both the end of one line and the start of the next. Looking
        // for a line that contains it comes first, so the caret goes to the start of the lower
        // line.
        if (byte >= start && byte < r.textEnd) chosen = &r, line = i;
    }
    // Reached for a caret at the end of a paragraph, just before its break.
    for (size_t i = 0; i < records.size() && !chosen; ++i)
        if (byte == records[i].textEnd) chosen = &records[i], line = i;
    // After a final break, or in text that is not shown, the caret stays at the end of the last
    // line. byte has to move too, since it would lie outside that line.
    if (!chosen) chosen = &records.back(), line = records.size() - 1, byte = chosen->textEnd;
    int x = 0;
    pango_layout_line_index_to_x(chosen->line, int(byte - chosen->base), FALSE, &x);
    const CGRect& lineRect = _impl->lines[line].rect;
    return {{chosen->drawX + fromPango(x), lineRect.origin.y}, {0, lineRect.size.height}};
}

// Draws with the top left of the layout at origin. Each line is done in three passes: shadows,
// then Pango's own drawing of glyphs, backgrounds, decorations and attachments, then strokes on
// top.
void NSTextLayout::drawAtPoint(CGContextRef context, CGPoint origin) const {
    if (!context || _impl->records.empty()) return;
    std::lock_guard guard(PangoTextEngine::lock());
    cairo_t* cr = context->cairo();
    CGContextRef previous = drawingContext;
    // drawShape finds its target here, so it must be set before the first line is shown. The
    // earlier value is put back at the end so that the pointer does not outlast this call.
    drawingContext = context;
    cairo_save(cr);
    for (size_t i = 0; i < _impl->records.size(); ++i) {
        const auto& r = _impl->records[i];
        double x = origin.x + r.drawX, y = origin.y + _impl->lines[i].baseline;
        // Shadows under the glyphs, strokes over them, run by run.
        auto eachRun = [&](auto&& body) {
            // Pango lists the runs from left to right, so adding up their widths gives each run's
            // start.
            double runX = x;
            size_t last = r.sourceEnd > r.base ? r.sourceEnd - 1 : r.base;
            for (GSList* l = r.line->runs; l; l = l->next) {
                auto* run = static_cast<PangoGlyphItem*>(l->data);
                const Segment& s = _impl->segmentAt(std::min(r.base + size_t(run->item->offset), last));
                body(run, s, runX);
                runX += fromPango(pango_glyph_string_get_width(run->glyphs));
            }
        };
        eachRun([&](PangoGlyphItem* run, const Segment& s, double runX) {
            // A run without a font has no glyph outlines to fill.
            if (!s.shadow || !run->item->analysis.font) return;
            double rgba[4];
            auto color = s.shadow->shadowColor() ? s.shadow->shadowColor() : UIColor::colorWithWhite(0, 1.0 / 3);
            rgbaComponents(color, rgba);
            cairo_new_path(cr);
            cairo_move_to(cr, runX + s.shadow->shadowOffset().width,
                          y + s.shadow->shadowOffset().height - fromPango(run->y_offset));
            pango_cairo_glyph_string_path(cr, run->item->analysis.font, run->glyphs);
            cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3]);
            cairo_fill(cr);
        });
        cairo_new_path(cr);
        // The colour for glyphs without a foreground attribute; the shadow pass has just changed
        // the source.
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout_line(cr, r.line);
        eachRun([&](PangoGlyphItem* run, const Segment& s, double runX) {
            if (s.strokeWidth == 0 || !run->item->analysis.font) return;
            double rgba[4];
            rgbaComponents(s.strokeColor ? s.strokeColor : s.foreground, rgba);
            cairo_new_path(cr);
            // y_offset counts upwards while cairo's y grows downwards, hence the minus; it keeps
            // the stroke on glyphs moved off the baseline.
            cairo_move_to(cr, runX, y - fromPango(run->y_offset));
            pango_cairo_glyph_string_path(cr, run->item->analysis.font, run->glyphs);
            cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3]);
            cairo_set_line_width(cr, std::fabs(s.strokeWidth) * s.font->pointSize() / 100);
            cairo_stroke(cr);
        });
    }
    cairo_restore(cr);
    drawingContext = previous;
}

// Text higher than the rectangle sticks out equally at both ends: 40 in 30 starts 5 above the top.
// The horizontal place comes from the layout's own alignment and not from the rectangle's width.
void NSTextLayout::drawVerticallyCentredInRect(CGContextRef context, CGRect rect) const {
    drawAtPoint(context, {rect.origin.x, rect.origin.y + (rect.size.height - usedSize().height) / 2});
}

// Scales the fonts alone; kern, indents, spacing and attachments keep their sizes.
NSAttributedString NSTextLayout::textScaledBy(const NSAttributedString& text, CGFloat scale) {
    NSMutableAttributedString scaled(text);
    text.enumerateAttribute(NSFontAttributeName, NSMakeRange(0, text.length()), 0,
                            [&](const NSAttributeValue& value, NSRange range, bool*) {
                                auto font = value.objectAs<UIFont>();
                                // Runs without a font get the default one explicitly, or they
                                // would stay at 12 points while the rest shrinks.
                                if (!font) font = defaultFont();
                                scaled.addAttribute(NSFontAttributeName, font->fontWithSize(font->pointSize() * scale), range);
                            });
    return scaled;
}

// Searches by halving for the largest scale at which nothing is truncated, on the assumption that
// text which fits at one scale fits at every smaller one. Each try lays out the whole text again.
// A minimum that is not between 0 and 1 means no shrinking.
CGFloat NSTextLayout::fittingScale(const NSAttributedString& text, const Container& container, CGFloat minimumScale) {
    if (!(minimumScale > 0) || minimumScale >= 1) return 1;
    auto fits = [&](CGFloat scale) {
        NSTextLayout layout(scale == 1 ? text : textScaledBy(text, scale), container);
        return !layout.isTruncated();
    };
    if (fits(1)) return 1;
    // Returned although the text does not fit even there; the caller's layout at this scale is
    // then truncated.
    if (!fits(minimumScale)) return minimumScale;
    CGFloat low = minimumScale, high = 1;
    // low always fits and high never does, so low is the result. From a minimum of 0.5 it takes
    // nine halvings to come within 0.001.
    while (high - low > 0.001) {
        CGFloat middle = (low + high) / 2;
        (fits(middle) ? low : high) = middle;
    }
    return low;
}
