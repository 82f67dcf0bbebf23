/*
 * Maps font names and weights to rows of a fixed face table and builds shared font objects around
 * a Pango description. The factories pick a row by name or by nearest weight and go through
 * fontWithFace, which looks in a mutex-guarded cache before it makes a font. Drawing uses a list
 * of installed families chosen by the face's lead, while metrics come from a single family and are
 * read on first request under the text engine's lock. Face, size, weight and digit style together
 * identify a font, both in the cache and in isEqual.
 */
#include "UIKit/UIFont.h"

#include <hb-ot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "UIKit/PangoTextEngine.h"

namespace {

// Which installed font leads a face: its glyphs come first and its metrics are the font's metrics.
enum class Lead { Latin, CJK, CJKOwn, Emoji };

// Compared by address below (face.family == SystemFamily), so system rows of the table must use
// this constant and not a literal with the same text.
constexpr const char* SystemFamily = ".AppleSystemUIFont";

}  // namespace

// One row of the table. Rows have static storage, so fonts and the cache keep plain pointers to
// them, and equal pointers mean the same face. The weight is the face's own; a font may carry a
// different requested one.
struct UIFont::Face {
    const char* name;
    const char* family;
    UIFontWeight weight;
    bool italic;
    Lead lead;
};

namespace {

// The one table of font names (see UIFont.h).
constexpr UIFont::Face Faces[] = {
    {".SFUI-Ultralight", SystemFamily, UIFontWeightUltraLight, false, Lead::Latin},
    {".SFUI-Thin", SystemFamily, UIFontWeightThin, false, Lead::Latin},
    {".SFUI-Light", SystemFamily, UIFontWeightLight, false, Lead::Latin},
    {".SFUI-Regular", SystemFamily, UIFontWeightRegular, false, Lead::Latin},
    {".SFUI-Medium", SystemFamily, UIFontWeightMedium, false, Lead::Latin},
    {".SFUI-Semibold", SystemFamily, UIFontWeightSemibold, false, Lead::Latin},
    {".SFUI-Bold", SystemFamily, UIFontWeightBold, false, Lead::Latin},
    {".SFUI-Heavy", SystemFamily, UIFontWeightHeavy, false, Lead::Latin},
    {".SFUI-Black", SystemFamily, UIFontWeightBlack, false, Lead::Latin},
    {".SFUI-RegularItalic", SystemFamily, UIFontWeightRegular, true, Lead::Latin},

    {"PingFangSC-Regular", "PingFang SC", UIFontWeightRegular, false, Lead::CJK},
    {"PingFangSC-Ultralight", "PingFang SC", UIFontWeightUltraLight, false, Lead::CJK},
    {"PingFangSC-Thin", "PingFang SC", UIFontWeightThin, false, Lead::CJK},
    {"PingFangSC-Light", "PingFang SC", UIFontWeightLight, false, Lead::CJK},
    {"PingFangSC-Medium", "PingFang SC", UIFontWeightMedium, false, Lead::CJK},
    {"PingFangSC-Semibold", "PingFang SC", UIFontWeightSemibold, false, Lead::CJK},
    {"STHeitiSC-Light", "Heiti SC", UIFontWeightRegular, false, Lead::CJK},
    {"STHeitiSC-Medium", "Heiti SC", UIFontWeightMedium, false, Lead::CJK},

    {"Helvetica", "Helvetica", UIFontWeightRegular, false, Lead::Latin},
    {"Helvetica-Bold", "Helvetica", UIFontWeightBold, false, Lead::Latin},
    {"Helvetica-Oblique", "Helvetica", UIFontWeightRegular, true, Lead::Latin},
    {"Helvetica-BoldOblique", "Helvetica", UIFontWeightBold, true, Lead::Latin},
    {"Helvetica-Light", "Helvetica", UIFontWeightLight, false, Lead::Latin},
    {"Helvetica-LightOblique", "Helvetica", UIFontWeightLight, true, Lead::Latin},
    {"HelveticaNeue", "Helvetica Neue", UIFontWeightRegular, false, Lead::Latin},
    {"HelveticaNeue-Italic", "Helvetica Neue", UIFontWeightRegular, true, Lead::Latin},
    {"HelveticaNeue-UltraLight", "Helvetica Neue", UIFontWeightUltraLight, false, Lead::Latin},
    {"HelveticaNeue-UltraLightItalic", "Helvetica Neue", UIFontWeightUltraLight, true, Lead::Latin},
    {"HelveticaNeue-Thin", "Helvetica Neue", UIFontWeightThin, false, Lead::Latin},
    {"HelveticaNeue-ThinItalic", "Helvetica Neue", UIFontWeightThin, true, Lead::Latin},
    {"HelveticaNeue-Light", "Helvetica Neue", UIFontWeightLight, false, Lead::Latin},
    {"HelveticaNeue-LightItalic", "Helvetica Neue", UIFontWeightLight, true, Lead::Latin},
    {"HelveticaNeue-Medium", "Helvetica Neue", UIFontWeightMedium, false, Lead::Latin},
    {"HelveticaNeue-MediumItalic", "Helvetica Neue", UIFontWeightMedium, true, Lead::Latin},
    {"HelveticaNeue-Bold", "Helvetica Neue", UIFontWeightBold, false, Lead::Latin},
    {"HelveticaNeue-BoldItalic", "Helvetica Neue", UIFontWeightBold, true, Lead::Latin},
    {"HelveticaNeue-CondensedBold", "Helvetica Neue", UIFontWeightBold, false, Lead::Latin},
    {"HelveticaNeue-CondensedBlack", "Helvetica Neue", UIFontWeightBlack, false, Lead::Latin},
    {"ArialMT", "Arial", UIFontWeightRegular, false, Lead::Latin},
    {"Arial-BoldMT", "Arial", UIFontWeightBold, false, Lead::Latin},
    {"Arial-ItalicMT", "Arial", UIFontWeightRegular, true, Lead::Latin},
    {"Arial-BoldItalicMT", "Arial", UIFontWeightBold, true, Lead::Latin},

    {"NotoSans-Regular", "Noto Sans", UIFontWeightRegular, false, Lead::Latin},
    {"NotoSans-Bold", "Noto Sans", UIFontWeightBold, false, Lead::Latin},
    {"NotoSans-Italic", "Noto Sans", UIFontWeightRegular, true, Lead::Latin},
    {"NotoSans-BoldItalic", "Noto Sans", UIFontWeightBold, true, Lead::Latin},
    {"WenQuanYiMicroHei", "WenQuanYi Micro Hei", UIFontWeightRegular, false, Lead::CJKOwn},
    {"NotoColorEmoji", "Noto Color Emoji", UIFontWeightRegular, false, Lead::Emoji},
};

// Face names are tried over the whole table before family names, so "Helvetica" is found as a
// face, while "PingFang SC" reaches the second pass and gives PingFangSC-Regular. Case matters,
// and an unknown name gives null.
const UIFont::Face* faceNamed(const std::string& name) {
    for (const auto& face : Faces)
        if (name == face.name) return &face;
    // A family name stands for the family's regular face (its first upright regular entry).
    const UIFont::Face* first = nullptr;
    for (const auto& face : Faces) {
        if (name != face.family) continue;
        if (face.weight == UIFontWeightRegular && !face.italic) return &face;
        if (!first) first = &face;
    }
    return first;
}

// The system face nearest the weight, upright.
const UIFont::Face* systemFace(UIFontWeight weight) {
    // Those faces picked out once: every label asks, and they are a few of a long table.
    static const auto upright = [] {
        std::vector<const UIFont::Face*> found;
        for (const auto& face : Faces)
            if (face.family == SystemFamily && !face.italic) found.push_back(&face);
        return found;
    }();
    // Needs at least one upright system row. The strict comparison below keeps the earlier row
    // when two are equally near.
    const UIFont::Face* best = upright.front();
    for (const UIFont::Face* face : upright) {
        if (face->weight == weight) return face;  // no nearer one (each weight is there once)
        if (std::fabs(face->weight - weight) < std::fabs(best->weight - weight)) best = face;
    }
    return best;
}

const UIFont::Face* italicSystemFace() { return faceNamed(".SFUI-RegularItalic"); }

// Pango looks for each character's glyph in this order. Lead::CJK shares the default, so its Latin
// letters come from Noto Sans and its Chinese characters from the next family; CJKOwn puts
// WenQuanYi Micro Hei first for both.
const char* drawingFamilies(Lead lead) {
    switch (lead) {
    case Lead::CJKOwn: return "WenQuanYi Micro Hei,Noto Sans,Noto Color Emoji";
    case Lead::Emoji: return "Noto Color Emoji,Noto Sans,WenQuanYi Micro Hei";
    default: return "Noto Sans,WenQuanYi Micro Hei,Noto Color Emoji";
    }
}

// Here CJK parts from the default: a PingFang face draws Latin letters with Noto Sans but takes
// its line metrics from the CJK family.
const char* metricsFamily(Lead lead) {
    switch (lead) {
    case Lead::CJK:
    case Lead::CJKOwn: return PangoTextEngine::CJKFamily;
    case Lead::Emoji: return PangoTextEngine::EmojiFamily;
    default: return PangoTextEngine::LatinFamily;
    }
}

// Medium and heavier are drawn bold, everything lighter normal. The tolerance keeps a weight that
// rounding left just under medium on the bold side.
PangoWeight drawingWeight(UIFontWeight weight) {
    return weight >= UIFontWeightMedium - 1e-6 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL;
}

// Zero, negative, infinite and NaN sizes become 12. NaN in a cache key would also break the
// ordering std::map relies on.
CGFloat validSize(CGFloat size) { return std::isfinite(size) && size > 0 ? size : 12; }

// One font object per face, size, weight and digit style; the table is emptied when it grows large
// (sizes computed from screen widths or shrink-to-fit can be many).
struct FontCache {
    // Held over lookup and insertion together, so two threads cannot each make a font for the same
    // key.
    std::mutex mutex;
    // The weight is in the key besides the face, because different requested weights can share one
    // nearest face.
    std::map<std::tuple<const UIFont::Face*, CGFloat, UIFontWeight, bool>, UIFont::Ptr> fonts;
};

FontCache& fontCache() {
    // Never deleted, so fonts can still be requested while other static objects are destroyed at
    // exit.
    static FontCache* cache = new FontCache;
    return *cache;
}

}  // namespace

