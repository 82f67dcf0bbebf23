/*
 * Builds, multiplies, inverts and interpolates 4x4 transforms. Points are row vectors multiplied
 * from the left, so translation sits in m41 to m43 and Concat(a, b) applies a first, then b. The
 * builders fill in only the members that differ from a default transform and rely on that default
 * being the identity. Interpolation splits both ends into components, mixes these and composes
 * them again, so Compose and Decompose must agree on one order of operations.
 */
#include "QuartzCore/CATransform3D.h"

#include <algorithm>
#include <cmath>

namespace {
using Matrix = CGFloat[4][4];

// Members go in row by row: index 6 is m23 and lands in m[1][2].
void toArray(const CATransform3D& t, Matrix m) {
    const CGFloat v[16] = {t.m11, t.m12, t.m13, t.m14, t.m21, t.m22, t.m23, t.m24,
                           t.m31, t.m32, t.m33, t.m34, t.m41, t.m42, t.m43, t.m44};
    for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = v[i];
}

CATransform3D fromArray(const Matrix m) {
    return {m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3],
            m[2][0], m[2][1], m[2][2], m[2][3], m[3][0], m[3][1], m[3][2], m[3][3]};
}

// Nearly every layer's transform is flat (a translation, a scale): the products and the inverse of those need
// only their six affine members, which is what every conversion of a point between views multiplies.
CATransform3D affineOf(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty) {
    CATransform3D t;
    t.m11 = a, t.m12 = b, t.m21 = c, t.m22 = d, t.m41 = tx, t.m42 = ty;
    return t;
}
}  // namespace

bool CATransform3DIsIdentity(const CATransform3D& t) { return t == CATransform3DIdentity; }

CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz) {
    CATransform3D t;
    t.m41 = tx, t.m42 = ty, t.m43 = tz;
    return t;
}

CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz) {
    CATransform3D t;
    t.m11 = sx, t.m22 = sy, t.m33 = sz;
    return t;
}

CATransform3D CATransform3DMakeRotation(CGFloat angle, CGFloat x, CGFloat y, CGFloat z) {
    CGFloat length = std::sqrt(x * x + y * y + z * z);
    // A zero axis has no direction to normalise, so it gives no rotation.
    if (length == 0) return CATransform3DIdentity;
    x /= length, y /= length, z /= length;
    CGFloat c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    CATransform3D t;
    // A quarter turn about z has c = 0, s = 1 and k = 1, so m12 is 1 and m21 is -1, and the point
    // (1, 0) moves to (0, 1).
    t.m11 = c + k * x * x, t.m12 = k * x * y + s * z, t.m13 = k * x * z - s * y;
    t.m21 = k * x * y - s * z, t.m22 = c + k * y * y, t.m23 = k * y * z + s * x;
    t.m31 = k * x * z + s * y, t.m32 = k * y * z - s * x, t.m33 = c + k * z * z;
    return t;
}

// Order matters: a translation by 10 followed by a scale of 2 gives m41 = 20, while the scale
// followed by the translation gives 10.
CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b) {
    if (CATransform3DIsAffine(a) && CATransform3DIsAffine(b))
        return affineOf(a.m11 * b.m11 + a.m12 * b.m21, a.m11 * b.m12 + a.m12 * b.m22, a.m21 * b.m11 + a.m22 * b.m21,
                        a.m21 * b.m12 + a.m22 * b.m22, a.m41 * b.m11 + a.m42 * b.m21 + b.m41,
                        a.m41 * b.m12 + a.m42 * b.m22 + b.m42);
    Matrix x, y, r;
    toArray(a, x);
    toArray(b, y);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            r[i][j] = 0;
            for (int k = 0; k < 4; ++k) r[i][j] += x[i][k] * y[k][j];
        }
    return fromArray(r);
}

CATransform3D CATransform3DTranslate(const CATransform3D& t, CGFloat tx, CGFloat ty, CGFloat tz) {
    // The new step goes on the left, so it acts before t, within t's own coordinates. The scale
    // and rotate versions below do the same.
    return CATransform3DConcat(CATransform3DMakeTranslation(tx, ty, tz), t);
}
CATransform3D CATransform3DScale(const CATransform3D& t, CGFloat sx, CGFloat sy, CGFloat sz) {
    return CATransform3DConcat(CATransform3DMakeScale(sx, sy, sz), t);
}
CATransform3D CATransform3DRotate(const CATransform3D& t, CGFloat angle, CGFloat x, CGFloat y, CGFloat z) {
    return CATransform3DConcat(CATransform3DMakeRotation(angle, x, y, z), t);
}

