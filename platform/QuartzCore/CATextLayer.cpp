/*
 * Draws a plain or attributed string into the layer's bounds. The setters record a change through
 * changeText and ask for a redraw; drawInContext later builds a fresh text layout from the current
 * properties, so no layout is kept between draws. Only one of the two string forms holds text at a
 * time, and setting either clears the other. Font, colour and alignment apply to plain strings,
 * while wrapping and truncation are passed to the layout for both.
 */
#include "QuartzCore/CATextLayer.h"

#include <cairo.h>

#include "UIKit/NSParagraphStyle.h"
#include "UIKit/NSTextLayout.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"

CATextLayer::CATextLayer() {
    // Line breaks and truncation depend on the size of the bounds, so a resize needs a new
    // drawing, not a stretched old one.
    setNeedsDisplayOnBoundsChange(true);
    setNeedsDisplay();
}

void CATextLayer::initWithLayer(const CALayer& layer) {
    CALayer::initWithLayer(layer);
    auto* o = dynamic_cast<const CATextLayer*>(&layer);
    // A source that is not a text layer leaves the text properties at their defaults.
    if (!o) return;
    _string = o->_string, _attributed = o->_attributed, _font = o->_font, _fontSize = o->_fontSize, _foregroundColor = o->_foregroundColor;
    _alignmentMode = o->_alignmentMode, _wrapped = o->_wrapped, _truncationMode = o->_truncationMode;
}

// Every text setter ends here, so that the property change and the redraw request stay paired.
void CATextLayer::changeText(const char* key, const std::function<void()>& assign) {
    changeProperty(key, Change::Content, assign);
    setNeedsDisplay();
}

// Generates a setter that returns early on an equal value, which avoids a needless redraw.
#define TEXT_SETTER(Setter, Type, member, key)             \
    void CATextLayer::Setter(Type value) {                 \
        if (member == value) return;                       \
        changeText(key, [&] { member = value; });          \
    }

void CATextLayer::setString(const std::string& text) {
    // The second test matters because an attributed string leaves _string empty: without it,
    // setString("") would match and leave the attributed text showing.
    if (text == _string && !_attributed) return;
    changeText("string", [&] {
        _string = text;
        _attributed.reset();
    });
}

void CATextLayer::setString(const NSAttributedString& text) {
    if (_attributed && *_attributed == text) return;
    changeText("string", [&] {
        _attributed = text;
        _string.clear();
    });
}

TEXT_SETTER(setFont, const std::string&, _font, "font")
TEXT_SETTER(setFontSize, CGFloat, _fontSize, "fontSize")
TEXT_SETTER(setForegroundColor, const CGColor&, _foregroundColor, "foregroundColor")
TEXT_SETTER(setAlignmentMode, const CATextLayerAlignmentMode&, _alignmentMode, "alignmentMode")
TEXT_SETTER(setWrapped, bool, _wrapped, "wrapped")
TEXT_SETTER(setTruncationMode, const CATextLayerTruncationMode&, _truncationMode, "truncationMode")
#undef TEXT_SETTER

CAValue CATextLayer::valueForKeyPath(const std::string& k) const {
    if (k == "fontSize") return _fontSize;
    if (k == "foregroundColor") return _foregroundColor;
    return CALayer::valueForKeyPath(k);
}

bool CATextLayer::setValue(const CAValue& v, const std::string& k) {
    // A value of another type falls through to the base class instead of being converted.
    if (k == "fontSize" && v.get<CGFloat>()) return setFontSize(*v.get<CGFloat>()), true;
    if (k == "foregroundColor" && v.get<CGColor>()) return setForegroundColor(*v.get<CGColor>()), true;
    return CALayer::setValue(v, k);
}

bool CATextLayer::isContentKey(const std::string& k) const { return k == "fontSize" || k == "foregroundColor"; }

bool CATextLayer::isAnimatableKey(const std::string& k) const { return isContentKey(k) || CALayer::isAnimatableKey(k); }

namespace {

NSLineBreakMode lineBreakMode(const CATextLayer& t) {
    // A truncation mode wins over wrapping; isWrapped only decides the line break mode when none
    // of the three matches.
    const auto& mode = t.truncationMode();
    if (mode == kCATruncationStart) return NSLineBreakByTruncatingHead;
    if (mode == kCATruncationMiddle) return NSLineBreakByTruncatingMiddle;
    if (mode == kCATruncationEnd) return NSLineBreakByTruncatingTail;
    return t.isWrapped() ? NSLineBreakByWordWrapping : NSLineBreakByClipping;
}

// A plain string in the layer's font, colour and alignment.
NSAttributedString styledText(const CATextLayer& t) {
    // A zero or negative size draws at 36, the default, though fontSize() still reports the value
    // that was set.
    CGFloat size = t.fontSize() > 0 ? t.fontSize() : 36;
    UIFont::Ptr font = UIFont::fontWithName(t.font(), size);
    if (!font) font = UIFont::fontWithName("Helvetica", size);
    auto paragraph = NSNew<NSMutableParagraphStyle>();
    const auto& mode = t.alignmentMode();
    paragraph->setAlignment(mode == kCAAlignmentLeft        ? NSTextAlignmentLeft
                            : mode == kCAAlignmentRight     ? NSTextAlignmentRight
                            : mode == kCAAlignmentCenter    ? NSTextAlignmentCenter
                            : mode == kCAAlignmentJustified ? NSTextAlignmentJustified
                                                            : NSTextAlignmentNatural);
    paragraph->setLineBreakMode(lineBreakMode(t));
    NSAttributes attributes{{NSFontAttributeName, font},
                            {NSForegroundColorAttributeName, UIColor::colorWithCGColor(t.foregroundColor())},
                            {NSParagraphStyleAttributeName, paragraph}};
    return NSAttributedString(t.string(), attributes);
}

}  // namespace

void CATextLayer::drawInContext(CGContextRef context) {
    // Text, style and bounds are all read from this one presented layer, so a drawing does not mix
    // its values with those of the receiver.
    const CATextLayer& t = presented<CATextLayer>();
    if (!context || t.string().empty()) return;
    NSTextLayout::Container container;
    container.size = t.bounds().size;
    container.singleLine = !t._wrapped;
    container.lineBreakMode = lineBreakMode(t);
    NSTextLayout layout(t._attributed ? *t._attributed : styledText(t), container);
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    CGRect b = t.bounds();
    cairo_rectangle(cr, b.origin.x, b.origin.y, b.size.width, b.size.height);
    // The clip cuts off text that overflows the bounds; the save and restore around it keep it
    // from affecting later drawing in the same context.
    cairo_clip(cr);
    layout.drawAtPoint(context, b.origin);
    cairo_restore(cr);
}
