/*
 * Does the arithmetic of animated values by visiting the variant held in one operand and reading
 * the same alternative from the other, so the kinds are compared before each visit. Blending goes
 * through mix and its colour and path helpers, and falls back to picking one end where no blend
 * exists. Sums, differences and factors share combine, which applies one numeric operation to each
 * component. Transforms bypass combine, because they add by concatenation and scale through their
 * decomposed parts.
 */
#include "QuartzCore/CAValue.h"

#include <algorithm>
#include <cmath>

namespace {

// f is not limited to 0...1: mix(10, 20, 1.2) gives 22, which lets a spring overshoot its target.
CGFloat mix(CGFloat a, CGFloat b, CGFloat f) { return a + (b - a) * f; }

// Patterns have no components to blend, so one on either side makes the colour switch at the
// half-way point. Otherwise each channel is clamped, since an overshooting fraction could push it
// out of range: 0.5 to 1 at 1.2 gives 1.1, held at 1.
CGColor mixColor(const CGColor& a, const CGColor& b, CGFloat f) {
    if (a.pattern || b.pattern) return f < 0.5 ? a : b;
    auto unit = [f](CGFloat x, CGFloat y) { return std::clamp<CGFloat>(mix(x, y, f), 0, 1); };
    return CGColor::rgb(unit(a.red, b.red), unit(a.green, b.green), unit(a.blue, b.blue), unit(a.alpha, b.alpha));
}

// Paths with the same elements move point by point.
bool samePathShape(const CGPath& a, const CGPath& b) {
    // Checked before the loop, which indexes both lists by the length of a.
    if (a.elements().size() != b.elements().size()) return false;
    for (size_t i = 0; i < a.elements().size(); ++i)
        if (a.elements()[i].type != b.elements()[i].type) return false;
    return true;
}

// The number of points mixPath may read from an element. Closing a subpath carries none, so its
// points are never touched.
int pointCount(CGPathElementType type) {
    switch (type) {
    case kCGPathElementMoveToPoint:
    case kCGPathElementAddLineToPoint: return 1;
    case kCGPathElementAddQuadCurveToPoint: return 2;
    case kCGPathElementAddCurveToPoint: return 3;
    default: return 0;
    }
}

// Requires samePathShape(a, b): elements of b are read by the index and type of those in a, with
// no check here.
CGPath mixPath(const CGPath& a, const CGPath& b, CGFloat f) {
    CGPath out;
    for (size_t i = 0; i < a.elements().size(); ++i) {
        const auto& x = a.elements()[i];
        const auto& y = b.elements()[i];
        // Three is the largest count pointCount returns; a closing element leaves the array unset
        // and unused.
        CGPoint p[3];
        for (int k = 0; k < pointCount(x.type); ++k) p[k] = {mix(x.points[k].x, y.points[k].x, f), mix(x.points[k].y, y.points[k].y, f)};
        switch (x.type) {
        case kCGPathElementMoveToPoint: out.moveToPoint(p[0]); break;
        case kCGPathElementAddLineToPoint: out.addLineToPoint(p[0]); break;
        case kCGPathElementAddQuadCurveToPoint: out.addQuadCurveToPoint(p[0], p[1]); break;
        case kCGPathElementAddCurveToPoint: out.addCurveToPoint(p[0], p[1], p[2]); break;
        case kCGPathElementCloseSubpath: out.closeSubpath(); break;
        }
    }
    return out;
}

// Applies op to matching components of a and b. A nil operand yields the other one unchanged,
// without calling op, so callers for whom that is wrong must handle nil first. Different kinds,
// lists of different lengths and kinds without a branch below (transforms, paths, colour lists,
// images) give nil.
template <class F> CAValue combine(const CAValue& a, const CAValue& b, F op) {
    if (a.isNil()) return b;
    if (b.isNil()) return a;
    if (a.storage().index() != b.storage().index()) return {};
    return std::visit(
        [&](const auto& x) -> CAValue {
            using T = std::decay_t<decltype(x)>;
            // Cannot throw, because the indexes were found equal above.
            const T& y = std::get<T>(b.storage());
            if constexpr (std::is_same_v<T, CGFloat>) return op(x, y);
            else if constexpr (std::is_same_v<T, CGPoint>) return CGPoint{op(x.x, y.x), op(x.y, y.y)};
            else if constexpr (std::is_same_v<T, CGSize>) return CGSize{op(x.width, y.width), op(x.height, y.height)};
            else if constexpr (std::is_same_v<T, CGRect>)
                return CGRectMake(op(x.origin.x, y.origin.x), op(x.origin.y, y.origin.y), op(x.size.width, y.size.width),
                                  op(x.size.height, y.size.height));
            else if constexpr (std::is_same_v<T, CGColor>)
                return CGColor::rgb(op(x.red, y.red), op(x.green, y.green), op(x.blue, y.blue), op(x.alpha, y.alpha));
            else if constexpr (std::is_same_v<T, std::vector<CGFloat>>) {
                if (x.size() != y.size()) return {};
                std::vector<CGFloat> r(x.size());
                for (size_t i = 0; i < x.size(); ++i) r[i] = op(x[i], y[i]);
                return r;
            } else return {};
        },
        a.storage());
}

}  // namespace

