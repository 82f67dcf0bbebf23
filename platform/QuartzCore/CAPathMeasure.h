#pragma once
// Lengths along paths, for partial strokes (strokeStart/strokeEnd) and key-frame motion along a path.
// Curves are flattened to lines at a tolerance of 0.05 points. Internal to the layer library.

#include <vector>

#include "CoreGraphics/CGPath.h"

namespace CAPathMeasure {

struct Polyline {
    std::vector<CGPoint> points;
    bool closed = false;
};

std::vector<Polyline> flatten(const CGPath& path);
CGFloat length(const std::vector<Polyline>& lines);
// The point at a distance along the lines (clamped to the ends).
CGPoint pointAtLength(const std::vector<Polyline>& lines, CGFloat distance);
// The part of the lines from one distance to another, as open polylines (closed ones are cut open).
CGPath subpath(const std::vector<Polyline>& lines, CGFloat from, CGFloat to);

}  // namespace CAPathMeasure
