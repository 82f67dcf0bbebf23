/*
 * Keeps a label's content as one attributed string, with the font, colour and alignment fields in
 * step, and lays it out for drawing or measuring. Content setters end in contentChanged, which
 * forgets the remembered size, asks for a redraw and, where the size may differ, invalidates the
 * intrinsic size; highlight, enabled and shadow setters only ask for a redraw. Layouts are made
 * from what textForDrawing returns. While _plainText holds, sizes and layouts can come from two
 * process-wide caches instead of a new layout.
 */
#include "UIKit/UILabel.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UIKit/NSShadow.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

namespace {
// A finite extent that stands for "no limit" when measuring.
constexpr CGFloat kUnlimitedLabelExtent = 1e6;

UIFont::Ptr defaultLabelFont() { return UIFont::systemFontOfSize(17); }

UIColor::Ptr disabledTextColor() {
    static const auto color = UIColor::colorWithWhite(0.56, 1);
    return color;
}

// Replaces every colour of the text (foreground) by one colour.
NSAttributedString recoloured(const NSAttributedString& text, const UIColor::Ptr& color) {
    NSMutableAttributedString result(text);
    result.addAttribute(NSForegroundColorAttributeName, color, NSMakeRange(0, text.length()));
    return result;
}
// Sizes and drawn layouts of plain texts, shared by every label: pages build many labels of the same few
// texts, and measuring or laying out one takes a Pango layout. A plain text's layout follows from what
// the key holds alone (the colour, as resolved now, only where it is drawn; measuring leaves it unset).
struct PlainKey {
    std::string text;
    size_t textHash = 0;
    UIFont::Ptr font;
    std::optional<CGColor> color;
    NSTextAlignment alignment;
    NSInteger lines;
    NSLineBreakMode mode;
    CGSize bounds;
};
// A lookup of the label's own text and font: every label measured or drawn asks, and most find their
// entry, so the text is copied only into a key that is added, and entries of other texts are passed
// over by the text's hash.
struct PlainProbe {
    // The view and the font reference borrow from the label, so a probe must not outlive the call
    // that built it; key() makes the owning copy.
    std::string_view text;
    size_t textHash;
    const UIFont::Ptr& font;
    std::optional<CGColor> color;
    NSTextAlignment alignment;
    NSInteger lines;
    NSLineBreakMode mode;
    CGSize bounds;
    // The hash is compared first, to pass over most other texts cheaply. Fonts match by pointer or
    // by isEqual, so separate but equal font objects share an entry. Two unset colours compare
    // equal, which lets measurements match whatever the label's colour.
    bool matches(const PlainKey& o) const {
        return textHash == o.textHash && text == o.text && alignment == o.alignment && lines == o.lines &&
               mode == o.mode && bounds == o.bounds && (font == o.font || font->isEqual(o.font)) && color == o.color;
    }
    PlainKey key() const { return {std::string(text), textHash, font, color, alignment, lines, mode, bounds}; }
};
PlainProbe plainProbe(const std::string& text, const UIFont::Ptr& font, std::optional<CGColor> color,
                      NSTextAlignment alignment, NSInteger lines, NSLineBreakMode mode, CGSize bounds) {
    return {text, std::hash<std::string_view>{}(text), font, color, alignment, lines, mode, bounds};
}
template <class Value>
class PlainCache {
public:
    // The pointer leads into the vector and is good only until the next add, which may reallocate
    // it or overwrite the entry. Callers copy what they need first.
    const Value* find(const PlainProbe& probe) const {
        for (auto& entry : _entries)
            if (probe.matches(entry.first)) return &entry.second;
        return nullptr;
    }
    // Does not look for an equal key, so call it only after find has missed. Once 64 entries exist
    // they are replaced in the order they were added: the 65th goes into slot 0, the 66th into
    // slot 1. A hit does not renew an entry.
    void add(const PlainProbe& probe, Value value) {
        if (_entries.size() < kCapacity) _entries.emplace_back(probe.key(), std::move(value));
        else _entries[_next++ % kCapacity] = {probe.key(), std::move(value)};
    }

private:
    static constexpr size_t kCapacity = 64;
    std::vector<std::pair<PlainKey, Value>> _entries;
    size_t _next = 0;
};
PlainCache<CGSize>& plainMeasures() {
    static PlainCache<CGSize> measures;
    return measures;
}
// Holds shared pointers, so a layout being drawn stays alive even if its entry is replaced.
PlainCache<std::shared_ptr<const NSTextLayout>>& plainLayouts() {
    static PlainCache<std::shared_ptr<const NSTextLayout>> layouts;
    return layouts;
}
}  // namespace

