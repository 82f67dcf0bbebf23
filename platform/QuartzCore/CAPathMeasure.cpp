/*
 * Turns a path into straight-line polylines and measures along them. The flattened result is what
 * the length, point and subpath functions work on, all counting distance through the polylines in
 * order. The gap between one polyline and the next has no length, so a distance runs straight on
 * from the end of one into the start of the next.
 */
#include "QuartzCore/CAPathMeasure.h"

#include <cairo.h>
#include <algorithm>
#include <cmath>

namespace CAPathMeasure {

std::vector<Polyline> flatten(const CGPath& path) {
    std::vector<Polyline> lines;
    if (path.isEmpty()) return lines;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_set_tolerance(cr, 0.05);
    path.addToCairo(cr);
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    // An element is a header followed by its points; header.length counts both, so it is the step
    // to the next header.
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        const cairo_path_data_t* d = &flat->data[i];
        switch (d->header.type) {
        case CAIRO_PATH_MOVE_TO:
            lines.push_back({{{d[1].point.x, d[1].point.y}}, false});
            break;
        case CAIRO_PATH_LINE_TO:
            if (lines.empty()) lines.push_back({});
            lines.back().points.push_back({d[1].point.x, d[1].point.y});
            break;
        case CAIRO_PATH_CLOSE_PATH:
            if (!lines.empty()) {
                lines.back().closed = true;
                // Repeating the first point makes the closing edge an ordinary segment: a unit
                // square then measures 4, not 3.
                if (!lines.back().points.empty()) lines.back().points.push_back(lines.back().points.front());
            }
            break;
        case CAIRO_PATH_CURVE_TO: break;  // flattened away
        }
    }
    cairo_path_destroy(flat);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return lines;
}

namespace {
CGFloat segment(CGPoint a, CGPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }
}  // namespace

CGFloat length(const std::vector<Polyline>& lines) {
    CGFloat total = 0;
    for (auto& line : lines)
        for (size_t i = 1; i < line.points.size(); ++i) total += segment(line.points[i - 1], line.points[i]);
    return total;
}

CGPoint pointAtLength(const std::vector<Polyline>& lines, CGFloat distance) {
    CGPoint last{};
    bool any = false;
    for (auto& line : lines) {
        for (size_t i = 0; i < line.points.size(); ++i) {
            if (!any) {
                last = line.points[i], any = true;
                if (distance <= 0) return last;
                continue;
            }
            if (i == 0) {
                last = line.points[0];
                continue;
            }
            CGFloat s = segment(line.points[i - 1], line.points[i]);
            // Testing s > 0 keeps repeated points from dividing by zero. The rest is carried on:
            // 12 along two segments of 10 leaves 2, so f is 0.2 in the second.
            if (distance <= s && s > 0) {
                CGFloat f = distance / s;
                return {line.points[i - 1].x + (line.points[i].x - line.points[i - 1].x) * f,
                        line.points[i - 1].y + (line.points[i].y - line.points[i - 1].y) * f};
            }
            distance -= s;
            last = line.points[i];
        }
    }
    // Reached when the distance exceeds the whole length, or when there are no points, which gives
    // (0, 0).
    return last;
}

CGPath subpath(const std::vector<Polyline>& lines, CGFloat from, CGFloat to) {
    CGPath out;
    if (to <= from) return out;
    CGFloat at = 0;  // distance at the start of the current segment
    for (auto& line : lines) {
        bool open = false;
        for (size_t i = 1; i < line.points.size(); ++i) {
            CGPoint a = line.points[i - 1], b = line.points[i];
            CGFloat s = segment(a, b), end = at + s;
            if (end > from && at < to && s > 0) {
                auto lerp = [&](CGFloat d) {
                    CGFloat f = std::clamp<CGFloat>((d - at) / s, 0, 1);
                    return CGPoint{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
                };
                // Over two joined segments of 10, a range of 5 to 15 moves to 5, draws to 10, then
                // to 15. As open starts false for each polyline, separate ones are never joined by
                // a line.
                if (!open) out.moveToPoint(lerp(std::max(from, at))), open = true;
                out.addLineToPoint(lerp(std::min(to, end)));
            }
            at = end;
        }
    }
    return out;
}

}  // namespace CAPathMeasure
