#pragma once
// The value an animation moves a layer property through (what the platform boxed in NSNumber and NSValue):
// a number, point, size, rectangle, 3-D transform, colour, path, list of colours, list of numbers or an
// image; empty is nil. Arithmetic is what interpolation needs; values of different kinds, or lists and
// paths of different shapes, do not interpolate and switch at the half-way point instead.

#include <memory>
#include <variant>
#include <vector>

#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGPath.h"
#include "QuartzCore/CATransform3D.h"

#include "CoreGraphics/Forward.h"

class CAValue {
public:
    using Storage = std::variant<std::monostate, CGFloat, CGPoint, CGSize, CGRect, CATransform3D, CGColor, CGPath,
                                 std::vector<CGColor>, std::vector<CGFloat>, std::shared_ptr<const CGImage>>;

    CAValue() = default;
    CAValue(CGFloat v) : _value(v) {}
    CAValue(float v) : _value(CGFloat(v)) {}
    CAValue(int v) : _value(CGFloat(v)) {}
    CAValue(CGPoint v) : _value(v) {}
    CAValue(CGSize v) : _value(v) {}
    CAValue(CGRect v) : _value(v) {}
    CAValue(const CATransform3D& v) : _value(v) {}
    CAValue(const CGColor& v) : _value(v) {}
    CAValue(CGPath v) : _value(std::move(v)) {}
    CAValue(std::vector<CGColor> v) : _value(std::move(v)) {}
    CAValue(std::vector<CGFloat> v) : _value(std::move(v)) {}
    CAValue(std::shared_ptr<const CGImage> v) : _value(std::move(v)) {}

    bool isNil() const { return std::holds_alternative<std::monostate>(_value); }
    const Storage& storage() const { return _value; }
    template <class T> const T* get() const { return std::get_if<T>(&_value); }
    // The number held, 0 for anything else.
    CGFloat floatValue() const;

    bool operator==(const CAValue& other) const { return _value == other._value; }

    // a + (b - a) * fraction; transforms through their components (CATransform3DInterpolate).
    static CAValue interpolate(const CAValue& a, const CAValue& b, CGFloat fraction);
    // Sums and differences for additive, cumulative and by-value animations; nil where the kinds differ
    // (the other operand is returned when one side is nil). Transforms add by concatenation.
    static CAValue add(const CAValue& a, const CAValue& b);
    static CAValue subtract(const CAValue& a, const CAValue& b);
    static CAValue multiply(const CAValue& a, CGFloat factor);
    // A distance for paced key frames: Euclidean over the components, 0 where it has no meaning.
    static CGFloat distance(const CAValue& a, const CAValue& b);

private:
    Storage _value;
};
