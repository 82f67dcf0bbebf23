#pragma once
// Theme colours of the settings-style pages (a light and a dark value each) and colour shortcuts.

#include <cstdint>
#include <memory>

#include "CoreGraphics/CGGeometry.h"

#include "UIKit/Forward.h"

namespace HBCategory {

// From system version 13 on a colour that follows the interface style, else the light colour.
std::shared_ptr<UIColor> tab_getColorWithLightColor(const std::shared_ptr<UIColor>& lightColor,
                                                    const std::shared_ptr<UIColor>& darkColor);
bool isStyleDark();
std::shared_ptr<UIColor> themeTitleColor();
std::shared_ptr<UIColor> subheadTitleColor();
std::shared_ptr<UIColor> secondBackgroundColor();
std::shared_ptr<UIColor> listBackgroundColor();
std::shared_ptr<UIColor> lineColor();
std::shared_ptr<UIColor> tab_normalDynamicBackgroundColor();
std::shared_ptr<UIColor> tab_cardDynamicBackgroundColor();
std::shared_ptr<UIColor> randomColor();
std::shared_ptr<UIColor> colorWithRed(uint8_t red, uint8_t green, uint8_t blue, double a);
std::shared_ptr<UIColor> colorWithHex(uint32_t hex);
std::shared_ptr<UIColor> colorWithHex(uint32_t hex, double alpha);
// A pattern colour: a vertical gradient one point wide, from the top colour to the bottom colour.
std::shared_ptr<UIColor> gradientFromColor(const std::shared_ptr<UIColor>& fromColor,
                                           const std::shared_ptr<UIColor>& toColor, CGFloat withHeight);

}  // namespace HBCategory
