#pragma once
// 4 x 4 layer transforms in the platform's row-vector form (m41, m42, m43 translate; m34 gives perspective).

#include "CoreGraphics/CGAffineTransform.h"

struct CATransform3D {
    CGFloat m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    CGFloat m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    CGFloat m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    CGFloat m41 = 0, m42 = 0, m43 = 0, m44 = 1;
    bool operator==(const CATransform3D&) const = default;
};

inline constexpr CATransform3D CATransform3DIdentity{};

bool CATransform3DIsIdentity(const CATransform3D& t);
inline bool CATransform3DEqualToTransform(const CATransform3D& a, const CATransform3D& b) { return a == b; }
CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz);
CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz);
// Rotation by angle radians about the axis (x, y, z); a zero axis gives the identity.
CATransform3D CATransform3DMakeRotation(CGFloat angle, CGFloat x, CGFloat y, CGFloat z);
// a then b.
CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b);
// The translation, scale or rotation applied before t.
CATransform3D CATransform3DTranslate(const CATransform3D& t, CGFloat tx, CGFloat ty, CGFloat tz);
CATransform3D CATransform3DScale(const CATransform3D& t, CGFloat sx, CGFloat sy, CGFloat sz);
CATransform3D CATransform3DRotate(const CATransform3D& t, CGFloat angle, CGFloat x, CGFloat y, CGFloat z);
// t itself when it cannot be inverted, as the platform does.
CATransform3D CATransform3DInvert(const CATransform3D& t);
bool CATransform3DIsAffine(const CATransform3D& t);
CATransform3D CATransform3DMakeAffineTransform(const CGAffineTransform& t);
CGAffineTransform CATransform3DGetAffineTransform(const CATransform3D& t);
// A point of the plane z = 0 through t, with the perspective divide.
CGPoint CATransform3DApplyToPoint(const CATransform3D& t, CGPoint p);

// The parts a transform is animated by (the stand-in's own, for key paths such as "transform.rotation.z"
// and for interpolating whole transforms): t = scale, then rotation about x, then y, then z, then
// translation, then the perspective term m34 (as CATransform3DIdentity with m34 set, applied last).
// Shear has no part; decomposition reports false for a transform it cannot rebuild.
struct CATransform3DComponents {
    CGFloat translationX = 0, translationY = 0, translationZ = 0;
    CGFloat scaleX = 1, scaleY = 1, scaleZ = 1;
    CGFloat rotationX = 0, rotationY = 0, rotationZ = 0;  // radians
    CGFloat perspective = 0;                               // m34 of the perspective term
};
bool CATransform3DDecompose(const CATransform3D& t, CATransform3DComponents* components);
CATransform3D CATransform3DCompose(const CATransform3DComponents& components);
// From a to b by fraction: through the components when both decompose, element by element otherwise.
CATransform3D CATransform3DInterpolate(const CATransform3D& a, const CATransform3D& b, CGFloat fraction);