void UILabel::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // Set before any text arrives, because setText builds its attributes from these fields.
    _font = defaultLabelFont();
    _textColor = UIColor::labelColor();
    setUserInteractionEnabled(false);
    setOpaque(false);
    // Wrapping and vertical centring depend on the bounds, so a resize has to draw again instead
    // of stretching the old picture.
    setContentMode(UIViewContentModeRedraw);
}

UILabel::Ptr UILabel::labelWithFrame(CGRect frame) {
    auto label = NSAlloc<UILabel>();
    label->initWithFrame(frame);
    return label;
}

UILabel::~UILabel() = default;

// Content.

NSAttributes UILabel::baseAttributes() const {
    return NSPlainTextAttributes(_font, _textColor, _textAlignment);
}

void UILabel::setText(const std::string& text) {
    NSAttributedString plain(text, baseAttributes());
    // Compares attributes as well as characters, so setting the same string over styled text still
    // brings it back to the label's own font, colour and alignment.
    if (plain == _attributedText) return;
    _attributedText = std::move(plain);
    _plainText = true;
    contentChanged();
}

void UILabel::setAttributedText(const NSAttributedString& text) {
    if (text == _attributedText) return;
    _attributedText = text;
    _plainText = false;
    // The label takes over the first character's font, colour and alignment where present; an
    // empty text or a missing attribute leaves the field as it was. Later characters without a
    // font then draw in the first one's, since textForDrawing fills gaps from these fields.
    if (text.length() > 0) {
        NSAttributes first = text.attributesAtIndex(0);
        if (auto it = first.find(NSFontAttributeName); it != first.end())
            if (auto font = it->second.objectAs<UIFont>()) _font = font;
        if (auto it = first.find(NSForegroundColorAttributeName); it != first.end())
            if (auto color = it->second.objectAs<UIColor>()) _textColor = color;
        if (auto it = first.find(NSParagraphStyleAttributeName); it != first.end())
            if (auto style = it->second.objectAs<NSParagraphStyle>()) _textAlignment = style->alignment();
    }
    contentChanged();
}

void UILabel::applyToWholeText(const NSAttributedStringKey& key, const NSAttributeValue& value) {
    // An empty text has no characters to carry the attribute. The label's field keeps the value,
    // and the next setText applies it.
    if (_attributedText.length() == 0) return;
    NSMutableAttributedString text(_attributedText);
    text.addAttribute(key, value, NSMakeRange(0, text.length()));
    _attributedText = text;
}

void UILabel::setFont(UIFont::Ptr font) {
    if (!font) font = defaultLabelFont();
    if (font->isEqual(_font)) return;
    _font = std::move(font);
    // A plain text stays plain here: its font changes everywhere, and the cache keys read the same
    // _font.
    applyToWholeText(NSFontAttributeName, _font);
    contentChanged();
}

void UILabel::setTextColor(UIColor::Ptr color) {
    if (!color) color = UIColor::labelColor();
    if (color->isEqual(_textColor)) return;
    _textColor = std::move(color);
    applyToWholeText(NSForegroundColorAttributeName, _textColor);
    // Colour does not alter the size, so the intrinsic size stays valid and no new layout pass is
    // asked for.
    contentChanged(false);
}

