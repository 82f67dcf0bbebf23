#pragma once
// Internal to the UIKit library (it includes Pango): the one font map and the Pango contexts that fonts
// and text layouts share.
//
// The font map sees only the fonts of the text engine's families (FontFamilies below), taken from the
// files the system's fontconfig lists for them, with a fixed set of rules (colour bitmap scaling,
// synthetic bold and oblique). A desktop's font settings and its other fonts never change a measurement.
// Glyph outlines are not hinted and metrics and positions are not rounded, so a text measures the same
// at every scale it is drawn at.
//
// Thread: every use of the engine's Pango objects (contexts, layouts, fonts) holds lock().

#include <mutex>
#include <string>
#include <vector>

#include <pango/pangocairo.h>

namespace PangoTextEngine {

inline constexpr const char* LatinFamily = "Noto Sans";
inline constexpr const char* CJKFamily = "WenQuanYi Micro Hei";
inline constexpr const char* EmojiFamily = "Noto Color Emoji";

std::recursive_mutex& lock();
// The context for left-to-right (and natural) paragraphs, and the one for right-to-left paragraphs.
PangoContext* context(bool rightToLeft = false);
// The families of the fonts the engine holds, sorted; empty when it fell back to the system's fonts.
std::vector<std::string> familyNames();

}  // namespace PangoTextEngine
