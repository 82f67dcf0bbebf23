#pragma once
// What the drawing views' tests print of a colour: its hex text, as the views are specified by.

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "CoreGraphics/CGColor.h"
#include "UIKit/UIColor.h"

namespace RegionViewTesting {

inline std::string hexOf(const CGColor& c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", int(std::lround(c.red * 255)), int(std::lround(c.green * 255)),
                  int(std::lround(c.blue * 255)));
    return text;
}
inline std::string hexOf(const std::optional<CGColor>& c) { return c ? hexOf(*c) : "none"; }
inline std::string hexOf(const UIColor::Ptr& color) { return color ? hexOf(color->CGColor()) : "nil"; }

}  // namespace RegionViewTesting