void UILabel::setTextAlignment(NSTextAlignment alignment) {
    if (alignment == _textAlignment) return;
    _textAlignment = alignment;
    if (_attributedText.length() > 0) {
        // Each paragraph style keeps its other settings; the alignment changes everywhere.
        NSMutableAttributedString text(_attributedText);
        // Walks the stored text while editing a copy, so the ranges being enumerated do not shift
        // underneath.
        _attributedText.enumerateAttribute(
            NSParagraphStyleAttributeName, NSMakeRange(0, text.length()), 0,
            [&](const NSAttributeValue& value, NSRange range, bool*) {
                auto old = value.objectAs<NSParagraphStyle>();
                // Edits a copy, since the style object may be shared with other texts. Ranges
                // without a style start from the default one.
                auto style = (old ? old : NSParagraphStyle::defaultParagraphStyle())->mutableCopy();
                style->setAlignment(alignment);
                text.addAttribute(NSParagraphStyleAttributeName, std::shared_ptr<NSParagraphStyle>(style), range);
            });
        _attributedText = text;
    }
    contentChanged(false);
}

void UILabel::setNumberOfLines(NSInteger lines) {
    // Negative counts become 0, meaning unlimited. This also keeps -1 free as the "nothing
    // measured" mark in _measuredLines.
    if (lines < 0) lines = 0;
    if (lines == _numberOfLines) return;
    _numberOfLines = lines;
    contentChanged();
}

void UILabel::setLineBreakMode(NSLineBreakMode mode) {
    if (mode == _lineBreakMode) return;
    _lineBreakMode = mode;
    contentChanged();
}

void UILabel::setAdjustsFontSizeToFitWidth(bool adjusts) {
    if (adjusts == _adjustsFontSizeToFitWidth) return;
    _adjustsFontSizeToFitWidth = adjusts;
    contentChanged(false);
}

void UILabel::setMinimumScaleFactor(CGFloat factor) {
    // NaN and infinities become 0, which turns shrinking off. Values above 1 become 1, which does
    // not shrink either, as layoutForRect asks for a factor strictly between 0 and 1.
    factor = std::isfinite(factor) ? std::clamp<CGFloat>(factor, 0, 1) : 0;
    if (factor == _minimumScaleFactor) return;
    _minimumScaleFactor = factor;
    contentChanged(false);
}

void UILabel::setBaselineAdjustment(UIBaselineAdjustment adjustment) {
    if (adjustment == _baselineAdjustment) return;
    _baselineAdjustment = adjustment;
    contentChanged(false);
}

void UILabel::setPreferredMaxLayoutWidth(CGFloat width) {
    if (width == _preferredMaxLayoutWidth) return;
    _preferredMaxLayoutWidth = width;
    // Only the intrinsic size reads this width, so nothing is redrawn. The remembered measurement
    // may stay, because sizeThatFits checks its width before using it.
    invalidateIntrinsicContentSize();
}

void UILabel::setHighlighted(bool highlighted) {
    if (highlighted == _highlighted) return;
    _highlighted = highlighted;
    // Without a highlighted colour the text looks the same in both states.
    if (_highlightedTextColor) setNeedsDisplay();
}

void UILabel::setHighlightedTextColor(UIColor::Ptr color) {
    _highlightedTextColor = std::move(color);
    if (_highlighted) setNeedsDisplay();
}

void UILabel::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    setNeedsDisplay();
}

void UILabel::setShadowColor(UIColor::Ptr color) {
    _shadowColor = std::move(color);
    setNeedsDisplay();
}

void UILabel::setShadowOffset(CGSize offset) {
    if (offset == _shadowOffset) return;
    _shadowOffset = offset;
    setNeedsDisplay();
}

void UILabel::contentChanged(bool sizeChanged) {
    // No line count can equal -1, so the next sizeThatFits has to measure again. That check
    // compares just width and line count, so every change to text, font or line breaking must pass
    // through here.
    _measuredLines = -1;
    setNeedsDisplay();
    if (sizeChanged) invalidateIntrinsicContentSize();
}

// Drawing and measuring.