// A transform that can't be inverted comes back unchanged, and nothing in the result tells the
// caller so.
CATransform3D CATransform3DInvert(const CATransform3D& t) {
    if (CATransform3DIsAffine(t)) {
        const CGFloat det = t.m11 * t.m22 - t.m12 * t.m21;
        if (std::fabs(det) < 1e-12) return t;  // not invertible: as the elimination below answers
        const CGFloat a = t.m22 / det, b = -t.m12 / det, c = -t.m21 / det, d = t.m11 / det;
        // The translation is undone after the linear part: for a scale of 2 and tx = 10, a is 0.5
        // and the new tx is -5, so 3 maps to 16 and back to 3.
        return affineOf(a, b, c, d, -(t.m41 * a + t.m42 * c), -(t.m41 * b + t.m42 * d));
    }
    // Gauss-Jordan elimination with partial pivoting.
    Matrix a, inv;
    toArray(t, a);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) inv[i][j] = i == j;
    for (int col = 0; col < 4; ++col) {
        // Taking the largest remaining entry as pivot avoids dividing by a zero or tiny one while
        // a better row exists. Every row operation is repeated on inv, which becomes the inverse
        // once a has become the identity.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (std::fabs(a[pivot][col]) < 1e-12) return t;
        for (int j = 0; j < 4; ++j) std::swap(a[col][j], a[pivot][j]), std::swap(inv[col][j], inv[pivot][j]);
        // Copied first, because the loop overwrites a[col][col] itself; f below is copied for the
        // same reason.
        CGFloat d = a[col][col];
        for (int j = 0; j < 4; ++j) a[col][j] /= d, inv[col][j] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            CGFloat f = a[r][col];
            for (int j = 0; j < 4; ++j) a[r][j] -= f * a[col][j], inv[r][j] -= f * inv[col][j];
        }
    }
    return fromArray(inv);
}

// The comparisons are exact. A transform off by a rounding error merely takes the general path,
// which handles it too.
bool CATransform3DIsAffine(const CATransform3D& t) {
    return t.m13 == 0 && t.m14 == 0 && t.m23 == 0 && t.m24 == 0 && t.m31 == 0 && t.m32 == 0 && t.m33 == 1 &&
           t.m34 == 0 && t.m43 == 0 && t.m44 == 1;
}

CATransform3D CATransform3DMakeAffineTransform(const CGAffineTransform& a) {
    CATransform3D t;
    t.m11 = a.a, t.m12 = a.b, t.m21 = a.c, t.m22 = a.d, t.m41 = a.tx, t.m42 = a.ty;
    return t;
}

// Drops every member outside the six, so the result stands for the whole transform only when
// CATransform3DIsAffine holds.
CGAffineTransform CATransform3DGetAffineTransform(const CATransform3D& t) {
    return {t.m11, t.m12, t.m21, t.m22, t.m41, t.m42};
}

// The point lies in the plane z = 0, so the third row has no part. With m14 = 0.01 and m44 = 1, x
// = 100 gives w = 2 and halves both coordinates.
CGPoint CATransform3DApplyToPoint(const CATransform3D& t, CGPoint p) {
    CGFloat x = p.x * t.m11 + p.y * t.m21 + t.m41;
    CGFloat y = p.x * t.m12 + p.y * t.m22 + t.m42;
    CGFloat w = p.x * t.m14 + p.y * t.m24 + t.m44;
    // Keeps the division finite for a point that projects to infinity.
    if (w == 0) w = 1e-12;
    return {x / w, y / w};
}

namespace {
// Walks the sixteen members in storage order from m11, as the fallback in Interpolate does, so
// they must stay contiguous. The tolerance is 1e-6 for entries up to 1 and grows with larger ones:
// 500 allows 0.0005.
bool nearlyEqual(const CATransform3D& a, const CATransform3D& b) {
    const CGFloat* x = &a.m11;
    const CGFloat* y = &b.m11;
    for (int i = 0; i < 16; ++i)
        if (std::fabs(x[i] - y[i]) > 1e-6 * std::max<CGFloat>(1, std::fabs(x[i]))) return false;
    return true;
}
}  // namespace

CATransform3D CATransform3DCompose(const CATransform3DComponents& c) {
    // Scale, rotation about x, y and z, translation, perspective: Decompose undoes exactly this
    // order, so change both together.
    CATransform3D t = CATransform3DMakeScale(c.scaleX, c.scaleY, c.scaleZ);
    if (c.rotationX != 0) t = CATransform3DConcat(t, CATransform3DMakeRotation(c.rotationX, 1, 0, 0));
    if (c.rotationY != 0) t = CATransform3DConcat(t, CATransform3DMakeRotation(c.rotationY, 0, 1, 0));
    if (c.rotationZ != 0) t = CATransform3DConcat(t, CATransform3DMakeRotation(c.rotationZ, 0, 0, 1));
    t = CATransform3DConcat(t, CATransform3DMakeTranslation(c.translationX, c.translationY, c.translationZ));
    if (c.perspective != 0) {
        CATransform3D p;
        p.m34 = c.perspective;
        t = CATransform3DConcat(t, p);
    }
    return t;
}

