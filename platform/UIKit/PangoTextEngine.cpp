/*
 * Sets up the one Pango font map and the pair of contexts, left-to-right and right-to-left, that
 * text work shares. The first request builds them: the wanted families' files are looked up in the
 * system's fontconfig setup and loaded into a private configuration, which the font map then uses.
 * If that configuration cannot be made, the map stays on fontconfig's default one. A single
 * recursive mutex guards the shared state, and callers take it around their own Pango work too.
 */
#include "UIKit/PangoTextEngine.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <string>

#include "Foundation/NSLog.h"

namespace PangoTextEngine {
namespace {

// The rules of the engine's private fontconfig configuration:
// - bitmap (colour emoji) fonts are scaled by the ratio of the asked pixel size to the strike's;
// - a face without the asked weight or slant is emboldened or slanted (not for colour fonts).
constexpr const char* Rules = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="font">
    <test name="outline" compare="eq"><bool>false</bool></test>
    <edit name="pixelsizefixupfactor" mode="assign">
      <divide><name target="pattern">pixelsize</name><name target="font">pixelsize</name></divide>
    </edit>
  </match>
  <match target="font">
    <test name="outline" compare="eq"><bool>false</bool></test>
    <test name="pixelsizefixupfactor" compare="not_eq"><double>1.0</double></test>
    <edit name="matrix" mode="assign">
      <times><name>matrix</name>
        <matrix><name>pixelsizefixupfactor</name><double>0</double><double>0</double><name>pixelsizefixupfactor</name></matrix>
      </times>
    </edit>
    <edit name="size" mode="assign"><divide><name>size</name><name>pixelsizefixupfactor</name></divide></edit>
  </match>
  <match target="font">
    <test name="color" compare="eq"><bool>false</bool></test>
    <test name="weight" compare="less_eq"><const>medium</const></test>
    <test target="pattern" name="weight" compare="more_eq"><const>bold</const></test>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
    <edit name="weight" mode="assign"><const>bold</const></edit>
  </match>
  <match target="font">
    <test name="color" compare="eq"><bool>false</bool></test>
    <test name="slant" compare="eq"><const>roman</const></test>
    <test target="pattern" name="slant" compare="not_eq"><const>roman</const></test>
    <edit name="matrix" mode="assign">
      <times><name>matrix</name><matrix><double>1</double><double>0.2</double><double>0</double><double>1</double></matrix></times>
    </edit>
    <edit name="slant" mode="assign"><const>oblique</const></edit>
  </match>
</fontconfig>
)";

// A null config means the font map was left on fontconfig's default configuration. contexts[0] is
// left-to-right, contexts[1] right-to-left.
struct Engine {
    PangoFontMap* fontMap = nullptr;
    PangoContext* contexts[2] = {nullptr, nullptr};
    FcConfig* config = nullptr;
};

// Adds the files the system lists for the family; false when it lists none.
bool addFamilyFiles(FcConfig* system, FcConfig* config, const char* family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    // Listing, unlike matching, never substitutes another font, so a family that is not installed
    // gives an empty set. With FC_FILE as the only object, a collection holding several faces of
    // the family comes back once.
    FcFontSet* fonts = FcFontList(system, pattern, objects);
    bool added = false;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        // The file string belongs to the pattern in the set, so it is not freed here and must not
        // be used after the set is destroyed. One file that loads is enough for success.
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch && FcConfigAppFontAddFile(config, file))
            added = true;
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return added;
}

// Returns a configuration the caller owns, or null when the system's cannot be loaded, the rules
// do not parse or the Latin family has no usable files. Missing CJK or emoji files are only
// logged.
FcConfig* makeConfig() {
    FcConfig* system = FcInitLoadConfigAndFonts();
    if (!system) return nullptr;
    FcConfig* config = FcConfigCreate();
    bool ok = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(Rules), FcTrue);
    for (const char* family : {LatinFamily, CJKFamily, EmojiFamily}) {
        if (!addFamilyFiles(system, config, family)) {
            NSLogMessage(std::string("Text: no font files for the family \"") + family + "\"");
            if (family == LatinFamily) ok = false;
        }
    }
    FcConfigDestroy(system);
    if (!ok) {
        // Without the Latin family nothing useful could be drawn: fall back to the desktop's fonts.
        NSLogMessage("Text: falling back to the system's font configuration");
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

PangoContext* makeContext(PangoFontMap* fontMap, PangoDirection direction) {
    PangoContext* context = pango_font_map_create_context(fontMap);
    cairo_font_options_t* options = cairo_font_options_create();
    // Without hinting of outlines or metrics, and with unrounded glyph positions, advances grow in
    // proportion to the font size, so measured widths stay fractional.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_context_set_base_dir(context, direction);
    // A fixed language keeps the process's locale from influencing font choice and line breaking.
    pango_context_set_language(context, pango_language_from_string("en"));
    return context;
}

Engine& engine() {
    static Engine* shared = [] {
        auto* made = new Engine;  // lives for the process
        made->config = makeConfig();
        // The FreeType backend is asked for by name because the cast to PANGO_FC_FONT_MAP below
        // needs a fontconfig-based map.
        made->fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        if (made->config) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(made->fontMap), made->config);
        // Sizes are absolute (points are user-space units); keep the resolution at the platform's 72.
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(made->fontMap), 72);
        made->contexts[0] = makeContext(made->fontMap, PANGO_DIRECTION_LTR);
        made->contexts[1] = makeContext(made->fontMap, PANGO_DIRECTION_RTL);
        return made;
    }();
    return *shared;
}

}  // namespace

// Recursive, so a thread that already holds it for a longer piece of work can still call context()
// or familyNames() without deadlock.
std::recursive_mutex& lock() {
    static std::recursive_mutex mutex;
    return mutex;
}

// The guard is released on return, so it covers only the lookup and first build. The context is
// shared and borrowed: hold lock() while using it, and do not unref it.
PangoContext* context(bool rightToLeft) {
    std::lock_guard guard(lock());
    return engine().contexts[rightToLeft ? 1 : 0];
}

// Empty when there is no private configuration, even though text is then drawn with the desktop's
// fonts.
std::vector<std::string> familyNames() {
    std::lock_guard guard(lock());
    std::vector<std::string> names;
    FcFontSet* fonts = engine().config ? FcConfigGetFonts(engine().config, FcSetApplication) : nullptr;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
            names.push_back(reinterpret_cast<const char*>(family));
    }
    // Each face adds its family's name, so regular and bold files give it twice. unique drops only
    // adjacent repeats, hence the sort first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace PangoTextEngine