NSAttributedString UILabel::textForDrawing() const {
    NSMutableAttributedString text(_attributedText);
    NSRange all = NSMakeRange(0, text.length());
    if (all.length == 0) return text;
    // Fill in the label's font and colour where characters have none.
    _attributedText.enumerateAttributesInRange(all, 0, [&](const NSAttributes& attributes, NSRange range, bool*) {
        if (!attributes.count(NSFontAttributeName)) text.addAttribute(NSFontAttributeName, _font, range);
        if (!attributes.count(NSForegroundColorAttributeName))
            text.addAttribute(NSForegroundColorAttributeName, _textColor, range);
        // A shadow already set on the characters wins over the label's.
        if (_shadowColor && !attributes.count(NSShadowAttributeName)) {
            auto shadow = NSNew<NSShadow>();
            shadow->setShadowColor(_shadowColor);
            shadow->setShadowOffset(_shadowOffset);
            text.addAttribute(NSShadowAttributeName, shadow, range);
        }
    });
    // Disabled is tested first, so a label both disabled and highlighted draws grey. Only the
    // foreground colour is replaced; shadows keep theirs.
    if (!_enabled) return recoloured(text, disabledTextColor());
    if (_highlighted && _highlightedTextColor) return recoloured(text, _highlightedTextColor);
    return text;
}

// Finds the scale at full font size first, then lays out the scaled text in the same container.
// The unscaled text is used when shrinking is off or the text already fits.
NSTextLayout UILabel::layoutForRect(CGRect rect, CGFloat* scale) const {
    NSTextLayout::Container container;
    container.size = rect.size;
    container.maximumNumberOfLines = _numberOfLines;
    container.lineBreakMode = _lineBreakMode;
    NSAttributedString text = textForDrawing();
    CGFloat applied = 1;
    if (_adjustsFontSizeToFitWidth && _minimumScaleFactor > 0 && _minimumScaleFactor < 1) {
        applied = NSTextLayout::fittingScale(text, container, _minimumScaleFactor);
        if (applied < 1) text = NSTextLayout::textScaledBy(text, applied);
    }
    if (scale) *scale = applied;
    return NSTextLayout(text, container);
}

void UILabel::drawRect(CGRect) { drawTextInRect(bounds()); }

void UILabel::drawTextInRect(CGRect rect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || _attributedText.length() == 0) return;
    // A plain text drawn as it is set, at full size: its layout may be shared with labels of the same text.
    bool plain = _plainText && !_shadowColor && _enabled && !(_highlighted && _highlightedTextColor) &&
                 !(_adjustsFontSizeToFitWidth && _minimumScaleFactor > 0 && _minimumScaleFactor < 1);
    // The key holds neither shadow, shrinking, nor the disabled or highlighted state, so a label
    // using one of them must not share a layout. A new setting that changes the drawing has to
    // join either this condition or the key.
    if (plain) {
        // The colour is resolved at each draw, so a dynamic colour that resolves differently later
        // finds another entry.
        PlainProbe key = plainProbe(_attributedText.string(), _font, _textColor->CGColor(), _textAlignment,
                                    _numberOfLines, _lineBreakMode, rect.size);
        auto* found = plainLayouts().find(key);
        std::shared_ptr<const NSTextLayout> shared;
        if (found) {
            shared = *found;
        } else {
            shared = std::make_shared<const NSTextLayout>(layoutForRect(rect, nullptr));
            plainLayouts().add(key, shared);
        }
        // The key has the rectangle's size but not its origin; the position is applied only here,
        // so labels at different places can share the layout.
        shared->drawVerticallyCentredInRect(context, rect);
        return;
    }
    CGFloat scale = 1;
    NSTextLayout layout = layoutForRect(rect, &scale);
    // The baseline rules concern a single shrunk line; full-size text, several lines and the
    // centring mode are simply centred.
    if (scale >= 1 || _baselineAdjustment == UIBaselineAdjustmentAlignCenters || layout.lines().size() != 1) {
        layout.drawVerticallyCentredInRect(context, rect);
        return;
    }
    // A shrunk single line keeps the baseline (or the top) the unshrunk line would have had.
    NSTextLayout::Container container = layout.container();
    // Laid out once more at full size, just to learn where its top and baseline would have been.
    NSTextLayout unshrunk(textForDrawing(), container);
    CGFloat top = rect.origin.y + (rect.size.height - unshrunk.usedSize().height) / 2;
    CGFloat y = _baselineAdjustment == UIBaselineAdjustmentAlignBaselines
                    ? top + unshrunk.firstBaseline() - layout.firstBaseline()
                    : top;
    layout.drawAtPoint(context, {rect.origin.x, y});
}