bool CATransform3DDecompose(const CATransform3D& m, CATransform3DComponents* out) {
    CATransform3DComponents c;
    // The perspective term applied last puts m34 times the third column into the fourth.
    CGFloat col3 = m.m13 * m.m13 + m.m23 * m.m23 + m.m33 * m.m33 + m.m43 * m.m43;
    // Finds the p for which the fourth column is best matched by p times the third plus (0, 0, 0,
    // 1); the last m43 subtracts the share of that 1. For an identity with m34 = -0.002, p is
    // -0.002.
    CGFloat p = col3 > 0 ? (m.m14 * m.m13 + m.m24 * m.m23 + m.m34 * m.m33 + m.m44 * m.m43 - m.m43) / col3 : 0;
    if (std::fabs(p) < 1e-15) p = 0;
    c.perspective = p;
    c.translationX = m.m41, c.translationY = m.m42, c.translationZ = m.m43;
    CGFloat rows[3][3] = {{m.m11, m.m12, m.m13}, {m.m21, m.m22, m.m23}, {m.m31, m.m32, m.m33}};
    CGFloat scale[3];
    for (int i = 0; i < 3; ++i) {
        // Scale is applied before rotation, so each row is a unit row of the rotation times its
        // scale, and its length gives the scale's size. A zero length loses the axis direction, so
        // the split fails.
        scale[i] = std::sqrt(rows[i][0] * rows[i][0] + rows[i][1] * rows[i][1] + rows[i][2] * rows[i][2]);
        if (scale[i] < 1e-12) return false;
        for (int j = 0; j < 3; ++j) rows[i][j] /= scale[i];
    }
    CGFloat det = rows[0][0] * (rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1]) -
                  rows[0][1] * (rows[1][0] * rows[2][2] - rows[1][2] * rows[2][0]) +
                  rows[0][2] * (rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0]);
    // A negative determinant means mirroring, which no rotation can express, so it is put on x. A
    // scaleY of -1 thus comes back as a scaleX of -1 with a half turn about z.
    if (det < 0) {
        scale[0] = -scale[0];
        for (int j = 0; j < 3; ++j) rows[0][j] = -rows[0][j];
    }
    c.scaleX = scale[0], c.scaleY = scale[1], c.scaleZ = scale[2];
    // rows = Rx(a) Ry(b) Rz(c): m13 = -sin b, m23 = sin a cos b, m33 = cos a cos b, m12 / m11 = tan c.
    CGFloat sb = std::clamp<CGFloat>(-rows[0][2], -1, 1);
    c.rotationY = std::asin(sb);
    if (std::fabs(std::cos(c.rotationY)) > 1e-9) {
        c.rotationX = std::atan2(rows[1][2], rows[2][2]);
        c.rotationZ = std::atan2(rows[0][1], rows[0][0]);
    } else {
        // With y at a quarter turn, the x and z rotations share an axis and can't be told apart,
        // so z is set to 0 and x takes the whole angle.
        c.rotationZ = 0;
        c.rotationX = std::atan2(rows[1][0] / sb, rows[1][1]);
    }
    // Shear, for one, has no place in the components; recomposing exposes it. On failure out is
    // left untouched.
    if (!nearlyEqual(CATransform3DCompose(c), m)) return false;
    if (out) *out = c;
    return true;
}

CATransform3D CATransform3DInterpolate(const CATransform3D& a, const CATransform3D& b, CGFloat f) {
    if (a == b) return a;
    CATransform3DComponents ca, cb;
    // Mixing components keeps shapes rigid: halfway from 0 to 90 degrees is a true 45 degree turn,
    // where mixing members would shrink lengths to about 0.71.
    if (CATransform3DDecompose(a, &ca) && CATransform3DDecompose(b, &cb)) {
        // f is not clamped, so a pace that overshoots carries on past b: from 0 to 10, an f of 1.1
        // gives 11.
        auto mix = [f](CGFloat x, CGFloat y) { return x + (y - x) * f; };
        CATransform3DComponents r;
        r.translationX = mix(ca.translationX, cb.translationX);
        r.translationY = mix(ca.translationY, cb.translationY);
        r.translationZ = mix(ca.translationZ, cb.translationZ);
        r.scaleX = mix(ca.scaleX, cb.scaleX), r.scaleY = mix(ca.scaleY, cb.scaleY), r.scaleZ = mix(ca.scaleZ, cb.scaleZ);
        r.rotationX = mix(ca.rotationX, cb.rotationX);
        r.rotationY = mix(ca.rotationY, cb.rotationY);
        r.rotationZ = mix(ca.rotationZ, cb.rotationZ);
        r.perspective = mix(ca.perspective, cb.perspective);
        return CATransform3DCompose(r);
    }
    // If either end can't be split, the members themselves are mixed, which still meets a at f = 0
    // and b at f = 1.
    CATransform3D r;
    const CGFloat* x = &a.m11;
    const CGFloat* y = &b.m11;
    CGFloat* z = &r.m11;
    for (int i = 0; i < 16; ++i) z[i] = x[i] + (y[i] - x[i]) * f;
    return r;
}
