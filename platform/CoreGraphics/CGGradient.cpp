/*
 * Builds immutable gradients from either raw colour components or ready colours. Both creators
 * pair each colour with a location, then hand the list to a shared last step that sorts it and
 * wraps it in a shared pointer.
 */
#include "CoreGraphics/CGGradient.h"

#include <algorithm>
#include <cmath>

namespace {
CGFloat locationAt(const CGFloat* locations, size_t i, size_t count) {
    if (locations) return std::isfinite(locations[i]) ? std::clamp(locations[i], 0.0, 1.0) : 0;
    // Three colours land at 0, 0.5 and 1. A single one is set to 0 apart, as the division would be
    // by zero.
    return count == 1 ? 0 : CGFloat(i) / CGFloat(count - 1);
}

CGGradientRef finish(CGGradient gradient) {
    // Stable, so two colours at the same location keep the caller's order and a hard edge does not
    // swap sides.
    std::stable_sort(gradient.stops.begin(), gradient.stops.end(),
                     [](const CGGradient::Stop& a, const CGGradient::Stop& b) { return a.location < b.location; });
    return std::make_shared<const CGGradient>(std::move(gradient));
}
}  // namespace

CGGradientRef CGGradientCreateWithColorComponents(const CGColorSpaceRef& space, const CGFloat* components,
                                                  const CGFloat* locations, size_t count) {
    auto model = CGColorSpaceGetModel(space);
    if (!components || count == 0 || (model != CGColorSpaceModelRGB && model != CGColorSpaceModelMonochrome))
        return nullptr;
    // The extra one is alpha: with RGB, colour 2 starts at component 8.
    size_t per = CGColorSpaceGetNumberOfComponents(space) + 1;
    CGGradient gradient;
    for (size_t i = 0; i < count; ++i)
        gradient.stops.push_back({locationAt(locations, i, count), CGColorCreate(space, components + i * per)});
    return finish(std::move(gradient));
}

CGGradientRef CGGradientCreateWithColors(const CGColorSpaceRef& space, const std::vector<CGColor>& colors,
                                         const CGFloat* locations) {
    if (colors.empty()) return nullptr;
    auto model = CGColorSpaceGetModel(space);
    CGGradient gradient;
    for (size_t i = 0; i < colors.size(); ++i) {
        CGColor color = colors[i];
        // Clears the pattern on the local copy, leaving a plain colour in the stop.
        color.pattern = nullptr;
        if (model == CGColorSpaceModelMonochrome && color.model != CGColorSpaceModelMonochrome) {
            // Weighted by brightness, so pure green becomes gray 0.59 and pure blue 0.11.
            CGFloat gray = 0.3 * color.red + 0.59 * color.green + 0.11 * color.blue;
            color = CGColor::white(gray, color.alpha);
        }
        gradient.stops.push_back({locationAt(locations, i, colors.size()), color});
    }
    return finish(std::move(gradient));
}