// Rounds up to the pixels of the label's own screen, or of the main screen while it is in no
// window. At scale 3, 10.1 points are 30.3 pixels, which become 31, or about 10.33 points.
CGFloat UILabel::roundUp(CGFloat value) const {
    auto w = window();
    auto screen = w ? w->screen() : nullptr;
    CGFloat scale = (screen ? screen : UIScreen::mainScreen())->scale();
    // Avoids dividing by zero below.
    if (scale <= 0) scale = 1;
    // A hair of tolerance, so sizes that are whole pixels already stay as they are.
    return std::ceil(value * scale - 1e-6) / scale;
}

CGRect UILabel::textRectForBounds(CGRect bounds, NSInteger numberOfLines) const {
    if (_attributedText.length() == 0) return {bounds.origin, CGSizeZero};
    // Highlight, disabled state and colour are left out because they only recolour the text.
    // Shrinking is not applied here either: the size is that of the full-size fonts.
    bool plain = _plainText && !_shadowColor;
    std::optional<PlainProbe> key;
    if (plain) {
        key.emplace(plainProbe(_attributedText.string(), _font, std::nullopt, _textAlignment, numberOfLines,
                               _lineBreakMode, bounds.size));
        if (const CGSize* used = plainMeasures().find(*key))
            return {bounds.origin, {roundUp(used->width), roundUp(used->height)}};
    }
    NSTextLayout::Container container;
    container.size = bounds.size;
    container.maximumNumberOfLines = numberOfLines;
    container.lineBreakMode = _lineBreakMode;
    NSTextLayout layout(textForDrawing(), container);
    CGSize used = layout.usedSize();
    // Stored before rounding, since labels sharing the entry may be on screens of different
    // scales.
    if (key) plainMeasures().add(*key, used);
    return {bounds.origin, {roundUp(used.width), roundUp(used.height)}};
}

// The height passed in is ignored, and a width of zero or less means unlimited: {200, 50} is
// measured as 200 by 1e6. The call goes through the virtual textRectForBounds, so a subclass's
// insets count.
CGSize UILabel::sizeThatFits(CGSize size) const {
    CGFloat width = size.width > 0 ? size.width : kUnlimitedLabelExtent;
    if (_measuredLines == _numberOfLines && _measuredFor.width == width) return _measured;
    CGRect r = textRectForBounds(CGRectMake(0, 0, width, kUnlimitedLabelExtent), _numberOfLines);
    _measuredFor = {width, kUnlimitedLabelExtent};
    _measuredLines = _numberOfLines;
    _measured = r.size;
    return r.size;
}

CGFloat UILabel::firstBaselineOffsetFromTop() const { return font() ? font()->ascender() : 0; }
// The descender is negative below the baseline, hence the sign change.
CGFloat UILabel::lastBaselineOffsetFromBottom() const { return font() ? -font()->descender() : 0; }

CGSize UILabel::intrinsicContentSizeForWidth(CGFloat width) const {
    // A one-line label does not wrap, and a preferred width overrides the offered one; otherwise
    // the text is wrapped at the given width.
    if (_numberOfLines == 1 || _preferredMaxLayoutWidth > 0) return intrinsicContentSize();
    return sizeThatFits({width, 0});
}

CGSize UILabel::intrinsicContentSize() const {
    CGFloat width = 0;
    // One-line labels keep width 0, which sizeThatFits takes as unlimited. A multi-line label with
    // neither a preferred width nor a laid-out width also gets 0 and is measured unwrapped.
    if (_numberOfLines != 1) width = _preferredMaxLayoutWidth > 0 ? _preferredMaxLayoutWidth : bounds().size.width;
    return sizeThatFits({width, 0});
}

std::string UILabel::description() const {
    CGRect f = frame();
    char geometry[96];
    std::snprintf(geometry, sizeof geometry, "frame = (%g %g; %g %g)", f.origin.x, f.origin.y, f.size.width,
                  f.size.height);
    std::string base = UIView::description();
    // Relies on the base description ending in its bracket, which is put back after the label's
    // own fields.
    base.pop_back();  // the closing bracket
    return base + "; " + geometry + "; text = '" + text() + "'>";
}
