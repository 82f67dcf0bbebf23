#include "QuartzCore/CATextLayer.h"

#include <cairo.h>
#include <pango/pangocairo.h>

CATextLayer::CATextLayer() {
    setNeedsDisplayOnBoundsChange(true);
    setNeedsDisplay();
}

void CATextLayer::initWithLayer(const CALayer& layer) {
    CALayer::initWithLayer(layer);
    auto* o = dynamic_cast<const CATextLayer*>(&layer);
    if (!o) return;
    _string = o->_string, _font = o->_font, _fontSize = o->_fontSize, _foregroundColor = o->_foregroundColor;
    _alignmentMode = o->_alignmentMode, _wrapped = o->_wrapped, _truncationMode = o->_truncationMode;
}

void CATextLayer::changeText(const char* key, const std::function<void()>& assign) {
    changeProperty(key, Change::Content, assign);
    setNeedsDisplay();
}

#define TEXT_SETTER(Setter, Type, member, key)             \
    void CATextLayer::Setter(Type value) {                 \
        if (member == value) return;                       \
        changeText(key, [&] { member = value; });          \
    }
TEXT_SETTER(setString, const std::string&, _string, "string")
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
    if (k == "fontSize" && v.get<CGFloat>()) return setFontSize(*v.get<CGFloat>()), true;
    if (k == "foregroundColor" && v.get<CGColor>()) return setForegroundColor(*v.get<CGColor>()), true;
    return CALayer::setValue(v, k);
}

bool CATextLayer::isContentKey(const std::string& k) const { return k == "fontSize" || k == "foregroundColor"; }

bool CATextLayer::isAnimatableKey(const std::string& k) const { return isContentKey(k) || CALayer::isAnimatableKey(k); }

namespace {

// The text layer's own small use of Pango. Integration note: once the shared text layout of the view
// layer is in, route this through it so labels and text layers measure and draw alike.
void drawPlainText(cairo_t* cr, const CATextLayer& t) {
    const CGRect b = t.bounds();
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    std::string family = t.font().empty() ? std::string("Helvetica") : t.font();
    family += ",Noto Sans,WenQuanYi Micro Hei,Noto Color Emoji";
    pango_font_description_set_family(font, family.c_str());
    pango_font_description_set_absolute_size(font, std::max<CGFloat>(t.fontSize(), 1) * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, t.string().c_str(), int(t.string().size()));
    pango_layout_set_width(layout, int(b.size.width * PANGO_SCALE));
    if (t.isWrapped()) {
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_height(layout, 0);  // one line
        pango_layout_set_width(layout, t.truncationMode() == kCATruncationNone ? -1 : int(b.size.width * PANGO_SCALE));
    }
    const auto& truncation = t.truncationMode();
    pango_layout_set_ellipsize(layout, truncation == kCATruncationStart    ? PANGO_ELLIPSIZE_START
                                       : truncation == kCATruncationMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                       : truncation == kCATruncationEnd    ? PANGO_ELLIPSIZE_END
                                                                           : PANGO_ELLIPSIZE_NONE);
    if (t.isWrapped() && truncation != kCATruncationNone) pango_layout_set_height(layout, int(b.size.height * PANGO_SCALE));
    const auto& mode = t.alignmentMode();
    pango_layout_set_alignment(layout, mode == kCAAlignmentRight    ? PANGO_ALIGN_RIGHT
                                       : mode == kCAAlignmentCenter ? PANGO_ALIGN_CENTER
                                                                    : PANGO_ALIGN_LEFT);
    pango_layout_set_justify(layout, mode == kCAAlignmentJustified);
    if (!t.isWrapped() && truncation == kCATruncationNone && (mode == kCAAlignmentRight || mode == kCAAlignmentCenter)) {
        // Unbounded width: place the line by hand.
        int width = 0;
        pango_layout_get_pixel_size(layout, &width, nullptr);
        CGFloat free = b.size.width - width;
        cairo_translate(cr, mode == kCAAlignmentRight ? free : free / 2, 0);
    }
    const CGColor& c = t.foregroundColor();
    cairo_rectangle(cr, b.origin.x, b.origin.y, b.size.width, b.size.height);
    cairo_clip(cr);
    cairo_move_to(cr, b.origin.x, b.origin.y);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

}  // namespace

void CATextLayer::drawInContext(CGContextRef context) {
    const CATextLayer& t = presented<CATextLayer>();
    if (!context || t._string.empty()) return;
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    drawPlainText(cr, t);
    cairo_restore(cr);
}