CGFloat CAValue::floatValue() const {
    const CGFloat* v = get<CGFloat>();
    return v ? *v : 0;
}

// Kinds that cannot be blended, and a nil on one side only, give a below 0.5 and b from 0.5 on.
CAValue CAValue::interpolate(const CAValue& a, const CAValue& b, CGFloat f) {
    // Fractions outside 0...1 extrapolate (springs overshoot); the ends are exact.
    if (f == 0 && !a.isNil()) return a;
    // Returning b itself avoids the rounding of a + (b - a), and gives an exact end even for
    // transforms, which would otherwise be rebuilt from their components.
    if (f == 1 && !b.isNil()) return b;
    if (a.storage().index() != b.storage().index()) return f < 0.5 ? a : b;
    return std::visit(
        [&](const auto& x) -> CAValue {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b.storage());
            if constexpr (std::is_same_v<T, std::monostate>) return {};
            else if constexpr (std::is_same_v<T, CGFloat>) return mix(x, y, f);
            else if constexpr (std::is_same_v<T, CGPoint>) return CGPoint{mix(x.x, y.x, f), mix(x.y, y.y, f)};
            else if constexpr (std::is_same_v<T, CGSize>) return CGSize{mix(x.width, y.width, f), mix(x.height, y.height, f)};
            else if constexpr (std::is_same_v<T, CGRect>)
                return CGRectMake(mix(x.origin.x, y.origin.x, f), mix(x.origin.y, y.origin.y, f),
                                  mix(x.size.width, y.size.width, f), mix(x.size.height, y.size.height, f));
            else if constexpr (std::is_same_v<T, CATransform3D>) return CATransform3DInterpolate(x, y, f);
            else if constexpr (std::is_same_v<T, CGColor>) return mixColor(x, y, f);
            else if constexpr (std::is_same_v<T, CGPath>) return samePathShape(x, y) ? CAValue(mixPath(x, y, f)) : (f < 0.5 ? a : b);
            else if constexpr (std::is_same_v<T, std::vector<CGColor>>) {
                // Lists of unequal length have no pairing of entries, so the whole list switches
                // at once.
                if (x.size() != y.size()) return f < 0.5 ? a : b;
                std::vector<CGColor> r;
                for (size_t i = 0; i < x.size(); ++i) r.push_back(mixColor(x[i], y[i], f));
                return r;
            } else if constexpr (std::is_same_v<T, std::vector<CGFloat>>) {
                if (x.size() != y.size()) return f < 0.5 ? a : b;
                std::vector<CGFloat> r;
                for (size_t i = 0; i < x.size(); ++i) r.push_back(mix(x[i], y[i], f));
                return r;
            } else return f < 0.5 ? a : b;
        },
        a.storage());
}