UIFont::Ptr UIFont::fontWithFace(const Face* face, CGFloat size, UIFontWeight weight, bool monospacedDigits) {
    // Done before the key is made, so sizes 0 and -5 share the entry of size 12.
    size = validSize(size);
    auto& cache = fontCache();
    std::lock_guard guard(cache.mutex);
    auto key = std::make_tuple(face, size, weight, monospacedDigits);
    auto found = cache.fonts.find(key);
    if (found != cache.fonts.end()) return found->second;
    // This drops only the cache's references; fonts held elsewhere live on. A later request for
    // the same key makes a second object, so equal fonts are not always the same pointer.
    if (cache.fonts.size() >= 1024) cache.fonts.clear();
    auto font = NSAlloc<UIFont>();
    font->initWithFace(face, size, weight, monospacedDigits);
    cache.fonts.emplace(key, font);
    return font;
}

// Meant to run once on a newly allocated font, as it creates the description that the destructor
// frees.
void UIFont::initWithFace(const Face* face, CGFloat size, UIFontWeight weight, bool monospacedDigits) {
    _face = face;
    _fontName = face->name;
    _familyName = face->family;
    _pointSize = validSize(size);
    _weight = weight;
    _italic = face->italic;
    _monospacedDigits = monospacedDigits;
    _pango = pango_font_description_new();
    pango_font_description_set_family(_pango, drawingFamilies(face->lead));
    pango_font_description_set_weight(_pango, drawingWeight(weight));
    pango_font_description_set_style(_pango, face->italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // An absolute size is in device units, so Pango does not scale it by a resolution. With
    // PANGO_SCALE at 1024, 17 points become 17408.
    pango_font_description_set_absolute_size(_pango, _pointSize * PANGO_SCALE);
}

UIFont::~UIFont() {
    if (_pango) pango_font_description_free(_pango);
}

UIFont::Ptr UIFont::systemFontOfSize(CGFloat size) { return systemFontOfSize(size, UIFontWeightRegular); }

// The face is the nearest one, but the font keeps the weight asked for, and that weight decides
// whether it is drawn bold.
UIFont::Ptr UIFont::systemFontOfSize(CGFloat size, UIFontWeight weight) {
    return fontWithFace(systemFace(weight), size, weight, false);
}

UIFont::Ptr UIFont::boldSystemFontOfSize(CGFloat size) { return systemFontOfSize(size, UIFontWeightBold); }

UIFont::Ptr UIFont::italicSystemFontOfSize(CGFloat size) {
    return fontWithFace(italicSystemFace(), size, UIFontWeightRegular, false);
}

UIFont::Ptr UIFont::monospacedDigitSystemFontOfSize(CGFloat size, UIFontWeight weight) {
    return fontWithFace(systemFace(weight), size, weight, true);
}

// An unknown name gives null, not a substitute font, so callers must check.
UIFont::Ptr UIFont::fontWithName(const std::string& name, CGFloat size) {
    const Face* face = faceNamed(name);
    return face ? fontWithFace(face, size, face->weight, false) : nullptr;
}

// Passes the font's own weight and not the face's, so a requested weight survives the change of
// size.
UIFont::Ptr UIFont::fontWithSize(CGFloat size) const { return fontWithFace(_face, size, _weight, _monospacedDigits); }

std::vector<std::string> UIFont::familyNames() {
    // The set removes repeated families and sorts the names.
    std::set<std::string> families;
    for (const auto& face : Faces)
        if (face.family != SystemFamily) families.insert(face.family);
    return {families.begin(), families.end()};
}

std::vector<std::string> UIFont::fontNamesForFamilyName(const std::string& family) {
    std::vector<std::string> names;
    for (const auto& face : Faces)
        if (family == face.family) names.push_back(face.name);
    return names;
}

std::vector<std::string> UIFont::installedFamilyNames() { return PangoTextEngine::familyNames(); }

// Read on the first call and kept. The lock covers both the flag and the shared Pango context. The
// returned reference is valid as long as the font, and its values no longer change.
const UIFont::Metrics& UIFont::metrics() const {
    std::lock_guard guard(PangoTextEngine::lock());
    if (_hasMetrics) return _metrics;
    // A copy, because setting the metrics family on _pango itself would change how the font draws.
    PangoFontDescription* description = pango_font_description_copy(_pango);
    pango_font_description_set_family(description, metricsFamily(_face->lead));
    PangoFont* font = pango_context_load_font(PangoTextEngine::context(), description);
    pango_font_description_free(description);
    // HarfBuzz reads the font's own tables (Pango's metrics of scaled bitmap fonts are off); its
    // positions for a Pango font are in Pango units.
    hb_font_t* hb = font ? pango_font_get_hb_font(font) : nullptr;
    // If no font could be loaded, the metrics keep their initial values.
    if (hb) {
        hb_font_extents_t extents{};
        hb_font_get_h_extents(hb, &extents);
        // Pango units become points: 14336 / 1024 = 14. HarfBuzz measures upwards from the
        // baseline, so the descender is normally negative.
        _metrics.ascender = CGFloat(extents.ascender) / PANGO_SCALE;
        _metrics.descender = CGFloat(extents.descender) / PANGO_SCALE;
        _metrics.leading = std::max<CGFloat>(0, CGFloat(extents.line_gap) / PANGO_SCALE);
        hb_position_t cap = 0, x = 0;
        if (hb_ot_metrics_get_position(hb, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap)) _metrics.capHeight = CGFloat(cap) / PANGO_SCALE;
        if (hb_ot_metrics_get_position(hb, HB_OT_METRICS_TAG_X_HEIGHT, &x)) _metrics.xHeight = CGFloat(x) / PANGO_SCALE;
    }
    // Released only after the last read, since the HarfBuzz font belongs to the Pango font.
    if (font) g_object_unref(font);
    // Set after a failed load as well, so it is not tried again on later calls.
    _hasMetrics = true;
    return _metrics;
}

bool UIFont::isEqual(const std::shared_ptr<const NSObject>& other) const {
    if (other.get() == this) return true;  // most comparisons are of one shared object with itself
    // Null or an object of another class gives null here and compares unequal.
    auto font = std::dynamic_pointer_cast<const UIFont>(other);
    return font && font->_face == _face && font->_pointSize == _pointSize && font->_weight == _weight &&
           font->_monospacedDigits == _monospacedDigits;
}

// Equal fonts share name and size, so they hash alike; fonts differing only in weight or digit
// style collide and are told apart by isEqual.
size_t UIFont::hash() const { return std::hash<std::string>()(_fontName) ^ std::hash<CGFloat>()(_pointSize); }

std::string UIFont::description() const {
    char text[256];
    std::snprintf(text, sizeof text, "<UICTFont> font-family: \"%s\"; font-weight: %s; font-style: %s; font-size: %.2fpt",
                  _fontName.c_str(), _weight >= UIFontWeightMedium ? "bold" : "normal", _italic ? "italic" : "normal",
                  _pointSize);
    return text;
}