// For transforms b is applied first, then a. The order matters, as concatenation does not commute,
// and subtract relies on it.
CAValue CAValue::add(const CAValue& a, const CAValue& b) {
    if (auto x = a.get<CATransform3D>(), y = b.get<CATransform3D>(); x && y) return CATransform3DConcat(*y, *x);
    return combine(a, b, [](CGFloat x, CGFloat y) { return x + y; });
}

// For transforms the result is the inverse of b followed by a. Adding b back puts b in front, so b
// and its inverse cancel and a remains, provided b can be inverted.
CAValue CAValue::subtract(const CAValue& a, const CAValue& b) {
    if (auto x = a.get<CATransform3D>(), y = b.get<CATransform3D>(); x && y) return CATransform3DConcat(CATransform3DInvert(*y), *x);
    if (b.isNil()) return a;
    // Nil counts as zero here: nil minus 3 is -3. Left to combine, it would come back as 3.
    if (a.isNil()) return multiply(b, -1);
    return combine(a, b, [](CGFloat x, CGFloat y) { return x - y; });
}

// Scales a value by k as if it were added to itself k times. For transforms this works on the
// components, so shear or anything else that does not decompose cannot be scaled: it becomes the
// identity at k = 0 and stays unchanged for other factors.
CAValue CAValue::multiply(const CAValue& a, CGFloat k) {
    if (auto t = a.get<CATransform3D>()) {
        CATransform3DComponents c;
        if (!CATransform3DDecompose(*t, &c)) return k == 0 ? CAValue(CATransform3DIdentity) : a;
        c.translationX *= k, c.translationY *= k, c.translationZ *= k;
        c.rotationX *= k, c.rotationY *= k, c.rotationZ *= k;
        // Repeated concatenation multiplies scales, so they take a power where the other parts
        // take a product: a scale of 2 gives 8 at k = 3, 0.5 at k = -1 and 1 at k = 0.
        c.scaleX = std::pow(c.scaleX, k), c.scaleY = std::pow(c.scaleY, k), c.scaleZ = std::pow(c.scaleZ, k);
        c.perspective *= k;
        return CATransform3DCompose(c);
    }
    // Passing a as both operands reuses the per-component branches; the second number is ignored.
    // A nil a stays nil.
    return combine(a, a, [k](CGFloat x, CGFloat) { return x * k; });
}

// Different kinds, paths, lists and images all measure 0. As an example, points (0, 0) and (3, 4)
// are 5 apart.
CGFloat CAValue::distance(const CAValue& a, const CAValue& b) {
    if (a.storage().index() != b.storage().index()) return 0;
    auto sq = [](CGFloat v) { return v * v; };
    return std::visit(
        [&](const auto& x) -> CGFloat {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b.storage());
            if constexpr (std::is_same_v<T, CGFloat>) return std::fabs(x - y);
            else if constexpr (std::is_same_v<T, CGPoint>) return std::sqrt(sq(x.x - y.x) + sq(x.y - y.y));
            else if constexpr (std::is_same_v<T, CGSize>) return std::sqrt(sq(x.width - y.width) + sq(x.height - y.height));
            else if constexpr (std::is_same_v<T, CGRect>)
                return std::sqrt(sq(x.origin.x - y.origin.x) + sq(x.origin.y - y.origin.y) + sq(x.size.width - y.size.width) +
                                 sq(x.size.height - y.size.height));
            else if constexpr (std::is_same_v<T, CGColor>)
                return std::sqrt(sq(x.red - y.red) + sq(x.green - y.green) + sq(x.blue - y.blue) + sq(x.alpha - y.alpha));
            else if constexpr (std::is_same_v<T, CATransform3D>) {
                CGFloat s = 0;
                // Walks the matrix as 16 consecutive numbers from m11 to m44. This depends on
                // CATransform3D holding just those CGFloat fields, with m11 first.
                const CGFloat* p = &x.m11;
                const CGFloat* q = &y.m11;
                for (int i = 0; i < 16; ++i) s += sq(p[i] - q[i]);
                return std::sqrt(s);
            } else return 0;
        },
        a.storage());
}
